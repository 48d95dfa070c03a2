/*
 * Turns the start of the application and its switches to and from the background into session
 * events, and a return on a later day into a retention event. Initialize checks retention, opens
 * the first session and subscribes to the switch; from then on OnApplicationEnteredBackground
 * closes and opens sessions. The session start and the subscription sit in one static record
 * without a lock, which is why both entry points post themselves to the main thread when called
 * elsewhere. The first launch and the marks of sent events are kept in the preferences.
 */
#include "modules/analytics/CommonGameAnalyticsTracker.h"

#include "engine/core/NumberText.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/threading/MainThread.h"
#include "framework/common/CustomDebug.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/analytics/AnalyticsManager.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "modules/analytics/CommonEvents.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Modules::Analytics {

using Corvel::CustomDebug;
using Corvel::CustomPlayerPrefs;

namespace {

struct TrackerState {
    // Initialize does not set it, so the first session is measured from the start of the process:
    // going to the background at 42.9 reports 42 seconds.
    float sessionStartTimeInSeconds = 0.0f;
    Engine::SignalToken backgroundToken = 0;
    bool subscribed = false;
};

TrackerState& State()
{
    static TrackerState state;
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { CommonGameAnalyticsTracker::Reset(); }), true);
    (void)hooked;
    return state;
}

// Before the main thread is known this gives false, and the caller goes on in place instead of
// posting.
bool OffMainThread() { return Engine::MainThread::IsInitialized() && !Engine::MainThread::IsMainThread(); }

} // namespace

const std::vector<int64_t>& CommonGameAnalyticsTracker::RetentionsDays()
{
    static const std::vector<int64_t> days{1, 2};
    return days;
}

void CommonGameAnalyticsTracker::Initialize()
{
    if (OffMainThread()) {
        Engine::MainThread::Post([] { Initialize(); });
        return;
    }
    TrackerState& state = State();
    CheckRetention();
    CommonEvents::SendSessionStart();
    if (state.subscribed) return;
    try {
        state.backgroundToken = AnalyticsPlatform::AddOnApplicationEnteredBackground(
            [](bool isEnteredBackground) { OnApplicationEnteredBackground(isEnteredBackground); });
    } catch (const std::exception& e) {
        // No phone under the game (a tool, a test): the sessions it reports end with the process.
        CustomDebug::Log(std::string("[CommonGameAnalyticsTracker] The switch to the background cannot be followed: ") +
                                e.what());
        return;
    }
    // A zero token counts as no subscription, so a later Initialize tries again.
    state.subscribed = state.backgroundToken != 0;
}

Engine::DateTime CommonGameAnalyticsTracker::FirstLaunchDate()
{
    return CustomPlayerPrefs::GetDateTime(FirstLaunchKey, Engine::DateTime::MinValue());
}

void CommonGameAnalyticsTracker::SetFirstLaunchDate(const Engine::DateTime& value)
{
    CustomPlayerPrefs::SetDateTime(FirstLaunchKey, value, true);
}

int64_t CommonGameAnalyticsTracker::CurrentRetentionDay()
{
    const Engine::DateTime firstLaunch = FirstLaunchDate();
    if (firstLaunch == Engine::DateTime::MinValue()) return -1;
    const Engine::DateTime now = Engine::DateTime::Now();
    if ((now - firstLaunch).TotalHours() < FirstDayRetentionHoursOffset) return -1;
    // Days are counted from the midnight before the launch. Launched at 22:00, a start at 01:00 is
    // only 3 hours later and gives -1; a start at 03:00 is 5 hours later and 27 hours past that
    // midnight, so 1.125 is cut to day 1.
    const auto day = static_cast<int64_t>(std::trunc((now - firstLaunch.Date()).TotalDays()));
    const auto& days = RetentionsDays();
    return std::find(days.begin(), days.end(), day) != days.end() ? day : -1;
}

std::string CommonGameAnalyticsTracker::RetentionEventName(int64_t day)
{
    std::string name = RetentionEventFormat;
    // 3 is the length of "{0}". The result serves both as event name and as preference key, so a
    // changed format would also lose the marks already stored.
    name.replace(name.find("{0}"), 3, Engine::Invariant::ToString(day));
    return name;
}

void CommonGameAnalyticsTracker::CheckRetention()
{
    const int64_t day = CurrentRetentionDay();
    if (day != -1) {
        const std::string name = RetentionEventName(day);
        if (!CustomPlayerPrefs::GetBool(name)) {
            auto manager = AnalyticsManager::Instance();
            // Marked as sent only when it could be sent.
            if (!manager) {
                CustomDebug::LogWarning("[CommonGameAnalyticsTracker] No analytics manager: " + name + " is not sent");
                return;
            }
            manager->SendEvent(name, std::nullopt);
            CustomPlayerPrefs::SetBool(name, true, false);
            return;
        }
    }
    // Reached on the first run, on days without an event and when the event was already sent; only
    // a missing date is written, so the first launch stays fixed.
    if (FirstLaunchDate() == Engine::DateTime::MinValue()) SetFirstLaunchDate(Engine::DateTime::Now());
}

float CommonGameAnalyticsTracker::SessionStartTimeInSeconds() { return State().sessionStartTimeInSeconds; }

void CommonGameAnalyticsTracker::OnApplicationEnteredBackground(bool isEnteredBackground)
{
    if (OffMainThread()) {
        Engine::MainThread::Post([isEnteredBackground] { OnApplicationEnteredBackground(isEnteredBackground); });
        return;
    }
    TrackerState& state = State();
    const float now = Engine::Time::RealtimeSinceStartup();
    if (isEnteredBackground) {
        // Sent while the old identifier is still current, so the finish matches its start. The
        // fraction is cut: from 100.0 to 130.5 gives 30.
        CommonEvents::SendSessionFinish(static_cast<int>(std::trunc(now - state.sessionStartTimeInSeconds)));
        return;
    }
    state.sessionStartTimeInSeconds = now;
    CommonEvents::SendSessionStart();
}

void CommonGameAnalyticsTracker::Reset()
{
    TrackerState& state = State();
    // Must come before the record is cleared, as the token is lost with it.
    if (state.subscribed) AnalyticsPlatform::RemoveOnApplicationEnteredBackground(state.backgroundToken);
    state = TrackerState{};
}

} // namespace Modules::Analytics
