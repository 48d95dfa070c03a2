// The phone's haptic feedback on this machine: a stand-in that logs each haptic and keeps
// the kinds in a record (tests, the main job's record of calls into the phone). Nothing
// vibrates, and there is no fallback to a plain vibration.
//
//   Haptics::Haptic(HapticTypes::LightImpact);
//
// The runtime's shutdown forgets the record. Any thread may call.
#pragma once

#include <string>
#include <vector>

namespace Engine::Sdk {

// The haptics library's kinds, stored as their numbers.
enum class HapticTypes : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

const char* ToString(HapticTypes type);

class Haptics {
public:
    // Logs "[Haptics] Haptic <kind>" and records the kind; None is recorded like the others.
    static void Haptic(HapticTypes type);

    // Every haptic asked for since the start (or the last Reset), in order.
    static std::vector<HapticTypes> Record();
    // One line per haptic: "haptic <kind>".
    static std::vector<std::string> RecordLines();
    static void Reset();
};

} // namespace Engine::Sdk
