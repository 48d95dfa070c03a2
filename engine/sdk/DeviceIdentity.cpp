/*
 * Serves both identity queries by looking up a fixed key in the native simulator's answers; an
 * empty string stands for every way of having none.
 */
#include "engine/sdk/DeviceIdentity.h"

#include "engine/sdk/NativeSimulator.h"
#include "engine/threading/MainThread.h"

#include <atomic>

namespace Engine::Sdk {

namespace {

std::atomic<int> requestCount{0};

std::string Answered(const char* key)
{
    // The cast gives null both when no bridge is installed and when the installed one is not the
    // simulator.
    auto sim = std::dynamic_pointer_cast<NativeSimulator>(JavaBridge::Current());
    if (!sim) return {};
    const JavaValue answer = sim->Answer(key);
    const auto* text = std::get_if<std::string>(&answer);
    return text ? *text : std::string();
}

} // namespace

bool DeviceIdentity::RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback)
{
    ++requestCount;
    std::string id = Answered(AdvertisingIdAnswer);
    if (id.empty()) return false;
    // A null callback posts nothing, yet the request still counts as accepted.
    if (callback) MainThread::Post([callback = std::move(callback), id = std::move(id)] { callback(id, true, std::string()); });
    return true;
}

std::string DeviceIdentity::DeviceUniqueIdentifier() { return Answered(DeviceUniqueIdAnswer); }

int DeviceIdentity::AdvertisingIdRequestCount() { return requestCount.load(); }

} // namespace Engine::Sdk
