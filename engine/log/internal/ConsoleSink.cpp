#include "engine/log/internal/ConsoleSink.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <memory>

namespace Engine::Internal {
namespace {

spdlog::level::level_enum ToLevel(LogType type)
{
    switch (type) {
    case LogType::Log: return spdlog::level::info;
    case LogType::Warning: return spdlog::level::warn;
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return spdlog::level::err;
    }
    return spdlog::level::info;
}

spdlog::logger& ConsoleLogger()
{
    // Kept out of spdlog's global registry so nothing else can reconfigure or drop it, and
    // never destroyed so that threads still logging during static destruction stay safe.
    static spdlog::logger* logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        auto* made = new spdlog::logger("brim-console", std::move(sink));
        // We format the whole line ourselves; the engine's filter has already run.
        made->set_pattern("%v");
        made->set_level(spdlog::level::trace);
        made->flush_on(spdlog::level::trace);
        return made;
    }();
    return *logger;
}

} // namespace

void WriteConsoleLine(LogType type, std::string_view message, std::string_view contextName)
{
    auto& logger = ConsoleLogger();
    if (contextName.empty())
        logger.log(ToLevel(type), "[{}] {}", LogTypeName(type), message);
    else
        logger.log(ToLevel(type), "[{}] {} (context: {})", LogTypeName(type), message, contextName);
}

} // namespace Engine::Internal
