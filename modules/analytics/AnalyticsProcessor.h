// The analytics dispatcher: owns the back-ends, starts them, and routes what the facade
// forwards.
//
// Start (an initialization-queue service, order 1, registered as IAnalyticsProcessor):
// reads IAnalyticsManagerSettings from the container (none: Failed), asks the platform
// for the device id and hands it to every back-end, then starts them through the
// services initializer. The queue hears one result: Success or None completes it (the
// dispatcher is registered and the facade forwards from then on), a back-end that
// reported Failed makes it Failed (the queue stops). A back-end that stays silent does not
// hold the start-up: after StartTimeoutSeconds of real time the dispatcher logs the
// back-ends it waits for, reports Warning (the queue goes on and registers it with the
// back-ends that did report) and a late report adds its back-end with a log line. The
// session tracker starts once the start has ended, whatever its result (also with no
// back-end at all).
//
// Routing: an untyped event goes to every started back-end in the order they finished
// starting, a typed one to the back-end of that class only; each delivery first asks the
// event-sampling service in Services, when one is registered, whether the back-end's
// module may receive that name. User properties take the same road.
//
// Threads: starts, routing and the result run on the main thread; back-end reports may
// come from any thread and change the set of started back-ends under a lock.
#pragma once

#include "framework/startup/ModuleContracts.h"
#include "framework/startup/ServicesInitializer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Modules::Analytics {

// One event as the dispatcher handled it: its name, the back-end it was addressed to
// (none: every back-end), its parameters, and the back-ends it reached past the gate.
struct RoutedEvent {
    std::string eventName;
    General::AnalyticsServiceType type;
    std::optional<General::EventParameters> parameters;
    std::vector<General::AnalyticsServiceType> reached;

    // One line of JSON: {"event": name, "type": back-end class or null, "params": {...}
    // in order or null, "to": [back-end classes]}.
    std::string ToJsonLine() const;
};

class AnalyticsProcessor final : public General::ServicesInitializer,
                                 public General::IAnalyticsProcessor,
                                 public General::IInitializableService {
public:
    static constexpr const char* StartTimeoutFormat = "Analytics back-ends did not report within {0} s: {1}";

    using ServiceMap = std::vector<std::pair<General::AnalyticsServiceType, std::shared_ptr<General::IAnalyticsService>>>;

    AnalyticsProcessor() = default;
    ~AnalyticsProcessor() override;

    // Every event any dispatcher of the process handles, after its deliveries (developer
    // tools watch it; nothing is built for it while nobody listens). Main thread.
    static Engine::Signal<const RoutedEvent&>& OnEventRouted();

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    Engine::Signal<General::InitializationStatus>& OnInitialized() override { return ServicesInitializer::OnInitialized(); }
    void Initialize(std::vector<std::shared_ptr<General::IAnalyticsService>> analyticsServices) override;
    using General::IAnalyticsProcessor::GetService;
    std::shared_ptr<General::IAnalyticsService> GetService(const General::AnalyticsServiceType& type) override;

    using General::IAnalyticsProcessor::SendEvent;
    using General::IAnalyticsProcessor::SetUserProperty;
    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
    void SendEvent(const General::AnalyticsServiceType& type, const std::string& eventName,
                   const std::optional<General::EventParameters>& parameters) override;
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override;
    void SetUserProperty(const General::AnalyticsServiceType& type, const std::string& propertyName,
                         const std::string& propertyValue) override;

    // The started back-ends under their identifiers, in the order they finished starting.
    ServiceMap AvailableAnalyticsServices() const;
    // Whether the start waits for back-ends to report (from their own threads) or for their
    // aggregate result to reach the main thread, the time-out not reached. Main thread.
    bool AreBackEndsPending() const;
    // Whether the sampling gate lets the back-end's module receive that event or property name.
    static bool IsSendingAllowed(const General::AnalyticsServiceType& type, const std::string& name);

protected:
    void AfterInitializationCallback(General::InitializationStatus status) override;
    void AvailableServices_OnCollectionChanged(General::ServicesCollectionChange change,
                                               const std::shared_ptr<General::IInitializable>& service) override;

private:
    static bool IsAllowedBy(General::IEventsSamplingService* sampling, const General::AnalyticsServiceType& type,
                            const std::string& name);
    std::shared_ptr<const ServiceMap> Snapshot() const;
    void OnAggregate(General::InitializationStatus status);
    std::pair<OnComplete, OnError> TakeCallbacks();
    void OnStartTimeout(double seconds);
    void StartTracker();

    mutable std::mutex mapLock_;
    std::shared_ptr<const ServiceMap> availableAnalyticsServices_ = std::make_shared<const ServiceMap>();
    std::vector<std::shared_ptr<General::IAnalyticsService>> services_;
    OnComplete onComplete_;
    OnError onError_;
    Engine::SignalToken aggregateToken_ = 0;
    bool startReported_ = false;
    bool deviceIdArrived_ = false;
    bool trackerStarted_ = false;
    std::atomic<bool> timedOut_{false};
};

// The registry of purchase-report parameters: a function per name that gives its current text.
class PurchaseAnalyticsParametersImplementor final : public Engine::Object, public General::IPurchaseAnalyticsParameters {
public:
    // An empty map of its own.
    PurchaseAnalyticsParametersImplementor();
    // Uses that map object itself (none: an empty map of its own).
    explicit PurchaseAnalyticsParametersImplementor(std::shared_ptr<ParameterMap> parameters);

    const ParameterMap& Parameters() const override { return *parameters_; }
    void SetParameter(const std::string& parameterName, ParameterFunction parameterRetrievalFunction) override;

private:
    std::shared_ptr<ParameterMap> parameters_;
};

} // namespace Modules::Analytics
