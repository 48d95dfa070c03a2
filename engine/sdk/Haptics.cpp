/*
 * Appends each requested haptic to one mutex-guarded list and logs it. Readers get copies of that
 * list, as kinds or as text lines, so they can walk them while other threads keep adding. First
 * use of the list also hooks its clearing to the runtime's shutdown.
 */
#include "engine/sdk/Haptics.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"

#include <mutex>

namespace Engine::Sdk {

namespace {

struct Record {
    std::mutex mutex;
    std::vector<HapticTypes> kinds;
};

Record& TheRecord()
{
    static auto* record = new Record();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { Haptics::Reset(); }), true);
    (void)hooked;
    return *record;
}

} // namespace

const char* ToString(HapticTypes type)
{
    switch (type) {
    case HapticTypes::Selection: return "Selection";
    case HapticTypes::Success: return "Success";
    case HapticTypes::Warning: return "Warning";
    case HapticTypes::Failure: return "Failure";
    case HapticTypes::LightImpact: return "LightImpact";
    case HapticTypes::MediumImpact: return "MediumImpact";
    case HapticTypes::HeavyImpact: return "HeavyImpact";
    case HapticTypes::None: return "None";
    }
    // Only numbers outside the enumeration get here; None has its own name.
    return "Unknown";
}

void Haptics::Haptic(HapticTypes type)
{
    auto& record = TheRecord();
    {
        // The lock covers the append alone, so no thread waits on the record while the log line is
        // written.
        std::lock_guard lock(record.mutex);
        record.kinds.push_back(type);
    }
    Debug::Log(std::string("[Haptics] Haptic ") + ToString(type));
}

std::vector<HapticTypes> Haptics::Record()
{
    auto& record = TheRecord();
    std::lock_guard lock(record.mutex);
    return record.kinds;
}

std::vector<std::string> Haptics::RecordLines()
{
    std::vector<std::string> lines;
    // Record() here is the member function, which takes the lock and returns a copy; locking
    // around this loop as well would deadlock.
    for (HapticTypes type : Record()) lines.push_back(std::string("haptic ") + ToString(type));
    return lines;
}

void Haptics::Reset()
{
    auto& record = TheRecord();
    std::lock_guard lock(record.mutex);
    record.kinds.clear();
}

} // namespace Engine::Sdk
