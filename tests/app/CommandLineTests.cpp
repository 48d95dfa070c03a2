// The main job started with bad numbers or a command line its parser refuses: one line
// that names the option and what it takes, exit code 2, before anything is loaded; a level
// past the chapter's last is refused the same way once the content tells how many there
// are, and so are paths it cannot use and decks no battle fields. Level runs cut by their
// frame cap end with their code; switches that only show leave a level run's end-state
// hash as it was.
#include "tests/support/EngineFixture.h"

#include "tests/support/ContentCopy.h"
#include "devtools/peers/LocalPeers.h"
#include "engine/content/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

// The main job over the repository's content (or `contentDir`); with `dataDir`, in a fresh
// data folder.
// `environment`: assignments put before the command ("NAME=value ").
Outcome RunMainJob(const std::string& arguments, bool dataDir = true, const std::string& contentDir = BrimTest::ContentDir(),
                   const std::string& environment = {})
{
    const std::string command = environment + std::string(BRIMROCK_EXE) + " --content-dir '" + contentDir + "' " +
                                (dataDir ? "--data-dir '" + BrimTest::FreshDataDir("command-line") + "' " : "") +
                                arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) outcome.output += buffer.data();
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The end-state hash a level run printed, or nothing.
std::string HashOf(const std::string& output)
{
    const std::string key = "end-state hash ";
    const std::size_t at = output.rfind(key);
    return at == std::string::npos ? std::string() : output.substr(at + key.size(), 16);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST(MainJobCommandLine, BadNumbersAreRefusedWithTheOptionAndWhatItTakes)
{
    const std::string frames = "brimrock: --frames must be a whole number of frames from 0 to 9223372036854775807\n";
    const std::string engage = "brimrock: --engage-distance must be a positive distance in world units (at most 1000)\n";
    const std::string clear = "brimrock: --clear-after must be a number of seconds (negative: never)\n";
    struct Case {
        const char* arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--frames abc", frames},
        {"--frames -1", frames},
        {"--frames 9223372036854775808", frames},
        {"--frames 1e3", frames},
        {"--frames ''", frames},
        {"--frames 12x", frames},
        {"--seed 4294967296", "brimrock: --seed must be a whole number from 0 to 4294967295\n"},
        {"--level -1", "brimrock: --level must be a location number from 0\n"},
        {"--level 1.5", "brimrock: --level must be a location number from 0\n"},
        {"--level 0 --engage-distance nan", engage},
        {"--level 0 --engage-distance inf", engage},
        {"--level 0 --engage-distance 0", engage},
        {"--level 0 --engage-distance -6", engage},
        {"--level 0 --engage-distance 1e400", engage},
        {"--level 0 --engage-distance 1001", engage},
        {"--level 0 --clear-after NaN", clear},
        {"--level 0 --clear-after -inf", clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = RunMainJob(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.output, c.message);
    }
}

// Whatever the option parser refuses (options that exclude each other, an unknown option,
// a missing value, a file that does not exist) ends the job the same way as a bad number:
// exit code 2 and one line that names what was wrong, nothing started.
TEST(MainJobCommandLine, EveryRefusalOfTheParserIsOneLineNamingTheOptionAndExitCodeTwo)
{
    const std::string script = BrimTest::FreshDataDir("command-line-script") + ".json";
    {
        FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("{\"touches\": []}\n", file);
        std::fclose(file);
    }
    struct Case {
        std::string arguments;
        std::string named;
    };
    const Case cases[] = {
        {"--level 1 --record-input out.json --play-input '" + script + "'", "--record-input"},
        {"--nope", "--nope"},
        {"--frames", "--frames"},
        {"--level 1 --play-input /no/such/touches.json", "--play-input"},
        {"--native-sim /no/such/answers.json", "--native-sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = RunMainJob(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.output.rfind("brimrock: ", 0), 0u) << outcome.output;
        EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 1) << outcome.output;
        EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
    }
    std::remove(script.c_str());

    const Outcome help = RunMainJob("--help");
    EXPECT_EQ(help.exitCode, 0) << "asking for the usage is no refusal";
    EXPECT_NE(help.output.find("--level"), std::string::npos);
}

// Switches that only show take nothing from the fight's random generator: with the health
// bars on (every enemy's floating numbers among them) and the UI dumped, or pictures
// written, each seed's run stands where it stands without them.
TEST(MainJobCommandLine, SwitchesThatOnlyShowLeaveEverySeedsEndStateHashAsItWas)
{
    const std::string pictures = BrimTest::FreshDataDir("command-line-pictures");
    struct Case {
        const char* seed;
        const char* frames;
        std::string shown;
    };
    const Case cases[] = {
        {"3", "1500", "--health-bars --dump-ui"},
        {"7", "1500", "--health-bars --dump-ui"},
        {"11", "1500", "--health-bars --dump-ui"},
        {"7", "600", "--health-bars --snapshot-dir '" + pictures + "'"},
    };
    for (const Case& c : cases) {
        const std::string run = std::string("--level 1 --seed ") + c.seed + " --frames " + c.frames;
        SCOPED_TRACE(run + " " + c.shown);
        const std::string plain = HashOf(RunMainJob(run).output);
        ASSERT_EQ(plain.size(), 16u);
        EXPECT_EQ(HashOf(RunMainJob(run + " " + c.shown).output), plain);
    }
}

TEST(MainJobCommandLine, ALevelPastTheLastLocationIsRefusedWithTheChaptersCount)
{
    const Outcome outcome = RunMainJob("--level 99 --frames 1");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.output.find("brimrock: --level 99: the chapter has 4 locations (0..3)\n"), std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("room 1"), std::string::npos) << "nothing is played";

    // The tutorial's battle waits for its steps: a level run of it is refused, not left to
    // run to its frame limit.
    const Outcome tutorial = RunMainJob("--level 0 --frames 1");
    EXPECT_EQ(tutorial.exitCode, 2);
    EXPECT_NE(tutorial.output.find("brimrock: --level 0: the first location is the tutorial's battle"), std::string::npos)
        << tutorial.output;

    const Outcome good = RunMainJob("--frames 2 --seed +7");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("; 2 frames, "), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("seed 7\n"), std::string::npos) << good.output;
}

// A level run's options on the game path would be ignored, a value --level refuses among
// them: each is refused, naming it, before anything runs.
TEST(MainJobCommandLine, TheOptionsOfALevelRunAreRefusedWithoutALevel)
{
    const char* const cases[] = {
        "--zero-damage", "--deck Nope", "--deck Ranger", "--spell-picks Heal", "--health-bars",
        "--clear-after 3", "--engage-distance 4", "--record-input touches.json",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        const Outcome outcome = RunMainJob(std::string("--frames 2 ") + arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        const std::string option = std::string(arguments).substr(0, std::string(arguments).find(' '));
        EXPECT_EQ(outcome.output, "brimrock: " + option + " is an option of a level run: give --level N with it\n");
    }
    const Outcome level = RunMainJob("--level 1 --frames 2 --zero-damage --deck Ranger");
    EXPECT_EQ(level.exitCode, 4) << "played to the frame cap: " << level.output;
}

// A --native-sim file that cannot be used is a bad option: exit 2, one line naming the file.
TEST(MainJobCommandLine, AnUnusableNativeSimulatorFileIsABadOption)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"a number past a double", "[1e999]", ": JSON parse error: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {"an answer past a double", R"({"ZuNetworkReachabilityNetworkStatus": 1e999})", ": JSON parse error: "},
        {"not JSON", "{", ": JSON parse error: "},
        {"an unknown answer", R"({"NoSuchAnswer": 1})", ": unknown answer 'NoSuchAnswer'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = BrimTest::FreshDataDir("native-sim");
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/answers.json";
        FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(c.text.c_str(), out);
        std::fclose(out);
        const Outcome outcome = RunMainJob("--frames 1 --native-sim '" + file + "'");
        EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
        EXPECT_NE(outcome.output.find("brimrock: " + file + c.message), std::string::npos) << outcome.output;
        std::size_t lines = 0;
        for (std::size_t at = outcome.output.find("brimrock: "); at != std::string::npos;
             at = outcome.output.find("brimrock: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << "one line, and no fatal error: " << outcome.output;
    }
}

// A level run stopped by its frame cap reports its rooms as they stand and tears down
// cleanly, whatever the squad carried when the cap came (its pooled effects among them).
TEST(MainJobCommandLine, ACappedLevelRunReportsItsRoomsAndEndsWithItsCode)
{
    for (const int level : {1, 2, 3})
        for (const int cap : {900, 1500}) {
            const std::string arguments = "--level " + std::to_string(level) + " --seed 7 --frames " + std::to_string(cap);
            SCOPED_TRACE(arguments);
            const Outcome outcome = RunMainJob(arguments);
            EXPECT_EQ(outcome.exitCode, 4) << outcome.output;
            EXPECT_NE(outcome.output.find("brimrock: squad: "), std::string::npos);
            EXPECT_NE(outcome.output.find("brimrock: room 1: map "), std::string::npos) << outcome.output;
            EXPECT_NE(outcome.output.find("did not finish"), std::string::npos);
            EXPECT_NE(outcome.output.find(std::to_string(cap) + " frames, "), std::string::npos);
            EXPECT_NE(outcome.output.find("; end-state hash "), std::string::npos);
        }
}

// What the main job would write over, or where it would keep its data, is checked before
// anything runs: one line naming the option, exit code 2, and nothing at the path changes.
TEST(MainJobCommandLine, PathsAndListsItCannotUseAreRefusedBeforeItRuns)
{
    const std::string dir = BrimTest::FreshDataDir("command-line-paths");
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/kept.json";
    { std::ofstream(target) << "kept"; }
    std::filesystem::create_symlink(target, dir + "/link.json");
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::vector<std::string> refused = {"link.json", "pipe"};
    // As root, a private copy of the null device stands for the machine's own.
    if (::geteuid() == 0 && ::mknod((dir + "/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        refused.push_back("null");

    const Outcome empty = RunMainJob("--data-dir '' --frames 1", false);
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.output, "brimrock: --data-dir must name a folder, not be empty\n");
    for (const std::string option : {"--record-input", "--frame-times"}) {
        const Outcome emptyFile = RunMainJob("--level 1 --frames 1 " + option + " ''", false);
        EXPECT_EQ(emptyFile.exitCode, 2) << option;
        EXPECT_EQ(emptyFile.output, "brimrock: " + option + " must name a file, not be empty\n");
    }

    for (const std::string option : {"--record-input", "--frame-times"})
        for (const std::string& name : refused) {
            SCOPED_TRACE(option + " " + name);
            const Outcome outcome = RunMainJob("--level 1 --frames 5 " + option + " '" + dir + "/" + name + "'");
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_EQ(outcome.output, "brimrock: " + option + " '" + dir + "/" + name +
                                          "' exists and is not a regular file; it is left as it is\n");
        }
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.json"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/pipe"));
    if (refused.size() > 2) {
        EXPECT_TRUE(std::filesystem::is_character_file(dir + "/null"));
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");

    // A deck far beyond what a battle fields is refused at once, not spawned for minutes.
    std::string deck = "Mage";
    for (int i = 1; i < 17000; ++i) deck += ",Mage";
    const Outcome huge = RunMainJob("--level 1 --frames 5 --deck " + deck);
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_TRUE(EndsWith(huge.output, "\nbrimrock: --deck names 17000 squad cards; a battle fields at most 4\n"))
        << huge.output;
    const Outcome full = RunMainJob("--level 1 --frames 5 --deck Ranger,Knight,Frost,Frost");
    EXPECT_EQ(full.exitCode, 4) << full.output;

    // A name it does not know is quoted in short, its control bytes escaped.
    const Outcome hostile = RunMainJob("--level 1 --frames 5 --deck \"$(printf '\\033[2J')" + std::string(100, 'x') + "\"");
    EXPECT_EQ(hostile.exitCode, 2);
    EXPECT_TRUE(EndsWith(hostile.output, "\nbrimrock: --deck: '\\x1b[2J" + std::string(76, 'x') +
                                             "... (104 bytes)' is no squad card of the content\n"))
        << hostile.output;
}

// A level without a record or block it cannot be played without, or with content it can
// only play after a mend (a location of more rooms than a run can hold, rooms with no
// ground, enemies no shot reaches), does not run to its frame cap: the first ends as failed
// at once with one error naming the file (exit 5), the second plays, with a warning.
TEST(MainJobCommandLine, ContentTheLevelCannotPlayEndsItOrIsBoundedByName)
{
    using Damage = std::function<void(const BrimTest::ContentCopy&)>;
    auto removed = [](const char* file) -> Damage { return [file](const auto& kit) { kit.Remove(file); }; };
    struct Case {
        const char* name;
        Damage damage;
        int exitCode;
        std::string mention;
        bool squadless = false;
    };
    const Case cases[] = {
        {"no hero-group record", removed("Data/Heroes/Data_HeroesGroup.json"), 5,
         "the hero-group record \"Data/Heroes/Data_HeroesGroup\" is missing: the level cannot be played", true},
        {"no squads record", removed("Data/Heroes/Data_Squads.json"), 5,
         "the squads record \"Data/Heroes/Data_Squads\" is missing: the level cannot be played", true},
        {"a location of 2147483647 rooms",
         [](const auto& kit) {
             kit.Replace("Data/LevelsData/Locations/Location_1.json", "\"levelsCount\": 3", "\"levelsCount\": 2147483647");
         },
         4, "levelsCount: 2.14748365e+09 is outside 1..100; 100 is used"},
        {"the exit block's arrays emptied",
         [](const auto& kit) {
             kit.Write("Prefabs/Locations/Forest/Forest_Exit.json",
                       R"({"$type": "GameObject", "layer": 16, "components": [], "children": []})");
         },
         5, "the exit block \"Prefabs/Locations/Forest/Forest_Exit\" of the theme \"Forest\" makes no exit arc with a "
            "trigger box: the level cannot be played"},
        {"a room map with no floor",
         [](const auto& kit) {
             kit.ReplaceEvery("Data/RoomsData/Maps/Location1_Room1.json", R"(\{"name": "Floor"[^}]*\},\s*)", "");
         },
         4, "The map \"Data/RoomsData/Maps/Location1_Room1\" of room 1 of Location_1 has no walkable ground (its "
            "navigation mesh is empty); the default map is built"},
        {"enemy skins with every number 0",
         [](const auto& kit) {
             for (const auto& entry : std::filesystem::directory_iterator(kit.File("Prefabs/Enemies/Skins")))
                 kit.ReplaceEvery("Prefabs/Enemies/Skins/" + entry.path().filename().string(),
                                  R"(-?\d+(\.\d+)?(?=[,\]}\s]))", "0");
         },
         4, "Enemies_Skins_Goblin.json: the hit collider's layer: 0 leaves the enemy out of reach of every shot; 8 is used"},
        {"no weapons record: no hero can be armed", removed("Data/Weapons/Data_Weapons.json"), 5,
         "no hero of the squad could take the field: the level cannot be played", true},
        {"a camera with every number 0: a view that sees nothing",
         [](const auto& kit) { kit.ReplaceEvery("Data/Game/Data_Camera.json", R"(-?\d+(\.\d+)?(?=[,\]}\s]))", "0"); },
         4, "presets[0].fov: 0 is outside 1..179; 30 is used"},
        {"a camera whose default preset is not among its presets",
         [](const auto& kit) { kit.Replace("Data/Game/Data_Camera.json", "\"defaultPreset\": \"default\"", "\"defaultPreset\": \"wide\""); },
         4, "defaultPreset \"wide\" is not one of the presets; the standard view is used"},
        {"timings with every number 0: a joystick that never moves the squad",
         [](const auto& kit) { kit.ReplaceEvery("Data/Game/Data_GameTiming.json", R"(-?\d+(\.\d+)?(?=[,\]}\s]))", "0"); },
         4, "accelarationCurve: gives 0 at full joystick tilt, outside 0..10; a straight curve from 0 to 1 is used"},
        {"timings whose curves have no keys: the same joystick that never moves the squad",
         [](const auto& kit) { kit.ReplaceEvery("Data/Game/Data_GameTiming.json", R"("keys": \[.*\]\})", "\"keys\": []}"); },
         4, "accelarationCurve: has no keys; a straight curve from 0 to 1 is used"},
        {"a hero-group record whose starting party is emptied: no squad to field",
         [](const auto& kit) {
             kit.ReplaceEvery("Data/Heroes/Data_HeroesGroup.json", R"("defaultPartyCards": \[.*\])", "\"defaultPartyCards\": []");
         },
         5, "the hero-group record \"Data/Heroes/Data_HeroesGroup\" names no hero in its starting party: the level cannot be played",
         true},
        {"timings with a fall from 1e30 metres",
         [](const auto& kit) {
             kit.Replace("Data/Game/Data_GameTiming.json", "\"appearFallCurve\": {\"keys\": [[0, 0, 0, 0], [1, 1, 2, 2]]}",
                         "\"appearFallCurve\": {\"keys\": [[0, 0, 0, 0], [1, 1e30, 2, 2]]}");
         },
         4, "appearFallCurve: has a key of value 1e+30 at 1, outside -100..100; the standard shape is used"},
        {"no camera record: played without it, said once", removed("Data/Game/Data_Camera.json"), 4,
         "[DataHub] No record at \"Data/Game/Data_Camera\": the game goes on without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrimTest::ContentCopy kit("command-line-records");
        c.damage(kit);
        const Outcome outcome = RunMainJob("--level 1 --seed 7 --frames 1200", true, kit.Root());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        EXPECT_NE(outcome.output.find(c.mention), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("squad: (none)") != std::string::npos, c.squadless) << outcome.output;
        if (c.exitCode == 5) {
            // At once, in the room it could not start.
            EXPECT_NE(outcome.output.find("finished: lost in room 1"), std::string::npos) << outcome.output;
        }
    }
}

namespace {

struct FrameLines {
    std::vector<std::vector<std::string>> frames; // the fields of each frame's line
    std::vector<std::string> notes;               // the "#" lines after the frames
};

FrameLines ReadFrameTimes(const std::string& path)
{
    FrameLines read;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') {
            read.notes.push_back(line);
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        read.frames.push_back(std::move(fields));
    }
    return read;
}

} // namespace

// --frame-times only measures: the run prints what it prints without it, to its hash, and
// the file holds a line for every frame the run stepped (its number, wall and CPU time,
// where the game stood, its saves), then the five worst frames by each time.
TEST(MainJobCommandLine, TheFrameTimesProbeWritesEveryFrameAndChangesNothingOfTheRun)
{
    const std::string dir = BrimTest::FreshDataDir("command-line-frame-times");
    std::filesystem::create_directories(dir);
    const std::string level = "--level 1 --seed 7 --frames 900";
    const Outcome plain = RunMainJob(level);
    const Outcome probed = RunMainJob(level + " --frame-times '" + dir + "/level.tsv'");
    EXPECT_EQ(probed.exitCode, 4);
    // The run's own lines (the log names a device id of its own each run).
    auto results = [](const std::string& output) {
        std::istringstream in(output);
        std::string lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("brimrock: ", 0) == 0) lines += line + "\n";
        return lines;
    };
    EXPECT_EQ(results(probed.output), results(plain.output));
    ASSERT_NE(probed.output.find("; end-state hash "), std::string::npos) << probed.output;

    const FrameLines levelRun = ReadFrameTimes(dir + "/level.tsv");
    ASSERT_EQ(levelRun.frames.size(), 900u);
    double worstWall = 0.0;
    for (std::size_t i = 0; i < levelRun.frames.size(); ++i) {
        const auto& fields = levelRun.frames[i];
        ASSERT_EQ(fields.size(), 4u) << i;
        EXPECT_EQ(fields[0], std::to_string(i + 1));
        EXPECT_GT(std::stod(fields[1]), 0.0);
        EXPECT_GE(std::stod(fields[2]), 0.0);
        worstWall = std::max(worstWall, std::stod(fields[1]));
    }
    EXPECT_EQ(levelRun.frames.front()[3], "room 1");
    ASSERT_EQ(levelRun.notes.size(), 12u);
    EXPECT_EQ(levelRun.notes[0], "# worst by wall of 900 frames:");
    EXPECT_EQ(std::stod(levelRun.notes[1].substr(levelRun.notes[1].find('\t') + 1)), worstWall) << levelRun.notes[1];
    EXPECT_EQ(levelRun.notes[6], "# worst by cpu of 900 frames:");

    // The game path: the state change of the skipped tutorial and the saves it and the
    // script's own save ask for, each reported done in a frame after its write (print-save
    // waits for the writes).
    { std::ofstream(dir + "/save.txt") << "dev skip-tutorial\nwait-state InMenu 1\nsave\nprint-save\nwait 0.1\nquit 0\n"; }
    const Outcome game = RunMainJob("--script '" + dir + "/save.txt' --frame-times '" + dir + "/game.tsv'");
    EXPECT_EQ(game.exitCode, 0) << game.output;
    const FrameLines gamePath = ReadFrameTimes(dir + "/game.tsv");
    std::string what;
    for (const auto& fields : gamePath.frames) what += fields.at(3) + "\n";
    EXPECT_NE(what.find(" -> InMenu"), std::string::npos) << what;
    auto count = [&what](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = what.find(text); at != std::string::npos; at = what.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_GE(count("save asked"), 2u) << what;
    EXPECT_EQ(count("save done"), count("save asked")) << what;
}

// The README's table of options and the program's own --help list the same options, so the
// two cannot drift apart; --help groups them and points at the reference.
TEST(MainJobCommandLine, TheReadmeTableListsExactlyTheOptionsOfTheHelp)
{
    const Outcome help = RunMainJob("--help", false);
    ASSERT_EQ(help.exitCode, 0) << help.output;
    for (const char* group : {"Game:", "Level run (with --level):", "Headless tools:", "Phone simulator:",
                              "Developer switches:", "docs/"})
        EXPECT_NE(help.output.find(group), std::string::npos) << group << "\n" << help.output;

    auto names = [](const std::string& text, const std::string& before) {
        std::set<std::string> found;
        for (std::size_t at = text.find(before + "--"); at != std::string::npos; at = text.find(before + "--", at + 1)) {
            std::size_t end = at + before.size() + 2;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
            found.insert(text.substr(at + before.size(), end - at - before.size()));
        }
        return found;
    };
    // Each option opens a line of the help: "  --frames TEXT   Frames to run ...".
    std::set<std::string> inHelp = names(help.output, "\n  ");
    inHelp.erase("--help");
    std::ifstream readme(BrimTest::ContentDir() + "/../README.md");
    ASSERT_TRUE(readme) << "README.md beside the content folder";
    const std::string text(std::istreambuf_iterator<char>(readme), {});
    const std::set<std::string> inTable = names(text, "\n| `");
    EXPECT_EQ(inTable, inHelp);
}

// The remote A/B configuration is one flat name space for every record: a manifest whose
// configuration sets "delayBetweenInterstitials" reaches the game's ad A/B data, and the
// --ab-dump file shows it next to the records' other members.
TEST(MainJobCommandLine, TheAbManifestFillsTheGamesAdDataAndTheDumpShowsIt)
{
    Peers::ScriptedPeer peer;
    Peers::ServeAbManifest(peer, R"({"config": {"Version": "1", "Data": {"delayBetweenInterstitials": 45}}})", {});
    const std::string dump = BrimTest::FreshDataDir("command-line-ab-dump") + ".json";
    std::filesystem::remove(dump);
    const Outcome outcome = RunMainJob("--frames 30 --ab-dump '" + dump + "'", true, BrimTest::ContentDir(),
                                       "BRIM_AB_ENDPOINT=" + peer.Url(Peers::AbEndpointPath) + " ");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto json = Engine::Json::Value::parse(text, nullptr, false);
    ASSERT_TRUE(json.is_object()) << text;
    EXPECT_EQ(json.value("delayBetweenInterstitials", 0.0), 45.0);
    EXPECT_EQ(json.value("delayBetweenInactivityInterstitials", 0.0), 60.0) << "the others keep their defaults";
    EXPECT_EQ(json.value("isNeedShow9ChestInterstitial", false), true);
    EXPECT_EQ(json.value("isNeedShowInterstitialInLevel", true), false) << "the game's own switches follow";
    EXPECT_EQ(json.value("isEnabledRateUs", false), true) << "and the other records";
    std::filesystem::remove(dump);
}

namespace {

// Writes `text` to `name` in a fresh folder of the test's own; returns its path.
std::string WriteFile(const std::string& tag, const std::string& name, const std::string& text)
{
    const std::string folder = BrimTest::FreshDataDir(tag);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The analytics back-ends as the main job shows them: every SDK reached (the script's
// native-calls and sdk-calls, the routed events' "to"), and the keys, set as build settings,
// never printed.
TEST(MainJobAnalytics, TheStartReachesAllThreeBackEndsAndNoKeyIsPrinted)
{
    const std::string script = WriteFile("analytics-script", "script.txt", "wait 1\nnative-calls\nsdk-calls\nquit 0\n");
    const std::string log = BrimTest::FreshDataDir("analytics-log") + ".jsonl";
    ::setenv("BRIM_APPSFLYER_DEV_KEY", "af-dev-SECRET", 1);
    ::setenv("BRIM_AMPLITUDE_API_KEY", "amp-api-SECRET", 1);
    const Outcome outcome = RunMainJob("--frames 600 --script '" + script + "' --analytics-log '" + log + "'");
    ::unsetenv("BRIM_APPSFLYER_DEV_KEY");
    ::unsetenv("BRIM_AMPLITUDE_API_KEY");

    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("SECRET"), std::string::npos) << outcome.output;
    for (const char* line : {
             "brimrock: service Modules.AppsFlyer.PurchaseAnalyticsImplementor : Success\n",
             "brimrock: service Modules.Analytics.AnalyticsProcessor : Success\n",
             "brimrock: native call: com.zunkit.ZuAppsFlyer.ZuAppsFlyer.ZuAppsFlyerSetUserConsent(true)\n",
             "brimrock: native call: com.zunkit.ZuAppsFlyer.ZuAppsFlyer.ZuAppsFlyerInit(***, \"",
             "brimrock: native call: com.zunkit.ZuAppsFlyer.ZuAppsFlyer.ZuAppsFlyerLogRichEvent(\"session_start\", 1, "
             "[\"session_id\"], [\"",
             "brimrock: sdk call: Firebase.SetAnalyticsCollectionEnabled(true)\n",
             "brimrock: sdk call: Firebase.LogEvent(\"session_start\", {\"session_id\": \"",
             "brimrock: sdk call: Amplitude.Init(***)\n",
             "brimrock: sdk call: Amplitude.LogEvent(\"session_start\", {\"session_id\": \"",
         })
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;

    // Events sent before the back-ends started (the A/B join) are routed first, from the
    // facade's cache; the session start follows once the tracker runs.
    const std::string routed = ReadFile(log);
    const std::size_t at = routed.find("{\"event\":\"session_start\"");
    ASSERT_NE(at, std::string::npos) << routed;
    const std::string session = routed.substr(at, routed.find('\n', at) - at);
    for (const char* backEnd : {"Modules.AppsFlyer.AppsFlyerAnalyticsServiceImplementor",
                                "Modules.Firebase.FirebaseAnalyticsServiceImplementor",
                                "Modules.AmplitudeAnalytics.AmplitudeAnalyticsServiceImplementor"})
        EXPECT_NE(session.find(std::string("\"") + backEnd + "\""), std::string::npos) << backEnd << " in " << session;
}

// The native start's answer decides the dispatcher's report: a warning still starts the
// game, a failure stops loading (exit 7), and an answer of another shape is no failure.
TEST(MainJobAnalytics, TheAttributionStartsAnswerDecidesWhetherLoadingGoesOn)
{
    struct Case {
        const char* answer;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        {"3", 0, "[warning] AppsFlyer initialization warning \n"},
        {"2", 7, "[error] AppsFlyer initialization fail \n"},
        {"0", 7, "[error] AppsFlyer initialization status None. Something went wrong.\n"},
        {"\"not a number\"", 0, "no known result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string answers = WriteFile("analytics-answers", "answers.json",
                                              std::string("{\"ZuAppsFlyerInit\": ") + c.answer + "}");
        const Outcome outcome = RunMainJob("--frames 100 --native-sim '" + answers + "'");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        EXPECT_NE(outcome.output.find(c.logged), std::string::npos) << outcome.output;
        const bool started = outcome.output.find("brimrock: service Modules.Analytics.AnalyticsProcessor : Success\n") !=
                             std::string::npos;
        EXPECT_EQ(started, c.exitCode == 0) << outcome.output;
    }
}

// --appsflyer-test-panel: the panel's six buttons are listed by --dump-ui and pressed by
// the script; its test event reaches the native library.
TEST(MainJobAnalytics, TheTestPanelShowsSixButtonsAndItsTestEventReachesTheNativeLibrary)
{
    const std::string script =
        WriteFile("analytics-panel", "script.txt", "wait 1\ndump\ntap ButtonSendEvent\nwait 3\nnative-calls\nquit 0\n");
    const Outcome outcome = RunMainJob("--frames 1200 --appsflyer-test-panel --script '" + script + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::size_t panel = outcome.output.find("canvas TestAppsFlyer (overlay, ");
    ASSERT_NE(panel, std::string::npos) << outcome.output;
    std::size_t at = panel;
    for (const char* label : {"ButtonAppId/Label \"APP ID = com.brimrock.game\"", "ButtonDevKey/Label \"DEV KEY = False\"",
                              "ButtonConsent/Label \"Set user consent - True \"", "ButtonInitialize/Label \"Initialize \"",
                              "ButtonSendEvent/Label \"Send Event = TEST\"",
                              "ButtonSendPurchase/Label \"Send Purchase = 0.66$\""}) {
        at = outcome.output.find(label, at);
        EXPECT_NE(at, std::string::npos) << label << " in order after the panel's canvas\n" << outcome.output;
        if (at == std::string::npos) break;
    }
    EXPECT_NE(outcome.output.find("ZuAppsFlyer.ZuAppsFlyerLogRichEvent(\"TEST\", 1, [\"af_param_1\"], [\"080\"])"),
              std::string::npos)
        << outcome.output;
}

// The developer menus' and the A/B client's demo scenes, run headless as a developer runs them.
TEST(MainJobCommandLine, TheDemoScenesRunHeadless)
{
    const std::string dataDir = BrimTest::FreshDataDir("demo-scenes");
    const std::string scriptPath = dataDir + "-script.txt";
    auto script = [&](const std::string& text) {
        std::ofstream(scriptPath, std::ios::trunc) << text;
        return " --script '" + scriptPath + "'";
    };

    // The newer menu with a widget of every kind; F1 closes it and the values file is written.
    Outcome menu = RunMainJob("--data-dir '" + dataDir + "' --scene UaMenuDemo --frames 60 --dev-menu --dump-ui" +
                                  script("wait 0.5\nkey F1\n"),
                              false);
    EXPECT_EQ(menu.exitCode, 0) << menu.output;
    for (const char* shown : {"canvas UaMenu", "Tabs/Tab3/Inactive/Icon [image wrench]", "transparency_slider/Label",
                              "widget_2/Label \"FIRST TAB\"", "widget_4/Button/Text \"Click Me\"",
                              "widget_5/Dropdown/Caption \"New Option 1\"", "no canvas shown"})
        EXPECT_NE(menu.output.find(shown), std::string::npos) << shown << "\n" << menu.output;
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/ua_data.json"));

    // The older menu's floating button, and the panel that a tap on it opens.
    Outcome older = RunMainJob("--scene ColorSchemeDemo --frames 40 --dump-ui" + script("wait 0.2\ntap ButtonDevMenu\n"));
    EXPECT_EQ(older.exitCode, 0) << older.output;
    const std::size_t button = older.output.find("ButtonDevMenu/Text \"DEV\"");
    const std::size_t panel = older.output.find("DevMenu/Viewport/Content/Slider(Clone)/Label \"Прозрачность меню\"");
    EXPECT_NE(button, std::string::npos) << older.output;
    ASSERT_NE(panel, std::string::npos) << older.output;
    EXPECT_LT(button, panel);
    EXPECT_NE(older.output.find("ColorSchemes(Clone)/Schemes/Dropdown/Caption \"Trail lines\""), std::string::npos);

    // The A/B demo logs its record once the start has ended without an answer.
    Outcome ab = RunMainJob("--scene AbTestDemo --frames 300");
    EXPECT_EQ(ab.exitCode, 0) << ab.output;
    EXPECT_NE(ab.output.find("MinLevelForInterstitialShowing = 4\nMatchesBetweenInterstitials = 3\n"
                             "DelayBetweenInterstitials = 60\nMinLevelForBannerShowing = 2\n"
                             "AllowsInterstitialAfterResult = False\nAllowsInterstitialAfterBackground = False\n"
                             "AllowsInactivityInterstitial = False\n"),
              std::string::npos)
        << ab.output;
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    std::filesystem::remove(scriptPath, ignored);
}

TEST(MainJobCommandLine, ADemoSceneNamingAComponentTheBuildLacksIsAnUnloadableScene)
{
    BrimTest::ContentCopy kit("demo-missing-component");
    std::ofstream(kit.Root() + "/Scenes/BrokenDemo.json")
        << R"({"$type": "Scene", "objects": [{"name": "Demo", "components": [{"$type": "UaMenu.Example.NoSuchDemo"}]}]})";
    const Outcome outcome = RunMainJob("--scene BrokenDemo --frames 10", true, kit.Root());
    EXPECT_EQ(outcome.exitCode, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("unknown component type 'UaMenu.Example.NoSuchDemo'"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("the start scene 'BrokenDemo' could not be loaded"), std::string::npos) << outcome.output;
}

// The store's purchase events as the main job posts them, against a local server: the
// content's empty catalogue posts nothing and says once that no server is set; a held
// weekly subscription is reported at start, and a report the server did not take is kept
// and posted by the next run.
TEST(MainJobStore, AHeldSubscriptionIsReportedAtStartAndAReportNotTakenIsPostedByTheNextRun)
{
    const Outcome plain = RunMainJob("--frames 200");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    const std::string noServer = "StoreManager: no purchase-events server is set";
    ASSERT_NE(plain.output.find(noServer), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find(noServer), plain.output.rfind(noServer)) << "said once";

    BrimTest::ContentCopy kit("purchase-events");
    kit.Replace("StoreSettings.json", "\"storeItemsSettings\": []",
                R"("storeItemsSettings": [{"id": "vip", "priceTier": 5, "itemType": 2, "subscriptionType": 1}])");
    const std::string answers = WriteFile(
        "purchase-events", "answers.json",
        R"({"Purchasing.Products": "[{\"id\": \"com.brimrock.game.iap.vip\", \"price\": 4.99, \"priceText\": \"$4.99\", \"currency\": \"USD\"}]",
            "Purchasing.Owned": "[{\"id\": \"com.brimrock.game.iap.vip\", \"purchaseDate\": \"2024-05-01T10:00:00Z\"}]"})");
    const std::string data = BrimTest::FreshDataDir("purchase-events-data");
    const std::string arguments = "--frames 600 --data-dir '" + data + "' --native-sim '" + answers + "'";
    struct Run {
        int status;
        // The event's post and the resend of what is cached after it.
        std::vector<std::string> onStart;
    };
    std::vector<std::string> firstBodies;
    for (const Run& run : {Run{503, {"true", "true"}}, Run{200, {"true", "true"}}}) {
        SCOPED_TRACE(run.status);
        Peers::ScriptedPeer peer;
        ASSERT_TRUE(peer.Bound());
        std::mutex heardLock;
        std::vector<std::string> heard;
        Peers::ServePurchaseEvents(peer, run.status, [&](const Peers::Seen& seen, int status) {
            std::lock_guard lock(heardLock);
            heard.push_back(seen.path + " " + std::to_string(status));
        });
        ::setenv("BRIM_PURCHASE_EVENTS_ENDPOINT", peer.Origin().c_str(), 1);
        const Outcome outcome = RunMainJob(arguments, false, kit.Root());
        ::unsetenv("BRIM_PURCHASE_EVENTS_ENDPOINT");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        std::vector<std::string> onStart;
        for (const auto& seen : peer.Requests()) {
            EXPECT_EQ(seen.method, "POST");
            EXPECT_NE(seen.body.find("\"productId\":\"com.brimrock.game.iap.vip\""), std::string::npos) << seen.body;
            onStart.push_back(seen.body.find("\"onStart\":\"true\"") != std::string::npos ? "true" : "false");
            if (run.status == 503) firstBodies.push_back(seen.body);
        }
        EXPECT_EQ(onStart, run.onStart) << outcome.output;
        {
            std::lock_guard lock(heardLock);
            const std::string line = "/android/subscription/client " + std::to_string(run.status);
            EXPECT_EQ(heard, (std::vector<std::string>{line, line}));
        }
        EXPECT_NE(outcome.output.find("Subscription purchase event request body:\n {"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("\"receiptData\":\"***\""), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("simtoken."), std::string::npos) << "no purchase token in the output";
        if (run.status == 503) {
            EXPECT_NE(outcome.output.find("status code 503; it is kept"), std::string::npos) << outcome.output;
        } else {
            ASSERT_EQ(peer.Requests().size(), 2u);
            ASSERT_FALSE(firstBodies.empty());
            EXPECT_EQ(peer.Requests()[1].body, firstBodies[0]) << "the body the first run kept, posted again";
            EXPECT_EQ(outcome.output.find("it is kept"), std::string::npos) << outcome.output;
        }
    }
}
