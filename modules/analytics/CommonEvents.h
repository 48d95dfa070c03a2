// The shared analytics vocabulary of the modules and the game: one operation per event
// kind, each building the event's name and its text parameters (in the order listed) and
// sending it to every back-end through the analytics facade (AnalyticsManager::Instance).
// The names are a contract with the back-ends and with the sampling data, which blocks
// events by name, so they are produced exactly.
//
// Value forms: whole numbers as decimal text; flags "True"/"False"; enumerations by name
// (a number outside the list as its decimal text); texts as given (C++ has no missing
// text: an absent one is the empty text, and its parameter is still there).
//
// Every event carries the current session's identifier as "session_id" ("" until the
// first session starts). While no facade is registered a send builds its parameters and
// then does nothing. Any thread: the facade takes a send from another thread over to the
// main thread.
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Modules::Analytics {

class CommonEvents {
public:
    using EventParameters = Modules::General::EventParameters;

    // Sent by name.
    enum class LevelResult { Complete = 0, Fail = 1, Exit = 2, Reload = 3, Skip = 4 };
    enum class UnlockType { Free = 0, InApp = 1, Ads = 2, Progress = 3, Roulette = 4, DailyGift = 5, Other = 6 };

    static constexpr const char* LevelStartEvent = "level_start";
    static constexpr const char* LevelFinishEvent = "level_finish";
    static constexpr const char* SubLevelStartEvent = "sublevel_start";
    static constexpr const char* SubLevelFinishEvent = "sublevel_finish";
    static constexpr const char* SessionStartEvent = "session_start";
    static constexpr const char* SessionFinishEvent = "session_finish";
    static constexpr const char* UnlockContentEvent = "unlock_content";

    // The value's name; a number outside the list as its decimal text.
    static std::string LevelResultName(LevelResult result);
    static std::string UnlockTypeName(UnlockType type);

    // The current session's identifier, "" until the first session starts.
    static std::string SessionId();

    // A session identifier for a local time (ticks since 0001-01-01): the ticks times
    // 0.0001 (milliseconds), taken to 15 significant digits and written with exactly 17
    // digits after the point, zeros past the 15th digit: 2024-01-01 00:00 gives
    // "63839664000000.00000000000000000".
    static std::string FormatSessionId(int64_t localTicks);
    // An impression revenue: the single-precision value taken to 7 significant digits and
    // written with exactly 17 digits after the point: 0.1 gives "0.10000000000000000".
    static std::string FormatRevenue(float revenue);

    // Ads. {0} in the names is serviceName, {1} adModule.
    // "{0}_{1}_request": "unit_id", "session_id".
    static void SendAdRequest(const std::string& serviceName, const std::string& adModule,
                              const std::string& adIdentifier);
    // "{0}_{1}_answer": "delay", "unit_id", "status", "error_description", "session_id".
    static void SendAdRespond(const std::string& serviceName, const std::string& adModule, int delay,
                              const std::string& responseResultType, const std::string& errorDescription,
                              const std::string& adIdentifier);
    // "af_{0}_ilrd_revenue": "unit_id", "af_revenue", "impression_json_data", "session_id".
    static void SendImpressionData(const std::string& serviceName, const std::string& impressionJsonData,
                                   const std::string& adIdentifier, float revenue);
    // "{0}_{1}_show": "delay", "placement", "unit_id", "status", "error_description", "session_id".
    static void SendAdShow(const std::string& serviceName, const std::string& adModule,
                           const std::string& responseResultType, int delay, const std::string& errorDescription,
                           const std::string& adIdentifier, const std::string& placement);
    // "{0}_{1}_click": "placement", "unit_id", "session_id".
    static void SendAdClick(const std::string& serviceName, const std::string& adModule, const std::string& adIdentifier,
                            const std::string& placement);
    // "{0}_{1}_expire": "unit_id", "delay", "session_id".
    static void SendAdExpire(const std::string& serviceName, const std::string& adModule, int delay,
                             const std::string& adIdentifier);
    // "{0}_{1}_availability_check": "ad_availability_status", "session_id", "placement",
    // "error_description", "eventId" (the millisecond, 0 to 999, of the local time: it
    // repeats and identifies nothing).
    static void SendAdAvailabilityCheck(const std::string& serviceName, const std::string& adModule,
                                        bool adAvailabilityStatus, const std::string& adPlacement,
                                        const std::string& errorDescription);

    // Sessions.
    // A new session identifier from the local clock, then "session_start": "session_id".
    static void SendSessionStart();
    // "session_finish": "time", "session_id".
    static void SendSessionFinish(int sessionLengthInSeconds);

    // Levels. An optional parameter that repeats a fixed name is an ArgumentException and
    // nothing is sent.
    // "level_start": "level_number", "session_id", "level_id" (only when not empty), then
    // the optional parameters in their order.
    static void SendLevelStart(int levelNumber, const std::string& levelId = {},
                               const std::optional<EventParameters>& optionalParameters = std::nullopt);
    // "level_finish": "level_number", "time", "status", "session_id", "level_id" (only
    // when not empty), then the optional parameters.
    static void SendLevelFinish(int levelNumber, int levelTimeInSeconds, LevelResult levelResult,
                                const std::string& levelId = {},
                                const std::optional<EventParameters>& optionalParameters = std::nullopt);
    // "sublevel_start": "sublevel_number", "level_number", "session_id", "level_id".
    static void SendSubLevelStart(int levelNumber, int subLevelNumber, const std::string& levelId = {});
    // "sublevel_finish": "sublevel_number", "time", "status", "level_number" (after the
    // status, unlike the level finish), "session_id", "level_id".
    static void SendSubLevelFinish(int levelNumber, int subLevelNumber, int matchTimeInSeconds, LevelResult matchResult,
                                   const std::string& levelId = {});

    // "unlock_content": "level_number", "unlock_type", "category", "name", "session_id".
    [[deprecated("nothing reports content unlocks any more")]] static void SendUnlockContent(
        int levelNumber, UnlockType unlockType, const std::string& contentCategory, const std::string& contentName);

    // Back to "" (the runtime's shutdown does it: a restarted runtime is a new process).
    static void ResetSession();

private:
    static void Send(const std::string& eventName, const EventParameters& parameters);
};

} // namespace Modules::Analytics
