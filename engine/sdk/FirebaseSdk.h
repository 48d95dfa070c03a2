// The analytics SDK's stand-in on this machine: the calls the analytics back-end makes of
// its app and analytics packages, recorded in SdkCallRecord under "Firebase", with the
// dependency check answering on a pool thread.
//
//   FirebaseSdk::CheckAndFixDependenciesAsync([](DependencyStatus status) { ... });  // a pool thread
//   FirebaseSdk::LogEvent("level_start", {{"level_number", "1"}});
//
// The check answers Available unless a test scripted another status (SetDependencyStatus)
// or holds it back (HoldDependencyCheck, then ReleaseDependencyCheck). The runtime's
// shutdown restores Available and drops a held check. Safe from any thread.
#pragma once

#include "engine/sdk/SdkCallRecord.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Sdk {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus status);

enum class FirebaseLogLevel { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Assert = 5 };

// The SDK's app object ("[DEFAULT]").
struct FirebaseApp {
    std::string name;
};

class FirebaseSdk {
public:
    static constexpr const char* Name = "Firebase";

    // ---- app package
    // Answers once, on a pool thread.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    static std::shared_ptr<FirebaseApp> DefaultInstance();
    static void SetLogLevel(FirebaseLogLevel level);

    // ---- analytics package
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const SdkParameters& parameters);
    static void SetUserProperty(const std::string& name, const std::string& value);
    static void SetCurrentScreen(const std::string& screenName, const std::string& screenClass);
    static void SetUserId(const std::string& userId);

    // ---- script
    static void SetDependencyStatus(DependencyStatus status);
    // Checks asked from now on wait until released.
    static void HoldDependencyCheck();
    // Answers the held checks (on a pool thread each) and stops holding.
    static void ReleaseDependencyCheck();
};

} // namespace Engine::Sdk
