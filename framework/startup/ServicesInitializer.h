// Base of the module managers that start a set of provider wrappers (analytics
// back-ends, ad services): consent, then one start after another (a provider that asks
// for it on a pool thread), and one aggregate result announced on the main thread
// (through its call queue, on the next frame or the next pump between frames, never inside
// the report) once the last pending provider has reported.
#pragma once

#include "engine/core/Signal.h"
#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"

#include <exception>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace Modules::General {

// How the set of started providers changed.
enum class ServicesCollectionChange { Add, Remove };

// An engine object, so that a manager built on it can be made by the initialization
// queue like any other service (one shared-ownership root for both).
class ServicesInitializer : public Engine::Object {
public:
    ServicesInitializer() = default;
    virtual ~ServicesInitializer();
    ServicesInitializer(const ServicesInitializer&) = delete;
    ServicesInitializer& operator=(const ServicesInitializer&) = delete;

    Engine::Signal<InitializationStatus>& OnInitialized() { return onInitialized_; }

    // Starts the providers; returns when the first pool start is under way or when done.
    // The object must be held by a std::shared_ptr (its work outlives the call).
    Engine::Task<void> Initialize(std::vector<std::shared_ptr<IInitializable>> services);

    // Providers that reported without failure (a copy, taken under the lock).
    std::vector<std::shared_ptr<IInitializable>> AvailableServices() const;
    std::size_t PendingCount() const;
    // Providers started that have not reported yet (a copy, taken under the lock).
    std::vector<std::shared_ptr<IInitializable>> PendingServices() const;
    bool IsAnyServiceInitializationFailed() const;

protected:
    virtual void BeforeInitializationCallback(InitializationStatus) {}
    virtual void AfterInitializationCallback(InitializationStatus) {}
    // Called under the lock, on the reporting thread, whenever the available set changes,
    // with the provider added or removed.
    virtual void AvailableServices_OnCollectionChanged(ServicesCollectionChange, const std::shared_ptr<IInitializable>&) {}

private:
    std::weak_ptr<ServicesInitializer> WeakSelf();
    void StartDirect(const std::shared_ptr<IInitializable>& service, bool isConsentShouldBeSet);
    void Service_OnServiceInitialized(IInitializable* service, InitializationStatus status);
    // Reports a start that threw as Failed and logs the error with its task and stack trace.
    void ReportStartFailure(const std::shared_ptr<IInitializable>& service, const std::string& taskId,
                            const std::exception_ptr& error, const std::string& stackTrace);

    Engine::Signal<InitializationStatus> onInitialized_;
    mutable std::recursive_mutex serviceInitializationLock_;
    std::vector<std::shared_ptr<IInitializable>> initializingServices_;
    std::vector<std::shared_ptr<IInitializable>> availableServices_;
    bool isAnyServiceInitializationFailed_ = false;
};

} // namespace Modules::General
