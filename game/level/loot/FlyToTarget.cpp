/*
 * Moves an object to a target with one tween that runs progress_ from 0 to 1 and places the object
 * anew at each step. Initialize replaces the running tween, and KillFlight is the shared way to
 * stop it. The callbacks reach the component through a handle, so they do nothing once it has
 * gone.
 */
#include "game/level/loot/FlyToTarget.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Brimrock::Level {

void FlyToTarget::Initialize(Engine::GameObject* target, float speed)
{
    if (!Engine::IsAlive(target)) return;
    target_ = target;
    start_ = GetTransform()->Position();
    lastTargetPosition_ = target->GetTransform()->Position();
    const float distance = Engine::Vector3::Distance(start_, lastTargetPosition_);
    // A distance of 10 at speed 5 takes 2 seconds; a speed of zero or less gives a duration of 0
    // instead of a division by zero.
    const float duration = speed > 0.0f ? distance / speed : 0.0f;
    // The old tween must end before progress_ is reset, since both tweens would write the same
    // field and position.
    KillFlight();
    progress_ = 0.0f;

    Engine::Handle<FlyToTarget> self(this);
    flyTween_ = Engine::Tweens::To([self] { return self ? self->progress_ : 1.0f; },
                                   [self](float v) {
                                       FlyToTarget* flight = self.Get();
                                       if (!flight) return;
                                       flight->progress_ = v;
                                       // The item follows a moving target; a target that went keeps its last place.
                                       if (Engine::GameObject* to = flight->target_.Get())
                                           flight->lastTargetPosition_ = to->GetTransform()->Position();
                                       // v is already eased: halfway through the time it is 0.25,
                                       // so the item has covered a quarter of the way.
                                       flight->GetTransform()->SetPosition(
                                           Engine::Vector3::Lerp(flight->start_, flight->lastTargetPosition_, v));
                                   },
                                   1.0f, duration)
                    ->SetEase(Engine::Ease::InQuad)
                    ->SetTarget(GetTransform())
                    ->SetLink(GetGameObject())
                    ->OnComplete([self] {
                        if (FlyToTarget* flight = self.Get()) flight->targetAchieved_.Emit();
                    });
}

void FlyToTarget::KillFlight()
{
    if (flyTween_ && flyTween_->IsActive()) flyTween_->Kill();
    flyTween_.reset();
}

void FlyToTarget::OnDisable() { KillFlight(); }

void FlyToTarget::OnDestroy() { KillFlight(); }

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::FlyToTarget, "Brimrock.Level")
