// The list of root tweens and the step that drives them.
//
// Every root tween is listed in making order (roots_, what the control calls search);
// the step visits only the walk list (walk_), the roots that may have work: playing
// ones, complete ones about to be killed, killed ones to drop, and any with a link or a
// guard (whose object may die at any time). A paused tween, or a complete one kept
// (auto-kill off), leaves the walk list at its visit and comes back when a control call
// or option wakes it (Play, Restart, Goto, Complete, Kill, SetAutoKill, SetLink,
// SetGuard). The walk list keeps making order, so tweens step in the order they were
// made, however often they sleep and wake.
#pragma once

#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::detail {

class TweenManager {
public:
    static TweenManager& Get();

    void Add(TweenPtr tween);
    // Back on the walk list (no effect when it is there already or not listed).
    void Wake(Tween& tween);
    // One frame: scaled tweens advance by deltaTime, unscaled ones by unscaledDeltaTime.
    void Step(double deltaTime, double unscaledDeltaTime);
    // Drops every tween without callbacks (shutdown).
    void DropAll();
    void Reserve(std::size_t count);
    // Root tweens the next step visits (tests and benchmarks).
    std::size_t WalkCount() const { return walk_.size(); }

    // Calls act on each active root tween that pick accepts and counts those it acted on (a
    // snapshot of the list: act may make or kill tweens). pick only looks: a control call
    // searches every root, and only the few it acts on are held while it does.
    template <class Pick, class Act>
    int ForEachActive(Pick&& pick, Act&& act)
    {
        const std::size_t count = roots_.size();
        int visited = 0;
        for (std::size_t i = 0; i < count && i < roots_.size(); ++i) {
            const Tween& look = *roots_[i];
            if (!look.IsActive() || look.IsNested() || !pick(look)) continue;
            TweenPtr keep = roots_[i];
            act(*keep);
            ++visited;
        }
        return visited;
    }

    // Access for the step to the tween's private clock.
    static void RootStep(Tween& tween, double delta) { tween.RootStep(delta); }
    static void KillNow(Tween& tween, bool fireOnKill) { tween.KillNow(fireOnKill); }
    static bool LifetimeLost(const Tween& tween) { return tween.LifetimeLost(); }
    static bool Playing(const Tween& tween) { return tween.playing_; }
    static void Release(Tween& tween) { tween.ReleaseResources(); }
    static void MarkKilled(Tween& tween) { tween.MarkKilled(); }

private:
    enum WalkState : std::uint8_t { NotWalked = 0, Walked = 1, Leaving = 2 };

    void Visit(Tween& tween, double deltaTime, double unscaledDeltaTime);
    // Asks for the step's members of the tween a few places after `i` on the walk list.
    void FetchAhead(std::size_t i) const;
    // Whether a visit would do nothing until a control call wakes the tween.
    static bool Asleep(const Tween& tween);
    void Compact();
    void CompactRoots();

    // Every root tween in making order; killed and nested ones are dropped in batches.
    std::vector<TweenPtr> roots_;
    // The roots the step visits, in making order; held by roots_.
    std::vector<Tween*> walk_;
    std::vector<Tween*> graveyard_;
    std::vector<TweenPtr> droppedRoots_;
    std::uint64_t nextOrder_ = 0;
    // Roots killed or nested since roots_ was last compacted.
    std::size_t retired_ = 0;
    // During a step: the index of the tween being visited.
    std::size_t cursor_ = 0;
    bool stepping_ = false;
};

} // namespace Engine::detail
