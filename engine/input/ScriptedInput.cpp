/*
 * Builds input events and hands them to the shared input state, either at once or on a timetable.
 * InputScript collects events stamped with the frame its cursor stands on, and Play stores a
 * sorted copy of them as a PlayingScript. The direct calls such as PressKey go through Feed into
 * the queue instead. Neither way changes keys, mouse or touches on the spot: that happens when the
 * per-frame step in Input.cpp takes the events.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Time.h"
#include "engine/input/internal/InputState.h"

#include <algorithm>

namespace Engine {

using Kind = InputEvent::Kind;

namespace {

InputEvent Make(Kind kind)
{
    InputEvent e;
    e.kind = kind;
    return e;
}

InputEvent KeyEvent(Kind kind, KeyCode key)
{
    InputEvent e = Make(kind);
    e.key = key;
    return e;
}

InputEvent MouseEvent(Kind kind, int button, const Vector2* position)
{
    InputEvent e = Make(kind);
    e.button = button;
    // A null position leaves hasPosition unset, and the press or release is then applied without
    // moving the pointer.
    if (position) {
        e.position = *position;
        e.hasPosition = true;
    }
    return e;
}

InputEvent PositionEvent(Kind kind, const Vector2& position)
{
    InputEvent e = Make(kind);
    e.position = position;
    e.hasPosition = true;
    return e;
}

InputEvent TouchEvent(Kind kind, int fingerId, const Vector2* position)
{
    InputEvent e = Make(kind);
    e.fingerId = fingerId;
    if (position) {
        e.position = *position;
        e.hasPosition = true;
    }
    return e;
}

} // namespace

// --- InputScript ---

InputScript& InputScript::At(int frame)
{
    // Negative frames become 0. The cursor may also move backwards, so events_ is not necessarily
    // in frame order.
    cursor_ = std::max(0, frame);
    return *this;
}

InputScript& InputScript::Add(InputEvent e)
{
    e.frame = cursor_;
    events_.push_back(std::move(e));
    return *this;
}

InputScript& InputScript::KeyDown(KeyCode key) { return Add(KeyEvent(Kind::KeyDown, key)); }
InputScript& InputScript::KeyUp(KeyCode key) { return Add(KeyEvent(Kind::KeyUp, key)); }
InputScript& InputScript::KeyTap(KeyCode key)
{
    // The release goes one frame later, but the cursor returns to where it was: at frame 5, taps
    // of A and B both press in 5 and release in 6.
    int frame = cursor_;
    KeyDown(key).At(frame + 1).KeyUp(key);
    cursor_ = frame;
    return *this;
}
InputScript& InputScript::MouseMove(const Vector2& position) { return Add(PositionEvent(Kind::MouseMove, position)); }
InputScript& InputScript::MouseDown(int button) { return Add(MouseEvent(Kind::MouseDown, button, nullptr)); }
InputScript& InputScript::MouseDown(int button, const Vector2& position)
{
    return Add(MouseEvent(Kind::MouseDown, button, &position));
}
InputScript& InputScript::MouseUp(int button) { return Add(MouseEvent(Kind::MouseUp, button, nullptr)); }
InputScript& InputScript::MouseUp(int button, const Vector2& position)
{
    return Add(MouseEvent(Kind::MouseUp, button, &position));
}
// The delta travels in the position field; several scrolls in one frame add up.
InputScript& InputScript::Scroll(const Vector2& delta) { return Add(PositionEvent(Kind::Scroll, delta)); }
InputScript& InputScript::TouchBegin(int fingerId, const Vector2& position)
{
    return Add(TouchEvent(Kind::TouchBegin, fingerId, &position));
}
InputScript& InputScript::TouchMove(int fingerId, const Vector2& position)
{
    return Add(TouchEvent(Kind::TouchMove, fingerId, &position));
}
InputScript& InputScript::TouchEnd(int fingerId) { return Add(TouchEvent(Kind::TouchEnd, fingerId, nullptr)); }
InputScript& InputScript::TouchCancel(int fingerId) { return Add(TouchEvent(Kind::TouchCancel, fingerId, nullptr)); }
InputScript& InputScript::Type(std::string_view text)
{
    InputEvent e = Make(Kind::Text);
    e.text = std::string(text);
    return Add(std::move(e));
}

InputScript& InputScript::MouseDrag(int button, const Vector2& from, const Vector2& to, int frames)
{
    // Ensures at least one move and keeps the division below from dividing by zero. With 4 frames
    // and x going from 0 to 100 from frame 10, the press is at 10, the moves reach 25, 50, 75 and
    // 100 in frames 11 to 14, and the release is at 15, where the cursor stays.
    frames = std::max(1, frames);
    int start = cursor_;
    MouseDown(button, from);
    for (int i = 1; i <= frames; ++i)
        At(start + i).MouseMove(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
    return At(start + frames + 1).MouseUp(button, to);
}

InputScript& InputScript::TouchDrag(int fingerId, const Vector2& from, const Vector2& to, int frames)
{
    frames = std::max(1, frames);
    int start = cursor_;
    TouchBegin(fingerId, from);
    for (int i = 1; i <= frames; ++i)
        At(start + i).TouchMove(fingerId, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
    // Unlike the mouse version, the end carries no position; the last move has already brought the
    // finger to the target.
    return At(start + frames + 1).TouchEnd(fingerId);
}

std::vector<InputEvent> InputScript::SortedEvents() const
{
    std::vector<InputEvent> sorted = events_;
    // Stable, so events of the same frame keep the order in which they were added. Playback relies
    // on the sorting, because it stops at the first event not yet due.
    std::stable_sort(sorted.begin(), sorted.end(), [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return sorted;
}

int InputScript::LastFrame() const
{
    // Stays -1 for an empty script, which differs from any real frame since those start at 0.
    int last = -1;
    for (const auto& e : events_) last = std::max(last, e.frame);
    return last;
}

// --- ScriptedInput ---

void ScriptedInput::Feed(const InputEvent& event) { detail::GetInputState().queue.push_back(event); }

void ScriptedInput::PressKey(KeyCode key) { Feed(KeyEvent(Kind::KeyDown, key)); }
void ScriptedInput::ReleaseKey(KeyCode key) { Feed(KeyEvent(Kind::KeyUp, key)); }
void ScriptedInput::MoveMouse(const Vector2& position) { Feed(PositionEvent(Kind::MouseMove, position)); }
void ScriptedInput::PressMouse(int button) { Feed(MouseEvent(Kind::MouseDown, button, nullptr)); }
void ScriptedInput::PressMouse(int button, const Vector2& position) { Feed(MouseEvent(Kind::MouseDown, button, &position)); }
void ScriptedInput::ReleaseMouse(int button) { Feed(MouseEvent(Kind::MouseUp, button, nullptr)); }
void ScriptedInput::ReleaseMouse(int button, const Vector2& position)
{
    Feed(MouseEvent(Kind::MouseUp, button, &position));
}
void ScriptedInput::Scroll(const Vector2& delta) { Feed(PositionEvent(Kind::Scroll, delta)); }
void ScriptedInput::BeginTouch(int fingerId, const Vector2& position)
{
    Feed(TouchEvent(Kind::TouchBegin, fingerId, &position));
}
void ScriptedInput::MoveTouch(int fingerId, const Vector2& position)
{
    Feed(TouchEvent(Kind::TouchMove, fingerId, &position));
}
void ScriptedInput::EndTouch(int fingerId) { Feed(TouchEvent(Kind::TouchEnd, fingerId, nullptr)); }
void ScriptedInput::CancelTouch(int fingerId) { Feed(TouchEvent(Kind::TouchCancel, fingerId, nullptr)); }
void ScriptedInput::TypeText(std::string_view text)
{
    InputEvent e = Make(Kind::Text);
    e.text = std::string(text);
    Feed(e);
}
void ScriptedInput::ReleaseAll() { Feed(Make(Kind::ReleaseAll)); }

void ScriptedInput::Play(const InputScript& script)
{
    if (script.Empty()) return;
    detail::PlayingScript playing;
    playing.events = script.SortedEvents();
    // Script frame 0 is the next frame: a call during frame 10 gives startFrame 11. The events
    // were copied above, so later changes to the script do not reach this run.
    playing.startFrame = Time::FrameCount() + 1;
    detail::GetInputState().scripts.push_back(std::move(playing));
}

// Drops the events not yet taken but releases nothing: a key the script pressed stays held until a
// release arrives, for instance through ReleaseAll.
void ScriptedInput::Stop() { detail::GetInputState().scripts.clear(); }
bool ScriptedInput::IsPlaying() { return !detail::GetInputState().scripts.empty(); }

} // namespace Engine
