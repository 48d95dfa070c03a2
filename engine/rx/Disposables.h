// Disposable building blocks for subscriptions: one-off actions, single and serial
// slots, and sets that release many subscriptions at once.
//
// A subscription handle (what Subscribe returns) does not unsubscribe when it is
// dropped: only Dispose ends it. The holders below (SingleAssignmentDisposable,
// SerialDisposable, CompositeDisposable) are different: they own what they hold and
// dispose it when they are destroyed, so an owner that keeps its subscriptions in one
// of them as a member cannot leave callbacks pointing at a dead object.
//
// Main thread only, like the rest of the reactive streams.
#pragma once

#include "engine/types/Disposable.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Engine {

// A disposable that can tell whether it has been disposed.
class ICancelable : public IDisposable {
public:
    virtual bool IsDisposed() const = 0;
};

class Disposable {
public:
    // Runs `action` on the first Dispose only.
    static DisposablePtr Create(std::function<void()> action);
    // A shared disposable that does nothing.
    static DisposablePtr Empty();
};

// Holds one disposable that is assigned once, possibly after the holder was disposed
// (then it is disposed at once). A second assignment is a programming error.
class SingleAssignmentDisposable final : public ICancelable {
public:
    SingleAssignmentDisposable() = default;
    SingleAssignmentDisposable(const SingleAssignmentDisposable&) = delete;
    SingleAssignmentDisposable& operator=(const SingleAssignmentDisposable&) = delete;
    ~SingleAssignmentDisposable() override;

    DisposablePtr Disposable() const { return current_; }
    // Throws InvalidOperationException when a disposable was assigned before.
    void SetDisposable(DisposablePtr disposable);
    void Dispose() override;
    bool IsDisposed() const override { return disposed_; }

private:
    DisposablePtr current_;
    bool assigned_ = false;
    bool disposed_ = false;
};

// Holds the latest of a series of disposables: assigning one disposes the one before.
// After Dispose, anything assigned is disposed at once.
class SerialDisposable final : public ICancelable {
public:
    SerialDisposable() = default;
    SerialDisposable(const SerialDisposable&) = delete;
    SerialDisposable& operator=(const SerialDisposable&) = delete;
    ~SerialDisposable() override;

    DisposablePtr Disposable() const { return current_; }
    void SetDisposable(DisposablePtr disposable);
    void Dispose() override;
    bool IsDisposed() const override { return disposed_; }

private:
    DisposablePtr current_;
    bool disposed_ = false;
};

// A set of disposables released together.
//
// Dispose disposes every item and marks the set disposed: an item added afterwards is
// disposed at once and not kept. Clear disposes every item but leaves the set usable.
// Remove takes one item out and disposes it. Items are disposed in the order they were
// added; when an item's Dispose throws, the remaining items are still disposed and the
// first exception is rethrown at the end. Empty items are refused (ArgumentNullException).
class CompositeDisposable final : public ICancelable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(std::initializer_list<DisposablePtr> items);
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() override;

    void Add(DisposablePtr item);
    // True when the item was in the set (it is then disposed).
    bool Remove(const DisposablePtr& item);
    bool Contains(const DisposablePtr& item) const;
    void Clear();
    void Dispose() override;

    std::size_t Count() const { return items_.size(); }
    bool IsDisposed() const override { return disposed_; }

private:
    std::vector<DisposablePtr> items_;
    // Emptied storage of the last clearing, the next clearing's room.
    std::vector<DisposablePtr> spare_;
    bool disposed_ = false;
};

} // namespace Engine
