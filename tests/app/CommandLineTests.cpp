// The main job started with bad numbers or a command line its parser refuses: one line
// that names the option and what it takes, exit code 2, before anything is loaded; a level
// past the chapter's last is refused the same way once the content tells how many there
// are. Switches that only show leave a level run's end-state hash as it was.
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The end-state hash a level run printed, or nothing.
std::string HashOf(const std::string& output)
{
    const std::string key = "end-state hash ";
    const std::size_t at = output.rfind(key);
    return at == std::string::npos ? std::string() : output.substr(at + key.size(), 16);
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

    const Outcome good = RunMainJob("--frames 2 --seed +7 --engage-distance 6.5");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("; 2 frames, "), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("seed 7\n"), std::string::npos) << good.output;
}
