// The lifetime of a pooled effect object: once started, it calls its stop action after
// `lifeTime` seconds of unscaled time (a paused or slowed game does not hold an effect),
// unless it is killed or restarted first or the object is destroyed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace Brimrock::Data {

class VfxRegulator : public Engine::MonoBehaviour {
public:
    float lifeTime = 2.0f; // seconds; negative: runs until stopped by someone else
    BRIM_FIELDS(lifeTime)

    // Replaces a pending call; onStop may be empty.
    void Initialize(std::function<void()> onStop);
    // Cancels the pending call, so the stop action does not run.
    void Kill();
    bool IsPending() const { return pending_ && pending_->IsActive(); }

private:
    Engine::TweenPtr pending_;
};

} // namespace Brimrock::Data
