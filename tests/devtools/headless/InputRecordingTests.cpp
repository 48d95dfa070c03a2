// The touch recordings of --record-input and --play-input: written and read back exactly,
// played as the scripted touches they were, and refused whole when a file breaks a rule.
#include "devtools/headless/InputRecording.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "tests/support/EngineFixture.h"

#include <filesystem>

using Brimrock::Headless::InputRecording;
using Brimrock::Headless::RecordedTouch;

namespace {

// Builds touch recordings, takes them through saving, loading and playback, and checks what comes
// out. A sample recording goes to a file under dataDir_ and is loaded again, then becomes a script
// that ScriptedInput feeds to the engine's input as frames are stepped. A second test hands broken
// JSON texts straight to the parser and looks for the reason in its error.
class InputRecordingTest : public BrimTest::EngineTest {};

InputRecording Sample()
{
    InputRecording recording;
    recording.Add({0, RecordedTouch::Phase::Begin, 0, {540, 480}});
    recording.Add({1, RecordedTouch::Phase::Move, 0, {603.5f, 773.25f}});
    // The end comes three frames after the move, so playback has to cross frames 2 and 3, for
    // which nothing is recorded.
    recording.Add({4, RecordedTouch::Phase::End, 0, {}});
    return recording;
}

} // namespace

TEST_F(InputRecordingTest, ARecordingReadsBackAsItWasWrittenAndPlaysItsTouches)
{
    const std::string path = dataDir_ + "/touches.json";
    std::string error;
    ASSERT_TRUE(Sample().Save(path, error)) << error;
    auto read = InputRecording::Load(path, error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->Touches().size(), 3u);
    EXPECT_EQ(read->Touches()[1].frame, 1);
    // Both numbers have exact float forms, so this plain comparison holds if the text form loses
    // nothing.
    EXPECT_EQ(read->Touches()[1].position, Engine::Vector2(603.5f, 773.25f));
    EXPECT_EQ(read->ToJson(), Sample().ToJson());

    // Recorded frames count from Play: frame 0 is the first Step, frame 1 the second, and Run(3)
    // covers frames 2, 3 and 4, where the finger lifts. The ended touch is still listed in that
    // frame and gone one Step later.
    Engine::ScriptedInput::Play(read->ToScript());
    Engine::Runtime::Step();
    ASSERT_EQ(Engine::Input::TouchCount(), 1);
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Began);
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::Input::GetTouch(0).position, Engine::Vector2(603.5f, 773.25f));
    Engine::Runtime::Run(3);
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Ended);
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::Input::TouchCount(), 0);

    EXPECT_FALSE(InputRecording::Load(dataDir_ + "/missing.json", error));
    EXPECT_EQ(error, "cannot be read");
}

TEST_F(InputRecordingTest, AFileThatBreaksARuleIsRefusedWithItsReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Reasons are matched as parts of the error, so a row holds the telling words alone. Touches
    // are numbered from 1: an entry at frame 2 after one at frame 3 is reported as touch 2.
    const Case cases[] = {
        {"not json", "not JSON"},
        {R"({"version": 2, "touches": []})", "version 1"},
        {R"({"version": 1})", "no \"touches\""},
        {R"({"version": 1, "touches": [{"frame": 3, "phase": "begin", "finger": 0, "x": 1, "y": 1},
                                      {"frame": 2, "phase": "end", "finger": 0}]})", "touch 2: frames must not go back"},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "move", "finger": 0, "x": 1, "y": 1}]})", "is not down"},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "begin", "finger": 1, "x": 1, "y": 1},
                                      {"frame": 1, "phase": "begin", "finger": 1, "x": 1, "y": 1}]})", "already down"},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "begin", "finger": 10, "x": 1, "y": 1}]})", "\"finger\""},
        {R"({"version": 1, "touches": [{"frame": -1, "phase": "begin", "finger": 0, "x": 1, "y": 1}]})", "\"frame\""},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "tap", "finger": 0}]})", "\"phase\""},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "begin", "finger": 0, "y": 1}]})", "\"x\""},
        {R"({"version": 1, "touches": [{"frame": 0, "phase": "begin", "finger": 0, "x": 1e30, "y": 1}]})", "\"x\""},
        {R"({"version": 1, "touches": [7]})", "touch 1: not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputRecording::FromJson(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
