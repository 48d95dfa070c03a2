// A character's knock-back: turns the hits on its own character into physical pushes or
// kinematic slides, gives the killing hit (and, where the enemy record allows, later hits
// on the body) a death push, and a death push backwards when an overkill phase ends for an
// enemy that ignores pushes. While a body it pushes bumps into another enemy, that enemy is
// pushed on.
//
// Publishes CharacterEvents.PushCharacter(target) after each hit push and, through its two
// handlers, WakeCharacterAfterPush(character) when a push is over. No push event follows a
// death push.
//
// Main thread; hits arrive after the target's stats handler has taken them (it subscribed
// at assembly, this component when it starts).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/characters/ICharacterPushHandler.h"
#include "game/characters/physics/KinematicPushHandler.h"
#include "game/characters/physics/PhysicPushHandler.h"

#include <memory>

namespace Brimrock::Data {
class CharacterInfo;
}
namespace Brimrock::Services::Events {
class CharacterDamagedInfo;
class IEventsService;
} // namespace Brimrock::Services::Events
namespace Brimrock::Level {
class OverkilledEventData;
}

namespace Brimrock::Character {

class ICharacterManager;

class CharacterPushHandler final : public Engine::MonoBehaviour, public ICharacterPushHandler {
public:
    // While true, hits are ignored and the pushes do not run (a ram skill, a spear carrying
    // the body).
    bool FreezePushes() const override { return freezePushes_; }
    void SetFreezePushes(bool value) override { freezePushes_ = value; }

    // By the asset service after the manager's assembly; `info` is the character's record.
    void Initialize(ICharacterManager* character, const std::shared_ptr<Data::CharacterInfo>& info);

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    PhysicPushHandler* Physic() const { return physicPushHandler.get(); }
    KinematicPushHandler* Kinematic() const { return kinematicPushHandler.get(); }
    bool IsDeathPushed() const { return isDead; }
    Engine::Rigidbody* Body() const { return body_.Get(); }

private:
    void OnCharacterDamaged(const std::shared_ptr<Services::Events::CharacterDamagedInfo>& info);
    void OnOverkilled(const std::shared_ptr<Level::OverkilledEventData>& data);
    void DeathPush(const Engine::Vector3& direction, const PushParametersPtr& parameters, float characterMultiplier);

    std::shared_ptr<Services::Events::IEventsService> events;
    ICharacterManager* character = nullptr;
    std::shared_ptr<Data::CharacterInfo> info_;
    std::unique_ptr<PhysicPushHandler> physicPushHandler;
    std::unique_ptr<KinematicPushHandler> kinematicPushHandler;
    bool isDead = false;
    bool deadlyHit = false;
    bool isPushAfterDeathEnabled = false;
    bool isDelayedPushAfterDeathEnabled = false;
    float currentAccumulationAfterDeathDelay = 0.0f;
    bool ignorePushesWhileInOverkill = false;
    PushParametersPtr successPushParameters;
    PushParametersPtr failPushParameters;
    float deathPushesMultiplier = 1.0f;
    Engine::Handle<Engine::Rigidbody> body_;
    float deltaTime_ = 0.02f;
    bool freezePushes_ = false;
};

} // namespace Brimrock::Character
