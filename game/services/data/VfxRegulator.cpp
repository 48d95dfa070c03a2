#include "game/services/data/VfxRegulator.h"

#include "engine/tween/Tweens.h"

namespace Brimrock::Data {

void VfxRegulator::Initialize(std::function<void()> onStop)
{
    Kill();
    if (lifeTime < 0.0f) return;
    // Handed over as it is (no wrapper around it, which would be allocated on every play).
    if (!onStop) onStop = [] {};
    // Linked to the object: destroying it drops the call, which therefore never outlives it.
    pending_ = Engine::Tweens::DelayedCall(lifeTime, std::move(onStop), true)->SetLink(GetGameObject());
}

void VfxRegulator::Kill()
{
    if (pending_ && pending_->IsActive()) pending_->Kill();
    pending_.reset();
}

} // namespace Brimrock::Data
