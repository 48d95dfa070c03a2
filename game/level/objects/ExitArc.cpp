/*
 * Drives a room's exit gate from the level events and reports the player's entry back through
 * them. Awake shuts the gate and Start subscribes to room changes and room finishes, both of which
 * end in SetGatesState. That method sets the collider, glow, gate object and animator together,
 * and OnTriggerEnter relies on the collider state it leaves.
 */
#include "game/level/objects/ExitArc.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "framework/scheduling/Scheduler.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/internal/CharacterKinds.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

Engine::BoxCollider* ExitArc::ExitTrigger()
{
    if (!exitTrigger_) exitTrigger_ = GetComponent<Engine::BoxCollider>();
    return exitTrigger_.Get();
}

void ExitArc::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    levelService_ = hub.LevelService();
    events_ = hub.EventsService();
    SetGatesState(false);
}

void ExitArc::Start()
{
    // Without the event bus (a scene loaded outside a level) the arc stays a closed gate.
    if (!events_) return;
    auto& level = events_->LevelEvents();
    Engine::AddTo(level.RoomChanged()->Subscribe([this](LevelController* changed) {
        // The delayed call holds handles, not raw pointers, because the arc or the controller may
        // be gone by the time it runs; it then does nothing.
        Engine::Handle<LevelController> controller(changed);
        Engine::Handle<ExitArc> self(this);
        Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
            Corvel::Scheduling::SchedulerTarget(this),
            [self, controller] {
                ExitArc* arc = self.Get();
                LevelController* live = controller.Get();
                if (arc && live) arc->SetGatesState(live->IsLevelCleared());
            },
            0.0f, false);
    }),
                  this);
    Engine::AddTo(level.RoomFinished()->Subscribe([this](LevelController*) { SetGatesState(true); }), this);
}

void ExitArc::SetGatesState(bool opened)
{
    opened_ = opened;
    // Only opening plays an animation; shutting changes just the colliders and the glow.
    if (opened)
        if (auto* animator = gateAnimator.Get()) animator->SetTrigger(OpenTrigger);
    if (auto* trigger = ExitTrigger()) {
        // The collider is enabled in both states: shut, it has to block, and opened, it has to be
        // armed again after an earlier entry disabled it.
        trigger->SetEnabled(true);
        trigger->SetIsTrigger(opened);
    }
    if (auto* glow = glowVFX.Get()) glow->SetActive(opened);
    if (auto* gate = gateColliderRoot.Get()) gate->SetActive(!opened);
}

void ExitArc::SetColliderState(bool enabled)
{
    // Touches neither the trigger flag nor the opened state, and the next SetGatesState enables
    // the collider again.
    if (auto* trigger = ExitTrigger()) trigger->SetEnabled(enabled);
}

void ExitArc::OnTriggerEnter(Engine::Collider* other)
{
    if (!other || other->GetGameObject()->Layer() != internal::PlayerLayer()) return;
    Engine::BoxCollider* trigger = ExitTrigger();
    if (!trigger || !trigger->IsTrigger() || !trigger->Enabled()) return;
    // Disabled before the event is raised, so a second player collider, or an entry caused by a
    // subscriber, stops at the check above.
    trigger->SetEnabled(false);
    if (events_) events_->LevelEvents().ArcEntered();
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::ExitArc, "Brimrock.Level")
