// The serial download queue against a scripted local peer.
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "platform/http/DownloadingQueue.h"
#include "tests/platform/http/HttpFixture.h"

#include <atomic>

using namespace Http;
using Engine::File;
using HttpTest::Hanging;
using HttpTest::Reply;
using HttpTest::Stalling;
using HttpTest::Tagged;

namespace {

// Sends downloads through a queue that handles one at a time, and checks the answers, the files on
// disk and what reached a scripted local peer. The fixture's Enqueue builds a request, counts its
// completion and starts it on its way; FinishAll then steps the engine until the requests have
// ended and the queue is idle. The peer stores the completion count with each arriving request, so
// two overlapping downloads would show as a count that is too low. Cancellation, timeouts and
// errors are tested with peers that stall or never answer.
class Downloads : public HttpTest::HttpFixture {
protected:
    // The base goes first, because the queue and the scripts below use its client_ and peer_.
    void SetUp() override
    {
        HttpFixture::SetUp();
        queue_ = std::make_shared<DownloadingQueue>(client_);
        // One scripted reply is enough for repeated requests: tests fetch this path twice and get
        // the same answer both times.
        peer_->Script("/api/a", {Reply(200, "file a", {{"ETag", "\"ta\""}})});
        peer_->Script("/api/b", {Tagged("file b", "tb")});
        peer_->Script("/api/c", {Reply(404, "no c")});
        peer_->Script("/api/stall", {Stalling("first bytes")});
        peer_->Script("/api/stuck", {Hanging()});
        // The peer notes, for each request, how many downloads had completed by then.
        peer_->SetArrivalProbe([this] { return completed_.load(); });
    }
    // Lets go of the queue before the base takes down what the queue was built on.
    void TearDown() override
    {
        queue_.reset();
        HttpFixture::TearDown();
    }

    // The name gives both ends: "a" is requested as "/a", arrives at the peer as "/api/a" and is
    // written to a.bin.
    std::shared_ptr<DownloadFileRequest> Enqueue(const std::string& name, NullableString tag = std::nullopt,
                                                 Engine::CancellationToken token = {})
    {
        auto request = std::make_shared<DownloadFileRequest>("/" + name, Output(name + ".bin"), std::move(tag), token);
        // Attached before the request is queued, so that even one that ends inside Enqueue is
        // counted.
        request->Task().ContinueWith([this] { ++completed_; });
        queue_->Enqueue(request);
        return request;
    }
    // Waits for the queue as well as the requests, since the last request can complete before the
    // run itself has ended.
    bool FinishAll(const std::vector<std::shared_ptr<DownloadFileRequest>>& requests)
    {
        return StepUntil([&] {
            for (const auto& r : requests)
                if (!r->Task().IsCompleted()) return false;
            return !queue_->InProgress();
        });
    }
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& seen : peer_->Requests()) paths.push_back(seen.path);
        return paths;
    }
    // Used before a cancel, to be sure that the download is really under way and not still waiting
    // to be sent.
    bool PeerSaw(std::size_t count)
    {
        return StepUntil([&] { return peer_->Count() >= count; });
    }

    std::shared_ptr<DownloadingQueue> queue_;
    // Atomic, so the peer's probe can read it on another thread than the one that counts.
    std::atomic<int> completed_{0};
};

struct Expected {
    int code;
    std::optional<std::string> path;
    std::optional<std::string> tag;
};

// The ASSERT keeps Result from being read on a task that failed or was cancelled. It leaves only
// this helper, so the calling test goes on with its next line.
void ExpectResponse(const DownloadFileRequest& request, const Expected& expected)
{
    const auto task = request.Task();
    ASSERT_TRUE(task.IsCompletedSuccessfully()) << request.Url();
    const DownloadFileResponse& response = task.Result();
    EXPECT_EQ(response.ResponseCode(), expected.code) << request.Url();
    EXPECT_EQ(response.Path(), expected.path) << request.Url();
    EXPECT_EQ(response.ETag(), expected.tag) << request.Url();
}

TEST_F(Downloads, RunStrictlyOneAfterAnotherInTheirOrder)
{
    // An older copy on disk, matched by the tag "tb" sent with b, makes the peer answer 304
    // instead of sending the file.
    File::WriteAllText(Output("b.bin"), "the copy from before");
    auto a = Enqueue("a");
    EXPECT_TRUE(queue_->InProgress()) << "the run is active as soon as it started";
    auto b = Enqueue("b", "tb");
    auto c = Enqueue("c");
    ASSERT_TRUE(FinishAll({a, b, c}));

    ExpectResponse(*a, {200, Output("a.bin"), "ta"});
    // A 304 carries the tag but no path, since nothing was written; the caller has to use the copy
    // it already has.
    ExpectResponse(*b, {304, std::nullopt, "tb"});
    ExpectResponse(*c, {404, std::nullopt, std::nullopt});
    EXPECT_EQ(File::ReadAllText(Output("a.bin")), "file a");
    EXPECT_EQ(File::ReadAllText(Output("b.bin")), "the copy from before") << "the cached copy is kept on 304";
    EXPECT_FALSE(File::Exists(Output("c.bin")));

    const auto seen = peer_->Requests();
    // Asserted rather than expected, because the next line reads four entries.
    ASSERT_EQ(Paths(), (std::vector<std::string>{"/api/a", "/api/b", "/api/c", "/api/c"})) << "404 is sent twice";
    // b arrives after one completion and c after two. The repeat of c still sees 2, because c
    // completes only after its second try.
    const std::vector<int> probes = {seen[0].probe, seen[1].probe, seen[2].probe, seen[3].probe};
    EXPECT_EQ(probes, (std::vector<int>{0, 1, 2, 2})) << "each starts after the one before has completed";
    EXPECT_EQ(seen[0].Header("If-None-Match"), std::nullopt);
    // The tag is passed without quotes and gets them in the header; in the other direction the
    // quotes of ETag are stripped.
    EXPECT_EQ(seen[1].Header("If-None-Match"), "\"tb\"");

    // An idle queue starts a new run for the next request.
    auto again = Enqueue("a");
    ASSERT_TRUE(FinishAll({again}));
    ExpectResponse(*again, {200, Output("a.bin"), "ta"});
}

// A failing request to a path that another request has just filled leaves that file: the
// first request's answer (200 and its path) stays true.
TEST_F(Downloads, AFailedDownloadLeavesTheFileAnEarlierOneWroteToItsPath)
{
    // Enqueue derives the file from the name, so these two requests are built by hand to share one
    // path.
    const std::string path = Output("shared.bin");
    auto good = std::make_shared<DownloadFileRequest>("/a", path, std::nullopt, Engine::CancellationToken{});
    auto failing = std::make_shared<DownloadFileRequest>("/c", path, std::nullopt, Engine::CancellationToken{});
    queue_->Enqueue(good);
    queue_->Enqueue(failing);
    ASSERT_TRUE(FinishAll({good, failing}));
    ExpectResponse(*good, {200, path, "ta"});
    ExpectResponse(*failing, {404, std::nullopt, std::nullopt});
    ASSERT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllText(path), "file a");
}

TEST_F(Downloads, ACancelledRunCancelsTheDownloadAndWhatIsQueued)
{
    Engine::CancellationTokenSource run;
    // Given before the first Enqueue, because that call starts the run.
    queue_->SetExecutionCancellationToken(run.Token());
    auto stalled = Enqueue("stall");
    auto second = Enqueue("a");
    auto third = Enqueue("b");
    // Only the stalled download has been sent at this point, so the cancel meets one download in
    // progress and two that are waiting.
    ASSERT_TRUE(PeerSaw(1));
    run.Cancel();
    ASSERT_TRUE(FinishAll({stalled, second, third}));
    for (const auto& r : {stalled, second, third}) EXPECT_TRUE(r->Task().IsCanceled()) << r->Url();
    // The peer had already sent some bytes, yet no partial file remains.
    EXPECT_FALSE(File::Exists(Output("stall.bin")));
    EXPECT_EQ(peer_->Count(), 1u);

    // Runs started with the cancelled token cancel at once ...
    auto late = Enqueue("a");
    EXPECT_TRUE(late->Task().IsCanceled());
    EXPECT_FALSE(queue_->InProgress());
    // ... until a live token is given.
    queue_->SetExecutionCancellationToken(Engine::CancellationTokenSource().Token());
    auto fresh = Enqueue("a");
    ASSERT_TRUE(FinishAll({fresh}));
    ExpectResponse(*fresh, {200, Output("a.bin"), "ta"});
    EXPECT_EQ(peer_->Count(), 2u);
}

TEST_F(Downloads, ARequestsOwnTokenCancelsOnlyThatRequest)
{
    Engine::CancellationTokenSource first, second;
    auto stalled = Enqueue("stall", std::nullopt, first.Token());
    auto skipped = Enqueue("b", std::nullopt, second.Token());
    auto last = Enqueue("a");
    ASSERT_TRUE(PeerSaw(1));

    // The stalled download still holds the queue, so this request is cancelled while it waits. The
    // check follows without a step in between, which proves that it does not wait for its turn.
    second.Cancel();
    EXPECT_TRUE(skipped->Task().IsCanceled()) << "ends at once, before its turn";
    // Ends the running download only; the queue then passes over the one already cancelled and
    // goes on to the last.
    first.Cancel();
    ASSERT_TRUE(FinishAll({stalled, skipped, last}));
    EXPECT_TRUE(stalled->Task().IsCanceled());
    EXPECT_FALSE(File::Exists(Output("stall.bin"))) << "aborted during its download";
    EXPECT_FALSE(File::Exists(Output("b.bin")));
    ExpectResponse(*last, {200, Output("a.bin"), "ta"});
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/stall", "/api/a"})) << "the one cancelled before its turn is never sent";
}

TEST_F(Downloads, ADownloadOverItsTimeOrInErrorEndsAloneAndTheRunGoesOn)
{
    queue_->SetDownloadTimeout(0.5);
    Engine::LogCapture log;
    // Taken before the request is queued, so the measured time covers the whole wait and cannot
    // fall short of the limit for a correct timeout.
    const float start = Engine::Time::UnscaledTime();
    auto stuck = Enqueue("stuck");
    // An empty address is an error of the request itself. It is built by hand because Enqueue
    // would put a slash in front.
    auto broken = std::make_shared<DownloadFileRequest>("", Output("x.bin"), std::nullopt, Engine::CancellationToken{});
    queue_->Enqueue(broken);
    auto last = Enqueue("a");
    ASSERT_TRUE(StepUntil([&] { return stuck->Task().IsCompleted(); }));
    // Running out of time ends a request as cancelled, not as faulted; the warning in the log
    // tells it from a cancel by token.
    EXPECT_TRUE(stuck->Task().IsCanceled());
    EXPECT_GE(Engine::Time::UnscaledTime() - start, 0.5f);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "took longer than 0.5 s"));

    ASSERT_TRUE(FinishAll({broken, last}));
    ASSERT_TRUE(broken->Task().IsFaulted());
    // The error is kept in the task and comes out when the result is read, so it does not break
    // the run.
    EXPECT_THROW(broken->Task().Result(), Engine::ArgumentException);
    ExpectResponse(*last, {200, Output("a.bin"), "ta"});
}

TEST_F(Downloads, ARequestCompletesOnce)
{
    Engine::CancellationTokenSource cancel;
    // No queue takes part; the request is completed directly to show that its first outcome is
    // final.
    DownloadFileRequest request("/a", Output("a.bin"), std::nullopt, cancel.Token());
    EXPECT_TRUE(request.TrySetResult(DownloadFileResponse(200, "p", "t")));
    EXPECT_FALSE(request.TrySetCanceled());
    EXPECT_FALSE(request.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    // The request's own token is cancelled after the result is set, and must not replace it.
    cancel.Cancel();
    ExpectResponse(request, {200, "p", "t"});
}

} // namespace
