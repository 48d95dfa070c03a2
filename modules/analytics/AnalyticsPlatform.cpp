/*
 * Holds the plugged-in functions in one locked set of slots and forwards the module's platform
 * calls to them. Each forwarder copies its function under the lock, releases the lock, and only
 * then calls it or falls back when the slot is empty. Setting a slot again replaces its function
 * for later calls, while a call already under way keeps its copy.
 */
#include "modules/analytics/AnalyticsPlatform.h"

#include <mutex>

namespace Modules::Analytics {

namespace {

struct Sources {
    // Guards all the slots below, so the two background functions are always replaced as a pair.
    std::mutex lock;
    AnalyticsPlatform::DeviceIdSource deviceId;
    AnalyticsPlatform::BackgroundSubscribe subscribe;
    AnalyticsPlatform::BackgroundUnsubscribe unsubscribe;
    AnalyticsPlatform::NativeCall appsFlyer;
    AnalyticsPlatform::HttpGet get;
};

Sources& TheSources()
{
    // Never deleted, so the slots stay usable while other static objects are being destroyed.
    static auto* sources = new Sources();
    return *sources;
}

} // namespace

void AnalyticsPlatform::SetDeviceIdSource(DeviceIdSource source)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().deviceId = std::move(source);
}

void AnalyticsPlatform::SetBackgroundSource(BackgroundSubscribe subscribe, BackgroundUnsubscribe unsubscribe)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().subscribe = std::move(subscribe);
    TheSources().unsubscribe = std::move(unsubscribe);
}

void AnalyticsPlatform::SetAppsFlyerNative(NativeCall call)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().appsFlyer = std::move(call);
}

void AnalyticsPlatform::SetHttpGet(HttpGet get)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().get = std::move(get);
}

void AnalyticsPlatform::RequestDeviceId(DeviceIdCallback callback)
{
    DeviceIdSource source;
    {
        // The block ends before the source is called. The mutex is not recursive, so a source or
        // callback that set a slot while it was held would deadlock.
        std::lock_guard guard(TheSources().lock);
        source = TheSources().deviceId;
    }
    if (!callback) return;
    if (source) source(std::move(callback));
    else callback(std::string());
}

Engine::SignalToken AnalyticsPlatform::AddOnApplicationEnteredBackground(std::function<void(bool)> handler)
{
    BackgroundSubscribe subscribe;
    {
        std::lock_guard guard(TheSources().lock);
        subscribe = TheSources().subscribe;
    }
    // An empty handler is not subscribed and gives 0, which the removal below treats as nothing to
    // remove.
    return subscribe && handler ? subscribe(std::move(handler)) : 0;
}

bool AnalyticsPlatform::RemoveOnApplicationEnteredBackground(Engine::SignalToken token)
{
    BackgroundUnsubscribe unsubscribe;
    {
        std::lock_guard guard(TheSources().lock);
        unsubscribe = TheSources().unsubscribe;
    }
    return unsubscribe && token != 0 && unsubscribe(token);
}

Engine::Sdk::JavaValue AnalyticsPlatform::CallAppsFlyer(const std::string& method, const Engine::Sdk::JavaArgs& args)
{
    NativeCall call;
    {
        std::lock_guard guard(TheSources().lock);
        call = TheSources().appsFlyer;
    }
    if (!call) throw Engine::Sdk::JavaException("java.lang.IllegalStateException", "no native library: " + method);
    return call(method, args);
}

void AnalyticsPlatform::Get(const std::string& endpoint, const std::string& path, const HttpParameters& parameters,
                            double timeoutSeconds, HttpDone done)
{
    HttpGet get;
    {
        std::lock_guard guard(TheSources().lock);
        get = TheSources().get;
    }
    // Without a source `done` runs before this method returns, so the caller's state must be ready
    // before the call.
    if (get) get(endpoint, path, parameters, timeoutSeconds, std::move(done));
    else if (done) done(false, 0);
}

} // namespace Modules::Analytics
