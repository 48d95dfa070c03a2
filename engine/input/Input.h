// Input: the state of touches, mouse, keys and axes for the current frame.
//
// The state changes once per frame, at the start of the frame (before any component
// runs), from what the input feed delivered since the last frame: a scripted source
// in headless runs and tests (engine/input/ScriptedInput.h), a window later. So a
// "down" or "up" flag is true for exactly the one frame in which the change was
// applied, and every reader in a frame sees the same state.
//
// Screen positions are pixels with the origin at the bottom left. With touches and
// simulateMouseWithTouches on (the default), the first touch also drives mouse
// button 0 and the mouse position, as phones do.
#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Input {
public:
    // --- touches ---
    // Touches reported this frame, in the order they began; with multi-touch off at
    // most one (the first finger down; later fingers are ignored until it lifts).
    static int TouchCount();
    // Throws ArgumentException for an index outside 0..TouchCount()-1.
    static Touch GetTouch(int index);
    static std::vector<Touch> Touches();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
    static bool TouchSupported() { return true; }
    static bool SimulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool enabled);

    // --- mouse ---
    // Button 0 primary, 1 secondary, 2 middle (up to 6).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels; z is 0.
    static Vector3 MousePosition();
    // Wheel movement of this frame (y is the usual wheel).
    static Vector2 MouseScrollDelta();
    // True once the feed delivered any mouse event (a phone has none).
    static bool MousePresent();

    // --- keys ---
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Any key or mouse button held / pressed this frame.
    static bool AnyKey();
    static bool AnyKeyDown();
    // Characters typed this frame ('\b' for a backspace, '\n' for return).
    static const std::string& InputString();

    // --- virtual axes and buttons ---
    // "Horizontal", "Vertical" (arrows and WASD, smoothed; raw is -1, 0 or 1),
    // "Mouse X", "Mouse Y" (mouse movement of this frame in pixels x 0.1),
    // "Mouse ScrollWheel" (wheel x 0.1). Buttons "Fire1", "Fire2", "Fire3", "Jump",
    // "Submit", "Cancel". An unknown name throws ArgumentException.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    static bool GetButton(std::string_view buttonName);
    static bool GetButtonDown(std::string_view buttonName);
    static bool GetButtonUp(std::string_view buttonName);

    // Zeroes every axis and reports every key, button and mouse button as released for
    // the rest of this frame (no "up" flags); what is still held counts again from the
    // next frame, without a new "down". Touches are unaffected.
    static void ResetInputAxes();
};

} // namespace Engine
