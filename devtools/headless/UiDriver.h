// Watching and driving a headless run's UI from its command line: --dump-ui prints the
// UI dump at the end of every frame in which it changed (and of the first), --snapshot-dir
// writes a PNG of the frame at each dump, --script, --tap and --ua play commands
// (UiScript.h; the taps of --tap, then the values of --ua, run after the script's commands).
//
// The driver runs at the end of each frame, after the frame's destroys. Script commands
// run one after another in that step until one has to wait: `wait` for its time, `tap` for
// the two frames of its touch (so the next command sees what the tap did).
//
// Exit codes: 2 a script or a --ua that does not parse (Load fails, before the run starts);
// 6 a tap whose target is not shown, is covered or takes no touch, an expectation that
// fails, or a developer menu value that no widget takes ("ua: no widget 'TEXT'", "ua:
// 'VALUE' does not fit 'TEXT'");
// 5 a script still waiting when the run ends (its frame limit); 1 a snapshot that cannot
// be written; `quit N` quits the application with N. A failure stops the script at once,
// and the run loop stops on Stopped().
#pragma once

#include "devtools/headless/UiScript.h"
#include "engine/core/Runtime.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace Brimrock::Headless {

struct UiDriverOptions {
    bool dumpUi = false;
    std::string snapshotDir;
    // Pictures without --dump-ui: every this many frames; 0 takes one each second of game time.
    int snapshotEvery = 0;
    // Object names drawn beside the boxes of plain renderers.
    bool snapshotNames = false;
    std::string scriptFile;
    std::vector<std::string> taps;
    // "TEXT[=VALUE]" for the developer menu, after the taps.
    std::vector<std::string> ua;
    // ISO 8601 text; empty keeps the clock the runtime starts with.
    std::string utcStart;

    // --dump-ui, --snapshot-dir DIR, --snapshot-every N, --snapshot-names, --script FILE,
    // --tap NAME and --ua TEXT[=VALUE] (repeatable).
    void AddOptions(CLI::App& app);
    bool Any() const
    {
        return dumpUi || !snapshotDir.empty() || !scriptFile.empty() || !taps.empty() || !ua.empty() || !utcStart.empty();
    }
};

class UiDriver {
public:
    using Print = std::function<void(const std::string&)>;

    // Prints dumps to `out` and failures to `err` (stdout and stderr by default).
    explicit UiDriver(UiDriverOptions options, Print out = {}, Print err = {});
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Reads and parses the script, makes the snapshot folder and checks --utc-start (set
    // on the run's clock when the runtime starts); false with the failure printed (exit
    // code 2) when one cannot be done.
    bool Load();
    // Loads commands directly (tests); the taps and the values of the options follow them.
    void SetCommands(std::vector<UiScriptCommand> commands);
    // Runs at the end of every frame from now on.
    void Start();

    // A failure or `quit` ended the script: the run loop should stop.
    bool Stopped() const { return exitCode_.has_value(); }
    // Every command ran (true without commands).
    bool ScriptDone() const { return next_ >= commands_.size(); }
    // A script or a tap of the options was given.
    bool HasCommands() const { return !commands_.empty(); }
    // A script line or a tap: something that may play the screens (card offers, say) as a
    // player would. Developer-menu values alone play nothing.
    bool HasPlayingCommands() const
    {
        for (const UiScriptCommand& command : commands_)
            if (command.kind != UiScriptCommand::Kind::Ua) return true;
        return false;
    }
    // After the run: a script that did not get to its end fails (5). The exit code the
    // driver decided (failure or quit), if any.
    std::optional<int> Finish();

    // One end-of-frame step (the frame system calls it).
    void OnFrameEnd();

    // Text the game adds to each dump's header line (", player input blocked"); empty adds
    // nothing. The game knows its own state; the driver only prints it.
    void SetHeaderNote(std::function<std::string()> note) { headerNote_ = std::move(note); }

private:
    void Dump(bool always);
    bool Snapshot(const std::string& file);
    // "<prefix>-<frame>.png", numbered after the first in one frame.
    std::string SnapshotName(const char* prefix);
    // Runs the current command; false when it has to wait (or the script stopped).
    bool RunCommand(const UiScriptCommand& command);
    // The commands that drive the game (states, pause, clock, developer menu).
    bool RunGameCommand(const UiScriptCommand& command);
    // The phone's events, played through the native-library simulator.
    bool RunPhoneCommand(const UiScriptCommand& command);
    // hint and confirm: the hint layer and the popup canvas.
    bool RunPopupCommand(const UiScriptCommand& command);
    // ua: a value for the developer menu.
    bool RunUaCommand(const UiScriptCommand& command);
    // ad: a request to the ad manager; its answer is printed when it comes.
    bool RunAdCommand(const UiScriptCommand& command);
    void Fail(int code, const UiScriptCommand& command, const std::string& why);

    UiDriverOptions options_;
    Print out_;
    Print err_;
    std::vector<UiScriptCommand> commands_;
    std::size_t next_ = 0;
    std::optional<double> waitUntil_;
    std::optional<std::int64_t> tapDoneFrame_;
    std::optional<std::int64_t> keyDoneFrame_;
    // A `foreground` whose return the game has not handled yet.
    bool foregroundSent_ = false;
    std::optional<int> exitCode_;
    std::optional<std::string> lastDump_;
    // The periodic pictures: the frame or the whole second of game time of the last one.
    long long lastSnapshotStep_ = -1;
    // The names of the pictures taken in the current frame, so a second one gets its own.
    long long snapshotFrame_ = -1;
    std::vector<std::string> namesThisFrame_;
    std::function<std::string()> headerNote_;
    Engine::Runtime::SystemId system_ = 0;
    std::optional<std::int64_t> utcStartTicks_;
    Engine::SignalToken runtimeToken_ = 0;
    // Tells answers that come after the driver has gone (an ad's) not to print.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Brimrock::Headless
