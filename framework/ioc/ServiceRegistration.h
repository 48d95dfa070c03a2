// Registration forms: the shorthand calls (implementation type first, abstraction
// second) and the fluent descriptors.
//
//   AddSingletonService<LevelService, ILevelService>(container);
//   CreateService(container, type).SetImplementationInstance(obj).BindTo(iface).AsSingleton();
//   CreateService<IDataStateService>(container).BindTo<IDataStateService>().SetImplementationInstance(s).AsSingleton();
#pragma once

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "framework/ioc/ServiceDescriptor.h"
#include "framework/ioc/ServiceTypes.h"

#include <concepts>
#include <memory>

namespace Corvel::Ioc {

// Keeps the factory overloads apart from the others: binding options or a shared_ptr can't be
// called with a provider, so for those arguments the factory overload drops out.
template <class F, class T>
concept ProviderFactory = std::invocable<F&, IServiceProvider&> &&
                          std::convertible_to<std::invoke_result_t<F&, IServiceProvider&>, std::shared_ptr<T>>;

// ---------------------------------------------------------------- shorthand

template <class TImplementation, class TAbstraction>
void AddService(IServiceContainer& container, ServiceLifetime lifetime, ServiceBindingOptions options)
{
    // Catches swapped template arguments at compile time: <LevelService, ILevelService> passes,
    // while <ILevelService, LevelService> does not.
    static_assert(std::is_base_of_v<TAbstraction, TImplementation>, "the implementation must derive from the abstraction");
    // The descriptor is a local and is passed by reference, so a container must copy what it needs
    // before its AddService returns.
    TypedServiceDescriptor<TImplementation> d(lifetime, {{Engine::TypeOf<TAbstraction>(), options}});
    container.AddService(d);
}

// Passes neither instance nor factory, so the container receives only the implementation type and
// the binding.
template <class TImplementation, class TAbstraction>
void AddSingletonService(IServiceContainer& container, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    AddService<TImplementation, TAbstraction>(container, ServiceLifetime::Singleton, options);
}

template <class TImplementation, class TAbstraction>
void AddSingletonService(IServiceContainer& container, std::shared_ptr<TImplementation> instance,
                         ServiceBindingOptions options = ServiceBindingOptions::None)
{
    static_assert(std::is_base_of_v<TAbstraction, TImplementation>);
    // This constructor fixes the lifetime as Singleton. A null instance leaves a descriptor that
    // reads just like the type-only form: type set, instance and factory empty.
    TypedServiceDescriptor<TImplementation> d(std::move(instance), {{Engine::TypeOf<TAbstraction>(), options}});
    container.AddService(d);
}

template <class TImplementation, class TAbstraction, ProviderFactory<TImplementation> F>
void AddSingletonService(IServiceContainer& container, F factory, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    static_assert(std::is_base_of_v<TAbstraction, TImplementation>);
    // std::function needs a copyable callable, so a lambda that captures a std::unique_ptr by move
    // won't compile here.
    TypedServiceDescriptor<TImplementation> d(ServiceLifetime::Singleton, {{Engine::TypeOf<TAbstraction>(), options}},
                                              std::function<std::shared_ptr<TImplementation>(IServiceProvider&)>(std::move(factory)));
    container.AddService(d);
}

template <class TImplementation, class TAbstraction>
void AddScopedService(IServiceContainer& container, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    AddService<TImplementation, TAbstraction>(container, ServiceLifetime::Scoped, options);
}

template <class TImplementation, class TAbstraction, ProviderFactory<TImplementation> F>
void AddScopedService(IServiceContainer& container, F factory, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    static_assert(std::is_base_of_v<TAbstraction, TImplementation>);
    // The factory is only stored at this point; nothing in this function runs it.
    TypedServiceDescriptor<TImplementation> d(ServiceLifetime::Scoped, {{Engine::TypeOf<TAbstraction>(), options}},
                                              std::function<std::shared_ptr<TImplementation>(IServiceProvider&)>(std::move(factory)));
    container.AddService(d);
}

template <class TImplementation, class TAbstraction>
void AddTransientService(IServiceContainer& container, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    AddService<TImplementation, TAbstraction>(container, ServiceLifetime::Transient, options);
}

template <class TImplementation, class TAbstraction, ProviderFactory<TImplementation> F>
void AddTransientService(IServiceContainer& container, F factory, ServiceBindingOptions options = ServiceBindingOptions::None)
{
    static_assert(std::is_base_of_v<TAbstraction, TImplementation>);
    // The declared result may be a pointer to a class derived from TImplementation, but the
    // descriptor still reports TImplementation as the type.
    TypedServiceDescriptor<TImplementation> d(ServiceLifetime::Transient, {{Engine::TypeOf<TAbstraction>(), options}},
                                              std::function<std::shared_ptr<TImplementation>(IServiceProvider&)>(std::move(factory)));
    container.AddService(d);
}

// ---------------------------------------------------------------- fluent

// What every fluent descriptor shares; the registration reads it once, at Apply.
class FluentDescriptorBase : public IServiceDescriptor {
public:
    // The container is not owned. It has to stay alive until the last Apply on this descriptor or
    // on a copy of it.
    explicit FluentDescriptorBase(IServiceContainer& container) : container_(&container) {}

    ServiceLifetime Lifetime() const override { return lifetime_; }
    TypeId ImplementationType() const override { return implementationType_; }
    // A fresh copy on every read.
    std::vector<ServiceBinding> Bindings() const override { return abstractions_; }
    ObjectPtr ImplementationInstance() const override { return instance_; }
    ServiceFactory ImplementationFactory() const override { return factory_; }

protected:
    // Last chance for a derived descriptor to fill in what the caller left out, above all the
    // implementation type.
    virtual void Build() = 0;
    void ApplyBase()
    {
        // Must come before AddService, which reads the descriptor through its getters; otherwise a
        // type that Build works out would still be null.
        Build();
        container_->AddService(*this);
    }

    IServiceContainer* container_;
    std::vector<ServiceBinding> abstractions_;
    // A chain that ends in plain Apply() without SetLifetime registers a singleton.
    ServiceLifetime lifetime_ = ServiceLifetime::Singleton;
    TypeId implementationType_ = nullptr;
    ObjectPtr instance_;
    ServiceFactory factory_;
};

// The chainable general part: lifetime, bindings, apply and the finishing calls.
template <class Self>
class FluentGeneral : public FluentDescriptorBase {
public:
    using FluentDescriptorBase::FluentDescriptorBase;

    Self& SetLifetime(ServiceLifetime lifetime)
    {
        lifetime_ = lifetime;
        return self();
    }
    Self& BindTo(TypeId abstraction, ServiceBindingOptions options = ServiceBindingOptions::None)
    {
        // Calls add up and duplicates are kept: two BindTo calls give two bindings in call order.
        // With no call at all the descriptor is applied with an empty binding list.
        abstractions_.push_back({abstraction, options});
        return self();
    }
    template <class TAbstraction>
    Self& BindTo(ServiceBindingOptions options = ServiceBindingOptions::None)
    {
        return BindTo(Engine::TypeOf<TAbstraction>(), options);
    }
    // Each call registers again, so AsSingleton().AsScoped() sends two descriptors to the
    // container, the first Singleton and the second Scoped.
    Self& Apply()
    {
        ApplyBase();
        return self();
    }
    // Ends the chain: the lifetime is set first and then applied. Bindings or an instance set
    // after this need another Apply to reach the container.
    Self& AsSingleton() { return SetLifetime(ServiceLifetime::Singleton).Apply(); }
    Self& AsScoped() { return SetLifetime(ServiceLifetime::Scoped).Apply(); }
    Self& AsTransient() { return SetLifetime(ServiceLifetime::Transient).Apply(); }

private:
    // Valid because Self derives from FluentGeneral<Self>. Returning the derived type lets a chain
    // go on from BindTo to a setter that only the derived class has, such as
    // SetImplementationInstance.
    Self& self() { return static_cast<Self&>(*this); }
};

// The run-time form, where the type, instance and factory are each optional and are not checked
// against one another or against the bindings.
class ServiceFluentDescriptor final : public FluentGeneral<ServiceFluentDescriptor> {
public:
    using FluentGeneral::FluentGeneral;

    ServiceFluentDescriptor& SetImplementationType(TypeId type)
    {
        implementationType_ = type;
        return *this;
    }
    template <class T>
    ServiceFluentDescriptor& SetImplementationType()
    {
        return SetImplementationType(Engine::TypeOf<T>());
    }
    ServiceFluentDescriptor& SetImplementationInstance(ObjectPtr instance)
    {
        instance_ = std::move(instance);
        return *this;
    }
    ServiceFluentDescriptor& SetImplementationFactory(ServiceFactory factory)
    {
        factory_ = std::move(factory);
        return *this;
    }

protected:
    void Build() override
    {
        // An explicit type wins over the instance's own. The type found here stays set, so
        // applying again after a change of instance keeps the first one's type unless
        // SetImplementationType is called.
        if (!implementationType_ && instance_) implementationType_ = instance_->GetType();
    }
};

// The compile-time form: the instance and the factory result must convert to shared_ptr<T>, but
// nothing checks that T derives from the bound abstractions.
template <class T>
class TypedServiceFluentDescriptor final : public FluentGeneral<TypedServiceFluentDescriptor<T>> {
public:
    using FluentGeneral<TypedServiceFluentDescriptor<T>>::FluentGeneral;

    TypedServiceFluentDescriptor& SetImplementationInstance(std::shared_ptr<T> instance)
    {
        // Converted at once, so an object without an Engine::Object base is stored as an empty
        // instance.
        this->instance_ = TypedServiceDescriptor<T>::AsObject(instance);
        return *this;
    }
    template <ProviderFactory<T> F>
    TypedServiceFluentDescriptor& SetImplementationFactory(F factory)
    {
        // The lambda is mutable so that a callable with a non-const call operator is accepted.
        // Copies of a ServiceFactory share one function object, so any state inside the callable
        // carries over from one build to the next.
        this->factory_ = ServiceFactory([f = std::move(factory)](IServiceProvider& provider) mutable {
            return TypedServiceDescriptor<T>::AsObject(f(provider));
        });
        return *this;
    }

protected:
    // Even when an instance of another class is set, the implementation type is T.
    void Build() override
    {
        if (!this->implementationType_) this->implementationType_ = Engine::TypeOf<T>();
    }
};

// A registration served from an engine resource: a prefab's component or object, or
// a data asset, loaded by path and (by default) copied for each build.
template <class T>
class EngineFluentDescriptor final : public FluentGeneral<EngineFluentDescriptor<T>> {
public:
    // The factory captures the shared state and not this, because the descriptor is returned by
    // value and may be gone when a service is built. Copies of the descriptor share that state
    // too, so a resource setter called after Apply still affects a factory that is already
    // registered.
    explicit EngineFluentDescriptor(IServiceContainer& container)
        : FluentGeneral<EngineFluentDescriptor<T>>(container), state_(std::make_shared<State>())
    {
        state_->shouldInstantiate = true;
        // Installed from the start, so setting an instance alone leaves the descriptor with both
        // an instance and a factory; SetUseInstance removes the factory.
        this->factory_ = ServiceFactory([state = state_](IServiceProvider&) { return CreateInstance(*state); });
    }

    EngineFluentDescriptor& SetImplementationInstance(Engine::AssetPtr<T> instance)
    {
        this->instance_ = AsObject(instance);
        return *this;
    }
    EngineFluentDescriptor& SetPathToResource(std::string path)
    {
        state_->path = std::move(path);
        return *this;
    }
    EngineFluentDescriptor& SetReferenceToResource(Engine::AssetPtr<T> reference)
    {
        // While alive, this reference is used in preference to the path, and nothing is loaded.
        state_->reference = reference;
        return *this;
    }
    EngineFluentDescriptor& SetKeepReferenceToResource(bool keepReference)
    {
        // When true, the first loaded source is stored as the reference and later builds skip the
        // load. When false, each build without a live reference loads by path again.
        state_->shouldKeepReference = keepReference;
        return *this;
    }
    EngineFluentDescriptor& SetInstantiateOnDemand(bool instantiateOnBuild)
    {
        // True gives each build its own copy. False hands out the source itself, so the builds
        // share one object and a change made through one service shows in the others.
        state_->shouldInstantiate = instantiateOnBuild;
        return *this;
    }
    // Serves the instance set on the descriptor instead of the resource.
    EngineFluentDescriptor& SetUseInstance()
    {
        this->factory_ = ServiceFactory();
        return *this;
    }

protected:
    void Build() override
    {
        if (!this->implementationType_) this->implementationType_ = Engine::TypeOf<T>();
    }

private:
    static constexpr bool kSceneObject = std::is_base_of_v<Engine::SceneObject, T>;
    struct State {
        std::string path;
        Engine::AssetPtr<T> reference{};
        bool shouldKeepReference = false;
        bool shouldInstantiate = true;
    };

    // A scene object can be destroyed while pointers to it remain, so it counts as present only
    // while alive. Other assets need just a pointer that converts to Engine::Object.
    static ObjectPtr AsObject(const Engine::AssetPtr<T>& p)
    {
        if constexpr (kSceneObject)
            return (p && p->IsAlive()) ? p->shared_from_this() : nullptr;
        else
            return std::dynamic_pointer_cast<Engine::Object>(p);
    }

    static bool Alive(const Engine::AssetPtr<T>& p)
    {
        if constexpr (kSceneObject)
            return Engine::IsAlive(p);
        else
            return static_cast<bool>(p);
    }

    // Takes the state by non-const reference because a kept source is written back into it.
    static ObjectPtr CreateInstance(State& state)
    {
        Engine::AssetPtr<T> source = state.reference;
        // Also true for a kept scene object that has since been destroyed, which is then loaded
        // afresh by path.
        if (!Alive(source)) {
            source = Engine::Resources::Load<T>(state.path);
            if (state.shouldKeepReference) state.reference = source;
        }
        // A resource that can't be loaded gives an empty service here, not an exception.
        if (!Alive(source)) return nullptr;
        if (!state.shouldInstantiate) return AsObject(source);
        if constexpr (kSceneObject) {
            return AsObject(Engine::Instantiate(source));
        } else {
            // A data asset is copied field by field through its content form.
            ObjectPtr copy = source->GetType()->CreateInstance();
            // Looked up on the source's runtime type, like the new object above, so an asset of a
            // class derived from T is copied as that class.
            const auto* jt = source->GetType()->template Extension<Engine::Json::JsonType>();
            // Without a new object or both converters no copy can be made, so the source itself is
            // returned and is shared between builds even though copying was asked for.
            if (!copy || !jt || !jt->read || !jt->write) return AsObject(source);
            Engine::Json::Value value = Engine::Json::Value::object();
            Engine::Json::WriteContext wctx;
            // Only what write puts into the value and read takes out again is carried over. Other
            // fields keep what CreateInstance gave them.
            jt->write(*source, value, wctx);
            Engine::Json::ReadContext rctx;
            jt->read(*copy, value, rctx);
            return copy;
        }
    }

    std::shared_ptr<State> state_;
};

// Nothing reaches the container until Apply or one of the As calls runs; dropping the returned
// descriptor registers nothing.
inline ServiceFluentDescriptor CreateService(IServiceContainer& container) { return ServiceFluentDescriptor(container); }

inline ServiceFluentDescriptor CreateService(IServiceContainer& container, TypeId implementationType)
{
    ServiceFluentDescriptor d(container);
    d.SetImplementationType(implementationType);
    return d;
}

// The implementation type is taken from the object at Apply, so it is the object's actual class.
inline ServiceFluentDescriptor CreateService(IServiceContainer& container, ObjectPtr implementationInstance)
{
    ServiceFluentDescriptor d(container);
    d.SetImplementationInstance(std::move(implementationInstance));
    return d;
}

template <class T>
TypedServiceFluentDescriptor<T> CreateService(IServiceContainer& container)
{
    return TypedServiceFluentDescriptor<T>(container);
}

// For a shared_ptr<Foo> argument T is deduced as Foo and this overload is chosen over the
// ObjectPtr one. The implementation type is then Foo, even if the object is of a class derived
// from it.
template <class T>
TypedServiceFluentDescriptor<T> CreateService(IServiceContainer& container, std::shared_ptr<T> implementationInstance)
{
    TypedServiceFluentDescriptor<T> d(container);
    d.SetImplementationInstance(std::move(implementationInstance));
    return d;
}

// Needs a path or a live reference by the time the service is first built, not by the time it is
// registered.
template <class T>
EngineFluentDescriptor<T> CreateEngineService(IServiceContainer& container)
{
    return EngineFluentDescriptor<T>(container);
}

} // namespace Corvel::Ioc
