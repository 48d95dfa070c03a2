// Content registration of the game's data records: every class a content file or a
// "$type" may name.
#include "engine/content/Serialization.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/RoomRecords.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/data/VfxRecords.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/data/WeaponInfo.h"

using namespace Brimrock::Data;
using Engine::ScriptableObject;

// Characters
BRIM_ASSET(HeroInfo, "Brimrock.Data", .Base<CharacterInfo>())
BRIM_ASSET(EnemyInfo, "Brimrock.Data", .Base<CharacterInfo>().Implements<ILoot>())
BRIM_ASSET(BossEnemyInfo, "Brimrock.Data", .Base<EnemyInfo>())
BRIM_RECORD(EnemyBehaviourStateInfo, "Brimrock.Data", .Base<IEnemyBehaviourInfo>())
BRIM_ASSET(HeroesData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(EnemiesData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(WeaponInfo, "Brimrock.Data", .Base<ScriptableObject>())

// Levels and rooms
BRIM_ASSET(ChapterData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(LocationsData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(Location, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(SpawnPatternsData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ThemesData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(EnemyTypesData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ObstaclesData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(BlocksInfoData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(BlocksData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(RoomsData, "Brimrock.Data", .Base<ScriptableObject>())

// Chests
BRIM_ASSET(ChestsData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ChestInfo, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ChestRewardData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ChestRewardInfo, "Brimrock.Data", .Base<ScriptableObject>())

// Tuning and effects
BRIM_ASSET(GameTimingsData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(HeroesGroupData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ExperienceData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ComboData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(MessageData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(GizmosData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(UiData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(VfxData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(CharacterVfxsInfo, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_COMPONENT(VfxRegulator, "Brimrock.Data")

// Shop, cards and settings
BRIM_ASSET(ShopData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(ShopItemInfo, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(HeroShopItemInfo, "Brimrock.Data", .Base<ShopItemInfo>())
BRIM_ASSET(FreezeCardUpgradeData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(HealCardUpgradeData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(MeteorsCardUpgradeData, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(IconSettings, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(UiSettings, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_ASSET(TutorialSettings, "Brimrock.Data", .Base<ScriptableObject>())
BRIM_COMPONENT(TutorObjectHighlight, "Brimrock.Data")
