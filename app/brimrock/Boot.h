// The main job's start through the framework, once the engine runs: the asset-id
// table, the initialization queue of the module services named by the configuration
// asset (one status line per service), and the services initializer over the provider
// wrappers (stand-ins until the analytics and ad modules exist), whose aggregate is
// announced on a later frame.
#pragma once

#include "engine/core/Signal.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ServicesInitializer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock {

// A provider wrapper that starts at once and reports Success. Stands in for the
// analytics back-ends and ad services until their modules exist.
class StandInProvider final : public Engine::Object, public Modules::General::IInitializable {
public:
    StandInProvider() = default;
    explicit StandInProvider(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool HasConsent() const { return consent_; }

    Engine::Signal<IInitializable*, Modules::General::InitializationStatus>& OnServiceInitialized() override { return initialized_; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool isConsentAvailable) override { consent_ = isConsentAvailable; }
    void Initialize() override;
    std::string ToString() const override { return name_; }

private:
    std::string name_ = "StandInProvider";
    bool consent_ = false;
    Engine::Signal<IInitializable*, Modules::General::InitializationStatus> initialized_;
};

class FrameworkBoot {
public:
    FrameworkBoot() = default;
    ~FrameworkBoot();
    FrameworkBoot(const FrameworkBoot&) = delete;
    FrameworkBoot& operator=(const FrameworkBoot&) = delete;

    // Starts everything; the queue's synchronous services are done when it returns.
    void Start();
    // Steps frames at the pace of the real clock while the start-up still waits for the
    // network (the queue has not ended, or the server-time check runs), for at most
    // `maxSeconds` of real time; returns the frames stepped (none when nothing waits).
    // Headless frames otherwise run far ahead of the network, and time-outs counted in
    // frame time would give up on answers that are still on their way.
    int SettleNetworkStart(double maxSeconds);

    bool HasConfiguration() const { return hasConfiguration_; }
    bool IsQueueComplete() const { return queueComplete_; }
    bool IsQueueStopped() const { return queueStopped_; }
    // "<class> : <status>" per service, in start order.
    const std::vector<std::string>& ServiceLines() const { return serviceLines_; }
    // The providers' aggregate, once announced.
    const std::optional<Modules::General::InitializationStatus>& ProvidersStatus() const { return providersStatus_; }

private:
    void OnServiceFinished(Modules::General::InitializationStatus status);

    bool hasConfiguration_ = false;
    bool queueComplete_ = false;
    bool queueStopped_ = false;
    std::vector<std::string> serviceLines_;
    std::optional<Modules::General::InitializationStatus> providersStatus_;
    // The service being started and how its report went.
    Engine::ObjectPtr current_;
    Modules::General::InitializationStatus currentStatus_ = Modules::General::InitializationStatus::Success;
    Engine::SignalToken preInitToken_ = 0;
    Engine::SignalToken postInitToken_ = 0;
    Engine::SignalToken initializerToken_ = 0;
    std::shared_ptr<Modules::General::ServicesInitializer> initializer_;
};

} // namespace Brimrock
