// Service descriptors: what one registration says.
#pragma once

#include "framework/ioc/ServiceTypes.h"

#include <stdexcept>

namespace Corvel::Ioc {

// Holds one registration whose implementation type is known only at run time. Nothing changes the
// fields after construction, and the getters return by value, so editing a returned binding list
// leaves the descriptor as it was. The instance pointer is shared, not cloned.
class ServiceDescriptor final : public IServiceDescriptor {
public:
    ServiceDescriptor(ServiceLifetime lifetime, TypeId implementationType, std::vector<ServiceBinding> bindings)
        : lifetime_(lifetime), type_(implementationType), bindings_(std::move(bindings)) {}
    ServiceDescriptor(ServiceLifetime lifetime, TypeId implementationType, std::vector<ServiceBinding> bindings,
                      ServiceFactory factory)
        : lifetime_(lifetime), type_(implementationType), bindings_(std::move(bindings)), factory_(std::move(factory)) {}
    // An instance: singleton, implementation type from the instance's runtime type.
    ServiceDescriptor(ObjectPtr instance, std::vector<ServiceBinding> bindings)
        : lifetime_(ServiceLifetime::Singleton), type_(instance ? instance->GetType() : nullptr),
          bindings_(std::move(bindings)), instance_(std::move(instance)) {}

    ServiceLifetime Lifetime() const override { return lifetime_; }
    TypeId ImplementationType() const override { return type_; }
    std::vector<ServiceBinding> Bindings() const override { return bindings_; }
    ObjectPtr ImplementationInstance() const override { return instance_; }
    ServiceFactory ImplementationFactory() const override { return factory_; }

private:
    ServiceLifetime lifetime_;
    // Keep this declared before instance_. Members are initialized in declaration order, and the
    // instance constructor reads the runtime type from its argument before moving that argument
    // into instance_; the other way round the type would come out null.
    TypeId type_;
    std::vector<ServiceBinding> bindings_;
    ObjectPtr instance_;
    ServiceFactory factory_;
};

// A descriptor whose implementation type is always TImplementation.
template <class TImplementation>
class TypedServiceDescriptor final : public IServiceDescriptor {
public:
    using TypedFactory = std::function<std::shared_ptr<TImplementation>(IServiceProvider&)>;

    TypedServiceDescriptor(ServiceLifetime lifetime, std::vector<ServiceBinding> bindings)
        : lifetime_(lifetime), bindings_(std::move(bindings)) {}
    TypedServiceDescriptor(ServiceLifetime lifetime, std::vector<ServiceBinding> bindings, TypedFactory factory)
        : lifetime_(lifetime), bindings_(std::move(bindings)), factory_(Wrap(std::move(factory))) {}
    TypedServiceDescriptor(std::shared_ptr<TImplementation> instance, std::vector<ServiceBinding> bindings)
        : lifetime_(ServiceLifetime::Singleton), bindings_(std::move(bindings)), instance_(std::move(instance)) {}

    ServiceLifetime Lifetime() const override { return lifetime_; }
    TypeId ImplementationType() const override { return Engine::TypeOf<TImplementation>(); }
    std::vector<ServiceBinding> Bindings() const override { return bindings_; }
    // Converted at each read, since the instance is stored under its own type. The result is empty
    // when no instance was given or when the object is not an Engine::Object.
    ObjectPtr ImplementationInstance() const override { return AsObject(instance_); }
    ServiceFactory ImplementationFactory() const override { return factory_; }

    static ObjectPtr AsObject(const std::shared_ptr<TImplementation>& p)
    {
        // A class derived from Engine::Object converts at compile time. Otherwise, as with a bare
        // interface, the cast is checked at run time and gives an empty pointer if the actual
        // object has no Engine::Object base.
        if constexpr (std::is_base_of_v<Engine::Object, TImplementation>)
            return p;
        else
            return std::dynamic_pointer_cast<Engine::Object>(p);
    }

private:
    static ServiceFactory Wrap(TypedFactory f)
    {
        // An empty function stays an empty ServiceFactory, so its bool test is false. Wrapped in
        // the lambda it would test true and throw std::bad_function_call when run.
        if (!f) return {};
        return ServiceFactory([f = std::move(f)](IServiceProvider& provider) { return AsObject(f(provider)); });
    }

    ServiceLifetime lifetime_;
    std::vector<ServiceBinding> bindings_;
    std::shared_ptr<TImplementation> instance_;
    ServiceFactory factory_;
};

} // namespace Corvel::Ioc
