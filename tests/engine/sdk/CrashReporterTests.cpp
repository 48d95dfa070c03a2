// The crash reporter's stand-in as the game meets it: every exception the engine logs,
// from the frame loop or from any thread, becomes one report under "[Crashlytics]";
// nothing else does.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/sdk/CrashReporter.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using Engine::Sdk::CrashReporter;

namespace {

// Throws from its first Update, as a menu button's handler does when pressed.
struct Thrower : Engine::MonoBehaviour {
    bool thrown = false;
    void Update() override
    {
        if (std::exchange(thrown, true)) return;
        throw std::runtime_error("This is test crashlytics exception");
    }
};

class CrashReports : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CrashReporter::Install();
    }
    void TearDown() override
    {
        CrashReporter::Uninstall();
        EngineTest::TearDown();
    }
    Engine::LogCapture capture; // keeps the console quiet
};

} // namespace

TEST_F(CrashReports, EveryLoggedExceptionIsReportedOnceAndNothingElseIs)
{
    CrashReporter::Install(); // a second installation adds no second sink
    Engine::GameObject::Create("button")->AddComponent<Thrower>();
    Engine::Runtime::Step();
    Engine::Runtime::Step();
    Engine::Debug::LogError("an error is not a crash");
    Engine::Debug::LogWarning("nor a warning");
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        Engine::Debug::LogException(std::logic_error("from a pool thread"));
    }).join();

    const auto reports = CrashReporter::Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].message.find("This is test crashlytics exception"), std::string::npos) << reports[0].message;
    EXPECT_EQ(reports[0].thread, std::this_thread::get_id());
    EXPECT_EQ(reports[1].thread, worker);
    ASSERT_EQ(CrashReporter::Lines().size(), 2u);
    EXPECT_EQ(CrashReporter::Lines()[1].rfind("[Crashlytics] ", 0), 0u) << CrashReporter::Lines()[1];
    EXPECT_NE(CrashReporter::Lines()[1].find("from a pool thread"), std::string::npos);
}

TEST_F(CrashReports, AnUninstalledReporterHearsNothingAndShutdownStartsTheNextRunEmpty)
{
    CrashReporter::Uninstall();
    EXPECT_FALSE(CrashReporter::IsInstalled());
    Engine::Debug::LogException(std::runtime_error("unheard"));
    EXPECT_TRUE(CrashReporter::Reports().empty());

    // Handed over directly, an exception is reported whether installed or not.
    CrashReporter::RecordException(std::runtime_error("direct"));
    ASSERT_EQ(CrashReporter::Reports().size(), 1u);

    CrashReporter::Install();
    Engine::Runtime::Shutdown();
    EXPECT_TRUE(CrashReporter::Reports().empty());
    EXPECT_TRUE(CrashReporter::IsInstalled()) << "the installation outlives a run";
    Engine::RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = dataDir_;
    Engine::Runtime::Initialize(config);
}
