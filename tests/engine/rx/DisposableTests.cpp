// Disposable sets and slots.
#include "engine/rx/Disposables.h"
#include "engine/types/Exceptions.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Three counted items and the set under test.
struct Items {
    // The parentheses matter: braces would make a vector of the two values 4 and 0 instead of four
    // zeros.
    std::vector<int> disposed = std::vector<int>(4, 0);
    std::vector<DisposablePtr> items;
    // Members are destroyed in reverse order, so the set runs its callbacks while the counters
    // above still exist.
    CompositeDisposable set; // last: it disposes its items when destroyed
    Items()
    {
        // The callbacks capture this, so an Items object must not be copied or moved after it is
        // built.
        for (int i = 0; i < 4; ++i) items.push_back(Disposable::Create([this, i] { ++disposed[static_cast<std::size_t>(i)]; }));
        for (int i = 0; i < 3; ++i) set.Add(items[static_cast<std::size_t>(i)]);
    }
};

// One row of the table: the steps run on fresh Items, and the other fields give the state expected
// right after them.
struct CompositeCase {
    const char* name;
    std::function<void(Items&)> steps;
    std::vector<int> disposed; // per item (item 3 is not in the set at the start)
    std::size_t count;
    bool isDisposed;
};

class CompositeRules : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeRules, Table)
{
    const auto& c = GetParam();
    // Built anew for each case. The checks run before it is destroyed, so the disposals made by
    // the set's destructor do not reach the counts.
    Items t;
    c.steps(t);
    EXPECT_EQ(t.disposed, c.disposed);
    EXPECT_EQ(t.set.Count(), c.count);
    EXPECT_EQ(t.set.IsDisposed(), c.isDisposed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompositeRules,
    ::testing::Values(
        CompositeCase{"AddHolds", [](Items&) {}, {0, 0, 0, 0}, 3, false},
        CompositeCase{"DisposeReleasesAllOnce",
                      [](Items& t) {
                          t.set.Dispose();
                          // The second call must do nothing, so each count stays at 1.
                          t.set.Dispose();
                      },
                      {1, 1, 1, 0}, 0, true},
        CompositeCase{"AddAfterDisposeDisposesAtOnce",
                      [](Items& t) {
                          t.set.Dispose();
                          // A disposed set keeps nothing: the item is disposed on the spot and the
                          // count stays 0.
                          t.set.Add(t.items[3]);
                      },
                      {1, 1, 1, 1}, 0, true},
        CompositeCase{"RemoveDisposesTheItem", [](Items& t) { EXPECT_TRUE(t.set.Remove(t.items[1])); }, {0, 1, 0, 0}, 2,
                      false},
        CompositeCase{"RemoveOfAStrangerDoesNothing", [](Items& t) { EXPECT_FALSE(t.set.Remove(t.items[3])); },
                      {0, 0, 0, 0}, 3, false},
        CompositeCase{"ClearReleasesButStaysUsable",
                      [](Items& t) {
                          t.set.Clear();
                          t.set.Add(t.items[3]);
                      },
                      {1, 1, 1, 0}, 1, false},
        CompositeCase{"ItemAddedWhileClearingIsKept",
                      [](Items& t) {
                          // The callback adds item 3 while Clear is running. Clear covers only
                          // what the set held when it began, so item 3 survives undisposed and the
                          // count is 1.
                          t.set.Add(Disposable::Create([&t] { t.set.Add(t.items[3]); }));
                          t.set.Clear();
                      },
                      {1, 1, 1, 0}, 1, false},
        CompositeCase{"ClearWhileClearingReleasesWhatWasAddedMeanwhile",
                      [](Items& t) {
                          t.set.Add(Disposable::Create([&t] {
                              t.set.Add(t.items[3]);
                              // The inner Clear also takes item 3, which had just been added. Item
                              // 0 goes in after both have finished, and it makes up the final
                              // count of 1.
                              t.set.Clear();
                          }));
                          t.set.Clear();
                          t.set.Add(t.items[0]);
                      },
                      {1, 1, 1, 1}, 1, false},
        CompositeCase{"ItemAddedWhileDisposingIsDisposedToo",
                      [](Items& t) {
                          // Here the late item must not stay behind in a set that is going away:
                          // item 3 ends disposed and the count is 0.
                          t.set.Add(Disposable::Create([&t] { t.set.Add(t.items[3]); }));
                          t.set.Dispose();
                      },
                      {1, 1, 1, 1}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompositeDisposable, ErrorsAndOwnership)
{
    CompositeDisposable set;
    EXPECT_THROW(set.Add(nullptr), ArgumentNullException);
    EXPECT_THROW(set.Remove(nullptr), ArgumentNullException);

    int disposed = 0;
    set.Add(Disposable::Create([] { throw std::runtime_error("first"); }));
    set.Add(Disposable::Create([&] { ++disposed; }));
    // The error still reaches the caller, but only after the rest of the items had their turn.
    EXPECT_THROW(set.Dispose(), std::runtime_error);
    EXPECT_EQ(disposed, 1) << "items after a failing one are still disposed";

    {
        CompositeDisposable scoped{Disposable::Create([&] { ++disposed; })};
    }
    EXPECT_EQ(disposed, 2) << "a set disposes its items when it is destroyed";
}

TEST(CompositeDisposable, FilledAndClearedAgainReusesItsRoom)
{
    // Counts every Dispose call. A disposable from Disposable::Create runs its action only once,
    // so it could not show the same items being released round after round.
    struct Counted final : IDisposable {
        int* disposed;
        explicit Counted(int* d) : disposed(d) {}
        void Dispose() override { ++*disposed; }
    };
    int disposed = 0;
    std::vector<DisposablePtr> items;
    for (int i = 0; i < 6; ++i) items.push_back(std::make_shared<Counted>(&disposed));
    CompositeDisposable set;
    const auto fill = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) set.Add(items[i]);
    };
    // Two full rounds come before the measurement, so the set can take the room it needs. The
    // rounds after that must manage without allocating.
    fill(6);
    set.Clear();
    fill(6);
    set.Clear();
    const long before = AllocationCount();
    fill(6);
    set.Clear();
    fill(3);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(set.Count(), 3u) << "only what was added since the clearing";
    // Three clearings of six items each. The three added last are still held and bring the total
    // to 21 when the set is disposed.
    EXPECT_EQ(disposed, 18);
    set.Dispose();
    EXPECT_EQ(disposed, 21);
}

TEST(SerialDisposable, ReplacingDisposesThePrevious)
{
    std::string log;
    SerialDisposable serial;
    serial.SetDisposable(Disposable::Create([&] { log += "a"; }));
    serial.SetDisposable(Disposable::Create([&] { log += "b"; }));
    EXPECT_EQ(log, "a");
    serial.Dispose();
    EXPECT_EQ(log, "ab");
    // After Dispose the slot stays closed: a new disposable is disposed as soon as it is set.
    serial.SetDisposable(Disposable::Create([&] { log += "c"; }));
    EXPECT_EQ(log, "abc");
    EXPECT_TRUE(serial.IsDisposed());
}

TEST(SingleAssignmentDisposable, AssignsOnce)
{
    std::string log;
    SingleAssignmentDisposable single;
    single.SetDisposable(Disposable::Create([&] { log += "a"; }));
    // The refused disposable is not run either, so the log holds only "a" after the Dispose below.
    EXPECT_THROW(single.SetDisposable(Disposable::Create([&] { log += "b"; })), InvalidOperationException);
    single.Dispose();
    EXPECT_EQ(log, "a");

    SingleAssignmentDisposable late;
    // Disposing before anything is assigned is allowed. The later assignment is then disposed at
    // once.
    late.Dispose();
    late.SetDisposable(Disposable::Create([&] { log += "c"; }));
    EXPECT_EQ(log, "ac");
}

TEST(Disposable, CreateRunsOnceAndEmptyIsShared)
{
    int runs = 0;
    auto d = Disposable::Create([&] { ++runs; });
    d->Dispose();
    d->Dispose();
    EXPECT_EQ(runs, 1);
    // The object returned by Create also implements ICancelable. If it did not, the cast would
    // give null.
    EXPECT_TRUE(std::dynamic_pointer_cast<ICancelable>(d)->IsDisposed());
    EXPECT_EQ(Disposable::Empty(), Disposable::Empty());
}

} // namespace
