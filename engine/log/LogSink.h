// Log entries and the sink interface: everything Debug emits reaches every installed
// sink as one LogEntry. Sinks are called from whichever thread logged, so they must be
// thread-safe themselves.
#pragma once

#include <string>
#include <thread>

namespace Engine {

class Object;

// Severity kinds with the engine's numbering (lower is more severe, Exception is special).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// Lower-case name used in console lines: "error", "assert", "warning", "log", "exception".
const char* LogTypeName(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    // The object the entry is about, or null. Only valid during ILogSink::Write: the
    // object may be destroyed right after, so a sink that keeps entries must not
    // dereference it later.
    const Object* context = nullptr;
    std::thread::id thread;
};

class ILogSink {
public:
    virtual ~ILogSink() = default;
    // Called once per entry, on the logging thread, with no log lock held (a sink may log
    // itself, at the price of recursing). Exceptions thrown here are swallowed.
    virtual void Write(const LogEntry& entry) = 0;
};

} // namespace Engine
