// The system's own id of the device and the operating system's version.
//
//   DeviceInfo::RequestDeviceId([](const std::string& deviceId) { ... });
//   std::string id = co_await DeviceInfo::RequestDeviceIdAsync(100);
//
// The device id is made once per installation and kept in the preferences under
// "deviceIdKey": the 40-digit lower-case hexadecimal SHA-1 of the advertising id (from the
// IAdvertisingIdentifier registered in Services) followed by the build's salt. A device
// without an advertising id (empty or DefaultAdvertisingId) gets the SHA-1 of a random
// id made for this installation instead, so such devices do not all share one id. A
// stored id is used as it is; a later change of the advertising id does not change it.
// Main thread.
#pragma once

#include "engine/threading/Task.h"

#include <functional>
#include <string>

namespace ZunKit {

class DeviceInfo {
public:
    static constexpr const char* DeviceIdKey = "deviceIdKey";
    // How long the asynchronous form waits for the advertising id.
    static constexpr double AnswerTimeoutSeconds = 10.0;

    // The salt of the build (BuildSettings): 32 lower-case letters and digits.
    static std::string DeviceIdHashSalt();
    // The engine's unique identifier of the device.
    static std::string UUID();
    // The Android release ("android.os.Build$VERSION".RELEASE). Java errors propagate.
    static std::string OperationSystemVersion();

    // Gives the device id to the callback (which may be empty): at once when it is known or
    // stored, else once the advertising id came.
    static void RequestDeviceId(std::function<void(const std::string&)> callback);
    // The device id, looking every `delay` milliseconds whether it came; after
    // AnswerTimeoutSeconds without the advertising id, the id of this installation.
    static Engine::Task<std::string> RequestDeviceIdAsync(int delay);

    // The id held in memory; empty until requested. The runtime's shutdown forgets it.
    static const std::string& CachedDeviceId();
};

} // namespace ZunKit
