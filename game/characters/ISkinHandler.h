// A character's visual model as the rest of the game sees it: the anchors other parts
// attach to, the held weapon, tinting. The skin handler (game/characters/presentation/
// SkinHandler.h) implements it; the defaults answer "none" for doubles in tests.
#pragma once

#include "engine/math/Color.h"

#include <memory>
#include <string>

namespace Engine {
class Collider;
class GameObject;
class Transform;
} // namespace Engine
namespace Brimrock::Data {
class CharacterInfo;
}
namespace Brimrock::Weapon {
class Weapon;
}

namespace Brimrock::Character {

class ICharacterManager;

class ISkinHandler {
public:
    virtual ~ISkinHandler() = default;

    // --- anchors, in slot order ---
    // The body collider projectiles hit.
    virtual Engine::Collider* HitCollider() const { return nullptr; }
    // The skin's own transform.
    virtual Engine::Transform* SkinRoot() const { return nullptr; }
    // The transform under which body effects are made, and whose local scale they copy.
    virtual Engine::Transform* EffectsRoot() const { return nullptr; }
    virtual Engine::Transform* CameraTarget() const { return nullptr; }
    // Where single projectiles leave: the weapon's bullet root while a weapon exists.
    virtual Engine::Transform* BulletOrigin() const { return nullptr; }
    virtual Engine::Transform* CharacterCenter() const { return nullptr; }
    // The transform under which health bars and floating messages are made.
    virtual Engine::Transform* HealthBarRoot() const { return nullptr; }
    virtual Engine::Transform* WeaponRoot() const { return nullptr; }
    // The model shown once the character is dead, when the skin has one.
    virtual Engine::GameObject* InactiveSkin() const { return nullptr; }

    // --- operations, in slot order ---
    // Once, by the asset service; `manager` is none for a preview outside the fight.
    virtual void Initialize(const std::shared_ptr<Data::CharacterInfo>& /*info*/, ICharacterManager* /*manager*/) {}
    virtual void SpawnWeapon(const std::string& /*weaponId*/) {}
    // Tints the model (buffs) and takes the tint off again.
    virtual void SetColor(const Engine::Color& /*color*/) {}
    virtual void ResetOriginalColor() {}
    // The held weapon; none when there is none.
    virtual Weapon::Weapon* GetWeapon() const { return nullptr; }
};

} // namespace Brimrock::Character
