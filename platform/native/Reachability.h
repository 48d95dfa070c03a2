// Network reachability as the makers' native library reports it.
//
//   auto handler = ReachabilityHandler::Instance();    // registers with the library once
//   if (handler->NetworkStatus() != NetworkStatus::NotReachable) ...
//   auto token = handler->AddNetworkReachabilityStatusChanged([](NetworkStatus s) { ... });
//
// The library reports the first status on request and every change through a callback on
// its own thread; the report is handed to the main thread (scheduler, delay 0), where the
// status is stored and, when it changed, the event raised to the handlers of that moment
// in the order they subscribed. A number outside 0..2 is stored as it is and counts as
// reachable. Handlers may be added and removed from any thread.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Signal.h"
#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "platform/native/internal/SharedEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace ZunKit {

enum class NetworkStatus : std::int32_t { NotReachable = 0, ReachableViaWwan = 1, ReachableViaWiFi = 2 };

// The source of the status.
class Reachability {
public:
    using Setter = std::function<void(NetworkStatus)>;
    virtual ~Reachability() = default;
    virtual NetworkStatus GetNetworkStatus() = 0;

    // The action that receives every reported status: the last source made set it.
    static Setter NetworkStatusSetter();

protected:
    explicit Reachability(Setter networkStatusSetter);
};

// The source on the device: com.zunkit.ZuNetworkReachability.ZuNetworkReachability.
class ReachabilityAndroid final : public Reachability {
public:
    static constexpr std::string_view TypeName = "ReachabilityAndroid";
    static constexpr const char* ClassName = "ZuNetworkReachability";
    static constexpr const char* MethodInit = "ZuNetworkReachabilityInit";
    static constexpr const char* MethodGetNetworkStatus = "ZuNetworkReachabilityNetworkStatus";

    // Registers the class name and the library's change callback.
    explicit ReachabilityAndroid(Setter networkStatusSetter);
    NetworkStatus GetNetworkStatus() override;

    // The callback target, on the native caller's thread.
    static void NetworkReachabilityChanged(std::int32_t networkStatus);
};

class ReachabilityEditorHandler;

// A source for runs without the native library: the engine's own reading, polled once a
// second. Nothing in the game makes it.
class ReachabilityEditor final : public Reachability {
public:
    static const std::map<Engine::NetworkReachability, NetworkStatus>& NetworkStatusByType();

    // Starts polling. Main thread.
    explicit ReachabilityEditor(Setter networkStatusSetter);
    ~ReachabilityEditor() override;
    NetworkStatus GetNetworkStatus() override;
    void InternetReachabilityChanged(Engine::NetworkReachability reading);
    ReachabilityEditorHandler& Handler() { return *handler_; }

private:
    std::unique_ptr<ReachabilityEditorHandler> handler_;
};

class ReachabilityEditorHandler {
public:
    static constexpr double NetworkReachabilityCheckFrequency = 1.0;

    ~ReachabilityEditorHandler();
    // Takes the current reading without an event and starts polling.
    void Initialize(ReachabilityEditor* editor);
    // Reads the engine's reading every `frequency` seconds until the token is canceled.
    Engine::Task<void> CheckNetworkReachability(Engine::CancellationToken token, double frequency);
    void StopChecking();

    Engine::NetworkReachability ApplicationNetworkReachability() const { return applicationNetworkReachability_; }
    // A different reading is stored and passed on to the editor source.
    void SetApplicationNetworkReachability(Engine::NetworkReachability reading);

private:
    Engine::NetworkReachability applicationNetworkReachability_ = Engine::NetworkReachability::NotReachable;
    Engine::CancellationTokenSource cancellationTokenSource_;
    ReachabilityEditor* reachability_ = nullptr;
};

class ReachabilityHandler : public std::enable_shared_from_this<ReachabilityHandler> {
public:
    // Made on first access (the native registration with it); an error of the native
    // calls propagates and the next access tries again.
    static std::shared_ptr<ReachabilityHandler> Instance();

    ::ZunKit::NetworkStatus NetworkStatus() const { return networkStatus_.load(); }
    // Stores the status and raises the event when it changed. Main thread.
    void SetNetworkStatus(::ZunKit::NetworkStatus status);

    Engine::SignalToken AddNetworkReachabilityStatusChanged(std::function<void(::ZunKit::NetworkStatus)> handler);
    bool RemoveNetworkReachabilityStatusChanged(Engine::SignalToken token);

    ReachabilityHandler() = default;

private:
    std::atomic<::ZunKit::NetworkStatus> networkStatus_{::ZunKit::NetworkStatus::NotReachable};
    Internal::SharedEvent<::ZunKit::NetworkStatus> networkReachabilityStatusChanged_;
    std::unique_ptr<Reachability> reachability_;
};

} // namespace ZunKit
