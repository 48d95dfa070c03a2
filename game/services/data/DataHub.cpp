/*
 * Creates the hub on demand and gives each top-level record its getter. Each getter pairs one
 * member slot with one DataPaths constant and passes both to the Load template, which asks
 * Engine::Resources only while the slot is empty. A failed load goes through WarnMissing and comes
 * back as a null pointer, so callers must check the result before using it.
 */
#include "game/services/data/DataHub.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <string>

namespace Brimrock::Data {

namespace {

std::unique_ptr<DataHub>& Slot()
{
    // A function-local static is built on the first call, and returning it by reference lets
    // Instance() and ResetForTests() work on the same pointer.
    static std::unique_ptr<DataHub> hub;
    return hub;
}

} // namespace

DataHub& DataHub::Instance()
{
    auto& hub = Slot();
    if (!hub) hub = std::make_unique<DataHub>();
    return *hub;
}

// Destroying the hub also drops its list of warned paths, so a missing record is logged afresh.
// References from an earlier Instance() dangle afterwards, while records still held through a
// shared_ptr live on.
void DataHub::ResetForTests() { Slot().reset(); }

void DataHub::WarnMissing(const char* path)
{
    // Compares pointers, not text: repeats are recognised because a getter passes the same
    // DataPaths constant each time. The list keeps the bare pointer, so a path must outlive the
    // hub.
    if (std::find(warnedMissing_.begin(), warnedMissing_.end(), path) != warnedMissing_.end()) return;
    warnedMissing_.push_back(path);
    Engine::Debug::LogWarning(std::string("[DataHub] No record at \"") + path + "\": the game goes on without it");
}

// The slot goes in by reference, so Load fills chapter_ itself and deduces the record type from
// it.
std::shared_ptr<Data::ChapterData> DataHub::Chapter() { return Load(chapter_, DataPaths::Chapter); }
std::shared_ptr<Data::LocationsData> DataHub::Locations() { return Load(locations_, DataPaths::Locations); }
std::shared_ptr<Data::RoomsData> DataHub::Rooms() { return Load(rooms_, DataPaths::Rooms); }
std::shared_ptr<Data::SpawnPatternsData> DataHub::SpawnsData() { return Load(spawnsData_, DataPaths::SpawnsData); }
std::shared_ptr<Data::ThemesData> DataHub::Themes() { return Load(themes_, DataPaths::Themes); }
std::shared_ptr<Data::BlocksData> DataHub::Blocks() { return Load(blocks_, DataPaths::Blocks); }
std::shared_ptr<Data::BlocksInfoData> DataHub::BlocksInfo() { return Load(blocksInfo_, DataPaths::BlocksInfo); }
std::shared_ptr<Data::ExperienceData> DataHub::Experience() { return Load(experience_, DataPaths::Experience); }
std::shared_ptr<Data::SpecialEffectsData> DataHub::SpecialEffects() { return Load(specialEffects_, DataPaths::SpecialEffects); }
std::shared_ptr<Data::VfxData> DataHub::Vfx() { return Load(vfx_, DataPaths::Vfx); }
std::shared_ptr<Data::GizmosData> DataHub::Gizmos() { return Load(gizmos_, DataPaths::Gizmos); }
std::shared_ptr<Data::GameTimingsData> DataHub::GameTimings() { return Load(gameTimings_, DataPaths::GameTimings); }
std::shared_ptr<Data::Game::CameraData> DataHub::CameraData() { return Load(cameraData_, DataPaths::CameraData); }
std::shared_ptr<Data::EnemiesData> DataHub::Enemies() { return Load(enemies_, DataPaths::Enemies); }
std::shared_ptr<Data::EnemyTypesData> DataHub::EnemyTypes() { return Load(enemyTypes_, DataPaths::EnemyTypes); }
std::shared_ptr<Data::HeroesData> DataHub::Heroes() { return Load(heroes_, DataPaths::Heroes); }
std::shared_ptr<Data::HeroesGroupData> DataHub::HeroesGroup() { return Load(heroesGroup_, DataPaths::HeroesGroup); }
std::shared_ptr<Data::BulletsData> DataHub::Bullets() { return Load(bullets_, DataPaths::Bullets); }
std::shared_ptr<Weapon::WeaponsData> DataHub::Weapons() { return Load(weapons_, DataPaths::Weapons); }
std::shared_ptr<Data::MessageData> DataHub::Messages() { return Load(messages_, DataPaths::Messages); }
std::shared_ptr<Data::ObstaclesData> DataHub::ObstaclesData() { return Load(obstaclesData_, DataPaths::ObstaclesData); }
std::shared_ptr<Data::Spell::SpellsData> DataHub::Spell() { return Load(spell_, DataPaths::Spell); }
std::shared_ptr<Data::SquadsData> DataHub::Squads() { return Load(squads_, DataPaths::Squads); }
std::shared_ptr<Data::ShopData> DataHub::ShopData() { return Load(shopData_, DataPaths::ShopData); }
std::shared_ptr<Data::UiData> DataHub::Ui() { return Load(ui_, DataPaths::Ui); }
std::shared_ptr<Data::ComboData> DataHub::ComboData() { return Load(comboData_, DataPaths::ComboData); }
// A chest's RewardChest is an id to look up in the ChestReward() record, which loads separately,
// so either one can be null without the other.
std::shared_ptr<Data::ChestsData> DataHub::Chests() { return Load(chests_, DataPaths::Chests); }
std::shared_ptr<Data::ChestRewardData> DataHub::ChestReward() { return Load(chestReward_, DataPaths::ChestReward); }

} // namespace Brimrock::Data
