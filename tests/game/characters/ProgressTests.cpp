// A hero's experience, kill combo and periods of invincibility: level targets and one
// level per gain, the combo's count, timer and extra damage, and periods that replace one
// another only when the new one lasts longer, on real time while the game is paused.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/core/Time.h"
#include "game/characters/stats/CharacterExperience.h"
#include "game/characters/stats/CharacterInvincibilityHandler.h"
#include "game/services/data/VfxRecords.h"

using namespace CharactersTest;
using Brimrock::Character::CharacterExperience;
using Brimrock::Character::CharacterInvincibilityHandler;

namespace {

// Supplies an experience part that stands alone, a snapshot of its four numbers for comparison,
// and stats in which only the attack varies.
class ProgressTest : public CharactersTest::CharactersTest {
protected:
    // A hero's experience on its own object.
    CharacterExperience* MakeExperience(std::vector<int> levels, int step)
    {
        auto* experience = Engine::GameObject::Create("Experience")->AddComponent<CharacterExperience>();
        // No owner is given, so the level table and the step are the test's own and not those of a
        // hero's record.
        experience->Initialize(nullptr, std::move(levels), step, 1);
        return experience;
    }
    struct Levels {
        int level, previous, now, target;
        // The defaulted comparison lets one check cover all four numbers, so a wrong level cannot
        // hide behind a correct total.
        bool operator==(const Levels&) const = default;
    };
    static Levels Of(const CharacterExperience* e)
    {
        return {e->Level(), e->PreviousExperience(), e->NowExperience(), e->TargetExperience()};
    }
    static Stats Attack(int atk) { return Stats{500, atk, 0, 0.0f, 1.0f, 6.0f}; }
};

// ---------------------------------------------------------------- experience

TEST_F(ProgressTest, ExperienceTargetsSumTheTableAndAGainRaisesOneLevelAtMost)
{
    int changes = 0;
    int levelUps = 0;
    Keep(Events().CharacterExperienceEvents().ExperienceChanged()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Services::Events::ExperienceInfo>&) { ++changes; }));
    Keep(Events().CharacterExperienceEvents().ExperienceLevelIncreased()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Services::Events::ExperienceInfo>&) { ++levelUps; }));

    CharacterExperience* steady = MakeExperience({10, 20, 30}, 50);
    // The targets are running sums of the table: 10, 30 and 60. A new part starts at level 1 with
    // the first target already reached, so 30 is the next one.
    EXPECT_EQ(Of(steady), (Levels{1, 10, 10, 30}));
    EXPECT_EQ(steady->GetExperienceTarget(-1), 0);
    // Beyond the table each level adds the step of 50 to the last sum: 60 + 50 = 110, then 160. An
    // index below zero gives 0.
    EXPECT_EQ(steady->GetExperienceTarget(3), 110);
    EXPECT_EQ(steady->GetExperienceTarget(4), 160);
    steady->AddExperience(25);
    // 10 + 25 = 35 passes the target of 30, so the level rises and 60 becomes the next target.
    EXPECT_EQ(Of(steady), (Levels{2, 30, 35, 60}));

    CharacterExperience* leap = MakeExperience({10, 20, 30}, 50);
    leap->AddExperience(60);
    // 10 + 60 = 70 is past both 30 and 60, yet the target stays at 60. The experience can
    // therefore be larger than the target, and code that shows progress between them must allow
    // for that.
    EXPECT_EQ(Of(leap), (Levels{2, 30, 70, 60})) << "one level, though two targets were passed";
    // A gain of nothing still runs the level check, so the level left over from the previous gain
    // is taken now.
    leap->AddExperience(0);
    EXPECT_EQ(Of(leap), (Levels{3, 60, 70, 110}));
    // Both counters hear both parts, and each of the three gains sends one change and one level,
    // the gain of 0 included.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(levelUps, 3);

    CharacterExperience* stepsOnly = MakeExperience({}, 40);
    // With an empty table the step makes up every target: 40 for index 0 and 3 x 40 = 120 for
    // index 2.
    EXPECT_EQ(stepsOnly->GetExperienceTarget(0), 40);
    EXPECT_EQ(stepsOnly->GetExperienceTarget(2), 120);
}

TEST_F(ProgressTest, EveryHeroGainsTheExperienceOfEveryCollectedLoot)
{
    HeroManager* ranger = MakeHero("Ranger");
    HeroManager* mage = MakeHero("Mage");
    ASSERT_NE(ranger, nullptr);
    ASSERT_NE(mage, nullptr);
    auto goblin = Data().Enemies() ? Brimrock::Data::DataHub::Instance().Enemies() : nullptr;
    ASSERT_NE(goblin, nullptr);
    auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>(goblin->GetInfoPath("Goblin"));
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 4; ++i) Events().LevelEvents().CollectLoot(record.get());
    for (HeroManager* hero : {ranger, mage}) {
        const CharacterExperience* experience = hero->CharacterExperience();
        ASSERT_NE(experience, nullptr);
        // Each hero gets the full amount of all four pieces; nothing is divided between the two.
        EXPECT_EQ(experience->NowExperience(), 4 * record->Experience());
        EXPECT_EQ(experience->Level(), 2) << "the kit's first level takes 20";
    }
}

// ---------------------------------------------------------------- combo

TEST_F(ProgressTest, KillsInQuickSuccessionRaiseEachHerosComboAndItsDamage)
{
    // The rules are set before the knight is built, so its counter works with these numbers from
    // the start.
    Data().ComboData()->comboMultiplier = 10.0f;
    Data().ComboData()->timer = 2.0f;
    std::vector<int> stopped;
    std::vector<int> damages;
    Events().ComboEvents().OnComboElapsed().Add([&](int count) { stopped.push_back(count); });
    Events().ComboEvents().OnComboUpdated().Add([&](int, float, int damage) { damages.push_back(damage); });

    HeroManager* knight = MakeHero("Knight", Attack(50));
    ASSERT_NE(knight, nullptr);
    auto* combo = knight->CharacterStats()->Combo();
    ASSERT_NE(combo, nullptr);
    Engine::Runtime::Step();
    EXPECT_EQ(stopped, (std::vector<int>{0})) << "a new counter stops at once";

    // Each hit of 1000 is far more than a goblin's health, so each one is a kill. The attack gains
    // 10 percent for each kill in the combo.
    for (int i = 0; i < 3; ++i) Hit(MakeEnemy("Goblin"), 1000);
    EXPECT_EQ(combo->CurrentComboNumber(), 3);
    EXPECT_EQ(damages, (std::vector<int>{5, 10, 15})) << "0.1, 0.2, 0.3 of attack 50";
    // The extra damage of the latest step counts, not the sum of all three: 50 + 15 = 65.
    EXPECT_EQ(knight->StatsHandler()->GetBaseDamage(), 65);

    RunSeconds(1.9f);
    Hit(MakeEnemy("Goblin"), 1000);
    EXPECT_EQ(combo->CurrentComboNumber(), 4) << "1.9 s after the last kill the combo goes on";
    RunSeconds(2.0f);
    // The fourth kill restarted the 2 seconds, so they run out only now. The event carries the
    // count that was reached, while the counter itself is already back at 0.
    EXPECT_EQ(stopped, (std::vector<int>{0, 4}));
    EXPECT_EQ(combo->CurrentComboNumber(), 0);
    EXPECT_FLOAT_EQ(combo->CurrentTime(), -1.0f);

    // A hero's death counts for nobody's combo; a second hero has its own counter.
    MakeHero("Ranger", Attack(50));
    damages.clear();
    Hit(MakeEnemy("Goblin"), 1000);
    // Both counters stand at 1 after this kill, since the knight's was reset, and 10 percent of 50
    // is 5 for each.
    EXPECT_EQ(damages, (std::vector<int>{5, 5})) << "each hero's counter hears the kill";
    HeroManager* mage = MakeHero("Mage", Stats{40, 10, 0, 0.0f, 1.0f, 6.0f}); // below the last chance
    Hit(mage, 1000);
    ASSERT_TRUE(mage->StatsHandler()->IsDead());
    // The count is still that of the goblin alone, so the mage's death added nothing.
    EXPECT_EQ(combo->CurrentComboNumber(), 1);
}

// ---------------------------------------------------------------- invincibility

class Invincibility : public ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        // The kit's heroes have no shield effect; they borrow one for these tests.
        auto vfx = Data().Heroes()->GetInfo("Knight")->GetCharacterVfxsInfo();
        Brimrock::Data::VfxInfo shield;
        shield.type = Brimrock::Data::VfxType::ImmuneShield;
        shield.vfxId = "HealBurst";
        vfx->vfxInfos.push_back(shield);
        // The hero is built only after the shield has been added to its effects.
        knight = MakeHero("Knight");
        ASSERT_NE(knight, nullptr);
        handler = knight->Root()->GetComponent<CharacterInvincibilityHandler>();
        ASSERT_NE(handler, nullptr);
        // Scaled time now stands still, so a period that ends at all must be counting real time.
        Engine::Time::SetTimeScale(0.0f); // periods run on real time
    }
    bool Invincible() const { return knight->StatsHandler()->IsInvincible(); }
    bool ShieldShown() const
    {
        // Any active object under the effects root is taken for the shield, which works as long as
        // no other effect is showing there.
        for (Engine::Transform* child : knight->SkinHandler()->EffectsRoot()->Children())
            if (child->GetGameObject()->ActiveSelf()) return true;
        return false;
    }
    // A loss of health that invincibility does not stop (so the handler hears it).
    void Loss(HeroManager* hero) { hero->StatsHandler()->ChangeCurrentStats(Stats{-10, 0, 0, 0, 0, 0}, true); }

    HeroManager* knight = nullptr;
    CharacterInvincibilityHandler* handler = nullptr;
};

TEST_F(Invincibility, AHitEndsARevivalPeriodOnlyWhenItsOwnPeriodLastsLonger)
{
    struct Case {
        float elapsed;       // of the 3 s revival period when the hit comes
        bool replaced;       // the 1 s after-hit period takes over
    };
    // After 2.5 s the revival period has 0.5 s left, less than the new 1 s, so it is replaced and
    // ends at 3.5 s. After 1 s it still has 2 s left, so it stays and ends at 3 s.
    for (const Case& c : {Case{2.5f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.elapsed);
        handler->SetCharacterInvincible(3.0f, true);
        EXPECT_TRUE(Invincible());
        EXPECT_TRUE(ShieldShown());
        RunSeconds(c.elapsed);
        Loss(knight);
        // Only the revival period shows the shield, so its absence tells that the after-hit period
        // has taken over while the hero is still invincible.
        EXPECT_EQ(ShieldShown(), !c.replaced);
        EXPECT_TRUE(Invincible());
        const float ends = c.replaced ? c.elapsed + 1.0f : 3.0f;
        // The end is bracketed: one look 0.1 s before it and another 0.05 s after it, so a period
        // that is too short or too long fails.
        RunSeconds(ends - c.elapsed - 0.1f);
        EXPECT_TRUE(Invincible());
        RunSeconds(0.15f);
        EXPECT_FALSE(Invincible());
        EXPECT_FALSE(ShieldShown());
    }
}

TEST_F(Invincibility, OnlyTheHerosOwnLossesAndRestoresStartAPeriod)
{
    HeroManager* ranger = MakeHero("Ranger");
    Loss(ranger);
    EXPECT_FALSE(Invincible()) << "another hero's loss";
    // The ranger's own handler did start a period, so the loss was heard and the knight's handler
    // passed over it because of the name.
    EXPECT_TRUE(ranger->StatsHandler()->IsInvincible());
    Events().CharacterEvents().HpRestore(nullptr);
    EXPECT_FALSE(Invincible()) << "the squad's restore names nobody";

    Hit(knight, 10);
    EXPECT_TRUE(Invincible());
    // The health is read after the first hit, so only the hit during the period can change it.
    const int health = knight->StatsHandler()->Health();
    Hit(knight, 10);
    EXPECT_EQ(knight->StatsHandler()->Health(), health) << "no damage during the period";
    Events().CharacterEvents().HpRestore(knight);
    EXPECT_TRUE(ShieldShown()) << "a restore naming the hero: its 3 s outlast the hit's 1 s";
    RunSeconds(3.1f);
    EXPECT_FALSE(Invincible());

    // The knight's last period has just been seen to end, so an invincible state after this hit
    // could only come from the disabled handler.
    handler->GetGameObject()->GetComponent<CharacterInvincibilityHandler>()->SetEnabled(false);
    Hit(knight, 10);
    EXPECT_FALSE(Invincible()) << "a disabled handler hears no more losses";
}

} // namespace
