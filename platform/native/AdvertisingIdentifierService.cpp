/*
 * Serves the advertising id from a cached string, or starts a fetch whose result goes through
 * Answer, which fills the cache and then calls back. The fetch asks the engine first and turns to
 * a source picked by the store target only when the engine does not accept the request. The
 * awaitable form is a poll laid over the callback form, and initialization is a fetch without a
 * callback that fills the cache early.
 */
#include "platform/native/AdvertisingIdentifierService.h"

#include "engine/log/Debug.h"
#include "engine/sdk/DeviceIdentity.h"
#include "engine/types/TypeRegistry.h"
#include "framework/startup/Services.h"
#include "platform/host/PlatformInfo.h"
#include "platform/native/ZuActivity.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "platform/native/internal/Polling.h"

namespace ZunKit {

AdvertisingIdentifierService::AdvertisingIdentifierService() : storeTarget_(Modules::Platform::PlatformInfo::AndroidTarget()) {}

void AdvertisingIdentifierService::Answer(const std::string& id, const Callback& callback)
{
    // Stored before the call, so a callback that asks for the id again finds a non-empty answer in
    // the cache instead of starting another request.
    advertisingIdentifier_ = id;
    if (callback) callback(advertisingIdentifier_);
}

std::string AdvertisingIdentifierService::FallbackIdentifier() const
{
    switch (storeTarget_) {
    case Corvel::AndroidTarget::Amazon:
        // Caught here because GetAdvertisingIdentifier calls this method directly: an escaping
        // exception would skip Answer, and the callback would never run.
        try {
            return ZuAndroidJavaSingletone<Utilities>::CallStatic<std::string>(GetAmazonAdvertisingIdMethodName);
        } catch (const std::exception& e) {
            Engine::Debug::LogErrorFormat("[AdvertisingIdentifierService] The Amazon advertising id cannot be read: {0}", e.what());
            return DefaultAdvertisingId;
        }
    case Corvel::AndroidTarget::Huawei:
        if (auto huawei = Modules::General::Services::GetService<IHuaweiServices>())
            if (auto id = huawei->GetAdvertisingId()) return *id;
        return DefaultAdvertisingId;
    default: return DefaultAdvertisingId;
    }
}

void AdvertisingIdentifierService::GetAdvertisingIdentifier(Callback callback, bool shouldResetCachedId)
{
    if (shouldResetCachedId) advertisingIdentifier_.clear();
    // An empty string means "not fetched", so an empty answer is passed on but asked for anew at
    // the next call.
    if (!advertisingIdentifier_.empty()) {
        if (callback) callback(advertisingIdentifier_);
        return;
    }
    // The request can outlive the service. If it does, the late answer is dropped and the callback
    // is not called.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    const bool accepted = Engine::Sdk::DeviceIdentity::RequestAdvertisingIdentifierAsync(
        [weak, callback](const std::string& id, bool, const std::string&) {
            if (auto self = std::static_pointer_cast<AdvertisingIdentifierService>(weak.lock())) self->Answer(id, callback);
        });
    // A request that was not accepted is answered below, before this method returns, so the
    // callback then runs inside the caller's own call.
    if (accepted) return;
    Answer(FallbackIdentifier(), callback);
}

Engine::Task<std::string> AdvertisingIdentifierService::GetAdvertisingIdentifierAsync(int delay, bool shouldResetCachedId)
{
    // The member is read after the suspension, so the coroutine holds the service until it ends.
    const auto keepAlive = shared_from_this();
    // Shared with the callback, because the answer may come after a time-out has already ended
    // this coroutine.
    auto answered = std::make_shared<bool>(false);
    GetAdvertisingIdentifier([answered](const std::string&) { *answered = true; }, shouldResetCachedId);
    auto wait = Internal::PollUntil([answered] { return *answered; }, delay, AnswerTimeoutSeconds);
    if (!co_await wait) {
        Engine::Debug::LogWarning("[AdvertisingIdentifierService] No advertising id came in time: the default id is used");
        co_return std::string(DefaultAdvertisingId);
    }
    co_return advertisingIdentifier_;
}

void AdvertisingIdentifierService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onCompleteCallback,
                                                     OnError)
{
    GetAdvertisingIdentifier(nullptr, false);
    if (onCompleteCallback) onCompleteCallback();
}

} // namespace ZunKit

BRIM_INTERFACE(ZunKit::IAdvertisingIdentifier, "ZunKit")
BRIM_INTERFACE(ZunKit::IHuaweiServices, "ZunKit")
BRIM_TYPE(ZunKit::AdvertisingIdentifierService, "ZunKit",
          .Implements<ZunKit::IAdvertisingIdentifier, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-20000, Engine::TypeOf<ZunKit::IAdvertisingIdentifier>())))
