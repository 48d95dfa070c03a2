// The simulator under the ad manager: unsupported (as on a device) it is dropped at the
// start and never makes a canvas; allowed, a rewarded video it shows reaches the requester
// once, with the canvas's close.
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/threading/MainThread.h"
#include "framework/common/SingletonComponent.h"
#include "meta/ads/AdvertisingEditorCanvas.h"
#include "meta/ads/AdvertisingEditorService.h"
#include "meta/ads/AdvertisingManager.h"
#include "meta/ads/InactivityTimer.h"
#include "platform/native/NativeSimulation.h"
#include "tests/meta/ads/ManagerFixture.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace Modules::Advertising;
using Modules::General::InitializationStatus;
using Modules::General::Services;

namespace {

// Runs a real AdvertisingManager with EditorAdvertisingServiceImplementor as its one ad service
// and checks what a requester hears back. A test sets the static platform flag first and then
// calls Start, because the manager keeps or drops the simulator while it starts. Seconds moves the
// frames on, and the outcome is read from the start callbacks and from the one passed to
// TryShowAdByModule. SetUp and TearDown put back the state that outlives a test: the settings
// instance, the canvas template and the flag.
class SimulatorUnderTheManager : public AdsTest::ManagerFixture {
public:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        AdvertisingEditorSettings::ResetInstanceForTests();
        // The template is one static object, so an asset or a canvas left by an earlier test would
        // still be found here.
        auto& canvasTemplate = AdvertisingEditorCanvas::CanvasTemplate();
        canvasTemplate.path = AdvertisingEditorCanvas::CanvasResourcePath;
        canvasTemplate.asset = {};
        canvasTemplate.instance = {};
    }
    void TearDown() override
    {
        manager.reset();
        simulator.reset();
        // The flag is static: left at true, it would make the unsupported case depend on the order
        // of the tests.
        EditorAdvertisingServiceImplementor::SetSupportedByCurrentPlatform(false);
        AdvertisingEditorSettings::ResetInstanceForTests();
        ManagerFixture::TearDown();
    }

    void Start()
    {
        simulator = std::make_shared<EditorAdvertisingServiceImplementor>(AdvertisingEditorSettings::Instance());
        auto settings = std::make_shared<AdvertisingManagerSettings>(AdvertisingManagerSettings::AdServiceList{simulator}, info,
                                                                     AdvertisingManagerSettings::AbTestDataList{data});
        // AdvertisingManager is constructed without arguments, so its settings have to be
        // registered before it is made and initialized.
        Services::CreateServiceSingleton<Modules::General::IAdvertisingManagerSettings, AdvertisingManagerSettings>(settings);
        manager = std::make_shared<AdvertisingManager>();
        manager->InitializeService(
            Services::Container(), [this] { started.push_back("complete"); },
            [this](Modules::General::IInitializableService*, InitializationStatus) { started.push_back("error"); });
    }
    static void Seconds(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame: 0.1f gives 6 frames and 2.1f gives 126.
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) {
            Engine::MainThread::Pump();
            Engine::Runtime::Step();
        }
    }

    std::shared_ptr<EditorAdvertisingServiceImplementor> simulator;
};

} // namespace

TEST_F(SimulatorUnderTheManager, UnsupportedItIsDroppedAtTheStartAndMakesNoCanvas)
{
    Start();
    EXPECT_EQ(started, std::vector<std::string>{"complete"}) << "at once: no service to wait for";
    std::vector<AdActionResultType> results;
    manager->TryShowAdByModule(AdModule::RewardedVideo, "Default", [&results](AdActionResultType r) { results.push_back(r); });
    // 180 frames leave time for a late or second answer, and the exact comparison below accepts
    // just one.
    Seconds(3.0f);
    EXPECT_EQ(results, std::vector<AdActionResultType>{AdActionResultType::NotAvailable});
    EXPECT_FALSE(manager->IsAdModuleByPlacementAvailable(AdModule::Banner, "Default")) << "no module ever loaded";
    Engine::LogCapture capture;
    EXPECT_EQ(manager->GetService<EditorAdvertisingServiceImplementor>(), nullptr);
    EXPECT_EQ(AdvertisingEditorCanvas::CanvasTemplate().Live(), nullptr);
    // The lookup by name would also catch a canvas that the template does not track.
    EXPECT_EQ(Engine::GameObject::Find("AdvertisingEditorCanvas"), nullptr);
}

TEST_F(SimulatorUnderTheManager, AllowedARewardedVideoClosedEarlyAnswersSkipOnce)
{
    EditorAdvertisingServiceImplementor::SetSupportedByCurrentPlatform(true);
    Start();
    // The simulator starts on a worker: its report comes in real time, not in frames.
    ASSERT_TRUE(BrimTest::StepUntil([this] { return !started.empty(); }));
    ASSERT_EQ(started, std::vector<std::string>{"complete"});
    // 90 frames, enough to pass the first load delay, so the rewarded video is available before it
    // is asked for.
    Seconds(1.5f);
    EXPECT_EQ(manager->GetService<EditorAdvertisingServiceImplementor>(), simulator);
    ASSERT_TRUE(manager->IsAdModuleByPlacementAvailable(AdModule::RewardedVideo, "Default"));
    std::vector<AdActionResultType> results;
    manager->TryShowAdByModule(AdModule::RewardedVideo, "Default", [&results](AdActionResultType r) { results.push_back(r); });
    Seconds(3.0f);
    AdvertisingEditorCanvas* canvas = AdvertisingEditorCanvas::CanvasTemplate().Live();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(manager->IsFullScreenAdShowing());
    // The show alone tells the requester nothing; the result comes with the close.
    EXPECT_TRUE(results.empty());
    canvas->closeButton.Get()->onClick.Invoke();
    // A second press in the same frame must not add a second Skip to results.
    canvas->closeButton.Get()->onClick.Invoke();
    Seconds(0.1f);
    EXPECT_EQ(results, std::vector<AdActionResultType>{AdActionResultType::Skip});
    EXPECT_FALSE(manager->IsFullScreenAdShowing());
    // With the 6 frames above, 132 frames have passed since the close, which covers the reload
    // delay.
    Seconds(2.1f);
    EXPECT_TRUE(manager->IsAdModuleByPlacementAvailable(AdModule::RewardedVideo, "Default")) << "reloaded";
}
