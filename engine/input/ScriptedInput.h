// The headless input feed: direct calls and frame-timed scripts of key, mouse and
// touch events, applied to Input at the start of a frame.
//
// Direct calls (ScriptedInput::PressKey, MoveMouse, BeginTouch, ...) take effect at the
// start of the next frame, in call order. A played InputScript delivers each event at
// the start of its frame, counted from the next frame stepped after Play (frame 0).
// A release that arrives in the frame of its own press (a key, a mouse button or a
// touch) is carried to the following frame, so the press is always seen. A window
// backend feeds the same calls.
#pragma once

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        Scroll,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        Text,
        ReleaseAll,
    };
    Kind kind = Kind::KeyDown;
    int frame = 0;          // script events: frame offset from the start of play
    KeyCode key = KeyCode::None;
    int button = 0;         // mouse button
    int fingerId = 0;
    Vector2 position;       // mouse and touch positions in pixels; scroll delta
    bool hasPosition = false;
    std::string text;
};

// A list of input events by frame, built with a fluent chain:
//   InputScript s;
//   s.At(0).MouseDown(0, {100, 100}).At(3).MouseMove({130, 100}).At(5).MouseUp(0);
class InputScript {
public:
    // The events added next happen in this frame (offset from the start of play).
    InputScript& At(int frame);
    int CurrentFrame() const { return cursor_; }

    InputScript& KeyDown(KeyCode key);
    InputScript& KeyUp(KeyCode key);
    // Down this frame and up the next.
    InputScript& KeyTap(KeyCode key);
    InputScript& MouseMove(const Vector2& position);
    InputScript& MouseDown(int button);
    InputScript& MouseDown(int button, const Vector2& position);
    InputScript& MouseUp(int button);
    InputScript& MouseUp(int button, const Vector2& position);
    InputScript& Scroll(const Vector2& delta);
    InputScript& TouchBegin(int fingerId, const Vector2& position);
    InputScript& TouchMove(int fingerId, const Vector2& position);
    InputScript& TouchEnd(int fingerId);
    InputScript& TouchCancel(int fingerId);
    InputScript& Type(std::string_view text);
    // Mouse button down at `from` in the current frame, moved in equal steps over the
    // next `frames` frames to `to`, released the frame after; the cursor ends there.
    InputScript& MouseDrag(int button, const Vector2& from, const Vector2& to, int frames);
    // The same with a finger.
    InputScript& TouchDrag(int fingerId, const Vector2& from, const Vector2& to, int frames);

    // Events in frame order (stable for events of one frame).
    std::vector<InputEvent> SortedEvents() const;
    const std::vector<InputEvent>& Events() const { return events_; }
    // The frame of the last event; -1 when empty.
    int LastFrame() const;
    bool Empty() const { return events_.empty(); }

private:
    InputScript& Add(InputEvent e);
    std::vector<InputEvent> events_;
    int cursor_ = 0;
};

class ScriptedInput {
public:
    // --- direct calls: applied at the start of the next frame ---
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void MoveMouse(const Vector2& position);
    static void PressMouse(int button);
    static void PressMouse(int button, const Vector2& position);
    static void ReleaseMouse(int button);
    static void ReleaseMouse(int button, const Vector2& position);
    static void Scroll(const Vector2& delta);
    static void BeginTouch(int fingerId, const Vector2& position);
    static void MoveTouch(int fingerId, const Vector2& position);
    static void EndTouch(int fingerId);
    static void CancelTouch(int fingerId);
    static void TypeText(std::string_view text);
    // Lifts every key, mouse button and touch.
    static void ReleaseAll();
    static void Feed(const InputEvent& event);

    // --- scripts ---
    // Starts playing a script (scripts may overlap); frame 0 is the next frame.
    static void Play(const InputScript& script);
    // Stops every script; what they pressed stays pressed.
    static void Stop();
    static bool IsPlaying();
};

} // namespace Engine
