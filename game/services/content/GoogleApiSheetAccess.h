// The small client of the content spreadsheet: it trades the OAuth 2.0 refresh token for
// an access token at the token endpoint, and fetches one sheet of a spreadsheet as CSV
// text (in memory or into a file) with that token. Plain HTTP requests through the
// engine's web requests; every operation is a task that completes on the main thread.
//
// Secrets: the refresh token, client id and client secret travel only in the form-encoded
// body of the token request, the access token only in the Authorization header of a sheet
// request. No log line of this client carries any of them, nor a URL with a secret in it.
//
// The two hosts are settings (SheetEndpoints): the public services by default,
// $BRIM_SHEETS_TOKEN_HOST and $BRIM_SHEETS_EXPORT_HOST when set, or SetEndpoints. They must
// be https, except for this machine (tests run a local peer on 127.0.0.1).
#pragma once

#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "engine/web/WebRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Brimrock::Content {

// One HTTP request to be sent, used once. Make it with std::make_shared: sending keeps it
// alive through its own reference.
class BaseRequest : public Engine::Object {
public:
    using OnCompleted = std::function<void(const std::shared_ptr<Engine::WebRequest>& request)>;

    explicit BaseRequest(std::string url) : url(std::move(url)) {}

    // The absolute request address.
    std::string url;
    // Request headers, set in the map's order; absent for none.
    std::optional<std::map<std::string, std::string>> headers;
    // A request body with its content type; absent for none.
    std::optional<std::string> body;
    std::string contentType = "application/x-www-form-urlencoded";

    // Builds the engine request, sets the headers, sends it and tests every 100 ms (of
    // unscaled frame time; the first test right after the start) until it is done, then
    // calls onCompleted (may be empty) with the finished request. A failure to build or
    // send faults the task; HTTP and network errors do not.
    Engine::Task<void> SendRequest(std::string webMethod, OnCompleted onCompleted = {});

protected:
    // The engine request for the address and the method ("GET", "POST", ...).
    virtual std::shared_ptr<Engine::WebRequest> CreateEngineWebRequest(const std::string& url,
                                                                       const std::string& webMethod) = 0;
};

// Keeps the answer in memory; 10 s time-out.
class SimpleRequest : public BaseRequest {
public:
    static constexpr int TimeoutSeconds = 10;
    using BaseRequest::BaseRequest;

protected:
    std::shared_ptr<Engine::WebRequest> CreateEngineWebRequest(const std::string& url, const std::string& webMethod) override;
};

// Writes the answer to saveFilePath (only a successful answer replaces the file); 5 s
// time-out.
class DownloadRequest : public BaseRequest {
public:
    static constexpr int TimeoutSeconds = 5;
    DownloadRequest(std::string url, std::string saveFilePath) : BaseRequest(std::move(url)), saveFilePath(std::move(saveFilePath)) {}

    std::string saveFilePath;

protected:
    std::shared_ptr<Engine::WebRequest> CreateEngineWebRequest(const std::string& url, const std::string& webMethod) override;
};

// A finished request; owns the engine request.
class GoogleApiResponce {
public:
    explicit GoogleApiResponce(std::shared_ptr<Engine::WebRequest> request) : engineWebRequest(std::move(request)) {}
    virtual ~GoogleApiResponce() = default;

    std::shared_ptr<Engine::WebRequest> engineWebRequest;

    // True exactly when the status code is 200.
    bool IsSucceed() const { return engineWebRequest && engineWebRequest->ResponseCode() == 200; }
};

class GoogleApiSheetResponce : public GoogleApiResponce {
public:
    using GoogleApiResponce::GoogleApiResponce;

    // The body as text (empty for a download to a file).
    std::string SheetText() const;
    // The request's error text; empty when there was none.
    std::string Error() const;
};

using GoogleApiSheetResponcePtr = std::shared_ptr<GoogleApiSheetResponce>;

// The hosts of the token endpoint and of the spreadsheet export: scheme and authority,
// no trailing slash ("https://host" or "http://127.0.0.1:8080").
struct SheetEndpoints {
    std::string tokenHost = "https://accounts.google.com";
    std::string sheetsHost = "https://docs.google.com";
};

class GoogleApiSheetAccess {
public:
    // Switches the informational lines of this client; error lines are always written.
    static inline bool IsLogsEnabled = true;

    static constexpr const char* AccessTokenPath = "/o/oauth2/token";
    // The form body of the token request; every value is percent-encoded.
    static constexpr const char* RefreshTokenBodyFormat =
        "grant_type=refresh_token&refresh_token={0}&client_id={1}&client_secret={2}";
    // Behind the sheets host: {0} the document id, {1} the sheet id (gid) in decimal.
    static constexpr const char* UrlGoogleCsvExportPathFormat = "/spreadsheets/d/{0}/export?format=csv&gid={1}";

    // The endpoints in use: from the environment on first use unless SetEndpoints ran.
    static const SheetEndpoints& Endpoints();
    // Throws ArgumentException for a host that is neither https nor this machine over
    // http, or that carries a path, query or credentials. A trailing '/' is dropped.
    static void SetEndpoints(SheetEndpoints endpoints);
    // Back to the environment and the defaults (tests).
    static void ResetEndpoints();

    static std::string AccessTokenUrl();
    static std::string RefreshTokenBody(const std::string& refreshToken, const std::string& clientID,
                                        const std::string& clientSecret);
    static std::string CsvExportUrl(const std::string& googleSheedDocId, int32_t gid);

    // The new access token, or the empty text when the endpoint did not answer 200. A 200
    // answer that is not a JSON object with a text member "access_token" faults the task
    // (FormatException; the message never quotes the answer).
    static Engine::Task<std::string> RefreshToken(std::string refreshToken, std::string clientID, std::string clientSecret);
    // The CSV export of one sheet, in memory.
    static Engine::Task<GoogleApiSheetResponcePtr> AccessGoogleSheet(std::string accessToken, std::string googleSheedDocId,
                                                                     int32_t gid);
    // The same export written to the file localSavePath inside the data folder. A name
    // that is empty, absolute or has a ".." part is refused before anything is sent: the
    // task faults with ArgumentException.
    static Engine::Task<GoogleApiSheetResponcePtr> DownloadGoogleSheet(std::string accessToken, std::string googleSheedDocId,
                                                                       int32_t gid, std::string localSavePath);
    // Sends a prepared request as GET with the bearer header as its only header; the
    // response is the result whatever its status.
    static Engine::Task<GoogleApiSheetResponcePtr> PerfomAccessAction(std::shared_ptr<BaseRequest> baseRequest,
                                                                      std::string accessToken, std::string googleSheedDocId,
                                                                      int32_t gid);
    static void AttemptLog(const std::string& text);

    // Where DownloadGoogleSheet writes localSavePath; throws ArgumentException as above.
    static std::string DownloadPathFor(const std::string& localSavePath);
};

} // namespace Brimrock::Content
