// The background switch built on the activity's visibility reports.
#include "platform/native/ZuActivity.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "tests/platform/native/NativeFixture.h"

using namespace ZunKit;

// Checks that visibility reports from the activity reach the subscribers in the order they
// subscribed. Subscribe adds a callback that writes its name and the new state into seen, with a
// mark when it runs off the main thread, so comparing the lines also checks the thread. The first
// subscription hooks the activity, later ones share that hook, and it stays when a subscriber is
// removed.
class StateRegisterTest : public BrimTest::NativeTest {
protected:
    std::vector<std::string> seen;
    void Subscribe(const std::string& name)
    {
        // The name is captured by value, because the callback runs long after Subscribe has
        // returned.
        ZuApplicationStateRegister::AddOnApplicationEnteredBackground([this, name](bool background) {
            seen.push_back(name + (background ? " background" : " front") + (Engine::MainThread::IsMainThread() ? "" : " OFF MAIN"));
        });
    }
};

TEST_F(StateRegisterTest, TwoSubscriptionsHookTheActivityOnceAndBothHearEverySwitchInOrder)
{
    EXPECT_FALSE(ZuApplicationStateRegister::IsInitialized());
    Subscribe("notifications");
    Subscribe("manager");
    EXPECT_TRUE(ZuApplicationStateRegister::IsInitialized());
    EXPECT_EQ(sim->CallsTo("ZuActivitySetCallbackChangeVisibleState").size(), 1u);
    EXPECT_EQ(ZuActivity::OnChangeVisibleStateCount(), 1u);

    sim->ReportVisibility(false);
    // No Step follows, so the switch to the background must arrive without waiting for a frame,
    // unlike the return.
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"notifications background", "manager background"}));

    seen.clear();
    sim->ReportVisibility(true);
    Settle();
    EXPECT_TRUE(seen.empty()) << "the return waits for the next frame";
    Engine::Runtime::Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"notifications front", "manager front"}));
}

TEST_F(StateRegisterTest, RemovingASubscriberKeepsTheHook)
{
    auto token = ZuApplicationStateRegister::AddOnApplicationEnteredBackground([this](bool) { seen.push_back("gone"); });
    Subscribe("stays");
    EXPECT_TRUE(ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(token));
    // The token is used up by the first removal, so a second one finds nothing and says so.
    EXPECT_FALSE(ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(token));
    EXPECT_EQ(ZuActivity::OnChangeVisibleStateCount(), 1u);
    sim->ReportVisibility(false);
    Settle();
    EXPECT_EQ(seen, std::vector<std::string>{"stays background"});
}
