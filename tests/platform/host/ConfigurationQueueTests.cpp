// The configuration queue: steps applied one after another, each asynchronous one
// awaited, and a failing step leaving the rest for the next Process.
#include "platform/host/ConfigurationQueue.h"
#include "tests/support/EngineFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

using Corvel::ConfigurationQueue;
using Engine::Task;
using Engine::TaskCompletionSource;

namespace {

// Every step receives this object by reference, and the order of the strings in `applied` is what
// the tests compare.
struct Config {
    std::vector<std::string> applied;
};

class ConfigurationQueueTest : public BrimTest::EngineTest {
protected:
    ConfigurationQueue<Config> queue;
    Config config;
};

} // namespace

TEST_F(ConfigurationQueueTest, AnEmptyQueueCompletesAtOnce)
{
    Task<void> done = queue.Process(config);
    EXPECT_TRUE(done.IsCompletedSuccessfully());
}

TEST_F(ConfigurationQueueTest, APlainStepWaitsForTheAsynchronousStepBeforeIt)
{
    TaskCompletionSource<void> gate;
    // The step suspends at the gate, so its first entry is written inside Process and its second
    // only once SetResult is called.
    queue.Add([&gate](Config& c) -> Task<void> {
        c.applied.push_back("S1 begins");
        co_await gate.Task();
        c.applied.push_back("S1 ends");
    });
    queue.Add([](Config& c) { c.applied.push_back("S2"); });

    Task<void> done = queue.Process(config);
    EXPECT_EQ(config.applied, (std::vector<std::string>{"S1 begins"}));
    // A step added while processing runs joins the same run.
    queue.Add([](Config& c) { c.applied.push_back("S3"); });
    // Process has returned while S1 is still suspended, so neither S2 nor S3 may have run.
    EXPECT_FALSE(done.IsCompleted());

    // Opening the gate resumes the run within this call: the next line finds the task finished
    // without a frame being stepped.
    gate.SetResult();
    EXPECT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_EQ(config.applied, (std::vector<std::string>{"S1 begins", "S1 ends", "S2", "S3"}));
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(ConfigurationQueueTest, AFailingStepEndsTheRunAndLeavesTheRestQueued)
{
    queue.Add([](Config& c) { c.applied.push_back("S1"); });
    // Being a coroutine, this step stores its exception in its task instead of throwing it out of
    // the call.
    queue.Add([](Config&) -> Task<void> {
        co_await Task<void>::CompletedTask();
        throw std::runtime_error("S2 failed");
    });
    queue.Add([](Config& c) { c.applied.push_back("S3"); });

    Task<void> first = queue.Process(config);
    ASSERT_TRUE(first.IsFaulted());
    EXPECT_THROW(first.Result(), std::runtime_error);
    EXPECT_EQ(config.applied, (std::vector<std::string>{"S1"}));
    // S1 and the failed S2 have both left the queue, so of three steps just S3 remains and S2 is
    // not tried again.
    EXPECT_EQ(queue.Count(), 1u);

    Task<void> second = queue.Process(config);
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(config.applied, (std::vector<std::string>{"S1", "S3"})) << "each step runs once";
}
