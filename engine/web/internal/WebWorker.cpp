// The web worker: one thread driving every transfer through a libcurl multi handle, plus
// the main-thread side that publishes results.
#include "engine/web/internal/Url.h"
#include "engine/web/internal/WebTransfer.h"

#include "engine/log/Debug.h"
#include "engine/threading/MainThread.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace Engine::Internal {

namespace {

namespace fs = std::filesystem;

// Transfers sent and not yet completed; the list's reference keeps each one alive until Complete
// erases it. There is no lock, so only the main thread may touch it. The vector is never
// destroyed, so it stays usable while other statics are torn down at exit.
std::vector<std::shared_ptr<WebTransfer>>& InFlight()
{
    static auto* list = new std::vector<std::shared_ptr<WebTransfer>>();
    return *list;
}

// The response code stays 0 and headers and body stay empty, which is how a request without a
// complete answer is reported.
WebOutcome Failure(WebRequestResult result, std::string error)
{
    WebOutcome o;
    o.result = result;
    o.error = std::move(error);
    return o;
}

// An empty string means no phrase is known; End then leaves the status line as it came.
const char* StandardReason(long code)
{
    switch (code) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

// For header lines this also strips the CR LF that libcurl leaves at the end.
std::string Trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Folds libcurl's many codes into the few texts callers see. End reaches this only for codes other
// than CURLE_OK and CURLE_WRITE_ERROR, which it handles itself.
std::string ConnectionErrorText(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_ABORTED_BY_CALLBACK: return "Request aborted";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return "Unable to complete SSL connection";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return "Failed to receive data";
    case CURLE_SEND_ERROR: return "Failed to transmit data";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return "Malformed URL";
    default: return std::string("Connection error: ") + curl_easy_strerror(code);
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char, which bytes
               // above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a header line "Name: value" has this name.
bool HasName(std::string_view line, std::string_view name)
{
    // The size test comes first so that the index is in range. Requiring the colon right after the
    // name (index 12 for "Content-Type") keeps longer names with the same beginning from matching.
    return line.size() > name.size() && line[name.size()] == ':' && EqualsIgnoringCase(line.substr(0, name.size()), name);
}

bool IsFileUrl(std::string_view url) { return url.size() >= 7 && EqualsIgnoringCase(url.substr(0, 7), "file://"); }

// The local path of a file URL: percent escapes decoded ('+' stays a plus in paths).
std::string FileUrlPath(std::string_view url)
{
    std::string_view rest = url.substr(7);
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits within the text: "a%20b" becomes "a b", while a cut-off
        // "%2" at the end or "%zz" is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(rest[i]);
        }
    }
    return out;
}

// --- libcurl callbacks (worker thread) ---

bool IsRedirectStatus(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Receives one piece of body and returns how many bytes it took; any count other than n makes
// libcurl stop with CURLE_WRITE_ERROR. The bytes go to the temporary file, to worker.body or
// nowhere, in that order of precedence.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<WebTransfer*>(user);
    const std::size_t n = size * count;
    // The body of a redirect being followed is nobody's answer.
    if (t->followingHop) return n;
    // A short fwrite, as on a full disk, is passed on as the return value and so ends the
    // transfer.
    if (t->file) return std::fwrite(data, 1, n, t->file);
    if (!t->keepBody) return n;
    // libcurl hands the body over decoded, so this counts what memory would hold. A short
    // count stops the transfer (CURLE_WRITE_ERROR).
    if (t->maxBodyBytes > 0 && n > t->maxBodyBytes - std::min<std::uint64_t>(t->maxBodyBytes, t->worker.body.size())) {
        // With a limit of 100 and 90 bytes held, 10 more fit and 11 do not. The min in the test
        // keeps the unsigned subtraction from wrapping. This flag lets End tell the limit from
        // other write errors.
        t->bodyTooLarge = true;
        return 0;
    }
    t->worker.body.append(data, n);
    return n;
}

// Called once per header line, for every response on the handle including each redirect hop. It
// collects headers for the outcome and decides, before the body arrives, whether this answer is a
// redirect to follow.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<WebTransfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new response (a redirect, or an interim 100): only the last one counts.
        t->statusLine = Trim(line);
        t->worker.headers.clear();
        const auto space = t->statusLine.find(' ');
        // "HTTP/1.1 302 Found" has its first space at index 8, so strtol reads "302 Found" and
        // stops after 302. Without a space the status counts as 0.
        t->hopStatus = space == std::string::npos ? 0 : std::strtol(t->statusLine.c_str() + space + 1, nullptr, 10);
        t->followingHop = false;
        return n;
    }
    const auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is skipped here.
    if (colon == std::string_view::npos) return n;
    std::string name = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (name.empty()) return n;
    // With redirectLimit 0 the flag stays false, so OnBody keeps the body and End reports the 3xx
    // as the result.
    if (t->redirectLimit > 0 && IsRedirectStatus(t->hopStatus) && !value.empty() && EqualsIgnoringCase(name, "Location"))
        t->followingHop = true;
    auto [it, added] = t->worker.headers.try_emplace(std::move(name), value);
    // A repeated header is joined into one value: "a" and then "b" read as "a, b". The value was
    // passed to try_emplace as a copy, so it is still intact here.
    if (!added) it->second += ", " + value;
    return n;
}

// Copies libcurl's counters into the atomics the main thread polls. Totals are 0 while the size is
// unknown.
int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<WebTransfer*>(user);
    t->downloadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(0, dlTotal));
    t->downloaded = static_cast<std::uint64_t>(std::max<curl_off_t>(0, dlNow));
    t->uploadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(0, ulTotal));
    t->uploaded = static_cast<std::uint64_t>(std::max<curl_off_t>(0, ulNow));
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, so an abort
    // also takes effect while data is flowing.
    return t->abortRequested.load() ? 1 : 0;
}

// Used for chunked bodies only. Once uploadOffset reaches the end of the body, n is 0, which
// libcurl reads as the end of the upload.
std::size_t OnUpload(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<WebTransfer*>(user);
    const std::size_t n = std::min(size * count, t->body.size() - t->uploadOffset);
    std::copy_n(t->body.data() + t->uploadOffset, n, buffer);
    t->uploadOffset += n;
    return n;
}

std::string TooLargeText(std::uint64_t limit) { return "Answer larger than the limit of " + std::to_string(limit) + " bytes"; }

// A temporary name beside `target`: "<target>.part" first, then names nobody can guess.
std::string TemporaryName(const std::string& target, int attempt)
{
    if (attempt == 0) return target + ".part";
    // The generator is shared between calls, hence the lock around each draw.
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    // Five characters of ".part", 16 hex digits and the terminator make 22, so 24 is enough.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".part%016llx", static_cast<unsigned long long>(random()));
    return target + suffix;
}

// Creates the temporary file exclusively: a file or a link already at the name (planted
// there to redirect the write) makes the open fail rather than be followed or truncated,
// and another name is tried.
std::FILE* CreateExclusive(const std::string& target, std::string& path)
{
    // The first try uses the plain ".part" name and the remaining seven use random ones. On
    // success `path` holds the name created; on failure it is empty, which tells later cleanup
    // that there is nothing to remove.
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = TemporaryName(target, attempt);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a taken name is worth another try; a missing directory or permission would fail
            // the same way under each name.
            if (errno == EEXIST) continue;
            break;
        }
        if (std::FILE* file = ::fdopen(fd, "wb")) return file;
        ::close(fd);
        // The file was created by this call, so it is removed again when no stream can be made for
        // it.
        std::error_code ec;
        fs::remove(path, ec);
        break;
    }
    path.clear();
    return nullptr;
}

// Owns the libcurl handles and the thread that drives them. Enqueue hands transfers over through
// pending_ under mutex_; active_ belongs to the loop and needs no lock. Other threads may touch
// multi_ only through curl_multi_wakeup, the one multi call libcurl allows from any thread. Each
// transfer leaves through Finish, which posts its outcome to the main thread.
class WebWorker {
public:
    static WebWorker& Instance()
    {
        static WebWorker worker;
        return worker;
    }
    // Wakes the worker if it exists (never starts it).
    static void WakeIfRunning()
    {
        if (WebWorker* w = running_.load()) curl_multi_wakeup(w->multi_);
    }

    void Enqueue(std::shared_ptr<WebTransfer> transfer)
    {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(transfer));
        }
        // Interrupts curl_multi_poll, so a new request starts at once instead of waiting out the
        // poll. A wakeup sent before the poll begins is not lost: the next poll returns
        // immediately.
        curl_multi_wakeup(multi_);
    }

    ~WebWorker()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        // The join must come before the cleanup, because until then the loop uses active_ and the
        // easy handles. Clearing running_ comes before multi_ is destroyed, so that later wake
        // requests find no worker.
        if (thread_.joinable()) thread_.join();
        running_ = nullptr;
        for (auto& a : active_) {
            // libcurl wants each easy handle taken out of the multi handle before it is cleaned
            // up, and the multi handle cleaned up last.
            curl_multi_remove_handle(multi_, a.easy);
            Release(a);
        }
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

private:
    struct Active {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::shared_ptr<WebTransfer> transfer;
    };

    WebWorker()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The multi handle must exist before the thread starts, since Loop uses it without a
        // check.
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Loop(); });
        running_ = this;
    }

    // One round takes in new transfers, drops aborted ones, lets libcurl move data, settles what
    // finished and then sleeps. The stop flag is looked at once per round.
    void Loop()
    {
        for (;;) {
            std::vector<std::shared_ptr<WebTransfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                // Swapping the list out keeps the lock short: file reads and handle setup happen
                // without holding up Enqueue.
                incoming.swap(pending_);
            }
            for (auto& t : incoming) {
                // Aborted before it began: it finishes without opening a file or a connection.
                if (t->abortRequested) Finish(t, Failure(WebRequestResult::ConnectionError, "Request aborted"));
                else if (IsFileUrl(t->url)) ReadFileUrl(t);
                else Begin(t);
            }
            for (std::size_t i = 0; i < active_.size();) {
                if (active_[i].transfer->abortRequested) {
                    // An abort code never follows a redirect, so End always erases this entry. The
                    // next one moves to index i, which is why i is not advanced.
                    End(i, CURLE_ABORTED_BY_CALLBACK);
                    continue;
                }
                ++i;
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active_.begin(), active_.end(), [&](const Active& a) { return a.easy == msg->easy_handle; });
                // The message points into libcurl's memory and is invalid once End removes the
                // handle, so the result is passed by value. When End follows a redirect instead,
                // the entry stays in active_.
                if (it != active_.end()) End(static_cast<std::size_t>(it - active_.begin()), msg->data.result);
            }
            // The timeout is only an upper bound: socket activity or a wakeup ends the wait
            // sooner.
            curl_multi_poll(multi_, nullptr, 0, active_.empty() ? 1000 : 100, nullptr);
        }
    }

    // Opens the temporary file, not the target itself; Publish renames it into place later.
    // Without a filePath there is nothing to open, and that counts as success.
    bool OpenTarget(WebTransfer& t, std::string& error)
    {
        if (t.filePath.empty()) return true;
        std::error_code ec;
        const fs::path target(t.filePath);
        // A failure here is not reported separately: the open below then fails and gives the
        // error.
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        t.file = CreateExclusive(t.filePath, t.tempPath);
        if (!t.file) {
            error = "Cannot write the file '" + t.filePath + "'";
            return false;
        }
        return true;
    }

    // Reads the whole file in one step on the worker thread, so other transfers wait meanwhile. It
    // goes through the same Finish as a network transfer, so the result also appears through
    // Publish.
    void ReadFileUrl(const std::shared_ptr<WebTransfer>& t)
    {
        const std::string path = FileUrlPath(t->url);
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        if (!in || fs::is_directory(path, ec)) {
            Finish(t, Failure(WebRequestResult::ConnectionError, "Cannot connect to destination host"));
            return;
        }
        // The limit covers only a body kept in memory. Checking the size first avoids loading a
        // file that would be refused anyway.
        if (t->filePath.empty() && t->keepBody && t->maxBodyBytes > 0) {
            const auto size = fs::file_size(path, ec);
            if (!ec && size > t->maxBodyBytes) {
                Finish(t, Failure(WebRequestResult::DataProcessingError, TooLargeText(t->maxBodyBytes)));
                return;
            }
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        t->downloaded = bytes.size();
        t->downloadTotal = bytes.size();
        WebOutcome outcome;
        outcome.result = WebRequestResult::Success;
        outcome.responseCode = 200;
        std::string error;
        // The target is opened only after the source was read, so a missing source leaves no
        // temporary file behind.
        if (!OpenTarget(*t, error)) {
            Finish(t, Failure(WebRequestResult::DataProcessingError, error));
            return;
        }
        if (t->file) {
            bool ok = std::fwrite(bytes.data(), 1, bytes.size(), t->file) == bytes.size();
            // fclose stands first in the condition so that the file is closed even after a short
            // write. It also reports errors from flushing buffered data, which fwrite may not have
            // seen.
            ok = std::fclose(t->file) == 0 && ok;
            t->file = nullptr;
            if (!ok) {
                fs::remove(t->tempPath, ec);
                t->tempPath.clear();
                Finish(t, Failure(WebRequestResult::DataProcessingError, "Cannot write the file '" + t->filePath + "'"));
                return;
            }
        } else if (t->keepBody) {
            outcome.body = std::move(bytes);
        }
        Finish(t, std::move(outcome));
    }

    // Sets up an easy handle for the transfer and adds it to the multi handle; data moves only
    // when Loop next calls curl_multi_perform. A failure to start is reported through Finish, so
    // the caller always gets an outcome.
    void Begin(const std::shared_ptr<WebTransfer>& t)
    {
        std::string error;
        if (!OpenTarget(*t, error)) {
            Finish(t, Failure(WebRequestResult::DataProcessingError, error));
            return;
        }
        Active a;
        a.transfer = t;
        a.easy = curl_easy_init();
        if (!a.easy) {
            Finish(t, Failure(WebRequestResult::ConnectionError, "Cannot start the request"));
            return;
        }
        CURL* e = a.easy;
        // The callbacks get a plain pointer. It stays valid because the Active entry holds the
        // shared_ptr for as long as the easy handle exists.
        WebTransfer* raw = t.get();
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        // Keeps libcurl from using signals for timeouts, which is not workable with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Redirects are followed here, hop by hop, so that each one is checked first.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        t->hopUrl = t->url;
        if (t->timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->timeoutSeconds) * 1000L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, raw);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, raw);
        // libcurl calls the progress function only when this is 0; without it neither the counters
        // nor the abort check in OnProgress would work.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, raw);
        for (const auto& line : t->headerLines) a.headers = curl_slist_append(a.headers, line.c_str());
        // libcurl does not copy the list, so Active keeps it until Release.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, a.headers);

        const std::string& m = t->method;
        // A chunked body is pulled through OnUpload with no length given. Otherwise the length is
        // known up front, and the bytes are read straight from t->body, which libcurl does not
        // copy and which must therefore stay unchanged.
        auto sendBody = [&](bool asUpload) {
            if (t->chunked) {
                curl_easy_setopt(e, asUpload ? CURLOPT_UPLOAD : CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_READFUNCTION, OnUpload);
                curl_easy_setopt(e, CURLOPT_READDATA, raw);
            } else {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
                // An empty vector may return a null pointer, and libcurl takes null POSTFIELDS as
                // a request to read the body through the read callback.
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.empty() ? "" : reinterpret_cast<const char*>(t->body.data()));
            }
        };
        if (m == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (m == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            sendBody(false);
        } else if (m == "GET" && !t->hasBody) {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            // This replaces only the verb in the request line; sendBody chooses how the body
            // travels. PUT, DELETE and a GET with a body come through here.
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
            if (t->hasBody) sendBody(true);
        }
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            // Release also closes the temporary file, and Publish later removes it, since the
            // outcome is no success.
            Release(a);
            Finish(t, Failure(WebRequestResult::ConnectionError, "Cannot start the request"));
            return;
        }
        active_.push_back(std::move(a));
    }

    // A redirect answer is in: sends the transfer on to the new address, or says why not.
    bool FollowRedirect(Active& a, std::string& refusal)
    {
        WebTransfer& t = *a.transfer;
        CURL* e = a.easy;
        char* location = nullptr;
        // libcurl resolves a relative Location against the current address, so this is an absolute
        // URL.
        curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
        if (!location) {
            refusal = "Redirect refused: the Location is not a valid address";
            return false;
        }
        // Copied, because the pointer belongs to the easy handle, which is changed below.
        const std::string target = location;
        // With a limit of 5, `redirects` is 0 to 4 for the five hops followed; the sixth finds 5
        // and is refused.
        if (t.redirects >= t.redirectLimit) {
            refusal = "Redirect limit exceeded";
            return false;
        }
        // The check runs from the hop just answered, not from the first URL, and before the handle
        // is pointed at the new address.
        if (!WebRequest::MayFollowRedirect(t.hopUrl, target, t.carriesSecret)) {
            const auto origin = ParseOrigin(target);
            const std::string where = origin ? OriginText(*origin) : "a malformed address";
            refusal = t.carriesSecret ? "Redirect refused: a request with credentials only follows its own origin, not " + where
                                      : "Redirect refused: only https addresses are followed (http on this machine), not " + where;
            return false;
        }
        // A finished handle has to leave the multi handle and be added again to run a second time.
        curl_multi_remove_handle(multi_, e);
        ++t.redirects;
        t.hopUrl = target;
        t.followingHop = false;
        // A 307 or 308 repeats the body, so a chunked upload must start from its first byte.
        t.uploadOffset = 0;
        curl_easy_setopt(e, CURLOPT_URL, t.hopUrl.c_str());
        // A 302 after a POST becomes a GET, a 302 after a PUT stays a PUT, and a 303 after a
        // DELETE becomes a GET. HEAD stays HEAD throughout.
        const bool toGet = t.method != "HEAD" && (t.hopStatus == 303 || ((t.hopStatus == 301 || t.hopStatus == 302) && t.method == "POST"));
        if (toGet && t.method != "GET") {
            t.method = "GET";
            // A custom verb left in place would override HTTPGET and send the old method again.
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            // The body stays behind, and so does its type.
            curl_slist* headers = nullptr;
            for (const auto& line : t.headerLines)
                if (!HasName(line, "Content-Type")) headers = curl_slist_append(headers, line.c_str());
            // A name with a colon and no value tells libcurl to leave out a header it might add
            // itself.
            headers = curl_slist_append(headers, "Content-Type:");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
            // The old list is freed only after the new one is set, so the handle never points at
            // freed memory.
            curl_slist_free_all(a.headers);
            a.headers = headers;
        }
        // A false return here leaves `refusal` empty, and End then supplies the text.
        return curl_multi_add_handle(multi_, e) == CURLM_OK;
    }

    // Ends the transfer at `index` with libcurl's verdict.
    void End(std::size_t index, CURLcode code)
    {
        std::string refusal;
        // A redirect is followed only after its answer arrived without error. If that works, the
        // entry stays active and no outcome is produced yet.
        if (code == CURLE_OK && active_[index].transfer->followingHop) {
            if (FollowRedirect(active_[index], refusal)) return;
            if (refusal.empty()) refusal = "Cannot start the request";
        }
        Active a = std::move(active_[index]);
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
        curl_multi_remove_handle(multi_, a.easy);
        const auto& t = a.transfer;
        WebOutcome outcome = std::move(t->worker);
        long status = 0;
        // Must be read before Release destroys the easy handle.
        curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
        bool fileOk = true;
        if (t->file) {
            // Closing flushes what is still buffered, so a full disk may show only here. The next
            // step turns that into a write error, even though the transfer itself went well.
            fileOk = std::fclose(t->file) == 0;
            t->file = nullptr;
        }
        if (code == CURLE_OK && !fileOk) code = CURLE_WRITE_ERROR;
        if (!refusal.empty()) {
            outcome.result = WebRequestResult::ConnectionError;
            outcome.responseCode = 0;
            outcome.error = refusal;
            outcome.headers.clear();
            outcome.body.clear();
        } else if (code == CURLE_OK) {
            outcome.responseCode = status;
            if (status >= 400) {
                outcome.result = WebRequestResult::ProtocolError;
                // "HTTP/2 404" has one space, so the phrase is added and the error reads "HTTP/2
                // 404 Not Found". "HTTP/1.1 404 Not Found" has three and is kept as sent.
                std::string line = t->statusLine;
                // HTTP/2 status lines carry no reason phrase.
                if (std::count(line.begin(), line.end(), ' ') < 2 && *StandardReason(status)) line += std::string(" ") + StandardReason(status);
                outcome.error = line.empty() ? "HTTP/1.1 " + std::to_string(status) : line;
            } else {
                outcome.result = WebRequestResult::Success;
            }
        } else if (code == CURLE_WRITE_ERROR && t->bodyTooLarge) {
            // Nothing complete was kept: no code, no body.
            outcome.result = WebRequestResult::DataProcessingError;
            outcome.responseCode = 0;
            outcome.error = TooLargeText(t->maxBodyBytes);
            outcome.body.clear();
            outcome.body.shrink_to_fit();
        } else if (code == CURLE_WRITE_ERROR) {
            outcome.result = WebRequestResult::DataProcessingError;
            outcome.responseCode = status;
            outcome.error = t->filePath.empty() ? "Failed to store the downloaded data"
                                                : "Cannot write the file '" + t->filePath + "'";
        } else {
            // No complete answer: the code says so (0), whatever arrived before the failure.
            outcome.result = WebRequestResult::ConnectionError;
            outcome.responseCode = 0;
            outcome.error = ConnectionErrorText(code);
        }
        // Only a successful transfer passes its temporary file on to Publish. Clearing the name
        // marks it as already dealt with.
        if (outcome.result != WebRequestResult::Success && !t->tempPath.empty()) {
            std::error_code ec;
            fs::remove(t->tempPath, ec);
            t->tempPath.clear();
        }
        Release(a);
        Finish(t, std::move(outcome));
    }

    // Resets what it frees, so a second call does nothing. The transfer reference is left alone,
    // because End still uses it afterwards.
    static void Release(Active& a)
    {
        if (a.easy) curl_easy_cleanup(a.easy);
        if (a.headers) curl_slist_free_all(a.headers);
        a.easy = nullptr;
        a.headers = nullptr;
        if (a.transfer && a.transfer->file) {
            std::fclose(a.transfer->file);
            a.transfer->file = nullptr;
        }
    }

    // Hands the outcome to the main thread, unless the main thread gave up on the transfer.
    static void Finish(const std::shared_ptr<WebTransfer>& t, WebOutcome outcome)
    {
        bool abandoned;
        {
            // `abandoned` is read and `workerFinished` is set under one lock, so exactly one side
            // sees itself as second and removes the temporary file. CompleteAborted takes the same
            // lock for its half.
            std::lock_guard lock(t->mutex);
            abandoned = t->abandoned;
            if (!abandoned) t->worker = std::move(outcome);
            t->workerFinished = true;
        }
        t->finished.notify_all();
        if (abandoned) {
            std::error_code ec;
            if (!t->tempPath.empty()) fs::remove(t->tempPath, ec);
            return;
        }
        // The lambda's shared_ptr keeps the transfer alive in the queue. The outcome is moved out
        // only when the lambda runs on the main thread.
        MainThread::Post([t] { Publish(t, std::move(t->worker)); });
    }

    static inline std::atomic<WebWorker*> running_{nullptr};
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    bool stop_ = false;
    std::vector<std::shared_ptr<WebTransfer>> pending_;
    std::vector<Active> active_;
};

// The single place where a transfer becomes done, for normal and aborted ends alike. The result
// and the handler are filled before `done` is set and before callbacks run, so a callback sees the
// final state.
void Complete(const std::shared_ptr<WebTransfer>& t, WebOutcome outcome)
{
    t->visible = std::move(outcome);
    if (t->handler) WebAccess::Fill(*t->handler, std::move(t->visible.body));
    t->visible.body.clear();
    t->done = true;
    t->cancelRegistration.Dispose();
    std::erase(InFlight(), t);
    // The callbacks are moved out first, so one that touches the transfer's list cannot disturb
    // the loop.
    auto callbacks = std::move(t->onDone);
    t->onDone.clear();
    for (auto& callback : callbacks) {
        // An exception from one callback is logged, and the rest still run.
        try {
            callback();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

} // namespace

void StartTransfer(const std::shared_ptr<WebTransfer>& transfer)
{
    // Listed before it is queued, so a shutdown sweep finds it from the moment it is sent.
    InFlight().push_back(transfer);
    WebWorker::Instance().Enqueue(transfer);
}

void Publish(const std::shared_ptr<WebTransfer>& t, WebOutcome outcome)
{
    // The transfer may have been completed by CompleteAborted while this call waited in the queue;
    // the late outcome is then dropped.
    if (t->done) return;
    if (!t->filePath.empty() && !t->tempPath.empty()) {
        std::error_code ec;
        // Only a body that is the resource replaces the file: a 304 (the copy there is
        // current) or a redirect that was not followed carries none.
        const bool whole = outcome.result == WebRequestResult::Success && outcome.responseCode >= 200 &&
                           outcome.responseCode < 300;
        if (whole) {
            // The temporary file lies in the target's directory, so this is a rename within one
            // directory that replaces an existing target in a single step.
            fs::rename(t->tempPath, t->filePath, ec);
            if (ec) {
                // The failed rename turns the success into an error; the message is taken before
                // `ec` is reused for the removal.
                outcome.result = WebRequestResult::DataProcessingError;
                outcome.error = "Cannot write the file '" + t->filePath + "': " + ec.message();
                fs::remove(t->tempPath, ec);
            } else if (auto* file = dynamic_cast<DownloadHandlerFile*>(t->handler.get())) {
                WebAccess::MarkWritten(*file);
            }
        } else {
            fs::remove(t->tempPath, ec);
        }
        t->tempPath.clear();
    }
    Complete(t, std::move(outcome));
}

void CompleteAborted(const std::shared_ptr<WebTransfer>& t)
{
    if (t->done) return;
    t->abortRequested = true;
    {
        // If the worker has finished, the temporary file is removed here, and the Publish still
        // queued finds `done` set. If not, `abandoned` leaves the removal to the worker's Finish,
        // which then posts nothing.
        std::lock_guard lock(t->mutex);
        if (t->workerFinished) {
            std::error_code ec;
            if (!t->tempPath.empty()) fs::remove(t->tempPath, ec);
            t->tempPath.clear();
        } else {
            t->abandoned = true;
        }
    }
    // Sent after the flags are set, so the worker sees them when it wakes.
    WebWorker::WakeIfRunning();
    Complete(t, Failure(WebRequestResult::ConnectionError, "Request aborted"));
}

void AbortAllTransfers()
{
    // Works on a copy, because each CompleteAborted erases its transfer from the list.
    const auto all = InFlight();
    for (const auto& t : all) CompleteAborted(t);
}

void WakeWebWorker() { WebWorker::WakeIfRunning(); }

} // namespace Engine::Internal
