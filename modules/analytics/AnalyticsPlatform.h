// What the analytics module needs from the platform bridge: the device id that the
// dispatcher hands to the back-ends, the application's switch to the background and back
// that the session tracker follows, the static calls into the makers' native AppsFlyer
// class, and the HTTP GET of the cross-promotion reports. The module sits beside the
// platform bridge, not above it, so the game's start-up plugs them in (the bridge's
// DeviceInfo::RequestDeviceId, ZuApplicationStateRegister, its Java class facade and
// its HTTP client) before the queue runs.
//
// Without a device-id source the id is empty, given at once; without a background source
// the tracker sees no switch; without a native source a native call fails with the
// bridge's JavaException (java.lang.IllegalStateException); without an HTTP source a GET
// ends at once as not completed. Set on the main thread, before the dispatcher starts.
#pragma once

#include "engine/core/Signal.h"
#include "engine/sdk/JavaBridge.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

    // Calls a static method of the native AppsFlyer class by name, from any thread (the
    // thread is attached to the Java VM for the call); Java errors propagate.
    using NativeCall = std::function<Engine::Sdk::JavaValue(const std::string& method, const Engine::Sdk::JavaArgs& args)>;
    using HttpParameters = std::vector<std::pair<std::string, std::string>>;
    // Runs once on the main thread: whether an answer came, and its response code.
    using HttpDone = std::function<void(bool completed, std::int32_t responseCode)>;
    // A GET of `path` on `endpoint` with the query parameters (percent-encoded, in order),
    // given up after `timeoutSeconds`. Main thread.
    using HttpGet = std::function<void(const std::string& endpoint, const std::string& path,
                                       const HttpParameters& parameters, double timeoutSeconds, HttpDone done)>;

    static void SetDeviceIdSource(DeviceIdSource source);
    static void SetBackgroundSource(BackgroundSubscribe subscribe, BackgroundUnsubscribe unsubscribe);
    static void SetAppsFlyerNative(NativeCall call);
    static void SetHttpGet(HttpGet get);

    static void RequestDeviceId(DeviceIdCallback callback);
    // 0 when there is no source.
    static Engine::SignalToken AddOnApplicationEnteredBackground(std::function<void(bool)> handler);
    static bool RemoveOnApplicationEnteredBackground(Engine::SignalToken token);
    static Engine::Sdk::JavaValue CallAppsFlyer(const std::string& method, const Engine::Sdk::JavaArgs& args = {});
    static void Get(const std::string& endpoint, const std::string& path, const HttpParameters& parameters,
                    double timeoutSeconds, HttpDone done);
};

} // namespace Modules::Analytics
