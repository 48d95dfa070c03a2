/*
 * Checks how a set of disposable items passes Dispose on to them and what state it is left in. A
 * counting item records its calls and can run a hook, which one test uses to throw halfway
 * through. Together the tests fix the life cycle: add, dispose once, then refuse further use, with
 * a failed Dispose leaving the set open for another try.
 */
#include "engine/types/Exceptions.h"
#include "framework/common/CompositeDisposable.h"

#include <gtest/gtest.h>

#include <functional>

using Corvel::CompositeDisposable;

namespace {

struct Counted : Engine::IDisposable {
    int disposed = 0;
    std::function<void()> onDispose;
    void Dispose() override
    {
        // The count rises before the hook runs, so a call that throws is counted as well.
        ++disposed;
        if (onDispose) onDispose();
    }
};

} // namespace

TEST(CompositeDisposableSet, DisposesInOrderOnceAndRefusesUseAfterwards)
{
    CompositeDisposable set;
    auto a = std::make_shared<Counted>();
    set.Add(a);
    set.Add(a);
    set.Add(nullptr);
    EXPECT_EQ(set.Count(), 2) << "empty items are ignored; the same item twice is kept twice";
    set.Dispose();
    EXPECT_EQ(a->disposed, 2);
    // A repeated Dispose does nothing, while Add and Count on a disposed set throw.
    set.Dispose();
    EXPECT_EQ(a->disposed, 2);
    try {
        set.Add(a);
        ADD_FAILURE() << "Add after Dispose must fail";
    } catch (const Engine::ObjectDisposedException& e) {
        EXPECT_EQ(e.ObjectName(), "CompositeDisposable");
    }
    EXPECT_THROW(set.Count(), Engine::ObjectDisposedException);
}

TEST(CompositeDisposableSet, ClearThenDisposeDisposesNothing)
{
    CompositeDisposable set;
    auto a = std::make_shared<Counted>();
    set.Add(a);
    // Clear lets go of the items without disposing them.
    set.Clear();
    set.Dispose();
    EXPECT_EQ(a->disposed, 0);
}

TEST(CompositeDisposableSet, AThrowingItemLeavesTheSetWhole)
{
    CompositeDisposable set;
    auto first = std::make_shared<Counted>();
    auto bad = std::make_shared<Counted>();
    auto last = std::make_shared<Counted>();
    bool fail = true;
    bad->onDispose = [&] {
        if (fail) throw std::runtime_error("bad item");
    };
    set.Add(first);
    set.Add(bad);
    set.Add(last);
    // The exception leaves Dispose at the second item: first was disposed once, last not at all.
    // The retry starts again from the front, so items must bear a second Dispose.
    EXPECT_THROW(set.Dispose(), std::runtime_error);
    EXPECT_FALSE(set.IsDisposed());
    EXPECT_EQ(last->disposed, 0);
    fail = false;
    set.Dispose();
    EXPECT_EQ(first->disposed, 2) << "a later Dispose goes through every item again";
    EXPECT_EQ(last->disposed, 1);
}
