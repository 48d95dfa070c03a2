// The start-up contracts of module services: the initialization queue's service
// contract and attribute, the result of a start, and the provider contract driven by
// the services initializer.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/TypeRegistry.h"
#include "framework/ioc/ServiceTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace Modules::General {

enum class InitializationStatus : int { None = 0, Success = 1, Failed = 2, Warning = 3 };

const char* ToString(InitializationStatus status);

class IInitializableService {
public:
    virtual ~IInitializableService() = default;
    using OnComplete = std::function<void()>;
    using OnError = std::function<void(IInitializableService* service, InitializationStatus status)>;
    // The service reports exactly one of the two, at once or later.
    virtual void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                                   OnError onErrorCallback) = 0;
};

// Marks a class for the initialization queue (attach with .Attribute(...) when
// registering it); subclasses inherit it through their registered base.
struct InitQueueServiceAttribute {
    InitQueueServiceAttribute(int order) : order_(order) {}
    InitQueueServiceAttribute(int order, Engine::TypeId bindTo, std::vector<Engine::TypeId> dependencies = {})
        : order_(order), bindTo_(bindTo)
    {
        for (Engine::TypeId d : dependencies)
            if (d) dependencies_.push_back(d);
    }
    int Order() const { return order_; }
    Engine::TypeId BindTo() const { return bindTo_; }
    const std::vector<Engine::TypeId>& Dependencies() const { return dependencies_; }

private:
    int order_ = 0;
    Engine::TypeId bindTo_ = nullptr;
    std::vector<Engine::TypeId> dependencies_;
};

// A provider wrapper (analytics back-end, ad service) started by the services initializer.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    // Raised once, from any thread, with the provider and its result.
    virtual Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() = 0;
    virtual bool IsAsyncInitializationEnabled() const = 0;
    virtual void PreInitialize() = 0;
    virtual void SetUserConsent(bool isConsentAvailable) = 0;
    virtual void Initialize() = 0;
};

class IInitializationResultNotifier {
public:
    virtual ~IInitializationResultNotifier() = default;
    virtual Engine::Signal<InitializationStatus>& OnInitialized() = 0;
};

} // namespace Modules::General
