// The framework's service container.
//
// Services are registered by implementation type (one entry per type) and bound to
// the abstractions they serve; a request for an abstraction serves the entity bound
// last, and a request for a read-only list, collection or sequence of an abstraction
// serves every bound entity in binding order. Singletons live in the root scope,
// scoped services in the scope that asked; scopes dispose what they captured in
// reverse order. Misuse raises errors with fixed texts that name the types.
#pragma once

#include "framework/ioc/CallSites.h"
#include "framework/ioc/ServiceDescriptor.h"
#include "framework/ioc/ServiceTypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Corvel::Ioc {

class ServiceProviderEngine;

// One registered implementation.
class ServiceEntity final {
public:
    ServiceEntity(ServiceLifetime lifetime, std::vector<ServiceBinding> bindings, TypeId implementationType,
                  ObjectPtr instance, ServiceFactory factory)
        : Lifetime(lifetime), Bindings(std::move(bindings)), ImplementationType(implementationType),
          ImplementationInstance(std::move(instance)), ImplementationFactory(std::move(factory)) {}

    const ServiceLifetime Lifetime;
    const std::vector<ServiceBinding> Bindings;
    const TypeId ImplementationType;
    const ObjectPtr ImplementationInstance;
    const ServiceFactory ImplementationFactory;

    // Set once, read without the lock.
    std::atomic<std::shared_ptr<ICallSite>> CallSite;
    std::recursive_mutex lock;

    bool ContainsServiceAbstraction(TypeId type) const;
    // The binding with that type; the last such binding when several.
    const ServiceBinding* GetServiceAbstraction(TypeId type) const;
    bool EqualsTo(const IServiceDescriptor& descriptor) const;
};

using ServiceEntityPtr = std::shared_ptr<ServiceEntity>;

// The entities bound to one abstraction, in binding order.
class ServiceEntityCollection {
public:
    bool Empty() const { return !serviceEntity && serviceEntities.empty(); }
    int Count() const { return serviceEntity ? 1 : static_cast<int>(serviceEntities.size()); }
    const ServiceEntityPtr& operator[](int index) const;
    const ServiceEntityPtr& Last() const;
    ServiceBindingOptions Options() const { return serviceBindingOptions; }

    // Fails with the exclusive-binding texts; otherwise returns the extended collection.
    ServiceEntityCollection CheckAndAdd(const ServiceEntityPtr& entity, const ServiceBinding& binding) const;
    ServiceEntityCollection Add(const ServiceEntityPtr& entity, ServiceBindingOptions options) const;
    ServiceEntityCollection Remove(const ServiceEntityPtr& entity) const;

    ServiceEntityPtr serviceEntity;
    std::vector<ServiceEntityPtr> serviceEntities;
    ServiceBindingOptions serviceBindingOptions = ServiceBindingOptions::None;
};

// A scope: a cache of scoped (or, for the root, singleton) instances and the
// disposables it captured.
class ServiceProviderEngineScope final : public Engine::Object, public IServiceScope {
public:
    ServiceProviderEngineScope(std::shared_ptr<ServiceProviderEngine> engine, bool isRoot);

    std::shared_ptr<IServiceContainer> ServiceContainer() override;
    ObjectPtr GetService(TypeId serviceType) override;
    void Dispose() override;

    ServiceProviderEngine& Engine() const;
    bool IsDisposed() const { return isDisposed; }

    // Adds a disposable instance to the captured list (nothing for the scope itself).
    void Capture(const ObjectPtr& instance);

    std::recursive_mutex lock; // the scope lock
    std::unordered_map<TypeId, ObjectPtr> ResolvedServices;
    std::unique_ptr<std::vector<ObjectPtr>> disposables;
    bool isDisposed = false;

private:
    std::shared_ptr<ServiceProviderEngine> strongEngine_; // child scopes keep the container alive
    std::weak_ptr<ServiceProviderEngine> weakEngine_;     // the root scope does not
};

// The working container.
class ServiceProviderEngine final : public Engine::Object, public IServiceContainer {
public:
    static std::shared_ptr<ServiceProviderEngine> Create(std::shared_ptr<ServiceContainerOptions> options);

    int Count() const override;
    void AddService(const IServiceDescriptor& descriptor) override;
    bool RemoveService(const IServiceDescriptor& descriptor) override;
    ObjectPtr GetService(TypeId serviceType) override;
    std::shared_ptr<IServiceScope> CreateScope() override;
    void Dispose() override;

    // Request in a given scope (Part of resolution; used by scopes).
    ObjectPtr GetService(TypeId serviceType, ServiceProviderEngineScope& scope);
    bool IsDisposed() const { return isDisposed_.load(); }
    const std::shared_ptr<ServiceContainerOptions>& Options() const { return options_; }
    ServiceProviderEngineScope& RootScope() const { return *rootScope_; }

    // Resolution internals, public for the call-site factory and resolver.
    ServiceEntityCollection GetEntityCollection(TypeId abstraction);
    CallSitePtr GetServiceCallSite(const ServiceEntityPtr& entity, struct CallSiteChain* chain);
    ObjectPtr Resolve(const ServiceEntityPtr& entity, ServiceProviderEngineScope& scope);

    explicit ServiceProviderEngine(std::shared_ptr<ServiceContainerOptions> options);

private:
    void AddEntityUnchecked(const ServiceEntityPtr& entity);
    ObjectPtr ListRequest(TypeId type, ServiceProviderEngineScope& scope);

    std::shared_ptr<ServiceContainerOptions> options_;
    mutable std::recursive_mutex tableLock_;
    std::map<TypeId, ServiceEntityPtr> implementations_;
    std::atomic<int> count_{0};
    std::unordered_map<TypeId, ServiceEntityCollection> bindings_;
    std::atomic<bool> isDisposed_{false};
    std::shared_ptr<ServiceProviderEngineScope> rootScope_;
};

// The container object handed around; forwards everything to its engine.
class ServiceContainer final : public Engine::Object, public IServiceContainer {
public:
    explicit ServiceContainer(std::shared_ptr<ServiceContainerOptions> options = nullptr);

    int Count() const override { return engine_->Count(); }
    void AddService(const IServiceDescriptor& descriptor) override { engine_->AddService(descriptor); }
    bool RemoveService(const IServiceDescriptor& descriptor) override { return engine_->RemoveService(descriptor); }
    ObjectPtr GetService(TypeId serviceType) override { return engine_->GetService(serviceType); }
    std::shared_ptr<IServiceScope> CreateScope() override { return engine_->CreateScope(); }
    void Dispose() override { engine_->Dispose(); }

    const std::shared_ptr<ServiceProviderEngine>& Engine() const { return engine_; }

private:
    std::shared_ptr<ServiceProviderEngine> engine_;
};

} // namespace Corvel::Ioc
