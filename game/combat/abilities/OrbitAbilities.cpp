/*
 * Circles weapons and shields around a holder: ApplyAbility spawns them, each fixed step moves
 * them along the circle and Disable destroys them. No angle is stored; Orbit reads it back from
 * where an object stands relative to the holder's previous position, so that position must be
 * recorded after spawning and again at the end of each step. Circle weapons on one holder share
 * the circle, and a newly applied one spreads the others out again. Contacts of a weapon become
 * damage and buff events through its trigger handler.
 */
#include "game/combat/abilities/OrbitAbilities.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/rx/AddTo.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/IBuff.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/level/assets/AssetPaths.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <cmath>

namespace Brimrock::Combat {

using namespace Abilities;

// ---------------------------------------------------------------- orbit

namespace Abilities {

Engine::Vector3 Orbit::GetPosition(const Engine::Vector3& holderPosition, float angle) const
{
    // Angle 0 lies toward +x and 90 toward +z: with a spawnRadius of 2 the offsets are (2,
    // spawnHeight, 0) and about (0, spawnHeight, 2).
    const float radians = angle * Engine::Mathf::Deg2Rad;
    return Ground(holderPosition) +
           Engine::Vector3(std::cos(radians) * spawnRadius, spawnHeight, std::sin(radians) * spawnRadius);
}

float Orbit::CurrentAngle(const Engine::Vector3& objectPosition) const
{
    // Measured from where the holder stood at the last step, because the object still circles that
    // point. Against the new position, the holder's own movement would falsify the angle.
    const Engine::Vector3 offset = (Ground(objectPosition) - previousHandlerPosition).Normalized();
    // Angle only yields 0 to 180, so the sign of the cross product tells the two halves apart. An
    // offset along +z gives y = -1 and stays 90; one along -z gives y = 1 and becomes 360 - 90 =
    // 270. Exactly on +x the result is 360, the same point as 0.
    const float a = Engine::Vector3::Angle(Engine::Vector3::right, offset);
    return Engine::Vector3::Cross(Engine::Vector3::right, offset).y < 0.0f ? a : 360.0f - a;
}

void Orbit::Step(Engine::Transform* object, const Engine::Vector3& holderPosition, float degrees) const
{
    // The angle is read around the old centre and the object placed around the new one. Radius and
    // height come from the settings each time, so rounding errors cannot widen or shrink the
    // circle. The caller updates previousHandlerPosition after its last object, since the others
    // still need the old value.
    object->SetPosition(GetPosition(holderPosition, CurrentAngle(object->Position()) + degrees));
}

} // namespace Abilities

namespace {

Engine::Vector3 HolderPosition(const Engine::Handle<Engine::Transform>& root)
{
    const Engine::Transform* transform = root.Get();
    // A holder that is gone counts as standing at the world origin.
    return transform ? transform->Position() : Engine::Vector3::zero;
}

Engine::Transform* SpawnParent(const Engine::Handle<Engine::Transform>& root)
{
    const Engine::Transform* transform = root.Get();
    // Spawned objects become siblings of the holder's root, not children, so they do not inherit
    // its movement or turning; the orbit code has to carry them along.
    return transform ? transform->Parent() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- circle bullet

void CircleBullet::Initialize(ICharacterManager* characterManager, int layer, const Character::Stats& stats,
                              std::vector<std::shared_ptr<IBuff>> buffs,
                              std::shared_ptr<Services::Events::IEventsService> events)
{
    characterManager_ = characterManager;
    // Kept beside the raw manager pointer to tell whether the holder still exists; OnTriggerEnter
    // asks it before using that pointer.
    holderRoot_ = characterManager ? characterManager->Root() : nullptr;
    layer_ = layer;
    stats_ = stats;
    buffs_ = std::move(buffs);
    events_ = std::move(events);
    if (!events_) return;
    // The callback holds a handle instead of `this`, and the subscription ends with the bullet's
    // object. It only sets a flag, because the trail has to be cleared after the next move, in
    // CustomUpdate.
    const Engine::Handle<CircleBullet> self(this);
    Engine::AddTo(events_->LevelEvents().RoomChanged()->Subscribe([self](Level::LevelController*) {
                      if (CircleBullet* bullet = self.Get()) bullet->areTrailsDisabled_ = true;
                  }),
                  GetGameObject());
}

void CircleBullet::CustomUpdate(float /*time*/)
{
    if (!areTrailsDisabled_) return;
    // Drops the points laid so far, including the jump to a new room, so no streak is drawn across
    // it.
    if (auto* trail = GetGameObject()->GetComponentInChildren<Engine::TrailRenderer>(true)) trail->Clear();
    areTrailsDisabled_ = false;
}

void CircleBullet::OnTriggerEnter(Engine::Collider* other)
{
    if (!other || !events_ || other->GetGameObject()->Layer() != layer_) return;
    // A holder that is gone deals nothing: its manager would be a dangling sender.
    if (!holderRoot_.Get()) return;
    // The collider may sit on a child object, so the character is looked up through its parents.
    ICharacterManager* target = other->GetGameObject()->GetComponentInParent<ICharacterManager>(true);
    if (!target) return;
    auto& characters = events_->CharacterEvents();
    characters.DamageCharacter(Services::Events::HitRecords::Make(
        dynamic_cast<Engine::Object*>(characterManager_), target, stats_.atk, false, GetTransform()->Forward(), nullptr,
        GetGameObject(), Services::Events::DamageType::None, false));
    // The buffs follow the damage, with one event for each buff.
    for (const auto& buff : buffs_) characters.SetBuffOnTarget(characterManager_, target, buff);
}

// ---------------------------------------------------------------- circle weapon

void CircleWeaponAbilityComponent::Initialize(ICharacterManager* manager)
{
    state.characterManager = manager;
    state.root = RootOf(manager);
    Character::IStatsHandler* stats = StatsOf(manager);
    // weaponStats are percentages of the holder's current stats: 50 against a value of 40 gives
    // 20. They are worked out here once, so later stat changes do not reach weapons spawned from
    // this result.
    state.weaponCalculatedStats = stats ? (weaponStats * stats->CurrentStats()) * 0.01f : Character::Stats{};
    state.eventsService = Services::ServicesHub::Instance().EventsService();
    state.orbit.spawnRadius = spawnRadius;
    state.orbit.spawnHeight = spawnHeight;
}

void CircleWeaponAbilityComponent::ApplyAbility()
{
    // Degrees per second; rotationPeriod must not be 0. A period of 4 seconds gives 90.
    state.bulletsSpeed = 360.0f / rotationPeriod;
    PlayVfx(applyAbilityVfxType, state.root.Get());

    std::vector<CircleWeaponAbilityComponent*> others;
    // Collects the circle weapons of the abilities already held. An ability that is just starting
    // is not in that list yet, so this component does not find itself.
    if (AbilitiesHandler* abilities = state.characterManager ? state.characterManager->AbilitiesHandler() : nullptr)
        for (Ability* ability : abilities->AvailableAbilities())
            for (const auto& component : ability->AbilityComponents())
                if (auto* weapon = dynamic_cast<CircleWeaponAbilityComponent*>(component.get())) others.push_back(weapon);

    // Spawning.
    state.projectiles.clear();
    auto* weaponTemplate = weaponLink.link.GetAsset<CircleBullet>();
    if (!weaponTemplate) {
        Corvel::CustomDebug::LogError("[CircleWeaponAbilityComponent] the weapon template '" + weaponLink.link.assetGUID +
                                      "' carries no CircleBullet");
    } else {
        const Engine::Vector3 holder = HolderPosition(state.root);
        for (int i = 0; i < ItemsCount; ++i) {
            CircleBullet* weapon = Engine::Instantiate(weaponTemplate, SpawnParent(state.root));
            if (!weapon) continue;
            // Weapon i starts at i x 180 degrees: the first at 0, the second on the opposite side.
            weapon->GetTransform()->SetPosition(state.orbit.GetPosition(holder, static_cast<float>(i) * 180.0f));
            state.projectiles.emplace_back(weapon);
            // Each weapon gets a buff list of its own, while the buffs in it are shared.
            weapon->Initialize(state.characterManager, Services::LayerManager::EnemyLayer(), state.weaponCalculatedStats,
                               std::vector<std::shared_ptr<IBuff>>(buffs.begin(), buffs.end()), state.eventsService);
        }
    }
    // Needed before the first step, which reads the angles from this point. It is also set when
    // the template is missing.
    state.orbit.previousHandlerPosition = Orbit::Ground(HolderPosition(state.root));

    // The n older weapon pairs share the half circle between the new pair's two places. With n = 2
    // the step is 60: the new pair stands at 0 and 180, the first older one at 60 and 240, the
    // second at 120 and 300.
    const float n = static_cast<float>(others.size());
    for (std::size_t i = 0; i < others.size(); ++i)
        others[i]->UpdatePositionsCircles(180.0f / (n + 1.0f) * static_cast<float>(i + 1));
}

void CircleWeaponAbilityComponent::UpdatePositionsCircles(float startAngle)
{
    const Engine::Vector3 holder = HolderPosition(state.root);
    const float m = static_cast<float>(state.projectiles.size());
    // startAngle is absolute, so the weapons jump to their new places wherever they were on the
    // circle. Two projectiles with a startAngle of 60 go to 60 and 240; an empty list never
    // reaches the division.
    for (std::size_t j = 0; j < state.projectiles.size(); ++j)
        if (CircleBullet* weapon = state.projectiles[j].Get())
            weapon->GetTransform()->SetPosition(state.orbit.GetPosition(holder, 360.0f / m * static_cast<float>(j) + startAngle));
}

void CircleWeaponAbilityComponent::CustomFixedUpdate(float fixedDeltaTime)
{
    const Engine::Vector3 holder = HolderPosition(state.root);
    // All weapons move first and clear their trails afterwards; the other way round, the move
    // itself would leave a new streak.
    for (const auto& handle : state.projectiles)
        if (CircleBullet* weapon = handle.Get()) state.orbit.Step(weapon->GetTransform(), holder, state.bulletsSpeed * fixedDeltaTime);
    for (const auto& handle : state.projectiles)
        if (CircleBullet* weapon = handle.Get()) weapon->CustomUpdate(fixedDeltaTime);
    // Last, because each Step above still measures from the previous position.
    state.orbit.previousHandlerPosition = Orbit::Ground(holder);
}

void CircleWeaponAbilityComponent::Disable()
{
    // The weapons are not children of the holder and would not go away with it. Handles of those
    // already destroyed give null and are skipped.
    for (const auto& handle : state.projectiles)
        if (CircleBullet* weapon = handle.Get()) Engine::Destroy(weapon->GetGameObject());
    state.projectiles.clear();
}

// ---------------------------------------------------------------- shield guard

void ShieldGuardAbilityComponent::Initialize(ICharacterManager* manager)
{
    state.characterManager = manager;
    state.root = RootOf(manager);
    state.orbit.spawnRadius = spawnRadius;
    state.orbit.spawnHeight = spawnHeight;
}

void ShieldGuardAbilityComponent::ApplyAbility()
{
    state.bulletsSpeed = 360.0f / rotationPeriod;
    PlayVfx(applyAbilityVfxType, state.root.Get());
    state.shields.clear();
    Engine::GameObject* shieldTemplate = Engine::Resources::LoadPrefab(Level::AssetPaths::Abilities::ShieldGuard);
    // Without a template the list stays empty, so the later steps and Disable have nothing to work
    // on.
    if (!shieldTemplate) {
        Corvel::CustomDebug::LogError(std::string("[ShieldGuardAbilityComponent] no shield template at '") +
                                      Level::AssetPaths::Abilities::ShieldGuard + "'");
    } else {
        const Engine::Vector3 holder = HolderPosition(state.root);
        for (int i = 0; i < ItemsCount; ++i) {
            Engine::GameObject* shield = Engine::Instantiate(shieldTemplate, SpawnParent(state.root));
            if (!shield) continue;
            Engine::Transform* transform = shield->GetTransform();
            transform->SetPosition(state.orbit.GetPosition(holder, static_cast<float>(i) * 180.0f));
            // The extra half turn matches the place on the circle: the shield at 0 degrees is
            // turned by 90, the one at 180 by 270.
            transform->Rotate(Engine::Vector3(0.0f, 90.0f + 180.0f * static_cast<float>(i), 0.0f));
            state.shields.emplace_back(shield);
        }
    }
    state.orbit.previousHandlerPosition = Orbit::Ground(HolderPosition(state.root));
}

void ShieldGuardAbilityComponent::CustomFixedUpdate(float fixedDeltaTime)
{
    // Turn and orbit have opposite signs, because the orbit angle grows from +x toward +z while a
    // positive turn about y goes from +z toward +x. With a period of 4 and a step of 0.02 seconds,
    // a shield moves 1.8 degrees along the circle and turns by -1.8.
    const Engine::Vector3 holder = HolderPosition(state.root);
    for (const auto& handle : state.shields) {
        Engine::GameObject* shield = handle.Get();
        if (!shield) continue;
        Engine::Transform* transform = shield->GetTransform();
        // The same turn as the orbit's, so the shield keeps its facing toward the holder.
        transform->Rotate(Engine::Vector3(0.0f, -360.0f / rotationPeriod * fixedDeltaTime, 0.0f));
        state.orbit.Step(transform, holder, state.bulletsSpeed * fixedDeltaTime);
    }
    state.orbit.previousHandlerPosition = Orbit::Ground(holder);
}

void ShieldGuardAbilityComponent::Disable()
{
    // Shields hang beside the holder, not under it, so they are destroyed one by one here.
    for (const auto& handle : state.shields)
        if (Engine::GameObject* shield = handle.Get()) Engine::Destroy(shield);
    state.shields.clear();
}

} // namespace Brimrock::Combat

using namespace Brimrock;
// The bullet is entered as a component because it lives on a spawned object; the two abilities are
// entered as records with the common component base.
BRIM_COMPONENT(Combat::CircleBullet, "Brimrock.Combat")
BRIM_RECORD(Combat::CircleWeaponAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::ShieldGuardAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
