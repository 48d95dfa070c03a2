/*
 * Turns the JSON description of an animation controller into parameters, clips and layers that an
 * Animator can play, with names resolved to hashes and list indexes. ReadJson works in a fixed
 * order, parameters, then clips, then layers, and inside a layer states before transitions,
 * because the later parts look up the earlier ones. Problems are added to the read context with
 * their place in the document, and reading mostly goes on, so one load can report several
 * mistakes. FromJson and Parse wrap this and hand back a controller if the context holds no error,
 * otherwise null.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/content/Serialization.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

using Json::WhereScope;

// Builds one step of the path shown with errors: "states" and 2 give "states[2]".
std::string Item(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Accepts the type as a name or as one of the enum's numbers. The number is checked against the
// list before the cast, so an undeclared value such as 2 is refused instead of becoming an invalid
// enum. On false, out is left as it was.
bool ReadParameterType(const Json::Value& v, AnimatorControllerParameterType& out)
{
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        if (n == 1 || n == 3 || n == 4 || n == 9) {
            out = static_cast<AnimatorControllerParameterType>(n);
            return true;
        }
        return false;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if (s == "Float") out = AnimatorControllerParameterType::Float;
    else if (s == "Int") out = AnimatorControllerParameterType::Int;
    else if (s == "Bool") out = AnimatorControllerParameterType::Bool;
    else if (s == "Trigger") out = AnimatorControllerParameterType::Trigger;
    else return false;
    return true;
}

// Takes the mode as its exact, case-sensitive name or as its enum number; both are matched against
// the same table, so a new mode needs one new row here and a case in ModeFits.
bool ReadConditionMode(const Json::Value& v, AnimatorConditionMode& out)
{
    static const std::pair<const char*, AnimatorConditionMode> names[] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    for (const auto& [name, mode] : names)
        if ((v.is_string() && v.get<std::string>() == name) || (v.is_number_integer() && v.get<int>() == static_cast<int>(mode))) {
            out = mode;
            return true;
        }
    return false;
}

// Decides which comparisons make sense for a parameter type. Equals and NotEqual are limited to
// Int, so a Float can be tested with Greater or Less but not for an exact value.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type)
{
    using M = AnimatorConditionMode;
    using T = AnimatorControllerParameterType;
    switch (mode) {
    case M::If:
    case M::IfNot: return type == T::Bool || type == T::Trigger;
    case M::Greater:
    case M::Less: return type == T::Float || type == T::Int;
    case M::Equals:
    case M::NotEqual: return type == T::Int;
    }
    return false;
}

// Both spellings are reserved in a transition's "from": they are tested before the layer's states
// are searched.
bool IsAnyState(const std::string& name) { return name == "Any State" || name == "AnyState"; }

// Reads an optional member. An absent key leaves out untouched, so the value the caller put there
// beforehand acts as the default. The scope extends the error path while the value is read, for
// example from "layers[0].states[2]" to "layers[0].states[2].speed".
template <class T>
void ReadMember(const Json::Value& object, const char* key, T& out, Json::ReadContext& ctx)
{
    if (auto it = object.find(key); it != object.end()) {
        WhereScope where(ctx, ctx.where.empty() ? std::string(key) : ctx.where + "." + key);
        Json::Read(*it, out, ctx);
    }
}

} // namespace

// Finds a state by the hash of its short name or of its "<layer>.<state>" path and returns its
// position in states, or -1. The first match wins.
int AnimatorControllerLayer::FindState(std::int32_t hash) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

// Returns the position in parameters_, or -1. While ReadJson is still filling the list, this sees
// just the parameters accepted so far, which is what the duplicate check relies on.
int AnimatorController::FindParameter(std::int32_t hash) const
{
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

void AnimatorController::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    // The object may be read into again, so the old lists go first; otherwise old parameters and
    // clips would be reported as duplicates of the new ones.
    parameters_.clear();
    layers_.clear();
    clips_.clear();
    if (!value.is_object()) {
        ctx.Error("an animator controller must be an object");
        return;
    }
    // The whole input is kept because WriteJson returns it as it was, including keys that the code
    // below does not look at.
    source_ = value;

    // --- parameters ---
    if (auto list = value.find("parameters"); list != value.end()) {
        if (!list->is_array()) ctx.Error("\"parameters\" must be a list");
        else
            for (std::size_t i = 0; i < list->size(); ++i) {
                WhereScope where(ctx, Item("parameters", i));
                const Json::Value& p = (*list)[i];
                AnimatorControllerParameter param;
                // The tests run left to right, so "name" is looked up once p is known to be an
                // object that contains it, and read as text once it is known to be text.
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
                    ctx.Error("a parameter needs a \"name\"");
                    continue;
                }
                param.name = p["name"].get<std::string>();
                param.nameHash = Animator::StringToHash(param.name);
                if (!p.contains("type") || !ReadParameterType(p["type"], param.type)) {
                    ctx.Error("the parameter '" + param.name + "' needs a \"type\": Float, Int, Bool or Trigger");
                    continue;
                }
                // Compares hashes, not text, since parameters are later found by hash: two names
                // with the same hash could not be told apart.
                if (FindParameter(param.nameHash) >= 0) {
                    ctx.Error("the parameter '" + param.name + "' is declared twice");
                    continue;
                }
                if (auto d = p.find("default"); d != p.end()) {
                    // The type chooses which default field is filled, so it must be known before
                    // "default" is read. A trigger shares the bool field.
                    switch (param.type) {
                    case AnimatorControllerParameterType::Float: Json::Read(*d, param.defaultFloat, ctx); break;
                    case AnimatorControllerParameterType::Int: Json::Read(*d, param.defaultInt, ctx); break;
                    case AnimatorControllerParameterType::Bool:
                    case AnimatorControllerParameterType::Trigger: Json::Read(*d, param.defaultBool, ctx); break;
                    }
                }
                // Conditions and speed parameters store positions in this list, so its order must
                // not change afterwards. A rejected entry takes no position: if the second of
                // three is bad, the third gets index 1.
                parameters_.push_back(std::move(param));
            }
    }

    // --- clips ---
    if (auto list = value.find("clips"); list != value.end()) {
        if (!list->is_array()) ctx.Error("\"clips\" must be a list");
        else
            for (std::size_t i = 0; i < list->size(); ++i) {
                WhereScope where(ctx, Item("clips", i));
                std::shared_ptr<AnimationClip> clip;
                Json::Read((*list)[i], clip, ctx);
                if (!clip) continue;
                if (clip->Name().empty()) {
                    ctx.Error("a clip needs a \"name\"");
                    continue;
                }
                // Clip names must be unique because states refer to clips by name, and findClip
                // returns the first one that matches.
                if (std::any_of(clips_.begin(), clips_.end(), [&](const auto& c) { return c->Name() == clip->Name(); })) {
                    ctx.Error("the clip '" + clip->Name() + "' is listed twice");
                    continue;
                }
                clips_.push_back(std::move(clip));
            }
    }
    // Gives null for an unknown name, which the state code below turns into an error.
    auto findClip = [this](const std::string& name) -> std::shared_ptr<AnimationClip> {
        for (const auto& c : clips_)
            if (c->Name() == name) return c;
        return nullptr;
    };

    // --- layers ---
    auto list = value.find("layers");
    if (list == value.end() || !list->is_array() || list->empty()) {
        ctx.Error("a controller needs \"layers\" (at least the base layer)");
        return;
    }
    for (std::size_t li = 0; li < list->size(); ++li) {
        WhereScope where(ctx, Item("layers", li));
        const Json::Value& l = (*list)[li];
        if (!l.is_object()) {
            ctx.Error("a layer must be an object");
            continue;
        }
        AnimatorControllerLayer layer;
        // The fallback name follows the position in the document: entry 0 becomes "Base Layer",
        // entry 2 "Layer 2". The name has to be final before the states are read, as it goes into
        // their path hashes.
        layer.name = li == 0 ? "Base Layer" : "Layer " + std::to_string(li);
        ReadMember(l, "name", layer.name, ctx);
        ReadMember(l, "weight", layer.defaultWeight, ctx);
        // Comes after the weight is read, so a "weight" given for the first layer is overridden.
        if (li == 0) layer.defaultWeight = 1.0f; // the base layer always plays fully

        auto states = l.find("states");
        if (states == l.end() || !states->is_array() || states->empty()) {
            ctx.Error("the layer '" + layer.name + "' needs \"states\"");
            continue;
        }
        for (std::size_t si = 0; si < states->size(); ++si) {
            WhereScope stateWhere(ctx, ctx.where + "." + Item("states", si));
            const Json::Value& s = (*states)[si];
            AnimatorState state;
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
                ctx.Error("a state needs a \"name\"");
                continue;
            }
            state.name = s["name"].get<std::string>();
            state.nameHash = Animator::StringToHash(state.name);
            // For the state "Idle" in "Base Layer" this hashes "Base Layer.Idle", so the same
            // short name can be used in two layers and still be addressed exactly.
            state.fullPathHash = Animator::StringToHash(layer.name + "." + state.name);
            // FindState also compares path hashes, so after "Idle" in "Base Layer", a state
            // literally named "Base Layer.Idle" is refused as a duplicate too.
            if (layer.FindState(state.nameHash) >= 0) {
                ctx.Error("the state '" + state.name + "' is declared twice");
                continue;
            }
            // A missing or null "clip" is allowed and leaves the state without one. The second
            // test also assigns state.clip, so a name that is not found leaves it null and reports
            // the error.
            if (auto c = s.find("clip"); c != s.end() && !c->is_null()) {
                if (!c->is_string() || !(state.clip = findClip(c->get<std::string>())))
                    ctx.Error("the state '" + state.name + "' names a clip that \"clips\" does not list");
            }
            // The clip's own loop flag is the default, and an explicit "loop" on the state
            // replaces it. The order matters: a state with "loop": false on a looping clip ends up
            // not looping.
            state.loop = state.clip && state.clip->loop;
            ReadMember(s, "loop", state.loop, ctx);
            ReadMember(s, "speed", state.speed, ctx);
            ReadMember(s, "tag", state.tag, ctx);
            state.tagHash = state.tag.empty() ? 0 : Animator::StringToHash(state.tag);
            // An index of -1 means that no parameter scales the speed. The lookup works because
            // the parameters were read before the layers.
            if (auto p = s.find("speedParameter"); p != s.end() && !p->is_null()) {
                state.speedParameterIndex = p->is_string() ? FindParameter(Animator::StringToHash(p->get<std::string>())) : -1;
                // The negative test must stay first: it keeps -1 from being cast to a huge
                // unsigned index.
                if (state.speedParameterIndex < 0 ||
                    parameters_[static_cast<std::size_t>(state.speedParameterIndex)].type != AnimatorControllerParameterType::Float) {
                    ctx.Error("the speed parameter of '" + state.name + "' must name a Float parameter");
                    state.speedParameterIndex = -1;
                }
            }
            if (auto b = s.find("behaviours"); b != s.end()) {
                if (!b->is_array()) {
                    ctx.Error("\"behaviours\" must be a list");
                } else {
                    // Stored as raw JSON, with entries that fail the checks below included; the
                    // loop adds errors but does not change this copy.
                    state.behaviours = *b;
                    // Made here only to report errors; each animator makes its own.
                    for (std::size_t bi = 0; bi < b->size(); ++bi) {
                        WhereScope behaviourWhere(ctx, ctx.where + "." + Item("behaviours", bi));
                        if (!(*b)[bi].is_object() || !(*b)[bi].contains("$type")) {
                            ctx.Error("a state behaviour needs a \"$type\"");
                            continue;
                        }
                        Json::detail::CreatePolymorphic((*b)[bi], TypeOf<StateMachineBehaviour>(), ctx);
                    }
                }
            }
            layer.states.push_back(std::move(state));
        }
        // A layer whose states were all rejected is dropped. A layer that gets past this point has
        // at least one state, so the fallback index 0 below is valid.
        if (layer.states.empty()) continue;
        if (auto d = l.find("defaultState"); d != l.end()) {
            // Since FindState matches both hashes, the default state may be written as "Idle" or
            // as "Base Layer.Idle".
            layer.defaultState = d->is_string() ? layer.FindState(Animator::StringToHash(d->get<std::string>())) : -1;
            if (layer.defaultState < 0) {
                ctx.Error("the default state of '" + layer.name + "' is not one of its states");
                layer.defaultState = 0;
            }
        }

        // Handled after the whole state list, so a transition may name states in whatever order
        // they were declared.
        if (auto ts = l.find("transitions"); ts != l.end()) {
            if (!ts->is_array()) ctx.Error("\"transitions\" must be a list");
            else
                for (std::size_t ti = 0; ti < ts->size(); ++ti) {
                    WhereScope transitionWhere(ctx, ctx.where + "." + Item("transitions", ti));
                    const Json::Value& t = (*ts)[ti];
                    if (!t.is_object()) {
                        ctx.Error("a transition must be an object");
                        continue;
                    }
                    AnimatorStateTransition tr;
                    const std::string from = t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "";
                    const std::string to = t.contains("to") && t["to"].is_string() ? t["to"].get<std::string>() : "";
                    // Here -1 can mean "Any State" or a name that was not found. The check below
                    // separates the two, and past it a negative source stands for "Any State"
                    // alone.
                    tr.source = IsAnyState(from) ? -1 : layer.FindState(Animator::StringToHash(from));
                    tr.destination = layer.FindState(Animator::StringToHash(to));
                    if (!IsAnyState(from) && tr.source < 0) {
                        ctx.Error("the transition's \"from\" ('" + from + "') is neither a state nor \"Any State\"");
                        continue;
                    }
                    if (tr.destination < 0) {
                        ctx.Error("the transition's \"to\" ('" + to + "') is not a state");
                        continue;
                    }
                    ReadMember(t, "hasExitTime", tr.hasExitTime, ctx);
                    ReadMember(t, "exitTime", tr.exitTime, ctx);
                    ReadMember(t, "duration", tr.duration, ctx);
                    ReadMember(t, "offset", tr.offset, ctx);
                    ReadMember(t, "canTransitionToSelf", tr.canTransitionToSelf, ctx);
                    // This check and the next record an error without skipping the entry; the
                    // recorded error is enough to make FromJson return null.
                    if (tr.exitTime < 0.0f || tr.duration < 0.0f || tr.offset < 0.0f)
                        ctx.Error("exit time, duration and offset cannot be negative");
                    if (tr.source < 0 && tr.hasExitTime) ctx.Error("an \"Any State\" transition cannot have an exit time");
                    // One bad condition discards the whole transition. Keeping the rest would
                    // loosen it: with "Grounded" and "Speed > 0.1" required, losing the second
                    // would let it switch while standing still.
                    bool conditionsOk = true;
                    if (auto cs = t.find("conditions"); cs != t.end()) {
                        if (!cs->is_array()) {
                            ctx.Error("\"conditions\" must be a list");
                            conditionsOk = false;
                        } else
                            for (const auto& c : *cs) {
                                AnimatorCondition cond;
                                if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string()) {
                                    ctx.Error("a condition needs a \"parameter\"");
                                    conditionsOk = false;
                                    continue;
                                }
                                cond.parameter = c["parameter"].get<std::string>();
                                cond.parameterIndex = FindParameter(Animator::StringToHash(cond.parameter));
                                if (cond.parameterIndex < 0) {
                                    ctx.Error("the condition names an unknown parameter '" + cond.parameter + "'");
                                    conditionsOk = false;
                                    continue;
                                }
                                const auto type = parameters_[static_cast<std::size_t>(cond.parameterIndex)].type;
                                // A missing mode means If, which suits bools and triggers. A Float
                                // or Int condition without a mode therefore fails the ModeFits
                                // test below.
                                if (!c.contains("mode")) {
                                    cond.mode = AnimatorConditionMode::If;
                                } else if (!ReadConditionMode(c["mode"], cond.mode)) {
                                    ctx.Error("unknown condition mode for '" + cond.parameter + "'");
                                    conditionsOk = false;
                                    continue;
                                }
                                if (!ModeFits(cond.mode, type)) {
                                    ctx.Error("the condition mode does not fit the parameter '" + cond.parameter + "'");
                                    conditionsOk = false;
                                    continue;
                                }
                                if (auto th = c.find("threshold"); th != c.end()) Json::Read(*th, cond.threshold, ctx);
                                tr.conditions.push_back(std::move(cond));
                            }
                    }
                    if (!conditionsOk) continue;
                    // With neither conditions nor an exit time, the transition would have nothing
                    // to wait for.
                    if (tr.conditions.empty() && !tr.hasExitTime) {
                        ctx.Error("a transition needs conditions or an exit time");
                        continue;
                    }
                    // The index is taken before the push, so it equals the position the transition
                    // is about to get. With "Any State" to "Hit" first and "Idle" to "Run" second,
                    // anyStateTransitions holds 0 and the list of "Idle" holds 1. Both lists keep
                    // document order, and they are filled after the last check so that no index
                    // points to a rejected entry.
                    const int index = static_cast<int>(layer.transitions.size());
                    if (tr.source < 0) layer.anyStateTransitions.push_back(index);
                    else layer.states[static_cast<std::size_t>(tr.source)].transitions.push_back(index);
                    layer.transitions.push_back(std::move(tr));
                }
        }
        layers_.push_back(std::move(layer));
    }
}

// Writes back the JSON that was read, not the parsed fields, so a change made to a parameter or
// layer afterwards does not show up in the output.
void AnimatorController::WriteJson(Json::Value& value, Json::WriteContext&) const { value = source_; }

// Builds a controller or returns null, never a partly read one. Messages are appended to errors if
// the caller passes a list, and go to the log otherwise.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json::Value& value, std::vector<std::string>* errors)
{
    auto controller = std::make_shared<AnimatorController>();
    Json::ReadContext ctx;
    controller->ReadJson(value, ctx);
    // Work that was put off during reading must run before the Ok test, so that errors it adds to
    // the context still count.
    for (auto& work : ctx.deferred) work();
    if (ctx.Ok()) return controller;
    for (auto& e : ctx.errors) {
        if (errors) errors->push_back(std::move(e));
        else Debug::LogError(e);
    }
    return nullptr;
}

// Text that is not valid JSON ends here with a single message. Valid JSON goes on to FromJson,
// which checks the content and reports in the same way.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, std::vector<std::string>* errors)
{
    Json::Value value;
    std::string error;
    if (!Json::Parse(text, value, error)) {
        if (errors) errors->push_back(error);
        else Debug::LogError("[Animator] " + error);
        return nullptr;
    }
    return FromJson(value, errors);
}

} // namespace Engine

using namespace Engine;

// The registrations stand outside the namespace and name the types without Engine::, which the
// using line above allows.
BRIM_ASSET(AnimatorController, "Engine")
BRIM_TYPE(StateMachineBehaviour, "Engine")
