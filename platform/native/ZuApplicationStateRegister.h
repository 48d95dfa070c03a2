// The application's switch to the background and back, as one event built on the native
// activity's visibility reports: subscribers get true when the application goes to the
// background and false when it comes back, in the order they subscribed (the
// notification manager relies on it).
//
// Threads follow ZuActivity: both directions run on the main thread; the switch to the
// background before the native report returns, the return on the next frame.
#pragma once

#include "engine/core/Signal.h"

#include <functional>

namespace ZunKit {

class ZuApplicationStateRegister {
public:
    // The first subscription hooks the activity's visibility event, once per run; removing
    // leaves the hook. Any thread.
    static Engine::SignalToken AddOnApplicationEnteredBackground(std::function<void(bool)> subscriber);
    static bool RemoveOnApplicationEnteredBackground(Engine::SignalToken token);
    static bool IsInitialized();

    // The handler on ZuActivity's visibility event.
    static void ApplicationChangedState(bool visible);
};

} // namespace ZunKit
