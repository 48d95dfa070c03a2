#include "engine/rx/AddTo.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/rx/internal/LifetimeTrigger.h"
#include "engine/types/TypeRegistry.h"

#include <algorithm>

namespace Engine::detail::rx {

BRIM_TYPE(LifetimeTrigger, "Engine.Rx")

namespace {

// Logs what Dispose throws, so one failing release neither stops the ones after it nor escapes
// from the trigger's destructor.
void SafeDispose(const DisposablePtr& disposable)
{
    try {
        disposable->Dispose();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

// Triggers that hold bindings to components; checked at the end of every frame.
struct Watch {
    std::vector<Handle<LifetimeTrigger>> triggers;
    bool hooked = false;
};

// Allocated once and never deleted, so the list stays valid while other static objects are being
// destroyed.
Watch& GetWatch()
{
    static Watch* watch = new Watch();
    return *watch;
}

void CheckComponents()
{
    auto& w = GetWatch();
    if (w.triggers.empty()) return;
    // A bound component counts as gone once its handle is released: with no release since
    // the last walk, no binding can have lost its component and the walk would drop nothing.
    // Releases made by the walk's own disposals bring the next frame's walk back.
    static std::uint64_t walkedAt = 0;
    const std::uint64_t releases = HandleTable::ReleaseCount();
    if (releases == walkedAt) return;
    walkedAt = releases;
    // Copied: a release may bind again. Every frame: the lists are lent, not made.
    static BufferLender<std::vector<Handle<LifetimeTrigger>>> lists;
    auto triggers = lists.Borrow();
    triggers->assign(w.triggers.begin(), w.triggers.end());
    auto keep = lists.Borrow();
    keep->reserve(triggers->size());
    for (auto& handle : *triggers) {
        LifetimeTrigger* trigger = handle.Get();
        if (trigger && trigger->ReleaseDestroyedComponents()) keep->push_back(handle);
    }
    // Triggers that started watching during the check are kept too.
    for (std::size_t i = triggers->size(); i < w.triggers.size(); ++i) keep->push_back(w.triggers[i]);
    w.triggers.swap(*keep);
}

void WatchComponents(LifetimeTrigger* trigger)
{
    auto& w = GetWatch();
    // The hook is set once and stays set after shutdown, which only empties the list, so the
    // system is not registered twice.
    if (!w.hooked) {
        w.hooked = true;
        // After the frame's destroys took effect.
        Runtime::AddSystem(FramePhase::EndOfFrame, 0, "Rx.AddTo", CheckComponents);
        Runtime::ShuttingDown().Connect([] { GetWatch().triggers.clear(); });
    }
    Handle<LifetimeTrigger> handle(trigger);
    // One entry per trigger is enough, however many component bindings it holds.
    if (std::find(w.triggers.begin(), w.triggers.end(), handle) == w.triggers.end()) w.triggers.push_back(handle);
}

LifetimeTrigger* TriggerOf(GameObject* gameObject)
{
    if (auto* trigger = gameObject->GetComponent<LifetimeTrigger>()) return trigger;
    return gameObject->AddComponent<LifetimeTrigger>();
}

} // namespace

LifetimeTrigger::LifetimeTrigger() { SetHideFlags(HideFlags::HideAndDontSave); }

// Covers objects destroyed before their first activation: they never get OnDestroy.
LifetimeTrigger::~LifetimeTrigger() { ReleaseAll(); }

void LifetimeTrigger::OnDestroy() { ReleaseAll(); }

void LifetimeTrigger::Add(DisposablePtr disposable, Component* component)
{
    // Pruning runs only when the list reaches a threshold, which is then set to twice what
    // survived, so its cost is spread over many adds. With 40 left the next prune comes at 80,
    // with 5 left at 16.
    if (bindings_.size() >= pruneAt_) {
        DropDisposed();
        pruneAt_ = std::max<std::size_t>(16, bindings_.size() * 2);
    }
    // The flag is stored beside the handle because a dead handle alone could not be told from a
    // binding that never had a component.
    Binding binding{std::move(disposable), Handle<Component>(component), component != nullptr};
    if (binding.toComponent) ++componentBindings_;
    bindings_.push_back(std::move(binding));
    if (component) WatchComponents(this);
}

bool LifetimeTrigger::ReleaseDestroyedComponents()
{
    if (componentBindings_ == 0) return false;
    std::vector<DisposablePtr> released;
    // Dead bindings are first moved out and disposed only after the erase, since a Dispose that
    // binds to this object would change bindings_ in mid-iteration.
    std::erase_if(bindings_, [&](Binding& b) {
        if (!b.toComponent || b.component.IsAlive()) return false;
        released.push_back(std::move(b.disposable));
        --componentBindings_;
        return true;
    });
    for (auto& d : released) SafeDispose(d);
    // Read after the disposals, so a component binding they added to this object keeps the trigger
    // watched.
    return componentBindings_ > 0;
}

// Reached from both OnDestroy and the destructor; the second call finds the list empty unless a
// release bound something in between.
void LifetimeTrigger::ReleaseAll()
{
    if (bindings_.empty()) return;
    // Taken out first: a release may bind more to this object.
    std::vector<Binding> bindings;
    bindings.swap(bindings_);
    // Reset before disposing, so bindings added by the releases are counted from zero.
    componentBindings_ = 0;
    for (auto& b : bindings) SafeDispose(b.disposable);
}

// Subscriptions disposed by their owners need not wait for the object to go.
void LifetimeTrigger::DropDisposed()
{
    std::erase_if(bindings_, [this](const Binding& b) {
        auto* cancelable = dynamic_cast<const ICancelable*>(b.disposable.get());
        // Only an ICancelable can report that it is finished; other disposables stay until their
        // binding is released.
        if (!cancelable || !cancelable->IsDisposed()) return false;
        // componentBindings_ must match the flagged entries in bindings_, or the trigger would be
        // watched too long or dropped too early.
        if (b.toComponent) --componentBindings_;
        return true;
    });
}

void BindToGameObject(DisposablePtr disposable, GameObject* gameObject)
{
    if (!disposable) return;
    if (!IsAlive(gameObject)) {
        SafeDispose(disposable);
        return;
    }
    if (LifetimeTrigger* trigger = TriggerOf(gameObject))
        trigger->Add(std::move(disposable), nullptr);
    else
        SafeDispose(disposable);
}

void BindToComponent(DisposablePtr disposable, Component* component)
{
    if (!disposable) return;
    // The trigger sits on the component's game object, so both must be alive to hold the binding.
    if (!IsAlive(component) || !IsAlive(component->GetGameObject())) {
        SafeDispose(disposable);
        return;
    }
    if (LifetimeTrigger* trigger = TriggerOf(component->GetGameObject()))
        trigger->Add(std::move(disposable), component);
    else
        SafeDispose(disposable);
}

} // namespace Engine::detail::rx
