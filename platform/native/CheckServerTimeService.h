// A clock the player cannot move by changing the device's date: the offset between the
// device's clock and the makers' time server, measured at each check, and the last
// corrected time kept in the preferences ("last_real_utc_time"), which the corrected time
// handed out never goes back behind.
//
//   auto time = Services::GetService<IServerTimeChecker>();
//   Engine::DateTime now = time->CheckedDate();
//
// A check is a GET of <time server>/v1/info/time?build=<bundle id without its first two
// segments><application version>; the answer is a JSON string "yyyy-MM-ddTHH:mm:ss.fffZ".
// Checks run at start-up, on each return to the front and whenever the network becomes
// reachable; one at a time (a check asked for while one runs is dropped), each given up
// after CheckTimeoutSeconds. Failures change nothing: a network failure logs "Check time:
// network problem!", an answer that cannot be read "Check time: Data cannot be handled",
// other statuses and a JSON null nothing. Without a time server in the build settings no
// check is made (one info line at start-up says so). Main thread.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"

#include <memory>
#include <string>

namespace ZunKit {

class ReachabilityHandler;

class IServerTimeChecker {
public:
    virtual ~IServerTimeChecker() = default;
    // The corrected time, never earlier than the stored last real time (UTC).
    virtual Engine::DateTime CheckedDate() const = 0;
    // The device's UTC time corrected by the last measured offset.
    virtual Engine::DateTime RealUtcTime() const = 0;
};

// An initialization-queue service (order -10000, bound to IServerTimeChecker); it reports
// completion at once. Keep it in a std::shared_ptr (checks hold it while they run).
class CheckServerTimeService final : public Engine::Object,
                                     public IServerTimeChecker,
                                     public Modules::General::IInitializableService {
public:
    static constexpr const char* ServerPath = "/v1/info/time?build=";
    static constexpr const char* TimeFormat = "yyyy-MM-ddTHH:mm:ss.fffZ";
    static constexpr const char* LastRealUtcTimeKey = "last_real_utc_time";
    static constexpr const char* BuildPattern = "^.+?\\..+?\\.(.*)$";
    // Pause between two looks at a running check.
    static constexpr int CheckPollMilliseconds = 250;
    static constexpr double CheckTimeoutSeconds = 10.0;

    // The time server of the build settings.
    CheckServerTimeService();
    // A host (reached over https) or an origin ("http://127.0.0.1:8080"); empty: no checks.
    explicit CheckServerTimeService(std::string timeServer);
    ~CheckServerTimeService() override;

    Engine::DateTime CheckedDate() const override;
    Engine::DateTime RealUtcTime() const override;

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    // Starts a check and returns at once.
    void TryCheckServerTime();
    // One check, looking every `delay` milliseconds whether its answer came; completes at
    // once when a check is running already or no time server is set.
    Engine::Task<void> CheckServerTime(int delay);
    bool IsChecking() const { return checking_; }

    // The request address, built on first use; empty without a time server.
    const std::string& WebRequestUrl();
    // The text after the first two dot-separated segments of a bundle identifier
    // ("com.maker.game" -> "game", "a.b.c.d" -> "c.d", fewer than three segments -> "").
    static std::string BuildPart(const std::string& bundleIdentifier);

    // Device clock minus server time at the last successful check; zero until then.
    Engine::TimeSpan CheatedTime() const { return cheatedTime_; }
    // The stored last real time; the smallest date when none is stored.
    static Engine::DateTime LastRealUtcTime();
    // Written to the preferences, durable at the next save.
    static void SetLastRealUtcTime(const Engine::DateTime& value);

    // Seconds after which a check gives up (tests shorten it).
    void SetCheckTimeout(double seconds) { checkTimeoutSeconds_ = seconds; }

private:
    void Apply(const std::string& body);

    std::string timeServer_;
    std::string webRequestUrl_;
    Engine::TimeSpan cheatedTime_;
    bool checking_ = false;
    double checkTimeoutSeconds_ = CheckTimeoutSeconds;
    Engine::SignalToken backgroundToken_ = 0;
    Engine::SignalToken reachabilityToken_ = 0;
    std::weak_ptr<ReachabilityHandler> reachability_;
};

} // namespace ZunKit
