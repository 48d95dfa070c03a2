/*
 * Builds common event payloads and turns both payload kinds into text. The shorter factory goes
 * through the longer one, so common events are constructed in one place. Their text spells out
 * type and result by name, while the numbers go through the invariant formatter.
 */
#include "game/services/analytics/AnalyticsEventData.h"

#include "engine/core/NumberText.h"

namespace Brimrock::Services::Analytics {

std::string CommonEventTypeName(CommonEventType type)
{
    switch (type) {
    case CommonEventType::None: return "None";
    case CommonEventType::LevelStart: return "LevelStart";
    case CommonEventType::LevelFinish: return "LevelFinish";
    case CommonEventType::SubLevelStart: return "SubLevelStart";
    case CommonEventType::SubLevelFinish: return "SubLevelFinish";
    }
    // Reached only by values outside the enum's list, since each listed case returns; a cast 7
    // gives "7".
    return Engine::Invariant::ToString(static_cast<int32_t>(type));
}

std::shared_ptr<CommonEventData> CommonEventData::Create(Analytics::CommonEventType commonEventType, int currentLevel,
                                                         Analytics::LevelResult levelResult, int subLevelIndex)
{
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    return std::shared_ptr<CommonEventData>(
        new CommonEventData(commonEventType, currentLevel, levelResult, subLevelIndex));
}

std::shared_ptr<CommonEventData> CommonEventData::Create(Analytics::CommonEventType commonEventType, int currentLevel,
                                                         int subLevelIndex)
{
    return Create(commonEventType, currentLevel, Analytics::LevelResult::Complete, subLevelIndex);
}

std::string CommonEventData::ToString() const
{
    return "CommonEventType = " + CommonEventTypeName(commonEventType) +
           " CurrentLevel = " + Engine::Invariant::ToString(static_cast<int32_t>(currentAbsoluteLevel)) +
           " SubLevelIndex = " + Engine::Invariant::ToString(static_cast<int32_t>(subLevelIndex)) +
           " LevelResult = " + Modules::Analytics::CommonEvents::LevelResultName(levelResult);
}

std::string CustomEventData::ToString() const
{
    std::string text = "Event name " + eventName + "   params = \n";
    // The line break goes before each pair but the first, so none trails the last pair.
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first) text += "\n";
        first = false;
        text += "[" + key + ", " + value + "]";
    }
    return text;
}

} // namespace Brimrock::Services::Analytics
