// Ability assets as the content sets them, and the abilities table. An ability is a list
// of components; each kind of component is one effect on the character that holds the
// ability (the kinds live in game/combat/abilities, with their behaviour).
//
// The asset's components are editor data: a holder never runs them but copies made by
// Copy, so two characters that hold the same asset never share counters, spawned objects
// or subscriptions.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/types/Object.h"
#include "framework/common/Collections.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Data {

// One effect of an ability bound to a character, in the contract's slot order.
class IAbilityComponent : public Engine::Object {
public:
    ~IAbilityComponent() override = default;

    // Whether receiving the same ability again can still raise this component.
    virtual bool CanUpgraded() const = 0;
    // Binds the component to its holder; ApplyAbility follows at once.
    virtual void Initialize(Character::ICharacterManager* manager) = 0;
    // Starts the effect.
    virtual void ApplyAbility() = 0;
    // Once per physics step of the holder.
    virtual void CustomFixedUpdate(float /*fixedDeltaTime*/) {}
    // Stops the effect: the holder's object goes away.
    virtual void Disable() {}
    // The holder received the same ability again.
    virtual void Upgrade() {}
    // Marks a projectile the holder fired.
    virtual void AddBulletBuff(Engine::GameObject* /*bullet*/) {}
    // True when the component is of kind T or derives from it.
    template <class T>
    bool IsAbilityComponentType() const
    {
        return dynamic_cast<const T*>(this) != nullptr;
    }

    // A fresh copy for one holder: the editor-set settings, no run-time state.
    virtual std::shared_ptr<IAbilityComponent> Copy() const = 0;
};

using AbilityComponentPtr = std::shared_ptr<IAbilityComponent>;

class AbilityInfo : public Engine::ScriptableObject {
public:
    // Two ability assets are the same ability when their names are equal.
    const std::string& Id() const { return Name(); }
    const std::string& Label() const { return label; }
    const std::string& Description() const { return description; }
    const std::shared_ptr<Engine::Sprite>& Image() const { return image; }
    bool DontShowInUse() const { return dontShowInUse; }

    // The asset's own component objects (not copies), in a new list.
    std::vector<AbilityComponentPtr> GetAbilityComponents() const { return abilityComponents; }
    template <class T>
    bool HasAbilityComponentType() const
    {
        for (const auto& component : abilityComponents)
            if (component && component->IsAbilityComponentType<T>()) return true;
        return false;
    }

    std::string label;
    std::string description;
    std::shared_ptr<Engine::Sprite> image;
    bool dontShowInUse = false;
    std::vector<AbilityComponentPtr> abilityComponents;

    BRIM_FIELDS(label, description, image, dontShowInUse, abilityComponents)
};

using AbilityInfoPtr = std::shared_ptr<AbilityInfo>;

// "Data/SpecialEffects/Data_SpecialEffects".
class SpecialEffectsData : public Engine::ScriptableObject {
public:
    std::vector<AbilityInfoPtr> AngelAbilities() const { return GetAbilityInfos(angelAbilityIds); }
    std::vector<AbilityInfoPtr> LevelUpAbilities() const { return GetAbilityInfos(levelUpAbilityIds); }
    // The entry of `id`; an id the table lacks throws (key not found).
    AbilityInfoPtr GetAbilityInfo(const std::string& id) const { return abilityByIds.At(id); }
    // The entries whose key is among `ids`, in the table's own order, each once; ids
    // that match no key are skipped.
    std::vector<AbilityInfoPtr> GetAbilityInfos(const std::vector<std::string>& ids) const;

    Corvel::SerializableDictionary<std::string, AbilityInfoPtr> abilityByIds;
    std::vector<std::string> angelAbilityIds;
    std::vector<std::string> levelUpAbilityIds;

    BRIM_FIELDS(abilityByIds, angelAbilityIds, levelUpAbilityIds)
};

} // namespace Brimrock::Data
