// The shared analytics vocabulary of the modules and the game: one operation per event
// kind, each building the event's name and its text parameters and sending it to every
// back-end through the analytics facade registered in Services. The names are a contract
// with the back-ends and the sampling data, so they are produced exactly.
//
// Level and room events only so far; the ad and session events come with the analytics
// module. While no facade is registered (no analytics back-end in this build, or start-up
// has not reached it yet) a send builds its parameters and then does nothing.
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <optional>
#include <string>

namespace Modules::Analytics {

class CommonEvents {
public:
    using EventParameters = Modules::General::EventParameters;

    // Sent by name.
    enum class LevelResult { Complete = 0, Fail = 1, Exit = 2, Reload = 3, Skip = 4 };

    static constexpr const char* LevelStartEvent = "level_start";
    static constexpr const char* LevelFinishEvent = "level_finish";
    static constexpr const char* SubLevelStartEvent = "sublevel_start";
    static constexpr const char* SubLevelFinishEvent = "sublevel_finish";

    // The result's name; a number outside the list as its decimal text.
    static std::string LevelResultName(LevelResult result);

    // The current session's identifier, "" until the first session starts. Every event
    // of this class carries it as "session_id".
    static const std::string& SessionId();

    // "level_start": "level_number", "session_id", "level_id" (only when not empty),
    // then the optional parameters in their order. An optional parameter that repeats a
    // fixed name is an ArgumentException and nothing is sent.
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

private:
    static void Send(const std::string& eventName, const EventParameters& parameters);
};

} // namespace Modules::Analytics
