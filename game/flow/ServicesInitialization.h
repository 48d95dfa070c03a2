// The start of the makers' modules while the game loads: the module settings handed to
// Services (analytics, advertising, A/B tests), the local notifications switched
// on, then the initialization queue over its configuration asset.
//
// One per entry into the loading state. It reports each queued service as it finishes
// (its class and status) and never waits silently: while a service has not reported, a
// warning names it every WaitWarningSeconds of real time. A missing configuration asset
// is a warning and counts as a finished queue; a service that reports an error other than
// Warning (or a queue that cannot start) stops it for good: the completion callback is
// not called and IsStopped() tells.
#pragma once

#include "engine/core/Signal.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Analytics {
class AnalyticsManagerSettings;
}
namespace Modules::Advertising {
class AdvertisingManagerSettings;
}
namespace Modules::AbTest {
class AbTestServiceSettings;
}

namespace Brimrock::Flow {

class AdvertisingAbTestData;

// One queued service as it finished: its class's full name and its status.
struct ServiceReport {
    std::string service;
    Modules::General::InitializationStatus status = Modules::General::InitializationStatus::None;

    // "<class> : <status>".
    std::string ToString() const;
};

class ServicesInitialization final {
public:
    static constexpr const char* AbProjectName = "brimrock";
    static constexpr double WaitWarningSeconds = 10.0;
    // The geo lookup and the server-time check each give up after 10 s.
    static constexpr double NetworkSettleSeconds = 15.0;

    ServicesInitialization();
    // Lets go of the process-wide queue: its callbacks must not outlive this object.
    ~ServicesInitialization();
    ServicesInitialization(const ServicesInitialization&) = delete;
    ServicesInitialization& operator=(const ServicesInitialization&) = delete;

    // Registers the settings, switches the notifications on and runs the queue;
    // onCompleteCallback (may be empty) runs when the last queued service completed.
    void StartInitialization(std::function<void()> onCompleteCallback);

    // Steps frames at the pace of the real clock while the start-up still waits (the queue
    // has started and not ended, or the server-time check runs), for at most `maxSeconds`
    // of real time; returns the frames stepped (none when nothing waits). Headless frames
    // otherwise run far ahead of the network, and time-outs counted in frame time would
    // give up on answers that are still on their way. While the analytics back-ends have
    // not reported their start (from their own threads) it waits without frames, so a boot
    // takes the same frames every run. Between frames only.
    int SettleNetworkStart(double maxSeconds = NetworkSettleSeconds);

    bool IsComplete() const { return complete_; }
    bool IsStopped() const { return stopped_; }
    // Every finished service so far, in order.
    const std::vector<ServiceReport>& Reports() const { return reports_; }
    // Each report as it comes.
    Engine::Signal<const ServiceReport&>& OnServiceReported() { return onServiceReported_; }

    // The settings registered by the last start (none before it).
    const std::shared_ptr<Modules::Analytics::AnalyticsManagerSettings>& AnalyticsSettings() const { return analytics_; }
    const std::shared_ptr<Modules::Advertising::AdvertisingManagerSettings>& AdvertisingSettings() const
    {
        return advertising_;
    }
    const std::shared_ptr<Modules::AbTest::AbTestServiceSettings>& AbTestSettings() const { return abTest_; }

private:
    void InitializeAnalytics();
    void InitializePushNotification();
    void InitializeAdvertisingAndAbTests();
    // The ad manager's settings, registered for IAdvertisingManagerSettings: its ad
    // services, the necessary info and the ad A/B record it shares with the A/B service.
    void InitializeAdvertising(const std::shared_ptr<AdvertisingAbTestData>& advertisingAbTestData);
    void OnInitializationQueueComplete();
    void OnInitializationQueueError(const Engine::ObjectPtr& service, Modules::General::InitializationStatus status);
    void Report(const Engine::ObjectPtr& service, Modules::General::InitializationStatus status);
    void Stop();
    // The warning about a service that has not reported; the timer runs while one is pending.
    void WatchPending();

    std::function<void()> onComplete_;
    std::shared_ptr<Modules::Analytics::AnalyticsManagerSettings> analytics_;
    std::shared_ptr<Modules::Advertising::AdvertisingManagerSettings> advertising_;
    std::shared_ptr<Modules::AbTest::AbTestServiceSettings> abTest_;
    std::vector<ServiceReport> reports_;
    Engine::Signal<const ServiceReport&> onServiceReported_;
    // The service being started and how its report went.
    Engine::ObjectPtr current_;
    Modules::General::InitializationStatus currentStatus_ = Modules::General::InitializationStatus::Success;
    double currentSince_ = 0.0;
    Engine::DisposablePtr waitTimer_;
    Engine::SignalToken preInitToken_ = 0;
    Engine::SignalToken postInitToken_ = 0;
    bool started_ = false;
    bool complete_ = false;
    bool stopped_ = false;
    // Tells the queue's callbacks whether this object is still there.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Brimrock::Flow
