// The main job started with bad numbers: one line that names the option and what it takes,
// exit code 2, before anything is loaded; a level past the chapter's last is refused the
// same way once the content tells how many there are.
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

Outcome RunMainJob(const std::string& arguments)
{
    const std::string command = std::string(BRIMROCK_EXE) + " --content-dir '" + BrimTest::ContentDir() +
                                "' --data-dir '" + BrimTest::FreshDataDir("command-line") + "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) outcome.output += buffer.data();
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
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

    const Outcome good = RunMainJob("--frames 2 --seed +7 --engage-distance 6.5");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("; 2 frames, "), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("seed 7\n"), std::string::npos) << good.output;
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
