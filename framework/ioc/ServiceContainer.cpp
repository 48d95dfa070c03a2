/*
 * Implements the container in three steps: registrations are kept in tables, each registration is
 * turned once into a call site, and a resolver visits that site to produce an instance for a given
 * scope. A request goes from GetService to the entity bound last, then to its call site, and from
 * there recursively to the services its constructor needs. Cycles are looked for twice, by a chain
 * while call sites are built and by a per-thread stack while instances are made, because a
 * factory's requests show only when it runs. The tables, each entity and each scope have their own
 * recursive lock, since building or making one service can re-enter the same object. Engines must
 * come from ServiceProviderEngine::Create, which attaches the root scope and the built-in entries.
 */
#include "framework/ioc/ServiceContainer.h"

#include "engine/types/Exceptions.h"
#include "framework/ioc/TypeNameHelper.h"

#include <algorithm>
#include <set>

namespace Corvel::Ioc {

using Engine::InvalidOperationException;
using Engine::ObjectDisposedException;

namespace {

std::string Name(TypeId type) { return TypeNameHelper::GetTypeDisplayName(type, true, false); }

// The text must contain "{0}"; otherwise find returns npos and replace throws std::out_of_range in
// place of the intended error.
std::string Format1(const char* text, TypeId a)
{
    std::string s = text;
    auto pos = s.find("{0}");
    return s.replace(pos, 3, Name(a));
}

// Fills {0} through Format1 first and then {1}, so both markers must be present in the text.
std::string Format2(const char* text, TypeId a, TypeId b)
{
    std::string s = Format1(text, a);
    auto pos = s.find("{1}");
    return s.replace(pos, 3, Name(b));
}

// True for a closed generic type with one argument whose definition is the read-only list, the
// read-only collection or the sequence. The element is written only on success, so callers must
// not read it after false. A null type gives false.
bool IsServiceCollectionType(TypeId type, TypeId& element)
{
    if (!type || !type->GenericTypeDefinition() || type->GenericArguments().size() != 1) return false;
    // Any closed form leads to the same generic definition, so Object here is just a convenient
    // argument. The statics are looked up once, on the first call that gets this far.
    static const TypeId list = Engine::TypeOf<Engine::IReadOnlyList<Engine::Object>>()->GenericTypeDefinition();
    static const TypeId collection = Engine::TypeOf<Engine::IReadOnlyCollection<Engine::Object>>()->GenericTypeDefinition();
    static const TypeId sequence = Engine::TypeOf<Engine::IEnumerable<Engine::Object>>()->GenericTypeDefinition();
    TypeId def = type->GenericTypeDefinition();
    if (def != list && def != collection && def != sequence) return false;
    element = type->GenericArguments().front();
    return true;
}

// Implementation types whose instances this thread is making, per container: a
// registration that asks for itself again while it is being made (through a factory,
// a constructor or a hub) is a cycle too.
struct Building {
    // Compared by address only, to keep apart containers that make services on the same thread.
    const ServiceProviderEngine* engine;
    TypeId type;
};
// Used as a stack with the outermost type first. Being per thread, it does not mistake two threads
// making the same type at once for a cycle.
thread_local std::vector<Building> t_building;

// Lists the chain and then repeats the type that closed the loop: chain A, B with type A ends in
// the lines "A ->", "B ->", "A".
[[noreturn]] void ThrowCircular(TypeId type, const std::vector<TypeId>& chain)
{
    std::string message = Format1("A circular dependency was detected for the service of type '{0}'.", type);
    message += '\n';
    for (TypeId t : chain) {
        message += Name(t);
        message += " ->\n";
    }
    message += Name(type);
    throw InvalidOperationException(message);
}

// Marks a type as being made for as long as the guard lives. Guards must be nested locals, because
// the destructor simply pops the newest entry; a copy would pop twice.
class BuildGuard {
public:
    BuildGuard(const ServiceProviderEngine* engine, TypeId type)
    {
        std::vector<TypeId> chain;
        for (const auto& b : t_building)
            if (b.engine == engine) chain.push_back(b.type);
        auto first = std::find(chain.begin(), chain.end(), type);
        // Cuts off what led up to the loop: with X, A, B in progress and A asked for again, the
        // message shows A, B, A without X.
        if (first != chain.end()) ThrowCircular(type, std::vector<TypeId>(first, chain.end()));
        // Pushed last, so when the check throws there is nothing to undo; the destructor does not
        // run for a guard whose constructor threw.
        t_building.push_back({engine, type});
    }
    ~BuildGuard() { t_building.pop_back(); }
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;
};

} // namespace

// The types whose constructor sites are being built, from the outermost inward. It catches cycles
// among constructor parameters before any instance exists. The map answers whether a type is
// present, and the vector gives the order for the message.
struct CallSiteChain {
    std::map<TypeId, int> services;
    std::vector<TypeId> order;

    void Add(TypeId type)
    {
        // Prints the whole chain, including types before the loop: X, A, B followed by A gives X,
        // A, B, A.
        if (services.count(type)) ThrowCircular(type, order);
        services[type] = static_cast<int>(order.size());
        order.push_back(type);
    }
    void Remove(TypeId type)
    {
        // Positions stored for the remaining types are not renumbered; only the presence of a key
        // is ever read.
        services.erase(type);
        std::erase(order, type);
    }
};

// ---------------------------------------------------------------- options

const std::shared_ptr<ServiceContainerOptions>& ServiceContainerOptions::Default()
{
    // Shared by each engine created with null options, so a setting changed on this object affects
    // all of them.
    static const auto instance = std::make_shared<ServiceContainerOptions>();
    return instance;
}

// ---------------------------------------------------------------- entity

bool ServiceEntity::ContainsServiceAbstraction(TypeId type) const
{
    return std::any_of(Bindings.begin(), Bindings.end(), [type](const ServiceBinding& b) { return b.Type == type; });
}

// The pointer leads into Bindings, which is const, so it stays valid as long as the entity does.
// The loop runs to the end on purpose: stopping at the first match would return the first binding
// and not the last.
const ServiceBinding* ServiceEntity::GetServiceAbstraction(TypeId type) const
{
    const ServiceBinding* found = nullptr;
    for (const auto& b : Bindings)
        if (b.Type == type) found = &b;
    return found;
}

// Decides whether a descriptor describes this registration, for removal. Instances are compared by
// pointer, and bindings must agree in number and order, so the same bindings listed in another
// order do not match.
bool ServiceEntity::EqualsTo(const IServiceDescriptor& descriptor) const
{
    if (Lifetime != descriptor.Lifetime()) return false;
    if (ImplementationType != descriptor.ImplementationType()) return false;
    if (ImplementationInstance != descriptor.ImplementationInstance()) return false;
    if (!(ImplementationFactory == descriptor.ImplementationFactory())) return false;
    return Bindings == descriptor.Bindings();
}

// ---------------------------------------------------------------- entity collection

const ServiceEntityPtr& ServiceEntityCollection::operator[](int index) const
{
    // A single entity sits in serviceEntity and two or more sit in the vector; the two are never
    // filled together. With a single entity the only valid index is 0.
    if (serviceEntity) {
        if (index != 0) throw Engine::ArgumentOutOfRangeException("index");
        return serviceEntity;
    }
    if (index < 0 || index >= static_cast<int>(serviceEntities.size())) throw Engine::ArgumentOutOfRangeException("index");
    return serviceEntities[static_cast<std::size_t>(index)];
}

// Needs a non-empty collection, because back() on an empty vector is undefined. Callers test
// Empty() first.
const ServiceEntityPtr& ServiceEntityCollection::Last() const
{
    return serviceEntity ? serviceEntity : serviceEntities.back();
}

// An exclusive abstraction has exactly one entity: once it is taken nothing can join it, and it
// cannot be claimed exclusively after another service is bound. Nothing is changed on failure,
// since the result is a new collection.
ServiceEntityCollection ServiceEntityCollection::CheckAndAdd(const ServiceEntityPtr& entity, const ServiceBinding& binding) const
{
    if (IsExclusive(serviceBindingOptions))
        throw InvalidOperationException(Format2(
            "Unable to make a binding between a service of type '{0}' and a service abstraction of type '{1}' because the "
            "abstraction is already reserved by another service and marked as exclusive.",
            entity->ImplementationType, binding.Type));
    if (IsExclusive(binding.Options) && !Empty())
        throw InvalidOperationException(Format2(
            "Unable to make an exclusive binding between a service of type '{0}' and a service abstraction of type '{1}' "
            "because the abstraction is already reserved by other services.",
            entity->ImplementationType, binding.Type));
    return Add(entity, binding.Options);
}

ServiceEntityCollection ServiceEntityCollection::Add(const ServiceEntityPtr& entity, ServiceBindingOptions options) const
{
    ServiceEntityCollection out;
    if (Empty()) {
        out.serviceEntity = entity;
    } else if (serviceEntity) {
        out.serviceEntities = {serviceEntity, entity};
    } else {
        out.serviceEntities = serviceEntities; // a copy: the stored collection stays as it was
        out.serviceEntities.push_back(entity);
    }
    // The newest binding's options become those of the whole collection. An exclusive mark cannot
    // be overwritten this way, since CheckAndAdd refuses to extend such a collection.
    out.serviceBindingOptions = options;
    return out;
}

ServiceEntityCollection ServiceEntityCollection::Remove(const ServiceEntityPtr& entity) const
{
    ServiceEntityCollection out;
    // Options carry over to what is left. An exclusive collection is empty after its one removal,
    // and RemoveService then drops the table entry together with the mark.
    out.serviceBindingOptions = serviceBindingOptions;
    if (serviceEntity) {
        if (serviceEntity != entity) out.serviceEntity = serviceEntity;
        return out;
    }
    std::vector<ServiceEntityPtr> rest;
    for (const auto& e : serviceEntities)
        if (e != entity) rest.push_back(e);
    // Goes back to the single form, keeping the rule that the vector never holds exactly one
    // entity.
    if (rest.size() == 1)
        out.serviceEntity = rest.front();
    else
        out.serviceEntities = std::move(rest);
    return out;
}

// ---------------------------------------------------------------- scopes

ServiceProviderEngineScope::ServiceProviderEngineScope(std::shared_ptr<ServiceProviderEngine> engine, bool isRoot)
    : strongEngine_(isRoot ? nullptr : engine), weakEngine_(engine)
{
}

// Child scopes reach the engine through their strong pointer. The root scope has to lock its weak
// one and reports a disposed container if the engine is gone.
ServiceProviderEngine& ServiceProviderEngineScope::Engine() const
{
    if (strongEngine_) return *strongEngine_;
    auto engine = weakEngine_.lock();
    if (!engine) throw ObjectDisposedException("IServiceContainer");
    return *engine; // the root scope is owned by its engine, which is alive while it runs
}

// Unlike Engine(), gives null and does not throw when the root scope has outlived its engine.
std::shared_ptr<IServiceContainer> ServiceProviderEngineScope::ServiceContainer()
{
    return strongEngine_ ? std::static_pointer_cast<IServiceContainer>(strongEngine_)
                         : std::static_pointer_cast<IServiceContainer>(weakEngine_.lock());
}

// Passes itself along, so scoped services needed anywhere in the request are cached and captured
// here.
ObjectPtr ServiceProviderEngineScope::GetService(TypeId serviceType)
{
    if (isDisposed) throw ObjectDisposedException("IServiceProvider");
    return Engine().GetService(serviceType, *this);
}

// Remembers an instance for Dispose; null and objects that are not IDisposable are ignored. The
// scope must not capture itself, or it would hold a reference to itself and call its own Dispose.
// The lock is often already held by VisitCache on the same thread, which the recursive mutex
// allows.
void ServiceProviderEngineScope::Capture(const ObjectPtr& instance)
{
    if (!instance || instance.get() == this) return;
    if (!dynamic_cast<Engine::IDisposable*>(instance.get())) return;
    std::lock_guard guard(lock);
    if (!disposables) disposables = std::make_unique<std::vector<ObjectPtr>>();
    disposables->push_back(instance);
}

void ServiceProviderEngineScope::Dispose()
{
    // Declared outside the locked block so that the list's references are released only after the
    // lock is.
    std::unique_ptr<std::vector<ObjectPtr>> captured;
    {
        std::lock_guard guard(lock);
        if (isDisposed) return;
        // Set before any instance is disposed, so a second Dispose returns at once and a service
        // that asks this scope for something during its own disposal gets ObjectDisposedException.
        isDisposed = true;
        captured = std::move(disposables);
        // Disposed from the last captured to the first.
        if (captured)
            for (auto it = captured->rbegin(); it != captured->rend(); ++it)
                if (auto* d = dynamic_cast<Engine::IDisposable*>(it->get())) d->Dispose();
        ResolvedServices.clear();
    }
}

// ---------------------------------------------------------------- resolver

namespace {

// Turns a call site into an instance. It has no fields: all state is in the scope, the engine and
// the thread's build stack, so one resolver serves all engines.
class CallSiteResolver final : public ICallSiteVisitor {
public:
    ObjectPtr VisitTransientCallSite(TransientCallSite& site, ServiceProviderEngineScope& scope) override
    {
        ObjectPtr made = site.CallSite->Accept(*this, scope);
        // Without this option the scope keeps no reference to the transient instance and does not
        // dispose it; that is left to whoever receives it.
        if (scope.Engine().Options()->CaptureDisposableTransientServices) scope.Capture(made);
        return made;
    }
    ObjectPtr VisitScopedCallSite(ScopedCallSite& site, ServiceProviderEngineScope& scope) override
    {
        return VisitCache(site, scope);
    }
    ObjectPtr VisitSingletonCallSite(SingletonCallSite& site, ServiceProviderEngineScope& scope) override
    {
        // Switching to the root scope also applies to everything made inside: a scoped service
        // that a singleton needs is cached in the root scope and lives as long as the singleton.
        return VisitCache(site, scope.Engine().RootScope());
    }
    ObjectPtr VisitActivatorCallSite(ActivatorCallSite& site, ServiceProviderEngineScope& scope) override
    {
        BuildGuard guard(&scope.Engine(), site.implementationType);
        const Engine::ConstructorInfo* ctor = site.implementationType->DefaultConstructor();
        // A null result is passed on, and GetService then goes on to try the request as a list.
        return ctor ? ctor->invoke({}) : nullptr;
    }
    ObjectPtr VisitConstructorCallSite(ConstructorCallSite& site, ServiceProviderEngineScope& scope) override
    {
        // Held while the arguments are resolved, which is where a constructor could come round to
        // its own type again.
        BuildGuard guard(&scope.Engine(), site.implementationType);
        std::vector<ObjectPtr> args;
        args.reserve(site.serviceTypes.size());
        // Arguments are looked up by type on each call, so a binding added after the site was
        // built is used. A type with no service gives a null argument.
        for (TypeId type : site.serviceTypes) args.push_back(scope.Engine().GetService(type, scope));
        return site.constructorInfo->invoke(args);
    }
    // Ignores the scope: the same object is returned whichever scope asks.
    ObjectPtr VisitConstantCallSite(ConstantCallSite& site, ServiceProviderEngineScope&) override { return site.Instance(); }
    ObjectPtr VisitFactoryCallSite(FactoryCallSite& site, ServiceProviderEngineScope& scope) override
    {
        BuildGuard guard(&scope.Engine(), site.implementationType);
        // The factory receives the current scope as its provider, so what it requests there
        // follows the same scope; for a singleton that is the root scope.
        return site.implementationFactory(scope);
    }

private:
    // Returns the scope's instance for the key, or makes and stores it. The lock is held while the
    // instance is made, so threads asking for the same service get one instance, and it is
    // recursive because dependencies may be cached in the same scope.
    ObjectPtr VisitCache(ScopedCallSite& site, ServiceProviderEngineScope& scope)
    {
        std::lock_guard guard(scope.lock);
        // Checked again under the lock, because the scope may have been disposed while this thread
        // waited for it.
        if (scope.isDisposed) throw ObjectDisposedException("IServiceProvider");
        auto it = scope.ResolvedServices.find(site.CacheKey);
        if (it != scope.ResolvedServices.end()) return it->second;
        // Nothing is stored yet, so a service that needs itself misses the cache again and runs
        // into BuildGuard.
        ObjectPtr made = site.CallSite->Accept(*this, scope);
        // Disposable dependencies cached in this scope were captured inside Accept, before this
        // instance. Disposal in reverse order therefore reaches the dependent before what it
        // depends on.
        scope.Capture(made);
        // A null result is stored too, so a factory that returned null is not run again in this
        // scope.
        scope.ResolvedServices[site.CacheKey] = made;
        return made;
    }
};

CallSiteResolver& Resolver()
{
    static CallSiteResolver resolver;
    return resolver;
}

} // namespace

// ---------------------------------------------------------------- engine

ServiceProviderEngine::ServiceProviderEngine(std::shared_ptr<ServiceContainerOptions> options) : options_(std::move(options)) {}

// The root scope needs a shared pointer to a finished engine, so it is attached here and not in
// the constructor. An engine constructed directly has a null root scope. Null options mean the
// shared defaults, and modes other than RuntimeMultiThread are refused.
std::shared_ptr<ServiceProviderEngine> ServiceProviderEngine::Create(std::shared_ptr<ServiceContainerOptions> options)
{
    if (!options) options = ServiceContainerOptions::Default();
    if (options->Mode != ServiceContainerMode::RuntimeMultiThread) throw Engine::NotSupportedException("Mode");
    auto engine = std::make_shared<ServiceProviderEngine>(options);
    engine->rootScope_ = std::make_shared<ServiceProviderEngineScope>(engine, true);
    // The three built-in entries serve the engine itself, unchecked and unlocked.
    for (TypeId type : {Engine::TypeOf<IServiceProvider>(), Engine::TypeOf<IServiceContainer>(), Engine::TypeOf<IServiceScopeFactory>()}) {
        auto entity = std::make_shared<ServiceEntity>(ServiceLifetime::Singleton,
                                                      std::vector<ServiceBinding>{{type, ServiceBindingOptions::None}},
                                                      type, nullptr, ServiceFactory());
        // With the site already set, GetServiceCallSite never looks for a constructor on these
        // interface types. The weak reference prevents a loop of ownership from engine to table to
        // entity to site and back. Since constants ignore the scope, a child scope asked for one
        // of these types returns the engine, not itself.
        entity->CallSite.store(ConstantCallSite::Weak(engine));
        // These entries count as services: a new engine reports a Count of 3.
        engine->AddEntityUnchecked(entity);
    }
    return engine;
}

// Enters the entity under each abstraction it is bound to. The caller holds the table lock and has
// checked that the implementation type is free; only Create can do without, as nobody else has the
// engine yet.
void ServiceProviderEngine::AddEntityUnchecked(const ServiceEntityPtr& entity)
{
    // All new collections are computed before any is stored, so if the second of two bindings hits
    // an exclusive abstraction, the first is not left in the table.
    std::vector<std::pair<TypeId, ServiceEntityCollection>> computed;
    for (const auto& binding : entity->Bindings) {
        auto it = bindings_.find(binding.Type);
        // Read from the table and not from the collections computed so far, so an entity that
        // lists the same abstraction twice is still entered only once.
        ServiceEntityCollection before = it == bindings_.end() ? ServiceEntityCollection{} : it->second;
        computed.emplace_back(binding.Type, before.CheckAndAdd(entity, binding));
    }
    for (auto& [type, collection] : computed) bindings_[type] = std::move(collection);
    implementations_[entity->ImplementationType] = entity;
    // Kept in step with the table under the lock so that Count() can read it without one.
    count_.store(static_cast<int>(implementations_.size()));
}

int ServiceProviderEngine::Count() const { return count_.load(); }

void ServiceProviderEngine::AddService(const IServiceDescriptor& descriptor)
{
    if (isDisposed_) throw ObjectDisposedException("IServiceContainer");
    const ServiceLifetime lifetime = descriptor.Lifetime();
    // The descriptor is read in full before the lock is taken, so its virtual methods do not run
    // while the tables are locked. The entity keeps its own values and does not refer back to the
    // descriptor.
    std::vector<ServiceBinding> bindings = descriptor.Bindings();
    const TypeId type = descriptor.ImplementationType();
    ObjectPtr instance = descriptor.ImplementationInstance();
    ServiceFactory factory = descriptor.ImplementationFactory();
    if (!type) throw Engine::ArgumentNullException("ImplementationType");
    auto entity = std::make_shared<ServiceEntity>(lifetime, std::move(bindings), type, std::move(instance), std::move(factory));

    std::lock_guard guard(tableLock_);
    if (implementations_.count(type))
        throw InvalidOperationException(Format1(
            "Unable to add a new service of type '{0}'. The service container already contains a service with the same type.",
            type));
    AddEntityUnchecked(entity);
}

// Returns false when the type is not registered or its entry differs from the descriptor. Only the
// tables change: instances already made stay in their scopes until those are disposed.
bool ServiceProviderEngine::RemoveService(const IServiceDescriptor& descriptor)
{
    if (isDisposed_) throw ObjectDisposedException("IServiceContainer");
    std::lock_guard guard(tableLock_);
    auto it = implementations_.find(descriptor.ImplementationType());
    if (it == implementations_.end() || !it->second->EqualsTo(descriptor)) return false;
    // Keeps the entity alive while its table entries are dropped, since the loop below walks its
    // bindings.
    ServiceEntityPtr entity = it->second;
    for (const auto& binding : entity->Bindings) {
        auto b = bindings_.find(binding.Type);
        // Happens when the entity lists an abstraction twice: the first pass may already have
        // erased the entry.
        if (b == bindings_.end()) continue;
        ServiceEntityCollection rest = b->second.Remove(entity);
        if (rest.Empty())
            bindings_.erase(b);
        else
            b->second = std::move(rest);
    }
    implementations_.erase(it);
    count_.store(static_cast<int>(implementations_.size()));
    return true;
}

// Returns a copy, so callers can walk it without the lock and are not affected by services added
// or removed meanwhile.
ServiceEntityCollection ServiceProviderEngine::GetEntityCollection(TypeId abstraction)
{
    std::lock_guard guard(tableLock_);
    auto it = bindings_.find(abstraction);
    if (it != bindings_.end()) return it->second;
    ServiceEntityCollection gathered;
    for (const auto& [type, entity] : implementations_)
        if (const ServiceBinding* binding = entity->GetServiceAbstraction(abstraction))
            gathered = gathered.CheckAndAdd(entity, *binding);
    // An empty result is stored as well, so the next request for an unknown type ends at the
    // lookup. A later AddService simply extends the stored empty collection.
    bindings_[abstraction] = gathered;
    return gathered;
}

namespace {

// Wraps the making site so that the resolver caches its result in the root scope, in the asking
// scope or not at all.
CallSitePtr ApplyLifetime(CallSitePtr site, TypeId cacheKey, ServiceLifetime lifetime)
{
    // An object supplied at registration already exists, so there is nothing to cache. Leaving it
    // unwrapped also means no scope captures it, and the container does not dispose it.
    if (site->Kind() == CallSiteKind::Constant) return site;
    switch (lifetime) {
    case ServiceLifetime::Singleton: return std::make_shared<SingletonCallSite>(std::move(site), cacheKey);
    case ServiceLifetime::Scoped: return std::make_shared<ScopedCallSite>(std::move(site), cacheKey);
    case ServiceLifetime::Transient: return std::make_shared<TransientCallSite>(std::move(site));
    }
    throw Engine::ArgumentOutOfRangeException("descriptorLifetime");
}

} // namespace

namespace {

struct CallSiteFactory {
    ServiceProviderEngine& engine;

    // A supplied instance takes precedence over a factory, and a factory over the constructors.
    // The chain matters only for constructors, because a factory's requests cannot be known in
    // advance.
    CallSitePtr Create(const ServiceEntityPtr& entity, CallSiteChain* chain)
    {
        CallSitePtr site;
        if (entity->ImplementationInstance)
            site = std::make_shared<ConstantCallSite>(entity->ImplementationInstance);
        else if (entity->ImplementationFactory)
            site = std::make_shared<FactoryCallSite>(entity->ImplementationFactory, entity->ImplementationType);
        else
            site = CreateConstructorCallSite(entity->ImplementationType, chain);
        return ApplyLifetime(std::move(site), entity->ImplementationType, entity->Lifetime);
    }

    // Picks the constructor with the most parameters that can be served. Each other usable
    // constructor may only ask for types the chosen one also takes. With A, B and C registered,
    // (A, B) and (A) give (A, B), but adding (C) makes the choice ambiguous and throws.
    CallSitePtr CreateConstructorCallSite(TypeId type, CallSiteChain* chain)
    {
        const auto& ctors = type->Constructors();
        if (ctors.empty())
            throw InvalidOperationException(Format1(
                "A suitable constructor for type '{0}' could not be located. Ensure the type is concrete and services are "
                "registered for all parameters of a public constructor.",
                type));
        // Without parameters there can be no cycle, so the chain is left alone.
        if (ctors.size() == 1 && ctors.front().parameterTypes.empty()) return std::make_shared<ActivatorCallSite>(type);

        std::vector<const Engine::ConstructorInfo*> sorted;
        for (const auto& c : ctors) sorted.push_back(&c);
        // Longest first, so the first usable constructor is the widest. The stable sort keeps the
        // declared order among equal lengths, which makes the choice repeatable.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
            return a->parameterTypes.size() > b->parameterTypes.size();
        });
        CallSiteChain local;
        // The outermost call starts the chain and nested calls extend it. On a throw the type is
        // not removed, but the chain ends with the outermost call anyway.
        if (!chain) chain = &local;
        chain->Add(type);

        // When defaults may be injected, missing services rule out no constructor: the longest one
        // wins and gets null for what is missing.
        const bool requireServiceExistence = !engine.Options()->AllowToInjectDefaults;
        const Engine::ConstructorInfo* best = nullptr;
        std::vector<TypeId> bestTypes;
        for (const auto* ctor : sorted) {
            std::vector<TypeId> types;
            bool usable = true;
            for (TypeId parameter : ctor->parameterTypes) {
                types.push_back(parameter);
                // CheckDependency comes first in the condition so that it runs even when defaults
                // are allowed; it also builds the parameter's call site and finds cycles.
                if (!CheckDependency(parameter, chain) && requireServiceExistence) {
                    usable = false;
                    break;
                }
            }
            if (!usable) continue;
            if (!best) {
                best = ctor;
                bestTypes = std::move(types);
                continue;
            }
            std::set<TypeId> bestSet(bestTypes.begin(), bestTypes.end());
            for (TypeId t : types)
                if (!bestSet.count(t))
                    throw InvalidOperationException(Format1("Unable to activate type '{0}'. The following constructors are ambiguous:", type) +
                                                    "\n" + best->Signature() + "\n" + ctor->Signature());
        }
        if (!best)
            throw InvalidOperationException(Format1(
                "No constructor for type '{0}' can be instantiated using services from the service container and default values.",
                type));
        // The type is finished, so the message for a cycle found later lists only types still
        // being built.
        chain->Remove(type);
        return std::make_shared<ConstructorCallSite>(best, std::move(bestTypes), type);
    }

    // Tells whether GetService could serve the parameter and builds the call sites it would use. A
    // registered dependency that cannot itself be built throws from here; it does not merely make
    // the constructor unusable.
    bool CheckDependency(TypeId parameter, CallSiteChain* chain)
    {
        ServiceEntityCollection collection = engine.GetEntityCollection(parameter);
        if (!collection.Empty()) {
            // Only the last entity is prepared, as it is the one a single request is served from.
            engine.GetServiceCallSite(collection.Last(), chain);
            return true;
        }
        TypeId element = nullptr;
        if (IsServiceCollectionType(parameter, element)) {
            ServiceEntityCollection elements = engine.GetEntityCollection(element);
            // A list with no bound elements counts as missing, matching ListRequest, which returns
            // null for it.
            if (!elements.Empty()) {
                for (int i = 0; i < elements.Count(); ++i) engine.GetServiceCallSite(elements[i], chain);
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Builds the entity's site once and reuses it from then on. The first load avoids the lock in the
// usual case, and the second catches a thread that built the site while this one waited.
CallSitePtr ServiceProviderEngine::GetServiceCallSite(const ServiceEntityPtr& entity, CallSiteChain* chain)
{
    if (CallSitePtr site = entity->CallSite.load()) return site;
    // Recursive for the sake of cycles: if A needs B and B needs A, the same thread enters A's
    // lock again, still finds no site, and the chain then throws instead of the thread blocking on
    // itself.
    std::lock_guard guard(entity->lock);
    if (CallSitePtr site = entity->CallSite.load()) return site;
    CallSiteFactory factory{*this};
    CallSitePtr site = factory.Create(entity, chain);
    entity->CallSite.store(site);
    return site;
}

ObjectPtr ServiceProviderEngine::Resolve(const ServiceEntityPtr& entity, ServiceProviderEngineScope& scope)
{
    // A null chain makes the factory start a new one, as this is the outermost request.
    CallSitePtr site = GetServiceCallSite(entity, nullptr);
    return site->Accept(Resolver(), scope);
}

// A request made directly on the container uses the root scope, so scoped services obtained this
// way live until the container is disposed.
ObjectPtr ServiceProviderEngine::GetService(TypeId serviceType) { return GetService(serviceType, *rootScope_); }

ObjectPtr ServiceProviderEngine::GetService(TypeId serviceType, ServiceProviderEngineScope& scope)
{
    if (isDisposed_) throw ObjectDisposedException("IServiceContainer");
    ServiceEntityCollection collection = GetEntityCollection(serviceType);
    if (!collection.Empty())
        if (ObjectPtr found = Resolve(collection.Last(), scope)) return found;
    return ListRequest(serviceType, scope);
}

// Assembles a list from the element type's bindings, when no entity bound to the list type itself
// gave an instance. Each request gets a new array, while the elements follow their own lifetimes.
ObjectPtr ServiceProviderEngine::ListRequest(TypeId type, ServiceProviderEngineScope& scope)
{
    TypeId element = nullptr;
    if (!IsServiceCollectionType(type, element)) return nullptr;
    ServiceEntityCollection collection = GetEntityCollection(element);
    if (collection.Empty()) return nullptr;
    std::vector<ObjectPtr> items;
    items.reserve(static_cast<std::size_t>(collection.Count()));
    // An element that resolves to null keeps its place, so positions match the binding order.
    for (int i = 0; i < collection.Count(); ++i) items.push_back(Resolve(collection[i], scope));
    return std::make_shared<Engine::ObjectArray>(element, std::move(items));
}

std::shared_ptr<IServiceScope> ServiceProviderEngine::CreateScope()
{
    if (isDisposed_) throw ObjectDisposedException("IServiceContainer");
    // The new scope shares ownership of the engine, which needs the engine itself to be held by a
    // shared_ptr, as Create arranges. The engine keeps no list of child scopes, so whoever asked
    // for one has to dispose it.
    return std::make_shared<ServiceProviderEngineScope>(std::static_pointer_cast<ServiceProviderEngine>(shared_from_this()), false);
}

void ServiceProviderEngine::Dispose()
{
    // Set first, so services disposed with the root scope can no longer request anything. Child
    // scopes are not disposed here, but their requests throw from now on because they go through
    // the engine. A second call does nothing more, as the root scope returns early.
    isDisposed_ = true;
    rootScope_->Dispose();
}

// ---------------------------------------------------------------- container

ServiceContainer::ServiceContainer(std::shared_ptr<ServiceContainerOptions> options)
    : engine_(ServiceProviderEngine::Create(std::move(options)))
{
}

} // namespace Corvel::Ioc

// Registrations for display names and for the container's own entries.
BRIM_INTERFACE(Corvel::Ioc::IServiceProvider, "System")
BRIM_INTERFACE(Corvel::Ioc::IServiceScopeFactory, "Modules.Corvel.Ioc")
BRIM_INTERFACE(Corvel::Ioc::IServiceContainer, "Modules.Corvel.Ioc", .Implements<Corvel::Ioc::IServiceProvider, Corvel::Ioc::IServiceScopeFactory>())
BRIM_INTERFACE(Corvel::Ioc::IServiceScope, "Modules.Corvel.Ioc", .Implements<Corvel::Ioc::IServiceProvider>())
BRIM_TYPE(Corvel::Ioc::ServiceProviderEngine, "Modules.Corvel.Ioc", .Implements<Corvel::Ioc::IServiceContainer>())
BRIM_TYPE(Corvel::Ioc::ServiceContainer, "Modules.Corvel.Ioc", .Implements<Corvel::Ioc::IServiceContainer>())
BRIM_TYPE(Corvel::Ioc::ServiceProviderEngineScope, "Modules.Corvel.Ioc", .Implements<Corvel::Ioc::IServiceScope>())
