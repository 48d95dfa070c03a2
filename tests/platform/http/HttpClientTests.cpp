// The HTTP client against a scripted local peer: what goes out on the wire, what comes
// back, downloads and their files, cancellation and misuse.
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "engine/io/IOException.h"
#include "engine/log/LogCapture.h"
#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "platform/http/HttpExtensions.h"
#include "platform/http/TaskExtensions.h"
#include "tests/platform/http/HttpFixture.h"

#include <filesystem>

using namespace Http;
using Engine::File;
using Engine::LogType;
using HttpTest::Hanging;
using HttpTest::Reply;
using HttpTest::Stalling;
using HttpTest::Tagged;

namespace {

// Scripts two paths that most tests share: /api/geo for plain requests and /api/data for downloads
// with a tag. Tests script further paths themselves where they need other answers.
class HttpClient : public HttpTest::HttpFixture {
protected:
    void SetUp() override
    {
        HttpFixture::SetUp();
        // The tag goes out in quotes, as HTTP writes it; the tests expect to read it back as abc.
        peer_->Script("/api/geo", {Reply(200, "here", {{"ETag", "\"abc\""}})});
        // Answers with the bytes and the tag v2, or with 304 when the request already names v2,
        // which the download cases rely on.
        peer_->Script("/api/data", {Tagged("fresh bytes", "v2")});
    }
    // Sends with an empty token, so nothing can cancel it, and steps until the response is there.
    std::shared_ptr<IHttpGetResponse> Get(const std::string& url) { return Await(client_->Get(url)->SendAsync({})); }
    // Files in the downloads folder whose names begin with `name` (the target and any
    // partial copy beside it).
    int FilesNamed(const std::string& name) const
    {
        const std::filesystem::path folder = Output("");
        // Iterating over a folder that does not exist would throw, and a download that wrote
        // nothing may never have made it.
        if (!std::filesystem::exists(folder)) return 0;
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(name)) ++n;
        // 1 means the target alone; 2 means a partial copy lies beside it.
        return n;
    }
};

TEST_F(HttpClient, UrlsParametersAndHeadersGoOutAsBuilt)
{
    EXPECT_EQ(client_->Endpoint(), peer_->Url("/api")) << "trailing slashes are dropped";
    EXPECT_EQ(client_->Get("/geo")->Url(), peer_->Url("/api/geo"));
    EXPECT_EQ(client_->Get(peer_->Url("/api/geo"))->Url(), peer_->Url("/api/geo")) << "an absolute url stands as it is";

    // The order of these lines is the test: a request takes the client's headers when it is made.
    // The first request therefore carries X-Client but not X-Late, and the last one is made after
    // both.
    HttpClientExtensions::SetHeader(client_, "X-Client", "early");
    auto made = client_->Get("/geo");
    HttpClientExtensions::SetHeader(client_, "X-Late", "late");
    auto withHeader = HttpRequestExtensions::SetHeader(client_->Get("/geo"), "X-One", "1");

    using R = std::shared_ptr<IHttpGetRequest>;
    using E = HttpRequestExtensions;
    struct Case {
        std::string name;
        // Called only when the loop reaches the case, so a request built in the lambda sees the
        // client as it is by then, while made and withHeader were built above.
        std::function<R()> request;
        std::string target;
        // A header without a value must be absent from the request, so a case can also state what
        // is not sent.
        std::vector<std::pair<std::string, std::optional<std::string>>> headers;
    } cases[] = {
        {"relative url", [&] { return client_->Get("/geo"); }, "/api/geo", {}},
        {"absolute url", [&] { return client_->Get(peer_->Url("/api/geo")); }, "/api/geo", {}},
        {"parameters in their order", [&] { return E::SetParameter(E::SetParameter(client_->Get("/geo"), "a", 1), "b", "x"); },
         "/api/geo?a=1&b=x", {}},
        {"outside text is encoded", [&] { return E::SetParameter(client_->Get("/geo"), "q", "a b&c=d#e"); },
         "/api/geo?q=a%20b%26c%3Dd%23e", {}},
        {"a url with a query gets '&'", [&] { return E::SetParameter(client_->Get("/geo?lang=en"), "a", 1); },
         "/api/geo?lang=en&a=1", {}},
        {"a null parameter value changes nothing", [&] { return E::SetParameter(client_->Get("/geo"), "a", std::nullopt); },
         "/api/geo", {}},
        {"a header on this request", [&] { return withHeader; }, "/api/geo", {{"X-One", "1"}}},
        {"is not on the next", [&] { return client_->Get("/geo"); }, "/api/geo", {{"X-One", std::nullopt}}},
        {"client headers as they stood when it was made", [&] { return made; }, "/api/geo",
         {{"X-Client", "early"}, {"X-Late", std::nullopt}}},
        {"a null header value changes nothing", [&] { return E::SetHeader(client_->Get("/geo"), "X-Client", std::nullopt); },
         "/api/geo", {{"X-Client", "early"}, {"X-Late", "late"}}},
        {"If-None-Match with a tag", [&] { return HttpGetRequestExtensions::IfNonMatch(client_->Get("/geo"), "abc"); }, "/api/geo",
         {{"If-None-Match", "\"abc\""}}},
        {"If-None-Match without a tag", [&] { return HttpGetRequestExtensions::IfNonMatch(client_->Get("/geo"), std::nullopt); },
         "/api/geo", {{"If-None-Match", "\"\""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = Await(c.request()->SendAsync({}));
        EXPECT_EQ(response->ResponseCode(), 200);
        const auto seen = peer_->Last();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.target, c.target);
        // Checked on what the peer received, not on the request object, so a header lost on the
        // way out would show.
        for (const auto& [name, value] : c.headers) EXPECT_EQ(seen.Header(name), value) << name;
    }
}

// Sending does not use a request up: a second send goes out with the parameters set in the
// meantime.
TEST_F(HttpClient, ARequestCanBeSentAgainWithWhatItHoldsThen)
{
    auto request = client_->Get("/geo");
    Await(request->SendAsync({}));
    // The request itself is changed, so the returned pointer can be ignored.
    HttpRequestExtensions::SetParameter(request, "round", 2);
    Await(HttpOperationExtensions::SendAsync(request));
    const auto seen = peer_->Requests();
    // Both entries are read by index below, so the test stops if one is missing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/api/geo");
    EXPECT_EQ(seen[1].target, "/api/geo?round=2");
}

// An error code is not an exception: a 404 or 500 comes back as a response with its code and body,
// and the caller has to look at the code.
TEST_F(HttpClient, AnswersAreResponsesWhateverTheirCode)
{
    peer_->Script("/api/broken", {Reply(500, "it broke")});
    peer_->Script("/api/absent", {Reply(404, "no such thing")});
    struct Case {
        std::string path;
        int code;
        std::string body;
        // No value where the scripted answer has no ETag header.
        std::optional<std::string> tag;
    } cases[] = {
        {"/geo", 200, "here", "abc"},
        {"/broken", 500, "it broke", std::nullopt},
        {"/absent", 404, "no such thing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = Get(c.path);
        EXPECT_EQ(response->ResponseCode(), c.code);
        EXPECT_EQ(response->Body(), c.body);
        EXPECT_EQ(response->ETag(), c.tag) << "read without its quotes";
        // The header is asked for in small letters although the peer sent "ETag", so the lookup
        // ignores case.
        EXPECT_EQ(HttpResponseExtensions::GetHeader(response, "etag"), c.tag) << "the stored header has no quotes either";
        EXPECT_EQ(HttpResponseExtensions::GetHeader(response, "X-Absent"), std::nullopt);
    }
}

// A failed connection does not fault the task either. It gives a response with code 0, so a caller
// that only tests for 400 and above would take it for a success.
TEST_F(HttpClient, ANetworkFailureIsAResponseAfterTheLogLine)
{
    Engine::LogCapture log;
    // Port 1 on this machine: nothing listens.
    const auto response = Get("http://127.0.0.1:1/geo");
    EXPECT_EQ(response->ResponseCode(), 0) << "no answer: a code below 400";
    EXPECT_TRUE(response->Headers().empty());
    EXPECT_EQ(response->ETag(), std::nullopt);
    EXPECT_TRUE(log.Contains(LogType::Error, "Network exception"));
}

// GET and POST answers are held in memory up to the client's limit (16 MiB unless set); a
// longer one ends as code 0 without a body, with an error line that names the url and the
// limit. Downloads to a file are not limited.
TEST_F(HttpClient, AnAnswerPastTheBodyLimitEndsAsCodeZeroWithAnErrorLine)
{
    EXPECT_EQ(client_->MaxBodyBytes(), std::uint64_t{16} << 20);
    // Lowers the limit to 1048576 bytes so that small bodies can stand on either side of it.
    client_->SetMaxBodyBytes(1 << 20);
    peer_->Script("/api/huge", {Reply(200, std::string(3 << 20, 'x'))});
    // Exactly as long as the limit, which still passes: only a longer answer is refused.
    peer_->Script("/api/fits", {Reply(200, std::string(1 << 20, 'y'))});
    Engine::LogCapture log;
    struct Case {
        const char* name;
        // Reduces GET and POST to the same pair of code and body, so that one loop can check both.
        std::function<std::pair<int, NullableString>()> send;
        std::string url;
        bool refused;
    } cases[] = {
        {"GET", [&] { auto r = Get("/huge"); return std::pair(r->ResponseCode(), r->Body()); }, peer_->Url("/api/huge"), true},
        {"POST", [&] { auto r = Await(client_->Post("/huge", "{}")->SendAsync({})); return std::pair(r->ResponseCode(), r->Body()); },
         peer_->Url("/api/huge"), true},
        {"at the limit", [&] { auto r = Get("/fits"); return std::pair(r->ResponseCode(), r->Body()); }, peer_->Url("/api/fits"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases, so without this the line of an earlier refusal would
        // still be there for the next.
        log.Clear();
        const auto [code, body] = c.send();
        const std::string line = "[EngineHttpClient] The answer of " + c.url + " is larger than the limit of 1048576 bytes";
        // The line must be missing when the answer fits, not only present when it does not.
        EXPECT_EQ(log.Contains(LogType::Error, line), c.refused);
        if (c.refused) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(body, std::nullopt);
        } else {
            EXPECT_EQ(code, 200);
            // Stops before the body is read through the optional, which would be empty after a
            // refusal.
            ASSERT_TRUE(body.has_value());
            EXPECT_EQ(body->size(), std::size_t{1} << 20);
        }
    }
    // The same client, still limited to 1 MiB, fetches the same 3 MiB answer into a file and gets
    // all of it.
    const std::string path = Output("huge.bin");
    const auto download = Await(client_->DownloadFile("/huge", path)->SendAsync({}));
    EXPECT_EQ(download->ResponseCode(), 200);
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t{3} << 20);
}

TEST_F(HttpClient, PostsSendRawUtf8TypedByTheirHeader)
{
    peer_->Script("/api/scores", {Reply(201, "stored")});
    // Holds a letter outside ASCII, so a body that was escaped or converted on the way would not
    // match the bytes the peer saw.
    const std::string body = "{\"name\":\"Zoë\",\"score\":12}";
    struct Case {
        // Without a value SetHeader changes nothing, and the client's own type, application/json,
        // goes out.
        std::optional<std::string> contentType;
        std::string sent;
    } cases[] = {
        {std::nullopt, "application/json"},
        {"text/plain; charset=utf-8", "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        auto request = HttpRequestExtensions::SetHeader(client_->Post("/scores", body), "Content-Type", c.contentType);
        const auto response = Await(request->SendAsync({}));
        EXPECT_EQ(response->ResponseCode(), 201);
        EXPECT_EQ(response->Body(), "stored");
        const auto seen = peer_->Last();
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, body);
        EXPECT_EQ(seen.Header("Content-Type"), c.sent);
    }
    // Unlike an empty url, an empty body is accepted, and it can still be replaced until the
    // request is sent.
    auto empty = client_->Post("/scores", "");
    EXPECT_EQ(empty->PostData(), "");
    empty->SetPostData("later");
    Await(empty->SendAsync({}));
    EXPECT_EQ(peer_->Last().body, "later");
}

TEST_F(HttpClient, TheClientsAuthorizationGoesOnlyToItsEndpointOrigin)
{
    const std::string token = "dXNlcjpzZWNyZXQ=";
    // Made before the token is set, so it has no Authorization header until a case below asks for
    // one.
    auto early = client_->Get("/geo");
    HttpClientExtensions::SetBasicAuthorizationToken(client_, token);
    EXPECT_EQ(HttpClientExtensions::GetHeader(client_, "Authorization"), "Basic " + token);
    EXPECT_EQ(HttpClientExtensions::GetHeader(client_, "X-Absent"), std::nullopt);
    // The same peer under another host name.
    const std::string elsewhere = "http://localhost:" + std::to_string(peer_->Port()) + "/api/geo";

    Engine::LogCapture log;
    struct Case {
        std::string name;
        std::function<std::shared_ptr<IHttpGetRequest>()> request;
        // No value means the peer must not see the header at all.
        std::optional<std::string> authorization;
        bool warned;
    } cases[] = {
        {"relative url", [&] { return client_->Get("/geo"); }, "Basic " + token, false},
        {"absolute url on the endpoint's host", [&] { return client_->Get(peer_->Url("/api/geo")); }, "Basic " + token, false},
        {"another host", [&] { return client_->Get(elsewhere); }, std::nullopt, true},
        {"an absolute url with the endpoint's host in capitals",
         [&] { return client_->Get("HTTP://127.0.0.1:" + std::to_string(peer_->Port()) + "/api/geo"); }, "Basic " + token,
         false},
        {"another host, asked for", [&] { return HttpRequestExtensions::UseAuthorizationHeader(client_->Get(elsewhere)); },
         std::nullopt, true},
        {"made before the token, asked for", [&] { return HttpRequestExtensions::UseAuthorizationHeader(early); },
         "Basic " + token, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the request is built, since leaving the credential out may be logged
        // while building as well as while sending.
        log.Clear();
        Await(c.request()->SendAsync({}));
        // All these urls reach the same peer, so only the host in the url decides whether the
        // header is there.
        EXPECT_EQ(peer_->Last().Header("Authorization"), c.authorization);
        // The host name stands only in the url of the other origin, so finding it ties the warning
        // to that request. Asking for the header explicitly does not lift the rule, and the
        // warning comes then too.
        EXPECT_EQ(log.Contains(LogType::Warning, "localhost"), c.warned);
        EXPECT_FALSE(log.ContainsAny(token)) << "the credential never reaches the log";
    }

    // The same host on another port or scheme is another origin (nothing is sent there:
    // the request's own headers say what it would carry).
    auto secure = std::make_shared<EngineHttpClient>("https://api.example.org/v1");
    HttpClientExtensions::SetBasicAuthorizationToken(secure, token);
    // Scheme, host and port must all match, and the path does not matter. Port 443 is the default
    // for https, so naming it changes nothing, and capitals in the host are ignored. The host is
    // compared as a whole: one that merely begins with the endpoint's host is another origin.
    struct Origin {
        const char* url;
        bool carries;
    } origins[] = {
        {"/geo", true},
        {"https://api.example.org/v2/geo", true},
        {"https://API.Example.org:443/geo", true},
        {"https://api.example.org:8443/geo", false},
        {"http://api.example.org/geo", false},
        {"https://example.org/geo", false},
        {"https://api.example.org.evil.example/geo", false},
    };
    for (const Origin& o : origins) {
        SCOPED_TRACE(o.url);
        log.Clear();
        // The client's own verdict and the header on a request it makes are checked side by side,
        // so the two cannot drift apart.
        EXPECT_EQ(secure->TargetsEndpointOrigin(o.url), o.carries);
        EXPECT_EQ(secure->Get(o.url)->Headers().Get("Authorization").has_value(), o.carries);
        EXPECT_EQ(log.Contains(LogType::Warning, "that origin is not the endpoint's"), !o.carries);
    }
}

// Only an answer that brings the file in full replaces what is at the path; every other
// outcome leaves a copy there exactly as it was (the cached copy of a 304 above all), and
// writes nothing where there was nothing.
TEST_F(HttpClient, ADownloadReplacesTheFileOnlyWithAnAnswerThatCarriesIt)
{
    peer_->Script("/api/bad", {Reply(400, "bad")});
    peer_->Script("/api/gone", {Reply(404, "gone")});
    Engine::LogCapture log;
    struct Case {
        std::string name;
        std::string url;
        // The tag the caller holds for its copy; the peer's is v2. With v1 the bytes come anew,
        // with v2 the answer is 304.
        std::optional<std::string> tag;
        int code;
        bool written;
        // What the peer should see in If-None-Match: the tag v1 goes out in quotes, and no tag
        // means no header.
        std::optional<std::string> sentTag;
    } cases[] = {
        {"200", "/data", std::nullopt, 200, true, std::nullopt},
        {"200 for another tag", "/data", "v1", 200, true, "\"v1\""},
        {"304", "/data", "v2", 304, false, "\"v2\""},
        {"400", "/bad", std::nullopt, 400, false, std::nullopt},
        {"404", "/gone", std::nullopt, 404, false, std::nullopt},
        {"no answer", "http://127.0.0.1:1/data", std::nullopt, 0, false, std::nullopt},
    };
    // Runs each outcome twice, because keeping an old file and not creating a new one are separate
    // promises.
    for (const bool copyBefore : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (copyBefore ? ", a copy at the path" : ", nothing at the path"));
            const std::string path = Output("data.bin");
            // The cases share one path, so a file written by the case before has to go first.
            std::filesystem::remove(path);
            if (copyBefore) File::WriteAllText(path, "the copy from before");
            const std::size_t before = peer_->Count();
            // Without a tag a download sends no If-None-Match, whereas the same call on a GET
            // sends an empty pair of quotes, as the first test shows.
            auto request = HttpDownloadFileRequestExtensions::IfNonMatch(client_->DownloadFile(c.url, path), c.tag);
            const auto response = Await(request->SendAsync({}));
            EXPECT_EQ(response->ResponseCode(), c.code);
            EXPECT_EQ(response->OutputPath(), path) << "also when no new file was written";
            // Tells a caller whether the path holds new bytes, which OutputPath cannot, as it is
            // set in every case.
            EXPECT_EQ(response->FileWritten(), c.written);
            if (c.written) {
                EXPECT_EQ(File::ReadAllText(path), "fresh bytes");
            } else if (copyBefore) {
                EXPECT_EQ(File::ReadAllText(path), "the copy from before");
            } else {
                EXPECT_FALSE(File::Exists(path));
            }
            // The condition groups as (copyBefore || c.written) ? 1 : 0, so one file is expected
            // if it was there before or was written now.
            EXPECT_EQ(FilesNamed("data.bin"), copyBefore || c.written ? 1 : 0) << "no partial copy is left";
            // Code 0 comes from the url where nothing listens, so the peer has no request to look
            // at.
            if (c.code > 0) {
                ASSERT_EQ(peer_->Count(), before + 1);
                EXPECT_EQ(peer_->Last().Header("If-None-Match"), c.sentTag) << "no header without a tag";
            }
            // A 304 brings the tag as well as a 200, so a caller can go on using it for the copy
            // it keeps.
            if (c.code == 304 || c.code == 200) {
                EXPECT_EQ(response->ETag(), "v2");
            }
        }
    }
    EXPECT_TRUE(log.Contains(LogType::Error, "Network exception"));
}

TEST_F(HttpClient, ACancelInFlightLeavesTheCopyAtThePathAndEndsCanceled)
{
    // Begins a body and then holds back the rest, so the download stays open with bytes already on
    // disk.
    peer_->Script("/api/big", {Stalling(std::string(4096, 'x'))});
    const std::string path = Output("big.bin");
    File::WriteAllText(path, "the copy from before");
    Engine::CancellationTokenSource cancel;
    auto task = client_->DownloadFile("/big", path)->SendAsync(cancel.Token());
    // Until the first bytes are in the partial copy beside the target.
    ASSERT_TRUE(StepUntil([&] { return FilesNamed("big.bin") == 2; }));
    // Makes sure the cancel hits a running transfer; on a finished task it would prove nothing.
    ASSERT_FALSE(task.IsCompleted());
    cancel.Cancel();
    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.IsCanceled());
    ASSERT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllText(path), "the copy from before");
    // The partial copy may still be there when the task ends, so its removal is waited for instead
    // of checked at once.
    EXPECT_TRUE(StepUntil([&] { return FilesNamed("big.bin") == 1; })) << "the partial copy goes";
}

// A timeout from the caller's token ends the task as canceled, not as a response with code 0 as a
// failed connection does.
TEST_F(HttpClient, AHangingPeerEndsAtTheCallersTimeout)
{
    peer_->Script("/api/stuck", {Hanging()});
    Engine::CancellationTokenSource timeout;
    timeout.CancelAfter(0.5);
    const float start = Engine::Time::UnscaledTime();
    auto task = client_->Get("/stuck")->SendAsync(timeout.Token());
    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.IsCanceled());
    const float waited = Engine::Time::UnscaledTime() - start;
    EXPECT_GE(waited, 0.5f);
    // The upper bound is the timeout, plus one poll interval in which the client may not yet have
    // noticed the cancel, plus 0.05 for the step that ends the wait.
    EXPECT_LT(waited, 0.5f + static_cast<float>(EngineHttpClient::PollInterval) + 0.05f);
}

TEST_F(HttpClient, ADownloadThatCannotBeStoredIsAnErrorNotAnAnswer)
{
    // A path below a plain file cannot be created on any platform, so storing fails although the
    // peer would answer.
    const std::string blocker = Output("plain-file");
    File::WriteAllText(blocker, "a file, not a folder");
    auto task = client_->DownloadFile("/data", blocker + "/data.bin")->SendAsync({});
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.IsFaulted());
    // The stored error is thrown again when the result is read, so callers must expect it there.
    EXPECT_THROW(task.Result(), Engine::IOException);
}

TEST_F(HttpClient, MisuseIsRefusedWithTheArgumentsName)
{
    // Turns a refused call into text that names the argument, with "null " in front for a null
    // one.
    auto paramOf = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const Engine::ArgumentNullException& e) {
            return "null " + e.ParamName();
        } catch (const Engine::ArgumentException& e) {
            return e.ParamName();
        }
        // A call that is not refused gives a text that matches no case, so it shows up as a
        // failure.
        return "nothing thrown";
    };
    auto request = client_->Get("/geo");
    using E = HttpRequestExtensions;
    // An empty url or path is refused as a bad argument, a missing key as a null one. These
    // requests are never sent; the refusal comes from the call itself.
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"url", [&] { client_->Get(""); }},
        {"url", [&] { client_->Post("", "{}"); }},
        {"url", [&] { client_->DownloadFile("", Output("x")); }},
        {"outputPath", [&] { client_->DownloadFile("/data", ""); }},
        {"null key", [&] { E::GetHeader(request, std::nullopt); }},
        {"null key", [&] { E::SetHeader(request, std::nullopt, "v"); }},
        {"null key", [&] { E::GetParameter(request, std::nullopt); }},
        {"null key", [&] { E::SetParameter(request, std::nullopt, "v"); }},
        {"null key", [&] { E::SetParameter(request, std::nullopt, 3); }},
    };
    for (const auto& [expected, call] : cases) EXPECT_EQ(paramOf(call), expected);
    // Reading a parameter or header that was never set is not misuse and gives no value.
    EXPECT_EQ(E::GetParameter(request, "a"), std::nullopt);
    // Numbers are kept as text, so -7 is read back as "-7".
    EXPECT_EQ(E::GetParameter(E::SetParameter(request, "a", -7), "a"), "-7");
    EXPECT_EQ(E::GetHeader(request, "X-Absent"), std::nullopt);
}

TEST_F(HttpClient, TaskHelpersWaitAndHandOverOnTheMainThread)
{
    Engine::CancellationTokenSource cancel;
    auto delay = TaskExtensions::DelayWithoutException(1000, cancel.Token());
    // The delay is given in milliseconds and the step in seconds, so half of the 1000 has passed
    // here.
    Engine::Runtime::Step(0.5);
    EXPECT_FALSE(delay.IsCompleted());
    cancel.Cancel();
    // No step lies between the cancel and this check, so the delay has to complete within Cancel
    // itself.
    EXPECT_TRUE(delay.IsCompletedSuccessfully()) << "a cancelled delay ends without an error";
    // A token that is already cancelled gives a delay that is complete from the start.
    EXPECT_TRUE(TaskExtensions::DelayWithoutException(1000, cancel.Token()).IsCompletedSuccessfully());
    auto full = TaskExtensions::DelayWithoutException(250, {});
    // 0.25 seconds is exactly the 250 milliseconds asked for, so the delay must be over when its
    // time is reached, not one step later.
    Engine::Runtime::Step(0.25);
    EXPECT_TRUE(full.IsCompletedSuccessfully());

    std::string got;
    TaskExtensions::PostToOnEngineThread<std::string>([&](std::string a) { got = a; }, "one");
    TaskExtensions::PostToOnEngineThread<std::string, int>([&](std::string a, int b) { got += a + std::to_string(b); }, "two", 2);
    // A null callback is accepted and does nothing, so the pump below must get past it.
    TaskExtensions::PostToOnEngineThread<int>(nullptr, 1);
    EXPECT_EQ(got, "") << "queued, not run";
    Engine::MainThread::Pump();
    // The calls run in the order they were posted: "one" is assigned first, then "two" and 2 are
    // appended. The other order would leave just "one".
    EXPECT_EQ(got, "onetwo2");
}

} // namespace
