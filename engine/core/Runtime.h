// The frame loop.
//
// One frame: main-thread work posted by other threads, Start of new components,
// fixed steps (FixedUpdate, then the physics systems) as many as the accumulated
// scaled time asks, Start again for components made in those steps, Update,
// LateUpdate, then end-of-frame work (pending destroys and scene loads). Engine
// modules hook their own systems into the phases; a system with a negative order
// runs before the components of its phase, one with order >= 0 after them.
//
// Headless runs step a fixed frame time on a fake clock, so a run is deterministic
// for a seed; a window backend would pass measured frame times instead.
#pragma once

#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class IClock;

enum class FramePhase { Initialization = 0, FixedUpdate = 1, Update = 2, LateUpdate = 3, EndOfFrame = 4 };

struct RuntimeConfig {
    // Seconds per frame of a headless step.
    double frameDelta = 1.0 / 60.0;
    // Drive realtimeSinceStartup and the wall clock from a fake clock that advances
    // with the frames (deterministic runs). When false the installed clock is used.
    bool deterministicClock = true;
    // Seed of the shared random generator.
    std::uint32_t seed = 0;
    // Folders; empty keeps what the application paths already say.
    std::string contentDir;
    std::string persistentDataDir;
};

class Runtime {
public:
    static void Initialize(const RuntimeConfig& config = {});
    // Destroys every object and scene, runs the shutdown signal (modules drop their
    // state) and stops the loop. Initialize may be called again afterwards.
    static void Shutdown();
    static bool IsInitialized();
    static const RuntimeConfig& Config();

    // One frame of the configured length, or of `unscaledDelta` seconds.
    static void Step();
    static void Step(double unscaledDelta);
    // Steps frames until `frames` ran or Application::Quit was called; returns the count run.
    static std::int64_t Run(std::int64_t frames);
    // Steps frames until the predicate is true or `maxFrames` ran; true when it became true.
    static bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);
    static bool InFrame();
    static FramePhase CurrentPhase();

    using SystemId = std::uint64_t;
    // Systems stay registered for the life of the process (across Shutdown).
    static SystemId AddSystem(FramePhase phase, int order, std::string name, std::function<void()> tick);
    static void RemoveSystem(SystemId id);

    // Fired at the end of Initialize and at the start of Shutdown.
    static Signal<>& Initialized();
    static Signal<>& ShuttingDown();

    // Counts for tests and benchmarks.
    static std::size_t LiveObjectCount();
};

} // namespace Engine
