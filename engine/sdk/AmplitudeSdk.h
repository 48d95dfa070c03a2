// The product-analytics SDK's stand-in on this machine: its client's calls, recorded in
// SdkCallRecord under "Amplitude" (the API key printed as "***"). Init takes effect at
// once. Safe from any thread.
#pragma once

#include "engine/sdk/SdkCallRecord.h"

#include <optional>
#include <string>

namespace Engine::Sdk {

class AmplitudeSdk {
public:
    static constexpr const char* Name = "Amplitude";

    static void Init(const std::string& apiKey);
    static bool IsInitialized();
    // True: nothing the user does is tracked.
    static void SetOptOut(bool optOut);
    static void SetUserId(const std::string& userId);
    // Properties absent: none were given.
    static void LogEvent(const std::string& eventType, const std::optional<SdkParameters>& eventProperties);
    static void SetUserProperty(const std::string& name, const std::string& value);
};

} // namespace Engine::Sdk
