/*
 * Turns damage, death and overkill events about one character into pushes of its rigid body.
 * Initialize builds the two push handlers and must run before Start, which subscribes with the
 * character and event service stored there. A living character's hit goes to the physical or the
 * kinematic handler, as the push parameters say. Once death is reported, hits go through DeathPush
 * instead, unless the record reserves that push for the overkill event. FixedUpdate advances both
 * handlers and counts down the time in which a corpse can still be pushed.
 */
#include "game/characters/physics/CharacterPushHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/rx/AddTo.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/RagdollSwitcher.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock::Character {

void CharacterPushHandler::Initialize(ICharacterManager* manager, const std::shared_ptr<Data::CharacterInfo>& info)
{
    auto& hub = Services::ServicesHub::Instance();
    events = hub.EventsService();
    character = manager;
    info_ = info;
    Engine::GameObject* root = GetGameObject();
    // The search covers children and inactive objects. A body found there keeps its own settings;
    // only one added here is made kinematic and given the default constraints.
    Engine::Rigidbody* body = root->GetComponentInChildren<Engine::Rigidbody>(true);
    if (!body) {
        body = root->AddComponent<Engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetConstraints(PhysicsConstants::DefaultRigidbodyConstraints);
    }
    body_ = body;
    ISkinHandler* skin = manager ? manager->SkinHandler() : nullptr;
    Engine::Transform* rotateTarget = skin ? skin->SkinRoot() : nullptr;
    // Both handlers work on the same body and receive bare pointers, while the shared owner of the
    // event service stays in this component.
    physicPushHandler = std::make_unique<PhysicPushHandler>(body, manager, events.get());
    kinematicPushHandler =
        std::make_unique<KinematicPushHandler>(body, manager, info.get(), rotateTarget, events.get());
    // Only enemy records carry these settings; for a hero the fields keep their initial values.
    if (const auto* enemy = dynamic_cast<const Data::EnemyInfo*>(info.get())) {
        isPushAfterDeathEnabled = enemy->usePushAfterDeath;
        isDelayedPushAfterDeathEnabled = enemy->useDelayedPushAfterDeath;
        currentAccumulationAfterDeathDelay = enemy->accumulationAfterDeathDelay;
        ignorePushesWhileInOverkill = enemy->ignorePushes;
        successPushParameters = enemy->successPushParameters;
        failPushParameters = enemy->failPushParameters;
        deathPushesMultiplier = enemy->deathPushesMultiplier;
    }
    auto time = hub.TimeService();
    // Read once and reused for the countdown in FixedUpdate; the engine's fixed step serves when
    // there is no time service.
    deltaTime_ = time ? time->FixedDeltaTime() : Engine::Time::FixedDeltaTime();
}

void CharacterPushHandler::Start()
{
    if (!events) return;
    auto& characters = events->CharacterEvents();
    // Each subscription is tied to this component, so it ends when the component is destroyed.
    Engine::AddTo(characters.SubscribeCharacterDamagedOf(
                      character, [this](const Services::Events::CharacterDamagedInfoPtr& info) { OnCharacterDamaged(info); }),
                  this);
    Engine::AddTo(characters.SubscribeCharacterDiedOf(character, [this](ICharacterManager* died) {
        // deadlyHit marks the reported death, while isDead is set later, by the first death push.
        // OnCharacterDamaged relies on the difference.
        if (died && died == character) deadlyHit = true;
    }),
                  this);
    Engine::AddTo(characters.CharacterOverkilled()->Subscribe(
                      [this](const std::shared_ptr<Level::OverkilledEventData>& data) { OnOverkilled(data); }),
                  this);
}

void CharacterPushHandler::FixedUpdate()
{
    // Frozen pushes stop the countdown as well as both handlers.
    if (freezePushes_ || !physicPushHandler) return;
    physicPushHandler->CustomFixedUpdate();
    kinematicPushHandler->CustomFixedUpdate();
    // With a delay of 0.1 and a step of 0.02, the time runs out after about five steps.
    if (deadlyHit) currentAccumulationAfterDeathDelay -= deltaTime_;
}

void CharacterPushHandler::OnCollisionEnter(const Engine::Collision& collision)
{
    if (!physicPushHandler || !collision.gameObject) return;
    if (collision.gameObject->Layer() != Services::LayerManager::EnemyLayer()) return;
    // The manager is looked up through the parents because the object that was hit may be a child
    // of the enemy's root.
    physicPushHandler->TryPushAnotherEnemy(collision.gameObject->GetComponentInParent<ICharacterManager>());
}

void CharacterPushHandler::OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info)
{
    if (freezePushes_ || !info || !physicPushHandler) return;
    const PushParametersPtr& parameters = info->PushSettings();
    if (info->Target() != character || !parameters) return;
    // Each kind of push has its own measure. A physical push with force 0 counts as none even if
    // its pushTiles is 2.
    const bool noPush = parameters->physicPush ? Engine::Mathf::Approximately(parameters->pushForce, 0.0f)
                                               : Engine::Mathf::Approximately(parameters->pushTiles, 0.0f);
    // After the death report even a push without strength goes on, so that a weak killing blow can
    // still reach DeathPush.
    if (noPush && !deadlyHit) return;
    if (Engine::Mathf::Approximately(info->Force().Magnitude(), 0.0f)) return;
    // isDead is still false at the first death push, so this test cannot stop that one; later ones
    // need one of the two flags.
    if (isDead && !isPushAfterDeathEnabled && !isDelayedPushAfterDeathEnabled) return;

    if (deadlyHit) {
        if (ignorePushesWhileInOverkill) return;
        // With the delayed option on, hits count only while time is left, even if
        // isPushAfterDeathEnabled is set too.
        if (isDelayedPushAfterDeathEnabled && currentAccumulationAfterDeathDelay <= 0.0f) return;
        Engine::Vector3 direction = info->Force();
        if (parameters->ignoreDeathPushForceY) direction.y = 0.0f;
        DeathPush(direction, parameters, deathPushesMultiplier);
        return;
    }
    if (parameters->physicPush) {
        Engine::Vector3 direction = info->Force();
        // Flattened and then normalized, so the force gives only a heading: (0, 2, 5) becomes (0,
        // 0, 5) and then (0, 0, 1). The kinematic handler gets the force unchanged.
        direction.y = 0.0f;
        const bool fromEnemy =
            info->DamageObject && info->DamageObject->Layer() == Services::LayerManager::EnemyLayer();
        physicPushHandler->HitPush(direction.Normalized(), parameters, fromEnemy);
    } else {
        kinematicPushHandler->HitPush(info->Force(), parameters);
    }
    // Reached only for a living character's push, as the death branch has returned by now.
    if (events) events->CharacterEvents().PushCharacter(dynamic_cast<Engine::Object*>(info->Target()));
}

void CharacterPushHandler::OnOverkilled(const std::shared_ptr<Level::OverkilledEventData>& data)
{
    // The flag that admits this push is the one that turns away death pushes in
    // OnCharacterDamaged, so a character gets its death pushes from one source or the other.
    if (!data || data->CharacterManager() != character || !ignorePushesWhileInOverkill || !physicPushHandler) return;
    // Thrown backwards from where it faces, with multiplier 1 in place of the record's
    // deathPushesMultiplier.
    DeathPush(-GetTransform()->Forward(), data->IsSuccess() ? successPushParameters : failPushParameters, 1.0f);
}

void CharacterPushHandler::DeathPush(const Engine::Vector3& direction, const PushParametersPtr& parameters,
                                     float characterMultiplier)
{
    // Both handlers share the body, so both are told before the push that it must stay
    // non-kinematic.
    physicPushHandler->NeverBeKinematic();
    kinematicPushHandler->NeverBeKinematic();
    physicPushHandler->DeathPush(direction, parameters, characterMultiplier, info_ && info_->LockRotationOnDeath(),
                                 GetGameObject()->GetComponentInChildren<Helpers::RagdollSwitcher>(true));
    isDead = true;
}

namespace {

Engine::Component* BuildPush(Engine::GameObject* root, ICharacterManager* manager,
                             const std::shared_ptr<Data::CharacterInfo>& info)
{
    // Without a root or a manager nothing is added and the caller gets null.
    if (!root || !manager) return nullptr;
    auto* handler = root->AddComponent<CharacterPushHandler>();
    handler->Initialize(manager, info);
    return handler;
}

// The constant exists for its initializer, which registers the builder for enemies and heroes
// during static initialization, with no explicit call.
const bool partsRegistered = [] {
    Level::CharacterAssembly::Register(Level::EnemyPart::Push,
                                       [](Level::EnemyAssembly& a) { return BuildPush(a.root, a.manager, a.record); });
    Level::CharacterAssembly::Register(Level::HeroPart::Push,
                                       [](Level::HeroAssembly& a) { return BuildPush(a.root, a.manager, a.info); });
    return true;
}();

} // namespace

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::CharacterPushHandler, "Brimrock.Character")
