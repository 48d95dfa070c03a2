// The two facts of the phone that the analytics module needs from the platform bridge:
// the device id that the dispatcher hands to the back-ends, and the application's switch
// to the background and back that the session tracker follows. The module sits beside
// the platform bridge, not above it, so the game's start-up plugs them in (the bridge's
// DeviceInfo::RequestDeviceId and ZuApplicationStateRegister) before the queue runs.
//
// Without a device-id source the id is empty, given at once; without a background source
// the tracker sees no switch. Set on the main thread, before the dispatcher starts.
#pragma once

#include "engine/core/Signal.h"

#include <functional>
#include <string>

namespace Modules::Analytics {

class AnalyticsPlatform {
public:
    using DeviceIdCallback = std::function<void(const std::string&)>;
    // Gives the device id to the callback, at once or later, on the main thread.
    using DeviceIdSource = std::function<void(DeviceIdCallback)>;
    // Subscribes a handler that gets true when the application goes to the background and
    // false when it returns, on the main thread; returns the subscription's token.
    using BackgroundSubscribe = std::function<Engine::SignalToken(std::function<void(bool)>)>;
    using BackgroundUnsubscribe = std::function<bool(Engine::SignalToken)>;

    static void SetDeviceIdSource(DeviceIdSource source);
    static void SetBackgroundSource(BackgroundSubscribe subscribe, BackgroundUnsubscribe unsubscribe);

    static void RequestDeviceId(DeviceIdCallback callback);
    // 0 when there is no source.
    static Engine::SignalToken AddOnApplicationEnteredBackground(std::function<void(bool)> handler);
    static bool RemoveOnApplicationEnteredBackground(Engine::SignalToken token);
};

} // namespace Modules::Analytics
