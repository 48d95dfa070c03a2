// A running engine for the length of one benchmark: console off, the repository's
// content, a throw-away persistent folder, a fixed seed.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"

#include <filesystem>
#include <string>

namespace BrimBench {

struct EngineScope {
    explicit EngineScope(const std::string& tag = "bench", unsigned seed = 7)
    {
        Engine::Debug::SetConsoleEnabled(false);
        Engine::RuntimeConfig config;
#ifdef BRIM_CONTENT_DIR_DEFAULT
        config.contentDir = BRIM_CONTENT_DIR_DEFAULT;
#endif
        config.persistentDataDir = (std::filesystem::temp_directory_path() / ("brim-" + tag)).string();
        config.seed = seed;
        Engine::Runtime::Initialize(config);
    }
    ~EngineScope() { Engine::Runtime::Shutdown(); }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

} // namespace BrimBench
