// The engine's view of the device's identity: the platform's advertising-id request and
// the device's unique identifier.
//
//   bool accepted = DeviceIdentity::RequestAdvertisingIdentifierAsync(
//       [](const std::string& id, bool trackingEnabled, const std::string& error) { ... });
//
// On this machine both come from the native simulator's answers (NativeSimulator.h): the
// request is accepted only when the simulator was given an id
// ("Application.RequestAdvertisingIdentifierAsync"); otherwise, and without a simulator, it
// answers that it cannot serve (false) and never calls back. An accepted request calls
// back on the main thread with the id it was given at the time of the request, tracking
// enabled and no error, once the main thread's queue runs next.
#pragma once

#include <functional>
#include <string>

namespace Engine::Sdk {

class DeviceIdentity {
public:
    static constexpr const char* AdvertisingIdAnswer = "Application.RequestAdvertisingIdentifierAsync";
    static constexpr const char* DeviceUniqueIdAnswer = "SystemInfo.deviceUniqueIdentifier";

    using AdvertisingIdCallback = std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

    // False when the platform cannot serve the request.
    static bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback);
    // Empty without a simulator.
    static std::string DeviceUniqueIdentifier();
    // Requests made in this process, accepted or not (for tests).
    static int AdvertisingIdRequestCount();
};

} // namespace Engine::Sdk
