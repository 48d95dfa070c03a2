// The logging front of the framework, the modules and the game. Messages reach the
// engine's log exactly as written: no prefixes, no filtering.
#pragma once

#include "engine/log/Debug.h"

#include <string>
#include <string_view>

namespace Corvel {

class CustomDebug {
public:
    // On in the shipped configuration; start-up copies it into the engine's log switch.
    static constexpr bool Enable = true;
    static constexpr const char* DEFINE_DEBUG = "DEBUG_TARGET";

    static void Log(std::string_view message, const Engine::Object* context = nullptr) { Engine::Debug::Log(message, context); }
    static void LogWarning(std::string_view message, const Engine::Object* context = nullptr)
    {
        Engine::Debug::LogWarning(message, context);
    }
    static void LogError(std::string_view message, const Engine::Object* context = nullptr)
    {
        Engine::Debug::LogError(message, context);
    }
    // Composite formats with positional "{0}" placeholders.
    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args)
    {
        Write(Engine::LogType::Log, format, args...);
    }
    template <class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args)
    {
        Write(Engine::LogType::Warning, format, args...);
    }
    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args)
    {
        Write(Engine::LogType::Error, format, args...);
    }

private:
    template <class... Args>
    static void Write(Engine::LogType type, std::string_view format, const Args&... args)
    {
        std::string text;
        try {
            text = fmt::format(fmt::runtime(format), args...);
        } catch (const fmt::format_error& e) {
            Engine::Debug::LogError(std::string("Bad log format \"") + std::string(format) + "\": " + e.what());
            return;
        }
        Engine::Debug::Write(type, text);
    }
};

} // namespace Corvel
