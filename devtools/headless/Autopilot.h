// The joystick autopilot: plays a battle as a thumb on the screen would, through the
// engine's scripted touches only (the game's input manager and joystick turn them into the
// squad's steering). Any battle can switch it on by adding the component; it follows
// whatever level the level service runs.
//
// Each frame it picks a goal and steers toward it along the navigation-mesh path from the
// squad's centre: while the room has living enemies, the nearest of them until the centre
// is within engageDistance of it and a living hero has it within its attack radius (a lone
// melee hero is taken closer than the engage distance); while none lives but the room is
// not cleared (a wave still to come), the nearest drop lying on the ground until a hero
// picks it up; once the room is cleared, the nearest live loot box of
// the level until the centre is within half its pick-up radius; then the room's exit arc,
// through it. Without a goal (nothing left to fetch before a wave, the level over, no
// squad) the finger is lifted. A room change lifts it too, since the game ends every press there.
//
// The finger goes down at `anchor` (a fraction of the screen, from the bottom left), only
// where the game field's touch area takes it (an offer over the field makes it wait, and one
// that comes up under a held finger lifts it), and is
// held two ring radii of the joystick away from there in the steering direction, in whole
// pixels; it moves only when that point changes. Every touch fed can be recorded.
#pragma once

#include "devtools/headless/InputRecording.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"

#include <cstdint>
#include <optional>

namespace Brimrock::Headless {

class Autopilot final : public Engine::MonoBehaviour {
public:
    enum class Goal { None = 0, Enemy = 1, LootBox = 2, Exit = 3, Loot = 4 };

    // World units between the squad's centre and the nearest enemy at which it stops.
    float engageDistance = 6.0f;
    // Where the thumb rests, as a fraction of the screen from its bottom left.
    Engine::Vector2 anchor{0.5f, 0.25f};
    // Its own finger, so that the UI driver's taps (finger 0) do not lift it.
    int fingerId = 1;

    // Touches fed from now on are added to `recording` (kept by the caller), stamped with
    // the frame counted from this call.
    void Record(InputRecording* recording);

    Goal CurrentGoal() const { return goal_; }
    bool IsFingerDown() const { return down_; }
    // The steering direction of the last frame on the ground plane (zero when lifted).
    const Engine::Vector3& Direction() const { return direction_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The point to walk to and how close is close enough; nothing without a goal.
    std::optional<Engine::Vector3> ChooseGoal(const Engine::Vector3& centre, float& arrived);
    Engine::Vector3 SteeringDirection(const Engine::Vector3& centre, const Engine::Vector3& target) const;
    float RingRadiusPixels() const;
    void Press(const Engine::Vector2& at);
    void MoveTo(const Engine::Vector2& at);
    void Lift();
    int RecordFrame() const;

    Goal goal_ = Goal::None;
    bool down_ = false;
    bool liftRequested_ = false;
    bool levelOver_ = false;
    Engine::Vector2 lastSent_;
    Engine::Vector3 direction_;
    InputRecording* recording_ = nullptr;
    std::int64_t recordOrigin_ = 0;
    Engine::DisposablePtr roomChanged_;
    Engine::DisposablePtr lastGates_;
    Engine::DisposablePtr levelStarted_;
};

} // namespace Brimrock::Headless
