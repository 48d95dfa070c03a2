// A fresh engine for each test: the runtime on a fake clock, the content folder of
// the repository, and a persistent-data folder of the test's own.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace BrimTest {

inline std::string ContentDir()
{
    const char* env = std::getenv("BRIM_CONTENT_DIR");
    return env ? env : "content";
}

inline std::string FreshDataDir(const std::string& tag)
{
    auto dir = std::filesystem::temp_directory_path() / ("brim-test-" + std::to_string(::getpid()) + "-" + tag);
    std::filesystem::remove_all(dir);
    return dir.string();
}

// Steps frames of the default length, with a short real pause each (work on other threads,
// such as web transfers, needs real time), until the predicate holds; false when it still
// does not after `maxSteps` frames.
inline bool StepUntil(const std::function<bool()>& done, int maxSteps = 5000)
{
    for (int i = 0; i < maxSteps; ++i) {
        if (done()) return true;
        Engine::Runtime::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir_ = FreshDataDir(std::string(info->test_suite_name()) + "." + info->name());
        Engine::RuntimeConfig config;
        config.contentDir = ContentDir();
        config.persistentDataDir = dataDir_;
        config.seed = 1;
        Configure(config);
        Engine::Runtime::Initialize(config);
    }
    void TearDown() override
    {
        Engine::Runtime::Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
    // Hook for fixtures that need another configuration.
    virtual void Configure(Engine::RuntimeConfig&) {}

    std::string dataDir_;
};

} // namespace BrimTest
