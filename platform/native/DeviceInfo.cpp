/*
 * Makes a device id by hashing the advertising id with the build's salt, and holds it in a
 * process-wide string and in the preferences. RequestDeviceId looks in memory, then in the
 * preferences, and only then asks the advertising service. New ids are made in Settle alone,
 * whether the source is an advertising id or a random one. The awaitable form polls for the
 * callback's answer and has Settle make an id when time runs out.
 */
#include "platform/native/DeviceInfo.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/math/Guid.h"
#include "engine/sdk/DeviceIdentity.h"
#include "engine/sdk/JavaBridge.h"
#include "framework/common/BuildSettings.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/HashUtilities.h"
#include "platform/native/internal/Polling.h"

namespace ZunKit {

namespace {

std::string& TheDeviceId()
{
    // Allocated and not deleted, so the string stays valid while other statics are destroyed;
    // shutdown only empties it.
    static auto* id = new std::string();
    // The comma expression ties Connect to the initialization of a static, so the hook is
    // connected once, on the first call.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { TheDeviceId().clear(); }), true);
    (void)hooked;
    return *id;
}

bool HasNoAdvertisingId(const std::string& advertisingId)
{
    return advertisingId.empty() || advertisingId == AdvertisingIdentifierService::DefaultAdvertisingId;
}

// Makes and stores the device id, unless one was set meanwhile (a second request, or a
// time-out that took the installation's id): the first one made stays.
const std::string& Settle(const std::string& advertisingId)
{
    std::string& deviceId = TheDeviceId();
    if (!deviceId.empty()) return deviceId;
    // Callers without an advertising service, or whose wait timed out, pass an empty string and so
    // get a fresh GUID as the source.
    const std::string source = HasNoAdvertisingId(advertisingId) ? Engine::Guid::NewGuid().ToString() : advertisingId;
    deviceId = HashUtilities::Sha1Hash(source, DeviceInfo::DeviceIdHashSalt());
    Corvel::CustomPlayerPrefs::SetString(DeviceInfo::DeviceIdKey, deviceId, false);
    return deviceId;
}

} // namespace

std::string DeviceInfo::DeviceIdHashSalt() { return Corvel::BuildSettings::Current().deviceIdHashSalt; }

std::string DeviceInfo::UUID() { return Engine::Sdk::DeviceIdentity::DeviceUniqueIdentifier(); }

std::string DeviceInfo::OperationSystemVersion()
{
    auto bridge = Engine::Sdk::JavaBridge::Require();
    // The dollar sign is how Java's binary names mark a nested class: VERSION is declared inside
    // android.os.Build.
    return bridge->GetStaticStringField(*bridge->FindClass("android.os.Build$VERSION"), "RELEASE");
}

const std::string& DeviceInfo::CachedDeviceId() { return TheDeviceId(); }

void DeviceInfo::RequestDeviceId(std::function<void(const std::string&)> callback)
{
    std::string& deviceId = TheDeviceId();
    // A stored id is copied into memory, so the preferences are not read again while it is held
    // there.
    if (deviceId.empty()) deviceId = Corvel::CustomPlayerPrefs::GetString(DeviceIdKey);
    if (!deviceId.empty()) {
        if (callback) callback(deviceId);
        return;
    }
    auto advertising = Modules::General::Services::GetService<IAdvertisingIdentifier>();
    if (!advertising) {
        Engine::Debug::LogError("[DeviceInfo] No IAdvertisingIdentifier is registered: the device id is made without the advertising id");
        const std::string& id = Settle({});
        if (callback) callback(id);
        return;
    }
    advertising->GetAdvertisingIdentifier(
        [callback](const std::string& advertisingId) {
            // This may run inside the request, when the advertising id is cached, or long after
            // it. The callback gets what Settle returns, which can be an id made earlier from
            // another source.
            const std::string& id = Settle(advertisingId);
            if (callback) callback(id);
        },
        false);
}

Engine::Task<std::string> DeviceInfo::RequestDeviceIdAsync(int delay)
{
    if (!TheDeviceId().empty()) co_return TheDeviceId();
    // Shared with the callback, which may still run after a time-out has ended this coroutine.
    auto answered = std::make_shared<bool>(false);
    RequestDeviceId([answered](const std::string&) { *answered = true; });
    auto wait = Internal::PollUntil([answered] { return *answered; }, delay, AnswerTimeoutSeconds);
    if (!co_await wait) {
        Engine::Debug::LogWarning("[DeviceInfo] No advertising id came in time: the device id is made without it");
        co_return Settle({});
    }
    co_return TheDeviceId();
}

} // namespace ZunKit
