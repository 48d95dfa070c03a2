// The data hub: the single door to the top-level content records. Each property loads
// its record from a fixed resource path the first time it is read and then hands out the
// same record for the rest of the process. A record that is missing (or of another type)
// at its path answers nothing, is not remembered and is looked for again on the next
// read. A missing record is a packaging error of the content; it is warned about once per
// path, so a run that plays on without it does not change silently.
#pragma once

#include "engine/content/Resources.h"
#include "game/characters/records/CameraData.h"
#include "game/combat/records/Abilities.h"
#include "game/combat/records/Bullets.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/combat/records/Weapons.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/RoomRecords.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/data/VfxRecords.h"

#include <memory>
#include <vector>

namespace Brimrock::Data {

// The resource path of each hub property.
struct DataPaths {
    // The paths are plain strings checked only when a record is loaded: a misspelt one compiles
    // and shows up as a null record from the accessor.
    static constexpr const char* Chapter = "Data/LevelsData/Data_Chapter";
    static constexpr const char* Locations = "Data/LevelsData/Data_Locations";
    static constexpr const char* Rooms = "Data/RoomsData/Data_Rooms";
    // The asset name differs from both the property name and the record type, SpawnPatternsData.
    static constexpr const char* SpawnsData = "Data/RoomsData/Data_Spawns";
    static constexpr const char* Themes = "Data/LevelsData/Data_Themes";
    static constexpr const char* Blocks = "Data/RoomsData/Data_Blocks";
    static constexpr const char* BlocksInfo = "Data/RoomsData/Data_BlocksInfo";
    static constexpr const char* Experience = "Data/Experience/Data_Experience";
    static constexpr const char* SpecialEffects = "Data/SpecialEffects/Data_SpecialEffects";
    static constexpr const char* Vfx = "Data/Vfx/Data_Vfx";
    static constexpr const char* Gizmos = "Data/Helpers/Data_Gizmos";
    // The asset name is singular here, unlike the property.
    static constexpr const char* GameTimings = "Data/Game/Data_GameTiming";
    static constexpr const char* CameraData = "Data/Game/Data_Camera";
    static constexpr const char* Enemies = "Data/Enemies/Data_Enemies";
    // Kept with the level data, not in the folder of the Enemies record.
    static constexpr const char* EnemyTypes = "Data/LevelsData/Data_EnemyTypes";
    static constexpr const char* Heroes = "Data/Heroes/Data_Heroes";
    static constexpr const char* HeroesGroup = "Data/Heroes/Data_HeroesGroup";
    static constexpr const char* Bullets = "Data/Bullets/Data_Bullets";
    static constexpr const char* Weapons = "Data/Weapons/Data_Weapons";
    static constexpr const char* Messages = "Data/Messages/Data_Messages";
    static constexpr const char* ObstaclesData = "Data/RoomsData/Data_Obstacles";
    static constexpr const char* Spell = "Data/Spells/Data_Spells";
    // Squads share the folder of the heroes and have none of their own.
    static constexpr const char* Squads = "Data/Heroes/Data_Squads";
    static constexpr const char* ShopData = "Data/Shop/Data_Shop";
    static constexpr const char* Ui = "Data/Ui/Data_Ui";
    static constexpr const char* ComboData = "Data/Combo/Data_Combo";
    // The singular Data_Chest is the table of all chest kinds; the table of their rewards is the
    // separate record below.
    static constexpr const char* Chests = "Data/Chests/Data_Chest";
    static constexpr const char* ChestReward = "Data/Chests/Data_ChestReward";
};

class DataHub {
public:
    // The process-wide hub, made on the first read.
    static DataHub& Instance();
    // Forgets every loaded record (tests only: a fresh engine per test).
    static void ResetForTests();

    // The accessors are not const because a first read fills the member. Callers must be ready for
    // a null pointer. Callers also share one object, so a change made through one pointer, such as
    // SetCurrentChapter on this record, is seen through the others.
    std::shared_ptr<Data::ChapterData> Chapter();
    std::shared_ptr<Data::LocationsData> Locations();
    std::shared_ptr<Data::RoomsData> Rooms();
    // GetCurrentSpawnPattern writes its list of used patterns into this record, so everyone who
    // picks patterns through the hub shares one history.
    std::shared_ptr<Data::SpawnPatternsData> SpawnsData();
    std::shared_ptr<Data::ThemesData> Themes();
    std::shared_ptr<Data::BlocksData> Blocks();
    std::shared_ptr<Data::BlocksInfoData> BlocksInfo();
    std::shared_ptr<Data::ExperienceData> Experience();
    std::shared_ptr<Data::SpecialEffectsData> SpecialEffects();
    std::shared_ptr<Data::VfxData> Vfx();
    std::shared_ptr<Data::GizmosData> Gizmos();
    std::shared_ptr<Data::GameTimingsData> GameTimings();
    std::shared_ptr<Data::Game::CameraData> CameraData();
    std::shared_ptr<Data::EnemiesData> Enemies();
    std::shared_ptr<Data::EnemyTypesData> EnemyTypes();
    std::shared_ptr<Data::HeroesData> Heroes();
    std::shared_ptr<Data::HeroesGroupData> HeroesGroup();
    std::shared_ptr<Data::BulletsData> Bullets();
    std::shared_ptr<Weapon::WeaponsData> Weapons();
    std::shared_ptr<Data::MessageData> Messages();
    // The Data:: prefix is needed: inside this class the plain name ObstaclesData means this
    // method, not the record type. The same holds for CameraData, ShopData and ComboData.
    std::shared_ptr<Data::ObstaclesData> ObstaclesData();
    std::shared_ptr<Data::Spell::SpellsData> Spell();
    std::shared_ptr<Data::SquadsData> Squads();
    std::shared_ptr<Data::ShopData> ShopData();
    std::shared_ptr<Data::UiData> Ui();
    std::shared_ptr<Data::ComboData> ComboData();
    std::shared_ptr<Data::ChestsData> Chests();
    // A chest's RewardChest is the id to look up here. The two tables treat an unknown id
    // differently: GetChestInfoById of the chest table answers null, while GetRewardById of this
    // one raises an error.
    std::shared_ptr<Data::ChestRewardData> ChestReward();

private:
    template <class T>
    std::shared_ptr<T> Load(std::shared_ptr<T>& slot, const char* path)
    {
        if (!slot) {
            slot = Engine::Resources::Load<T>(path);
            if (!slot) WarnMissing(path);
        }
        return slot;
    }
    void WarnMissing(const char* path);

    std::vector<const char*> warnedMissing_;

    // The cache members start null and are filled only through Load. Reading one directly would
    // miss a record that no accessor has asked for yet.
    std::shared_ptr<Data::ChapterData> chapter_;
    std::shared_ptr<Data::LocationsData> locations_;
    std::shared_ptr<Data::RoomsData> rooms_;
    std::shared_ptr<Data::SpawnPatternsData> spawnsData_;
    std::shared_ptr<Data::ThemesData> themes_;
    std::shared_ptr<Data::BlocksData> blocks_;
    std::shared_ptr<Data::BlocksInfoData> blocksInfo_;
    std::shared_ptr<Data::ExperienceData> experience_;
    std::shared_ptr<Data::SpecialEffectsData> specialEffects_;
    std::shared_ptr<Data::VfxData> vfx_;
    std::shared_ptr<Data::GizmosData> gizmos_;
    std::shared_ptr<Data::GameTimingsData> gameTimings_;
    std::shared_ptr<Data::Game::CameraData> cameraData_;
    std::shared_ptr<Data::EnemiesData> enemies_;
    std::shared_ptr<Data::EnemyTypesData> enemyTypes_;
    std::shared_ptr<Data::HeroesData> heroes_;
    std::shared_ptr<Data::HeroesGroupData> heroesGroup_;
    std::shared_ptr<Data::BulletsData> bullets_;
    std::shared_ptr<Weapon::WeaponsData> weapons_;
    std::shared_ptr<Data::MessageData> messages_;
    std::shared_ptr<Data::ObstaclesData> obstaclesData_;
    std::shared_ptr<Data::Spell::SpellsData> spell_;
    std::shared_ptr<Data::SquadsData> squads_;
    std::shared_ptr<Data::ShopData> shopData_;
    std::shared_ptr<Data::UiData> ui_;
    std::shared_ptr<Data::ComboData> comboData_;
    std::shared_ptr<Data::ChestsData> chests_;
    std::shared_ptr<Data::ChestRewardData> chestReward_;
};

} // namespace Brimrock::Data
