/*
 * Connects room markers to the level events, and switches a gate sign between number and boss
 * icon. The exit and the automatic walk trigger share one pattern: Awake subscribes, an event
 * enables the collider, and a player-layer entry disables it and raises an event in turn. The
 * collider's enabled state is thus the record of whether the marker may still fire. Both use the
 * events service without a null check, so it must exist before they wake.
 */
#include "game/level/objects/LevelMarkers.h"

#include "engine/content/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/rx/AddTo.h"
#include "game/level/LevelController.h"
#include "game/level/internal/CharacterKinds.h"
#include "game/services/hub/ServicesHub.h"

#include <string>

namespace Brimrock::Level {

namespace {

// A null collider counts as not on the player layer, so the handlers need no check of their own.
bool IsOnPlayerLayer(const Engine::Collider* collider)
{
    return collider && collider->GetGameObject()->Layer() == internal::PlayerLayer();
}

} // namespace

// ---------------------------------------------------------------- level exit

void LevelExit::Awake()
{
    events_ = Services::ServicesHub::Instance().EventsService();
    auto& level = events_->LevelEvents();
    // No state is set in Awake itself; the glow and collider stay as the scene has them until one
    // of these events arrives.
    Engine::AddTo(level.RoomChanged()->Subscribe([this](LevelController*) { SetExitState(false); }), this);
    Engine::AddTo(level.RoomFinished()->Subscribe([this](LevelController*) { SetExitState(true); }), this);
    trigger_ = GetComponent<Engine::Collider>();
}

void LevelExit::SetExitState(bool opened)
{
    if (auto* glow = glowVFX.Get()) glow->SetActive(opened);
    if (auto* trigger = trigger_.Get()) trigger->SetEnabled(opened);
}

void LevelExit::OnTriggerEnter(Engine::Collider* other)
{
    Engine::Collider* trigger = trigger_.Get();
    if (!IsOnPlayerLayer(other) || (trigger && !trigger->Enabled())) return;
    // Disabling comes before the event, so another entry during its handling is turned away.
    if (trigger) trigger->SetEnabled(false);
    events_->LevelEvents().ArcEntered();
}

// ---------------------------------------------------------------- gate sign

void GateSign::SetNumber(int number)
{
    if (auto* label = text.Get()) {
        label->text = std::to_string(number);
        // EnableBossIcon deactivates the label's whole object, so setting the text alone would not
        // bring the number back.
        label->GetGameObject()->SetActive(true);
    }
    if (auto* icon = bossIcon.Get()) icon->SetActive(false);
}

void GateSign::EnableBossIcon()
{
    if (auto* label = text.Get()) label->GetGameObject()->SetActive(false);
    if (auto* icon = bossIcon.Get()) icon->SetActive(true);
}

// ---------------------------------------------------------------- automatic final walk

void AutoArcEnter::Awake()
{
    events_ = Services::ServicesHub::Instance().EventsService();
    col_ = GetComponent<Engine::Collider>();
    Engine::AddTo(events_->LevelEvents().RoomChanged()->Subscribe([this](LevelController* controller) {
        if (auto* col = col_.Get()) col->SetEnabled(true);
        // Kept for the entry check, which asks this controller whether the room is cleared at that
        // moment.
        levelController_ = controller;
    }),
                  this);
}

void AutoArcEnter::OnTriggerEnter(Engine::Collider* other)
{
    Engine::Collider* col = col_.Get();
    if (!IsOnPlayerLayer(other) || (col && !col->Enabled())) return;
    LevelController* controller = levelController_.Get();
    // This test comes before the collider is disabled, so entering too early does not use up the
    // trigger: the player can come back once the room is cleared.
    if (!controller || !controller->IsLevelCleared()) return;
    if (col) col->SetEnabled(false);
    // Without a final point the squad is sent to this trigger's own position.
    const Engine::Vector3 point = finalPoint ? finalPoint->Position() : GetTransform()->Position();
    events_->LevelEvents().AutoLevelFinish(point);
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::LevelEnter, "Brimrock.Level")
BRIM_COMPONENT(Brimrock::Level::LevelExit, "Brimrock.Level")
BRIM_COMPONENT(Brimrock::Level::GateSign, "Brimrock.Level")
BRIM_COMPONENT(Brimrock::Level::AutoArcEnter, "Brimrock.Level")
