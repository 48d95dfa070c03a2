// The run HUD widgets on their own: the room items and the room strip's fading, the
// stars' pop, the room-cleared banner on unscaled time, the experience bar's start and
// empty range, the run coins, the combo pop and its scale, the deck-size notice and the
// card button. The strip and the stars against a real level are the level run's tests.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/storage/StatisticsManager.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/managers/HeroManager.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/stats/CharacterExperience.h"
#include "game/combat/records/Cards.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/CardRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/data/Loot.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/GameSingletons.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/MoneyWidget.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/hud/CardController.h"
#include "ui/widgets/hud/CardsCountNotification.h"
#include "ui/widgets/hud/CharactersCounter.h"
#include "ui/widgets/hud/ExperienceBar.h"
#include "ui/widgets/hud/LevelCleared.h"
#include "ui/widgets/hud/LocationProgress.h"
#include "ui/widgets/hud/MoneyLoot.h"
#include "ui/widgets/hud/StarsHandler.h"
#include "ui/widgets/hud/UiComboPresenter.h"

#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using namespace Brimrock::Ui;
using Brimrock::Services::ServicesHub;

namespace {

// The tests drive single HUD widgets through bus events and compare texts, scales, alpha and
// active flags. RunHud works without a level and often passes null as the level, which the widgets
// must tolerate; RunHudOnLevel starts a real level, so that rooms, stars and heroes come from the
// game's own services. Small stub records stand in for loot, heroes and cards. Run() advances time
// in seconds, and tests that change the global time scale set it back to 1 before they end.
constexpr double kFrame = BrimTest::WidgetFixture::kFrame;

class RunHud : public BrimTest::WidgetFixture {
protected:
    static GameObject* Child(const char* name, GameObject* parent)
    {
        return GameObject::CreateWithTransform<RectTransform>(name, parent->GetTransform());
    }
    // Read from the location data, so the tests hold for whatever number of rooms it has.
    static int RoomsOfLocation() { return Brimrock::Data::DataHub::Instance().Locations()->CurrentLocation()->LevelsCount(); }

    // A room item template (inactive, as in the screen's template folder).
    static LocationProgressBar* MakeRoomItem()
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("RoomItem");
        go->SetActive(false);
        auto* item = go->AddComponent<LocationProgressBar>();
        item->locked = Child("Locked", go);
        item->active = Child("Active", go);
        item->completed = Child("Completed", go);
        item->final = Child("Final", go);
        return item;
    }
};

} // namespace

TEST_F(RunHud, TheLastRoomOfTheLocationCarriesTheFinalMark)
{
    const int rooms = RoomsOfLocation();
    // In a location of one room, index 0 would be both first and last, and the check that the
    // first item has no mark would fail.
    ASSERT_GE(rooms, 2);
    LocationProgressBar* last = MakeRoomItem();
    LocationProgressBar* first = MakeRoomItem();
    last->GetGameObject()->SetActive(true);
    first->GetGameObject()->SetActive(true);
    // The mark follows from the index alone: rooms - 1 gets it and 0 does not, and no room event
    // is needed.
    last->SetRoomIndex(rooms - 1);
    first->SetRoomIndex(0);
    EXPECT_TRUE(last->final->ActiveSelf());
    EXPECT_FALSE(first->final->ActiveSelf());

    bus->LevelEvents().ChangeRoom(nullptr);
    bus->LevelEvents().FinishRoom(nullptr);
    EXPECT_EQ(first->GetState(), LocationProgressBar::Locked) << "events without a level are ignored";
}

TEST_F(RunHud, TheStripBuildsOneItemPerRoomAndFadesWhenIdle)
{
    LocationProgressBar* original = MakeRoomItem();
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Strip");
    // The strip copies its template when it is activated, so the template must be assigned before
    // that. The items are checked below without a frame in between.
    go->SetActive(false);
    auto* group = go->AddComponent<CanvasGroup>();
    auto* strip = go->AddComponent<LocationProgress>();
    strip->roomBarTemplate = original;
    go->SetActive(true);

    ASSERT_EQ(static_cast<int>(strip->Rooms().size()), RoomsOfLocation());
    // Names count from 1 although the room indices count from 0.
    EXPECT_EQ(strip->Rooms()[0]->GetGameObject()->Name(), "Room1");
    EXPECT_TRUE(strip->Rooms()[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(strip->Rooms().back()->final->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "opaque after its own first room change";
    Run(0.55);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f) << "faded after fadeDelay";

    bus->LevelEvents().ChangeRoom(nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Run(0.3);
    bus->LevelEvents().ChangeRoom(nullptr);
    // 0.3 + 0.3 = 0.6 s since the first change is longer than the 0.55 s that was enough above, so
    // alpha 1 proves that the second change restarted the delay. The next 0.3 s completes it.
    Run(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "a new change starts the delay again";
    Run(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);

    // The strip is at 0.5 here, so finishing a room has to make it opaque as well as keep it from
    // fading.
    bus->LevelEvents().FinishRoom(nullptr);
    Run(1.0);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "a finished room stays opaque until the next change";

    bus->LevelEvents().ChangeRoom(nullptr);
    Time::SetTimeScale(0.0f);
    // A full second passes with the game stopped and uses up none of the delay; the strip fades
    // only after another 0.55 s at normal speed.
    Run(1.0);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the delay runs on game time";
    Time::SetTimeScale(1.0f);
    Run(0.55);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
}

TEST_F(RunHud, MissingTemplatesAreNamedAndBuildNothing)
{
    LogCapture capture;
    // Added to an active object, so the strip wakes before a template could be assigned. The error
    // must contain the field's name, which tells whoever wires the screen what to fill in.
    auto* strip = GameObject::CreateWithTransform<RectTransform>("Strip")->AddComponent<LocationProgress>();
    EXPECT_TRUE(strip->Rooms().empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "roomBarTemplate"));

    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Stars");
    auto* stars = go->AddComponent<StarsHandler>();
    stars->starsRoot = Child("Root", go)->GetTransform();
    // The handler gets its first frame before its list and its error are checked; the root is set,
    // so only the template is absent.
    Runtime::Step(kFrame);
    EXPECT_TRUE(stars->Stars().empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "starTemplate"));
    bus->LevelEvents().FinishRoom(nullptr); // nothing to fill
}

namespace {

// The hub's own level, started, with its squad: the widgets meet a real level controller
// whose rooms move on as the level's events say.
class RunHudOnLevel : public RunHud {
protected:
    // The statistics service is registered and the chapter chosen before the level is set up, so
    // both are there when a test starts the level. The member keeps a reference to the statistics
    // for the whole test.
    void SetUp() override
    {
        RunHud::SetUp();
        statistics = std::make_shared<Corvel::StatisticsManager>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(
            statistics);
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
        BrimTest::PlayTheFirstPlainLevel();
    }
    // Resets the game singletons first and then empties the scene object pool, so that pooled
    // objects of one level do not turn up in the next.
    void Reset() override
    {
        BrimTest::ResetGameSingletons();
        Brimrock::Services::SceneObjectPool::ClearAll();
    }
    // Gives the started level one frame before handing out its controller. The result can be null
    // when no level became active, so callers assert it first.
    static Brimrock::Level::LevelController* StartLevel()
    {
        ServicesHub::Instance().LevelService()->StartLevel();
        Runtime::Step(kFrame);
        return ServicesHub::Instance().LevelService()->ActiveLevelController();
    }
    // Reports the enemies dead without a fight. The level itself turns this into a finished room,
    // which is what the widgets hear.
    void ClearRoom() { bus->CharacterEvents().AllEnemiesKilled(); }
    // Stands for the squad walking through the exit; the level answers by moving on one room.
    void EnterNextRoom() { bus->LevelEvents().ArcEntered(); }
    // The star stays inactive as a template. Its won mark is a Text here and an Image in the pop
    // test, so the controller must work with either.
    static StarController* MakeStar(GameObject* parent)
    {
        GameObject* go = Child("Star", parent);
        go->SetActive(false);
        auto* star = go->AddComponent<StarController>();
        star->activeStar = Child("Won", go)->AddComponent<Text>();
        return star;
    }

    std::shared_ptr<Corvel::StatisticsManager> statistics;
};

} // namespace

// Four rooms: the last item carries the final mark until its room is entered; a finished
// room turns its item completed before the next room change turns the next one active.
TEST_F(RunHudOnLevel, TheRoomStripFollowsALevelOfFourRooms)
{
    // Changed before the level starts and before the strip is built, because both take their
    // number of rooms from this location.
    Brimrock::Data::DataHub::Instance().Locations()->CurrentLocation()->levelsCount = 4;
    LogCapture quiet; // the fourth room has no map of its own and takes the default one
    Brimrock::Level::LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);

    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Strip");
    go->SetActive(false);
    auto* strip = go->AddComponent<LocationProgress>();
    strip->roomBarTemplate = MakeRoomItem();
    // The strip arrives after the level has entered its first room, so it must read the current
    // room on activation; no event will tell it.
    go->SetActive(true);
    ASSERT_EQ(strip->Rooms().size(), 4u);

    // Writes one digit per item, 0 locked, 1 active, 2 completed, and adds \"final\" while the
    // last item's mark is on. \"2100 final\" is one room done and the second entered.
    auto states = [strip] {
        std::string line;
        for (const auto& item : strip->Rooms()) line += std::to_string(item->GetState());
        return strip->Rooms().back()->final->ActiveSelf() ? line + " final" : line;
    };
    std::vector<std::string> seen{states()};
    for (int room = 0; room < 4; ++room) {
        ClearRoom();
        seen.push_back(states());
        // After the fourth room there is nowhere to go. This gives 1 start + 4 cleared + 3 entered
        // = 8 recorded lines.
        if (room == 3) break;
        EnterNextRoom();
        ASSERT_EQ(level->CurrentRoomIndex(), room + 1);
        seen.push_back(states());
    }
    // The mark is missing from \"2221\" on, as the fourth item is then active and shows that state
    // instead.
    EXPECT_EQ(seen, (std::vector<std::string>{"1000 final", "2000 final", "2100 final", "2200 final", "2210 final",
                                              "2220 final", "2221", "2222"}));
}

TEST_F(RunHudOnLevel, TheStarsShowWhatTheLevelHasWon)
{
    Brimrock::Level::LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Stars");
    go->SetActive(false);
    auto* stars = go->AddComponent<StarsHandler>();
    stars->starTemplate = MakeStar(go);
    stars->starsRoot = Child("Root", go)->GetTransform();
    go->SetActive(true);
    Runtime::Step(kFrame);
    ASSERT_EQ(stars->Stars().size(), 5u);
    EXPECT_EQ(stars->Stars()[4]->GetGameObject()->Name(), "Star5") << "named by number for a screen dump";

    auto* progression = level->ProgressionController();
    progression->maxProgress = 5;
    // Set before the room is cleared, because the stars are filled when the room finishes.
    // GetProgress() is asserted first, so a failure there is not mistaken for one in the stars.
    progression->currentProgress = 2; // 2 * 5 / 5 + 1
    ASSERT_EQ(progression->GetProgress(), 3);
    ClearRoom();
    std::string filled;
    for (const auto& star : stars->Stars()) filled += star->IsShown() ? "*" : ".";
    EXPECT_EQ(filled, "***..");
}

// The HUD that carries the bar outlives a battle: the next battle's squad is followed from
// its first hero, and the heroes of the battle before are no longer heard.
TEST_F(RunHudOnLevel, TheExperienceBarFollowsTheFirstHeroOfEachSquad)
{
    auto squad = ServicesHub::Instance().HeroesGroupService();
    Brimrock::Data::CardVo card;
    // The card's own id and its hero id are different things: the list passed to the squad picks
    // cards by the former, while the latter must name a hero found in the game data.
    card.Id = 1;
    card.CardId = Brimrock::Data::DataHub::Instance().HeroesGroup()->defaultPartyCards.front().HeroId();
    squad->SetCardsData({card}, std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1}));
    // The cards must be set before the start, since the level spawns its heroes from them.
    ASSERT_NE(StartLevel(), nullptr);
    ASSERT_FALSE(squad->Heroes().empty());
    auto* first = dynamic_cast<Brimrock::Character::HeroManager*>(squad->Heroes().front());
    ASSERT_TRUE(first && first->CharacterExperience());

    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Experience");
    go->SetActive(false);
    auto* experience = go->AddComponent<ExperienceBar>();
    experience->levelCounterText = Child("Level", go)->AddComponent<Text>();
    go->SetActive(true);
    Runtime::Step(kFrame);
    EXPECT_EQ(experience->levelCounterText->text, std::to_string(first->CharacterExperience()->Level()));

    // 7 also serves as a marker: if the bar missed the new squad, the text would still be 7 and
    // not the hero's level.
    experience->Show(7, 0, 0, 10); // what the battle before left on it
    // From here on only the new hero is used; the old pointer belongs to the squad being disposed.
    squad->Dispose(false);
    Runtime::Step(kFrame);
    squad->Spawn();
    ASSERT_FALSE(squad->Heroes().empty());
    auto* next = dynamic_cast<Brimrock::Character::HeroManager*>(squad->Heroes().front());
    ASSERT_TRUE(next && next->CharacterExperience());
    EXPECT_EQ(experience->levelCounterText->text, std::to_string(next->CharacterExperience()->Level()))
        << "the new squad's first hero";

    // The marker goes back on, so the next check depends on the event and not on the text the
    // spawn left. It shows that the bar listens to the new hero as well as reading it once.
    experience->Show(7, 0, 0, 10);
    bus->CharacterExperienceEvents().ChangeExperience(
        std::make_shared<Brimrock::Services::Events::ExperienceInfo>(next, next->CharacterExperience()));
    EXPECT_EQ(experience->levelCounterText->text, std::to_string(next->CharacterExperience()->Level()));
}

// The game path's HUD starts before the battle spawns its squad: the bar takes the squad's
// first hero when it appears, follows its experience, and takes the next first hero when
// that one falls.
TEST_F(RunHudOnLevel, TheExperienceBarStartedBeforeTheSquadFollowsItsFirstHeroAndTheNextWhenItFalls)
{
    auto squad = ServicesHub::Instance().HeroesGroupService();
    const std::string hero = Brimrock::Data::DataHub::Instance().HeroesGroup()->defaultPartyCards.front().HeroId();
    // Both cards use the same hero but carry ids 1 and 2, so the squad gets two separate heroes of
    // one kind.
    std::vector<Brimrock::Data::CardVo> cards(2);
    for (std::uint32_t i = 0; i < 2; ++i) {
        cards[i].Id = i + 1;
        cards[i].CardId = hero;
    }
    squad->SetCardsData(cards, std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1, 2}));
    // The bar is to start without a hero, so setting the cards alone must not spawn the squad.
    ASSERT_TRUE(squad->Heroes().empty());

    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Experience");
    go->SetActive(false);
    auto* experience = go->AddComponent<ExperienceBar>();
    experience->levelCounterText = Child("Level", go)->AddComponent<Text>();
    go->SetActive(true);
    Runtime::Step(kFrame);
    ASSERT_EQ(experience->levelCounterText->text, "0") << "no squad yet";

    ASSERT_NE(StartLevel(), nullptr);
    ASSERT_GE(squad->Heroes().size(), 2u);
    auto* first = dynamic_cast<Brimrock::Character::HeroManager*>(squad->Heroes().front());
    ASSERT_TRUE(first && first->CharacterExperience());
    experience->Show(7, 0, 0, 10);
    // The event names the hero it concerns. The bar must compare it with the hero it follows, and
    // 7 is replaced only if they match.
    bus->CharacterExperienceEvents().NewLevelExperience(
        std::make_shared<Brimrock::Services::Events::ExperienceInfo>(first, first->CharacterExperience()));
    EXPECT_EQ(experience->levelCounterText->text, std::to_string(first->CharacterExperience()->Level()))
        << "the first hero's level up reaches the bar";

    auto* second = dynamic_cast<Brimrock::Character::HeroManager*>(squad->Heroes()[1]);
    ASSERT_TRUE(second && second->CharacterExperience());
    experience->Show(7, 0, 0, 10);
    // The squad removes the fallen hero inside this call, so the second one is already at the
    // front when the bar is read.
    bus->CharacterEvents().DieCharacter(first);
    ASSERT_EQ(squad->Heroes().front(), second);
    EXPECT_EQ(experience->levelCounterText->text, std::to_string(second->CharacterExperience()->Level()));
    // The marker must survive this time: an event for the fallen hero is sent, and a bar still
    // listening to him would overwrite the 7.
    experience->Show(7, 0, 0, 10);
    bus->CharacterExperienceEvents().ChangeExperience(
        std::make_shared<Brimrock::Services::Events::ExperienceInfo>(first, first->CharacterExperience()));
    EXPECT_EQ(experience->levelCounterText->text, "7") << "the fallen hero is no longer heard";
}

TEST_F(RunHud, TheStarsPopInHoldAndPopOut)
{
    GameObject* templateObject = GameObject::CreateWithTransform<RectTransform>("Star");
    templateObject->SetActive(false);
    auto* star = templateObject->AddComponent<StarController>();
    star->activeStar = Child("Won", templateObject)->AddComponent<Image>();

    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Stars");
    go->SetActive(false);
    auto* stars = go->AddComponent<StarsHandler>();
    stars->starTemplate = star;
    GameObject* root = Child("Root", go);
    stars->starsRoot = root->GetTransform();
    go->SetActive(true);
    // Checked before any frame, so activation itself has to hide the root.
    EXPECT_FALSE(root->ActiveSelf()) << "hidden while enabled and idle";
    Runtime::Step(kFrame);
    ASSERT_EQ(stars->Stars().size(), 5u) << "the level's five stars";
    for (const auto& s : stars->Stars()) EXPECT_FALSE(s->IsShown()) << "made empty";

    bus->LevelEvents().FinishRoom(nullptr);
    EXPECT_TRUE(root->ActiveSelf());
    // The pop begins at a quarter of full size as soon as the event arrives, before a frame has
    // run.
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 0.25f);
    Run(0.3);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-3f);
    Run(1.5);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-3f) << "holds";
    EXPECT_TRUE(root->ActiveSelf());
    // The steps add up to 0.3 + 1.5 + 0.35 = 2.15 s, past the end of the last pop, which grows to
    // twice the size.
    Run(0.35);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 2.0f, 1e-3f);
    // Only the root is hidden. The handler's own object stays active and can hear the next
    // finished room.
    EXPECT_FALSE(root->ActiveSelf()) << "hidden at the end";
}

TEST_F(RunHud, TheRoomClearedBannerPlaysAtFullSpeedWhileTheGameIsSlowed)
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("LevelCleared");
    auto* text = go->AddComponent<Text>();
    auto* banner = go->AddComponent<LevelCleared>();
    // Adding the component hides its own object, yet the event below must still reach it. Its
    // subscription therefore cannot depend on the object being active.
    EXPECT_FALSE(go->ActiveSelf()) << "hidden until a room is finished";

    // On game time the 0.3 s step below would count as only 0.03 s and the text would be barely
    // visible instead of fully opaque.
    Time::SetTimeScale(0.1f);
    bus->LevelEvents().FinishRoom(nullptr);
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    Run(0.3);
    EXPECT_NEAR(text->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-3f);
    // 0.3 + 1.75 = 2.05 s lies just inside the total of 2.1 s; the next 0.1 s passes it.
    Run(1.75);
    EXPECT_TRUE(go->ActiveSelf());
    Run(0.1);
    EXPECT_FALSE(go->ActiveSelf()) << "0.3 + 1.5 + 0.3 s of real time in all";
    EXPECT_FALSE(banner->IsPlaying());
    Time::SetTimeScale(1.0f);
}

TEST_F(RunHud, TheExperienceBarKeepsItsStartWithoutAHeroAndShowsAnEmptyRange)
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Experience");
    go->SetActive(false);
    auto* experience = go->AddComponent<ExperienceBar>();
    auto* bar = Child("Bar", go)->AddComponent<ProgressBar>();
    bar->progressValueLabel = Child("Value", go)->AddComponent<Text>();
    bar->fillImage = Child("Fill", go)->AddComponent<Image>();
    // Makes the label show the value itself instead of a share of the range.
    bar->isWholeProgressValue = true;
    experience->progressBar = bar;
    experience->levelCounterText = Child("Level", go)->AddComponent<Text>();
    go->SetActive(true);
    Runtime::Step(kFrame);

    const auto& levels = Brimrock::Data::DataHub::Instance().Experience()->ExperienceLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(experience->levelCounterText->text, "0") << "no hero in the squad: the start values";
    // With no hero to ask, the bar takes the first entry of the experience table as its maximum.
    EXPECT_FLOAT_EQ(bar->maxProgressValue, static_cast<float>(levels.front()));
    EXPECT_FLOAT_EQ(bar->Progress(), 0.0f);

    // The arguments are level, experience and the two ends of the level's range: (150 - 100) /
    // (200 - 100) = 0.5.
    experience->Show(3, 150, 100, 200);
    EXPECT_EQ(experience->levelCounterText->text, "3");
    EXPECT_FLOAT_EQ(bar->Progress(), 0.5f);
    EXPECT_EQ(bar->progressValueLabel->text, "150") << "the number is the experience";

    // The range is 200 - 200 = 0, so the fraction cannot be computed by division and the bar shows
    // empty; the level is still updated.
    experience->Show(4, 200, 200, 200);
    EXPECT_FLOAT_EQ(bar->Progress(), 0.0f) << "equal ends: an empty bar";
    EXPECT_EQ(experience->levelCounterText->text, "4");
}

namespace {

// Loot that brings nothing but coins, so the counter can change for no other reason.
struct CoinLoot final : Brimrock::Data::ILoot {
    explicit CoinLoot(int n) : coins(n) {}
    Brimrock::Data::LootDropType GetLootDropType() const override { return Brimrock::Data::LootDropType::DropOnDeath; }
    int Coins() const override { return coins; }
    int Experience() const override { return 0; }
    float UltimateProgress() const override { return 0.0f; }
    int ManaVisualCount() const override { return 0; }
    float ManaDropRate() const override { return 0.0f; }
    int coins;
};

} // namespace

TEST_F(RunHud, RunCoinsAddUpAndANewLevelShowsZero)
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("RunCoins");
    go->SetActive(false);
    auto* widget = go->AddComponent<MoneyWidget>();
    widget->moneyText = Child("Count", go)->AddComponent<Text>();
    // Leftover text from the screen's layout; the count must start at 0 whatever is written there.
    widget->moneyText->text = "99";
    go->AddComponent<MoneyLoot>()->moneyWidget = widget;
    go->SetActive(true);
    Runtime::Step(kFrame);
    EXPECT_EQ(widget->MoneyCount(), 0);

    const CoinLoot three(3), five(5);
    bus->LevelEvents().CollectLoot(&three);
    bus->LevelEvents().CollectLoot(&five);
    // Loot without a record adds nothing: the total stays 3 + 5 = 8.
    bus->LevelEvents().CollectLoot(nullptr);
    EXPECT_EQ(widget->moneyText->text, "8");
    bus->LevelEvents().StartLevel(nullptr);
    EXPECT_EQ(widget->moneyText->text, "0");
}

namespace {

// One flag drives both answers, so health and death cannot contradict each other.
struct CountedStats final : Brimrock::Character::IStatsHandler {
    int Health() const override { return dead ? 0 : 10; }
    bool IsDead() const override { return dead; }
    bool dead = false;
};

struct CountedHero final : Brimrock::Character::ICharacterManager {
    bool IsHero() const override { return true; }
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return &stats; }
    // Mutable because the const getter hands out a non-const pointer to it; the tests also flip
    // its flag directly.
    mutable CountedStats stats;
};

} // namespace

TEST_F(RunHud, TheCharacterCountsAreReadEveryQuarterSecondOfGameTime)
{
    // Heroes are added and removed by hand through the concrete squad service, so no level or
    // spawn is needed.
    auto squad =
        std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(ServicesHub::Instance().HeroesGroupService());
    ASSERT_TRUE(squad);
    CountedHero first, second;
    squad->AddHero(&first);
    squad->AddHero(&second);
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("CharactersCounter");
    auto* text = go->AddComponent<Text>();
    go->AddComponent<CharactersCounter>();
    // Dead before the first reading, so the text shows living over total: 1 of 2.
    second.stats.dead = true;

    Run(0.2);
    EXPECT_EQ(text->text, "") << "nothing before the first tick";
    // 0.2 s is short of the 0.25 s interval, and 0.3 s in all is past it.
    Run(0.1);
    EXPECT_EQ(text->text, "Heroes: 1 / 2\nEnemies: 0 / 0");
    first.stats.dead = true;
    Time::SetTimeScale(0.0f);
    // Long enough for two readings in real time. The text keeps the first hero alive because the
    // game clock stands still.
    Run(0.5);
    EXPECT_EQ(text->text, "Heroes: 1 / 2\nEnemies: 0 / 0") << "the interval runs on game time";
    Time::SetTimeScale(1.0f);
    Run(0.25);
    EXPECT_EQ(text->text, "Heroes: 0 / 2\nEnemies: 0 / 0");
    // The squad holds plain pointers to these local heroes, so they must leave it before the test
    // ends.
    squad->RemoveHero(&first);
    squad->RemoveHero(&second);
}

namespace {

// Returns the presenter and hands its object back through the reference. With these borders,
// counts from 2 to 12 map to scales from 1 to 2; the object is activated last, when every field is
// set.
UiComboPresenter* MakeCombo(GameObject*& go)
{
    go = GameObject::CreateWithTransform<RectTransform>("Combo");
    go->SetActive(false);
    auto* combo = go->AddComponent<UiComboPresenter>();
    combo->group = go->AddComponent<CanvasGroup>();
    combo->counterText = GameObject::Create("Count")->AddComponent<Text>();
    combo->addedDamageText = GameObject::Create("Damage")->AddComponent<Text>();
    combo->counterMessageFormat = "x{}";
    combo->damageMessageFormat = "";
    combo->textScaleBorders = {1.0f, 2.0f};
    combo->valuesBorders = {2.0f, 12.0f};
    go->SetActive(true);
    return combo;
}

} // namespace

TEST_F(RunHud, TheComboScaleFollowsTheCountBetweenItsBorders)
{
    GameObject* go = nullptr;
    UiComboPresenter* combo = MakeCombo(go);
    struct Case {
        float valueLow, valueHigh;
        int count;
        float scale;
    };
    // Between the borders the scale is linear: (7 - 2) / (12 - 2) = 0.5 gives 1.5. Counts of 1 and
    // 40 are held at the ends. Equal borders leave no range to divide by, so the lower scale is
    // used even for 9.
    const Case cases[] = {{2, 12, 7, 1.5f}, {2, 12, 1, 1.0f}, {2, 12, 40, 2.0f}, {5, 5, 5, 1.0f}, {5, 5, 9, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valueLow << ".." << c.valueHigh << " " << c.count);
        // The presenter is not rebuilt between cases, so TargetScale must read the borders on each
        // call.
        combo->valuesBorders = {c.valueLow, c.valueHigh};
        EXPECT_FLOAT_EQ(combo->TargetScale(c.count), c.scale);
    }
}

TEST_F(RunHud, AKillPopsTheComboAndItFadesOverTheComboTime)
{
    GameObject* go = nullptr;
    UiComboPresenter* combo = MakeCombo(go);
    auto* group = combo->group.Get();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // An idle combo is invisible and at half size from the moment it is enabled.
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 0.5f);

    auto& events = bus->ComboEvents();
    events.UpdateCombo(7, 2.0f, 30);
    EXPECT_EQ(combo->counterText->text, "x7");
    EXPECT_EQ(combo->addedDamageText->text, "30") << "an empty format gives the bare number";
    // 7 kills have a scale of 1.5, so the pop starts at 1.5 - 0.25 = 1.25.
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 1.25f) << "starts 0.25 below its scale";
    Run(0.1);
    EXPECT_GT(group->alpha, 0.9f);
    Run(0.5);
    // Sent while the first combo is still fading. For 8 the scale is 1.6, so the pop starts again
    // at 1.35 instead of going on from the faded size.
    events.UpdateCombo(8, 2.0f, 40);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, combo->TargetScale(8) - 0.25f) << "a new kill restarts the pop";
    Run(2.1);
    EXPECT_NEAR(group->alpha, 0.0f, 1e-3f);
    // The fade also shrinks the widget by 0.4 below its scale: 1.6 - 0.4 = 1.2 when the 2 s are
    // over.
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, combo->TargetScale(8) - 0.4f, 1e-3f);
    EXPECT_FALSE(combo->IsPlaying());

    events.UpdateCombo(9, 0.05f, 40); // shorter than the pop: no fade time left, never negative
    Run(0.2);
    EXPECT_FALSE(combo->IsPlaying());
    events.UpdateCombo(3, 2.0f, 10);
    // Stopping ends the animation within the call and leaves the scale at 1, not at the half size
    // used on enabling.
    events.StopCombo(3);
    EXPECT_FALSE(combo->IsPlaying());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3::one);

    go->SetActive(false);
    events.UpdateCombo(4, 2.0f, 10);
    // The text is still that of the last combo heard, so disabling must end the subscription.
    EXPECT_EQ(combo->counterText->text, "x3") << "a disabled widget does not listen";
}

TEST_F(RunHud, TheDeckNoticeRestartsOnASecondShowAndHides2_5sAfterIt)
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>("Notice");
    go->SetActive(false);
    // Placed before activation, because the notice remembers this height as the one to return to.
    static_cast<RectTransform*>(go->GetTransform())->SetAnchoredPosition({0, -200});
    auto* group = go->AddComponent<CanvasGroup>();
    auto* notice = go->AddComponent<CardsCountNotification>();
    notice->minCardCount = Child("Count", go)->AddComponent<Text>();
    notice->targetY = 100;
    go->SetActive(true);
    auto* rect = static_cast<RectTransform*>(go->GetTransform());
    EXPECT_FLOAT_EQ(notice->InitialY(), -200.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    notice->Show();
    EXPECT_EQ(notice->minCardCount->text,
              std::to_string(Brimrock::Data::DataHub::Instance().HeroesGroup()->minHeroesCardsInDeck));
    Run(1.0);
    EXPECT_NEAR(rect->AnchoredPosition().y, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // One second into the first showing, the second must drop the running animation and its timer,
    // not run beside them.
    notice->Show();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "the fade starts from 0 again";
    // Counted from the first Show this is 1.0 + 2.4 = 3.4 s, long past 2.5 s, so a timer left over
    // from it would have hidden the notice. From the second it is 2.4 s, and the next 0.15 s
    // brings 2.55 s.
    Run(2.4);
    EXPECT_TRUE(notice->IsShowing());
    Run(0.15);
    EXPECT_FALSE(notice->IsShowing());
    EXPECT_NEAR(rect->AnchoredPosition().y, -200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

namespace {

// Id and name differ on purpose of the check: the label's text tells which of the two the card
// shows.
struct Card final : Brimrock::Data::ICard {
    std::string Id() const override { return "hero_knight"; }
    Brimrock::Data::CardRarity Rarity() const override { return Brimrock::Data::CardRarity::Common; }
    std::shared_ptr<Sprite> Icon() const override { return nullptr; }
    std::string Name() const override { return "Knight"; }
    std::string Description() const override { return ""; }
    int SortOrder() const override { return 0; }
};

} // namespace

TEST_F(RunHud, ACardReportsItsIdUntilAnyCardIsPicked)
{
    std::vector<std::uint32_t> picked;
    auto subscription = bus->LevelEvents().OnCardPicked()->Subscribe([&picked](std::uint32_t id) { picked.push_back(id); });
    std::vector<CardController*> cards;
    for (std::uint32_t id : {7u, 9u}) {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("Card");
        auto* card = go->AddComponent<CardController>();
        go->AddComponent<Button>();
        card->nameLabel = Child("Name", go)->AddComponent<Text>();
        // The record is a temporary that ends with this statement, so the controller must take
        // what it needs from it during the call. The button is already on the object by then.
        card->Initialize(Card{}, id);
        cards.push_back(card);
    }
    EXPECT_EQ(cards[0]->nameLabel->text, "hero_knight");
    // The second card is picked first. Its event must also silence the other card, and a repeated
    // press on the picked one must not report again, so 9 stays the only entry.
    cards[1]->GetComponent<Button>()->Press();
    cards[0]->GetComponent<Button>()->Press();
    cards[1]->GetComponent<Button>()->Press();
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{9u}));
    // Ends the subscription while the vector its handler writes to still exists.
    subscription->Dispose();
}
