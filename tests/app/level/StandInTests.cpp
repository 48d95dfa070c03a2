// The headless run's stand-ins on the content kit's level: the enemies' manager part that
// the developer kill switch kills and whose death phase ends as the game's rules say, and
// the squad's one hero, which is a member of the squad while it lives, carries the squad's
// centre with it and captures a loot box before it walks out of a cleared room.
#include "app/brimrock/EnemyStandIn.h"
#include "app/brimrock/SquadStandIn.h"
#include "devtools/game/UaService.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "game/characters/HeroesGroupService.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/ProgressionController.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/loot/LootBox.h"
#include "game/level/objects/ExitArc.h"
#include "game/level/overkill/OverKillController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <memory>
#include <vector>

namespace {

using Brimrock::EnemyStandIn;
using Brimrock::SquadStandIn;
using Brimrock::Character::ICharacterManager;
using Brimrock::Level::EnemyAssembly;
using Brimrock::Level::LevelController;

class StandInTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        Reset();
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
    }
    void TearDown() override
    {
        for (auto& s : subscriptions) s->Dispose();
        subscriptions.clear();
        Reset();
        BrimTest::EngineTest::TearDown();
    }
    static void Reset()
    {
        BrimTest::ResetGameSingletons();
        Brimrock::Services::SceneObjectPool::ClearAll();
    }

    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }
    static Brimrock::Services::Events::IEventsService& Events() { return *Hub().EventsService(); }
    static LevelController* Live() { return Hub().LevelService()->ActiveLevelController(); }
    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }
    static void Kill() { dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).Gameplay().KillEnemies(); }

    std::vector<Engine::DisposablePtr> subscriptions;
};

// ---------------------------------------------------------------- the enemies' stand-in

struct DeathCase {
    const char* name;
    bool overkill;
    float duration;       // of the death phase, seconds
    int framesToEnd;      // frames (1/60 s) after the kill until the phase has ended
    bool blockedByPhase;  // an ended overkill phase blocks the body (else the enemy service's sink does)
};

class EnemyStandInDeath : public StandInTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(EnemyStandInDeath, TheKillSwitchKillsItOnceAndItsDeathPhaseEndsBlocked)
{
    const DeathCase& c = GetParam();
    auto record = std::make_shared<Brimrock::Data::EnemyInfo>();
    record->baseStats.hp = 40;
    record->enableOverkill = c.overkill;
    record->duration = c.duration;
    EnemyAssembly assembly;
    assembly.root = Engine::GameObject::Create("Enemy_Test");
    assembly.record = record;
    auto* enemy = dynamic_cast<EnemyStandIn*>(EnemyStandIn::BuildManager(assembly));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(assembly.root->GetComponent<Brimrock::Level::OverKillController>(), nullptr);
    EXPECT_EQ(enemy->StatsHandler()->Health(), 40);
    EXPECT_FALSE(enemy->IsHero());

    int deaths = 0;
    int ended = 0;
    int blockedReports = 0;
    subscriptions.push_back(Events().CharacterEvents().CharacterDied()->Subscribe([&](ICharacterManager* died) {
        if (died == enemy) ++deaths;
    }));
    subscriptions.push_back(Events().CharacterEvents().CharacterOverkilled()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Level::OverkilledEventData>& data) {
            if (data && data->CharacterManager() == enemy) ++ended;
        }));
    Events().CharacterEvents().OnCharacterBlocked().Add(Brimrock::Services::Events::ListenerId::Of(this),
                                                         [&](Engine::Object* sender) {
                                                             if (sender == enemy) ++blockedReports;
                                                         });

    Kill();
    EXPECT_TRUE(enemy->StatsHandler()->IsDead());
    EXPECT_EQ(enemy->StatsHandler()->Health(), 0);
    Engine::Runtime::Run(c.framesToEnd);
    Kill();
    Engine::Runtime::Run(2);
    EXPECT_EQ(deaths, 1) << "a dead enemy is not killed again";
    EXPECT_EQ(ended, 1) << "the enemy service hears the end of the phase once";
    EXPECT_EQ(enemy->IsBlocked(), c.blockedByPhase);
    EXPECT_EQ(blockedReports, c.blockedByPhase ? 1 : 0);
    Events().CharacterEvents().OnCharacterBlocked().Remove(Brimrock::Services::Events::ListenerId::Of(this));
}

INSTANTIATE_TEST_SUITE_P(Records, EnemyStandInDeath,
                         ::testing::Values(DeathCase{"NoOverkill", false, 0.0f, 0, false},
                                           DeathCase{"OverkillTimesOut", true, 0.5f, 32, true}),
                         [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST_F(StandInTest, AnEnemyWithoutARecordIsNotBuiltAndLeavesNoBodyInTheScene)
{
    EnemyAssembly assembly;
    assembly.root = Engine::GameObject::Create("Enemy_Bare");
    const std::size_t components = assembly.root->GetComponents<Engine::Component>().size();
    EXPECT_EQ(EnemyStandIn::BuildManager(assembly), nullptr);
    EXPECT_EQ(assembly.root->GetComponents<Engine::Component>().size(), components) << "nothing half-built";

    // Through the asset services: the kit's goblin with its record is assembled whole;
    // with the record gone, its root and skin copy do not outlive the frame.
    Brimrock::EnemyStandInScope standIns;
    Hub().LevelService()->StartLevel();
    Engine::Runtime::Step();
    ASSERT_NE(Live(), nullptr);
    auto& enemies = Hub().AssetServices()->Enemy();
    ICharacterManager* goblin = enemies.InstantiateEnemy("Goblin", Live()->GetTransform(), Engine::Vector3(2, 0, 2));
    ASSERT_NE(dynamic_cast<EnemyStandIn*>(goblin), nullptr);
    goblin->Root()->SetName("Enemy_Whole");

    Brimrock::Data::DataHub::Instance().Enemies()->infoPathsByIdes["Goblin"] = "Data/Enemies/Infos/Data_Enemies_Infos_None";
    Engine::LogCapture capture; // the missing record is reported by the content reader
    EXPECT_EQ(enemies.InstantiateEnemy("Goblin", Live()->GetTransform(), Engine::Vector3(4, 0, 2)), nullptr);
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::GameObject::Find("Enemy_Goblin"), nullptr);
    EXPECT_NE(Engine::GameObject::Find("Enemy_Whole"), nullptr);
}

// ---------------------------------------------------------------- the squad's stand-in

TEST_F(StandInTest, TheSquadsHeroIsAMemberWhileItLivesAndCarriesTheSquadsCentre)
{
    SquadStandIn* hero = SquadStandIn::Create(nullptr);
    hero->GetTransform()->SetPosition(Engine::Vector3(3, 0.5f, -2));
    EXPECT_TRUE(hero->IsHero());
    EXPECT_EQ(hero->Root(), hero->GetGameObject());
    ASSERT_NE(hero->StatsHandler(), nullptr);
    EXPECT_FALSE(hero->StatsHandler()->IsDead());
    Engine::Runtime::Step();
    ASSERT_EQ(Squad()->Heroes().size(), 1u);
    EXPECT_EQ(Squad()->Heroes()[0], hero);
    EXPECT_EQ(Squad()->AveragePosition(), Engine::Vector3(3, 0.5f, -2));

    Engine::Destroy(hero->GetGameObject());
    Engine::Runtime::Step();
    EXPECT_TRUE(Squad()->Heroes().empty());
}

TEST_F(StandInTest, InAClearedRoomTheHeroCapturesALiveBoxBeforeItWalksOut)
{
    Hub().LevelService()->StartLevel();
    SquadStandIn* hero = SquadStandIn::Create(nullptr);
    Engine::Runtime::Step();
    LevelController* level = Live();
    ASSERT_NE(level, nullptr);
    const auto* arc = level->GetGameObject()->GetComponentInChildren<Brimrock::Level::ExitArc>();
    ASSERT_NE(arc, nullptr);

    // A box out of the capture radius of the enter point, on the side away from the exit.
    const Engine::Vector3 enter = level->LevelEnterPoint();
    Engine::Vector3 away = enter - arc->GetTransform()->Position();
    away.y = 0.0f;
    const Engine::Vector3 boxAt = enter + away.Normalized() * 15.0f;
    Engine::GameObject* boxObject = Engine::GameObject::Create("LootBox");
    boxObject->GetTransform()->SetParent(level->GetTransform());
    boxObject->GetTransform()->SetPosition(boxAt);
    Engine::Handle<Brimrock::Level::LootBox> box(boxObject->AddComponent<Brimrock::Level::LootBox>());
    Engine::Runtime::Run(10);
    EXPECT_FALSE(hero->IsWalking()) << "nobody walks before the room is cleared";

    int capturedAtRoomChange = -1;
    subscriptions.push_back(Events().LevelEvents().RoomChanged()->Subscribe([&](LevelController* c) {
        capturedAtRoomChange = c->ProgressionController()->currentProgress;
    }));
    Events().CharacterEvents().AllEnemiesKilled();
    Engine::Runtime::Run(30);
    EXPECT_TRUE(hero->IsWalking());
    EXPECT_EQ(hero->CurrentBox(), box.Get());
    EXPECT_EQ(Squad()->AveragePosition(), hero->GetTransform()->Position()) << "the squad's centre walks along";
    EXPECT_LT((hero->GetTransform()->Position() - boxAt).Magnitude(), (enter - boxAt).Magnitude());

    ASSERT_TRUE(Engine::Runtime::RunUntil([&] { return capturedAtRoomChange >= 0; }, 60 * 60));
    EXPECT_FALSE(box.IsAlive());
    EXPECT_EQ(capturedAtRoomChange, 1) << "the box was captured before the exit took the squad on";
    EXPECT_EQ(level->ProgressionController()->maxProgress, 1);
}

} // namespace
