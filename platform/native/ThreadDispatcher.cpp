/*
 * Tells from any thread which one is the main thread, and attaches other threads to the Java VM
 * around a call. Initialize creates the component, whose Awake writes its thread into one
 * mutex-guarded record; IsMainThread compares against that record and CheckThreadAttach builds on
 * the answer. OnDestroy and the runtime's shutdown both clear the record, after which Initialize
 * can make a new dispatcher.
 */
#include "platform/native/ThreadDispatcher.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/sdk/JavaBridge.h"

#include <mutex>
#include <optional>

namespace ZunKit {

namespace {

// What other threads may read: whether a dispatcher lives and the thread it recorded.
struct Record {
    std::mutex mutex;
    Engine::Handle<ThreadDispatcher> instance;
    // Compared by address and not dereferenced, which is enough for OnDestroy to tell whether the
    // record is its own.
    const ThreadDispatcher* live = nullptr;
    std::optional<std::thread::id> mainThread;
};

Record& TheRecord()
{
    // Allocated once and not freed, so a thread that still asks during static destruction finds a
    // valid mutex.
    static auto* record = new Record();
    // The runtime's objects go with its shutdown; so does what they recorded.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        std::lock_guard lock(TheRecord().mutex);
        TheRecord().instance.Reset();
        TheRecord().live = nullptr;
        TheRecord().mainThread.reset();
    }), true);
    (void)hooked;
    return *record;
}

} // namespace

void ThreadDispatcher::Initialize()
{
    if (Instance()) return;
    Engine::GameObject* go = Engine::GameObject::Create(ObjectName);
    go->SetHideFlags(Engine::HideFlags::HideAndDontSave);
    Engine::DontDestroyOnLoad(go);
    ThreadDispatcher* dispatcher = go->AddComponent<ThreadDispatcher>();
    // Locked only after AddComponent: Awake takes the same non-recursive mutex, so holding it
    // across the creation would deadlock if Awake runs inside that call.
    std::lock_guard lock(TheRecord().mutex);
    TheRecord().instance = dispatcher;
}

ThreadDispatcher* ThreadDispatcher::Instance()
{
    std::lock_guard lock(TheRecord().mutex);
    return TheRecord().instance.Get();
}

bool ThreadDispatcher::IsMainThread(std::thread::id thread)
{
    auto& r = TheRecord();
    std::lock_guard lock(r.mutex);
    if (!r.live || !r.mainThread) return true;
    return *r.mainThread == thread;
}

void ThreadDispatcher::CheckThreadAttach(const std::function<void()>& action)
{
    if (IsMainThread()) {
        action();
        return;
    }
    auto bridge = Engine::Sdk::JavaBridge::Current();
    if (!bridge || bridge->IsCurrentThreadAttached()) {
        action();
        return;
    }
    bridge->AttachCurrentThread();
    // Built after the attach has succeeded, so a failed attach is not followed by a detach.
    struct Detach {
        Engine::Sdk::IJavaBridge& bridge;
        ~Detach() { bridge.DetachCurrentThread(); }
    } detach{*bridge};
    action();
}

void ThreadDispatcher::Awake()
{
    mainThread_ = std::this_thread::get_id();
    auto& r = TheRecord();
    std::lock_guard lock(r.mutex);
    r.live = this;
    r.mainThread = mainThread_;
}

void ThreadDispatcher::OnDestroy()
{
    auto& r = TheRecord();
    std::lock_guard lock(r.mutex);
    // If a later dispatcher's Awake has taken over the record, destroying the earlier one must
    // leave it alone.
    if (r.live != this) return;
    r.live = nullptr;
    r.mainThread.reset();
    r.instance.Reset();
}

} // namespace ZunKit

BRIM_COMPONENT(ZunKit::ThreadDispatcher, "ZunKit")
