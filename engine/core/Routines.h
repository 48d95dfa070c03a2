// Per-object routines: coroutines that belong to a component and step with the frame loop.
//
//   Engine::Routine Blink(Light* light) {
//       for (;;) {
//           light->SetEnabled(!light->Enabled());
//           co_await Engine::WaitForSeconds{0.5};       // scaled game time
//       }
//   }
//   Engine::Routines::Start(owner, Blink(light));
//
// A routine runs eagerly up to its first wait inside Start. Waits resume after the
// components' Update of a later frame (never the frame of the wait itself):
// WaitForNextFrame at the next frame, WaitForSeconds once that much scaled time has passed
// (Time::ScaledTimeAsDouble), WaitForSecondsRealtime once that much real time has passed
// (Time::RealtimeSinceStartupAsDouble); a wait of 0 or less seconds resumes at the next
// frame.
//
// A routine lives no longer than its owner is active and enabled: it is dropped, its
// pending steps never run, when the owner is disabled, its object is deactivated or either
// is destroyed, and when StopAll or Stop names it. A routine stopped while it is running
// (it stopped itself, or code it called did) ends at its next wait. Start refuses an
// owner that is not active and enabled (a warning, id 0). An exception that escapes a
// routine is logged and ends that routine. Main thread only.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

class Component;

// Resume once `seconds` of scaled game time have passed.
struct WaitForSeconds {
    double seconds = 0;
};
// Resume once `seconds` of real (unscaled) time have passed.
struct WaitForSecondsRealtime {
    double seconds = 0;
};
// Resume at the next frame.
struct WaitForNextFrame {};

enum class RoutineWait : std::uint8_t { None = 0, Frame = 1, Scaled = 2, Realtime = 3 };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        // Frame of the wait: the routine never resumes in that frame.
        std::int64_t waitFrame = 0;
        double deadline = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForNextFrame);
        Awaiter await_transform(WaitForSeconds wait);
        Awaiter await_transform(WaitForSecondsRealtime wait);
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine never handed to Start is dropped unrun.
    ~Routine() { Reset(); }

    HandleType Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(HandleType handle) : handle_(handle) {}
    void Reset()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    HandleType handle_;
};

using RoutineId = std::uint64_t; // 0 is never a routine

class Routines {
public:
    // Runs the routine up to its first wait and keeps it under `owner`. 0 when the owner
    // is missing or not active and enabled (the routine is dropped unrun).
    static RoutineId Start(Component* owner, Routine routine);
    // Drops one routine; false when it already ended or was dropped.
    static bool Stop(RoutineId id);
    // Drops every routine of the owner; returns how many were dropped.
    static int StopAll(const Component* owner);

    static bool IsRunning(RoutineId id);
    static int CountOf(const Component* owner);
    // Routines kept, over all owners.
    static std::size_t RunningCount();

    // Frame work: resumes the routines whose wait is over (the runtime calls it after the
    // components' Update).
    static void Tick();
};

namespace detail {

// The lifecycle's hook: the component stopped being active and enabled.
void StopRoutinesOnDisable(const Component* owner);

} // namespace detail

} // namespace Engine
