// The saved game's writer under SIGKILL, by hand (not part of CI): a child process saves
// records one after another through the store (each a later UtcTime, its number in
// CurrencySoft), reporting each save through a pipe when the store reports it done, and is
// killed at a random moment; the parent then reads both copies as a start does and checks
// that the record it takes is never older than the last save reported done, that neither
// copy is torn and that the read logs nothing. Prints what it measured and exits non-zero
// on any fault.
//
//   brim_save_kill_loop --runs 1000 --max-delay-ms 120
#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/log/LogCapture.h"
#include "engine/threading/MainThread.h"
#include "game/flow/GameData.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/Player.h"
#include "tools/kill-loop/KillLoop.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Brimrock::Flow;

struct Options {
    int runs = 1000;
    int maxDelayMs = 120;
    // Longest pause between two saves of the child, microseconds (0: back to back).
    int maxGapUs = 4000;
    unsigned seed = 1;
    std::string dir;
};

Engine::RuntimeConfig Config(const std::string& dir)
{
    Engine::RuntimeConfig config;
    config.persistentDataDir = dir;
    return config;
}

GameDataVo Record(int generation)
{
    GameDataVo data;
    data.ApplicationVersion = "1.0";
    data.UtcTime = Engine::DateTime(2026, 1, 1, 0, 0, 0, Engine::DateTimeKind::Utc).AddTicks(
        static_cast<std::int64_t>(generation) * Engine::TimeSpan::TicksPerSecond);
    data.PlayerVo = std::make_shared<PlayerVo>(PlayerVo{"Player", generation, 0, 0, 1, 0, 999});
    data.CardsVo = std::make_shared<CardsVo>();
    for (std::uint32_t i = 1; i <= 20; ++i) data.CardsVo->Cards.push_back({i, "Card_" + std::to_string(i), generation % 7 + 1});
    data.Chests = std::make_shared<ChestList>();
    return data;
}

int Generation(const std::shared_ptr<GameDataVo>& record) { return record && record->PlayerVo ? record->PlayerVo->CurrencySoft : 0; }

// The child: saves as fast as the game might (a pause of up to `maxGapUs` between two),
// stepping frames so the reports arrive as in the game.
[[noreturn]] void Writer(const std::string& dir, int maxGapUs, unsigned seed, int reportFd)
{
    Engine::Debug::SetConsoleEnabled(false);
    Engine::Runtime::Initialize(Config(dir));
    GameDataLocalStorage store(GameDataFileName, nullptr);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gapUs(0, maxGapUs);
    for (int generation = Generation(store.ReadCopies().Chosen()) + 1;; ++generation) {
        store.Save(Record(generation), [reportFd, generation](bool success, int) {
            if (!success) ::_exit(3);
            if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(2);
        });
        Engine::Runtime::Step();
        if (maxGapUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
    }
}

struct Totals {
    int runs = 0;
    long long reported = 0;
    int newerThanReported = 0;
    int fromFile = 0;
    int lost = 0;
    int torn = 0;
    int errors = 0;
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"SIGKILL loop of the saved game's writer"};
    Options options;
    app.add_option("--runs", options.runs, "Kills to make")->check(CLI::Range(1, 1000000));
    app.add_option("--max-delay-ms", options.maxDelayMs, "Longest time a writer runs before it is killed")
        ->check(CLI::Range(1, 60000));
    app.add_option("--max-gap-us", options.maxGapUs, "Longest pause between two saves of the writer")
        ->check(CLI::Range(0, 10000000));
    app.add_option("--seed", options.seed, "Seed of the kill times");
    app.add_option("--dir", options.dir, "Folder for the saved game (default: a fresh temporary one)");
    CLI11_PARSE(app, argc, argv);

    const auto prepared = KillLoop::PrepareDir(options.dir, "brim-save-kill");
    if (!prepared) return 2;
    const std::string dir = *prepared;
    Engine::Debug::SetConsoleEnabled(false);
    std::mt19937 random(options.seed);
    Totals totals;
    int committed = 0;

    for (int run = 0; run < options.runs; ++run) {
        // No runtime, connection or thread crosses fork(): the parent runs none meanwhile.
        const unsigned writerSeed = options.seed + static_cast<unsigned>(run);
        const auto kill = KillLoop::ForkAndKill(
            [&](int reportFd) { Writer(dir, options.maxGapUs, writerSeed, reportFd); }, random, options.maxDelayMs);
        if (!kill) return 2;
        if (!WIFSIGNALED(kill->status)) {
            std::fprintf(stderr, "run %d: the writer ended by itself (status %d): a save failed\n", run, kill->status);
            return 1;
        }
        int reported = committed;
        for (int generation : kill->reports) {
            reported = std::max(reported, generation);
            ++totals.reported;
        }

        Engine::Runtime::Initialize(Config(dir));
        int generation = 0;
        bool whole = true;
        std::size_t errors = 0;
        bool fromFile = false;
        {
            Engine::LogCapture capture;
            const StoredCopies<GameDataVo> copies = GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies();
            generation = Generation(copies.Chosen());
            for (const StoredCopy<GameDataVo>* copy : {&copies.file, &copies.preference})
                if (copy->exists && !copy->Clean()) whole = false;
            fromFile = copies.choice == StoredCopies<GameDataVo>::Choice::File;
            errors = capture.Count(Engine::LogType::Error) + capture.Count(Engine::LogType::Warning);
        }
        Engine::Runtime::Shutdown();
        ++totals.runs;
        if (generation < reported) ++totals.lost;
        if (!whole) ++totals.torn;
        if (generation > reported) ++totals.newerThanReported;
        if (fromFile) ++totals.fromFile;
        totals.errors += static_cast<int>(errors);
        if (generation < reported || !whole || errors)
            std::fprintf(stderr, "run %d: record %d after save %d was reported done%s%s\n", run, generation, reported,
                         whole ? "" : ", a copy is torn", errors ? ", the read logged errors" : "");
        committed = std::max(generation, reported);
    }

    std::printf("save kill loop: %d kills, %lld saves reported done (%.1f per run), last record %d; in %d runs the "
                "record read was newer than the last one reported (a write in flight had landed); %d runs took the "
                "file copy\n",
                totals.runs, totals.reported, static_cast<double>(totals.reported) / totals.runs, committed,
                totals.newerThanReported, totals.fromFile);
    std::printf("save kill loop: faults: %d records older than the last save reported done, %d torn copies, %d errors "
                "or warnings on reading\n",
                totals.lost, totals.torn, totals.errors);
    if (options.dir.empty()) fs::remove_all(dir);
    return totals.lost || totals.torn || totals.errors ? 1 : 0;
}
