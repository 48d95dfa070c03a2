// Dependency-injection container: bindings from contract types to recipes, and
// resolution that builds objects through the type registry's constructors.
//
//   container.Bind<IFoo>().To<Foo>().AsSingle();
//   container.BindInterfacesAndSelfTo<Bar>().AsSingle().NonLazy();
//   container.Bind<HudView>().FromComponentInNewPrefab(viewTemplate).UnderTransform(canvas).AsSingle();
//   container.BindExecutionOrder<Bar>(-100);
//   auto foo = container.Resolve<IFoo>();
//
// Contracts and concrete classes are Engine::TypeInfo identities (TypeOf<T>()); the
// objects are Engine::Object instances held by std::shared_ptr, and a request for a
// contract is a dynamic_pointer_cast of the stored object. A component binding
// yields the component as a shared_ptr that shares its scene object's ownership
// (the scene still decides when it dies).
//
// Rules:
// - Scopes: AsTransient (the default) makes a new object per request; AsCached keeps
//   one object per binding statement (shared by its contracts); AsSingle keeps one
//   object per concrete class in this container, shared by every AsSingle statement
//   of that class. FromInstance always hands out its instance.
// - A request looks at this container's bindings first and at the parent's only when
//   there are none here. The parent builds what it binds from its own bindings, so a
//   project-wide object never sees a scene's services.
// - ResolveAll<T>() and a std::vector<std::shared_ptr<T>> constructor parameter give
//   every binding of T in binding order: this container's, then the parent's.
// - Constructor injection: of the class's registered constructors (BRIM_TYPE ...
//   .Ctor<...>()), the one with the most parameters the container can satisfy wins
//   (the first registered on a tie). A std::shared_ptr<U> parameter is the service U,
//   a std::vector<std::shared_ptr<U>> parameter all bindings of U (possibly none).
//   WithArguments values fill parameters whose class they are an instance of, before
//   bindings are asked; a value that no parameter takes is an error.
// - Field injection: a class that also derives Engine::IInjectable gets Inject(container)
//   right after the container made it (constructed objects, new components, every
//   component of an instantiated template, before their Awake). BRIM_INJECT(a, b)
//   writes that Inject for std::shared_ptr<X>, std::vector<std::shared_ptr<X>> and
//   Handle<X> members:
//       class Label : public MonoBehaviour, public IInjectable {
//           std::shared_ptr<ILocalization> localization;
//           BRIM_INJECT(localization)
//       };
//   A class deriving an injectable base writes BRIM_INJECT_DERIVED(Base, c, d).
// - Lifecycle (Start / Dispose, run by the contexts): NonLazy bindings are built at
//   start in binding order; then every local binding of IInitializable, IDisposable and
//   the tick contracts is built, and Initialize runs by execution order (lower first,
//   equal orders in binding order). Dispose runs Dispose in the reverse of that order.
// - Errors are DiException; messages name types by TypeInfo::FullName() and show the
//   chain of objects being built ("Object graph: A -> B").
// - Main thread only: nothing here locks.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/di/Contracts.h"
#include "engine/di/DiException.h"
#include "engine/di/SignalBus.h"
#include "engine/types/TypeRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class DiContainer;
class InstallerBase;
class Scene;

// Opt-in to field (or method) injection: the container calls Inject right after it
// made the object, and InjectGameObject calls it on every component of a tree.
class IInjectable {
public:
    virtual ~IInjectable() = default;
    virtual void Inject(DiContainer& container) = 0;
};

namespace DI {

enum class Scope : std::uint8_t { Unset, Transient, Cached, Single };
enum class Source : std::uint8_t { New, Instance, Method, ComponentInNewPrefab, NewComponentOnNewGameObject, ComponentInHierarchy };

struct BindStatement;
// Makes the object of a binding whose recipe needs the concrete class at compile time.
using MakeFn = std::function<ObjectPtr(DiContainer&, const BindStatement&)>;

// What one binding statement said. The binders fill it; the container turns it into
// providers before the next request.
struct BindStatement {
    std::vector<TypeId> contracts;
    TypeId concrete = nullptr;
    Scope scope = Scope::Unset;
    Source source = Source::New;
    ObjectPtr instance;
    MakeFn make;
    Handle<GameObject> prefab;
    Handle<Transform> parent;
    bool hasParent = false;
    std::string objectName;
    bool includeInactive = true;
    std::vector<ObjectPtr> arguments;
    bool nonLazy = false;
    bool ifNotBound = false;
    // The recipe of a factory's products: kept by the factory, not bound by itself.
    bool factoryProduct = false;
};

// A value as the container stores it: the complete object as Engine::Object.
template <class U>
ObjectPtr ToObject(const std::shared_ptr<U>& value)
{
    if constexpr (std::is_base_of_v<Object, U>) {
        return std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(value));
    } else {
        static_assert(std::is_polymorphic_v<U>, "the container holds Engine::Object instances");
        return std::dynamic_pointer_cast<Object>(std::const_pointer_cast<std::remove_const_t<U>>(value));
    }
}
// A scene object (component, game object) through its own shared ownership.
template <class U>
ObjectPtr ToObject(U* sceneObject)
{
    static_assert(std::is_base_of_v<SceneObject, U>, "raw pointers are accepted for scene objects only");
    if (!sceneObject) return nullptr;
    return std::const_pointer_cast<Object>(static_cast<const Object*>(sceneObject)->shared_from_this());
}

template <class T>
std::shared_ptr<T> Cast(const ObjectPtr& object)
{
    if constexpr (std::is_same_v<T, Object>) return object;
    else return std::dynamic_pointer_cast<T>(object);
}

// The engine contracts a class derives from, known at compile time, so that
// BindInterfacesTo opts a class into its lifecycle even when its registration does
// not list them.
template <class T>
void AddEngineContracts(std::vector<TypeId>& out)
{
    auto add = [&out](TypeId t) {
        for (TypeId have : out)
            if (have == t) return;
        out.push_back(t);
    };
    if constexpr (std::is_base_of_v<IInitializable, T>) add(TypeOf<IInitializable>());
    if constexpr (std::is_base_of_v<IDisposable, T>) add(TypeOf<IDisposable>());
    if constexpr (std::is_base_of_v<ITickable, T>) add(TypeOf<ITickable>());
    if constexpr (std::is_base_of_v<ILateTickable, T>) add(TypeOf<ILateTickable>());
    if constexpr (std::is_base_of_v<IFixedTickable, T>) add(TypeOf<IFixedTickable>());
}

} // namespace DI

// The fluent part of a binding after its contracts are known. TConcrete is the class
// the recipe makes (the first contract until To<T>() says otherwise). Every call
// returns the binder again, so the clauses can come in any order.
template <class TConcrete>
class FromBinder {
public:
    FromBinder(DiContainer& container, std::shared_ptr<DI::BindStatement> statement)
        : container_(&container), statement_(std::move(statement))
    {
    }

    // --- scope ---
    FromBinder AsSingle();
    FromBinder AsCached();
    FromBinder AsTransient();

    // --- source ---
    // A new object by constructor injection (the default).
    FromBinder FromNew();
    // An existing object: a shared_ptr, or a scene object (component) by pointer.
    template <class U>
    FromBinder FromInstance(const std::shared_ptr<U>& instance);
    template <class U>
    FromBinder FromInstance(U* sceneObject);
    // fn() or fn(DiContainer&) returning a std::shared_ptr (or a scene object pointer).
    template <class F>
    FromBinder FromMethod(F method);
    // The TConcrete component (searched from the root, inactive ones included) of a new,
    // injected copy of the template, made on first request, under UnderTransform's
    // transform or the context's default parent.
    FromBinder FromComponentInNewPrefab(const GameObject* prefab);
    FromBinder FromComponentInNewPrefab(const Component* prefabComponent);
    // A new TConcrete on a new scene object named `name` (the class name when empty).
    FromBinder FromNewComponentOnNewGameObject(std::string name = {});
    // The first TConcrete in the context's scene (every loaded scene for a container
    // without one), depth first from the roots.
    FromBinder FromComponentInHierarchy(bool includeInactive = true);

    // --- options ---
    FromBinder UnderTransform(Transform* parent);
    FromBinder WithGameObjectName(std::string name);
    // Extra constructor arguments: std::shared_ptr values or scene object pointers.
    template <class... A>
    FromBinder WithArguments(A&&... arguments);
    // Built when the container starts rather than on the first request.
    FromBinder NonLazy();
    FromBinder Lazy();
    // Skips the contracts that this container already binds.
    FromBinder IfNotBound();

protected:
    DiContainer* container_;
    std::shared_ptr<DI::BindStatement> statement_;

private:
    // Both FromInstance forms once the instance is an object (null when none was given).
    FromBinder FromInstanceObject(ObjectPtr object);
};

// Bind<TContracts...>(): the contracts are known, the concrete class not yet.
template <class... TContracts>
class ConcreteBinder : public FromBinder<std::tuple_element_t<0, std::tuple<TContracts...>>> {
public:
    using FromBinder<std::tuple_element_t<0, std::tuple<TContracts...>>>::FromBinder;

    template <class T>
    FromBinder<T> To();
};

class PlaceholderFactoryBase;

class DiContainer final : public Object {
    struct Key {};

public:
    // Containers are shared-owned (objects may take the container as a dependency).
    static std::shared_ptr<DiContainer> Create(std::shared_ptr<DiContainer> parent = nullptr);
    DiContainer(Key, std::shared_ptr<DiContainer> parent);
    ~DiContainer() override;
    DiContainer(const DiContainer&) = delete;
    DiContainer& operator=(const DiContainer&) = delete;

    const std::shared_ptr<DiContainer>& Parent() const { return parent_; }

    // ---------------------------------------------------------------- bindings
    template <class... TContracts>
    ConcreteBinder<TContracts...> Bind()
    {
        static_assert(sizeof...(TContracts) > 0, "Bind needs at least one contract");
        using First = std::tuple_element_t<0, std::tuple<TContracts...>>;
        auto s = AddStatement({TypeOf<TContracts>()...});
        s->concrete = TypeOf<First>();
        return ConcreteBinder<TContracts...>(*this, std::move(s));
    }
    // Every interface of T (its registered interfaces, those of its bases and of the
    // interfaces themselves, plus the engine contracts it derives from), bound to T.
    template <class T>
    FromBinder<T> BindInterfacesTo()
    {
        std::vector<TypeId> contracts = InterfacesOf(TypeOf<T>());
        DI::AddEngineContracts<T>(contracts);
        if (contracts.empty())
            throw DiException("BindInterfacesTo<" + TypeOf<T>()->FullName() +
                              ">: the class has no interfaces (list them with .Implements<...>() in its registration)");
        auto s = AddStatement(std::move(contracts));
        s->concrete = TypeOf<T>();
        return FromBinder<T>(*this, std::move(s));
    }
    // As BindInterfacesTo, plus T itself (first).
    template <class T>
    FromBinder<T> BindInterfacesAndSelfTo()
    {
        std::vector<TypeId> contracts{TypeOf<T>()};
        for (TypeId i : InterfacesOf(TypeOf<T>())) contracts.push_back(i);
        DI::AddEngineContracts<T>(contracts);
        auto s = AddStatement(std::move(contracts));
        s->concrete = TypeOf<T>();
        return FromBinder<T>(*this, std::move(s));
    }
    // Bind<T>().FromInstance(instance).
    template <class T>
    FromBinder<T> BindInstance(const std::shared_ptr<T>& instance)
    {
        return Bind<T>().FromInstance(instance);
    }
    template <class T>
    FromBinder<T> BindInstance(T* sceneObject)
    {
        return Bind<T>().FromInstance(sceneObject);
    }
    // Order of T's Initialize, ticks and Dispose among the objects of this context
    // (default 0; applies to T and classes derived from it).
    template <class T>
    void BindExecutionOrder(int order)
    {
        AddExecutionOrder(TypeOf<T>(), order);
    }
    // TFactory (a PlaceholderFactory<T>) bound once; the returned binder says how each
    // Create() makes its T (always a new one).
    template <class T, class TFactory>
    FromBinder<T> BindFactory();
    // Declares a signal on this container's signal bus (installed on first use).
    template <class TSignal>
    SignalDeclarationBinder DeclareSignal();

    template <class T>
    bool HasBinding()
    {
        return HasBinding(TypeOf<T>());
    }
    // This container or a parent binds the contract.
    bool HasBinding(TypeId contract);

    // ---------------------------------------------------------------- installers
    // Injects the installer (when it is injectable) and runs its InstallBindings.
    void Install(InstallerBase& installer);
    template <class TInstaller, class... Args>
    void Install(Args&&... args)
    {
        TInstaller installer(std::forward<Args>(args)...);
        Install(static_cast<InstallerBase&>(installer));
    }

    // ---------------------------------------------------------------- resolution
    // The one binding of T; an error naming T when there is none or more than one.
    template <class T>
    std::shared_ptr<T> Resolve()
    {
        return CastResult<T>(ResolveObject(TypeOf<T>(), false), TypeOf<T>());
    }
    // As Resolve, but empty when nothing binds T.
    template <class T>
    std::shared_ptr<T> TryResolve()
    {
        return CastResult<T>(ResolveObject(TypeOf<T>(), true), TypeOf<T>());
    }
    template <class T>
    std::vector<std::shared_ptr<T>> ResolveAll()
    {
        std::vector<std::shared_ptr<T>> out;
        for (const ObjectPtr& o : ResolveAllObjects(TypeOf<T>())) out.push_back(CastResult<T>(o, TypeOf<T>()));
        return out;
    }
    // Untyped forms. `member` names the field being injected, for the message.
    ObjectPtr ResolveObject(TypeId contract, bool optional, const char* member = nullptr);
    std::vector<ObjectPtr> ResolveAllObjects(TypeId contract);

    // ---------------------------------------------------------------- creation
    // A new T (bound or not) by constructor injection plus the extra arguments, injected.
    template <class T, class... A>
    std::shared_ptr<T> Instantiate(A&&... arguments)
    {
        static_assert(std::is_base_of_v<Object, T>, "the container makes Engine::Object classes");
        std::vector<ObjectPtr> args{DI::ToObject(arguments)...};
        return std::dynamic_pointer_cast<T>(InstantiateObject(TypeOf<T>(), args));
    }
    ObjectPtr InstantiateObject(TypeId concrete, std::span<const ObjectPtr> arguments = {});
    // A copy of the template under `parent` (local placement kept) or at the root of
    // the active scene, with every component injected before its Awake.
    GameObject* InstantiatePrefab(const GameObject* prefab, Transform* parent = nullptr);
    template <class T>
    T* InstantiatePrefabForComponent(const GameObject* prefab, Transform* parent = nullptr)
    {
        GameObject* copy = InstantiatePrefab(prefab, parent);
        return copy ? copy->GetComponentInChildren<T>(true) : nullptr;
    }
    // Adds T to the object and injects it (its Awake has run by then when the object is active).
    template <class T>
    T* InstantiateComponent(GameObject* target)
    {
        T* made = target->AddComponent<T>();
        if (made) Inject(*made);
        return made;
    }
    // A new scene object with a new, injected T (injected before its Awake).
    template <class T>
    T* InstantiateComponentOnNewGameObject(std::string name = {}, Transform* parent = nullptr)
    {
        if (name.empty()) name = TypeOf<T>()->Name();
        GameObject* go = NewInactiveObject(std::move(name));
        T* made = go->AddComponent<T>();
        if (made) Inject(*made);
        PlaceAndActivate(go, parent);
        return made;
    }
    // Calls Inject on the object when it is injectable.
    void Inject(Object& target);
    // Injects every component of the tree (inactive ones included), parents first.
    void InjectGameObject(GameObject* root);

    // ---------------------------------------------------------------- lifecycle
    // Builds the NonLazy bindings, collects the lifecycle objects and initializes them.
    void Start();
    // Disposes the lifecycle objects (reverse order), the signal bus, then forgets
    // every binding. Calling it again does nothing.
    void Dispose();
    bool IsStarted() const { return started_; }
    bool IsDisposed() const { return disposed_; }
    void Tick();
    void LateTick();
    void FixedTick();

    // ---------------------------------------------------------------- context settings
    // The scene the context belongs to (hierarchy look-ups); none for the project.
    void SetScene(Scene* scene) { scene_ = scene; }
    Scene* GetScene() const { return scene_; }
    // Parent of the scene objects the container makes when a binding names none.
    void SetDefaultParent(Transform* parent) { defaultParent_ = Handle<Transform>(parent); }
    Transform* DefaultParent() const { return defaultParent_.Get(); }
    // The signal bus of this container itself (not the parent's); nullptr until installed.
    const std::shared_ptr<SignalBus>& LocalSignalBus() const { return signalBus_; }
    // Installs a signal bus here (its parent is the nearest ancestor's bus) unless one is.
    SignalBus& EnsureSignalBus();

    // ---------------------------------------------------------------- for the binders
    std::shared_ptr<DI::BindStatement> AddStatement(std::vector<TypeId> contracts);
    void AddExecutionOrder(TypeId type, int order);
    // Where a binding's new scene objects go.
    Transform* ParentFor(const DI::BindStatement& statement) const;
    // Roots searched by FromComponentInHierarchy.
    std::vector<GameObject*> HierarchyRoots() const;
    GameObject* NewInactiveObject(std::string name);
    void PlaceAndActivate(GameObject* object, Transform* parent);
    // A new object by a factory's recipe.
    ObjectPtr BuildFromRecipe(const DI::BindStatement& recipe);
    static std::vector<TypeId> InterfacesOf(TypeId type);
    // The container itself as a shared pointer.
    std::shared_ptr<DiContainer> Self();

private:
    struct Provider;
    struct State;

    template <class T>
    static std::shared_ptr<T> CastResult(const ObjectPtr& object, TypeId contract)
    {
        if (!object) return nullptr;
        auto cast = DI::Cast<T>(object);
        if (!cast) ThrowNotA(object, contract);
        return cast;
    }
    [[noreturn]] static void ThrowNotA(const ObjectPtr& object, TypeId contract);

    void Flush();
    ObjectPtr Get(Provider& provider);
    ObjectPtr Make(TypeId concrete, std::span<const ObjectPtr> arguments);
    ObjectPtr MakeFrom(const DI::BindStatement& statement);
    int ExecutionOrderOf(TypeId concrete, const Object* object) const;
    void CheckAlive() const;

    std::shared_ptr<DiContainer> parent_;
    std::unique_ptr<State> state_;
    std::shared_ptr<SignalBus> signalBus_;
    Scene* scene_ = nullptr;
    Handle<Transform> defaultParent_;
    bool started_ = false;
    bool disposed_ = false;
};

// Field injection helpers used by BRIM_INJECT.
namespace DI {

template <class U>
void InjectField(DiContainer& container, const char* name, std::shared_ptr<U>& field)
{
    field = DI::Cast<U>(container.ResolveObject(TypeOf<U>(), false, name));
}
template <class U>
void InjectField(DiContainer& container, const char* /*name*/, std::vector<std::shared_ptr<U>>& field)
{
    field = container.ResolveAll<U>();
}
template <class U>
void InjectField(DiContainer& container, const char* name, Handle<U>& field)
{
    auto object = DI::Cast<U>(container.ResolveObject(TypeOf<U>(), false, name));
    field = Handle<U>(object.get());
}

} // namespace DI

// The base of the factories a BindFactory binding hands out.
class PlaceholderFactoryBase : public Object {
protected:
    ObjectPtr CreateObject() const;

private:
    friend class DiContainer;
    template <class T, class TFactory> friend struct DiFactoryAccess;
    std::weak_ptr<DiContainer> container_;
    std::shared_ptr<const DI::BindStatement> recipe_;
};

// Creates a new T per call by the recipe its BindFactory binding gave. A class
// declares its own factory type by deriving: class Factory : public PlaceholderFactory<Popup> {};
template <class T>
class PlaceholderFactory : public PlaceholderFactoryBase {
public:
    std::shared_ptr<T> Create() const { return DI::Cast<T>(CreateObject()); }
};

template <class T, class TFactory>
struct DiFactoryAccess {
    static void Set(TFactory& factory, std::weak_ptr<DiContainer> container, std::shared_ptr<const DI::BindStatement> recipe)
    {
        PlaceholderFactoryBase& base = factory;
        base.container_ = std::move(container);
        base.recipe_ = std::move(recipe);
    }
};

// ---------------------------------------------------------------- binder bodies

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::AsSingle()
{
    statement_->scope = DI::Scope::Single;
    return *this;
}
template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::AsCached()
{
    statement_->scope = DI::Scope::Cached;
    return *this;
}
template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::AsTransient()
{
    statement_->scope = DI::Scope::Transient;
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromNew()
{
    statement_->source = DI::Source::New;
    statement_->concrete = TypeOf<TConcrete>();
    statement_->make = nullptr;
    return *this;
}

template <class TConcrete>
template <class U>
FromBinder<TConcrete> FromBinder<TConcrete>::FromInstance(const std::shared_ptr<U>& instance)
{
    static_assert(std::is_convertible_v<U*, TConcrete*>, "FromInstance: the instance is not of the bound class");
    return FromInstanceObject(instance ? DI::ToObject(instance) : nullptr);
}

template <class TConcrete>
template <class U>
FromBinder<TConcrete> FromBinder<TConcrete>::FromInstance(U* sceneObject)
{
    static_assert(std::is_convertible_v<U*, TConcrete*>, "FromInstance: the instance is not of the bound class");
    return FromInstanceObject(DI::ToObject(sceneObject));
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromInstanceObject(ObjectPtr object)
{
    if (!object)
        throw DiException("FromInstance of '" + TypeOf<TConcrete>()->FullName() + "' was given no instance");
    statement_->source = DI::Source::Instance;
    statement_->instance = object;
    statement_->concrete = object->GetType();
    statement_->make = nullptr;
    return *this;
}

template <class TConcrete>
template <class F>
FromBinder<TConcrete> FromBinder<TConcrete>::FromMethod(F method)
{
    statement_->source = DI::Source::Method;
    statement_->concrete = TypeOf<TConcrete>();
    statement_->make = [fn = std::move(method)](DiContainer& container, const DI::BindStatement&) -> ObjectPtr {
        if constexpr (std::is_invocable_v<F&, DiContainer&>)
            return DI::ToObject(fn(container));
        else
            return DI::ToObject(fn());
    };
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromComponentInNewPrefab(const GameObject* prefab)
{
    static_assert(std::is_base_of_v<Component, TConcrete>, "FromComponentInNewPrefab binds a component class");
    if (!IsAlive(prefab))
        throw DiException("FromComponentInNewPrefab of '" + TypeOf<TConcrete>()->FullName() + "' was given no template");
    statement_->source = DI::Source::ComponentInNewPrefab;
    statement_->concrete = TypeOf<TConcrete>();
    statement_->prefab = Handle<GameObject>(const_cast<GameObject*>(prefab));
    statement_->make = [](DiContainer& container, const DI::BindStatement& s) -> ObjectPtr {
        GameObject* prefab = s.prefab.Get();
        if (!prefab)
            throw DiException("The template of '" + TypeOf<TConcrete>()->FullName() + "' was destroyed before it was used");
        GameObject* copy = container.InstantiatePrefab(prefab, container.ParentFor(s));
        TConcrete* component = copy ? copy->GetComponentInChildren<TConcrete>(true) : nullptr;
        if (!component)
            throw DiException("The template '" + prefab->Name() + "' has no component '" + TypeOf<TConcrete>()->FullName() + "'");
        return DI::ToObject(component);
    };
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromComponentInNewPrefab(const Component* prefabComponent)
{
    return FromComponentInNewPrefab(prefabComponent ? prefabComponent->GetGameObject() : nullptr);
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromNewComponentOnNewGameObject(std::string name)
{
    static_assert(std::is_base_of_v<Component, TConcrete>, "FromNewComponentOnNewGameObject binds a component class");
    static_assert(!std::is_abstract_v<TConcrete>, "FromNewComponentOnNewGameObject needs a concrete component class");
    statement_->source = DI::Source::NewComponentOnNewGameObject;
    statement_->concrete = TypeOf<TConcrete>();
    if (!name.empty()) statement_->objectName = std::move(name);
    statement_->make = [](DiContainer& container, const DI::BindStatement& s) -> ObjectPtr {
        return DI::ToObject(container.InstantiateComponentOnNewGameObject<TConcrete>(s.objectName, container.ParentFor(s)));
    };
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::FromComponentInHierarchy(bool includeInactive)
{
    static_assert(std::is_base_of_v<Component, TConcrete>, "FromComponentInHierarchy binds a component class");
    statement_->source = DI::Source::ComponentInHierarchy;
    statement_->concrete = TypeOf<TConcrete>();
    statement_->includeInactive = includeInactive;
    statement_->make = [](DiContainer& container, const DI::BindStatement& s) -> ObjectPtr {
        for (GameObject* root : container.HierarchyRoots())
            if (TConcrete* found = root->GetComponentInChildren<TConcrete>(s.includeInactive)) return DI::ToObject(found);
        throw DiException("No component '" + TypeOf<TConcrete>()->FullName() + "' was found in the hierarchy");
    };
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::UnderTransform(Transform* parent)
{
    if (!IsAlive(parent))
        throw DiException("UnderTransform for '" + TypeOf<TConcrete>()->FullName() + "' was given no transform");
    statement_->parent = Handle<Transform>(parent);
    statement_->hasParent = true;
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::WithGameObjectName(std::string name)
{
    statement_->objectName = std::move(name);
    return *this;
}

template <class TConcrete>
template <class... A>
FromBinder<TConcrete> FromBinder<TConcrete>::WithArguments(A&&... arguments)
{
    // Checked one by one, so that a bad argument adds none of them; no initializer list, whose
    // one-element copies g++ 12 at -O2 takes for a free of a non-heap object.
    const std::size_t first = statement_->arguments.size();
    std::size_t index = 0;
    auto add = [&](ObjectPtr value) {
        ++index;
        if (!value) {
            statement_->arguments.resize(first);
            throw DiException("WithArguments for '" + TypeOf<TConcrete>()->FullName() + "': argument " +
                              std::to_string(index) + " is empty");
        }
        statement_->arguments.push_back(std::move(value));
    };
    (add(DI::ToObject(arguments)), ...);
    return *this;
}

template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::NonLazy()
{
    statement_->nonLazy = true;
    return *this;
}
template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::Lazy()
{
    statement_->nonLazy = false;
    return *this;
}
template <class TConcrete>
FromBinder<TConcrete> FromBinder<TConcrete>::IfNotBound()
{
    statement_->ifNotBound = true;
    return *this;
}

template <class... TContracts>
template <class T>
FromBinder<T> ConcreteBinder<TContracts...>::To()
{
    static_assert((std::is_convertible_v<T*, TContracts*> && ...), "To<T>: T must derive from every bound contract");
    this->statement_->concrete = TypeOf<T>();
    return FromBinder<T>(*this->container_, this->statement_);
}

template <class T, class TFactory>
FromBinder<T> DiContainer::BindFactory()
{
    static_assert(std::is_base_of_v<PlaceholderFactory<T>, TFactory>, "BindFactory: TFactory must derive PlaceholderFactory<T>");
    auto product = AddStatement({TypeOf<T>()});
    product->concrete = TypeOf<T>();
    product->scope = DI::Scope::Transient;
    product->factoryProduct = true;
    auto factory = AddStatement({TypeOf<TFactory>()});
    factory->concrete = TypeOf<TFactory>();
    factory->scope = DI::Scope::Cached;
    factory->source = DI::Source::Method;
    factory->make = [product](DiContainer& container, const DI::BindStatement&) -> ObjectPtr {
        ObjectPtr made = container.InstantiateObject(TypeOf<TFactory>());
        auto typed = std::dynamic_pointer_cast<TFactory>(made);
        DiFactoryAccess<T, TFactory>::Set(*typed, container.Self(), product);
        return made;
    };
    return FromBinder<T>(*this, product);
}

template <class TSignal>
SignalDeclarationBinder DiContainer::DeclareSignal()
{
    EnsureSignalBus().DeclareSignal(TypeOf<TSignal>());
    return SignalDeclarationBinder(signalBus_, TypeOf<TSignal>());
}

} // namespace Engine

// ---- field injection declarations (see the header comment) ----
#define BRIM_INJECT_FIELD(field) ::Engine::DI::InjectField(brimContainer, #field, field);

#define BRIM_INJECT(...)                                                                         \
    void Inject(::Engine::DiContainer& brimContainer) override                                   \
    {                                                                                            \
        (void)brimContainer;                                                                     \
        BRIM_PP_FOR_EACH(BRIM_INJECT_FIELD, __VA_ARGS__)                                         \
    }

#define BRIM_INJECT_DERIVED(Base, ...)                                                           \
    void Inject(::Engine::DiContainer& brimContainer) override                                   \
    {                                                                                            \
        Base::Inject(brimContainer);                                                             \
        BRIM_PP_FOR_EACH(BRIM_INJECT_FIELD, __VA_ARGS__)                                         \
    }
