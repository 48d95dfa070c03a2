// A rigid-body mover driven straight by the joystick, with no navigation mesh and no
// formation. The hero manager does not assemble it; content may place it on a hero. Per
// physics step: in free state nothing; dead or blocked it stands (velocity zero); else its
// velocity is the joystick's unit direction (world x and z) x the movement speed x the
// step length, and it turns toward its rotation target, or along its walk while walking.
// A push blocks it until the hero wakes. It has no speed percentages and does not walk to
// points (NotImplementedException). Its IsMoving is the property that nothing sets; its
// walking state is published as ChangeMovementState on every flip.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "game/characters/IMovementController.h"

#include <memory>

namespace Engine {
class Rigidbody;
class Transform;
} // namespace Engine
namespace Brimrock::Data {
class HeroInfo;
}
namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Character {

class HeroMovementController final : public Engine::MonoBehaviour, public IMovementController {
public:
    Services::Events::Listeners<bool>& OnBlockedByAim() override { return onBlockedByAim_; }
    Engine::Vector3 MovementSpeed() const override;
    float CurrentMovementSpeed() const override;
    bool IsMoving() const override { return isMovingProperty_; }
    void SetIsMoving(bool value) { isMovingProperty_ = value; }
    void Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                    std::shared_ptr<Data::CharacterInfo> info) override;
    void SetMovementState(bool isAllowed, bool isFreeState) override;
    void SetFreezeState(bool isFrozen) override { isFrozen_ = isFrozen; }
    bool IsFrozen() const override { return isFrozen_; }
    void DecreaseSpeedMovementPercentageStack(int percentage) override;
    void IncrementSpeedMovementPercentageFromStack() override;
    void IncrementSpeedPercentage(int percentage) override;
    void MoveToPosition(const Engine::Vector3& position, Engine::Transform* targetMove) override;
    void Dispose() override;

    float RotationSpeed() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    Engine::Vector3 MoveDirection() const;
    void SetWalking(bool walking);

    Services::Events::ListenerList<bool> onBlockedByAim_;
    std::shared_ptr<Data::HeroInfo> heroInfo_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Ua::IUaService> uaService_;
    Engine::Handle<Engine::Rigidbody> rb_;
    bool isMoving_ = false;
    Engine::Vector2 joystickDirection_;
    IStatsHandler* statsHandler_ = nullptr;
    ICharacterManager* characterManager_ = nullptr;
    Engine::Handle<Engine::Transform> rotationTarget_;
    bool isBlocked_ = false;
    bool isFreeState_ = false;
    bool isFrozen_ = false;
    bool isMovingProperty_ = false;
    bool listening_ = false;
};

} // namespace Brimrock::Character
