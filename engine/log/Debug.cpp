/*
 * Filters log entries and sends them to the console and to the registered sinks. The message calls
 * all end in Write, which checks the switch and filter, copies the sink list and formatter
 * pointers under the mutex, and then calls out with the mutex released. Settings live in one
 * process-wide LogState: the switches are atomics read without the lock, while the sink list and
 * formatter are replaced whole, so a running dispatch keeps the ones it started with.
 */
#include "engine/log/Debug.h"

#include "engine/log/internal/ConsoleSink.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace Engine {
namespace {

using SinkList = std::vector<std::shared_ptr<ILogSink>>;
using ContextFormatter = std::function<std::string(const Object*)>;

struct LogState {
    std::atomic<bool> enabled{true};
    // Held as an int because entries are compared by number, a lower value being more severe.
    std::atomic<int> filter{static_cast<int>(LogType::Log)};
    std::atomic<bool> console{true};

    // Copy-on-write: dispatch takes a snapshot under the mutex and calls sinks after
    // releasing it, so a sink may add or remove sinks, or log, without deadlocking.
    std::mutex mutex;
    // Starts as an empty list and is never null, so it is dereferenced unchecked. A published list
    // is not modified again.
    std::shared_ptr<const SinkList> sinks = std::make_shared<SinkList>();
    // Null when no formatter is installed.
    std::shared_ptr<const ContextFormatter> formatter;
};

LogState& State()
{
    // Never destroyed: worker threads and static destructors may log during shutdown.
    static LogState* state = new LogState();
    return *state;
}

// Turns a mangled type name into readable text, such as "St13runtime_error" into
// "std::runtime_error", and keeps the raw name when that fails.
std::string Demangle(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && demangled) ? demangled : name;
    // The demangler allocates with malloc, so its buffer is freed here after the copy. Freeing
    // null after a failure does nothing.
    std::free(demangled);
    return result;
}

} // namespace

const char* LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "log";
    case LogType::Exception: return "exception";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "log";
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) { Write(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, const Object* context) { Write(LogType::Error, message, context); }
void Debug::LogAssertion(std::string_view message, const Object* context) { Write(LogType::Assert, message, context); }

void Debug::Assert(bool condition, std::string_view message, const Object* context)
{
    // Only logs; the caller carries on after a failed condition.
    if (!condition) Write(LogType::Assert, message, context);
}

std::string Debug::Describe(const std::exception& exception)
{
    // typeid on a reference to a polymorphic class yields the thrown object's own type, not
    // std::exception.
    const std::string type = Demangle(typeid(exception).name());
    const char* what = exception.what();
    return what && *what ? type + ": " + what : type + " (no message)";
}

void Debug::LogException(const std::exception& exception, const Object* context)
{
    // Checked before Describe so that a dropped entry costs no demangling or string building.
    if (!IsLogTypeAllowed(LogType::Exception)) return;
    Write(LogType::Exception, Describe(exception), context);
}

void Debug::LogException(std::exception_ptr exception, const Object* context)
{
    if (!exception || !IsLogTypeAllowed(LogType::Exception)) return;
    try {
        // An exception_ptr cannot be inspected directly, so it is rethrown to let the handlers
        // below sort it by type.
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        LogException(e, context);
    } catch (...) {
        Write(LogType::Exception, "Unknown exception (not derived from std::exception)", context);
    }
}

void Debug::SetEnabled(bool enabled) { State().enabled.store(enabled); }
bool Debug::IsEnabled() { return State().enabled.load(); }

void Debug::SetFilter(LogType minimum) { State().filter.store(static_cast<int>(minimum)); }
LogType Debug::Filter() { return static_cast<LogType>(State().filter.load()); }

bool Debug::IsLogTypeAllowed(LogType type)
{
    auto& state = State();
    // Relaxed loads suffice because the flag guards no other data. An entry racing with SetEnabled
    // may go either way.
    if (!state.enabled.load(std::memory_order_relaxed)) return false;
    // Exceptions skip the severity comparison, so only the global switch can stop them.
    if (type == LogType::Exception) return true;
    const int filter = state.filter.load(std::memory_order_relaxed);
    // Filtering on Exception is the engine's "let everything through".
    if (filter == static_cast<int>(LogType::Exception)) return true;
    return static_cast<int>(type) <= filter;
}

void Debug::SetConsoleEnabled(bool enabled) { State().console.store(enabled); }
bool Debug::IsConsoleEnabled() { return State().console.load(); }

void Debug::AddSink(std::shared_ptr<ILogSink> sink)
{
    if (!sink) return;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Changes a copy, since a dispatch on another thread may be walking the current list. Adding
    // the same sink twice makes it receive each entry twice.
    auto next = std::make_shared<SinkList>(*state.sinks);
    next->push_back(std::move(sink));
    state.sinks = std::move(next);
}

void Debug::RemoveSink(const std::shared_ptr<ILogSink>& sink)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<SinkList>(*state.sinks);
    // Drops every occurrence of the sink. A Write that took its snapshot earlier may still call it
    // once this returns.
    next->erase(std::remove(next->begin(), next->end(), sink), next->end());
    state.sinks = std::move(next);
}

void Debug::SetContextFormatter(std::function<std::string(const Object*)> formatter)
{
    auto& state = State();
    std::shared_ptr<const ContextFormatter> next;
    // An empty function is stored as null, so Write needs only a pointer test before calling it.
    if (formatter) next = std::make_shared<const ContextFormatter>(std::move(formatter));
    std::lock_guard lock(state.mutex);
    state.formatter = std::move(next);
}

void Debug::Write(LogType type, std::string_view message, const Object* context)
{
    if (!IsLogTypeAllowed(type)) return;
    auto& state = State();

    std::shared_ptr<const SinkList> sinks;
    std::shared_ptr<const ContextFormatter> formatter;
    {
        std::lock_guard lock(state.mutex);
        // The shared pointers keep the list, its sinks and the formatter alive during the calls
        // below, even if another thread replaces them.
        sinks = state.sinks;
        formatter = state.formatter;
    }

    if (state.console.load(std::memory_order_relaxed)) {
        std::string contextName;
        if (context && formatter) {
            try {
                contextName = (*formatter)(context);
            } catch (...) {
                // A failing formatter costs only the name; the message itself is still printed.
                contextName = "?";
            }
        }
        Internal::WriteConsoleLine(type, message, contextName);
    }

    if (sinks->empty()) return;
    // Built after the empty check, so the message is copied only when a sink will receive it. All
    // sinks get this same entry.
    LogEntry entry{type, std::string(message), context, std::this_thread::get_id()};
    for (const auto& sink : *sinks) {
        try {
            sink->Write(entry);
        } catch (...) {
            // A broken sink must not take the caller down, and logging about it could recurse.
        }
    }
}

void Debug::ReportBadFormat(fmt::string_view format, const char* reason, const Object* context)
{
    // Goes straight to Write, so braces in the quoted format are not parsed again. The length is
    // passed because the view need not end in a null character.
    Write(LogType::Error,
          "Invalid log format \"" + std::string(format.data(), format.size()) + "\": " + reason, context);
}

} // namespace Engine
