/*
 * Fetches access tokens and CSV sheets over HTTP. An operation builds a request object from the
 * checked endpoints, and SendRequest lets that object's class create the engine request, then
 * polls it and hands it to a callback that stores it in the waiting operation. Both sheet
 * operations meet in PerfomAccessAction, which adds the bearer header and logs the outcome. The
 * endpoints are process-wide state, resolved on first use and kept until they are set or reset.
 */
#include "game/services/content/GoogleApiSheetAccess.h"

#include "engine/content/Json.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Path.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"

#include <cstdlib>

namespace Brimrock::Content {

using Corvel::CustomDebug;

namespace {

constexpr double PollIntervalSeconds = 0.1;

// An unset variable and an empty one look the same to callers; the null test matters because a
// std::string must not be built from null.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsLoopbackHost(std::string_view authority)
{
    // Drop a port: "[::1]:8080", "127.0.0.1:8080", "localhost".
    std::string_view host = authority;
    // Bracketed addresses come first because they contain colons themselves: cutting "[::1]" at
    // its last colon would leave "[:".
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(0, close + 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Secrets go to these hosts, so only https leaves this machine.
std::string CheckedHost(std::string host, const char* what)
{
    while (!host.empty() && host.back() == '/') host.pop_back();
    std::string_view authority;
    bool https = false;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; 8 and 7 below are the lengths of the two prefixes.
    if (host.rfind("https://", 0) == 0) {
        https = true;
        authority = std::string_view(host).substr(8);
    } else if (host.rfind("http://", 0) == 0) {
        authority = std::string_view(host).substr(7);
    } else {
        throw Engine::ArgumentException(std::string("The ") + what + " must start with https://", what);
    }
    // Paths are appended to the host by plain concatenation, so a path, query, fragment or user
    // part here would change the address that results.
    if (authority.empty() || authority.find_first_of("/?#@ ") != std::string_view::npos)
        throw Engine::ArgumentException(std::string("The ") + what + " must be a scheme and a host, nothing more", what);
    if (!https && !IsLoopbackHost(authority))
        throw Engine::ArgumentException(std::string("The ") + what + " must use https unless it is this machine", what);
    return host;
}

// Overrides the defaults one by one, so setting one variable leaves the other host as it was. The
// values are still unchecked; Endpoints() checks them.
SheetEndpoints FromEnvironment()
{
    SheetEndpoints endpoints;
    if (std::string token = Env("BRIM_SHEETS_TOKEN_HOST"); !token.empty()) endpoints.tokenHost = std::move(token);
    if (std::string sheets = Env("BRIM_SHEETS_EXPORT_HOST"); !sheets.empty()) endpoints.sheetsHost = std::move(sheets);
    return endpoints;
}

struct EndpointState {
    // Empty means not resolved yet, which makes Endpoints() read the environment.
    std::optional<SheetEndpoints> endpoints;
};

EndpointState& State()
{
    static EndpointState state;
    return state;
}

} // namespace

// ---------------------------------------------------------------------------- requests

Engine::Task<void> BaseRequest::SendRequest(std::string webMethod, OnCompleted onCompleted)
{
    auto self = std::static_pointer_cast<BaseRequest>(shared_from_this());
    // The derived class chooses the time-out and where the answer goes; everything after this line
    // is common to both kinds of request.
    std::shared_ptr<Engine::WebRequest> request = CreateEngineWebRequest(url, webMethod);
    if (!request) throw Engine::InvalidOperationException("The request could not be built");
    // Headers have to be in place before the request is sent.
    if (headers)
        for (const auto& [name, value] : *headers) request->SetRequestHeader(name, value);
    request->SendWebRequest();
    while (!request->IsDone()) co_await Engine::Delay(PollIntervalSeconds, {}, true);
    // Runs before this task completes, so a caller that awaits it may let the callback capture its
    // locals by reference.
    if (onCompleted) onCompleted(request);
}

namespace {

// Sets up the parts common to both request classes. It leaves the destination of the answer open,
// so each caller must add a download handler or a file.
std::shared_ptr<Engine::WebRequest> MakeRequest(const BaseRequest& owner, const std::string& url, const std::string& webMethod,
                                                int timeoutSeconds)
{
    auto request = std::make_shared<Engine::WebRequest>(url, webMethod);
    request->timeout = timeoutSeconds;
    // Tests for presence, not content: a body that is set but empty still gets an upload handler.
    if (owner.body) {
        auto upload = std::make_shared<Engine::UploadHandlerRaw>(std::string_view(*owner.body));
        upload->contentType = owner.contentType;
        request->uploadHandler = std::move(upload);
    }
    return request;
}

} // namespace

std::shared_ptr<Engine::WebRequest> SimpleRequest::CreateEngineWebRequest(const std::string& requestUrl,
                                                                          const std::string& webMethod)
{
    auto request = MakeRequest(*this, requestUrl, webMethod, TimeoutSeconds);
    // RefreshToken and SheetText read the answer from this buffer.
    request->downloadHandler = std::make_shared<Engine::DownloadHandlerBuffer>();
    return request;
}

std::shared_ptr<Engine::WebRequest> DownloadRequest::CreateEngineWebRequest(const std::string& requestUrl,
                                                                            const std::string& webMethod)
{
    auto request = MakeRequest(*this, requestUrl, webMethod, TimeoutSeconds);
    request->DownloadToFile(saveFilePath);
    return request;
}

std::string GoogleApiSheetResponce::SheetText() const
{
    // Covers a missing request, a missing handler and a handler that does not retain its data, so
    // callers need no checks of their own.
    if (!engineWebRequest || !engineWebRequest->downloadHandler || !engineWebRequest->downloadHandler->KeepsData()) return {};
    return engineWebRequest->downloadHandler->Text();
}

std::string GoogleApiSheetResponce::Error() const { return engineWebRequest ? engineWebRequest->Error() : std::string(); }

// ---------------------------------------------------------------------------- endpoints

const SheetEndpoints& GoogleApiSheetAccess::Endpoints()
{
    auto& state = State();
    if (!state.endpoints) {
        // Checked in a local copy and stored last: if a host is refused, the state stays empty and
        // the next call reads the environment again.
        SheetEndpoints endpoints = FromEnvironment();
        endpoints.tokenHost = CheckedHost(endpoints.tokenHost, "token host");
        endpoints.sheetsHost = CheckedHost(endpoints.sheetsHost, "sheets host");
        state.endpoints = std::move(endpoints);
    }
    return *state.endpoints;
}

void GoogleApiSheetAccess::SetEndpoints(SheetEndpoints endpoints)
{
    // Both checks come before the store, so one bad host leaves the endpoints in use unchanged.
    endpoints.tokenHost = CheckedHost(std::move(endpoints.tokenHost), "token host");
    endpoints.sheetsHost = CheckedHost(std::move(endpoints.sheetsHost), "sheets host");
    State().endpoints = std::move(endpoints);
}

// Destroys the stored value, so a reference obtained from Endpoints() must not be used after this
// call.
void GoogleApiSheetAccess::ResetEndpoints() { State().endpoints.reset(); }

std::string GoogleApiSheetAccess::AccessTokenUrl() { return Endpoints().tokenHost + AccessTokenPath; }

std::string GoogleApiSheetAccess::RefreshTokenBody(const std::string& refreshToken, const std::string& clientID,
                                                   const std::string& clientSecret)
{
    using Engine::WebRequest;
    // Escaping keeps a value inside its own form field: "a&b" travels as "a%26b" instead of
    // starting a new field.
    return fmt::format(fmt::runtime(RefreshTokenBodyFormat), WebRequest::EscapeURL(refreshToken), WebRequest::EscapeURL(clientID),
                       WebRequest::EscapeURL(clientSecret));
}

std::string GoogleApiSheetAccess::CsvExportUrl(const std::string& googleSheedDocId, int32_t gid)
{
    // Id "abc" and gid 7 give the host followed by "/spreadsheets/d/abc/export?format=csv&gid=7".
    // Escaping keeps a "/" or "?" in the id from altering the path.
    return Endpoints().sheetsHost +
           fmt::format(fmt::runtime(UrlGoogleCsvExportPathFormat), Engine::WebRequest::EscapeURL(googleSheedDocId), gid);
}

// Refuses bad names by their text first, then checks the combined path on disk, and returns the
// full path under the data folder.
std::string GoogleApiSheetAccess::DownloadPathFor(const std::string& localSavePath)
{
    // Always throws, and the code below counts on it: front() is valid only because an empty name
    // never gets past the first check.
    auto refuse = [&](const char* why) {
        throw Engine::ArgumentException(std::string("The download path is refused: ") + why, "localSavePath");
    };
    if (localSavePath.empty()) refuse("it is empty");
    // Both leading separators are tested explicitly, so the refusal does not depend on what the
    // platform counts as rooted.
    if (Engine::Path::IsPathRooted(localSavePath) || localSavePath.front() == '/' || localSavePath.front() == '\\')
        refuse("it is absolute");
    std::size_t start = 0;
    while (start <= localSavePath.size()) {
        const std::size_t end = localSavePath.find_first_of("/\\", start);
        const std::string_view part =
            std::string_view(localSavePath).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a whole part counts, split at either separator: "a/../b" and "a\..\b" are refused,
        // "a..b/c" is accepted.
        if (part == "..") refuse("it has a \"..\" part");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::string root = Engine::AppPaths::DataPath();
    std::string path = Engine::Path::Combine(root, localSavePath);
    // Resolved: a link inside the data folder must not carry the file out of it.
    if (!Engine::Path::IsInsideResolved(root, path)) refuse("it leaves the data folder");
    return path;
}

// ---------------------------------------------------------------------------- operations

void GoogleApiSheetAccess::AttemptLog(const std::string& text)
{
    if (IsLogsEnabled) CustomDebug::Log(text);
}

Engine::Task<std::string> GoogleApiSheetAccess::RefreshToken(std::string refreshToken, std::string clientID,
                                                             std::string clientSecret)
{
    std::string result;
    auto request = std::make_shared<SimpleRequest>(AccessTokenUrl());
    request->body = RefreshTokenBody(refreshToken, clientID, clientSecret);
    request->contentType = "application/x-www-form-urlencoded";
    std::shared_ptr<Engine::WebRequest> finished;
    co_await request->SendRequest("POST", [&finished](const std::shared_ptr<Engine::WebRequest>& r) { finished = r; });

    // finished is set by now: SendRequest either calls the callback or throws.
    const long code = finished->ResponseCode();
    AttemptLog(fmt::format("RefreshToken response code: {0}", code));
    // Any other code, even another 2xx, is logged and yields the still empty result rather than an
    // exception.
    if (code != 200) {
        CustomDebug::LogErrorFormat("GoogleApiSheetAccess RefreshToken error : {0}; responseCode = {1}", finished->Error(), code);
        co_return result;
    }
    // The answer holds the new token: a parse error must not quote it.
    const std::string text = finished->downloadHandler ? finished->downloadHandler->Text() : std::string();
    // The last argument turns parse exceptions off; a malformed text gives a discarded value,
    // which the next test catches.
    const Engine::Json::Value answer = Engine::Json::Value::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        throw Engine::FormatException("The token endpoint answered 200 with a body that is not a JSON object");
    const auto member = answer.find("access_token");
    // A null or numeric member is refused here, before get would raise the JSON library's own
    // error type.
    if (member == answer.end() || !member->is_string())
        throw Engine::FormatException("The token endpoint answered 200 without a text member \"access_token\"");
    result = member->get<std::string>();
    AttemptLog("<color=green>Access token received successfully:</color>");
    co_return result;
}

Engine::Task<GoogleApiSheetResponcePtr> GoogleApiSheetAccess::AccessGoogleSheet(std::string accessToken,
                                                                                std::string googleSheedDocId, int32_t gid)
{
    // The address is built before the id is moved into the call below; swapping the two would
    // build it from a moved-from string.
    auto request = std::make_shared<SimpleRequest>(CsvExportUrl(googleSheedDocId, gid));
    co_return co_await PerfomAccessAction(std::move(request), std::move(accessToken), std::move(googleSheedDocId), gid);
}

Engine::Task<GoogleApiSheetResponcePtr> GoogleApiSheetAccess::DownloadGoogleSheet(std::string accessToken,
                                                                                  std::string googleSheedDocId, int32_t gid,
                                                                                  std::string localSavePath)
{
    // Differs from AccessGoogleSheet in the request class, which sends the answer to the checked
    // path instead of memory.
    auto request = std::make_shared<DownloadRequest>(CsvExportUrl(googleSheedDocId, gid), DownloadPathFor(localSavePath));
    co_return co_await PerfomAccessAction(std::move(request), std::move(accessToken), std::move(googleSheedDocId), gid);
}

// The address is already in baseRequest; the id and gid serve only the log text here.
Engine::Task<GoogleApiSheetResponcePtr> GoogleApiSheetAccess::PerfomAccessAction(std::shared_ptr<BaseRequest> baseRequest,
                                                                                 std::string accessToken,
                                                                                 std::string googleSheedDocId, int32_t gid)
{
    if (!baseRequest) throw Engine::ArgumentNullException("baseRequest");
    baseRequest->headers = std::map<std::string, std::string>{{"Authorization", "Bearer " + accessToken}};
    GoogleApiSheetResponcePtr response;
    // The callback runs for HTTP errors too, so response is set after the wait and both branches
    // below may use it. A request that cannot be built throws instead.
    co_await baseRequest->SendRequest("GET", [&response](const std::shared_ptr<Engine::WebRequest>& r) {
        response = std::make_shared<GoogleApiSheetResponce>(r);
    });
    // Names the sheet for both log lines and leaves the access token out.
    const std::string where = "googleSheedDocId=" + googleSheedDocId + "\n" + fmt::format("gid={0}", gid);
    if (response->IsSucceed()) {
        AttemptLog("<color=green>Accessed spreadsheet received successfully:</color>\n" + where);
    } else {
        CustomDebug::LogError(fmt::format("Accessed spreadsheet error occurred: {0};  response code {1}:\n", response->Error(),
                                          response->engineWebRequest->ResponseCode()) +
                              where);
    }
    co_return response;
}

} // namespace Brimrock::Content
