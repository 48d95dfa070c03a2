// The frame-time probe of a run (--frame-times FILE): each frame's wall time and the main
// thread's CPU time, with what the frame did, one tab-separated line a frame:
//
//   frame  wall_ms  cpu_ms  what
//   412    14.210   9.874   InMenu -> InGame
//
// "what" is the run's place at the end of the frame (the game's state, or the room of a
// level run), "A -> B" where it changed in the frame, then "; save asked" for each save the
// frame asked for and "; save done" for each save reported done in it. The file ends with
// the worst frames, by wall and by CPU time, as "#" lines.
//
// The probe times a frame from the first system of its first phase to the last of its
// end; the time between frames (the loop's own predicate, the probe's own writing) is not
// in it. It only watches: nothing of the run reads what it measures.
#pragma once

#include "engine/core/Runtime.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Brimrock::Headless {

struct FrameTime {
    std::int64_t frame = 0;
    double wallMs = 0.0;
    double cpuMs = 0.0;
    std::string what;
};

// "412\t14.210\t9.874\tInMenu -> InGame".
std::string FrameTimeLine(const FrameTime& time);

// The `count` worst frames by `key` (wall or CPU milliseconds), worst first; ties in frame order.
std::vector<FrameTime> WorstFrames(const std::vector<FrameTime>& times, std::size_t count,
                                   double FrameTime::*key);

class FrameTimes {
public:
    // The run's place now: its state, or its room.
    using Place = std::function<std::string()>;
    static constexpr std::size_t WorstShown = 5;

    explicit FrameTimes(std::string path);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Creates (or empties) the file; false with `error` when it cannot be written.
    bool Open(std::string& error);
    // Times every frame from now on; `place` is asked at the end of each.
    void Start(Place place);
    // Stops timing and writes the worst frames; false when the file could not take all lines.
    bool Finish();

    const std::vector<FrameTime>& Times() const { return times_; }

private:
    void BeginFrame();
    void EndFrame();

    std::string path_;
    std::ofstream file_;
    Place place_;
    Engine::Runtime::SystemId begin_ = 0;
    Engine::Runtime::SystemId end_ = 0;
    std::vector<FrameTime> times_;
    std::string lastPlace_;
    std::uint64_t savesAsked_ = 0;
    std::uint64_t savesDone_ = 0;
    double wallStart_ = 0.0;
    double cpuStart_ = 0.0;
    bool inFrame_ = false;
    bool finished_ = false;
};

} // namespace Brimrock::Headless
