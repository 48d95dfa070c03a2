// The engine's main thread as the native bridge knows it, and the rule that makes any
// thread fit for a Java call.
//
// The dispatcher is a component on a hidden, persistent object "ThreadDispatcher" that
// Initialize makes when the engine starts, before the first scene. It records the thread
// that made it; until then, and after it is gone, every thread counts as the main thread.
#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <thread>

namespace ZunKit {

class ThreadDispatcher final : public Engine::MonoBehaviour {
public:
    static constexpr const char* ObjectName = "ThreadDispatcher";

    // Makes the dispatcher when none exists. Main thread.
    static void Initialize();
    // The dispatcher, or null. Main thread.
    static ThreadDispatcher* Instance();

    // Safe from any thread.
    static bool IsMainThread(std::thread::id thread);
    static bool IsMainThread() { return IsMainThread(std::this_thread::get_id()); }

    // Runs `action` on the calling thread, fit for Java calls: off the main thread the
    // thread is attached to the VM for the call and detached afterwards, also when the
    // action fails (a thread that ends attached takes the VM down with it). A thread that
    // was attached already (a native callback's thread, a nested call) stays attached.
    // Errors of the action propagate.
    static void CheckThreadAttach(const std::function<void()>& action);

    void Awake() override;
    void OnDestroy() override;

    std::thread::id MainThread() const { return mainThread_; }

private:
    std::thread::id mainThread_;
};

} // namespace ZunKit
