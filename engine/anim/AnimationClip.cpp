#include "engine/anim/AnimationClip.h"

#include "engine/content/Serialization.h"

#include <algorithm>

namespace Engine {

std::any AnimationEvent::Argument() const
{
    switch (argument) {
    case AnimationEventArgument::String: return stringParameter;
    case AnimationEventArgument::Float: return floatParameter;
    case AnimationEventArgument::Int: return intParameter;
    case AnimationEventArgument::Object: return objectReferenceParameter.Get();
    case AnimationEventArgument::None: break;
    }
    return {};
}

void AnimationEvent::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("an animation event must be an object");
        return;
    }
    if (auto it = value.find("time"); it != value.end()) Json::Read(*it, time, ctx);
    if (auto it = value.find("functionName"); it != value.end()) Json::Read(*it, functionName, ctx);
    if (functionName.empty()) ctx.Error("an animation event needs a \"functionName\"");
    struct Kind {
        const char* key;
        AnimationEventArgument argument;
    };
    static const Kind kinds[] = {{"stringParameter", AnimationEventArgument::String},
                                 {"floatParameter", AnimationEventArgument::Float},
                                 {"intParameter", AnimationEventArgument::Int},
                                 {"objectReferenceParameter", AnimationEventArgument::Object}};
    argument = AnimationEventArgument::None;
    for (const Kind& k : kinds) {
        auto it = value.find(k.key);
        if (it == value.end()) continue;
        if (argument != AnimationEventArgument::None) {
            ctx.Error("an animation event passes one argument; it gives several");
            return;
        }
        argument = k.argument;
        switch (k.argument) {
        case AnimationEventArgument::String: Json::Read(*it, stringParameter, ctx); break;
        case AnimationEventArgument::Float: Json::Read(*it, floatParameter, ctx); break;
        case AnimationEventArgument::Int: Json::Read(*it, intParameter, ctx); break;
        case AnimationEventArgument::Object: Json::Read(*it, objectReferenceParameter, ctx); break;
        case AnimationEventArgument::None: break;
        }
    }
}

void AnimationEvent::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    value = Json::Value::object();
    value["time"] = time;
    value["functionName"] = functionName;
    switch (argument) {
    case AnimationEventArgument::String: value["stringParameter"] = stringParameter; break;
    case AnimationEventArgument::Float: value["floatParameter"] = floatParameter; break;
    case AnimationEventArgument::Int: value["intParameter"] = intParameter; break;
    case AnimationEventArgument::Object: Json::Write(value["objectReferenceParameter"], objectReferenceParameter, ctx); break;
    case AnimationEventArgument::None: break;
    }
}

void AnimationClip::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("a clip must be an object");
        return;
    }
    if (auto it = value.find("name"); it != value.end()) {
        if (it->is_string()) SetName(it->get<std::string>());
        else ctx.Error("a clip's \"name\" must be a text");
    }
    if (auto it = value.find("length"); it != value.end()) Json::Read(*it, length, ctx);
    if (length < 0.0f) ctx.Error("a clip's length cannot be negative");
    if (auto it = value.find("loop"); it != value.end()) Json::Read(*it, loop, ctx);
    if (auto it = value.find("events"); it != value.end()) {
        std::string saved = ctx.where;
        ctx.where = saved.empty() ? "events" : saved + ".events";
        Json::Read(*it, events, ctx);
        ctx.where = saved;
    }
    std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (const auto& e : events)
        if (e.time < 0.0f || e.time > length) {
            ctx.Error("the event '" + e.functionName + "' at " + std::to_string(e.time) + " s lies outside the clip");
            break;
        }
}

void AnimationClip::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    value = Json::Value::object();
    if (!Name().empty()) value["name"] = Name();
    value["length"] = length;
    value["loop"] = loop;
    Json::Write(value["events"], events, ctx);
}

void AnimationClip::AddEvent(AnimationEvent event)
{
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
}

} // namespace Engine

using namespace Engine;

BRIM_ASSET(AnimationClip, "Engine")
