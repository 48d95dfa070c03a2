/*
 * Implements the request side of web transfers: checking headers, sending, waiting, aborting and
 * reading the outcome, plus URL helpers. SendWebRequest copies the request's settings into a
 * shared WebTransfer, which the worker then carries out and which can outlive the request. Once
 * the transfer is published or completed as aborted, it is marked done and the getters read its
 * `visible` part; until then they give neutral values. A request is sent once, and its headers
 * must be set before that.
 */
#include "engine/web/WebRequest.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "engine/web/internal/Url.h"
#include "engine/web/internal/WebTransfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace Engine {

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char above 127
// can have.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Tells which URLs can work without a network: file URLs and loopback hosts. A URL that cannot be
// parsed counts as remote.
bool IsThisMachine(std::string_view url)
{
    if (url.size() >= 7 && SameName(url.substr(0, 7), "file://")) return true;
    const auto origin = Internal::ParseOrigin(url);
    return origin && Internal::IsLoopbackHost(origin->host);
}

// Parameters after the semicolon are ignored and so are letter case and outer spaces:
// "Multipart/Form-Data ; boundary=x" is a form type. Without a semicolon the whole text is
// compared.
bool IsFormType(std::string_view type)
{
    const std::string_view base = type.substr(0, type.find(';'));
    auto trimmed = base;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    return SameName(trimmed, "application/x-www-form-urlencoded") || SameName(trimmed, "multipart/form-data");
}

// The comma expression exists to run Connect during static initialization; the value stored is
// just true.
const bool g_abortOnShutdown = (Runtime::ShuttingDown().Connect([] { Internal::AbortAllTransfers(); }), true);

} // namespace

// Ignores letter case, so a lookup in a container ordered by this finds "Content-Type" when asked
// for "content-type".
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

namespace {
// Compares the first three bytes with the UTF-8 mark; shorter bodies cannot have one.
bool HasByteOrderMark(const std::string& data) { return data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0; }
} // namespace

std::string DownloadHandler::Text() const { return HasByteOrderMark(data_) ? data_.substr(3) : data_; }

std::string DownloadHandler::TakeText()
{
    std::string text = std::move(data_);
    // A moved-from string has unspecified contents, so it is cleared explicitly: Data() is then
    // empty and a second TakeText returns an empty text.
    data_.clear();
    if (HasByteOrderMark(text)) text.erase(0, 3);
    return text;
}

// --- WebRequestAsyncOperation ---

WebRequestAsyncOperation::WebRequestAsyncOperation(std::shared_ptr<Internal::WebTransfer> transfer,
                                                   std::weak_ptr<WebRequest> request)
    : transfer_(std::move(transfer)), request_(std::move(request))
{
}

bool WebRequestAsyncOperation::IsDone() const { return transfer_->done; }

// Gives 1 for any finished transfer, failed ones included. Until the total is known it stays at 0;
// after that 50 of 200 bytes give 0.25.
float WebRequestAsyncOperation::Progress() const
{
    if (transfer_->done) return 1.0f;
    const auto total = transfer_->downloadTotal.load();
    return total > 0 ? static_cast<float>(static_cast<double>(transfer_->downloaded.load()) / static_cast<double>(total)) : 0.0f;
}

// On a finished transfer the callback runs at once, inside this call; otherwise it is queued on
// the transfer.
void WebRequestAsyncOperation::OnCompleted(std::function<void(WebRequestAsyncOperation&)> callback)
{
    if (!callback) return;
    if (transfer_->done) {
        callback(*this);
        return;
    }
    // The queued callback owns the operation, so the caller may drop its own pointer and still be
    // called with a valid object.
    auto self = std::static_pointer_cast<WebRequestAsyncOperation>(shared_from_this());
    transfer_->onDone.push_back([self, callback = std::move(callback)] { callback(*self); });
}

// --- WebRequest ---

std::shared_ptr<WebRequest> WebRequest::Get(std::string url)
{
    auto request = std::make_shared<WebRequest>(std::move(url), "GET");
    request->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body, std::string contentType)
{
    auto request = std::make_shared<WebRequest>(std::move(url), "POST");
    request->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
    request->uploadHandler = std::make_shared<UploadHandlerRaw>(body);
    request->uploadHandler->contentType = std::move(contentType);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string_view body)
{
    auto request = std::make_shared<WebRequest>(std::move(url), "PUT");
    request->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
    request->uploadHandler = std::make_shared<UploadHandlerRaw>(body);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Delete(std::string url)
{
    auto request = std::make_shared<WebRequest>(std::move(url), "DELETE");
    request->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
    return request;
}

// Sets no download handler, as an answer to HEAD has no body.
std::shared_ptr<WebRequest> WebRequest::Head(std::string url) { return std::make_shared<WebRequest>(std::move(url), "HEAD"); }

WebRequest::WebRequest(std::string url_, std::string method_) : url(std::move(url_)), method(std::move(method_)) {}

// Abort's queued completion holds the transfer and not this request, so it can run after the
// request is gone.
WebRequest::~WebRequest()
{
    // Nobody can read the answer any more: stop the transfer (awaiting code still hears
    // of it, as an aborted request).
    if (transfer_ && !transfer_->done) Abort();
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value)
{
    if (transfer_) throw InvalidOperationException("The request has been sent; its headers can no longer change");
    if (name.empty()) throw ArgumentException("A header needs a name", "name");
    // A line break inside a name or value would end the header line early, and the rest would be
    // sent as a header of its own. Names may not contain a colon either, since it separates name
    // from value.
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (bad(name) || name.find(':') != std::string::npos) throw ArgumentException("Invalid header name: " + name, "name");
    if (bad(value)) throw ArgumentException("Invalid value for the header " + name, "value");
    // A name already present in any letter case gets the new value and keeps its first spelling,
    // so the list holds no duplicates.
    for (auto& [n, v] : requestHeaders_)
        if (SameName(n, name)) {
            v = value;
            return;
        }
    requestHeaders_.emplace_back(name, value);
}

// An unset header and one set to an empty value both give an empty string.
std::string WebRequest::GetRequestHeader(std::string_view name) const
{
    for (const auto& [n, v] : requestHeaders_)
        if (SameName(n, name)) return v;
    return {};
}

void WebRequest::DownloadToFile(std::string path) { downloadHandler = std::make_shared<DownloadHandlerFile>(std::move(path)); }

// Turns the request's current settings into a transfer and starts it. Wrong use throws before
// anything is created. The operation returned finishes later, even when the outcome is already
// known here.
std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest()
{
    if (disposed_) throw ObjectDisposedException("WebRequest");
    if (transfer_) throw InvalidOperationException("The request has already been sent; a request is sent once");
    if (url.empty()) throw InvalidOperationException("The request has no URL");

    auto t = std::make_shared<Internal::WebTransfer>();
    t->url = url;
    t->method = method.empty() ? "GET" : method;
    std::transform(t->method.begin(), t->method.end(), t->method.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    // Negative timeouts are raised to 0.
    t->timeoutSeconds = std::max(0, timeout);
    t->redirectLimit = redirectLimit;
    t->maxBodyBytes = maxBodyBytes;
    t->handler = downloadHandler;
    if (auto* file = dynamic_cast<DownloadHandlerFile*>(downloadHandler.get())) t->filePath = file->Path();
    // A request without a handler, or with a file handler, does not keep the body in memory.
    t->keepBody = downloadHandler && downloadHandler->KeepsData();
    if (uploadHandler) {
        t->body = uploadHandler->Data();
        t->hasBody = true;
    }
    // Chunked sending is dropped when there is no body to send.
    t->chunked = chunkedTransfer && t->hasBody;

    bool hasType = false, hasAgent = false;
    for (const auto& [n, v] : requestHeaders_) {
        hasType |= SameName(n, "Content-Type");
        hasAgent |= SameName(n, "User-Agent");
        // Form bodies and credential headers both mark the request as carrying a secret. When the
        // caller sets Content-Type, that value decides about the body; the upload handler's type
        // is consulted further down only if the header is missing.
        if (SameName(n, "Content-Type") && t->hasBody) t->carriesSecret |= IsFormType(v);
        t->carriesSecret |= SameName(n, "Authorization") || SameName(n, "Proxy-Authorization") || SameName(n, "Cookie");
        t->headerLines.push_back(n + ": " + v);
    }
    if (!hasType && t->hasBody) t->carriesSecret |= IsFormType(uploadHandler->contentType);
    if (!hasType) {
        // libcurl would label a body as a form otherwise.
        if (t->hasBody && !uploadHandler->contentType.empty()) t->headerLines.push_back("Content-Type: " + uploadHandler->contentType);
        else t->headerLines.emplace_back("Content-Type:");
    }
    if (!hasAgent) t->headerLines.push_back("User-Agent: " + Application::ProductName() + "/" + Application::Version());
    // No "100 Continue" round trip before bodies.
    t->headerLines.emplace_back("Expect:");
    if (t->chunked) t->headerLines.emplace_back("Transfer-Encoding: chunked");
    t->uploadTotal = t->body.size();

    // Set only when the transfer is fully built, so an exception before this point leaves the
    // request unsent. From here on the headers are locked and a second send throws.
    transfer_ = t;
    // If no shared_ptr owns the request, the lock gives null and the operation simply has no
    // request to refer to.
    auto operation = std::make_shared<WebRequestAsyncOperation>(
        t, std::dynamic_pointer_cast<WebRequest>(weak_from_this().lock()));

    // Skips the worker when there is no network, except for targets on this machine, which need
    // none.
    if (Application::InternetReachability() == NetworkReachability::NotReachable && !IsThisMachine(url)) {
        // Settled at once, published like any other outcome.
        t->worker.result = WebRequestResult::ConnectionError;
        t->worker.error = "Cannot resolve destination host";
        // Marked as finished like a real worker result, so WaitForCompletion can settle it without
        // blocking.
        t->workerFinished = true;
        // Posted rather than published here, so the caller can still attach callbacks to the
        // operation before it completes.
        MainThread::Post([t] { Internal::Publish(t, std::move(t->worker)); });
        return operation;
    }
    Internal::StartTransfer(t);
    return operation;
}

// Errors from sending come back as a failed task, so awaiting code meets them in the same place as
// other outcomes.
Task<WebRequestResult> WebRequest::SendAsync(CancellationToken token)
{
    try {
        SendWebRequest();
    } catch (...) {
        return Task<WebRequestResult>::FromException(std::current_exception());
    }
    const auto t = transfer_;
    TaskCompletionSource<WebRequestResult> source;
    // The callback is stored in the transfer itself, so a strong pointer in it would form a cycle
    // that keeps the transfer alive.
    std::weak_ptr<Internal::WebTransfer> weak = t;
    t->onDone.push_back([source, weak]() mutable {
        if (auto tr = weak.lock()) source.TrySetResult(tr->visible.result);
    });
    if (token.CanBeCanceled()) {
        t->cancelRegistration = token.Register([source, weak]() mutable {
            // The token may be canceled on any thread; the request belongs to the main one.
            MainThread::Post([source, weak]() mutable {
                // Canceled first, so the task ends as canceled; if the abort came first, an onDone
                // callback could settle it with a result instead.
                source.TrySetCanceled();
                if (auto tr = weak.lock()) Internal::CompleteAborted(tr);
            });
        });
    }
    return source.Task();
}

// Only asks for the end: the request stays InProgress until the posted completion runs on the main
// thread. Calls before sending, after completion or after an earlier abort do nothing.
void WebRequest::Abort()
{
    if (!transfer_ || transfer_->done || transfer_->abortPosted) return;
    transfer_->abortPosted = true;
    // Raised before the worker is woken, so that it finds the request when it looks.
    transfer_->abortRequested = true;
    Internal::WakeWebWorker();
    auto t = transfer_;
    MainThread::Post([t] { Internal::CompleteAborted(t); });
}

// Settles the transfer within this call. A pending Abort does not prevent it, since only `done` is
// checked.
void WebRequest::AbortNow()
{
    if (!transfer_ || transfer_->done) return;
    transfer_->abortPosted = true;
    Internal::CompleteAborted(transfer_);
}

// Blocks until the outcome is known and publishes it. True means settled, whether it succeeded or
// not; false means never sent or timed out. A timeout of 0 or less waits without limit, 0.5 waits
// half a second.
bool WebRequest::WaitForCompletion(double timeoutSeconds)
{
    const auto t = transfer_;
    if (!t) return false;
    if (t->done) return true;
    // The posted completion needs the main thread, which a wait here would block, so the abort is
    // completed directly.
    if (t->abortPosted) {
        Internal::CompleteAborted(t);
        return true;
    }
    {
        std::unique_lock lock(t->mutex);
        // Checked before sleeping and after each wake-up, so a worker that finished earlier and
        // spurious wake-ups are both handled. The lock ends with the block, before Publish runs.
        auto ready = [&] { return t->workerFinished; };
        if (timeoutSeconds > 0) {
            if (!t->finished.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), ready)) return false;
        } else {
            t->finished.wait(lock, ready);
        }
    }
    // The queued hand-over finds the request done and does nothing.
    Internal::Publish(t, std::move(t->worker));
    return true;
}

// The transfer stays attached, so result, error and headers remain readable through the request.
// The handlers are released here, but the transfer holds its own reference to the download
// handler. Repeated calls do nothing.
void WebRequest::Dispose()
{
    if (disposed_) return;
    Abort();
    disposed_ = true;
    downloadHandler.reset();
    uploadHandler.reset();
}

bool WebRequest::IsDone() const { return transfer_ && transfer_->done; }

// An unsent request also reports InProgress; use IsDone or the operation to tell when an answer is
// there.
WebRequestResult WebRequest::Result() const
{
    return transfer_ && transfer_->done ? transfer_->visible.result : WebRequestResult::InProgress;
}

long WebRequest::ResponseCode() const { return transfer_ && transfer_->done ? transfer_->visible.responseCode : 0; }

const std::string& WebRequest::Error() const
{
    // Returned by reference, so the empty text has to outlive the call.
    static const std::string none;
    return transfer_ && transfer_->done ? transfer_->visible.error : none;
}

// A missing header, an empty one and an unfinished request all give an empty string.
std::string WebRequest::GetResponseHeader(std::string_view name) const
{
    const auto& headers = GetResponseHeaders();
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

const HttpHeaders& WebRequest::GetResponseHeaders() const
{
    static const HttpHeaders none;
    return transfer_ && transfer_->done ? transfer_->visible.headers : none;
}

// Same calculation as the operation's Progress, with 0 for a request not yet sent.
float WebRequest::DownloadProgress() const
{
    if (!transfer_) return 0.0f;
    if (transfer_->done) return 1.0f;
    const auto total = transfer_->downloadTotal.load();
    return total > 0 ? static_cast<float>(static_cast<double>(transfer_->downloaded.load()) / static_cast<double>(total)) : 0.0f;
}

// The total is the body size set on sending, so a request without a body stays at 0 until it is
// done and then jumps to 1.
float WebRequest::UploadProgress() const
{
    if (!transfer_) return 0.0f;
    if (transfer_->done) return 1.0f;
    const auto total = transfer_->uploadTotal.load();
    return total > 0 ? static_cast<float>(static_cast<double>(transfer_->uploaded.load()) / static_cast<double>(total)) : 0.0f;
}

std::uint64_t WebRequest::DownloadedBytes() const { return transfer_ ? transfer_->downloaded.load() : 0; }
std::uint64_t WebRequest::UploadedBytes() const { return transfer_ ? transfer_->uploaded.load() : 0; }

// Decides whether a redirect may be followed: the target must be https, or http on a loopback
// host. A request that carries a secret must also keep scheme, host and port, so going from port
// 443 to 8443 on one host is refused with a secret and allowed without. URLs that cannot be parsed
// are refused.
bool WebRequest::MayFollowRedirect(std::string_view from, std::string_view to, bool carriesSecret)
{
    const auto source = Internal::ParseOrigin(from);
    const auto target = Internal::ParseOrigin(to);
    if (!source || !target) return false;
    // Plain http only where nobody else is on the wire.
    const bool secureEnough = target->scheme == "https" || (target->scheme == "http" && Internal::IsLoopbackHost(target->host));
    if (!secureEnough) return false;
    if (!carriesSecret) return true;
    return source->scheme == target->scheme && source->host == target->host && source->port == target->port;
}

// An unparsable URL matches nothing, not even an identical one.
bool WebRequest::SameOrigin(std::string_view a, std::string_view b)
{
    const auto first = Internal::ParseOrigin(a);
    const auto second = Internal::ParseOrigin(b);
    return first && second && first->scheme == second->scheme && first->host == second->host && first->port == second->port;
}

// Gives an empty string when the URL has no origin that can be parsed.
std::string WebRequest::UrlOrigin(std::string_view url)
{
    const auto origin = Internal::ParseOrigin(url);
    return origin ? Internal::OriginText(*origin) : std::string{};
}

// Escapes a single component, not a whole URL, since separators are encoded too: '/' is 0x2F, so
// its halves 2 and 15 give "%2F". Text is handled byte by byte, so a two-byte UTF-8 character
// becomes two escapes.
std::string WebRequest::EscapeURL(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes above 127 give a table index from 0 to 15 and not a negative
        // one.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string WebRequest::UrlHost(std::string_view url)
{
    const auto origin = Internal::ParseOrigin(url);
    return origin ? origin->host : std::string{};
}

// Reverses EscapeURL and also reads '+' as a space, as in form data. An escaped plus, "%2B", still
// comes out as '+'.
std::string WebRequest::UnEscapeURL(std::string_view text)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign; otherwise, or if they are not hex digits,
        // it is copied as it stands, so "100%" and "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = value(text[i + 1]), lo = value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For "%2F" this is 2 * 16 + 15 = 47, the code of '/'.
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Skips the two digits; the loop's own step passes the percent sign.
                i += 2;
                continue;
            }
        }
        out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
    return out;
}

} // namespace Engine
