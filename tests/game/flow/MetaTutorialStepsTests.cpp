// The menu's tutorial steps against the content's own menu screens, HUD, won window and
// tutorial view: the first chest, the hero upgrade, the next adventure and the new hero,
// each from the screen it waits for to the screen that ends it, on the test's fixed frames.
#include "composition/tutorial/MetaTutorialSteps.h"
#include "composition/tutorial/UiViewTutorial.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "devtools/game/UaService.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/services/data/CardRecords.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/ui/menu/screens/MenuFixture.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"
#include "ui/menu/UiViewCardItem.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace MenuTest;
using Flow::UiViewTutorialPresenter;

namespace {

// TearDown walks this list to take out the kinds that RegisterMetaTutorialSteps put into the
// presenter's static registry. A kind registered in SetUp but absent from this list would stay
// registered for the tests that run afterwards.
constexpr const char* MetaKinds[] = {"FirstChest", "CharacterUpgrade", "NextAdventure", "NewHero"};

// One dialog per page text: the bubble tells which dialog is up.
Data::TutorialStepInfo Step(std::string kind, const std::vector<std::string>& dialogPages, std::string analyticsId = {})
{
    Data::TutorialStepInfo info;
    info.internalId = std::move(kind);
    info.analyticsId = std::move(analyticsId);
    // Each text becomes a dialog of its own with a single page, never a further page of the same
    // dialog: {"a", "b"} gives two dialogs. An empty list gives a step without dialogs, which the
    // building test needs.
    for (const std::string& page : dialogPages) {
        Data::TutorialStepDialogInfo dialog;
        dialog.showBubble = true;
        dialog.pages = {page};
        info.dialogsInfo.push_back(dialog);
    }
    return info;
}

// SetUp prepares services and data but no screens. A test first arranges chests, slots or the
// deck, then calls Start, which builds the screens and the presenter and activates the step. From
// there it presses real controls with Click and lets time pass with Run or Frames, since the
// dialogs fade and type over time. The map, info and reward presenters are inherited; the other
// screens are fields here.
class MetaTutorialTest : public MenuTestBase {
protected:
    void SetUp() override
    {
        MenuTestBase::SetUp();
        // The content's sounds, as the loading state places them (the upgrade plays one).
        if (auto sounds = Resources::Load<GameObject>("Prefabs/Framework/SoundManager")) Instantiate(sounds);
        container->DeclareSignal<Flow::SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
        // The default card set, every card one upgrade away.
        Flow::GameDataVo record;
        cards->SetLoadedData(record, true);
        player->SetCurrencySoft(100000);
        // The loop runs over a copy of the card list, so adding shards may change the service's
        // own records without disturbing the iteration. The shards and the soft currency together
        // are what let the upgrade press in the popup succeed.
        for (const Data::CardVo& card : std::vector<Data::CardVo>(cards->GetCardsVo())) cards->AddCardShards(card.CardId, 50);
        for (Data::SquadCard& card : Data::DataHub::Instance().Squads()->squads) card.icon = Sprite::Create(card.id, {64, 64});
        container->Bind<Flow::ICardsDataService>().FromInstance(cards);
        settings = std::make_shared<Data::TutorialSettings>();
        // The kinds have to be registered before a presenter is constructed, because its
        // constructor already builds the steps from the settings and logs the bad ones.
        Flow::RegisterMetaTutorialSteps();
    }
    void TearDown() override
    {
        // The tutorial holds the screens and services, so it is disposed before the base takes
        // those down. It is null in a test that never calls Start.
        if (tutorial) tutorial->Dispose();
        tutorial.reset();
        for (const char* kind : MetaKinds) UiViewTutorialPresenter::UnregisterStepKind(kind);
        MenuTestBase::TearDown();
    }

    // The menu as the main scene binds it, and the tutorial over it with `meta` as its only
    // run; the saved step is the first meta step, which the boot check activates.
    void Start(std::vector<Data::TutorialStepInfo> meta)
    {
        // The views are bound before the container starts and their presenters resolved after it.
        // The tutorial's constructor takes those presenters, so it can only be made once they have
        // been resolved.
        Bind<Ui::UiViewsMainMenuLocations, Ui::UiViewsMainMenuLocationsPresenter>("Prefabs/Ui/UiViewsMainMenuLocations");
        Bind<Ui::UiViewsChestInfo, Ui::UiViewsChestInfoPresenter>("Prefabs/Ui/UiViewsChestInfo");
        Bind<Ui::UiViewsChestReward, Ui::UiViewsChestRewardPresenter>("Prefabs/Ui/UiViewsChestReward");
        Bind<Ui::UiViewsMainMenuCards, Ui::UiViewsMainMenuCardsPresenter>("Prefabs/Ui/UiViewsMainMenuCards");
        Bind<Ui::UiViewPopupCardInfo, Ui::UiViewPopupCardInfoPresenter>("Prefabs/Ui/UiViewPopupCardInfo");
        Bind<Ui::UiViewCardsUpgrade, Ui::UiViewCardsUpgradePresenter>("Prefabs/Ui/UiViewCardsUpgrade");
        Bind<Ui::UiViewsMainMenuButtonsBar, Ui::UiViewsMainMenuButtonsBarPresenter>("Prefabs/Ui/UiViewsMainMenuButtonsBar");
        Bind<Ui::UiViewsIngameMain, Ui::UiViewsIngameMainPresenter>("Prefabs/Ui/UiViewsIngameMain");
        Bind<Ui::UiViewsIngameResultWin, Ui::UiViewsIngameResultWinPresenter>("Prefabs/Ui/UiViewsIngameResultWin");
        auto view = Resources::Load<GameObject>("Prefabs/Ui/UiViewTutorial");
        ASSERT_TRUE(view);
        Pellik::DiContainerUiExtensions::BindView<Flow::UiViewTutorial>(*container,
                                                                       view->GetComponent<Flow::UiViewTutorial>(), canvas);
        container->Start();
        map = Resolve<Ui::UiViewsMainMenuLocationsPresenter>();
        info = Resolve<Ui::UiViewsChestInfoPresenter>();
        reward = Resolve<Ui::UiViewsChestRewardPresenter>();
        collection = Resolve<Ui::UiViewsMainMenuCardsPresenter>();
        cardInfo = Resolve<Ui::UiViewPopupCardInfoPresenter>();
        upgrade = Resolve<Ui::UiViewCardsUpgradePresenter>();
        bar = Resolve<Ui::UiViewsMainMenuButtonsBarPresenter>();
        hud = Resolve<Ui::UiViewsIngameMainPresenter>();
        won = Resolve<Ui::UiViewsIngameResultWinPresenter>();

        // Filled in before the presenter is made: the constructor reads the steps, so a run
        // assigned later would not be built.
        settings->MetaTutorialSteps = std::move(meta);
        // The scene's presenter; the run's card choice and pause popup play no part here.
        tutorial = std::make_shared<UiViewTutorialPresenter>(container->LocalSignalBus(), player, settings, states, hud,
                                                             nullptr, nullptr, won, cards, map, info, bar, collection,
                                                             reward, cardInfo);
        tutorial->Inject(*container);
        tutorial->Initialize();
        // With one step in the run, 0 is that step and 1 means it is done, which is what
        // Completed() compares with. CheckData then activates the saved step; setting the number
        // alone is not relied on to do so.
        player->SetCurrentTutorialStep(0);
        tutorial->CheckData();
        TakeAnalytics();
    }

    Flow::UiViewTutorial& TutorialView() { return *tutorial->View(); }
    // Throws when the run is empty or its first step is not a dialog step, so a wrong set-up fails
    // at this call and not in a later expectation.
    Flow::DialogTutorialStep& Current() { return dynamic_cast<Flow::DialogTutorialStep&>(*tutorial->Steps().at(0)); }
    // The page of the dialog up, or "none".
    std::string Dialog() { return tutorial->IsShow() ? TutorialView().bubbleText->text : std::string("none"); }
    bool HandShown() { return TutorialView().hand->GetGameObject()->ActiveSelf(); }
    bool Completed() { return player->CurrentTutorialStep() == 1; }

    // The fade-in, the typing of a short page and the controls' delay.
    static void Read() { Run(0.6); }
    // The fade-out.
    static void Fade() { Run(0.4); }
    void Tap()
    {
        // The event goes straight to the tutorial view without a raycast, so this tests only how
        // the view answers a tap. Whether a finger would reach a control is the business of
        // TakesTheTap.
        PointerEventData data;
        ExecuteEvents::Execute(TutorialView().GetGameObject(), data, ExecuteEvents::pointerUpHandler);
    }
    // A dialog whose hand is shown takes no tap: the page stays.
    void ExpectLocked()
    {
        // The wait after the tap is as long as a fade-out, so a dialog that had wrongly begun to
        // leave would no longer show the noted page.
        const std::string page = Dialog();
        Tap();
        Fade();
        EXPECT_EQ(Dialog(), page) << "a tap moved the dialog on";
    }
    // What a finger at the control's centre reaches: the control itself, not the dimmer
    // (or another screen) over it.
    static bool TakesTheTap(const Component* control)
    {
        // A missing control, or one whose transform is not a RectTransform, counts as not
        // reachable.
        auto* rect = control ? dynamic_cast<RectTransform*>(control->GetTransform()) : nullptr;
        if (!rect) return false;
        // The raycast needs a current event system, so one is created the first time none is
        // found.
        if (!EventSystem::current) GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        const auto corners = rect->GetWorldCorners();
        PointerEventData probe(EventSystem::current);
        // The centre is the mean of the four corners: (0,0), (0,40), (100,40) and (100,0) add up
        // to (200,80), and a quarter of that is (50,20). The null camera fits a canvas drawn as a
        // screen overlay.
        probe.position = RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f);
        std::vector<RaycastResult> hits;
        EventSystem::current->RaycastAll(probe, hits);
        // Nothing under the point is a failure too. Otherwise just the front hit matters, since a
        // control lying second is covered by whatever is first.
        if (hits.empty()) return false;
        // The graphic that is hit may be a child of the control, such as its icon or label, so the
        // walk goes up the parents until it meets the control or runs out of them.
        for (const Transform* t = hits.front().GetGameObject()->GetTransform(); t; t = t->Parent())
            if (t == control->GetTransform()) return true;
        return false;
    }
    // The highlight pulses in game time.
    static bool Pulsing(const Component* target)
    {
        if (!target) return false;
        const float before = target->GetTransform()->LocalScale().x;
        // The check itself advances the test by three frames and compares the horizontal scale
        // before and after. A target at rest keeps exactly the same value, so no tolerance is
        // needed.
        Frames(3);
        return target->GetTransform()->LocalScale().x != before;
    }
    static bool Pulsing(const GameObject* target) { return target && Pulsing(target->GetTransform()); }
    // The tutorial's own events so far: "step_name step_number", in order.
    std::string TutorialAnalytics()
    {
        std::string out;
        for (const auto& e : analytics) {
            if (e->EventName() != Flow::TutorialStep::StepCompletedEvent) continue;
            std::string line;
            // The values of one event are joined by spaces and the events by commas, which gives
            // text like "tutorial_meta_chest_open -1, tutorial_meta_chest_chose 32".
            for (const auto& [key, value] : e->Parameters()) line += (line.empty() ? "" : " ") + value;
            out += (out.empty() ? "" : ", ") + line;
        }
        // The whole list is emptied, including events of other names that were passed over, so
        // each call reports only what came after the call before it.
        analytics.clear();
        return out;
    }
    // Null for an empty deck. The pointer is good only until the deck is rebuilt, which an upgrade
    // does, so a test has to ask again after that.
    Ui::UiViewCardItem* FirstDeckTile()
    {
        const auto& deck = collection->View()->collectionCardItemDeck->GetItems();
        return deck.empty() ? nullptr : deck.front().Get();
    }
    // For the upgrade buttons the highlight sits on the button's first child and not on the
    // button, so the pulse and the sorting are checked there.
    static GameObject* MarkOf(const Handle<Button>& button) { return button->GetTransform()->GetChild(0)->GetGameObject(); }
    void ReadyChest()
    {
        chests->AddChest("Data_Chest_Infos_Wooden");
        // The chest just added is the last in the list, so back() is the one to unlock. The clock
        // then jumps 100000 seconds, nearly 28 hours, to put the end of the unlocking in the past.
        chests->Unlock(chests->GetChestsVo()->back().Guid);
        time->now = time->now.AddSeconds(100000);
    }

    // The presenter shares this object, and Start replaces only its meta steps. The gameplay list
    // keeps its default, so the meta step's number starts at 0.
    std::shared_ptr<Data::TutorialSettings> settings;
    std::shared_ptr<UiViewTutorialPresenter> tutorial;
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> collection;
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfo;
    std::shared_ptr<Ui::UiViewCardsUpgradePresenter> upgrade;
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> bar;
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> hud;
    std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> won;
};

// --- building ---

TEST_F(MetaTutorialTest, AStepShortOfDialogsOrScreensIsNamedAndCompletesAtOnce)
{
    struct Case {
        const char* kind;
        int dialogs;
        const char* error;
    };
    // Every kind gets one dialog fewer than it needs: CharacterUpgrade needs four and is given
    // three. The expected text opens with the step's index in the run, then its kind.
    const Case cases[] = {
        {"FirstChest", 0, "0 FirstChest: 1 dialogs needed, 0 given"},
        {"CharacterUpgrade", 3, "0 CharacterUpgrade: 4 dialogs needed, 3 given"},
        {"NextAdventure", 2, "0 NextAdventure: 3 dialogs needed, 2 given"},
        {"NewHero", 0, "0 NewHero: 1 dialogs needed, 0 given"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        settings->MetaTutorialSteps = {Step(c.kind, std::vector<std::string>(static_cast<std::size_t>(c.dialogs), "x"))};
        player->SetCurrentTutorialStep(0);
        // Start has not run in this test, so the bar, the collection and the card popup are null
        // as well. The expected text still has the shortage of dialogs directly after the kind.
        UiViewTutorialPresenter presenter(nullptr, player, settings, states, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          map, info, bar, collection, reward, cardInfo);
        EXPECT_TRUE(capture.Contains(LogType::Error, std::string(UiViewTutorialPresenter::BadStepInfoError) + c.error))
            << c.kind;
        // A step that could not be built is passed over when its turn comes, moving the saved
        // number from 0 to 1, so bad content does not hold the player up.
        presenter.CheckData();
        EXPECT_EQ(player->CurrentTutorialStep(), 1) << c.kind;
    }

    LogCapture capture;
    settings->MetaTutorialSteps = {Step("NewHero", {"x"})};
    // The screens are left to their default arguments here. The one dialog NewHero needs is given,
    // so the message goes on to list the missing screens by name.
    UiViewTutorialPresenter withoutMenu(nullptr, player, settings, states);
    EXPECT_TRUE(capture.Contains(LogType::Error, std::string(UiViewTutorialPresenter::BadStepInfoError) +
                                                     "0 NewHero: no location map, no chest info, no chest reward"));
}

// Uses the booted Main scene instead of the fixture above, to test that the scene's own wiring
// hands the presenter its screens.
class MetaTutorialScene : public FlowTest::FlowTestBase {};

TEST_F(MetaTutorialScene, TheMainSceneHandsEveryScreenToTheFourKindsAndTheFirstChestWaitsOnTheMap)
{
    auto settings = SetTutorialEnabled(true);
    ASSERT_TRUE(settings);
    // The settings belong to the content and are changed in place, so both lists are copied for
    // putting back later.
    const auto contentSteps = settings->MetaTutorialSteps;
    const auto contentGameplay = settings->GameplayTutorialSteps;
    // The menu's run alone.
    settings->GameplayTutorialSteps.clear();
    // The numbers of dialogs are exactly those the kinds ask for, 1, 4, 3 and 1, so an error
    // logged during the boot could only be about something else, such as a screen.
    settings->MetaTutorialSteps = {Step("FirstChest", {"a"}), Step("CharacterUpgrade", {"a", "b", "c", "d"}),
                                   Step("NextAdventure", {"a", "b", "c"}), Step("NewHero", {"a"})};
    // Capturing starts before the boot, because bad steps are reported while the presenter is
    // being constructed.
    LogCapture capture;
    auto container = BootMain();
    // The content is restored before the first assertion that can leave the test, so a failed boot
    // does not pass the changed lists on. The steps have been built by then and do not need them.
    settings->MetaTutorialSteps = contentSteps;
    settings->GameplayTutorialSteps = contentGameplay;
    ASSERT_TRUE(container);
    auto tutorial = container->Resolve<UiViewTutorialPresenter>();
    ASSERT_EQ(tutorial->Steps().size(), 4u);
    EXPECT_TRUE(dynamic_cast<Flow::FirstChestTutorialStep*>(tutorial->Steps()[0].get()));
    EXPECT_TRUE(dynamic_cast<Flow::CharacterUpgradeTutorialStep*>(tutorial->Steps()[1].get()));
    EXPECT_TRUE(dynamic_cast<Flow::NextAdventureTutorialStep*>(tutorial->Steps()[2].get()));
    EXPECT_TRUE(dynamic_cast<Flow::NewHeroTutorialStep*>(tutorial->Steps()[3].get()));
    EXPECT_FALSE(capture.Contains(LogType::Error, UiViewTutorialPresenter::BadStepInfoError)) << "no screen missing";
    EXPECT_TRUE(tutorial->IsMetaTutorialActive()) << "a fresh start with no gameplay run";
    EXPECT_TRUE(container->Resolve<Ui::UiViewsMainMenuLocationsPresenter>()->IsShow());
    EXPECT_TRUE(tutorial->IsShow()) << "the first chest's dialog over the map";
}

// --- first chest ---

TEST_F(MetaTutorialTest, FirstChestPointsAtTheFirstSlotAndEndsWhenTheRewardFollowsTheInfo)
{
    // The chest is added but not unlocked, so pressing its slot opens the info window first and
    // the reward only on a later press.
    chests->AddChest("Data_Chest_Infos_Wooden");
    Start({Step("FirstChest", {"open it"}, "tutorial_meta_chest")});
    auto& step = dynamic_cast<Flow::FirstChestTutorialStep&>(Current());
    won->Show();
    // Closing the won window is reported as soon as it happens, though the step has not yet put up
    // its dialog.
    Click(won->View()->ButtonClose.Get());
    EXPECT_EQ(TutorialAnalytics(), "tutorial_meta_chest_claim 30");
    EXPECT_EQ(Dialog(), "none") << "the dialog waits for the map";

    map->Show();
    Read();
    EXPECT_EQ(Dialog(), "open it");
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(Pulsing(Slots()[0]));
    EXPECT_TRUE(TakesTheTap(Slots()[0]->ButtonOpen.Get()));
    EXPECT_FALSE(TakesTheTap(MapView().ButtonBattle.Get())) << "the dimmer covers the rest";
    ExpectLocked();

    Click(Slots()[0]->ButtonOpen.Get());
    ASSERT_TRUE(info->IsShow());
    EXPECT_EQ(TutorialAnalytics(), "tutorial_meta_chest_open -1, tutorial_meta_chest_chose 32")
        << "the map opens the info before the step hears the press";
    EXPECT_TRUE(step.ChestInfoShown());
    Fade();
    EXPECT_EQ(Dialog(), "none");
    EXPECT_FALSE(Completed()) << "the dialog went with the info: the reward is still to come";

    Click(info->View()->ButtonUnlock.Get());
    // The unlock was started from the info window. Moving the clock past its end makes the same
    // slot button open the reward this time.
    time->now = time->now.AddSeconds(100000);
    Click(Slots()[0]->ButtonOpen.Get()); // ready now
    ASSERT_TRUE(reward->IsShow());
    EXPECT_TRUE(Completed()) << "at once, the dialog being gone already";
    EXPECT_FALSE(step.ChestInfoShown());
    EXPECT_EQ(TutorialAnalytics(), "tutorial_meta_chest 31");
    EXPECT_FALSE(Pulsing(Slots()[0]));
}

struct FirstChestCase {
    const char* name;
    bool slots; // else the row has none: the mana bar pulses, without the hand
};
// In both cases the reward comes up with no info window before it. The dialog is therefore still
// on screen at that moment, and completion has to wait for its fade, unlike in the test above.
class FirstChestWithoutInfo : public MetaTutorialTest, public ::testing::WithParamInterface<FirstChestCase> {};

TEST_P(FirstChestWithoutInfo, TheRewardFadesTheDialogAndCompletesTheStep)
{
    const FirstChestCase& c = GetParam();
    // Both arrangements are made before Start and before the map is shown, so the step finds them
    // in place when it chooses what to point at.
    if (c.slots)
        ReadyChest();
    else
        Data::DataHub::Instance().Chests()->chestSlotsCount = 0;
    Start({Step("FirstChest", {"open it"})});
    map->Show();
    Read();
    EXPECT_EQ(Dialog(), "open it");
    EXPECT_EQ(HandShown(), c.slots);
    EXPECT_EQ(Pulsing(hud->View()->ManaBar.Get()), !c.slots);
    // Holds in both cases: the dialog refuses the tap even when there is no slot and the hand is
    // hidden.
    ExpectLocked();

    if (c.slots) {
        Click(Slots()[0]->ButtonOpen.Get());
        // The step was given no analytics id, yet the name is the same as in the test above, so
        // this event's name does not come from the id. No "open" event precedes it because the
        // info window was skipped.
        EXPECT_EQ(TutorialAnalytics(), "tutorial_meta_chest_chose 32");
    } else {
        // There is no slot to press, so the reward is opened directly, with nothing in its two
        // lists.
        reward->Open(*chests->GetChestInfo("Data_Chest_Infos_Wooden"), {}, {});
    }
    ASSERT_TRUE(reward->IsShow());
    EXPECT_FALSE(info->IsShow());
    EXPECT_FALSE(Completed()) << "the dialog fades first";
    Fade();
    EXPECT_EQ(Dialog(), "none");
    EXPECT_TRUE(Completed());
    EXPECT_FALSE(HandShown());
}

// The last argument turns each case's name into the end of the test's name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(MetaTutorial, FirstChestWithoutInfo,
                         ::testing::Values(FirstChestCase{"NoSlot", false}, FirstChestCase{"ReadyChest", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- hero upgrade ---

TEST_F(MetaTutorialTest, CharacterUpgradeLeadsFromThePartyTabToTheUpgradeAndThenFreesTheButtons)
{
    // The four dialogs each wait for one press: the party tab, the first deck tile, the tile's
    // upgrade button and the popup's upgrade button. Each press is a real click on the screen's
    // own control, and its dialog must ignore taps until then.
    Start({Step("CharacterUpgrade", {"party", "card", "tile upgrade", "popup upgrade"})});
    auto& step = dynamic_cast<Flow::CharacterUpgradeTutorialStep&>(Current());
    EXPECT_FALSE(step.IsActive()) << "it waits for the map";
    bar->Show(); // the bar brings up the map
    Read();
    EXPECT_EQ(Dialog(), "party");
    EXPECT_TRUE(Pulsing(bar->View()->ButtonParty.Get()));
    EXPECT_TRUE(TakesTheTap(bar->View()->ButtonParty.Get()));
    EXPECT_FALSE(TakesTheTap(bar->View()->ButtonLocations.Get())) << "the dimmer covers the rest";
    ExpectLocked();
    map->Show();
    Read();
    // The index names the dialog still to come, so it is 1 while the first dialog is up. A restart
    // would also show "party", which is why the index is checked along with the page.
    EXPECT_EQ(step.NextDialogIndex(), 1) << "the map shown again does not restart it";
    EXPECT_EQ(Dialog(), "party");

    Click(bar->View()->ButtonParty.Get());
    ASSERT_TRUE(collection->IsShow());
    Fade();
    Read();
    EXPECT_EQ(Dialog(), "card");
    Ui::UiViewCardItem* tile = FirstDeckTile();
    ASSERT_TRUE(tile);
    EXPECT_TRUE(Pulsing(tile));
    EXPECT_TRUE(TakesTheTap(tile->cardButton.Get()));
    ExpectLocked();

    Click(tile->cardButton.Get());
    Read();
    EXPECT_EQ(Dialog(), "tile upgrade");
    // The tile's other two buttons are switched off, leaving its upgrade button as the only way
    // on.
    EXPECT_FALSE(tile->cardButton->Enabled());
    EXPECT_FALSE(tile->removeButton->Enabled());
    EXPECT_TRUE(Pulsing(MarkOf(tile->upgradeButton)));
    EXPECT_TRUE(TakesTheTap(tile->upgradeButton.Get()));
    ExpectLocked();

    Click(tile->upgradeButton.Get());
    ASSERT_TRUE(cardInfo->IsShow());
    Read();
    EXPECT_EQ(Dialog(), "popup upgrade");
    Ui::UiViewPopupCardInfo& popup = *cardInfo->View();
    for (Button* button : {popup.ButtonBackPanel.Get(), popup.ButtonClose.Get(), popup.ButtonRemoveFromDeck.Get()})
        EXPECT_FALSE(button->Enabled()) << button->GetGameObject()->Name();
    Click(popup.ButtonClose.Get());
    EXPECT_TRUE(cardInfo->IsShow()) << "the popup cannot be left before the upgrade";
    EXPECT_TRUE(Pulsing(MarkOf(popup.ButtonUpgrade)));
    EXPECT_TRUE(TakesTheTap(popup.ButtonUpgrade.Get()));
    EXPECT_FALSE(TakesTheTap(popup.ButtonHire.Get())) << "the dimmer lies over the popup, which moved itself last";
    ExpectLocked();

    // The level is read before the press and compared for the same card afterwards, so the test
    // does not depend on the level a default card starts with.
    const int level = cards->GetCardVo(cardInfo->Id()).Level;
    Click(popup.ButtonUpgrade.Get());
    EXPECT_EQ(cards->GetCardVo(cardInfo->Id()).Level, level + 1);
    EXPECT_FALSE(Completed());
    Fade();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Dialog(), "none");
    EXPECT_TRUE(popup.ButtonBackPanel->Enabled());
    EXPECT_TRUE(popup.ButtonClose->Enabled());
    EXPECT_FALSE(popup.ButtonRemoveFromDeck->Enabled()) << "until the popup is left";
    // Two buttons of the tile and three of the popup make five. The count stays whole although two
    // of them already work again, and drops to 0 once the popup is hidden.
    EXPECT_EQ(step.ButtonsToEnable(), 5u);

    Click(upgrade->View()->ButtonClose.Get());
    Frames(1); // the tiles replaced by the upgrade's rebuild are gone
    Click(popup.ButtonClose.Get());
    EXPECT_FALSE(cardInfo->IsShow());
    EXPECT_TRUE(popup.ButtonRemoveFromDeck->Enabled());
    EXPECT_EQ(step.ButtonsToEnable(), 0u);
    // The tile is looked up again because the upgrade rebuilt the deck; the earlier pointer
    // belongs to a tile that no longer exists.
    ASSERT_TRUE(FirstDeckTile());
    EXPECT_TRUE(FirstDeckTile()->cardButton->Enabled()) << "the rebuilt tiles never were disabled";
}

// The developer's full skip in the middle of the upgrade: the buttons the step switched
// off work again at once, and nothing of the tutorial stays over the popup.
TEST_F(MetaTutorialTest, AFullSkipDuringTheUpgradeSwitchesTheButtonsBackOnAndTakesTheDimmerAway)
{
    Start({Step("CharacterUpgrade", {"party", "card", "tile upgrade", "popup upgrade"})});
    bar->Show();
    Read();
    Click(bar->View()->ButtonParty.Get());
    Fade();
    Read();
    Ui::UiViewCardItem* tile = FirstDeckTile();
    ASSERT_TRUE(tile);
    Click(tile->cardButton.Get());
    Read();
    Click(tile->upgradeButton.Get());
    Read();
    ASSERT_EQ(Dialog(), "popup upgrade");
    Ui::UiViewPopupCardInfo& popup = *cardInfo->View();
    ASSERT_FALSE(popup.ButtonClose->Enabled());

    std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService())->Gameplay().SkipTutorial();
    EXPECT_EQ(player->CurrentTutorialStep(), UiViewTutorialPresenter::SkippedStep);
    // The old tile pointer may still be used here: the skip comes before any upgrade, so the deck
    // has not been rebuilt. All five buttons must work at once, without leaving the popup first.
    for (Button* button : {popup.ButtonBackPanel.Get(), popup.ButtonClose.Get(), popup.ButtonRemoveFromDeck.Get(),
                           tile->cardButton.Get(), tile->removeButton.Get()})
        EXPECT_TRUE(button->Enabled()) << button->GetGameObject()->Name();
    EXPECT_FALSE(tutorial->IsShow());
    EXPECT_FALSE(HandShown());
    // The highlight lifts the mark above the dimmer by a canvas with its own sorting. With the
    // override off, the mark is drawn in the popup's order again.
    EXPECT_FALSE(MarkOf(popup.ButtonUpgrade)->GetComponent<Canvas>()->overrideSorting);
    EXPECT_TRUE(TakesTheTap(popup.ButtonClose.Get()));
    Click(popup.ButtonClose.Get());
    EXPECT_FALSE(cardInfo->IsShow());
}

TEST_F(MetaTutorialTest, CharacterUpgradeWithAnEmptyDeckWaitsAfterThePartyTab)
{
    cards->SetDeckCardsIds({});
    Start({Step("CharacterUpgrade", {"party", "card", "tile upgrade", "popup upgrade"})});
    bar->Show();
    Read();
    Click(bar->View()->ButtonParty.Get());
    Fade();
    // One more second than the fade needs, so a second dialog would have had time to appear.
    Run(1.0);
    EXPECT_EQ(Dialog(), "none");
    // The party dialog was used up and no other was taken, as there is no tile to point at. The
    // step stays active without a dialog and the saved number does not move.
    EXPECT_EQ(Current().NextDialogIndex(), 1);
    EXPECT_TRUE(Current().IsActive());
    EXPECT_FALSE(Completed());
}

TEST_F(MetaTutorialTest, CharacterUpgradeStartsOnTheMapWhenTheChestRewardCloses)
{
    Start({Step("CharacterUpgrade", {"party", "card", "tile upgrade", "popup upgrade"})});
    reward->Show();
    EXPECT_EQ(Dialog(), "none");
    // The test never shows the map itself: hiding the reward is enough to bring up the first
    // dialog.
    reward->Hide();
    Read();
    EXPECT_EQ(Dialog(), "party");
}

// --- next adventure ---

struct NextAdventureCase {
    const char* name;
    bool mapFirst; // shown before the delay ran out, else after it while the popup never closed
};
// Whichever comes first, the delay or the map, the step skips "to the map", since the player is
// already there.
class NextAdventureOverTheMap : public MetaTutorialTest, public ::testing::WithParamInterface<NextAdventureCase> {};

TEST_P(NextAdventureOverTheMap, StartsAtItsSecondDialogAndEndsOnTheBattleButton)
{
    const NextAdventureCase& c = GetParam();
    Start({Step("NextAdventure", {"to the map", "the map", "battle"})});
    if (c.mapFirst) map->Show();
    // Stops 0.1 seconds short of the delay, and the next run of 0.2 ends 0.1 seconds past it. Both
    // sides of the limit are covered whatever the constant is.
    Run(Flow::NextAdventureTutorialStep::ActivateDelay - 0.1);
    EXPECT_EQ(Dialog(), "none");
    Run(0.2);
    if (!c.mapFirst) map->Show();
    Read();
    EXPECT_EQ(Dialog(), "the map");
    EXPECT_FALSE(HandShown());
    // This dialog shows no hand and points at no control, so here a tap does lead to the next one.
    Tap();
    Fade();
    Read();
    EXPECT_EQ(Dialog(), "battle");
    EXPECT_TRUE(Pulsing(MapView().ButtonBattle.Get()));
    EXPECT_TRUE(TakesTheTap(MapView().ButtonBattle.Get()));
    ExpectLocked();

    // Reads off what was recorded up to now, so that the Take at the end sees only what the battle
    // button caused.
    Take();
    Click(MapView().ButtonBattle.Get());
    EXPECT_FALSE(HandShown());
    Fade();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Take(), "state InGame") << "the battle starts";
}

INSTANTIATE_TEST_SUITE_P(MetaTutorial, NextAdventureOverTheMap,
                         ::testing::Values(NextAdventureCase{"MapShownAlready", true},
                                           NextAdventureCase{"MapShownLater", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetaTutorialTest, NextAdventureAfterTheUpgradeLeadsFromThePopupToTheMap)
{
    // With the map gone and the card popup open, this is the way through all three dialogs, where
    // the cases above begin at the second.
    Start({Step("NextAdventure", {"to the map", "the map", "battle"})});
    bar->Show();
    Click(bar->View()->ButtonParty.Get());
    Run(0.3); // the map fades out
    ASSERT_FALSE(map->IsShow());
    cardInfo->Show(cards->GetCardsVo().front().Id);
    Run(1.0);
    EXPECT_EQ(Dialog(), "none") << "it waits for the popup to close";
    Click(cardInfo->View()->ButtonClose.Get());
    Read();
    EXPECT_EQ(Dialog(), "to the map");
    EXPECT_TRUE(Pulsing(bar->View()->ButtonLocations.Get()));
    EXPECT_TRUE(TakesTheTap(bar->View()->ButtonLocations.Get()));
    ExpectLocked();
    cardInfo->Hide(); // a hidden popup hidden again still reports it
    Read();
    EXPECT_EQ(Dialog(), "to the map") << "the dialog does not start over";

    // The press on the tab both ends the first dialog and brings up the map, and the second dialog
    // follows without a tap.
    Click(bar->View()->ButtonLocations.Get());
    ASSERT_TRUE(map->IsShow());
    Read();
    EXPECT_EQ(Dialog(), "the map");
    Tap();
    Fade();
    Read();
    EXPECT_EQ(Dialog(), "battle");
    Click(MapView().ButtonBattle.Get());
    Fade();
    EXPECT_TRUE(Completed());
}

// --- new hero ---

struct NewHeroCase {
    const char* name;
    bool ready; // the chest opens its reward, else its info
};
// The press on the slot leads to the reward or to the info, depending on the chest, and either one
// must end the step.
class NewHero : public MetaTutorialTest, public ::testing::WithParamInterface<NewHeroCase> {};

TEST_P(NewHero, WaitsForAnOpenableFirstSlotAndEndsWithTheChestsScreen)
{
    const NewHeroCase& c = GetParam();
    Start({Step("NewHero", {"new hero"}, "tutorial_meta_new_card")});
    map->Show();
    Read();
    EXPECT_EQ(Dialog(), "none") << "an empty first slot cannot be opened";
    EXPECT_FALSE(Current().IsActive());

    if (c.ready)
        ReadyChest();
    else
        chests->AddChest("Data_Chest_Infos_Wooden");
    // The chest arrived while the map was already up, so the map is hidden and shown again to give
    // the step a new occasion to find the slot openable.
    map->Hide();
    map->Show();
    Read();
    EXPECT_EQ(Dialog(), "new hero");
    EXPECT_TRUE(Pulsing(Slots()[0]));
    EXPECT_TRUE(TakesTheTap(Slots()[0]->ButtonOpen.Get()));
    ExpectLocked();
    map->Show(); // again, under the dialog
    Read();
    EXPECT_EQ(Dialog(), "new hero");

    Click(Slots()[0]->ButtonOpen.Get());
    EXPECT_TRUE(c.ready ? reward->IsShow() : info->IsShow());
    Fade();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Dialog(), "none");
    // The text holds every tutorial event since Start, so a second completion would show as
    // another entry after a comma.
    EXPECT_EQ(TutorialAnalytics(), "tutorial_meta_new_card 36") << "completed once";
}

INSTANTIATE_TEST_SUITE_P(MetaTutorial, NewHero,
                         ::testing::Values(NewHeroCase{"LockedChestInfo", false}, NewHeroCase{"ReadyChestReward", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
