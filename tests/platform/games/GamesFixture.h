// The games services against the native simulator: a content folder that holds the
// settings asset a test asks for (none by default), the store target a test picks, and
// answers delivered as the phone would (through the native thread when a test says so).
#pragma once

#include "engine/log/LogCapture.h"
#include "engine/sdk/GamesServicesSim.h"
#include "platform/games/GpgsManager.h"
#include "platform/games/GpgsSettings.h"
#include "tests/platform/native/NativeFixture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace GamesSupport {

class GamesTest : public BrimTest::InlineNativeTest {
protected:
    // The text of Resources/ZuGPGSSettings.json; none: no asset.
    virtual std::optional<std::string> SettingsJson() const { return std::nullopt; }
    virtual Corvel::AndroidTarget Target() const { return Corvel::AndroidTarget::GooglePlay; }

    void Configure(Engine::RuntimeConfig& config) override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        contentDir_ = BrimTest::FreshDataDir(std::string("games-") + info->test_suite_name() + "." + info->name());
        const auto resources = std::filesystem::path(contentDir_) / "Resources";
        std::filesystem::create_directories(resources);
        if (auto json = SettingsJson()) std::ofstream(resources / "ZuGPGSSettings.json", std::ios::binary) << *json;
        config.contentDir = contentDir_;
    }
    void SetUp() override
    {
        BrimTest::InlineNativeTest::SetUp();
        ZunKit::ZuGPGSSettings::ResetInstanceForTests();
        ZunKit::GpgsManager::ResetForTests(Target());
    }
    void TearDown() override
    {
        ZunKit::GpgsManager::ResetForTests();
        ZunKit::ZuGPGSSettings::ResetInstanceForTests();
        BrimTest::InlineNativeTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }

    // One frame: answers handed over with delay 0 run in it.
    static void NextFrame() { Engine::Runtime::Step(); }
    // The native side stops answering; requests are still recorded.
    void Hang() { sim->SetAnswer(Engine::Sdk::GamesServicesSim::AnsweringKey, false); }
    // Hands `answer` to the proxy the request `method` left with the native side.
    void AnswerLate(const std::string& method, Engine::Sdk::JavaValue answer)
    {
        ASSERT_TRUE(sim->Deliver(method, Engine::Sdk::NativeSimulator::CallbackMethod, {std::move(answer)}));
    }

    std::string contentDir_;
};

inline std::string SettingsText(bool enabled, const std::string& webClientId)
{
    return std::string(R"({"$type": "ZunKit.ZuGPGSSettings", "isGpgsEnabled": )") + (enabled ? "true" : "false") +
           R"(, "appId": "1234", "webClientId": ")" + webClientId + R"("})";
}

} // namespace GamesSupport
