// Delivery semantics of subjects: order, changes made during a delivery, nesting,
// ends, and no allocation per delivery.
#include "engine/rx/Subject.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Subscribers A, B and C log "<name><value>" (or "<name>c" on completion). B may act
// once, when it receives 1.
struct Bench {
    // Shared so that a row can drop the bench's pointer in the middle of a delivery.
    std::shared_ptr<Subject<int>> subject = std::make_shared<Subject<int>>();
    // Handles by subscriber name, through which an action ends a chosen subscription.
    std::map<std::string, DisposablePtr> subs;
    std::string log;
    std::function<void(Bench&)> onBReceivesOne;

    // The handlers log into this bench, so it must stay in place while they are subscribed. The
    // name is captured by value, since the argument may be a temporary.
    void Join(const std::string& name)
    {
        subs[name] = subject->Subscribe(
            [this, name](int v) {
                // Logged before the action runs, so B1 stands ahead of whatever the action causes.
                log += name + std::to_string(v) + " ";
                // Acting on 1 alone keeps a nested publish of 10 from starting the action again
                // without end. The last test covers the row without an action, whose function is
                // empty and would throw if called.
                if (name == "B" && v == 1 && onBReceivesOne) onBReceivesOne(*this);
            },
            [this, name] { log += name + "c "; });
    }
};

struct DeliveryCase {
    const char* name;
    std::function<void(Bench&)> action;
    const char* expected; // after publishing 1, then 2
};

class SubjectDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(SubjectDelivery, FollowsTheContract)
{
    Bench bench;
    // The order of joining is the order the expected logs rely on.
    for (const char* n : {"A", "B", "C"}) bench.Join(n);
    bench.onBReceivesOne = GetParam().action;
    bench.subject->OnNext(1);
    // One row resets the pointer during the first publish, leaving nothing to publish 2 on.
    if (bench.subject) bench.subject->OnNext(2);
    EXPECT_EQ(bench.log, GetParam().expected);
}

// A nested publish finishes before the outer one goes on: B publishes 10 while 1 is under way, so
// A, B and C get 10 first and C gets 1 last. Completion inside a delivery cuts it short, so C logs
// its end but not 1, and the later 2 reaches nobody. When the owner drops the subject, the running
// delivery still gets to C.
INSTANTIATE_TEST_SUITE_P(
    Table, SubjectDelivery,
    ::testing::Values(
        DeliveryCase{"InSubscriptionOrder", nullptr, "A1 B1 C1 A2 B2 C2 "},
        DeliveryCase{"SubscribedDuringDeliveryWaitsForTheNext", [](Bench& b) { b.Join("D"); },
                     "A1 B1 C1 A2 B2 C2 D2 "},
        DeliveryCase{"DisposedLaterSubscriberIsSkipped", [](Bench& b) { b.subs["C"]->Dispose(); }, "A1 B1 A2 B2 "},
        DeliveryCase{"SubscriberDisposingItself", [](Bench& b) { b.subs["B"]->Dispose(); }, "A1 B1 C1 A2 C2 "},
        DeliveryCase{"DisposingAnEarlierSubscriber", [](Bench& b) { b.subs["A"]->Dispose(); }, "A1 B1 C1 B2 C2 "},
        DeliveryCase{"NestedPublishRunsToTheEndFirst", [](Bench& b) { b.subject->OnNext(10); },
                     "A1 B1 A10 B10 C10 C1 A2 B2 C2 "},
        DeliveryCase{"NestedPublishReachesSubscriberAddedBeforeIt",
                     [](Bench& b) {
                         // D joins before 10 is published and so receives it, but not the 1 whose
                         // delivery had begun earlier.
                         b.Join("D");
                         b.subject->OnNext(10);
                     },
                     "A1 B1 A10 B10 C10 D10 C1 A2 B2 C2 D2 "},
        DeliveryCase{"DisposeThenNestedPublish",
                     [](Bench& b) {
                         // C is gone from both deliveries: it gets neither the nested 10 nor the
                         // rest of the outer 1.
                         b.subs["C"]->Dispose();
                         b.subject->OnNext(10);
                     },
                     "A1 B1 A10 B10 A2 B2 "},
        DeliveryCase{"CompletionDuringDeliveryEndsEverySubscription", [](Bench& b) { b.subject->OnCompleted(); },
                     "A1 B1 Ac Bc Cc "},
        DeliveryCase{"SubjectDroppedByItsOwnerDuringDelivery", [](Bench& b) { b.subject.reset(); },
                     "A1 B1 C1 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Subject, EndsAreFinalAndReachLateSubscribers)
{
    auto subject = std::make_shared<Subject<int>>();
    std::vector<std::string> log;
    auto sub = subject->Subscribe([&](int v) { log.push_back(std::to_string(v)); },
                                  [&](std::exception_ptr e) {
                                      try {
                                          // An exception_ptr gives no access to its exception
                                          // except by rethrowing it.
                                          std::rethrow_exception(e);
                                      } catch (const std::exception& ex) {
                                          log.push_back(std::string("error:") + ex.what());
                                      }
                                  },
                                  [&] { log.push_back("done"); });
    subject->OnNext(1);
    subject->OnError(std::make_exception_ptr(std::runtime_error("boom")));
    // The error has ended the subject, so this value and the completion after it must leave no
    // trace in the log.
    subject->OnNext(2);
    subject->OnCompleted();
    EXPECT_FALSE(subject->HasObservers());
    // The subject's end disposes the subscription too, without a call on the handle.
    EXPECT_TRUE(std::dynamic_pointer_cast<ICancelable>(sub)->IsDisposed());

    // Subscribing after the end delivers the stored error at once, but not the earlier value 1.
    subject->Subscribe([&](int) { log.push_back("late value"); },
                       [&](std::exception_ptr) { log.push_back("late error"); });
    EXPECT_EQ(log, (std::vector<std::string>{"1", "error:boom", "late error"}));
}

TEST(Subject, HandlerExceptionReachesThePublisherAndLeavesTheListIntact)
{
    Subject<int> subject; // held by value: works without an owner pointer
    int calls = 0;
    subject.Subscribe([&](int v) {
        ++calls;
        if (v == 1) throw std::runtime_error("handler");
    });
    subject.Subscribe([&](int) { ++calls; });
    EXPECT_THROW(subject.OnNext(1), std::runtime_error);
    // The exception leaves OnNext at the first subscriber, so the second one does not see this
    // value.
    EXPECT_EQ(calls, 1);
    subject.OnNext(2);
    // 1 + 2: both handlers get the second value, so the one that threw is still subscribed.
    EXPECT_EQ(calls, 3);
}

TEST(Subject, DisposeDropsSubscribersSilently)
{
    auto subject = std::make_shared<Subject<int>>();
    int events = 0;
    subject->Subscribe([&](int) { ++events; }, [&] { ++events; });
    // Unlike OnCompleted, this tells the subscribers nothing, and the two calls after it find no
    // one to notify.
    subject->Dispose();
    subject->OnNext(1);
    subject->OnCompleted();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(subject->HasObservers());
}

TEST(Subject, SubscribersAreReleasedWhenTheSubjectGoes)
{
    auto captured = std::make_shared<int>(0);
    // Declared outside the block so that the handles outlive the subject.
    DisposablePtr sub, chain;
    {
        auto subject = std::make_shared<Subject<int>>();
        sub = subject->Subscribe([captured](int) {});
        chain = subject->Where([](int) { return true; })->Select([](int v) { return v; })->Take(5)->Subscribe(
            [captured](int) {});
        // The local pointer and one copy in each of the two handlers. A further copy left behind
        // by an operator would raise the count.
        EXPECT_EQ(captured.use_count(), 3);
    }
    // Both handles are still held here, so a handle must not keep its handler, and with it the
    // captured pointer, alive.
    EXPECT_EQ(captured.use_count(), 1) << "operator chains hold no cycle that outlives their source";
    sub->Dispose(); // handles that outlive their subject are harmless
    chain->Dispose();
}

TEST(Subject, DeliveryAllocatesNothing)
{
    auto subject = std::make_shared<Subject<int>>();
    long sum = 0;
    for (int i = 0; i < 10; ++i) subject->Subscribe([&sum](int v) { sum += v; });
    auto chained = subject->Where([](int v) { return v % 2 == 0; })->Select([](int v) { return v * 2; });
    // Joins the ten direct subscribers, so the measurement covers the operators' path as well as
    // plain handlers.
    chained->Subscribe([&sum](int v) { sum += v; });
    // Churn the list once with an observer of its own making (the counter sees that), then
    // settle.
    struct Ignoring final : IObserver<int> {
        void OnNext(const int&) override {}
        void OnError(std::exception_ptr) override {}
        void OnCompleted() override {}
    };
    const long atChurn = AllocationCount();
    subject->Subscribe(std::make_shared<Ignoring>())->Dispose();
    // Shows that the counter notices allocations; without this, the zero below could come from a
    // counter that does not work.
    EXPECT_GT(AllocationCount(), atChurn);
    // Work left over from the changed list is done in this delivery, outside the measured part.
    subject->OnNext(0);

    const long before = AllocationCount();
    for (int i = 0; i < 1000; ++i) subject->OnNext(i);
    EXPECT_EQ(AllocationCount() - before, 0);
    // Guards against a loop that allocates nothing because it delivers nothing. The direct
    // handlers add 10 × 499500 and the chain 499000, so the sum is 5494000.
    EXPECT_GT(sum, 0);
}

// Counts what reaches it; one object subscribed again and again, as a kept observer is.
struct CountingObserver final : IObserver<int> {
    int values = 0;
    // Optional hook; an empty one is skipped.
    std::function<void()> onNext;
    void OnNext(const int&) override
    {
        // Counted before the hook runs, so a hook that ends the subscription does not hide the
        // value.
        ++values;
        if (onNext) onNext();
    }
    void OnError(std::exception_ptr) override {}
    void OnCompleted() override {}
};

// A subscription's slot is used again only once nothing holds it, not even an operator's
// sink that keeps its source weakly: a handle kept from an ended subscription, disposed
// late, never ends the subscription made after it.
struct LateDisposeCase {
    const char* name;
    // Subscribes to `first` and ends that subscription; returns what the subscriber kept.
    std::function<DisposablePtr(const std::shared_ptr<Subject<int>>& first)> endOne;
};

class LateDispose : public ::testing::TestWithParam<LateDisposeCase> {};

TEST_P(LateDispose, LeavesTheNextSubscriptionAlone)
{
    auto first = std::make_shared<Subject<int>>();
    auto second = std::make_shared<Subject<int>>();
    // The old subscription has ended but its handle is still held, which is the state the next
    // subscription has to cope with.
    DisposablePtr kept = GetParam().endOne(first);
    auto observer = std::make_shared<CountingObserver>();
    DisposablePtr next = second->Subscribe(observer);
    // Three late steps on the old side: disposing the handle, letting it go and dropping its
    // source. None of them may end the subscription on `second`.
    kept->Dispose();
    kept.reset();
    first.reset();
    second->OnNext(1);
    EXPECT_EQ(observer->values, 1);
    // A second value shows that the subscription also survives its first delivery.
    second->OnNext(2);
    EXPECT_EQ(observer->values, 2);
    next->Dispose();
}

// The rows differ in who ends the subscription: the subscriber through its handle, or the source
// by completing or being disposed while the chain's handle has not been used.
INSTANTIATE_TEST_SUITE_P(
    Ends, LateDispose,
    ::testing::Values(
        LateDisposeCase{"DisposedByItsHandle",
                        [](const std::shared_ptr<Subject<int>>& first) {
                            DisposablePtr handle = first->Subscribe([](int) {});
                            handle->Dispose();
                            return handle;
                        }},
        LateDisposeCase{"ChainWhoseSourceCompleted",
                        [](const std::shared_ptr<Subject<int>>& first) {
                            DisposablePtr chain = first->Where([](int) { return true; })->Subscribe([](int) {});
                            first->OnCompleted();
                            return chain;
                        }},
        LateDisposeCase{"ChainWhoseSourceWasDisposed",
                        [](const std::shared_ptr<Subject<int>>& first) {
                            DisposablePtr chain = first->Select([](int v) { return v; })->Subscribe([](int) {});
                            first->Dispose();
                            return chain;
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Subject, SubscribingAgainAndEndingInADeliveryAllocateNothingOnceWarm)
{
    auto subject = std::make_shared<Subject<int>>();
    auto observer = std::make_shared<CountingObserver>();
    DisposablePtr own;
    // Ends its own subscription while the delivery runs: the slot waits for the delivery's end.
    observer->onNext = [&own] { own->Dispose(); };
    // One round ends a subscription in both ways, inside a delivery and outside one.
    auto round = [&] {
        // Must be stored before the publish, because the hook disposes through `own`.
        own = subject->Subscribe(observer);
        subject->OnNext(1);
        // A held handle keeps its slot in use, so it is let go before the next subscription is
        // made.
        own.reset();
        DisposablePtr plain = subject->Subscribe(observer);
        plain->Dispose();
    };
    // Two rounds fill the store of reusable blocks before the counting starts.
    round();
    round();
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) round();
    EXPECT_EQ(AllocationCount() - before, 0);
    // 2 + 100 rounds with one value each; the plain subscription is disposed before anything is
    // published.
    EXPECT_EQ(observer->values, 102);
}

// Ends every subscription, its own first, from inside one delivery: the observers wait
// for the delivery's end, then go in the order their subscriptions ended.
TEST(Subject, SubscriptionsEndedInOneDeliveryWaitWithoutTheHeapAndGoInTheirOrder)
{
    struct Logged final : IObserver<int> {
        Logged(int id, std::vector<int>& released) : id(id), released(released) {}
        // Records the moment the last owner lets the observer go, which is what the order check
        // reads.
        ~Logged() override { released.push_back(id); }
        void OnNext(const int&) override
        {
            if (onNext) onNext();
        }
        void OnError(std::exception_ptr) override {}
        void OnCompleted() override {}
        int id;
        // Written to by the destructor, so the vector has to outlive the observers; the test
        // declares it ahead of the subject and the handles.
        std::vector<int>& released;
        std::function<void()> onNext;
    };
    constexpr int Count = 300; // more than any delivery of the test program ended before
    std::vector<int> released;
    // The destructors add their ids while allocations are being counted, so the room is made
    // beforehand.
    released.reserve(Count);
    auto subject = std::make_shared<Subject<int>>();
    std::vector<DisposablePtr> handles;
    auto first = std::make_shared<Logged>(0, released);
    handles.push_back(subject->Subscribe(first));
    // No pointer is kept here, so ending the subscription is enough to free each of these
    // observers.
    for (int i = 1; i < Count; ++i) handles.push_back(subject->Subscribe(std::make_shared<Logged>(i, released)));
    std::size_t releasedInside = 0;
    // Runs as observer 0's own hook and disposes that observer's handle first. Were the observer
    // destroyed on the spot, the function still running would go with it.
    first->onNext = [&handles, &releasedInside, &released] {
        for (const DisposablePtr& handle : handles) handle->Dispose();
        // Taken while the delivery is still running, to tell a release at once from one that
        // waits.
        releasedInside = released.size();
    };
    // Gives up the test's own reference; otherwise id 0 would be missing from the released list.
    first.reset();

    const long before = AllocationCount();
    subject->OnNext(1);
    // Covers the 300 endings and the releases after them, so neither the waiting nor the letting
    // go may use the heap.
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(releasedInside, 0u) << "the observers live until the delivery ends";
    std::vector<int> expected(Count);
    for (int i = 0; i < Count; ++i) expected[static_cast<std::size_t>(i)] = i;
    // Ids 0 to 299 in the order the handles were disposed, although the handles themselves are
    // still held.
    EXPECT_EQ(released, expected);
}

} // namespace
