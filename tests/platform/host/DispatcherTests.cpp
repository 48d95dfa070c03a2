// The lifecycle dispatcher: walk order, duplicates, changes asked for during a walk,
// and what a failing handler does to a walk.
#include "platform/host/AppLifecycleDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvel;

namespace {

// Writes its name to the journal on every call; `onCall` runs inside the call.
class Handler final : public IAppLifecycleHandler {
public:
    // The journal is held by reference, so it must outlive each call made to the handler.
    Handler(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void OnAppLaunch() override { Call(); }
    void OnAppResume() override { Call(); }
    void OnAppPause() override { Call(); }
    void OnAppQuit() override { Call(); }

    std::function<void()> onCall;

private:
    void Call()
    {
        // The name is written before `onCall` runs, so a handler that throws still shows up in the
        // journal.
        journal_.push_back(name_);
        if (onCall) onCall();
    }
    std::vector<std::string>& journal_;
    std::string name_;
};

// The four callbacks of Handler write the same entry, so the choice of launch or pause here does
// not matter, only the order of the names.
void Walk(AppLifecycleDispatcher& d) { d.EnumerateForward([](IAppLifecycleHandler& h) { h.OnAppLaunch(); }); }
void WalkBack(AppLifecycleDispatcher& d) { d.EnumerateBackward([](IAppLifecycleHandler& h) { h.OnAppPause(); }); }

class DispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<Handler> Make(const std::string& name) { return std::make_shared<Handler>(journal, name); }
    // Empties the journal as it returns it, so each expectation covers just the walks since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    AppLifecycleDispatcher dispatcher;
    std::vector<std::string> journal;
};

} // namespace

TEST_F(DispatcherTest, WalksHighestLayerFirstThenLowestOrderAndBackwardInReverse)
{
    // Registered out of walk order, so that a dispatcher which merely kept the order of
    // registration would fail.
    Add(dispatcher, Make("App5"), AppHostLayer::Application, 5);
    Add(dispatcher, Make("Internal0"), AppHostLayer::Internal, 0);
    Add(dispatcher, Make("App-1"), AppHostLayer::Application, -1);
    // The layer is compared before the order: even -1000 does not bring this handler ahead of
    // Internal0, because order counts only within one layer.
    Add(dispatcher, Make("PostInternal-1000"), AppHostLayer::PostInternal, -1000);

    Walk(dispatcher);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Internal0", "PostInternal-1000", "App-1", "App5"}));
    WalkBack(dispatcher);
    EXPECT_EQ(Take(), (std::vector<std::string>{"App5", "App-1", "PostInternal-1000", "Internal0"}));
}

TEST_F(DispatcherTest, KeepsOneDescriptorPerHandlerObject)
{
    auto handler = Make("H");
    auto first = Add(dispatcher, handler, AppHostLayer::Application, 0);
    // Same handler object with another layer and order: the duplicate is recognised by the
    // handler, and the first registration wins.
    auto second = Add(dispatcher, handler, AppHostLayer::Internal, -5);

    EXPECT_NE(first, second) << "the shortcut returns the descriptor it made, even when ignored";
    EXPECT_EQ(dispatcher.Count(), 1);
    EXPECT_TRUE(dispatcher.Contains(first));
    EXPECT_FALSE(dispatcher.Contains(second));
    AppLifecycleHandlerDescriptorPtr found;
    ASSERT_TRUE(dispatcher.TryGetDescriptor(handler, found));
    EXPECT_EQ(found, first);

    dispatcher.Remove(handler);
    EXPECT_EQ(dispatcher.Count(), 0);
    EXPECT_FALSE(dispatcher.TryGetDescriptor(handler, found));
    // `found` still held the first descriptor before this lookup, so a failed lookup must reset it
    // to null.
    EXPECT_EQ(found, nullptr);
    EXPECT_THROW(dispatcher.Add(nullptr), std::invalid_argument);
}

TEST_F(DispatcherTest, ChangesAskedForDuringAWalkWaitForItsEnd)
{
    auto first = Make("First");
    auto later = Make("Later");
    auto added = Make("Added");
    Add(dispatcher, first, AppHostLayer::Internal, 0);
    auto laterDescriptor = Add(dispatcher, later, AppHostLayer::Application, 0);
    // Made by hand so that the callback can add this very descriptor. With layer Internal and
    // order -1 it sorts ahead of First, which the second walk shows.
    auto addedDescriptor = std::make_shared<AppLifecycleHandlerDescriptor>(added, AppHostLayer::Internal, -1);

    // Both start with values the test does not expect, so it fails if the callback never runs.
    bool seenDuringWalk = true;
    int countDuringWalk = -1;
    first->onCall = [&] {
        dispatcher.Add(addedDescriptor);
        dispatcher.Remove(laterDescriptor);
        seenDuringWalk = dispatcher.Contains(added);
        // Both changes are still pending here, so the count is the old one: First and Later, 2.
        countDuringWalk = dispatcher.Count();
    };
    Walk(dispatcher);
    EXPECT_EQ(Take(), (std::vector<std::string>{"First", "Later"})) << "the removed one still runs, the added one not yet";
    EXPECT_FALSE(seenDuringWalk);
    EXPECT_EQ(countDuringWalk, 2);

    // Without this the second walk would ask for the same addition and removal again.
    first->onCall = nullptr;
    Walk(dispatcher);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Added", "First"})) << "the addition is sorted in for the next walk";
}

TEST_F(DispatcherTest, ARemovalThenAnAdditionOfOneDescriptorInOneWalkLeavesItRegistered)
{
    auto handler = Make("H");
    auto descriptor = Add(dispatcher, handler);
    handler->onCall = [&] {
        // The order of the two requests matters. If additions were applied first, this one would
        // be ignored as a duplicate and the removal would then leave the dispatcher empty.
        dispatcher.Remove(descriptor);
        dispatcher.Add(descriptor);
    };
    Walk(dispatcher);
    EXPECT_TRUE(dispatcher.Contains(descriptor));
    EXPECT_EQ(dispatcher.Count(), 1);
}

TEST_F(DispatcherTest, TheSafeBackwardWalkGoesOnPastAFailingHandler)
{
    auto a = Make("A");
    auto b = Make("B");
    auto c = Make("C");
    b->onCall = [] { throw std::runtime_error("middle failed"); };
    Add(dispatcher, a, 1);
    Add(dispatcher, b, 2);
    Add(dispatcher, c, 3);

    std::vector<std::exception_ptr> errors;
    // Failures are collected in `errors` instead of being thrown, so the walk reaches A, the last
    // handler, and clears its progress mark.
    dispatcher.EnumerateBackwardSafely([](IAppLifecycleHandler& h) { h.OnAppQuit(); }, errors);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C", "B", "A"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(errors[0]), std::runtime_error);
    EXPECT_FALSE(dispatcher.IsInProgress());
}

// A plain walk that a handler's exception leaves applies nothing and stays marked:
// changes keep waiting until a walk completes.
TEST_F(DispatcherTest, APlainWalkLeftByAnExceptionKeepsItsMarkAndPendingChanges)
{
    auto failing = Make("Failing");
    auto after = Make("After");
    Add(dispatcher, failing, AppHostLayer::Internal, 0);
    Add(dispatcher, after, AppHostLayer::Application, 0);
    auto waiting = Make("Waiting");
    // Leaves an addition pending and then breaks the walk, so the walk never gets to the point
    // where pending changes are applied.
    failing->onCall = [&] {
        Add(dispatcher, waiting);
        throw std::runtime_error("launch failed");
    };

    EXPECT_THROW(Walk(dispatcher), std::runtime_error);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Failing"})) << "the handlers after it are not called";
    EXPECT_TRUE(dispatcher.IsInProgress());
    // This call comes from outside any handler, yet the mark left behind makes it wait too, so the
    // count stays at 2.
    Add(dispatcher, Make("AlsoWaiting"), AppHostLayer::PreApplication, 0);
    EXPECT_EQ(dispatcher.Count(), 2);

    failing->onCall = nullptr;
    // A new walk may start while the old mark is set. It calls the two registered handlers, and at
    // its end both waiting additions are applied: 2 + 2 = 4.
    Walk(dispatcher);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Failing", "After"}));
    EXPECT_FALSE(dispatcher.IsInProgress());
    EXPECT_EQ(dispatcher.Count(), 4);
    EXPECT_TRUE(dispatcher.Contains(waiting));
}
