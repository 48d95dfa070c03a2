#include "engine/anim/Animator.h"

#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace Engine {

struct Animator::LayerPlayback {
    int state = -1;
    // Normalized time of the state (passes played), in double so that long runs keep
    // event times exact.
    double time = 0.0;
    float weight = 1.0f;
    // OnStateEnter has run for the current state.
    bool entered = false;
    std::uint64_t generation = 0;
    // No condition transition held in this state while the values stood at this serial:
    // until either changes, none holds, and the step skips the search.
    std::uint64_t quietSerial = 0;
    int quietState = -1;
    // The behaviours of each state, this animator's own objects.
    std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours;
    // Whether any behaviour of each state is called on every step.
    std::vector<bool> stepCallbacks;
    // Whether each state is stepped in full even while it only plays on: it has a
    // transition due at an exit time, or behaviours called on every step (bytes, for the
    // quiet step's one test).
    std::vector<std::uint8_t> fullSteps;
};

struct Animator::Playback {
    struct Value {
        float f = 0.0f;
        std::int32_t i = 0;
        bool b = false;
    };
    std::shared_ptr<AnimatorController> controller;
    std::vector<Value> values;
    std::vector<LayerPlayback> layers;
    // Moves on with every change of a value.
    std::uint64_t valuesSerial = 1;

    template <class T>
    void Set(T& field, T value)
    {
        if (!(field == value)) ++valuesSerial;
        field = value;
    }
};

namespace {

// More switches than this within one step (a chain of zero-length states) drop the rest
// of the step's time.
constexpr int kMaxSwitchesPerStep = 8;

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

struct Registry {
    std::vector<Handle<Animator>> live;
    std::vector<Handle<Animator>> scratch; // reused each frame
    bool systemAdded = false;
};

Registry& Animators()
{
    static Registry registry;
    return registry;
}

void StepAll()
{
    auto& r = Animators();
    std::erase_if(r.live, [](const Handle<Animator>& h) { return !h.IsAlive(); });
    r.scratch.assign(r.live.begin(), r.live.end());
    for (const auto& h : r.scratch) {
        Animator* a = h.Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        try {
            a->Update(dt);
        } catch (const std::exception& e) {
            Debug::LogException(e, a);
        }
    }
}

void EnsureSystem()
{
    auto& r = Animators();
    if (r.systemAdded) return;
    r.systemAdded = true;
    // After the components' Update: parameters set this frame are seen by this step.
    Runtime::AddSystem(FramePhase::Update, 0, "anim.animators", &StepAll);
    Runtime::ShuttingDown().Connect([] { Animators().live.clear(); });
}

const std::vector<std::shared_ptr<AnimationClip>> kNoClips;
const std::vector<AnimatorControllerParameter> kNoParameters;

std::string Quote(std::string_view name, std::int32_t id)
{
    return name.empty() ? "with hash " + std::to_string(id) : "'" + std::string(name) + "'";
}

template <class Fn>
void Guarded(const Animator* animator, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, animator);
    } catch (...) {
        Debug::LogError("[Animator] unknown exception in a state behaviour", animator);
    }
}

} // namespace

// --- AnimatorStateInfo ---

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    const std::int32_t h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// --- set-up ---

Animator::Animator() = default;
Animator::~Animator() = default;

std::int32_t Animator::StringToHash(std::string_view name)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = kCrcTable[(crc ^ ch) & 0xFFu] ^ (crc >> 8);
    return static_cast<std::int32_t>(crc ^ 0xFFFFFFFFu);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> value)
{
    controller = std::move(value);
    BuildRuntime();
}

void Animator::BuildRuntime()
{
    playback_.reset();
    if (!controller) return;
    auto p = std::make_unique<Playback>();
    p->controller = controller;
    p->values.resize(controller->Parameters().size());
    for (const auto& layer : controller->Layers()) {
        LayerPlayback lp;
        for (const auto& state : layer.states) {
            std::vector<std::shared_ptr<StateMachineBehaviour>> made;
            for (const auto& json : state.behaviours) {
                Json::ReadContext ctx;
                ctx.file = Json::ResourcePathOf(controller.get());
                auto object = Json::detail::CreatePolymorphic(json, TypeOf<StateMachineBehaviour>(), ctx);
                for (const auto& e : ctx.errors) Debug::LogError(e, this);
                if (auto behaviour = std::dynamic_pointer_cast<StateMachineBehaviour>(object)) made.push_back(std::move(behaviour));
            }
            const bool callbacks = std::any_of(made.begin(), made.end(),
                                               [](const auto& behaviour) { return behaviour->UpdatesEachStep(); });
            const bool timedExit = std::any_of(state.transitions.begin(), state.transitions.end(), [&](int index) {
                return layer.transitions[static_cast<std::size_t>(index)].hasExitTime;
            });
            lp.behaviours.push_back(std::move(made));
            lp.stepCallbacks.push_back(callbacks);
            lp.fullSteps.push_back(callbacks || timedExit ? 1 : 0);
        }
        p->layers.push_back(std::move(lp));
    }
    playback_ = std::move(p);
    Rebind();
}

void Animator::Rebind()
{
    if (!playback_ || playback_->controller != controller) {
        if (controller) BuildRuntime(); // rebinds
        else playback_.reset();
        return;
    }
    const auto& params = controller->Parameters();
    for (std::size_t i = 0; i < params.size(); ++i) {
        auto& v = playback_->values[i];
        v.f = params[i].defaultFloat;
        v.i = params[i].defaultInt;
        v.b = params[i].defaultBool;
    }
    ++playback_->valuesSerial;
    const auto& layers = controller->Layers();
    for (std::size_t l = 0; l < layers.size(); ++l) {
        auto& lp = playback_->layers[l];
        lp.state = layers[l].defaultState;
        lp.time = 0.0;
        lp.weight = layers[l].defaultWeight;
        lp.entered = false;
        lp.generation = ++changes_;
    }
}

const std::vector<std::shared_ptr<AnimationClip>>& Animator::AnimationClips() const
{
    return controller ? controller->AnimationClips() : kNoClips;
}

const std::vector<AnimatorControllerParameter>& Animator::Parameters() const
{
    return controller ? controller->Parameters() : kNoParameters;
}

void Animator::Awake()
{
    if (controller && !playback_) BuildRuntime();
}

void Animator::OnEnable()
{
    EnsureSystem();
    auto& live = Animators().live;
    Handle<Animator> self(this);
    if (std::find(live.begin(), live.end(), self) == live.end()) live.push_back(self);
}

void Animator::OnDisable()
{
    Handle<Animator> self(this);
    std::erase_if(Animators().live, [&](const Handle<Animator>& h) { return h == self; });
}

// --- parameters ---

int Animator::ParameterIndex(std::int32_t hash, std::string_view name) const
{
    if (!playback_) return -1;
    const int index = controller->FindParameter(hash);
    if (index < 0) Debug::LogWarning("[Animator] parameter " + Quote(name, hash) + " does not exist", this);
    return index;
}

bool Animator::CheckType(int index, AnimatorControllerParameterType type, std::string_view name, std::int32_t id) const
{
    if (index < 0) return false;
    const auto actual = controller->Parameters()[static_cast<std::size_t>(index)].type;
    const bool boolish = [](AnimatorControllerParameterType t) {
        return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
    }(actual);
    const bool wantBoolish = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
    if (actual == type || (boolish && wantBoolish)) return true;
    Debug::LogWarning("[Animator] parameter " + Quote(name, id) + " is of another type", this);
    return false;
}

void Animator::SetBoolAt(int index, bool value, std::string_view name, std::int32_t id)
{
    if (CheckType(index, AnimatorControllerParameterType::Bool, name, id))
        playback_->Set(playback_->values[static_cast<std::size_t>(index)].b, value);
}

void Animator::SetTrigger(std::string_view name)
{
    const auto id = StringToHash(name);
    SetBoolAt(ParameterIndex(id, name), true, name, id);
}
void Animator::SetTrigger(std::int32_t id) { SetBoolAt(ParameterIndex(id, {}), true, {}, id); }
void Animator::ResetTrigger(std::string_view name)
{
    const auto id = StringToHash(name);
    SetBoolAt(ParameterIndex(id, name), false, name, id);
}
void Animator::ResetTrigger(std::int32_t id) { SetBoolAt(ParameterIndex(id, {}), false, {}, id); }
void Animator::SetBool(std::string_view name, bool value)
{
    const auto id = StringToHash(name);
    SetBoolAt(ParameterIndex(id, name), value, name, id);
}
void Animator::SetBool(std::int32_t id, bool value) { SetBoolAt(ParameterIndex(id, {}), value, {}, id); }

bool Animator::GetBool(std::string_view name) const
{
    const auto id = StringToHash(name);
    const int index = ParameterIndex(id, name);
    return CheckType(index, AnimatorControllerParameterType::Bool, name, id) && playback_->values[static_cast<std::size_t>(index)].b;
}
bool Animator::GetBool(std::int32_t id) const
{
    const int index = ParameterIndex(id, {});
    return CheckType(index, AnimatorControllerParameterType::Bool, {}, id) && playback_->values[static_cast<std::size_t>(index)].b;
}

void Animator::SetFloat(std::string_view name, float value)
{
    const auto id = StringToHash(name);
    const int index = ParameterIndex(id, name);
    if (CheckType(index, AnimatorControllerParameterType::Float, name, id)) playback_->Set(playback_->values[static_cast<std::size_t>(index)].f, value);
}
void Animator::SetFloat(std::int32_t id, float value)
{
    const int index = ParameterIndex(id, {});
    if (CheckType(index, AnimatorControllerParameterType::Float, {}, id)) playback_->Set(playback_->values[static_cast<std::size_t>(index)].f, value);
}
float Animator::GetFloat(std::string_view name) const
{
    const auto id = StringToHash(name);
    const int index = ParameterIndex(id, name);
    return CheckType(index, AnimatorControllerParameterType::Float, name, id) ? playback_->values[static_cast<std::size_t>(index)].f : 0.0f;
}
float Animator::GetFloat(std::int32_t id) const
{
    const int index = ParameterIndex(id, {});
    return CheckType(index, AnimatorControllerParameterType::Float, {}, id) ? playback_->values[static_cast<std::size_t>(index)].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, std::int32_t value)
{
    const auto id = StringToHash(name);
    const int index = ParameterIndex(id, name);
    if (CheckType(index, AnimatorControllerParameterType::Int, name, id)) playback_->Set(playback_->values[static_cast<std::size_t>(index)].i, value);
}
void Animator::SetInteger(std::int32_t id, std::int32_t value)
{
    const int index = ParameterIndex(id, {});
    if (CheckType(index, AnimatorControllerParameterType::Int, {}, id)) playback_->Set(playback_->values[static_cast<std::size_t>(index)].i, value);
}
std::int32_t Animator::GetInteger(std::string_view name) const
{
    const auto id = StringToHash(name);
    const int index = ParameterIndex(id, name);
    return CheckType(index, AnimatorControllerParameterType::Int, name, id) ? playback_->values[static_cast<std::size_t>(index)].i : 0;
}
std::int32_t Animator::GetInteger(std::int32_t id) const
{
    const int index = ParameterIndex(id, {});
    return CheckType(index, AnimatorControllerParameterType::Int, {}, id) ? playback_->values[static_cast<std::size_t>(index)].i : 0;
}

// --- states ---

void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    PlayImpl(StringToHash(stateName), layer, normalizedTime, stateName);
}

void Animator::Play(std::int32_t stateNameHash, int layer, float normalizedTime)
{
    PlayImpl(stateNameHash, layer, normalizedTime, {});
}

void Animator::PlayImpl(std::int32_t hash, int layer, float normalizedTime, std::string_view name)
{
    if (!playback_ || playback_->controller != controller) BuildRuntime();
    if (!playback_) return;
    auto keep = weak_from_this().lock();
    const auto& layers = controller->Layers();
    for (int l = layer < 0 ? 0 : layer; l < static_cast<int>(layers.size()); ++l) {
        const int state = layers[static_cast<std::size_t>(l)].FindState(hash);
        if (state >= 0) {
            ChangeState(l, state, std::max(0.0f, normalizedTime));
            return;
        }
        if (layer >= 0) break;
    }
    Debug::LogWarning("[Animator] state " + Quote(name, hash) + " could not be found", this);
}

bool Animator::HasState(int layer, std::int32_t stateNameHash) const
{
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->Layers().size())) return false;
    return controller->Layers()[static_cast<std::size_t>(layer)].FindState(stateNameHash) >= 0;
}

AnimatorStateInfo Animator::StateInfo(int layer) const
{
    AnimatorStateInfo info;
    const auto& lp = playback_->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& st = controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(lp.state)];
    info.shortNameHash = st.nameHash;
    info.fullPathHash = st.fullPathHash;
    info.tagHash = st.tagHash;
    info.normalizedTime = static_cast<float>(lp.time);
    info.speed = st.speed;
    info.speedMultiplier = st.speedParameterIndex >= 0 ? playback_->values[static_cast<std::size_t>(st.speedParameterIndex)].f : 1.0f;
    info.loop = st.loop;
    const float period = st.clip && st.clip->length > 0.0f ? st.clip->length : 1.0f;
    const float rate = std::fabs(info.speed * info.speedMultiplier);
    info.length = rate > 0.0f ? period / rate : period;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    if (!playback_ || playback_->controller != controller || layer < 0 || layer >= static_cast<int>(playback_->layers.size()))
        return {};
    return StateInfo(layer);
}

// --- layers ---

int Animator::LayerCount() const { return controller ? static_cast<int>(controller->Layers().size()) : 0; }

std::string Animator::GetLayerName(int layer) const
{
    if (layer < 0 || layer >= LayerCount()) return {};
    return controller->Layers()[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const
{
    for (int l = 0; l < LayerCount(); ++l)
        if (controller->Layers()[static_cast<std::size_t>(l)].name == name) return l;
    return -1;
}

float Animator::GetLayerWeight(int layer) const
{
    if (!playback_ || layer < 0 || layer >= static_cast<int>(playback_->layers.size())) return 0.0f;
    return playback_->layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    // The base layer always plays fully.
    if (!playback_ || layer <= 0 || layer >= static_cast<int>(playback_->layers.size())) return;
    playback_->layers[static_cast<std::size_t>(layer)].weight = weight;
}

// --- stepping ---

bool Animator::StillCurrent(int layer, std::uint64_t generation) const
{
    return IsAlive() && playback_ && playback_->controller == controller &&
           layer < static_cast<int>(playback_->layers.size()) &&
           playback_->layers[static_cast<std::size_t>(layer)].generation == generation;
}

bool Animator::StateCallbacks(int layer, void (StateMachineBehaviour::*hook)(Animator*, const AnimatorStateInfo&, int))
{
    auto& lp = playback_->layers[static_cast<std::size_t>(layer)];
    const std::uint64_t generation = lp.generation;
    const auto& current = lp.behaviours[static_cast<std::size_t>(lp.state)];
    if (current.empty()) return true;
    // A copy, since a callback may change the state; lent, since states change every frame.
    static BufferLender<std::vector<std::shared_ptr<StateMachineBehaviour>>> copies;
    auto behaviours = copies.Borrow();
    behaviours->assign(current.begin(), current.end());
    const AnimatorStateInfo info = StateInfo(layer);
    const bool stepping = hook == &StateMachineBehaviour::OnStateUpdate;
    for (const auto& b : *behaviours) {
        if (stepping && !b->UpdatesEachStep()) continue;
        Guarded(this, [&] { ((*b).*hook)(this, info, layer); });
        if (!StillCurrent(layer, generation)) return false;
    }
    return true;
}

bool Animator::EnterCallbacks(int layer) { return StateCallbacks(layer, &StateMachineBehaviour::OnStateEnter); }

bool Animator::ExitCallbacks(int layer) { return StateCallbacks(layer, &StateMachineBehaviour::OnStateExit); }

bool Animator::ChangeState(int layer, int state, double normalizedTime)
{
    auto* lp = &playback_->layers[static_cast<std::size_t>(layer)];
    lp->generation = ++changes_;
    if (lp->entered && !ExitCallbacks(layer)) return false;
    lp = &playback_->layers[static_cast<std::size_t>(layer)];
    lp->state = state;
    lp->time = normalizedTime;
    lp->entered = true;
    lp->generation = ++changes_;
    return EnterCallbacks(layer);
}

bool Animator::Switch(int layer, int transition)
{
    const auto& t = controller->Layers()[static_cast<std::size_t>(layer)].transitions[static_cast<std::size_t>(transition)];
    const auto& params = controller->Parameters();
    for (const auto& c : t.conditions)
        if (params[static_cast<std::size_t>(c.parameterIndex)].type == AnimatorControllerParameterType::Trigger)
            playback_->Set(playback_->values[static_cast<std::size_t>(c.parameterIndex)].b, false);
    return ChangeState(layer, t.destination, t.offset);
}

bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const
{
    const auto& params = controller->Parameters();
    for (const auto& c : transition.conditions) {
        const auto& v = playback_->values[static_cast<std::size_t>(c.parameterIndex)];
        const bool isFloat = params[static_cast<std::size_t>(c.parameterIndex)].type == AnimatorControllerParameterType::Float;
        const float number = isFloat ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v.b; break;
        case AnimatorConditionMode::IfNot: ok = !v.b; break;
        case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
        case AnimatorConditionMode::Less: ok = number < c.threshold; break;
        case AnimatorConditionMode::Equals: ok = v.i == static_cast<std::int32_t>(std::lround(c.threshold)); break;
        case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<std::int32_t>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

int Animator::FindConditionTransition(int layer) const
{
    LayerPlayback& lp = playback_->layers[static_cast<std::size_t>(layer)];
    const int current = lp.state;
    if (lp.quietSerial == playback_->valuesSerial && lp.quietState == current) return -1;
    const auto& l = controller->Layers()[static_cast<std::size_t>(layer)];
    for (int index : l.anyStateTransitions) {
        const auto& t = l.transitions[static_cast<std::size_t>(index)];
        if (!t.canTransitionToSelf && t.destination == current) continue;
        if (ConditionsHold(t)) return index;
    }
    for (int index : l.states[static_cast<std::size_t>(current)].transitions) {
        const auto& t = l.transitions[static_cast<std::size_t>(index)];
        if (!t.hasExitTime && ConditionsHold(t)) return index;
    }
    lp.quietSerial = playback_->valuesSerial;
    lp.quietState = current;
    return -1;
}

int Animator::FindExitTransition(int layer, double from, double to, double& at) const
{
    const auto& l = controller->Layers()[static_cast<std::size_t>(layer)];
    const int current = playback_->layers[static_cast<std::size_t>(layer)].state;
    int best = -1;
    for (int index : l.states[static_cast<std::size_t>(current)].transitions) {
        const auto& t = l.transitions[static_cast<std::size_t>(index)];
        if (!t.hasExitTime) continue;
        const double exit = t.exitTime;
        // The first due point after `from`: once at the exit time from 1 on, else in every loop.
        const double point = exit >= 1.0 ? exit : std::floor(from - exit) + 1.0 + exit;
        if (point <= from || point > to || !ConditionsHold(t)) continue;
        if (best < 0 || point < at) {
            best = index;
            at = point;
        }
    }
    return best;
}

bool Animator::FireEvents(int layer, double from, double to, bool inclusiveEnd)
{
    auto* lp = &playback_->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& st = controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(lp->state)];
    if (!HasEventsToFire(layer, st)) return true;
    const std::shared_ptr<AnimationClip> clip = st.clip; // held: a handler may swap the controller
    const std::uint64_t generation = lp->generation;
    const double length = clip->length;
    // An event at the clip's very end of the previous pass lies at floor(from).
    const double firstPass = std::max(0.0, std::floor(from) - 1.0);
    const double lastPass = st.loop ? std::floor(to) : 0.0;
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        for (const AnimationEvent& e : clip->events) {
            const double point = pass + e.time / length;
            if (point < from) continue;
            if (point > to || (point == to && !inclusiveEnd)) break;
            lp->time = point;
            const bool handled = GetGameObject()->SendMessage(e.functionName, e.Argument());
            if (!handled)
                Debug::LogWarning("[Animator] no component handled the animation event '" + e.functionName + "' of clip '" +
                                      clip->Name() + "'",
                                  this);
            if (!StillCurrent(layer, generation) || !IsActiveAndEnabled()) return false;
            lp = &playback_->layers[static_cast<std::size_t>(layer)];
        }
    }
    return true;
}

bool Animator::HasEventsToFire(int layer, const AnimatorState& state) const
{
    const AnimationClip* clip = state.clip.get();
    if (!clip || clip->events.empty() || clip->length <= 0.0f) return false;
    return layer == 0 || playback_->layers[static_cast<std::size_t>(layer)].weight > 0.0f;
}

bool Animator::StepQuietly(int layer, double deltaTime)
{
    auto& lp = playback_->layers[static_cast<std::size_t>(layer)];
    if (lp.state < 0) return true;
    const auto state = static_cast<std::size_t>(lp.state);
    if (!lp.entered || lp.quietSerial != playback_->valuesSerial || lp.quietState != lp.state ||
        lp.fullSteps[state])
        return false;
    const AnimatorState& st = controller->Layers()[static_cast<std::size_t>(layer)].states[state];
    if (HasEventsToFire(layer, st)) return false;
    // StepLayer's first pass, which would end there: no transition, no event, no callback.
    const double period = st.clip && st.clip->length > 0.0f ? st.clip->length : 1.0;
    const double multiplier = st.speedParameterIndex >= 0 ? playback_->values[static_cast<std::size_t>(st.speedParameterIndex)].f : 1.0;
    const double rate = st.speed * multiplier;
    if (deltaTime > 0.0 && rate > 0.0) lp.time = lp.time + deltaTime * rate / period;
    return true;
}

void Animator::StepLayer(int layer, double deltaTime)
{
    auto* lp = &playback_->layers[static_cast<std::size_t>(layer)];
    if (lp->state < 0) return;
    if (!lp->entered) {
        lp->entered = true;
        if (!EnterCallbacks(layer)) return;
    }
    if (const int t = FindConditionTransition(layer); t >= 0 && !Switch(layer, t)) return;

    double remaining = deltaTime;
    for (int pass = 0; pass < kMaxSwitchesPerStep && remaining > 0.0; ++pass) {
        lp = &playback_->layers[static_cast<std::size_t>(layer)];
        const AnimatorState& st = controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(lp->state)];
        const double period = st.clip && st.clip->length > 0.0f ? st.clip->length : 1.0;
        const double multiplier = st.speedParameterIndex >= 0 ? playback_->values[static_cast<std::size_t>(st.speedParameterIndex)].f : 1.0;
        const double rate = st.speed * multiplier;
        if (!(rate > 0.0)) break;
        const double from = lp->time;
        const double to = from + remaining * rate / period;
        double at = 0.0;
        const int t = FindExitTransition(layer, from, to, at);
        const double end = t >= 0 ? at : to;
        if (!FireEvents(layer, from, end, t >= 0)) return;
        lp = &playback_->layers[static_cast<std::size_t>(layer)];
        lp->time = end;
        if (t < 0) break;
        remaining -= (end - from) * period / rate;
        if (!Switch(layer, t)) return;
    }

    lp = &playback_->layers[static_cast<std::size_t>(layer)];
    if (lp->stepCallbacks[static_cast<std::size_t>(lp->state)]) StateCallbacks(layer, &StateMachineBehaviour::OnStateUpdate);
}

void Animator::Update(float deltaTime)
{
    if (!controller) return;
    if (!playback_ || playback_->controller != controller) BuildRuntime();
    const double dt = static_cast<double>(deltaTime) * std::max(0.0f, speed_);
    // Layers that only move on in their state call nothing that could destroy the animator.
    int l = 0;
    while (playback_ && l < static_cast<int>(playback_->layers.size()) && StepQuietly(l, dt)) ++l;
    if (!playback_ || l == static_cast<int>(playback_->layers.size())) return;
    auto keep = weak_from_this().lock();
    for (; playback_ && l < static_cast<int>(playback_->layers.size()); ++l) {
        StepLayer(l, dt);
        if (!IsAlive()) return;
    }
}

} // namespace Engine

using namespace Engine;

BRIM_COMPONENT(Animator, "Engine")
