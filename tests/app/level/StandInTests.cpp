// The headless run's stand-in for the squad on the content kit's level: the squad's one
// hero, which is a member of the squad while it lives, carries the squad's centre with it
// and captures a loot box before it walks out of a cleared room.
#include "app/brimrock/SquadStandIn.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "game/characters/HeroesGroupService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/ProgressionController.h"
#include "game/level/loot/LootBox.h"
#include "game/level/objects/ExitArc.h"
#include "game/services/events/IEventsService.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <memory>
#include <vector>

namespace {

using Brimrock::SquadStandIn;
using Brimrock::Level::LevelController;

// Every test starts and ends with fresh game singletons and an empty scene object pool, so no
// squad member or pooled object is handed on to the next. The helpers ask the ServicesHub again on
// each call and keep nothing, because a reset in between would leave a stored pointer stale.
class StandInTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // The reset runs here as well as in TearDown, so a test does not rely on how the one
        // before it ended.
        Reset();
        // Chapter() may give null; the chapter is then left as it is and the test goes on.
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
    }
    void TearDown() override
    {
        // Subscriptions go first, while the services they hang on still exist. Their handlers hold
        // references to locals of the test body, which has already returned here, so an event
        // raised by the reset would write to dead variables.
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
    // Gives null when the hub holds another kind of group service. The tests use the result
    // unchecked, so they need the real HeroesGroupService.
    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }

    // Kept in the fixture and not in the test body, so they are disposed in TearDown even when a
    // failed ASSERT leaves the body early.
    std::vector<Engine::DisposablePtr> subscriptions;
};

// ---------------------------------------------------------------- the squad's stand-in

TEST_F(StandInTest, TheSquadsHeroIsAMemberWhileItLivesAndCarriesTheSquadsCentre)
{
    SquadStandIn* hero = SquadStandIn::Create(nullptr);
    hero->GetTransform()->SetPosition(Engine::Vector3(3, 0.5f, -2));
    EXPECT_TRUE(hero->IsHero());
    EXPECT_EQ(hero->Root(), hero->GetGameObject());
    ASSERT_NE(hero->StatsHandler(), nullptr);
    EXPECT_FALSE(hero->StatsHandler()->IsDead());
    // Membership is read after a frame has run, both for joining here and for leaving below.
    Engine::Runtime::Step();
    ASSERT_EQ(Squad()->Heroes().size(), 1u);
    EXPECT_EQ(Squad()->Heroes()[0], hero);
    // With one member the average is that member's own position, so the vectors can be compared
    // exactly.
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
    // Points from the exit to the enter point. With the enter point at (0, 0, 0) and the exit at
    // (0, 0, 20) it is (0, 0, -20), which normalizes to (0, 0, -1) and puts the box at (0, 0,
    // -15).
    Engine::Vector3 away = enter - arc->GetTransform()->Position();
    // Without the height difference the box stays level with the enter point and exactly 15 away
    // from it.
    away.y = 0.0f;
    const Engine::Vector3 boxAt = enter + away.Normalized() * 15.0f;
    Engine::GameObject* boxObject = Engine::GameObject::Create("LootBox");
    boxObject->GetTransform()->SetParent(level->GetTransform());
    boxObject->GetTransform()->SetPosition(boxAt);
    // A handle and not a raw pointer, because the box is asked whether it is alive after its
    // capture.
    Engine::Handle<Brimrock::Level::LootBox> box(boxObject->AddComponent<Brimrock::Level::LootBox>());
    Engine::Runtime::Run(10);
    EXPECT_FALSE(hero->IsWalking()) << "nobody walks before the room is cleared";

    // Stands for "no room change yet". Progress counts from 0, so the wait below can tell the two
    // apart.
    int capturedAtRoomChange = -1;
    // Takes the progress at the very moment of the room change; read any later, it could not show
    // that the capture came first.
    subscriptions.push_back(Events().LevelEvents().RoomChanged()->Subscribe([&](LevelController* c) {
        capturedAtRoomChange = c->ProgressionController()->currentProgress;
    }));
    Events().CharacterEvents().AllEnemiesKilled();
    Engine::Runtime::Run(30);
    EXPECT_TRUE(hero->IsWalking());
    EXPECT_EQ(hero->CurrentBox(), box.Get());
    EXPECT_EQ(Squad()->AveragePosition(), hero->GetTransform()->Position()) << "the squad's centre walks along";
    // The box lies 15 from the enter point, so the hero must by now be closer than 15 to it.
    EXPECT_LT((hero->GetTransform()->Position() - boxAt).Magnitude(), (enter - boxAt).Magnitude());

    // The limit of 60 * 60 = 3600 turns a hero that gets stuck into a failed test instead of an
    // endless run.
    ASSERT_TRUE(Engine::Runtime::RunUntil([&] { return capturedAtRoomChange >= 0; }, 60 * 60));
    EXPECT_FALSE(box.IsAlive());
    EXPECT_EQ(capturedAtRoomChange, 1) << "the box was captured before the exit took the squad on";
    EXPECT_EQ(level->ProgressionController()->maxProgress, 1);
}

} // namespace
