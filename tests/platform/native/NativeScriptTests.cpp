// The start of the phone's Java side with the engine, and the headless script's moves
// that play the phone's events through it.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/types/Exceptions.h"
#include "platform/native/NativeSimulation.h"
#include "platform/native/Reachability.h"
#include "platform/native/ThreadDispatcher.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "tests/support/EngineFixture.h"

using namespace ZunKit;

namespace {

// Notes the engine's life messages.
class LifeRecorder final : public Engine::MonoBehaviour {
public:
    // Static because the engine creates the component itself and a test has no constructor to pass
    // a log through. It is used without a null check, so it must be set before the first life
    // message.
    static inline std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool paused) override { log->push_back(paused ? "paused" : "resumed"); }
    void OnApplicationFocus(bool focused) override { log->push_back(focused ? "focused" : "unfocused"); }
};

} // namespace

// Gathers the engine's life messages and the library's background reports in one log, so a test
// can check their order against each other. SetUp leaves the simulator out, because some tests
// start it with an answer file of their own.
class NativeScriptTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // Points the recorder at this test's log before the component exists, so no message can
        // meet the pointer of an earlier test.
        LifeRecorder::log = &log;
        Engine::GameObject::Create("life")->AddComponent<LifeRecorder>();
    }
    void StartWithBackgroundLog()
    {
        sim = StartNativeSimulator();
        ZuApplicationStateRegister::AddOnApplicationEnteredBackground(
            [this](bool background) { log.push_back(background ? "background: true" : "background: false"); });
    }
    std::vector<std::string> log;
    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;
};

TEST_F(NativeScriptTest, StartsTheDispatcherAndASimulatorWithTheFilesAnswers)
{
    const std::string file = dataDir_ + "/answers.json";
    Engine::File::WriteAllText(file, R"({"ZuNetworkReachabilityNetworkStatus": 1})");
    auto started = StartNativeSimulator(file);
    EXPECT_NE(ThreadDispatcher::Instance(), nullptr);
    EXPECT_EQ(Engine::Sdk::JavaBridge::Current(), started);
    // The 1 in the file comes back as ReachableViaWwan, which proves that the handler reads the
    // file's answer through the bridge.
    EXPECT_EQ(ReachabilityHandler::Instance()->NetworkStatus(), NetworkStatus::ReachableViaWwan);
}

TEST_F(NativeScriptTest, ABadAnswerFileInstallsNothing)
{
    const std::string file = dataDir_ + "/answers.json";
    // A text where the method returns an int; the error must name both the file and the entry.
    Engine::File::WriteAllText(file, R"({"ZuNetworkReachabilityNetworkStatus": "fast"})");
    try {
        StartNativeSimulator(file);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), file + ": 'ZuNetworkReachabilityNetworkStatus' must be an int");
    }
    // The file is checked before anything is installed, so a failed start leaves no half-prepared
    // bridge, and the script's moves refuse to run.
    EXPECT_EQ(Engine::Sdk::JavaBridge::Current(), nullptr);
    EXPECT_THROW(NativeScript::SendToBackground(), Engine::InvalidOperationException);
}

TEST_F(NativeScriptTest, BackgroundIsHandledBeforeTheMoveReturnsAndForegroundOnTheNextFrame)
{
    StartWithBackgroundLog();
    NativeScript::SendToBackground();
    // No frame is stepped here: a paused application may get no further frame, so the report has
    // to arrive within the move itself.
    EXPECT_EQ(log, (std::vector<std::string>{"unfocused", "paused", "background: true"}));
    EXPECT_FALSE(Engine::Application::IsFocused());

    log.clear();
    NativeScript::BringToForeground();
    // Only the engine's own messages are there so far; the library's report waits for the step
    // below.
    EXPECT_EQ(log, (std::vector<std::string>{"resumed", "focused"}));
    Engine::Runtime::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"resumed", "focused", "background: false"}));
}

TEST_F(NativeScriptTest, NetworkChangesTheEngineReadingAndTheLibrarysReport)
{
    StartWithBackgroundLog();
    auto handler = ReachabilityHandler::Instance();
    std::vector<NetworkStatus> reported;
    handler->AddNetworkReachabilityStatusChanged([&](NetworkStatus s) { reported.push_back(s); });

    struct Case {
        const char* word;
        Engine::NetworkReachability reading;
        NetworkStatus status;
    };
    const Case cases[] = {
        {"none", Engine::NetworkReachability::NotReachable, NetworkStatus::NotReachable},
        {"wwan", Engine::NetworkReachability::ReachableViaCarrierDataNetwork, NetworkStatus::ReachableViaWwan},
        {"wifi", Engine::NetworkReachability::ReachableViaLocalAreaNetwork, NetworkStatus::ReachableViaWiFi},
    };
    for (const auto& c : cases) {
        NativeScript::SetNetwork(c.word);
        // The change is delivered on the next frame, so the handler's status is read only after
        // this step.
        Engine::Runtime::Step();
        EXPECT_EQ(Engine::Application::InternetReachability(), c.reading) << c.word;
        EXPECT_EQ(handler->NetworkStatus(), c.status) << c.word;
    }
    // One report for each of the three moves, with none doubled.
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_THROW(NativeScript::SetNetwork("lan"), Engine::ArgumentException);
}

TEST_F(NativeScriptTest, TheCallRecordListsTheGamesCallsInOrder)
{
    StartWithBackgroundLog();
    // Creating the handler makes two native calls, the callback's registration and the first
    // status query. With the visibility callback set by StartWithBackgroundLog that gives the
    // three lines, in this order.
    ReachabilityHandler::Instance();
    const auto lines = NativeScript::CallRecord();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "com.zunkit.ZuActivity.ZuActivity.ZuActivitySetCallbackChangeVisibleState(proxy(com.zunkit.ZuActivity.IZunKitCallback))");
    EXPECT_EQ(lines[1], "com.zunkit.ZuNetworkReachability.ZuNetworkReachability.ZuNetworkReachabilityInit(proxy(com.zunkit.ZuActivity.IZunKitCallback))");
    EXPECT_EQ(lines[2], "com.zunkit.ZuNetworkReachability.ZuNetworkReachability.ZuNetworkReachabilityNetworkStatus()");
}
