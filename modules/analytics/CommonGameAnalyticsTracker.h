// Reports the application's sessions and two retention milestones, with no help from the
// game. The analytics dispatcher starts it once its own start has ended: it records the
// first launch, sends "retention_1" or "retention_2" when the user comes back on the first
// or second calendar day after that launch (at least 4 hours later, each once per
// installation), sends "session_start" at once, then "session_finish" (with the session's
// whole seconds) and a new "session_start" each time the application goes to the
// background and comes back.
//
// The retention check runs once per start: a day reached while the application sits in
// the background is seen at the next start only.
//
// Preferences: "first_launch" (a date, written and flushed once), "retention_1" and
// "retention_2" (true once sent; not flushed at once, so a run killed before the next
// flush may send it again).
//
// Main thread only; the background switch reports on the main thread.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::Analytics {

class CommonGameAnalyticsTracker {
public:
    static constexpr int FirstDayRetentionHoursOffset = 4;
    static constexpr const char* RetentionEventFormat = "retention_{0}";
    static constexpr const char* FirstLaunchKey = "first_launch";

    // The days that have a retention event: 1, 2.
    static const std::vector<int64_t>& RetentionsDays();

    // The retention check, "session_start", then the background switch. A second call
    // sends again but does not subscribe twice.
    static void Initialize();

    // "first_launch", or the minimum date when none is stored.
    static Engine::DateTime FirstLaunchDate();
    // Stores it and flushes the preferences.
    static void SetFirstLaunchDate(const Engine::DateTime& value);

    // The calendar day after the first launch that today is (local time) when it has a
    // retention event and at least 4 hours have passed since the launch; else -1.
    static int64_t CurrentRetentionDay();
    // "retention_{0}" with the day.
    static std::string RetentionEventName(int64_t day);

    // Seconds since the process started at which the current session began.
    static float SessionStartTimeInSeconds();

    // true: the application went to the background; false: it came back.
    static void OnApplicationEnteredBackground(bool isEnteredBackground);

    // Forgets the subscription and the session start (the runtime's shutdown does it).
    static void Reset();

private:
    static void CheckRetention();
};

} // namespace Modules::Analytics
