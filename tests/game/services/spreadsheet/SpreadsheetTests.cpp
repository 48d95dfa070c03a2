// The content spreadsheet client and the stats re-import, against a local peer on
// 127.0.0.1 that plays the token endpoint and the sheet export. Records come from a small
// content folder of the test's own.
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/types/Exceptions.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "game/services/content/CharacterStatsImport.h"
#include "game/services/content/CommonContentSettings.h"
#include "game/services/content/CsvUtilities.h"
#include "game/services/content/GoogleApiSheetAccess.h"
#include "game/services/content/GoogleApiSheetAccessSettings.h"
#include "game/services/content/GoogleSpreadsheetService.h"
#include "game/services/content/ResourcesUtility.h"
#include "game/services/content/SheetCredentials.h"
#include "game/services/data/DataHub.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

using namespace Brimrock::Content;
using Brimrock::Data::DataHub;
using Brimrock::Data::EnemyInfo;
using Brimrock::Data::HeroInfo;
using Engine::LogType;
using Engine::Task;
namespace fs = std::filesystem;

namespace {

// The secrets of the tests: distinctive, so that a log search finds any fragment of them.
const std::string ClientId = "cid-55e1.apps";
// The secret holds '&', '=', '+', a space, '/' and '%', each of which means something in a form
// body. Sent unescaped, it would be split at '&' and decoded to another value, and the peer would
// answer 401.
const std::string ClientSecret = "sec-77ab&x=1 +/%";
const std::string RefreshTokenValue = "rt-9f3c2a/refresh";
const std::string LiveToken = "at-live-4b2e";
const std::string ExpiredToken = "at-expired-0c9d";
// The token endpoint of the peer hands out this token on a valid request, and no credentials file
// of the tests is written with it, so finding it in a setting or a request shows that a renewal
// took place.
const std::string FreshToken = "at-fresh-31d7";
const std::string DocId = "doc-brim-1";
constexpr int32_t HeroGid = CharacterStatsImport::HeroesSheetGid;
constexpr int32_t EnemyGid = CharacterStatsImport::EnemiesSheetGid;

// Ends with a line feed so that rows can be appended directly. The import skips the first line
// without looking at its cells.
const char* const Header = "key,hp,atk,atkSpeed,movementSpeed,atkRadius\n";

// A copy of one request, taken inside the handler, so that a test can inspect it after httplib has
// released the request itself.
struct SeenRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string contentType;
    std::string authorization;
    std::string body;
    // The parameters as httplib decoded them, while body above keeps the raw escaped text. Tests
    // compare both to check the escaping from either side.
    httplib::Params params;
};

// The token endpoint and the sheet export. A token answer can be forced; sheets are set
// per gid; only the live and the fresh tokens open a sheet.
class SheetPeer {
public:
    // The routes are registered and the port is bound before the thread starts, so Host() is valid
    // as soon as the constructor returns. A connection made before the accept loop runs waits in
    // the socket's backlog.
    SheetPeer()
    {
        server_.Post("/o/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on threads of the server while the test thread calls Reset, SetSheet or
            // Seen, so the lock covers the whole handler: recording and answering see one
            // consistent state.
            std::lock_guard lock(mutex_);
            // Recorded before any check, so refused requests show up in Seen() as well.
            Record(req);
            // A forced answer goes out with status 200 whatever the parameters were, and stays in
            // force until Reset.
            if (forcedTokenAnswer_) {
                res.set_content(*forcedTokenAnswer_, "application/json");
                return;
            }
            // A missing parameter reads as "?", which equals none of the expected values, so
            // leaving one out is refused just like sending a wrong one.
            auto param = [&](const char* name) { return req.has_param(name) ? req.get_param_value(name) : std::string("?"); };
            // The grant is checked before the client, so a request that is wrong in both gets 400,
            // not 401.
            if (param("grant_type") != "refresh_token" || param("refresh_token") != RefreshTokenValue) {
                res.status = 400;
                res.set_content(R"({"error":"invalid_grant"})", "application/json");
            } else if (param("client_id") != ClientId || param("client_secret") != ClientSecret) {
                res.status = 401;
                res.set_content(R"({"error":"invalid_client"})", "application/json");
            } else {
                res.set_content(R"({"access_token":")" + FreshToken + R"(","expires_in":3599,"token_type":"Bearer"})",
                                "application/json");
            }
        });
        // The group captures the document id as a single path segment; it is compared with DocId
        // through matches[1] below.
        server_.Get(R"(/spreadsheets/d/([^/]+)/export)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            Record(req);
            const std::string auth = req.get_header_value("Authorization");
            // The token is checked before the sheet is looked up, so a bad token gets 401 even
            // when no sheet is set for the gid.
            if (auth != "Bearer " + LiveToken && auth != "Bearer " + FreshToken) {
                res.status = 401;
                res.set_content("unauthorized", "text/plain");
                return;
            }
            const auto sheet = sheets_.find(req.get_param_value("gid"));
            // A gid without a sheet answers 404, which differs from a sheet set to the empty text:
            // that one answers 200 with an empty body.
            if (req.matches[1] != DocId || req.get_param_value("format") != "csv" || sheet == sheets_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(sheet->second, "text/csv");
        });
        // One request per connection: no server thread is left waiting on an idle kept-alive
        // connection, which would delay the stop and join in the destructor.
        server_.set_keep_alive_max_count(1);
        server_.set_tcp_nodelay(true);
        // Takes any free port, so parallel runs do not collide. A failed bind gives a negative
        // number, which Bound() reports to SetUp.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~SheetPeer()
    {
        // The order matters: listen_after_bind returns only once the server is stopped, so joining
        // first would wait for ever, and destroying a thread that is still joinable ends the
        // program.
        server_.stop();
        thread_.join();
    }

    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool Bound() const { return port_ > 0; }

    // Forgets the sheets and the forced answer as well as the recorded requests, so a test that
    // calls it has to set its sheets again. The server keeps listening on the same port.
    void Reset()
    {
        std::lock_guard lock(mutex_);
        seen_.clear();
        sheets_.clear();
        forcedTokenAnswer_.reset();
    }
    void SetSheet(int32_t gid, std::string text)
    {
        std::lock_guard lock(mutex_);
        sheets_[std::to_string(gid)] = std::move(text);
    }
    void ForceTokenAnswer(std::string body)
    {
        std::lock_guard lock(mutex_);
        forcedTokenAnswer_ = std::move(body);
    }
    // Returns a copy made under the lock, so the caller can walk through it while the server goes
    // on recording.
    std::vector<SeenRequest> Seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Counts by substring, which works because neither gid's text begins with the other's: "gid=0"
    // does not occur in "gid=1420499680". It reads through Seen(), so it must not hold the mutex
    // itself.
    int SheetRequests(int32_t gid)
    {
        int n = 0;
        for (const auto& r : Seen())
            if (r.target.find("gid=" + std::to_string(gid)) != std::string::npos) ++n;
        return n;
    }

private:
    // The caller must already hold mutex_. Locking here again would deadlock, as std::mutex is not
    // recursive.
    void Record(const httplib::Request& req)
    {
        seen_.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.get_header_value("Authorization"),
                         req.body, req.params});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    // Guards the three members below, which the server's threads and the test thread share.
    std::mutex mutex_;
    std::vector<SeenRequest> seen_;
    // Keyed by the gid as decimal text, the form in which the query string carries it.
    std::map<std::string, std::string> sheets_;
    std::optional<std::string> forcedTokenAnswer_;
};

// Replaces an existing file. Binary mode keeps line endings as given, and the temporary stream is
// closed at the end of its statement, so the file is complete on return.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One peer serves the whole suite, while its sheets and recorded requests, the endpoints, the
// singletons, the credentials file and the content folder are set up anew for each test. Tests set
// their sheets, start a task and step the engine with Await or Fault until it is done.
class Spreadsheet : public BrimTest::EngineTest {
protected:
    static void SetUpTestSuite() { peer_ = new SheetPeer(); }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }

    void Configure(Engine::RuntimeConfig& config) override
    {
        // The folder carries the name of the running test, so tests do not change each other's
        // records.
        contentDir_ = BrimTest::FreshDataDir(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                             "-content");
        const fs::path resources = fs::path(contentDir_) / "Resources";
        // Ids and paths are paired by position in the two lists. The heroes are listed as "$ref"
        // objects and the enemies below as plain path strings, so both notations are read.
        WriteText(resources / "Data/Heroes/Data_Heroes.json", R"({"$type": "HeroesData",
            "infoPathsByIdes": {"keysList": ["Ranger", "Knight", "Mage"], "valuesList": [
              {"$ref": "Data/Heroes/Infos/Data_Heroes_Infos_Ranger"},
              {"$ref": "Data/Heroes/Infos/Data_Heroes_Infos_Knight"},
              {"$ref": "Data/Heroes/Infos/Data_Heroes_Infos_Mage"}]}})");
        // All three heroes start with hp 120 and radius 9, so a test recognises a record the
        // import left alone by its hp of 120.
        for (const char* id : {"Ranger", "Knight", "Mage"})
            WriteText(resources / (std::string("Data/Heroes/Infos/Data_Heroes_Infos_") + id + ".json"),
                      R"({"$type": "HeroInfo", "radius": 9,
                 "baseStats": {"hp": 120, "atk": 12, "critAtk": 24, "critChance": 0.1, "atkSpeed": 1.2, "movementSpeed": 6}})");
        // Ghost is listed, but no file is written for its path. A row for it therefore has a known
        // key whose record cannot be loaded, unlike a key that is not listed at all.
        WriteText(resources / "Data/Enemies/Data_Enemies.json", R"({"$type": "EnemiesData",
            "infoPathsByIdes": {"keysList": ["Goblin", "Ghost"],
              "valuesList": ["Data/Enemies/Infos/Data_Enemies_Infos_Goblin", "Data/Enemies/Infos/Missing"]}})");
        WriteText(resources / "Data/Enemies/Infos/Data_Enemies_Infos_Goblin.json",
                  R"({"$type": "EnemyInfo", "attackDistance": 1.5,
                 "baseStats": {"hp": 40, "atk": 6, "critAtk": 3, "atkSpeed": 1, "movementSpeed": 3.5}})");
        config.contentDir = contentDir_;
    }

    void SetUp() override
    {
        // Variables from the developer's shell would win over the credentials file, so they are
        // removed before anything can read them.
        for (const char* name : {"BRIM_SHEETS_CLIENT_ID", "BRIM_SHEETS_CLIENT_SECRET", "BRIM_SHEETS_REFRESH_TOKEN",
                                 "BRIM_SHEETS_ACCESS_TOKEN", "BRIM_SHEETS_DOC_ID", "BRIM_SHEETS_TOKEN_HOST", "BRIM_SHEETS_EXPORT_HOST"})
            ::unsetenv(name);
        BrimTest::EngineTest::SetUp();
        // A failed bind ends SetUp here, before the endpoints are pointed at a port that does not
        // exist.
        ASSERT_TRUE(peer_->Bound());
        peer_->Reset();
        // The first host serves the token request and the second the sheet export; the peer plays
        // both.
        GoogleApiSheetAccess::SetEndpoints({peer_->Host(), peer_->Host()});
        // These instances live as long as the process, so they are dropped to keep an earlier
        // test's token, records and imported rows out of this one.
        CommonContentSettings::ResetInstanceForTests();
        DataHub::ResetForTests();
        WriteCredentials(LiveToken);
    }
    void TearDown() override
    {
        CommonContentSettings::ResetInstanceForTests();
        DataHub::ResetForTests();
        GoogleApiSheetAccess::ResetEndpoints();
        BrimTest::EngineTest::TearDown();
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail a test that passed.
        std::error_code ignored;
        fs::remove_all(contentDir_, ignored);
    }

    // Writes the credentials file and drops the settings instance, so call it before taking
    // CommonContentSettings::Instance(). The values go into the JSON unescaped and must not hold
    // quotes or backslashes.
    void WriteCredentials(const std::string& accessToken, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
    {
        const fs::path path = SheetCredentials::FilePath();
        WriteText(path, R"({"clientID": ")" + ClientId + R"(", "clientSecret": ")" + ClientSecret + R"(", "refreshToken": ")" +
                            RefreshTokenValue + R"(", "accessToken": ")" + accessToken + R"(", "googleSheetId": ")" + DocId +
                            R"("})");
        // Set after writing, because a new file gets its mode from the process's umask.
        // SheetCredentials refuses a file that others may read.
        fs::permissions(path, perms);
        CommonContentSettings::ResetInstanceForTests();
    }

    // Steps frames (the transfers run on the web thread) until the task completed.
    template <class T>
    static bool Finish(const Task<T>& task)
    {
        // At most 5000 rounds with a pause of 2 ms each: a task that never completes gives up
        // after some ten seconds and returns false instead of hanging the run.
        for (int i = 0; i < 5000 && !task.IsCompleted(); ++i) {
            Engine::Runtime::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return task.IsCompleted();
    }
    template <class T>
    static T Await(const Task<T>& task)
    {
        // ASSERT_TRUE works only in functions that return void, so a timeout is recorded as a
        // failure and the code goes on to Result().
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // The fault of the task, rethrown as what it is.
    template <class T>
    static std::exception_ptr Fault(const Task<T>& task)
    {
        EXPECT_TRUE(Finish(task));
        EXPECT_TRUE(task.IsFaulted());
        return task.Exception();
    }

    // Looks the record up through the current DataHub on every call, so it also follows a
    // DataHub::ResetForTests within a test.
    static std::shared_ptr<HeroInfo> Hero(const std::string& id) { return DataHub::Instance().Heroes()->GetInfo(id); }
    static std::shared_ptr<EnemyInfo> Goblin()
    {
        // Loads by path, past the DataHub. The file on disk keeps hp 40, so a test sees imported
        // values here only because Load returns the same cached record that the import changed.
        return Engine::Resources::Load<EnemyInfo>("Data/Enemies/Infos/Data_Enemies_Infos_Goblin");
    }

    // Runs the service's refresh; the outcome handed to onComplete, or nothing when it was not called.
    struct Refresh {
        Task<void> task;
        // The pair holds the outcome for heroes, then enemies. It is shared with the callback,
        // which may run after StartRefresh has returned; an empty optional means the callback did
        // not run.
        std::shared_ptr<std::optional<std::pair<bool, bool>>> reported;
    };
    static Refresh StartRefresh()
    {
        // This function's hold on the service ends at return, while the task may still be running,
        // so the refresh has to keep alive whatever it still needs.
        auto service = std::make_shared<GoogleSpreadsheetService>();
        auto reported = std::make_shared<std::optional<std::pair<bool, bool>>>();
        int calls = 0;
        Task<void> task = service->RefreshData([reported, calls](bool heroes, bool enemies) mutable {
            // The lambda is mutable and holds its own copy of the counter, which persists between
            // calls: a second report would count to 2 and fail.
            EXPECT_EQ(++calls, 1);
            *reported = std::make_pair(heroes, enemies);
        });
        return {task, reported};
    }

    static SheetPeer* peer_;
    std::string contentDir_;
};

SheetPeer* Spreadsheet::peer_ = nullptr;

// Returns the fault's message if it is an E or derived from it, and a placeholder otherwise. One
// search in the result thus checks type and text together, since neither placeholder holds the
// text the tests look for.
template <class E>
std::string MessageOf(std::exception_ptr fault)
{
    try {
        // A null pointer throws nothing and falls through to "<no fault>" at the end.
        if (fault) std::rethrow_exception(fault);
    } catch (const E& e) {
        return e.what();
    } catch (...) {
        return "<another exception type>";
    }
    return "<no fault>";
}

// ---------------------------------------------------------------------------- token refresh

TEST_F(Spreadsheet, RefreshTokenYieldsTheTokenOrTheEmptyTextWithOneErrorLine)
{
    struct Case {
        const char* name;
        std::string refreshToken, clientId, clientSecret;
        std::string expected;
        long code;
    };
    // The two refused cases match the peer's two checks: an unknown refresh token gives 400, a
    // wrong client secret 401.
    const Case cases[] = {
        {"accepted", RefreshTokenValue, ClientId, ClientSecret, FreshToken, 200},
        {"unknown refresh token", "rt-other", ClientId, ClientSecret, "", 400},
        {"wrong client secret", RefreshTokenValue, ClientId, "sec-other", "", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the count of exactly one error line belongs to this
        // case alone.
        Engine::LogCapture capture;
        // A refusal by the endpoint does not fault the task; it completes with the empty text, and
        // the reason is found only in the log.
        EXPECT_EQ(Await(GoogleApiSheetAccess::RefreshToken(c.refreshToken, c.clientId, c.clientSecret)), c.expected);
        EXPECT_TRUE(capture.Contains(LogType::Log, "RefreshToken response code: " + std::to_string(c.code)));
        const bool ok = c.code == 200;
        EXPECT_EQ(capture.Count(LogType::Error), ok ? 0u : 1u);
        // Comparing with !ok checks both directions: the line must appear on a refusal and must be
        // absent on success. The same holds for the checks below.
        EXPECT_EQ(capture.Contains(LogType::Error, "GoogleApiSheetAccess RefreshToken error : HTTP/1.1 " + std::to_string(c.code)),
                  !ok);
        EXPECT_EQ(capture.Contains(LogType::Error, "; responseCode = " + std::to_string(c.code)), !ok);
        EXPECT_EQ(capture.Contains(LogType::Log, "<color=green>Access token received successfully:</color>"), ok);
    }
}

TEST_F(Spreadsheet, TokenRequestCarriesItsParametersEscapedInAFormBody)
{
    Await(GoogleApiSheetAccess::RefreshToken(RefreshTokenValue, ClientId, ClientSecret));
    const auto seen = peer_->Seen();
    ASSERT_EQ(seen.size(), 1u);
    const SeenRequest& r = seen[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/o/oauth2/token"); // nothing in the query string
    // rfind with position 0 tests for a prefix, so a charset after the media type would be
    // accepted.
    EXPECT_EQ(r.contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(r.authorization, "");
    // The peer decoded the values intact, '&', '=', '+', ' ', '/' and '%' included.
    EXPECT_EQ(r.body, GoogleApiSheetAccess::RefreshTokenBody(RefreshTokenValue, ClientId, ClientSecret));
    // The raw secret must not appear in the body, which shows that it was escaped; the next line
    // shows that decoding gives it back unchanged.
    EXPECT_EQ(r.body.find(ClientSecret), std::string::npos);
    EXPECT_EQ(r.params.find("client_secret")->second, ClientSecret);
    EXPECT_EQ(r.params.find("grant_type")->second, "refresh_token");
}

TEST_F(Spreadsheet, TokenAnswerWithoutAnAccessTokenFaultsWithoutQuotingTheAnswer)
{
    // All four are sent with status 200: text that is not JSON, a misspelt key, an array instead
    // of an object, and a token that is a number. Each holds "at-leak-1", so a message quoting the
    // answer would show it.
    const char* answers[] = {"at-leak-1 is not json", R"({"access_tokn":"at-leak-1"})", R"(["at-leak-1"])",
                             R"({"access_token": 17, "id": "at-leak-1"})"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        peer_->ForceTokenAnswer(answer);
        const std::string message =
            MessageOf<Engine::FormatException>(Fault(GoogleApiSheetAccess::RefreshToken(RefreshTokenValue, ClientId, ClientSecret)));
        // The message must still say where the bad answer came from, though it may not repeat any
        // of it.
        EXPECT_NE(message.find("token endpoint"), std::string::npos) << message;
        EXPECT_EQ(message.find("at-leak"), std::string::npos) << message;
    }
}

// ---------------------------------------------------------------------------- sheet fetch

TEST_F(Spreadsheet, SheetRequestSendsTheTokenOnlyInTheAuthorizationHeader)
{
    peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,1,2,3,4,5\n");
    peer_->SetSheet(EnemyGid, "");
    struct Case {
        const char* name;
        std::string token;
        int32_t gid;
        bool succeeds;
        std::string text;
    };
    // The "empty body" case shows that the HTTP status decides success, not the text: a 200
    // without content succeeds.
    const Case cases[] = {
        {"live token", LiveToken, HeroGid, true, std::string(Header) + "Ranger,1,2,3,4,5\n"},
        {"empty body", LiveToken, EnemyGid, true, ""},
        {"empty token", "", HeroGid, false, ""},
        {"expired token", ExpiredToken, HeroGid, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset also drops the sheets, so they are set again for each case. It leaves Seen()
        // empty, which makes the check for exactly one request valid.
        peer_->Reset();
        peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,1,2,3,4,5\n");
        peer_->SetSheet(EnemyGid, "");
        Engine::LogCapture capture;
        auto response = Await(GoogleApiSheetAccess::AccessGoogleSheet(c.token, DocId, c.gid));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->IsSucceed(), c.succeeds);
        // On a refusal the response still carries the body the server sent, here the peer's
        // "unauthorized".
        EXPECT_EQ(response->SheetText(), c.succeeds ? c.text : "unauthorized");
        EXPECT_EQ(response->Error().empty(), c.succeeds);

        const auto seen = peer_->Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].target, "/spreadsheets/d/" + DocId + "/export?format=csv&gid=" + std::to_string(c.gid));
        // An empty token still sends the header. Its exact text is compared only for non-empty
        // tokens, because HTTP parsing drops the trailing space after "Bearer".
        EXPECT_EQ(seen[0].authorization.rfind("Bearer", 0), 0u);
        if (!c.token.empty()) {
            EXPECT_EQ(seen[0].authorization, "Bearer " + c.token);
        }

        const std::string where = "googleSheedDocId=" + DocId + "\ngid=" + std::to_string(c.gid);
        if (c.succeeds) {
            EXPECT_TRUE(capture.Contains(LogType::Log, "<color=green>Accessed spreadsheet received successfully:</color>\n" + where));
            EXPECT_EQ(capture.Count(LogType::Error), 0u);
        } else {
            EXPECT_TRUE(capture.Contains(LogType::Error, "Accessed spreadsheet error occurred: HTTP/1.1 401 Unauthorized;  "
                                                         "response code 401:\n" + where));
        }
    }
}

TEST_F(Spreadsheet, DownloadStaysInsideTheDataFolder)
{
    peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,1,2,3,4,5\n");
    auto response = Await(GoogleApiSheetAccess::DownloadGoogleSheet(LiveToken, DocId, HeroGid, "Sheets/heroes.csv"));
    EXPECT_TRUE(response->IsSucceed());
    // The text went to the file, so the response itself stays empty even though the download
    // succeeded.
    EXPECT_EQ(response->SheetText(), "");
    EXPECT_EQ(Engine::File::ReadAllText((fs::path(Engine::AppPaths::DataPath()) / "Sheets/heroes.csv").string()),
              std::string(Header) + "Ranger,1,2,3,4,5\n");

    // A link inside the data folder that leads out of it.
    const fs::path outside = Engine::AppPaths::DataPath() + "-outside";
    fs::create_directories(outside);
    // "Linked/escape.csv" looks harmless as text, so a check of the name alone would let it
    // through; only resolving the link shows that the target lies outside.
    fs::create_directory_symlink(outside, fs::path(Engine::AppPaths::DataPath()) / "Linked");

    // "Sheets/../../escape.csv" starts inside the folder and ends beside it, since the second ".."
    // leaves the data folder. The others cover the empty name, backslashes, an absolute path and
    // the link made above.
    const char* refused[] = {"", "../escape.csv", "Sheets/../../escape.csv", "..\\escape.csv", "/tmp/escape.csv",
                             "Linked/escape.csv"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        peer_->Reset();
        const std::string message = MessageOf<Engine::ArgumentException>(
            Fault(GoogleApiSheetAccess::DownloadGoogleSheet(LiveToken, DocId, HeroGid, name)));
        EXPECT_NE(message.find("The download path is refused"), std::string::npos) << message;
        // The path is checked before anything is sent: a refused name causes no request at all.
        EXPECT_TRUE(peer_->Seen().empty());
    }
    // Both "../escape.csv" and "Sheets/../../escape.csv" would have landed here.
    EXPECT_FALSE(fs::exists(fs::path(Engine::AppPaths::DataPath()).parent_path() / "escape.csv"));
    EXPECT_TRUE(fs::is_empty(outside));
    // This folder lies beside the data folder and not in it, so the test removes it itself.
    fs::remove_all(outside);
}

TEST_F(Spreadsheet, EndpointsMustBeHttpsUnlessOnThisMachine)
{
    struct Case {
        const char* host;
        bool accepted;
    };
    const Case cases[] = {
        {"https://sheets.example.org", true}, {"https://sheets.example.org/", true}, {"http://127.0.0.1:8080", true},
        {"http://localhost:1", true},         {"http://sheets.example.org", false}, {"https://sheets.example.org/x", false},
        {"https://me@sheets.example.org", false}, {"ftp://sheets.example.org", false}, {"sheets.example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        bool accepted = true;
        try {
            // Only the first host varies; the second is valid in every case, so a refusal can only
            // be due to the host under test.
            GoogleApiSheetAccess::SetEndpoints({c.host, peer_->Host()});
        } catch (const Engine::ArgumentException&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted);
    }
    // The trailing slash of the host is dropped, otherwise the address below would hold
    // "//o/oauth2/token".
    GoogleApiSheetAccess::SetEndpoints({"https://sheets.example.org/", peer_->Host()});
    EXPECT_EQ(GoogleApiSheetAccess::AccessTokenUrl(), "https://sheets.example.org/o/oauth2/token");
}

// ---------------------------------------------------------------------------- re-import

TEST_F(Spreadsheet, RefreshAppliesTheRowsOfBothSheetsInOrder)
{
    // The hero sheet uses CR LF and the enemy sheet below a bare CR, so both line endings pass
    // through the whole import and not only through the parser.
    peer_->SetSheet(HeroGid, std::string("key,hp,atk,atkSpeed,movementSpeed,atkRadius\r\n") +
                                 "Ranger,150,15,1.5,6.5,8\r\n"
                                 "Knight,300,20,0.8,5,2,extra,cells\r\n" // long row: extra cells ignored
                                 "Mage,90,30,1.1,5.5\r\n"                // short row: logged and skipped
                                 "Ranger,160,16,1.6,6.625,8.5\r\n"       // the same key again: the later row wins
                                 "\r\n"                                  // the sheet ends here
                                 "Nobody,1,1,1,1,1\r\n");
    peer_->SetSheet(EnemyGid, std::string("key,hp,atk,atkSpeed,movementSpeed,atkRadius\r") + "Goblin,55,7,1.25,3.75,1.75\r");
    Engine::LogCapture capture;
    auto refresh = StartRefresh();
    Await(refresh.task);
    ASSERT_TRUE(refresh.reported->has_value());
    // The skipped Mage row does not count against its sheet: heroes still report success.
    EXPECT_EQ(**refresh.reported, std::make_pair(true, true));

    auto ranger = Hero("Ranger");
    EXPECT_EQ(ranger->baseStats.hp, 160);
    EXPECT_EQ(ranger->baseStats.atk, 16);
    EXPECT_FLOAT_EQ(ranger->baseStats.atkSpeed, 1.6f);
    EXPECT_FLOAT_EQ(ranger->baseStats.movementSpeed, 6.625f);
    // The atkRadius column lands in a different field for each kind: radius for a hero,
    // attackDistance for an enemy.
    EXPECT_FLOAT_EQ(ranger->radius, 8.5f);
    EXPECT_EQ(ranger->baseStats.critAtk, 24); // never imported
    EXPECT_FLOAT_EQ(ranger->baseStats.critChance, 0.1f);
    EXPECT_EQ(Hero("Knight")->baseStats.hp, 300);
    EXPECT_FLOAT_EQ(Hero("Knight")->radius, 2.0f);
    // Mage's short row was skipped as a whole. Its hp of 90 was not applied either, although that
    // cell was valid.
    EXPECT_EQ(Hero("Mage")->baseStats.hp, 120);

    auto goblin = Goblin();
    EXPECT_EQ(goblin->baseStats.hp, 55);
    EXPECT_EQ(goblin->baseStats.atk, 7);
    EXPECT_FLOAT_EQ(goblin->baseStats.atkSpeed, 1.25f);
    EXPECT_FLOAT_EQ(goblin->baseStats.movementSpeed, 3.75f);
    EXPECT_FLOAT_EQ(goblin->attackDistance, 1.75f);
    EXPECT_EQ(goblin->baseStats.critAtk, 3);

    const auto& heroRows = DataHub::Instance().Heroes()->RemoteData();
    // Three rows remain: Ranger, Knight and Ranger again. Rows with the same key are both kept and
    // applied in order, which is why hp goes from 150 to 160. Mage was skipped, and Nobody stands
    // after the empty line.
    ASSERT_EQ(heroRows.size(), 3u);
    EXPECT_EQ(heroRows[1].key, "Knight");
    // No column of the sheet fills this field, so it keeps its zero.
    EXPECT_EQ(heroRows[2].bulletRange, 0.0f);
    EXPECT_EQ(DataHub::Instance().Enemies()->RemoteData().size(), 1u);

    EXPECT_TRUE(capture.Contains(LogType::Log, "<color=red>Parse error for Mage. Check row values for validation </color>; "
                                               "line = Mage,90,30,1.1,5.5"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Index was outside the bounds of the array."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "update character info for : Goblin"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[GoogleSpreadsheetService] RefreshData heroes data update success"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[GoogleSpreadsheetService] RefreshData enemies data update success"));
    // The short row is the only source of an error line; the "Parse error" text that names it is
    // logged at the ordinary level.
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

TEST_F(Spreadsheet, HeaderOnlySheetReappliesTheRowsOfEarlierImports)
{
    peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\n");
    peer_->SetSheet(EnemyGid, Header);
    Await(StartRefresh().task);
    ASSERT_EQ(Hero("Ranger")->baseStats.hp, 160);

    // The record is changed by hand so that the second import has something to put back.
    Hero("Ranger")->baseStats.hp = 1;
    // A header without even a line end, so the sheet holds no rows. The hp of 160 below can only
    // come from the row that the DataHub kept from the first import.
    peer_->SetSheet(HeroGid, "key,hp,atk,atkSpeed,movementSpeed,atkRadius");
    auto refresh = StartRefresh();
    Await(refresh.task);
    EXPECT_EQ(**refresh.reported, std::make_pair(true, true));
    EXPECT_EQ(Hero("Ranger")->baseStats.hp, 160);
    // The kept row is neither cleared nor added a second time.
    EXPECT_EQ(DataHub::Instance().Heroes()->RemoteData().size(), 1u);
}

TEST_F(Spreadsheet, EmptyOrExpiredTokenFailsBothSheetsAndLeavesTheRecords)
{
    for (const std::string& token : {std::string(), ExpiredToken}) {
        SCOPED_TRACE(token);
        peer_->Reset();
        // The enemy sheet needs no text here, because the peer checks the token before it looks
        // for a sheet.
        peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\n");
        WriteCredentials(token);
        Engine::LogCapture capture;
        auto refresh = StartRefresh();
        // Refused sheets do not fault the task: it completes and reports false for both.
        Await(refresh.task);
        ASSERT_TRUE(refresh.reported->has_value());
        EXPECT_EQ(**refresh.reported, std::make_pair(false, false));
        EXPECT_TRUE(capture.Contains(LogType::Error, "RefreshData heroes data update error"));
        EXPECT_TRUE(capture.Contains(LogType::Error, "RefreshData enemies data update error"));
        // One request for each sheet: a refusal of the heroes does not stop the enemies, and
        // neither is tried again.
        EXPECT_EQ(peer_->SheetRequests(HeroGid), 1);
        EXPECT_EQ(peer_->SheetRequests(EnemyGid), 1);
        EXPECT_EQ(Hero("Ranger")->baseStats.hp, 120);
        EXPECT_EQ(Goblin()->baseStats.hp, 40);
    }
}

// A refused row is never kept, so it cannot fail the imports after it.
TEST_F(Spreadsheet, AnUnknownKeyIsRefusedAndEndsTheRefreshWithoutReporting)
{
    struct Case {
        const char* name;
        std::string heroSheet, enemySheet;
        // False for the hero case: the fault ends the refresh before the enemy sheet is requested.
        bool enemySheetFetched;
        const char* message;
    };
    // The first case puts an unknown key between two good hero rows. The second uses Ghost, whose
    // key is listed but whose record does not exist, so the hero sheet is already applied when the
    // fault comes.
    const Case cases[] = {
        {"hero key", std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\nNobody,1,1,1,1,1\nKnight,300,20,0.8,5,2\n", Header, false,
         "'Nobody'"},
        {"enemy path that loads nothing", std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\n",
         std::string(Header) + "Ghost,1,1,1,1,1\n", true, "Data/Enemies/Infos/Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer_->Reset();
        // Each case must start from the records on disk. This drops the rows kept by the last
        // case, and clearing the resources drops the records it changed, such as Knight with hp
        // 300.
        DataHub::ResetForTests();
        Engine::Resources::Clear();
        peer_->SetSheet(HeroGid, c.heroSheet);
        peer_->SetSheet(EnemyGid, c.enemySheet);
        auto refresh = StartRefresh();
        const std::string message = MessageOf<Engine::KeyNotFoundException>(Fault(refresh.task));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A fault replaces the report: the callback is not called, not even with false.
        EXPECT_FALSE(refresh.reported->has_value());
        EXPECT_EQ(peer_->SheetRequests(EnemyGid), c.enemySheetFetched ? 1 : 0);
        EXPECT_EQ(Hero("Ranger")->baseStats.hp, 160); // applied before the bad row
        // In the first case Knight's row follows the bad one and is still applied, giving 300. In
        // the second the hero sheet has no Knight row, so 120 remains.
        EXPECT_EQ(Hero("Knight")->baseStats.hp, c.enemySheetFetched ? 120 : 300) << "and the good rows after it";
        for (const auto& row : DataHub::Instance().Heroes()->RemoteData()) EXPECT_NE(row.key, "Nobody");
        for (const auto& row : DataHub::Instance().Enemies()->RemoteData()) EXPECT_NE(row.key, "Ghost");

        // Nothing is reset before this second import, so a bad row still held by the DataHub would
        // be applied again and fault it.
        peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,170,16,1.6,6.5,8.5\n");
        peer_->SetSheet(EnemyGid, Header);
        auto again = StartRefresh();
        Await(again.task);
        ASSERT_TRUE(again.reported->has_value()) << "the next import is not poisoned";
        EXPECT_EQ(**again.reported, std::make_pair(true, true));
        EXPECT_EQ(Hero("Ranger")->baseStats.hp, 170);
    }
}

TEST_F(Spreadsheet, ParseRowsReadsUpToTheFirstEmptyLineAndSkipsBadRows)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        size_t errors;
    };
    // A line with a single space is a bad row: it costs one error and reading goes on, so B is
    // still found. A line with no characters ends the sheet without an error, so the B after it is
    // never read.
    const Case cases[] = {
        {"empty text", "", {}, 0},
        {"header only", "key,hp", {}, 0},
        {"header line is skipped whatever it holds", "A,1,1,1,1,1\nB,1,1,1,1,1", {"B"}, 0},
        {"CR, LF and CR LF", "h\rA,1,1,1,1,1\nB,1,1,1,1,1\r\nC,1,1,1,1,1", {"A", "B", "C"}, 0},
        {"five cells", "h\nA,1,1,1,1\nB,1,1,1,1,1", {"B"}, 1},
        {"empty cell", "h\nA,1,,1,1,1", {}, 1},
        {"bad integer", "h\nA,1.5,1,1,1,1", {}, 1},
        {"bad decimal", "h\nA,1,1,1.5x,1,1", {}, 1},
        {"blank line is not empty", "h\n \nB,1,1,1,1,1", {"B"}, 1},
        {"empty line ends", "h\nA,1,1,1,1,1\n\nB,1,1,1,1,1", {"A"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture capture;
        std::vector<std::string> keys;
        for (const auto& row : CharacterStatsImport::ParseRows(c.text)) keys.push_back(row.key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(capture.Count(LogType::Error), c.errors);
    }
    // The accepted number forms: a sign on integers, and an exponent or surrounding spaces on
    // decimals. "1e1" gives 10.
    const auto row = CharacterStatsImport::ParseRow({"K", "-3", "+4", "0.5", "1e1", " 2.25 "});
    EXPECT_EQ(row.hp, -3);
    EXPECT_EQ(row.atk, 4);
    EXPECT_FLOAT_EQ(row.atkSpeed, 0.5f);
    EXPECT_FLOAT_EQ(row.movementSpeed, 10.0f);
    EXPECT_FLOAT_EQ(row.atkRadius, 2.25f);
}

TEST_F(Spreadsheet, ReimportDataRenewsTheTokenThenFetchesBothSheets)
{
    // With an expired token in the file, both sheets would be refused if the import did not renew
    // the token first.
    WriteCredentials(ExpiredToken);
    peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\n");
    peer_->SetSheet(EnemyGid, std::string(Header) + "Goblin,55,7,1.25,3.75,1.75\n");
    auto settings = CommonContentSettings::Instance();
    Engine::LogCapture capture;
    Await(settings->ReimportData());

    EXPECT_EQ(settings->AccessToken(), FreshToken);
    const auto seen = peer_->Seen();
    // Three requests in a fixed order: the token, the heroes, the enemies. The gids are written
    // out below, so a change of the constants would be noticed.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/o/oauth2/token");
    EXPECT_NE(seen[1].target.find("gid=0"), std::string::npos);
    EXPECT_NE(seen[2].target.find("gid=1420499680"), std::string::npos);
    EXPECT_EQ(seen[2].authorization, "Bearer " + FreshToken);
    EXPECT_EQ(Hero("Ranger")->baseStats.hp, 160);
    EXPECT_EQ(Goblin()->baseStats.hp, 55);
    EXPECT_TRUE(capture.Contains(LogType::Log, "RefreshGoogleToken..."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "ReimportContent Heroes data..."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "ReimportContent Enemies data ..."));

    // A faulted refresh keeps the token.
    peer_->ForceTokenAnswer("not json");
    // The peer now answers with text that is not JSON, so the renewal faults; the token from the
    // earlier success must survive that.
    Fault(settings->RefreshGoogleToken());
    EXPECT_EQ(settings->AccessToken(), FreshToken);

    settings->OpenGoogleSheet();
    // The page opened is the document itself on the export host, without the "/export" path and
    // without a token.
    EXPECT_EQ(Engine::Application::LastOpenedURL(), peer_->Host() + "/spreadsheets/d/" + DocId);
}

TEST_F(Spreadsheet, NoLogLineHoldsACredentialOrAToken)
{
    // A single capture spans all the steps below, successes and failures alike, and is searched
    // once at the end.
    Engine::LogCapture capture;
    {
        // The inner block ends before the log is searched, so lines written while its objects are
        // destroyed are searched as well.
        WriteCredentials(ExpiredToken);
        peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,160,16,1.6,6.5,8.5\n");
        peer_->SetSheet(EnemyGid, std::string(Header) + "Goblin,55,7,1.25,3.75,1.75\n");
        auto settings = CommonContentSettings::Instance();
        Await(StartRefresh().task);                         // expired token: both sheets refused
        Await(settings->ReimportData());                    // renewed, then both sheets
        Await(GoogleApiSheetAccess::RefreshToken("rt-other", ClientId, ClientSecret));
        Await(GoogleApiSheetAccess::RefreshToken(RefreshTokenValue, ClientId, "sec-other"));
        // The token stands under a misspelt key, so the answer is rejected. A log line that quoted
        // it would reveal FreshToken.
        peer_->ForceTokenAnswer(R"({"access_tokn":")" + FreshToken + R"("})");
        // Dropped unobserved: the task logs its own fault.
        EXPECT_TRUE(Finish(GoogleApiSheetAccess::RefreshToken(RefreshTokenValue, ClientId, ClientSecret)));
        // The record's own buttons, with credentials from the file.
        auto record = std::make_shared<GoogleApiSheetAccessSettings>();
        record->googleSheetId = DocId;
        // This also lifts the forced answer; otherwise the "Refresh Token" button below would
        // fault.
        peer_->Reset();
        peer_->SetSheet(HeroGid, std::string(Header) + "Ranger,1,2,3,4,5\n");
        const auto& buttons = GoogleApiSheetAccessSettings::Buttons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].caption.Name, "Refresh Token");
        EXPECT_EQ(buttons[1].caption.Name, "Access Google Sheet");
        // The order matters: the first button stores the new token in the record, and the second
        // needs it, since the credentials file still holds the expired one.
        Await(buttons[0].run(*record));
        EXPECT_EQ(record->accessToken, FreshToken);
        Await(buttons[1].run(*record));
        EXPECT_EQ(record->googleSheetOutput, std::string(Header) + "Ranger,1,2,3,4,5\n");
        // A credentials file others may read is refused.
        WriteCredentials(LiveToken, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(SheetCredentials::Load().refreshToken, "");
    }
    // An empty log would pass the search below without proving anything, so the failures above
    // must have left their error lines first.
    EXPECT_GT(capture.Count(LogType::Error), 4u);
    // The second row holds the beginnings of the secrets, so a shortened secret in a log line is
    // found too.
    const std::string secrets[] = {ClientId,    ClientSecret, RefreshTokenValue, LiveToken, ExpiredToken, FreshToken,
                                   "cid-55e1", "sec-77ab",   "rt-9f3c2a",       "at-live", "at-expired", "at-fresh"};
    for (const Engine::LogEntry& entry : capture.Entries())
        for (const std::string& secret : secrets)
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << "\"" << secret << "\" in: " << entry.message;
}

// ---------------------------------------------------------------------------- settings and start-up

TEST_F(Spreadsheet, CredentialsComeFromAnOwnerOnlyFileAndTheEnvironment)
{
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* name;
        std::optional<fs::perms> file; // nothing: no file
        std::string fileText;
        const char* envRefresh;        // $BRIM_SHEETS_REFRESH_TOKEN, or none
        std::string refreshToken, clientId;
        bool warned;
    };
    // The access token is a number instead of text. It is left empty while the other two fields
    // are still read, so one bad field does not spoil the file.
    const std::string good = R"({"clientID": "c-file", "refreshToken": "r-file", "accessToken": 5})";
    // The environment replaces single fields, not the whole file: with "r-env" set, the client id
    // still comes from the file. A file that is refused contributes no field at all.
    const Case cases[] = {
        {"no file", std::nullopt, "", nullptr, "", "", false},
        {"owner-only file", ownerOnly, good, nullptr, "r-file", "c-file", false},
        {"environment wins", ownerOnly, good, "r-env", "r-env", "c-file", false},
        {"group may read", ownerOnly | fs::perms::group_read, good, nullptr, "", "", true},
        {"not an object", ownerOnly, "[\"r-file\"]", nullptr, "", "", true},
        {"no file, environment", std::nullopt, "", "r-env", "r-env", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file; a file that is not there is no error for fs::remove.
        fs::remove(SheetCredentials::FilePath());
        if (c.file) {
            WriteText(SheetCredentials::FilePath(), c.fileText);
            fs::permissions(SheetCredentials::FilePath(), *c.file);
        }
        if (c.envRefresh) ::setenv("BRIM_SHEETS_REFRESH_TOKEN", c.envRefresh, 1);
        else ::unsetenv("BRIM_SHEETS_REFRESH_TOKEN");
        Engine::LogCapture capture;
        const SheetCredentials credentials = SheetCredentials::Load();
        ::unsetenv("BRIM_SHEETS_REFRESH_TOKEN");
        EXPECT_EQ(credentials.refreshToken, c.refreshToken);
        EXPECT_EQ(credentials.clientID, c.clientId);
        EXPECT_EQ(credentials.accessToken, ""); // not text: left empty
        // A missing file is normal and stays silent; a file that exists but cannot be used gives
        // exactly one warning.
        EXPECT_EQ(capture.Count(LogType::Warning), c.warned ? 1u : 0u);
        // The warning may say what is wrong with the file but not quote it. The "not an object"
        // case holds "r-file" for this reason.
        EXPECT_FALSE(capture.ContainsAny("r-file"));
    }
}

TEST_F(Spreadsheet, ServiceIsAQueueStepOfOrderTenBoundToItsInterface)
{
    const auto* attribute = Engine::TypeOf<GoogleSpreadsheetService>()->GetAttribute<Modules::General::InitQueueServiceAttribute>();
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->Order(), 10);
    EXPECT_EQ(attribute->BindTo(), Engine::TypeOf<IGoogleSpreadsheetService>());
    EXPECT_TRUE(attribute->Dependencies().empty());

    // Queue and services are shared by the whole process. They are reset before the test to start
    // empty, and again at its end so that the service does not stay registered for later tests.
    Modules::General::InitializationQueue::ResetForTests();
    Modules::General::Services::ResetForTests();
    auto& queue = Modules::General::InitializationQueue::Instance();
    queue.AddService<GoogleSpreadsheetService>().Apply();
    // Complete right after Apply(), without a single frame stepped: the service's start-up does
    // not wait for a transfer.
    EXPECT_TRUE(queue.IsComplete());
    EXPECT_NE(Modules::General::Services::GetService<IGoogleSpreadsheetService>(), nullptr);
    Modules::General::InitializationQueue::ResetForTests();
    Modules::General::Services::ResetForTests();
}

// ---------------------------------------------------------------------------- helpers

TEST_F(Spreadsheet, CsvHelpersSplitRowsColumnsAndItems)
{
    std::vector<std::vector<std::string>> rows;
    // The last argument is the number of lines to skip. "skip" is passed over, the two rows arrive
    // with the empty cell kept, and the empty line ends the reading, so "d" is never delivered.
    CSVReadUtility::ReadCsvByRows("skip\na,,b\r\nc\n\nd", [&](const auto& cells) { rows.push_back(cells); }, 1);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"a", "", "b"}, {"c"}}));

    std::vector<std::vector<std::string>> columns;
    CSVReadUtility::ReadCsvByColumns("a,b,c\nd", [&](const auto& cells) { columns.push_back(cells); }, 0);
    // The widest row sets the number of columns, and the missing cells of the shorter row are
    // filled with empty text: the second row gives only "d", so columns two and three end in "".
    EXPECT_EQ(columns, (std::vector<std::vector<std::string>>{{"a", "d"}, {"b", ""}, {"c", ""}}));
    // Empty text has no columns, so the handler is never called and may be null.
    CSVReadUtility::ReadCsvByColumns("", nullptr, 0);

    // Without removal, the comma at the end yields one more empty item.
    EXPECT_EQ(CSVParseUtility::ParseRowsToArray("a,,b,", StringSplitOptions::None), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(CSVParseUtility::ParseRowsToArray("a,,b,", StringSplitOptions::RemoveEmptyEntries),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CSVParseUtility::ParseToIntArray("", StringSplitOptions::None), std::vector<int32_t>{});
    // Integer lists are split at '/', not at ','. The empty item between the two slashes is
    // dropped here, while below it is kept and cannot be read as a number, so it throws.
    EXPECT_EQ(CSVParseUtility::ParseToIntArray("1/-2//3", StringSplitOptions::RemoveEmptyEntries),
              (std::vector<int32_t>{1, -2, 3}));
    EXPECT_THROW(CSVParseUtility::ParseToIntArray("1//3", StringSplitOptions::None), Engine::FormatException);
}

TEST_F(Spreadsheet, FolderWalkVisitsSubfoldersBeforeFiles)
{
    const fs::path root = fs::path(dataDir_) / "walk";
    // The files are created in an order that differs from the expected one, so the result cannot
    // come from the order of creation.
    for (const char* file : {"z.txt", "b/x.txt", "a/y.txt", "a/c/w.txt"}) WriteText(root / file, "");
    std::vector<std::string> visited;
    ResourcesUtility::PerformActionOnFilesRecursively(root.string(), [&](const std::string& path) {
        visited.push_back(fs::relative(path, root).generic_string());
    });
    // At each level the folders come first, in name order, then the files: "a" goes into "a/c"
    // before its own "y.txt", and "z.txt" in the root comes last.
    EXPECT_EQ(visited, (std::vector<std::string>{"a/c/w.txt", "a/y.txt", "b/x.txt", "z.txt"}));
}

} // namespace
