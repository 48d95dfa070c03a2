// The HTTP module's contracts: operations that answer with a response, the requests a
// client hands out, their responses, and the client itself.
//
//   auto client = std::make_shared<EngineHttpClient>("https://api.example.org/v1");
//   auto request = HttpGetRequestExtensions::IfNonMatch(client->Get("/manifest"), storedTag);
//   auto response = co_await UniformRepeaterExtensions::AddUniformRepeater(request)->SendAsync(token);
//   if (response->ResponseCode() == HttpResponseCode::Ok) use(response->Body(), response->ETag());
//
// HTTP statuses are results, never errors: every answer, 4xx and 5xx included, comes back
// as a response with its code, and so does a network failure (a code below 400; 0 from
// this engine). Errors are kept for misuse, for cancellation (OperationCanceledException)
// and for a download whose file could not be written.
//
// Operations are sent and awaited on the main thread; each send of a request builds a new
// web request from the request's current url, parameters and headers, so a request (or a
// policy around it) can be sent again. Nothing sets a time-out: the caller's token ends a
// request that does not complete.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "engine/web/WebRequest.h"
#include "platform/http/StringDictionary.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Http {

struct HttpResponseCode {
    static constexpr std::int32_t Ok = 200;
    static constexpr std::int32_t NotModified = 304;
    static constexpr std::int32_t BadRequest = 400;
};

// Response header names compare without regard to case ("ETag" finds "etag").
using ResponseHeaders = Engine::HttpHeaders;

class IHttpResponse {
public:
    virtual ~IHttpResponse() = default;
    virtual std::int32_t ResponseCode() const = 0;
    // Empty when the engine gave none (no answer).
    virtual const ResponseHeaders& Headers() const = 0;
};

class IHttpGetResponse : public IHttpResponse {
public:
    // The "ETag" header without its surrounding double quotes; null when absent.
    virtual NullableString ETag() const = 0;
    virtual NullableString Body() const = 0;
};

class IHttpPostResponse : public IHttpResponse {
public:
    virtual NullableString ETag() const = 0;
    virtual NullableString Body() const = 0;
};

class IHttpDownloadFileResponse : public IHttpResponse {
public:
    virtual NullableString ETag() const = 0;
    // The request's output path, also when no new file was written there.
    virtual const std::string& OutputPath() const = 0;
    // Whether this answer's body was written to OutputPath. False for every answer that
    // brought no new body in full (304, 400 and above, no answer): whatever was at the
    // path before is still there, unchanged, and nothing is there when nothing was.
    virtual bool FileWritten() const = 0;
};

// Something that can be sent and answers with a response of type TResponse (a request, or
// a policy around one).
template <class TResponse>
class IHttpOperation {
public:
    using ResponseType = TResponse;
    virtual ~IHttpOperation() = default;
    virtual Engine::Task<std::shared_ptr<TResponse>> SendAsync(Engine::CancellationToken cancellationToken) = 0;
};

// Marks the decorators (repeaters, waiters) around an operation.
template <class TResponse>
class IHttpPolicy : public IHttpOperation<TResponse> {};

class IHttpClient;

template <class TResponse>
class IHttpRequest : public IHttpOperation<TResponse> {
public:
    // The client that made the request.
    virtual std::shared_ptr<IHttpClient> HttpClient() const = 0;
    // The request's own headers: a copy of the client's, as they stood when it was made.
    virtual StringDictionary& Headers() = 0;
    // Query parameters, added to the url at each send (percent-encoded).
    virtual StringDictionary& Parameters() = 0;
    // The complete url, fixed when the request was made.
    virtual const std::string& Url() const = 0;
};

class IHttpGetRequest : public IHttpRequest<IHttpGetResponse> {};

class IHttpPostRequest : public IHttpRequest<IHttpPostResponse> {
public:
    virtual const std::string& PostData() const = 0;
    virtual void SetPostData(std::string postData) = 0;
};

class IHttpDownloadFileRequest : public IHttpRequest<IHttpDownloadFileResponse> {
public:
    virtual const std::string& OutputPath() const = 0;
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // The client's default headers, copied into every request it makes from now on.
    virtual StringDictionary& Headers() = 0;
    // A url that begins with "/" is relative to the client's endpoint; any other is used as
    // it stands. An empty url is an ArgumentException naming "url". The request is unsent.
    virtual std::shared_ptr<IHttpGetRequest> Get(const std::string& url) = 0;
    // The body goes out as raw UTF-8, typed by the request's "Content-Type" header, else
    // "application/json".
    virtual std::shared_ptr<IHttpPostRequest> Post(const std::string& url, std::string postData) = 0;
    // Writes the answer to outputPath (an empty path is an ArgumentException naming
    // "outputPath"), replacing a file there only once a 2xx answer arrived in full. A
    // missing answer, 304, 400 and above, a failed or cancelled send write nothing and
    // leave an existing file at the path as it was (a cached copy survives a 304, and a
    // failing request cannot delete what another request to the same path wrote).
    virtual std::shared_ptr<IHttpDownloadFileRequest> DownloadFile(const std::string& url, std::string outputPath) = 0;
};

} // namespace Http
