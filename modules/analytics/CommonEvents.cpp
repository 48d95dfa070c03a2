#include "modules/analytics/CommonEvents.h"

#include "engine/core/NumberText.h"
#include "framework/startup/Services.h"

namespace Modules::Analytics {

namespace {

std::string Number(int value) { return Engine::Invariant::ToString(static_cast<int32_t>(value)); }

void AddLevelId(CommonEvents::EventParameters& parameters, const std::string& levelId)
{
    if (!levelId.empty()) parameters.Add("level_id", levelId);
}

void AddOptional(CommonEvents::EventParameters& parameters,
                 const std::optional<CommonEvents::EventParameters>& optionalParameters)
{
    if (!optionalParameters) return;
    for (const auto& [name, value] : *optionalParameters) parameters.Add(name, value);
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
    return Number(static_cast<int>(result));
}

const std::string& CommonEvents::SessionId()
{
    static const std::string none;
    return none;
}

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

void CommonEvents::Send(const std::string& eventName, const EventParameters& parameters)
{
    if (auto manager = Modules::General::Services::AnalyticsManager()) manager->SendEvent(eventName, parameters);
}

} // namespace Modules::Analytics
