/*
 * Measures each frame between two systems placed at its very start and end, and writes one line
 * per frame. Open must come before Start for the lines to reach the file; Start registers the
 * systems, EndFrame turns the clock readings, place and save counters into a FrameTime, and Finish
 * removes the systems and appends the rankings. The times are also kept in memory, because the
 * worst frames are known only at the end.
 */
#include "devtools/headless/FrameTimes.h"

#include "game/flow/LocalStorageDao.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include <time.h>

namespace Brimrock::Headless {

namespace {

// A steady clock, so setting the system time cannot distort a frame; only differences between two
// readings mean anything.
double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's own CPU time: the frame loop runs on the main thread, and the pool's
// workers are not the frame's budget.
double ThreadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 500000000 ns give 2500 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

std::string FrameTimeLine(const FrameTime& time)
{
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%lld\t%.3f\t%.3f\t", static_cast<long long>(time.frame), time.wallMs,
                  time.cpuMs);
    // The place text is appended outside the fixed buffer, so its length is not limited by it.
    return numbers + time.what;
}

std::vector<FrameTime> WorstFrames(const std::vector<FrameTime>& times, std::size_t count, double FrameTime::*key)
{
    std::vector<FrameTime> worst = times;
    // Sorts a copy, leaving the caller's frame order alone; the stable sort keeps ties in that
    // order.
    std::stable_sort(worst.begin(), worst.end(), [key](const FrameTime& a, const FrameTime& b) { return a.*key > b.*key; });
    if (worst.size() > count) worst.resize(count);
    return worst;
}

FrameTimes::FrameTimes(std::string path) : path_(std::move(path)) {}

FrameTimes::~FrameTimes() { Finish(); }

bool FrameTimes::Open(std::string& error)
{
    file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_) {
        error = "cannot be written";
        return false;
    }
    file_ << "# frame\twall_ms\tcpu_ms\twhat\n";
    return true;
}

void FrameTimes::Start(Place place)
{
    place_ = std::move(place);
    // Saves counted before this point are taken as the baseline, so the first timed frame is not
    // charged with them.
    const Flow::SaveCounts saves = Flow::SavesSoFar();
    savesAsked_ = saves.asked;
    savesDone_ = saves.done;
    if (place_) lastPlace_ = place_();
    // First of the first phase and last of the last, so the frame's whole work is inside.
    begin_ = Engine::Runtime::AddSystem(Engine::FramePhase::Initialization, std::numeric_limits<int>::min(),
                                        "FrameTimes.Begin", [this] { BeginFrame(); });
    end_ = Engine::Runtime::AddSystem(Engine::FramePhase::EndOfFrame, std::numeric_limits<int>::max(), "FrameTimes.End",
                                      [this] { EndFrame(); });
}

void FrameTimes::BeginFrame()
{
    inFrame_ = true;
    wallStart_ = WallMs();
    cpuStart_ = ThreadCpuMs();
}

void FrameTimes::EndFrame()
{
    // Ignores an end without a begin, as when Start is called in the middle of a frame.
    if (!inFrame_) return;
    inFrame_ = false;
    FrameTime time;
    time.cpuMs = ThreadCpuMs() - cpuStart_;
    time.wallMs = WallMs() - wallStart_;
    time.frame = static_cast<std::int64_t>(times_.size()) + 1;
    const std::string place = place_ ? place_() : std::string();
    time.what = place == lastPlace_ ? place : lastPlace_ + " -> " + place;
    lastPlace_ = place;
    const Flow::SaveCounts saves = Flow::SavesSoFar();
    // The counters catch up one at a time: going from 3 to 5 adds the note twice.
    for (; savesAsked_ < saves.asked; ++savesAsked_) time.what += "; save asked";
    for (; savesDone_ < saves.done; ++savesDone_) time.what += "; save done";
    if (file_) file_ << FrameTimeLine(time) << '\n';
    times_.push_back(std::move(time));
}

bool FrameTimes::Finish()
{
    // The destructor calls this again after an explicit Finish; the rankings must not be written
    // twice.
    if (finished_) return static_cast<bool>(file_);
    finished_ = true;
    // Both systems captured this and must not outlive it.
    if (begin_) Engine::Runtime::RemoveSystem(begin_);
    if (end_) Engine::Runtime::RemoveSystem(end_);
    begin_ = end_ = 0;
    if (!file_.is_open()) return false;
    const struct {
        const char* name;
        double FrameTime::*key;
    } rankings[] = {{"wall", &FrameTime::wallMs}, {"cpu", &FrameTime::cpuMs}};
    for (const auto& ranking : rankings) {
        file_ << "# worst by " << ranking.name << " of " << times_.size() << " frames:\n";
        for (const FrameTime& time : WorstFrames(times_, WorstShown, ranking.key)) file_ << "# " << FrameTimeLine(time) << '\n';
    }
    file_.flush();
    // Read after the flush, so a failure to write buffered lines is part of the result.
    const bool written = static_cast<bool>(file_);
    file_.close();
    return written;
}

} // namespace Brimrock::Headless
