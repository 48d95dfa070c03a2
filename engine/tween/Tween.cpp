/*
 * Keeps a tween's options, its control calls and the clock that turns elapsed time into loops,
 * positions and callbacks. RootStep uses up the delay and hands the rest to MoveTo, which runs the
 * startup once, crosses loop ends and has ApplyAt write the values. Control calls use the same
 * MoveTo, in Update mode to fire callbacks or in Silent mode to skip them. Callbacks may kill or
 * move the tween while a step is running, so each step carries a token of the generation it began
 * with and stops once that token is broken.
 */
#include "engine/tween/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/math/AnimationCurve.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/internal/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

Tween::Tween(Ease ease)
    : autoKill_(TweenSettings::defaultAutoKill),
      unscaled_(TweenSettings::defaultUnscaled),
      ease_(ease),
      overshootOrAmplitude_(TweenSettings::defaultEaseOvershootOrAmplitude),
      period_(TweenSettings::defaultEasePeriod)
{
}

// Defined here, where AnimationCurve is a complete type, as deleting the curve held by curve_
// requires.
Tween::~Tween() = default;

// The tween must be owned by a shared_ptr, otherwise shared_from_this throws.
TweenPtr Tween::Self() { return std::static_pointer_cast<Tween>(shared_from_this()); }

// --- options ---

TweenPtr Tween::SetDelay(float seconds)
{
    // Ignored once the tween has started. Setting it again during the wait begins the wait anew.
    if (!started_) {
        delay_ = std::max(0.0f, seconds);
        delayElapsed_ = 0.0;
        delayDone_ = delay_ <= 0.0;
    }
    return Self();
}

TweenPtr Tween::SetEase(Ease ease)
{
    ease_ = ease == Ease::Unset ? TweenSettings::defaultEase : ease;
    // EasedAt prefers a curve over ease_, so one set earlier has to go for the new ease to count.
    curve_.reset();
    return Self();
}

TweenPtr Tween::SetEase(Ease ease, float overshootOrAmplitude)
{
    overshootOrAmplitude_ = overshootOrAmplitude;
    return SetEase(ease);
}

TweenPtr Tween::SetEase(Ease ease, float amplitude, float period)
{
    overshootOrAmplitude_ = amplitude;
    period_ = period;
    return SetEase(ease);
}

TweenPtr Tween::SetEase(const AnimationCurve& curve)
{
    // Keeps its own copy, so the caller's curve need not outlive the tween. The custom ease value
    // also keeps a sequence from taking its shortcut for Linear.
    curve_ = std::make_unique<AnimationCurve>(curve);
    ease_ = Ease::INTERNAL_Custom;
    return Self();
}

TweenPtr Tween::SetLoops(int loops) { return SetLoops(loops, TweenSettings::defaultLoopType); }

TweenPtr Tween::SetLoops(int loops, LoopType loopType)
{
    if (RefuseNested("SetLoops")) return Self();
    // Any negative count becomes -1 (endless) and 0 becomes 1. Nested tweens are refused above
    // because their parent has already placed them with a fixed span.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = loopType;
    return Self();
}

TweenPtr Tween::SetUpdate(bool unscaled)
{
    unscaled_ = unscaled;
    return Self();
}

TweenPtr Tween::SetId(std::string id)
{
    stringId_ = std::move(id);
    hasStringId_ = true;
    return Self();
}

TweenPtr Tween::SetObjectId(const void* id)
{
    objectId_ = id;
    return Self();
}

TweenPtr Tween::SetTargetKey(const void* target)
{
    target_ = target;
    return Self();
}

TweenPtr Tween::SetLink(GameObject* object)
{
    link_ = Handle<SceneObject>(object);
    WatchLife();
    Wake();
    return Self();
}

TweenPtr Tween::SetGuard(const SceneObject* object)
{
    guard_ = Handle<SceneObject>(const_cast<SceneObject*>(object));
    WatchLife();
    Wake();
    return Self();
}

void Tween::WatchLife()
{
    // Runs whenever a handle changes. The mark of the last check is reset because it belonged to
    // the previous handles.
    watchesLife_ = !link_.IsEmpty() || !guard_.IsEmpty();
    lifeSeenAt_ = kLifeUnseen;
}

TweenPtr Tween::SetAutoKill(bool autoKill)
{
    autoKill_ = autoKill;
    Wake();
    return Self();
}

TweenPtr Tween::SetRelative(bool relative)
{
    if (!startupDone_) relative_ = relative;
    return Self();
}

TweenPtr Tween::OnStart(TweenCallback callback) { onStart_ = std::move(callback); return Self(); }
TweenPtr Tween::OnPlay(TweenCallback callback) { onPlay_ = std::move(callback); return Self(); }
TweenPtr Tween::OnPause(TweenCallback callback) { onPause_ = std::move(callback); return Self(); }
TweenPtr Tween::OnUpdate(TweenCallback callback)
{
    onUpdate_ = std::move(callback);
    // Must stay in step with onUpdate_: RootStep tests this flag to decide whether its short path
    // may skip the callback.
    hasOnUpdate_ = static_cast<bool>(onUpdate_);
    return Self();
}

TweenPtr Tween::OnStepComplete(TweenCallback callback) { onStepComplete_ = std::move(callback); return Self(); }
TweenPtr Tween::OnComplete(TweenCallback callback) { onComplete_ = std::move(callback); return Self(); }
TweenPtr Tween::OnKill(TweenCallback callback) { onKill_ = std::move(callback); return Self(); }

// --- control ---

bool Tween::RefuseNested(const char* what) const
{
    if (!parent_) return false;
    Debug::LogWarning(std::string("Tween.") + what + ": ignored on a tween inside a sequence (control the sequence)");
    return true;
}

void Tween::Wake()
{
    // A nested tween is moved by its parent, so only a live root tween is woken.
    if (!parent_ && active_) detail::TweenManager::Get().Wake(*this);
}

// Breaks the tokens of steps already on the call stack and returns one for the new move. When a
// callback calls Goto, the outer step sees its token broken and leaves the new state alone.
Tween::StepToken Tween::Interrupt()
{
    ++generation_;
    return StepToken{this, generation_};
}

void Tween::Kill(bool complete)
{
    if (!active_ || RefuseNested("Kill")) return;
    if (complete) {
        Complete();
        // Completing may already have killed the tween, through autoKill_ or a callback, and
        // OnKill must not run twice.
        if (!active_) return;
    }
    KillNow(true);
}

// Waking comes before MarkKilled because Wake ignores inactive tweens. OnKill runs last, so a Kill
// made inside it finds the tween inactive and returns at once.
void Tween::KillNow(bool fireOnKill)
{
    if (!active_) return;
    // The step drops it (and releases its closures) at its next visit.
    Wake();
    ++generation_;
    MarkKilled();
    if (fireOnKill) Invoke(onKill_);
}

void Tween::MarkKilled()
{
    active_ = false;
    playing_ = false;
}

void Tween::Complete()
{
    if (!active_ || complete_ || RefuseNested("Complete")) return;
    // With its object gone the tween is killed instead of completed, so no end value is applied.
    if (LifetimeLost()) {
        KillNow(true);
        return;
    }
    Wake();
    const StepToken token = Interrupt();
    delayDone_ = true;
    delayElapsed_ = delay_;
    // Makes the current loop the last one, giving an endless tween a finite end: at loop index 4
    // it gets 5 loops, and with a duration of 2 it moves to 10.
    if (loops_ < 0) loops_ = loopIndex_ + 1;
    MoveTo(FullDuration(), Mode::Update, token);
    // A callback may have restarted or killed the tween during the move, in which case it must not
    // be killed here.
    if (active_ && complete_ && autoKill_ && !token.Broken()) KillNow(true);
}

void Tween::Pause()
{
    if (!active_ || !playing_ || RefuseNested("Pause")) return;
    playing_ = false;
    Invoke(onPause_);
}

void Tween::Play()
{
    if (!active_ || playing_ || RefuseNested("Play")) return;
    playing_ = true;
    // OnPlay is not called here but by the next step. On a tween that has not started, MoveTo
    // fires it right after OnStart and clears this flag.
    playPending_ = true;
    Wake();
}

void Tween::TogglePause()
{
    if (playing_) Pause();
    else Play();
}

void Tween::BackToStart(bool includeDelay)
{
    const StepToken token = Interrupt();
    // Without a startup there is nothing to rewind, and MoveTo would run the startup too early.
    if (startupDone_) MoveTo(0.0, Mode::Silent, token);
    complete_ = false;
    if (includeDelay) {
        delayElapsed_ = 0.0;
        delayDone_ = delay_ <= 0.0;
    }
}

// started_ stays set, so a restarted tween fires OnPlay again but not OnStart.
void Tween::Restart(bool includeDelay)
{
    if (!active_ || RefuseNested("Restart")) return;
    BackToStart(includeDelay);
    playing_ = true;
    playPending_ = true;
    Wake();
}

void Tween::Rewind(bool includeDelay)
{
    if (!active_ || RefuseNested("Rewind")) return;
    BackToStart(includeDelay);
    if (playing_) {
        playing_ = false;
        Invoke(onPause_);
    }
}

void Tween::Goto(float seconds, bool andPlay)
{
    if (!active_ || RefuseNested("Goto")) return;
    Wake();
    const StepToken token = Interrupt();
    // A jump counts the delay as over, and `seconds` is measured from the end of the delay.
    delayDone_ = true;
    delayElapsed_ = delay_;
    MoveTo(std::max(0.0, static_cast<double>(seconds)), Mode::Silent, token);
    if (token.Broken()) return;
    playing_ = andPlay;
    if (andPlay) playPending_ = true;
}

// --- state ---

bool Tween::IsPlaying() const { return active_ && playing_ && !complete_; }

double Tween::FullDuration() const
{
    // Infinity lets callers compare and clamp positions of endless tweens without a special case.
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

double Tween::FullPosition() const
{
    if (complete_) return FullDuration();
    // With 2-second loops, loop index 1 and position 0.5 give 2.5.
    return duration_ * loopIndex_ + position_;
}

float Tween::Elapsed(bool includeLoops) const
{
    return static_cast<float>(includeLoops ? FullPosition() : position_);
}

float Tween::Duration(bool includeLoops) const
{
    return static_cast<float>(includeLoops ? FullDuration() : duration_);
}

float Tween::ElapsedPercentage(bool includeLoops) const
{
    // An endless tween has no total, so it reports the share of its current loop. A zero-length
    // one gives 0 or 1 by whether it is complete.
    if (includeLoops && loops_ >= 0) {
        const double full = FullDuration();
        return full > 0.0 ? static_cast<float>(FullPosition() / full) : (complete_ ? 1.0f : 0.0f);
    }
    return duration_ > 0.0 ? static_cast<float>(position_ / duration_) : (complete_ ? 1.0f : 0.0f);
}

// --- the clock ---

float Tween::EasedAt(double position) const
{
    if (curve_) return EaseFunctions::Evaluate(*curve_, static_cast<float>(position), static_cast<float>(duration_));
    return EaseFunctions::Evaluate(ease_, static_cast<float>(position), static_cast<float>(duration_),
                                   overshootOrAmplitude_, period_);
}

// Yoyo mirrors the time, not the fraction, so odd loops retrace the curve: InQuad over 1 second at
// 0.25 is read at 0.75 and gives 0.5625. Incremental loops hand the loop number back through
// incrementLoops.
float Tween::Progress(int loop, double position, int& incrementLoops) const
{
    incrementLoops = 0;
    switch (loopType_) {
    case LoopType::Yoyo:
        if (loop % 2 == 1) position = duration_ - position;
        break;
    case LoopType::Incremental: incrementLoops = loop; break;
    case LoopType::Restart: break;
    }
    return EasedAt(position);
}

void Tween::Invoke(const TweenCallback& callback)
{
    if (!callback) return;
    // An exception is logged and goes no further, so a failing callback does not stop the step
    // that fired it.
    try {
        callback();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("Unknown exception in a tween callback");
    }
}

void Tween::LogCurrentException() { Debug::LogException(std::current_exception()); }

bool Tween::Fire(const TweenCallback& callback, const StepToken& token) const
{
    Invoke(callback);
    return !token.Broken();
}

bool Tween::EndLoop(Mode mode, const StepToken& token)
{
    if (mode != Mode::Update) return true;
    // Runs before OnStepComplete and may itself interrupt the step, hence the check that follows.
    LoopEnded();
    if (token.Broken()) return false;
    return Fire(onStepComplete_, token);
}

void Tween::RootStep(double delta)
{
    // What MoveTo would do in this state, and all it would do: a crowded fight has thousands
    // of delayed calls waiting, each stepped every frame.
    if (timeOnly_ && started_ && startupDone_ && delayDone_ && !playPending_ && !complete_ && loops_ == 1 &&
        loopIndex_ == 0 && duration_ > 0.0 && duration_ <= std::numeric_limits<double>::max() && !hasOnUpdate_) {
        const double to = position_ + delta;
        // A negative delta, or one that reaches the end, takes the full path below.
        if (to >= position_ && to < duration_) {
            position_ = to;
            return;
        }
    }
    // Uses the current generation without raising it, since an ordinary step interrupts nothing.
    const StepToken token{this, generation_};
    if (!delayDone_) {
        delayElapsed_ += delta;
        if (delayElapsed_ < delay_) return;
        // Time beyond the delay is not lost: a delay of 0.5 with 0.4 elapsed and a delta of 0.2
        // plays the first 0.1 seconds.
        delta = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
        delayDone_ = true;
    }
    if (playPending_ && started_) {
        playPending_ = false;
        if (!Fire(onPlay_, token)) return;
    }
    MoveTo(FullPosition() + delta, Mode::Update, token);
}

bool Tween::MoveTo(double to, Mode mode, const StepToken& token)
{
    // A killed tween counts as moved, not as interrupted, so a parent goes on with its other
    // children.
    if (!active_) return true;
    if (to < 0.0) to = 0.0;
    const bool first = !startupDone_;
    if (first) {
        startupDone_ = true;
        Startup();
        if (token.Broken()) return false;
    }
    // Separate from the startup: a silent Goto runs the startup, yet OnStart waits for the first
    // Update move.
    if (mode == Mode::Update && !started_) {
        started_ = true;
        playPending_ = false;
        if (!Fire(onStart_, token) || !Fire(onPlay_, token)) return false;
    }
    // Handled apart because JumpBack divides by the duration and the loop walk below would make no
    // progress.
    if (duration_ <= 0.0) {
        if (to <= 0.0 && mode == Mode::Silent) {
            // Rewound: the loops count again from the first.
            complete_ = false;
            loopIndex_ = completedLoops_ = 0;
            return true;
        }
        return complete_ ? true : MoveZeroLength(mode, token);
    }

    const double current = FullPosition();
    if (to < current) return JumpBack(to, mode, token);
    // The first move passes even when it stays at 0, so that the start value is applied.
    if (complete_ || (!first && to == current)) return true;

    const bool finite = loops_ >= 0;
    const double total = FullDuration();
    const bool reachEnd = finite && to >= total;
    if (reachEnd) to = total;
    int loop = loopIndex_;
    bool fresh = first;
    // Applies the end of each loop crossed before entering the next. With a duration of 1 and 3
    // loops, a move from 0.8 to 2.3 ends loops 0 and 1, then stops in loop 2 at 0.3.
    for (;;) {
        const double local = to - duration_ * loop;
        // The last loop takes whatever is left, so a finished tween rests at its full duration
        // instead of at 0 of a loop that does not exist.
        if (local < duration_ || (finite && loop >= loops_ - 1)) {
            loopIndex_ = loop;
            position_ = std::min(local, duration_);
            if (!ApplyAt(loop, position_, mode, fresh, token)) return false;
            break;
        }
        loopIndex_ = loop;
        position_ = duration_;
        if (!ApplyAt(loop, duration_, mode, fresh, token)) return false;
        // Advanced before EndLoop, so its callback already sees the next loop as current.
        loopIndex_ = loop + 1;
        position_ = 0.0;
        completedLoops_ = loop + 1;
        if (!EndLoop(mode, token)) return false;
        ++loop;
        fresh = true;
    }
    if (mode == Mode::Update && !Fire(onUpdate_, token)) return false;
    if (reachEnd) {
        // Set before the callbacks so they find the tween complete. The walk above leaves the last
        // loop's EndLoop to this block, which puts OnUpdate first, then OnStepComplete, then
        // OnComplete.
        complete_ = true;
        completedLoops_ = loops_;
        if (!EndLoop(mode, token)) return false;
        if (mode == Mode::Update && !Fire(onComplete_, token)) return false;
    }
    return true;
}

bool Tween::MoveZeroLength(Mode mode, const StepToken& token)
{
    // Each move of an endless zero-length tween ends one loop; a finite one ends them all.
    const int last = loops_ < 0 ? loopIndex_ : loops_ - 1;
    for (int loop = loopIndex_; loop <= last; ++loop) {
        loopIndex_ = loop;
        if (!ApplyAt(loop, 0.0, mode, true, token)) return false;
        completedLoops_ = loop + 1;
        // The last loop of a finite tween is ended further down instead, so 3 loops give three
        // EndLoop calls, not four.
        if (loop < last || loops_ < 0) {
            loopIndex_ = loop + 1;
            if (!EndLoop(mode, token)) return false;
        }
    }
    if (mode == Mode::Update && !Fire(onUpdate_, token)) return false;
    if (loops_ >= 0) {
        complete_ = true;
        completedLoops_ = loops_;
        if (!EndLoop(mode, token)) return false;
        if (mode == Mode::Update && !Fire(onComplete_, token)) return false;
    }
    return true;
}

bool Tween::JumpBack(double to, Mode mode, const StepToken& token)
{
    // With a duration of 2, going back to 3 gives loop 1 at position 1. Loop ends crossed on the
    // way back fire no OnStepComplete.
    int loop = static_cast<int>(std::floor(to / duration_));
    if (loops_ >= 0) loop = std::min(loop, loops_ - 1);
    complete_ = false;
    loopIndex_ = loop;
    completedLoops_ = loop;
    position_ = std::min(to - duration_ * loop, duration_);
    if (!ApplyAt(loop, position_, mode, false, token)) return false;
    return mode != Mode::Update || Fire(onUpdate_, token);
}

// Drops the closures and all they captured. A callback that holds its own tween's pointer would
// otherwise keep the tween alive.
void Tween::ReleaseResources()
{
    onStart_ = nullptr;
    onPlay_ = nullptr;
    onPause_ = nullptr;
    onUpdate_ = nullptr;
    hasOnUpdate_ = false;
    onStepComplete_ = nullptr;
    onComplete_ = nullptr;
    onKill_ = nullptr;
}

} // namespace Engine
