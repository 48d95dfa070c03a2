// One finger on the screen as the input layer reports it for the current frame.
#pragma once

#include "engine/math/Vector2.h"

namespace Engine {

enum class TouchPhase : int {
    Began = 0,      // the finger touched the screen this frame
    Moved = 1,      // it moved this frame
    Stationary = 2, // it is down and did not move this frame
    Ended = 3,      // it was lifted this frame (reported for that one frame)
    Canceled = 4,   // the system stopped tracking it this frame (reported for that one frame)
};

enum class TouchType : int { Direct = 0, Indirect = 1, Stylus = 2 };

struct Touch {
    int fingerId = 0;             // stable for the life of the touch
    Vector2 position;             // pixels, origin at the bottom left of the screen
    Vector2 rawPosition;          // where it first touched down
    Vector2 deltaPosition;        // pixels moved since the last frame
    float deltaTime = 0.0f;       // seconds since the last change of position
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
    float radius = 0.0f;
};

} // namespace Engine
