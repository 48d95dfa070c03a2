/*
 * Keeps a copy of what Debug emits in a sink that is registered in the constructor and removed in
 * the destructor. Logging threads append to the sink while the owner queries it, so both sides
 * take the sink's mutex. Each query locks separately: Size followed by Entries can disagree if
 * another thread logs in between.
 */
#include "engine/log/LogCapture.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <mutex>

namespace Engine {

class LogCapture::Sink final : public ILogSink {
public:
    void Write(const LogEntry& entry) override
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }

    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

LogCapture::LogCapture(bool muteConsole) : sink_(std::make_shared<Sink>())
{
    if (muteConsole) {
        restoreConsole_ = true;
        // The old state is read before muting, so captures nest: an inner one finds the console
        // already off and leaves it off when it ends, and the outer one restores the first
        // setting.
        previousConsole_ = Debug::IsConsoleEnabled();
        Debug::SetConsoleEnabled(false);
    }
    Debug::AddSink(sink_);
}

LogCapture::~LogCapture()
{
    Debug::RemoveSink(sink_);
    if (restoreConsole_) Debug::SetConsoleEnabled(previousConsole_);
}

std::vector<LogEntry> LogCapture::Entries() const
{
    std::lock_guard lock(sink_->mutex);
    // The copy is made before the lock is released, so the caller can walk it while logging goes
    // on.
    return sink_->entries;
}

std::size_t LogCapture::Size() const
{
    std::lock_guard lock(sink_->mutex);
    return sink_->entries.size();
}

std::size_t LogCapture::Count(LogType type) const
{
    std::lock_guard lock(sink_->mutex);
    return static_cast<std::size_t>(std::count_if(sink_->entries.begin(), sink_->entries.end(),
                                                  [type](const LogEntry& e) { return e.type == type; }));
}

bool LogCapture::Contains(LogType type, std::string_view substring) const
{
    std::lock_guard lock(sink_->mutex);
    return std::any_of(sink_->entries.begin(), sink_->entries.end(), [&](const LogEntry& e) {
        return e.type == type && e.message.find(substring) != std::string::npos;
    });
}

bool LogCapture::ContainsAny(std::string_view substring) const
{
    std::lock_guard lock(sink_->mutex);
    return std::any_of(sink_->entries.begin(), sink_->entries.end(), [&](const LogEntry& e) {
        return e.message.find(substring) != std::string::npos;
    });
}

void LogCapture::Clear()
{
    std::lock_guard lock(sink_->mutex);
    sink_->entries.clear();
}

} // namespace Engine
