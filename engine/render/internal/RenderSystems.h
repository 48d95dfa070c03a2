// The render module's frame work: the lists of components that the frame loop moves on
// (particle systems, trails) and the module's reset at shutdown.
#pragma once

#include "engine/core/Handle.h"

#include <algorithm>
#include <vector>

namespace Engine {
class ParticleSystem;
class TrailRenderer;
} // namespace Engine

namespace Engine::Internal {

// Components enabled on active objects, in the order they were enabled. Iteration works on
// a snapshot of handles and skips what was destroyed or disabled meanwhile, so callbacks
// may enable, disable or destroy components.
template <class T>
class LiveList {
public:
    void Add(T* item)
    {
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    }
    void Remove(T* item) { std::erase(items_, item); }
    bool Contains(const T* item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    std::size_t Size() const { return items_.size(); }
    void Clear() { items_.clear(); }

    template <class F>
    void ForEach(F&& f)
    {
        scratch_.assign(items_.begin(), items_.end());
        for (const auto& h : scratch_)
            if (T* item = h.Get(); item && item->IsActiveAndEnabled()) f(*item);
    }
    // For a step that runs no game code and so can neither add, remove nor destroy an
    // item while the list is walked: no handles are taken.
    template <class F>
    void ForEachSelfContained(F&& f)
    {
        for (T* item : items_)
            if (item->IsActiveAndEnabled()) f(*item);
    }

private:
    std::vector<T*> items_;
    std::vector<Handle<T>> scratch_;
};

LiveList<ParticleSystem>& ParticleSystems();
LiveList<TrailRenderer>& Trails();

} // namespace Engine::Internal
