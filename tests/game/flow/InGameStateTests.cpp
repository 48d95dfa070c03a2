// The battle and menu states in the booted Main scene: what a level end grants, shows,
// moves and saves for every kind of location (first, middle, last; last chapter or not)
// and every number of free chest slots; the checks of the reward lists; the room events'
// analytics and saves on a real level; what leaving the battle tears down.
#include "composition/scene/InGameStateController.h"
#include "composition/scene/UiSchemeInGame.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/content/Resources.h"
#include "engine/di/SignalBus.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Disposables.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameDataController.h"
#include "game/flow/GameSignals.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelCompleteData.h"
#include "game/level/LevelController.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/analytics/CommonEvents.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Brimrock::Flow;
using Brimrock::Data::ChestsTypeItem;
using Brimrock::Data::CurrencyVo;
using Brimrock::Data::ECurrencyType;
using Brimrock::Data::SquadsTypeItem;
using Engine::LogCapture;
using Engine::LogType;

namespace {

// The same three strings go into the locations' reward lists and come back through Ids(), so the
// chest expectations compare plain names.
constexpr const char* kWooden = "Data_Chest_Infos_Wooden";
constexpr const char* kSilver = "Data_Chest_Infos_Silver";
constexpr const char* kGolden = "Data_Chest_Infos_Golden";

Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }

// "LevelFinish 4 Complete 0": type, absolute level, result, room.
std::string Text(const Brimrock::Services::Analytics::CommonEventData& e)
{
    // The absolute level counts locations across chapters. With the two chapters of three that
    // UseTwoChapters() builds it is 3 * chapter + level, so the 4 in the example is chapter 1,
    // level 1.
    return Brimrock::Services::Analytics::CommonEventTypeName(e.CommonEventType()) + " " +
           std::to_string(e.CurrentAbsoluteLevel()) + " " +
           Modules::Analytics::CommonEvents::LevelResultName(e.LevelResult()) + " " + std::to_string(e.SubLevelIndex());
}

// Keeps the list's order and its duplicates, so comparing the result with a vector checks which
// chests were given and also in what order.
std::vector<std::string> Ids(const std::vector<ChestsTypeItem>& chests)
{
    std::vector<std::string> ids;
    for (const auto& c : chests) ids.push_back(c.rewardChest);
    return ids;
}

// Both the type and the whole text must be equal. "Chapter complete 0" is not found in a longer
// line, so an expectation has to spell out a message with its prefix and its ending.
bool Logged(const LogCapture& log, LogType type, const std::string& message)
{
    for (const auto& e : log.Entries())
        if (e.type == type && e.message == message) return true;
    return false;
}

// Boot() has to come first in a test, because StandAt(), EnterBattle() and LeaveBattle() work on
// the services it resolves. Tests that change the DataHub records or the tutorial switch for
// loading itself do so before Boot().
class InGameStateTest : public FlowTest::FlowTestBase {
protected:
    void TearDown() override
    {
        // The tests add callbacks that hold references to their own local vectors, which are gone
        // by the time this runs. Disposing before the base class takes the scene down keeps an
        // event raised on the way from writing into them.
        subscriptions.Dispose();
        FlowTestBase::TearDown();
    }

    void Boot()
    {
        container = BootMain();
        ASSERT_TRUE(container);
        inGame = container->Resolve<InGameStateController>();
        player = container->Resolve<IPlayer>();
        chests = container->Resolve<IChestDataService>();
        cards = container->Resolve<ICardsDataService>();
        states = container->Resolve<IStateChangeController>();
        // Subscribed after the boot, so events sent while loading are not in the list. Each event
        // is turned into text at the moment it arrives, so nothing the game does later can change
        // what was recorded.
        Engine::AddTo(Hub().EventsService()->AnalyticsEvent().CommonEvent()->Subscribe(
                          [this](const std::shared_ptr<Brimrock::Services::Analytics::CommonEventData>& e) {
                              analytics.push_back(Text(*e));
                          }),
                      subscriptions);
    }

    // Two chapters of three locations each. Location l of chapter c pays 100 * c + 10 * l + 10
    // soft on a win (and one hard in the second chapter), 1 soft on a defeat; its win chests
    // are wooden then silver, its defeat chests golden then wooden; a win adds a Knight.
    void UseTwoChapters()
    {
        auto chapters = Brimrock::Data::DataHub::Instance().Chapter();
        ASSERT_TRUE(chapters);
        // Replaces the list in the shared DataHub record, which is the one the game reads, so the
        // rewards below are those CompleteLevel() finds for a chapter and a level.
        chapters->adventureLocations.clear();
        for (int c = 0; c < 2; ++c) {
            auto list = std::make_shared<Brimrock::Data::LocationsData>();
            for (int l = 0; l < 3; ++l) {
                auto location = std::make_shared<Brimrock::Data::Location>();
                location->SetName("C" + std::to_string(c) + "L" + std::to_string(l));
                location->levelsCount = 3;
                // The six sums are 10, 20, 30, 110, 120 and 130, all different, so a reward taken
                // from the wrong chapter or location shows up in the amount alone.
                location->rewardsWin = {CurrencyVo{ECurrencyType::Soft, 100 * c + 10 * l + 10}};
                if (c == 1) location->rewardsWin.push_back(CurrencyVo{ECurrencyType::Hard, 1});
                location->rewardsLose = {CurrencyVo{ECurrencyType::Soft, 1}};
                // The two lists begin with different kinds. With one free slot a win gives just
                // the wooden chest and a defeat just the golden one, which tells apart both the
                // list used and the end it is read from.
                location->rewardChests = {ChestsTypeItem{kWooden}, ChestsTypeItem{kSilver}};
                location->rewardChestsLose = {ChestsTypeItem{kGolden}, ChestsTypeItem{kWooden}};
                location->rewardsSquadWin = {SquadsTypeItem{"Knight"}};
                list->locationsSequence.push_back(location);
            }
            chapters->adventureLocations.push_back(list);
        }
        chapters->SetCurrentChapter(0);
    }

    // Where the player stands, as a level start leaves it; on a win the level service has
    // moved its level on, as it does before it reports the end.
    void StandAt(int chapter, int level, bool won)
    {
        player->SetCurrentChapter(chapter);
        player->SetCurrentLevel(level);
        // For a win at level 2 the player stays at 2 while the level service holds 3, one past the
        // last of the chapter's locations 0 to 2. After a defeat both hold the same level.
        Hub().LevelService()->SetCurrentLevel(won ? level + 1 : level);
    }

    // The level is built at once; its first room starts on its first frame.
    void EnterBattle()
    {
        states->SetState(EGameState::InGame);
        Engine::Runtime::Step();
        Engine::Runtime::Step();
    }
    void LeaveBattle()
    {
        // The step is part of leaving: the level object goes at the end of the frame, and until
        // then the level service may still hand out the old controller.
        states->SetState(EGameState::InMenu);
        Engine::Runtime::Step();
    }

    // Opens the storage anew on each call instead of asking the game's data controller, so a match
    // proves that a save was written and not merely that the values in memory changed. Callers
    // that can't be sure of a save check the pointer first.
    static std::shared_ptr<GameDataVo> Stored() { return GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies().Chosen(); }

    std::shared_ptr<Engine::DiContainer> container;
    std::shared_ptr<InGameStateController> inGame;
    std::shared_ptr<IPlayer> player;
    std::shared_ptr<IChestDataService> chests;
    std::shared_ptr<ICardsDataService> cards;
    std::shared_ptr<IStateChangeController> states;
    // Filled by the subscription made in Boot(). Tests clear it right before the action they
    // examine, so that the whole list can be compared, order and count included.
    std::vector<std::string> analytics;
    Engine::CompositeDisposable subscriptions;
};

} // namespace

// Runs CompleteLevel() for 2 results, 2 chapters, 3 levels and 3 numbers of free slots, 36 cases
// in one booted scene. Each case therefore has to put back whatever the one before it changed.
TEST_F(InGameStateTest, ALevelEndGrantsTheLocationsRewardsMovesTheProgressOnAndSaves)
{
    Boot();
    UseTwoChapters();
    auto data = container->Resolve<IGameDataController>();
    auto levels = Hub().LevelService();
    auto scheme = container->Resolve<UiSchemeInGame>();
    auto hud = container->Resolve<Brimrock::Ui::UiViewsIngameMainPresenter>();
    auto winWindow = container->Resolve<Brimrock::Ui::UiViewsIngameResultWinPresenter>();
    auto loseWindow = container->Resolve<Brimrock::Ui::UiViewsIngameResultLosePresenter>();
    for (bool win : {true, false}) {
        for (int chapter : {0, 1}) {
            for (int level : {0, 1, 2}) {
                for (int free : {0, 1, 2}) {
                    const std::string at = std::string(win ? "win" : "defeat") + " of chapter " + std::to_string(chapter) +
                                           ", level " + std::to_string(level) + " with " + std::to_string(free) +
                                           " free slots";
                    // Empties the chest slots and returns the progress to its start. It has to
                    // come before the chests are added and before StandAt(), as it would undo
                    // both.
                    data->Reset();
                    // CompleteLevel() is expected to hide the HUD. Showing it here makes the later
                    // check mean something, since the case before has left it hidden.
                    hud->Show();
                    // There are four slots, so with one free slot three wooden chests go in, and
                    // the reward can add one more.
                    for (int i = 0; i < 4 - free; ++i) chests->AddChest(kWooden);
                    StandAt(chapter, level, win);
                    const int soft = player->CurrencySoft()->Value();
                    const int hard = player->CurrencyHard()->Value();
                    const std::size_t cardsBefore = cards->GetCardsVo().size();
                    // Cleared after the set-up, so the list compared below holds the events of
                    // CompleteLevel() alone.
                    analytics.clear();

                    // A new capture for each case: a "Chapter complete" line from an earlier case
                    // would otherwise satisfy the search in this one.
                    LogCapture log;
                    inGame->CompleteLevel(Brimrock::Level::LevelCompleteData(level, win));

                    // Rewards: the chests in list order as far as slots are free.
                    std::vector<std::string> taken = win ? std::vector<std::string>{kWooden, kSilver}
                                                         : std::vector<std::string>{kGolden, kWooden};
                    // Cuts the list of two to the free slots: none, the first, or both. More than
                    // two free slots would pad it with empty strings, so the loop's values must
                    // not go above the length of the lists.
                    taken.resize(static_cast<std::size_t>(free));
                    EXPECT_EQ(Ids(inGame->LastRewards().chests), taken) << at;
                    EXPECT_EQ(chests->GetChestsVo()->size(), 4u) << at << ": every free slot was filled";
                    // A win at chapter 1, level 2 pays 100 + 20 + 10 = 130 soft. A defeat pays 1
                    // wherever it happens. The difference is measured, so the balance before the
                    // call does not matter.
                    EXPECT_EQ(player->CurrencySoft()->Value() - soft, win ? 100 * chapter + 10 * level + 10 : 1) << at;
                    EXPECT_EQ(player->CurrencyHard()->Value() - hard, win && chapter == 1 ? 1 : 0) << at;
                    EXPECT_EQ(cards->GetCardsVo().size() - cardsBefore, win ? 1u : 0u)
                        << at << ": a Knight is added although the default set holds one";

                    // The window of the result, over a hidden HUD.
                    EXPECT_EQ(winWindow->IsShow(), win) << at;
                    EXPECT_EQ(loseWindow->IsShow(), !win) << at;
                    EXPECT_FALSE(hud->IsShow()) << at;
                    // Puts the result window away again. Without it the win window would still be
                    // up when the defeats begin, and their check that it is hidden would fail.
                    scheme->Hide(false);

                    // Progress, on a win only.
                    int wantChapter = chapter;
                    int wantLevel = level;
                    if (win) wantLevel = level + 1;
                    const bool chapterDone = win && level == 2;
                    // Level 2 is the last of three. Winning it in chapter 0 leads to chapter 1,
                    // level 0; winning it in chapter 1 leads back to chapter 1, level 2. A win at
                    // chapter 1, level 0 skips this block and gives level 1.
                    if (chapterDone) {
                        // The next chapter from its start; after the last one its last location again.
                        wantChapter = 1;
                        wantLevel = chapter == 0 ? 0 : 2;
                    }
                    EXPECT_EQ(player->CurrentChapter(), wantChapter) << at;
                    EXPECT_EQ(player->CurrentLevel(), wantLevel) << at;
                    // In the other cases the level service still holds what StandAt() put there,
                    // so checking it would only test the helper. At a chapter's end the game
                    // itself has to move it.
                    if (chapterDone) {
                        EXPECT_EQ(levels->CurrentLevel(), chapter == 0 ? 0 : 2) << at;
                    }
                    // Compared as a flag in both directions: the line must be there when the
                    // chapter is finished and must be absent in all other cases.
                    EXPECT_EQ(Logged(log, LogType::Log, "Chapter complete " + std::to_string(chapter)), chapterDone) << at;
                    EXPECT_EQ(Logged(log, LogType::Log, "Game over! Completed all chapters! repeat last level!!!"),
                              chapterDone && chapter == 1)
                        << at;

                    // Analytics: only the won first location of the first chapter is silent.
                    const std::string absolute = std::to_string(3 * chapter + level);
                    std::vector<std::string> sent;
                    // A win sends only the end of the level here, because the end of a room is
                    // reported when the room is cleared. A defeat ends both together, the room
                    // first, and that holds for the first location too.
                    if (win && !(chapter == 0 && level == 0)) sent = {"LevelFinish " + absolute + " Complete 0"};
                    if (!win) sent = {"SubLevelFinish " + absolute + " Fail 0", "LevelFinish " + absolute + " Fail 0"};
                    EXPECT_EQ(analytics, sent) << at;

                    // The whole of it is saved.
                    const auto stored = Stored();
                    ASSERT_TRUE(stored && stored->PlayerVo) << at;
                    // Compares the whole player record, so currencies, chapter and level are
                    // covered at once, and a save made before the progress step would fail.
                    EXPECT_EQ(*stored->PlayerVo, *player->DataVo()) << at;
                    EXPECT_EQ(stored->Chests->size(), 4u) << at;
                    EXPECT_EQ(stored->CardsVo->Cards.size(), cards->GetCardsVo().size()) << at;
                }
            }
        }
    }
}

// Two situations in one scene: a readable location with some entries the game can't grant, then a
// level index with no location behind it. Neither may stop the progress step or the save.
TEST_F(InGameStateTest, RewardsTheGameCannotGrantAreSkippedByNameAndAnUnreadableLocationGrantsNothing)
{
    Boot();
    UseTwoChapters();
    auto location = Brimrock::Data::DataHub::Instance().Chapter()->adventureLocations[0]->locationsSequence[1];
    // The unknown type sits between two good entries. Hard currency being granted afterwards shows
    // that one bad entry is passed over and does not end the loop.
    location->rewardsWin = {CurrencyVo{ECurrencyType::Soft, 5}, CurrencyVo{static_cast<ECurrencyType>(7), 50},
                            CurrencyVo{ECurrencyType::Hard, 2}};
    // The unknown kind comes first, so the golden chest behind it shows that the skipped entry
    // neither takes a slot nor ends the list. The squads below are ordered the same way, with the
    // valid Mage last.
    location->rewardChests = {ChestsTypeItem{"Data_Chest_Infos_Paper"}, ChestsTypeItem{kGolden}};
    location->rewardsSquadWin = {SquadsTypeItem{"Dragon"}, SquadsTypeItem{"Heal"}, SquadsTypeItem{"Mage"}};
    {
        StandAt(0, 1, true);
        LogCapture log;
        inGame->CompleteLevel(Brimrock::Level::LevelCompleteData(1, true));
        const LevelRewards& r = inGame->LastRewards();
        // Stops the test here on a wrong count. The squads are guarded the same way below, since
        // their first element is read by index.
        ASSERT_EQ(r.currencies.size(), 2u);
        EXPECT_EQ(player->CurrencySoft()->Value(), 5);
        EXPECT_EQ(player->CurrencyHard()->Value(), 2);
        EXPECT_EQ(Ids(r.chests), (std::vector<std::string>{kGolden})) << "the unknown kind takes no slot";
        ASSERT_EQ(r.squads.size(), 1u);
        EXPECT_EQ(r.squads[0].squadType, "Mage");
        const std::string where = "[InGameStateController] Location 'C0L1' (chapter 0, level 1): ";
        EXPECT_TRUE(Logged(log, LogType::Error, where + "the currency reward of type 7 is neither soft nor hard: skipped"));
        EXPECT_TRUE(Logged(log, LogType::Error, where + "the reward chest 'Data_Chest_Infos_Paper' is no chest kind: skipped"));
        EXPECT_TRUE(Logged(log, LogType::Error, where + "the reward squad 'Dragon' is no squad card: skipped"));
        EXPECT_TRUE(Logged(log, LogType::Error, where + "the reward squad 'Heal' is no squad card: skipped"))
            << "a spell is no squad reward";
        // The step from level 1 to 2 happens although four of the reward entries were refused.
        EXPECT_EQ(player->CurrentLevel(), 2);
    }
    {
        // A place the content lacks (set behind the load's check): nothing granted, the
        // progress step and the save still run.
        container->Resolve<IGameDataController>()->Reset();
        // Only the level is set, as the reset has already returned the chapter to 0. That chapter
        // holds locations 0 to 2, so 7 finds none.
        player->SetCurrentLevel(7);
        const std::size_t cardsBefore = cards->GetCardsVo().size();
        LogCapture log;
        inGame->CompleteLevel(Brimrock::Level::LevelCompleteData(7, true));
        EXPECT_TRUE(Logged(log, LogType::Error, "[InGameStateController] The finished level's chapter 0, level 7 names no "
                                                "location of the content: no reward is granted"));
        // The block above left currencies and chests in LastRewards(), so empty lists show that
        // they are replaced even when nothing is granted.
        EXPECT_TRUE(inGame->LastRewards().currencies.empty());
        EXPECT_TRUE(inGame->LastRewards().chests.empty());
        EXPECT_EQ(player->CurrencySoft()->Value(), 0);
        EXPECT_EQ(cards->GetCardsVo().size(), cardsBefore);
        EXPECT_TRUE(chests->GetChestsVo()->empty());
        EXPECT_TRUE(Logged(log, LogType::Log, "Chapter complete 0")) << "level 8 is past the chapter's end";
        EXPECT_EQ(player->CurrentChapter(), 1);
        EXPECT_EQ(player->CurrentLevel(), 0);
        EXPECT_EQ(Stored()->PlayerVo->CurrentChapter, 1) << "saved";
    }
}

// Plays two rooms by raising the room events by hand instead of fighting. FinishRoom stores the
// number of the next room, and ArcEntered then moves the controller there: room 0 saves 1, room 1
// saves 2.
TEST_F(InGameStateTest, EachRoomOfARealLevelIsReportedAndEachClearedRoomIsSaved)
{
    Boot();
    auto events = Hub().EventsService();
    auto levels = Hub().LevelService();
    // Both levels go through the same steps; they differ only in the analytics, with level 1
    // reported and level 0 silent.
    for (int level : {1, 0}) {
        const std::string at = "level " + std::to_string(level);
        player->SetCurrentLevel(level);
        levels->SetCurrentLevel(level);
        // Cleared before the battle is entered, because the start of the level and of its first
        // room are reported on the way in and belong to the expected list.
        analytics.clear();
        EnterBattle();
        // Fetched anew in each pass: LeaveBattle() destroys the level this pointer belongs to.
        Brimrock::Level::LevelController* controller = levels->ActiveLevelController();
        ASSERT_TRUE(controller) << at;
        ASSERT_EQ(controller->CurrentRoomIndex(), 0) << at;
        events->LevelEvents().FinishRoom(controller);
        EXPECT_EQ(player->CurrentRoom(), 1) << at;
        EXPECT_EQ(Stored()->PlayerVo->CurrentRoom, 1) << at << ": saved";
        events->LevelEvents().ArcEntered();
        ASSERT_EQ(controller->CurrentRoomIndex(), 1) << at;
        events->LevelEvents().FinishRoom(controller);
        EXPECT_EQ(Stored()->PlayerVo->CurrentRoom, 2) << at;
        if (level == 1)
            EXPECT_EQ(analytics, (std::vector<std::string>{"LevelStart 1 Complete 0", "SubLevelStart 1 Complete 0",
                                                           "SubLevelFinish 1 Complete 0", "SubLevelStart 1 Complete 1",
                                                           "SubLevelFinish 1 Complete 1"}));
        else
            EXPECT_TRUE(analytics.empty()) << "the first location of the first chapter is the tutorial's";
        LeaveBattle();
    }
}

// Counts the requests for the card popup while the squad's two switches are varied. The requests
// come from entering rooms 0 and 1, with the tutorial not running.
TEST_F(InGameStateTest, AGrowingSquadIsOfferedHeroCardsPerRoomUnlessTheTutorialOrTheSpellChoiceTakesThem)
{
    Boot();
    auto group = Brimrock::Data::DataHub::Instance().HeroesGroup();
    ASSERT_TRUE(group);
    std::vector<Brimrock::Ui::CardPopupType> requests;
    Engine::AddTo(Hub().EventsService()->LevelEvents().OnShowCardsPopup()->Subscribe(
                      [&](Brimrock::Ui::CardPopupType type) { requests.push_back(type); }),
                  subscriptions);
    struct Case {
        bool progressive, inSpells;
        std::size_t offers; // hero offers over rooms 0 and 1
    };
    // With a fixed squad there are no offers. A growing one gets an offer in both rooms. If the
    // spell popup carries hero cards, only the first room still offers them, which leaves 1.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 2}, Case{true, true, 1}}) {
        group->progressiveGroupSize = c.progressive;
        group->showHeroCardInSpellsPopup = c.inSpells;
        requests.clear();
        EnterBattle();
        Hub().EventsService()->LevelEvents().ArcEntered();
        // On a failure the message prints the two switches as digits, so 10 means a growing squad
        // without hero cards in the spell popup.
        EXPECT_EQ(requests.size(), c.offers) << c.progressive << c.inSpells;
        EXPECT_EQ(container->Resolve<Brimrock::Ui::UiViewsIngameMainPresenter>()->IsShow(), !c.progressive)
            << "the HUD comes up with a first room that offers no hero choice";
        EXPECT_TRUE(std::all_of(requests.begin(), requests.end(),
                                [](auto t) { return t == Brimrock::Ui::CardPopupType::Heroes; }));
        LeaveBattle();
    }
    // A full mana bar asks for the spell choice.
    requests.clear();
    Hub().EventsService()->LevelEvents().ManaLimitReached();
    EXPECT_EQ(requests, (std::vector<Brimrock::Ui::CardPopupType>{Brimrock::Ui::CardPopupType::Spells}));
}

// Follows one hero choice from its opening to the pick, with a competing request in between. The
// squad starts empty, so its heroes at the end can only come from the card that was pressed.
TEST_F(InGameStateTest, TheHeroChoiceOfTheFirstRoomOffersTheDeckKeepsItsKindWhileShownAndItsPickJoinsTheSquad)
{
    Brimrock::Data::DataHub::Instance().HeroesGroup()->progressiveGroupSize = true;
    Boot();
    EnterBattle();
    auto choice = container->Resolve<Brimrock::Ui::UiViewsIngameCardSelectPresenter>();
    auto squad = Hub().HeroesGroupService();
    ASSERT_TRUE(choice->IsShow());
    EXPECT_EQ(squad->CardPopupType(), Brimrock::Ui::CardPopupType::Heroes);
    EXPECT_TRUE(squad->Heroes().empty()) << "a growing squad starts with no hero";
    auto* tiles = choice->View()->CollectionUIViewCardItem.Get();
    ASSERT_EQ(tiles->Count(), 3) << "the three squad cards of the deck";

    // Asks for the other kind while the popup is open. If the request got through, the kind would
    // change and the tiles would be filled again with spells.
    Hub().EventsService()->LevelEvents().ShowCardsPopup(Brimrock::Ui::CardPopupType::Spells);
    EXPECT_EQ(squad->CardPopupType(), Brimrock::Ui::CardPopupType::Heroes) << "a request while it shows is ignored";
    EXPECT_EQ(tiles->Count(), 3);

    std::vector<std::uint32_t> picked;
    Engine::AddTo(Hub().EventsService()->LevelEvents().OnCardPicked()->Subscribe(
                      [&](std::uint32_t id) { picked.push_back(id); }),
                  subscriptions);
    auto* button = tiles->GetItems().front()->cardButton.Get();
    button->Press();
    // Gives the popup half a second, at 60 frames a second, to report the pick and close. The
    // checks below rely on both having happened.
    for (int frame = 0; frame < 30; ++frame) Engine::Runtime::Step();
    // Has to stop the test when nothing was picked, since picked[0] is read below.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_FALSE(choice->IsShow());
    EXPECT_EQ(squad->SelectedCards(), (std::vector<std::uint32_t>{picked[0]}));
    EXPECT_FALSE(squad->Heroes().empty()) << "the picked card's heroes";
    EXPECT_TRUE(container->Resolve<Brimrock::Ui::UiViewsIngameMainPresenter>()->IsShow()) << "the HUD after the pick";
    LeaveBattle();
}

// Follows the time scale through a spell offer: 1 before it, 0.3 while it is open, 1 after a pause
// and after the pick. Then it checks when a full bar may open the offer at all.
TEST_F(InGameStateTest, AFullManaBarOpensTheSpellChoiceWhichSlowsTheBattleUntilItsPick)
{
    Boot();
    // The added Heal is the only spell owned, so its id is the one pick possible later. An id of 0
    // would mean that no card was made.
    const std::uint32_t heal = cards->AddNewCard("Heal", true);
    ASSERT_NE(heal, 0u);
    EnterBattle();
    auto choice = container->Resolve<Brimrock::Ui::UiViewsIngameCardSelectPresenter>();
    auto squad = Hub().HeroesGroupService();
    ASSERT_FALSE(choice->IsShow()) << "a squad of the whole deck gets no hero choice";
    std::vector<std::uint32_t> picked;
    Engine::AddTo(Hub().EventsService()->LevelEvents().OnCardPicked()->Subscribe(
                      [&](std::uint32_t id) { picked.push_back(id); }),
                  subscriptions);

    Hub().EventsService()->LevelEvents().ManaLimitReached();
    ASSERT_TRUE(choice->IsShow());
    EXPECT_EQ(squad->CardPopupType(), Brimrock::Ui::CardPopupType::Spells);
    auto* tiles = choice->View()->CollectionUIViewCardItem.Get();
    ASSERT_EQ(tiles->Count(), 1) << "the one spell owned";
    EXPECT_EQ(tiles->GetItems().front()->level->text, "Level 1");
    // Forty frames are about 0.67 s of real time, past the half second the slowing takes, so the
    // value has settled when it is read.
    for (int frame = 0; frame < 40; ++frame) Engine::Runtime::Step();
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 0.3f) << "slowed over half a second of real time";
    auto bus = container->Resolve<Engine::SignalBus>();
    // Pausing and resuming within the offer does not bring back the 0.3: the resume sets the full
    // speed, while the popup stays open.
    bus->Fire(SignalGamePause(true));
    bus->Fire(SignalGamePause(false));
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f) << "a pause during the offer resumes to the developer menu's speed";
    EXPECT_TRUE(choice->IsShow());

    tiles->GetItems().front()->cardButton->Press();
    for (int frame = 0; frame < 60; ++frame) Engine::Runtime::Step();
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{heal}));
    EXPECT_FALSE(choice->IsShow());
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f) << "back to the developer menu's speed";

    // The battle is over: the last crystals filling the bar open no offer over the result
    // window; the next level's bar opens one again.
    auto& events = Hub().EventsService()->LevelEvents();
    events.FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, true));
    events.ManaLimitReached();
    EXPECT_FALSE(choice->IsShow()) << "no offer after the level's end";
    // Announcing the same controller again as a started level is enough to let offers open,
    // because it is the start event that lifts the block set by the level's end.
    events.StartLevel(Hub().LevelService()->ActiveLevelController());
    events.ManaLimitReached();
    EXPECT_TRUE(choice->IsShow()) << "the next level's full bar";
    LeaveBattle();
}

TEST_F(InGameStateTest, TheGameplayTutorialsFirstRoomIsItsJoystickStepInPlaceOfTheHeroChoice)
{
    // Switched on before the boot, since loading decides between the menu and the battle by it.
    ASSERT_TRUE(SetTutorialEnabled(true));
    Brimrock::Data::DataHub::Instance().HeroesGroup()->progressiveGroupSize = true;
    Boot();
    std::vector<Brimrock::Ui::CardPopupType> requests;
    Engine::AddTo(Hub().EventsService()->LevelEvents().OnShowCardsPopup()->Subscribe(
                      [&](Brimrock::Ui::CardPopupType type) { requests.push_back(type); }),
                  subscriptions);
    EXPECT_EQ(states->State(), EGameState::InGame) << "loading goes straight into the tutorial's battle";
    // The same two frames as in EnterBattle(), without the state change that loading has already
    // made. The room starts only now, so the subscription above is in time to see any request.
    Engine::Runtime::Step();
    Engine::Runtime::Step();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(container->Resolve<Brimrock::Ui::UiViewsIngameMainPresenter>()->IsShow()) << "the step's HUD";
    EXPECT_EQ(player->CurrentTutorialStep(), 1) << "the first room completed step 0";
    EXPECT_TRUE(analytics.empty());
}

// The content's setting asks for the whole deck, but the tutorial overrides it for its battle. The
// test shows the squad growing from none to one by a pick, then the normal rule returning
// afterwards.
TEST_F(InGameStateTest, WithTheWholeDeckInTheContentTheTutorialsBattleStillGrowsItsSquadByPicksAlone)
{
    ASSERT_TRUE(SetTutorialEnabled(true));
    // Guards the premise: if the content itself had a growing squad, the empty squad below would
    // prove nothing about the tutorial.
    ASSERT_FALSE(Brimrock::Data::DataHub::Instance().HeroesGroup()->progressiveGroupSize) << "the content's";
    Boot();
    std::vector<Brimrock::Ui::CardPopupType> requests;
    Engine::AddTo(Hub().EventsService()->LevelEvents().OnShowCardsPopup()->Subscribe(
                      [&](Brimrock::Ui::CardPopupType type) { requests.push_back(type); }),
                  subscriptions);
    ASSERT_EQ(states->State(), EGameState::InGame);
    Engine::Runtime::Step();
    Engine::Runtime::Step();
    EXPECT_EQ(player->CurrentTutorialStep(), 1) << "the first room completed step 0";
    auto squad = Hub().HeroesGroupService();
    EXPECT_TRUE(squad->Heroes().empty()) << "nobody before the tutorial's first pick";

    ASSERT_FALSE(squad->Deck().empty());
    // Raises the pick directly, because no popup is open that could be pressed.
    Hub().EventsService()->LevelEvents().CardPicked(squad->Deck().front());
    EXPECT_EQ(squad->Heroes().size(), 1u) << "the picked card's hero joins";
    Hub().EventsService()->LevelEvents().ArcEntered();
    Engine::Runtime::Step();
    EXPECT_TRUE(requests.empty()) << "no hero offer in the later rooms either";

    // Once the tutorial is over, a battle spawns the whole deck again.
    LeaveBattle();
    // Marks the tutorial as over and moves on to level 1, so that the next battle is an ordinary
    // one. Player and level service are set to the same level, as a level start expects.
    player->SetCurrentTutorialStep(UiViewTutorialPresenter::SkippedStep);
    player->SetCurrentLevel(1);
    Hub().LevelService()->SetCurrentLevel(1);
    EnterBattle();
    EXPECT_EQ(squad->Heroes().size(), squad->Deck().size());
    LeaveBattle();
}

TEST_F(InGameStateTest, LeavingTheBattleTearsItDown)
{
    Boot();
    auto levels = Hub().LevelService();
    EnterBattle();
    Brimrock::Level::LevelController* controller = levels->ActiveLevelController();
    ASSERT_TRUE(controller);
    // A raw pointer can't tell whether its object still exists. The handle has to be taken while
    // the level lives, and is asked again after the frame has ended.
    const Engine::Handle<Brimrock::Level::LevelController> level(controller);
    EXPECT_FALSE(Hub().HeroesGroupService()->Heroes().empty());

    // Changes the state without the step that LeaveBattle() adds, to separate what is cleared at
    // once, heroes and enemies, from the level object, which lasts until the end of the frame.
    states->SetState(EGameState::InMenu);
    EXPECT_TRUE(Hub().HeroesGroupService()->Heroes().empty());
    EXPECT_TRUE(Hub().EnemyService()->Enemies().empty());
    Engine::Runtime::Step();
    EXPECT_FALSE(level.IsAlive()) << "the level object is gone at the end of the frame";
    EXPECT_EQ(levels->ActiveLevelController(), nullptr);
    for (const auto& presenter : container->Resolve<UiSchemeInGame>()->GetPresenters())
        EXPECT_FALSE(presenter->IsShow());
}

// Leaves a battle from its second room, first in a reported level and then in the silent one. The
// exit must be reported and carried out once even though the button is pressed twice.
TEST_F(InGameStateTest, HomeFromThePausePopupReportsTheAbandonedRoomOnceAndLeavesForTheMenu)
{
    Boot();
    auto levels = Hub().LevelService();
    auto bus = container->Resolve<Engine::SignalBus>();
    auto pause = container->Resolve<Brimrock::Ui::UiViewInGamePausePresenter>();
    int menus = 0;
    // Adds 1 for each entry into the menu and 0 for other states, so a second exit would show up
    // as a 2.
    Engine::AddTo(states->OnEnterState()->Subscribe([&](EGameState s) { menus += s == EGameState::InMenu; }), subscriptions);
    for (int level : {1, 0}) {
        const std::string at = "level " + std::to_string(level);
        player->SetCurrentLevel(level);
        levels->SetCurrentLevel(level);
        EnterBattle();
        // Moves to room 1, so the expected lines can tell the room apart: the abandoned room is
        // reported with 1, the level's end with 0.
        Hub().EventsService()->LevelEvents().ArcEntered();
        analytics.clear();
        menus = 0;

        bus->Fire(SignalGamePause(true));
        ASSERT_TRUE(pause->IsShow()) << at;
        EXPECT_EQ(Engine::Time::TimeScale(), 0.0f) << at;
        pause->View()->ButtonHome->Press();
        // The second press comes in the same frame, while the exit is still waiting, and must
        // neither report nor leave again.
        pause->View()->ButtonHome->Press();
        // The resume can't wait for the menu: the delay before leaving runs on game time, which
        // would stand still at a scale of 0.
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << at << ": the game runs again at once";
        EXPECT_EQ(states->State(), EGameState::InGame) << at << ": for 0.2 s of game time";
        // Thirty frames are half a second, well past the delay of 0.2 s.
        for (int i = 0; i < 30; ++i) Engine::Runtime::Step();

        if (level == 1)
            EXPECT_EQ(analytics, (std::vector<std::string>{"SubLevelFinish 1 Exit 1", "LevelFinish 1 Exit 0"})) << at;
        else
            EXPECT_TRUE(analytics.empty()) << at << ": the tutorial's level";
        EXPECT_EQ(states->State(), EGameState::InMenu) << at;
        EXPECT_EQ(menus, 1) << at << ": the second tap did nothing";
        EXPECT_FALSE(pause->IsShow()) << at;
        EXPECT_EQ(levels->ActiveLevelController(), nullptr) << at;
    }
}
