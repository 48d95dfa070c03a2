/*
 * Plays a list of UI commands against the running game, one after another, and reports what the
 * screen shows as text dumps and pictures. Load checks the options and fills the queue, Start
 * hooks OnFrameEnd to the end of the frame, and Finish gives the exit code after the run. A
 * command that needs several frames returns false and is called again at the next frame end,
 * keeping its progress in members such as waitUntil_ and tapDoneFrame_. A failed command prints
 * its reason and sets exitCode_, which Finish hands back.
 */
#include "devtools/headless/UiDriver.h"

#include "devtools/game/UaService.h"
#include "devtools/headless/Autopick.h"
#include "devtools/headless/Autopilot.h"
#include "devtools/headless/UiInspector.h"
#include "devtools/uamenu/DevContent.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Objects.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Excerpt.h"
#include "engine/di/Context.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/sdk/CrashReporter.h"
#include "engine/sdk/LocalNotifications.h"
#include "engine/sdk/SdkCallRecord.h"
#include "game/flow/GameSignals.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/StateChangeController.h"
#include "framework/startup/Services.h"
#include "game/services/hub/ServicesHub.h"
#include "meta/ads/AdvertisingService.h"
#include "platform/notifications/NotificationManager.h"
#include "platform/native/NativeSimulation.h"
#include "ui/core/PopupWindowController.h"
#include "ui/menu/UiHintView.h"

#include <algorithm>
#include <cmath>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

namespace Brimrock::Headless {

namespace {

// Exit codes: 2 for options, scripts or a snapshot folder refused before the run, 5 for a run that
// ended with commands left, 6 for a command the screen or the game did not meet, 1 for a picture
// that a snapshot command could not write. A quit command sets its own code instead.
constexpr int kExitUnreadable = 2;
constexpr int kExitUnfinished = 5;
constexpr int kExitScreen = 6;
constexpr int kExitWriteFailed = 1;

void ToStdout(const std::string& text) { std::fputs(text.c_str(), stdout); }
void ToStderr(const std::string& text) { std::fputs(text.c_str(), stderr); }

// Puts two spaces before each line and ends each with a newline: "a\nb" becomes "  a\n  b\n". A
// newline at the end of the text adds no blank line, since the loop stops at the text's end, and
// an empty text stays empty.
std::string Indented(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos; the count is then far too large and
        // substr cuts it to the rest of the text.
        out += "  " + text.substr(start, end - start) + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// For example "frame 412, 6.87 s". The seconds are unscaled, so a slowed or paused game does not
// hold them back.
std::string FrameText()
{
    return "frame " + std::to_string(Engine::Time::FrameCount()) + ", " +
           Engine::Invariant::ToString(static_cast<double>(Engine::Time::UnscaledTime()), "F2") + " s";
}

// The container of the running scene's context; none without one.
std::shared_ptr<Engine::DiContainer> SceneContainer()
{
    // Looked up anew at each call rather than kept, so a scene change cannot leave the driver with
    // the container of a scene that is gone. A context that has not run yet counts as none.
    auto* context = Engine::FindObjectOfType<Engine::SceneContext>(true);
    return context && context->HasRun() ? context->ContainerPtr() : nullptr;
}

// Null while no scene context runs, its container is disposed or nothing is bound. Callers have to
// test it, since commands can run before the game is up.
std::shared_ptr<Brimrock::Flow::IStateChangeController> GameStates()
{
    auto container = SceneContainer();
    return container && !container->IsDisposed() ? container->TryResolve<Brimrock::Flow::IStateChangeController>() : nullptr;
}

// The project's popups; none before the project context runs.
std::shared_ptr<Pellik::IPopupWindowController> Popups()
{
    // Asked before Instance(), so that the lookup stays a plain test while no project context
    // exists.
    if (!Engine::ProjectContext::HasInstance()) return nullptr;
    auto container = Engine::ProjectContext::Instance().ContainerPtr();
    return container && !container->IsDisposed() ? container->TryResolve<Pellik::IPopupWindowController>() : nullptr;
}

} // namespace

// CLI11 keeps references to these fields and writes them while parsing, so this object must stay
// where it is until the command line has been parsed.
void UiDriverOptions::AddOptions(CLI::App& app)
{
    const std::string group = "Headless tools";
    app.add_flag("--dump-ui", dumpUi, "Print the shown UI at the end of every frame in which it changed")->group(group);
    app.add_option("--snapshot-dir", snapshotDir,
                   "Write PNGs of the frame (main camera, with the UI) into DIR: at each UI dump with --dump-ui, "
                   "else every second of game time")
        ->group(group);
    // The check refuses 0 and below, so a value above 0 tells OnFrameEnd that a frame step was
    // asked for; otherwise it counts seconds of game time.
    app.add_option("--snapshot-every", snapshotEvery, "With --snapshot-dir: a picture every N frames instead")
        ->check(CLI::PositiveNumber)
        ->group(group);
    app.add_flag("--snapshot-names", snapshotNames, "Draw object names beside the plain renderers in the pictures")
        ->group(group);
    app.add_option("--script", scriptFile, "Play a UI script, one command a line (README: script commands)")->group(group);
    app.add_option("--tap", taps, "Tap the shown object of this name or path (repeatable; after the script)")->group(group);
    app.add_option("--ua", ua,
                   "Give the developer menu's widget of this label or button text a value, TEXT[=VALUE] "
                   "(repeatable; after the script and the taps)")
        ->group(group);
    app.add_option("--utc-start", utcStart,
                   "The run's wall clock at its start, ISO 8601 UTC, e.g. 2024-05-01T09:00:00Z (default: now)")
        ->group(group);
}

// An empty print function falls back to stdout or stderr, so out_ and err_ can be called without a
// test.
UiDriver::UiDriver(UiDriverOptions options, Print out, Print err)
    : options_(std::move(options)), out_(out ? std::move(out) : Print(&ToStdout)), err_(err ? std::move(err) : Print(&ToStderr))
{
}

// Both callbacks capture this, so they must be gone before the members are; a token of 0 means
// that nothing was registered.
UiDriver::~UiDriver()
{
    if (system_) Engine::Runtime::RemoveSystem(system_);
    if (runtimeToken_) Engine::Runtime::Initialized().Disconnect(runtimeToken_);
}

// Checks all options before the run starts. On the first bad one it prints the reason, sets
// exitCode_ and returns false, with the command queue still untouched.
bool UiDriver::Load()
{
    std::vector<UiScriptCommand> commands;
    if (!options_.scriptFile.empty()) {
        std::optional<std::string> text = Engine::File::TryReadAllText(options_.scriptFile);
        if (!text) {
            err_("brimrock: the script '" + Engine::Excerpt(options_.scriptFile) + "' cannot be read\n");
            exitCode_ = kExitUnreadable;
            return false;
        }
        std::string error;
        if (!UiScript::Parse(*text, commands, error)) {
            err_("brimrock: the script '" + Engine::Excerpt(options_.scriptFile) + "' does not parse: " + error + "\n");
            exitCode_ = kExitUnreadable;
            return false;
        }
    }
    // Parsed here just to refuse a bad value before the run; the result is dropped, and
    // SetCommands parses the values again when it queues them.
    for (const std::string& value : options_.ua) {
        UiScriptCommand ua;
        std::string error;
        if (!UiScript::Ua(value, ua, error)) {
            err_("brimrock: --ua '" + value + "' does not parse: " + error + "\n");
            exitCode_ = kExitUnreadable;
            return false;
        }
    }
    if (!options_.snapshotDir.empty()) {
        try {
            // Made now, so that an unusable folder ends the run at once instead of showing up at
            // the first picture.
            Engine::Directory::CreateDirectory(options_.snapshotDir);
        } catch (const std::exception& e) {
            err_("brimrock: the snapshot folder '" + options_.snapshotDir + "' cannot be made: " + e.what() + "\n");
            exitCode_ = kExitUnreadable;
            return false;
        }
    }
    if (!options_.utcStart.empty()) {
        Engine::DateTime start;
        if (!Engine::DateTime::TryParseIso8601(options_.utcStart, start)) {
            err_("brimrock: --utc-start '" + Engine::Excerpt(options_.utcStart) + "' is not an ISO 8601 date and time\n");
            exitCode_ = kExitUnreadable;
            return false;
        }
        // Kept in a member because the handler below runs after Load has returned. SetUtcNowTicks
        // takes UTC, hence the conversion.
        utcStartTicks_ = start.ToUniversalTime().Ticks();
        // The runtime installs the run's clock when it starts: set it then.
        runtimeToken_ = Engine::Runtime::Initialized().Connect([this] {
            // Only a fake clock can be set. With another clock the run goes on after the message,
            // and exitCode_ is not touched.
            if (auto clock = std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current()))
                clock->SetUtcNowTicks(*utcStartTicks_);
            else
                err_("brimrock: --utc-start needs the run's fake clock; the wall clock is left as it is\n");
        });
    }
    SetCommands(std::move(commands));
    return true;
}

// Replaces the queue and starts it from the beginning: the given commands first, then the taps,
// then the developer menu values, whatever their order on the command line.
void UiDriver::SetCommands(std::vector<UiScriptCommand> commands)
{
    commands_ = std::move(commands);
    for (const std::string& tap : options_.taps) commands_.push_back(UiScript::Tap(tap));
    for (const std::string& value : options_.ua) {
        UiScriptCommand ua;
        std::string error;
        // After a successful Load each value is known to parse. Without that check, one that does
        // not parse is left out without a message.
        if (UiScript::Ua(value, ua, error)) commands_.push_back(std::move(ua));
    }
    next_ = 0;
}

void UiDriver::Start()
{
    // A second call keeps the system already there; two would run the commands twice a frame.
    if (system_) return;
    system_ = Engine::Runtime::AddSystem(Engine::FramePhase::EndOfFrame, 2000, "headless.ui", [this] { OnFrameEnd(); });
}

// Dumps and pictures come before the commands, so they show what the frame itself led to and not
// what this frame's commands are about to change.
void UiDriver::OnFrameEnd()
{
    if (options_.dumpUi) Dump(false);
    // With --dump-ui alone, Dump takes the pictures. Giving --snapshot-every as well brings back
    // the regular ones beside them.
    if (!options_.snapshotDir.empty() && (!options_.dumpUi || options_.snapshotEvery > 0)) {
        // Game time, so a slowed fight is not pictured more often than a plain one.
        const long long step = options_.snapshotEvery > 0
                                   ? static_cast<long long>(Engine::Time::FrameCount()) / options_.snapshotEvery
                                   : static_cast<long long>(std::floor(Engine::Time::ScaledTime()));
        // One picture for each new step. With N = 30, frames 60 to 89 all divide to step 2, so one
        // is taken at frame 60; by seconds, going from 1.98 to 2.01 moves the step from 1 to 2. A
        // long frame that jumps over several steps still gives one picture.
        if (step != lastSnapshotStep_) {
            lastSnapshotStep_ = step;
            Snapshot(Engine::Path::Combine(options_.snapshotDir, SnapshotName("frame")));
        }
    }
    // Commands that finish at once all run in the same frame. False leaves next_ where it is, so
    // the same command is called again at the next frame end, unless it has failed or quit and the
    // driver is stopped.
    while (!Stopped() && next_ < commands_.size()) {
        if (!RunCommand(commands_[next_])) break;
        ++next_;
    }
}

// With `always` the text is printed even when nothing changed, as the dump command needs;
// otherwise only when it differs from the last one printed.
void UiDriver::Dump(bool always)
{
    std::string text = UiInspector::DumpText();
    // Only the UI text is compared, so a change of the time scale or the header note alone prints
    // nothing. A forced dump also updates lastDump_, so the next frame does not repeat it.
    if (!always && lastDump_ && *lastDump_ == text) return;
    // A game slowed or stopped says so (a spell offer slows it); at full speed nothing is added.
    const std::string scale = Engine::Invariant::ToString(Engine::Time::TimeScale(), "0.##");
    // The scale is compared as rounded text: 0.5 adds ", time scale 0.5", while 1.004 rounds to
    // "1" and adds nothing.
    const std::string speed = scale != "1" ? ", time scale " + scale : std::string();
    const std::string note = headerNote_ ? headerNote_() : std::string();
    out_("brimrock: ui, " + FrameText() + speed + note + "\n" + Indented(text));
    lastDump_ = std::move(text);
    if (!options_.snapshotDir.empty()) Snapshot(Engine::Path::Combine(options_.snapshotDir, SnapshotName("ui-frame")));
}

// Gives "ui-frame-000412.png" for the first picture of that prefix in frame 412, then
// "ui-frame-000412-2.png" and "-3". The zero padding keeps the files in frame order when sorted by
// name.
std::string UiDriver::SnapshotName(const char* prefix)
{
    const long long frame = static_cast<long long>(Engine::Time::FrameCount());
    // The comma joins both steps under the if: names are forgotten only when a new frame begins,
    // since the frame number already keeps names of different frames apart.
    if (frame != snapshotFrame_) snapshotFrame_ = frame, namesThisFrame_.clear();
    char name[64];
    std::snprintf(name, sizeof name, "%s-%06lld.png", prefix, frame);
    // A second picture of one name in one frame gets a number, so neither replaces the other.
    for (int n = 2; std::find(namesThisFrame_.begin(), namesThisFrame_.end(), name) != namesThisFrame_.end(); ++n)
        std::snprintf(name, sizeof name, "%s-%06lld-%d.png", prefix, frame, n);
    namesThisFrame_.emplace_back(name);
    return name;
}

// Only the snapshot command looks at the result; pictures taken by OnFrameEnd and Dump leave the
// run going when a write fails.
bool UiDriver::Snapshot(const std::string& file)
{
    Engine::SnapshotOptions options;
    options.view = Engine::SnapshotView::MainCamera;
    options.drawNames = options_.snapshotNames;
    return Engine::SceneSnapshot::WritePng(file, options);
}

// True means done, go on to the next command. False means either not finished, call again next
// frame, or failed, in which case Fail has set exitCode_. Commands share waitUntil_, so each path
// that ends a wait has to clear it.
bool UiDriver::RunCommand(const UiScriptCommand& command)
{
    using Kind = UiScriptCommand::Kind;
    switch (command.kind) {
    case Kind::Wait: {
        // The first call fixes the deadline and later calls compare with it: a wait of 2 begun at
        // 10.0 ends in the first frame at 12.0 or later. Unscaled time lets it end even while the
        // game is paused.
        const double now = static_cast<double>(Engine::Time::UnscaledTime());
        if (!waitUntil_) waitUntil_ = now + command.seconds;
        // A little slack: frame times add up in floating point.
        if (now + 1e-6 < *waitUntil_) return false;
        waitUntil_.reset();
        return true;
    }
    case Kind::Tap: {
        // Set once the tap has been sent. From then on the command only waits, and does not look
        // for its target again, as the tap itself may have removed it.
        if (tapDoneFrame_) {
            if (Engine::Time::FrameCount() < *tapDoneFrame_) return false;
            tapDoneFrame_.reset();
            return true;
        }
        const TapCheck check = UiInspector::CheckTap(command.argument);
        // A target that cannot be tapped fails at once, so a script has to wait for the object
        // before it taps.
        if (!check.ok) {
            Fail(kExitScreen, command, check.error);
            return false;
        }
        // Sent at the end of frame 100, the tap is finished at the end of frame 102, and the next
        // command then runs in that same frame end, after the click.
        UiInspector::PlayTap(check.point);
        // Down in the next frame, up (and the click) in the one after.
        tapDoneFrame_ = Engine::Time::FrameCount() + 2;
        return false;
    }
    case Kind::Dump: Dump(true); return true;
    case Kind::Snapshot: {
        std::string file = command.argument;
        // A relative name goes into the snapshot folder when there is one. A rooted path, or a run
        // without the folder, uses the name as given.
        if (!options_.snapshotDir.empty() && !Engine::Path::IsPathRooted(file))
            file = Engine::Path::Combine(options_.snapshotDir, file);
        if (!Snapshot(file)) {
            Fail(kExitWriteFailed, command, "'" + Engine::Excerpt(file) + "' cannot be written");
            return false;
        }
        return true;
    }
    case Kind::ExpectText:
    case Kind::WaitText: {
        // Both kinds look for the argument anywhere inside a shown label, with case counting. An
        // expectation fails on the first miss, while a wait tries again each frame and fails only
        // once its time is up.
        const std::vector<std::string> texts = UiInspector::ShownTexts();
        for (const std::string& text : texts)
            if (text.find(command.argument) != std::string::npos) {
                // Without this the next wait would take over this one's deadline and could end too
                // early.
                waitUntil_.reset();
                return true;
            }
        if (command.kind == Kind::WaitText) {
            const double time = static_cast<double>(Engine::Time::UnscaledTime());
            if (!waitUntil_) waitUntil_ = time + command.seconds;
            if (time + 1e-6 < *waitUntil_) return false;
            waitUntil_.reset();
        }
        std::string shown;
        // The separator goes before each label but the first, giving "Play", "Shop" with the
        // quotes included.
        for (const std::string& text : texts) shown += (shown.empty() ? "\"" : ", \"") + text + "\"";
        Fail(kExitScreen, command, "no shown label has it; shown labels: " + (shown.empty() ? "none" : shown));
        return false;
    }
    case Kind::ExpectShown: {
        if (UiInspector::FindShown(command.argument)) return true;
        std::string buttons;
        for (const std::string& path : UiInspector::ShownButtons()) buttons += (buttons.empty() ? "" : ", ") + path;
        Fail(kExitScreen, command, "it is not shown; shown buttons: " + (buttons.empty() ? "none" : buttons));
        return false;
    }
    case Kind::Quit:
        // Set before quitting so that Finish returns the script's code. Returning false keeps the
        // commands after it from running in this frame.
        exitCode_ = command.code;
        Engine::Application::Quit(command.code);
        return false;
    case Kind::WaitState:
    case Kind::ExpectState:
    case Kind::State:
    case Kind::Pause:
    case Kind::Resume:
    case Kind::Autopilot:
    case Kind::Autopick:
    case Kind::Clock:
    case Kind::Dev:
    case Kind::Save:
    case Kind::PrintSave: return RunGameCommand(command);
    case Kind::Background:
    case Kind::Foreground:
    case Kind::Network:
    case Kind::NativeCalls:
    case Kind::SdkCalls:
    case Kind::Notifications: return RunPhoneCommand(command);
    case Kind::Hint:
    case Kind::Confirm: return RunPopupCommand(command);
    case Kind::Ua: return RunUaCommand(command);
    case Kind::Ad: return RunAdCommand(command);
    case Kind::Key: {
        if (keyDoneFrame_) {
            if (Engine::Time::FrameCount() < *keyDoneFrame_) return false;
            keyDoneFrame_.reset();
            return true;
        }
        // Down at the start of the next frame and up at the start of the one after (a
        // release in the frame of its press is carried on), so the key is down for one frame.
        const auto key = static_cast<Engine::KeyCode>(command.code);
        Engine::ScriptedInput::PressKey(key);
        Engine::ScriptedInput::ReleaseKey(key);
        // Pressed at the end of frame 100, the key is down during frame 101. The command ends at
        // the end of 101, so the next one still runs before the release at the start of 102.
        keyDoneFrame_ = Engine::Time::FrameCount() + 1;
        return false;
    }
    }
    return true;
}

// Done as soon as the request is made; the script does not wait for the ad. The answer is printed
// when it comes, which may be many frames later.
bool UiDriver::RunAdCommand(const UiScriptCommand& command)
{
    auto manager = Modules::General::Services::AdvertisingManager();
    if (!manager) {
        Fail(kExitScreen, command, "no ad manager runs");
        return false;
    }
    // The answer can come after the driver is gone. The weak pointer has then expired and nothing
    // is printed; the texts are copied into the callback because the command may be gone too.
    std::weak_ptr<int> alive = life_;
    auto answered = [alive, out = out_, module = command.argument,
                     placement = command.detail](Modules::General::AdActionResultType result) {
        if (alive.expired()) return;
        out("brimrock: ad " + module + " '" + placement + "': " + Modules::Advertising::ToString(result) + "\n");
    };
    try {
        manager->TryShowAdByModule(static_cast<Modules::General::AdModule>(command.code), command.detail, answered);
    } catch (const std::exception& e) {
        Fail(kExitScreen, command, std::string("the request failed: ") + e.what());
        return false;
    }
    return true;
}

// Applies one value to a widget of the developer menu within a single call, so the menu is not
// left open by it unless it was open before.
bool UiDriver::RunUaCommand(const UiScriptCommand& command)
{
    using Modules::UaMenu::ApplyResult;
    using Modules::UaMenu::DevContent;
    DevContent* host = DevContent::Instance();
    if (!host) {
        Fail(kExitScreen, command, "ua: the developer menu cannot be built");
        return false;
    }
    // Opened for the value and closed again, so its open and close notices run as for a user.
    const bool wasOpen = host->IsActive();
    // Taken before Apply, since applying a value may destroy the menu. The handle then gives null,
    // where the plain pointer would dangle.
    const Engine::Handle<DevContent> menu(host);
    host->SetActive(true);
    // Keeps a missing value apart from an empty one: without hasValue the widget gets none at all.
    const std::optional<std::string> value = command.hasValue ? std::optional<std::string>(command.detail) : std::nullopt;
    const ApplyResult result = host->Apply(command.argument, value);
    if (!wasOpen)
        if (DevContent* still = menu.Get()) still->SetActive(false);
    switch (result) {
    case ApplyResult::Applied: return true;
    case ApplyResult::NotThisWidget: Fail(kExitScreen, command, "ua: no widget '" + command.argument + "'"); return false;
    case ApplyResult::DoesNotFit:
        Fail(kExitScreen, command, "ua: '" + command.detail + "' does not fit '" + command.argument + "'");
        return false;
    }
    return true;
}

// Hints are found through the scene's container and confirm popups through the project's, so a
// confirm can be shown where no scene context runs.
bool UiDriver::RunPopupCommand(const UiScriptCommand& command)
{
    if (command.kind == UiScriptCommand::Kind::Hint) {
        auto container = SceneContainer();
        auto hints = container && !container->IsDisposed() ? container->TryResolve<Pellik::UiViewHintPresenter>() : nullptr;
        if (!hints) {
            Fail(kExitScreen, command, "no hint layer runs");
            return false;
        }
        hints->ShowSimpleHint(command.argument);
        return true;
    }
    auto popups = Popups();
    if (!popups) {
        Fail(kExitScreen, command, "no popup canvas runs");
        return false;
    }
    // Makes one callback for each button, holding its own copies of the printer and the caption.
    // The command ends once the popup is shown, and the answer is printed when a button is
    // pressed, for instance by a later tap.
    auto answered = [out = out_, caption = command.argument](const char* answer) {
        return [out, caption, answer] { out("brimrock: confirm '" + caption + "': " + answer + "\n"); };
    };
    try {
        popups->ShowPopupsConfirm(command.argument, command.detail, answered("OK"), answered("Cancel"), std::nullopt);
    } catch (const std::exception& e) {
        Fail(kExitScreen, command, std::string("the question cannot be asked: ") + e.what());
        return false;
    }
    return true;
}

bool UiDriver::RunGameCommand(const UiScriptCommand& command)
{
    using Kind = UiScriptCommand::Kind;
    using Brimrock::Flow::EGameState;
    switch (command.kind) {
    case Kind::WaitState:
    case Kind::ExpectState: {
        // The argument must be a state name that ParseGameState knows, since the result is used
        // without a test.
        const EGameState wanted = *Brimrock::Flow::ParseGameState(command.argument);
        auto states = GameStates();
        // A missing game counts as not there yet, so a wait may begin before the scene runs and
        // may last through a scene change.
        if (states && states->State() == wanted) {
            waitUntil_.reset();
            return true;
        }
        const std::string now = states ? "the state is " + Brimrock::Flow::ToString(states->State()) : "no game runs";
        if (command.kind == Kind::ExpectState) {
            Fail(kExitScreen, command, now);
            return false;
        }
        // A negative time means no limit: the command is tried until the state comes or the run
        // ends, and Finish then reports the wait as not ended.
        if (command.seconds < 0.0) return false;
        const double time = static_cast<double>(Engine::Time::UnscaledTime());
        if (!waitUntil_) waitUntil_ = time + command.seconds;
        if (time + 1e-6 < *waitUntil_) return false;
        waitUntil_.reset();
        Fail(kExitScreen, command, now + " after " + Engine::Invariant::ToString(command.seconds, "R") + " s");
        return false;
    }
    case Kind::State: {
        auto states = GameStates();
        if (!states) {
            Fail(kExitScreen, command, "no game runs");
            return false;
        }
        try {
            states->SetState(*Brimrock::Flow::ParseGameState(command.argument));
        } catch (const std::exception& e) {
            Fail(kExitScreen, command, std::string("the change failed: ") + e.what());
            return false;
        }
        return true;
    }
    case Kind::Save: {
        auto container = SceneContainer();
        auto bus = container ? container->TryResolve<Engine::SignalBus>() : nullptr;
        // This only fires the request, and the command does not wait for the save to be written.
        if (!bus || !bus->TryFire(Brimrock::Flow::SignalSaveGame{})) {
            Fail(kExitScreen, command, "no game runs");
            return false;
        }
        return true;
    }
    case Kind::PrintSave:
        for (const std::string& line : Brimrock::Flow::DescribeSavedGame()) out_("brimrock: save " + line + "\n");
        return true;
    case Kind::Pause:
    case Kind::Resume: {
        auto container = SceneContainer();
        auto bus = container ? container->TryResolve<Engine::SignalBus>() : nullptr;
        // Both commands send the same signal, with true for pause and false for resume.
        if (!bus || !bus->TryFire(Brimrock::Flow::SignalGamePause(command.kind == Kind::Pause))) {
            Fail(kExitScreen, command, "no game runs");
            return false;
        }
        return true;
    }
    case Kind::Autopilot: {
        // A second "on" keeps the one there; "off" lifts its finger at once, so the squad
        // stops where it stands.
        auto* pilot = Engine::FindObjectOfType<Autopilot>();
        if (command.argument == "on" && !pilot) {
            Engine::GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        } else if (command.argument == "off" && pilot) {
            // Done before the object is destroyed, while its finger number can still be read, and
            // only for a finger that is down, so no end is sent without a begin.
            if (pilot->IsFingerDown()) Engine::ScriptedInput::EndTouch(pilot->fingerId);
            Engine::Destroy(pilot->GetGameObject());
        }
        return true;
    }
    case Kind::Autopick: {
        auto* picker = Engine::FindObjectOfType<Autopick>();
        if (command.argument == "on" && !picker)
            Engine::GameObject::Create("Autopick")->AddComponent<Autopick>();
        else if (command.argument == "off" && picker)
            Engine::Destroy(picker->GetGameObject());
        return true;
    }
    case Kind::Clock: {
        auto clock = std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
        if (!clock) {
            Fail(kExitScreen, command, "the run's wall clock is not a fake clock");
            return false;
        }
        // One second is 10,000,000 ticks, so 90 seconds move the clock on by 900,000,000. The step
        // counts from the clock's present time, so repeated commands add up.
        clock->SetUtcNowTicks(clock->UtcNowTicks() + static_cast<std::int64_t>(command.seconds * 1e7));
        return true;
    }
    case Kind::Dev: {
        auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
        if (!ua) {
            Fail(kExitScreen, command, "the developer menu's service is not there");
            return false;
        }
        const std::string& what = command.argument;
        // Each word maps to one call on the service. For the on and off words, command.code is 0
        // for off and anything else for on.
        if (what == "reset") ua->Data().Reset();
        else if (what == "add-coins") {
            // Tested before the cast to int: 2147483647 still fits, while 2147483648 is refused
            // instead of turning into a different amount.
            if (command.amount < 0 || command.amount > std::numeric_limits<int>::max()) {
                Fail(kExitScreen, command, "the amount must be from 0 to 2147483647");
                return false;
            }
            ua->Data().AddCoins(static_cast<int>(command.amount));
        }
        else if (what == "add-chest") ua->Data().AddChest(command.detail);
        else if (what == "add-card") ua->Data().AddCard(command.detail);
        else if (what == "add-shards") ua->Data().AddShards(command.detail);
        else if (what == "skip-chest-timer") ua->Data().SkipChestTimer();
        else if (what == "skip-tutorial") ua->Gameplay().SkipTutorial();
        else if (what == "skip-gameplay-tutorial") ua->Gameplay().SkipGameplayTutorial();
        else if (what == "zero-damage") ua->Cheats().SetIsZeroDamage(command.code != 0);
        else if (what == "health-bars") ua->UaDebug().SetAreHealthBarsEnabled(command.code != 0);
        return true;
    }
    default: return true;
    }
}

bool UiDriver::RunPhoneCommand(const UiScriptCommand& command)
{
    using Kind = UiScriptCommand::Kind;
    // One try block covers all the phone commands, so an exception from any of them becomes a
    // failed command with its text as the reason and does not leave the frame loop.
    try {
        switch (command.kind) {
        case Kind::Background: {
            ZunKit::NativeScript::SendToBackground();
            // The switch has been handled: what the notification manager scheduled on it.
            const auto scheduled = Modules::Notifications::NotificationManager::Instance().LastScheduled();
            // The count is printed even when it is 0, so the output shows that the switch took
            // place and nothing was scheduled.
            out_("brimrock: notifications scheduled: " + std::to_string(scheduled.size()) + "\n");
            for (const auto& showing : scheduled)
                out_("brimrock: notification " + showing.notificationId + " '" + showing.title + "' at " +
                     showing.fireDate.ToString() + ", platform id " + showing.platformId + "\n");
            break;
        }
        case Kind::Foreground:
            // The game hears of the return on the next frame: the command ends once it has,
            // so that what follows (notifications, quit) sees the return handled.
            if (!foregroundSent_) {
                ZunKit::NativeScript::BringToForeground();
                foregroundSent_ = true;
            }
            // While this is false the command is called again each frame, and foregroundSent_
            // keeps the return from being sent a second time. It is cleared at the end so that a
            // later foreground command sends its own.
            if (!ZunKit::NativeScript::ForegroundHandled()) return false;
            foregroundSent_ = false;
            break;
        case Kind::Network: ZunKit::NativeScript::SetNetwork(command.argument); break;
        case Kind::NativeCalls:
            for (const std::string& line : ZunKit::NativeScript::CallRecord()) out_("brimrock: native call: " + line + "\n");
            break;
        case Kind::SdkCalls:
            for (const std::string& line : Engine::Sdk::SdkCallRecord::Lines()) out_("brimrock: sdk call: " + line + "\n");
            // The crash reporter's lines follow the other SDK lines under the same prefix, so the
            // order between the two groups is not the order in time.
            for (const std::string& line : Engine::Sdk::CrashReporter::Lines()) out_("brimrock: sdk call: " + line + "\n");
            break;
        case Kind::Notifications:
            for (const std::string& line : Engine::Sdk::LocalNotifications::RecordLines())
                out_("brimrock: notifications: " + line + "\n");
            break;
        default: break;
        }
    } catch (const std::exception& e) {
        Fail(kExitScreen, command, e.what());
        return false;
    }
    return true;
}

// Only prints the reason and records the code. The caller must return false afterwards, so that
// next_ stays on the failed command and the loop in OnFrameEnd ends.
void UiDriver::Fail(int code, const UiScriptCommand& command, const std::string& why)
{
    err_("brimrock: " + command.origin + ": " + Engine::Excerpt(command.text) + ": " + why + "\n");
    exitCode_ = code;
}

// To be called after the last frame. Commands still left in a run that was not stopped turn into
// exit code 5; an empty result means the driver has no code of its own to give.
std::optional<int> UiDriver::Finish()
{
    if (!Stopped() && next_ < commands_.size()) {
        const UiScriptCommand& command = commands_[next_];
        const bool waits = command.kind == UiScriptCommand::Kind::Wait || command.kind == UiScriptCommand::Kind::WaitText ||
                           command.kind == UiScriptCommand::Kind::WaitState;
        // A pending tap or key mark belongs to the command at next_, since it is set and cleared
        // while that command is the current one. It therefore tells a command that was under way
        // from one that had not begun.
        const char* what = waits           ? "the wait did not end"
                           : tapDoneFrame_ ? "the tap did not finish"
                           : keyDoneFrame_ ? "the key press did not finish"
                                           : "it did not get to run";
        Fail(kExitUnfinished, command,
             std::string(what) + " before the run ended at " + FrameText() + " (raise --frames to give it time)");
    }
    return exitCode_;
}

} // namespace Brimrock::Headless
