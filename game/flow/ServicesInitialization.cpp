/*
 * Runs the module start-up for the loading state in two stages: it first registers settings and
 * platform hooks, then drives the process-wide initialization queue. Each queued service passes
 * through a pre-init callback, which makes it the current one and starts a warning timer, and then
 * either a post-init or an error callback, which turns it into a report. The flags started_,
 * complete_ and stopped_ record how far the run got, and both the destructor and the
 * frame-stepping wait decide by them. The callbacks capture a raw this pointer, so each one first
 * checks a weak reference to life_.
 */
#include "game/flow/ServicesInitialization.h"

#include "engine/core/NumberText.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/rx/Observable.h"
#include "engine/threading/MainThread.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "game/flow/AbTestBridge.h"
#include "game/flow/AbTestRecords.h"
#include "modules/abtest/AbTestServiceSettings.h"
#include "modules/analytics/AmplitudeAnalyticsServiceImplementor.h"
#include "modules/analytics/AnalyticsManagerSettings.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "modules/analytics/AnalyticsProcessor.h"
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"
#include "meta/ads/AdvertisingManagerSettings.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/http/QueryGet.h"
#include "platform/native/DeviceInfo.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "platform/notifications/NotificationManager.h"

#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>

namespace Brimrock::Flow {

using Corvel::CustomDebug;
using Modules::General::InitializationQueue;
using Modules::General::InitializationQueueConfiguration;
using Modules::General::InitializationStatus;
using Modules::General::Services;

namespace {

// The native library's AppsFlyer class: "com.zunkit.ZuAppsFlyer.ZuAppsFlyer".
struct ZuAppsFlyerClass {
    static constexpr std::string_view TypeName = "ZuAppsFlyer";
};

// Accepts a null service, so a log line or a report can be built even when no service is current.
std::string ClassNameOf(const Engine::ObjectPtr& service)
{
    return service ? service->GetType()->FullName() : std::string("(none)");
}

} // namespace

std::string ServiceReport::ToString() const { return service + " : " + Modules::General::ToString(status); }

ServicesInitialization::ServicesInitialization() = default;

// While started_ is false the queue was never connected to, so there is nothing to disconnect and
// the queue instance is not requested. The platform hooks and the settings given to Services are
// left in place.
ServicesInitialization::~ServicesInitialization()
{
    if (waitTimer_) waitTimer_->Dispose();
    if (!started_) return;
    auto& queue = InitializationQueue::Instance();
    queue.OnServicePreInit().Disconnect(preInitToken_);
    queue.OnServicePostInit().Disconnect(postInitToken_);
    queue.SetOnComplete(nullptr).SetOnError(nullptr);
}

void ServicesInitialization::StartInitialization(std::function<void()> onCompleteCallback)
{
    // Stored before anything else because completion can be announced inside this very call, as
    // happens below when there is no configuration.
    onComplete_ = std::move(onCompleteCallback);
    InitializeAnalytics();
    InitializePushNotification();
    InitializeAdvertisingAndAbTests();

    // This path leaves started_ false and reports_ empty, so the log counts 0 services,
    // IsComplete() turns true and the callback runs before this method returns.
    if (!InitializationQueueConfiguration::DoesInstanceExist()) {
        CustomDebug::LogWarning("[ServicesInitialization] No InitializationQueueConfiguration: no module services "
                                "started, loading goes on");
        OnInitializationQueueComplete();
        return;
    }
    // Set before the first connection, so that the destructor undoes the connections even if Apply
    // fails.
    started_ = true;
    auto& queue = InitializationQueue::Instance();
    // life_ is owned by this object alone and expires with it. The weak copy lets a late callback
    // notice that without keeping anything alive.
    std::weak_ptr<int> alive = life_;
    preInitToken_ = queue.OnServicePreInit().Connect([this, alive](Engine::ObjectPtr service) {
        if (alive.expired()) return;
        current_ = std::move(service);
        // Success is assumed until the error callback says otherwise. Resetting it for each
        // service keeps a Warning on one service from showing up in the report of the next.
        currentStatus_ = InitializationStatus::Success;
        currentSince_ = Engine::Time::RealtimeSinceStartupAsDouble();
        WatchPending();
    });
    // Completion (also after a Warning) is announced after the service's registration.
    postInitToken_ = queue.OnServicePostInit().Connect([this, alive] {
        if (!alive.expired()) Report(current_, currentStatus_);
    });
    queue.SetOnComplete([this, alive] {
        if (!alive.expired()) OnInitializationQueueComplete();
    });
    queue.SetOnError([this, alive](Modules::General::IInitializableService*, Engine::ObjectPtr service,
                                   InitializationStatus status) {
        if (!alive.expired()) OnInitializationQueueError(service, status);
    });
    try {
        // The callbacks are all in place by now, since services may start, and even finish, during
        // this call.
        queue.Apply(*InitializationQueueConfiguration::Instance());
    } catch (const std::exception& e) {
        // An error of what ran after the last service (the completion callback) is the caller's.
        if (complete_) throw;
        CustomDebug::LogError(std::string("[ServicesInitialization] The initialization queue could not start: ") + e.what());
        Stop();
    }
}

// The time limit is tested only between rounds, so one long frame can overrun it. With maxSeconds
// of 0 the loop body does not run and the result is 0.
int ServicesInitialization::SettleNetworkStart(double maxSeconds)
{
    using Clock = std::chrono::steady_clock;
    // Looked up each time: the queue may register the time checker during a step.
    auto waiting = [this] {
        // The cast gives null when no checker is registered or it is of another class; then only
        // the queue is waited for.
        auto timeCheck =
            std::dynamic_pointer_cast<ZunKit::CheckServerTimeService>(Services::GetService<ZunKit::IServerTimeChecker>());
        // The time check counts on its own: it keeps the wait going even after the queue has
        // completed or stopped.
        return (started_ && !complete_ && !stopped_) || (timeCheck && timeCheck->IsChecking());
    };
    // The analytics back-ends report from their own threads (the native library's, the
    // pool), not from frames: frames stepped while they work would make a run's frame count,
    // and so its end state, depend on those threads' timing.
    auto backEndsPending = [this] {
        // Between services current_ is null and the cast yields null, so ordinary frames are
        // stepped.
        auto processor = std::dynamic_pointer_cast<Modules::Analytics::AnalyticsProcessor>(current_);
        return processor && processor->AreBackEndsPending();
    };
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Engine::Runtime::Config().frameDelta));
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
    int frames = 0;
    while (waiting() && Clock::now() < deadline) {
        if (backEndsPending()) {
            // Pumping lets work posted to the main thread run without a frame, and the short sleep
            // keeps the loop from spinning. These rounds are not counted, but they still use up
            // the time limit.
            Engine::MainThread::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Taken before the step, so the step's own time is part of the frame. With a 16 ms frame,
        // a 5 ms step sleeps about 11 ms; a 20 ms step does not sleep, and the 4 ms lost are not
        // made up later.
        const auto next = Clock::now() + frame;
        Engine::Runtime::Step();
        ++frames;
        std::this_thread::sleep_until(next);
    }
    return frames;
}

// The hooks are static and outlast this object, so the lambdas given to them capture nothing. They
// are set before the back-ends are built and before the queue runs.
void ServicesInitialization::InitializeAnalytics()
{
    // The device id and the background switch come from the platform bridge, which the
    // analytics module cannot reach by itself.
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource(
        [](Modules::Analytics::AnalyticsPlatform::DeviceIdCallback callback) {
            ZunKit::DeviceInfo::RequestDeviceId(std::move(callback));
        });
    Modules::Analytics::AnalyticsPlatform::SetBackgroundSource(&ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground,
                                                               &ZunKit::ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground);
    Modules::Analytics::AnalyticsPlatform::SetAppsFlyerNative(
        [](const std::string& method, const Engine::Sdk::JavaArgs& args) {
            // The method name and arguments pass through unchanged; the template argument selects
            // the native class.
            return ZunKit::ZuAndroidJavaSingletone<ZuAppsFlyerClass>::CallStatic<Engine::Sdk::JavaValue>(method, args);
        });
    Modules::Analytics::AnalyticsPlatform::SetHttpGet(&Http::QueryGet::Send);
    // The back-ends in the order they start and get events.
    analytics_ = std::make_shared<Modules::Analytics::AnalyticsManagerSettings>(
        std::vector<std::shared_ptr<Modules::General::IAnalyticsService>>{
            std::make_shared<Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor>(
                Modules::AppsFlyer::ZuAppsFlyerSettings::GetAppsFlyerSettings(std::nullopt)),
            std::make_shared<Modules::Firebase::FirebaseAnalyticsServiceImplementor>(
                Modules::Firebase::ZuFirebaseSettings::Instance()),
            std::make_shared<Modules::AmplitudeAnalytics::AmplitudeAnalyticsServiceImplementor>(
                Modules::AmplitudeAnalytics::AmplitudeSettings::Instance()),
        });
    Services::CreateServiceSingleton<Modules::General::IAnalyticsManagerSettings, Modules::Analytics::AnalyticsManagerSettings>(
        analytics_);
}

// NotificationService relies on the manager starting only now, in the loading state: its own
// background handler has to be subscribed first. Moving this call earlier would reverse that
// order.
void ServicesInitialization::InitializePushNotification()
{
    auto& notifications = Modules::Notifications::NotificationManager::Instance();
    notifications.SetAreNotificationsEnabled(true);
    notifications.Initialize();
}

void ServicesInitialization::InitializeAdvertisingAndAbTests()
{
    // One record serves both: the ad manager reads what the A/B service fills in.
    auto advertisingAbTestData = std::make_shared<AdvertisingAbTestData>();
    // Both sides must hold this same instance; with a copy, the ad manager would not see the
    // values the A/B service fills in.
    InitializeAdvertising(advertisingAbTestData);

    AbTestBridge::Install();
    abTest_ = std::make_shared<Modules::AbTest::AbTestServiceSettings>(
        AbProjectName, std::vector<std::shared_ptr<Modules::General::IAbTestData>>{
                           advertisingAbTestData, std::make_shared<TemplateAbData>(),
                           std::make_shared<Modules::General::RemoteAvailabilityAbTestData>()});
    Services::CreateServiceSingleton<Modules::AbTest::IAbTestServiceSettings, Modules::AbTest::AbTestServiceSettings>(abTest_);
}

void ServicesInitialization::InitializeAdvertising(const std::shared_ptr<AdvertisingAbTestData>& advertisingAbTestData)
{
    using Modules::Advertising::AdvertisingManagerSettings;
    // The ad services in the order the manager's controllers consult them; none yet, so the
    // manager runs as on a device whose only service is unsupported: every request is
    // refused (NoInternet offline).
    AdvertisingManagerSettings::AdServiceList adServices;
    // The game sells no ads-removal product: its store id is empty. No custom rules or
    // placements: the manager's predefined ones serve.
    advertising_ = std::make_shared<AdvertisingManagerSettings>(
        std::move(adServices), std::make_shared<Modules::Advertising::AdsNecessaryInfoServiceImplementation>(std::string()),
        AdvertisingManagerSettings::AbTestDataList{advertisingAbTestData});
    Services::CreateServiceSingleton<Modules::General::IAdvertisingManagerSettings, AdvertisingManagerSettings>(advertising_);
}

void ServicesInitialization::OnInitializationQueueComplete()
{
    // Set before the callback runs: the catch in StartInitialization reads it to tell an exception
    // from the callback, which it rethrows, from a queue that failed to start.
    complete_ = true;
    if (waitTimer_) waitTimer_->Dispose();
    CustomDebug::Log("[ServicesInitialization] Initialization queue complete: " + std::to_string(reports_.size()) +
                     " services");
    if (onComplete_) onComplete_();
}

void ServicesInitialization::OnInitializationQueueError(const Engine::ObjectPtr& service, InitializationStatus status)
{
    CustomDebug::LogErrorFormat("Error occured while initializing service {0}, status: {1}", ClassNameOf(service),
                                Modules::General::ToString(status));
    // A Warning is only remembered here. The service still reaches post-init, which reports it
    // once with this status; reporting it here too would list it twice.
    currentStatus_ = status;
    if (status == InitializationStatus::Warning) return;
    Report(service, status);
    Stop();
}

void ServicesInitialization::Report(const Engine::ObjectPtr& service, InitializationStatus status)
{
    if (waitTimer_) waitTimer_->Dispose();
    // The name has to be taken before current_ is reset below: on the post-init path the service
    // parameter refers to current_ itself and becomes null with it.
    ServiceReport report{ClassNameOf(service), status};
    CustomDebug::Log("[ServicesInitialization] " + report.ToString());
    reports_.push_back(report);
    current_.reset();
    // Listeners already find the entry in Reports(). The reference points into the vector and a
    // later report may move its elements, so a listener that keeps the report has to copy it.
    onServiceReported_.Emit(reports_.back());
}

// started_ stays true, so the destructor still disconnects from the queue, while
// SettleNetworkStart no longer waits for it.
void ServicesInitialization::Stop()
{
    stopped_ = true;
    if (waitTimer_) waitTimer_->Dispose();
}

void ServicesInitialization::WatchPending()
{
    // Dropping the previous timer keeps at most one running, and the next warning is counted from
    // the start of the new service.
    if (waitTimer_) waitTimer_->Dispose();
    std::weak_ptr<int> alive = life_;
    waitTimer_ = Engine::Observable::Interval(WaitWarningSeconds, true)->Subscribe([this, alive] {
        if (alive.expired() || !current_) return;
        // Measured from the service's pre-init on the same clock, then rounded to whole seconds: a
        // wait of 20.3 is logged as "20 s".
        const double waited = Engine::Time::RealtimeSinceStartupAsDouble() - currentSince_;
        CustomDebug::LogWarning("[ServicesInitialization] Still waiting for " + ClassNameOf(current_) + " after " +
                                Engine::Invariant::ToString(std::round(waited), "F0") + " s");
    });
}

} // namespace Brimrock::Flow

// The base and the interface are spelled out here as well as in the C++ declarations, so a change
// of either has to be made in both places.
BRIM_TYPE(Brimrock::Flow::AdvertisingAbTestData, "Brimrock.Flow", .Base<Modules::Advertising::DefaultAdvertisingTestData>())
BRIM_TYPE(Brimrock::Flow::TemplateAbData, "Brimrock.Flow", .Implements<Modules::General::IAbTestData>())
