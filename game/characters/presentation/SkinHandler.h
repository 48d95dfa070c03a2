// A character's visual model: the component on the root of a skin template. It names the
// anchors other parts attach to, spawns and holds the character's weapon and relays the
// attack animation's moments to it, tints the model, and changes the body when the
// character dies or an enemy's overkill phase ends. The asset services make the skin copy
// under the character's root and call Initialize; a preview outside the fight initializes
// it without a character.
//
//   Initialize     the active model's renderer and its own material's colour are kept;
//                  the record's default weapon is spawned; the effects root is scaled by
//                  the record's effect scale
//   death          the skin's capsule collider turns into a trigger, and so do the
//                  movement capsules (CharacterMovement layer) under the skin; an enemy
//                  record's Color look shows the inactive model instead of the active
//                  one, its Shader look starts the root's death blink (BlinkTweener); a
//                  record with FakeDeathAnimation tips the skin 90 degrees back over 0.8 s
//   overkill end   both models go to the CharacterMovement layer and the inactive one
//                  replaces the active one
//   revival        the hit collider and the movement capsules are solid again (a revival
//                  names no character, so only a preview, which has none, hears it as
//                  its own)
//   attack hit     relayed to the weapon; the exit of an attack animation likewise
//
// SpawnWeapon: a weapon root gets a fresh copy of the weapon template (the old weapon is
// destroyed first); without a weapon root the weapon built into the model is used and
// re-initialized. A weapon id missing from the weapons table, or a skin that ends up with
// no weapon at all, is logged once and leaves the skin without a weapon; BulletOrigin then
// answers the weapon root, else the body centre.
//
// A missing active or inactive model leaves the models as they are; no active model also
// means no tinting.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/weapons/Weapon.h"

#include <memory>
#include <string>

namespace Brimrock::Data {
class WeaponInfo;
}
namespace Brimrock::Level {
class OverkilledEventData;
}

namespace Brimrock::Character::Skins {

class SkinHandler final : public Engine::MonoBehaviour, public ISkinHandler {
public:
    // Set with the template.
    Engine::Handle<Engine::Transform> center;
    Engine::Handle<Engine::Transform> effectsRoot;
    Engine::Handle<Engine::Transform> weaponRoot; // may be none
    Engine::Handle<Engine::Transform> cameraTarget;
    Engine::Handle<Engine::Transform> healthBarRoot;
    Engine::Handle<Engine::Transform> shakeTarget;
    Engine::Handle<Engine::Collider> hitCollider;
    Engine::Handle<Engine::GameObject> activeSkin;
    Engine::Handle<Engine::GameObject> inactiveSkin; // may be none

    BRIM_FIELDS(center, effectsRoot, weaponRoot, cameraTarget, healthBarRoot, shakeTarget, hitCollider, activeSkin,
                inactiveSkin)

    // --- ISkinHandler ---
    Engine::Collider* HitCollider() const override { return hitCollider.Get(); }
    Engine::Transform* SkinRoot() const override { return GetTransform(); }
    Engine::Transform* EffectsRoot() const override { return effectsRoot.Get(); }
    Engine::Transform* CameraTarget() const override { return cameraTarget.Get(); }
    Engine::Transform* BulletOrigin() const override;
    Engine::Transform* CharacterCenter() const override { return center.Get(); }
    Engine::Transform* HealthBarRoot() const override { return healthBarRoot.Get(); }
    Engine::Transform* WeaponRoot() const override { return weaponRoot.Get(); }
    void Initialize(const std::shared_ptr<Data::CharacterInfo>& info, ICharacterManager* manager) override;
    void SpawnWeapon(const std::string& weaponId) override;
    void SetColor(const Engine::Color& color) override;
    void ResetOriginalColor() override { SetColor(originalColor_); }
    Weapon::Weapon* GetWeapon() const override;

    // Names as the contract spells them.
    Engine::GameObject* InaciveSkin() const { return inactiveSkin.Get(); }
    Engine::GameObject* InactiveSkin() const override { return inactiveSkin.Get(); }
    Engine::GameObject* AciveSkin() const { return activeSkin.Get(); }
    Engine::Transform* ShakeTarget() const { return shakeTarget.Get(); }

    ICharacterManager* CharacterManager() const { return characterManager_; }
    const std::shared_ptr<Data::WeaponInfo>& WeaponInfo() const { return weaponInfo_; }
    const Engine::Color& OriginalColor() const { return originalColor_; }

    void OnDestroy() override;

private:
    void OnCharacterDied(ICharacterManager* character);
    void SetMovementCapsulesTrigger(bool isTrigger);
    void OnCharacterOverkilled(const std::shared_ptr<Level::OverkilledEventData>& data);
    void InitializeWeapon(const std::string& weaponId);
    void DisposeWeapon();
    void ListenToAttackExit(bool listen);
    void AttackAnimationExit(Engine::Object* sender);

    Engine::Handle<Weapon::Weapon> weapon_;
    ICharacterManager* characterManager_ = nullptr;
    std::shared_ptr<Data::CharacterInfo> info_;
    std::shared_ptr<Data::WeaponInfo> weaponInfo_;
    Engine::Color originalColor_;
    Engine::Handle<Engine::Renderer> renderer_;
    bool listensToAttackExit_ = false;
    // The character the attack-exit listener is added for.
    const void* attackExitKey_ = nullptr;
    bool reportedNoWeapon_ = false;
};

} // namespace Brimrock::Character::Skins
