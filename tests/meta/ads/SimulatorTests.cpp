// The in-house ad simulator: the banner placeholder's layout, the countdowns, the canvas's
// shows and closes over the content's template, and the service's modules with their loads
// on game time, on a fake clock at 60 frames a second.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Screen.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "meta/ads/AdvertisingEditorCanvas.h"
#include "meta/ads/AdvertisingEditorService.h"
#include "meta/ads/BannerView.h"
#include "meta/ads/SimpleTimer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Modules::Advertising;
using Engine::DeviceOrientation;
using Engine::Vector2;

namespace {

// Checks the ad simulator from its pure parts up to the whole service. The layout tests call
// BannerView::GetBannerSettings with plain settings and an orientation, and the timer tests step
// SimpleTimer by hand, so neither needs a canvas. The rest use SimulatorTest: MakeService builds
// the service and attaches the Recorder to its modules, a test then shows or hides an ad, and
// stepped frames carry the outcome back as lines in the Recorder. A show or hide takes effect on
// the canvas within the call, but its event arrives on the next frame, which is why Frames(1)
// stands before so many checks.
constexpr int FramesPerSecond = 60;

// Both checks are non-fatal, so one failure reports x and y together, and the table tests run on
// through their remaining cases. The text names the case, since every case fails on the same line.
void ExpectVector(const Vector2& actual, const Vector2& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

} // namespace

// ---------------------------------------------------------------- banner layout

TEST(BannerLayout, DefaultBannerInPortraitSitsAboveTheHomeAreaAndTopBelowTheNotch)
{
    // The default density of 463 gives a multiplier of 3, so 320 by 50 becomes 960 by 150. The
    // shift is measured to the banner's middle: half the height, 75, plus 44 for the home area
    // makes 119.
    CustomBannerSettings settings;
    BannerViewSettings bottom = BannerView::GetBannerSettings(settings, DeviceOrientation::Portrait);
    ExpectVector(bottom.size, {960.0f, 150.0f}, "size");
    ExpectVector(bottom.anchor, {0.5f, 0.0f}, "anchor");
    ExpectVector(bottom.positionShift, {0.0f, 119.0f}, "shift");

    // At the top the shift points down, hence the minus: 75 plus 63 for the notch makes 138. With
    // both areas off just the half height is left.
    settings.position = BannerPosition::Top;
    BannerViewSettings top = BannerView::GetBannerSettings(settings, DeviceOrientation::Portrait);
    ExpectVector(top.anchor, {0.5f, 1.0f}, "anchor");
    ExpectVector(top.positionShift, {0.0f, -138.0f}, "shift");

    settings.useNotchArea = false;
    settings.useHomeButtonArea = false;
    ExpectVector(BannerView::GetBannerSettings(settings, DeviceOrientation::Portrait).positionShift, {0.0f, -75.0f},
                 "without the areas");
}

TEST(BannerLayout, DensityMultiplierRoundsHalvesToEven)
{
    struct Case {
        DeviceDPI preset;
        int custom;
        int multiplier;
    };
    // The custom densities fit a division by 160 with halves going to the even neighbour: 400 is
    // 2.5 and gives 2, 560 is 3.5 and gives 4, 240 is 1.5 and gives 2, 80 is 0.5 and gives 0.
    // Rounding halves up would break the 400 and 80 rows. None reads the custom density just as
    // Custom does.
    const Case cases[] = {
        {DeviceDPI::Iphone5, 0, 2},     {DeviceDPI::Iphone7Plus, 0, 3}, {DeviceDPI::IphoneX, 0, 3},
        {DeviceDPI::IphoneXr, 0, 2},    {DeviceDPI::IphoneXsMax, 0, 3}, {DeviceDPI::SamsungS8, 0, 4},
        {DeviceDPI::XiaomiRN5, 0, 3},   {DeviceDPI::Custom, 400, 2},    {DeviceDPI::Custom, 560, 4},
        {DeviceDPI::Custom, 0, 3},      {DeviceDPI::None, 0, 3},        {DeviceDPI::Custom, 80, 0},
        {DeviceDPI::None, 240, 2},
    };
    for (const Case& c : cases) {
        CustomBannerSettings settings;
        settings.currentDeviceDPI = c.preset;
        settings.customDeviceDPI = c.custom;
        const std::string what = std::to_string(static_cast<int>(c.preset)) + "/" + std::to_string(c.custom);
        ExpectVector(BannerView::GetBannerSettings(settings, DeviceOrientation::Portrait).size,
                     {320.0f * c.multiplier, 50.0f * c.multiplier}, what);
    }
    // A custom density of 0 counts as unset and falls back to 463, which explains the multiplier
    // of 3 in the two rows with 0 above.
    CustomBannerSettings zero;
    zero.currentDeviceDPI = DeviceDPI::Custom;
    EXPECT_EQ(zero.CurrentDeviceDPI(), 463);
}

TEST(BannerLayout, NotchShiftFollowsThePhysicalOrientation)
{
    // w, h = 960, 150; home 44; notch 63.
    struct Case {
        BannerPosition position;
        DeviceOrientation orientation;
        Vector2 shift;
    };
    // The notch counts only for a banner that touches the edge it is on. TopLeft in LandscapeRight
    // moves sideways by 480 + 63 = 543 and down by just 75, while BottomLeft upside down has the
    // notch below it and rises by 75 + 44 + 63 = 182. The home area stays at the bottom in each
    // orientation listed, and Unknown, FaceUp and FaceDown add no notch shift.
    const Case cases[] = {
        {BannerPosition::Top, DeviceOrientation::Portrait, {0, -138}},
        {BannerPosition::Top, DeviceOrientation::PortraitUpsideDown, {0, -75}},
        {BannerPosition::Top, DeviceOrientation::LandscapeLeft, {0, -75}},
        {BannerPosition::Bottom, DeviceOrientation::PortraitUpsideDown, {0, 182}},
        {BannerPosition::Bottom, DeviceOrientation::LandscapeRight, {0, 119}},
        {BannerPosition::TopLeft, DeviceOrientation::Portrait, {480, -138}},
        {BannerPosition::TopLeft, DeviceOrientation::LandscapeRight, {543, -75}},
        {BannerPosition::TopLeft, DeviceOrientation::LandscapeLeft, {480, -75}},
        {BannerPosition::TopRight, DeviceOrientation::Portrait, {-480, -138}},
        {BannerPosition::TopRight, DeviceOrientation::LandscapeLeft, {-543, -75}},
        {BannerPosition::BottomLeft, DeviceOrientation::PortraitUpsideDown, {480, 182}},
        {BannerPosition::BottomLeft, DeviceOrientation::LandscapeRight, {543, 119}},
        {BannerPosition::BottomRight, DeviceOrientation::PortraitUpsideDown, {-480, 182}},
        {BannerPosition::BottomRight, DeviceOrientation::LandscapeLeft, {-543, 119}},
        {BannerPosition::BottomRight, DeviceOrientation::Portrait, {-480, 119}},
        {BannerPosition::Top, DeviceOrientation::Unknown, {0, -75}},
        {BannerPosition::Top, DeviceOrientation::FaceUp, {0, -75}},
        {BannerPosition::Bottom, DeviceOrientation::FaceDown, {0, 119}},
    };
    for (const Case& c : cases) {
        CustomBannerSettings settings;
        settings.position = c.position;
        ExpectVector(BannerView::GetBannerSettings(settings, c.orientation).positionShift, c.shift,
                     std::to_string(static_cast<int>(c.position)) + " in " +
                         std::to_string(static_cast<int>(c.orientation)));
    }
}

TEST(BannerLayout, UnknownSizeTypeIsZeroSizedAndUnknownPositionIsTheLowerLeftWithoutShift)
{
    CustomBannerSettings settings;
    // The cast makes a value outside the enum, as a damaged settings asset could hold; the layout
    // must answer with a zero size.
    settings.sizeType = static_cast<BannerSizeType>(7);
    ExpectVector(BannerView::GetBannerSettings(settings, DeviceOrientation::Portrait).size, {0, 0}, "size");

    settings.sizeType = BannerSizeType::BannerType_Custom;
    // A custom size is scaled by the density as well: 100 by 20 times 3 is 300 by 60. The unknown
    // position drops the whole shift, half size and areas included, in all four orientations.
    settings.customBannerSize = {100, 20};
    settings.position = static_cast<BannerPosition>(9);
    for (DeviceOrientation o : {DeviceOrientation::Portrait, DeviceOrientation::PortraitUpsideDown,
                                DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeRight}) {
        const BannerViewSettings layout = BannerView::GetBannerSettings(settings, o);
        ExpectVector(layout.size, {300, 60}, "custom size");
        ExpectVector(layout.anchor, {0, 0}, "anchor");
        ExpectVector(layout.positionShift, {0, 0}, "shift");
    }
}

// ---------------------------------------------------------------- timers

TEST(SimpleTimer, AStepLandingExactlyOnZeroCompletesOnce)
{
    int calls = 0;
    SimpleTimer timer(1.0f, [&calls] { ++calls; });
    // 0.5 and 1.0 are exact in binary, so the second step lands on 0 with no rounding error and
    // tests the boundary itself. The third step shows that a finished timer stays quiet.
    timer.CustomUpdate(0.5f);
    EXPECT_EQ(calls, 0);
    timer.CustomUpdate(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timer.RemainingTime(), 0.0f);
    timer.CustomUpdate(0.5f);
    EXPECT_EQ(calls, 1);

    // A reset arms a finished timer again with a new callback. The step of 1.0 is longer than the
    // 0.25 left, and the remainder must not go below 0.
    timer.ResetTimer(0.25f, [&calls] { ++calls; });
    timer.CustomUpdate(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(timer.RemainingTime(), 0.0f) << "an overshoot stops at 0";
}

TEST(SimpleTimer, AResetToZeroCallsBackAtOnceOnlyWithACallback)
{
    int calls = 0;
    // The constructor follows the same rule as a reset: with no time to wait, the callback runs
    // before the constructor returns.
    SimpleTimer timer(0.0f, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The null callback also replaces the old one, so neither the reset nor the later update
    // raises the count.
    timer.ResetTimer(0.0f, nullptr);
    timer.CustomUpdate(1.0f);
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- canvas and service

namespace {

// What the modules raised, as "Banner answer Success", "RewardedVideo hide Skip", ...
struct Recorder {
    std::vector<std::string> events;
    // The handlers hold this Recorder's address and are not unsubscribed, so it must stay in place
    // for as long as the modules can raise events. Lines are kept in the order they were raised,
    // across all watched modules.
    void Watch(IEventAds& module)
    {
        module.OnAdRespond().Subscribe([this](IAdvertisingService*, AdModule m, int, AdActionResultType r,
                                              const std::string&, const std::string&) {
            events.push_back(ToString(m) + " answer " + ToString(r));
        });
        module.OnAdShow().Subscribe([this](IAdvertisingService*, AdModule m, AdActionResultType r, int,
                                           const std::string&, const std::string&) {
            events.push_back(ToString(m) + " show " + ToString(r));
        });
        module.OnAdHide().Subscribe([this](IAdvertisingService*, AdModule m, AdActionResultType r, const std::string&,
                                           const std::string&) { events.push_back(ToString(m) + " hide " + ToString(r)); });
    }
    // Counts whole-line matches, so a Skip is never taken for a Success of the same module; no
    // match gives 0.
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const auto& e : events) n += e == line ? 1 : 0;
        return n;
    }
};

// Drives the service without a manager, so tests reach the modules, the canvas and the settings
// directly. Unless a test calls Initialize itself, no module is loaded.
class SimulatorTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Services, the scheduler, the settings instance and the canvas template all outlive a
        // test. Clearing them here means that each test loads fresh settings and starts without a
        // canvas, whatever ran before.
        Modules::General::Services::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        AdvertisingEditorSettings::ResetInstanceForTests();
        auto& canvasTemplate = AdvertisingEditorCanvas::CanvasTemplate();
        canvasTemplate.path = AdvertisingEditorCanvas::CanvasResourcePath;
        canvasTemplate.asset = {};
        canvasTemplate.instance = {};
        // The banner's position depends on the orientation: upside down, the expected 119 would
        // become 182.
        Engine::Screen::SetDeviceOrientation(DeviceOrientation::Portrait);
    }
    void TearDown() override
    {
        // The service goes before the scheduler and the services it may still be using, and before
        // recorder, which its modules' handlers point to.
        service.reset();
        AdvertisingEditorSettings::ResetInstanceForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Modules::General::Services::ResetForTests();
        EngineTest::TearDown();
    }

    // Returns the same instance the service was given, so a test can change a timing after
    // MakeService and the next show uses it.
    std::shared_ptr<AdvertisingEditorSettings> Settings() { return AdvertisingEditorSettings::Instance(); }
    void MakeService()
    {
        service = std::make_shared<EditorAdvertisingServiceImplementor>(Settings());
        // Watching starts before any test calls Initialize or shows an ad, so no event is missed.
        for (const auto& module : service->SupportedAdsModules()) recorder.Watch(*module);
    }
    // Finds the module by its concrete type and returns null if the settings left it out. The
    // pointer is borrowed: the service owns the module, so it must not be used after the service
    // is reset.
    template <class T>
    T* Module() const
    {
        for (const auto& module : service->SupportedAdsModules())
            if (auto* m = dynamic_cast<T*>(module.get())) return m;
        return nullptr;
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step();
    }
    // Adding 0.5 before the cast rounds to the nearest frame; without it, a product a hair under a
    // whole number would lose a frame. 4.9 gives 294 frames and 0.2 gives 12.
    static void Seconds(float seconds) { Frames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }
    // Null until the first successful show and again once the canvas is destroyed. TimerText and
    // CloseButtonShown use it unchecked, so they may be called only while a canvas is live.
    static AdvertisingEditorCanvas* Canvas() { return AdvertisingEditorCanvas::CanvasTemplate().Live(); }
    static std::string TimerText() { return Canvas()->timerText.Get()->text; }
    static bool CloseButtonShown() { return Canvas()->closeButton.Get()->GetGameObject()->ActiveSelf(); }
    // The release gets a frame of its own, so that a second call counts as a new press. The two
    // frames also give a hide started by the key time to reach the recorder.
    static void PressKey(Engine::KeyCode key)
    {
        Engine::ScriptedInput::PressKey(key);
        Frames(1);
        Engine::ScriptedInput::ReleaseKey(key);
        Frames(1);
    }

    // Declared before recorder, it would be destroyed after it; the reset in TearDown is what
    // makes the service go first.
    std::shared_ptr<EditorAdvertisingServiceImplementor> service;
    Recorder recorder;
};

} // namespace

TEST_F(SimulatorTest, ModulesFollowTheSupportedBitsInBannerInterstitialVideoOrder)
{
    struct Case {
        int bits;
        std::vector<AdModule> modules;
    };
    // Banner is 4, interstitial 2 and rewarded video 1. The third row adds 8 and 64, which belong
    // to no module and must be ignored.
    const Case cases[] = {
        {7, {AdModule::Banner, AdModule::Interstitial, AdModule::RewardedVideo}},
        {4, {AdModule::Banner}},
        {1 | 8 | 64, {AdModule::RewardedVideo}},
        {0, {}},
    };
    for (const Case& c : cases) {
        // Each round takes a new settings instance, so the bits of the last case do not carry
        // over.
        AdvertisingEditorSettings::ResetInstanceForTests();
        Settings()->supportedModules = static_cast<AdModule>(c.bits);
        EditorAdvertisingServiceImplementor made(Settings());
        std::vector<AdModule> kinds;
        for (const auto& module : made.SupportedAdsModules())
            kinds.push_back(dynamic_cast<EventAdsImplementor&>(*module).GetAdModule());
        EXPECT_EQ(kinds, c.modules) << c.bits;
    }
    EXPECT_EQ(Canvas(), nullptr) << "making the service makes no canvas";
    EXPECT_FALSE(EditorAdvertisingServiceImplementor(Settings()).IsSupportedByCurrentPlatform());
}

TEST_F(SimulatorTest, TheContentAssetHoldsTheDefaults)
{
    // The capture has to exist before the first Settings call, because SetUp dropped the instance
    // and this call loads it again.
    Engine::LogCapture capture;
    auto settings = Settings();
    EXPECT_FALSE(capture.ContainsAny("No instance of")) << "the asset is in the content";
    EXPECT_EQ(settings->supportedModules, AdModule::RewardedVideo | AdModule::Interstitial | AdModule::Banner);
    EXPECT_EQ(settings->EditorVideoSettings().FullScreenAdDuration(), 15.0f);
    EXPECT_EQ(settings->EditorVideoSettings().InterstitialCloseButtonDelay(), 5.0f);
    // These values carry other tests: the 15 and 5 seconds, the density, Escape as the hot key and
    // the reload delay of 2. A changed asset fails here first, which tells a content change from a
    // fault in the code.
    const CustomBannerSettings& banner = settings->EditorBannerSettings();
    EXPECT_EQ(banner.CurrentDeviceDPI(), 463);
    EXPECT_EQ(banner.Position(), BannerPosition::Bottom);
    ASSERT_EQ(settings->EditorRewardedVideoModuleSettings().hotKeys.size(), 1u);
    EXPECT_EQ(settings->EditorRewardedVideoModuleSettings().hotKeys[0].hotkey, Engine::KeyCode::Escape);
    EXPECT_EQ(settings->EditorInterstitialModuleSettings().reloadDelay, 2);
}

TEST_F(SimulatorTest, FirstAnswersComeAfterTheFirstLoadDelayOfGameTime)
{
    MakeService();
    std::vector<std::string> started;
    // The handler is connected before Initialize because the report comes inside that call, as the
    // check right after it shows.
    service->OnServiceInitialized().Connect([&](Modules::General::IInitializable*, Modules::General::InitializationStatus s) {
        started.push_back(Modules::General::ToString(s));
        EXPECT_TRUE(recorder.events.empty()) << "the start is reported before any module loads";
    });
    service->Initialize();
    EXPECT_EQ(started, std::vector<std::string>{"Success"});
    // 54 frames bring nothing and 12 more, 66 in all, bring the three answers, which puts the
    // first load at about one second.
    Seconds(0.9f);
    EXPECT_TRUE(recorder.events.empty());
    Seconds(0.2f);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"Banner answer Success", "Interstitial answer Success", "RewardedVideo answer Success"}));
    EXPECT_TRUE(Module<AdvertisingEditorBannerModuleImplementor>()->IsBannerAvailable());
    EXPECT_TRUE(Module<AdvertisingEditorInterstitialModuleImplementor>()->IsInterstitialAvailable());
    EXPECT_TRUE(Module<AdvertisingEditorRewardedVideoModuleImplementor>()->IsVideoAvailable());
}

TEST_F(SimulatorTest, NothingLoadsAtTimeScaleZero)
{
    MakeService();
    // 300 frames still run, but game time stands still, so no load delay can end.
    Engine::Time::SetTimeScale(0.0f);
    service->Initialize();
    Seconds(5.0f);
    EXPECT_TRUE(recorder.events.empty()) << "loads run on game time";
}

TEST_F(SimulatorTest, AShowAnswersSuccessNextFrameWhateverTheFlag)
{
    MakeService();
    auto* video = Module<AdvertisingEditorRewardedVideoModuleImplementor>();
    // Initialize was not called, so the video is not available, yet the show goes through: the
    // module leaves that check to its caller. The canvas is filled within the call, and only the
    // event waits a frame.
    video->ShowVideo("Test");
    ASSERT_NE(Canvas(), nullptr) << "the first show makes the canvas";
    EXPECT_TRUE(Canvas()->fullScreenAdView.Get()->ActiveSelf());
    EXPECT_EQ(Canvas()->fullScreenAdText.Get()->text, "RewardedVideo");
    EXPECT_EQ(Canvas()->placementText.Get()->text, "Test");
    EXPECT_TRUE(recorder.events.empty());
    Frames(1);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"RewardedVideo show Success"});
    EXPECT_FALSE(video->IsVideoAvailable());
}

TEST_F(SimulatorTest, ARewardedVideoClosedEarlyIsASkipAndAtTheEndASuccess)
{
    MakeService();
    auto* video = Module<AdvertisingEditorRewardedVideoModuleImplementor>();
    video->ShowVideo("Test");
    EXPECT_EQ(TimerText(), "15") << "right after the show";
    EXPECT_TRUE(CloseButtonShown()) << "a rewarded video can be closed at once";
    // 3 of the 15 seconds have passed, so the close comes before the end and counts as a Skip.
    Seconds(3.0f);
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.Count("RewardedVideo hide Skip"), 1);
    EXPECT_FALSE(Canvas()->fullScreenAdView.Get()->ActiveSelf());

    video->ShowVideo("Test");
    // The second show starts again from 15. After 14.5 seconds 0.5 is left and the text reads 1,
    // so it rounds up; 0 appears only once the ad has run out, and from then on a close is a
    // Success.
    Seconds(14.5f);
    EXPECT_EQ(TimerText(), "1") << "in the last second";
    Seconds(0.6f);
    EXPECT_EQ(TimerText(), "0");
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.Count("RewardedVideo hide Success"), 1);
}

TEST_F(SimulatorTest, TheInterstitialsCloseButtonWaitsForItsDelay)
{
    MakeService();
    auto* interstitial = Module<AdvertisingEditorInterstitialModuleImplementor>();
    interstitial->ShowInterstitial("Background");
    EXPECT_FALSE(CloseButtonShown());
    // 294 frames stay short of the 5 second delay and 12 more pass it. At 5.1 seconds the ad still
    // has most of its 15 to run, hence the Skip.
    Seconds(4.9f);
    EXPECT_FALSE(CloseButtonShown());
    Seconds(0.2f);
    EXPECT_TRUE(CloseButtonShown());
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.Count("Interstitial hide Skip"), 1);

    // The delay is read at each show, so the change reaches a service that already exists.
    Settings()->videoSettings.interstitialCloseButtonDelay = 0.0f;
    interstitial->ShowInterstitial("Background");
    EXPECT_TRUE(CloseButtonShown()) << "a delay of 0 shows it at once";
}

TEST_F(SimulatorTest, OneHidePerShowFromHotKeysAndTheCloseButton)
{
    MakeService();
    auto* video = Module<AdvertisingEditorRewardedVideoModuleImplementor>();
    video->ShowVideo("Test");
    Frames(1);
    // The ad has barely begun, yet the hide is a Success: a hot key brings its own result, whereas
    // the close button takes it from the time left.
    PressKey(Engine::KeyCode::Escape);
    EXPECT_EQ(recorder.Count("RewardedVideo hide Success"), 1) << "the hot key's result";
    EXPECT_EQ(Canvas()->Timer().RemainingTime(), 0.0f);

    PressKey(Engine::KeyCode::Escape);
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    // The two events are the show and the hot key's hide. A key or button used on a closed ad must
    // add none.
    EXPECT_EQ(recorder.events.size(), 2u) << "nothing more is announced after the close";

    // The close button kept its handler through the hot-key close.
    video->ShowVideo("Test");
    Seconds(1.0f);
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.Count("RewardedVideo hide Skip"), 1);
}

TEST_F(SimulatorTest, AHotKeyCloseStopsTheInterstitialsCloseButtonTimer)
{
    MakeService();
    auto* interstitial = Module<AdvertisingEditorInterstitialModuleImplementor>();
    interstitial->ShowInterstitial("Background");
    Seconds(1.0f);
    PressKey(Engine::KeyCode::Escape);
    EXPECT_EQ(recorder.Count("Interstitial hide Success"), 1);
    // The delay would have ended 5 seconds after the show. Waiting 6 more goes well past that, so
    // a timer left running would have shown the button by now.
    Seconds(6.0f);
    EXPECT_FALSE(CloseButtonShown()) << "the delay of a closed ad shows nothing later";
}

TEST_F(SimulatorTest, ASkipHideReloadsOnlyItsModuleAfterTheReloadDelay)
{
    MakeService();
    service->Initialize();
    Seconds(1.1f);
    // Drops the three first answers, so the sizes below count only what the show and its reload
    // raise.
    recorder.events.clear();
    auto* interstitial = Module<AdvertisingEditorInterstitialModuleImplementor>();
    interstitial->ShowInterstitial("Background");
    Frames(1);
    EXPECT_FALSE(interstitial->IsInterstitialAvailable());
    Seconds(5.1f);
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Interstitial show Success", "Interstitial hide Skip"}));
    // 1.9 seconds stay short of the reload delay of 2, and 0.2 more pass it. A Skip starts the
    // reload just as the end of an ad would.
    Seconds(1.9f);
    EXPECT_FALSE(interstitial->IsInterstitialAvailable());
    Seconds(0.2f);
    EXPECT_TRUE(interstitial->IsInterstitialAvailable());
    EXPECT_EQ(recorder.events.back(), "Interstitial answer Success");
    EXPECT_EQ(recorder.events.size(), 3u) << "the banner and the video heard nothing";
    EXPECT_TRUE(Module<AdvertisingEditorBannerModuleImplementor>()->IsBannerAvailable());
}

TEST_F(SimulatorTest, TheBannerShowsItsPlacementWhereTheLayoutSaysAndHidesWithSuccess)
{
    MakeService();
    auto* banner = Module<AdvertisingEditorBannerModuleImplementor>();
    banner->ShowBanner("Default");
    Frames(1);
    BannerView* view = Canvas()->bannerView.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetGameObject()->ActiveSelf());
    EXPECT_EQ(view->viewText.Get()->text, "BANNER: Default");
    // The numbers match those of the pure layout test, which shows that the canvas applies the
    // computed layout unchanged.
    Engine::RectTransform* rect = view->viewRect.Get();
    ExpectVector(rect->AnchorMin(), {0.5f, 0.0f}, "anchor");
    ExpectVector(rect->SizeDelta(), {960.0f, 150.0f}, "size");
    ExpectVector(rect->AnchoredPosition(), {0.0f, 119.0f}, "position");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"Banner show Success"});

    banner->HideBanner();
    Frames(1);
    // Hiding switches the view off and does not destroy it, so the pointer taken before the hide
    // is still good.
    EXPECT_FALSE(view->GetGameObject()->ActiveSelf());
    EXPECT_EQ(recorder.events.back(), "Banner hide Success");
}

TEST_F(SimulatorTest, AHideOfAnUnknownModuleIsAnErrorAndAnnouncesNothing)
{
    MakeService();
    // The show creates the canvas that HideAdView is called on, and leaves a banner up to prove
    // that the bad calls hide nothing.
    Module<AdvertisingEditorBannerModuleImplementor>()->ShowBanner("Default");
    Frames(1);
    recorder.events.clear();
    Engine::LogCapture capture;
    int announced = 0;
    const auto token = AdvertisingEditorCanvas::OnEditorAdHide().Connect([&](AdModule, AdActionResultType) { ++announced; });
    // 0 is no module, 8 is an unknown bit and 3 is rewarded video and interstitial together. A
    // hide takes exactly one module, so the combination is refused too.
    for (int module : {0, 8, 3}) Canvas()->HideAdView(static_cast<AdModule>(module), AdActionResultType::Success);
    Frames(2);
    // The event is static and the handler refers to a local variable, so it has to be disconnected
    // before the test returns.
    AdvertisingEditorCanvas::OnEditorAdHide().Disconnect(token);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 3u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Try to hide advertising with unknown type!"));
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(Canvas()->bannerView.Get()->GetGameObject()->ActiveSelf());
}

TEST_F(SimulatorTest, AMissingCanvasTemplateAnswersTheShowWithErrorAndMakesNoCanvas)
{
    // The path must change before the first show, which is when the template is looked up. SetUp
    // puts the right path back for the next test.
    AdvertisingEditorCanvas::CanvasTemplate().path = "Missing/AdvertisingEditorCanvas";
    MakeService();
    Engine::LogCapture capture;
    Module<AdvertisingEditorRewardedVideoModuleImplementor>()->ShowVideo("Test");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Missing/AdvertisingEditorCanvas"));
    EXPECT_TRUE(recorder.events.empty()) << "the answer comes next frame";
    Frames(1);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"RewardedVideo show Error"});
    EXPECT_EQ(Canvas(), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("AdvertisingEditorCanvas"), nullptr);
    // With no canvas there is nothing to hide, so the count stays at the one Error event.
    Module<AdvertisingEditorBannerModuleImplementor>()->HideBanner();
    Frames(1);
    EXPECT_EQ(recorder.events.size(), 1u) << "a hide without a canvas announces nothing";
}

TEST_F(SimulatorTest, ADestroyedCanvasIsMadeAgainAtTheNextShow)
{
    MakeService();
    auto* video = Module<AdvertisingEditorRewardedVideoModuleImplementor>();
    video->ShowVideo("Test");
    Frames(1);
    AdvertisingEditorCanvas* first = Canvas();
    // Once the frame has run, first points to a destroyed object and must not be used; the
    // template reports no live canvas, and the next show makes another.
    Engine::Destroy(first->GetGameObject());
    Frames(1);
    EXPECT_EQ(Canvas(), nullptr);
    video->ShowVideo("Again");
    ASSERT_NE(Canvas(), nullptr);
    EXPECT_EQ(Canvas()->placementText.Get()->text, "Again");
}

TEST_F(SimulatorTest, TimingsTheSettingsGotWrongStillLeaveTheAdClosable)
{
    MakeService();
    // Comparisons with NaN are false, so a plain test for zero or less would miss it and the ad
    // would never run out. It has to count as no time left, which gives the text 0 and a Success
    // at the close.
    Settings()->videoSettings.fullScreenAdDuration = std::nanf("");
    Settings()->videoSettings.interstitialCloseButtonDelay = -3.0f;
    auto* interstitial = Module<AdvertisingEditorInterstitialModuleImplementor>();
    interstitial->ShowInterstitial("Background");
    EXPECT_TRUE(CloseButtonShown()) << "a negative delay shows the button at once";
    EXPECT_EQ(TimerText(), "0");
    Frames(1);
    Canvas()->closeButton.Get()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(recorder.Count("Interstitial hide Success"), 1) << "a duration that is not a number has run out";

    // 1.0e30 does not fit an int, and such a cast is undefined in C++. The text stops at
    // 2000000000, which still fits 32 bits. One frame's step is too small to change so large a
    // float.
    Settings()->videoSettings.fullScreenAdDuration = 1.0e30f;
    interstitial->ShowInterstitial("Background");
    Frames(1);
    EXPECT_EQ(TimerText(), "2000000000");
}
