// The fixed resource paths of the game's templates and records, by kind. The path
// operations build their strings by concatenation.
#pragma once

#include <string>
#include <string_view>

namespace Brimrock::Level::AssetPaths {

// ShieldGuard is a complete path that repeats Root, so moving the folder means changing both.
struct Abilities {
    static constexpr const char* Root = "Prefabs/Abilities/";
    static constexpr const char* ShieldGuard = "Prefabs/Abilities/Abilities_ShieldGuard";
};

// Root ends in a slash, so a name can be appended to it directly.
struct Bullets {
    static constexpr const char* Root = "Prefabs/Bullets/";
};

// InfosRoot ends in a slash and PrefixInfos in an underscore, so root, prefix and key join without
// further separators.
struct ChestPath {
    static constexpr const char* InfosRoot = "Data/Chests/Infos/";
    static constexpr const char* PrefixInfos = "Data_Chest_Infos_";
};

struct ChestRewardPath {
    static constexpr const char* InfosRoot = "Data/Chests/InfosReward/";
    static constexpr const char* PrefixInfos = "Data_ChestReward_Infos_";
};

// The object names here are bare and become loadable paths only through GetCommonObjectPath;
// AssetsResourcesRoot is not part of the paths it builds.
struct Common {
    static constexpr const char* TemplatesRoot = "Prefabs/";
    static constexpr const char* AssetsResourcesRoot = "Assets/Resources/";
    static constexpr const char* CommonAssetsFolder = "Common/";
    static constexpr const char* CharacterTargetMarker = "CharacterTargetMarker";
    static constexpr const char* CharacterDoorDirection = "CharacterDoorDirection";
    static constexpr const char* HeroHealthBar = "HeroHealthBar";
    static constexpr const char* HeroesTargetPoint = "HeroesTargetPoint";
    static constexpr const char* HeroSlotPoint = "HeroSlotPoint";
    static constexpr const char* EnemyHealthBar = "EnemyHealthBar";

    // "Prefabs/Common/" + name.
    static std::string GetCommonObjectPath(std::string_view name)
    {
        // The first operand must be a std::string, because two char pointers cannot be added;
        // "HeroHealthBar" gives "Prefabs/Common/HeroHealthBar".
        return std::string(TemplatesRoot) + CommonAssetsFolder + std::string(name);
    }
};

struct Enemies {
    static constexpr const char* InfosRoot = "Data/Enemies/Infos/";
    static constexpr const char* PrefixInfos = "Data_Enemies_Infos_";
    static constexpr const char* SkinsRoot = "Prefabs/Enemies/Skins/";
    static constexpr const char* PrefixSkinName = "Enemies_Skins_";

    // Keyed by the mob id.
    static std::string GetSkinPath(std::string_view skinType)
    {
        // The id is appended unchecked and with its case kept: "Orc" gives
        // "Prefabs/Enemies/Skins/Enemies_Skins_Orc".
        return std::string(SkinsRoot) + PrefixSkinName + std::string(skinType);
    }
};

// The upgrade prefix does not repeat its folder names as the info and skin prefixes do, so it
// cannot be derived from UpgradesRoot.
struct Heroes {
    static constexpr const char* InfosRoot = "Data/Heroes/Infos/";
    static constexpr const char* UpgradesRoot = "Data/Heroes/Upgrades/";
    static constexpr const char* PrefixInfo = "Data_Heroes_Infos_";
    static constexpr const char* UpgradePrefixInfo = "Data_SquadCardUpgrade_";
    static constexpr const char* SkinsRoot = "Prefabs/Heroes/Skins/";
    static constexpr const char* PrefixSkinName = "Heroes_Skins_";

    // Keyed by the hero id: "Archer" gives "Prefabs/Heroes/Skins/Heroes_Skins_Archer".
    static std::string GetSkinPath(std::string_view heroId)
    {
        return std::string(SkinsRoot) + PrefixSkinName + std::string(heroId);
    }
};

// Coin and ManaCrystal are complete paths; the asset behind ManaCrystal is called Loots_Potion, so
// search for that name in the content.
struct Loots {
    static constexpr const char* Root = "Prefabs/Loots/";
    static constexpr const char* Coin = "Prefabs/Loots/Loots_Coin";
    static constexpr const char* ManaCrystal = "Prefabs/Loots/Loots_Potion";
};

// The folder is plural but the file prefix is singular.
struct Messages {
    static constexpr const char* SkinsRoot = "Prefabs/Messages/";
    static constexpr const char* PrefixSkinName = "Message_";
};

// The buff and ability folders lie inside DataRoot but are spelled out in full, so a move of
// DataRoot must be repeated in both.
struct SpecialEffects {
    static constexpr const char* DataRoot = "Data/SpecialEffects/";
    static constexpr const char* BuffsInfosRoot = "Data/SpecialEffects/Buffs/";
    static constexpr const char* BuffPrefixInfo = "Buff_";
    static constexpr const char* AbilitiesInfosRoot = "Data/SpecialEffects/Abilities/";
    static constexpr const char* PrefixAbilityInfo = "AbilityInfo_";
};

// Complete paths, to be loaded as they are with no prefix or key added.
struct Ua {
    static constexpr const char* Cross = "Prefabs/Ua/Ua_Cross";
    static constexpr const char* FpsDisplay = "Prefabs/Ua/Ua_Fps";
    static constexpr const char* CountersDisplay = "Prefabs/Ua/Ua_Counters";
};

// These assets lie in the Common folder, but their file names also carry a "Common_" prefix, which
// GetCommonObjectPath does not add.
struct Ui {
    static constexpr const char* UltimateBar = "Prefabs/Common/Common_UltimateBar";
    static constexpr const char* BulletBar = "Prefabs/Common/Common_BulletBar";
};

struct Vfxs {
    static constexpr const char* VfxsRoot = "Prefabs/Vfx/";
    static constexpr const char* PrefixVfxName = "VFX_";

    // The folder is written "Vfx" and the file prefix "VFX_": "Hit" gives "Prefabs/Vfx/VFX_Hit".
    static std::string GetSkinPath(std::string_view skinType)
    {
        return std::string(VfxsRoot) + PrefixVfxName + std::string(skinType);
    }
};

struct Weapons {
    static constexpr const char* SkinsRoot = "Prefabs/Weapons/";
    static constexpr const char* PrefixSkinName = "Weapon_";
};

} // namespace Brimrock::Level::AssetPaths
