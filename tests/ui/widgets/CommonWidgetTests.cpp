// The common widgets: the progress bar's number and fill, the money widget's amount,
// bounce and coin flight, the toggle group, the buy button and the double click.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/BuyButtonCommon.h"
#include "ui/widgets/ButtonsToggleGroup.h"
#include "ui/widgets/DoubleClick.h"
#include "ui/widgets/MoneyAutoIncrement.h"
#include "ui/widgets/MoneyWidget.h"
#include "ui/widgets/ProgressBar.h"

#include <memory>

using namespace Engine;
using namespace Brimrock::Ui;
using Brimrock::Services::ServicesHub;

namespace {

constexpr double kFrame = BrimTest::WidgetFixture::kFrame;

// The helpers here build widgets from bare objects and set their public fields by hand, in place
// of a layout. Time moves only when a test steps frames, so a check made right after a call sees
// what that call did by itself.
class CommonWidgets : public BrimTest::WidgetFixture {
protected:
    // An animator with the three flags the group tests use.
    static Animator* AddAnimator(GameObject* go)
    {
        auto* animator = go->AddComponent<Animator>();
        // One idle state is enough, as the groups only write bool parameters. Each animator
        // carries all three flags, so a test can also check that a flag belonging to another group
        // stayed false.
        animator->SetRuntimeAnimatorController(AnimatorController::Parse(
            R"({"parameters": [{"name": "Selected", "type": "Bool"}, {"name": "Open", "type": "Bool"},
                               {"name": "Chosen", "type": "Bool"}],
                "clips": [{"name": "Idle", "length": 1}],
                "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})"));
        return animator;
    }
    // The fill is drawn by its x scale, which is the shown progress divided by the maximum: 4 of
    // 10 gives 0.4.
    static float FillScale(const ProgressBar& bar) { return bar.fillImage->GetTransform()->LocalScale().x; }

    // A bar with a label and a fill, made inactive so its fields are set before it wakes.
    static ProgressBar* MakeBar(float max, float fillTime = 1.0f)
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("Bar");
        auto* bar = go->AddComponent<ProgressBar>();
        // The maximum serves two purposes: it is the divisor for the fill and the upper end of the
        // range for the number on the label.
        bar->maxProgressValue = max;
        bar->fillTime = fillTime;
        bar->progressValueLabel = GameObject::CreateWithTransform<RectTransform>("Value", go->GetTransform())->AddComponent<Text>();
        bar->fillImage = GameObject::CreateWithTransform<RectTransform>("Fill", go->GetTransform())->AddComponent<Image>();
        return bar;
    }
};

} // namespace

TEST_F(CommonWidgets, TheFillMovesToItsTargetInTheFillTimeWithoutOvershoot)
{
    ProgressBar* bar = MakeBar(10.0f);
    bar->SetProgress(4.0f);
    EXPECT_FLOAT_EQ(FillScale(*bar), 0.0f) << "the fill starts from the old target";
    float last = 0.0f;
    for (int i = 0; i < 30; ++i) {
        // Single steps, so that a fill that slips back in any one frame is caught. After 30 of
        // them half of the 1 s fill time has passed, and the fill stands at half of 0.4.
        Runtime::Step(kFrame);
        EXPECT_GE(FillScale(*bar), last);
        last = FillScale(*bar);
    }
    EXPECT_NEAR(FillScale(*bar), 0.2f, 0.01f) << "half way after half the fill time";
    // With these, 70 frames have passed, well beyond the fill time. An exact 0.4 shows that the
    // fill stops at its target and does not run on.
    Frames(40);
    EXPECT_FLOAT_EQ(FillScale(*bar), 0.4f) << "arrived and stopped there";

    // Progress returns the clamped target, not the drawn value, so no frames are needed: 15
    // becomes 10 and -3 becomes 0.
    bar->SetProgress(15.0f);
    EXPECT_FLOAT_EQ(bar->Progress(), 10.0f) << "clamped to the maximum";
    bar->SetProgress(-3.0f);
    EXPECT_FLOAT_EQ(bar->Progress(), 0.0f);
}

TEST_F(CommonWidgets, TwoSetsInOneFrameStartFromTheFirstTarget)
{
    ProgressBar* bar = MakeBar(10.0f);
    bar->SetProgress(4.0f);
    // No frame runs between the two calls, so nothing of the first movement was drawn. The second
    // call still takes 4 as its starting point, which puts the fill at 4 / 10 at once, and it then
    // moves on to 8 / 10.
    bar->SetProgress(8.0f);
    EXPECT_FLOAT_EQ(bar->previousProgress, 4.0f);
    EXPECT_FLOAT_EQ(FillScale(*bar), 0.4f) << "the shown value jumped to the first target";
    Frames(70);
    EXPECT_FLOAT_EQ(FillScale(*bar), 0.8f);
}

TEST_F(CommonWidgets, TheNumberFollowsTheTargetAsAFractionBetweenItsEnds)
{
    // The label reads the progress as a fraction of its range, while the fill divides the same
    // value by the maximum. The number is min + (max - min) * fraction, with the fraction held to
    // 1: for 10 to 20 at 0.25 that is 10 + 10 * 0.25 = 12.5, and for 0 to 100 at 0.456 it is 45.6,
    // cut to 45.
    struct Case {
        float min, max;
        bool whole;
        const char* format;
        float progress;
        const char* shown;
    };
    const Case cases[] = {
        {0, 100, true, "", 0.456f, "45"},     // truncated
        {0, 100, true, "", 3.0f, "100"},      // the fraction is clamped to 1
        {10, 20, false, "", 0.25f, "12.5"},   // the shortest form
        {0, 1, false, "0.00", 0.5f, "0.50"},  // the layout's format
        {0, 1, false, "Q9", 0.5f, "0.5"},     // an unknown format falls back to the shortest form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ProgressBar* bar = MakeBar(c.max);
        // These fields have to be set before SetProgress, which writes the label; the text is read
        // with no frame in between.
        bar->minProgressValue = c.min;
        bar->isWholeProgressValue = c.whole;
        bar->progressValueFloatFormat = c.format;
        bar->SetProgress(c.progress);
        EXPECT_EQ(bar->progressValueLabel->text, c.shown);
    }
}

TEST_F(CommonWidgets, AnEmptyRangeOrNoFillTimeNeverDividesByZero)
{
    // Here the progress over the maximum would be 0 / 0, and a NaN scale would fail the comparison
    // with 0.
    ProgressBar* empty = MakeBar(0.0f);
    empty->SetProgress(5.0f);
    Frames(5);
    EXPECT_FLOAT_EQ(FillScale(*empty), 0.0f) << "maximum 0 shows an empty fill";

    // With a fill time of 0 there is no movement to divide into steps, so SetProgress itself draws
    // 5 / 10 and moves the starting point to the target.
    ProgressBar* instant = MakeBar(10.0f, 0.0f);
    instant->SetProgress(5.0f);
    EXPECT_FLOAT_EQ(FillScale(*instant), 0.5f) << "no fill time shows the target at once";
    EXPECT_FLOAT_EQ(instant->previousProgress, 5.0f);
}

TEST_F(CommonWidgets, TheFillHidesAtZeroWhenAskedAndShowsAsSoonAsItRises)
{
    ProgressBar* bar = MakeBar(1.0f);
    bar->shouldDisableFillOnZeroProgress = true;
    // Brings the bar to zero with the flag already set, so the image is switched off before the
    // rise is tested.
    bar->ResetProgress();
    EXPECT_FALSE(bar->fillImage->Enabled());
    // Whether the image is enabled depends on the drawn value and not on the target. The target is
    // 1 here, but the image comes back only with the first frame that raises the fill above 0.
    bar->SetProgress(1.0f);
    EXPECT_FALSE(bar->fillImage->Enabled()) << "the shown value is still 0";
    Runtime::Step(kFrame);
    EXPECT_TRUE(bar->fillImage->Enabled());
    bar->ResetProgress();
    EXPECT_FALSE(bar->fillImage->Enabled()) << "a reset empties at once";
    EXPECT_FLOAT_EQ(FillScale(*bar), 0.0f);
}

namespace {

// A money widget with its label, icon and coin template, plus counters for the start and end of a
// flight. Each test or loop pass makes its own, so the counters begin at 0.
struct MoneyFixture {
    MoneyWidget* widget = nullptr;
    GameObject* coin = nullptr;
    Transform* appear = nullptr;
    int starts = 0;
    int ends = 0;

    MoneyFixture()
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("Money");
        widget = go->AddComponent<MoneyWidget>();
        widget->moneyText = GameObject::CreateWithTransform<RectTransform>("Count", go->GetTransform())->AddComponent<Text>();
        // The widget's own transform takes the bounce, so the tests can read the scale directly
        // from it.
        widget->bounceRoot = go->GetTransform();
        GameObject* icon = GameObject::CreateWithTransform<RectTransform>("Icon", go->GetTransform());
        icon->GetTransform()->SetPosition({5, 5, 0});
        // Width and height differ, so a coin that swapped them or kept the template's size would
        // not match.
        static_cast<RectTransform*>(icon->GetTransform())->SetSizeDelta({56, 48});
        widget->currencyIcon = icon->AddComponent<Image>();
        coin = GameObject::CreateWithTransform<RectTransform>("Coin");
        coin->AddComponent<Image>();
        // The template stays inactive, so the widget has to activate each copy itself. The coin
        // test checks this.
        coin->SetActive(false);
        widget->visualMoneyTemplate = coin;
        appear = GameObject::Create("Appear")->GetTransform();
        // Both handlers hold a pointer to this object, so it must not be copied or moved, and a
        // flight has to be over or killed before the fixture goes out of scope.
        widget->OnFlightStart().Connect([this] { ++starts; });
        widget->OnFlightEnd().Connect([this] { ++ends; });
    }
    int Coins() const
    {
        int count = 0;
        for (Transform* child : widget->GetTransform()->Children())
            if (child->GetGameObject()->Name() == "Coin(Clone)") ++count;
        return count;
    }
};

} // namespace

TEST_F(CommonWidgets, TheMoneyAmountLivesInTheLabel)
{
    MoneyFixture money;
    money.widget->Initialize(42);
    EXPECT_EQ(money.widget->moneyText->text, "42");
    EXPECT_EQ(money.widget->MoneyCount(), 42);
    // The text is overwritten behind the widget's back. MoneyCount follows it, so the label is
    // where the amount is kept, and text that does not parse counts as 0.
    money.widget->moneyText->text = "lots";
    EXPECT_EQ(money.widget->MoneyCount(), 0) << "a non-number reads 0";
}

TEST_F(CommonWidgets, NewValuesDuringABounceDoNotRestartIt)
{
    MoneyFixture money;
    Transform* root = money.widget->GetTransform();
    money.widget->SetValueWithBounce(10);
    Frames(4);
    const float growing = root->LocalScale().x;
    EXPECT_GT(growing, 1.0f);
    // The amount changes at once, but the bounce under way keeps its own time. A restart would
    // throw the scale back to the beginning, and the next frame would then be smaller than the one
    // noted.
    money.widget->SetValueWithBounce(20);
    EXPECT_EQ(money.widget->MoneyCount(), 20);
    Runtime::Step(kFrame);
    EXPECT_GT(root->LocalScale().x, growing) << "the running bounce goes on";
    // That makes 4 + 1 + 12 = 17 frames since the first value, enough for the bounce to finish and
    // the scale to return to exactly 1.
    Frames(12);
    EXPECT_FALSE(money.widget->IsBouncing()) << "0.18 s in all";
    EXPECT_FLOAT_EQ(root->LocalScale().x, 1.0f);
    money.widget->SetValueWithBounce(30);
    EXPECT_TRUE(money.widget->IsBouncing()) << "a value after the bounce starts a new one";
}

TEST_F(CommonWidgets, ACoinFlightMakesItsCoinsAndReportsItsStartAndEnd)
{
    // A positive count decides the number of coins, and a count of 0 falls back to
    // visualMoneyCount: {3, 5} makes 3 and {0, 5} makes 5. With both at 0 no coin appears, yet the
    // start and the end are still reported once each, so a caller waiting for the end is not left
    // hanging.
    struct Case {
        int count, visualMoneyCount, coins;
    };
    for (const Case c : {Case{3, 5, 3}, Case{0, 5, 5}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.visualMoneyCount);
        MoneyFixture money;
        money.widget->visualMoneyCount = c.visualMoneyCount;
        money.widget->CreateVisualMoney(money.appear, c.count);
        Runtime::Step(kFrame);
        EXPECT_EQ(money.starts, 1);
        EXPECT_EQ(money.Coins(), c.coins);
        for (Transform* child : money.widget->GetTransform()->Children()) {
            if (child->GetGameObject()->Name() != "Coin(Clone)") continue;
            EXPECT_TRUE(child->GetGameObject()->ActiveSelf());
            EXPECT_EQ(static_cast<RectTransform*>(child)->SizeDelta(), Vector2(56, 48)) << "the icon's size";
        }
        Frames(70);
        EXPECT_EQ(money.ends, 1) << "after the appearance and the flight";
        EXPECT_FALSE(money.widget->IsFlying());
        // The coins are counted one step after the flight ended, when their removal has taken
        // effect.
        Runtime::Step(kFrame);
        EXPECT_EQ(money.Coins(), 0) << "arrived coins are destroyed";
    }
}

TEST_F(CommonWidgets, ANewFlightKillsTheRunningOne)
{
    MoneyFixture money;
    money.widget->visualMoneyCount = 2;
    money.widget->CreateVisualMoney(money.appear, 0);
    Frames(10);
    // Ten frames in, the first flight is still on its way. Replacing it drops its end event, so
    // callers must not expect one end for each start.
    money.widget->CreateVisualMoney(money.appear, 0);
    Frames(70);
    EXPECT_EQ(money.starts, 2);
    EXPECT_EQ(money.ends, 1) << "the killed flight never ends";
}

TEST_F(CommonWidgets, TheToggleGroupMarksTheClickedButton)
{
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse);
        GameObject* go = GameObject::Create("Group");
        // The group collects its buttons when it becomes active, so it stays inactive until its
        // fields are set and its children are in place.
        go->SetActive(false);
        auto* group = go->AddComponent<ButtonsToggleGroup>();
        group->animationBoolName = "Selected";
        group->inverseBool = inverse;
        std::vector<Animator*> animators;
        std::vector<Button*> buttons;
        for (int i = 0; i < 3; ++i) {
            GameObject* child = GameObject::Create("Button" + std::to_string(i));
            child->GetTransform()->SetParent(go->GetTransform(), false);
            buttons.push_back(child->AddComponent<Button>());
            animators.push_back(AddAnimator(child));
        }
        GameObject* plain = GameObject::Create("NoAnimator");
        plain->GetTransform()->SetParent(go->GetTransform(), false);
        Button* withoutAnimator = plain->AddComponent<Button>();
        GameObject* hidden = GameObject::Create("Hidden");
        hidden->GetTransform()->SetParent(go->GetTransform(), false);
        hidden->AddComponent<Button>();
        // Switched off before the group wakes, so it is left out. The three buttons with animators
        // and the one without make the four expected below.
        hidden->SetActive(false);
        go->SetActive(true);
        EXPECT_EQ(group->Buttons().size(), 4u) << "the active buttons only";

        buttons[1]->Press();
        // The clicked button gets the opposite of inverseBool and the others get inverseBool
        // itself. Normally button 1 is true and 0 and 2 are false; inverted, 1 is false and the
        // others are true.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(animators[i]->GetBool("Selected"), (i == 1) != inverse) << i;
        // Pressing a button that has no animator must not clear the earlier mark, so button 1
        // keeps its value.
        withoutAnimator->Press();
        EXPECT_EQ(animators[1]->GetBool("Selected"), !inverse) << "a target without an animator changes nothing";
    }
}

TEST_F(CommonWidgets, TwoGroupsKeepTheirOwnFlagNames)
{
    // Builds a group with a single button, returns the button and hands its animator back through
    // the reference. The flag name is set before the object is activated.
    auto makeGroup = [](const char* flag, Animator*& animator) {
        GameObject* go = GameObject::Create(flag);
        go->SetActive(false);
        go->AddComponent<ButtonsToggleGroup>()->animationBoolName = flag;
        GameObject* child = GameObject::Create("Button");
        child->GetTransform()->SetParent(go->GetTransform(), false);
        Button* button = child->AddComponent<Button>();
        animator = AddAnimator(child);
        go->SetActive(true);
        return button;
    };
    Animator* first = nullptr;
    Animator* second = nullptr;
    Button* firstButton = makeGroup("Open", first);
    // Made after the first group and before the press. If the groups shared one flag name, the
    // press would set \"Chosen\" on the first animator.
    makeGroup("Chosen", second);
    firstButton->Press();
    EXPECT_TRUE(first->GetBool("Open")) << "not the flag of the group made last";
    EXPECT_FALSE(first->GetBool("Chosen"));
}

TEST_F(CommonWidgets, TheBuyButtonShowsThePlainPriceAndRaisesEveryClick)
{
    GameObject* go = GameObject::Create("Buy");
    go->SetActive(false);
    auto* buy = go->AddComponent<BuyButtonCommon>();
    buy->button = go->AddComponent<Button>();
    buy->priceLabels = {GameObject::Create("A")->AddComponent<Text>(), GameObject::Create("B")->AddComponent<Text>()};
    // Set to something that would be visible in the label. The check for a bare \"250\" shows that
    // Initialize does not apply this format.
    buy->priceFormat = "{0} coins";
    buy->activeRoot = GameObject::Create("Active");
    buy->inactiveRootRoot = GameObject::Create("Inactive");
    go->SetActive(true);
    // A press with nobody connected has to pass without harm. The counter is connected afterwards
    // and so does not include it.
    buy->button->Press(); // no handler yet: nothing to raise

    int clicks = 0;
    buy->OnClick().Connect([&clicks] { ++clicks; });
    for (bool active : {true, false}) {
        buy->Initialize(250, active);
        for (const auto& label : buy->priceLabels) EXPECT_EQ(label->text, "250");
        EXPECT_EQ(buy->activeRoot->ActiveSelf(), active);
        EXPECT_EQ(buy->inactiveRootRoot->ActiveSelf(), !active);
        EXPECT_TRUE(buy->button->interactable) << "the button itself is left as it is";
    }
    // The loop ended with active set to false, so these presses also show that the inactive look
    // does not block clicks. Each press counts, even two within one frame.
    buy->button->Press();
    buy->button->Press();
    EXPECT_EQ(clicks, 2);
}

TEST_F(CommonWidgets, TwoQuickPressesMakeOneDoubleClick)
{
    auto clock = std::make_shared<FakeClock>();
    // The detector measures the gap with the installed clock, so the test sets the time between
    // presses exactly by advancing it. Stepping a frame gives the detector the chance to close its
    // window.
    ScopedClock installed(clock);
    int doubles = 0;
    auto subscription = bus->InputEvents().DoubleClicked()->Subscribe([&doubles](Unit) { ++doubles; });
    auto* detector = GameObject::Create("DoubleClick")->AddComponent<DoubleClick>();
    auto press = [&] { bus->InputEvents().PointerDown(nullptr); };

    press();
    clock->Advance(0.15);
    press();
    EXPECT_EQ(doubles, 1) << "150 ms apart";
    // A completed double click also ends the wait. Otherwise a third quick press would pair with
    // the second and report another one.
    EXPECT_FALSE(detector->IsWaiting());

    press();
    EXPECT_TRUE(detector->IsWaiting()) << "a third quick press starts a new wait";
    // The window lies somewhere between the 150 ms that paired above and the 250 ms here that do
    // not.
    clock->Advance(0.25);
    Runtime::Step(kFrame);
    EXPECT_FALSE(detector->IsWaiting()) << "the window closed by itself";
    press();
    EXPECT_EQ(doubles, 1) << "250 ms apart: two first presses";
    EXPECT_TRUE(detector->IsWaiting());

    // The detector is still waiting for a second press at this moment, so the press 50 ms later
    // would make a double click if disabling had not stopped it.
    detector->GetGameObject()->SetActive(false);
    clock->Advance(0.05);
    press();
    EXPECT_EQ(doubles, 1) << "a disabled detector does not listen";
    EXPECT_EQ(bus->InputEvents().OnPointerDown().Count(), 0u);
    subscription->Dispose();
}

TEST_F(CommonWidgets, TheAutoIncrementShowsTheSoftCurrencyOrWhatTheRunEarned)
{
    auto statistics = std::make_shared<Corvel::StatisticsManager>();
    Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(
        statistics);
    statistics->SetSoftCurrency(120);
    for (bool byRun : {false, true}) {
        SCOPED_TRACE(byRun);
        // The previous pass left 150 here, so the amount is put back before the display is
        // enabled.
        statistics->SetSoftCurrency(120);
        MoneyFixture money;
        GameObject* go = GameObject::Create("Auto");
        // Inactive until its fields are set, because being enabled is what makes the display read
        // showByRun and the amount.
        go->SetActive(false);
        auto* display = go->AddComponent<MoneyAutoIncrement>();
        display->moneyWidget = money.widget;
        display->showByRun = byRun;
        go->SetActive(true);
        Runtime::Step(kFrame);
        EXPECT_EQ(money.widget->MoneyCount(), 120) << "before a level started the run counts from 0";

        // The start of a level fixes the amount that a run is measured from, here 120. With 150
        // afterwards, showByRun gives 150 - 120 = 30, while the plain display gives 150.
        bus->LevelEvents().StartLevel(nullptr);
        statistics->SetSoftCurrency(150);
        EXPECT_EQ(money.widget->MoneyCount(), 120) << "refreshed only when enabled or started";
        // Switching the object off and on forces a refresh, since a change of the currency alone
        // does not reach the label.
        go->SetActive(false);
        go->SetActive(true);
        EXPECT_EQ(money.widget->MoneyCount(), byRun ? 30 : 150);
    }
}
