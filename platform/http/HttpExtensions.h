// Small operations on clients, requests, responses and operations. The request forms return
// the request they were given, so calls chain:
//
//   auto request = HttpRequestExtensions::SetParameter(client->Get("/v1/info/time"), "build", build);
//
// A null request, response or client is an ArgumentNullException; so is a null key of the
// request-level header and parameter operations (named "key").
#pragma once

#include "platform/http/HttpInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Http {

namespace Internal {
void RequireArgument(bool present, const char* name);
const std::string& RequireKey(const NullableString& key);
// Copies the client's current "Authorization" header onto the request's headers when it is
// set, not empty, and the request goes to the client's own host.
void CopyClientAuthorization(IHttpClient& client, const std::string& url, StringDictionary& headers);
void SetTagHeader(StringDictionary& headers, const NullableString& eTag);
} // namespace Internal

class HttpClientExtensions {
public:
    // The client's header, or null when absent.
    static NullableString GetHeader(const std::shared_ptr<IHttpClient>& client, std::string_view key);
    static void SetHeader(const std::shared_ptr<IHttpClient>& client, std::string key, std::string value);
    // Sets the client's "Authorization" header to "Basic " + token.
    static void SetBasicAuthorizationToken(const std::shared_ptr<IHttpClient>& client, const std::string& token);
};

class HttpRequestExtensions {
public:
    template <class Request>
    static NullableString GetHeader(const std::shared_ptr<Request>& request, const NullableString& key)
    {
        Internal::RequireArgument(request != nullptr, "request");
        return request->Headers().Get(Internal::RequireKey(key));
    }
    // A null value changes nothing.
    template <class Request>
    static std::shared_ptr<Request> SetHeader(const std::shared_ptr<Request>& request, const NullableString& key,
                                              const NullableString& value)
    {
        Internal::RequireArgument(request != nullptr, "request");
        const std::string& name = Internal::RequireKey(key);
        if (value) request->Headers().Set(name, *value);
        return request;
    }
    template <class Request>
    static NullableString GetParameter(const std::shared_ptr<Request>& request, const NullableString& key)
    {
        Internal::RequireArgument(request != nullptr, "request");
        return request->Parameters().Get(Internal::RequireKey(key));
    }
    // A null value changes nothing.
    template <class Request>
    static std::shared_ptr<Request> SetParameter(const std::shared_ptr<Request>& request, const NullableString& key,
                                                 const NullableString& value)
    {
        Internal::RequireArgument(request != nullptr, "request");
        const std::string& name = Internal::RequireKey(key);
        if (value) request->Parameters().Set(name, *value);
        return request;
    }
    // The decimal text of the value.
    template <class Request>
    static std::shared_ptr<Request> SetParameter(const std::shared_ptr<Request>& request, const NullableString& key,
                                                 std::int32_t value)
    {
        return SetParameter(request, key, NullableString(std::to_string(value)));
    }
    // Copies the client's current "Authorization" header onto the request when it is neither
    // null nor empty, unless the request leaves the client's endpoint host (then a warning
    // names that host).
    template <class Request>
    static std::shared_ptr<Request> UseAuthorizationHeader(const std::shared_ptr<Request>& request)
    {
        Internal::RequireArgument(request != nullptr, "request");
        const auto client = request->HttpClient();
        if (client) Internal::CopyClientAuthorization(*client, request->Url(), request->Headers());
        return request;
    }
};

class HttpGetRequestExtensions {
public:
    // "If-None-Match" set to the tag in double quotes; a null tag sends just the two quotes.
    static std::shared_ptr<IHttpGetRequest> IfNonMatch(const std::shared_ptr<IHttpGetRequest>& request,
                                                       const NullableString& eTag);
};

class HttpDownloadFileRequestExtensions {
public:
    // "If-None-Match" set to the tag in double quotes; a null tag sets no header.
    static std::shared_ptr<IHttpDownloadFileRequest> IfNonMatch(const std::shared_ptr<IHttpDownloadFileRequest>& request,
                                                                const NullableString& eTag);
};

class HttpResponseExtensions {
public:
    // The response header (any case of the name), or null when absent.
    static NullableString GetHeader(const std::shared_ptr<IHttpResponse>& response, std::string_view key);
};

class HttpOperationExtensions {
public:
    // Sends with a token that never cancels.
    template <class Operation>
    static auto SendAsync(const std::shared_ptr<Operation>& operation)
    {
        Internal::RequireArgument(operation != nullptr, "operation");
        return operation->SendAsync(Engine::CancellationToken::None());
    }
};

} // namespace Http
