/*
 * Holds a list of items and disposes them together, once. `disposables_` doubles as the state
 * flag: Dispose resets it, and from then on the other operations throw through ThrowIfDisposed,
 * while a further Dispose does nothing.
 */
#include "framework/common/CompositeDisposable.h"

#include "engine/types/Exceptions.h"

#include <algorithm>

namespace Corvel {

void CompositeDisposable::ThrowIfDisposed() const
{
    if (!disposables_) throw Engine::ObjectDisposedException("CompositeDisposable");
}

int CompositeDisposable::Count() const
{
    ThrowIfDisposed();
    return static_cast<int>(disposables_->size());
}

void CompositeDisposable::Add(Item item)
{
    ThrowIfDisposed();
    // A null item is ignored without an error.
    if (item) disposables_->push_back(std::move(item));
}

void CompositeDisposable::Clear()
{
    ThrowIfDisposed();
    // Lets go of the items without calling their Dispose, unlike Dispose below.
    disposables_->clear();
}

bool CompositeDisposable::Contains(const Item& item) const
{
    ThrowIfDisposed();
    return item && std::find(disposables_->begin(), disposables_->end(), item) != disposables_->end();
}

void CompositeDisposable::CopyTo(std::vector<Item>& array, std::size_t arrayIndex) const
{
    ThrowIfDisposed();
    // The array must already have the room, as nothing is resized: 3 items at index 2 need a size
    // of at least 5.
    if (array.size() < arrayIndex + disposables_->size()) throw Engine::ArgumentException("Destination array is not long enough.", "array");
    std::copy(disposables_->begin(), disposables_->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
}

bool CompositeDisposable::Remove(const Item& item)
{
    ThrowIfDisposed();
    if (!item) return false;
    auto it = std::find(disposables_->begin(), disposables_->end(), item);
    if (it == disposables_->end()) return false;
    disposables_->erase(it);
    return true;
}

const std::vector<CompositeDisposable::Item>& CompositeDisposable::Items() const
{
    ThrowIfDisposed();
    return *disposables_;
}

void CompositeDisposable::Dispose()
{
    if (!disposables_) return;
    // Items are disposed in the order they were added, before the list is released.
    for (const auto& item : *disposables_)
        if (item) item->Dispose();
    disposables_.reset();
}

} // namespace Corvel
