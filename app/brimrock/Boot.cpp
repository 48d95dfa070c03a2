#include "app/brimrock/Boot.h"

#include "engine/content/Serialization.h"
#include "engine/core/Runtime.h"
#include "framework/common/AssetLink.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "platform/native/CheckServerTimeService.h"

#include <chrono>
#include <thread>

namespace Brimrock {

using Corvel::CustomDebug;
using Modules::General::InitializationQueue;
using Modules::General::InitializationQueueConfiguration;
using Modules::General::InitializationStatus;

namespace {

std::string ClassNameOf(const Engine::ObjectPtr& service)
{
    return service ? service->GetType()->FullName() : std::string("(none)");
}

} // namespace

// Reports from inside the call, in line with IsAsyncInitializationEnabled returning false.
void StandInProvider::Initialize() { initialized_.Emit(this, InitializationStatus::Success); }

FrameworkBoot::~FrameworkBoot()
{
    // The queue is process-wide; its callbacks must not outlive this object.
    auto& queue = InitializationQueue::Instance();
    queue.OnServicePreInit().Disconnect(preInitToken_);
    queue.OnServicePostInit().Disconnect(postInitToken_);
    queue.SetOnComplete(nullptr).SetOnError(nullptr);
    if (initializer_) initializer_->OnInitialized().Disconnect(initializerToken_);
}

// Builds the line from current_ and then lets go of the service, so a second call without a
// pre-init in between would name "(none)".
void FrameworkBoot::OnServiceFinished(InitializationStatus status)
{
    std::string line = ClassNameOf(current_) + " : " + Modules::General::ToString(status);
    CustomDebug::Log("[FrameworkBoot] " + line);
    serviceLines_.push_back(std::move(line));
    current_.reset();
}

void FrameworkBoot::Start()
{
    Corvel::GUIDMapper::RuntimeInitialize();

    hasConfiguration_ = InitializationQueueConfiguration::DoesInstanceExist();
    if (hasConfiguration_) {
        auto& queue = InitializationQueue::Instance();
        preInitToken_ = queue.OnServicePreInit().Connect([this](Engine::ObjectPtr service) {
            current_ = std::move(service);
            // A service counts as successful until the error callback says otherwise; without this
            // reset a Warning would carry over to the next service.
            currentStatus_ = InitializationStatus::Success;
        });
        // Completion (also after a Warning) is announced after the service's registration.
        postInitToken_ = queue.OnServicePostInit().Connect([this] { OnServiceFinished(currentStatus_); });
        queue.SetOnComplete([this] {
            queueComplete_ = true;
            CustomDebug::Log("[FrameworkBoot] Initialization queue complete: " + std::to_string(serviceLines_.size()) + " services");
        });
        queue.SetOnError([this](Modules::General::IInitializableService*, Engine::ObjectPtr service, InitializationStatus status) {
            CustomDebug::LogErrorFormat("Error occured while initializing service {0}, status: {1}", ClassNameOf(service),
                                        Modules::General::ToString(status));
            // A Warning just changes the status, and the post-init callback writes the line later.
            // Any other status ends the queue, so the line is written here and queueStopped_
            // releases the wait in SettleNetworkStart.
            currentStatus_ = status;
            if (status != InitializationStatus::Warning) {
                queueStopped_ = true;
                current_ = service;
                OnServiceFinished(status);
            }
        });
        try {
            // Applied after the callbacks are in place, because synchronous services report during
            // this call. An exception counts as a stopped queue, and the providers below are still
            // started.
            queue.Apply(*InitializationQueueConfiguration::Instance());
        } catch (const std::exception& e) {
            queueStopped_ = true;
            CustomDebug::LogError(std::string("[FrameworkBoot] The initialization queue could not start: ") + e.what());
        }
    } else {
        CustomDebug::LogWarning("[FrameworkBoot] No InitializationQueueConfiguration: no module services started");
    }

    initializer_ = std::make_shared<Modules::General::ServicesInitializer>();
    initializerToken_ = initializer_->OnInitialized().Connect([this](InitializationStatus status) {
        providersStatus_ = status;
        CustomDebug::Log(std::string("[FrameworkBoot] Services initializer: ") + Modules::General::ToString(status));
    });
    initializer_->Initialize({std::make_shared<StandInProvider>("AnalyticsStandIn"), std::make_shared<StandInProvider>("AdvertisingStandIn")});
}

int FrameworkBoot::SettleNetworkStart(double maxSeconds)
{
    using Clock = std::chrono::steady_clock;
    // Null when no checker is registered or it is of another class; then the queue alone decides
    // how long to wait.
    auto timeCheck = std::dynamic_pointer_cast<ZunKit::CheckServerTimeService>(
        Modules::General::Services::GetService<ZunKit::IServerTimeChecker>());
    auto waiting = [&] { return (hasConfiguration_ && !queueComplete_ && !queueStopped_) || (timeCheck && timeCheck->IsChecking()); };
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Engine::Runtime::Config().frameDelta));
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
    int frames = 0;
    while (waiting() && Clock::now() < deadline) {
        // Taken before the step, so the step's own time counts towards the frame: with a 20 ms
        // frame and a 5 ms step the thread sleeps about 15 ms, and after a 30 ms step it does not
        // sleep.
        const auto next = Clock::now() + frame;
        Engine::Runtime::Step();
        ++frames;
        std::this_thread::sleep_until(next);
    }
    return frames;
}

} // namespace Brimrock

BRIM_TYPE(Brimrock::StandInProvider, "Brimrock", .Implements<Modules::General::IInitializable>())
