/*
 * Builds a time-sorted list of child tweens and callbacks, then plays it by walking a play head
 * over that list. The building calls check that the sequence is still open, claim the child, and
 * insert an item that may lengthen the timeline. During play the inherited clock calls ApplyAt,
 * which turns a loop position into a timeline position and moves the children there, forwards or
 * backwards. A false result means a callback interrupted the step, and callers must return without
 * touching further state.
 */
#include "engine/tween/Sequence.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <limits>

namespace Engine {

Sequence::Sequence() : Tween(Ease::Linear) {}

SequencePtr Sequence::SelfSequence() { return std::static_pointer_cast<Sequence>(shared_from_this()); }

bool Sequence::Locked(const char* what) const
{
    // A nested sequence is locked too: its parent placed it with the span it had then.
    if (!startupDone_ && active_ && !parent_) return false;
    Debug::LogWarning(std::string("Sequence.") + what +
                      ": a sequence cannot change once it started, was nested or was killed");
    return true;
}

// Checks the tween and claims it by setting parent_. On refusal it logs and returns false, and the
// building calls then return the sequence unchanged so that a call chain goes on.
bool Sequence::Adopt(const TweenPtr& tween, const char* what)
{
    if (Locked(what)) return false;
    const char* problem = nullptr;
    if (!tween) problem = "no tween given";
    else if (tween.get() == this) problem = "a sequence cannot contain itself";
    else if (!tween->active_) problem = "the tween was killed";
    else if (tween->parent_) problem = "the tween is already in a sequence";
    else if (tween->startupDone_ || tween->started_) problem = "the tween already started";
    if (problem) {
        Debug::LogWarning(std::string("Sequence.") + what + ": " + problem);
        return false;
    }
    // An endless tween has an infinite FullDuration, which would make the timeline infinite too.
    // This must happen before the caller works out the item's span.
    if (tween->loops_ < 0) {
        Debug::LogWarning(std::string("Sequence.") + what + ": an endless tween inside a sequence plays one loop");
        tween->loops_ = 1;
    }
    tween->parent_ = this;
    return true;
}

std::vector<std::vector<Sequence::Item>>& Sequence::SpareLists()
{
    // Never destroyed: a sequence may be let go of after the static objects are gone. Room
    // for the most it keeps is made with it, so that more sequences ending together than
    // ever before never grow it in the middle of a busy frame.
    static auto* lists = [] {
        auto* made = new std::vector<std::vector<Item>>();
        made->reserve(MostKeptLists);
        return made;
    }();
    return *lists;
}

void Sequence::TakeSpareList()
{
    // A list that already has room is kept, so at most the first item placed takes a spare one.
    if (items_.capacity() > 0) return;
    auto& spare = SpareLists();
    if (spare.empty()) return;
    items_ = std::move(spare.back());
    spare.pop_back();
}

void Sequence::Place(Item item)
{
    TakeSpareList();
    // upper_bound lands behind items with the same start, which keeps insertion order on ties:
    // with starts 0, 1, 1 a new item at 1 goes last. MoveChildren relies on this sorting.
    const auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                                     [](double start, const Item& i) { return start < i.start; });
    const double end = item.start + item.span;
    items_.insert(at, std::move(item));
    duration_ = std::max(duration_, end);
}

// An equal shift keeps the items sorted. lastInsert_ is not moved, so callers set it afterwards.
void Sequence::ShiftAll(double seconds)
{
    for (auto& item : items_) item.start += seconds;
    duration_ += seconds;
}

SequencePtr Sequence::Append(const TweenPtr& tween) { return Insert(static_cast<float>(duration_), tween); }

SequencePtr Sequence::Prepend(const TweenPtr& tween)
{
    if (!Adopt(tween, "Prepend")) return SelfSequence();
    // Read after Adopt, which may have changed the loop count. A delay of 0.5 and two loops of 1
    // second give a span of 2.5.
    const double span = tween->delay_ + tween->FullDuration();
    ShiftAll(span);
    Place(Item{0.0, span, tween, {}});
    lastInsert_ = 0.0;
    return SelfSequence();
}

// After appending A (1 second) and B, joining C starts it at 1, together with B.
SequencePtr Sequence::Join(const TweenPtr& tween) { return Insert(static_cast<float>(lastInsert_), tween); }

SequencePtr Sequence::Insert(float atPosition, const TweenPtr& tween)
{
    if (!Adopt(tween, "Insert")) return SelfSequence();
    const double start = std::max(0.0f, atPosition);
    Place(Item{start, tween->delay_ + tween->FullDuration(), tween, {}});
    lastInsert_ = start;
    return SelfSequence();
}

SequencePtr Sequence::AppendInterval(float seconds)
{
    if (Locked("AppendInterval")) return SelfSequence();
    // Taken before the timeline grows, so a following Join starts together with the interval, not
    // after it.
    lastInsert_ = duration_;
    duration_ += std::max(0.0f, seconds);
    return SelfSequence();
}

SequencePtr Sequence::PrependInterval(float seconds)
{
    if (Locked("PrependInterval")) return SelfSequence();
    ShiftAll(std::max(0.0f, seconds));
    lastInsert_ = 0.0;
    return SelfSequence();
}

SequencePtr Sequence::AppendCallback(TweenCallback callback)
{
    return InsertCallback(static_cast<float>(duration_), std::move(callback));
}

SequencePtr Sequence::PrependCallback(TweenCallback callback)
{
    if (Locked("PrependCallback")) return SelfSequence();
    TakeSpareList();
    // Put in front directly, because Place would set it behind items already at 0.
    items_.insert(items_.begin(), Item{0.0, 0.0, nullptr, std::move(callback)});
    lastInsert_ = 0.0;
    return SelfSequence();
}

SequencePtr Sequence::InsertCallback(float atPosition, TweenCallback callback)
{
    if (Locked("InsertCallback")) return SelfSequence();
    const double at = std::max(0.0f, atPosition);
    // A callback past the end lengthens the timeline: one at 3 on a 2-second sequence makes it 3
    // seconds long.
    Place(Item{at, 0.0, nullptr, std::move(callback)});
    lastInsert_ = at;
    return SelfSequence();
}

double Sequence::Warp(double position) const
{
    if (ease_ == Ease::Linear || duration_ <= 0.0) return position;
    // Eases that leave [0, 1] are held at the ends: a fraction of 1.1 over 4 seconds gives 4, not
    // 4.4.
    return std::clamp(static_cast<double>(EasedAt(position)) * duration_, 0.0, duration_);
}

bool Sequence::ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token)
{
    // Mirrored before warping, so the ease runs backwards as well. Otherwise a fresh loop first
    // rewinds the children silently, which also lets callbacks at 0 fire again.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) position = duration_ - position;
    else if (freshLoop && cursor_ != 0.0 && !MoveChildren(0.0, Mode::Silent, token))
        return false;
    return MoveChildren(Warp(position), mode, token);
}

bool Sequence::MoveChild(Item& item, double local, Mode mode, const StepToken& token)
{
    Tween& child = *item.tween;
    double to = local - child.delay_;
    if (to < 0.0) {
        // Moving the child now would run its startup before its delay has passed. One already
        // started is held at its beginning instead.
        if (!child.startupDone_) return true;
        to = 0.0;
    }
    to = std::min(to, child.FullDuration());
    return child.MoveTo(to, mode, token);
}

bool Sequence::MoveChildren(double to, Mode mode, const StepToken& token)
{
    const double from = cursor_;
    if (to >= from) {
        // Copied before the walk, because firing a callback clears the flag while later callbacks
        // at 0 still need the old value.
        const bool inclusive = atCleanStart_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            if (item.start > to) break;
            if (item.tween) {
                if (item.start + item.span < from) continue;
                if (!MoveChild(item, to - item.start, mode, token)) return false;
                continue;
            }
            // A callback at the old play head fired when the head reached it: one at 1.0 fires on
            // the move from 0.8 to 1.0 and is skipped from 1.0 to 1.2.
            if (item.start < from || (item.start == from && !inclusive)) continue;
            // A callback that completes or restarts this sequence continues from here.
            cursor_ = item.start;
            atCleanStart_ = false;
            if (mode == Mode::Update && !Fire(item.callback, token)) return false;
        }
        cursor_ = to;
        if (mode == Mode::Update || to > from) atCleanStart_ = false;
        return true;
    }
    for (std::size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        // Backwards, the latest items come first, so those beyond the old play head are skipped
        // rather than ending the walk.
        if (item.start > from) continue;
        if (item.tween) {
            if (item.start + item.span < to) continue;
            if (!MoveChild(item, to - item.start, mode, token)) return false;
            continue;
        }
        if (item.start < to || item.start >= from) continue;
        cursor_ = item.start;
        if (mode == Mode::Update && !Fire(item.callback, token)) return false;
    }
    cursor_ = to;
    // Yoyo play that reaches 0 has just fired the callbacks there, so only a silent return arms
    // them again.
    atCleanStart_ = mode == Mode::Silent && to <= 0.0;
    return true;
}

void Sequence::MarkKilled()
{
    Tween::MarkKilled();
    for (auto& item : items_)
        if (item.tween) item.tween->MarkKilled();
}

void Sequence::ReleaseResources()
{
    Tween::ReleaseResources();
    for (auto& item : items_) {
        if (!item.tween) continue;
        item.tween->ReleaseResources();
        // parent_ is a plain pointer, and a child held elsewhere can outlive this sequence.
        item.tween->parent_ = nullptr;
    }
    items_.clear();
    // Kept for a later sequence, up to a bound; the kept list is empty, so it holds no tween.
    auto& spare = SpareLists();
    if (items_.capacity() > 0 && spare.size() < MostKeptLists) {
        spare.push_back(std::move(items_));
        items_ = std::vector<Item>();
    }
}

} // namespace Engine
