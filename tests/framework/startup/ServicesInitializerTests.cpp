#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "framework/startup/ServicesInitializer.h"
#include "tests/support/EngineFixture.h"

#include <atomic>

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;

namespace InitTest {

struct Provider : Engine::Object, IInitializable {
    Engine::Signal<IInitializable*, InitializationStatus> signal;
    bool async = false;
    bool reportAtOnce = true;
    InitializationStatus status = InitializationStatus::Success;
    std::atomic<int> initialized{0};
    bool consent = false;
    bool preInitialized = false;
    Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() override { return signal; }
    bool IsAsyncInitializationEnabled() const override { return async; }
    void PreInitialize() override { preInitialized = true; }
    void SetUserConsent(bool c) override { consent = c; }
    void Initialize() override
    {
        ++initialized;
        if (reportAtOnce) Report();
    }
    void Report() { signal.Emit(this, status); }
};

struct Recording : ServicesInitializer {
    std::vector<std::string> calls;
    void BeforeInitializationCallback(InitializationStatus s) override { calls.push_back(std::string("before:") + ToString(s)); }
    void AfterInitializationCallback(InitializationStatus s) override { calls.push_back(std::string("after:") + ToString(s)); }
};

} // namespace InitTest

using namespace InitTest;
BRIM_TYPE(Provider, "InitTest")

namespace {

class Initializer : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Services::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        initializer->OnInitialized().Connect([this](InitializationStatus s) { announced.push_back(s); });
    }
    std::shared_ptr<Recording> initializer = std::make_shared<Recording>();
    std::vector<InitializationStatus> announced;
};

} // namespace

TEST_F(Initializer, AnEmptyListAnnouncesNoneAtOnceWithoutTheAfterHook)
{
    initializer->Initialize({});
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::None}));
    EXPECT_EQ(initializer->calls, (std::vector<std::string>{"before:None"}));
}

TEST_F(Initializer, OneAggregateInTheFrameAfterTheLastReport)
{
    auto ok = std::make_shared<Provider>();
    auto bad = std::make_shared<Provider>();
    bad->status = InitializationStatus::Failed;
    bad->reportAtOnce = false;
    LogCapture capture;
    initializer->Initialize({ok, bad, ok});
    EXPECT_EQ(ok->initialized.load(), 1) << "a provider listed twice starts once";
    EXPECT_TRUE(ok->consent) << "no privacy manager: consent is set";
    Engine::Runtime::Step(0.016);
    EXPECT_TRUE(announced.empty()) << "one provider still pending";
    bad->Report();
    EXPECT_TRUE(announced.empty()) << "announced on the next frame, not inside the report";
    Engine::Runtime::Step(0.016);
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::Failed}));
    EXPECT_EQ(initializer->calls, (std::vector<std::string>{"before:Failed", "after:Failed"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Service InitTest.Provider initialized with status Failed"));
    EXPECT_EQ(initializer->AvailableServices().size(), 1u);
}

TEST_F(Initializer, APoolStartRunsPreInitializeOnTheMainThreadAndTheStartOnAWorker)
{
    auto pooled = std::make_shared<Provider>();
    pooled->async = true;
    auto task = initializer->Initialize({pooled});
    EXPECT_TRUE(pooled->preInitialized);
    EXPECT_TRUE(Engine::Runtime::RunUntil([&] { return !announced.empty() && task.IsCompleted(); }, 200));
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::Success}));
}
