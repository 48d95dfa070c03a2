// The developer kill switch as the headless run uses it: the content kit's waves spawn in
// the first room through the real enemy service (the game's enemy managers, each with its
// stats handler and overkill controller), the switch kills them through their stats
// handlers, their loot drops, the crystals fly to the squad's stand-in, the room clears,
// and the coins of the level end in the soft currency even when the level is lost.
#include "tests/game/level/loot/LootFixture.h"

#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/overkill/OverKillController.h"
#include "game/services/events/CharacterDamagedInfo.h"

using namespace LootTest;
using Brimrock::Level::OverKillController;

namespace {

class DeveloperKill : public LootFixture {
protected:
    void SetUp() override
    {
        LootFixture::SetUp();
        auto& events = Events();
        Keep(events.LevelEvents().LootCollected()->Subscribe([this](const Brimrock::Data::ILoot* loot) {
            collectedCoins += loot->Coins();
        }));
        Keep(events.LevelEvents().LootPickedUp()->Subscribe([this](const Brimrock::Data::ILoot*) { ++pickedUp; }));
        Keep(events.CharacterEvents().CharacterDied()->Subscribe([this](ICharacterManager*) { ++deaths; }));
    }
    int collectedCoins = 0;
    int pickedUp = 0;
    int deaths = 0;
};

} // namespace

TEST_F(DeveloperKill, KilledEnemiesDropLootThatFliesToTheSquadAndALostLevelKeepsItsCoins)
{
    SetSkillsPanel(true);
    auto enemies = Hub().EnemyService(); // listening before the first room starts, as in a game
    enemies->Initialize();
    LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    TestHero* hero = AddHero(level->LevelEnterPoint());
    Squad()->SetAveragePosition(hero->GetTransform()->Position());

    // The switch is used whenever enemies stand, until the room is cleared.
    const bool cleared = Engine::Runtime::RunUntil(
        [&] {
            if (!enemies->Enemies().empty()) Ua().Gameplay().KillEnemies();
            return level->IsLevelCleared();
        },
        60 * 64);
    ASSERT_TRUE(cleared) << "the room clears through the switch";
    EXPECT_GT(deaths, 0);
    RunSeconds(6.0); // the crystals still out rise and fly to the hero, up to a dozen units away

    EXPECT_GT(collectedCoins, 0) << "the containers were credited when the room was cleared";
    EXPECT_GT(pickedUp, 0) << "crystals reached the squad";
    EXPECT_TRUE(LiveCrystals().empty());
    statistics->SetSoftCurrency(10);
    Hub().LevelService()->FinishLevel(false);
    EXPECT_EQ(statistics->SoftCurrency(), 10 + collectedCoins);
}

TEST_F(DeveloperKill, EnemiesThatAlreadyDiedAreNotKilledAgain)
{
    LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    // Trolls have an overkill phase, so the first one's body is still there, dead.
    auto& assets = Hub().AssetServices()->Enemy();
    ICharacterManager* first = assets.InstantiateEnemy("Troll", level->GetTransform(), Engine::Vector3(1, 0, 1));
    ICharacterManager* second = assets.InstantiateEnemy("Troll", level->GetTransform(), Engine::Vector3(3, 0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
        nullptr, first, 100000, false, Engine::Vector3::forward, nullptr, nullptr,
        Brimrock::Services::Events::DamageType::None, false));
    Ua().Gameplay().KillEnemies();
    EXPECT_EQ(deaths, 2) << "the first died once; the switch killed the second";
    EXPECT_TRUE(second->StatsHandler()->IsDead());
    EXPECT_TRUE(second->Root()->GetComponent<OverKillController>()->IsOverKillActive());
}
