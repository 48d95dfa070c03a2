/*
 * Turns calls from the modules and the game into named events with text parameters and hands them
 * to the analytics manager. Each public send builds its list in a fixed order, adds the identifier
 * of the current session and ends in Send. That identifier lives in one process-wide record behind
 * a mutex. SendSessionStart is what fills it, so it has to run before the other sends if they are
 * to carry a real identifier. SendSessionFinish leaves it in place, so events sent between a
 * finish and the next start still belong to the finished session.
 */
#include "modules/analytics/CommonEvents.h"

#include "engine/core/DateTime.h"
#include "engine/core/NumberText.h"
#include "engine/core/Runtime.h"
#include "modules/analytics/AnalyticsManager.h"

#include <mutex>

namespace Modules::Analytics {

namespace {

std::string Number(int value) { return Engine::Invariant::ToString(static_cast<int32_t>(value)); }

// Leaves "level_id" out altogether for an empty identifier, whereas an empty ad text is still sent
// as an empty parameter. Callers run it after the fixed parameters and before the optional ones,
// which gives the order the header lists.
void AddLevelId(CommonEvents::EventParameters& parameters, const std::string& levelId)
{
    if (!levelId.empty()) parameters.Add("level_id", levelId);
}

// Appends the caller's own parameters last, so a clash with a fixed name shows up here, before
// Send is reached, and the whole event is dropped by the exception. "level_id" clashes only when
// AddLevelId has added it: with an empty level identifier the caller may pass one here.
void AddOptional(CommonEvents::EventParameters& parameters,
                 const std::optional<CommonEvents::EventParameters>& optionalParameters)
{
    if (!optionalParameters) return;
    for (const auto& [name, value] : *optionalParameters) parameters.Add(name, value);
}

// The parts are joined as they are, so "svc", "banner" and "request" give "svc_banner_request". An
// empty part keeps its underscore: an empty service name gives "_banner_request".
std::string AdEventName(const std::string& serviceName, const std::string& adModule, const char* action)
{
    return serviceName + "_" + adModule + "_" + action;
}

// The session identifier is read by sends on any thread.
struct Session {
    // Guards id. It is held only to copy or change the text and is released before an event goes
    // out.
    std::mutex lock;
    std::string id;
};

Session& TheSession()
{
    // Allocated once and not deleted, so the mutex and the text still exist for a send that
    // arrives while static objects are being destroyed.
    static auto* session = new Session();
    // The comma expression lets a static's one-time initialization make the connection, so the
    // handler is added once even if several threads get here first together. The handler calls
    // TheSession again, so it must not run before this initialization has ended.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { CommonEvents::ResetSession(); }), true);
    (void)hooked;
    return *session;
}

} // namespace

std::string CommonEvents::LevelResultName(LevelResult result)
{
    switch (result) {
    case LevelResult::Complete: return "Complete";
    case LevelResult::Fail: return "Fail";
    case LevelResult::Exit: return "Exit";
    case LevelResult::Reload: return "Reload";
    case LevelResult::Skip: return "Skip";
    }
    // Reached only by a value cast from a number outside the list, such as 9, which gives "9". The
    // switch has no default, so a compiler can warn when a new enumerator has no name here.
    return Number(static_cast<int>(result));
}

std::string CommonEvents::UnlockTypeName(UnlockType type)
{
    switch (type) {
    case UnlockType::Free: return "Free";
    case UnlockType::InApp: return "InApp";
    case UnlockType::Ads: return "Ads";
    case UnlockType::Progress: return "Progress";
    case UnlockType::Roulette: return "Roulette";
    case UnlockType::DailyGift: return "DailyGift";
    case UnlockType::Other: return "Other";
    }
    return Number(static_cast<int>(type));
}

std::string CommonEvents::SessionId()
{
    Session& s = TheSession();
    std::lock_guard guard(s.lock);
    // The copy is made while the guard is still held, so the caller's text stays whole if another
    // thread starts a new session.
    return s.id;
}

void CommonEvents::ResetSession()
{
    Session& s = TheSession();
    std::lock_guard guard(s.lock);
    s.id.clear();
}

std::string CommonEvents::FormatSessionId(int64_t localTicks)
{
    // A tick is 100 nanoseconds, so 10,000 make a millisecond. Present dates give 14 digits of
    // milliseconds, and 15 significant digits therefore keep just one decimal: 638396640000012345
    // ticks are 63839664000001.2345 ms and come out as 63839664000001.2 followed by sixteen zeros.
    // Two sessions started within the same tenth of a millisecond can thus get the same
    // identifier.
    return Engine::Invariant::ToFixedRounded(static_cast<double>(localTicks) * 0.0001, 15, 17);
}

std::string CommonEvents::FormatRevenue(float revenue)
{
    // Widening to double keeps the binary error of the float: 0.1f becomes about 0.10000000149.
    // Rounding to 7 significant digits removes that tail before the zeros are added, so 0.25 gives
    // 0.25 followed by fifteen zeros.
    return Engine::Invariant::ToFixedRounded(static_cast<double>(revenue), 7, 17);
}

// ---------------------------------------------------------------- ads

void CommonEvents::SendAdRequest(const std::string& serviceName, const std::string& adModule,
                                 const std::string& adIdentifier)
{
    Send(AdEventName(serviceName, adModule, "request"), EventParameters{{"unit_id", adIdentifier}, {"session_id", SessionId()}});
}

void CommonEvents::SendAdRespond(const std::string& serviceName, const std::string& adModule, int delay,
                                 const std::string& responseResultType, const std::string& errorDescription,
                                 const std::string& adIdentifier)
{
    // The event name ends in "answer", not in the method's own word. The delay is written as
    // given, with no range check, so -1 is sent as "-1".
    Send(AdEventName(serviceName, adModule, "answer"), EventParameters{{"delay", Number(delay)},
                                                                       {"unit_id", adIdentifier},
                                                                       {"status", responseResultType},
                                                                       {"error_description", errorDescription},
                                                                       {"session_id", SessionId()}});
}

void CommonEvents::SendImpressionData(const std::string& serviceName, const std::string& impressionJsonData,
                                      const std::string& adIdentifier, float revenue)
{
    // Built without AdEventName because no ad module takes part: "svc" gives "af_svc_ilrd_revenue"
    // for every kind of ad of that service. The JSON travels as plain text and is not parsed here.
    Send("af_" + serviceName + "_ilrd_revenue", EventParameters{{"unit_id", adIdentifier},
                                                                {"af_revenue", FormatRevenue(revenue)},
                                                                {"impression_json_data", impressionJsonData},
                                                                {"session_id", SessionId()}});
}

void CommonEvents::SendAdShow(const std::string& serviceName, const std::string& adModule,
                              const std::string& responseResultType, int delay, const std::string& errorDescription,
                              const std::string& adIdentifier, const std::string& placement)
{
    Send(AdEventName(serviceName, adModule, "show"), EventParameters{{"delay", Number(delay)},
                                                                     {"placement", placement},
                                                                     {"unit_id", adIdentifier},
                                                                     {"status", responseResultType},
                                                                     {"error_description", errorDescription},
                                                                     {"session_id", SessionId()}});
}

void CommonEvents::SendAdClick(const std::string& serviceName, const std::string& adModule,
                               const std::string& adIdentifier, const std::string& placement)
{
    Send(AdEventName(serviceName, adModule, "click"),
         EventParameters{{"placement", placement}, {"unit_id", adIdentifier}, {"session_id", SessionId()}});
}

void CommonEvents::SendAdExpire(const std::string& serviceName, const std::string& adModule, int delay,
                                const std::string& adIdentifier)
{
    Send(AdEventName(serviceName, adModule, "expire"),
         EventParameters{{"unit_id", adIdentifier}, {"delay", Number(delay)}, {"session_id", SessionId()}});
}

void CommonEvents::SendAdAvailabilityCheck(const std::string& serviceName, const std::string& adModule,
                                           bool adAvailabilityStatus, const std::string& adPlacement,
                                           const std::string& errorDescription)
{
    Send(AdEventName(serviceName, adModule, "availability_check"),
         EventParameters{{"ad_availability_status", adAvailabilityStatus ? "True" : "False"},
                         {"session_id", SessionId()},
                         {"placement", adPlacement},
                         {"error_description", errorDescription},
                         {"eventId", Number(Engine::DateTime::Now().Millisecond())}});
}

// ---------------------------------------------------------------- sessions

void CommonEvents::SendSessionStart()
{
    std::string id = FormatSessionId(Engine::DateTime::Now().Ticks());
    {
        // The inner scope releases the lock before Send. The mutex is not recursive, so code
        // reached from the send that asked for SessionId on this thread would otherwise block.
        // Storing the identifier first also means that events sent from then on carry the new
        // session, even when no manager is there to take the start event.
        Session& s = TheSession();
        std::lock_guard guard(s.lock);
        s.id = id;
    }
    Send(SessionStartEvent, EventParameters{{"session_id", std::move(id)}});
}

void CommonEvents::SendSessionFinish(int sessionLengthInSeconds)
{
    Send(SessionFinishEvent, EventParameters{{"time", Number(sessionLengthInSeconds)}, {"session_id", SessionId()}});
}

// ---------------------------------------------------------------- levels

void CommonEvents::SendLevelStart(int levelNumber, const std::string& levelId,
                                  const std::optional<EventParameters>& optionalParameters)
{
    EventParameters parameters{{"level_number", Number(levelNumber)}, {"session_id", SessionId()}};
    AddLevelId(parameters, levelId);
    AddOptional(parameters, optionalParameters);
    Send(LevelStartEvent, parameters);
}

void CommonEvents::SendLevelFinish(int levelNumber, int levelTimeInSeconds, LevelResult levelResult,
                                   const std::string& levelId, const std::optional<EventParameters>& optionalParameters)
{
    // Level 7 failed after 95 seconds with no level identifier gives "7", "95", "Fail" and the
    // session, and no "level_id" parameter.
    EventParameters parameters{{"level_number", Number(levelNumber)},
                               {"time", Number(levelTimeInSeconds)},
                               {"status", LevelResultName(levelResult)},
                               {"session_id", SessionId()}};
    AddLevelId(parameters, levelId);
    AddOptional(parameters, optionalParameters);
    Send(LevelFinishEvent, parameters);
}

void CommonEvents::SendSubLevelStart(int levelNumber, int subLevelNumber, const std::string& levelId)
{
    EventParameters parameters{{"sublevel_number", Number(subLevelNumber)},
                               {"level_number", Number(levelNumber)},
                               {"session_id", SessionId()}};
    AddLevelId(parameters, levelId);
    Send(SubLevelStartEvent, parameters);
}

void CommonEvents::SendSubLevelFinish(int levelNumber, int subLevelNumber, int matchTimeInSeconds,
                                      LevelResult matchResult, const std::string& levelId)
{
    EventParameters parameters{{"sublevel_number", Number(subLevelNumber)},
                               {"time", Number(matchTimeInSeconds)},
                               {"status", LevelResultName(matchResult)},
                               {"level_number", Number(levelNumber)},
                               {"session_id", SessionId()}};
    AddLevelId(parameters, levelId);
    Send(SubLevelFinishEvent, parameters);
}

void CommonEvents::SendUnlockContent(int levelNumber, UnlockType unlockType, const std::string& contentCategory,
                                     const std::string& contentName)
{
    Send(UnlockContentEvent, EventParameters{{"level_number", Number(levelNumber)},
                                             {"unlock_type", UnlockTypeName(unlockType)},
                                             {"category", contentCategory},
                                             {"name", contentName},
                                             {"session_id", SessionId()}});
}

void CommonEvents::Send(const std::string& eventName, const EventParameters& parameters)
{
    // The manager is looked up for each event and nothing is queued, so a manager registered later
    // receives only what is sent from then on.
    if (auto manager = AnalyticsManager::Instance()) manager->SendEvent(eventName, parameters);
}

} // namespace Modules::Analytics
