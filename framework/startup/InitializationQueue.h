// The initialization queue: creates the module services named by its configuration
// asset, sorts them by the order of their InitQueueServiceAttribute and starts them
// strictly one after another; a service that completes is registered in the static
// registry under the attribute's interface before the next one starts. Warning goes
// on; any other reported error stops the queue.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Signal.h"
#include "framework/common/ScriptableSingleton.h"
#include "framework/startup/Initialization.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::General {

class InitializationQueueConfiguration final : public Corvel::ScriptableSingleton<InitializationQueueConfiguration> {
public:
    struct ServiceBinding {
        std::string serviceClass; // assembly-qualified class name
        Engine::Handle<Engine::GameObject> serviceTemplate;
        std::shared_ptr<Engine::ScriptableObject> serviceAsset;
        BRIM_FIELDS(serviceClass, serviceTemplate, serviceAsset)
    };

    std::vector<ServiceBinding> serviceBindings;
    BRIM_FIELDS(serviceBindings)

    const std::vector<ServiceBinding>& ServiceBindings() const { return serviceBindings; }
    const ServiceBinding* GetBinding(Engine::TypeId type) const;
    void AddBinding(const std::string& serviceClass, Engine::GameObject* serviceTemplate,
                    std::shared_ptr<Engine::ScriptableObject> serviceAsset);
    void RemoveBinding(Engine::TypeId type);
};

class InitializationQueue final {
public:
    static InitializationQueue& Instance();

    InitializationQueue& SetOnComplete(std::function<void()> callback);
    InitializationQueue& SetOnError(std::function<void(IInitializableService*, Engine::ObjectPtr, InitializationStatus)> callback);

    // Registers every binding of the configuration, in order, then applies. A class
    // without the attribute is an argument error before anything is created or started;
    // the bindings registered before it stay registered.
    void Apply(const InitializationQueueConfiguration& configuration);
    template <class T>
    InitializationQueue& AddService(Engine::GameObject* serviceTemplate = nullptr,
                                    std::shared_ptr<Engine::ScriptableObject> serviceAsset = nullptr)
    {
        return AddService(Engine::TypeOf<T>(), serviceTemplate, std::move(serviceAsset));
    }
    InitializationQueue& AddService(Engine::TypeId type, Engine::GameObject* serviceTemplate = nullptr,
                                    std::shared_ptr<Engine::ScriptableObject> serviceAsset = nullptr);
    // Creates, sorts and starts.
    void Apply();

    Engine::Signal<Engine::ObjectPtr>& OnServicePreInit() { return onServicePreInit_; }
    Engine::Signal<>& OnServicePostInit() { return onServicePostInit_; }

    bool IsComplete() const { return complete_; }
    bool IsStopped() const { return stopped_; }

    // A fresh queue (tests only).
    static void ResetForTests();

private:
    struct InitializableService {
        Engine::TypeId serviceType = nullptr;
        int order = 0;
        Engine::TypeId bindTo = nullptr;
        Engine::Handle<Engine::GameObject> serviceTemplate;
        std::shared_ptr<Engine::ScriptableObject> serviceAsset;
        Engine::ObjectPtr registerable;
    };

    void StartNext();
    void Complete(const InitializableService& record);

    std::shared_ptr<Corvel::Ioc::IServiceContainer> defaultContainer_;
    std::vector<InitializableService> services_;
    std::vector<InitializableService> queue_;
    std::function<void()> onComplete_;
    std::function<void(IInitializableService*, Engine::ObjectPtr, InitializationStatus)> onError_;
    Engine::Signal<Engine::ObjectPtr> onServicePreInit_;
    Engine::Signal<> onServicePostInit_;
    bool complete_ = false;
    bool stopped_ = false;
    // Each run has its own generation, so callbacks of a stopped or repeated run change nothing.
    int generation_ = 0;
};

} // namespace Modules::General
