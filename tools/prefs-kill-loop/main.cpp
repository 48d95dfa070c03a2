// The preferences writer under SIGKILL, by hand (not part of CI): a child process saves
// batches of values in a loop and is killed at a random moment; the parent then opens the
// store and checks that it is healthy, that no batch is torn and that no completed Save is
// lost. Prints what it measured and exits non-zero on any fault.
//
//   brim_prefs_kill_loop --runs 300 --max-delay-ms 40
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tools/kill-loop/KillLoop.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::PlayerPrefs;

// The numeric limits are enforced where the options are registered in main, not here. An empty
// `dir` asks for a temporary folder, which main removes again at the end.
struct Options {
    int runs = 300;
    int maxDelayMs = 40;
    int keys = 20;
    unsigned seed = 1;
    std::string dir;
};

// The text depends on the generation alone, so the parent can rebuild what a batch must hold:
// generation 27 gives 200 times 'b' (27 % 26 = 1) followed by "27".
std::string Blob(int generation) { return std::string(200, static_cast<char>('a' + generation % 26)) + std::to_string(generation); }

// The child: one batch per Save, each Save reported through the pipe once it returned.
[[noreturn]] void Writer(const std::string& file, int keys, int reportFd)
{
    PlayerPrefs::Open(file);
    // Numbering resumes after the stored generation, so it carries on from run to run instead of
    // restarting at 1.
    for (int generation = PlayerPrefs::GetInt("generation") + 1;; ++generation) {
        for (int k = 0; k < keys; ++k) PlayerPrefs::SetInt("k" + std::to_string(k), generation);
        PlayerPrefs::SetString("blob", Blob(generation));
        PlayerPrefs::SetFloat("ratio", static_cast<float>(generation) / 7.0f);
        PlayerPrefs::SetInt("generation", generation);
        PlayerPrefs::Save();
        // Reporting only after Save has returned means a number in the pipe stands for a finished
        // save. A kill between the two leaves a stored generation that was never reported.
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(2);
    }
}

struct Totals {
    int runs = 0;
    long long saves = 0;
    // Runs where the kill fell between a save landing and its report; a measurement, not a fault,
    // so it does not affect the exit code.
    int inFlightCommitted = 0;
    int torn = 0;
    int lost = 0;
    int unreadable = 0;
    int errors = 0;
    std::vector<double> reopenMs;
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"SIGKILL loop of the preferences writer"};
    Options options;
    // At least one run is required because the averages and percentiles at the end divide by the
    // run count and index the list of reopen times.
    app.add_option("--runs", options.runs, "Kills to make")->check(CLI::Range(1, 1000000));
    app.add_option("--max-delay-ms", options.maxDelayMs, "Longest time a writer runs before it is killed")
        ->check(CLI::Range(1, 60000));
    app.add_option("--keys", options.keys, "Integer keys per saved batch")->check(CLI::Range(1, 100000));
    app.add_option("--seed", options.seed, "Seed of the kill times");
    app.add_option("--dir", options.dir, "Folder for the store (default: a fresh temporary one)");
    CLI11_PARSE(app, argc, argv);

    const auto prepared = KillLoop::PrepareDir(options.dir, "brim-prefs-kill");
    if (!prepared) return 2;
    const std::string dir = *prepared;
    const std::string file = (fs::path(dir) / "prefs.sqlite").string();
    std::mt19937 random(options.seed);
    Totals totals;
    // The highest generation known to be stored so far, carried across runs.
    int committed = 0;

    for (int run = 0; run < options.runs; ++run) {
        PlayerPrefs::Close();  // no connection crosses fork()
        const auto kill =
            KillLoop::ForkAndKill([&](int reportFd) { Writer(file, options.keys, reportFd); }, random, options.maxDelayMs);
        if (!kill) return 2;
        // Starting from earlier runs' result keeps the check strict when the child dies before its
        // first report: with `committed` at 12 and no reports, finding 11 still counts as lost.
        int reported = committed;
        for (int generation : kill->reports) {
            reported = generation;
            ++totals.saves;
        }

        // The capture must exist before Open, so that whatever the reopening logs is counted.
        Engine::LogCapture capture;
        const auto started = std::chrono::steady_clock::now();
        PlayerPrefs::Open(file);
        const int generation = PlayerPrefs::GetInt("generation");
        totals.reopenMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        ++totals.runs;

        // With generation 0 nothing has been saved yet, so an absent blob and a ratio of 0 count
        // as whole. The ratio is compared exactly because both sides come from the same float
        // division.
        bool whole = PlayerPrefs::GetString("blob", generation ? "?" : "") == (generation ? Blob(generation) : "") &&
                     PlayerPrefs::GetFloat("ratio") == static_cast<float>(generation) / 7.0f;
        for (int k = 0; k < options.keys && whole; ++k) whole = PlayerPrefs::GetInt("k" + std::to_string(k)) == generation;
        const bool moved = fs::exists(file + ".corrupt");
        const auto errors = capture.Count(Engine::LogType::Error) + capture.Count(Engine::LogType::Warning);
        if (!whole) ++totals.torn;
        if (generation < reported) ++totals.lost;
        if (moved) ++totals.unreadable;
        totals.errors += static_cast<int>(errors);
        // One ahead is legitimate: after report 41, generation 42 may be stored but unreported.
        // The writer reports 42 before it starts 43, so a larger gap is printed below.
        if (generation == reported + 1) ++totals.inFlightCommitted;
        if (!whole || generation < reported || generation > reported + 1 || moved || errors) {
            std::fprintf(stderr, "run %d: generation %d after %d reported saves%s%s%s\n", run, generation, reported,
                         whole ? "" : ", a torn batch", moved ? ", the store was moved aside" : "",
                         errors ? ", the reopen logged errors" : "");
        }
        // A save that landed unreported becomes binding too: if 42 was read after report 41, the
        // next run must find at least 42.
        committed = std::max(generation, reported);
    }
    PlayerPrefs::Close();

    std::sort(totals.reopenMs.begin(), totals.reopenMs.end());
    double sum = 0;
    for (double ms : totals.reopenMs) sum += ms;
    // Takes the sorted entry at index p x n, rounded down and capped at the last one: for 300 runs
    // the median is index 150.
    const auto percentile = [&](double p) {
        return totals.reopenMs[std::min(totals.reopenMs.size() - 1, static_cast<std::size_t>(p * static_cast<double>(totals.reopenMs.size())))];
    };
    std::printf("prefs kill loop: %d kills, %lld saves completed (%.1f per run); in %d runs the save in flight at the "
                "kill had reached the file\n",
                totals.runs, totals.saves, static_cast<double>(totals.saves) / totals.runs, totals.inFlightCommitted);
    std::printf("prefs kill loop: faults: %d torn batches, %d completed saves lost, %d stores moved aside, %d errors or "
                "warnings on reopen\n",
                totals.torn, totals.lost, totals.unreadable, totals.errors);
    std::printf("prefs kill loop: reopen after a kill: mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
                sum / static_cast<double>(totals.reopenMs.size()), percentile(0.5), percentile(0.99), totals.reopenMs.back());
    std::printf("prefs kill loop: store %s (%ju bytes)\n", file.c_str(), static_cast<std::uintmax_t>(fs::file_size(file)));
    // A folder given with --dir is left in place, so that option is the way to keep the store for
    // inspection after a fault.
    if (options.dir.empty()) fs::remove_all(dir);
    return totals.torn || totals.lost || totals.unreadable || totals.errors ? 1 : 0;
}
