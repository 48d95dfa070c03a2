// Ability assets as the content sets them, and the abilities table. An ability is a list
// of components whose kinds arrive with the ability code.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/types/Object.h"
#include "framework/common/Collections.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {

class IAbilityComponent : public Engine::Object {
public:
    ~IAbilityComponent() override = default;
};

class AbilityInfo : public Engine::ScriptableObject {
public:
    // Two ability assets are the same ability when their names are equal.
    const std::string& Id() const { return Name(); }

    std::string label;
    std::string description;
    std::shared_ptr<Engine::Sprite> image;
    bool dontShowInUse = false;
    std::vector<std::shared_ptr<IAbilityComponent>> abilityComponents;

    BRIM_FIELDS(label, description, image, dontShowInUse, abilityComponents)
};

using AbilityInfoPtr = std::shared_ptr<AbilityInfo>;

// "Data/SpecialEffects/Data_SpecialEffects".
class SpecialEffectsData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, AbilityInfoPtr> abilityByIds;
    std::vector<std::string> angelAbilityIds;
    std::vector<std::string> levelUpAbilityIds;

    BRIM_FIELDS(abilityByIds, angelAbilityIds, levelUpAbilityIds)
};

} // namespace Brimrock::Data
