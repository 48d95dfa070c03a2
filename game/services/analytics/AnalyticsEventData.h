// The payloads of the analytics family of the game event bus: common events (level and
// room milestones, turned into the shared level vocabulary by the game's analytics
// service) and custom events (a name and text parameters, forwarded as they are).
#pragma once

#include "framework/startup/ModuleContracts.h"
#include "modules/analytics/CommonEvents.h"

#include <memory>
#include <string>

namespace Brimrock::Services::Analytics {

using LevelResult = Modules::Analytics::CommonEvents::LevelResult;

enum class CommonEventType { None = 0, LevelStart = 1, LevelFinish = 2, SubLevelStart = 3, SubLevelFinish = 4 };

// The type's name; a number outside the list as its decimal text.
std::string CommonEventTypeName(CommonEventType type);

// A level or room milestone. Made only by its two factories; read-only afterwards.
class CommonEventData {
public:
    static std::shared_ptr<CommonEventData> Create(Analytics::CommonEventType commonEventType, int currentLevel,
                                                   Analytics::LevelResult levelResult, int subLevelIndex);
    // A milestone whose result is Complete.
    static std::shared_ptr<CommonEventData> Create(Analytics::CommonEventType commonEventType, int currentLevel,
                                                   int subLevelIndex);

    Analytics::CommonEventType CommonEventType() const { return commonEventType; }
    // The absolute level number: the level's index in its chapter plus the locations of
    // the chapters before it.
    int CurrentAbsoluteLevel() const { return currentAbsoluteLevel; }
    // 0-based index of the room.
    int SubLevelIndex() const { return subLevelIndex; }
    Analytics::LevelResult LevelResult() const { return levelResult; }

    // "CommonEventType = LevelStart CurrentLevel = 3 SubLevelIndex = 0 LevelResult = Complete".
    std::string ToString() const;

private:
    CommonEventData(Analytics::CommonEventType type, int level, Analytics::LevelResult result, int subLevel)
        : commonEventType(type), currentAbsoluteLevel(level), subLevelIndex(subLevel), levelResult(result)
    {
    }

    Analytics::CommonEventType commonEventType;
    int currentAbsoluteLevel;
    int subLevelIndex;
    Analytics::LevelResult levelResult;
};

// A named event with text parameters, in the order the raiser added them.
class CustomEventData {
public:
    CustomEventData(std::string eventName, Modules::General::EventParameters parameters)
        : eventName(std::move(eventName)), parameters(std::move(parameters))
    {
    }

    const std::string& EventName() const { return eventName; }
    const Modules::General::EventParameters& Parameters() const { return parameters; }

    // "Event name <name>   params = \n[k1, v1]\n[k2, v2]".
    std::string ToString() const;

private:
    std::string eventName;
    Modules::General::EventParameters parameters;
};

} // namespace Brimrock::Services::Analytics
