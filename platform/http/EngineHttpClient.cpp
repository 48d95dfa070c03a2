/*
 * Turns urls into GET, POST and download requests, and each SendAsync into one engine web request.
 * The client completes the url and copies its headers into the new request, so later changes to
 * the client's headers do not reach requests already made. On sending, the request builds its
 * final url, applies its headers and passes the web request to Exchange, which waits for the end.
 * A response object then takes over the code, the headers and the body or file path, before the
 * web request is disposed.
 */
#include "platform/http/EngineHttpClient.h"

#include "engine/io/IOException.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "platform/http/internal/HttpInternal.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Http {

namespace Internal {

// Header names match without regard to case, so "authorization" equals "Authorization". The sizes
// are compared first because std::equal reads as many characters of wanted as name has, and the
// casts are needed because tolower is undefined for negative char values.
bool IsHeaderName(std::string_view name, std::string_view wanted)
{
    return name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool MaySendClientAuthorization(const IHttpClient& client, const std::string& url)
{
    // Another client type decides for itself which origins see its headers.
    const auto* engineClient = dynamic_cast<const EngineHttpClient*>(&client);
    // The null test has to come first, as the second test uses the cast pointer. The warning below
    // names the origin alone, so the path and query of the url stay out of the log.
    if (!engineClient || engineClient->TargetsEndpointOrigin(url)) return true;
    const std::string origin = Engine::WebRequest::UrlOrigin(url);
    Engine::Debug::LogWarningFormat("[EngineHttpClient] The client's Authorization header is left out of a request to {0}: "
                                    "that origin is not the endpoint's.",
                                    origin.empty() ? std::string("(a url without a host)") : origin);
    return false;
}

} // namespace Internal

namespace {

using Engine::CancellationToken;
using Engine::Task;
using Engine::WebRequest;

std::string EscapeQueryText(std::string_view text) { return WebRequest::EscapeURL(text); }

// Lets go of the web request however the send ends.
struct DisposeOnExit {
    // Held by a local of the coroutine, so the disposal runs on a normal return as well as on an
    // exception. Whatever a response needs must be read before that scope ends.
    std::shared_ptr<WebRequest> web;
    ~DisposeOnExit() { web->Dispose(); }
};

// Sends the web request and looks at it every PollInterval until it is done. Any error on
// the way, the caller's cancellation included, aborts it at once before the error
// propagates (a download's file is then left as it was: the engine writes it only when an
// answer arrived whole).
Task<void> Exchange(std::shared_ptr<WebRequest> web, CancellationToken token)
{
    std::exception_ptr failure;
    try {
        // A cancelled token makes the Delay below throw, which is how the loop ends early.
        // Starting the request inside the try means that an error in the start is followed by the
        // abort as well.
        web->SendWebRequest();
        while (!web->IsDone()) co_await Engine::Delay(EngineHttpClient::PollInterval, token, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        web->AbortNow();
        std::rethrow_exception(failure);
    }
    // A network error is logged but not thrown: the send goes on and builds a response with
    // whatever code the web request reports, so callers have to look at the code.
    if (web->IsNetworkError()) Engine::Debug::LogError("Network exception");
}

std::int32_t CodeOf(const WebRequest& web) { return static_cast<std::int32_t>(web.ResponseCode()); }

// The response headers, with the quotes around the entity tag taken off.
ResponseHeaders HeadersOf(const WebRequest& web)
{
    ResponseHeaders headers = web.GetResponseHeaders();
    if (auto it = headers.find("ETag"); it != headers.end()) {
        std::string& tag = it->second;
        // For "abc" in quotes, first is 1 and the last character that is no quote is at 3, so
        // substr(1, 3) leaves abc. A tag made of nothing but quotes has no such character and
        // becomes empty; without that test, first would be npos and substr would throw.
        const auto first = tag.find_first_not_of('"');
        if (first == std::string::npos) tag.clear();
        else tag = tag.substr(first, tag.find_last_not_of('"') - first + 1);
    }
    return headers;
}

// A missing header gives null, while a tag that was only quotes gives an empty string, so the two
// can be told apart.
NullableString TagOf(const ResponseHeaders& headers)
{
    auto it = headers.find("ETag");
    return it == headers.end() ? std::nullopt : NullableString(it->second);
}

// GET and POST answers offer the same getters, so one template implements both interfaces. The tag
// is not stored apart but looked up in the headers, which HeadersOf has already stripped of
// quotes.
template <class Interface>
class BodyResponse final : public Interface {
public:
    BodyResponse(std::int32_t code, ResponseHeaders headers, NullableString body)
        : code_(code), headers_(std::move(headers)), body_(std::move(body))
    {
    }
    NullableString ETag() const override { return TagOf(headers_); }
    NullableString Body() const override { return body_; }
    std::int32_t ResponseCode() const override { return code_; }
    const ResponseHeaders& Headers() const override { return headers_; }

private:
    std::int32_t code_;
    ResponseHeaders headers_;
    NullableString body_;
};

using HttpGetResponse = BodyResponse<IHttpGetResponse>;
using HttpPostResponse = BodyResponse<IHttpPostResponse>;

// The output path is kept whether or not a file was written, so a path alone proves nothing:
// FileWritten or the response code tells.
class HttpDownloadFileResponse final : public IHttpDownloadFileResponse {
public:
    HttpDownloadFileResponse(std::int32_t code, ResponseHeaders headers, std::string outputPath, bool written)
        : code_(code), headers_(std::move(headers)), outputPath_(std::move(outputPath)), written_(written)
    {
    }
    NullableString ETag() const override { return TagOf(headers_); }
    const std::string& OutputPath() const override { return outputPath_; }
    bool FileWritten() const override { return written_; }
    std::int32_t ResponseCode() const override { return code_; }
    const ResponseHeaders& Headers() const override { return headers_; }

private:
    std::int32_t code_;
    ResponseHeaders headers_;
    std::string outputPath_;
    bool written_;
};

// The body, handed over from the web request (held once); none when the answer was too
// large to keep, with the error line that names the url and the limit.
NullableString BodyOf(WebRequest& web, const std::string& url)
{
    // Without a limit, a processing error cannot mean that the body was too long, so that case
    // falls through to the ordinary return. There the text is taken out of the handler, which is
    // why each send calls this once.
    if (web.Result() == Engine::WebRequestResult::DataProcessingError && web.maxBodyBytes > 0) {
        Engine::Debug::LogErrorFormat("[EngineHttpClient] The answer of {0} is larger than the limit of {1} bytes; the "
                                      "transfer was stopped",
                                      url, std::to_string(web.maxBodyBytes));
        return std::nullopt;
    }
    return web.downloadHandler ? NullableString(web.downloadHandler->TakeText()) : std::nullopt;
}

// What the three request kinds share: the client, the complete url, their own headers and
// parameters.
template <class Interface>
class HttpRequest : public Engine::Object, public Interface {
public:
    HttpRequest(std::shared_ptr<EngineHttpClient> client, std::string url, StringDictionary headers)
        : client_(std::move(client)), url_(std::move(url)), headers_(std::move(headers))
    {
    }

    const EngineHttpClient& Client() const { return *client_; }

    std::shared_ptr<IHttpClient> HttpClient() const override { return client_; }
    // The caller gets the request's own dictionary and may change it until the send, which reads
    // it when it starts.
    StringDictionary& Headers() override { return headers_; }
    StringDictionary& Parameters() override { return parameters_; }
    const std::string& Url() const override { return url_; }

    // The url with the parameters as a query, each key and value percent-encoded (letters,
    // digits and "-_.~" stay as they are). A url that holds a query already gets them after
    // an '&'; a fragment stays at the end.
    std::string BuildUrl() const
    {
        if (parameters_.Empty()) return url_;
        const auto hash = url_.find('#');
        // Without a fragment, hash is npos and base is the whole url. The view points into url_,
        // which does not change while the result is built.
        const std::string_view base = std::string_view(url_).substr(0, hash);
        std::string out;
        out.reserve(url_.size() * 2);
        out += base;
        // For "/list?x=1#top" with the parameter k=v, base is "/list?x=1", an '&' is added, and
        // the result is "/list?x=1&k=v#top". A base that already ends in '?' or '&' gets no second
        // separator.
        if (base.find('?') == std::string_view::npos) out += '?';
        else if (!base.ends_with('?') && !base.ends_with('&')) out += '&';
        bool first = true;
        for (const auto& [key, value] : parameters_) {
            if (!first) out += '&';
            first = false;
            out += EscapeQueryText(key);
            out += '=';
            out += EscapeQueryText(value);
        }
        if (hash != std::string::npos) out += url_.substr(hash);
        return out;
    }

protected:
    void ApplyHeaders(WebRequest& web) const
    {
        // Headers set on the request itself are sent as they are; the origin check in HeadersFor
        // applies only to those copied from the client.
        for (const auto& [name, value] : headers_) web.SetRequestHeader(name, value);
    }

private:
    // The request keeps the client alive, and the client keeps no list of its requests, so the two
    // form no ownership cycle.
    std::shared_ptr<EngineHttpClient> client_;
    std::string url_;
    StringDictionary headers_;
    StringDictionary parameters_;
};

class HttpGetRequest final : public HttpRequest<IHttpGetRequest> {
public:
    using HttpRequest::HttpRequest;

    Task<std::shared_ptr<IHttpGetResponse>> SendAsync(CancellationToken cancellationToken) override
    {
        // The caller may drop the request while the send is waiting, yet its members are still
        // read after the wait.
        const auto keepAlive = shared_from_this();
        // Each send makes a new web request from the current url, parameters and headers, which
        // lets a repeater send the same request object more than once.
        DisposeOnExit web{WebRequest::Get(BuildUrl())};
        web.web->maxBodyBytes = Client().MaxBodyBytes();
        ApplyHeaders(*web.web);
        co_await Exchange(web.web, cancellationToken);
        // Url() is passed for the error line, not the built url, so the parameters do not show up
        // in the log.
        NullableString body = BodyOf(*web.web, Url());
        co_return std::make_shared<HttpGetResponse>(CodeOf(*web.web), HeadersOf(*web.web), std::move(body));
    }
};

class HttpPostRequest final : public HttpRequest<IHttpPostRequest> {
public:
    HttpPostRequest(std::shared_ptr<EngineHttpClient> client, std::string url, StringDictionary headers, std::string postData)
        : HttpRequest(std::move(client), std::move(url), std::move(headers)), postData_(std::move(postData))
    {
    }

    const std::string& PostData() const override { return postData_; }
    void SetPostData(std::string postData) override { postData_ = std::move(postData); }

    Task<std::shared_ptr<IHttpPostResponse>> SendAsync(CancellationToken cancellationToken) override
    {
        const auto keepAlive = shared_from_this();
        // A Content-Type among the request's headers wins over the JSON default. It is looked up
        // here because Post wants the type when the web request is made.
        const std::string contentType = Headers().Get("Content-Type").value_or("application/json");
        // The post data is passed without being moved, so a second send still has the same body.
        DisposeOnExit web{WebRequest::Post(BuildUrl(), postData_, contentType)};
        web.web->maxBodyBytes = Client().MaxBodyBytes();
        ApplyHeaders(*web.web);
        co_await Exchange(web.web, cancellationToken);
        NullableString body = BodyOf(*web.web, Url());
        co_return std::make_shared<HttpPostResponse>(CodeOf(*web.web), HeadersOf(*web.web), std::move(body));
    }

private:
    std::string postData_;
};

class HttpDownloadFileRequest final : public HttpRequest<IHttpDownloadFileRequest> {
public:
    HttpDownloadFileRequest(std::shared_ptr<EngineHttpClient> client, std::string url, StringDictionary headers,
                            std::string outputPath)
        : HttpRequest(std::move(client), std::move(url), std::move(headers)), outputPath_(std::move(outputPath))
    {
    }

    const std::string& OutputPath() const override { return outputPath_; }

    Task<std::shared_ptr<IHttpDownloadFileResponse>> SendAsync(CancellationToken cancellationToken) override
    {
        const auto keepAlive = shared_from_this();
        DisposeOnExit web{std::make_shared<WebRequest>(BuildUrl(), "GET")};
        // The file target has to be set before Exchange starts the transfer. No body limit is set,
        // unlike for GET and POST.
        web.web->DownloadToFile(outputPath_);
        ApplyHeaders(*web.web);
        co_await Exchange(web.web, cancellationToken);
        // The answer came but its file could not be stored (what was at the path is
        // still there): no code would tell the caller.
        if (web.web->Result() == Engine::WebRequestResult::DataProcessingError)
            throw Engine::IOException(web.web->Error(), outputPath_);
        // The cast gives null when there is no handler or it is of another type, and written is
        // then false.
        const auto* file = dynamic_cast<const Engine::DownloadHandlerFile*>(web.web->downloadHandler.get());
        const bool written = file && file->FileWritten();
        co_return std::make_shared<HttpDownloadFileResponse>(CodeOf(*web.web), HeadersOf(*web.web), outputPath_, written);
    }

private:
    std::string outputPath_;
};

} // namespace

// Paths that begin with '/' are appended directly, so a slash left at the end of the endpoint
// would be doubled.
EngineHttpClient::EngineHttpClient(std::string endpoint) : endpoint_(std::move(endpoint))
{
    while (!endpoint_.empty() && endpoint_.back() == '/') endpoint_.pop_back();
}

bool EngineHttpClient::TargetsEndpointOrigin(std::string_view url) const
{
    // CompleteUrl appends such a url to the endpoint, so it has the endpoint's origin without a
    // comparison.
    if (url.starts_with('/')) return true;
    return WebRequest::SameOrigin(url, endpoint_);
}

std::string EngineHttpClient::CompleteUrl(const std::string& url) const
{
    if (url.empty()) throw Engine::ArgumentException("The url must not be empty", "url");
    return url.front() == '/' ? endpoint_ + url : url;
}

StringDictionary EngineHttpClient::HeadersFor(const std::string& completeUrl) const
{
    StringDictionary copy;
    // The origin is checked when the first Authorization header turns up and the answer is reused,
    // so a client without one logs no warning, and names that differ only in case log it once.
    bool checked = false, allowed = true;
    for (const auto& [name, value] : headers_) {
        if (Internal::IsHeaderName(name, "Authorization")) {
            if (!checked) allowed = Internal::MaySendClientAuthorization(*this, completeUrl);
            checked = true;
            if (!allowed) continue;
        }
        copy.Set(name, value);
    }
    return copy;
}

std::shared_ptr<EngineHttpClient> EngineHttpClient::Self()
{
    // The cast needs no check, because the object behind shared_from_this is this very client.
    return std::static_pointer_cast<EngineHttpClient>(shared_from_this());
}

std::shared_ptr<IHttpGetRequest> EngineHttpClient::Get(const std::string& url)
{
    std::string complete = CompleteUrl(url);
    // The headers are chosen for the completed url, the one the request will really go to.
    auto headers = HeadersFor(complete);
    return std::make_shared<HttpGetRequest>(Self(), std::move(complete), std::move(headers));
}

std::shared_ptr<IHttpPostRequest> EngineHttpClient::Post(const std::string& url, std::string postData)
{
    std::string complete = CompleteUrl(url);
    auto headers = HeadersFor(complete);
    return std::make_shared<HttpPostRequest>(Self(), std::move(complete), std::move(headers), std::move(postData));
}

std::shared_ptr<IHttpDownloadFileRequest> EngineHttpClient::DownloadFile(const std::string& url, std::string outputPath)
{
    // Refused here, when the request is made, so the mistake does not wait for the send to show.
    if (outputPath.empty()) throw Engine::ArgumentException("A download needs an output path", "outputPath");
    std::string complete = CompleteUrl(url);
    auto headers = HeadersFor(complete);
    return std::make_shared<HttpDownloadFileRequest>(Self(), std::move(complete), std::move(headers), std::move(outputPath));
}

} // namespace Http
