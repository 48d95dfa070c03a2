// The game's main job. Headless by default: boots the engine over the content
// folder, loads the start scene ("Main": the game boots through its installers and its
// loading state, see GameRun.h), runs frames and prints the state changes, the module
// services' lines and a summary. With --level it starts the module services, plays that
// location room by room to its result instead (see LevelRun.h), the squad steered by the
// joystick autopilot or a played touch script, and prints the squad, one line per room
// (enemies, loot, boxes, the squad's walk) and the result (stars, coins, soft currency,
// the end-state hash). The UI options (--dump-ui, --snapshot-dir, --script, --tap, --ua) watch
// and drive the run (devtools/headless/UiDriver.h); F1 opens and closes the developer menu,
// and --dev-menu opens it when the scene starts; --ads-simulator lets the in-house ad
// simulator run here, so its banner and full-screen placeholders show.
#include "app/brimrock/CommandLine.h"
#include "app/brimrock/GameRun.h"
#include "app/brimrock/LevelRun.h"
#include "devtools/headless/FrameTimes.h"
#include "devtools/headless/UiDriver.h"
#include "devtools/uamenu/DevContent.h"
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/Time.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/log/Debug.h"
#include "engine/log/Excerpt.h"
#include "engine/sdk/CrashReporter.h"
#include "framework/common/AssetLink.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/ServicesInitialization.h"
#include "framework/startup/Services.h"
#include "meta/ads/AdvertisingEditorService.h"
#include "modules/abtest/AbTestService.h"
#include "modules/analytics/AnalyticsProcessor.h"
#include "modules/analytics/TestAppsFlyer.h"
#include "modules/audio/SoundManager.h"
#include "platform/native/NativeSimulation.h"
#include "platform/native/ZuApplicationStateRegister.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// "sounds: <n> started, peak <m> active, <k> missing keys" of the run's sound manager.
std::string SoundsText()
{
    const Modules::Audio::SoundManager* sounds = Modules::Audio::SoundManager::InstanceIfExist();
    return sounds ? sounds->CountsText() : std::string("sounds: 0 started, peak 0 active, 0 missing keys");
}

struct Options {
    long long frames = 600;
    bool framesGiven = false;
    unsigned seed = 0;
    std::string dataDir;
    std::string contentDir;
    // Default: "Main", with --level "Boot".
    std::string scene;
    std::string nativeSim;
    std::optional<int> level;
    // The language of the game's texts after start (a name or number of the system languages).
    std::string language;
    float clearAfter = -1.0f;
    std::string deck;
    std::string spellPicks;
    float engageDistance = 6.0f;
    std::string recordInput;
    std::string playInput;
    bool printSave = false;
    bool zeroDamage = false;
    bool healthBars = false;
    bool devMenu = false;
    bool adsSimulator = false;
    bool appsFlyerTestPanel = false;
    std::string analyticsLog;
    std::string abDump;
    std::string frameTimes;
    Brimrock::Headless::UiDriverOptions ui;
};

// --dev-menu: the developer menu opens once the scene has started (it only shows);
// --appsflyer-test-panel: the attribution SDK's test panel, drawn over everything.
void OpenDevMenu(const Options& options)
{
    if (options.appsFlyerTestPanel) Modules::AppsFlyer::TestAppsFlyer::Open();
    if (!options.devMenu) return;
    if (Modules::UaMenu::DevContent* menu = Modules::UaMenu::DevContent::Instance()) menu->SetActive(true);
}

// Frames a level run may take when --frames is not given: ten minutes of game time.
constexpr long long LevelFrameLimit = 36000;
// The loading state's start of the module services stopped on an error.
constexpr int ExitLoadingStopped = 7;

// "Ranger,Knight" as its ids; empty names are left out.
std::vector<std::string> DeckIds(const std::string& text)
{
    std::vector<std::string> ids;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        std::string id = text.substr(from, comma - from);
        id.erase(0, id.find_first_not_of(" \t"));
        id.erase(id.find_last_not_of(" \t") + 1);
        if (!id.empty()) ids.push_back(id);
        from = comma + 1;
    }
    return ids;
}

// The farthest the autopilot may hold the squad from its enemy, world units.
constexpr double MaxEngageDistance = 1000.0;

// The number options as given on the command line.
struct NumberTexts {
    std::optional<std::string> frames, seed, level, clearAfter, engageDistance;
};

// Reads the number options into `options`; the first refusal is the message to print.
std::optional<std::string> ReadNumbers(const NumberTexts& texts, Options& options)
{
    using Brimrock::CommandLine::ReadReal;
    using Brimrock::CommandLine::ReadWhole;
    long long whole = 0;
    double real = 0.0;
    if (texts.frames) {
        if (auto error = ReadWhole("--frames", *texts.frames, 0, std::numeric_limits<long long>::max(),
                                   "a whole number of frames from 0 to 9223372036854775807", whole))
            return error;
        options.frames = whole;
        options.framesGiven = true;
    }
    if (texts.seed) {
        if (auto error = ReadWhole("--seed", *texts.seed, 0, std::numeric_limits<unsigned>::max(),
                                   "a whole number from 0 to 4294967295", whole))
            return error;
        options.seed = static_cast<unsigned>(whole);
    }
    if (texts.level) {
        if (auto error = ReadWhole("--level", *texts.level, 0, std::numeric_limits<int>::max(),
                                   "a location number from 0", whole))
            return error;
        options.level = static_cast<int>(whole);
    }
    if (texts.clearAfter) {
        if (auto error = ReadReal("--clear-after", *texts.clearAfter, -1e9, 1e9, false,
                                  "a number of seconds (negative: never)", real))
            return error;
        options.clearAfter = static_cast<float>(real);
    }
    if (texts.engageDistance) {
        if (auto error = ReadReal("--engage-distance", *texts.engageDistance, 0.0, MaxEngageDistance, true,
                                  "a positive distance in world units (at most 1000)", real))
            return error;
        options.engageDistance = static_cast<float>(real);
    }
    return std::nullopt;
}

// A list option given as `text` and read as `ids`: false (with the message printed) when
// it names nothing or something the content does not know as a `what`.
bool CheckIds(const char* option, const std::string& text, const std::vector<std::string>& ids, const char* what,
              std::vector<std::string> (*unknownOf)(const std::vector<std::string>&))
{
    if (text.empty()) return true;
    if (ids.empty()) {
        std::fprintf(stderr, "brimrock: %s names no %s\n", option, what);
        return false;
    }
    const auto unknown = unknownOf(ids);
    if (unknown.empty()) return true;
    std::fprintf(stderr, "brimrock: %s: '%s' is no %s of the content\n", option, Engine::Excerpt(unknown.front()).c_str(),
                 what);
    return false;
}

// The path options as given; the first refusal is the message to print.
std::optional<std::string> CheckPaths(const CLI::App& app, const Options& options)
{
    // An empty folder would quietly become the user's own data folder.
    if (app.get_option("--data-dir")->count() > 0 && options.dataDir.empty())
        return "--data-dir must name a folder, not be empty";
    // An empty file name would quietly write nothing.
    for (const auto& [option, path] : {std::pair{"--record-input", &options.recordInput},
                                       std::pair{"--frame-times", &options.frameTimes}})
        if (app.get_option(option)->count() > 0 && path->empty())
            return std::string(option) + " must name a file, not be empty";
    // The recording and the frame times replace a plain file only; a link, a device, a pipe
    // (which would hold the run until something reads it) or a folder stays as it is.
    for (const auto& [option, path] : {std::pair{"--record-input", &options.recordInput},
                                       std::pair{"--frame-times", &options.frameTimes}}) {
        struct stat info {};
        if (!path->empty() && ::lstat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return std::string(option) + " '" + Engine::Excerpt(*path) +
                   "' exists and is not a regular file; it is left as it is";
    }
    return std::nullopt;
}

int RunLevel(const Options& options, Brimrock::Headless::UiDriver& ui,
             const std::optional<Brimrock::Headless::InputRecording>& playInput, Brimrock::Headless::FrameTimes* frameTimes)
{
    if (auto error = Brimrock::LevelRun::CheckLevel(*options.level)) {
        std::fprintf(stderr, "brimrock: %s\n", error->c_str());
        return 2;
    }
    Brimrock::LevelRunOptions runOptions;
    runOptions.level = *options.level;
    runOptions.clearAfter = options.clearAfter;
    runOptions.deck = DeckIds(options.deck);
    runOptions.engageDistance = options.engageDistance;
    runOptions.recordInput = !options.recordInput.empty();
    runOptions.zeroDamage = options.zeroDamage;
    runOptions.healthBars = options.healthBars;
    runOptions.spellPicks = DeckIds(options.spellPicks);
    // Each card is a squad of heroes: a deck of thousands would never get through its start.
    if (const std::size_t most = Brimrock::LevelRun::MaxSquadCards(); runOptions.deck.size() > most) {
        std::fprintf(stderr, "brimrock: --deck names %zu squad cards; a battle fields at most %zu\n",
                     runOptions.deck.size(), most);
        return 2;
    }
    if (!CheckIds("--deck", options.deck, runOptions.deck, "squad card", &Brimrock::LevelRun::UnknownSquadCards) ||
        !CheckIds("--spell-picks", options.spellPicks, runOptions.spellPicks, "spell", &Brimrock::LevelRun::UnknownSpells))
        return 2;
    runOptions.playInput = playInput;
    // A UI script plays the card offers as a player would; without one (developer-menu
    // values alone included) the run picks.
    runOptions.pickCards = !ui.HasPlayingCommands();
    Brimrock::LevelRun run(runOptions);
    run.Start();
    if (frameTimes) frameTimes->Start([&run] { return "room " + std::to_string(run.Result().rooms.size()); });
    OpenDevMenu(options);
    std::printf("brimrock: %s\n", run.SquadLine().c_str());
    const long long limit = options.framesGiven ? options.frames : LevelFrameLimit;
    const long long startFrame = Engine::Time::FrameCount();
    // A UI script may go on after the result (to close its window, say).
    Engine::Runtime::RunUntil([&] { return ui.Stopped() || (run.IsFinished() && ui.ScriptDone()); }, limit);
    const long long ran = Engine::Time::FrameCount() - startFrame;
    // A run cut short reports the room it stopped in as it stands.
    if (!run.IsFinished()) run.CloseCurrentRoom();

    for (const auto& room : run.Result().rooms) std::printf("brimrock: %s\n", run.RoomLine(room).c_str());
    std::printf("brimrock: %s; %s; %lld frames, %.2f s of game time, seed %u; end-state hash %s\n", run.Summary().c_str(),
                SoundsText().c_str(), ran, Engine::Time::ScaledTimeAsDouble(), options.seed,
                Brimrock::LevelRun::HashText(run.EndStateHash()).c_str());
    // The result is out before anything is torn down: a fault in the teardown must not take
    // the lines a pipe still buffers with it.
    std::fflush(stdout);
    if (!options.recordInput.empty()) {
        std::string error;
        if (!run.RecordedInput().Save(options.recordInput, error)) {
            std::fprintf(stderr, "brimrock: --record-input '%s' could not be written: %s\n", options.recordInput.c_str(),
                         error.c_str());
            return 1;
        }
    }
    if (!run.IsFinished()) return 4;
    // A squad that fell is a result like a win; a level that ended as failed with its
    // heroes standing, or with no squad ever spawned, could not be played.
    const bool defeated =
        run.Result().roomReached > 0 && !run.Result().squad.empty() && run.Result().heroes.empty();
    return run.Result().isWin || defeated ? Engine::Application::ExitCode() : 5;
}

// --print-save: both stored copies of the saved game and the one a load takes. The game
// does not start, so neither copy is touched (a bad file is moved aside only by a save).
int PrintSave(const Options& options)
{
    Engine::RuntimeConfig config;
    config.contentDir = options.contentDir;
    config.persistentDataDir = options.dataDir;
    Engine::Runtime::Initialize(config);
    std::printf("brimrock: save folder '%s'\n", Engine::AppPaths::PersistentDataPath().c_str());
    for (const std::string& line : Brimrock::Flow::DescribeSavedGame()) std::printf("brimrock: save %s\n", line.c_str());
    Engine::Runtime::Shutdown();
    return 0;
}

int Run(const Options& options)
{
    if (options.printSave) return PrintSave(options);
    Brimrock::Headless::UiDriver ui(options.ui);
    if (!ui.Load()) return 2;
    std::optional<Engine::SystemLanguage> language;
    if (!options.language.empty()) {
        language = Engine::ParseSystemLanguage(options.language);
        if (!language) {
            std::fprintf(stderr, "brimrock: --language '%s' is not a language name (English, Russian, ...) or number\n",
                         Engine::Excerpt(options.language).c_str());
            return 2;
        }
    }
    // A touch script is read whole before the run, as the UI script is.
    std::optional<Brimrock::Headless::InputRecording> playInput;
    if (!options.playInput.empty()) {
        std::string error;
        playInput = Brimrock::Headless::InputRecording::Load(options.playInput, error);
        if (!playInput) {
            std::fprintf(stderr, "brimrock: --play-input '%s': %s\n", Engine::Excerpt(options.playInput).c_str(),
                         error.c_str());
            return 2;
        }
    }
    Engine::RuntimeConfig config;
    config.seed = options.seed;
    config.contentDir = options.contentDir;
    config.persistentDataDir = options.dataDir;
    Engine::Runtime::Initialize(config);

    if (!Engine::Directory::Exists(Engine::AppPaths::ContentPath())) {
        std::fprintf(stderr, "brimrock: the content folder '%s' does not exist\n", Engine::AppPaths::ContentPath().c_str());
        Engine::Runtime::Shutdown();
        return 2;
    }
    // The desktop's way into the developer menu (a phone opens it with four fingers).
    Modules::UaMenu::DevContent::EnableKeyboardShortcut();
    // --analytics-log: one JSON line per event the analytics dispatcher routes. It only
    // watches: nothing it does changes what is sent.
    std::ofstream analyticsLog;
    Engine::SignalToken analyticsLogToken = 0;
    if (!options.analyticsLog.empty()) {
        analyticsLog.open(options.analyticsLog, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!analyticsLog) {
            std::fprintf(stderr, "brimrock: --analytics-log '%s' cannot be written\n", options.analyticsLog.c_str());
            Engine::Runtime::Shutdown();
            return 2;
        }
        analyticsLogToken = Modules::Analytics::AnalyticsProcessor::OnEventRouted().Connect(
            [&analyticsLog](const Modules::Analytics::RoutedEvent& event) {
                analyticsLog << event.ToJsonLine() << '\n';
                analyticsLog.flush();
            });
    }
    struct LogDetach {
        Engine::SignalToken token;
        ~LogDetach()
        {
            if (token) Modules::Analytics::AnalyticsProcessor::OnEventRouted().Disconnect(token);
        }
    } analyticsLogDetach{analyticsLogToken};
    // --ab-dump: the A/B records as the start filled them, appended to FILE as one compact
    // JSON object per start. It only reads them.
    if (!options.abDump.empty()) {
        std::ofstream probe(options.abDump, std::ios::out | std::ios::app | std::ios::binary);
        if (!probe) {
            std::fprintf(stderr, "brimrock: --ab-dump '%s' cannot be written\n", options.abDump.c_str());
            Engine::Runtime::Shutdown();
            return 2;
        }
    }
    const Engine::SignalToken abDumpToken =
        options.abDump.empty() ? 0 : Modules::AbTest::AbTestService::OnAbTestServiceInitialized().Connect([&options] {
            if (auto abTests = Modules::General::Services::AbTestService())
                Modules::AbTest::AbTestService::DumpTestsData(options.abDump, abTests->TestsData());
        });
    struct AbDumpDetach {
        Engine::SignalToken token;
        ~AbDumpDetach()
        {
            if (token) Modules::AbTest::AbTestService::OnAbTestServiceInitialized().Disconnect(token);
        }
    } abDumpDetach{abDumpToken};
    // --frame-times: each frame's wall and main-thread CPU time. It only measures.
    std::optional<Brimrock::Headless::FrameTimes> frameTimes;
    if (!options.frameTimes.empty()) {
        frameTimes.emplace(options.frameTimes);
        std::string error;
        if (!frameTimes->Open(error)) {
            std::fprintf(stderr, "brimrock: --frame-times '%s' %s\n", Engine::Excerpt(options.frameTimes).c_str(),
                         error.c_str());
            Engine::Runtime::Shutdown();
            return 2;
        }
    }
    // The phone's Java side, with the thread dispatcher, before anything calls it. An answers
    // file that cannot be used is a bad option: one line that names it.
    try {
        ZunKit::StartNativeSimulator(options.nativeSim);
    } catch (const std::runtime_error& e) {
        if (options.nativeSim.empty()) throw;
        std::fprintf(stderr, "brimrock: %s\n", e.what());
        Engine::Runtime::Shutdown();
        return 2;
    }
    // Before the loading state hands the simulator to the ad manager, which drops an
    // unsupported service at its start.
    Modules::Advertising::EditorAdvertisingServiceImplementor::SetSupportedByCurrentPlatform(options.adsSimulator);
    // The crash reporter hears of every exception logged from now on.
    Engine::Sdk::CrashReporter::Install();
    ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground(
        [](bool background) { std::printf("brimrock: background: %s\n", background ? "true" : "false"); });
    Corvel::GUIDMapper::RuntimeInitialize();
    const std::string sceneName = !options.scene.empty() ? options.scene : options.level ? "Boot" : "Main";
    int code = 0;
    if (options.level) {
        // The loading state starts the module services on the game path; a level run
        // starts them itself, before its scene, as on the phone.
        Brimrock::Flow::ServicesInitialization services;
        services.StartInitialization({});
        services.SettleNetworkStart();
        Engine::Scene* scene = Engine::SceneManager::LoadScene(sceneName);
        if (!scene || scene->RootCount() == 0) {
            std::fprintf(stderr, "brimrock: the start scene '%s' could not be loaded\n", sceneName.c_str());
            Engine::Runtime::Shutdown();
            return 3;
        }
        ui.Start();
        code = RunLevel(options, ui, playInput, frameTimes ? &*frameTimes : nullptr);
    } else {
        Brimrock::GameRun game;
        if (!game.Start(sceneName)) {
            std::fprintf(stderr, "brimrock: the start scene '%s' could not be loaded\n", sceneName.c_str());
            Engine::Runtime::Shutdown();
            return 3;
        }
        if (language && !game.ChangeLanguage(*language))
            std::fprintf(stderr, "brimrock: --language: the scene '%s' has no game texts to switch\n", sceneName.c_str());
        OpenDevMenu(options);
        ui.SetHeaderNote([&game] { return game.DumpNote(); });
        ui.Start();
        if (frameTimes) frameTimes->Start([&game] { return Brimrock::Flow::ToString(game.State()); });
        const long long startFrame = Engine::Time::FrameCount();
        // The loading state waits for the network in real time; those frames are part of the run.
        const int settled = game.SettleNetworkStart();
        Engine::Runtime::RunUntil([&] { return ui.Stopped() || game.IsStopped(); },
                                  std::max<long long>(0, options.frames - settled));
        const long long ran = Engine::Time::FrameCount() - startFrame;
        std::printf("brimrock: scene '%s', %s; %s; %lld frames, %.2f s of game time, %zu objects, seed %u\n",
                    sceneName.c_str(), game.Summary().c_str(), SoundsText().c_str(), ran, Engine::Time::ScaledTimeAsDouble(),
                    Engine::Runtime::LiveObjectCount(), options.seed);
        std::fflush(stdout);
        if (game.IsStopped()) {
            std::fprintf(stderr, "brimrock: loading stopped: a module service reported an error (see the log)\n");
            Engine::Runtime::Shutdown();
            return ExitLoadingStopped;
        }
        code = Engine::Application::ExitCode();
    }
    if (auto uiCode = ui.Finish()) code = *uiCode;
    if (frameTimes && !frameTimes->Finish())
        std::fprintf(stderr, "brimrock: --frame-times '%s' could not be written in full\n",
                     Engine::Excerpt(options.frameTimes).c_str());
    Engine::Runtime::Shutdown();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Brimrock main job (headless): boots the game, or plays one location with --level."};
    app.footer("Options, script commands and exit codes: README.md; the long reference: docs/.");
    Options options;
    NumberTexts numbers;
    const std::string game = "Game";
    const std::string levelRun = "Level run (with --level)";
    const std::string phone = "Phone simulator";
    const std::string developer = "Developer switches";
    app.add_option("--frames", numbers.frames, "Frames to run (default 600; with --level: at most, default 36000)")
        ->group(game);
    app.add_option("--seed", numbers.seed, "Seed of the shared random generator (default 0)")->group(game);
    app.add_option("--data-dir", options.dataDir,
                   "Persistent-data folder, created when missing (default: $BRIM_DATA_DIR or ~/.local/share/brimrock)")
        ->group(game);
    app.add_option("--content-dir", options.contentDir, "Content folder (default: $BRIM_CONTENT_DIR or ./content)")
        ->group(game);
    app.add_option("--scene", options.scene, "Start scene (default Main, with --level Boot)")->group(game);
    auto* level = app.add_option("--level", numbers.level, "Play this location (0-based) room by room to its result")
                      ->group(levelRun);
    app.add_option("--language", options.language,
                   "Switch the game's texts to this language after start (a name of Languages/Info, e.g. English; "
                   "default: the content's first)")
        ->excludes(level)
        ->group(game);
    app.add_flag("--print-save", options.printSave,
                 "Print the saved game's file and preference copies (state, where reading stopped, UtcTime, JSON) "
                 "and which one a load takes, then exit without starting the game")
        ->group(game);
    app.add_option("--deck", options.deck,
                   "The squad's cards, squad card ids separated by commas (default: the content's party)")
        ->group(levelRun);
    app.add_option("--spell-picks", options.spellPicks,
                   "The spells picked at each full mana bar, spell ids separated by commas, used in turn (default: "
                   "the content's spells in order)")
        ->group(levelRun);
    app.add_option("--engage-distance", numbers.engageDistance,
                   "How near the autopilot takes the squad to the nearest enemy, world units (default 6)")
        ->group(levelRun);
    auto* record = app.add_option("--record-input", options.recordInput,
                                  "Write the touches the autopilot fed to FILE (a frame-stamped JSON script)")
                       ->group(levelRun);
    app.add_option("--play-input", options.playInput, "Play a recorded touch script instead of the autopilot")
        ->check(CLI::ExistingFile)
        ->excludes(record)
        ->group(levelRun);
    app.add_option("--native-sim", options.nativeSim,
                   "JSON answers of the phone's native-library simulator (default: Wi-Fi, no update, no referrer)")
        ->check(CLI::ExistingFile)
        ->group(phone);
    app.add_option("--clear-after", numbers.clearAfter,
                   "With --level: seconds from a room's start after which the developer kill switch is used until "
                   "the room is cleared (default and negative: never)")
        ->group(developer);
    app.add_flag("--zero-damage", options.zeroDamage,
                 "With --level: the heroes deal no damage (the cheat IsZeroDamage), so the squad loses")
        ->group(developer);
    app.add_flag("--health-bars", options.healthBars,
                 "With --level: the developer switch for health bars, so every hero's and enemy's bar shows at each "
                 "hit")
        ->group(developer);
    app.add_flag("--dev-menu", options.devMenu, "Open the developer menu when the scene starts (F1 opens and closes it)")
        ->group(developer);
    app.add_flag("--ads-simulator", options.adsSimulator,
                 "Let the in-house ad simulator run on this machine (it reports itself unsupported otherwise): a "
                 "placeholder banner, and full-screen placeholders with a countdown that Escape closes")
        ->group(developer);
    app.add_flag("--appsflyer-test-panel", options.appsFlyerTestPanel,
                 "Open the attribution SDK's test panel (six buttons: app id, whether a developer key is set, consent, "
                 "start, a test event, a test purchase) when the scene starts")
        ->group(developer);
    app.add_option("--analytics-log", options.analyticsLog,
                   "Write one JSON line per analytics event the dispatcher routes to FILE (event, addressed back-end, "
                   "parameters in order, back-ends reached)")
        ->group(developer);
    app.add_option("--ab-dump", options.abDump,
                   "Append the A/B test-data records, as the start filled them from the A/B manifest, to FILE as one "
                   "compact JSON object")
        ->group(developer);
    app.add_option("--frame-times", options.frameTimes,
                   "Write each frame's wall and main-thread CPU time to FILE, one tab-separated line a frame with the "
                   "game's state or room and its saves, then the five worst frames")
        ->group(developer);
    options.ui.AddOptions(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help: the usage on standard output, success.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Every refusal of the command line alike: one line that names the option, exit 2.
        std::fprintf(stderr, "brimrock: %s\n", Brimrock::CommandLine::OneLine(e.what()).c_str());
        return 2;
    }
    if (auto error = ReadNumbers(numbers, options)) {
        std::fprintf(stderr, "brimrock: %s\n", error->c_str());
        return 2;
    }
    // The options of a level run: without --level they would be ignored, values that
    // --level refuses among them.
    if (!options.level)
        for (const char* name : {"--clear-after", "--deck", "--spell-picks", "--zero-damage", "--health-bars",
                                 "--engage-distance", "--record-input", "--play-input"})
            if (app.get_option(name)->count() > 0) {
                std::fprintf(stderr, "brimrock: %s is an option of a level run: give --level N with it\n", name);
                return 2;
            }
    if (auto error = CheckPaths(app, options)) {
        std::fprintf(stderr, "brimrock: %s\n", error->c_str());
        return 2;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimrock: fatal error: %s\n", Engine::Debug::Describe(e).c_str());
    } catch (...) {
        std::fprintf(stderr, "brimrock: fatal error: an exception of unknown type\n");
    }
    // A clean quit even so: it writes the preferences.
    try {
        Engine::Runtime::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimrock: shutting down failed too: %s\n", Engine::Debug::Describe(e).c_str());
    }
    return 1;
}
