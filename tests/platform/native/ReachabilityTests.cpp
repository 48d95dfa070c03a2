// Network reachability over the native library: the one registration, the first status,
// reports handed to the main thread, and the editor poller.
#include "engine/core/Application.h"
#include "platform/native/Reachability.h"
#include "tests/platform/native/NativeFixture.h"

using namespace ZunKit;
using Engine::Sdk::JavaProxyPtr;

// Drives the reachability handler from a simulated Java side, and the editor poller from the
// engine's own reading, and checks which status changes reach a subscriber. Report sends a number
// from the native side and steps the runtime, so the callback added by Listen can write the status
// into events beside whether it ran on the main thread. With no scripted answer the first status
// is WiFi, number 2, which decides what counts as a change in the tests that follow. The editor
// test needs no Java side and sets the engine's reading directly.
class ReachabilityTest : public BrimTest::NativeTest {
protected:
    // Reports each status from the native thread and lets the main thread take them in.
    void Report(std::initializer_list<std::int32_t> statuses)
    {
        // Each status is settled and stepped before the next one is sent, so the events come from
        // separate reports in the order given.
        for (auto s : statuses) {
            sim->ReportNetworkStatus(s);
            Settle();
            Engine::Runtime::Step();
        }
    }
    std::vector<std::pair<NetworkStatus, bool>> events;
    Engine::SignalToken Listen(const std::shared_ptr<ReachabilityHandler>& handler)
    {
        // The thread is asked for inside the callback, so the flag tells where the event was
        // raised and not where Listen was called.
        return handler->AddNetworkReachabilityStatusChanged(
            [this](NetworkStatus s) { events.emplace_back(s, Engine::MainThread::IsMainThread()); });
    }
};

TEST_F(ReachabilityTest, TheFirstAccessRegistersOnceAndReadsTheFirstStatus)
{
    // Must be scripted before the first Instance call, which reads the status. 1 differs from the
    // default of 2, so the next expectation proves that the answer was used.
    sim->SetAnswer("ZuNetworkReachabilityNetworkStatus", std::int32_t{1});
    auto handler = ReachabilityHandler::Instance();
    EXPECT_EQ(handler->NetworkStatus(), NetworkStatus::ReachableViaWwan);
    EXPECT_EQ(ReachabilityHandler::Instance(), handler);

    // Two Instance calls and one status read leave two Java calls, the registration first and then
    // the read, so the second access asks Java nothing.
    const auto calls = sim->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].className, "com.zunkit.ZuNetworkReachability.ZuNetworkReachability");
    EXPECT_EQ(calls[0].method, "ZuNetworkReachabilityInit");
    ASSERT_TRUE(std::holds_alternative<JavaProxyPtr>(calls[0].args.at(0)));
    EXPECT_EQ(std::get<JavaProxyPtr>(calls[0].args[0])->InterfaceName(), "com.zunkit.ZuActivity.IZunKitCallback");
    EXPECT_EQ(calls[1].method, "ZuNetworkReachabilityNetworkStatus");
}

TEST_F(ReachabilityTest, OnlyChangesRaiseTheEventOnTheMainThread)
{
    auto handler = ReachabilityHandler::Instance();
    Listen(handler);
    // From the first status 2, the first 1 is a change, the second 1 is not, and 2 is a change
    // again: three reports, two events.
    Report({1, 1, 2});
    EXPECT_EQ(events, (std::vector<std::pair<NetworkStatus, bool>>{{NetworkStatus::ReachableViaWwan, true},
                                                                  {NetworkStatus::ReachableViaWiFi, true}}));
}

TEST_F(ReachabilityTest, AReportEqualToTheFirstStatusRaisesNothing)
{
    auto handler = ReachabilityHandler::Instance();
    Listen(handler);
    Report({2});
    EXPECT_TRUE(events.empty());
}

TEST_F(ReachabilityTest, ARemovedHandlerIsNotCalled)
{
    auto handler = ReachabilityHandler::Instance();
    int removedCalls = 0;
    auto token = handler->AddNetworkReachabilityStatusChanged([&](NetworkStatus) { ++removedCalls; });
    // This listener is the control: its one event shows that the report was delivered, so a count
    // of zero for the other means the removal worked.
    Listen(handler);
    EXPECT_TRUE(handler->RemoveNetworkReachabilityStatusChanged(token));
    Report({0});
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ReachabilityTest, ANumberOutsideTheTableIsStoredAndCountsAsReachable)
{
    auto handler = ReachabilityHandler::Instance();
    Listen(handler);
    // 7 has no name in the enum but is still a change from 2, so it is stored as it came and
    // raises one event.
    Report({7});
    EXPECT_EQ(static_cast<int>(handler->NetworkStatus()), 7);
    EXPECT_NE(handler->NetworkStatus(), NetworkStatus::NotReachable);
    ASSERT_EQ(events.size(), 1u);
}

TEST_F(ReachabilityTest, AFailedFirstAccessStoresNothingAndTheNextTriesAgain)
{
    // With no bridge the first access throws. It must leave no half-made instance behind, or the
    // second access would return that one instead of registering.
    Engine::Sdk::JavaBridge::Install(nullptr);
    EXPECT_THROW(ReachabilityHandler::Instance(), Engine::Sdk::JavaException);
    Engine::Sdk::JavaBridge::Install(sim);
    auto handler = ReachabilityHandler::Instance();
    EXPECT_EQ(handler->NetworkStatus(), NetworkStatus::ReachableViaWiFi);
    // The simulated side was not installed during the failed attempt, so this one registration
    // comes from the retry.
    EXPECT_EQ(sim->CallsTo("ZuNetworkReachabilityInit").size(), 1u);
}

class ReachabilityEditorTest : public BrimTest::EngineTest {};

TEST_F(ReachabilityEditorTest, PollsTheEngineReadingOnceASecondAndPassesChangesOn)
{
    // Set before the editor object is built, so WiFi is its starting status and there is no change
    // to pass on yet.
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    std::vector<NetworkStatus> set;
    ReachabilityEditor editor([&](NetworkStatus s) { set.push_back(s); });
    EXPECT_EQ(editor.GetNetworkStatus(), NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(editor.Handler().ApplicationNetworkReachability(), Engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // This run ends before the one-second reading is due, and the 40 that follow carry past it.
    Engine::Runtime::Run(30);
    EXPECT_TRUE(set.empty()) << "read again only after a second";
    Engine::Runtime::Run(40);
    EXPECT_EQ(set, std::vector<NetworkStatus>{NetworkStatus::ReachableViaWwan});

    editor.Handler().StopChecking();
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    // Longer than the 70 in which the earlier change came through, so an unchanged count shows the
    // polling has stopped and not that the wait was short.
    Engine::Runtime::Run(120);
    EXPECT_EQ(set.size(), 1u);
}
