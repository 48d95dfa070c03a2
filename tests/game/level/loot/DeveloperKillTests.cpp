// The developer kill switch as the headless run uses it: the content kit's waves spawn in
// the first room through the real enemy service (enemies assembled with stand-in managers
// that add the overkill controller, as the enemy's assembly does), the switch kills them,
// their loot drops, the crystals fly to the squad's stand-in, the room clears, and the
// coins of the level end in the soft currency even when the level is lost.
#include "tests/game/level/loot/LootFixture.h"

#include "game/level/IEnemyService.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/overkill/OverKillController.h"

using namespace LootTest;
using Brimrock::Level::CharacterAssembly;
using Brimrock::Level::EnemyAssembly;
using Brimrock::Level::EnemyPart;
using Brimrock::Level::OverKillController;

namespace {

class DeveloperKill : public LootFixture {
protected:
    void SetUp() override
    {
        LootFixture::SetUp();
        saved_ = CharacterAssembly::Snapshot();
        CharacterAssembly::Register(EnemyPart::Manager, [](EnemyAssembly& a) -> Engine::Component* {
            auto* enemy = a.root->AddComponent<TestEnemy>();
            a.root->AddComponent<OverKillController>()->Initialize(enemy, a.record);
            return enemy;
        });
        auto& events = Events();
        Keep(events.LevelEvents().LootCollected()->Subscribe([this](const Brimrock::Data::ILoot* loot) {
            collectedCoins += loot->Coins();
        }));
        Keep(events.LevelEvents().LootPickedUp()->Subscribe([this](const Brimrock::Data::ILoot*) { ++pickedUp; }));
        Keep(events.CharacterEvents().CharacterDied()->Subscribe([this](ICharacterManager*) { ++deaths; }));
    }
    void TearDown() override
    {
        LootFixture::TearDown();
        CharacterAssembly::Restore(saved_);
    }

    int collectedCoins = 0;
    int pickedUp = 0;
    int deaths = 0;

private:
    CharacterAssembly::Builders saved_;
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
    auto info = std::make_shared<Brimrock::Data::EnemyInfo>();
    info->enableOverkill = true;
    info->duration = 5.0f;
    ASSERT_NE(StartLevel(), nullptr);
    TestEnemy* first = AddEnemy(Engine::Vector3(1, 0, 1), "First");
    first->GetGameObject()->AddComponent<OverKillController>()->Initialize(first, info);
    TestEnemy* second = AddEnemy(Engine::Vector3(3, 0, 1), "Second");
    second->GetGameObject()->AddComponent<OverKillController>()->Initialize(second, info);

    Events().CharacterEvents().DieCharacter(first);
    Ua().Gameplay().KillEnemies();
    EXPECT_EQ(deaths, 2) << "the first died once; the switch killed the second";
    EXPECT_TRUE(second->GetComponent<OverKillController>()->IsOverKillActive());
}
