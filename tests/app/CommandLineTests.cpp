// The main job started with bad numbers: one line that names the option and what it takes,
// exit code 2, before anything is loaded; a level past the chapter's last is refused the
// same way once the content tells how many there are.
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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
