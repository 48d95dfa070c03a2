/*
 * Turns analytics calls into entries handed to SdkCallRecord. Its only own state is an atomic
 * flag, raised by Init and lowered at runtime shutdown; the recording calls do not consult it, so
 * they are recorded before Init too.
 */
#include "engine/sdk/AmplitudeSdk.h"

#include "engine/core/Runtime.h"

#include <atomic>
#include <utility>
#include <vector>

namespace Engine::Sdk {

namespace {

std::atomic<bool>& Initialized()
{
    static std::atomic<bool> initialized{false};
    // Connected once, on first use of the flag, however many times Init runs.
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { Initialized() = false; }), true);
    (void)hooked;
    return initialized;
}

void Record(const char* method, std::vector<SdkValue> args, std::vector<std::size_t> secrets = {})
{
    SdkCallRecord::Add({AmplitudeSdk::Name, method, std::move(args), std::move(secrets)});
}

} // namespace

void AmplitudeSdk::Init(const std::string& apiKey)
{
    // The 0 is the index of the secret argument.
    Record("Init", {apiKey}, {0});
    Initialized() = true;
}

bool AmplitudeSdk::IsInitialized() { return Initialized(); }

void AmplitudeSdk::SetOptOut(bool optOut) { Record("SetOptOut", {optOut}); }

void AmplitudeSdk::SetUserId(const std::string& userId) { Record("SetUserId", {userId}); }

void AmplitudeSdk::LogEvent(const std::string& eventType, const std::optional<SdkParameters>& eventProperties)
{
    // Absent properties still fill the second place with an empty value.
    Record("LogEvent", {eventType, eventProperties ? SdkValue(*eventProperties) : SdkValue()});
}

void AmplitudeSdk::SetUserProperty(const std::string& name, const std::string& value)
{
    Record("SetUserProperty", {name, value});
}

} // namespace Engine::Sdk
