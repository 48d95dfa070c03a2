// The managers as the asset services assemble them: the slots each kind fills and leaves
// empty, the order of the parts on the root, the weapon's stats as percentages of the
// hero's base, the room's difficulty on an enemy's health and attack, the blocked flag's
// reports, the kill switch and the death phase, and characters that are not built at all.
#include "tests/game/characters/CharactersFixture.h"

#include "devtools/game/UaService.h"
#include "engine/content/Resources.h"
#include "engine/log/LogCapture.h"
#include "game/characters/presentation/CharacterMessageHandler.h"
#include "game/characters/presentation/CharacterVfx.h"
#include "game/characters/stats/CharacterExperience.h"
#include "game/characters/stats/CharacterInvincibilityHandler.h"
#include "game/level/loot/DropLoot.h"
#include "game/level/overkill/OverKillController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "ui/widgets/BulletBar.h"
#include "ui/widgets/HealthBarHandler.h"

#include <algorithm>

using namespace CharactersTest;
using Brimrock::Character::CharacterExperience;
using Brimrock::Character::CharacterInvincibilityHandler;
using Brimrock::Character::FallDownAppearHandler;
using Brimrock::Level::OverKillController;

namespace {

// Adds an order check to the shared fixture. Order turns a list of component types into their
// positions on a root, and Ascending judges those positions, so a test names the parts in the
// order it expects to find them.
class ManagerTest : public CharactersTest::CharactersTest {
protected:
    // The position of each part on the root, in the order asked; -1 for a missing part.
    template <class... Parts>
    static std::vector<int> Order(Engine::GameObject* root)
    {
        const auto& components = root->Components();
        // The argument is a null pointer that carries only a type: T is recovered from it, and it
        // is never dereferenced.
        auto at = [&](auto* probe) {
            using T = std::remove_pointer_t<decltype(probe)>;
            // The first component that casts to T gives the position, so a part may also be asked
            // for by one of its base classes.
            for (std::size_t i = 0; i < components.size(); ++i)
                if (dynamic_cast<T*>(components[i].get())) return static_cast<int>(i);
            return -1;
        };
        // A braced list is evaluated from left to right, which keeps one position for each type in
        // the order of the template arguments.
        return {at(static_cast<Parts*>(nullptr))...};
    }
    static bool Ascending(const std::vector<int>& order)
    {
        // The search for -1 is needed because sorting alone would let a missing first part
        // through: {-1, 0, 1} is in ascending order.
        return std::find(order.begin(), order.end(), -1) == order.end() && std::is_sorted(order.begin(), order.end());
    }
};

TEST_F(ManagerTest, AHeroFillsItsSlotsInOrderAndTakesItsWeaponsStatsAsPercentagesOfItsBase)
{
    // The record is changed before the hero is built, because the weapon's stats are applied
    // during assembly. Changing it afterwards would come too late for the numbers below.
    auto sword = Data().Weapons()->GetWeaponInfoById("Sword");
    sword->stats.hp = 20;
    sword->stats.atk = 50;
    std::vector<int> amounts;
    // The handler has to be in place before MakeHero, since the change it records is raised while
    // the hero is being put together.
    Events().CharacterEvents().OnHealthChanged().Add(
        [&](int amount, int, Engine::Object*, bool, DamageType) { amounts.push_back(amount); });

    HeroManager* knight = MakeHero("Knight", Stats{100, 40, 0, 0.0f, 1.0f, 6.0f});
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(knight->IsHero());
    EXPECT_EQ(knight->Root(), knight->GetGameObject());
    EXPECT_EQ(knight->Root()->Name(), "Hero");
    EXPECT_EQ(knight->CharacterInfo(), Data().Heroes()->GetInfo("Knight"));
    EXPECT_EQ(knight->SkinHandler()->SkinRoot()->Parent(), knight->GetTransform());
    EXPECT_EQ(knight->SoundInfo(), nullptr);
    EXPECT_EQ(knight->CharacterTargetVisualPresenter(), nullptr);
    EXPECT_EQ(knight->WeaponInfo(), sword);
    EXPECT_FALSE(knight->IsImpaled());
    // Half of the base attack is added: 40 + 40 x 50 / 100 = 60. The base stats keep their 40, so
    // later percentages still start from the same number.
    EXPECT_EQ(knight->StatsHandler()->AttackDamage(), 60);
    EXPECT_EQ(knight->CharacterStats()->BaseStats().atk, 40);
    EXPECT_EQ(knight->StatsHandler()->Health(), 100) << "capped at the base maximum";
    EXPECT_EQ(knight->StatsHandler()->MaxHealth(), 100);
    // 20 percent of the base health of 100 is 20. The event carries that amount although the hero
    // was already at its maximum, so a listener cannot add up the amounts to get the current
    // health.
    EXPECT_EQ(amounts, (std::vector<int>{20})) << "the weapon's health change is published during assembly";
    EXPECT_EQ(knight->CharacterExperience()->Level(), 1);
    EXPECT_NE(dynamic_cast<FallDownAppearHandler*>(knight->CharacterAppearHandler()), nullptr);
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // argument. A part that is missing fails this check just as one in the wrong place does.
    EXPECT_TRUE((Ascending(Order<HeroManager, FallDownAppearHandler, Brimrock::Character::BlinkTweener, CharacterExperience,
                                 Brimrock::Character::HitShakeController, CharacterInvincibilityHandler,
                                 Brimrock::Character::Vfxs::BaseVfxController, Brimrock::Ui::HealthBarHandler,
                                 Brimrock::Character::Messages::CharacterMessageHandler>(knight->Root()))));
    EXPECT_NE(knight->SoundHandler(), nullptr);
    ASSERT_NE(knight->DoorDirection(), nullptr);
    EXPECT_EQ(knight->DoorDirection()->GetTransform()->Parent(), knight->GetTransform());
}

TEST_F(ManagerTest, AnEnemyFillsItsSlotsInOrderWithTheRoomsDifficultyOnHealthAndAttack)
{
    EnemyManager* goblin = MakeEnemy("Goblin");
    ASSERT_NE(goblin, nullptr);
    EXPECT_FALSE(goblin->IsHero());
    EXPECT_EQ(goblin->Root()->Name(), "Enemy_Goblin");
    EXPECT_EQ(goblin->SoundInfo(), goblin->EnemyInfo()->SoundInfo());
    EXPECT_NE(goblin->SoundInfo(), nullptr);
    // A goblin has no behaviour skills, so code that works on enemies in general must expect this
    // slot to be null.
    EXPECT_EQ(goblin->BehaviorSkillController(), nullptr);
    EXPECT_NE(goblin->OverKillController(), nullptr);
    EXPECT_EQ(goblin->StatsHandler()->MaxHealth(), 40) << "the first rooms of the kit's location are at 1";
    EXPECT_TRUE((Ascending(Order<EnemyManager, FallDownAppearHandler, Brimrock::Character::BlinkTweener, OverKillController,
                                 Brimrock::Character::Vfxs::BaseVfxController, Brimrock::Character::HitShakeController,
                                 Brimrock::Level::DropLoot>(goblin->Root()))));
    EXPECT_NE(goblin->SoundHandler(), nullptr);
    EXPECT_EQ(goblin->Root()->GetComponent<Brimrock::Ui::HealthBarHandler>(), nullptr)
        << "enemy health bars wait for the developer switch";

    // The difficulty is written to the shared location record and counts for enemies made from
    // here on. The goblin's 40 health becomes 40 x 1.5 = 60, and its attack of 6 becomes 9.
    Data().Locations()->CurrentLocation()->startDifficulty = 1.5f;
    EnemyManager* tougher = MakeEnemy("Goblin");
    EXPECT_EQ(tougher->StatsHandler()->MaxHealth(), 60);
    EXPECT_EQ(tougher->StatsHandler()->AttackDamage(), 9);

    struct Case {
        float difficulty;
        Stats in;
        Stats out;
    };
    // Only the first two fields, health and attack, are scaled. 15 x 1.5 = 22.5 gives 22 and 3 x
    // 1.5 = 4.5 gives 4. Health never drops below 1 in these rows, even at difficulty 0, so an
    // enemy is not born dead, while attack may reach 0.
    for (const Case& c : {Case{1.5f, {15, 3, 7, 0.5f, 1.0f, 2.0f}, {22, 4, 7, 0.5f, 1.0f, 2.0f}},
                          Case{1.0f, {15, 3}, {15, 3}}, Case{0.5f, {1, 1}, {1, 0}}, Case{0.0f, {40, 6}, {1, 0}}}) {
        SCOPED_TRACE(c.difficulty);
        // The function is called on the class with no enemy behind it, so rows can use stats that
        // no kit record has.
        EXPECT_EQ(EnemyManager::ApplyDifficulty(c.in, c.difficulty), c.out);
    }
}

TEST_F(ManagerTest, EveryWriteOfTheBlockedFlagIsReported)
{
    EnemyManager* goblin = MakeEnemy("Goblin");
    HeroManager* mage = MakeHero("Mage");
    int reports = 0;
    // Both characters are counted by one handler, and the sender is compared so that a report from
    // anyone else would not add to the total.
    Events().CharacterEvents().OnCharacterBlocked().Add([&](Engine::Object* sender) {
        if (sender == goblin || sender == mage) ++reports;
    });
    // The second call writes the value that is already set and still counts. Listeners must
    // therefore accept repeated reports and cannot take each one as a change of state.
    goblin->SetIsBlocked(true);
    goblin->SetIsBlocked(true);
    mage->SetIsBlocked(false);
    EXPECT_TRUE(goblin->IsBlocked());
    EXPECT_EQ(reports, 3);
}

TEST_F(ManagerTest, EveryKitCharacterIsAssembledQuietlyWithItsHealthBar)
{
    // The capture opens before the first character is built and is read only at the end, so one
    // error or warning from any hero or enemy fails the test.
    Engine::LogCapture capture;
    for (const std::string& id : Data().Heroes()->AllIds()) {
        SCOPED_TRACE(id);
        HeroManager* hero = MakeHero(id);
        ASSERT_NE(hero, nullptr);
        auto* bar = hero->Root()->GetComponent<Brimrock::Ui::HealthBarHandler>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->GetHealthBar(), nullptr);
        EXPECT_EQ(bar->GetHealthBar()->GetTransform()->Parent(), hero->SkinHandler()->HealthBarRoot());
        // The bullet bar is compared with the record's flag in both directions: a hero with clips
        // must have one, and a hero without clips must not.
        const bool clips = hero->HeroInfo()->useClipsSystem;
        EXPECT_EQ(bar->GetHealthBar()->GetComponentInChildren<Brimrock::Ui::BulletBar>(true) != nullptr, clips);
        EXPECT_NE(hero->SkinHandler()->GetWeapon(), nullptr);
    }
    // With the developer switch on, enemies get bars that show from their announcement.
    dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).UaDebug().SetAreHealthBarsEnabled(true);
    for (const std::string& id : Data().Enemies()->Ids()) {
        SCOPED_TRACE(id);
        EnemyManager* enemy = MakeEnemy(id);
        ASSERT_NE(enemy, nullptr);
        auto* bar = enemy->Root()->GetComponent<Brimrock::Ui::HealthBarHandler>();
        // Comparing the two booleans also works both ways, so a boss that did get this bar would
        // fail as well as an ordinary enemy that lacked it.
        EXPECT_EQ(bar != nullptr, !enemy->EnemyInfo()->IsBoss()) << "bosses have a bar of their own";
        // Bosses leave the loop here, because the checks below need a bar.
        if (!bar) continue;
        // Building the enemy leaves its bar hidden. The test raises the announcement itself, and
        // the bar turns active during that call, with no frame run in between.
        EXPECT_FALSE(bar->GetHealthBar()->GetGameObject()->ActiveSelf());
        Events().CharacterEvents().SpawnedEnemies(enemy);
        EXPECT_TRUE(bar->GetHealthBar()->GetGameObject()->ActiveSelf());
    }
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0u);
}

// One row of the death test. The name becomes the suffix of the generated test, and the enemy is
// the id of the record to build.
struct DeathCase {
    const char* name;
    const char* enemy;
    int framesToEnd;      // frames after the kill until the death phase has ended
    bool blockedByPhase;  // an overkill phase blocks the body when it ends
};

class ManagerDeath : public ManagerTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(ManagerDeath, TheKillSwitchKillsOnceAndTheDeathPhaseEnds)
{
    const DeathCase& c = GetParam();
    EnemyManager* enemy = MakeEnemy(c.enemy);
    ASSERT_NE(enemy, nullptr);
    // The log is attached before the kill so that it holds every health change and death that the
    // switch causes.
    HealthLog& log = Watch(enemy);
    int ended = 0;
    int blocked = 0;
    // The comparison adds 0 or 1, so only the death phase of this enemy is counted. The same is
    // done for the blocked reports below.
    Keep(Events().CharacterEvents().CharacterOverkilled()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Level::OverkilledEventData>& data) { ended += data->CharacterManager() == enemy; }));
    Events().CharacterEvents().OnCharacterBlocked().Add([&](Engine::Object* sender) { blocked += sender == enemy; });

    auto& gameplay = dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).Gameplay();
    gameplay.KillEnemies();
    EXPECT_TRUE(enemy->StatsHandler()->IsDead());
    Engine::Runtime::Run(c.framesToEnd);
    // By now the enemy is dead and its phase has had its frames. The single death, single health
    // change and single end event checked below show that a second use of the switch does nothing
    // more to it.
    gameplay.KillEnemies();
    Engine::Runtime::Run(2);
    EXPECT_EQ(log.deaths, 1);
    EXPECT_EQ(log.amounts.size(), 1u);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(enemy->IsBlocked(), c.blockedByPhase);
    // Since every write of the flag is reported, a count of 0 for the goblin means that nobody
    // wrote it at all, not just that it ended up false. The troll's flag is written exactly once.
    EXPECT_EQ(blocked, c.blockedByPhase ? 1 : 0);
}

// The goblin needs no frames before the second kill, while the troll is given 92 for its overkill
// phase to time out. A change to that phase's length has to be matched here.
INSTANTIATE_TEST_SUITE_P(Records, ManagerDeath,
                         ::testing::Values(DeathCase{"WithoutOverkill", "Goblin", 0, false},
                                           DeathCase{"OverkillTimesOut", "Troll", 92, true}),
                         [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, CharactersThatCannotBeBuiltLeaveNothingBehind)
{
    Engine::LogCapture capture;
    // Heroes whose default weapon one of the weapons tables lacks.
    Data().Heroes()->GetInfo("Ranger")->defaultWeapon = "Crossbow";
    EXPECT_EQ(MakeHero("Ranger"), nullptr);
    // The count is exact, so a failed build reports its cause once and does not set off further
    // errors on the way out.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Hero 'Ranger' is not built: its default weapon 'Crossbow'"));
    // The ranger failed because its own record named another weapon. Here the hero's record stays
    // as it was and the weapon loses its template path, so the lookup fails in a different table.
    Data().Weapons()->weaponTemplatePaths.Remove("Staff");
    EXPECT_EQ(MakeHero("Mage"), nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Hero 'Mage' is not built: its default weapon 'Staff'"));
    // Heroes' roots are named "Hero", as the first test shows, so this finds a half-built root of
    // either hero.
    EXPECT_EQ(Engine::GameObject::Find("Hero"), nullptr);

    // An enemy whose skin has no skin handler, and one without a record.
    WriteResource("Prefabs/Enemies/Skins/Enemies_Skins_Bull", R"({"$type": "GameObject"})");
    // The replacement skin is a bare object: it can be loaded, but it carries no component for the
    // manager to work with. The file must be rewritten before the enemy is made.
    EXPECT_EQ(MakeEnemy("Bull"), nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "'Enemy_Bull' is not built: its skin has no SkinHandler"));
    // The id stays in the table and only its path leads nowhere, so the failure comes from loading
    // the record and not from an unknown id.
    Data().Enemies()->infoPathsByIdes["Goblin"] = "Data/Enemies/Infos/Data_Enemies_Infos_None";
    EXPECT_EQ(MakeEnemy("Goblin"), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("Enemy_Bull"), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("Enemy_Goblin"), nullptr);
    // Counting the children also catches a leftover under a name that was not searched for above.
    EXPECT_EQ(level_->GetTransform()->ChildCount(), 1) << "only the room";
}

} // namespace
