// The weapons table: weapon ids to their templates and to their content records.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/Collections.h"
#include "game/services/data/WeaponInfo.h"

#include <string>
#include <vector>

namespace Brimrock::Weapon {

// "Data/Weapons/Data_Weapons".
class WeaponsData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, std::string> weaponTemplatePaths; // id -> template path
    Corvel::SerializableDictionary<std::string, Data::WeaponInfoPtr> weaponInfoPaths;

    BRIM_FIELDS(weaponTemplatePaths, weaponInfoPaths)

    // The weapon ids, offered as choices for a hero's default weapon.
    std::vector<std::string> WeaponsKeys() const { return weaponTemplatePaths.Keys(); }
    // An id the table lacks is a key-not-found error.
    const Data::WeaponInfoPtr& GetWeaponInfoById(const std::string& id) const { return weaponInfoPaths.At(id); }
    const std::string& GetWeaponPathById(const std::string& id) const { return weaponTemplatePaths.At(id); }
};

} // namespace Brimrock::Weapon
