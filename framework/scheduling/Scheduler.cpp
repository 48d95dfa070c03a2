/*
 * Runs callbacks once per frame for their owners, repeating or one-shot, and finds or creates the
 * scheduler that callers share. New tasks gather in an add list and ended ones in a remove list.
 * Update merges the first, sweeps out the second, and only then steps what is left, so a task that
 * is added and removed between two frames never runs. Delayed calls from other threads wait behind
 * a mutex until the main thread moves them into the add list. The three task lists themselves have
 * no lock and belong to the main thread.
 */
#include "framework/scheduling/Scheduler.h"

#include "engine/content/Serialization.h"
#include "engine/core/BlockPool.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/threading/MainThread.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Initialization.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

namespace Corvel::Scheduling {

namespace {

// A delayed call's task and its callback, from the engine's block pool: a delayed call in
// play costs no heap call once the pool holds enough blocks. Tasks may be let go on any thread.
TaskPtr MakeDelayedTask(SchedulerTarget target, std::function<void()> selector, float delay, bool unscaled)
{
    using Engine::BlockPoolAllocator;
    // The selector is made fresh for this call, so it equals none the caller already holds. Such a
    // call is cancelled through the returned task or through its owner.
    Selector method = std::allocate_shared<std::function<void()>>(BlockPoolAllocator<std::function<void()>>(),
                                                                  std::move(selector));
    // The last argument sets AutoRemove, which makes the task a one-shot.
    return std::allocate_shared<SchedulerTask>(BlockPoolAllocator<SchedulerTask>(), std::move(target), std::move(method),
                                               delay, unscaled, true);
}

struct HandOver {
    std::mutex mutex;
    std::vector<TaskPtr> tasks;
};

// Allocated once and never deleted, so the mutex stays valid for threads still running while
// statics are destroyed at exit.
HandOver& PendingFromThreads()
{
    static auto* h = new HandOver();
    return *h;
}

struct InstanceState {
    Engine::Handle<Scheduler> component;
    std::shared_ptr<IScheduler> registered;
};

// An empty function means no registry has been connected, and Instance() then skips that step.
std::function<std::shared_ptr<IScheduler>()>& RegistryLookup()
{
    static std::function<std::shared_ptr<IScheduler>()> lookup;
    return lookup;
}

InstanceState& Cached()
{
    static InstanceState state;
    return state;
}

// Answers other threads before the main thread has made the scheduler: their calls
// wait in the hand-over until it exists.
class HandOverOnly final : public IScheduler {
public:
    // Everything but a delayed call has to search or change the main thread's lists, so it is
    // logged and dropped here, not queued.
    void ScheduleMethod(SchedulerTarget, Selector, float, bool) override { Refuse("ScheduleMethod"); }
    void ScheduleMethod(SchedulerTarget, Selector) override { Refuse("ScheduleMethod"); }
    TaskPtr CallMethodWithDelay(SchedulerTarget target, std::function<void()> selector, float delay, bool unscaled) override
    {
        // The caller gets its task at once, though its time starts to count only after a scheduler
        // has taken it in.
        TaskPtr task = MakeDelayedTask(std::move(target), std::move(selector), delay, unscaled);
        auto& h = PendingFromThreads();
        std::lock_guard lock(h.mutex);
        h.tasks.push_back(task);
        return task;
    }
    void UnscheduleAllMethodForTarget(const SchedulerTarget&) override { Refuse("UnscheduleAllMethodForTarget"); }
    void UnscheduleMethod(const SchedulerTarget&, const Selector&) override { Refuse("UnscheduleMethod"); }
    void UnscheduleTask(const TaskPtr&) override { Refuse("UnscheduleTask"); }
    void PauseMethod(const SchedulerTarget&, const Selector&) override { Refuse("PauseMethod"); }
    void UnpauseMethod(const SchedulerTarget&, const Selector&) override { Refuse("UnpauseMethod"); }
    void PauseAllMethodForTarget(const SchedulerTarget&) override { Refuse("PauseAllMethodForTarget"); }
    void UnpauseAllMethodForTarget(const SchedulerTarget&) override { Refuse("UnpauseAllMethodForTarget"); }

private:
    static void Refuse(const char* what)
    {
        CustomDebug::LogError(std::string("Scheduler: ") + what + " is only available on the main thread");
    }
};

std::string FloatText(float v) { return Engine::Invariant::ToString(v); }

} // namespace

// ---------------------------------------------------------------- target and task

SchedulerTarget::SchedulerTarget(const Engine::SceneObject* object)
    : identity_(object), handle_(const_cast<Engine::SceneObject*>(object)), watchesHandle_(object != nullptr)
{
}

// Sets neither watch flag, so IsPresent() stays true for any non-null pointer, even after the
// object behind it has died.
SchedulerTarget SchedulerTarget::Identity(const void* identity)
{
    SchedulerTarget t;
    t.identity_ = identity;
    return t;
}

bool SchedulerTarget::IsPresent() const
{
    // A null scene object or an empty shared pointer also ends here, so a task with such an owner
    // never fires.
    if (!identity_) return false;
    if (watchesHandle_) return handle_.IsAlive();
    if (watchesShared_) return !weak_.expired();
    return true;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp requires. Interval 2
// with Elapsed 0.5 gives 1.5; a negative interval gives 0.
float SchedulerTask::GetRemainingTime() const { return std::clamp(Interval - Elapsed, 0.0f, std::max(Interval, 0.0f)); }

bool SchedulerTask::Step(float deltaTime)
{
    if (!Target.IsPresent() || !Method || !*Method || Paused) return false;
    Elapsed += deltaTime;
    if (Interval > Elapsed) return false;
    Elapsed -= Interval;
    return true;
}

// Leaves AutoRemove alone; queueing the removal of a one-shot is done by Scheduler::Update, which
// calls Step directly.
void SchedulerTask::CustomUpdate(float deltaTime)
{
    if (!Step(deltaTime)) return;
    // The copy keeps the callback alive while it runs, even if it replaces Method or drops the
    // task.
    Selector method = Method;
    (*method)();
}

// ---------------------------------------------------------------- instance

IScheduler* Scheduler::Instance()
{
    auto& c = Cached();
    if (Scheduler* s = c.component.Get()) return s;
    if (c.registered) return c.registered.get();
    if (auto registered = RegistryLookup() ? RegistryLookup()() : nullptr) {
        c.registered = registered;
        return registered.get();
    }
    // Reached on the main thread too while the runtime is not initialized, since no scene object
    // is created before then.
    if (!Engine::MainThread::IsMainThread() || !Engine::Runtime::IsInitialized()) {
        static HandOverOnly handOver;
        // Asks the main thread to create the scheduler, so calls already handed over do not wait
        // for someone there to need it. Before the runtime is up nothing is posted, and they wait
        // for a later Instance() call.
        if (Engine::Runtime::IsInitialized()) Engine::MainThread::Post([] { Scheduler::Instance(); });
        return &handOver;
    }
    Engine::GameObject* go = Engine::GameObject::Create("Scheduler");
    Engine::DontDestroyOnLoad(go);
    go->AddComponent<Scheduler>();
    // Awake has filled the cache during AddComponent, so the component is read back from there.
    return c.component.Get();
}

// Neither asks the registry nor creates anything, so the result may be nullptr.
IScheduler* Scheduler::InstanceIfExist()
{
    auto& c = Cached();
    if (Scheduler* s = c.component.Get()) return s;
    return c.registered.get();
}

void Scheduler::ResetForTests()
{
    Cached() = InstanceState{};
    auto& h = PendingFromThreads();
    std::lock_guard lock(h.mutex);
    h.tasks.clear();
}

void Scheduler::SetRegistryLookup(std::function<std::shared_ptr<IScheduler>()> lookup) { RegistryLookup() = std::move(lookup); }

void Scheduler::Awake()
{
    auto& c = Cached();
    // The first scheduler wins: a second component, or one that wakes after a registered scheduler
    // was cached, does not replace it.
    if (!c.component.IsAlive() && !c.registered) c.component = this;
}

void Scheduler::OnDestroy()
{
    auto& c = Cached();
    // Only the cached component clears the cache; the end of a surplus one must not disconnect the
    // one in use.
    if (c.component.Get() == this) c.component.Reset();
}

// ---------------------------------------------------------------- operations

template <class F>
void Scheduler::ForEachTask(const SchedulerTarget& target, F&& fn)
{
    // Calls handed over from other threads count as added: take them in first, so an
    // owner cancelled or paused in this frame is found in them too.
    TakeHandOver();
    // fn must not add to or erase from either list, as that would invalidate these loops. The
    // callers only edit tasks or push to removeList_.
    for (const auto& t : schedulers_)
        if (t->Target == target) fn(t);
    for (const auto& t : addList_)
        if (t->Target == target) fn(t);
}

// Owner and selector together identify a repeating call. Scheduling the same pair again restarts
// it with the new interval instead of adding a second task, and the task keeps its existing time
// mode.
void Scheduler::ScheduleMethod(SchedulerTarget target, Selector selector, float pInterval, bool isNeedUnscaledDeltaTime)
{
    bool found = false;
    ForEachTask(target, [&](const TaskPtr& t) {
        if (t->Method != selector) return;
        CustomDebug::Log("Scheduler: update interval for method System.Action from: " + FloatText(t->Interval) +
                         " to: " + FloatText(pInterval));
        t->Interval = pInterval;
        t->Elapsed = 0;
        found = true;
    });
    if (!found) addList_.push_back(std::make_shared<SchedulerTask>(std::move(target), std::move(selector), pInterval, isNeedUnscaledDeltaTime));
}

void Scheduler::ScheduleMethod(SchedulerTarget target, Selector selector) { ScheduleMethod(std::move(target), std::move(selector), 0.0f, false); }

TaskPtr Scheduler::CallMethodWithDelay(SchedulerTarget target, std::function<void()> selector, float delay, bool isNeedUnscaledDeltaTime)
{
    TaskPtr task = MakeDelayedTask(std::move(target), std::move(selector), delay, isNeedUnscaledDeltaTime);
    // The only operation here that checks its thread, because the add list may be touched directly
    // only on the main thread.
    if (Engine::MainThread::IsMainThread()) {
        addList_.push_back(task);
    } else {
        auto& h = PendingFromThreads();
        std::lock_guard lock(h.mutex);
        h.tasks.push_back(task);
    }
    return task;
}

void Scheduler::UnscheduleAllMethodForTarget(const SchedulerTarget& target)
{
    ForEachTask(target, [&](const TaskPtr& t) { removeList_.push_back(t); });
}

void Scheduler::UnscheduleMethod(const SchedulerTarget& target, const Selector& selector)
{
    ForEachTask(target, [&](const TaskPtr& t) {
        if (t->Method == selector) removeList_.push_back(t);
    });
}

// Takes any pointer unchecked; Update skips null, repeated and foreign tasks. The task stays
// listed until the next Update, so one unscheduled by a callback can still fire later in the same
// walk.
void Scheduler::UnscheduleTask(const TaskPtr& unTask) { removeList_.push_back(unTask); }

void Scheduler::PauseMethod(const SchedulerTarget& target, const Selector& selector)
{
    ForEachTask(target, [&](const TaskPtr& t) {
        if (t->Method == selector) t->Paused = true;
    });
}

void Scheduler::UnpauseMethod(const SchedulerTarget& target, const Selector& selector)
{
    ForEachTask(target, [&](const TaskPtr& t) {
        if (t->Method == selector) t->Paused = false;
    });
}

void Scheduler::PauseAllMethodForTarget(const SchedulerTarget& target)
{
    // Unlike a removal, a pause acts at once: Step reads the flag, so a task not yet reached in
    // the current walk is already held back.
    ForEachTask(target, [](const TaskPtr& t) { t->Paused = true; });
}

void Scheduler::UnpauseAllMethodForTarget(const SchedulerTarget& target)
{
    ForEachTask(target, [](const TaskPtr& t) { t->Paused = false; });
}

// ---------------------------------------------------------------- step

void Scheduler::TakeHandOver()
{
    auto& h = PendingFromThreads();
    std::vector<TaskPtr> taken;
    {
        std::lock_guard lock(h.mutex);
        // Swapping keeps the lock short; copying into the add list happens after it is released.
        taken.swap(h.tasks);
    }
    addList_.insert(addList_.end(), taken.begin(), taken.end());
}

namespace {
Engine::BufferLender<std::vector<TaskPtr>>& Walks()
{
    static Engine::BufferLender<std::vector<TaskPtr>> walks;
    return walks;
}
} // namespace

void Scheduler::AddHeadroom()
{
    const std::size_t most = std::max({schedulers_.capacity(), addList_.capacity(), removeList_.capacity()});
    // A largest capacity of 16 gives 16 + 2 + 2 = 20. The reserved room counts as capacity next
    // time, so repeated calls keep growing the lists.
    const std::size_t room = most + most / 8 + 2;
    schedulers_.reserve(room);
    addList_.reserve(room);
    removeList_.reserve(room);
    auto walk = Walks().Borrow();
    walk->reserve(room);
}

void Scheduler::Update()
{
    TakeHandOver();
    if (!addList_.empty()) {
        // New tasks need their slots before the removals below, which find a task by slot alone.
        const std::size_t first = schedulers_.size();
        schedulers_.insert(schedulers_.end(), std::make_move_iterator(addList_.begin()), std::make_move_iterator(addList_.end()));
        addList_.clear();
        for (std::size_t i = first; i < schedulers_.size(); ++i) schedulers_[i]->slot_ = i;
    }
    // Removals leave holes, closed in one sweep: a frame that ends many tasks moves each
    // survivor once instead of once per removal ahead of it.
    std::size_t firstHole = schedulers_.size();
    for (const TaskPtr& t : removeList_) {
        // A task in no list of ours: already removed, twice queued, or never ours.
        if (!t || t->slot_ >= schedulers_.size() || schedulers_[t->slot_] != t) continue;
        // The sweep can start at the lowest hole, since everything before it keeps its place.
        firstHole = std::min(firstHole, t->slot_);
        schedulers_[t->slot_].reset();
        t->slot_ = SchedulerTask::NoSlot;
    }
    if (firstHole < schedulers_.size()) {
        // With A, B, C, D and B and D removed, firstHole is 1: C moves to slot 1, D's hole is
        // skipped and the list shrinks to 2. The slot is rewritten with each move, or later
        // removals would miss the task.
        std::size_t kept = firstHole;
        for (std::size_t i = firstHole + 1; i < schedulers_.size(); ++i) {
            if (!schedulers_[i]) continue;
            schedulers_[i]->slot_ = kept;
            schedulers_[kept++] = std::move(schedulers_[i]);
        }
        schedulers_.resize(kept);
    }
    // Let go only now, with the list whole again: a callback's captures may end in here.
    removeList_.clear();
    const float scaled = Engine::Time::DeltaTime();
    const float unscaled = Engine::Time::UnscaledDeltaTime();
    // Changes made by the callbacks go to the add and remove lists, never to this one;
    // walk a copy of the pointers all the same so an owner dropping us cannot bite.
    // Lent, not made: this runs every frame.
    auto walk = Walks().Borrow();
    walk->assign(schedulers_.begin(), schedulers_.end());
    for (const auto& t : *walk) {
        if (!t->Step(t->IsNeedUnscaledDeltaTime ? unscaled : scaled)) continue;
        // A one-shot queues its own removal before it runs, so an error in it still removes it.
        if (t->AutoRemove) UnscheduleTask(t);
        // Held by a local copy for the length of the call, as in CustomUpdate.
        Selector method = t->Method;
        (*method)();
    }
}

} // namespace Corvel::Scheduling

// Registers the scheduler under its interface and marks it for the initialization queue with order
// -250, bound to IScheduler.
BRIM_INTERFACE(Corvel::Scheduling::IScheduler, "Modules.Corvel.Scheduling")
BRIM_COMPONENT(Corvel::Scheduling::Scheduler, "Modules.Corvel.Scheduling",
               .Implements<Corvel::Scheduling::IScheduler>()
               .Attribute(Modules::General::InitQueueServiceAttribute(-250, Engine::TypeOf<Corvel::Scheduling::IScheduler>())))
