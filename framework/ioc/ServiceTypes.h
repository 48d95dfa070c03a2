// The framework's service container: the contracts, enumerations and small records
// shared by registration and resolution.
#pragma once

#include "engine/types/Disposable.h"
#include "engine/types/Object.h"
#include "engine/types/TypeRegistry.h"

#include <functional>
#include <memory>
#include <vector>

namespace Corvel::Ioc {

using Engine::ObjectPtr;
using Engine::TypeId;

enum class ServiceLifetime : int { Singleton = 0, Scoped = 1, Transient = 2 };

enum class ServiceBindingOptions : int { None = 0, Default = 0, Exclusive = 1 };

inline bool IsExclusive(ServiceBindingOptions options) { return (static_cast<int>(options) & 1) != 0; }

enum class ServiceContainerMode : int { RuntimeMultiThread = 0 };

struct ServiceBinding {
    TypeId Type = nullptr;
    ServiceBindingOptions Options = ServiceBindingOptions::None;

    bool operator==(const ServiceBinding&) const = default;
};

// Options are shared by reference: changing them changes every container that holds them.
class ServiceContainerOptions {
public:
    ServiceContainerMode Mode = ServiceContainerMode::RuntimeMultiThread;
    bool CaptureDisposableTransientServices = false;
    bool AllowToInjectDefaults = false;

    static const std::shared_ptr<ServiceContainerOptions>& Default();
};

class IServiceProvider {
public:
    virtual ~IServiceProvider() = default;
    // The object registered for the type, or empty.
    virtual ObjectPtr GetService(TypeId serviceType) = 0;
};

class IServiceScope : public IServiceProvider, public Engine::IDisposable {
public:
    virtual std::shared_ptr<class IServiceContainer> ServiceContainer() = 0;
};

class IServiceScopeFactory {
public:
    virtual ~IServiceScopeFactory() = default;
    virtual std::shared_ptr<IServiceScope> CreateScope() = 0;
};

class IServiceDescriptor;

// A factory from a service provider to an object. Factories compare by identity
// (the same factory object), which is how the platform compares delegates here.
class ServiceFactory {
public:
    using Function = std::function<ObjectPtr(IServiceProvider&)>;

    ServiceFactory() = default;
    explicit ServiceFactory(Function fn) : fn_(std::make_shared<Function>(std::move(fn))) {}

    explicit operator bool() const { return fn_ && *fn_; }
    ObjectPtr operator()(IServiceProvider& provider) const { return (*fn_)(provider); }
    bool operator==(const ServiceFactory& other) const { return fn_ == other.fn_; }

private:
    std::shared_ptr<Function> fn_;
};

class IServiceDescriptor {
public:
    virtual ~IServiceDescriptor() = default;
    virtual ServiceLifetime Lifetime() const = 0;
    virtual TypeId ImplementationType() const = 0;
    virtual std::vector<ServiceBinding> Bindings() const = 0;
    virtual ObjectPtr ImplementationInstance() const = 0;
    virtual ServiceFactory ImplementationFactory() const = 0;
};

class IServiceContainer : public IServiceProvider, public IServiceScopeFactory, public Engine::IDisposable {
public:
    virtual int Count() const = 0;
    virtual void AddService(const IServiceDescriptor& descriptor) = 0;
    virtual bool RemoveService(const IServiceDescriptor& descriptor) = 0;
};

} // namespace Corvel::Ioc
