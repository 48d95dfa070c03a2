/*
 * Collects logged exceptions as reports in memory. While installed, the log feeds CrashSink, which
 * drops other entries and guards its list with its own mutex; a second mutex guards just the
 * installed flag. RecordException writes straight to the sink, so it works without Install, and
 * Uninstall stops the feed but keeps the reports.
 */
#include "engine/sdk/CrashReporter.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"

#include <memory>
#include <mutex>

namespace Engine::Sdk {

namespace {

class CrashSink final : public ILogSink {
public:
    void Write(const LogEntry& entry) override
    {
        if (entry.type == LogType::Exception) Add({entry.message, entry.thread});
    }

    void Add(CrashReport report)
    {
        std::lock_guard lock(mutex);
        reports.push_back(std::move(report));
    }

    std::mutex mutex;
    std::vector<CrashReport> reports;
};

struct Reporter {
    std::mutex mutex;
    std::shared_ptr<CrashSink> sink = std::make_shared<CrashSink>();
    bool installed = false;
};

Reporter& TheReporter()
{
    // Never deleted, so a thread that logs while statics are being destroyed still finds a valid
    // sink and mutex.
    static auto* reporter = new Reporter();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { CrashReporter::Clear(); }), true);
    (void)hooked;
    return *reporter;
}

} // namespace

std::string CrashReport::Text() const { return std::string(CrashReporter::Tag) + " " + message; }

void CrashReporter::Install()
{
    auto& r = TheReporter();
    {
        std::lock_guard lock(r.mutex);
        if (r.installed) return;
        r.installed = true;
    }
    // Called after the lock is released, so the log is never entered with this mutex held.
    Debug::AddSink(r.sink);
}

void CrashReporter::Uninstall()
{
    auto& r = TheReporter();
    {
        std::lock_guard lock(r.mutex);
        if (!r.installed) return;
        r.installed = false;
    }
    Debug::RemoveSink(r.sink);
}

bool CrashReporter::IsInstalled()
{
    auto& r = TheReporter();
    std::lock_guard lock(r.mutex);
    return r.installed;
}

void CrashReporter::RecordException(const std::exception& exception)
{
    TheReporter().sink->Add({Debug::Describe(exception), std::this_thread::get_id()});
}

std::vector<CrashReport> CrashReporter::Reports()
{
    auto& sink = *TheReporter().sink;
    std::lock_guard lock(sink.mutex);
    // The copy is made before the lock is released, so callers can walk it freely.
    return sink.reports;
}

std::vector<std::string> CrashReporter::Lines()
{
    std::vector<std::string> lines;
    for (const auto& report : Reports()) lines.push_back(report.Text());
    return lines;
}

void CrashReporter::Clear()
{
    auto& sink = *TheReporter().sink;
    std::lock_guard lock(sink.mutex);
    sink.reports.clear();
}

} // namespace Engine::Sdk
