/*
 * Turns analytics calls into entries of the shared call record and plays the dependency check from
 * a small scripted state. The recording calls touch only SdkCallRecord; the check and the script
 * methods share one mutex-guarded state. A check either takes the current status and answers
 * through the pool, or is parked until the release. Callbacks are handed to the pool after the
 * mutex is let go, so a callback may call back into this class.
 */
#include "engine/sdk/FirebaseSdk.h"

#include "engine/core/Runtime.h"
#include "engine/threading/ThreadPool.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Engine::Sdk {

namespace {

struct State {
    std::mutex mutex;
    DependencyStatus status = DependencyStatus::Available;
    bool holding = false;
    std::vector<std::function<void(DependencyStatus)>> held;
};

// The state is allocated once and never deleted, so pool threads can still reach it while statics
// are being destroyed. The second static connects the shutdown handler exactly once; the comma
// expression drops what Connect returns and yields true.
State& TheState()
{
    static auto* state = new State();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] {
                                    auto& s = TheState();
                                    std::lock_guard lock(s.mutex);
                                    s.status = DependencyStatus::Available;
                                    s.holding = false;
                                    // Parked callbacks are dropped without being called.
                                    s.held.clear();
                                }),
                                true);
    (void)hooked;
    return *state;
}

void Record(const char* method, std::vector<SdkValue> args = {})
{
    SdkCallRecord::Add({FirebaseSdk::Name, method, std::move(args), {}});
}

void Answer(std::function<void(DependencyStatus)> done, DependencyStatus status)
{
    // An empty function would throw when called on the pool, so it is dropped here, for direct and
    // released checks alike.
    if (!done) return;
    ThreadPool::Shared().Run([done = std::move(done), status] { done(status); });
}

} // namespace

const char* DependencyStatusName(DependencyStatus status)
{
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a number outside the enumeration, such as a cast 9.
    return "UnavailableOther";
}

void FirebaseSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done)
{
    // Recorded before the holding test, so a held check shows up in the record when it is asked,
    // not when it is released.
    Record("CheckAndFixDependenciesAsync");
    auto& s = TheState();
    DependencyStatus status;
    {
        std::lock_guard lock(s.mutex);
        if (s.holding) {
            s.held.push_back(std::move(done));
            return;
        }
        // Copied under the lock, so a later SetDependencyStatus does not change this answer.
        status = s.status;
    }
    Answer(std::move(done), status);
}

std::shared_ptr<FirebaseApp> FirebaseSdk::DefaultInstance()
{
    Record("DefaultInstance");
    // Every call is recorded, but all callers share this one object, which the shutdown handler
    // leaves alone.
    static const auto app = std::make_shared<FirebaseApp>(FirebaseApp{"[DEFAULT]"});
    return app;
}

void FirebaseSdk::SetLogLevel(FirebaseLogLevel level)
{
    static constexpr const char* names[] = {"Verbose", "Debug", "Info", "Warning", "Error", "Assert"};
    // A negative level becomes a huge unsigned index, so the single upper test covers both ends: 3
    // gives "Warning", while -1 and 6 give "Debug".
    const auto index = static_cast<std::size_t>(level);
    Record("SetLogLevel", {std::string(index < 6 ? names[index] : "Debug")});
}

void FirebaseSdk::SetAnalyticsCollectionEnabled(bool enabled) { Record("SetAnalyticsCollectionEnabled", {enabled}); }

void FirebaseSdk::LogEvent(const std::string& name) { Record("LogEvent", {name}); }

void FirebaseSdk::LogEvent(const std::string& name, const SdkParameters& parameters)
{
    Record("LogEvent", {name, parameters});
}

void FirebaseSdk::SetUserProperty(const std::string& name, const std::string& value)
{
    Record("SetUserProperty", {name, value});
}

void FirebaseSdk::SetCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    Record("SetCurrentScreen", {screenName, screenClass});
}

void FirebaseSdk::SetUserId(const std::string& userId) { Record("SetUserId", {userId}); }

void FirebaseSdk::SetDependencyStatus(DependencyStatus status)
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.status = status;
}

void FirebaseSdk::HoldDependencyCheck()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.holding = true;
}

void FirebaseSdk::ReleaseDependencyCheck()
{
    auto& s = TheState();
    std::vector<std::function<void(DependencyStatus)>> held;
    DependencyStatus status;
    {
        std::lock_guard lock(s.mutex);
        s.holding = false;
        // The swap empties the parked list in the same locked step that ends the holding, so a
        // concurrent check is either in this batch or answered directly. Held checks get the
        // status at release: hold, check, set UnavailableMissing, release answers
        // UnavailableMissing.
        held.swap(s.held);
        status = s.status;
    }
    for (auto& done : held) Answer(std::move(done), status);
}

} // namespace Engine::Sdk
