// Ability components that put objects into the level around the holder: two weapons
// that hit every enemy they pass through, or two shields that stop projectiles.
//
// Orbit: angles in degrees, 0 along +x, 90 along +z; an object at angle a stands at the
// holder's ground position + (cos a x spawnRadius, spawnHeight, sin a x spawnRadius).
// Every physics step each object's angle is read from where it stands relative to the
// holder's position of the previous step and advanced by 360 / rotationPeriod x dt, so
// the objects follow a moving holder and keep their spacing. The objects are siblings of
// the holder and live until Disable (the holder's object goes away).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "game/characters/records/Stats.h"
#include "game/combat/abilities/AbilityComponentKind.h"
#include "game/services/data/AssetLinkWrapper.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class IBuff;
using Character::ICharacterManager;

namespace Abilities {

// The orbit arithmetic both kinds share.
struct Orbit {
    float spawnRadius = 0.0f;
    float spawnHeight = 0.0f;
    // The holder's root position with y = 0, as of the last step.
    Engine::Vector3 previousHandlerPosition;

    static Engine::Vector3 Ground(const Engine::Vector3& position) { return {position.x, 0.0f, position.z}; }
    Engine::Vector3 GetPosition(const Engine::Vector3& holderPosition, float angle) const;
    // The angle in 0 .. 360 of `objectPosition` around the previous holder position.
    float CurrentAngle(const Engine::Vector3& objectPosition) const;
    // Moves `object` on by `degrees` around the holder's current position.
    void Step(Engine::Transform* object, const Engine::Vector3& holderPosition, float degrees) const;
};

} // namespace Abilities

// A weapon circling its holder (the component on the weapon template).
class ICircleProjectile {
public:
    virtual ~ICircleProjectile() = default;
    virtual Engine::Transform* ProjectileTransform() = 0;
    virtual void Initialize(ICharacterManager* characterManager, int layer, const Character::Stats& stats,
                            std::vector<std::shared_ptr<IBuff>> buffs,
                            std::shared_ptr<Services::Events::IEventsService> events) = 0;
    virtual void CustomUpdate(float time) = 0;
};

// Every collider of `layer` that enters the weapon's trigger is one hit on its character:
// stats.atk damage from the holder, then each buff set on the target. There is no pause
// between hits on the same target. After each room change the weapon's trail is cleared
// once, so it draws no line across the room change.
class CircleBullet final : public Engine::MonoBehaviour, public ICircleProjectile {
public:
    Engine::Transform* ProjectileTransform() override { return GetTransform(); }
    void Initialize(ICharacterManager* characterManager, int layer, const Character::Stats& stats,
                    std::vector<std::shared_ptr<IBuff>> buffs,
                    std::shared_ptr<Services::Events::IEventsService> events) override;
    void CustomUpdate(float time) override;
    void OnTriggerEnter(Engine::Collider* other) override;

    const Character::Stats& WeaponStats() const { return stats_; }
    int Layer() const { return layer_; }

private:
    ICharacterManager* characterManager_ = nullptr;
    Engine::Handle<Engine::GameObject> holderRoot_;
    Character::Stats stats_;
    int layer_ = -1;
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::vector<std::shared_ptr<IBuff>> buffs_;
    bool areTrailsDisabled_ = false;
};

class CircleWeaponAbilityComponent final : public Abilities::AbilityComponentKind<CircleWeaponAbilityComponent> {
public:
    // Once three held abilities carry circle weapons no further one is offered.
    static constexpr int MaxCountCanBe = 3;
    static constexpr int ItemsCount = 2;

    Data::AssetLinkWrapper weaponLink;
    // Per field, percent of the holder's current stats at the moment it is initialised.
    Character::Stats weaponStats;
    float rotationPeriod = 0.0f;
    float spawnRadius = 2.2f;
    float spawnHeight = 1.0f;
    std::vector<std::shared_ptr<IBuff>> buffs;
    std::string applyAbilityVfxType;
    BRIM_FIELDS(weaponLink, weaponStats, rotationPeriod, spawnRadius, spawnHeight, buffs, applyAbilityVfxType)

    struct State {
        ICharacterManager* characterManager = nullptr;
        Engine::Handle<Engine::Transform> root;
        std::shared_ptr<Services::Events::IEventsService> eventsService;
        Character::Stats weaponCalculatedStats;
        float bulletsSpeed = 0.0f;
        Abilities::Orbit orbit;
        std::vector<Engine::Handle<CircleBullet>> projectiles;
    } state;

    bool CanUpgraded() const override { return false; }
    void Initialize(ICharacterManager* manager) override;
    // Spawns two weapons at 0 and 180 degrees and spreads the holder's earlier circle
    // weapons evenly between them.
    void ApplyAbility() override;
    void CustomFixedUpdate(float fixedDeltaTime) override;
    void Disable() override;

    // Places this component's weapons evenly from `startAngle` on.
    void UpdatePositionsCircles(float startAngle);
    const std::vector<Engine::Handle<CircleBullet>>& Projectiles() const { return state.projectiles; }
    const Character::Stats& WeaponCalculatedStats() const { return state.weaponCalculatedStats; }
};

// Two shields circling the holder ("Prefabs/Abilities/Abilities_ShieldGuard"); each keeps
// its facing relative to the holder. Projectiles that meet one end there.
class ShieldGuardAbilityComponent final : public Abilities::AbilityComponentKind<ShieldGuardAbilityComponent> {
public:
    static constexpr int ItemsCount = 2;

    float rotationPeriod = 0.0f;
    float spawnRadius = 1.0f;
    float spawnHeight = 1.0f;
    std::string applyAbilityVfxType;
    BRIM_FIELDS(rotationPeriod, spawnRadius, spawnHeight, applyAbilityVfxType)

    struct State {
        ICharacterManager* characterManager = nullptr;
        Engine::Handle<Engine::Transform> root;
        float bulletsSpeed = 0.0f;
        Abilities::Orbit orbit;
        std::vector<Engine::Handle<Engine::GameObject>> shields;
    } state;

    bool CanUpgraded() const override { return false; }
    void Initialize(ICharacterManager* manager) override;
    void ApplyAbility() override;
    void CustomFixedUpdate(float fixedDeltaTime) override;
    void Disable() override;

    const std::vector<Engine::Handle<Engine::GameObject>>& Shields() const { return state.shields; }
};

} // namespace Brimrock::Combat
