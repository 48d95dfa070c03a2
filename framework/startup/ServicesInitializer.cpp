#include "framework/startup/ServicesInitializer.h"

#include "engine/log/ExceptionText.h"
#include "engine/threading/MainThread.h"
#include "engine/threading/Task.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/Assert.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace Modules::General {

using Corvel::CustomDebug;

namespace {

// Numbers the pool starts, as the log line names them.
std::atomic<int>& LastTaskId()
{
    static std::atomic<int> id{0};
    return id;
}

// An assertion records the frames where it was raised; any other error has none, so
// the frames of the thread that caught it (inside the failed start's caller) stand in.
// Call it inside the handler that caught the error.
std::string StackTraceOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Corvel::AssertionException& e) {
        return e.StackTrace();
    } catch (...) {
        return Corvel::ExceptionExtensions::GetStackTraceWithoutHiddenMethods();
    }
}

} // namespace

ServicesInitializer::~ServicesInitializer() = default;

std::weak_ptr<ServicesInitializer> ServicesInitializer::WeakSelf()
{
    return std::static_pointer_cast<ServicesInitializer>(shared_from_this());
}

std::vector<std::shared_ptr<IInitializable>> ServicesInitializer::AvailableServices() const
{
    std::lock_guard lock(serviceInitializationLock_);
    return availableServices_;
}

std::size_t ServicesInitializer::PendingCount() const
{
    std::lock_guard lock(serviceInitializationLock_);
    return initializingServices_.size();
}

std::vector<std::shared_ptr<IInitializable>> ServicesInitializer::PendingServices() const
{
    std::lock_guard lock(serviceInitializationLock_);
    return initializingServices_;
}

bool ServicesInitializer::IsAnyServiceInitializationFailed() const
{
    std::lock_guard lock(serviceInitializationLock_);
    return isAnyServiceInitializationFailed_;
}

void ServicesInitializer::StartDirect(const std::shared_ptr<IInitializable>& service, bool isConsentShouldBeSet)
{
    if (isConsentShouldBeSet) service->SetUserConsent(true);
    // The handler stays subscribed; it holds the initializer weakly.
    std::weak_ptr<ServicesInitializer> weak = WeakSelf();
    service->OnServiceInitialized().Connect([weak](IInitializable* s, InitializationStatus status) {
        if (auto self = weak.lock()) self->Service_OnServiceInitialized(s, status);
    });
    service->Initialize();
}

Engine::Task<void> ServicesInitializer::Initialize(std::vector<std::shared_ptr<IInitializable>> services)
{
    auto keepAlive = shared_from_this();
    if (services.empty()) {
        BeforeInitializationCallback(InitializationStatus::None);
        onInitialized_.Emit(InitializationStatus::None);
        co_return;
    }
    std::vector<std::shared_ptr<IInitializable>> run;
    for (const auto& service : services) {
        if (!service) continue;
        // The pending check reads the list without the lock, as the start-up does.
        if (std::find(initializingServices_.begin(), initializingServices_.end(), service) != initializingServices_.end()) continue;
        run.push_back(service);
        std::lock_guard lock(serviceInitializationLock_);
        initializingServices_.push_back(service);
    }
    const bool consent = !Services::PrivacyManager();
    for (const auto& service : run) {
        if (!service->IsAsyncInitializationEnabled()) {
            try {
                StartDirect(service, consent);
            } catch (...) {
                ReportStartFailure(service, std::string(), std::current_exception(), StackTraceOf(std::current_exception()));
            }
            continue;
        }
        std::string taskId;
        auto stackTrace = std::make_shared<std::string>();
        std::exception_ptr error;
        try {
            service->PreInitialize();
            taskId = std::to_string(++LastTaskId());
            // Named before it is awaited: g++ 12 releases the captures of a lambda temporary
            // inside this co_await twice, which freed the provider early.
            Engine::Task<void> started = Engine::RunOnPool([this, service, consent, stackTrace] {
                try {
                    StartDirect(service, consent);
                } catch (...) {
                    // Taken on the worker, where the start ran; the main thread only sees the error.
                    *stackTrace = StackTraceOf(std::current_exception());
                    throw;
                }
            });
            co_await started;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) ReportStartFailure(service, taskId, error, stackTrace->empty() ? StackTraceOf(error) : *stackTrace);
    }
}

void ServicesInitializer::ReportStartFailure(const std::shared_ptr<IInitializable>& service, const std::string& taskId,
                                             const std::exception_ptr& error, const std::string& stackTrace)
{
    // A provider whose start threw never reports by itself: without this report its run
    // would stay open for ever. One that reported before it threw keeps its report.
    {
        std::lock_guard lock(serviceInitializationLock_);
        if (std::find(initializingServices_.begin(), initializingServices_.end(), service) != initializingServices_.end())
            Service_OnServiceInitialized(service.get(), InitializationStatus::Failed);
    }
    CustomDebug::Log("Task " + taskId + " Exception Message " + Engine::ExceptionText(error) + "with StackTrace " + stackTrace);
}

void ServicesInitializer::Service_OnServiceInitialized(IInitializable* service, InitializationStatus status)
{
    std::lock_guard lock(serviceInitializationLock_);
    auto pending = std::find_if(initializingServices_.begin(), initializingServices_.end(),
                                [service](const auto& s) { return s.get() == service; });
    std::shared_ptr<IInitializable> held = pending != initializingServices_.end() ? *pending : nullptr;
    if (!held)
        for (const auto& s : availableServices_)
            if (s.get() == service) held = s;
    if (status == InitializationStatus::Failed) {
        isAnyServiceInitializationFailed_ = true;
        const auto* object = dynamic_cast<const Engine::Object*>(service);
        const std::string name = object ? object->GetType()->FullName() : std::string("provider");
        CustomDebug::LogError("Service " + name + " initialized " + "with status " + Modules::General::ToString(status));
        auto it = std::find_if(availableServices_.begin(), availableServices_.end(), [service](const auto& s) { return s.get() == service; });
        if (it != availableServices_.end()) {
            std::shared_ptr<IInitializable> removed = *it;
            availableServices_.erase(it);
            AvailableServices_OnCollectionChanged(ServicesCollectionChange::Remove, removed);
        }
    } else if (held && std::find(availableServices_.begin(), availableServices_.end(), held) == availableServices_.end()) {
        // A provider that reports success a second time is in the set already.
        availableServices_.push_back(held);
        AvailableServices_OnCollectionChanged(ServicesCollectionChange::Add, held);
    }
    if (pending != initializingServices_.end()) initializingServices_.erase(pending);
    if (!initializingServices_.empty()) return;
    const InitializationStatus aggregate = isAnyServiceInitializationFailed_ ? InitializationStatus::Failed : InitializationStatus::Success;
    // Handed to the main thread's queue rather than to a zero-delay scheduler call: both run
    // on the next frame, but the queue is also run between frames by whoever waits for a
    // start (the loading state's settle loop), so a start whose providers all answered
    // costs no frame, whichever thread the last report came from.
    std::weak_ptr<ServicesInitializer> weak = WeakSelf();
    Engine::MainThread::Post([weak, aggregate] {
        auto self = weak.lock();
        if (!self) return;
        self->BeforeInitializationCallback(aggregate);
        self->onInitialized_.Emit(aggregate);
        self->AfterInitializationCallback(aggregate);
    });
}

} // namespace Modules::General
