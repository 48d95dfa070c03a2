/*
 * Turns binding statements into objects on demand. Statements wait in a pending list until a
 * request, an install or the start flushes them into providers, which are filed by contract. A
 * request finds a provider here or asks the parent, and the provider's owner builds the object by
 * calling a constructor, whose parameters are resolved through the same path. A process-wide stack
 * of frames follows this recursion and feeds the error messages. Starting builds the lifecycle
 * objects and fills the tick lists once; disposing empties the providers and lists, after which
 * requests throw.
 */
#include "engine/di/DiContainer.h"

#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/di/Installer.h"
#include "engine/di/SignalBus.h"
#include "engine/di/internal/Kernel.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

using DI::BindStatement;
using DI::Scope;
using DI::Source;

// One recipe with its cached object. AsSingle statements of one class share the
// provider of the first of them.
struct DiContainer::Provider {
    std::shared_ptr<BindStatement> statement;
    // The container whose Flush made this provider. The provider is stored in that container's
    // State, so a shared_ptr here would form an ownership cycle.
    DiContainer* owner = nullptr;
    // Filled after the first successful build, unless the scope is Transient. Instance sources are
    // answered from the statement and leave it empty.
    ObjectPtr cached;
    // True from the moment Get begins a build until it returns or throws. A second Get in that
    // time means a cycle.
    bool building = false;
};

// Flush moves data from pending into the maps, and Start fills the lifecycle lists from
// byContract. Lookups therefore have to call Flush first, or fresh statements are not seen.
struct DiContainer::State {
    std::vector<std::shared_ptr<BindStatement>> pending;
    // Each list keeps binding order. A shared AsSingle provider appears under several contracts,
    // and twice under one contract if two statements bind it there.
    std::unordered_map<TypeId, std::vector<std::shared_ptr<Provider>>> byContract;
    // Keyed by concrete class rather than contract, so that separate AsSingle statements of one
    // class find the same provider.
    std::unordered_map<TypeId, std::shared_ptr<Provider>> singles;
    std::vector<std::shared_ptr<Provider>> nonLazy;
    // A list rather than a map because its insertion order matters: the first base-class match
    // wins in ExecutionOrderOf.
    std::vector<std::pair<TypeId, int>> orders;

    // These four lists are filled by Start alone, already sorted by execution order. A binding
    // added later does not join them.
    std::vector<std::shared_ptr<IDisposable>> disposables;
    std::vector<std::shared_ptr<ITickable>> tickables;
    std::vector<std::shared_ptr<ILateTickable>> lateTickables;
    std::vector<std::shared_ptr<IFixedTickable>> fixedTickables;
};

namespace {

// The objects being built right now, outermost first: the chain that error messages show
// and the place where a cycle is seen.
struct Frame {
    TypeId type;
    // The Provider or factory recipe under construction, compared by address only. Null for direct
    // instantiation and injection, which appear in messages but cannot be the start of a reported
    // cycle.
    const void* provider;
};

// One stack serves every container, so a chain that crosses from a child into its parent shows as
// a single graph. It has no lock and relies on main-thread use.
std::vector<Frame>& BuildStack()
{
    static std::vector<Frame> stack;
    return stack;
}

// Pops in the destructor so that the stack stays balanced when a constructor or Inject throws. A
// copy would pop twice, hence the deleted copy operations.
struct FrameGuard {
    FrameGuard(TypeId type, const void* provider) { BuildStack().push_back({type, provider}); }
    ~FrameGuard() { BuildStack().pop_back(); }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

std::string NameOf(TypeId type) { return type ? type->FullName() : std::string("<none>"); }

// Joins the frames from index `from` to the innermost. With the stack A, B, C and from = 1 the
// result is "B -> C".
std::string GraphText(std::size_t from = 0)
{
    std::string out;
    const auto& stack = BuildStack();
    for (std::size_t i = from; i < stack.size(); ++i) {
        if (i > from) out += " -> ";
        out += NameOf(stack[i].type);
    }
    return out;
}

// " while building 'X'. Object graph: A -> X" when something is being built.
std::string WhileBuilding()
{
    const auto& stack = BuildStack();
    if (stack.empty()) return ".";
    return " while building '" + NameOf(stack.back().type) + "'. Object graph: " + GraphText();
}

std::string MissingMessage(TypeId contract, const char* member)
{
    std::string text = "Unable to resolve '" + NameOf(contract) + "'";
    if (member) text += std::string(" for field '") + member + "'";
    return text + WhileBuilding();
}

// Compares generic definitions, so the element type does not matter: IReadOnlyList<Object> serves
// only as a sample from which to take the definition.
bool IsListType(TypeId type)
{
    static const TypeId listDefinition = TypeOf<IReadOnlyList<Object>>()->GenericTypeDefinition();
    return type && type->GenericTypeDefinition() == listDefinition && !type->GenericArguments().empty();
}

bool IsComponentSource(Source source)
{
    return source == Source::ComponentInNewPrefab || source == Source::NewComponentOnNewGameObject ||
           source == Source::ComponentInHierarchy;
}

// Decides whether two AsSingle statements of one class may share a provider. Sources without a
// case of their own match by kind alone; constructor arguments are not compared.
bool SameSource(const BindStatement& a, const BindStatement& b)
{
    if (a.source != b.source) return false;
    if (a.source == Source::Instance) return a.instance == b.instance;
    if (a.source == Source::ComponentInNewPrefab) return a.prefab == b.prefab;
    // Two methods cannot be compared: only the same statement shares.
    if (a.source == Source::Method) return &a == &b;
    return true;
}

} // namespace

// ---------------------------------------------------------------- construction

std::shared_ptr<DiContainer> DiContainer::Create(std::shared_ptr<DiContainer> parent)
{
    // Ownership by shared_ptr is a precondition of Self, which gets its pointer from
    // shared_from_this.
    return std::make_shared<DiContainer>(Key{}, std::move(parent));
}

DiContainer::DiContainer(Key, std::shared_ptr<DiContainer> parent)
    : parent_(std::move(parent)), state_(std::make_unique<State>())
{
}

// Defined here because State is complete only in this source, and unique_ptr needs the complete
// type to delete it. It does not run the Dispose methods of the lifecycle objects; that takes a
// call to Dispose.
DiContainer::~DiContainer() = default;

std::shared_ptr<DiContainer> DiContainer::Self()
{
    return std::static_pointer_cast<DiContainer>(shared_from_this());
}

void DiContainer::CheckAlive() const
{
    if (disposed_) throw DiException("The container was used after it was disposed");
}

void DiContainer::ThrowNotA(const ObjectPtr& object, TypeId contract)
{
    throw DiException("The object bound to '" + NameOf(contract) + "' is a '" + NameOf(object->GetType()) +
                      "', which is not a '" + NameOf(contract) + "'");
}

// ---------------------------------------------------------------- bindings

std::shared_ptr<BindStatement> DiContainer::AddStatement(std::vector<TypeId> contracts)
{
    CheckAlive();
    auto statement = std::make_shared<BindStatement>();
    statement->contracts = std::move(contracts);
    // The binder shares this statement and goes on filling it through its clauses, so it is queued
    // here without being read.
    state_->pending.push_back(statement);
    return statement;
}

// A second order for the same type replaces the value but keeps the entry's original position.
void DiContainer::AddExecutionOrder(TypeId type, int order)
{
    for (auto& entry : state_->orders)
        if (entry.first == type) {
            entry.second = order;
            return;
        }
    state_->orders.emplace_back(type, order);
}

// Walks from the class up through its bases and goes depth first into each interface's own
// interfaces. If Foo lists IA, IA extends IB, and Foo's base lists IC, the result is IA, IB, IC.
std::vector<TypeId> DiContainer::InterfacesOf(TypeId type)
{
    std::vector<TypeId> out;
    auto add = [&out](auto& self, TypeId interface) -> void {
        // Stops at an interface already listed, which removes duplicates and also avoids walking
        // its inner interfaces again.
        if (std::find(out.begin(), out.end(), interface) != out.end()) return;
        out.push_back(interface);
        for (TypeId inner : interface->Interfaces()) self(self, inner);
    };
    for (TypeId t = type; t; t = t->BaseType())
        for (TypeId interface : t->Interfaces()) add(add, interface);
    // IInjectable and Object say how an object is handled, not what service it offers; binding
    // them would lump unrelated classes under one contract.
    std::erase_if(out, [](TypeId t) { return t == TypeOf<IInjectable>() || t == TypeOf<Object>(); });
    return out;
}

// Files the pending statements as providers. Contracts, IfNotBound and NonLazy are read here once,
// so changing them through a kept binder afterwards has no effect.
void DiContainer::Flush()
{
    State& st = *state_;
    if (st.pending.empty()) return;
    auto pending = std::move(st.pending);
    st.pending.clear();
    for (auto& s : pending) {
        // BindFactory queues its product statement like any other, but the factory holds the
        // recipe. Binding it would make the product resolvable by itself.
        if (s->factoryProduct) continue;
        if (IsComponentSource(s->source) && !s->arguments.empty())
            throw DiException("WithArguments has no effect on the component binding of '" + NameOf(s->concrete) +
                              "': components are made without constructor arguments");
        if (s->scope == Scope::Unset) s->scope = s->source == Source::Instance ? Scope::Cached : Scope::Transient;

        std::shared_ptr<Provider> provider;
        if (s->scope == Scope::Single) {
            auto it = st.singles.find(s->concrete);
            if (it != st.singles.end()) {
                // The provider keeps the first statement, so a later AsSingle statement only adds
                // contracts to it and the first one's recipe and arguments are used. Two
                // FromMethod statements of one class always conflict here.
                if (!SameSource(*it->second->statement, *s))
                    throw DiException("Conflicting AsSingle bindings of '" + NameOf(s->concrete) +
                                      "': every AsSingle binding of a class in one container must use the same source");
                provider = it->second;
            }
        }
        if (!provider) {
            provider = std::make_shared<Provider>();
            provider->statement = s;
            provider->owner = this;
            if (s->scope == Scope::Single) st.singles[s->concrete] = provider;
        }

        bool bound = false;
        for (TypeId contract : s->contracts) {
            auto& list = st.byContract[contract];
            // Tested per contract and against this container only. With contracts IFoo and Foo,
            // where IFoo is already bound here, only Foo is added; a binding in the parent does
            // not count.
            if (s->ifNotBound && !list.empty()) continue;
            list.push_back(provider);
            bound = true;
        }
        // Several AsSingle statements can share one provider, so it is listed once. NonLazy on any
        // of them that bound a contract is enough.
        if (bound && s->nonLazy && std::find(st.nonLazy.begin(), st.nonLazy.end(), provider) == st.nonLazy.end())
            st.nonLazy.push_back(provider);
    }
}

bool DiContainer::HasBinding(TypeId contract)
{
    CheckAlive();
    if (contract == TypeOf<DiContainer>()) return true;
    Flush();
    auto it = state_->byContract.find(contract);
    if (it != state_->byContract.end() && !it->second.empty()) return true;
    // A disposed parent would throw from its own CheckAlive, so it is treated as absent.
    return parent_ && !parent_->disposed_ && parent_->HasBinding(contract);
}

void DiContainer::Install(InstallerBase& installer)
{
    CheckAlive();
    // The container must be set before Inject and InstallBindings run, and injection comes first
    // so that InstallBindings can use the injected fields.
    installer.container_ = Self();
    if (auto* object = dynamic_cast<Object*>(&installer)) Inject(*object);
    installer.InstallBindings();
    // Files the new statements at once, so a conflicting binding is reported by the install and
    // not by some later request.
    Flush();
}

// ---------------------------------------------------------------- resolution

ObjectPtr DiContainer::ResolveObject(TypeId contract, bool optional, const char* member)
{
    CheckAlive();
    // The container answers for itself without a binding, and the request does not climb to the
    // parent: a class gets the container that builds it.
    if (contract == TypeOf<DiContainer>()) return Self();
    Flush();
    auto it = state_->byContract.find(contract);
    if (it != state_->byContract.end() && !it->second.empty()) {
        // Several local bindings are an error even for an optional request; `optional` covers only
        // the case of no binding at all.
        if (it->second.size() > 1)
            throw DiException("Found " + std::to_string(it->second.size()) + " bindings of '" + NameOf(contract) +
                              "' where one was expected" + WhileBuilding());
        return Get(*it->second.front());
    }
    // The parent handles the request with its own bindings and never looks back into this
    // container.
    if (parent_ && !parent_->disposed_) return parent_->ResolveObject(contract, optional, member);
    if (optional) return nullptr;
    throw DiException(MissingMessage(contract, member));
}

std::vector<ObjectPtr> DiContainer::ResolveAllObjects(TypeId contract)
{
    CheckAlive();
    Flush();
    std::vector<ObjectPtr> out;
    auto it = state_->byContract.find(contract);
    if (it != state_->byContract.end()) {
        // Copy: building may add bindings.
        auto providers = it->second;
        for (auto& p : providers) out.push_back(Get(*p));
    }
    if (parent_ && !parent_->disposed_)
        for (auto& o : parent_->ResolveAllObjects(contract)) out.push_back(std::move(o));
    return out;
}

// Returns the provider's object, building it if needed. Instances and cached objects are answered
// before the cycle check, so only a provider still under construction can trigger it.
ObjectPtr DiContainer::Get(Provider& provider)
{
    const BindStatement& s = *provider.statement;
    if (s.source == Source::Instance) return s.instance;
    if (provider.cached) return provider.cached;
    if (provider.building) {
        // Cuts off the frames outside the loop. With the stack App, A, B and A requested again,
        // from becomes 1 and the message reads "A -> B -> A".
        const auto& stack = BuildStack();
        std::size_t from = 0;
        for (std::size_t i = 0; i < stack.size(); ++i)
            if (stack[i].provider == &provider) {
                from = i;
                break;
            }
        throw DiException("Circular dependency: " + GraphText(from) + " -> " + NameOf(s.concrete));
    }
    provider.building = true;
    // Clears the flag on an exception too. Otherwise one failed build would make every later
    // request report a false cycle.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{provider.building};
    FrameGuard frame(s.concrete, &provider);
    ObjectPtr made = provider.owner->MakeFrom(s);
    // Stored only after construction and injection have both finished, so an object that asks for
    // itself meanwhile gets the cycle error and not a half-built object.
    if (s.scope != Scope::Transient) provider.cached = made;
    return made;
}

ObjectPtr DiContainer::MakeFrom(const BindStatement& s)
{
    CheckAlive();
    switch (s.source) {
    // Get answers instance sources itself, so this case serves factory recipes that come through
    // BuildFromRecipe.
    case Source::Instance:
        return s.instance;
    case Source::New:
        return Make(s.concrete, s.arguments);
    default: {
        ObjectPtr made = s.make ? s.make(*this, s) : nullptr;
        if (!made) throw DiException("The binding of '" + NameOf(s.concrete) + "' made nothing" + WhileBuilding());
        return made;
    }
    }
}

// Bypasses providers, so nothing is cached and no building flag is set. A product may therefore
// create further products of the same recipe while it is being made.
ObjectPtr DiContainer::BuildFromRecipe(const BindStatement& recipe)
{
    CheckAlive();
    FrameGuard frame(recipe.concrete, &recipe);
    return MakeFrom(recipe);
}

// ---------------------------------------------------------------- creation

ObjectPtr DiContainer::InstantiateObject(TypeId concrete, std::span<const ObjectPtr> arguments)
{
    CheckAlive();
    FrameGuard frame(concrete, nullptr);
    return Make(concrete, arguments);
}

// Picks a constructor, checks that every extra argument has a place, resolves the remaining
// parameters, then constructs and injects. Nothing is resolved until the choice is made, so
// rejected constructors build no services.
ObjectPtr DiContainer::Make(TypeId concrete, std::span<const ObjectPtr> arguments)
{
    if (!concrete) throw DiException("Nothing to create" + WhileBuilding());
    if (concrete->IsAbstract())
        throw DiException("Cannot create '" + NameOf(concrete) +
                          "': it is an interface or an abstract class (bind it To<T>() with a concrete class)" + WhileBuilding());
    const auto& ctors = concrete->Constructors();
    if (ctors.empty())
        throw DiException("'" + NameOf(concrete) +
                          "' has no constructor the container can call (register one with .Ctor<...>())" + WhileBuilding());

    // The constructor with the most parameters that arguments or bindings can fill.
    const ConstructorInfo* best = nullptr;
    // For each parameter, the index of the argument that fills it, or -1 when bindings do. For
    // parameters (IFoo, Bar) and a single Bar argument, with IFoo bound, the map is {-1, 0}.
    std::vector<int> bestMap;
    const ConstructorInfo* widestFailed = nullptr;
    TypeId widestMissing = nullptr;
    for (const auto& ctor : ctors) {
        std::vector<int> map(ctor.parameterTypes.size(), -1);
        std::vector<bool> used(arguments.size(), false);
        TypeId missing = nullptr;
        for (std::size_t i = 0; i < ctor.parameterTypes.size() && !missing; ++i) {
            TypeId p = ctor.parameterTypes[i];
            // A list can be filled even with no bindings, so it never disqualifies a constructor
            // and never consumes an argument.
            if (IsListType(p)) continue;
            bool taken = false;
            // Each parameter, from left to right, takes the first unused argument that is an
            // instance of its type, so two arguments of one class are assigned in the order given.
            for (std::size_t j = 0; j < arguments.size(); ++j)
                if (!used[j] && p->IsInstance(arguments[j].get())) {
                    used[j] = true;
                    map[i] = static_cast<int>(j);
                    taken = true;
                    break;
                }
            // Checks only that a binding exists. An ambiguous contract passes here and throws
            // later, in ResolveObject.
            if (!taken && !HasBinding(p)) missing = p;
        }
        if (missing) {
            // Remembers the widest constructor that failed, so the error names the first parameter
            // it lacked.
            if (!widestFailed || ctor.parameterTypes.size() > widestFailed->parameterTypes.size()) {
                widestFailed = &ctor;
                widestMissing = missing;
            }
            continue;
        }
        if (!best || ctor.parameterTypes.size() > best->parameterTypes.size()) {
            best = &ctor;
            bestMap = std::move(map);
        }
    }
    if (!best) throw DiException(MissingMessage(widestMissing, nullptr));

    std::vector<bool> used(arguments.size(), false);
    for (int j : bestMap)
        if (j >= 0) used[static_cast<std::size_t>(j)] = true;
    std::string unused;
    for (std::size_t j = 0; j < arguments.size(); ++j)
        if (!used[j]) unused += (unused.empty() ? "'" : ", '") + NameOf(arguments[j]->GetType()) + "'";
    // The choice above ignores leftover arguments. Given constructors (IFoo, IBar), both bound,
    // and (Config), a Config argument ends here, because the two-parameter constructor wins and
    // has no place for it.
    if (!unused.empty())
        throw DiException("No constructor parameter of '" + NameOf(concrete) + "' takes the extra argument(s) " + unused +
                          " (chosen: " + best->Signature() + ")");

    std::vector<ObjectPtr> values;
    values.reserve(best->parameterTypes.size());
    // Values are collected in parameter order, as invoke receives them by position.
    for (std::size_t i = 0; i < best->parameterTypes.size(); ++i) {
        TypeId p = best->parameterTypes[i];
        if (bestMap[i] >= 0)
            values.push_back(arguments[static_cast<std::size_t>(bestMap[i])]);
        else if (IsListType(p))
            values.push_back(std::make_shared<ObjectArray>(p->GenericArguments().front(),
                                                           ResolveAllObjects(p->GenericArguments().front())));
        else
            values.push_back(ResolveObject(p, false));
    }
    ObjectPtr made = best->invoke(values);
    // Field injection needs the finished object, so injected members are not yet set while the
    // constructor runs.
    if (auto* injectable = dynamic_cast<IInjectable*>(made.get())) injectable->Inject(*this);
    return made;
}

void DiContainer::Inject(Object& target)
{
    auto* injectable = dynamic_cast<IInjectable*>(&target);
    if (!injectable) return;
    CheckAlive();
    FrameGuard frame(target.GetType(), nullptr);
    injectable->Inject(*this);
}

void DiContainer::InjectGameObject(GameObject* root)
{
    if (!IsAlive(root)) return;
    // Iterates over a copy because Inject runs user code that may add or remove components; one
    // destroyed meanwhile is skipped by the IsAlive test.
    auto components = root->Components();
    for (auto& c : components)
        if (c->IsAlive()) Inject(*c);
    auto children = root->GetTransform()->Children();
    for (Transform* child : children) InjectGameObject(child->GetGameObject());
}

GameObject* DiContainer::InstantiatePrefab(const GameObject* prefab, Transform* parent)
{
    CheckAlive();
    if (!IsAlive(prefab)) throw DiException("InstantiatePrefab was given no template" + WhileBuilding());
    if (!parent) parent = DefaultParent();
    // The copy is made under an inactive holder so that its components are injected
    // before their Awake; it then moves to its place, which wakes it.
    Scene* scene = parent ? parent->GetGameObject()->GetScene() : SceneManager::GetActiveScene();
    GameObject* holder = GameObject::Create("DiContainer.Staging", scene);
    holder->SetActive(false);
    // Destroys the holder on every way out. If injection throws, the copy is still its child and
    // goes with it; on success the copy has already been moved out.
    struct DropHolder {
        GameObject* holder;
        ~DropHolder() { DestroyImmediate(holder); }
    } drop{holder};
    GameObject* copy = Engine::Instantiate(prefab, holder->GetTransform(), false);
    if (!copy) throw DiException("The template '" + prefab->Name() + "' could not be copied" + WhileBuilding());
    InjectGameObject(copy);
    Transform* t = copy->GetTransform();
    if (parent) {
        t->SetParent(parent, false);
    } else {
        // The template may itself sit under a parent, so its world position, rotation and scale
        // are applied to the copy, which has no parent here.
        const Transform* source = prefab->GetTransform();
        t->SetParent(nullptr, false);
        t->SetPositionAndRotation(source->Position(), source->Rotation());
        t->SetLocalScale(source->LossyScale());
    }
    return copy;
}

// First half of a pair with PlaceAndActivate. A component added and injected between the two calls
// has its fields set before Awake runs.
GameObject* DiContainer::NewInactiveObject(std::string name)
{
    CheckAlive();
    GameObject* go = GameObject::Create(std::move(name));
    go->SetActive(false);
    return go;
}

void DiContainer::PlaceAndActivate(GameObject* object, Transform* parent)
{
    if (!parent) parent = DefaultParent();
    if (parent) object->GetTransform()->SetParent(parent, false);
    object->SetActive(true);
}

Transform* DiContainer::ParentFor(const BindStatement& statement) const
{
    // hasParent tells a binding that named no parent from one whose parent has since died. The
    // first uses the default parent, the second is an error.
    if (!statement.hasParent) return DefaultParent();
    Transform* parent = statement.parent.Get();
    if (!parent) throw DiException("The parent transform of '" + NameOf(statement.concrete) + "' was destroyed");
    return parent;
}

std::vector<GameObject*> DiContainer::HierarchyRoots() const
{
    if (scene_) return scene_->GetRootGameObjects();
    std::vector<GameObject*> out;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects()) out.push_back(root);
    return out;
}

SignalBus& DiContainer::EnsureSignalBus()
{
    CheckAlive();
    if (signalBus_) return *signalBus_;
    // Asks the parent through resolution, which climbs further if the parent has no bus, so the
    // nearest ancestor's bus is linked.
    std::shared_ptr<SignalBus> parentBus = parent_ && !parent_->disposed_ ? parent_->TryResolve<SignalBus>() : nullptr;
    signalBus_ = std::make_shared<SignalBus>(std::move(parentBus));
    // Bound as an instance so that classes can request the bus; children find it the same way.
    Bind<SignalBus>().FromInstance(signalBus_);
    return *signalBus_;
}

// ---------------------------------------------------------------- lifecycle

int DiContainer::ExecutionOrderOf(TypeId concrete, const Object* object) const
{
    for (const DiContainer* c = this; c; c = c->parent_.get()) {
        for (const auto& [type, order] : c->state_->orders)
            if (type == concrete) return order;
        for (const auto& [type, order] : c->state_->orders)
            if (type->IsInstance(object)) return order;
    }
    return 0;
}

void DiContainer::Start()
{
    CheckAlive();
    if (started_) throw DiException("The container was started twice");
    Flush();
    // Set before anything is built, so a Start that throws partway cannot be repeated.
    started_ = true;
    State& st = *state_;
    // Building may flush new bindings into the original list, so a copy is walked. Those late
    // additions are not built by this loop.
    auto nonLazy = st.nonLazy;
    for (auto& p : nonLazy) Get(*p);

    // Every object bound to a contract here, once, by execution order then binding order.
    auto collect = [this, &st]<class I>(std::vector<std::shared_ptr<I>>& out) {
        struct Entry {
            std::shared_ptr<I> object;
            int order;
        };
        std::vector<Entry> entries;
        auto it = st.byContract.find(TypeOf<I>());
        if (it == st.byContract.end()) return;
        auto providers = it->second;
        for (auto& p : providers) {
            // Cached and single providers return the same object under each lifecycle contract. A
            // transient one is built anew for each, so its initialized and ticked objects differ.
            ObjectPtr made = Get(*p);
            auto typed = std::dynamic_pointer_cast<I>(made);
            if (!typed) ThrowNotA(made, TypeOf<I>());
            bool seen = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.object == typed; });
            if (!seen) entries.push_back({typed, ExecutionOrderOf(p->statement->concrete, made.get())});
        }
        // Stability keeps binding order among equals: orders 0, -100, 0 give the second object,
        // then the first, then the third.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
        for (auto& e : entries) out.push_back(std::move(e.object));
    };
    std::vector<std::shared_ptr<IInitializable>> initializables;
    // Every lifecycle list is complete before the first Initialize runs, so objects are fully
    // built and injected by then.
    collect(initializables);
    collect(st.disposables);
    collect(st.tickables);
    collect(st.lateTickables);
    collect(st.fixedTickables);

    DI::detail::TrackStarted(Self());
    for (auto& i : initializables) {
        // An Initialize may dispose the container. The check then throws, so the remaining objects
        // are not initialized after disposal.
        CheckAlive();
        i->Initialize();
    }
}

void DiContainer::Dispose()
{
    if (disposed_) return;
    // Set first, so that a nested Dispose returns at once and objects being disposed can no longer
    // resolve anything.
    disposed_ = true;
    DI::detail::Untrack(this);
    State& st = *state_;
    auto disposables = std::move(st.disposables);
    st.disposables.clear();
    // Reverse execution order: objects that come late go first. An exception is logged per object
    // so that the others are still disposed.
    for (auto it = disposables.rbegin(); it != disposables.rend(); ++it) {
        try {
            (*it)->Dispose();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    if (signalBus_) signalBus_->Dispose();
    st.tickables.clear();
    st.lateTickables.clear();
    st.fixedTickables.clear();
    st.nonLazy.clear();
    st.singles.clear();
    // Cached objects may hold this container by shared_ptr. Dropping the providers breaks that
    // ownership cycle.
    st.byContract.clear();
    st.pending.clear();
    signalBus_.reset();
    parent_.reset();
}

namespace {

template <class I, class F>
void TickAll(const std::vector<std::shared_ptr<I>>& list, F call)
{
    if (list.empty()) return;
    // A call may dispose the container, which clears the original list. The snapshot keeps the
    // iteration valid and the objects alive.
    auto snapshot = list;
    for (auto& t : snapshot) {
        try {
            call(*t);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

} // namespace

void DiContainer::Tick()
{
    if (!disposed_) TickAll(state_->tickables, [](ITickable& t) { t.Tick(); });
}

void DiContainer::LateTick()
{
    if (!disposed_) TickAll(state_->lateTickables, [](ILateTickable& t) { t.LateTick(); });
}

void DiContainer::FixedTick()
{
    if (!disposed_) TickAll(state_->fixedTickables, [](IFixedTickable& t) { t.FixedTick(); });
}

// ---------------------------------------------------------------- factories

ObjectPtr PlaceholderFactoryBase::CreateObject() const
{
    // The factory holds the container weakly, so it does not prolong its life; the locked pointer
    // keeps it alive for the length of this call.
    auto container = container_.lock();
    if (!container || container->IsDisposed() || !recipe_)
        throw DiException("The factory '" + GetType()->FullName() + "' outlived its container");
    return container->BuildFromRecipe(*recipe_);
}

} // namespace Engine

BRIM_INTERFACE(Engine::IInitializable, "Engine")
BRIM_INTERFACE(Engine::ITickable, "Engine")
BRIM_INTERFACE(Engine::ILateTickable, "Engine")
BRIM_INTERFACE(Engine::IFixedTickable, "Engine")
BRIM_INTERFACE(Engine::IInjectable, "Engine")
BRIM_TYPE(Engine::DiContainer, "Engine")
