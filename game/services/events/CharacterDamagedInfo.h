// The record of one hit. The damage source takes one per hit (HitRecords writes over one
// that nobody holds any more) and publishes it on the character family; every receiver
// gets the same object (the target's stats handler applies it, others react to it).
// Read-only while anyone holds it, except DamageObject; a receiver that needs the hit
// after its delivery keeps the shared pointer.
//
// The pointers name scene things that are alive while the hit is delivered; a receiver
// that acts on a hit later keeps handles of its own.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/types/Object.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/records/PushParameters.h"

#include <cstdint>
#include <memory>

namespace Engine {
class GameObject;
}

namespace Brimrock::Services::Events {

// The kind of a hit or of a health change.
enum class DamageType : std::int32_t { None = 0, Fire = 1, Freeze = 2, Lightning = 3 };

class CharacterDamagedInfo {
public:
    CharacterDamagedInfo(Engine::Object* sender, Character::ICharacterManager* target, int damage, bool isCritical,
                         const Engine::Vector3& force, Character::PushParametersPtr pushSettings,
                         Engine::GameObject* damageObject, Events::DamageType damageType, bool isImpaled)
        : DamageObject(damageObject), sender_(sender), target_(target), damage_(damage), isCritical_(isCritical),
          force_(force), pushSettings_(std::move(pushSettings)), damageType_(damageType), isImpaled_(isImpaled)
    {
    }

    // The object that dealt the hit: a projectile, a melee target object, an obstacle, a
    // character's root; may be none. Receivers that run later see a change made here.
    Engine::GameObject* DamageObject;

    // Who dealt the hit: a character's manager, an obstacle or another source; may be none.
    Engine::Object* Sender() const { return sender_; }
    Character::ICharacterManager* Target() const { return target_; }
    // 0 is a push without damage.
    int Damage() const { return damage_; }
    bool IsCritical() const { return isCritical_; }
    // Direction of the knock-back.
    const Engine::Vector3& Force() const { return force_; }
    // How the target is knocked back; may be none.
    const Character::PushParametersPtr& PushSettings() const { return pushSettings_; }
    Events::DamageType DamageType() const { return damageType_; }
    // The projectile stays stuck in the target.
    bool IsImpaled() const { return isImpaled_; }

private:
    Engine::Object* sender_;
    Character::ICharacterManager* target_;
    int damage_;
    bool isCritical_;
    Engine::Vector3 force_;
    Character::PushParametersPtr pushSettings_;
    Events::DamageType damageType_;
    bool isImpaled_;
};

using CharacterDamagedInfoPtr = std::shared_ptr<CharacterDamagedInfo>;

// Whether two pointers name the same complete object, so a sender given as an object and
// a character given by its interface compare as the same character.
template <class A, class B>
bool IsSameObject(const A* a, const B* b)
{
    if (!a || !b) return false;
    return dynamic_cast<const void*>(a) == dynamic_cast<const void*>(b);
}

} // namespace Brimrock::Services::Events
