// Every hero's walk to the level's final point when the level finishes by itself: on
// LevelAutoFinish(finalPoint) a living hero is moved there over WalkDuration seconds while
// it turns to face the point, its mover in free state (allowed), and ChangeMovementState
// (hero, true) is published. The next room change ends the walk's tweens at their end
// values, publishes ChangeMovementState(hero, false) and hands the hero back to its mover.
// Only the walk's own tweens are ended: the entrance fall that may still be running on the
// root when the first room starts lands where the squad was placed, not where it began.
// The hero asset service adds it as the hero's last part.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace Engine {
struct Vector3;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class ICharacterManager;
class IMovementController;

class RoomFinalAutoMovement final : public Engine::MonoBehaviour {
public:
    static constexpr float WalkDuration = 1.4f; // seconds of scaled time

    void Initialize(ICharacterManager* characterManager);

private:
    void OnLevelAutoFinish(const Engine::Vector3& finalPoint);
    void OnRoomChanged();

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    ICharacterManager* characterManager_ = nullptr;
    IMovementController* movementController_ = nullptr;
    Engine::TweenPtr move_;
    Engine::TweenPtr look_;
};

} // namespace Brimrock::Character
