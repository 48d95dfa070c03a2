// The visible weapon a character holds: the component on a weapon template's root. It names
// the points projectiles leave from and where the muzzle flash plays, plays that flash
// whenever its character attacks, and hides one of its parts while an attack animation
// throws it. The skin handler spawns it under the skin's weapon root (or finds it built into
// the model), calls Initialize, and relays the attack animation's moments to it.
//
//   attack of the owner (CharacterAttack)  the shoot effect plays in the active level (it
//       stays in the world), at the muzzle root's position, looking along the owner's skin;
//       nothing without a muzzle root, without an active level or for another character
//   attack hit                                the hidden part is switched off
//   attack animation exit                     the hidden part is switched on again
//
// It listens while it is enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Weapon {

// One pattern of spawn points: skills that shoot from several points in turn pick a
// pattern per attack and the next point of it per projectile.
struct MultipleBulletsPoints {
    std::vector<Engine::Handle<Engine::Transform>> Points;
    BRIM_FIELDS(Points)
};

class Weapon final : public Engine::MonoBehaviour {
public:
    // Set with the template.
    Engine::Handle<Engine::Transform> bulletRoot;
    Engine::Handle<Engine::Transform> muzzleEffectRoot;        // may be none
    Engine::Handle<Engine::Transform> hiddenOnAttackTransform; // may be none
    std::vector<MultipleBulletsPoints> multipleBulletPoints;
    std::vector<Engine::Handle<Engine::Transform>> groupMultipleBulletPoints;

    BRIM_FIELDS(bulletRoot, muzzleEffectRoot, hiddenOnAttackTransform, multipleBulletPoints,
                groupMultipleBulletPoints)

    Engine::Transform* BulletRoot() const { return bulletRoot.Get(); }
    Engine::Transform* MuzzleEffectRoot() const { return muzzleEffectRoot.Get(); }
    const std::vector<MultipleBulletsPoints>& MultipleBulletPoints() const { return multipleBulletPoints; }
    const std::vector<Engine::Handle<Engine::Transform>>& GroupMultipleBulletPoints() const
    {
        return groupMultipleBulletPoints;
    }

    // The owner and the effect id of its muzzle flash.
    void Initialize(Character::ICharacterManager* characterManager, std::string effectId);
    void AnimationEventAttackHit();
    void AttackAnimationExit();

    Character::ICharacterManager* Manager() const { return manager_; }
    const std::string& ShootEffectId() const { return shootEffectId_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCharacterAttack(Character::ICharacterManager* character);
    void SetHiddenPartActive(bool active);

    Character::ICharacterManager* manager_ = nullptr;
    std::string shootEffectId_;
    std::shared_ptr<Services::Events::IEventsService> events_;
};

} // namespace Brimrock::Weapon
