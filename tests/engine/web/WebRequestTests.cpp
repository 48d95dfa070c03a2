// Web requests against a local HTTP server on 127.0.0.1, driven through the frame loop;
// redirects between two more peers (another port, another loopback address).
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/io/File.h"
#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "engine/web/WebRequest.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// The peer: a few routes, on a free port, for the whole suite.
class LocalServer {
public:
    LocalServer()
    {
        server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("If-None-Match") == "\"v1\"") {
                res.status = 304;
                return;
            }
            res.set_header("ETag", "\"v1\"");
            res.set_header("X-Custom", "yes");
            res.set_content("hello world", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nothing here", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Answers after three seconds, or as soon as the suite ends.
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server_.Get("/data", [](const httplib::Request&, httplib::Response& res) {
            std::string body;
            for (int i = 0; i < 1000; ++i) body += "line " + std::to_string(i) + "\n";
            res.set_content(body, "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Method", req.method);
            res.set_header("X-Content-Length", req.get_header_value("Content-Length"));
            res.set_header("X-Transfer-Encoding", req.get_header_value("Transfer-Encoding"));
            res.set_header("X-Agent", req.get_header_value("User-Agent"));
            res.set_content(req.body, req.get_header_value("Content-Type"));
        };
        // "/stream/<n>": n bytes, sent as they are made (never held whole here either);
        // "/squeezed/<n>": the same as compressible text, so the peer compresses it on the wire.
        server_.Get(R"(/stream/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content_provider(std::stoull(req.matches[1]), "application/octet-stream",
                                     [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                         return sink.write(Chunk().data(), std::min(length, Chunk().size()));
                                     });
        });
        server_.Get(R"(/squeezed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t total = std::stoull(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                return sink.write(Chunk().data(), std::min(total - offset, Chunk().size()));
            });
        });
        server_.Post("/echo", echo);
        server_.Put("/echo", echo);
        server_.Delete("/echo", echo);
        // One request per connection, so the suite's end does not wait on idle keep-alives;
        // no Nagle delay on small answers.
        server_.set_keep_alive_max_count(1);
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalServer()
    {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool Bound() const { return port_ > 0; }

private:
    static const std::string& Chunk()
    {
        static const std::string chunk(64 * 1024, 'a');
        return chunk;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
};

// A peer for redirects: "/hop/<status>?to=<url>" answers that status with that Location;
// "/landing" records what reached it; "/chain/<n>" redirects n times before it answers.
class RedirectPeer {
public:
    struct Seen {
        std::string method, body, authorization, contentType;
    };

    explicit RedirectPeer(const std::string& host) : host_(host)
    {
        auto hop = [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_header("Location", req.get_param_value("to"));
            res.set_content("the redirect's own body", "text/plain");
        };
        auto landing = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.body, req.get_header_value("Authorization"), req.get_header_value("Content-Type")});
            res.set_content("landed at " + host_, "text/plain");
        };
        for (const char* verb : {"GET", "POST", "PUT"}) {
            Route(verb, R"(/hop/(\d+))", hop);
            Route(verb, "/landing", landing);
        }
        server_.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) return res.set_content("end of the chain", "text/plain");
            res.status = 302;
            res.set_header("Location", "/chain/" + std::to_string(left - 1));
        });
        server_.set_keep_alive_max_count(1);
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port(host);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~RedirectPeer()
    {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://" + host_ + ":" + std::to_string(port_) + path; }
    bool Bound() const { return port_ > 0; }
    const std::string& Host() const { return host_; }
    std::vector<Seen> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(seen_, {});
    }

private:
    template <class Handler>
    void Route(const std::string& verb, const std::string& pattern, Handler handler)
    {
        if (verb == "GET") server_.Get(pattern, handler);
        else if (verb == "POST") server_.Post(pattern, handler);
        else server_.Put(pattern, handler);
    }

    std::string host_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

class Web : public BrimTest::EngineTest {
protected:
    static void SetUpTestSuite() { server_ = new LocalServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ASSERT_TRUE(server_->Bound());
    }
    static std::string Url(const std::string& path) { return server_->Url(path); }

    // Steps frames (with a short real pause each, the transfer runs on its own thread)
    // until the predicate holds; false after about ten seconds.
    static bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            Runtime::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static bool Complete(WebRequest& request)
    {
        return StepUntil([&] { return request.IsDone(); });
    }

    static LocalServer* server_;
};

LocalServer* Web::server_ = nullptr;

TEST_F(Web, GetAnswersWithStatusHeadersAndBody)
{
    auto request = WebRequest::Get(Url("/hello"));
    auto operation = request->SendWebRequest();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::InProgress);
    ASSERT_TRUE(Complete(*request));

    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->downloadHandler->Text(), "hello world");
    EXPECT_TRUE(request->downloadHandler->IsDone());
    // Header names in any case.
    EXPECT_EQ(request->GetResponseHeader("etag"), "\"v1\"");
    EXPECT_EQ(request->GetResponseHeader("ETAG"), "\"v1\"");
    EXPECT_EQ(request->GetResponseHeaders().at("x-custom"), "yes");
    EXPECT_EQ(request->GetResponseHeader("X-Absent"), "");
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
}

TEST_F(Web, StatusCodesDecideTheResult)
{
    struct Case {
        std::string path;
        std::string ifNoneMatch;
        long code;
        WebRequestResult result;
        std::string error;
    } cases[] = {
        {"/hello", "", 200, WebRequestResult::Success, ""},
        {"/hello", "\"v1\"", 304, WebRequestResult::Success, ""},
        {"/missing", "", 404, WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.ifNoneMatch);
        auto request = WebRequest::Get(Url(c.path));
        if (!c.ifNoneMatch.empty()) request->SetRequestHeader("If-None-Match", c.ifNoneMatch);
        request->SendWebRequest();
        ASSERT_TRUE(Complete(*request));
        EXPECT_EQ(request->ResponseCode(), c.code);
        EXPECT_EQ(request->Result(), c.result);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_EQ(request->IsHttpError(), c.result == WebRequestResult::ProtocolError);
        EXPECT_FALSE(request->IsNetworkError());
    }
}

TEST_F(Web, ATimeoutIsAConnectionErrorWithoutACode)
{
    auto request = WebRequest::Get(Url("/slow"));
    request->timeout = 1;
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_EQ(request->Error(), "Request timeout");
}

TEST_F(Web, NobodyListeningIsAConnectionError)
{
    // Port 1 on this machine: nothing answers.
    auto request = WebRequest::Get("http://127.0.0.1:1/");
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Cannot connect to destination host");
    EXPECT_EQ(request->ResponseCode(), 0);
}

TEST_F(Web, BodiesGoOutWithTheirLengthAndComeBack)
{
    struct Case {
        std::shared_ptr<WebRequest> request;
        std::string method;
        std::string body;
    } cases[] = {
        {WebRequest::Post(Url("/echo"), "{\"score\":12,\"name\":\"Zoë\"}", "application/json"), "POST",
         "{\"score\":12,\"name\":\"Zoë\"}"},
        {WebRequest::Put(Url("/echo"), "replace me"), "PUT", "replace me"},
        {WebRequest::Post(Url("/echo"), "", "application/json"), "POST", ""},
        {WebRequest::Delete(Url("/echo")), "DELETE", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.method + " '" + c.body + "'");
        c.request->SendWebRequest();
        ASSERT_TRUE(Complete(*c.request));
        EXPECT_EQ(c.request->ResponseCode(), 200);
        EXPECT_EQ(c.request->GetResponseHeader("X-Method"), c.method);
        EXPECT_EQ(c.request->downloadHandler->Text(), c.body);
        EXPECT_EQ(c.request->GetResponseHeader("X-Transfer-Encoding"), "") << "no chunked transfer";
        if (c.method != "DELETE") {
            EXPECT_EQ(c.request->GetResponseHeader("X-Content-Length"), std::to_string(c.body.size()));
        }
        EXPECT_EQ(c.request->GetResponseHeader("X-Agent").rfind(Application::ProductName() + "/", 0), 0u);
    }
    EXPECT_EQ(cases[0].request->GetResponseHeader("Content-Type"), "application/json");
    EXPECT_EQ(cases[1].request->GetResponseHeader("Content-Type"), "application/octet-stream");
}

TEST_F(Web, ChunkedTransferWhenAskedFor)
{
    auto request = WebRequest::Post(Url("/echo"), "in pieces", "text/plain");
    request->chunkedTransfer = true;
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->GetResponseHeader("X-Transfer-Encoding"), "chunked");
    EXPECT_EQ(request->downloadHandler->Text(), "in pieces");
}

TEST_F(Web, DownloadsToAFileOnlyWhenTheRequestSucceeds)
{
    const std::string folder = dataDir_ + "/downloads/sheets";
    const std::string target = folder + "/stats.csv";
    auto request = WebRequest::Get(Url("/data"));
    request->DownloadToFile(target);
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    ASSERT_TRUE(File::Exists(target));
    const std::string text = File::ReadAllText(target);
    EXPECT_EQ(text.substr(0, 7), "line 0\n");
    EXPECT_GT(request->DownloadedBytes(), 0u) << "bytes on the wire (the peer may compress)";
    EXPECT_TRUE(request->downloadHandler->Data().empty()) << "a file download keeps nothing in memory";

    // A refused download leaves the good file alone and no partial file behind.
    auto refused = WebRequest::Get(Url("/missing"));
    refused->DownloadToFile(target);
    refused->SendWebRequest();
    ASSERT_TRUE(Complete(*refused));
    EXPECT_EQ(refused->ResponseCode(), 404);
    EXPECT_EQ(File::ReadAllText(target), text);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// A refresh of a file that is there already: only a 2xx answer that arrived whole replaces
// it; a 304 (the copy is current), an HTTP error, no answer and an abort leave it as it was.
TEST_F(Web, AFailedRefreshLeavesTheFileAtThePathAsItWas)
{
    const std::string folder = dataDir_ + "/refresh";
    const std::string target = folder + "/hello.txt";
    struct Case {
        const char* name;
        std::string url;
        bool notModified;
        bool abort;
        long code;
        bool written;
    } cases[] = {
        {"304", Url("/hello"), true, false, 304, false},
        {"404", Url("/missing"), false, false, 404, false},
        {"no answer", "http://127.0.0.1:1/hello", false, false, 0, false},
        {"aborted", Url("/slow"), false, true, 0, false},
        {"200", Url("/hello"), false, false, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        File::WriteAllText(target, "the good copy");
        auto request = WebRequest::Get(c.url);
        if (c.notModified) request->SetRequestHeader("If-None-Match", "\"v1\"");
        request->DownloadToFile(target);
        request->SendWebRequest();
        if (c.abort) {
            Runtime::Step();
            request->Abort();
        }
        ASSERT_TRUE(Complete(*request));
        EXPECT_EQ(request->ResponseCode(), c.code);
        const auto* file = dynamic_cast<const DownloadHandlerFile*>(request->downloadHandler.get());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FileWritten(), c.written);
        EXPECT_EQ(File::ReadAllText(target), c.written ? "hello world" : "the good copy");
        // The worker drops its temporary file, if any, once it is done with it.
        EXPECT_TRUE(StepUntil([&] {
            return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()) == 1;
        }));
    }
}

// A link planted where the download's temporary file would go (the old names included) is
// neither followed nor truncated: the download takes another name.
TEST_F(Web, ALinkPlantedAtTheTemporaryNameIsNeverFollowed)
{
    const std::string victim = dataDir_ + "/victim.txt";
    File::WriteAllText(victim, "precious");
    const std::string folder = dataDir_ + "/planted";
    const std::string target = folder + "/data.txt";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(victim, target + ".part");
    for (int n = 1; n <= 256; ++n) std::filesystem::create_symlink(victim, target + ".part" + std::to_string(n));

    auto request = WebRequest::Get(Url("/data"));
    request->DownloadToFile(target);
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(File::ReadAllText(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(File::ReadAllText(target).substr(0, 7), "line 0\n");
    EXPECT_TRUE(std::filesystem::is_symlink(target + ".part")) << "what was planted is left alone";
}

// A body kept in memory stops at the request's limit, counted as it is decoded, so an
// answer small on the wire cannot grow past it; no buffer near the body's size is ever
// made. A download to a file streams past the limit.
TEST_F(Web, ABodyPastTheLimitStopsTheTransferWithoutHoldingIt)
{
    constexpr std::uint64_t limit = 1 << 20;
    constexpr std::size_t huge = std::size_t{64} << 20;
    struct Case {
        const char* name;
        std::string path;
        bool toFile;
        bool refused;
        std::uint64_t size;
    } cases[] = {
        {"64 MiB plain", "/stream/" + std::to_string(huge), false, true, 0},
        {"64 MiB compressed on the wire", "/squeezed/" + std::to_string(huge), false, true, 0},
        {"one byte past the limit", "/stream/" + std::to_string(limit + 1), false, true, 0},
        {"exactly the limit", "/stream/" + std::to_string(limit), false, false, limit},
        {"exactly the limit, compressed", "/squeezed/" + std::to_string(limit), false, false, limit},
        {"to a file, past the limit", "/stream/" + std::to_string(4 * limit), true, false, 4 * limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dataDir_ + "/limited.bin";
        auto request = WebRequest::Get(Url(c.path));
        request->maxBodyBytes = limit;
        if (c.toFile) request->DownloadToFile(target);
        ResetLargestAllocation();
        request->SendWebRequest();
        ASSERT_TRUE(Complete(*request));
        EXPECT_LT(LargestAllocation(), 4 * limit) << "the body is never held whole";
        if (c.refused) {
            EXPECT_EQ(request->Result(), WebRequestResult::DataProcessingError);
            EXPECT_EQ(request->ResponseCode(), 0);
            EXPECT_EQ(request->Error(), "Answer larger than the limit of 1048576 bytes");
            EXPECT_TRUE(request->downloadHandler->Data().empty());
        } else {
            EXPECT_EQ(request->Result(), WebRequestResult::Success);
            EXPECT_EQ(request->ResponseCode(), 200);
            if (c.toFile) EXPECT_EQ(std::filesystem::file_size(target), c.size);
            else EXPECT_EQ(request->downloadHandler->Data().size(), c.size);
        }
        if (c.path.starts_with("/squeezed/")) {
            EXPECT_NE(request->GetResponseHeader("Content-Encoding"), "") << "the peer compressed the answer";
        }
    }
}

TEST_F(Web, AbortEndsTheRequestAtTheNextFrame)
{
    const std::string target = dataDir_ + "/late.txt";
    auto request = WebRequest::Get(Url("/slow"));
    request->DownloadToFile(target);
    request->SendWebRequest();
    Runtime::Step();
    request->Abort();
    EXPECT_FALSE(request->IsDone()) << "completion waits for a frame boundary";
    Runtime::Step();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(request->ResponseCode(), 0);
    request->Abort();
    EXPECT_FALSE(File::Exists(target));
    // The worker drops its half-written file too.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir_))
            if (entry.path().filename().string().rfind("late.txt", 0) == 0) ++n;
        return n;
    };
    EXPECT_TRUE(StepUntil([&] { return leftovers() == 0; }));
}

TEST_F(Web, AbortNowBeatsAHandOverAlreadyOnItsWay)
{
    const std::string target = dataDir_ + "/data.txt";
    auto request = WebRequest::Get(Url("/data"));
    request->DownloadToFile(target);
    request->SendWebRequest();
    // The worker has finished and queued the hand-over (which would rename the file in).
    for (int i = 0; i < 5000 && MainThread::PendingCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(MainThread::PendingCount(), 0u);

    request->AbortNow();
    ASSERT_TRUE(request->IsDone()) << "settled without waiting for a frame";
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(request->ResponseCode(), 0);
    Runtime::Step();
    EXPECT_EQ(request->Error(), "Request aborted") << "the queued hand-over changes nothing";
    EXPECT_FALSE(File::Exists(target));
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_))
        if (entry.path().filename().string().rfind("data.txt", 0) == 0) ++leftovers;
    EXPECT_EQ(leftovers, 0);
}

TEST_F(Web, ResultsAppearOnlyAtAFrameBoundary)
{
    auto request = WebRequest::Get(Url("/hello"));
    bool called = false;
    auto operation = request->SendWebRequest();
    operation->OnCompleted([&](WebRequestAsyncOperation& op) {
        called = true;
        EXPECT_TRUE(op.IsDone());
        EXPECT_EQ(op.Request(), request);
    });
    // Wait, without stepping, until the worker has handed the answer to the main thread.
    for (int i = 0; i < 5000 && MainThread::PendingCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(MainThread::PendingCount(), 0u);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_FALSE(called);
    Runtime::Step();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_TRUE(called);
}

TEST_F(Web, ToolsOutsideTheFrameLoopCanWaitForTheAnswer)
{
    auto request = WebRequest::Get(Url("/hello"));
    request->SendWebRequest();
    ASSERT_TRUE(request->WaitForCompletion(10.0));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->ResponseCode(), 200);
    Runtime::Step();
    EXPECT_EQ(request->downloadHandler->Text(), "hello world") << "the queued hand-over changes nothing";

    auto slow = WebRequest::Get(Url("/slow"));
    slow->SendWebRequest();
    EXPECT_FALSE(slow->WaitForCompletion(0.05));
    EXPECT_FALSE(slow->IsDone());
    slow->Abort();
    EXPECT_TRUE(slow->WaitForCompletion(0.05));
    EXPECT_EQ(slow->Error(), "Request aborted");
}

TEST_F(Web, FileUrlsReadLocalFiles)
{
    const std::string path = dataDir_ + "/streaming asset.txt";
    File::WriteAllText(path, "from disk");
    auto request = WebRequest::Get("file://" + path);
    request->SendWebRequest();
    ASSERT_TRUE(Complete(*request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->downloadHandler->Text(), "from disk");

    auto escaped = WebRequest::Get("file://" + dataDir_ + "/streaming%20asset.txt");
    escaped->SendWebRequest();
    ASSERT_TRUE(Complete(*escaped));
    EXPECT_EQ(escaped->downloadHandler->Text(), "from disk");

    auto missing = WebRequest::Get("file://" + dataDir_ + "/absent.txt");
    missing->SendWebRequest();
    ASSERT_TRUE(Complete(*missing));
    EXPECT_EQ(missing->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(missing->ResponseCode(), 0);
}

Task<long> FetchCode(std::shared_ptr<WebRequest> request, bool* resumedOnMain)
{
    const WebRequestResult result = co_await request->SendAsync();
    *resumedOnMain = MainThread::IsMainThread();
    co_return result == WebRequestResult::Success ? request->ResponseCode() : -1;
}

Task<WebRequestResult> FetchCancellable(std::shared_ptr<WebRequest> request, CancellationToken token)
{
    co_return co_await request->SendAsync(token);
}

TEST_F(Web, AwaitingResumesOnTheMainThreadAndCancelAborts)
{
    bool resumedOnMain = false;
    Task<long> task = FetchCode(WebRequest::Get(Url("/hello")), &resumedOnMain);
    ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.Result(), 200);
    EXPECT_TRUE(resumedOnMain);

    CancellationTokenSource cancel;
    auto slow = WebRequest::Get(Url("/slow"));
    Task<WebRequestResult> cancelled = FetchCancellable(slow, cancel.Token());
    Runtime::Step();
    cancel.Cancel();
    ASSERT_TRUE(StepUntil([&] { return cancelled.IsCompleted(); }));
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_EQ(slow->Error(), "Request aborted");
}

TEST_F(Web, OfflineRequestsToOtherHostsFailFast)
{
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    // A documentation address that is never reached anyway.
    auto remote = WebRequest::Get("http://203.0.113.7/manifest.json");
    remote->SendWebRequest();
    Runtime::Step();
    ASSERT_TRUE(remote->IsDone());
    EXPECT_EQ(remote->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(remote->Error(), "Cannot resolve destination host");

    // This machine stays reachable.
    auto local = WebRequest::Get(Url("/hello"));
    local->SendWebRequest();
    ASSERT_TRUE(Complete(*local));
    EXPECT_EQ(local->ResponseCode(), 200);
    Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(Web, MisuseIsRefused)
{
    auto request = WebRequest::Get(Url("/hello"));
    EXPECT_THROW(request->SetRequestHeader("", "x"), ArgumentException);
    EXPECT_THROW(request->SetRequestHeader("X-Evil", "a\r\nHost: elsewhere"), ArgumentException);
    request->SetRequestHeader("x-token", "1");
    request->SetRequestHeader("X-Token", "2");
    EXPECT_EQ(request->GetRequestHeader("X-TOKEN"), "2");
    request->SendWebRequest();
    EXPECT_THROW(request->SendWebRequest(), InvalidOperationException);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "1"), InvalidOperationException);
    ASSERT_TRUE(Complete(*request));

    auto disposed = WebRequest::Get(Url("/hello"));
    disposed->Dispose();
    disposed->Dispose();
    EXPECT_THROW(disposed->SendWebRequest(), ObjectDisposedException);
}

TEST_F(Web, ShuttingDownEndsRequestsInFlight)
{
    auto request = WebRequest::Get(Url("/slow"));
    request->SendWebRequest();
    Runtime::Step();
    Runtime::Shutdown();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
}

// Where a redirect may go: credentials stay within their origin, and nothing goes on to
// plain http except on this machine.
TEST(WebRedirectPolicy, UrlPairs)
{
    struct Case {
        const char* from;
        const char* to;
        bool secret;
        bool allowed;
    } cases[] = {
        {"https://auth.example/token", "https://auth.example/v2/token", true, true},
        {"https://auth.example/token", "https://AUTH.example:443/v2", true, true},
        {"https://auth.example/token", "http://auth.example/token", true, false},
        {"https://auth.example/token", "https://auth.example:8443/token", true, false},
        {"https://auth.example/token", "https://other.example/token", true, false},
        {"https://auth.example/token", "https://auth.example.other.example/token", true, false},
        {"https://auth.example/token", "https://auth.example@other.example/token", true, false},
        {"http://127.0.0.1:8080/token", "http://127.0.0.1:8080/v2", true, true},
        {"http://127.0.0.1:8080/token", "http://localhost:8080/v2", true, false},
        {"https://cdn.example/a", "https://mirror.example/a", false, true},
        {"https://cdn.example/a", "http://mirror.example/a", false, false},
        {"http://cdn.example/a", "http://cdn.example/b", false, false},
        {"https://cdn.example/a", "http://127.0.0.1:8080/a", false, true},
        {"https://cdn.example/a", "http://localhost/a", false, true},
        {"https://cdn.example/a", "http://[::1]:9000/a", false, true},
        {"https://cdn.example/a", "http://127.0.0.1.other.example/a", false, false},
        {"https://cdn.example/a", "ftp://cdn.example/a", false, false},
        {"https://cdn.example/a", "file:///etc/passwd", false, false},
        {"https://cdn.example/a", "/relative/path", false, false},
        {"not a url", "https://cdn.example/a", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebRequest::MayFollowRedirect(c.from, c.to, c.secret), c.allowed)
            << c.from << " -> " << c.to << (c.secret ? " with a secret" : "");
}

// Two peers on this machine: the first answers every hop; the landing is on the same
// origin, on another port, or on another loopback address.
TEST_F(Web, RedirectsCarryCredentialsOnlyWithinTheirOrigin)
{
    RedirectPeer first("127.0.0.1"), otherPort("127.0.0.1"), otherHost("127.0.0.2");
    ASSERT_TRUE(first.Bound() && otherPort.Bound() && otherHost.Bound());
    enum class Carrier { Form, Authorization, Nothing };
    enum class To { SameOrigin, OtherPort, OtherHost };
    struct Case {
        int status;
        Carrier carrier;
        To to;
        bool followed;
        const char* landedMethod;
    } cases[] = {
        {307, Carrier::Form, To::SameOrigin, true, "POST"},
        {308, Carrier::Form, To::SameOrigin, true, "POST"},
        {302, Carrier::Form, To::SameOrigin, true, "GET"},
        {303, Carrier::Form, To::SameOrigin, true, "GET"},
        {307, Carrier::Form, To::OtherPort, false, ""},
        {308, Carrier::Form, To::OtherHost, false, ""},
        {302, Carrier::Form, To::OtherPort, false, ""},
        {307, Carrier::Authorization, To::OtherPort, false, ""},
        {302, Carrier::Authorization, To::OtherHost, false, ""},
        {308, Carrier::Authorization, To::SameOrigin, true, "GET"},
        {302, Carrier::Nothing, To::OtherPort, true, "PUT"},  // only a POST turns into a GET
        {307, Carrier::Nothing, To::OtherHost, true, "PUT"},
        {308, Carrier::Nothing, To::OtherPort, true, "PUT"},
    };
    for (const auto& c : cases) {
        RedirectPeer& landing = c.to == To::SameOrigin ? first : c.to == To::OtherPort ? otherPort : otherHost;
        const std::string url = first.Url("/hop/" + std::to_string(c.status) + "?to=" + WebRequest::EscapeURL(landing.Url("/landing")));
        SCOPED_TRACE(std::to_string(c.status) + " to " + landing.Url("/landing") +
                     (c.carrier == Carrier::Form ? " with a form" : c.carrier == Carrier::Authorization ? " with a bearer" : ""));
        std::shared_ptr<WebRequest> request;
        if (c.carrier == Carrier::Form) {
            request = WebRequest::Post(url, "refresh_token=r1&client_id=c1&client_secret=s1");
        } else if (c.carrier == Carrier::Authorization) {
            request = WebRequest::Get(url);
            request->SetRequestHeader("Authorization", "Bearer a1");
        } else {
            request = WebRequest::Put(url, "plain bytes");
        }
        request->SendWebRequest();
        ASSERT_TRUE(Complete(*request));
        const auto seen = landing.Take();
        if (!c.followed) {
            EXPECT_TRUE(seen.empty()) << "nothing reached the other origin";
            EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
            EXPECT_EQ(request->ResponseCode(), 0);
            EXPECT_NE(request->Error().find("Redirect refused"), std::string::npos) << request->Error();
            EXPECT_EQ(request->Error().find("s1"), std::string::npos);
            EXPECT_EQ(request->downloadHandler->Text(), "");
            continue;
        }
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_EQ(request->downloadHandler->Text(), "landed at " + landing.Host());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, c.landedMethod);
        const bool keepsBody = seen[0].method != "GET";
        if (c.carrier == Carrier::Form) {
            EXPECT_EQ(seen[0].body, keepsBody ? "refresh_token=r1&client_id=c1&client_secret=s1" : "");
            EXPECT_EQ(seen[0].contentType, keepsBody ? "application/x-www-form-urlencoded" : "");
        } else if (c.carrier == Carrier::Authorization) {
            EXPECT_EQ(seen[0].authorization, "Bearer a1");
        } else {
            EXPECT_EQ(seen[0].body, "plain bytes");
        }
    }
    first.Take();
}

TEST_F(Web, RedirectsStopAtTheLimit)
{
    RedirectPeer peer("127.0.0.1");
    ASSERT_TRUE(peer.Bound());
    struct Case {
        int chain;
        int limit;
        long code;
        std::string error;
        std::string body;
    } cases[] = {
        {5, 5, 200, "", "end of the chain"},
        {6, 5, 0, "Redirect limit exceeded", ""},
        {2, 1, 0, "Redirect limit exceeded", ""},
        {1, 0, 302, "", ""},  // not followed: the redirect is the answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chain) + " hops, limit " + std::to_string(c.limit));
        auto request = WebRequest::Get(peer.Url("/chain/" + std::to_string(c.chain)));
        request->redirectLimit = c.limit;
        request->SendWebRequest();
        ASSERT_TRUE(Complete(*request));
        EXPECT_EQ(request->ResponseCode(), c.code);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_EQ(request->downloadHandler->Text(), c.body);
    }
    auto unlimited = WebRequest::Get(peer.Url("/chain/6"));
    EXPECT_EQ(unlimited->redirectLimit, 5) << "a few by default";
}

TEST_F(Web, EscapingRoundTrips)
{
    EXPECT_EQ(WebRequest::EscapeURL("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(WebRequest::UnEscapeURL("a%20b%26c%3Dd%2F%C3%A9"), "a b&c=d/é");
    EXPECT_EQ(WebRequest::UnEscapeURL("a+b%2"), "a b%2");
}

TEST_F(Web, UrlHostNamesTheMachineAUrlGoesTo)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https://API.Example.org/v1/geo?x=1", "api.example.org"},
        {"http://user:secret@example.org:8080/", "example.org"},
        {"http://127.0.0.1:1234", "127.0.0.1"},
        {"http://[::1]:80/x", "::1"},
        {"https://example.org#top", "example.org"},
        {"/geo", ""},
        {"@example.org/x", ""},
        {"", ""},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(WebRequest::UrlHost(url), host) << url;
}

} // namespace
