// Animation clips of the headless animator: nothing is sampled or drawn, but a clip has
// a length, a loop flag and events at times, and the animator keeps their timing exact.
//
//   {"$type": "AnimationClip", "length": 0.5, "loop": false,
//    "events": [{"time": 0.3, "functionName": "OnHit"},
//               {"time": 0.1, "functionName": "OnVfx", "objectReferenceParameter": {"$ref": "Prefabs/Vfx/Slash"}}]}
//
// An event passes at most one argument to its handler: the one of stringParameter,
// floatParameter, intParameter or objectReferenceParameter (a prefab) that its JSON gives.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <any>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Which parameter of an event its handler receives.
enum class AnimationEventArgument { None = 0, String = 1, Float = 2, Int = 3, Object = 4 };

struct AnimationEvent {
    // Seconds from the start of the clip (0 .. length).
    float time = 0.0f;
    // The message sent to the components of the animator's object (Component::OnMessage).
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    std::int32_t intParameter = 0;
    // A prefab template ({"$ref": "<prefab path>"}).
    Handle<GameObject> objectReferenceParameter;
    AnimationEventArgument argument = AnimationEventArgument::None;

    // The argument as the handler receives it: std::string, float, std::int32_t,
    // GameObject* (the template; nullptr once gone), or empty.
    std::any Argument() const;

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;
};

class AnimationClip : public ScriptableObject {
public:
    // Seconds of one pass.
    float length = 0.0f;
    // Whether a state playing the clip wraps around (a state may say otherwise).
    bool loop = false;
    // Ordered by time.
    std::vector<AnimationEvent> events;

    // Members as above, plus "name" for a clip written inside a controller (a clip file
    // takes its file name).
    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

    // Adds an event, keeping the order by time (clips made in code).
    void AddEvent(AnimationEvent event);
};

} // namespace Engine
