// The delivery contract of the game event bus, for both kinds of events (streams and
// listener lists), and the family rules that differ from plain pass-through.
#include "game/services/events/EventsService.h"
#include "game/services/events/HitRecords.h"

#include "engine/rx/Disposables.h"
#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Brimrock::Services::Events;
using ::testing::ElementsAre;

// One subscription of either kind, ended by Unsubscribe.
struct Subscription {
    // Empty in a default-made Subscription, which is how the tests declare one that a handler
    // captures before it is assigned. It is not cleared after use, so a second Unsubscribe runs
    // the same removal again.
    std::function<void()> unsubscribe;
    void Unsubscribe() const
    {
        if (unsubscribe) unsubscribe();
    }
};

// The same operations over one event of each kind.
struct EventKind {
    // A kind holds no bus: both callables receive it as an argument. One value made when the suite
    // is registered can therefore serve every test, each with a bus of its own.
    std::string name;
    std::function<Subscription(EventsService&, std::function<void()>)> subscribe;
    std::function<void(EventsService&)> publish;
};

// GoogleTest prints a parameter with this operator when a test fails; without it the output would
// be the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const EventKind& kind) { return os << kind.name; }

EventKind StreamKind()
{
    return {"RoomChanged stream",
            [](EventsService& bus, std::function<void()> handler) {
                // The handler drops the event's argument, so the tests can compare kinds whose
                // events carry different data. The handle moves into the unsubscribe closure,
                // which ends the subscription by an explicit Dispose.
                auto handle = bus.LevelEvents().RoomChanged()->Subscribe([handler](auto*) { handler(); });
                return Subscription{[handle] { handle->Dispose(); }};
            },
            [](EventsService& bus) { bus.LevelEvents().ChangeRoom(nullptr); }};
}

EventKind ListenerKind()
{
    return {"OnArcEntered listener list",
            [](EventsService& bus, std::function<void()> handler) {
                auto& list = bus.LevelEvents().OnArcEntered();
                // Adding without an identity makes the list choose one and return it; that id is
                // the one way to remove this listener again. The closure below refers to the list
                // inside the bus, so it must not run after the bus is gone.
                const ListenerId id = list.Add([handler] { handler(); });
                return Subscription{[&list, id] { list.Remove(id); }};
            },
            [](EventsService& bus) { bus.LevelEvents().ArcEntered(); }};
}

// The target of the hits of the keyed kind.
struct HitTarget final : Engine::Object, Brimrock::Character::ICharacterManager {};

EventKind KeyedKind()
{
    // Static because the lambdas below use it without capturing it and run long after this
    // function has returned. Every receiver is keyed to this one target, so the keyed path must
    // keep the same contract as a plain stream.
    static HitTarget target;
    return {"CharacterDamaged stream, receivers of one target",
            [](EventsService& bus, std::function<void()> handler) {
                auto handle = bus.CharacterEvents().SubscribeCharacterDamagedOf(
                    &target, [handler](const CharacterDamagedInfoPtr&) { handler(); });
                return Subscription{[handle] { handle->Dispose(); }};
            },
            [](EventsService& bus) {
                // Built anew for each publish, with the shared target as second argument: that is
                // the value by which the receivers are chosen. A hit on another target would reach
                // none of them.
                bus.CharacterEvents().DamageCharacter(std::make_shared<CharacterDamagedInfo>(
                    nullptr, &target, 1, false, Engine::Vector3::zero, nullptr, nullptr, DamageType::None, false));
            }};
}

EventKind KeyedDeathKind()
{
    // A target separate from the one for hits, although both kinds could share one: the receivers
    // are stored in the bus, not in the character.
    static HitTarget target;
    return {"CharacterDied stream, receivers of one character",
            [](EventsService& bus, std::function<void()> handler) {
                auto handle = bus.CharacterEvents().SubscribeCharacterDiedOf(
                    &target, [handler](Brimrock::Character::ICharacterManager*) { handler(); });
                return Subscription{[handle] { handle->Dispose(); }};
            },
            [](EventsService& bus) { bus.CharacterEvents().DieCharacter(&target); }};
}

// Listeners added for one sender, keyed by its character face while the family is
// invoked with its object face.
EventKind KeyedListenerKind()
{
    static HitTarget mover;
    return {"OnMovementStateChanged listener list, listeners of one sender",
            [](EventsService& bus, std::function<void()> handler) {
                auto& list = bus.CharacterEvents().OnMovementStateChanged();
                // HitTarget has two bases, so its character face and its object face lie at
                // different addresses. ListenerKey brings both to one key; with the raw pointer, a
                // listener added under one face would not be found when the event is raised with
                // the other.
                const void* key = ListenerKey(static_cast<Brimrock::Character::ICharacterManager*>(&mover));
                // Every subscription needs an identity of its own. Removal takes the last addition
                // under an id, so if "a" and "b" shared one, ending "a" would remove "b". The
                // counter is advanced atomically and gives each call a new number.
                const ListenerId id = ListenerId::Of(nullptr, detail::nextFreshListenerKey.fetch_add(1));
                list.AddFor(key, id, [handler](Engine::Object*, bool) { handler(); });
                return Subscription{[&list, key, id] { list.RemoveFor(key, id); }};
            },
            [](EventsService& bus) { bus.CharacterEvents().ChangeMovementState(&mover, true); }};
}

// The other way round: listeners keyed by the object face, invoked with the character one.
EventKind KeyedObstacleKind()
{
    static HitTarget enemy;
    return {"OnCollisionWithObstacle listener list, listeners of one character",
            [](EventsService& bus, std::function<void()> handler) {
                auto& list = bus.CharacterEvents().OnCollisionWithObstacle();
                // Keyed by the object face here, while the listener receives the character face,
                // so the conversion in ListenerKey is tested in both directions.
                const void* key = ListenerKey(static_cast<Engine::Object*>(&enemy));
                const ListenerId id = ListenerId::Of(nullptr, detail::nextFreshListenerKey.fetch_add(1));
                list.AddFor(key, id, [handler](Brimrock::Character::ICharacterManager*, bool) { handler(); });
                return Subscription{[&list, key, id] { list.RemoveFor(key, id); }};
            },
            [](EventsService& bus) { bus.CharacterEvents().CollideWithObstacle(&enemy, false); }};
}

// Plain and keyed listeners in turn: the contract holds across the two.
EventKind MixedListenerKind()
{
    static HitTarget mover;
    return {"OnStateFinished listener list, plain and keyed in turn",
            [](EventsService& bus, std::function<void()> handler) {
                // Shared by every test of this kind and not reset between them, so a test may
                // begin with either sort of listener: three receivers become plain, keyed, plain
                // or keyed, plain, keyed. The expected order must hold for both.
                static int turn = 0;
                auto& list = bus.CharacterEvents().OnStateFinished();
                const ListenerId id = ListenerId::Of(nullptr, detail::nextFreshListenerKey.fetch_add(1));
                // Each branch returns the removal that matches its addition. Remove does not find
                // a keyed listener, so mixing the two up would leave the receiver in the list.
                if (turn++ % 2 == 0) {
                    list.Add(id, [handler](Brimrock::Character::ICharacterManager*) { handler(); });
                    return Subscription{[&list, id] { list.Remove(id); }};
                }
                const void* key = ListenerKey(static_cast<Engine::Object*>(&mover));
                list.AddFor(key, id, [handler](Brimrock::Character::ICharacterManager*) { handler(); });
                return Subscription{[&list, key, id] { list.RemoveFor(key, id); }};
            },
            [](EventsService& bus) { bus.CharacterEvents().FinishState(&mover); }};
}

class DeliveryTest : public ::testing::TestWithParam<EventKind> {
protected:
    // Each test gets a new fixture and with it an empty bus, even though the targets inside the
    // kinds are static and live on.
    Subscription Subscribe(std::function<void()> handler) { return GetParam().subscribe(bus, std::move(handler)); }
    // The result may be ignored, as many tests do: dropping a Subscription does not end it. The
    // same must hold for the handle inside, whose destruction must not count as a Dispose.
    Subscription Record(const std::string& name)
    {
        return Subscribe([this, name] { log.push_back(name); });
    }
    void Publish() { GetParam().publish(bus); }

    EventsService bus;
    std::vector<std::string> log;
};

// The log is read right after Publish with no frame step between, so a bus that queued its events
// would leave it empty here.
TEST_P(DeliveryTest, ReceiversRunInSubscriptionOrderBeforePublishReturns)
{
    Record("a");
    Record("b");
    Record("c");
    Publish();
    EXPECT_THAT(log, ElementsAre("a", "b", "c"));
}

TEST_P(DeliveryTest, NothingIsStoredForLaterReceivers)
{
    Publish(); // no receiver: nothing happens
    Record("late");
    // A stream that replayed its last value to new receivers would already have logged "late" at
    // this point.
    EXPECT_TRUE(log.empty());
    Publish();
    EXPECT_THAT(log, ElementsAre("late"));
}

TEST_P(DeliveryTest, ReceiverAddedDuringDeliveryWaitsForTheNextOne)
{
    bool added = false;
    Subscribe([&] {
        log.push_back("first");
        // Without the flag every delivery would add one more receiver. With it, the first delivery
        // logs "first" alone, and the second logs "first" and then "added", which joins at the end
        // of the order.
        if (!added) {
            added = true;
            Record("added");
        }
    });
    Publish();
    EXPECT_THAT(log, ElementsAre("first"));
    Publish();
    EXPECT_THAT(log, ElementsAre("first", "first", "added"));
}

TEST_P(DeliveryTest, EndingOwnSubscriptionInsideHandlerStopsOnlyLaterDeliveries)
{
    Record("a");
    // Declared before it is assigned because the handler captures it by reference. This works
    // since the handler does not run until Publish, when the assignment is done.
    Subscription self;
    self = Subscribe([&] {
        log.push_back("self");
        // Removes the very callback that is running. Two things must survive this: the callback's
        // captures until it returns, and the place of "c", which would be skipped if the removal
        // shifted the entries being walked.
        self.Unsubscribe();
    });
    Record("c");
    Publish();
    EXPECT_THAT(log, ElementsAre("a", "self", "c"));
    Publish();
    EXPECT_THAT(log, ElementsAre("a", "self", "c", "a", "c"));
}

TEST_P(DeliveryTest, ReceiverRemovedByAnEarlierOneStillGetsTheDeliveryInProgress)
{
    // Still empty when the remover is subscribed, which has to come first so that it runs before
    // the receiver it ends. The delivery in progress covers those subscribed when it began, so
    // "later" is logged once more and then no longer.
    Subscription later;
    Subscribe([&] {
        log.push_back("remover");
        later.Unsubscribe();
    });
    later = Record("later");
    Publish();
    EXPECT_THAT(log, ElementsAre("remover", "later"));
    Publish();
    EXPECT_THAT(log, ElementsAre("remover", "later", "remover"));
}

TEST_P(DeliveryTest, NestedPublishRunsToItsEndFirst)
{
    int depth = 0;
    Subscribe([&] {
        log.push_back("outer-a" + std::to_string(depth));
        // Only the first call publishes again. The outer call logs "outer-a0" and raises depth to
        // 1; the nested delivery logs "outer-a1" and the first "b"; then the outer delivery goes
        // on to the second "b". Without the depth test this would recurse without end.
        if (depth++ == 0) Publish();
    });
    Subscribe([&] { log.push_back("b"); });
    Publish();
    EXPECT_THAT(log, ElementsAre("outer-a0", "outer-a1", "b", "b"));
}

TEST_P(DeliveryTest, ExceptionLeavesPublishAndSkipsLaterReceivers)
{
    Record("a");
    // The bus does not catch what a receiver throws: the publisher gets it, "a" has already run
    // and "c" is not reached. A receiver that must not cut off those after it has to handle its
    // own errors.
    Subscribe([] { throw std::runtime_error("receiver failed"); });
    Record("c");
    EXPECT_THROW(Publish(), std::runtime_error);
    EXPECT_THAT(log, ElementsAre("a"));
}

// Lists are refilled in place between deliveries: none may keep what was removed.
TEST_P(DeliveryTest, ReceiversComingAndGoingBetweenDeliveriesLeaveNoStaleEntry)
{
    // Additions and removals alternate, so free places appear before and between live entries. "c"
    // comes and goes without any delivery. The first publish logs "a", "b"; the second must find
    // exactly "d" and "e", in that order.
    Subscription a = Record("a");
    Subscription b = Record("b");
    Publish();
    a.Unsubscribe();
    Subscription c = Record("c");
    b.Unsubscribe();
    Record("d");
    c.Unsubscribe();
    Record("e");
    Publish();
    EXPECT_THAT(log, ElementsAre("a", "b", "d", "e"));
}

TEST_P(DeliveryTest, ChangesDuringADeliveryNeverTouchTheListItWalks)
{
    // Both are declared outside the handler so that it can end "b", which is subscribed after it,
    // and hold "c" while it comes and goes.
    Subscription b;
    Subscription c;
    bool changed = false;
    Subscribe([&] {
        log.push_back("changer");
        if (changed) return;
        changed = true;
        // All four changes happen while the list is being walked. "b" was there at the start and
        // still hears this delivery; "c" is gone before it could hear any; "d" waits, so the
        // second delivery logs "changer" and "d".
        b.Unsubscribe();
        c = Record("c");
        c.Unsubscribe();
        Record("d");
    });
    b = Record("b");
    Publish();
    EXPECT_THAT(log, ElementsAre("changer", "b"));
    Publish();
    EXPECT_THAT(log, ElementsAre("changer", "b", "changer", "d"));
}

TEST_P(DeliveryTest, ARemovedReceiverIsLetGoAtItsRemoval)
{
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    Record("a");
    Subscription gone = Subscribe([held] { ++*held; });
    // From here on the handler's own copy is the single owner, so the weak pointer tells whether
    // the bus still keeps the handler.
    held.reset();
    Publish();
    ASSERT_FALSE(watch.expired());
    gone.Unsubscribe();
    // Checked before the next publish, so a list that keeps removed handlers until it is next
    // rebuilt would fail. The Subscription is still in scope as well, which means the handle
    // inside it must not keep the handler alive either.
    EXPECT_TRUE(watch.expired()) << "what a removed receiver holds goes with it";
    Record("b");
    Publish();
    EXPECT_THAT(log, ElementsAre("a", "a", "b"));
}

std::string KindName(const ::testing::TestParamInfo<EventKind>& info)
{
    // Matched to the kinds by position: the order here must be that of the values in the suite
    // below, and a kind added there needs its name here, or the index runs past the array. The
    // kinds' own names cannot serve, since GoogleTest allows no spaces or commas in a test name.
    static const char* const names[] = {"Stream",         "ListenerList",   "KeyedStream",   "KeyedDeaths",
                                        "KeyedListeners", "KeyedObstacles", "MixedListeners"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DeliveryTest, ::testing::Values(StreamKind(), ListenerKind(), KeyedKind(), KeyedDeathKind(),
                                                                      KeyedListenerKind(), KeyedObstacleKind(),
                                                                      MixedListenerKind()),
                         KindName);

// ---------------------------------------------------------------- listener identity

TEST(ListenerListTest, SameIdentityAddedTwiceRunsTwiceAndRemovalTakesItsLastAddition)
{
    EventsService bus;
    auto& list = bus.LevelEvents().OnArcEntered();
    std::vector<std::string> log;
    int owner = 0;
    // The address serves as identity only; the integer behind it is never read. It must stay in
    // scope while the id is in use, so that nothing else can take the same address.
    const ListenerId id = ListenerId::Of(&owner);
    list.Add(id, [&] { log.push_back("x1"); });
    list.Add([&] { log.push_back("other"); });
    list.Add(id, [&] { log.push_back("x2"); });

    bus.LevelEvents().ArcEntered();
    EXPECT_THAT(log, ElementsAre("x1", "other", "x2"));

    log.clear();
    // Removal works from the back: "x2" goes, and "x1" keeps its place before "other".
    EXPECT_TRUE(list.Remove(id));
    bus.LevelEvents().ArcEntered();
    EXPECT_THAT(log, ElementsAre("x1", "other"));

    EXPECT_TRUE(list.Remove(id));
    EXPECT_FALSE(list.Remove(id)); // nothing left under that identity
    // The id added twice needed two removals; what is left is the listener that was added without
    // a given identity.
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ListenerListTest, EmptyCallbackAddsNothing)
{
    EventsService bus;
    auto& list = bus.LevelEvents().OnArcEntered();
    // The empty id tells the caller that nothing was added. Storing the null callback instead
    // would make the next delivery call an empty function.
    EXPECT_TRUE(list.Add(nullptr).IsEmpty());
    EXPECT_FALSE(list.HasListeners());
    EXPECT_NO_THROW(bus.LevelEvents().ArcEntered());
}

// A handler that holds more than a pointer (a weak reference to its owner, as a bound
// skill's does) is added for a key and taken away again, over and over, without the heap.
TEST(ListenerListTest, AHandlerHoldingAWeakReferenceComesAndGoesWithoutTheHeapOnceWarm)
{
    ListenerList<int> list;
    auto owner = std::make_shared<int>(0);
    const std::weak_ptr<int> weak = owner;
    int sender = 0;
    int heard = 0;
    const ListenerId id = ListenerId::Of(&list);
    // One full life of a keyed listener: add, one delivery, removal. Each round adds 1 to heard
    // and leaves the list without listeners, so the next round starts from the same state.
    const auto round = [&] {
        list.AddFor(&sender, id, [weak, &heard](int value) {
            if (!weak.expired()) heard += value;
        });
        list.InvokeFor(&sender, 1);
        EXPECT_TRUE(list.RemoveFor(&sender, id));
    };
    // The first rounds may allocate what the list then keeps for reuse, so they run before the
    // counter is read.
    round();
    round();
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) round();
    EXPECT_EQ(AllocationCount() - before, 0);
    // The two warming rounds and the hundred measured ones give 102, which shows that the measured
    // rounds really delivered.
    EXPECT_EQ(heard, 102);
    EXPECT_EQ(weak.use_count(), 1) << "a removed handler lets go of what it held";
}

// The listeners of a room's every sender leave at once (the room's characters all go) and
// others come for them: neither takes the heap once the senders' lists were made.
TEST(ListenerListTest, EverySendersListenersLeavingAtOnceAndComingBackTakeNoHeap)
{
    ListenerList<int> list;
    // The elements serve as 64 distinct addresses to key by; their values are not used. One id is
    // enough for all of them, because a keyed listener is found by its key and id together.
    int senders[64] = {};
    const ListenerId id = ListenerId::Of(&list);
    int heard = 0;
    const auto add = [&] {
        for (int& sender : senders) list.AddFor(&sender, id, [&heard](int value) { heard += value; });
    };
    const auto remove = [&] {
        for (int& sender : senders) EXPECT_TRUE(list.RemoveFor(&sender, id));
    };
    add();
    // Read after the first addition, so making the senders' lists is not counted, while emptying
    // them, filling them again, delivering and emptying once more all are. A list that freed a
    // sender's storage when its last listener left would have to allocate again and fail.
    const long before = AllocationCount();
    remove();
    add();
    for (int& sender : senders) list.InvokeFor(&sender, 1);
    remove();
    EXPECT_EQ(AllocationCount() - before, 0);
    // Each sender is invoked once with 1 and has one listener, hence 64; a listener left over from
    // the first round would make it more.
    EXPECT_EQ(heard, 64);
    EXPECT_EQ(list.Count(), 0u);
}

// ---------------------------------------------------------------- streams

// A receiver that ends another's subscription and subscribes a new one while a delivery
// walks the list (a hit that kills ends the subscriptions of the one it killed) takes no
// heap once warm; and a receiver ended inside a delivery lets go of what it holds as soon
// as that delivery ends.
TEST(EventStreamTest, ReceiversComingAndGoingInsideDeliveriesTakeNoHeapAndLetGoAtTheirEnd)
{
    EventStream<int> stream;
    int heard = 0;
    Engine::DisposablePtr passing;
    Engine::DisposablePtr changer = stream.Observable()->Subscribe([&](int) {
        // Null in the first delivery, when no passing receiver exists yet. In each later one it is
        // the receiver subscribed by the delivery before, ended here although the current delivery
        // has still to reach it.
        if (passing) passing->Dispose();
        passing = stream.Observable()->Subscribe([&heard](int value) { heard += value; });
    });
    // Three deliveries let the stream reach its working size before the count: one with the
    // changer alone, then two in which a passing receiver is both ended and replaced.
    for (int i = 0; i < 3; ++i) stream.Publish(1);
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) stream.Publish(1);
    EXPECT_EQ(AllocationCount() - before, 0);
    // The one ended in a delivery still gets that delivery.
    EXPECT_EQ(heard, 102);

    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    Engine::DisposablePtr holder = stream.Observable()->Subscribe([held](int) { ++*held; });
    held.reset();
    // Subscribed after the holder, so the holder has already run when it is ended. The delivery
    // still walks the old set of receivers at that moment, which may keep the handler alive until
    // the walk is over but no longer.
    Engine::DisposablePtr ender = stream.Observable()->Subscribe([&](int) { holder->Dispose(); });
    stream.Publish(1);
    // Checked as soon as Publish returns, with the holder's handle still in scope: neither the
    // stream nor the disposed handle may keep the captured pointer.
    EXPECT_TRUE(watch.expired());
    ender->Dispose();
    changer->Dispose();
    passing->Dispose();
    // The holder was ended inside the delivery and the other three here, so a receiver that was
    // ended while the list was being walked must be missing from the count too.
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST(EventStreamTest, ViewWorksWithOperatorsAndItsHandleEndsTheChain)
{
    EventsService bus;
    std::vector<int> seen;
    auto handle = bus.LevelEvents().OnRequestEnemyWave()->Where([](int w) { return w % 2 == 0; })->Subscribe(
        [&](int w) { seen.push_back(w); });
    for (int wave : {1, 2, 3, 4}) bus.LevelEvents().RequestEnemyWave(wave);
    // The handle belongs to the end of the chain, behind the filter, yet disposing it must end the
    // subscription at the source. The wave published next is even, so it would pass the filter:
    // its absence is due to the Dispose.
    handle->Dispose();
    bus.LevelEvents().RequestEnemyWave(6);
    EXPECT_THAT(seen, ElementsAre(2, 4));
}

TEST(EventStreamTest, SubscriptionHandleOutlivingTheBusIsHarmless)
{
    // Declared outside the block so that it outlives the bus. Owners are free to be destroyed
    // after the bus, so Dispose must cope with a stream that no longer exists.
    Engine::DisposablePtr handle;
    {
        EventsService bus;
        handle = bus.CharacterEvents().CharacterDied()->Subscribe([](auto*) {});
    }
    EXPECT_NO_THROW(handle->Dispose());
}

// ---------------------------------------------------------------- the bus

TEST(EventsServiceTest, EveryFamilyIsTheSameObjectForTheBusLife)
{
    EventsService bus;
    IEventsService& events = bus;
    // Read through the interface, as the game's code may do. The addresses are turned into const
    // void* so that families of different types fit into one list of calls.
    const std::vector<std::function<const void*()>> families = {
        [&] { return static_cast<const void*>(&events.LevelEvents()); },
        [&] { return static_cast<const void*>(&events.CharacterExperienceEvents()); },
        [&] { return static_cast<const void*>(&events.InputEvents()); },
        [&] { return static_cast<const void*>(&events.PlayerEvents()); },
        [&] { return static_cast<const void*>(&events.CharacterEvents()); },
        [&] { return static_cast<const void*>(&events.CharacterUltimateEvents()); },
        [&] { return static_cast<const void*>(&events.MessageEvents()); },
        [&] { return static_cast<const void*>(&events.ComboEvents()); },
        [&] { return static_cast<const void*>(&events.BulletsEvents()); },
        [&] { return static_cast<const void*>(&events.IndicatorEvents()); },
        [&] { return static_cast<const void*>(&events.AnalyticsEvent()); },
    };
    // Calls each accessor twice and compares the addresses. Code that keeps a reference to a
    // family, or a listener list within it, relies on this.
    for (std::size_t i = 0; i < families.size(); ++i) EXPECT_EQ(families[i](), families[i]()) << "family " << i;
}

TEST(EventsServiceTest, PublishingWithoutReceiversDoesNothing)
{
    EventsService bus;
    auto& level = bus.LevelEvents();
    auto& character = bus.CharacterEvents();
    // Many of the arguments are null, so this also shows that these publishers do not read what
    // they pass on when nobody listens.
    const std::vector<std::function<void()>> publishers = {
        [&] { level.PickUpLoot(nullptr); },
        [&] { level.FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, true)); },
        [&] { level.OnLastGatesEntered(); },
        [&] { level.ShowCardsPopup(Brimrock::Ui::CardPopupType::Heroes); },
        [&] { level.ArcEntered(); },
        [&] { bus.InputEvents().PointerUp(nullptr); },
        [&] { bus.InputEvents().ChangeDirectionJoystick({}); },
        [&] { bus.PlayerEvents().DeckChanged(); },
        [&] { bus.MessageEvents().AskForMessage(nullptr, "damage", "12", 1.0f); },
        [&] { bus.IndicatorEvents().Register(nullptr); },
        [&] { bus.AnalyticsEvent().SendCustomAnalyticsEvent(nullptr); },
        [&] { character.SpawnHero(nullptr); }, // the hero-spawned stream offers no subscription at all
        [&] { character.DamageCharacter(nullptr); },
        [&] { character.UpdateStats(nullptr, {}, {}); },
        [&] { character.AllEnemiesKilled(); },
        [&] { bus.CharacterUltimateEvents().UseUltimate(); },
        [&] { bus.ComboEvents().StopCombo(3); },
        [&] { bus.BulletsEvents().HandleBulletPierce(nullptr, BulletPierceTargetType::Environment, nullptr); },
    };
    for (std::size_t i = 0; i < publishers.size(); ++i) EXPECT_NO_THROW(publishers[i]()) << "publisher " << i;
}

// ---------------------------------------------------------------- family rules

TEST(MessageEventsTest, AskForMessageHandsThePositionInSecondPlace)
{
    EventsService bus;
    // The fields follow the order of the listener's parameters, with the position second, although
    // the publisher takes it as its last, optional argument.
    struct Call {
        Engine::Transform* root;
        std::optional<Engine::Vector3> position;
        std::string type, text;
        float duration;
    };
    std::vector<Call> calls;
    bus.MessageEvents().OnMessageRequired().Add(
        [&](Engine::Transform* root, std::optional<Engine::Vector3> position, const std::string& type,
            const std::string& text, float duration) { calls.push_back({root, position, type, text, duration}); });
    // A made-up address that is compared but never dereferenced, which spares the test a real
    // scene object. A bus that read from the root would crash here.
    auto* root = reinterpret_cast<Engine::Transform*>(0x10);

    bus.MessageEvents().AskForMessage(root, "damage", "-12", 1.5f);
    bus.MessageEvents().AskForMessage(root, "heal", "+3", 0.5f, Engine::Vector3(1, 2, 3));

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].root, root);
    // A call without a position must arrive as an empty optional and not as the zero vector, which
    // would be a valid place in the world.
    EXPECT_FALSE(calls[0].position.has_value());
    EXPECT_EQ(calls[0].type, "damage");
    EXPECT_EQ(calls[0].text, "-12");
    EXPECT_FLOAT_EQ(calls[0].duration, 1.5f);
    ASSERT_TRUE(calls[1].position.has_value());
    EXPECT_EQ(*calls[1].position, Engine::Vector3(1, 2, 3));
    EXPECT_EQ(calls[1].type, "heal");
}

// The two bases give each fake two faces at different addresses. Several tests below depend on
// that, because events pass a character under one face while listeners may be keyed or compared
// under the other.
struct FakeCharacter final : Engine::Object, Brimrock::Character::ICharacterManager {};

TEST(CharacterEventsTest, StatsReachEachListenerAsItsOwnCopy)
{
    EventsService bus;
    Brimrock::Character::Stats target{100, 10, 20, 0.1f, 1.0f, 3.0f};
    Brimrock::Character::Stats current = target;
    std::vector<int> seenHp;
    auto& list = bus.CharacterEvents().OnStatsUpdated();
    // The listener takes the stats by value, which is what makes the write below harmless to
    // others.
    list.Add([&](Engine::Object*, Brimrock::Character::Stats t, Brimrock::Character::Stats) {
        seenHp.push_back(t.hp);
        t.hp = 0; // changes this listener's copy only
    });
    list.Add([&](Engine::Object*, Brimrock::Character::Stats t, Brimrock::Character::Stats) { seenHp.push_back(t.hp); });

    bus.CharacterEvents().UpdateStats(nullptr, target, current);
    // The second listener runs after the first has set its copy to 0 and still sees 100; a shared
    // object would give 100 and then 0.
    EXPECT_THAT(seenHp, ElementsAre(100, 100));
    EXPECT_EQ(target.hp, 100);
}

// The bus keeps no record of who has died. Whoever must react once per character, with a reward
// for example, has to guard against a repeated death itself.
TEST(CharacterEventsTest, DeathPublishedTwiceIsDeliveredTwice)
{
    EventsService bus;
    FakeCharacter hero;
    std::vector<Brimrock::Character::ICharacterManager*> deaths;
    auto handle = bus.CharacterEvents().CharacterDied()->Subscribe([&](auto* c) { deaths.push_back(c); });
    bus.CharacterEvents().DieCharacter(&hero);
    bus.CharacterEvents().DieCharacter(&hero);
    EXPECT_THAT(deaths, ElementsAre(&hero, &hero));
}

TEST(CharacterEventsTest, AttackAnimationExitSenderArrivesAsTheSameObject)
{
    EventsService bus;
    FakeCharacter enemy;
    Engine::Object* sender = nullptr;
    bus.CharacterEvents().OnAttackAnimationExit().Add([&](Engine::Object* s, int, bool) { sender = s; });
    bus.CharacterEvents().ExitAttackAnimation(&enemy, 7, true);
    // The listener gets the object face and the test holds the character face, so a plain
    // comparison of the two addresses would fail for one and the same character.
    EXPECT_TRUE(IsSameObject(sender, static_cast<Brimrock::Character::ICharacterManager*>(&enemy)));
}

// The hit record: one object per hit, shared whole by every receiver in order.
// A character's parts take only its own hits, yet in their place among the receivers of
// every hit: the order in which a hit is applied and reacted to stays the order of the
// subscriptions.
TEST(CharacterEventsTest, AHitReachesEveryPlainReceiverAndOnlyItsTargetsOwnInSubscriptionOrder)
{
    EventsService bus;
    FakeCharacter a, b;
    auto& events = bus.CharacterEvents();
    std::vector<std::string> log;
    auto plain = [&](std::string name) {
        return events.CharacterDamaged()->Subscribe([&log, name](const CharacterDamagedInfoPtr&) { log.push_back(name); });
    };
    auto of = [&](FakeCharacter& target, std::string name) {
        return events.SubscribeCharacterDamagedOf(&target,
                                                  [&log, name](const CharacterDamagedInfoPtr&) { log.push_back(name); });
    };
    // Empties the log first and returns a copy, so each expectation sees just the names that its
    // own hit produced.
    auto hitOn = [&](Brimrock::Character::ICharacterManager* target) {
        log.clear();
        events.DamageCharacter(std::make_shared<CharacterDamagedInfo>(nullptr, target, 1, false, Engine::Vector3::zero,
                                                                      nullptr, nullptr, DamageType::None, false));
        return log;
    };
    // Plain and keyed receivers are subscribed alternately on purpose. If the stream delivered
    // first to one group and then to the other, the order "p1", "a1", "p2", "a2" below could not
    // come out.
    auto p1 = plain("p1");
    auto a1 = of(a, "a1");
    auto b1 = of(b, "b1");
    auto p2 = plain("p2");
    auto a2 = of(a, "a2");

    EXPECT_THAT(hitOn(&a), ElementsAre("p1", "a1", "p2", "a2"));
    EXPECT_THAT(hitOn(&b), ElementsAre("p1", "b1", "p2"));
    // A hit without a target is still delivered to the plain receivers and matches no keyed one.
    EXPECT_THAT(hitOn(nullptr), ElementsAre("p1", "p2"));
    // Ends one of two receivers for a and the sole one for b. The remaining "a2" must keep its
    // place after "p2", and b's hits must go on reaching the plain receivers although nothing is
    // keyed to b any more.
    a1->Dispose();
    b1->Dispose();
    EXPECT_THAT(hitOn(&a), ElementsAre("p1", "p2", "a2"));
    EXPECT_THAT(hitOn(&b), ElementsAre("p1", "p2"));
    // A target whose receivers all ended can have new ones: they come after the plain ones.
    auto b2 = of(b, "b2");
    EXPECT_THAT(hitOn(&b), ElementsAre("p1", "p2", "b2"));
}

// A sender's event reaches the plain listeners and its own, merged in the order they were
// added, whichever face of the sender a listener was keyed by; another sender's never.
TEST(CharacterEventsTest, AMovementReachesEveryPlainListenerAndOnlyItsSendersOwnInAdditionOrder)
{
    EventsService bus;
    FakeCharacter a, b;
    auto& list = bus.CharacterEvents().OnMovementStateChanged();
    std::vector<std::string> log;
    auto plain = [&](std::string name) {
        list.Add([&log, name](Engine::Object*, bool) { log.push_back(name); });
    };
    // The owner number tells apart the listeners that share the list's address as identity. The
    // same number may be used under another key, as 1 is for both a and b below.
    auto of = [&](const void* key, int owner, std::string name) {
        list.AddFor(key, ListenerId::Of(&list, owner), [&log, name](Engine::Object*, bool) { log.push_back(name); });
    };
    auto moves = [&](FakeCharacter* who) {
        log.clear();
        bus.CharacterEvents().ChangeMovementState(who, true);
        return log;
    };
    // The two keys are made from different faces on purpose, while the event is raised in the same
    // way for both characters.
    const void* keyA = ListenerKey(static_cast<Brimrock::Character::ICharacterManager*>(&a));
    const void* keyB = ListenerKey(static_cast<Engine::Object*>(&b));
    // A precondition of the test: if both faces had the same address, keying by the raw pointer
    // would work too and the checks below would prove nothing.
    ASSERT_NE(static_cast<const void*>(static_cast<Brimrock::Character::ICharacterManager*>(&a)),
              static_cast<const void*>(static_cast<Engine::Object*>(&a)))
        << "the fixture must give the two faces different addresses";

    plain("p1");
    of(keyA, 1, "a1");
    of(keyB, 1, "b1");
    plain("p2");
    of(keyA, 2, "a2");
    EXPECT_THAT(moves(&a), ElementsAre("p1", "a1", "p2", "a2"));
    EXPECT_THAT(moves(&b), ElementsAre("p1", "b1", "p2"));
    EXPECT_THAT(moves(nullptr), ElementsAre("p1", "p2"));
    // Plain and keyed listeners are counted together: "p1" and "p2", two for a and one for b.
    EXPECT_EQ(list.Count(), 5u);

    // Identity 1 exists under both keys. Removing it for a must leave b's, which the later removal
    // under keyB confirms by answering true.
    EXPECT_TRUE(list.RemoveFor(keyA, ListenerId::Of(&list, 1)));
    EXPECT_FALSE(list.RemoveFor(keyB, ListenerId::Of(&list, 2))) << "no such listener of b";
    EXPECT_FALSE(list.Remove(ListenerId::Of(&list, 1))) << "a keyed listener is not a plain one";
    EXPECT_TRUE(list.RemoveFor(keyB, ListenerId::Of(&list, 1)));
    EXPECT_THAT(moves(&a), ElementsAre("p1", "p2", "a2"));
    EXPECT_THAT(moves(&b), ElementsAre("p1", "p2"));
    // A sender whose listeners all left can have new ones: they come after the plain ones.
    of(keyB, 3, "b3");
    EXPECT_THAT(moves(&b), ElementsAre("p1", "p2", "b3"));
}

// Changes of other senders' listeners during a delivery leave it alone, and a listener
// of the sender added during it waits for the next one.
TEST(CharacterEventsTest, KeyedListenersAddedOrRemovedDuringADeliveryWaitForTheNext)
{
    EventsService bus;
    FakeCharacter a, b;
    auto& list = bus.CharacterEvents().OnAttackAnimationExit();
    std::vector<std::string> log;
    const void* keyA = ListenerKey(static_cast<Engine::Object*>(&a));
    const void* keyB = ListenerKey(static_cast<Engine::Object*>(&b));
    // Limits the changes to the first delivery, so the second one shows their result without
    // adding anything more.
    bool changed = false;
    list.AddFor(keyA, ListenerId::Of(&log, 1), [&](Engine::Object* sender, int, bool) {
        // Besides its name, the entry records whether the sender arrived as a's object face; a
        // wrong pointer would show up as "a1?".
        log.push_back(sender == static_cast<Engine::Object*>(&a) ? "a1" : "a1?");
        if (changed) return;
        changed = true;
        // "a2" is removed after the delivery to a has begun and so still runs in it, whereas "a3",
        // added on the next line, does not.
        list.RemoveFor(keyA, ListenerId::Of(&log, 2));
        list.AddFor(keyA, ListenerId::Of(&log, 3), [&](Engine::Object*, int, bool) { log.push_back("a3"); });
        // Added before the nested event for b is raised, so it belongs to that delivery from its
        // start and hears it at once, even though the outer delivery to a is still going on.
        list.AddFor(keyB, ListenerId::Of(&log, 4), [&](Engine::Object*, int, bool) { log.push_back("b4"); });
        // A nested delivery for the other sender runs to its end first.
        bus.CharacterEvents().ExitAttackAnimation(&b, 0, false);
    });
    list.AddFor(keyA, ListenerId::Of(&log, 2), [&](Engine::Object*, int, bool) { log.push_back("a2"); });

    bus.CharacterEvents().ExitAttackAnimation(&a, 0, false);
    // "b4" stands between a's two listeners because the nested delivery finishes before the outer
    // one goes on. The second round then has "a3" in place of the removed "a2".
    EXPECT_THAT(log, ElementsAre("a1", "b4", "a2"));
    log.clear();
    bus.CharacterEvents().ExitAttackAnimation(&a, 0, false);
    EXPECT_THAT(log, ElementsAre("a1", "a3"));
}

// Hit records are written over once nobody holds them: a receiver that kept one keeps
// what it was delivered with, and a hit raised during another's delivery gets a record
// of its own, so the receivers after it still read the outer hit.
TEST(CharacterEventsTest, AReusedHitRecordNeverAnswersForAnEarlierHit)
{
    EventsService bus;
    FakeCharacter a, b;
    auto& events = bus.CharacterEvents();
    // An odd damage makes the hit critical, so the flag changes along with the number: a record
    // that was only partly written over would be noticed.
    auto hit = [](FakeCharacter& target, int damage) {
        return HitRecords::Make(nullptr, &target, damage, damage % 2 == 1, Engine::Vector3(1.0f, 0.0f, 0.0f), nullptr,
                                nullptr, DamageType::Fire, false);
    };
    // Puts damage, target and critical flag into one word: 11 on a reads "11a!" and 20 on b reads
    // "20b".
    auto describe = [&a](const CharacterDamagedInfo& info) {
        return std::to_string(info.Damage()) + (info.Target() == &a ? "a" : "b") + (info.IsCritical() ? "!" : "");
    };

    // Nobody held the first: the second is written into it.
    const CharacterDamagedInfo* first = hit(a, 1).get();
    // Held to the end of the test, so this record is not free for any later hit. The earlier
    // pointer is used just for its address, since what it points to has now been written over.
    const CharacterDamagedInfoPtr second = hit(b, 2);
    EXPECT_EQ(second.get(), first);
    EXPECT_EQ(describe(*second), "2b");

    CharacterDamagedInfoPtr kept;
    // Keeps the first hit it hears and ignores the rest. Holding the shared pointer is what
    // protects the record; a receiver that stored the raw pointer would later read another hit's
    // data.
    auto keeper = events.CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        if (!kept) kept = info;
    });
    events.DamageCharacter(hit(a, 11));
    // Two more hits after the kept one give the pool a chance to reuse a record wrongly; with
    // "kept" and "second" both held, neither may be touched.
    events.DamageCharacter(hit(b, 20));
    events.DamageCharacter(hit(b, 22));
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, second);
    EXPECT_EQ(describe(*kept), "11a!") << "a kept record is never written over";
    EXPECT_EQ(describe(*second), "2b");
    keeper->Dispose();

    std::vector<std::string> log;
    auto raiser = events.CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        log.push_back("raiser " + describe(*info));
        // The outer hit is still held by its delivery, so 31 must get another record. The test for
        // 30 ends the nesting, as the inner hit does not raise a further one.
        if (info->Damage() == 30) events.DamageCharacter(hit(b, 31));
    });
    auto reader = events.CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        log.push_back("reader " + describe(*info));
    });
    events.DamageCharacter(hit(a, 30));
    // The reader hears the inner hit first and then the outer. Had 31 been written into the record
    // of 30, the last entry would read "reader 31b!" instead.
    EXPECT_THAT(log, ElementsAre("raiser 30a", "raiser 31b!", "reader 31b!", "reader 30a"));
    EXPECT_EQ(describe(*kept), "11a!");
}

// A character's parts and skills hear only its own death and its own attack hits, in
// their place among the receivers of every character's.
TEST(CharacterEventsTest, AKeyedCharacterEventReachesEveryPlainReceiverAndOnlyTheCharactersOwnInSubscriptionOrder)
{
    using Manager = Brimrock::Character::ICharacterManager;
    using Handler = std::function<void(Manager* const&)>;
    // Wraps the three operations that differ between the two events, so that the same checks run
    // on both.
    struct Stream {
        const char* name;
        std::function<Engine::DisposablePtr(CharacterEvents&, Handler)> plain;
        std::function<Engine::DisposablePtr(CharacterEvents&, const Manager*, Handler)> of;
        std::function<void(CharacterEvents&, Manager*)> publish;
    };
    const Stream streams[] = {
        {"death", [](CharacterEvents& e, Handler h) { return e.CharacterDied()->Subscribe(std::move(h)); },
         [](CharacterEvents& e, const Manager* c, Handler h) { return e.SubscribeCharacterDiedOf(c, std::move(h)); },
         [](CharacterEvents& e, Manager* c) { e.DieCharacter(c); }},
        {"attack hit", [](CharacterEvents& e, Handler h) { return e.OnAnimationEventAttackHit()->Subscribe(std::move(h)); },
         [](CharacterEvents& e, const Manager* c, Handler h) {
             return e.SubscribeAnimationEventAttackHitOf(c, std::move(h));
         },
         [](CharacterEvents& e, Manager* c) { e.AnimationEventAttackHit(c); }},
    };
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.name);
        // New for each event, so receivers of the first cannot appear in the log of the second.
        EventsService bus;
        FakeCharacter a, b;
        auto& events = bus.CharacterEvents();
        std::vector<std::string> log;
        auto plain = [&](std::string name) {
            return stream.plain(events, [&log, name](Manager*) { log.push_back(name); });
        };
        auto of = [&](FakeCharacter& character, std::string name) {
            return stream.of(events, &character, [&log, name, &character](Manager* sender) {
                // Besides the order, each keyed receiver checks that the sender handed to it is
                // its own character.
                EXPECT_EQ(sender, &character);
                log.push_back(name);
            });
        };
        auto publish = [&](Manager* sender) {
            log.clear();
            stream.publish(events, sender);
            return log;
        };
        // Starts with a keyed receiver this time, so the merge must also work when the oldest
        // entry is not a plain one.
        auto a1 = of(a, "a1");
        auto p1 = plain("p1");
        auto b1 = of(b, "b1");
        auto a2 = of(a, "a2");

        EXPECT_THAT(publish(&a), ElementsAre("a1", "p1", "a2"));
        EXPECT_THAT(publish(&b), ElementsAre("p1", "b1"));
        EXPECT_THAT(publish(nullptr), ElementsAre("p1"));
        a1->Dispose();
        EXPECT_THAT(publish(&a), ElementsAre("p1", "a2"));
    }
}

TEST(CharacterEventsTest, HitRecordPassesWholeToEveryReceiver)
{
    EventsService bus;
    FakeCharacter attacker, target;
    auto push = std::make_shared<Brimrock::Character::PushParameters>();
    // Both are invented addresses that the test compares and never follows; they need only differ
    // from each other and from null.
    auto* projectile = reinterpret_cast<Engine::GameObject*>(0x20);
    auto* replacement = reinterpret_cast<Engine::GameObject*>(0x30);
    // Apart from the damage of 0, the values differ from what an empty record would hold, so a
    // field that was not stored cannot pass the checks at the end by accident.
    auto hit = std::make_shared<CharacterDamagedInfo>(&attacker, &target, 0, true, Engine::Vector3(0, 0, 1), push,
                                                      projectile, DamageType::Freeze, true);

    std::vector<CharacterDamagedInfo*> received;
    std::vector<Engine::GameObject*> damageObjects;
    auto& damaged = bus.CharacterEvents().CharacterDamaged();
    auto first = damaged->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        received.push_back(info.get());
        damageObjects.push_back(info->DamageObject);
        // The one change made to the record during the delivery. The second receiver must see it,
        // which shows that the receivers share one object instead of getting copies as they do for
        // stats.
        info->DamageObject = replacement;
    });
    auto second = damaged->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        received.push_back(info.get());
        damageObjects.push_back(info->DamageObject);
    });

    bus.CharacterEvents().DamageCharacter(hit);

    // The same address twice, equal to the one published: the bus neither copies nor replaces the
    // record on its way.
    EXPECT_THAT(received, ElementsAre(hit.get(), hit.get()));
    EXPECT_THAT(damageObjects, ElementsAre(projectile, replacement));
    // A hit without damage is delivered like any other; every field reads back as built.
    EXPECT_EQ(hit->Damage(), 0);
    // The sender is handed back as an object and so needs the comparison across faces, while the
    // target is compared directly.
    EXPECT_TRUE(IsSameObject(hit->Sender(), static_cast<Engine::Object*>(&attacker)));
    EXPECT_EQ(hit->Target(), &target);
    EXPECT_TRUE(hit->IsCritical());
    EXPECT_EQ(hit->Force(), Engine::Vector3(0, 0, 1));
    EXPECT_EQ(hit->PushSettings(), push);
    EXPECT_EQ(hit->DamageType(), DamageType::Freeze);
    EXPECT_TRUE(hit->IsImpaled());
}

TEST(UltimateEventsTest, FullProgressIsDeliveredAsGiven)
{
    EventsService bus;
    std::vector<std::pair<float, float>> seen;
    auto handle = bus.CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
        [&](const std::shared_ptr<UltimateInfo>& info) { seen.emplace_back(info->Progress(), info->MaxProgress()); });
    // The bus does not clamp: 12.5 of 10 arrives as it was given. A receiver that divides the two
    // gets 1.25 and has to limit the result itself if it must stay within 1.
    bus.CharacterUltimateEvents().ChangeUltimateProgress(std::make_shared<UltimateInfo>(12.5f, 10.0f));
    bus.CharacterUltimateEvents().ChangeUltimateProgress(std::make_shared<UltimateInfo>(10.0f, 10.0f));
    EXPECT_THAT(seen, ElementsAre(std::pair(12.5f, 10.0f), std::pair(10.0f, 10.0f)));
}

} // namespace
