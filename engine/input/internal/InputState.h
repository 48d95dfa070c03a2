// The input layer's state, shared by the query side (Input.cpp) and the feed
// (ScriptedInput.cpp). Main thread only.
#pragma once

#include "engine/input/ScriptedInput.h"
#include "engine/input/Touch.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::detail {

constexpr int kKeySlots = 512;
constexpr int kMouseButtons = 7;

struct TrackedTouch {
    Touch touch;
    bool suppressed = false;    // began while multi-touch was off and another finger was down
    bool changedThisFrame = false;
};

struct PlayingScript {
    std::vector<InputEvent> events; // sorted by frame
    std::int64_t startFrame = 0;    // frame count of script frame 0
    std::size_t next = 0;
};

struct AxisState {
    float value = 0.0f;
};

struct InputState {
    // --- feed ---
    std::vector<InputEvent> queue;   // direct calls for the next frame
    std::vector<InputEvent> carried; // releases moved on from the frame of their press
    std::vector<PlayingScript> scripts;

    // --- device state (what is physically held) ---
    std::array<bool, kKeySlots> keysHeld{};
    std::array<bool, kMouseButtons> mouseHeld{};
    Vector2 mousePosition;
    Vector2 lastMousePosition; // real mouse position at the previous frame
    Vector2 scrollThisFrame;
    bool mouseSeen = false;
    std::vector<TrackedTouch> touches;
    std::string typed;

    // --- reported state of the current frame ---
    std::array<bool, kKeySlots> held{};     // keys incl. Mouse0..Mouse6 slots
    std::array<bool, kKeySlots> prevHeld{};
    Vector2 pointerPosition;                // mouse or simulated by the first touch
    Vector2 mouseDelta;
    bool resetActive = false;
    std::vector<AxisState> axes;

    // --- settings ---
    bool multiTouchEnabled = true;
    bool simulateMouseWithTouches = true;
};

InputState& GetInputState();
void ResetInputState();

} // namespace Engine::detail
