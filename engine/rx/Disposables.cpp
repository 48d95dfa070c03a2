#include "engine/rx/Disposables.h"

#include "engine/types/Exceptions.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Engine {

namespace {

class ActionDisposable final : public ICancelable {
public:
    explicit ActionDisposable(std::function<void()> action) : action_(std::move(action)) {}

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        // Moved out first: the action may drop the last reference to this object.
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    }
    bool IsDisposed() const override { return disposed_; }

private:
    std::function<void()> action_;
    bool disposed_ = false;
};

class EmptyDisposable final : public IDisposable {
public:
    void Dispose() override {}
};

// Disposes every item even when one throws; the first exception wins.
void DisposeAll(std::vector<DisposablePtr>& items)
{
    std::exception_ptr first;
    for (auto& item : items) {
        try {
            item->Dispose();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    items.clear();
    if (first) std::rethrow_exception(first);
}

// What a holder's destructor does: dispose, and let no exception out of the destructor.
void DisposeQuietly(IDisposable& holder) noexcept
{
    try {
        holder.Dispose();
    } catch (...) {
    }
}

// Dispose of the one-slot holders: marks the holder disposed and disposes what it held.
// The slot is emptied first, since that disposable may reach back into the holder.
void DisposeSlot(bool& disposed, DisposablePtr& slot)
{
    if (disposed) return;
    disposed = true;
    auto current = std::move(slot);
    slot = nullptr;
    if (current) current->Dispose();
}

} // namespace

DisposablePtr Disposable::Create(std::function<void()> action)
{
    return std::make_shared<ActionDisposable>(std::move(action));
}

DisposablePtr Disposable::Empty()
{
    static const DisposablePtr empty = std::make_shared<EmptyDisposable>();
    return empty;
}

// --- SingleAssignmentDisposable ---

SingleAssignmentDisposable::~SingleAssignmentDisposable() { DisposeQuietly(*this); }

void SingleAssignmentDisposable::SetDisposable(DisposablePtr disposable)
{
    if (assigned_) throw InvalidOperationException("Disposable is already assigned.");
    assigned_ = true;
    if (disposed_) {
        if (disposable) disposable->Dispose();
        return;
    }
    current_ = std::move(disposable);
}

void SingleAssignmentDisposable::Dispose() { DisposeSlot(disposed_, current_); }

// --- SerialDisposable ---

SerialDisposable::~SerialDisposable() { DisposeQuietly(*this); }

void SerialDisposable::SetDisposable(DisposablePtr disposable)
{
    if (disposed_) {
        if (disposable) disposable->Dispose();
        return;
    }
    auto previous = std::exchange(current_, std::move(disposable));
    if (previous) previous->Dispose();
}

void SerialDisposable::Dispose() { DisposeSlot(disposed_, current_); }

// --- CompositeDisposable ---

CompositeDisposable::CompositeDisposable(std::initializer_list<DisposablePtr> items)
{
    for (const auto& item : items) Add(item);
}

CompositeDisposable::~CompositeDisposable() { DisposeQuietly(*this); }

void CompositeDisposable::Add(DisposablePtr item)
{
    if (!item) throw ArgumentNullException("item");
    if (disposed_) {
        item->Dispose();
        return;
    }
    items_.push_back(std::move(item));
}

bool CompositeDisposable::Remove(const DisposablePtr& item)
{
    if (!item) throw ArgumentNullException("item");
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    DisposablePtr removed = std::move(*it);
    items_.erase(it);
    removed->Dispose();
    return true;
}

bool CompositeDisposable::Contains(const DisposablePtr& item) const
{
    return item && std::find(items_.begin(), items_.end(), item) != items_.end();
}

void CompositeDisposable::Clear()
{
    // Taken out first: an item's Dispose may add to or remove from this set. The set goes
    // on in the room of the list the clearing before emptied, and this list is kept for
    // the next one, so that a set filled and cleared again and again stops allocating.
    std::vector<DisposablePtr> items = std::move(spare_);
    spare_ = std::vector<DisposablePtr>();
    items.swap(items_);
    struct KeepRoom {
        std::vector<DisposablePtr>& items;
        std::vector<DisposablePtr>& spare;
        ~KeepRoom()
        {
            // A clearing nested in this one may have kept a list already; the larger stays.
            items.clear();
            if (items.capacity() > spare.capacity()) spare = std::move(items);
        }
    } keep{items, spare_};
    DisposeAll(items);
}

void CompositeDisposable::Dispose()
{
    if (disposed_) return;
    disposed_ = true;
    Clear();
}

} // namespace Engine
