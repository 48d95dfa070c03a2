// The rewarded-video buttons over a scripted ad manager: the click, the waiting look with
// its countdown and polling, the show results, the offers of the placement's settings, and
// buttons whose optional parts are missing.
#include "KitFixture.h"

#include "engine/content/Serialization.h"
#include "engine/render/Camera.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/startup/Services.h"
#include "meta/kit/RewardedVideoButtons.h"
#include "tests/support/AdvertisingManagerStub.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Modules::Quillon::RewardedVideo;
using KitTesting::KitTest;
using Modules::General::Services;

namespace RewardedButtonsTest {

// Answers every request with `answer` at once (or keeps the callback when it is empty);
// a video is available while `available`.
struct ScriptedAds : Engine::Object, TestSupport::AdvertisingManagerStub {
    bool available = false;
    std::optional<AdActionResultType> answer = AdActionResultType::NotAvailable;
    std::vector<std::string> requests;
    int availabilityChecks = 0;
    AdCallback pending;
    std::map<std::string, RewardedVideoPlacementSettings> placements;

    void TryShowAdByModule(AdModule module, const std::string& placement, AdCallback callback) override
    {
        requests.push_back(std::to_string(static_cast<int>(module)) + "@" + placement);
        if (answer) {
            if (callback) callback(*answer);
        } else {
            pending = std::move(callback);
        }
    }
    bool IsAdModuleByPlacementAvailable(AdModule module, const std::string&) override
    {
        ++availabilityChecks;
        return module == AdModule::RewardedVideo && available;
    }
    RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement) override
    {
        auto found = placements.find(placement);
        if (found == placements.end()) throw Engine::ArgumentException("Placement " + placement + " is not valid");
        return found->second;
    }
};

class ButtonTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        Services::ResetForTests();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override
    {
        Services::ResetForTests();
        KitTest::TearDown();
    }

    ScriptedAds& RegisterAds()
    {
        ads = std::make_shared<ScriptedAds>();
        Services::CreateServiceSingleton<Modules::General::IAdvertisingManager, ScriptedAds>(ads);
        return *ads;
    }
    GameObject* Child(GameObject* parent, const std::string& name)
    {
        return GameObject::CreateWithTransform<RectTransform>(name, parent->GetTransform());
    }
    Button* ButtonUnder(GameObject* parent, const std::string& name) { return Child(parent, name)->AddComponent<Button>(); }

    // A button with every part set, enabled once they are.
    template <class T>
    T* MakeButton(bool withParts = true)
    {
        GameObject* root = Child(canvas, "RewardButton");
        root->SetActive(false);
        auto* button = root->AddComponent<T>();
        if (withParts) {
            button->rewardButton = ButtonUnder(root, "Reward");
            button->videoImageComponent = Child(root, "VideoIcon");
            button->advertisingLoaderComponent = Child(root, "Loader");
            button->counter = Child(root, "Counter")->template AddComponent<Text>();
            if constexpr (std::is_base_of_v<BaseRewardVideoButton, T>) button->skipButton = ButtonUnder(root, "Skip");
            if constexpr (std::is_base_of_v<RewardVideoButtonWithChoices, T>) {
                button->freeRewardButton = ButtonUnder(root, "Free");
                button->rewardButtonComponent = Child(root, "RewardPart");
                button->secondaryButtonComponent = Child(root, "SecondaryPart");
                button->freeRewardButtonComponent = Child(root, "FreePart");
            }
            if constexpr (std::is_base_of_v<CompositeRewardVideoButton, T>) {
                button->compositeSkipButton = ButtonUnder(root, "CompositeSkip");
                button->compositeSkipButtonComponent = Child(root, "CompositeSkipPart");
            }
        }
        root->SetActive(true);
        return button;
    }
    static bool Shown(const Handle<GameObject>& object) { return object.Get()->ActiveSelf(); }
    static bool CounterShown(const SingleRewardedVideoButton& b) { return b.counter.Get()->GetGameObject()->ActiveSelf(); }
    static std::string Label(const SingleRewardedVideoButton& b) { return b.counter.Get()->text; }

    GameObject* canvas = nullptr;
    std::shared_ptr<ScriptedAds> ads;
};

TEST_F(ButtonTest, ANotAvailableClickWaitsWithALoaderAndCountsDownFromNine)
{
    RegisterAds();
    auto* button = MakeButton<SingleRewardedVideoButton>();
    button->Initialize("Chest");
    std::vector<AdActionResultType> shown;
    button->OnRewardedVideoShown = [&shown](AdActionResultType type) { shown.push_back(type); };

    button->rewardButton.Get()->onClick.Invoke();
    EXPECT_EQ(ads->requests, std::vector<std::string>{"1@Chest"});
    EXPECT_EQ(shown, std::vector<AdActionResultType>{AdActionResultType::NotAvailable});
    EXPECT_TRUE(button->IsTimerStarted());
    EXPECT_TRUE(button->rewardButton.Get()->interactable) << "the answer gives the button back";
    EXPECT_FALSE(Shown(button->videoImageComponent));
    EXPECT_TRUE(Shown(button->advertisingLoaderComponent));
    EXPECT_EQ(Label(*button), "9");

    Frames(8); // 1 s
    EXPECT_EQ(Label(*button), "9");
    Frames(2);
    EXPECT_EQ(Label(*button), "8");
    Frames(80); // past 10 s
    EXPECT_FALSE(CounterShown(*button));
    EXPECT_TRUE(Shown(button->advertisingLoaderComponent));
    EXPECT_TRUE(button->IsTimerStarted()) << "it goes on polling";
    const int checks = ads->availabilityChecks;
    Frames(4);
    EXPECT_EQ(ads->availabilityChecks, checks + 4);
    EXPECT_EQ(ads->requests.size(), 1u);
}

TEST_F(ButtonTest, AVideoBecomingAvailableStartsWithoutAClickAndTheButtonStaysInteractable)
{
    RegisterAds();
    auto* button = MakeButton<SingleRewardedVideoButton>();
    button->Initialize("Chest");
    button->rewardButton.Get()->onClick.Invoke();
    Frames(3);
    ads->available = true;
    ads->answer.reset();
    Frames(1);
    EXPECT_EQ(ads->requests.size(), 2u);
    EXPECT_FALSE(button->IsTimerStarted());
    EXPECT_TRUE(button->rewardButton.Get()->interactable);
    Frames(3);
    EXPECT_EQ(ads->requests.size(), 2u) << "no second request while the first is open";

    ads->pending(AdActionResultType::Success);
    EXPECT_TRUE(Shown(button->videoImageComponent));
    EXPECT_FALSE(Shown(button->advertisingLoaderComponent));
    EXPECT_TRUE(CounterShown(*button));
    EXPECT_EQ(button->CurrentCounterValue(), 9);
    EXPECT_EQ(button->RemainingTime(), 10.0f);
}

TEST_F(ButtonTest, ShowResultsWhileWaitingAndOnASecondClick)
{
    RegisterAds();
    auto* button = MakeButton<SingleRewardedVideoButton>();
    button->Initialize("Chest");
    button->rewardButton.Get()->onClick.Invoke();
    Frames(26); // 3.25 s: 6.75 s left
    ads->answer.reset();
    button->rewardButton.Get()->onClick.Invoke();
    EXPECT_FALSE(button->rewardButton.Get()->interactable) << "asking";
    EXPECT_FALSE(button->IsTimerStarted());
    ads->pending(AdActionResultType::Error);
    EXPECT_TRUE(button->IsTimerStarted());
    EXPECT_EQ(button->RemainingTime(), 6.75f) << "a restarted wait keeps its time";

    button->OnRewardedVideoShow(AdActionResultType::NotAvailable);
    EXPECT_EQ(Label(*button), "6") << "the remaining whole seconds, not 9";

    for (AdActionResultType reset : {AdActionResultType::Skip, AdActionResultType::NoInternet}) {
        button->OnRewardedVideoShow(AdActionResultType::NotAvailable);
        button->OnRewardedVideoShow(reset);
        EXPECT_FALSE(button->IsTimerStarted());
        EXPECT_TRUE(Shown(button->videoImageComponent));
        EXPECT_EQ(button->RemainingTime(), 10.0f);
    }
}

TEST_F(ButtonTest, WithoutAnAdManagerAClickDoesNothing)
{
    auto* button = MakeButton<SingleRewardedVideoButton>();
    button->Initialize("Chest");
    bool shown = false;
    button->OnRewardedVideoShown = [&shown](AdActionResultType) { shown = true; };
    button->rewardButton.Get()->onClick.Invoke();
    Frames(2);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(button->IsTimerStarted());
    EXPECT_TRUE(button->rewardButton.Get()->interactable);
}

TEST_F(ButtonTest, TheOffersOfThePlacementSettings)
{
    ScriptedAds& manager = RegisterAds();
    manager.placements["Rv"] = {RewardedVideoShowingAdsState::Rewarded, 25.0f};
    manager.placements["Free"] = {RewardedVideoShowingAdsState::FreeReward, 30.0f};
    manager.placements["None"] = {RewardedVideoShowingAdsState::None, 0.0f};
    struct Case {
        std::string placement;
        bool composite;
        bool reward, secondary, free, compositeSkip;
    };
    const Case cases[] = {
        {"Rv", false, true, true, false, false},   {"Free", false, false, false, true, false},
        {"None", false, false, true, false, false}, {"Rv", true, true, true, false, false},
        {"Free", true, false, false, true, false}, {"None", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        RewardVideoButtonWithChoices* button = c.composite ? MakeButton<CompositeRewardVideoButton>()
                                                           : MakeButton<RewardVideoButtonWithChoices>();
        button->Initialize(c.placement);
        const std::string what = c.placement + (c.composite ? " composite" : "");
        EXPECT_EQ(Shown(button->rewardButtonComponent), c.reward) << what;
        EXPECT_EQ(Shown(button->secondaryButtonComponent), c.secondary) << what;
        EXPECT_EQ(Shown(button->freeRewardButtonComponent), c.free) << what;
        if (c.composite) {
            EXPECT_EQ(Shown(static_cast<CompositeRewardVideoButton*>(button)->compositeSkipButtonComponent),
                      c.compositeSkip)
                << what;
        }
    }
}

TEST_F(ButtonTest, FreeRewardAndVideoResultsAreReportedWithThePlacementsReward)
{
    ScriptedAds& manager = RegisterAds();
    manager.placements["Chest"] = {RewardedVideoShowingAdsState::FreeReward, 40.0f};
    auto* button = MakeButton<RewardVideoButtonWithChoices>();
    button->Initialize("Chest");
    std::vector<std::string> reports;
    button->OnRewardedVideoButtonShow.Connect([&](RewardedVideoShowingAdsState s, AdActionResultType r, float reward) {
        reports.push_back(std::to_string(static_cast<int>(s)) + "/" + std::to_string(static_cast<int>(r)) + "/" +
                          std::to_string(static_cast<int>(reward)));
    });
    button->freeRewardButton.Get()->onClick.Invoke();
    EXPECT_EQ(reports, std::vector<std::string>{"2/1/40"});
    EXPECT_TRUE(manager.requests.empty()) << "no ad is asked for";

    manager.answer = AdActionResultType::Success;
    button->rewardButton.Get()->onClick.Invoke();
    EXPECT_EQ(reports.back(), "1/1/40");
}

TEST_F(ButtonTest, APlacementWithoutRewardedVideoSettingsFailsInitialize)
{
    RegisterAds();
    auto* button = MakeButton<RewardVideoButtonWithChoices>();
    try {
        button->Initialize("Chest");
        FAIL() << "no throw";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Placement Chest is not valid");
    }
    EXPECT_EQ(button->Placement(), "") << "nothing changed";
}

TEST_F(ButtonTest, TheCompositeSkipRaisesSkipAndResets)
{
    ScriptedAds& manager = RegisterAds();
    manager.placements["None"] = {RewardedVideoShowingAdsState::None, 0.0f};
    auto* button = MakeButton<CompositeRewardVideoButton>();
    button->Initialize("None");
    int skips = 0;
    button->OnSkipButtonClick.Connect([&skips] { ++skips; });
    button->rewardButton.Get()->onClick.Invoke();
    EXPECT_TRUE(button->IsTimerStarted());
    button->compositeSkipButton.Get()->onClick.Invoke();
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(button->IsTimerStarted());
    EXPECT_TRUE(Shown(button->compositeSkipButtonComponent));
    EXPECT_FALSE(Shown(button->videoImageComponent)) << "a None offer leaves the icon as the wait left it";

    button->SetInteractable(false);
    EXPECT_FALSE(button->compositeSkipButton.Get()->interactable);
    EXPECT_FALSE(button->freeRewardButton.Get()->interactable);
    EXPECT_FALSE(button->skipButton.Get()->interactable);
}

TEST_F(ButtonTest, TheReRaisingButtonReportsEveryResultAndCanStopPolling)
{
    RegisterAds();
    auto* button = MakeButton<RewardedVideoAdvertisingButton>();
    button->Initialize("Chest");
    std::vector<AdActionResultType> results;
    button->OnRewardedVideoButtonShow.Connect([&results](AdActionResultType r) { results.push_back(r); });
    button->rewardButton.Get()->onClick.Invoke();
    EXPECT_EQ(results, std::vector<AdActionResultType>{AdActionResultType::NotAvailable});
    button->StopRewardRequest();
    const int checks = ads->availabilityChecks;
    Frames(3);
    EXPECT_EQ(ads->availabilityChecks, checks);
    EXPECT_TRUE(Shown(button->advertisingLoaderComponent)) << "the look stays";
}

TEST_F(ButtonTest, ButtonsWithoutTheirOptionalPartsSkipThem)
{
    ScriptedAds& manager = RegisterAds();
    manager.placements["Chest"] = {RewardedVideoShowingAdsState::Rewarded, 5.0f};
    SingleRewardedVideoButton* buttons[] = {MakeButton<SingleRewardedVideoButton>(false),
                                            MakeButton<BaseRewardVideoButton>(false),
                                            MakeButton<RewardVideoButtonWithChoices>(false),
                                            MakeButton<CompositeRewardVideoButton>(false),
                                            MakeButton<RewardedVideoAdvertisingButton>(false)};
    for (SingleRewardedVideoButton* button : buttons) {
        button->Initialize("Chest");
        button->SetInteractable(false);
        button->RewardButton_OnClick();
        EXPECT_TRUE(button->IsTimerStarted());
        Frames(90);
        button->OnRewardedVideoShow(AdActionResultType::NotAvailable);
        button->OnRewardedVideoShow(AdActionResultType::Success);
        button->ResetButtonCondition();
        button->GetGameObject()->SetActive(false);
        button->GetGameObject()->SetActive(true);
    }
    if (auto* choices = dynamic_cast<RewardVideoButtonWithChoices*>(buttons[2])) choices->FreeRewardButton_OnClick();
    if (auto* base = dynamic_cast<BaseRewardVideoButton*>(buttons[1])) base->SkipButton_OnClick();
}

} // namespace RewardedButtonsTest

BRIM_TYPE(RewardedButtonsTest::ScriptedAds, "RewardedButtonsTest", .Implements<Modules::General::IAdvertisingManager>())
