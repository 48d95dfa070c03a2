// Animator controllers: the parameters, layers, states, transitions and clips that an
// Animator plays, as a content file.
//
//   {"$type": "AnimatorController",
//    "parameters": [{"name": "attack", "type": "Trigger"},
//                   {"name": "isWalking", "type": "Bool", "default": false},
//                   {"name": "SpeedMultiplier", "type": "Float", "default": 1}],
//    "clips": [{"name": "Idle", "length": 1, "loop": true},
//              {"name": "Attack", "length": 0.5, "events": [{"time": 0.3, "functionName": "OnHit"}]},
//              {"$ref": "Animations/Clips/Walk"}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "Idle"},
//                 {"name": "Attack", "clip": "Attack", "speedParameter": "SpeedMultiplier",
//                  "behaviours": [{"$type": "AttackStateBehaviour"}]}],
//      "transitions": [{"from": "Any State", "to": "Attack", "conditions": [{"parameter": "attack", "mode": "If"}]},
//                      {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}]}
//
// Parameter types: "Float", "Int", "Bool", "Trigger" (or the numbers 1, 3, 4, 9). Condition
// modes: "If", "IfNot" (bools and triggers), "Greater", "Less" (numbers), "Equals",
// "NotEqual" (integers), or the numbers 1, 2, 3, 4, 6, 7; "threshold" is the number
// compared with. A state's clip is named from "clips"; its "loop" defaults to the clip's.
// A transition has conditions, an exit time, or both; "duration" is kept but cross-fades
// are instant here; "offset" is where the next state starts (normalized).
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    std::int32_t nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    std::int32_t defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
    int parameterIndex = -1; // into AnimatorController::Parameters()
};

struct AnimatorStateTransition {
    // Index of the source state in its layer, or -1 for "Any State".
    int source = -1;
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // Normalized time of the source state at which the transition is due: below 1 it is due
    // once in every loop at that fraction, from 1 on once at that time.
    float exitTime = 1.0f;
    // Seconds; cross-fades are instant in the headless animator.
    float duration = 0.0f;
    // Normalized time at which the destination starts.
    float offset = 0.0f;
    // For "Any State" transitions: may re-enter the state that is playing.
    bool canTransitionToSelf = true;
};

struct AnimatorState {
    std::string name;
    std::int32_t nameHash = 0;
    // StringToHash("<layer name>.<state name>").
    std::int32_t fullPathHash = 0;
    std::string tag;
    std::int32_t tagHash = 0;
    std::shared_ptr<AnimationClip> clip; // may be null: a state without motion lasts 1 s
    float speed = 1.0f;
    // A Float parameter that multiplies the speed; -1 for none.
    int speedParameterIndex = -1;
    bool loop = false;
    // Outgoing transitions in priority order (indices into the layer's transitions).
    std::vector<int> transitions;
    // The JSON of the state's behaviours: each animator makes its own from it.
    Json::Value behaviours = Json::Value::array();
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;
    // "Any State" transitions in priority order (indices into transitions).
    std::vector<int> anyStateTransitions;

    int FindState(std::int32_t hash) const; // by short name or full path; -1 when absent
};

class AnimatorController : public ScriptableObject {
public:
    const std::vector<AnimatorControllerParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorControllerLayer>& Layers() const { return layers_; }
    // Every clip of the controller (name and length), in the order of the file.
    const std::vector<std::shared_ptr<AnimationClip>>& AnimationClips() const { return clips_; }

    int FindParameter(std::int32_t hash) const;

    // A controller from JSON held in memory (tests, tools); nullptr on errors, which are
    // appended to `errors` or logged when it is null.
    static std::shared_ptr<AnimatorController> FromJson(const Json::Value& value,
                                                        std::vector<std::string>* errors = nullptr);
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, std::vector<std::string>* errors = nullptr);

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

private:
    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<AnimatorControllerLayer> layers_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    Json::Value source_;
};

} // namespace Engine
