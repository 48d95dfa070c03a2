// The framework's frame timer: repeating and one-shot calls stepped once per frame on
// the main thread, in scaled or unscaled time, found and removed by owner.
//
// Changes made during a step (new calls, removals) wait until the start of the next
// step: a call with a delay of 0 runs on the next frame, which is how other threads
// hand work back to the main thread. CallMethodWithDelay is the one operation that
// other threads may call; their calls go through a locked hand-over that the next
// step takes in. Every main-thread operation takes the hand-over in first, so a call
// handed over before an owner is unscheduled or paused is unscheduled or paused too.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvel::Scheduling {

// The owner of a task, compared by identity. A scene object or a shared object is
// watched: once it is gone the task counts as ownerless and never runs again. A plain
// pointer is only an identity: its owner unschedules its tasks before it dies.
class SchedulerTarget {
public:
    SchedulerTarget() = default;
    SchedulerTarget(std::nullptr_t) {}
    SchedulerTarget(const Engine::SceneObject* object);
    template <class T>
    SchedulerTarget(const std::shared_ptr<T>& object)
        : identity_(object.get()), weak_(std::static_pointer_cast<const void>(object)), watchesShared_(true)
    {
    }
    static SchedulerTarget Identity(const void* identity);

    const void* Identity() const { return identity_; }
    // False for none and for a watched owner that is gone.
    bool IsPresent() const;
    bool operator==(const SchedulerTarget& other) const { return identity_ == other.identity_; }

private:
    const void* identity_ = nullptr;
    Engine::Handle<Engine::SceneObject> handle_;
    std::weak_ptr<const void> weak_;
    bool watchesHandle_ = false;
    bool watchesShared_ = false;
};

// A callback with an identity, so the same callback can be found again.
using Selector = std::shared_ptr<const std::function<void()>>;
inline Selector MakeSelector(std::function<void()> fn) { return std::make_shared<const std::function<void()>>(std::move(fn)); }

class Scheduler;

class SchedulerTask {
public:
    SchedulerTask(SchedulerTarget target, Selector method, float interval, bool isNeedUseUnscaledDeltaTime, bool autoRemove = false)
        : Target(std::move(target)), Method(std::move(method)), Interval(interval), AutoRemove(autoRemove),
          IsNeedUnscaledDeltaTime(isNeedUseUnscaledDeltaTime) {}

    SchedulerTarget Target;
    Selector Method;
    float Interval = 0;
    float Elapsed = 0;
    bool AutoRemove = false;
    bool Paused = false;
    bool IsNeedUnscaledDeltaTime = false;

    // Interval - Elapsed, kept within 0 .. Interval.
    float GetRemainingTime() const;
    // Adds the time; true when the task fires now (then its surplus stays in Elapsed).
    bool Step(float deltaTime);
    // Steps and, when it fires, calls the method.
    void CustomUpdate(float deltaTime);

private:
    friend class Scheduler;
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
    // Where a scheduler's list holds this task, so that its removal needs no search.
    std::size_t slot_ = NoSlot;
};

using TaskPtr = std::shared_ptr<SchedulerTask>;

class IScheduler {
public:
    virtual ~IScheduler() = default;
    virtual void ScheduleMethod(SchedulerTarget target, Selector selector, float pInterval, bool isNeedUnscaledDeltaTime) = 0;
    virtual void ScheduleMethod(SchedulerTarget target, Selector selector) = 0;
    virtual TaskPtr CallMethodWithDelay(SchedulerTarget target, std::function<void()> selector, float delay,
                                        bool isNeedUnscaledDeltaTime) = 0;
    virtual void UnscheduleAllMethodForTarget(const SchedulerTarget& target) = 0;
    virtual void UnscheduleMethod(const SchedulerTarget& target, const Selector& selector) = 0;
    virtual void UnscheduleTask(const TaskPtr& unTask) = 0;
    virtual void PauseMethod(const SchedulerTarget& target, const Selector& selector) = 0;
    virtual void UnpauseMethod(const SchedulerTarget& target, const Selector& selector) = 0;
    virtual void PauseAllMethodForTarget(const SchedulerTarget& target) = 0;
    virtual void UnpauseAllMethodForTarget(const SchedulerTarget& target) = 0;
};

class Scheduler final : public Engine::MonoBehaviour, public IScheduler {
public:
    // The scheduler in use: cached, else the one in the services registry, else a new
    // persistent object "Scheduler" with this component.
    static IScheduler* Instance();
    static IScheduler* InstanceIfExist();

    void ScheduleMethod(SchedulerTarget target, Selector selector, float pInterval, bool isNeedUnscaledDeltaTime) override;
    void ScheduleMethod(SchedulerTarget target, Selector selector) override;
    TaskPtr CallMethodWithDelay(SchedulerTarget target, std::function<void()> selector, float delay,
                                bool isNeedUnscaledDeltaTime) override;
    void UnscheduleAllMethodForTarget(const SchedulerTarget& target) override;
    void UnscheduleMethod(const SchedulerTarget& target, const Selector& selector) override;
    void UnscheduleTask(const TaskPtr& unTask) override;
    void PauseMethod(const SchedulerTarget& target, const Selector& selector) override;
    void UnpauseMethod(const SchedulerTarget& target, const Selector& selector) override;
    void PauseAllMethodForTarget(const SchedulerTarget& target) override;
    void UnpauseAllMethodForTarget(const SchedulerTarget& target) override;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Room for an eighth (and two) more tasks than the lists have held at most, in the lists
    // and in the frame's walk, as a warm-up's pools get for a later moment that needs a few
    // more than it did.
    void AddHeadroom();

    // Counts for tests.
    std::size_t ActiveCount() const { return schedulers_.size(); }
    std::size_t PendingAddCount() const { return addList_.size(); }

    // Forgets the cached instance (tests; the game's scheduler lives for the process).
    static void ResetForTests();

    // How Instance() finds a scheduler registered in the static services registry; set
    // by the registry itself, which lives above this module.
    static void SetRegistryLookup(std::function<std::shared_ptr<IScheduler>()> lookup);

private:
    template <class F>
    void ForEachTask(const SchedulerTarget& target, F&& fn);
    void TakeHandOver();

    std::vector<TaskPtr> schedulers_;
    std::vector<TaskPtr> addList_;
    std::vector<TaskPtr> removeList_;
};

} // namespace Corvel::Scheduling
