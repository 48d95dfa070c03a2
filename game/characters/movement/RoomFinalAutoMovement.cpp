/*
 * Reacts to two level events: one starts a pair of tweens on the hero's transform, the other
 * completes them and takes the movement state back. Initialize must run first, because it stores
 * the pointers both handlers use and makes the subscriptions. The handlers share the two tween
 * handles, which are filled by the first and emptied by the second.
 */
#include "game/characters/movement/RoomFinalAutoMovement.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/characters/IStatsHandler.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

void RoomFinalAutoMovement::Initialize(ICharacterManager* characterManager)
{
    characterManager_ = characterManager;
    movementController_ = characterManager ? characterManager->MovementController() : nullptr;
    eventsService_ = Services::ServicesHub::Instance().EventsService();
    // Without the events service nothing is subscribed, so the handlers, which use eventsService_
    // unchecked, are not reached through events.
    if (!eventsService_) return;
    auto& level = eventsService_->LevelEvents();
    Engine::AddTo(level.LevelAutoFinish()->Subscribe([this](const Engine::Vector3& point) { OnLevelAutoFinish(point); }),
                  this);
    Engine::AddTo(level.RoomChanged()->Subscribe([this](Level::LevelController*) { OnRoomChanged(); }), this);
}

void RoomFinalAutoMovement::OnLevelAutoFinish(const Engine::Vector3& finalPoint)
{
    IStatsHandler* stats = characterManager_ ? characterManager_->StatsHandler() : nullptr;
    if (!stats || stats->IsDead()) return;
    Engine::Transform* root = GetTransform();
    move_ = Engine::TransformTweens::Move(root, finalPoint, WalkDuration);
    look_ = Engine::TransformTweens::LookAt(root, finalPoint, WalkDuration);
    if (movementController_) movementController_->SetMovementState(true, true);
    eventsService_->CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(characterManager_), true);
}

void RoomFinalAutoMovement::OnRoomChanged()
{
    // Both handles are empty when a room changes without a walk before it; the state change below
    // is still published then. Resetting them keeps a later room change from touching an old
    // tween.
    for (Engine::TweenPtr* tween : {&move_, &look_}) {
        if (*tween && (*tween)->IsActive()) (*tween)->Complete();
        tween->reset();
    }
    eventsService_->CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(characterManager_), false);
    if (movementController_) movementController_->SetMovementState(true, false);
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::RoomFinalAutoMovement, "Brimrock.Character")
