/*
 * Turns input events into one snapshot per frame and answers the polling calls from it.
 * ApplyFrame, run in the Initialization phase, gathers carried, queued and scripted events, passes
 * them through a FrameApplier, then derives the reported held flags, the pointer and the axis
 * values. Key and button queries compare held with prevHeld, touch queries read the tracked touch
 * list, and axis queries go through the kAxes table. They all share the single InputState from
 * GetInputState, which is replaced as a whole when the runtime initializes or shuts down.
 */
#include "engine/input/Input.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/internal/InputState.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"

#include <algorithm>

namespace Engine {

namespace detail {

InputState& GetInputState()
{
    // Allocated once and not deleted, so references stay valid even while static objects are being
    // destroyed at exit. A reset assigns into this same object.
    static InputState* state = new InputState();
    return *state;
}

// Drops everything at once: held keys, touches, queued and carried events and playing scripts, and
// puts settings such as multi-touch back to their defaults.
void ResetInputState() { GetInputState() = InputState{}; }

} // namespace detail

using detail::GetInputState;
using detail::InputState;
using detail::TrackedTouch;

namespace {

// --- virtual axes ---

enum class AxisKind { Keys, MouseX, MouseY, Wheel };

// One row of the axis table. Only Keys rows use the key lists, gravity and snap; the mouse and
// wheel rows use sensitivity as a plain factor. A Keys row also serves as a named button.
struct AxisDef {
    std::string_view name;
    AxisKind kind;
    KeyCode negative[2];
    KeyCode positive[3];
    float gravity;     // units per second back to 0 when nothing is held
    float sensitivity; // units per second towards the target (mouse: scale of a pixel)
    bool snap;         // jump to 0 when the opposite direction is pressed
};

constexpr KeyCode kNone = KeyCode::None;

// A rate of 3 at dt 0.02 moves an axis 0.06 per frame, so a full press takes 17 frames. A rate of
// 1000 allows a step of 20, more than the whole range from 0 to 1, so those axes switch in a
// single frame. The row order is also the index into InputState::axes.
const AxisDef kAxes[] = {
    {"Horizontal", AxisKind::Keys, {KeyCode::LeftArrow, KeyCode::A}, {KeyCode::RightArrow, KeyCode::D, kNone}, 3, 3, true},
    {"Vertical", AxisKind::Keys, {KeyCode::DownArrow, KeyCode::S}, {KeyCode::UpArrow, KeyCode::W, kNone}, 3, 3, true},
    {"Fire1", AxisKind::Keys, {kNone, kNone}, {KeyCode::LeftControl, KeyCode::Mouse0, kNone}, 1000, 1000, false},
    {"Fire2", AxisKind::Keys, {kNone, kNone}, {KeyCode::LeftAlt, KeyCode::Mouse1, kNone}, 1000, 1000, false},
    {"Fire3", AxisKind::Keys, {kNone, kNone}, {KeyCode::LeftShift, KeyCode::Mouse2, kNone}, 1000, 1000, false},
    {"Jump", AxisKind::Keys, {kNone, kNone}, {KeyCode::Space, kNone, kNone}, 1000, 1000, false},
    {"Submit", AxisKind::Keys, {kNone, kNone}, {KeyCode::Return, KeyCode::KeypadEnter, kNone}, 1000, 1000, false},
    {"Cancel", AxisKind::Keys, {kNone, kNone}, {KeyCode::Escape, kNone, kNone}, 1000, 1000, false},
    {"Mouse X", AxisKind::MouseX, {kNone, kNone}, {kNone, kNone, kNone}, 0, 0.1f, false},
    {"Mouse Y", AxisKind::MouseY, {kNone, kNone}, {kNone, kNone, kNone}, 0, 0.1f, false},
    {"Mouse ScrollWheel", AxisKind::Wheel, {kNone, kNone}, {kNone, kNone, kNone}, 0, 0.1f, false},
};
constexpr std::size_t kAxisCount = std::size(kAxes);

// Maps a key to its index in the held arrays, or to -1 for values outside 1..kKeySlots-1. The
// query helpers treat -1 as not held, so the result can be passed on unchecked.
int Slot(KeyCode key)
{
    int k = static_cast<int>(key);
    return k > 0 && k < detail::kKeySlots ? k : -1;
}

// Mouse buttons share the key arrays: button b sits b slots after Mouse0. There is no range check
// here, so the button must already be known to be valid.
int MouseSlot(int button) { return static_cast<int>(KeyCode::Mouse0) + button; }
bool ValidButton(int button) { return button >= 0 && button < detail::kMouseButtons; }

// resetActive hides the held state without clearing it. The next ApplyFrame can then copy the real
// value to prevHeld, and a key that is still held gives no second down.
bool HeldNow(const InputState& s, int slot) { return slot >= 0 && !s.resetActive && s.held[static_cast<std::size_t>(slot)]; }
bool DownNow(const InputState& s, int slot)
{
    return slot >= 0 && !s.resetActive && s.held[static_cast<std::size_t>(slot)] && !s.prevHeld[static_cast<std::size_t>(slot)];
}
bool UpNow(const InputState& s, int slot)
{
    return slot >= 0 && !s.resetActive && !s.held[static_cast<std::size_t>(slot)] && s.prevHeld[static_cast<std::size_t>(slot)];
}

bool AnyHeld(const InputState& s, const KeyCode* keys, int n)
{
    for (int i = 0; i < n; ++i)
        if (keys[i] != kNone && HeldNow(s, Slot(keys[i]))) return true;
    return false;
}

// Keys on the same side count once and opposite sides cancel: A with LeftArrow gives -1, A with D
// gives 0.
float RawKeyAxis(const InputState& s, const AxisDef& def)
{
    float v = 0.0f;
    if (AnyHeld(s, def.positive, 3)) v += 1.0f;
    if (AnyHeld(s, def.negative, 2)) v -= 1.0f;
    return v;
}

const AxisDef* FindAxis(std::string_view name, std::size_t* index = nullptr)
{
    for (std::size_t i = 0; i < kAxisCount; ++i)
        if (kAxes[i].name == name) {
            if (index) *index = i;
            return &kAxes[i];
        }
    return nullptr;
}

// The pointers refer into s.touches and hold only until that list changes, so the public methods
// copy the touches out. Touches that ended this frame are included. If multi-touch is switched off
// while two fingers are down, the loop stops after the first unsuppressed one.
std::vector<const Touch*> ReportedTouches(const InputState& s)
{
    std::vector<const Touch*> out;
    for (const TrackedTouch& t : s.touches) {
        if (t.suppressed) continue;
        out.push_back(&t.touch);
        if (!s.multiTouchEnabled) break;
    }
    return out;
}

const Touch* PrimaryTouch(const InputState& s)
{
    for (const TrackedTouch& t : s.touches)
        if (!t.suppressed) return &t.touch;
    return nullptr;
}

bool IsFinished(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

TrackedTouch* FindTouch(InputState& s, int fingerId)
{
    for (TrackedTouch& t : s.touches)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

// --- one frame of the feed ---

struct FrameApplier {
    InputState& s;
    // Presses seen in this frame. A release of the same key has to wait in carry, because held and
    // prevHeld are compared once per frame and a press and release applied together would leave no
    // trace. Down and up both arriving in frame 10 are reported as down in 10 and up in 11.
    std::array<bool, detail::kKeySlots> keyPressedNow{};
    std::array<bool, detail::kMouseButtons> mousePressedNow{};
    std::vector<InputEvent> carry;

    void Apply(const InputEvent& e)
    {
        using K = InputEvent::Kind;
        if (e.kind == K::MouseMove || e.kind == K::MouseDown || e.kind == K::MouseUp || e.kind == K::Scroll)
            s.mouseSeen = true;
        switch (e.kind) {
        case K::KeyDown:
            if (int k = Slot(e.key); k >= 0) {
                s.keysHeld[static_cast<std::size_t>(k)] = true;
                keyPressedNow[static_cast<std::size_t>(k)] = true;
            }
            break;
        case K::KeyUp:
            if (int k = Slot(e.key); k >= 0) {
                if (keyPressedNow[static_cast<std::size_t>(k)])
                    carry.push_back(e);
                else
                    s.keysHeld[static_cast<std::size_t>(k)] = false;
            }
            break;
        case K::MouseMove: s.mousePosition = e.position; break;
        case K::MouseDown:
            if (!ValidButton(e.button)) break;
            if (e.hasPosition) s.mousePosition = e.position;
            s.mouseHeld[static_cast<std::size_t>(e.button)] = true;
            mousePressedNow[static_cast<std::size_t>(e.button)] = true;
            break;
        case K::MouseUp:
            if (!ValidButton(e.button)) break;
            // The whole event waits, including its position, so the pointer does not jump to the
            // release point while the press is being reported.
            if (mousePressedNow[static_cast<std::size_t>(e.button)]) {
                carry.push_back(e);
                break;
            }
            if (e.hasPosition) s.mousePosition = e.position;
            s.mouseHeld[static_cast<std::size_t>(e.button)] = false;
            break;
        case K::Scroll: s.scrollThisFrame += e.position; break;
        case K::TouchBegin: BeginTouch(e); break;
        case K::TouchMove:
            if (TrackedTouch* t = FindTouch(s, e.fingerId); t && !IsFinished(t->touch.phase)) {
                // Adds up over the frame: moves from 10 to 14 and then to 20 give a delta of 10.
                t->touch.deltaPosition += e.position - t->touch.position;
                t->touch.position = e.position;
                t->changedThisFrame = true;
                if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
            }
            break;
        case K::TouchEnd:
        case K::TouchCancel:
            if (TrackedTouch* t = FindTouch(s, e.fingerId); t && !IsFinished(t->touch.phase)) {
                // A touch that began in this frame keeps that phase until the next one. The
                // carried end then finds it Stationary and can finish it.
                if (t->touch.phase == TouchPhase::Began)
                    carry.push_back(e);
                else
                    t->touch.phase = e.kind == K::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        case K::Text: s.typed += e.text; break;
        case K::ReleaseAll: ReleaseAll(); break;
        }
    }

    void BeginTouch(const InputEvent& e)
    {
        // A finger id has at most one entry in the list, so a begin for a finger that is still
        // down is dropped.
        if (TrackedTouch* existing = FindTouch(s, e.fingerId)) {
            // The same finger lifted in this frame: it touches down again next frame.
            if (IsFinished(existing->touch.phase)) carry.push_back(e);
            return;
        }
        TrackedTouch t;
        t.touch.fingerId = e.fingerId;
        t.touch.position = e.position;
        t.touch.rawPosition = e.position;
        t.touch.phase = TouchPhase::Began;
        t.changedThisFrame = true;
        // Suppression is decided once, here, and nothing clears it: the finger stays unreported
        // until its own end, even if the first finger lifts or multi-touch is switched on
        // meanwhile.
        if (!s.multiTouchEnabled)
            for (const TrackedTouch& other : s.touches)
                if (!other.suppressed) t.suppressed = true;
        s.touches.push_back(t);
    }

    // Builds ordinary release events and sends them through Apply, so the carry rule still holds:
    // a key pressed earlier in this same frame is released in the next one.
    void ReleaseAll()
    {
        for (int k = 1; k < detail::kKeySlots; ++k)
            if (s.keysHeld[static_cast<std::size_t>(k)]) {
                InputEvent up;
                up.kind = InputEvent::Kind::KeyUp;
                up.key = static_cast<KeyCode>(k);
                Apply(up);
            }
        for (int b = 0; b < detail::kMouseButtons; ++b)
            if (s.mouseHeld[static_cast<std::size_t>(b)]) {
                InputEvent up;
                up.kind = InputEvent::Kind::MouseUp;
                up.button = b;
                Apply(up);
            }
        std::vector<int> fingers;
        for (const TrackedTouch& t : s.touches) fingers.push_back(t.touch.fingerId);
        for (int f : fingers) {
            InputEvent end;
            end.kind = InputEvent::Kind::TouchEnd;
            end.fingerId = f;
            Apply(end);
        }
    }
};

void UpdateAxes(InputState& s, float dt)
{
    // Sized in the first frame after a state reset; until then GetAxis returns 0.
    if (s.axes.size() != kAxisCount) s.axes.assign(kAxisCount, {});
    for (std::size_t i = 0; i < kAxisCount; ++i) {
        const AxisDef& def = kAxes[i];
        float& v = s.axes[i].value;
        switch (def.kind) {
        case AxisKind::MouseX: v = s.mouseDelta.x * def.sensitivity; break;
        case AxisKind::MouseY: v = s.mouseDelta.y * def.sensitivity; break;
        case AxisKind::Wheel: v = s.scrollThisFrame.y * def.sensitivity; break;
        case AxisKind::Keys: {
            float target = RawKeyAxis(s, def);
            if (target != 0.0f) {
                // With v at 0.5 and the opposite key now pressed, v drops to 0 and then moves to
                // -0.06 at dt 0.02, instead of sliding back through 0.44.
                if (def.snap && v != 0.0f && Mathf::Sign(v) != Mathf::Sign(target)) v = 0.0f;
                v = Mathf::MoveTowards(v, target, def.sensitivity * dt);
            } else {
                v = Mathf::MoveTowards(v, 0.0f, def.gravity * dt);
            }
            break;
        }
        }
    }
}

void ApplyFrame()
{
    InputState& s = GetInputState();
    s.resetActive = false;
    // Must be saved before held is rebuilt below, since the down and up queries depend on the
    // difference between the two.
    s.prevHeld = s.held;

    // Touches lifted last frame were reported for that one frame.
    std::erase_if(s.touches, [](const TrackedTouch& t) { return IsFinished(t.touch.phase); });
    for (TrackedTouch& t : s.touches) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vector2::zero;
        t.changedThisFrame = false;
    }
    s.scrollThisFrame = Vector2::zero;
    s.typed.clear();
    s.lastMousePosition = s.mousePosition;

    // Carried releases come first, as they are older than anything in the queue; script events
    // follow last.
    std::vector<InputEvent> events;
    events.swap(s.carried);
    for (auto& e : s.queue) events.push_back(std::move(e));
    s.queue.clear();
    const std::int64_t frame = Time::FrameCount();
    // Script events are sorted by frame, so the loop stops at the first one not yet due. With
    // startFrame 11, an event at script frame 2 is applied in frame 13. The <= also picks up
    // events whose frame number was skipped.
    for (auto& script : s.scripts)
        while (script.next < script.events.size() &&
               script.startFrame + script.events[script.next].frame <= frame)
            events.push_back(script.events[script.next++]);
    std::erase_if(s.scripts, [](const detail::PlayingScript& p) { return p.next >= p.events.size(); });

    FrameApplier applier{s, {}, {}, {}};
    for (const InputEvent& e : events) applier.Apply(e);
    s.carried = std::move(applier.carry);

    const float dt = Time::UnscaledDeltaTime();
    for (TrackedTouch& t : s.touches)
        if (t.changedThisFrame) t.touch.deltaTime = dt;

    // Reported keys and mouse buttons; the first touch stands in for mouse button 0.
    for (int k = 0; k < detail::kKeySlots; ++k) s.held[static_cast<std::size_t>(k)] = s.keysHeld[static_cast<std::size_t>(k)];
    const Touch* primary = s.simulateMouseWithTouches ? PrimaryTouch(s) : nullptr;
    // The mouse slots are written after the key copy above and replace whatever it put there, so a
    // KeyDown event for Mouse0 does not press the mouse button.
    for (int b = 0; b < detail::kMouseButtons; ++b) {
        bool held = s.mouseHeld[static_cast<std::size_t>(b)];
        if (b == 0 && primary && !IsFinished(primary->phase)) held = true;
        s.held[static_cast<std::size_t>(MouseSlot(b))] = held;
    }
    // A touch that has just ended is still the primary one in this frame: button 0 goes up, unless
    // the mouse itself holds it, while the pointer stays at the touch.
    if (primary) {
        s.pointerPosition = primary->position;
        s.mouseDelta = primary->deltaPosition;
    } else {
        s.mouseDelta = s.mousePosition - s.lastMousePosition;
        // After a touch the pointer stays where the finger left until the mouse moves.
        if (s.mouseDelta != Vector2::zero || s.touches.empty()) s.pointerPosition = s.mousePosition;
    }
    // Has to come last, because the axes read the held flags, mouse delta and scroll sum computed
    // above.
    UpdateAxes(s, dt);
}

// Evaluated during static initialization, which hooks ApplyFrame into the frame loop without an
// explicit setup call. Events fed before Initialized fires are lost to the reset.
[[maybe_unused]] const bool kRegistered = [] {
    Runtime::AddSystem(FramePhase::Initialization, -1000, "input.apply", &ApplyFrame);
    Runtime::Initialized().Connect(&detail::ResetInputState);
    Runtime::ShuttingDown().Connect(&detail::ResetInputState);
    return true;
}();

} // namespace

// --- touches ---

int Input::TouchCount() { return static_cast<int>(ReportedTouches(GetInputState()).size()); }

// The index counts reported touches and is not a finger id: once an earlier entry goes away, the
// later ones move down by one.
Touch Input::GetTouch(int index)
{
    auto touches = ReportedTouches(GetInputState());
    if (index < 0 || index >= static_cast<int>(touches.size())) throw ArgumentException("Index out of bounds.", "index");
    return *touches[static_cast<std::size_t>(index)];
}

std::vector<Touch> Input::Touches()
{
    std::vector<Touch> out;
    for (const Touch* t : ReportedTouches(GetInputState())) out.push_back(*t);
    return out;
}

bool Input::MultiTouchEnabled() { return GetInputState().multiTouchEnabled; }
void Input::SetMultiTouchEnabled(bool enabled) { GetInputState().multiTouchEnabled = enabled; }
bool Input::SimulateMouseWithTouches() { return GetInputState().simulateMouseWithTouches; }
void Input::SetSimulateMouseWithTouches(bool enabled) { GetInputState().simulateMouseWithTouches = enabled; }

// --- mouse ---

bool Input::GetMouseButton(int button) { return ValidButton(button) && HeldNow(GetInputState(), MouseSlot(button)); }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && DownNow(GetInputState(), MouseSlot(button)); }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && UpNow(GetInputState(), MouseSlot(button)); }
bool Input::MousePresent() { return GetInputState().mouseSeen; }
Vector3 Input::MousePosition() { return Vector3(GetInputState().pointerPosition); }
Vector2 Input::MouseScrollDelta()
{
    const InputState& s = GetInputState();
    return s.resetActive ? Vector2::zero : s.scrollThisFrame;
}

// --- keys ---

bool Input::GetKey(KeyCode key) { return HeldNow(GetInputState(), Slot(key)); }
bool Input::GetKeyDown(KeyCode key) { return DownNow(GetInputState(), Slot(key)); }
bool Input::GetKeyUp(KeyCode key) { return UpNow(GetInputState(), Slot(key)); }

bool Input::AnyKey()
{
    const InputState& s = GetInputState();
    // A touch counts as well while it drives mouse button 0, since the mouse slots are part of
    // this range.
    for (int k = 1; k < detail::kKeySlots; ++k)
        if (HeldNow(s, k)) return true;
    return false;
}

bool Input::AnyKeyDown()
{
    const InputState& s = GetInputState();
    for (int k = 1; k < detail::kKeySlots; ++k)
        if (DownNow(s, k)) return true;
    return false;
}

const std::string& Input::InputString()
{
    static const std::string empty;
    const InputState& s = GetInputState();
    // The reference can point at the live buffer, which the next frame clears, so copy the text to
    // keep it.
    return s.resetActive ? empty : s.typed;
}

// --- axes ---

float Input::GetAxis(std::string_view axisName)
{
    std::size_t index = 0;
    // The name is checked before the state, so an unknown axis throws even during a reset or
    // before the first frame has filled the values.
    if (!FindAxis(axisName, &index)) throw ArgumentException("Input Axis " + std::string(axisName) + " is not setup.");
    const InputState& s = GetInputState();
    if (s.resetActive || index >= s.axes.size()) return 0.0f;
    return s.axes[index].value;
}

float Input::GetAxisRaw(std::string_view axisName)
{
    const AxisDef* def = FindAxis(axisName);
    if (!def) throw ArgumentException("Input Axis " + std::string(axisName) + " is not setup.");
    const InputState& s = GetInputState();
    // Below, the value comes from the current state without smoothing: in the frame D goes down
    // this returns 1, while GetAxis returns 0.06 at dt 0.02.
    if (s.resetActive) return 0.0f;
    switch (def->kind) {
    case AxisKind::MouseX: return s.mouseDelta.x * def->sensitivity;
    case AxisKind::MouseY: return s.mouseDelta.y * def->sensitivity;
    case AxisKind::Wheel: return s.scrollThisFrame.y * def->sensitivity;
    case AxisKind::Keys: return RawKeyAxis(s, *def);
    }
    return 0.0f;
}

namespace {

// Any Keys row counts as a button, so "Horizontal" is accepted; mouse and wheel rows throw just
// like an unknown name.
const AxisDef& ButtonAxis(std::string_view name)
{
    const AxisDef* def = FindAxis(name);
    if (!def || def->kind != AxisKind::Keys)
        throw ArgumentException("Input Button " + std::string(name) + " is not setup.");
    return *def;
}

// One matching key is enough. With LeftControl and Mouse0 both held for "Fire1", letting go of one
// makes GetButtonUp true while GetButton stays true.
template <class Test>
bool AnyButtonKey(const AxisDef& def, Test&& test)
{
    for (KeyCode k : def.positive)
        if (k != kNone && test(Slot(k))) return true;
    for (KeyCode k : def.negative)
        if (k != kNone && test(Slot(k))) return true;
    return false;
}

} // namespace

bool Input::GetButton(std::string_view buttonName)
{
    const InputState& s = GetInputState();
    return AnyButtonKey(ButtonAxis(buttonName), [&](int slot) { return HeldNow(s, slot); });
}

bool Input::GetButtonDown(std::string_view buttonName)
{
    const InputState& s = GetInputState();
    return AnyButtonKey(ButtonAxis(buttonName), [&](int slot) { return DownNow(s, slot); });
}

bool Input::GetButtonUp(std::string_view buttonName)
{
    const InputState& s = GetInputState();
    return AnyButtonKey(ButtonAxis(buttonName), [&](int slot) { return UpNow(s, slot); });
}

void Input::ResetInputAxes()
{
    InputState& s = GetInputState();
    // Lasts until the next ApplyFrame clears it. Zeroing the stored values as well makes the
    // smoothed axes build up from 0 again afterwards.
    s.resetActive = true;
    for (auto& a : s.axes) a.value = 0.0f;
}

} // namespace Engine
