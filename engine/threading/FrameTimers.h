// Timers that run on the frame clock instead of wall time: they advance only when the frame
// loop calls Tick, so a paused game (timeScale 0) holds scaled timers and a headless run with
// a fixed frame step is deterministic.
#pragma once

#include "engine/threading/CancellationToken.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine {

using TimerId = std::uint64_t;  // 0 is never a valid timer

class FrameTimers {
public:
    // Advances every timer by the frame's delta (scaled or unscaled, per timer) and runs the
    // ones that came due, earliest deadline first (registration order on ties). Called by the
    // runtime once a frame, on the main thread; callbacks run inside it. Timers added by a
    // callback wait for the next Tick even when their delay is zero. An exception from a
    // callback is logged and the other callbacks still run. Negative deltas count as zero.
    static void Tick(double scaledDelta, double unscaledDelta);

    // Runs the callback on the first Tick at which `seconds` of frame time have passed since
    // this call (a delay <= 0 means the next Tick). The timer is dropped, callback unrun, once
    // the token is canceled; an already-canceled token registers nothing and returns 0.
    // Safe from any thread.
    static TimerId After(double seconds, bool unscaled, std::function<void()> callback,
                         CancellationToken token = {});

    // Drops a pending timer; false when it already ran or was dropped.
    static bool Cancel(TimerId id);
    static std::size_t PendingCount();
    // Drops every pending timer (runtime restart, tests).
    static void Clear();
};

} // namespace Engine
