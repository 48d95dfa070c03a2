// Sequences: a timeline of tweens, intervals and callbacks played as one tween.
//
// Build a sequence before it starts (the first step after it was made, or a Goto/Complete);
// later additions are refused with a warning. A tween added to a sequence must be fresh (not
// started, not in another sequence); it leaves the list of running tweens and plays when the
// sequence reaches it, its delay and loops making up its span on the timeline.
//
// Playing forward, items are visited in time order (insertion order on ties); callbacks at a
// time fire when the play head passes or reaches it, those at time 0 when the sequence starts
// (again after each restart loop). Yoyo loops play the timeline backwards, firing the
// callbacks they cross. Restart loops rewind the children silently to their start. Jumps by
// Goto, Restart and Rewind fire nothing.
//
// A sequence eases its whole timeline (default Linear); each child keeps its own ease.
// Killing a sequence kills its children without running their OnKill.
#pragma once

#include "engine/tween/Tween.h"

#include <cstddef>
#include <vector>

namespace Engine {

class Sequence final : public Tween {
public:
    // Made by Tweens::Sequence().
    Sequence();

    // At the end of the timeline.
    SequencePtr Append(const TweenPtr& tween);
    // At the start, moving everything else later by the tween's span.
    SequencePtr Prepend(const TweenPtr& tween);
    // At the time of the last item added.
    SequencePtr Join(const TweenPtr& tween);
    // At `atPosition` seconds; the timeline grows if it ends later.
    SequencePtr Insert(float atPosition, const TweenPtr& tween);
    SequencePtr AppendInterval(float seconds);
    SequencePtr PrependInterval(float seconds);
    SequencePtr AppendCallback(TweenCallback callback);
    SequencePtr PrependCallback(TweenCallback callback);
    SequencePtr InsertCallback(float atPosition, TweenCallback callback);

    // Tweens and callbacks on the timeline.
    int ItemCount() const { return static_cast<int>(items_.size()); }

protected:
    bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) override;
    void ReleaseResources() override;
    void MarkKilled() override;

private:
    struct Item {
        double start = 0.0;
        double span = 0.0;
        TweenPtr tween;
        TweenCallback callback;
    };

    // Item lists of sequences that are gone, kept emptied for sequences built later: a hit
    // builds one in the middle of a fight, and a kept list holds its items without a heap
    // block until it outgrows what it held before.
    static std::vector<std::vector<Item>>& SpareLists();
    static constexpr std::size_t MostKeptLists = 64;
    // A kept list for a sequence that has none yet.
    void TakeSpareList();

    SequencePtr SelfSequence();
    bool Locked(const char* what) const;
    bool Adopt(const TweenPtr& tween, const char* what);
    void Place(Item item);
    void ShiftAll(double seconds);
    double Warp(double position) const;
    bool MoveChildren(double to, Mode mode, const StepToken& token);
    bool MoveChild(Item& item, double local, Mode mode, const StepToken& token);

    std::vector<Item> items_;
    double lastInsert_ = 0.0;
    // Play head on the children's timeline.
    double cursor_ = 0.0;
    // The play head sits at 0 after a start or a silent rewind: callbacks at 0 fire on the next move.
    bool atCleanStart_ = true;
};

} // namespace Engine
