// The default console output: one stderr line per entry through spdlog.
#pragma once

#include "engine/log/LogSink.h"

#include <string_view>

namespace Engine::Internal {

// Writes "[<type>] <text>" (plus " (context: <name>)" when a name is given) to stderr.
// Thread-safe.
void WriteConsoleLine(LogType type, std::string_view message, std::string_view contextName);

} // namespace Engine::Internal
