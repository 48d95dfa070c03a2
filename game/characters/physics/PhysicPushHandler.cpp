/*
 * Applies forces to the rigid body for hits and deaths and watches hit pushes until the body
 * rests. HitPush and DeathPush both work out their strengths and go through PhysicPush, but only
 * HitPush sets the pushing flag that CustomFixedUpdate and TryPushAnotherEnemy depend on.
 * CustomFixedUpdate adds a fixed delta per call, so it has to run once per physics step; it
 * restores the body and sends the wake event. A bump is passed on as a damage event, not by a
 * direct call to the other character's handler.
 */
#include "game/characters/physics/PhysicPushHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/RagdollSwitcher.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

PhysicPushHandler::PhysicPushHandler(Engine::Rigidbody* rigidbody, ICharacterManager* owner,
                                     Services::Events::IEventsService* events)
    : body(rigidbody), character(owner), events_(events)
{
    // Without a timings record the defaults in the header stay in force.
    if (auto timings = Data::DataHub::Instance().GameTimings()) {
        chainReactionForceMultiplier = timings->chainReactionForceMultiplier;
        chainReactionMinForce = timings->chainReactionMinForce;
    }
    isKinematic = rigidbody && rigidbody->IsKinematic();
    auto time = Services::ServicesHub::Instance().TimeService();
    deltaTime = time ? time->FixedDeltaTime() : Engine::Time::FixedDeltaTime();
}

void PhysicPushHandler::PhysicPush(const Engine::Vector3& direction, float force, float forceUp, float torque,
                                   bool noRotation)
{
    Engine::Rigidbody* rb = body.Get();
    if (!rb) return;
    // A kinematic body ignores forces, so this has to come before AddForce.
    rb->SetIsKinematic(false);
    rb->SetConstraints(noRotation ? PhysicsConstants::DefaultRigidbodyConstraints : Engine::RigidbodyConstraints::None);
    rb->WakeUp();
    // The direction is used as it comes: its length scales the sideways force, while the upward
    // force does not depend on it.
    rb->AddForce(direction * force + Engine::Vector3::up * forceUp, Engine::ForceMode::Force);
    rb->AddTorque(-rb->GetTransform()->Right() * torque, Engine::ForceMode::Force);
}

void PhysicPushHandler::HitPush(const Engine::Vector3& direction, const PushParametersPtr& pushParameters,
                                bool fromEnemy)
{
    if (!pushParameters || (fromEnemy && isPushing)) return;
    parameters = pushParameters;
    // The percentage is the full spread, not the deviation to each side: at 20, draws of 0 and 1
    // give factors of 1.1 and 0.9. One draw serves both forces, so the strength varies but their
    // ratio stays the same.
    const float variance = 1.0f + pushParameters->pushForceVariancePercent * 0.01f * (0.5f - Engine::Random::Value());
    PhysicPush(direction, pushParameters->pushForce * variance, pushParameters->pushUpForce * variance, 0.0f, true);
    pushingTime = 0.0f;
    isPushing = true;
}

void PhysicPushHandler::DeathPush(const Engine::Vector3& direction, const PushParametersPtr& pushParameters,
                                  float characterDeathPushMultiplier, bool noRotation,
                                  Helpers::RagdollSwitcher* ragdollSwitcher)
{
    if (!pushParameters) return;
    parameters = pushParameters;
    // The product is kept between calls. With a settings multiplier of 1.5 and a character
    // multiplier of 2, the first call pushes at 3 and a second at 9; if the settings ignore
    // character multipliers, it is 1.5 and then 2.25.
    deathPushMultiplier *= pushParameters->deathPushMultiplier *
                           (pushParameters->ignoreCharacterMultipliers ? 1.0f : characterDeathPushMultiplier);
    // Force, lift and torque are drawn separately, so deaths differ in angle and spin as well as
    // strength. The draws are added before multiplying: a force of 100 with a draw of 10 at
    // multiplier 3 gives 330.
    const float forceDraw = Engine::Random::Range(-pushParameters->forceAddition, pushParameters->forceAddition);
    const float upDraw = Engine::Random::Range(-pushParameters->forceUpAddition, pushParameters->forceUpAddition);
    const float torqueDraw = Engine::Random::Range(-pushParameters->torqueAddition, pushParameters->torqueAddition);
    const float m = deathPushMultiplier;
    PhysicPush(direction, (pushParameters->deathPushForce + forceDraw) * m,
               (pushParameters->deathPushUpForce + upDraw) * m, (pushParameters->deathPushTorque + torqueDraw) * m,
               noRotation);
    if (ragdollSwitcher) ragdollSwitcher->EnableRagdoll();
}

void PhysicPushHandler::CustomFixedUpdate()
{
    if (!isPushing) return;
    pushingTime += deltaTime;
    Engine::Rigidbody* rb = body.Get();
    if (!rb) {
        // With the body gone there is nothing to restore, and the push ends without a wake event.
        isPushing = false;
        return;
    }
    // The force has not yet moved the body when a push begins, so a speed check alone could take
    // it for resting and end the push at once. The minimum time prevents that.
    if (pushingTime <= MinPushingTime || rb->Velocity().Magnitude() >= RestSpeed) return;
    rb->SetIsKinematic(isKinematic);
    rb->SetConstraints(PhysicsConstants::DefaultRigidbodyConstraints);
    isPushing = false;
    if (events_) events_->CharacterEvents().WakeCharacterAfterPush(dynamic_cast<Engine::Object*>(character));
}

void PhysicPushHandler::TryPushAnotherEnemy(ICharacterManager* enemy)
{
    if (!isPushing || !parameters || !enemy || !enemy->Root() || !events_) return;
    Engine::Rigidbody* rb = body.Get();
    if (!rb) return;
    // Keeps chains short. With the defaults of 0.1 and 100 a push must exceed 1000 to be passed
    // on: one of 2000 hands on 200, which would hand on only 20 and so stops there.
    if (parameters->pushForce * chainReactionForceMultiplier <= chainReactionMinForce) return;
    // Push settings are never changed once made, so the weaker copy of one is made once
    // and handed to every bump of the same push.
    if (chainSource_ != parameters || !chain_) {
        // Only the hit push fields are filled in; the rest keep the defaults of PushParameters.
        auto chain = std::make_shared<PushParameters>();
        chain->physicPush = parameters->physicPush;
        chain->pushForce = parameters->pushForce * chainReactionForceMultiplier;
        chain->pushUpForce = parameters->pushUpForce * chainReactionForceMultiplier;
        chain->pushForceVariancePercent = parameters->pushForceVariancePercent;
        chain_ = std::move(chain);
        // Holding the source keeps it alive, so new settings cannot appear at the same address and
        // be mistaken for it in the pointer comparison above.
        chainSource_ = parameters;
    }
    const PushParametersPtr& chain = chain_;
    // Away from this body: the bumped enemy is shoved on in the direction it was hit from.
    Engine::Vector3 away = enemy->Root()->GetTransform()->Position() - rb->Position();
    // Dropping the height keeps a difference in level between the two bodies from tilting the push
    // up or down.
    away.y = 0.0f;
    events_->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
        dynamic_cast<Engine::Object*>(character), enemy, 0, false, away, chain, character ? character->Root() : nullptr,
        Services::Events::DamageType::None, false));
}

void PhysicPushHandler::NeverBeKinematic()
{
    if (Engine::Rigidbody* rb = body.Get()) rb->SetIsKinematic(false);
    // CustomFixedUpdate puts this remembered value back after a hit push, so changing the body
    // alone would last only until then.
    isKinematic = false;
}

} // namespace Brimrock::Character
