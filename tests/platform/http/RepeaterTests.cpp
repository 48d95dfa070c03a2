// The retry and wait policies over a scripted operation, on the engine's fake frame clock:
// each send and each pause is read off the unscaled time.
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "platform/http/Repeaters.h"
#include "tests/platform/http/HttpFixture.h"

#include <cmath>

using namespace Http;
using Engine::LogType;

namespace {

// Stands in for a server's answer with nothing but a status code: no ETag, empty headers, and a
// body made from the code, such as "answer 503".
class CodeResponse final : public IHttpGetResponse {
public:
    explicit CodeResponse(int code) : code_(code) {}
    std::int32_t ResponseCode() const override { return code_; }
    const ResponseHeaders& Headers() const override { return headers_; }
    NullableString ETag() const override { return std::nullopt; }
    NullableString Body() const override { return "answer " + std::to_string(code_); }

private:
    int code_;
    ResponseHeaders headers_;
};

// Answers at once with the next code of its script (the last one repeats) and notes when
// each send happened.
class ScriptedOperation final : public IHttpOperation<IHttpGetResponse> {
public:
    explicit ScriptedOperation(std::vector<int> codes) : codes_(std::move(codes)) {}

    Engine::Task<std::shared_ptr<IHttpGetResponse>> SendAsync(Engine::CancellationToken) override
    {
        sendTimes.push_back(Engine::Time::UnscaledTime());
        // The time was pushed just above, so size() - 1 is the zero-based number of this send, and
        // min holds it at the last code. With {503, 200} the first send gets 503, the second 200
        // and a third 200 again. The script must hold at least one code, as size() - 1 of an empty
        // vector wraps around and the index would then run past its end.
        const int code = codes_[std::min(sendTimes.size() - 1, codes_.size() - 1)];
        // The hook gets the count of sends so far, starting at 1, and runs before the answer is
        // handed back. A test can therefore cancel a token or drop the internet before the policy
        // sees that answer.
        if (onSend) onSend(static_cast<int>(sendTimes.size()));
        return Engine::Task<std::shared_ptr<IHttpGetResponse>>::FromResult(std::make_shared<CodeResponse>(code));
    }

    // Milliseconds between consecutive sends.
    std::vector<int> Pauses() const
    {
        std::vector<int> pauses;
        // Starting at 1 makes n sends give n - 1 pauses, and none for zero or one send. The times
        // are float seconds, so the difference is rounded, not cut: sends at 0.25 and 1.25 give
        // 1000.
        for (std::size_t i = 1; i < sendTimes.size(); ++i)
            pauses.push_back(static_cast<int>(std::lround((sendTimes[i] - sendTimes[i - 1]) * 1000.0f)));
        return pauses;
    }

    // Unscaled seconds, one entry per send. The size also picks the next code of the script, so
    // clearing this list starts the script over.
    std::vector<float> sendTimes;
    std::function<void(int)> onSend;

private:
    std::vector<int> codes_;
};

class Repeaters : public BrimTest::EngineTest {
protected:
    // Frames of a quarter second: every pause here is a whole number of them.
    static bool StepUntilDone(const Engine::Task<std::shared_ptr<IHttpGetResponse>>& task, int maxFrames = 400)
    {
        // Checks the task before each step, so one that is already complete uses no frame. The
        // default of 400 frames allows 100 seconds, far more than the longest row of pauses here
        // needs.
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i) Engine::Runtime::Step(0.25);
        return task.IsCompleted();
    }
    static std::string RetryLine(int milliseconds)
    {
        return "[BaseRepeater] Retry to perform operation in " + std::to_string(milliseconds) + " milliseconds.";
    }
};

using Operation = std::shared_ptr<IHttpOperation<IHttpGetResponse>>;
using U = UniformRepeaterExtensions;
using I = IncrementalRepeaterExtensions;

// Each row wraps a fresh scripted operation in one policy and reads the number of sends off the
// pauses, which are always one fewer.
TEST_F(Repeaters, ResendOnlyErrorAnswersWithTheirPauses)
{
    struct Case {
        std::string name;
        std::vector<int> codes;
        std::function<Operation(const std::shared_ptr<ScriptedOperation>&)> wrap;
        // The uniform pause stays the same, while the incremental one grows by its base each time:
        // base 250 gives 250, 500, 750, and a limit of 1500 turns 1000, 2000 into 1000, 1500. In
        // the stacked row the inner repeater sends twice, the outer one waits and runs it again,
        // which makes four sends and three pauses.
        std::vector<int> pauses;  // one per resend
        int result;
    } cases[] = {
        {"uniform: 503 then 200", {503, 200}, [](auto op) { return U::AddUniformRepeater(op); }, {1000}, 200},
        {"uniform: two 500s, no third send", {500}, [](auto op) { return U::AddUniformRepeater(op); }, {1000}, 500},
        {"uniform: own delay and attempts", {500}, [](auto op) { return U::SetMaxAttempts(U::SetDelay(U::AddUniformRepeater(op), 250), 4); },
         {250, 250, 250}, 500},
        {"uniform: one attempt never resends", {500}, [](auto op) { return U::SetMaxAttempts(U::AddUniformRepeater(op), 1); }, {}, 500},
        {"uniform: a negative delay stops at once", {500}, [](auto op) { return U::SetDelay(U::AddUniformRepeater(op), -1); }, {}, 500},
        {"incremental: three 500s", {500}, [](auto op) { return I::AddIncrementalRepeater(op); }, {1000, 2000}, 500},
        {"incremental: capped pause", {500}, [](auto op) { return I::SetMaxDelay(I::AddIncrementalRepeater(op), 1500); }, {1000, 1500}, 500},
        {"incremental: own base and attempts", {500, 502, 504, 200},
         [](auto op) { return I::SetMaxAttempts(I::SetBaseDelay(I::AddIncrementalRepeater(op), 250), 5); }, {250, 500, 750}, 200},
        {"304 at once", {304}, [](auto op) { return U::AddUniformRepeater(op); }, {}, 304},
        {"200 at once", {200}, [](auto op) { return I::AddIncrementalRepeater(op); }, {}, 200},
        {"a missing answer at once", {0}, [](auto op) { return I::AddIncrementalRepeater(op); }, {}, 0},
        {"stacked: the outer repeater resends the inner one", {500},
         [](auto op) { return U::AddUniformRepeater(U::AddUniformRepeater(op)); }, {1000, 1000, 1000}, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture log;
        auto operation = std::make_shared<ScriptedOperation>(c.codes);
        auto policy = c.wrap(operation);
        auto task = policy->SendAsync({});
        ASSERT_TRUE(StepUntilDone(task));
        EXPECT_EQ(task.Result()->ResponseCode(), c.result);
        EXPECT_EQ(operation->Pauses(), c.pauses);
        // Counted before the policy is sent a second time, since that run logs its own pauses
        // while this capture is still alive.
        EXPECT_EQ(log.Size(), c.pauses.size()) << "one log line per pause, nothing else";
        for (int pause : c.pauses) EXPECT_TRUE(log.Contains(LogType::Log, RetryLine(pause))) << pause;

        // Sent again, the policy counts afresh.
        operation->sendTimes.clear();
        // Clearing the send times also rewound the script, so the policy meets the same codes from
        // the first one on. Attempts left over from the first run would show here as a different
        // number of pauses.
        auto again = policy->SendAsync({});
        ASSERT_TRUE(StepUntilDone(again));
        EXPECT_EQ(operation->Pauses().size(), c.pauses.size());
    }
}

// The script answers 500 forever, so the token is the one thing that can end either policy. Both
// pause for 1000 ms, the incremental one because its limit equals its first pause, so six sends
// fit easily into the allowed frames.
TEST_F(Repeaters, MakeInfinityRepeatsUntilTheTokenIsCancelled)
{
    const std::function<Operation(const std::shared_ptr<ScriptedOperation>&)> wraps[] = {
        [](auto op) { return U::MakeInfinity(U::AddUniformRepeater(op)); },
        [](auto op) { return I::MakeInfinity(I::SetMaxDelay(I::AddIncrementalRepeater(op), 1000)); },
    };
    for (const auto& wrap : wraps) {
        Engine::LogCapture log;
        Engine::CancellationTokenSource cancel;
        auto operation = std::make_shared<ScriptedOperation>(std::vector<int>{500});
        // Cancels from inside the sixth send. The operation ignores its token and still answers
        // 500, so it is the policy that has to notice the cancellation.
        operation->onSend = [&](int sends) {
            if (sends == 6) cancel.Cancel();
        };
        auto task = wrap(operation)->SendAsync(cancel.Token());
        ASSERT_TRUE(StepUntilDone(task));
        EXPECT_TRUE(task.IsCanceled()) << "the pause after the sixth answer ends as canceled";
        EXPECT_EQ(operation->sendTimes.size(), 6u);
    }
}

TEST_F(Repeaters, AnErrorOfTheWrappedOperationIsNotCaught)
{
    class Failing final : public IHttpOperation<IHttpGetResponse> {
    public:
        Engine::Task<std::shared_ptr<IHttpGetResponse>> SendAsync(Engine::CancellationToken) override
        {
            ++sends;
            return Engine::Task<std::shared_ptr<IHttpGetResponse>>::FromException(
                std::make_exception_ptr(std::runtime_error("broken")));
        }
        int sends = 0;
    };
    auto failing = std::make_shared<Failing>();
    auto task = U::AddUniformRepeater(failing)->SendAsync({});
    // Checked without stepping a frame: the operation fails at once, and the policy passes that on
    // before SendAsync returns instead of pausing for a resend.
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(failing->sends, 1);
    EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST_F(Repeaters, TheWaiterHoldsTheFirstSendUntilTheInternetIsReachable)
{
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    auto operation = std::make_shared<ScriptedOperation>(std::vector<int>{500, 200});
    // Around a repeater the waiter waits once: the resend goes out even though the
    // internet went away again after the first send.
    operation->onSend = [](int sends) {
        if (sends == 1) Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    };
    // The waiter is the outer layer, so it guards the entry into the repeater, and the repeater's
    // resends go straight to the operation.
    auto policy = InternetReachabilityWaiterExtensions::AddInternetReachabilityWaiter(U::AddUniformRepeater(operation));
    auto task = policy->SendAsync({});
    // Twenty frames of a quarter second are five seconds without the internet.
    for (int i = 0; i < 20; ++i) Engine::Runtime::Step(0.25);
    EXPECT_TRUE(operation->sendTimes.empty()) << "no send without the internet";

    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Taken at the moment of the change, so that the check below measures how long the waiter
    // needs to notice it.
    const float reachable = Engine::Time::UnscaledTime();
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(task.Result()->ResponseCode(), 200);
    ASSERT_EQ(operation->sendTimes.size(), 2u);
    EXPECT_LE(operation->sendTimes[0] - reachable, 1.0f) << "sent within a second of the change";
    EXPECT_EQ(operation->Pauses(), std::vector<int>{1000});
    operation->onSend = nullptr;

    Engine::CancellationTokenSource cancel;
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    // This time the waiter wraps the bare operation and is canceled while it still waits. The task
    // has to be canceled right after Cancel, with no further frame, and the send count has to stay
    // at the two from before.
    auto waiting = InternetReachabilityWaiterExtensions::AddInternetReachabilityWaiter(operation)->SendAsync(cancel.Token());
    Engine::Runtime::Step(0.25);
    cancel.Cancel();
    EXPECT_TRUE(waiting.IsCanceled());
    EXPECT_EQ(operation->sendTimes.size(), 2u);
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

} // namespace
