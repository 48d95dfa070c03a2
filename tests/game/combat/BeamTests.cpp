// The beam over the real engine: an Eye of the kit (made too tough to fall) facing the
// kit's squad of three spawned in the middle of the characters' test room. The charge is
// handed over as the attack controller hands it (the attack timer's event) and the sweep
// starts as the attack lands (TryAttack); the Eye's own timer is switched off.
#include "tests/game/combat/CombatFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/IAttackController.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/combat/buffs/FreezeBuff.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/BulletBeamBehaviour.h"
#include "game/combat/skills/BeamAttack.h"
#include "game/level/LevelCompleteData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <set>

namespace CombatTest {

namespace {

using Brimrock::Combat::AttackControllerBase;
using Brimrock::Combat::BeamAttack;
using Brimrock::Combat::BulletBeamBehaviour;
using Brimrock::Skills::BeamAttackSkill;
using Engine::Vector3;

class BeamTest : public CombatTest {
protected:
    static constexpr Vector3 Middle{4.5f, 0.0f, 3.0f};

    void SetUp() override
    {
        CombatTest::SetUp();
        auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>("Data/Enemies/Infos/Data_Enemies_Infos_Eye");
        record->baseStats.hp = 1000000;
        std::vector<Brimrock::Data::CardVo> cards;
        auto deck = std::make_shared<std::vector<std::uint32_t>>();
        for (const char* id : {"Ranger", "Knight", "Mage"}) {
            cards.push_back({static_cast<std::uint32_t>(cards.size() + 1), id, 1});
            deck->push_back(cards.back().Id);
        }
        auto squad = Squad();
        squad->SetCardsData(cards, deck);
        squad->SetBasePosition(Middle);
        squad->Spawn();
        RunSeconds(0.2f);
        eye = SpawnEnemy("Eye", {4.5f, 0.0f, 8.0f});
        ASSERT_TRUE(eye);
        Attack()->SetAttackState(false);
        Keep(Events().CharacterEvents().OnCustomFinishState()->Subscribe([this](ICharacterManager* who) {
            if (who == eye) ++finishes;
        }));
        BeamAttackSkill& skill = Skill();
        skill.radiusOffset = 1.0f;
        skill.maxAngle = 0.0f;
        skill.damageInterval = 0.5f;
        skill.stopAttackDistance = 50.0f;
    }
    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }
    AttackControllerBase* Attack() const { return dynamic_cast<AttackControllerBase*>(eye->AttackController()); }
    BeamAttackSkill& Skill() const { return dynamic_cast<BeamAttackSkill&>(*Attack()->GetAttackSkill()); }
    BulletBeamBehaviour* Beam() const { return BeamAttack::Beam(Skill()); }
    void Charge() const { Events().CharacterEvents().FinishAttackTimer(dynamic_cast<Engine::Object*>(eye), {}, 1.0f, ""); }
    void Land(bool critical = false) const
    {
        Skill().TryAttack(nullptr, Vector3::zero, Vector3::zero, 4, critical, Brimrock::Services::LayerManager::PlayerLayer(), "");
    }
    std::vector<Brimrock::Services::Events::CharacterDamagedInfoPtr> EyeHits() const
    {
        std::vector<Brimrock::Services::Events::CharacterDamagedInfoPtr> mine;
        for (const auto& hit : hits)
            if (hit->Sender() == dynamic_cast<Engine::Object*>(eye)) mine.push_back(hit);
        return mine;
    }
    void MoveSquad(const Vector3& by)
    {
        for (ICharacterManager* hero : Hub().HeroesGroupService()->Heroes())
            Place(hero, hero->Root()->GetTransform()->Position() + by);
    }

    ICharacterManager* eye = nullptr;
    int finishes = 0;
};

TEST_F(BeamTest, TheSweepRunsItsLengthOverTheSpeedTicksEveryIntervalNeverCriticallyAndEndsTheState)
{
    const float r = Hub().HeroesGroupService()->GroupRadius();
    Skill().speed = r + 1.0f; // the line is 2 (r + 1) long: two seconds
    Skill().damageRadius = r + 3.0f; // every tick reaches a hero
    Charge();
    BulletBeamBehaviour* beam = Beam();
    ASSERT_TRUE(beam);
    EXPECT_TRUE(beam->ChargeMode());
    EXPECT_NEAR(Vector3::Distance(beam->SweepStart(), beam->SweepEnd()), 2.0f * (r + 1.0f), 1e-3f);
    Charge(); // a second run-out while charging is ignored
    EXPECT_EQ(Beam(), beam);
    Engine::Runtime::Run(1);
    Land(true);
    EXPECT_FALSE(beam->ChargeMode());
    std::set<std::int64_t> tickFrames;
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe([&](const auto& hit) {
        if (hit->Sender() == dynamic_cast<Engine::Object*>(eye)) tickFrames.insert(Engine::Time::FrameCount());
    }));
    RunSeconds(1.9f);
    EXPECT_TRUE(Beam());
    EXPECT_EQ(finishes, 0);
    RunSeconds(0.2f);
    EXPECT_FALSE(Beam());
    EXPECT_EQ(finishes, 1);
    EXPECT_GE(tickFrames.size(), 3u);
    EXPECT_LE(tickFrames.size(), 4u);
    ASSERT_FALSE(EyeHits().empty());
    for (const auto& hit : EyeHits()) {
        EXPECT_FALSE(hit->IsCritical());
        EXPECT_EQ(hit->Damage(), 4);
    }
    Land(); // no live beam: nothing
    EXPECT_FALSE(Beam());
}

TEST_F(BeamTest, AWallBetweenTheEyeAndTheLineCutsTheRay)
{
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->SetLayer(Brimrock::Services::LayerManager::HighObstacleLayer());
    wall->GetTransform()->SetPosition({4.5f, 1.5f, 6.5f});
    auto* box = wall->AddComponent<Engine::BoxCollider>();
    box->SetSize({20.0f, 3.0f, 0.4f});
    Engine::Runtime::Run(1);
    Charge();
    BulletBeamBehaviour* beam = Beam();
    ASSERT_TRUE(beam);
    Engine::Runtime::Run(1);
    EXPECT_NEAR(beam->CurrentPosition().z, 6.7f, 0.05f); // on the wall's face toward the Eye
    EXPECT_GT(beam->CurrentPosition().y, 0.2f);
}

TEST_F(BeamTest, TheLineFollowsTheSquadSidewaysButNotAlongIt)
{
    Skill().speed = 0.01f; // the end stays at the start of the line
    Charge();
    BulletBeamBehaviour* beam = Beam();
    ASSERT_TRUE(beam);
    Engine::Runtime::Run(1);
    Land();
    Engine::Runtime::Run(1);
    const Vector3 start = beam->SweepStart();
    const Vector3 along = (beam->SweepEnd() - start).Normalized();
    const Vector3 across = Vector3::Cross(along, Vector3::up).Normalized();
    // The squad's centre is taken in the frame after the move, the ray's end in the next.
    MoveSquad(along * 0.8f);
    Engine::Runtime::Run(2);
    const Vector3 a = beam->CurrentPosition();
    EXPECT_LT(Vector3::Distance({a.x, 0.0f, a.z}, start), 0.2f);
    MoveSquad(across * 0.8f);
    Engine::Runtime::Run(2);
    const Vector3 b = beam->CurrentPosition();
    EXPECT_NEAR(Vector3::Dot(Vector3(b.x, 0.0f, b.z) - start, across), 0.8f, 0.2f);
    EXPECT_NEAR(Vector3::Dot(Vector3(b.x, 0.0f, b.z) - start, along), 0.0f, 0.2f);
}

TEST_F(BeamTest, ASquadBeyondTheStopDistanceEndsTheSweepAtTheNextStepWhileTheChargeIgnoresIt)
{
    Skill().speed = 0.5f;
    Skill().stopAttackDistance = 2.0f; // the squad stands about 5 away
    Charge();
    BulletBeamBehaviour* beam = Beam();
    ASSERT_TRUE(beam);
    // A new use stands at 999 until the sweep sets the skill's distance, and tells the skill.
    EXPECT_FLOAT_EQ(beam->StopAttackDistance(), BulletBeamBehaviour::NewStopAttackDistance);
    EXPECT_TRUE(beam->HasFinishHandler());
    RunSeconds(0.3f);
    EXPECT_EQ(Beam(), beam);
    Land();
    EXPECT_EQ(Beam(), beam);
    Engine::Runtime::Run(2); // the next physics step
    EXPECT_FALSE(Beam());
    EXPECT_EQ(finishes, 1);
}

TEST_F(BeamTest, ALostLevelTurnsAChargeOffAndTheSkillChargesAgainWhileAWonLevelLeavesItOn)
{
    Charge();
    BulletBeamBehaviour* beam = Beam();
    ASSERT_TRUE(beam);
    auto& levels = Events().LevelEvents();
    levels.FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, true));
    EXPECT_EQ(Beam(), beam); // heroes stand: the beam goes on
    Squad()->SetIsEveryoneDead(true);
    levels.FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, false));
    EXPECT_FALSE(Beam());
    EXPECT_EQ(finishes, 1); // the waiting state is told although the sweep never began
    Squad()->SetIsEveryoneDead(false);
    Charge();
    ASSERT_TRUE(Beam());
    EXPECT_TRUE(Beam()->ChargeMode());
}

TEST_F(BeamTest, AChargeWhoseAttackNeverLandsEndsWithTheAttackAnimationAndTheOwnersDeathEndsABeam)
{
    Charge();
    ASSERT_TRUE(Beam());
    Events().CharacterEvents().ExitAttackAnimation(eye, 0, false);
    Engine::Runtime::Run(2);
    EXPECT_FALSE(Beam());
    EXPECT_EQ(finishes, 1);

    Charge();
    Engine::Runtime::Run(1);
    Land();
    ASSERT_TRUE(Beam());
    Events().CharacterEvents().ExitAttackAnimation(eye, 0, false); // sweeping: not touched
    Engine::Runtime::Run(2);
    ASSERT_TRUE(Beam());
    Events().CharacterEvents().DieCharacter(eye);
    EXPECT_FALSE(Beam());
    EXPECT_EQ(finishes, 2);
}

TEST_F(BeamTest, AFrozenCasterStaysBlockedWhateverItsBehaviourAllowsUntilTheFreezeEnds)
{
    auto freeze = std::make_shared<Brimrock::Combat::FreezeBuff>();
    freeze->lifeTime = 0.5f;
    eye->BuffsHandler()->AddBuff(nullptr, freeze);
    Attack()->SetAttackState(true); // what a push's end or a spawn asks of the behaviour
    Events().CharacterEvents().PushCharacter(dynamic_cast<Engine::Object*>(eye));
    Events().CharacterEvents().WakeCharacterAfterPush(dynamic_cast<Engine::Object*>(eye));
    EXPECT_TRUE(Attack()->IsAttackBlockedFlag());
    RunSeconds(0.7f);
    EXPECT_FALSE(Attack()->IsAttackBlockedFlag());
}

} // namespace

} // namespace CombatTest
