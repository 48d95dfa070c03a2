/*
 * Turns network reports into one stored status and an event raised on change. ReachabilityHandler
 * is the shared front: it makes the Android source, whose callback hops to the main thread and
 * calls the setter, which leads back to SetNetworkStatus. The setter and the shared handler live
 * in one mutex-guarded block that is emptied when the runtime shuts down. The editor source
 * reaches the same setter by polling the engine instead of waiting for a callback.
 */
#include "platform/native/Reachability.h"

#include "engine/core/Runtime.h"
#include "platform/native/ZuAndroidJavaCallback.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "platform/native/internal/MainThreadHandOff.h"

#include <mutex>

namespace ZunKit {

namespace {

using Facade = ZuAndroidJavaSingletone<ReachabilityAndroid>;

struct Statics {
    std::mutex mutex;
    Reachability::Setter setter;
    std::shared_ptr<ReachabilityHandler> instance;
};

Statics& TheStatics()
{
    // Never deleted, so a late call from another thread still finds a live mutex.
    static auto* s = new Statics();
    // A static initializer runs once, so the shutdown hook is connected a single time however
    // often this is called.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        // Declared before the lock and so destroyed after it: the handler's destructor runs with
        // the mutex free.
        std::shared_ptr<ReachabilityHandler> dropped;
        std::lock_guard lock(TheStatics().mutex);
        TheStatics().setter = nullptr;
        dropped = std::move(TheStatics().instance);
    }), true);
    (void)hooked;
    return *s;
}

} // namespace

// ---------------------------------------------------------------- sources

Reachability::Reachability(Setter networkStatusSetter)
{
    std::lock_guard lock(TheStatics().mutex);
    TheStatics().setter = std::move(networkStatusSetter);
}

Reachability::Setter Reachability::NetworkStatusSetter()
{
    std::lock_guard lock(TheStatics().mutex);
    // Returns a copy, so the caller runs the setter without holding the mutex.
    return TheStatics().setter;
}

ReachabilityAndroid::ReachabilityAndroid(Setter networkStatusSetter) : Reachability(std::move(networkStatusSetter))
{
    Facade::RegisterClassName(ClassName);
    // The base constructor has already stored the setter, so a report that comes in during this
    // call finds it.
    Facade::CallStatic(MethodInit, {ZuAndroidJavaCallback::ProxyCallback<std::int32_t>(&NetworkReachabilityChanged, -1)});
}

NetworkStatus ReachabilityAndroid::GetNetworkStatus()
{
    return static_cast<NetworkStatus>(Facade::CallStatic<std::int32_t>(MethodGetNetworkStatus));
}

void ReachabilityAndroid::NetworkReachabilityChanged(std::int32_t networkStatus)
{
    Internal::CallOnNextFrame(
        [networkStatus] {
            // The setter is looked up when the queued call runs, not when the report arrives.
            // After shutdown has cleared it, a report still in the queue is dropped.
            if (auto setter = NetworkStatusSetter()) setter(static_cast<NetworkStatus>(networkStatus));
        },
        true);
}

const std::map<Engine::NetworkReachability, NetworkStatus>& ReachabilityEditor::NetworkStatusByType()
{
    static const std::map<Engine::NetworkReachability, NetworkStatus> map = {
        {Engine::NetworkReachability::NotReachable, NetworkStatus::NotReachable},
        {Engine::NetworkReachability::ReachableViaCarrierDataNetwork, NetworkStatus::ReachableViaWwan},
        {Engine::NetworkReachability::ReachableViaLocalAreaNetwork, NetworkStatus::ReachableViaWiFi},
    };
    return map;
}

ReachabilityEditor::ReachabilityEditor(Setter networkStatusSetter)
    : Reachability(std::move(networkStatusSetter)), handler_(std::make_unique<ReachabilityEditorHandler>())
{
    // Called in the body, once handler_ is set and the base has stored the setter, because polling
    // may call back into this object.
    handler_->Initialize(this);
}

ReachabilityEditor::~ReachabilityEditor() { handler_->StopChecking(); }

NetworkStatus ReachabilityEditor::GetNetworkStatus()
{
    // A reading missing from the map makes at() throw std::out_of_range.
    return NetworkStatusByType().at(Engine::Application::InternetReachability());
}

void ReachabilityEditor::InternetReachabilityChanged(Engine::NetworkReachability reading)
{
    if (auto setter = NetworkStatusSetter()) setter(NetworkStatusByType().at(reading));
}

ReachabilityEditorHandler::~ReachabilityEditorHandler() { StopChecking(); }

void ReachabilityEditorHandler::Initialize(ReachabilityEditor* editor)
{
    reachability_ = editor;
    // Taken before polling starts, so the first pass of the loop finds no difference unless the
    // reading changes in between.
    applicationNetworkReachability_ = Engine::Application::InternetReachability();
    cancellationTokenSource_ = Engine::CancellationTokenSource();
    CheckNetworkReachability(cancellationTokenSource_.Token(), NetworkReachabilityCheckFrequency);
}

Engine::Task<void> ReachabilityEditorHandler::CheckNetworkReachability(Engine::CancellationToken token, double frequency)
{
    // After the last wait nothing of `this` is touched: a stop cancels the wait, which
    // ends the loop by its exception.
    while (!token.IsCancellationRequested()) {
        SetApplicationNetworkReachability(Engine::Application::InternetReachability());
        co_await Engine::Delay(frequency, token, true);
    }
}

void ReachabilityEditorHandler::StopChecking() { cancellationTokenSource_.Cancel(); }

void ReachabilityEditorHandler::SetApplicationNetworkReachability(Engine::NetworkReachability reading)
{
    if (reading == applicationNetworkReachability_) return;
    // Stored before it is passed on, so a setter that asks for the current reading gets the new
    // one.
    applicationNetworkReachability_ = reading;
    if (reachability_) reachability_->InternetReachabilityChanged(reading);
}

// ---------------------------------------------------------------- handler

std::shared_ptr<ReachabilityHandler> ReachabilityHandler::Instance()
{
    // Held while the handler is made, so that two first users make one handler.
    static std::mutex making;
    std::lock_guard makingLock(making);
    {
        // This lock covers only the check. The Reachability constructor below takes the same
        // non-recursive mutex, so holding it while the handler is made would deadlock.
        std::lock_guard lock(TheStatics().mutex);
        if (TheStatics().instance) return TheStatics().instance;
    }
    auto handler = std::make_shared<ReachabilityHandler>();
    // The setter outlives this function in the shared statics; a weak reference keeps it from
    // holding the handler alive. If a native call below throws, the handler is destroyed and the
    // setter left behind does nothing.
    std::weak_ptr<ReachabilityHandler> weak = handler;
    handler->reachability_ = std::make_unique<ReachabilityAndroid>([weak](::ZunKit::NetworkStatus status) {
        if (auto h = weak.lock()) h->SetNetworkStatus(status);
    });
    // Written directly rather than through SetNetworkStatus, so the first status raises no event.
    handler->networkStatus_ = handler->reachability_->GetNetworkStatus();
    std::lock_guard lock(TheStatics().mutex);
    // Published last, so other callers never get a handler without its source and first status.
    TheStatics().instance = handler;
    return handler;
}

void ReachabilityHandler::SetNetworkStatus(::ZunKit::NetworkStatus status)
{
    // exchange stores the new status and returns the old one in a single step. Going from 2 to 2
    // ends here; going from 2 to 0 raises the event.
    if (networkStatus_.exchange(status) == status) return;
    networkReachabilityStatusChanged_.Raise(status);
}

Engine::SignalToken ReachabilityHandler::AddNetworkReachabilityStatusChanged(std::function<void(::ZunKit::NetworkStatus)> handler)
{
    return networkReachabilityStatusChanged_.Add(std::move(handler));
}

bool ReachabilityHandler::RemoveNetworkReachabilityStatusChanged(Engine::SignalToken token)
{
    return networkReachabilityStatusChanged_.Remove(token);
}

} // namespace ZunKit
