// The device's advertising id, fetched once and cached for the process.
//
//   auto ids = Services::GetService<IAdvertisingIdentifier>();
//   ids->GetAdvertisingIdentifier([](const std::string& id) { ... }, false);
//   std::string id = co_await ids->GetAdvertisingIdentifierAsync(100, false);
//
// Where the id comes from: the engine's advertising-id request when it can serve it (its
// answer arrives on the main thread later); else, by the build's store target, the Amazon
// id from the native library, the Huawei services' id, or DefaultAdvertisingId. Each
// answer replaces the cache, whatever it is, so when two requests overlap the later answer
// wins; callbacks get the cache as it stands then. No error reaches the callers: a failed
// native call is logged and gives DefaultAdvertisingId.
#pragma once

#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "framework/common/BuildInfo.h"
#include "framework/startup/Initialization.h"

#include <functional>
#include <optional>
#include <string>

namespace ZunKit {

class IAdvertisingIdentifier {
public:
    using Callback = std::function<void(const std::string& advertisingIdentifier)>;
    virtual ~IAdvertisingIdentifier() = default;
    // Gives the id to the callback (which may be empty), at once when it is cached.
    virtual void GetAdvertisingIdentifier(Callback callback, bool shouldResetCachedId) = 0;
    // The id, looking every `delay` milliseconds whether it came; after AnswerTimeoutSeconds
    // without it, DefaultAdvertisingId (not cached).
    virtual Engine::Task<std::string> GetAdvertisingIdentifierAsync(int delay, bool shouldResetCachedId) = 0;
};

// The Huawei mobile services, when the build registers them in Services.
class IHuaweiServices {
public:
    virtual ~IHuaweiServices() = default;
    // Empty when the services have none.
    virtual std::optional<std::string> GetAdvertisingId() = 0;
};

// An initialization-queue service (order -20000, bound to IAdvertisingIdentifier). Keep it
// in a std::shared_ptr: the engine's later answer reaches it through a weak reference.
class AdvertisingIdentifierService final : public Engine::Object,
                                           public IAdvertisingIdentifier,
                                           public Modules::General::IInitializableService {
public:
    static constexpr const char* DefaultAdvertisingId = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* GetAmazonAdvertisingIdMethodName = "UtilitiesGetAmazonAdvertisingId";
    // How long the asynchronous form waits for an answer.
    static constexpr double AnswerTimeoutSeconds = 10.0;

    AdvertisingIdentifierService();

    void GetAdvertisingIdentifier(Callback callback, bool shouldResetCachedId) override;
    Engine::Task<std::string> GetAdvertisingIdentifierAsync(int delay, bool shouldResetCachedId) override;

    // Starts the fetch and reports completion at once, without waiting for the id.
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    // Run when the engine starts the application: nothing to do.
    static void Initialize() {}

    // The cached id; empty until fetched.
    const std::string& CachedIdentifier() const { return advertisingIdentifier_; }
    // The store target whose fallback applies (the build's, from PlatformInfo; tests choose).
    void SetStoreTarget(Corvel::AndroidTarget target) { storeTarget_ = target; }

private:
    void Answer(const std::string& id, const Callback& callback);
    std::string FallbackIdentifier() const;

    std::string advertisingIdentifier_;
    Corvel::AndroidTarget storeTarget_;
};

} // namespace ZunKit
