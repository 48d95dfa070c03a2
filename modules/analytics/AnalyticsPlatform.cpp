#include "modules/analytics/AnalyticsPlatform.h"

#include <mutex>

namespace Modules::Analytics {

namespace {

struct Sources {
    std::mutex lock;
    AnalyticsPlatform::DeviceIdSource deviceId;
    AnalyticsPlatform::BackgroundSubscribe subscribe;
    AnalyticsPlatform::BackgroundUnsubscribe unsubscribe;
};

Sources& TheSources()
{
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

void AnalyticsPlatform::RequestDeviceId(DeviceIdCallback callback)
{
    DeviceIdSource source;
    {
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

} // namespace Modules::Analytics
