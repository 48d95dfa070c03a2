// A throw-away content folder for tests that need files the repository's content
// does not hold (a GUID table of their own, a missing table, odd build information).
#pragma once

#include "tests/support/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace ToolkitTest {

class TempContentTest : public BrimTest::EngineTest {
protected:
    // Relative path (under the content folder) -> text.
    virtual std::map<std::string, std::string> Files() const = 0;

    void Configure(Engine::RuntimeConfig& config) override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        contentDir_ = BrimTest::FreshDataDir(std::string("content-") + info->test_suite_name() + "." + info->name());
        for (const auto& [relative, text] : Files()) {
            const std::filesystem::path file = std::filesystem::path(contentDir_) / relative;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        }
        std::filesystem::create_directories(std::filesystem::path(contentDir_) / "Resources");
        config.contentDir = contentDir_;
    }
    void TearDown() override
    {
        BrimTest::EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }

    std::string contentDir_;
};

} // namespace ToolkitTest
