// The summoner's attack over the real engine: a goblin of the kit given a summoning skill,
// its minions made by the enemy service from the first location's mob lists (WalkingEasy:
// Goblin; EnemyArcher: three throwers and shooters). The circle and the rise take real frames.
#include "tests/game/combat/CombatFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/enemy_behaviour/EnemyBehaviourController.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/combat/skills/SummonerAttack.h"
#include "game/services/data/CharacterRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace CombatTest {

namespace {

using Brimrock::Combat::AttackControllerBase;
using Brimrock::Combat::SummonerAttack;
using Brimrock::Skills::SummonerAttackSkill;
using Engine::Vector3;

constexpr int WalkingEasy = 8;  // Goblin in the first location
constexpr int EnemyArcher = 4096; // SkeletonArcher, GoblinGrenadier, SkeletonAxeThrower

// A test fills a skill, spawns a summoner whose record carries it, calls Summon and lets real time
// pass. In these tests the minions appear about 1 second after Summon and then rise for another
// 0.5, which is where waits such as 1.1 and 1.7 come from.
class SummonerTest : public CombatTest {
protected:
    // A summoner of the kit at (2, 0, 4.5) whose record carries `skill`.
    ICharacterManager* MakeSummoner(const SummonerAttackSkill& skill)
    {
        auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>("Data/Enemies/Infos/Data_Enemies_Infos_Warlock");
        // The record gets its own copy of the skill before the spawn, so the new enemy finds it
        // there and the test's local may go out of scope.
        record->attackSkill = std::make_shared<SummonerAttackSkill>(skill);
        return SpawnEnemy("Warlock", {2.0f, 0.0f, 4.5f});
    }
    static AttackControllerBase* Attack(ICharacterManager* character)
    {
        return dynamic_cast<AttackControllerBase*>(character->AttackController());
    }
    static SummonerAttackSkill& SkillOf(ICharacterManager* summoner)
    {
        // Goes through the attack controller to the skill the summoner really uses, not the one
        // the test filled in. The cast to a reference throws if the skill is of another kind,
        // where a pointer would be null.
        return dynamic_cast<SummonerAttackSkill&>(*Attack(summoner)->GetAttackSkill());
    }
    static std::vector<ICharacterManager*> MinionsOf(ICharacterManager* summoner)
    {
        return SummonerAttack::Minions(SkillOf(summoner));
    }
    // One attack, as the attack controller fires it, at `enemy` (may be none).
    static void Summon(ICharacterManager* summoner, ICharacterManager* enemy = nullptr)
    {
        // Calls the skill directly, past the controller's timing and its blocks. When a summon at
        // the cap still makes nothing, it is therefore the skill itself that holds the cap.
        SkillOf(summoner).TryAttack(enemy, Vector3::zero, Vector3::zero, 0, false, 0, "");
    }
    static SummonerAttackSkill Skill(int minionTypes, int passes, int limit = 20)
    {
        SummonerAttackSkill skill;
        skill.minionTypes = minionTypes;
        skill.minionSpawnCount = passes;
        skill.limitMinionSpawnCount = limit;
        // The effect's name must not be empty: without a circle nothing is summoned, as one of the
        // tests below shows.
        skill.spawnVfx = "Radius";
        skill.minionSpawnRadius = 2.0f;
        // The curve runs from 0 to 1 over the half second set below, the time a minion takes to
        // come up to the ground.
        skill.startFallCurve.AddKey(0.0f, 0.0f);
        skill.startFallCurve.AddKey(1.0f, 1.0f);
        skill.startFallDurationSeconds = 0.5f;
        return skill;
    }
    static std::string IdOf(ICharacterManager* enemy)
    {
        auto info = std::dynamic_pointer_cast<Brimrock::Data::EnemyInfo>(enemy->CharacterInfo());
        // A character whose record is not an enemy's gives an empty id, which matches none of the
        // expected names.
        return info ? info->Id() : std::string();
    }
    // Goes through an ordinary hit with far more damage than these enemies can take, so death
    // follows its normal course with its events.
    static void Kill(ICharacterManager* character) { Hit(character, 100000); }
    // Active copies of the effect `prefab` anywhere under `root`.
    static int EffectsUnder(Engine::GameObject* root, const std::string& prefab)
    {
        int n = 0;
        for (Engine::Transform* t : root->GetComponentsInChildren<Engine::Transform>())
            n += t->GetGameObject()->Name().find(prefab) != std::string::npos ? 1 : 0;
        return n;
    }
};

// One id and 9 passes make 9 minions for each attack: 9, then 18, then only 2 more up to the cap
// of 20. Further attacks make none until a death brings the number to 19.
TEST_F(SummonerTest, PassesStopAtTheCapAndTheCapBlocksTheSummonerUntilAMinionDies)
{
    ICharacterManager* summoner = MakeSummoner(Skill(WalkingEasy, 9));
    Summon(summoner);
    // About 0.1 seconds after they appear the minions are still well below the ground; 0.6 later
    // the rise is over and they stand at height 0.
    RunSeconds(1.1f);
    // Still rising from under the ground, for half a second.
    for (ICharacterManager* minion : MinionsOf(summoner)) EXPECT_LT(minion->Root()->GetTransform()->Position().y, -0.5f);
    RunSeconds(0.6f);
    for (ICharacterManager* minion : MinionsOf(summoner))
        EXPECT_NEAR(minion->Root()->GetTransform()->Position().y, 0.0f, 0.05f);
    Summon(summoner);
    RunSeconds(1.1f);
    ASSERT_EQ(MinionsOf(summoner).size(), 18u);
    for (ICharacterManager* minion : MinionsOf(summoner)) EXPECT_EQ(IdOf(minion), "Goblin");
    EXPECT_FALSE(Attack(summoner)->IsSkillAttackBlocked());

    Summon(summoner); // 9 passes asked, 2 left under the cap
    RunSeconds(1.1f);
    EXPECT_EQ(MinionsOf(summoner).size(), 20u);
    // Blocked in every frame, whatever else allows the attack.
    for (int frame = 0; frame < 5; ++frame) {
        // Allowed anew before each frame, so that a block seen after the frame can only come from
        // the cap being checked again.
        Attack(summoner)->SetAttackState(true);
        Engine::Runtime::Run(1);
        EXPECT_TRUE(Attack(summoner)->IsSkillAttackBlocked());
        EXPECT_TRUE(Attack(summoner)->IsAttackBlocked());
    }
    Summon(summoner);
    RunSeconds(1.1f);
    EXPECT_EQ(MinionsOf(summoner).size(), 20u);

    Kill(MinionsOf(summoner).front());
    // The dead minion leaves the list and the block is lifted within a frame, without waiting for
    // the body to disappear.
    Engine::Runtime::Run(1);
    EXPECT_EQ(MinionsOf(summoner).size(), 19u);
    EXPECT_FALSE(Attack(summoner)->IsSkillAttackBlocked());
}

// Three ids times 3 passes make 9 minions. There are none at 0.9 seconds and all nine at 1.1, so
// the passes are not spread out over time.
TEST_F(SummonerTest, EveryPassMakesOneMinionOfEachIdAllAtOnceRisingIntoTheCircle)
{
    ICharacterManager* summoner = MakeSummoner(Skill(EnemyArcher, 3));
    // Taken after the summoner was spawned, so the difference of 9 is the minions alone.
    const std::size_t before = Hub().EnemyService()->Enemies().size();
    int summoned = 0;
    Keep(SummonerAttack::MinionSummoned()->Subscribe([&summoned](ICharacterManager*) { ++summoned; }));
    Summon(summoner);
    RunSeconds(0.9f);
    EXPECT_TRUE(MinionsOf(summoner).empty()) << "the circle is still growing";
    RunSeconds(0.2f);
    const auto minions = MinionsOf(summoner);
    ASSERT_EQ(minions.size(), 9u);
    EXPECT_EQ(summoned, 9);
    EXPECT_EQ(Hub().EnemyService()->Enemies().size(), before + 9);
    EXPECT_EQ(std::count_if(minions.begin(), minions.end(),
                            [](ICharacterManager* m) { return IdOf(m) == "GoblinGrenadier"; }),
              3);
    // Halfway between the summoner and the squad (none here: the origin), inside the radius.
    const Vector3 centre(1.0f, 0.0f, 2.25f);
    for (ICharacterManager* minion : minions) {
        const Vector3 at = minion->Root()->GetTransform()->Position();
        // The height is left out because the minions are still under the ground at this moment;
        // only the distance on the floor is bounded by the radius.
        EXPECT_LE(Vector3::Distance({at.x, 0.0f, at.z}, centre), 2.0f + 1e-4f);
    }
}

// The summoner dies at 0.5 seconds, before the circle is done. The effect due at 0.8 is still
// found under its body at 0.9, but no minions follow.
TEST_F(SummonerTest, ASummonerDyingWhileTheCircleGrowsSummonsNothingButItsWindUpStillPlays)
{
    SummonerAttackSkill skill = Skill(WalkingEasy, 3);
    skill.bookWindUpVfx = "SummonWindUp";
    skill.delayShowBookWindUpVfxSeconds = 0.8f;
    ICharacterManager* summoner = MakeSummoner(skill);
    const std::size_t before = Hub().EnemyService()->Enemies().size();
    Summon(summoner);
    RunSeconds(0.5f);
    Kill(summoner);
    RunSeconds(0.4f);
    EXPECT_EQ(EffectsUnder(summoner->Root(), "SummonWindUp"), 1);
    RunSeconds(1.0f);
    EXPECT_TRUE(MinionsOf(summoner).empty());
    // At most as many as before, not exactly as many, because the dead summoner itself may have
    // left the list.
    EXPECT_LE(Hub().EnemyService()->Enemies().size(), before);
}

// Five minions are made and one is killed beforehand, so the summoner's death has four left to
// kill, in the order of its snapshot.
TEST_F(SummonerTest, AfterTheSummonersDeathEachLiveMinionTakesItsBaseHitPointsAndEveryOtherOneShowsTheEffect)
{
    SummonerAttackSkill skill = Skill(WalkingEasy, 5);
    skill.canDestroyMinions = true;
    skill.showFxMinionAndSummonerDestroy = true;
    skill.skipHonestDestroyMinionVfxFx = true;
    skill.minionDestroyVfx = "SummonWindUp";
    skill.delayBetweenDieAndDestroyMinionsSeconds = 0.2f;
    skill.destroyMinionsDelayIntervalSeconds = 0.5f;
    ICharacterManager* summoner = MakeSummoner(skill);
    ICharacterManager* target = SpawnEnemy("Goblin", {7.0f, 0.0f, 4.5f}); // stands in for the squad's hero
    Summon(summoner, target);
    RunSeconds(1.7f);
    // A copy taken while the five are alive. The live list drops the dead, so the index of a
    // minion can be found only in this one.
    const auto minions = MinionsOf(summoner);
    ASSERT_EQ(minions.size(), 5u);
    const int baseHp = minions.front()->CharacterInfo()->BaseStats().hp;

    // The effect is checked at the hit, before the minion's death is played out.
    std::vector<std::pair<ICharacterManager*, int>> killing; // (minion, effects under it)
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe(
        [&](const Brimrock::Services::Events::CharacterDamagedInfoPtr& info) {
            // The summoner is held through an interface and the sender is an engine object, so a
            // cast across is needed to compare the two.
            if (info->Sender() == dynamic_cast<Engine::Object*>(summoner))
                killing.emplace_back(info->Target(), EffectsUnder(info->Target()->Root(), "SummonWindUp"));
        }));
    Kill(minions[1]); // killed by the squad first: left out
    // Drops the test's own killing blow; the loop at the end should see only what follows from the
    // summoner's death.
    hits.clear();
    Kill(summoner);
    // 0.1 is less than the delay of 0.2 between the death and the first killing.
    RunSeconds(0.1f);
    EXPECT_TRUE(killing.empty()) << "the killing waits for its delay";
    // Only 0.9 seconds after the death the four are dead. A full 0.5 between each two would need
    // 0.2 + 3 * 0.5 = 1.7, so the interval is not waited out in full for each minion.
    RunSeconds(0.8f);
    ASSERT_EQ(killing.size(), 4u);
    for (const auto& [minion, effects] : killing) {
        const auto index = std::find(minions.begin(), minions.end(), minion) - minions.begin();
        EXPECT_NE(index, 1);
        // The snapshot holds the four live minions: 0, 2, 3, 4 at positions 0, 1, 2, 3.
        const bool even = index == 0 || index == 3;
        // Every second place in the snapshot shows the effect, counted without the minion killed
        // earlier. Minion 2 is at place 1 and shows none, while minion 3 is at place 2 and shows
        // it.
        EXPECT_EQ(effects, even ? 1 : 0) << "minion " << index;
    }
    for (const auto& info : hits) {
        if (info->Sender() != dynamic_cast<Engine::Object*>(summoner)) continue;
        EXPECT_EQ(info->Damage(), baseHp);
        EXPECT_TRUE(info->IsCritical());
        // From (2, 0, 4.5) to (7, 0, 4.5) is straight along +x. The push follows this line for
        // every minion, wherever it stands.
        EXPECT_NEAR(Vector3::Distance(info->Force(), Vector3::right), 0.0f, 1e-4f) << "from the summoner to its target";
        EXPECT_EQ(info->DamageObject, target->Root());
    }
}

// The target was known at the summoning but is gone when the minion is killed. The push then falls
// back to the minion's own backward direction and the hit names no damage object.
TEST_F(SummonerTest, WithoutItsTargetTheKillingHitPushesTheMinionBackward)
{
    SummonerAttackSkill skill = Skill(WalkingEasy, 1);
    skill.canDestroyMinions = true;
    skill.delayBetweenDieAndDestroyMinionsSeconds = 0.1f;
    skill.destroyMinionsDelayIntervalSeconds = 0.0f;
    ICharacterManager* summoner = MakeSummoner(skill);
    ICharacterManager* target = SpawnEnemy("Goblin", {7.0f, 0.0f, 4.5f});
    Summon(summoner, target);
    RunSeconds(1.7f);
    ASSERT_EQ(MinionsOf(summoner).size(), 1u);
    ICharacterManager* minion = MinionsOf(summoner).front();
    Engine::Destroy(target->Root());
    // Lets the destruction take effect, so the target is really gone before the summoner dies.
    Engine::Runtime::Run(1);
    hits.clear();
    Kill(summoner);
    // Read before the killing hit lands, as the minion may turn or fall once it is struck.
    const Vector3 backward = -minion->Root()->GetTransform()->Forward();
    RunSeconds(0.3f);
    // The blow that killed the summoner may be in the list as well, so the hit is looked up by its
    // target.
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const auto& info) { return info->Target() == minion; });
    ASSERT_NE(hit, hits.end());
    EXPECT_NEAR(Vector3::Distance((*hit)->Force(), backward), 0.0f, 1e-3f);
    EXPECT_EQ((*hit)->DamageObject, nullptr);
}

TEST_F(SummonerTest, AnEmptyCircleEffectSummonsNothing)
{
    SummonerAttackSkill skill = Skill(WalkingEasy, 3);
    skill.spawnVfx.clear();
    ICharacterManager* summoner = MakeSummoner(skill);
    Summon(summoner);
    // Longer than the roughly 1 second after which the other tests see their minions, so an empty
    // list means that none are coming.
    RunSeconds(1.5f);
    EXPECT_TRUE(MinionsOf(summoner).empty());
}

// Two separate blocks are told apart: the attack state, which the freeze uses, and the skill's
// cap. With no minions out the cap allows the attack, and this must not undo the freeze.
TEST_F(SummonerTest, AFrozenSummonerStaysBlockedAlthoughItsCapAllowsTheAttack)
{
    ICharacterManager* summoner = MakeSummoner(Skill(WalkingEasy, 2));
    ICharacterManager* target = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.5f});
    // Its behaviour would block it for want of heroes: the test holds the attack state.
    summoner->Root()->GetComponent<Brimrock::Character::EnemyBehaviour::EnemyBehaviourController>()->SetEnabled(false);
    AttackControllerBase* attack = Attack(summoner);
    // The target is 2 away, within the distance of 10, so nothing but the attack state keeps the
    // summoner from attacking.
    attack->SetAttackDistance(10.0f);
    attack->SetAttackTarget(target->Root()->GetTransform());
    // A freeze blocks through the attack state; the cap check in every frame leaves it be.
    attack->SetAttackState(false);
    handOvers.clear();
    // Many frames pass, each with its cap check, and any of them could have lifted the block by
    // mistake.
    RunSeconds(3.0f);
    EXPECT_TRUE(attack->IsAttackBlocked());
    EXPECT_FALSE(attack->IsSkillAttackBlocked());
    EXPECT_TRUE(std::none_of(handOvers.begin(), handOvers.end(), [&](const HandOver& h) {
        return h.sender == dynamic_cast<Engine::Object*>(summoner);
    }));
    EXPECT_TRUE(MinionsOf(summoner).empty());

    attack->SetAttackState(true);
    // One attack time and a little more is enough for the thawed summoner to hand its attack over,
    // which shows that the freeze alone was holding it.
    RunSeconds(Attack(summoner)->GetAttackTime() + 0.1f);
    const auto own = std::find_if(handOvers.begin(), handOvers.end(), [&](const HandOver& h) {
        return h.sender == dynamic_cast<Engine::Object*>(summoner);
    });
    ASSERT_NE(own, handOvers.end()) << "thawed, it attacks";
}

} // namespace

} // namespace CombatTest
