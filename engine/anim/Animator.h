// The animator stand-in: plays an AnimatorController on a game object without drawing.
//
// Each frame, in the Update phase after the components' Update, every enabled animator
// steps by the frame's delta time (unscaled with updateMode UnscaledTime) times its
// speed. A step, per layer:
//   1. a state entered by Rebind or a new controller calls its behaviours' OnStateEnter;
//   2. the first transition whose conditions hold ("Any State" ones first, then the
//      current state's without exit time) switches state at once;
//   3. the state's time advances by delta × state speed × speed parameter; the clip's
//      events whose time is passed fire once per pass (again on every loop), in time order,
//      as GameObject::SendMessage(functionName, argument) on the animator's object; an
//      exit-time transition whose point is reached (and whose conditions hold) switches
//      there, and the rest of the delta plays in the next state;
//   4. the current state's behaviours get OnStateUpdate (those that update each step).
// A switch consumes the triggers its conditions use, then calls OnStateExit of the old
// state's behaviours and OnStateEnter of the new one's. Cross-fades are instant. A
// non-looping state holds at its end while its normalized time keeps growing past 1.
// Negative speeds count as 0. Events of layers other than the base fire only while the
// layer's weight is above 0.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// AnimatePhysics steps like Normal here.
enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

struct AnimatorStateInfo {
    std::int32_t shortNameHash = 0;
    std::int32_t fullPathHash = 0;
    std::int32_t tagHash = 0;
    // Passes played: the integer part counts loops, the fraction is the place in the clip.
    float normalizedTime = 0.0f;
    // Seconds of one pass at the state's speed (clip length / (speed × multiplier)).
    float length = 0.0f;
    float speed = 1.0f;
    float speedMultiplier = 1.0f;
    bool loop = false;

    // True for the state's short name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

class Animator : public Behaviour {
public:
    std::shared_ptr<AnimatorController> controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    BRIM_FIELDS(controller, updateMode)

    Animator();
    ~Animator() override;

    // A stable 32-bit hash of a parameter, state or tag name: the same value in every run
    // and on every machine (CRC-32 of the UTF-8 bytes).
    static std::int32_t StringToHash(std::string_view name);

    const std::shared_ptr<AnimatorController>& RuntimeAnimatorController() const { return controller; }
    // Sets the controller and rebinds: parameters at their defaults, layers at their
    // default states.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> value);
    // The controller's clips (name and length); empty without a controller.
    const std::vector<std::shared_ptr<AnimationClip>>& AnimationClips() const;
    const std::vector<AnimatorControllerParameter>& Parameters() const;

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // --- parameters (by name or by StringToHash); an unknown name logs a warning ---
    void SetTrigger(std::string_view name);
    void SetTrigger(std::int32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(std::int32_t id);
    // Bools and triggers both answer GetBool and take SetBool.
    void SetBool(std::string_view name, bool value);
    void SetBool(std::int32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(std::int32_t id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(std::int32_t id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(std::int32_t id) const;
    void SetInteger(std::string_view name, std::int32_t value);
    void SetInteger(std::int32_t id, std::int32_t value);
    std::int32_t GetInteger(std::string_view name) const;
    std::int32_t GetInteger(std::int32_t id) const;

    // --- states ---
    // Switches to the state at once (name, "<layer>.<state>" path or hash) at the given
    // normalized time, calling the exit and enter behaviours now. layer -1 takes the first
    // layer that has the state. An unknown state logs a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(std::int32_t stateNameHash, int layer = -1, float normalizedTime = 0.0f);
    bool HasState(int layer, std::int32_t stateNameHash) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Always false: transitions are instant.
    bool IsInTransition(int /*layer*/) const { return false; }
    // Parameters back to their defaults, triggers cleared, every layer at its default state
    // from time 0 (its OnStateEnter comes with the next step; no OnStateExit is called).
    void Rebind();

    // --- layers ---
    int LayerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Steps the animator now by `deltaTime` seconds (times its speed), as the frame loop does.
    void Update(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playback;
    struct LayerPlayback;

    void BuildRuntime();
    // The parameter's index, or -1 (with a warning) when the controller has none of that name.
    int ParameterIndex(std::int32_t hash, std::string_view name) const;
    bool CheckType(int index, AnimatorControllerParameterType type, std::string_view name, std::int32_t id) const;
    void SetBoolAt(int index, bool value, std::string_view name, std::int32_t id);
    void PlayImpl(std::int32_t hash, int layer, float normalizedTime, std::string_view name);
    // Each returns false when a callback changed the layer's state or stopped the animator:
    // the step of that layer ends there.
    bool ChangeState(int layer, int state, double normalizedTime);
    bool Switch(int layer, int transition);
    bool EnterCallbacks(int layer);
    bool ExitCallbacks(int layer);
    // Calls `hook` on each behaviour of the layer's current state.
    bool StateCallbacks(int layer, void (StateMachineBehaviour::*hook)(Animator*, const AnimatorStateInfo&, int));
    bool FireEvents(int layer, double from, double to, bool inclusiveEnd);
    void StepLayer(int layer, double deltaTime);
    // Steps a layer that stays in its state and has nothing to call on the way (no
    // transition can be due, no event, no behaviour) as StepLayer would; false, with
    // nothing done, for any other.
    bool StepQuietly(int layer, double deltaTime);
    bool HasEventsToFire(int layer, const AnimatorState& state) const;
    int FindConditionTransition(int layer) const;
    int FindExitTransition(int layer, double from, double to, double& at) const;
    bool ConditionsHold(const AnimatorStateTransition& transition) const;
    AnimatorStateInfo StateInfo(int layer) const;
    bool StillCurrent(int layer, std::uint64_t generation) const;

    std::unique_ptr<Playback> playback_;
    float speed_ = 1.0f;
    // Stamps every state change: a callback that changed the state (or the controller)
    // is told apart from the change that called it.
    std::uint64_t changes_ = 0;
};

} // namespace Engine
