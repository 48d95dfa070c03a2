// A frame-stamped script of touches: what the autopilot fed, written by --record-input and
// played by --play-input in its place. Frame 0 is the first frame after the recording
// started (the frame in which a touch fed there is seen), so a script played from the same
// moment repeats the run.
//
// File form (JSON):
//   {"version": 1, "touches": [{"frame": 3, "phase": "begin", "finger": 0, "x": 540, "y": 480}, ...]}
// with phases "begin", "move" and "end", frames in ascending order, fingers 0 .. 9 and
// positions in screen pixels. A file that breaks any of these rules (a move or end of a
// finger that is not down, a second begin of one that is) is refused with the reason and
// its touch number; nothing of it is played.
#pragma once

#include "engine/input/ScriptedInput.h"
#include "engine/math/Vector2.h"

#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Headless {

struct RecordedTouch {
    enum class Phase { Begin, Move, End };
    int frame = 0;
    Phase phase = Phase::Begin;
    int finger = 0;
    Engine::Vector2 position; // pixels; none for an end
};

class InputRecording {
public:
    static constexpr int Version = 1;
    static constexpr int MaxFinger = 9;

    void Add(const RecordedTouch& touch) { touches_.push_back(touch); }
    const std::vector<RecordedTouch>& Touches() const { return touches_; }
    bool Empty() const { return touches_.empty(); }

    std::string ToJson() const;
    // The recording, or nothing with `error` set.
    static std::optional<InputRecording> FromJson(const std::string& text, std::string& error);
    // Written whole or not at all (a temporary file renamed over the target).
    bool Save(const std::string& path, std::string& error) const;
    static std::optional<InputRecording> Load(const std::string& path, std::string& error);

    // The touches as a script of the engine's scripted input.
    Engine::InputScript ToScript() const;

private:
    std::vector<RecordedTouch> touches_;
};

} // namespace Brimrock::Headless
