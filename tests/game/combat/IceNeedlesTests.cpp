// The ice needles over the real engine: Frost heroes of the kit (their weapon has a pattern
// of four points, one of three and five group points), needles from the pool, goblins of the
// kit as targets in the characters' test room.
#include "tests/game/combat/CombatFixture.h"

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/BulletIceNeedleBehaviour.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/combat/skills/IceNeedlesAttack.h"
#include "game/combat/weapons/Weapon.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/physics/LayerManager.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/BulletAssetService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace CombatTest {

namespace {

using Brimrock::Combat::IBulletBehaviour;
using Brimrock::Combat::IceNeedlesAttack;
using Brimrock::Skills::IceNeedlesAttackSkill;
using Engine::Vector3;

class IceNeedlesTest : public CombatTest {
protected:
    // The cast is to a reference, so a hero with another kind of attack throws `std::bad_cast`
    // instead of passing on a null pointer.
    static IceNeedlesAttackSkill& SkillOf(ICharacterManager* hero)
    {
        return dynamic_cast<IceNeedlesAttackSkill&>(*AttackOf(hero)->GetAttackSkill());
    }
    // Lists the start points of the needles the skill still holds, in their order. Outside group
    // attacks a released volley leaves that list, so the result describes the waiting volley and
    // is empty after its release.
    static std::vector<Vector3> Starts(const IceNeedlesAttackSkill& skill)
    {
        std::vector<Vector3> starts;
        for (IBulletBehaviour* needle : IceNeedlesAttack::ActiveBullets(skill)) starts.push_back(needle->StartPos());
        return starts;
    }
    // The positions of the weapon's pattern `pattern` at the points `indices`.
    static std::vector<Vector3> PatternPoints(ICharacterManager* hero, int pattern, const std::vector<int>& indices)
    {
        // The pattern and each index must exist on the hero's weapon. The positions are read at
        // the time of the call, so the hero has to stand where it stood when the needles appeared.
        const auto& points = hero->SkinHandler()->GetWeapon()->MultipleBulletPoints()[pattern].Points;
        std::vector<Vector3> out;
        for (int i : indices) out.push_back(points[i].Get()->Position());
        return out;
    }
    // Compared across the floor: the hero's body settles a little in height within a frame.
    static void ExpectSame(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected)
    {
        // A different count ends this helper before the loop could index past the shorter list. It
        // does not end the calling test, which goes on to its next check.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_LT(Vector3::Distance({actual[i].x, 0.0f, actual[i].z}, {expected[i].x, 0.0f, expected[i].z}), 1e-4f)
                << "needle " << i << " at " << actual[i].x << " " << actual[i].y << " " << actual[i].z << ", point at "
                << expected[i].x << " " << expected[i].y << " " << expected[i].z;
    }
    // Starts a single attack. Without an enemy the needles have just the point `aim` to go by,
    // which is enough for the tests of volleys and timing.
    static void Fire(ICharacterManager* hero, const Vector3& aim, ICharacterManager* enemy = nullptr)
    {
        SkillOf(hero).TryAttack(enemy, Vector3::zero, aim, 7, false, AttackLayer(hero), "");
    }
    // The hero makes no difference: all targets here are enemies, so each attack searches their
    // layer.
    static int AttackLayer(ICharacterManager*) { return Brimrock::Services::LayerManager::EnemyLayer(); }
    // A hero of the kit standing at `at`, with a skill copy that waits `delays`.
    ICharacterManager* Frost(const Vector3& at = {4.5f, 0.0f, 1.0f})
    {
        ICharacterManager* hero = MakeHero("Frost");
        Place(hero, at);
        // The start points hang on the hero's weapon, so they are only worth comparing once the
        // body has come to rest.
        RunSeconds(0.5f); // settled on the floor
        IceNeedlesAttackSkill& skill = SkillOf(hero);
        // These three delays set the timetable the tests count on. A volley of three appears at 0,
        // 0.1 and 0.2 s, leaves 0.2 s after its last needle, at 0.4 s, and the next volley begins
        // 0.3 s later, at 0.7 s.
        skill.betweenSpawnDelay = 0.1f;
        skill.shootAfterSpawnDelay = 0.2f;
        skill.dischargeDelay = 0.3f;
        skill.aimAtPlayer = false;
        // The test that sets the hero moving runs with this off and expects the pending volley to
        // vanish.
        skill.canShootingAtMove = false;
        return hero;
    }
};

TEST(IceNeedlesVolleys, NeedlesPerVolleyRoundUpAndTheFirstVolleyTakesTheShortfall)
{
    struct Case {
        int p, d;
        std::vector<int> volleys;
    };
    // The volleys need not add up to `p`: 10 over 3 gives 3 + 4 + 4 = 11, and 2 over 3 still gives
    // each volley one needle. Only `p` = 0 gives empty volleys.
    for (const Case& c : {Case{9, 3, {3, 3, 3}}, Case{10, 3, {3, 4, 4}}, Case{5, 3, {1, 2, 2}}, Case{2, 3, {1, 1, 1}},
                          Case{1, 1, {1}}, Case{0, 2, {0, 0}}}) {
        std::vector<int> got;
        for (int v = 0; v < static_cast<int>(c.volleys.size()); ++v) got.push_back(IceNeedlesAttack::NeedlesInVolley(c.p, c.d, v));
        EXPECT_EQ(got, c.volleys) << "p " << c.p << ", d " << c.d;
    }
}

TEST(IceNeedlesVolleys, FewerThanOneVolleyIsAContentFaultReadAsOneAndCopiesNeverRicochet)
{
    Engine::Json::Value json;
    std::string error;
    // Both flags are set to true on purpose: the copy must refuse them even when the content asks
    // for them.
    ASSERT_TRUE(Engine::Json::Parse(R"({"dischargeCount": 0, "canRicochet": true, "canGoThrough": true})", json, error));
    IceNeedlesAttackSkill read;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(json, read, ctx);
    // The value is raised to 1 and reported as a warning that names the field.
    EXPECT_EQ(read.dischargeCount, 1);
    ASSERT_FALSE(ctx.warnings.empty());
    EXPECT_NE(ctx.warnings.front().find("dischargeCount"), std::string::npos) << ctx.warnings.front();
    auto copy = read.Copy();
    EXPECT_FALSE(copy->CanRicochet());
    EXPECT_FALSE(copy->CanGoThrough());
}

TEST_F(IceNeedlesTest, VolleysWalkThePatternAndTheNextAttackTakesTheNextPatternFromItsFirstPoint)
{
    ICharacterManager* hero = Frost();
    IceNeedlesAttackSkill& skill = SkillOf(hero);
    // Ten needles in three volleys make 3, 4 and 4, which the four-point pattern cannot divide
    // evenly, so the walk has to wrap around.
    skill.projectilesCount = 10;
    skill.dischargeCount = 3;
    const Vector3 aim{4.5f, 1.0f, 8.0f};
    Fire(hero, aim);
    RunSeconds(0.3f); // volley 0: needles at 0, 0.1, 0.2 s, released at 0.4 s
    ExpectSame(Starts(skill), PatternPoints(hero, 0, {0, 1, 2}));
    for (IBulletBehaviour* needle : IceNeedlesAttack::ActiveBullets(skill)) // waiting where they appeared
        EXPECT_LT(Vector3::Distance(needle->Component()->GetTransform()->Position(), needle->StartPos()), 1e-4f);
    // Now at 0.5 s, past the release at 0.4 s and before the second volley at 0.7 s, so the list
    // has to be empty.
    RunSeconds(0.2f);
    EXPECT_TRUE(IceNeedlesAttack::ActiveBullets(skill).empty()); // released: they fly on their own
    EXPECT_EQ(IceNeedlesAttack::DischargeCount(skill), 1);
    RunSeconds(0.6f); // volley 1 from 0.7 s, released at 1.2 s
    // The walk goes on where the last volley ended: after points 0, 1, 2 comes 3, then it wraps to
    // 0, 1, 2. These four end on point 2 again, so the third volley uses the same order.
    ExpectSame(Starts(skill), PatternPoints(hero, 0, {3, 0, 1, 2}));
    RunSeconds(0.8f); // volley 2 from 1.5 s, released at 2.0 s
    ExpectSame(Starts(skill), PatternPoints(hero, 0, {3, 0, 1, 2}));
    RunSeconds(0.5f);
    EXPECT_EQ(IceNeedlesAttack::DischargeCount(skill), 3);
    EXPECT_TRUE(IceNeedlesAttack::ActiveBullets(skill).empty());

    // The last attack stopped at point 2, yet this one begins at point 0 of the other pattern: the
    // place in the walk is kept between volleys, not between attacks.
    Fire(hero, aim);
    RunSeconds(0.3f);
    ExpectSame(Starts(skill), PatternPoints(hero, 1, {0, 1, 2}));
}

TEST_F(IceNeedlesTest, ANewAttackReturnsTheWaitingNeedlesAndMovingCancelsEverythingPending)
{
    ICharacterManager* hero = Frost();
    IceNeedlesAttackSkill& skill = SkillOf(hero);
    // One volley of four: at 0.25 s the needles of 0, 0.1 and 0.2 s are out and the fourth is
    // still to come.
    skill.projectilesCount = 4;
    skill.dischargeCount = 1;
    const Vector3 aim{4.5f, 1.0f, 8.0f};
    Fire(hero, aim);
    RunSeconds(0.25f);
    // The objects are noted beforehand because the new attack empties the skill's list, after
    // which they could not be found through it.
    std::vector<Engine::GameObject*> waiting;
    for (IBulletBehaviour* needle : IceNeedlesAttack::ActiveBullets(skill))
        waiting.push_back(needle->Component()->GetGameObject());
    ASSERT_EQ(waiting.size(), 3u);
    Fire(hero, aim);
    // Checked without running a frame: the second attack takes the old needles back within its own
    // call, switched off rather than destroyed.
    for (Engine::GameObject* needle : waiting) EXPECT_FALSE(needle->ActiveSelf());
    EXPECT_TRUE(IceNeedlesAttack::ActiveBullets(skill).empty());
    // The new needles appear by 0.3 s and leave at 0.5 s, so 0.45 s catches all four waiting. Had
    // the first attack's fourth needle survived, it would have appeared after 0.05 s and made
    // five.
    RunSeconds(0.45f);
    EXPECT_EQ(IceNeedlesAttack::ActiveBullets(skill).size(), 4u); // the new attack's volley, waiting

    // The hero starts to move: the waiting volley is gone and nothing more comes of it.
    Events().CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(hero), true);
    EXPECT_TRUE(IceNeedlesAttack::ActiveBullets(skill).empty());
    // Long enough to pass the release that was due at 0.5 s, so a timer left running would show.
    RunSeconds(1.0f);
    EXPECT_TRUE(IceNeedlesAttack::ActiveBullets(skill).empty());
    EXPECT_TRUE(hits.empty());
}

TEST_F(IceNeedlesTest, ANeedleFliesThroughWhatIsCloserThanEightyPercentAndSticksInTheNextEnemy)
{
    // Seen from the start at z = 0.5, this goblin is 3.5 units away, inside the first 6.4 where
    // nothing collides, and the other is 7.5 away, beyond them.
    ICharacterManager* near = SpawnEnemy("Goblin", {4.5f, 0.0f, 4.0f});
    ICharacterManager* far = SpawnEnemy("Goblin", {4.5f, 0.0f, 8.0f});
    ASSERT_TRUE(near && far);
    Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet("IceNeedle", level_->GetTransform());
    ASSERT_TRUE(object);
    auto* needle = dynamic_cast<Brimrock::Combat::BulletIceNeedleBehaviour*>(object->GetComponent<IBulletBehaviour>());
    // Adds the behaviour only when the pooled object does not already have it, so a needle that is
    // used again does not collect a second one.
    if (!needle) needle = object->AddComponent<Brimrock::Combat::BulletIceNeedleBehaviour>();
    const Vector3 from{4.5f, 0.8f, 0.5f};
    object->GetTransform()->SetPosition(from);
    // Aimed 8 units ahead: no collision during the first 6.4.
    Engine::AnimationCurve even;
    // Held at 1 from start to end, the curve leaves the speed of 10 unchanged: 6.4 units take 0.64
    // s, shortly before the far goblin is met.
    even.AddKey(0.0f, 1.0f);
    even.AddKey(1.0f, 1.0f);
    needle->Initialize(nullptr, nullptr, Brimrock::Services::LayerManager::EnemyLayer(), "", 10.0f, 8.0f, 14.0f, even,
                       false, false, nullptr);
    needle->SetStats(Vector3::forward, Engine::AnimationCurve(), false, false, 9, false, {}, std::nullopt);
    RunSeconds(1.0f); // the far one is met at about 0.7 s
    // Exactly one hit also proves that the near goblin was passed without harm.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front()->Target(), far);
    EXPECT_EQ(hits.front()->Damage(), 9);
    EXPECT_EQ(object->GetTransform()->Parent(), far->Root()->GetTransform()); // stuck in it
    RunSeconds(0.5f); // the template's destroy delay
    EXPECT_FALSE(object->ActiveSelf());
}

// An enemy a stride or two away is reached before the needle arms: the armed needle is
// already inside its body, where a cast finds nothing, and must still hit it.
TEST_F(IceNeedlesTest, ANeedleAimedAtAnEnemyAStrideAwayHitsIt)
{
    Engine::AnimationCurve even;
    even.AddKey(0.0f, 1.0f);
    even.AddKey(1.0f, 1.0f);
    // At 80 % of the way these needles still have 0.2, 0.36, 0.5 and 0.7 units to the enemy's
    // root, so arming happens ever deeper in its body as the distance shrinks.
    for (const float distance : {1.0f, 1.8f, 2.5f, 3.5f}) {
        SCOPED_TRACE(distance);
        // The log is shared by the rounds, and the checks below count the hits of one distance.
        hits.clear();
        const Vector3 from{4.5f, 0.8f, 1.0f};
        ICharacterManager* goblin = SpawnEnemy("Goblin", {from.x, 0.0f, from.z + distance});
        ASSERT_TRUE(goblin);
        Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet("IceNeedle", level_->GetTransform());
        ASSERT_TRUE(object);
        auto* needle = dynamic_cast<Brimrock::Combat::BulletIceNeedleBehaviour*>(object->GetComponent<IBulletBehaviour>());
        if (!needle) needle = object->AddComponent<Brimrock::Combat::BulletIceNeedleBehaviour>();
        object->GetTransform()->SetPosition(from);
        // The kit's Frost: 16 units a second, aimed at the enemy's root.
        needle->Initialize(nullptr, goblin, Brimrock::Services::LayerManager::EnemyLayer(), "", 16.0f, distance, 12.0f,
                           even, false, false, nullptr);
        needle->SetStats(Vector3::forward, Engine::AnimationCurve(), false, true, 4, false, {}, std::nullopt);
        // Stops at the first hit; the limit of 60 frames turns a miss into a failed check instead
        // of an endless loop.
        for (int frame = 0; frame < 60 && hits.empty(); ++frame) Engine::Runtime::Run(1);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits.front()->Target(), goblin);
        EXPECT_EQ(object->GetTransform()->Parent(), goblin->Root()->GetTransform()) << "stuck in it";
        RunSeconds(1.0f);
        // A needle stuck in the enemy must not strike it again during the following second.
        EXPECT_EQ(hits.size(), 1u);
        Engine::Destroy(goblin->Root());
        // Gives the removal a frame to take effect before the next round places a goblin on the
        // same line.
        Engine::Runtime::Run(1);
    }
}

TEST_F(IceNeedlesTest, AGroupOfFiveFillsThreeStagesAndItsNeedlesStayRedirectableInFlight)
{
    std::vector<ICharacterManager*> group;
    for (int i = 0; i < 5; ++i) group.push_back(Frost({2.5f + i, 0.0f, 1.0f}));
    ICharacterManager* leader = group.front();
    IceNeedlesAttackSkill& skill = SkillOf(leader);
    // Five members over three stages, rounded up to two per stage, fill 2, 2 and 1. The sizes are
    // known as soon as the call returns, before any needle appears.
    skill.maxStagesCountGroup = 3;
    skill.characterCountMaxPercent = 100;
    skill.betweenSpawnStageDelayInGroup = 0.1f;
    skill.betweenSpawnProjectileDelayInGroup = 0.05f;
    skill.betweenAttackSpawnInGroup = 0.1f;
    // Slow needles with staggered starts spread out in progress, so that at one moment some are
    // before the 0.3 limit and others past it.
    skill.bulletSpeed = 4.0f;
    skill.bulletRange = 12.0f;
    skill.changeTargetTrajectoryPercent = 0.3f;
    ICharacterManager* first = SpawnEnemy("Goblin", {1.0f, 0.0f, 8.5f});
    ICharacterManager* second = SpawnEnemy("Goblin", {8.0f, 0.0f, 8.5f});
    skill.TryAttackInGroup(first, Vector3::zero, {4.5f, 1.0f, 8.5f}, 5, false, AttackLayer(leader), "", group);
    EXPECT_EQ(IceNeedlesAttack::StageSizes(skill), (std::vector<int>{2, 2, 1}));
    RunSeconds(0.6f);
    // Unlike a single attack, a group attack keeps its needles in the list while they fly; that is
    // what lets a change of target still reach them.
    const auto needles = IceNeedlesAttack::ActiveBullets(skill);
    ASSERT_EQ(needles.size(), 5u); // one per member, all flying and all still held
    for (IBulletBehaviour* needle : needles) EXPECT_GT(needle->Progress(), 0.02f);

    // Wait until the earliest needle passed 0.3 while the latest has not.
    auto progressOf = [&] {
        // Starting from the opposite ends of the range lets the first needle replace both values.
        float lo = 1.0f, hi = 0.0f;
        for (IBulletBehaviour* needle : needles) {
            lo = std::min(lo, needle->Progress());
            hi = std::max(hi, needle->Progress());
        }
        return std::pair{lo, hi};
    };
    // Runs slightly past the limit, to 0.32, so the leading needle is clearly beyond it.
    for (int frame = 0; frame < 300 && progressOf().second <= 0.32f; ++frame) Engine::Runtime::Run(1);
    // If the last needle had passed the limit too, the test would see only one of the two
    // outcomes.
    ASSERT_LT(progressOf().first, 0.3f);
    std::vector<bool> below;
    // Taken before the event and with no frame in between, so it describes the progress the skill
    // sees. A needle at exactly 0.3 still counts as redirectable.
    for (IBulletBehaviour* needle : needles) below.push_back(needle->Progress() <= 0.3f);
    Events().CharacterEvents().ChangePlayerTarget(second->Root()->GetTransform(), true);
    for (std::size_t i = 0; i < needles.size(); ++i)
        EXPECT_EQ(needles[i]->EnemyCharacterManager(), below[i] ? second : first) << "needle " << i;
}

TEST_F(IceNeedlesTest, AGroupAttackWithoutGroupPointsStartsAtTheSquadCentrePlusTheBulletRootOffset)
{
    ICharacterManager* hero = Frost({3.0f, 0.0f, 2.0f});
    Brimrock::Weapon::Weapon* weapon = hero->SkinHandler()->GetWeapon();
    // Without group points the skill has to work out a start of its own.
    weapon->groupMultipleBulletPoints.clear();
    IceNeedlesAttackSkill& skill = SkillOf(hero);
    // Far longer than the 0.1 s run below, so this wait cannot end before the start point is read.
    skill.betweenAttackSpawnInGroup = 5.0f;
    const std::vector<ICharacterManager*> group{hero};
    skill.TryAttackInGroup(nullptr, Vector3::zero, {3.0f, 1.0f, 8.0f}, 5, false, AttackLayer(hero), "", group);
    RunSeconds(0.1f);
    const auto starts = Starts(skill);
    ASSERT_EQ(starts.size(), 1u);
    Vector3 centre = Hub().HeroesGroupService()->AveragePosition();
    centre.y = 0.0f;
    // Taking the bullet root relative to the hero's root cancels out any settling of the body in
    // height, which is why this comparison can include the height while the pattern tests leave it
    // out.
    const Vector3 expected = centre + (weapon->BulletRoot()->Position() - hero->Root()->GetTransform()->Position());
    EXPECT_LT(Vector3::Distance(starts.front(), expected), 1e-4f);
}

} // namespace

} // namespace CombatTest
