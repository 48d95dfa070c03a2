// HTTP(S) requests over libcurl, polled or awaited from the main thread.
//
//   auto request = WebRequest::Get("https://example.org/manifest.json");
//   request->SetRequestHeader("If-None-Match", etag);
//   request->timeout = 10;
//   auto operation = request->SendWebRequest();   // returns at once
//   ... each frame: if (operation->IsDone()) use request->ResponseCode(), ->downloadHandler->Text()
//
//   // or, in a coroutine:  WebRequestResult r = co_await request->SendAsync();
//
// Threads: the transfer runs on the web worker thread (one libcurl multi handle for all
// requests); the main thread never waits. Results are handed back through the main-thread
// queue, so IsDone and every result turn visible together at a frame boundary (the start
// of a frame), never in the middle of one (WaitForCompletion, for tools, aside).
// Callbacks and awaiting coroutines run on the main thread.
//
// Results: responseCode is the HTTP status, or 0 when no complete answer came (connection
// failures, timeouts, aborts). result says Success (2xx/3xx), ProtocolError (an answer of
// 400 or more; error reads like "HTTP/1.1 404 Not Found"), ConnectionError (no answer:
// "Cannot resolve destination host", "Cannot connect to destination host",
// "Request timeout", "Request aborted", "Unable to complete SSL connection", ...) or
// DataProcessingError (the body could not be stored).
//
// Bodies go with a Content-Length (no chunked transfer unless chunkedTransfer is set).
// HTTPS uses the system's CA bundle.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed up to redirectLimit,
// each hop checked by MayFollowRedirect first: a request that carries a secret (an
// Authorization, Proxy-Authorization or Cookie header, or a form body) stays within its own
// scheme, host and port, and no request is sent on to plain http except on this machine.
// A refused hop ends the request as a ConnectionError "Redirect refused: ..." (code 0),
// one past the limit as "Redirect limit exceeded"; nothing reaches the refused address.
// 303, and 301/302 after a POST, continue as a GET without the body; 307/308 repeat the
// method and body. With redirectLimit 0 a 3xx answer is the result, body and all.
// "file://" URLs read local files (the streaming assets on this machine): 200 and the
// bytes, or a connection error when the file is missing.
//
// Reachability: while Application::InternetReachability() is NotReachable, requests to
// hosts other than this machine (localhost, 127.x, ::1) and file URLs fail fast with
// "Cannot resolve destination host" at the next frame, without touching the network.
//
// The request's fields (url, method, timeout, handlers, headers) are read when it is sent;
// changing them afterwards changes nothing. A request is sent once.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "engine/types/Disposable.h"
#include "engine/types/Object.h"
#include "engine/web/DownloadHandler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

namespace Internal {
struct WebTransfer;
}

enum class WebRequestResult { InProgress = 0, Success = 1, ConnectionError = 2, ProtocolError = 3, DataProcessingError = 4 };

// Header names compare without regard to ASCII case.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using HttpHeaders = std::map<std::string, std::string, HeaderNameLess>;

class WebRequest;

// The handle SendWebRequest returns: polled for IsDone, or given a completion callback.
class WebRequestAsyncOperation final : public Object {
public:
    bool IsDone() const;
    // 0..1 (download progress; 1 once done).
    float Progress() const;
    // The request, while someone still holds it.
    std::shared_ptr<WebRequest> Request() const { return request_.lock(); }
    // Runs on the main thread when the request completes (at once when it has).
    void OnCompleted(std::function<void(WebRequestAsyncOperation&)> callback);

    WebRequestAsyncOperation(std::shared_ptr<Internal::WebTransfer> transfer, std::weak_ptr<WebRequest> request);

private:
    std::shared_ptr<Internal::WebTransfer> transfer_;
    std::weak_ptr<WebRequest> request_;
};

class WebRequest final : public Object, public IDisposable {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A raw UTF-8 body with its content type.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body,
                                            std::string contentType = "application/x-www-form-urlencoded");
    static std::shared_ptr<WebRequest> Put(std::string url, std::string_view body);
    static std::shared_ptr<WebRequest> Delete(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);

    // A request with no handlers; keep it in a shared_ptr (std::make_shared) so that the
    // operation and awaiting code can reach it.
    explicit WebRequest(std::string url = {}, std::string method = "GET");
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    std::string url;
    // "GET", "POST", "PUT", "DELETE", "HEAD" or any other verb.
    std::string method;
    // Seconds for the whole transfer; 0 = no limit.
    int timeout = 0;
    int redirectLimit = 5;
    bool chunkedTransfer = false;
    // The most bytes of body a handler that keeps it in memory takes, counted as the body
    // is handed over (after any Content-Encoding is undone, so a small compressed answer
    // cannot grow past it); 0 = no limit. A longer body stops the transfer: a
    // DataProcessingError with response code 0, "Answer larger than the limit of N bytes",
    // and no body. A file handler's body is streamed to disk and not limited.
    std::uint64_t maxBodyBytes = 0;
    // Null: the body is discarded.
    std::shared_ptr<DownloadHandler> downloadHandler;
    std::shared_ptr<UploadHandlerRaw> uploadHandler;

    // Throws ArgumentException for an empty name or a name or value with line breaks, and
    // InvalidOperationException once the request was sent.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Empty when not set.
    std::string GetRequestHeader(std::string_view name) const;
    // Puts a DownloadHandlerFile for `path` in place.
    void DownloadToFile(std::string path);

    // Starts the transfer. Throws InvalidOperationException when sent before and
    // ObjectDisposedException after Dispose.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Sends and completes on the main thread with the result (never faulted by HTTP or
    // network errors; read the request for details). A canceled token aborts the request
    // and cancels the task.
    Task<WebRequestResult> SendAsync(CancellationToken token = {});

    // Blocks the calling (main) thread until the transfer finished and makes the result
    // visible at once; false when `timeoutSeconds` (0 = no limit) ran out first. For tools
    // and command lines that run outside the frame loop: game code polls or awaits, since
    // a loop that sleeps while polling IsDone on the main thread would never see it change.
    bool WaitForCompletion(double timeoutSeconds = 0.0);

    // Stops a transfer in progress: it completes at the next frame as a ConnectionError
    // "Request aborted" (unless it had finished already). Nothing happens otherwise.
    void Abort();
    // Abort, settled at once: when it returns the request is done (a ConnectionError
    // "Request aborted", unless it had finished already), and nothing of the transfer lands
    // afterwards, not even a downloaded file whose hand-over was already on its way.
    // Main thread only.
    void AbortNow();
    // Aborts and lets go of the handlers. Safe to call more than once.
    void Dispose() override;

    bool IsSent() const { return transfer_ != nullptr; }
    bool IsDone() const;
    WebRequestResult Result() const;
    long ResponseCode() const;
    const std::string& Error() const;
    bool IsNetworkError() const { return Result() == WebRequestResult::ConnectionError; }
    bool IsHttpError() const { return Result() == WebRequestResult::ProtocolError; }
    // Empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const HttpHeaders& GetResponseHeaders() const;

    // 0..1 while running (0 until sizes are known), 1 once done.
    float DownloadProgress() const;
    float UploadProgress() const;
    std::uint64_t DownloadedBytes() const;
    std::uint64_t UploadedBytes() const;

    // Whether a redirect from `from` to `to` (absolute URLs) may be followed; see the banner.
    static bool MayFollowRedirect(std::string_view from, std::string_view to, bool carriesSecret);
    // Whether two absolute URLs have one origin: scheme, host (without regard to case) and
    // port (the scheme's default when none is named). False when either is no such URL.
    static bool SameOrigin(std::string_view a, std::string_view b);
    // "scheme://host:port" of an absolute URL, for messages; empty when it is none.
    static std::string UrlOrigin(std::string_view url);

    // Percent-encoding of everything but letters, digits and "-_.~", and its reverse
    // ('+' reads as a space).
    static std::string EscapeURL(std::string_view text);
    static std::string UnEscapeURL(std::string_view text);
    // The host of an http(s) URL, lower-cased, without brackets, user or port ("" when the
    // text has none): what the reachability check above compares.
    static std::string UrlHost(std::string_view url);

private:
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::shared_ptr<Internal::WebTransfer> transfer_;
    bool disposed_ = false;
};

} // namespace Engine
