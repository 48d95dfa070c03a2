// The engine's log: Log / LogWarning / LogError / LogException with an optional context
// object, "{0}"-style format variants over fmt, a global enable switch and severity
// filter, a console sink (stderr through spdlog) and any number of extra sinks.
// Safe to call from any thread.
#pragma once

#include "engine/log/LogSink.h"

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Debug {
public:
    static void Log(std::string_view message, const Object* context = nullptr);
    static void LogWarning(std::string_view message, const Object* context = nullptr);
    static void LogError(std::string_view message, const Object* context = nullptr);
    static void LogAssertion(std::string_view message, const Object* context = nullptr);
    // Logs "<exception type>: <what()>" as LogType::Exception.
    static void LogException(const std::exception& exception, const Object* context = nullptr);
    // Same for a caught exception of any kind (catch (...) { LogException(std::current_exception()); }).
    static void LogException(std::exception_ptr exception, const Object* context = nullptr);
    // "<exception type>: <what()>", or "<exception type> (no message)" when what() is empty,
    // so that even an exception thrown without a message names what failed.
    static std::string Describe(const std::exception& exception);
    // Logs an Assert entry when the condition is false.
    static void Assert(bool condition, std::string_view message = "Assertion failed",
                       const Object* context = nullptr);

    // Format variants. Literal formats are checked at compile time; a format only known at
    // run time goes through fmt::runtime(text). Positional "{0} {1}" and plain "{}" both work.
    // Arguments are only formatted when the entry would be emitted. A run-time format that
    // does not match its arguments is logged as an error quoting the format, never thrown.
    template <class... Args>
    static void LogFormat(fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Log, nullptr, fmt::string_view(format), std::forward<Args>(args)...);
    }
    template <class... Args>
    static void LogFormat(const Object* context, fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Log, context, fmt::string_view(format), std::forward<Args>(args)...);
    }
    template <class... Args>
    static void LogWarningFormat(fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Warning, nullptr, fmt::string_view(format), std::forward<Args>(args)...);
    }
    template <class... Args>
    static void LogWarningFormat(const Object* context, fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Warning, context, fmt::string_view(format), std::forward<Args>(args)...);
    }
    template <class... Args>
    static void LogErrorFormat(fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Error, nullptr, fmt::string_view(format), std::forward<Args>(args)...);
    }
    template <class... Args>
    static void LogErrorFormat(const Object* context, fmt::format_string<Args...> format, Args&&... args)
    {
        Formatted(LogType::Error, context, fmt::string_view(format), std::forward<Args>(args)...);
    }

    // Global switch: when off nothing at all is emitted, errors and exceptions included.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Entries less severe than `minimum` are dropped: Warning keeps Error, Assert and Warning.
    // Exception entries always pass. Default: LogType::Log (everything).
    static void SetFilter(LogType minimum);
    static LogType Filter();
    // True when an entry of this type would currently be emitted.
    static bool IsLogTypeAllowed(LogType type);

    // The stderr console sink ("[warning] text"); on by default.
    static void SetConsoleEnabled(bool enabled);
    static bool IsConsoleEnabled();

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);

    // Names context objects in console lines (" (context: <name>)"); installed by the scene
    // layer. An empty function removes it. Called on the logging thread.
    static void SetContextFormatter(std::function<std::string(const Object*)> formatter);

    // Emits one entry to the console and every sink, subject to the switch and filter.
    static void Write(LogType type, std::string_view message, const Object* context = nullptr);

private:
    template <class... Args>
    static void Formatted(LogType type, const Object* context, fmt::string_view format, Args&&... args)
    {
        if (!IsLogTypeAllowed(type)) return;
        std::string text;
        try {
            text = fmt::vformat(format, fmt::make_format_args(args...));
        } catch (const fmt::format_error& error) {
            ReportBadFormat(format, error.what(), context);
            return;
        }
        Write(type, text, context);
    }
    static void ReportBadFormat(fmt::string_view format, const char* reason, const Object* context);
};

} // namespace Engine
