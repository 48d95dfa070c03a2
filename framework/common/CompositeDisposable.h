// A set of disposables released together by their owner (one owner, one thread).
#pragma once

#include "engine/types/Disposable.h"

#include <memory>
#include <optional>
#include <vector>

namespace Corvel {

class CompositeDisposable final : public Engine::IDisposable {
public:
    using Item = std::shared_ptr<Engine::IDisposable>;

    CompositeDisposable() : disposables_(std::in_place) {}
    explicit CompositeDisposable(std::size_t capacity) : disposables_(std::in_place) { disposables_->reserve(capacity); }
    explicit CompositeDisposable(std::vector<Item> items) : disposables_(std::move(items)) {}

    int Count() const;
    bool IsReadOnly() const { return false; }
    // An empty item is ignored.
    void Add(Item item);
    void Clear();
    bool Contains(const Item& item) const;
    void CopyTo(std::vector<Item>& array, std::size_t arrayIndex) const;
    bool Remove(const Item& item);
    // The items in insertion order.
    const std::vector<Item>& Items() const;
    std::vector<Item>::const_iterator begin() const { return Items().begin(); }
    std::vector<Item>::const_iterator end() const { return Items().end(); }

    // Disposes every item in insertion order, then the set is disposed. An item that
    // throws stops the disposal there and leaves the set as it was.
    void Dispose() override;
    bool IsDisposed() const { return !disposables_.has_value(); }

private:
    void ThrowIfDisposed() const;
    std::optional<std::vector<Item>> disposables_;
};

} // namespace Corvel
