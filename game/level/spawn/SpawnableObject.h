// Base of the special objects that special waves put into a room (the loot box is one).
// The spawner needs two things of such an object: where it stands, so that new objects
// keep their distance from it, and a call when it goes away, so that it stops counting.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <functional>

namespace Brimrock::Level {

class SpawnableObject : public Engine::MonoBehaviour {
public:
    using RemovedCallback = std::function<void()>;

    // In slot order.
    // The callback the object invokes when it goes away; empty when nobody listens.
    virtual const RemovedCallback& OnRemoved() const { return onRemoved_; }
    virtual void SetOnRemoved(RemovedCallback callback) { onRemoved_ = std::move(callback); }
    // Where the object stands: the value the derived object last stored.
    virtual Engine::Vector3 Position() const { return position; }

    // Chains `handler` after the callback already set (both run, in that order).
    void AddOnRemoved(RemovedCallback handler);

protected:
    SpawnableObject() = default;

    // Runs the callback when there is one. A derived object calls it once, when it ends.
    void InvokeOnRemoved() const;

    // Set by the derived object.
    Engine::Vector3 position;

private:
    RemovedCallback onRemoved_;
};

} // namespace Brimrock::Level
