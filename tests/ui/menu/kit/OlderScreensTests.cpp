// The older menu screens in scenes of the test's own: the level buttons against the saved
// level, the battle button's notice, the enemy-type list, the hero upgrade popup with its
// stats panel against the saved level and the currency, the ability choice's three
// buttons and their stagger, and the pause popup's hold on time and tweens and its
// settings events.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/log/LogCapture.h"
#include "engine/tween/Tweens.h"
#include "game/combat/records/Abilities.h"
#include "game/level/ILevelService.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/IEventsService.h"
#include "tests/ui/menu/kit/KitFixture.h"
#include "ui/menu/kit/HeroUpgradePopup.h"
#include "ui/menu/kit/LocationScreens.h"
#include "ui/menu/kit/OlderPopups.h"

#include <gmock/gmock.h>

using namespace KitTest;
using namespace Brimrock::Ui;

namespace {

// Builds each menu screen by hand and drives it as a player would. A test takes an inactive
// holder, adds the components and assigns their fields, then activates the holder, and that
// activation is when the screens read their records and the saved state. The records live in the
// services and data hubs, so they have to be set before the activation or the Initialize call that
// reads them.
class OlderScreens : public KitTestBase {
protected:
    void SetUp() override
    {
        // The base comes first because it resets the screen singletons and makes the canvas that
        // Holder parents to. The statistics manager is registered after that, and the tests read
        // currency and vibration back through it.
        KitTestBase::SetUp();
        UseStatistics();
    }
    // An inactive object under the canvas, to be filled and then activated.
    GameObject* Holder(const std::string& name)
    {
        GameObject* holder = MakeObject(name, canvas->GetTransform());
        // Switched off before anything is added, so a component's enable step can't run while its
        // fields are still null. The test calls SetActive(true) once the wiring is complete.
        holder->SetActive(false);
        return holder;
    }
    // The smallest controller that can hold the flag: one idle state without transitions and a
    // bool named Selected. Nothing moves, so a test only reads the bool back, and the name has to
    // match the toggle group's animationBoolName.
    static Animator* AddAnimator(GameObject* go)
    {
        auto* animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(AnimatorController::Parse(
            R"({"parameters": [{"name": "Selected", "type": "Bool"}], "clips": [{"name": "Idle", "length": 1}],
                "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})"));
        return animator;
    }
    // The Button sits on the parent object and not on either root, so a click can be sent to it
    // whichever root is showing. Tests read the active root's own flag to tell whether buying is
    // possible.
    BuyButtonCommon* MakeBuyButton(Transform* parent)
    {
        GameObject* go = MakeObject("Buy", parent);
        auto* buy = go->AddComponent<BuyButtonCommon>();
        buy->button = go->AddComponent<Button>();
        buy->priceLabels = {MakeLabel("Price", go->GetTransform())};
        buy->activeRoot = MakeObject("Active", go->GetTransform());
        buy->inactiveRootRoot = MakeObject("Inactive", go->GetTransform());
        return buy;
    }
    // Both components share one object. StatsBar turns a value into a fraction and ProgressBar
    // holds it, so tests read the result from bar->bar.
    StatsBar* MakeBar(const std::string& name, Transform* parent)
    {
        GameObject* go = MakeObject(name, parent);
        auto* bar = go->AddComponent<StatsBar>();
        bar->bar = go->AddComponent<ProgressBar>();
        return bar;
    }
    // The texts derive from the id, "Ice" giving "Ice label" and "Ice text", so a test can tell
    // whether a screen used the name or the label. The name is what an ability button reports as
    // its Id().
    static std::shared_ptr<Data::AbilityInfo> Ability(const std::string& id, bool dontShow = false)
    {
        auto ability = std::make_shared<Data::AbilityInfo>();
        ability->SetName(id);
        ability->label = id + " label";
        ability->description = id + " text";
        ability->dontShowInUse = dontShow;
        return ability;
    }

};

} // namespace

TEST_F(OlderScreens, LevelButtonsSelectTheSavedLevelAtMostTheLastAndSetTheLevelOnClick)
{
    // Eight locations, so a saved level of 7 is kept as it is.
    auto& locations = Data::DataHub::Instance().Locations()->locationsSequence;
    while (locations.size() < 8) locations.push_back(std::make_shared<Data::Location>());
    auto levels = Services::ServicesHub::Instance().LevelService();
    levels->SetCurrentLevel(7);
    // Guards the case itself: had the service already cut 7 down to 4, the selection check below
    // would pass without the screen limiting anything.
    ASSERT_EQ(levels->CurrentLevel(), 7);
    GameObject* holder = Holder("Levels");
    std::vector<Animator*> animators;
    std::vector<Button*> buttons;
    // Five buttons against eight locations, so the saved level 7 has no button of its own.
    for (int i = 0; i < 5; ++i) {
        Button* button = MakeButton("Level" + std::to_string(i), holder->GetTransform());
        buttons.push_back(button);
        animators.push_back(AddAnimator(button->GetGameObject()));
    }
    // Added after the buttons exist as children and before activation, with the bool name that
    // AddAnimator declares.
    holder->AddComponent<ButtonsToggleGroup>()->animationBoolName = "Selected";
    holder->AddComponent<LocationSelect>();
    int published = 0;
    // Subscribed before the holder is activated, since the first event comes from the enable step
    // and would otherwise be missed.
    auto subscription = Services::ServicesHub::Instance().EventsService()->PlayerEvents().OnLocationSelected()->Subscribe(
        [&published](const std::shared_ptr<Data::Location>&) { ++published; });
    holder->SetActive(true);
    Frames(1);
    // Level 7 is limited to the last index, min(7, 4) = 4, so the fifth animator alone has its
    // bool set.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(animators[i]->GetBool("Selected"), i == 4) << i;
    EXPECT_EQ(published, 1) << "the current location, on enable";

    // A click stores the button's index as the level, here 2, and announces the location again,
    // which takes the count from 1 to 2.
    Click(buttons[2]);
    Frames(1);
    EXPECT_EQ(levels->CurrentLevel(), 2);
    EXPECT_EQ(published, 2);
    // The callback holds a reference to the local counter, so the subscription has to end before
    // the test returns.
    subscription->Dispose();
}

TEST_F(OlderScreens, TheBattleButtonShowsTheDeckNoticeOnlyWhileTheDeckIsTooSmall)
{
    // With a minimum of 3, decks of 2 and 3 are the two sides of the limit: 2 blocks the battle
    // and 3 already allows it.
    SetLimits(3, 6);
    for (int deck : {2, 3}) {
        // Set before activation, because the button's interactable state is checked straight after
        // the screen is enabled.
        SetDeck(deck);
        // A new holder for each deck, so a notice raised at 2 can't still be showing in the check
        // at 3.
        GameObject* holder = Holder("Locations");
        auto* screen = holder->AddComponent<LocationsScreen>();
        screen->battleButton = MakeButton("Battle", holder->GetTransform());
        GameObject* noticeObject = MakeObject("Notice", holder->GetTransform());
        noticeObject->AddComponent<CanvasGroup>();
        auto* notice = noticeObject->AddComponent<CardsCountNotification>();
        screen->cardsCountNotification = notice;
        holder->SetActive(true);
        EXPECT_EQ(screen->battleButton->interactable, deck >= 3) << deck;
        // Called directly and not through Click, because at a deck of 2 the button isn't
        // interactable and yet the notice has to appear.
        screen->BattleButtonClick();
        EXPECT_EQ(notice->IsShowing(), deck < 3) << deck;
    }
}

TEST_F(OlderScreens, TheInfoBoxReusesItsRowsAndSkipsAnUnknownEnemyType)
{
    // The key is what a location lists and the first field is the text its row shows, so "Melee"
    // becomes "Brawlers". "Ghost" gets no entry and serves as the unknown type.
    auto& types = Data::DataHub::Instance().EnemyTypes()->enemyTypes;
    types["Melee"] = Data::LocationEnemyType{"Brawlers", nullptr};
    types["Ranged"] = Data::LocationEnemyType{"Shooters", nullptr};
    GameObject* holder = Holder("Info");
    RectTransform* rowRect = UiTest::MakeRect("Row", templates->GetTransform());
    auto* row = rowRect->GetGameObject()->AddComponent<LocationInfoItem>();
    row->itemName = MakeLabel("Name", rowRect);
    auto* box = holder->AddComponent<LocationInfoBox>();
    box->itemTemplate = row;
    box->canvasGroup = holder->AddComponent<CanvasGroup>();
    holder->SetActive(true);
    // Joins the names of the active rows only. The box keeps spare rows switched off, so counting
    // Items() alone would not tell what the player sees.
    auto shown = [box] {
        std::string out;
        for (const auto& item : box->Items())
            if (item->GetGameObject()->ActiveSelf()) out += (out.empty() ? "" : ", ") + item->itemName->text;
        return out;
    };

    auto location = std::make_shared<Data::Location>();
    location->enemyTypes = {{"Melee"}, {"Ghost"}, {"Ranged"}};
    LogCapture logs;
    // Three types go in and two rows come out: the unknown one logs a warning with its key and
    // takes no row, and the types after it are still listed.
    box->OnLocationSelected(location);
    EXPECT_EQ(shown(), "Brawlers, Shooters");
    EXPECT_TRUE(logs.Contains(LogType::Warning, "'Ghost'"));
    EXPECT_FLOAT_EQ(box->canvasGroup->alpha, 0.0f) << "hidden while the layout settles";
    Frames(1);
    EXPECT_FLOAT_EQ(box->canvasGroup->alpha, 1.0f);

    // Going from two types to one refills the first row with "Shooters" and switches the second
    // off without removing it, so the box still holds two items.
    location->enemyTypes = {{"Ranged"}};
    box->OnLocationSelected(location);
    EXPECT_EQ(shown(), "Shooters");
    EXPECT_EQ(box->Items().size(), 2u) << "rows are reused";
}

TEST_F(OlderScreens, TheHeroPopupShowsTheSavedLevelAndUpgradesOnlyWhileAffordableAndNotAtTheTop)
{
    auto info = std::make_shared<Data::HeroShopItemInfo>();
    info->customItemId = "Ranger";
    info->itemName = "Ranger";
    info->maxLevel = 5;
    // Indexed by the saved level, which counts from 0: entry 0 is the price of going from level 0
    // to 1. Five levels need four prices, so the top level, saved as 4, has no entry of its own.
    info->upgradeCostByLevel = {100, 200, 300, 400};
    info->statsIncreaseValue.hp = 10;
    auto settings = std::make_shared<HeroPopupSettings>();
    settings->heroInfo = info;

    GameObject* holder = Holder("HeroPopup");
    auto* popup = holder->AddComponent<HeroUpgradePopup>();
    popup->heroRoot = MakeObject("HeroRoot", holder->GetTransform())->GetTransform();
    popup->heroName = MakeLabel("Name", holder->GetTransform());
    popup->levelNumber = MakeLabel("Level", holder->GetTransform());
    GameObject* panelObject = MakeObject("Panel", holder->GetTransform());
    auto* panel = panelObject->AddComponent<StatsUpgradePanel>();
    // Only the hp bar is made, matching the single stat this hero raises.
    panel->barHp = MakeBar("Hp", panelObject->GetTransform());
    panel->upgradeButton = MakeBuyButton(panelObject->GetTransform());
    panel->nextLevelLabel = MakeLabel("Next", panelObject->GetTransform());
    panel->nextLevelLabelLocked = MakeLabel("NextLocked", panelObject->GetTransform());
    popup->statsPanel = panel;
    holder->SetActive(true);

    // The level is the saved one, counted from 0, while the texts show it counted from 1. The
    // active flag says whether the upgrade can be bought.
    struct Case {
        int level, currency;
        const char* levelText;
        const char* next;
        const char* locked;
        bool active;
    };
    // 100 equals the first price and is enough, 99 is one short. Saved level 3 pays 400 for the
    // last step. At saved level 4 the money would suffice but the top is reached, and of the two
    // labels the locked one says so.
    const Case cases[] = {
        {0, 100, "Level 1", "upgrade to power level 2", "upgrade to power level 2", true},
        {0, 99, "Level 1", "upgrade to power level 2", "upgrade to power level 2", false},
        {3, 1000, "Level 4", "upgrade to power level 5", "upgrade to power level 5", true},
        {4, 1000, "Level 5", "upgrade to power level 6", "max level reached", false},
    };
    for (const Case& c : cases) {
        Data::HeroPersistentData saved;
        saved.level = c.level;
        // Saved under the hero's customItemId before Initialize, which reads the level from there.
        // The same popup is filled again for each case, so nothing may linger from the case
        // before.
        Data::HeroesData::SetItemPersistentData("Ranger", saved);
        statistics->SetSoftCurrency(c.currency);
        LogCapture logs;
        popup->Initialize(settings);
        // The hero info carries no model, so each fill logs this error and leaves heroRoot empty.
        // The level, labels and price are filled all the same.
        EXPECT_TRUE(logs.Contains(LogType::Error, "is not a scene object")) << "no model link";
        EXPECT_EQ(popup->heroRoot->ChildCount(), 0);
        EXPECT_EQ(popup->levelNumber->text, c.levelText);
        EXPECT_EQ(panel->nextLevelLabel->text, c.next);
        EXPECT_EQ(panel->nextLevelLabelLocked->text, c.locked);
        EXPECT_EQ(panel->upgradeButton->activeRoot->ActiveSelf(), c.active) << c.level << " " << c.currency;
        // At saved level 4 there is no further price, and the panel goes on showing the last one:
        // min(4, 3) = 3 gives 400.
        EXPECT_EQ(panel->upgradeButton->priceLabels[0]->text,
                  std::to_string(info->upgradeCostByLevel[std::min(c.level, 3)]));

        Click(panel->upgradeButton->button.Get());
        // Read from the saved data and not from the popup, to show that the purchase was stored.
        const int after = Data::HeroesData::GetItemPersistentData("Ranger").level;
        if (c.active) {
            EXPECT_EQ(after, c.level + 1);
            // The price is looked up with the level before the upgrade: at level 3 with 1000, 400
            // is taken and 600 stays.
            EXPECT_EQ(statistics->SoftCurrency(), c.currency - info->upgradeCostByLevel[c.level]);
            // One is added by the upgrade and one by counting from 1, so saved level 3 now reads
            // "Level 5". The popup refreshes itself here, with no new Initialize call.
            EXPECT_EQ(popup->levelNumber->text, "Level " + std::to_string(c.level + 2)) << "filled again";
        } else {
            EXPECT_EQ(after, c.level) << "a click on the inactive button buys nothing";
            EXPECT_EQ(statistics->SoftCurrency(), c.currency);
        }
    }
}

TEST_F(OlderScreens, AStatsBarWithEqualEndsStaysEmpty)
{
    GameObject* holder = Holder("Bars");
    StatsBar* bar = MakeBar("Bar", holder->GetTransform());
    holder->SetActive(true);
    // The arguments are the low end, the high end and the value: (20 - 10) / (30 - 10) = 0.5.
    bar->Initialize(10.0f, 30.0f, 20.0f);
    EXPECT_FLOAT_EQ(bar->bar->Progress(), 0.5f);
    // Equal ends would make that division 0 / 0, which is not a number, so the bar has to settle
    // on 0 instead. The half-full bar before it proves that the 0 is really written.
    bar->Initialize(10.0f, 10.0f, 10.0f);
    EXPECT_FLOAT_EQ(bar->bar->Progress(), 0.0f);
}

TEST_F(OlderScreens, TheAbilityPopupShowsTheFirstThreeWithAStaggeredPopIn)
{
    GameObject* holder = Holder("Abilities");
    RectTransform* buttonRect = UiTest::MakeRect("Ability", templates->GetTransform());
    auto* abilityTemplate = buttonRect->GetGameObject()->AddComponent<AbilityButton>();
    abilityTemplate->button = MakeButton("Button", buttonRect);
    abilityTemplate->name = MakeLabel("Name", buttonRect);
    auto* popup = holder->AddComponent<AbilitiesPopup>();
    popup->buttonsRoot = MakeObject("Buttons", holder->GetTransform())->GetTransform();
    popup->buttonTemplate = abilityTemplate;
    popup->adsButton = MakeButton("Ads", holder->GetTransform());
    holder->SetActive(true);

    AbilitiesPopupSettings settings;
    // Five abilities for three buttons: Fire, Ice and Wind are shown, Rock and Dark are left out.
    for (const char* id : {"Fire", "Ice", "Wind", "Rock", "Dark"}) settings.Abilities.push_back(Ability(id));
    // The callback supplies the abilities for the ads button. It is called on the click, and its
    // list replaces the buttons already shown.
    popup->Initialize(settings, [] { return std::vector<std::shared_ptr<Data::AbilityInfo>>{Ability("Gold")}; });
    // An assert and not an expect, because the lines below index into the list.
    ASSERT_EQ(popup->Buttons().size(), 3u);
    EXPECT_EQ(popup->Buttons()[2]->name->text, "Wind label");
    EXPECT_EQ(popup->Buttons()[1]->Id(), "Ice");

    // Unscaled: the pop-in runs also with time stopped.
    Time::SetTimeScale(0.0f);
    auto scale = [popup](int i) { return popup->Buttons()[static_cast<std::size_t>(i)]->GetTransform()->LocalScale().x; };
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(scale(i), 0.5f);
    // The buttons start 0.06 s apart. At 0.03 s only the first has begun to grow. The next step
    // brings the total to 0.09 s, past the second start at 0.06 but short of the third at 0.12.
    Runtime::Step(0.03);
    EXPECT_GT(scale(0), 0.5f);
    EXPECT_FLOAT_EQ(scale(1), 0.5f) << "0.06 s later";
    Runtime::Step(0.06);
    EXPECT_GT(scale(1), 0.5f);
    EXPECT_FLOAT_EQ(scale(2), 0.5f) << "0.12 s later";
    // Enough frames for the last pop-in to finish. The tolerance allows for rounding at the end of
    // the tween.
    for (int i = 0; i < 60; ++i) Runtime::Step(kFrame);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale(i), 1.0f, 1e-4f) << i;

    Click(popup->adsButton.Get());
    ASSERT_EQ(popup->Buttons().size(), 1u);
    EXPECT_EQ(popup->Buttons()[0]->Id(), "Gold");
}

TEST_F(OlderScreens, ThePausePopupStopsTimeAndTweensAndRestoresTheDeveloperScale)
{
    GameObject* holder = Holder("Pause");
    auto* popup = holder->AddComponent<PausePopup>();
    popup->vibrationButton = MakeButton("Vibration", holder->GetTransform());
    popup->enabledVibrationObject = MakeObject("VibrationOn", holder->GetTransform());
    popup->disabledVibrationObject = MakeObject("VibrationOff", holder->GetTransform());
    RectTransform* iconRect = UiTest::MakeRect("Icon", templates->GetTransform());
    auto* iconTemplate = iconRect->GetGameObject()->AddComponent<AbilityIcon>();
    iconTemplate->image = iconRect->GetGameObject()->AddComponent<Image>();
    popup->buttonTemplate = iconTemplate;
    popup->buttonsRoot = MakeObject("Icons", holder->GetTransform())->GetTransform();
    // The middle ability is flagged to stay out of the list, so three entries have to give two
    // icons, with the gap closed.
    popup->availableAbilities = {Ability("Fire"), Ability("Hidden", true), Ability("Ice")};

    float value = 0.0f;
    // SetUpdate(true) puts the tween on unscaled time, so a time scale of 0 would not hold it
    // back. That it still waits shows the popup pausing the tweens as well.
    auto tween = Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f)->SetUpdate(true);
    // A scale other than 1 before opening, so that the 1.0 checked after closing can't be mistaken
    // for the earlier value being put back.
    Time::SetTimeScale(0.5f);
    holder->SetActive(true);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(value, 0.0f) << "every tween waits while the popup is up";
    EXPECT_TRUE(popup->enabledVibrationObject->ActiveSelf() && popup->disabledVibrationObject->ActiveSelf())
        << "the toggles change only on clicks";
    popup->FillAbilities();
    EXPECT_EQ(popup->AbilityIcons().size(), 2u) << "the one kept out of the list is skipped";

    bool dispatched = false;
    // The flag turns true only for an event that carries off, so an event with the old value would
    // fail the check.
    auto token = Corvel::Ioc::EventDispatcher::Subscribe<Modules::Quillon::VibrationValueChanged>(
        std::function<void(const Modules::Quillon::VibrationValueChanged&)>([&dispatched](const Modules::Quillon::VibrationValueChanged& e) { dispatched = !e.isOn; }));
    // Switched on first, so that the click has a known direction: on to off, in the saved setting,
    // in the event and in the two objects.
    statistics->SetIsVibrationEnabled(true);
    Click(popup->vibrationButton.Get());
    EXPECT_FALSE(statistics->IsVibrationEnabled());
    EXPECT_TRUE(dispatched);
    EXPECT_FALSE(popup->enabledVibrationObject->ActiveSelf());
    EXPECT_TRUE(popup->disabledVibrationObject->ActiveSelf());
    Corvel::Ioc::EventDispatcher::Unsubscribe(token);

    // Disabling the popup is what ends the pause: it sets the time scale, empties the icon list
    // and lets the tweens go on.
    holder->SetActive(false);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "the developer's scale, not the one before";
    EXPECT_TRUE(popup->AbilityIcons().empty());
    Frames(10);
    EXPECT_GT(value, 0.0f);
}

TEST_F(OlderScreens, ThePausePopupTogglesAnnounceTheirNewValuesWithTheKitsEvents)
{
    using namespace Modules::Quillon;
    // Only the three buttons are assigned. The on and off objects stay null, and the toggles have
    // to work without them.
    GameObject* holder = Holder("Pause");
    auto* popup = holder->AddComponent<PausePopup>();
    popup->vibrationButton = MakeButton("Vibration", holder->GetTransform());
    popup->musicButton = MakeButton("Music", holder->GetTransform());
    popup->soundButton = MakeButton("Sound", holder->GetTransform());
    holder->SetActive(true);

    std::vector<std::string> heard;
    auto note = [&heard](const char* what, bool isOn) { heard.push_back(std::string(what) + (isOn ? " on" : " off")); };
    auto vibration = Corvel::Ioc::EventDispatcher::Subscribe<VibrationValueChanged>(
        std::function<void(const VibrationValueChanged&)>([&](const VibrationValueChanged& e) { note("vibration", e.isOn); }));
    auto music = Corvel::Ioc::EventDispatcher::Subscribe<MusicValueChanged>(
        std::function<void(const MusicValueChanged&)>([&](const MusicValueChanged& e) { note("music", e.isOn); }));
    auto sound = Corvel::Ioc::EventDispatcher::Subscribe<SoundValueChanged>(
        std::function<void(const SoundValueChanged&)>([&](const SoundValueChanged& e) { note("sound", e.isOn); }));
    // Each click flips its stored setting and sends the new value. The settings start on, so a
    // first click says off, and the second click on music says on again. The list keeps the order
    // of the clicks, so the events must be sent during the click itself.
    Click(popup->vibrationButton.Get());
    Click(popup->musicButton.Get());
    Click(popup->soundButton.Get());
    Click(popup->musicButton.Get());
    // The callbacks refer to locals of this test, so they are removed before it returns.
    for (auto token : {vibration, music, sound}) Corvel::Ioc::EventDispatcher::Unsubscribe(token);
    EXPECT_THAT(heard, testing::ElementsAre("vibration off", "music off", "sound off", "music on"));
    // Closes the popup, so that its hold on time and tweens ends before the tear-down.
    holder->SetActive(false);
}
