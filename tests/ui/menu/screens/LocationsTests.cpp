// The location map: the battle button's cases, the markers of the current chapter and the
// chest slots through their states.
#include "tests/ui/menu/screens/MenuFixture.h"

#include "engine/ui/ScrollRect.h"
#include "game/services/data/LevelRecords.h"
#include "ui/core/ExtensionsUi.h"
#include "ui/widgets/hud/CardsCountNotification.h"

#include <gtest/gtest.h>

using namespace MenuTest;

namespace {

// Checks the location map against the state behind it: the deck, the chest list, the player's
// chapter and level, and the clock. Most tests put the services in a given state, start and show
// the map, then click or run frames and read the result back as short strings for markers and
// slots. Battle starts are seen through the notes the base fixture makes of entered game states.
// Timed behaviour has two clocks: Run moves the frames, while chest times move when a test changes
// the fake time. Tests that need a chapter of a certain size reshape the shared content record and
// put it back in TearDown.
class LocationsTest : public MenuTestBase {};

// --- battle button ---

struct BattleCase {
    const char* name;
    int deck;        // cards in the deck (the content asks for at least minDeck)
    // The row has four slots, so 3 leaves one free and 4 fills it.
    int chestsHeld;  // slots filled before the press
    int presses;     // taps in one burst
    const char* answer; // confirm popup: "", "ok" or "cancel"
    // Expected after the show, before the first press.
    bool interactable;
    bool noticeShown;
    int questions;
    // How often the InGame state is expected to be entered, whatever the number of presses.
    int starts;
};

class BattleButtonTest : public LocationsTest, public ::testing::WithParamInterface<BattleCase> {};

// Sends one press, answers the question if one came, sends the rest of the burst, then looks at
// three spans of time: half the hide delay, when nothing may have started, a point past the delay,
// when the expected starts are there, and a second later, when no further one may follow.
TEST_P(BattleButtonTest, APressStartsOneBattleAfterTheHideDelayOrSaysWhyNot)
{
    const BattleCase& c = GetParam();
    // Set here so that the cases do not hang on the content's tuning: a deck of 2 is one short, a
    // deck of 3 is just enough.
    Data::DataHub::Instance().HeroesGroup()->minHeroesCardsInDeck = 3;
    SetDeck(c.deck);
    for (int i = 0; i < c.chestsHeld; ++i) chests->AddChest("Data_Chest_Infos_Wooden");
    StartMap();
    map->Show();

    Engine::Button* battle = MapView().ButtonBattle.Get();
    EXPECT_EQ(battle->interactable, c.interactable);
    // The click is delivered even when the button is not interactable, and this is how a press on
    // a short deck can bring up the notice.
    Click(battle);
    // The fake popup has noted the question by the time Click returns, so it can be answered here,
    // before the other taps of the burst.
    if (!popups->questions.empty()) {
        EXPECT_EQ(popups->questions[0].caption, "Info");
        EXPECT_EQ(popups->questions[0].description,
                  "All chest slots are full. A chest won in this battle will find no slot. Play anyway?");
        if (std::string(c.answer) == "ok") popups->questions[0].ok();
        if (std::string(c.answer) == "cancel" && popups->questions[0].cancel) popups->questions[0].cancel();
    }
    // The rest of the burst, while the start waits for the hide delay.
    for (int i = 1; i < c.presses; ++i) Click(battle);
    EXPECT_EQ(static_cast<int>(popups->questions.size()), c.questions);
    EXPECT_EQ(MapView().CardsCountNotification->IsShowing(), c.noticeShown);
    Run(uiSettings->delayHideSeconds * 0.5);
    EXPECT_EQ(Take(), "") << "nothing before the hide delay";
    // Together with the half delay above this makes one and a half delays, safely past the moment
    // of the start.
    Run(uiSettings->delayHideSeconds);
    std::string expected;
    for (int i = 0; i < c.starts; ++i) expected += (expected.empty() ? "" : ", ") + std::string("state InGame");
    EXPECT_EQ(Take(), expected);
    Run(1.0);
    EXPECT_EQ(Take(), "") << "no late second start";
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits. In TapsWhileTheStartWaits the first tap asks and gets "ok", and the two after it
// must bring neither a second question nor a second start.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleButtonTest,
    ::testing::Values(BattleCase{"DeckOneCardShort", 2, 0, 1, "", false, true, 0, 0},
                      BattleCase{"FreeSlot", 3, 3, 1, "", true, false, 0, 1},
                      BattleCase{"AllSlotsFullOk", 3, 4, 1, "ok", true, false, 1, 1},
                      BattleCase{"AllSlotsFullCancel", 3, 4, 1, "cancel", true, false, 1, 0},
                      BattleCase{"DoubleTap", 3, 0, 2, "", true, false, 0, 1},
                      BattleCase{"TapsWhileTheStartWaits", 3, 4, 3, "ok", true, false, 1, 1}),
    [](const ::testing::TestParamInfo<BattleCase>& info) { return std::string(info.param.name); });

// Only the deck's cards a battle can field count toward its minimum: an owned card of a
// kind no squad has (a save from other content) and an id no owned card has spawn no hero.
TEST_F(LocationsTest, DeckCardsThatNoSquadFieldsDoNotCountTowardTheMinimum)
{
    struct Case {
        const char* name;
        std::vector<std::string> kinds; // the owned cards' kinds, all in the deck
        bool dangling;                  // one more deck id that no owned card has
        // Set as the minimum deck size before the map is shown for this case.
        int minimum;
        bool interactable;
    };
    const Case cases[] = {
        {"OnlyUnknownKinds", {"Nope", "Nope", "Nope"}, false, 1, false},
        {"OneSquadTwoUnknown", {"Ranger", "Nope", "Nope"}, false, 3, false},
        {"OneSquadEnoughForOne", {"Ranger", "Nope"}, true, 1, true},
        {"ADanglingId", {"Ranger", "Ranger"}, true, 3, false},
        {"ThreeSquads", {"Ranger", "Ranger", "Ranger"}, false, 3, true},
    };
    StartMap();
    // The map is started once; each show judges the button anew from the deck and minimum set just
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data::DataHub::Instance().HeroesGroup()->minHeroesCardsInDeck = c.minimum;
        std::vector<Data::CardVo> owned;
        auto deck = std::make_shared<Character::IHeroesGroupService::CardIds>();
        for (const std::string& kind : c.kinds) {
            Data::CardVo card;
            // Ids count up from 1, so three cards of the kind "Ranger" are still three different
            // cards in the deck.
            card.Id = static_cast<std::uint32_t>(owned.size() + 1);
            card.CardId = kind;
            owned.push_back(card);
            deck->push_back(card.Id);
        }
        // Owned ids here go no higher than 3, so 99 matches no card. In ADanglingId the deck then
        // has three ids, but only the two Rangers count, one short of the minimum.
        if (c.dangling) deck->push_back(99);
        Services::ServicesHub::Instance().HeroesGroupService()->SetCardsData(owned, deck);
        map->Show();
        Engine::Button* battle = MapView().ButtonBattle.Get();
        EXPECT_EQ(battle->interactable, c.interactable);
        // Cases with a working button stop here without a press, so no battle start runs on into
        // the next case.
        if (c.interactable) continue;
        Click(battle);
        EXPECT_TRUE(MapView().CardsCountNotification->IsShowing()) << "the deck notice says why";
        Run(uiSettings->delayHideSeconds * 2 + 1.0);
        EXPECT_EQ(Take(), "") << "no battle starts";
    }
}

TEST_F(LocationsTest, TheBattleStartFadesTheMapOutAndTheNextShowBringsItBackOpaque)
{
    StartMap();
    map->Show();
    Click(MapView().ButtonBattle.Get());
    // The first wait reaches the state change; the second gives the fade time to end, after which
    // the map counts as hidden.
    Run(uiSettings->delayHideSeconds + 0.1);
    EXPECT_EQ(Take(), "state InGame");
    Run(uiSettings->delayHideSeconds + 0.1);
    EXPECT_FALSE(map->IsShow());
    map->Show();
    EXPECT_FLOAT_EQ(MapView().CanvasGroup->Alpha(), 1.0f);
}

// --- markers ---

// Each marker's look: P progress, C complete, L lock, - hidden.
std::string Markers(Ui::UiViewLocation& location)
{
    std::string out;
    for (const auto& handle : location.ButtonsLocationMarker) {
        Ui::UiViewMarkerMissionItem* marker = handle.Get();
        // The hidden state is tested first; after that the first visible image decides, in the
        // order progress, complete, lock. A '?' stands for a marker that is shown without any of
        // the three, so it makes a comparison fail visibly.
        if (!marker->IsShow()) out += '-';
        else if (Shown(marker->ImageProgress)) out += 'P';
        else if (Shown(marker->ImageComplete)) out += 'C';
        else if (Shown(marker->ImageLock)) out += 'L';
        else out += '?';
    }
    return out;
}

class MarkersTest : public LocationsTest {
protected:
    // The first chapter with `locations` locations (copies of its first) and a map with
    // `markers` markers (copies of its first).
    void Shape(int locations, int markers)
    {
        // A reference into the shared content, so the change reaches the presenter. It is made
        // before StartMap, and the sequence must not be empty, as its first entry is what gets
        // repeated.
        auto& sequence = Data::DataHub::Instance().Chapter()->adventureLocations[0]->locationsSequence;
        keptSequence = sequence;
        sequence.resize(static_cast<std::size_t>(locations), sequence.front());
        StartMap();
        Ui::UiViewLocation& location = *MapView().Locations[0];
        auto& list = location.ButtonsLocationMarker;
        while (static_cast<int>(list.size()) > markers) list.pop_back();
        while (static_cast<int>(list.size()) < markers)
            list.emplace_back(Instantiate(list.front().Get(), list.front()->GetTransform()->Parent(), false));
    }
    void TearDown() override
    {
        // An empty copy means Shape was not called and there is nothing to restore. The restore
        // comes before the base TearDown, which resets the game's singletons.
        if (!keptSequence.empty()) Data::DataHub::Instance().Chapter()->adventureLocations[0]->locationsSequence = keptSequence;
        LocationsTest::TearDown();
    }
    std::vector<Data::LocationPtr> keptSequence;
};

TEST_F(MarkersTest, TheNextLocationShowsProgressLaterOnesLockAndMarkersBeyondTheChapterHide)
{
    Shape(5, 8);
    map->Show();
    EXPECT_EQ(Markers(*MapView().Locations[0]), "PLLLL---");
    // Levels count from 0: with level 2 the markers 0 and 1 are complete, 2 is in progress, 3 and
    // 4 are locked, and the last three lie beyond the five locations.
    player->SetCurrentLevel(2);
    map->Show();
    EXPECT_EQ(Markers(*MapView().Locations[0]), "CCPLL---");
}

TEST_F(MarkersTest, LettingGoOfADragScrollsBackToTheCurrentMarkerOverHalfASecond)
{
    Shape(3, 3);
    player->SetCurrentLevel(2);
    map->Show();
    // Lets the map come to rest on the current marker first, so that the position read next is the
    // one to return to.
    Run(0.6);
    Engine::ScrollRect* scroll = MapView().ScrollRect.Get();
    const float home = scroll->VerticalNormalizedPosition();
    // Goes to the end farther from home, at least half the range away, so the way back is long
    // enough to measure: from 0.8 to 0, from 0.2 to 1.
    scroll->SetVerticalNormalizedPosition(home > 0.5f ? 0.0f : 1.0f);
    PointerEventData data;
    ExecuteEvents::Execute(scroll->GetGameObject(), data, ExecuteEvents::endDragHandler);
    // Half of the half second, so the scroll is still under way; the 0.3 below brings the total to
    // 0.55, just past its end.
    Run(0.25);
    const float halfway = scroll->VerticalNormalizedPosition();
    EXPECT_GT(std::abs(halfway - home), 0.01f) << "still on its way";
    Run(0.3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), home, 1e-3f);
}

TEST_F(MarkersTest, AMapWithoutTheCurrentMarkerLogsOnceAndShowsWhatItHas)
{
    Shape(5, 3);
    // Level 4 is the last of the five locations, but the markers end at index 2. All three lie
    // before the current level and show as complete.
    player->SetCurrentLevel(4);
    LogCapture logs;
    map->Show();
    map->Show();
    EXPECT_EQ(Markers(*MapView().Locations[0]), "CCC");
    EXPECT_EQ(logs.Count(LogType::Error), 1u);
    EXPECT_TRUE(logs.Contains(LogType::Error, "has no marker for level 4"));
}

TEST_F(MarkersTest, ASavedChapterPastTheLastShowsTheLastChapterWithoutTheBattleButton)
{
    Shape(3, 3);
    player->SetCurrentChapter(3);
    player->SetCurrentLevel(1);
    LogCapture logs;
    map->Show();
    EXPECT_TRUE(MapView().Locations[0]->IsShow());
    EXPECT_EQ(Markers(*MapView().Locations[0]), "CPL");
    EXPECT_FALSE(Shown(MapView().ButtonBattle));
    EXPECT_TRUE(logs.Contains(LogType::Error, "UiViewsMainMenuLocationsPresenter error completed all chapters"));
}

TEST_F(LocationsTest, TheMoneyFollowsTheSoftCurrencyAlsoWhileTheMapIsHidden)
{
    player->SetCurrencySoft(5);
    StartMap();
    EXPECT_EQ(TextOf(MapView().TextMoney), "5");
    player->SetCurrencySoft(42);
    // The map has not been shown at all in this test, so the label follows the currency from the
    // start of the presenter and not from a show.
    EXPECT_FALSE(map->IsShow());
    EXPECT_EQ(TextOf(MapView().TextMoney), "42");
}

// --- chest slots ---

TEST_F(LocationsTest, AChestGoesFromItsArrivalThroughItsTimerToBeingCollected)
{
    StartMap();
    map->Show();
    EXPECT_EQ(Row(), "empty, empty, empty, empty");
    EXPECT_FALSE(Slots()[0]->ButtonOpen->interactable);

    // Won while the menu was away: presented on the next show.
    map->Hide();
    chests->AddChest("Data_Chest_Infos_Wooden");
    map->Show();
    const std::string full = Time(900);
    EXPECT_EQ(Row(), "pre-lock, empty, empty, empty");
    EXPECT_TRUE(Slots()[0]->ButtonOpen->interactable);
    // The arrival look is still there after 1.2 seconds and gone after 1.4, which puts its end
    // between the two.
    Run(1.2);
    EXPECT_EQ(SlotLook(Slots()[0]), "pre-lock");
    Run(0.2);
    EXPECT_EQ(SlotLook(Slots()[0]), "lock" + full);

    // Unlocked: the row is rebuilt with the remaining time, refreshed each interval.
    chests->Unlock(Slots()[0]->Guid);
    // No frame has run since Unlock, so the row is rebuilt at once. Slots are asked for again
    // after each step, because a rebuild can leave an earlier pointer stale.
    EXPECT_EQ(SlotLook(Slots()[0]), "progress" + full);
    time->now = time->now.AddSeconds(120);
    Run(uiSettings->uiUpdateIntervalSeconds + 0.05);
    EXPECT_EQ(SlotLook(Slots()[0]), "progress" + Time(780));

    // Its time runs out: the collect view within one refresh.
    time->now = time->now.AddSeconds(781);
    Run(uiSettings->uiUpdateIntervalSeconds + 0.05);
    EXPECT_EQ(SlotLook(Slots()[0]), "collect");

    TakeAnalytics();
    Click(Slots()[0]->ButtonOpen.Get());
    EXPECT_EQ(Row(), "empty, empty, empty, empty");
    EXPECT_TRUE(reward->IsShow());
    EXPECT_TRUE(chests->GetChestsVo()->empty());
    const std::string claim = TakeAnalytics();
    // rfind from position 0 is a test for the beginning of the string. The cards and the amount
    // that were drawn are left out of the comparison. The chest type is in lower case in this
    // event, unlike in the timer's event.
    EXPECT_EQ(claim.rfind("chest_reward_claim chest_type=data_chest_infos_wooden reward={\"Cards\":{", 0), 0u) << claim;
    EXPECT_NE(claim.find("\"CurrencyRewards\":[{\"currency_type\":\"Soft\",\"Amount\":"), std::string::npos) << claim;
}

TEST_F(LocationsTest, CollectingTheFirstOfThreeChestsMovesTheOthersForward)
{
    chests->AddChest("Data_Chest_Infos_Wooden");
    chests->AddChest("Data_Chest_Infos_Silver");
    chests->AddChest("Data_Chest_Infos_Golden");
    const Engine::Guid silver = (*chests->GetChestsVo())[1].Guid;
    const Engine::Guid golden = (*chests->GetChestsVo())[2].Guid;
    chests->Unlock((*chests->GetChestsVo())[0].Guid);
    // Far beyond any opening time in the row, yet only the first chest becomes ready: the other
    // two were never unlocked, so time does not count for them.
    time->now = time->now.AddSeconds(100000);
    StartMap();
    map->Show();
    // Chests that were there before the map started show as locked straight away, without the
    // arrival look.
    EXPECT_EQ(Row(), "collect, lock" + Time(chests->GetChestInfo("Data_Chest_Infos_Silver")->openTimeSeconds) + ", lock" +
                         Time(chests->GetChestInfo("Data_Chest_Infos_Golden")->openTimeSeconds) + ", empty");
    Click(Slots()[0]->ButtonOpen.Get());
    // An ASSERT, since the lines below index the slots: the row keeps its four slots, and the
    // freed one is at the end.
    ASSERT_EQ(Slots().size(), 4u);
    EXPECT_EQ(Slots()[0]->Guid, silver);
    EXPECT_EQ(Slots()[1]->Guid, golden);
    EXPECT_TRUE(Slots()[2]->Guid.IsEmpty());
    EXPECT_FALSE(Slots()[2]->ButtonOpen->interactable);
    EXPECT_EQ(SlotLook(Slots()[3]), "empty");
}

TEST_F(LocationsTest, AChestOfAKindTheContentDropsIsLeftOutOfTheRow)
{
    chests->AddChest("Data_Chest_Infos_Wooden");
    Flow::ChestVo stray;
    stray.Id = "Data_Chest_Infos_Dropped";
    stray.Guid = Engine::Guid::NewGuid();
    // Put straight into the list, as the content has no such kind, and at the front, so that a
    // slot wrongly given to it would push the wooden chest out of first place.
    chests->GetChestsVo()->insert(chests->GetChestsVo()->begin(), stray);
    StartMap();
    map->Show();
    EXPECT_EQ(Row(), "lock" + Time(900) + ", empty, empty, empty");
}

TEST_F(LocationsTest, ANewChestThatFindsNoSlotIsNotPresentedThenOrLater)
{
    for (int i = 0; i < 4; ++i) chests->AddChest("Data_Chest_Infos_Wooden");
    StartMap();
    map->Show();
    map->Hide();
    chests->AddChest("Data_Chest_Infos_Silver"); // past the last slot
    map->Show();
    const std::string wooden = "lock" + Time(900);
    EXPECT_EQ(Row(), wooden + ", " + wooden + ", " + wooden + ", " + wooden);
    // A slot frees: the silver chest moves in as a plain locked chest.
    chests->GetChestsVo()->erase(chests->GetChestsVo()->begin());
    map->Show();
    EXPECT_EQ(SlotLook(Slots()[3]), "lock" + Time(chests->GetChestInfo("Data_Chest_Infos_Silver")->openTimeSeconds));
}

TEST_F(LocationsTest, TappingALockedChestOpensItsInfoAndTheInfoUnlockTurnsTheSlotToProgress)
{
    chests->AddChest("Data_Chest_Infos_Wooden");
    StartMap();
    map->Show();
    Run(1.5);
    Click(Slots()[0]->ButtonOpen.Get());
    ASSERT_TRUE(info->IsShow());
    Click(info->View()->ButtonUnlock.Get());
    EXPECT_FALSE(info->IsShow());
    // The slot has changed without a new show or a frame in between, with the full time left
    // because the clock has not moved.
    EXPECT_EQ(SlotLook(Slots()[0]), "progress" + Time(900));
}

} // namespace
