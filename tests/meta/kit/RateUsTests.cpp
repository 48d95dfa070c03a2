// The rate-us popups: the once-per-install question, the stars, what each rating records
// and opens, the rewarded popup's texts, reward state, appear animation and closing, and
// popups whose optional parts are absent.
#include "KitFixture.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "meta/kit/RateUsRewardedPopup.h"

#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using namespace Modules::Quillon;
using Modules::Quillon::RateUs::RateUsPopup;
using Modules::Quillon::RateUs::RateUsSettings;
using Modules::Quillon::RateUs::StarButton;
using Modules::Quillon::RateUsRewarded::RateUsRewardedPopup;
using Modules::Quillon::RateUsRewarded::RateUsRewardedPopupSettings;
using KitTesting::KitTest;

namespace {

// Builds rate-us popups in code, presses their buttons and reads back the parts, the animator
// triggers, the preferences and the callback counts. Popup makes the plain or the rewarded kind,
// Rewarded adds the reward parts on top of it, and both leave the object inactive until the test
// activates root. The rewarded popup then takes its texts and callbacks through Initialize, after
// which a star press and the rate button lead either straight to the exit or to the receive
// button. The counters exits, rewards and hides tell which of these ends was reached.
const char* const kTriggers = R"({"parameters": [{"name": "show", "type": "Trigger"}, {"name": "hide", "type": "Trigger"},
  {"name": "StarPressed", "type": "Trigger"}, {"name": "SwitchToReward", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle"}]}]})";

class RateUsTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The controller has one state and no transitions, so nothing uses up a trigger once it is
        // set. That is why the tests can read triggers back with GetBool long after the popup set
        // them.
        triggers = AnimatorController::Parse(kTriggers);
        ASSERT_NE(triggers, nullptr);
        // OnExit belongs to the class and not to one popup, so exits adds up over all popups of a
        // test. A test that makes several has to reset it or expect the sum.
        RateUsPopup::OnExit().Connect([this] { ++exits; });
    }

    GameObject* Child(GameObject* parent, const std::string& name)
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>(name, parent->GetTransform());
        return go;
    }
    Button* ButtonUnder(GameObject* parent, const std::string& name) { return Child(parent, name)->AddComponent<Button>(); }
    Animator* AnimatorOn(GameObject* go)
    {
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(triggers);
        return a;
    }

    // Every part of the popup set; the popup's object is activated once they are.
    template <class TPopup>
    TPopup* Popup(bool withOptionalParts = true)
    {
        // Each call makes a canvas of its own and points root at the new popup. After a second
        // call root no longer leads to the first one, although that one still exists.
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        root = Child(canvas, "RateUs");
        // Inactive before the component is added, so that its activation and start code runs only
        // once the test calls SetActive(true) and finds the buttons already in place.
        root->SetActive(false);
        auto* popup = root->AddComponent<TPopup>();
        if (withOptionalParts) {
            popup->animator = AnimatorOn(root);
            popup->closePopupButton = ButtonUnder(root, "Close");
            popup->nextStateButton = ButtonUnder(root, "Next");
            popup->rateStateButton.activeButton = ButtonUnder(root, "Rate");
            popup->rateStateButton.inactiveButtonRoot = Child(root, "RateInactive");
        }
        // The buttons are made even without the optional parts, since a rating needs them. Index i
        // stands for i + 1 stars, so pressing starButtons[2] gives 3.
        for (int i = 0; i < 5; ++i) {
            StarButton star;
            star.button = ButtonUnder(root, "Star" + std::to_string(i));
            if (withOptionalParts) {
                // This animator gets no controller, because the tests only ask whether it is still
                // enabled.
                star.bounceAnimator = star.button->GetGameObject()->AddComponent<Animator>();
                star.fillStar = Child(star.button->GetGameObject(), "Fill")->AddComponent<Image>();
            }
            popup->starButtons.push_back(star);
        }
        return popup;
    }

    RateUsRewardedPopup* Rewarded(bool withOptionalParts = true)
    {
        // Popup comes first because it sets root, under which the reward parts are created.
        auto* popup = Popup<RateUsRewardedPopup>(withOptionalParts);
        auto& d = popup->commonData;
        // Set in both variants: it is the button that pays the reward, and the test without
        // optional parts presses it too.
        d.receiveRewardButton = ButtonUnder(root, "Receive");
        if (withOptionalParts) {
            popup->mainAnimator = AnimatorOn(Child(root, "Main"));
            d.rewardRoot = Child(root, "Reward");
            d.rewardFormatTexts = {Child(root, "RewardA")->AddComponent<Text>(), Child(root, "RewardB")->AddComponent<Text>()};
            d.thanksText = Child(root, "Thanks")->AddComponent<Text>();
            d.descriptionText = Child(root, "Description")->AddComponent<Text>();
            d.particleFlash = Child(root, "Flash")->AddComponent<ParticleSystem>();
            d.particleIdle = Child(root, "Idle")->AddComponent<ParticleSystem>();
            // With play on awake switched off, a system found playing was started by the popup and
            // not by the activation of its object.
            d.particleFlash->main.playOnAwake = false;
            d.particleIdle->main.playOnAwake = false;
            d.loaderButton = Child(root, "Loader");
            GameObject* graphic = Child(root, "Skeleton");
            auto* skeleton = graphic->AddComponent<UiSkeleton>();
            skeleton->skeletonDataAsset = KitTesting::StarSkeleton();
            d.sequenceAnimationData = {skeleton, {"appear", "idle"}};
            // The wait before the appear animation, which the early-close test uses to close the
            // popup while the animation is still pending.
            d.animationDelay = 0.5f;
        }
        return popup;
    }

    std::shared_ptr<RateUsRewardedPopupSettings> Settings(bool reward)
    {
        // Description stays unset, so a popup initialised with this shows its default message
        // there until a test fills it in. The callbacks write to the fixture's counters.
        auto s = std::make_shared<RateUsRewardedPopupSettings>();
        s->FeedbackText = "Thanks for the feedback";
        s->IsRewardAvailable = reward;
        s->RewardText = "+50";
        s->ThankYouText = "Thank you!";
        s->RewardCallback = [this] { ++rewards; };
        s->HideCallback = [this] { ++hides; };
        return s;
    }

    static bool Filled(const StarButton& star) { return star.fillStar->GetGameObject()->ActiveSelf(); }
    static std::vector<bool> Fills(const RateUsPopup& popup)
    {
        std::vector<bool> out;
        for (const auto& star : popup.starButtons) out.push_back(Filled(star));
        return out;
    }
    static bool Shown(const Component* part) { return part->GetGameObject()->ActiveSelf(); }

    std::shared_ptr<AnimatorController> triggers;
    GameObject* root = nullptr;
    int exits = 0;
    int rewards = 0;
    int hides = 0;
};

TEST_F(RateUsTest, ShowAnswersTrueOncePerInstall)
{
    EXPECT_TRUE(RateUsPopup::Show());
    EXPECT_FALSE(RateUsPopup::Show());
    EXPECT_EQ(PlayerPrefs::GetInt(RateUsSettings::WasRateUsShownKey, -1), 1);

    // A restart on the same preferences once they were saved.
    Corvel::CustomPlayerPrefs::Save();
    // The runtime is stopped and started again on the same data directory, so only what was saved
    // survives.
    Runtime::Shutdown();
    RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = dataDir_;
    Runtime::Initialize(config);
    // Without this a singleton could still hold the answer in memory, and the last check would not
    // prove that it came from the preferences.
    ResetSingletons();
    EXPECT_FALSE(RateUsPopup::Show());
}

TEST_F(RateUsTest, StarsFillUpToThePressedOneAndTheFirstPressStopsTheBounces)
{
    RateUsPopup* popup = Popup<RateUsPopup>();
    root->SetActive(true);
    Frames(1);  // Start: no stars, the rate button unusable
    EXPECT_EQ(Fills(*popup), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_FALSE(Shown(popup->rateStateButton.activeButton.Get()));
    EXPECT_TRUE(popup->rateStateButton.inactiveButtonRoot->ActiveSelf());

    popup->starButtons[2].button->Press();
    EXPECT_EQ(Fills(*popup), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(popup->CurrentRateStars(), 3);
    for (const auto& star : popup->starButtons) EXPECT_FALSE(star.bounceAnimator->Enabled());
    EXPECT_TRUE(Shown(popup->rateStateButton.activeButton.Get()));
    EXPECT_FALSE(popup->rateStateButton.inactiveButtonRoot->ActiveSelf());

    // A later press replaces the rating, also downwards: the count goes from 3 to 1 and stars two
    // and three empty again.
    popup->starButtons[0].button->Press();
    EXPECT_EQ(Fills(*popup), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(popup->CurrentRateStars(), 1);

    // Deactivated, the popup leaves its buttons without its listeners.
    root->SetActive(false);
    EXPECT_EQ(popup->starButtons[0].button->onClick.ListenerCount(), 0u);
    EXPECT_EQ(popup->closePopupButton->onClick.ListenerCount(), 0u);
    EXPECT_EQ(popup->nextStateButton->onClick.ListenerCount(), 0u);
    EXPECT_EQ(popup->rateStateButton.activeButton->onClick.ListenerCount(), 0u);
}

TEST_F(RateUsTest, FourOrFiveStarsOpenTheStorePageAndEveryRatingIsRecorded)
{
    RateUsSettings::Instance()->urlAndroid = "https://store.example.com/test-page";
    // The values lie on both sides of the limit: 3 is recorded without opening the page, while 4
    // and 5 do both.
    for (int stars : {3, 4, 5}) {
        SCOPED_TRACE(stars);
        // The rated mark outlives a popup. Without deleting it the second and third rounds would
        // find the game rated before any press.
        Corvel::CustomPlayerPrefs::DeleteKey(RateUsSettings::WasGameRatedKey);
        exits = 0;
        RateUsPopup* popup = Popup<RateUsPopup>();
        root->SetActive(true);
        Frames(1);
        // Made anew in each round, so that a page opened for 4 stars is not counted for 5.
        Engine::LogCapture capture;
        popup->starButtons[static_cast<std::size_t>(stars - 1)].button->Press();
        popup->rateStateButton.activeButton->Press();
        EXPECT_TRUE(RateUsSettings::Instance()->WasGameRated());
        EXPECT_EQ(capture.ContainsAny("OpenURL https://store.example.com/test-page"), stars >= 4);
        // The last opened address is kept between rounds, so it is compared only where this round
        // should have set it.
        if (stars >= 4) {
            EXPECT_EQ(Application::LastOpenedURL(), "https://store.example.com/test-page");
        }
        EXPECT_EQ(exits, 1);
        EXPECT_TRUE(popup->animator->GetBool("hide"));
        EXPECT_FALSE(popup->animator->GetBool("show"));
    }
}

TEST_F(RateUsTest, ClosingWithoutRatingRecordsNothing)
{
    RateUsPopup* popup = Popup<RateUsPopup>();
    root->SetActive(true);
    popup->OnShow();
    EXPECT_TRUE(popup->animator->GetBool("show"));
    // A star alone is not a rating. Only the rate button records one, so leaving after five stars
    // still counts as not rated.
    popup->starButtons[4].button->Press();
    // The close button and the next button each raise the exit event, which makes two exits from
    // one popup.
    popup->closePopupButton->Press();
    popup->nextStateButton->Press();
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(RateUsSettings::Instance()->WasGameRated());
}

TEST_F(RateUsTest, TheRewardedPopupTakesItsTextsAndStateFromTheSettings)
{
    RateUsRewardedPopup* popup = Rewarded();
    root->SetActive(true);
    auto settings = Settings(true);
    // Nothing is rated yet, so both the receive button and the usable rate button are hidden
    // although a reward is on offer.
    popup->Initialize(settings);
    auto& d = popup->commonData;
    EXPECT_EQ(d.descriptionText->text, RateUsRewardedPopup::DefaultMessage);  // no Description
    EXPECT_EQ(d.thanksText->text, "Thank you!");
    for (const auto& text : d.rewardFormatTexts) EXPECT_EQ(text->text, "+50");
    EXPECT_TRUE(d.rewardRoot->ActiveSelf());
    EXPECT_FALSE(d.loaderButton->ActiveSelf());
    EXPECT_FALSE(Shown(d.receiveRewardButton.Get()));
    EXPECT_FALSE(Shown(popup->rateStateButton.activeButton.Get()));
    EXPECT_TRUE(d.particleIdle->IsPlaying());

    // The same popup is initialised a second time. The texts and the reward root must follow the
    // new settings, and the missing reward text falls back to the default message.
    settings = Settings(false);
    settings->Description = "Do you like it?";
    settings->RewardText.reset();
    popup->Initialize(settings);
    EXPECT_EQ(d.descriptionText->text, "Do you like it?");
    EXPECT_FALSE(d.rewardRoot->ActiveSelf());
    EXPECT_EQ(d.rewardFormatTexts[1]->text, RateUsRewardedPopup::DefaultMessage);

    // Any other settings class is refused and changes nothing.
    Engine::LogCapture capture;
    popup->Initialize(std::make_shared<RateUsRewarded::IRateUsRewardedPopupSettings>());
    EXPECT_TRUE(capture.Contains(LogType::Error, "must be a RateUsRewardedPopupSettings"));
    // The popup still holds the settings of the second call.
    EXPECT_EQ(popup->Settings(), settings);
}

TEST_F(RateUsTest, WithoutARewardThePopupClosesRightAfterRating)
{
    RateUsRewardedPopup* popup = Rewarded();
    root->SetActive(true);
    popup->Initialize(Settings(false));
    popup->starButtons[1].button->Press();
    // No reward is available, so the press closes the popup within the same call: the exit event
    // and the hide callback each come once, and the reward callback does not run.
    popup->rateStateButton.activeButton->Press();
    EXPECT_TRUE(RateUsSettings::Instance()->WasGameRated());
    EXPECT_TRUE(popup->mainAnimator->GetBool("StarPressed"));
    EXPECT_FALSE(popup->mainAnimator->GetBool("SwitchToReward"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(Shown(popup->commonData.receiveRewardButton.Get()));
    EXPECT_FALSE(popup->commonData.particleIdle->IsPlaying());
}

TEST_F(RateUsTest, WithARewardRatingSwitchesToTheReceiveButtonWhichPaysAndCloses)
{
    RateUsRewardedPopup* popup = Rewarded();
    root->SetActive(true);
    popup->Initialize(Settings(true));
    Engine::LogCapture capture;
    popup->starButtons[4].button->Press();
    popup->rateStateButton.activeButton->Press();
    EXPECT_TRUE(capture.ContainsAny("OpenURL"));
    // With a reward the popup stays open after the rating, since the receive button has yet to be
    // pressed.
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(popup->mainAnimator->GetBool("SwitchToReward"));
    EXPECT_FALSE(Shown(popup->rateStateButton.activeButton.Get()));
    // Neither form of the rate button may remain, or the player could rate again instead of taking
    // the reward.
    EXPECT_FALSE(popup->rateStateButton.inactiveButtonRoot->ActiveSelf());
    EXPECT_EQ(popup->commonData.descriptionText->text, "Thanks for the feedback");
    ASSERT_TRUE(Shown(popup->commonData.receiveRewardButton.Get()));

    // Called directly, since the test's controller holds nothing that could start the effects.
    popup->PlayRatedFxs();
    EXPECT_TRUE(popup->commonData.particleFlash->IsPlaying());

    // This one press pays, reports the hide and raises the exit, each exactly once, and stops the
    // flash.
    popup->commonData.receiveRewardButton->Press();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(popup->commonData.particleFlash->IsPlaying());
}

TEST_F(RateUsTest, TheAppearAnimationPlaysAfterItsDelayUnlessThePopupClosesFirst)
{
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly);
        RateUsRewardedPopup* popup = Rewarded();
        root->SetActive(true);
        UiSkeleton* skeleton = popup->commonData.sequenceAnimationData.skeletonGraphic.Get();
        popup->Initialize(Settings(true));
        EXPECT_FALSE(skeleton->GetGameObject()->ActiveSelf());
        // Two frames end inside the 0.5 delay and the four after them pass it. Both rounds run the
        // same number of frames, so the early close is the only difference.
        Frames(2);
        if (closeEarly) popup->ClosePopup();
        Frames(4);
        if (closeEarly) {
            // The close must cancel the waiting start. Otherwise the skeleton would appear on a
            // popup that has already gone through its exit.
            EXPECT_FALSE(skeleton->GetGameObject()->ActiveSelf());
            EXPECT_EQ(skeleton->GetAnimationState()->GetCurrent(0), nullptr);
            EXPECT_EQ(hides, 1);
            continue;
        }
        ASSERT_TRUE(skeleton->GetGameObject()->ActiveSelf());
        TrackEntryPtr appear = skeleton->GetAnimationState()->GetCurrent(0);
        ASSERT_NE(appear, nullptr);
        EXPECT_EQ(appear->AnimationName(), "appear");
        // The idle animation is queued behind the appear animation on track 0 and loops, so the
        // skeleton does not stop after its entrance.
        ASSERT_NE(appear->Next(), nullptr);
        EXPECT_EQ(appear->Next()->AnimationName(), "idle");
        EXPECT_TRUE(appear->Next()->Loop());
        EXPECT_FLOAT_EQ(appear->Next()->Delay(), 0.5f);
    }
}

TEST_F(RateUsTest, APopupWithoutItsOptionalPartsStillRatesAndCloses)
{
    RateUsRewardedPopup* popup = Rewarded(false);
    root->SetActive(true);
    Frames(1);
    popup->Initialize(Settings(true));
    popup->PlayRatedFxs();
    popup->OnShow();
    popup->starButtons[3].button->Press();
    EXPECT_EQ(popup->CurrentRateStars(), 4);
    // There is no rate button to press in this variant, so its handler is called directly.
    popup->RateButton_OnClick();
    EXPECT_TRUE(Shown(popup->commonData.receiveRewardButton.Get()));
    // Enough frames for the appear delay to run out, which must do no harm when there is no
    // skeleton.
    Frames(8);
    popup->commonData.receiveRewardButton->Press();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(exits, 1);

    // A plain popup without parts, rated before any star.
    RateUsPopup* plain = Popup<RateUsPopup>(false);
    root->SetActive(true);
    Frames(1);
    // No star was pressed, yet the handler still closes the popup. The count of 2 includes the
    // exit of the rewarded popup above.
    plain->RateButton_OnClick();
    EXPECT_EQ(exits, 2);
}

} // namespace
