#include "engine/tween/Tweens.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"
#include "engine/tween/internal/TransformTweeners.h"
#include "engine/tween/internal/TweenManager.h"
#include "engine/tween/internal/TweenPool.h"
#include "engine/tween/internal/ValueTweeners.h"

#include <algorithm>
#include <iterator>

namespace Engine {

namespace detail {

TweenManager& TweenManager::Get()
{
    // Allocated once and never deleted, so code that runs while statics are destroyed can still
    // reach the manager.
    static TweenManager* manager = new TweenManager();
    return *manager;
}

void TweenManager::Add(TweenPtr tween)
{
    Tween& made = *tween;
    made.order_ = ++nextOrder_;
    made.walkState_ = Walked;
    // The newest tween is last in making order on both lists.
    walk_.push_back(&made);
    roots_.push_back(std::move(tween));
}

void TweenManager::Wake(Tween& tween)
{
    if (tween.order_ == 0) return; // not made by a factory yet
    if (tween.walkState_ == Leaving) {
        tween.walkState_ = Walked;
        return;
    }
    if (tween.walkState_ == Walked) return;
    tween.walkState_ = Walked;
    const auto at = std::upper_bound(walk_.begin(), walk_.end(), tween.order_,
                                     [](std::uint64_t order, const Tween* t) { return order < t->order_; });
    const std::size_t index = static_cast<std::size_t>(at - walk_.begin());
    walk_.insert(at, &tween);
    // Inserted before the tween being visited: that one moved up by one.
    if (stepping_ && index <= cursor_) ++cursor_;
}

void TweenManager::Reserve(std::size_t count)
{
    roots_.reserve(count);
    walk_.reserve(count);
    graveyard_.reserve(count);
    droppedRoots_.reserve(count);
}

bool TweenManager::Asleep(const Tween& tween)
{
    if (!tween.IsActive() || tween.IsNested() || tween.IsBroken()) return false;
    if (tween.watchesLife_) return false;
    if (tween.IsComplete()) return !tween.AutoKill();
    return !tween.playing_;
}

void TweenManager::Visit(Tween& tween, double deltaTime, double unscaledDeltaTime)
{
    if (!tween.IsActive() || tween.IsNested()) return;
    if (LifetimeLost(tween)) {
        tween.KillNow(true);
        return;
    }
    if (tween.IsComplete()) {
        if (tween.AutoKill()) tween.KillNow(true);
        return;
    }
    if (!tween.playing_) return;
    tween.RootStep(tween.IsUnscaled() ? unscaledDeltaTime : deltaTime);
    if (tween.IsActive() && tween.IsComplete() && tween.AutoKill()) tween.KillNow(true);
}

void TweenManager::FetchAhead(std::size_t i) const
{
    // Far enough ahead for the memory to arrive while the tweens before it are stepped,
    // near enough for it to stay in the cache until then.
    constexpr std::size_t kAhead = 8;
    if (i + kAhead >= walk_.size()) return;
    const Tween* tween = walk_[i + kAhead];
    // The step's members: one line (see Tween.h), two should a block start elsewhere.
    __builtin_prefetch(&tween->duration_);
    __builtin_prefetch(&tween->timeOnly_);
}

void TweenManager::Step(double deltaTime, double unscaledDeltaTime)
{
    if (stepping_) {
        Debug::LogWarning("Tweens.Step: ignored inside a tween step");
        return;
    }
    stepping_ = true;
    // Tweens made during the step wait for the next one: they come after `bound` in making
    // order. Callbacks may wake tweens, which join the walk list at their place: after the
    // one being visited they are reached in this step, before it in the next. A tween
    // killed after its turn is seen (and dropped) by the next step.
    const std::uint64_t bound = nextOrder_;
    bool dropSome = false;
    for (cursor_ = 0; cursor_ < walk_.size(); ++cursor_) {
        FetchAhead(cursor_);
        Tween* tween = walk_[cursor_];
        if (tween->order_ > bound) break;
        if (tween->walkState_ != Walked) continue;
        Visit(*tween, deltaTime, unscaledDeltaTime);
        if (!tween->IsActive() || tween->IsNested() || Asleep(*tween)) {
            tween->walkState_ = Leaving;
            dropSome = true;
        }
    }
    stepping_ = false;
    if (dropSome) Compact();
}

void TweenManager::Compact()
{
    std::size_t kept = 0;
    const std::size_t count = walk_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween* tween = walk_[i];
        if (tween->walkState_ == Walked) {
            walk_[kept++] = tween;
            continue;
        }
        tween->walkState_ = NotWalked;
        if (!tween->IsActive() || tween->IsNested()) {
            ++retired_;
            graveyard_.push_back(tween);
        }
    }
    walk_.resize(kept);
    // Closures are released outside the walk: their destructors may make or kill tweens
    // (and so wake others or grow the lists).
    for (std::size_t i = 0; i < graveyard_.size(); ++i)
        if (!graveyard_[i]->IsActive()) graveyard_[i]->ReleaseResources();
    graveyard_.clear();
    if (retired_ * 2 > roots_.size()) CompactRoots();
}

void TweenManager::CompactRoots()
{
    // Only roots off the walk list go: the walk list points into these. Their closures
    // were released when they left it; the last holders are let go once the list is whole.
    std::size_t kept = 0;
    const std::size_t count = roots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenPtr& tween = roots_[i];
        if ((!tween->IsActive() || tween->IsNested()) && tween->walkState_ == NotWalked)
            droppedRoots_.push_back(std::move(tween));
        else if (kept++ != i)
            roots_[kept - 1] = std::move(tween);
    }
    roots_.resize(kept);
    retired_ = 0;
    droppedRoots_.clear();
}

void TweenManager::DropAll()
{
    // Closures destroyed here may make tweens again; a few rounds empty the list.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        std::vector<TweenPtr> dropped;
        dropped.swap(roots_);
        walk_.clear();
        for (auto& tween : dropped) {
            tween->MarkKilled();
            tween->walkState_ = NotWalked;
        }
        for (auto& tween : dropped) tween->ReleaseResources();
    }
    roots_.clear();
    walk_.clear();
    retired_ = 0;
}

} // namespace detail

using detail::TweenManager;

namespace {

// The list shares ownership, so a caller may throw the returned pointer away and the tween still
// runs.
template <class T, class... Args>
std::shared_ptr<T> Make(Args&&... args)
{
    auto tween = detail::AllocateTween<T>(std::forward<Args>(args)...);
    TweenManager::Get().Add(tween);
    return tween;
}

// Without the null test, a null key would match tweens whose target or object id is null.
bool Matches(const Tween& tween, const void* key)
{
    return key && (tween.ObjectId() == key || tween.Target() == key);
}

bool Matches(const Tween& tween, const std::string& id) { return tween.HasStringId() && tween.StringId() == id; }

template <class Key>
int KillMatching(const Key& key, bool complete)
{
    return TweenManager::Get().ForEachActive([&](const Tween& t) { return Matches(t, key); },
                                             [&](Tween& t) { t.Kill(complete); });
}

template <class Key>
int CompleteMatching(const Key& key)
{
    return TweenManager::Get().ForEachActive([&](const Tween& t) { return Matches(t, key) && !t.IsComplete(); },
                                             [](Tween& t) { t.Complete(); });
}

template <class Key>
int PauseMatching(const Key& key)
{
    return TweenManager::Get().ForEachActive([&](const Tween& t) { return Matches(t, key) && TweenManager::Playing(t); },
                                             [](Tween& t) { t.Pause(); });
}

template <class Key>
int PlayMatching(const Key& key)
{
    return TweenManager::Get().ForEachActive([&](const Tween& t) { return Matches(t, key) && !TweenManager::Playing(t); },
                                             [](Tween& t) { t.Play(); });
}

template <class Key>
int RestartMatching(const Key& key)
{
    return TweenManager::Get().ForEachActive([&](const Tween& t) { return Matches(t, key); },
                                             [](Tween& t) { t.Restart(); });
}

template <class Key>
bool AnyMatching(const Key& key, bool alsoCheckIfPlaying)
{
    bool found = false;
    TweenManager::Get().ForEachActive(
        [&](const Tween& t) { return !found && Matches(t, key) && (!alsoCheckIfPlaying || t.IsPlaying()); },
        [&](Tween&) { found = true; });
    return found;
}

[[maybe_unused]] const bool kRegistered = [] {
    Runtime::AddSystem(FramePhase::Update, 0, "tween.update",
                       [] { TweenManager::Get().Step(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
    // Tweens go first: closures destroyed by DropAll may still change the defaults, and the reset
    // then has the last word.
    Runtime::ShuttingDown().Connect([] {
        TweenManager::Get().DropAll();
        TweenSettings::ResetToDefaults();
    });
    return true;
}();

} // namespace

// --- factories ---

TweenPtr Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration)
{
    return Make<detail::ValueTweener<float>>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& endValue,
                    float duration)
{
    return Make<detail::ValueTweener<Vector2>>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& endValue,
                    float duration)
{
    return Make<detail::ValueTweener<Vector3>>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& endValue,
                    float duration)
{
    return Make<detail::ValueTweener<Color>>(std::move(getter), std::move(setter), endValue, duration);
}

TweenPtr Tweens::To(std::function<std::string()> getter, std::function<void(const std::string&)> setter,
                    std::string endValue, float duration, bool richText)
{
    return Make<detail::TextTweener>(std::move(getter), std::move(setter), std::move(endValue), duration, richText);
}

TweenPtr Tweens::ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                         float duration)
{
    // Only the alpha of this colour matters once alphaOnly is set. Setting it after construction
    // is early enough, because the start value is read when the tween starts.
    auto tween = Make<detail::ValueTweener<Color>>(std::move(getter), std::move(setter), Color(0, 0, 0, endAlpha),
                                                   duration);
    tween->alphaOnly = true;
    return tween;
}

TweenPtr Tweens::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale)
{
    auto tween = Make<detail::DelayedCallTween>(delay, std::move(callback));
    tween->SetUpdate(ignoreTimeScale);
    return tween;
}

std::shared_ptr<Engine::Sequence> Tweens::Sequence() { return Make<Engine::Sequence>(); }

// --- control ---

int Tweens::KillByKey(const void* key, bool complete) { return KillMatching(key, complete); }
int Tweens::Kill(const std::string& id, bool complete) { return KillMatching(id, complete); }
int Tweens::CompleteByKey(const void* key) { return CompleteMatching(key); }
int Tweens::Complete(const std::string& id) { return CompleteMatching(id); }
int Tweens::PauseByKey(const void* key) { return PauseMatching(key); }
int Tweens::Pause(const std::string& id) { return PauseMatching(id); }
int Tweens::PlayByKey(const void* key) { return PlayMatching(key); }
int Tweens::Play(const std::string& id) { return PlayMatching(id); }
int Tweens::RestartByKey(const void* key) { return RestartMatching(key); }
int Tweens::Restart(const std::string& id) { return RestartMatching(id); }
bool Tweens::IsTweeningByKey(const void* key, bool alsoCheckIfPlaying) { return AnyMatching(key, alsoCheckIfPlaying); }
bool Tweens::IsTweening(const std::string& id, bool alsoCheckIfPlaying) { return AnyMatching(id, alsoCheckIfPlaying); }

int Tweens::KillAll(bool complete)
{
    return TweenManager::Get().ForEachActive([](const Tween&) { return true; }, [&](Tween& t) { t.Kill(complete); });
}

int Tweens::CompleteAll()
{
    return TweenManager::Get().ForEachActive([](const Tween& t) { return !t.IsComplete(); }, [](Tween& t) { t.Complete(); });
}

int Tweens::PauseAll()
{
    return TweenManager::Get().ForEachActive([](const Tween& t) { return TweenManager::Playing(t); }, [](Tween& t) { t.Pause(); });
}

std::vector<TweenPtr> Tweens::PausePlaying()
{
    std::vector<TweenPtr> paused;
    TweenManager::Get().ForEachActive([](const Tween& t) { return TweenManager::Playing(t); }, [&paused](Tween& t) {
        t.Pause();
        paused.push_back(std::static_pointer_cast<Tween>(t.shared_from_this()));
    });
    return paused;
}

int Tweens::PlayAll()
{
    return TweenManager::Get().ForEachActive([](const Tween& t) { return !TweenManager::Playing(t); }, [](Tween& t) { t.Play(); });
}

int Tweens::TotalActiveTweens()
{
    return TweenManager::Get().ForEachActive([](const Tween&) { return true; }, [](Tween&) {});
}

int Tweens::TotalPlayingTweens()
{
    return TweenManager::Get().ForEachActive([](const Tween& t) { return t.IsPlaying(); }, [](Tween&) {});
}

void Tweens::SetTweensCapacity(int tweens, int sequences)
{
    tweens = std::max(0, tweens);
    sequences = std::max(0, sequences);
    TweenManager::Get().Reserve(static_cast<std::size_t>(tweens + sequences));
    // Blocks for the largest of the common kinds; smaller kinds borrow them. A kind larger
    // than every block reserved (a rotation) would grow the pool at each new peak of play.
    const std::size_t tweenBytes = std::max({detail::SharedBlockBytes<detail::ValueTweener<float>>(),
                                             detail::SharedBlockBytes<detail::ValueTweener<Vector3>>(),
                                             detail::SharedBlockBytes<detail::ValueTweener<Color>>(),
                                             detail::SharedBlockBytes<detail::TransformVectorTweener>(),
                                             detail::SharedBlockBytes<detail::TransformRotateTweener>(),
                                             detail::SharedBlockBytes<detail::DelayedCallTween>()});
    detail::TweenPool::Reserve(tweenBytes, static_cast<std::size_t>(tweens));
    detail::TweenPool::Reserve(detail::SharedBlockBytes<Engine::Sequence>(), static_cast<std::size_t>(sequences));
}

void Tweens::Step(float deltaTime, float unscaledDeltaTime) { TweenManager::Get().Step(deltaTime, unscaledDeltaTime); }

} // namespace Engine
