/*
 * Checks who receives a published event, in which order and for how long. Handlers write their
 * name into a list owned by the fixture and return a finished task, so the list can be compared as
 * soon as the publishing call returns. Subscriptions are removed by token, by subscriber or by
 * disposing the scope they were made through. Most tests use a fresh bus; the last one goes
 * through the static dispatcher and has to clean up after itself.
 */
#include "framework/events/EventAggregator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvel::Ioc;
using Engine::Task;

namespace AggTest {

struct BaseEvent : IEvent {
    int value = 0;
};
struct DerivedEvent : BaseEvent {};
struct OtherEvent : IEvent {};

// A subscriber object has no link to the fixture and records its call through this pointer. It is
// set only between SetUp and TearDown, so such a subscriber must not be called outside a running
// test.
std::vector<std::string>* g_calls = nullptr;

// A handler in object form, which can be added either as a plain object or through its typed
// interface.
struct BaseSubscriber : Engine::Object, IEventSubscriber<BaseEvent> {
    std::string name = "base";
    Task<void> OnHandleEventAsync(const BaseEvent&) override
    {
        g_calls->push_back(name);
        return Task<void>::CompletedTask();
    }
};

} // namespace AggTest

using namespace AggTest;

BRIM_TYPE(BaseEvent, "AggTest", .Implements<IEvent>())
BRIM_TYPE(DerivedEvent, "AggTest", .Base<BaseEvent>())
BRIM_TYPE(OtherEvent, "AggTest")
BRIM_TYPE(BaseSubscriber, "AggTest")

namespace {

class Aggregator : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    std::shared_ptr<EventAggregator> bus = std::make_shared<EventAggregator>();

    // Each call makes a new function object, so a test that adds or removes the same subscriber
    // again must keep the returned one. The name is copied, but the fixture is captured by pointer
    // and must outlive the function.
    EventFunction<BaseEvent> Recorder(std::string name)
    {
        return MakeEventFunction<BaseEvent>([this, name](const BaseEvent&) {
            calls.push_back(name);
            return Task<void>::CompletedTask();
        });
    }
};

} // namespace

TEST_F(Aggregator, NothingToCallGivesACompletedTask)
{
    EXPECT_TRUE(bus->PublishEventAsync(std::shared_ptr<BaseEvent>()).IsCompleted()) << "an empty event";
    // Not having a subscriber is no error: the publisher still gets a task it can wait on.
    EXPECT_TRUE(bus->PublishEventAsync(OtherEvent{}).IsCompleted()) << "no subscriber";
}

TEST_F(Aggregator, AnEqualSubscriberKeepsOneEntryAndEitherTokenRemovesIt)
{
    auto s = std::make_shared<BaseSubscriber>();
    auto t1 = bus->AddSubscriber<BaseEvent>(std::shared_ptr<IEventSubscriber<BaseEvent>>(s));
    // The same object is added twice and the count stays at 1. The two tokens stand for that one
    // entry, so once t2 has removed it, t1 finds nothing and gives false.
    auto t2 = bus->AddSubscriber<BaseEvent>(std::shared_ptr<IEventSubscriber<BaseEvent>>(s));
    EXPECT_EQ(bus->SubscribersCount(), 1);
    EXPECT_TRUE(bus->RemoveSubscriber(t2));
    EXPECT_FALSE(bus->RemoveSubscriber(t1));
    EXPECT_EQ(bus->SubscribersCount(), 0);
    EXPECT_EQ(bus->AddSubscriber<BaseEvent>(std::shared_ptr<IEventSubscriber<BaseEvent>>()), nullptr) << "none is refused";
}

TEST_F(Aggregator, AnObjectSubscriberTakesDerivedEventsButATypedOneDoesNot)
{
    auto complex = std::make_shared<BaseSubscriber>();
    complex->name = "complex";
    auto typed = std::make_shared<BaseSubscriber>();
    typed->name = "typed";
    // The cast to Object chooses the untyped form of AddSubscriber; the next line uses the typed
    // one. That is the only difference between the two subscribers.
    bus->AddSubscriber(std::static_pointer_cast<Engine::Object>(complex));
    bus->AddSubscriber<BaseEvent>(std::shared_ptr<IEventSubscriber<BaseEvent>>(typed));
    // The typed subscriber is registered for exactly BaseEvent and is passed over; the object
    // subscriber takes the derived event through its BaseEvent handler.
    bus->PublishEventAsync(DerivedEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"complex"}));
    calls.clear();
    bus->PublishEventAsync(BaseEvent{});
    EXPECT_EQ(calls.size(), 2u);
    // The event type is the one the publisher names, not the object's.
    calls.clear();
    DerivedEvent asDerived;
    // The cast makes BaseEvent the type named in the call, so both subscribers are reached
    // although the object is a DerivedEvent.
    bus->PublishEventAsync(static_cast<const BaseEvent&>(asDerived));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Aggregator, ASubscriberAddedDuringAPublicationWaitsForTheNextOne)
{
    auto late = Recorder("late");
    bus->AddSubscriber<BaseEvent>(MakeEventFunction<BaseEvent>([&](const BaseEvent&) {
        calls.push_back("first");
        // Runs in the middle of a delivery, and the running publication does not pick up the new
        // entry. In the second publication it runs again, but the equal subscriber keeps its one
        // entry, so "late" is recorded once.
        bus->AddSubscriber<BaseEvent>(late);
        return Task<void>::CompletedTask();
    }));
    bus->PublishEventAsync(BaseEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    bus->PublishEventAsync(BaseEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(Aggregator, ASynchronousThrowStopsTheDeliveryAndReachesThePublisher)
{
    bus->AddSubscriber<BaseEvent>(MakeEventFunction<BaseEvent>([&](const BaseEvent&) -> Task<void> {
        calls.push_back("thrower");
        // Thrown before any task exists, so it leaves through the publishing call itself and not
        // through a returned task. The second subscriber is never reached.
        throw std::runtime_error("handler failed");
    }));
    bus->AddSubscriber<BaseEvent>(Recorder("after"));
    EXPECT_THROW(bus->PublishEventAsync(BaseEvent{}), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"thrower"}));
    // The lock was released: the bus still works.
    bus->AddSubscriber<OtherEvent>(MakeEventFunction<OtherEvent>([&](const OtherEvent&) {
        calls.push_back("other");
        return Task<void>::CompletedTask();
    }));
    bus->PublishEventAsync(OtherEvent{});
    EXPECT_EQ(calls.back(), "other");
}

TEST_F(Aggregator, DisposingAScopeRemovesOnlyItsSubscriptions)
{
    bus->AddSubscriber<BaseEvent>(Recorder("direct"));
    auto scope = bus->CreateScope();
    auto viaScope = Recorder("scoped");
    // Adding through the scope also adds to the bus, while the scope remembers the token for its
    // disposal.
    scope->AddSubscriber<BaseEvent>(viaScope);
    scope->AddSubscriber<BaseEvent>(Recorder("scoped2"));
    EXPECT_EQ(scope->SubscribersCount(), 2);
    // Removing through the scope takes the entry out of both, which leaves "scoped2" as the one
    // that Dispose has to remove.
    EXPECT_TRUE(scope->RemoveSubscriber<BaseEvent>(viaScope));
    EXPECT_EQ(scope->SubscribersCount(), 1);
    scope->Dispose();
    bus->PublishEventAsync(BaseEvent{});
    // Neither scoped name appears: one was removed by hand, the other by the disposal.
    EXPECT_EQ(calls, (std::vector<std::string>{"direct"}));
    EXPECT_EQ(bus->SubscribersCount(), 1);
    scope->Dispose(); // empty: nothing
}

TEST_F(Aggregator, AScopeHoldsTheSameSubscriberOnce)
{
    auto scope = bus->CreateScope();
    auto twice = Recorder("twice");
    auto first = scope->AddSubscriber<BaseEvent>(twice);
    auto second = scope->AddSubscriber<BaseEvent>(twice);
    EXPECT_EQ(scope->SubscribersCount(), 1) << "a set of tokens, like the aggregator's set";
    EXPECT_EQ(bus->SubscribersCount(), 1);
    EXPECT_TRUE(scope->RemoveSubscriber(second)) << "either token removes the one entry";
    EXPECT_EQ(scope->SubscribersCount(), 0);
    EXPECT_FALSE(scope->RemoveSubscriber(first));
    // After the removal the same subscriber can be added again. Two adds and one Dispose must
    // leave the bus at 0, so no second entry may be left behind.
    scope->AddSubscriber<BaseEvent>(twice);
    scope->AddSubscriber<BaseEvent>(twice);
    scope->Dispose();
    EXPECT_EQ(scope->SubscribersCount(), 0);
    EXPECT_EQ(bus->SubscribersCount(), 0);
}

TEST_F(Aggregator, TheDispatcherWrapsAnActionAnewEachTime)
{
    int runs = 0;
    std::function<void(const OtherEvent&)> action = [&](const OtherEvent&) { ++runs; };
    auto t1 = EventDispatcher::Subscribe<OtherEvent>(action);
    // The same action is subscribed twice, but each call wraps it in a new subscriber. The two are
    // not equal, so one dispatch runs the action twice, unlike an equal subscriber on the bus.
    auto t2 = EventDispatcher::Subscribe<OtherEvent>(action);
    EventDispatcher::Dispatch(OtherEvent{});
    EXPECT_EQ(runs, 2);
    // The dispatcher is static and the action refers to a local counter, so both subscriptions
    // must be gone before the test ends.
    EventDispatcher::Unsubscribe(t1);
    EventDispatcher::Unsubscribe(t2);
    EventDispatcher::Dispatch(OtherEvent{});
    EXPECT_EQ(runs, 2);
}
