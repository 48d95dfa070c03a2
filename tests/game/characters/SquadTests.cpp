// The heroes group service: spawning from the deck or from picked cards, the cards' bad
// cases, the centre and the stretch toward the joystick, leaders per attack skill, the
// target tick, the defeat, the revive and the tear-down. The kit's heroes are assembled for
// real on the fixture's floor; the centre and leader cases use plain squad members.
#include "tests/game/characters/CharactersFixture.h"

#include "devtools/game/UaService.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/Observable.h"
#include "engine/threading/MainThread.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/squad/SquadMarkers.h"
#include "game/characters/stats/CharacterInvincibilityHandler.h"
#include "game/combat/IAttackController.h"
#include "game/level/LevelCompleteData.h"

#include <algorithm>
#include <map>
#include <optional>

using namespace CharactersTest;
using Brimrock::Character::HeroesGroupService;
using Brimrock::Character::HeroNavMeshMovementController;
using Brimrock::Data::CardVo;
using Engine::Vector2;
using Engine::Vector3;

namespace SquadTest {

// A squad member the test places by hand, with an attack skill of its own id.
class Member final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    // The id is all a skill needs here, because the squad groups heroes by the id and not by the
    // skill object.
    class Skill final : public Brimrock::Skills::IAttackSkill {
    public:
        const std::string& Id() const override { return id; }
        std::string id;
    };
    class Attack final : public Brimrock::Combat::IAttackController {
    public:
        // The comma expression first clears the flag for the caller and then yields 0 as the
        // damage.
        int CalculateDamage(bool& isCritical) override { return isCritical = false, 0; }
        Brimrock::Skills::AttackSkillPtr GetAttackSkill() const override { return skill; }
        bool HasTarget() const override { return false; }
        Engine::Transform* Target() const override { return nullptr; }
        std::shared_ptr<Skill> skill = std::make_shared<Skill>();
    };
    // Health follows the flag: 10 while alive and 0 when dead. A test kills a member by setting
    // dead, which raises no event, so the squad has to notice by asking.
    class Life final : public Brimrock::Character::IStatsHandler {
    public:
        int Health() const override { return dead ? 0 : 10; }
        bool IsDead() const override { return dead; }
        bool dead = false;
    };

    bool IsHero() const override { return true; }
    Engine::GameObject* Root() const override { return GetGameObject(); }
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return &life; }
    Brimrock::Combat::IAttackController* AttackController() const override { return &attack; }
    std::shared_ptr<Brimrock::Data::CharacterInfo> CharacterInfo() const override { return info; }

    // Mutable because the interface's const getters hand out non-const pointers to these two.
    mutable Life life;
    mutable Attack attack;
    // A record of its own for each member, so marking one as left out of the average does not
    // touch the others.
    std::shared_ptr<Brimrock::Data::HeroInfo> info = std::make_shared<Brimrock::Data::HeroInfo>();
};

} // namespace SquadTest

BRIM_COMPONENT(SquadTest::Member, "SquadTest")

namespace {

using SquadTest::Member;

// Offers two ways to a squad. GiveCards followed by a spawn builds the kit's real heroes through
// the card path, while AddMember puts in a plain member at a chosen place with no cards at all.
class SquadServiceTest : public CharactersTest::CharactersTest {
protected:
    static std::shared_ptr<HeroesGroupService> Squad()
    {
        // The hub offers the service by its interface, and the tests need the concrete class for
        // cards, markers and formation. The result is null if the hub holds another
        // implementation.
        return std::dynamic_pointer_cast<HeroesGroupService>(Hub().HeroesGroupService());
    }
    // Owned cards numbered from 1 in the order given, all of them the deck.
    static void GiveCards(const std::vector<std::string>& cardIds, int level = 1)
    {
        std::vector<CardVo> cards;
        auto deck = std::make_shared<std::vector<std::uint32_t>>();
        for (const std::string& id : cardIds) {
            // The id is the size before the card is added, plus one: Ranger, Knight, Mage become
            // 1, 2, 3. The deck takes the same ids in the same order.
            cards.push_back({static_cast<std::uint32_t>(cards.size() + 1), id, level});
            deck->push_back(cards.back().Id);
        }
        Squad()->SetCardsData(cards, deck);
    }
    static std::vector<std::string> HeroIds()
    {
        std::vector<std::string> ids;
        for (ICharacterManager* hero : Squad()->Heroes())
            ids.push_back(std::dynamic_pointer_cast<Brimrock::Data::HeroInfo>(hero->CharacterInfo())->Id());
        // The cast is not checked, so this is meant for squads whose members carry hero records.
        // The order is that of the squad.
        return ids;
    }
    static Member* AddMember(const Vector3& at, const std::string& skill = "RangeAttackSkill")
    {
        Engine::GameObject* go = Engine::GameObject::Create("Member");
        go->GetTransform()->SetPosition(at);
        auto* member = go->AddComponent<Member>();
        // Position and skill are set before the member joins, so the squad sees them complete from
        // the start. No slot in the formation is given here: a test that needs one adds it itself.
        member->attack.skill->id = skill;
        Squad()->AddHero(member);
        return member;
    }
    static auto& Input() { return Events().InputEvents(); }
    // The centre of the floor, where the squad is placed before a spawn.
    static constexpr Vector3 Middle{4.5f, 0.0f, 4.5f};
};

} // namespace

TEST_F(SquadServiceTest, TheDeckSpawnsInOrderOnItsSlotsWithTheCardLevelsStatsAndMarkers)
{
    ASSERT_TRUE(baked_);
    // Level 2, so that the stats checked below come from the upgrade table and not from the lowest
    // card level.
    GiveCards({"Ranger", "Knight", "Mage"}, 2);
    int groupChanged = 0;
    std::vector<std::size_t> squadSizes;
    Events().CharacterEvents().OnGroupChanged().Add([&] { ++groupChanged; });
    Keep(Events().CharacterEvents().OnSpawnSquad()->Subscribe(
        [&](const std::vector<ICharacterManager*>& heroes) { squadSizes.push_back(heroes.size()); }));
    Squad()->SetBasePosition(Middle);
    Squad()->Spawn();

    EXPECT_EQ(HeroIds(), (std::vector<std::string>{"Ranger", "Knight", "Mage"}));
    EXPECT_EQ(Squad()->SelectedCards(), (std::vector<std::uint32_t>{1, 2, 3}));
    // The spawn event comes once for each card with that card's heroes, here one apiece, while the
    // group change is reported once for the whole squad.
    EXPECT_EQ(squadSizes, (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_EQ(groupChanged, 1);
    EXPECT_FALSE(Squad()->IsEveryoneDead());
    ASSERT_NE(Squad()->TargetPoint(), nullptr);
    // Level 2 of each card's table replaces health and attack.
    auto upgrades = Data().Heroes();
    for (ICharacterManager* hero : Squad()->Heroes()) {
        auto info = std::dynamic_pointer_cast<Brimrock::Data::HeroInfo>(hero->CharacterInfo());
        // The expected health is read from the table, so new numbers in the data do not break the
        // test.
        const auto* row = upgrades->GetUpgradeInfoForLevel(info->Id(), 2);
        EXPECT_EQ(hero->StatsHandler()->MaxHealth(), row->Health) << info->Id();
        EXPECT_NE(Squad()->HeroPoint(hero), nullptr) << info->Id();
    }
    EXPECT_NEAR(Squad()->GroupRadius(), Squad()->Formation().Radius(), 1e-6f);

    // The entrances land each hero on its slot target.
    Engine::Runtime::Run(30);
    for (ICharacterManager* hero : Squad()->Heroes()) {
        const Vector3 at = hero->Root()->GetTransform()->Position();
        const Vector3 slot = Squad()->GetHeroTargetPosition(hero);
        // Height is left out, so only the place on the floor counts. The tolerance of 0.3 leaves
        // room for a hero that stops a little short of its target.
        EXPECT_LT(Vector2::Distance({at.x, at.z}, {slot.x, slot.z}), 0.3f);
        // It moved there in the frame's update, before the centre of the frame was taken.
        EXPECT_LT(Vector3::Distance(Squad()->HeroPoint(hero)->GetTransform()->Position(), slot), 0.1f)
            << "the slot marker stands on the slot target";
    }

    // The group's marker shows the squad's radius as it was when the marker started.
    auto* marker = Squad()->TargetPoint()->GetComponent<Brimrock::HeroesGroup::HeroesTargetPoint>();
    // Asserted before use, because the lines below reach into the marker's parts.
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->radius->LocalScale().x, Squad()->GroupRadius());
    EXPECT_EQ(marker->arrow->LocalScale(), marker->radius->LocalScale());

    // The developer's "Group target point" toggle shows and hides the slots' circles.
    auto& debug = dynamic_cast<Brimrock::Ua::UaDebug&>(Hub().UaService()->UaDebug());
    Engine::GameObject* circle = Squad()->HeroPoint(Squad()->Heroes()[0])->radius->GetGameObject();
    // Off first and then on, so both checks see a change made by the toggle.
    debug.ShowGroupTarget(false);
    EXPECT_FALSE(circle->ActiveSelf());
    debug.ShowGroupTarget(true);
    EXPECT_TRUE(circle->ActiveSelf());
    // The first card is the Ranger, so its record gives the size expected of the first circle.
    EXPECT_FLOAT_EQ(Squad()->HeroPoint(Squad()->Heroes()[0])->radius->LocalScale().x,
                    Data().Heroes()->GetInfo("Ranger")->unitPositionRadius);

    // The tear-down takes heroes, markers and the target point; the run's cards go with false.
    Squad()->Dispose(true);
    EXPECT_EQ(Squad()->SelectedCards().size(), 3u);
    Squad()->Dispose(false);
    EXPECT_TRUE(Squad()->SelectedCards().empty());
    // The removed objects are looked for only after a step, which gives their destruction time to
    // take effect.
    Engine::Runtime::Step();
    EXPECT_TRUE(Engine::FindObjectsOfType<HeroManager>().empty());
    EXPECT_TRUE(Engine::FindObjectsOfType<Brimrock::HeroesGroup::HeroSlotPoint>().empty());
    EXPECT_EQ(Engine::GameObject::Find("HeroesTargetPoint(Clone)"), nullptr);
}

TEST_F(SquadServiceTest, BadCardsAreSkippedWithTheirReasonAndTheRestSpawns)
{
    // A squad card whose hero has no record, and a card level past the table.
    Data().Squads()->squads.push_back([] {
        Brimrock::Data::SquadCard ghost;
        ghost.id = "Ghost";
        ghost.unitsCount = 1;
        return ghost;
    }());
    // Opened before the cards are given, because the repeated id is already reported while they
    // are taken in.
    Engine::LogCapture capture;
    // One fault per entry: id 1 comes twice, Ghost has no hero record, Heal is no squad card, and
    // the levels 99 and 0 lie outside the table on either side. The deck also names 6, which
    // nobody owns.
    std::vector<CardVo> cards = {{1, "Ranger", 1}, {1, "Knight", 1}, {2, "Ghost", 1}, {3, "Heal", 1},
                                 {4, "Mage", 99},  {5, "Knight", 0}};
    Squad()->SetCardsData(cards, std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Squad()->Cards().at(1).CardId, "Ranger") << "a repeated owned-card id keeps its first card";
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "already owned"));

    Squad()->SetBasePosition(Middle);
    Squad()->Spawn();
    // Ids 1, 4 and 5 are left, in deck order. A level out of range does not cost a card its hero,
    // but a missing record does.
    EXPECT_EQ(HeroIds(), (std::vector<std::string>{"Ranger", "Mage", "Knight"}));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "No hero record for card 'Ghost' (level 1)"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "No card data. Card id: Heal"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "No card in collection. Id: 6"));
    const int rows = static_cast<int>(Data().Heroes()->GetUpgradeInfo("Mage")->Upgrades.size());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "card 'Mage' (level 99)"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "card 'Knight' (level 0)"));
    // The top level is the number of rows less one, and the health for level 99 must equal that
    // row's.
    EXPECT_EQ(Squad()->Heroes()[1]->StatsHandler()->MaxHealth(),
              Data().Heroes()->GetUpgradeInfoForLevel("Mage", rows - 1)->Health)
        << "clamped to the top level";
    // At the other end, level 0 is raised to 1.
    EXPECT_EQ(Squad()->Heroes()[2]->StatsHandler()->MaxHealth(),
              Data().Heroes()->GetUpgradeInfoForLevel("Knight", 1)->Health);

    // The developer's squad spawn: level 1, no slot layout, no card bookkeeping.
    auto& gameplay = dynamic_cast<Brimrock::Ua::UaGameplay&>(Hub().UaService()->Gameplay());
    gameplay.AddSquad("Nobody");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "'Nobody' is no squad card"));
    // The unknown name must leave the squad as it was, at three heroes.
    EXPECT_EQ(Squad()->Heroes().size(), 3u);
    gameplay.AddSquad("Knight");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "Spawn squad Knight"));
    // The added hero joins at the end, so index 3 is the new Knight.
    ASSERT_EQ(Squad()->Heroes().size(), 4u);
    EXPECT_EQ(Squad()->Formation().GetHeroPosition(Squad()->Heroes()[3]), Vector3::zero) << "its slot waits for a layout";
    // Card 2 is listed although its hero could not be made, because Ghost is a squad card. Card 3
    // is none and card 6 is not owned, so both are missing. The Knight added by the developer
    // leaves no entry.
    EXPECT_EQ(Squad()->SelectedCards(), (std::vector<std::uint32_t>{1, 2, 4, 5})) << "a squad card counts as spawned";
}

TEST_F(SquadServiceTest, ProgressiveSquadsGrowByPickedHeroCards)
{
    // Set before the spawn. With this mode on, Spawn makes no heroes from the deck, and they come
    // with the picked cards instead.
    Data().HeroesGroup()->progressiveGroupSize = true;
    GiveCards({"Ranger", "Heal"});
    Squad()->SetBasePosition(Middle);
    Squad()->Spawn();
    EXPECT_TRUE(Squad()->Heroes().empty()) << "the run starts empty";

    Engine::LogCapture capture;
    Events().LevelEvents().CardPicked(1);
    // The hero is there as soon as the event returns, with no frame between.
    ASSERT_EQ(Squad()->Heroes().size(), 1u);
    EXPECT_EQ(Squad()->GetLastSpawnedSquad().size(), 1u);
    Engine::Runtime::Run(20);
    ICharacterManager* first = Squad()->Heroes()[0];
    // The revive below destroys this hero, so a handle is kept to ask about it afterwards.
    const Engine::Handle<HeroManager> firstHandle(dynamic_cast<HeroManager*>(first));
    const Vector3 at = first->Root()->GetTransform()->Position();
    EXPECT_LT(Vector2::Distance({at.x, at.z}, {Middle.x, Middle.z}), 0.3f) << "warped to its slot, the centre";

    Events().LevelEvents().CardPicked(2);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "No card data. Card id: Heal"));
    // A card without squad data changes nothing: the squad stays at one, and the card is missing
    // from the selected list further down.
    EXPECT_EQ(Squad()->Heroes().size(), 1u);
    Events().LevelEvents().CardPicked(1);
    EXPECT_EQ(Squad()->Heroes().size(), 2u) << "the same card twice: its heroes twice";
    // Kept once per pick, not once per card, so that a revive can bring back the same number of
    // heroes.
    EXPECT_EQ(Squad()->SelectedCards(), (std::vector<std::uint32_t>{1, 1}));

    // A revive rebuilds the picked cards' heroes as new ones.
    Squad()->Restore();
    EXPECT_EQ(Squad()->Heroes().size(), 2u);
    // The list is still two long after the revive. With the mode off, as in the defeat test, a
    // revive appends the deck to the kept list.
    EXPECT_EQ(Squad()->SelectedCards(), (std::vector<std::uint32_t>{1, 1}));
    Engine::Runtime::Step();
    // Two new heroes were made, but the count alone could not tell them from the old ones. The
    // dead handle does.
    EXPECT_FALSE(firstHandle.IsAlive()) << "the old heroes are gone";
    EXPECT_EQ(Engine::FindObjectsOfType<HeroManager>().size(), 2u);
}

TEST_F(SquadServiceTest, TheLastDeathLosesTheLevelAfterOneSecondOfRealTime)
{
    GiveCards({"Knight"});
    Squad()->SetBasePosition(Middle);
    Squad()->Spawn();
    Engine::Runtime::Run(20);
    std::vector<bool> results;
    Keep(Events().LevelEvents().LevelFinished()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Level::LevelCompleteData>& done) { results.push_back(done->IsWin); }));
    int preDestroyed = 0;
    Keep(Events().CharacterEvents().OnCharacterReadyForDestruction()->Subscribe([&](ICharacterManager*) { ++preDestroyed; }));

    ICharacterManager* knight = Squad()->Heroes()[0];
    Hit(knight, 100000); // the last-chance filter leaves it a little health
    ASSERT_FALSE(knight->StatsHandler()->IsDead());
    RunSeconds(1.2f); // past the after-hit immunity
    // Game time stands still before the killing hit, so a delay counted in game time would never
    // run out.
    Engine::Time::SetTimeScale(0.0f);
    Hit(knight, 100000);
    // No frame has run since the hit: the squad empties itself and moves the hero to the dead
    // within the damage call.
    EXPECT_TRUE(Squad()->IsEveryoneDead());
    EXPECT_TRUE(Squad()->Heroes().empty());
    EXPECT_EQ(Squad()->DeadHeroes().size(), 1u);
    EXPECT_EQ(preDestroyed, 1);
    Engine::Runtime::Run(54); // 0.9 s
    EXPECT_TRUE(results.empty());
    // 54 + 12 = 66 frames are 1.1 s, just past the delay of one second, while the check before it
    // stood at 0.9 s.
    Engine::Runtime::Run(12);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    // The scale is global, so it goes back to 1 as soon as the frozen part is over.
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_NE(knight->Root(), nullptr) << "the body stays until the next room";

    // The revive: the whole deck anew, the restore event without a sender, the shield up.
    std::vector<ICharacterManager*> restored;
    Keep(Events().CharacterEvents().CharacterHPRestore()->Subscribe([&](ICharacterManager* who) { restored.push_back(who); }));
    Squad()->Restore();
    EXPECT_FALSE(Squad()->IsEveryoneDead());
    ASSERT_EQ(Squad()->Heroes().size(), 1u);
    // Exactly one event, with null as its character: a restore of the squad is not about one hero.
    EXPECT_EQ(restored, (std::vector<ICharacterManager*>{nullptr}));
    EXPECT_TRUE(Squad()->Heroes()[0]->StatsHandler()->IsInvincible()) << "the after-death immunity";
    EXPECT_EQ(Squad()->SelectedCards(), (std::vector<std::uint32_t>{1, 1})) << "the kept list, and the deck again";
}

// A room change starts the squad anew at the room's enter point (the origin for a level
// without one), with no stretch, and takes the bodies of the room's dead away.
TEST_F(SquadServiceTest, ARoomChangeMovesTheCentreAndTakesTheDeadAway)
{
    // Two heroes, so that one death leaves the squad alive and the room can change without a
    // defeat.
    GiveCards({"Knight", "Mage"});
    Squad()->SetBasePosition(Middle);
    Squad()->Spawn();
    Engine::Runtime::Run(20);
    ICharacterManager* knight = Squad()->Heroes()[0];
    const Engine::Handle<HeroManager> body(dynamic_cast<HeroManager*>(knight));
    // It takes two hits with a pause between them, since the first leaves the knight a little
    // health and a short immunity follows.
    Hit(knight, 100000);
    RunSeconds(1.2f);
    Hit(knight, 100000);
    ASSERT_EQ(Squad()->DeadHeroes().size(), 1u);
    EXPECT_EQ(Squad()->HeroPoint(knight), nullptr) << "its marker goes at death";
    Engine::Runtime::Step();
    EXPECT_TRUE(body.IsAlive()) << "the body stays in its room";
    // The formation is laid out again for the one that is left, so the mage's slot moves to the
    // centre without waiting for a new room.
    EXPECT_EQ(Squad()->GetHeroTargetPosition(Squad()->Heroes()[0]), Squad()->AveragePosition())
        << "the one left stands on the centre";

    // Inside a frame, as the exit's trigger changes rooms; seen right after the squad's turn.
    std::optional<Vector3> centre;
    // Starts at a value the checks would refuse, so a 0 afterwards proves that the handler ran.
    float stretch = -1.0f;
    // The values are taken inside the event, because later in the same frame the centre may
    // already have moved with the heroes.
    Keep(Events().LevelEvents().RoomChanged()->Subscribe([&](Brimrock::Level::LevelController*) {
        centre = Squad()->AveragePosition();
        stretch = Squad()->GroupStretch();
    }));
    // Posted work runs within the next step, so the room changes in the middle of a frame. Calling
    // it directly from the test would happen between frames.
    Engine::MainThread::Post([] { Events().LevelEvents().ChangeRoom(nullptr); });
    Engine::Runtime::Step();
    // An empty optional is not equal to any vector, so this also fails if the event never came.
    EXPECT_EQ(centre, Vector3::zero);
    EXPECT_EQ(stretch, 0.0f);
    EXPECT_TRUE(Squad()->DeadHeroes().empty());
    ASSERT_EQ(Squad()->Heroes().size(), 1u);
    EXPECT_FALSE(body.IsAlive());
    // The survivor is carried over, not made twice, and there is one slot marker for it.
    EXPECT_EQ(Engine::FindObjectsOfType<HeroManager>().size(), 1u);
    EXPECT_EQ(Engine::FindObjectsOfType<Brimrock::HeroesGroup::HeroSlotPoint>().size(), 1u);
}

TEST_F(SquadServiceTest, TheCentreLeavesOutExcludedHeroesWhileOthersLive)
{
    Member* a = AddMember({0, 0, 0});
    Member* b = AddMember({2, 0, 0});
    Member* excluded = AddMember({10, 0, 10});
    excluded->info->excludeAveragePosition = true;
    Engine::Runtime::Step();
    // The mean of x = 0 and x = 2 is 1. With the third member counted it would be 4.
    EXPECT_EQ(Squad()->AveragePosition(), Vector3(1, 0, 0));

    Engine::Destroy(a->GetGameObject());
    Engine::Destroy(b->GetGameObject());
    // Frames are run so that the squad notices the destroyed members and works out its centre
    // again.
    Engine::Runtime::Run(2);
    EXPECT_EQ(Squad()->AveragePosition(), Vector3(10, 0, 10)) << "only excluded heroes left: they make the centre";

    Engine::Destroy(excluded->GetGameObject());
    Engine::Runtime::Run(2);
    EXPECT_TRUE(Squad()->Heroes().empty());
    // With nobody left there is nothing to average. Keeping the last centre avoids a jump to the
    // origin.
    EXPECT_EQ(Squad()->AveragePosition(), Vector3(10, 0, 10)) << "no hero: the centre stays";
}

// The lead hero is the one furthest along the joystick; its lead over its own slot pushes
// every slot target forward, scaled by the joystick's deflection. A lead behind its slot
// pushes nothing.
TEST_F(SquadServiceTest, TheStretchFollowsTheLeadHerosLeadOverItsSlot)
{
    Member* front = AddMember({0, 0, 0});
    Member* back = AddMember({0, 0, 0});
    auto& formation = Squad()->Formation();
    // The two slots lie opposite each other: angle 0 is on +z, where the front hero stands, and
    // 180 puts the other at the same distance on -z.
    formation.AddHero(front, 0.5f, 0.0f, 0, false);
    formation.AddHero(back, 0.5f, 180.0f, 0, true);
    const float slot = formation.GetHeroPosition(front).z;
    // The last case stands 0.2 short of this slot, so the slot must lie further out than that for
    // the hero to remain in front of the centre.
    ASSERT_GT(slot, 0.3f);

    struct Case {
        const char* name;
        float lead;      // of the front hero over the centre, along +z
        Vector2 joystick;
        float stretch;
    };
    // The third case separates the two effects. Half tilt leaves the stretch at 2 but moves the
    // targets by only 0.5 x 2 = 1.
    const Case cases[] = {
        {"released", slot + 2.0f, {0, 0}, 0.0f},
        {"ahead of its slot", slot + 2.0f, {0, 1}, 2.0f},
        {"ahead, half tilt", slot + 2.0f, {0, 0.5f}, 2.0f},
        {"behind its slot", slot - 0.2f, {0, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        front->GetTransform()->SetPosition({0, 0, c.lead});
        // Placed as a mirror image of the front hero, so the centre stays at the origin in each
        // case and the lead is simply the front hero's z.
        back->GetTransform()->SetPosition({0, 0, -c.lead});
        Input().ChangeDirectionJoystick(c.joystick);
        Engine::Runtime::Step();
        EXPECT_EQ(Squad()->AveragePosition(), Vector3::zero);
        EXPECT_NEAR(Squad()->GroupStretch(), c.stretch, 1e-4f);
        const Vector3 target = Squad()->GetHeroTargetPosition(back);
        // The back slot is at -slot. A full tilt with a stretch of 2 moves its target to -slot +
        // 2, half tilt to -slot + 1, and the other two cases leave it in place.
        EXPECT_NEAR(target.z, -slot + c.joystick.y * c.stretch, 1e-4f);
    }
    Engine::GameObject* stranger = Engine::GameObject::Create("Stranger");
    // This member was never added to the squad or its formation.
    EXPECT_EQ(Squad()->GetHeroTargetPosition(stranger->AddComponent<Member>()), Squad()->AveragePosition())
        << "a hero without a slot is sent to the centre";
}

TEST_F(SquadServiceTest, LeadersAreTheEarliestLivingHeroesOfEachSkill)
{
    Member* first = AddMember({0, 0, 0}, "RangeAttackSkill");
    Member* melee = AddMember({1, 0, 0}, "MeleeAttackSkill");
    Member* second = AddMember({2, 0, 0}, "RangeAttackSkill");
    // Held separately because the skill is still used for questions after its hero has died.
    const auto range = first->attack.skill;
    EXPECT_TRUE(Squad()->IsLeader(first, range.get()));
    EXPECT_FALSE(Squad()->IsLeader(second, range.get()));
    EXPECT_TRUE(Squad()->IsLeader(melee, melee->attack.skill.get()));
    // The two ranged members have separate skill objects with equal ids. Asking with the second
    // one's object returns both, in the order they joined.
    EXPECT_EQ(Squad()->GetHeroesByAttackSkill(second->attack.skill.get()), (std::vector<ICharacterManager*>{first, second}))
        << "the same id is the same skill";

    // Only the flag changes, with no event and no frame, so leadership has to be worked out when
    // it is asked for and not remembered.
    first->life.dead = true;
    EXPECT_TRUE(Squad()->IsLeader(second, range.get())) << "leadership passes at death";
    EXPECT_EQ(Squad()->GetHeroesByAttackSkill(range.get()), (std::vector<ICharacterManager*>{second}));
    second->life.dead = true;
    // A dead hero does not lead even when nobody else has the skill.
    EXPECT_FALSE(Squad()->IsLeader(second, range.get()));
    EXPECT_TRUE(Squad()->GetHeroesByAttackSkill(range.get()).empty());
}

TEST_F(SquadServiceTest, TargetsAreUpdatedEveryIntervalOfPhysicsTimeAndNeverTwiceAStep)
{
    struct Case {
        float interval;
        int expected; // over 1 s of 0.02 s steps
    };
    // 0.1 s fits ten times into one second. 0.001 s is shorter than a step, so there the steps set
    // the limit: at most one tick in each, 50 in all.
    for (const Case c : {Case{0.1f, 10}, Case{0.001f, 50}}) {
        SCOPED_TRACE(c.interval);
        BrimTest::ResetGameSingletons();
        // Written after the reset, which would otherwise discard it, and before the squad service
        // is asked for.
        Data().GameTimings()->updateTargetsInterval = c.interval;
        // The result is dropped on purpose. The call is there so that the service exists after the
        // reset, since the ticks come from it.
        Squad();
        int ticks = 0;
        Events().CharacterEvents().OnUpdateAttackTargets().Add([&] { ++ticks; });
        int steps = 0;
        auto counting = Engine::Observable::EveryFixedUpdate()->Subscribe([&](std::int64_t) { ++steps; });
        // Stops after 50 physics steps, however many frames they take. The limit of 1000 frames
        // keeps a stalled clock from hanging the test.
        Engine::Runtime::RunUntil([&] { return steps >= 50; }, 1000);
        counting->Dispose();
        // One tick more or less is accepted, because the interval and the counted steps need not
        // begin at the same moment.
        EXPECT_NEAR(ticks, c.expected, 1);
        EXPECT_LE(ticks, steps);
    }
}
