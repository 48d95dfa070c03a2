// The list of running root tweens and the step that drives them.
#pragma once

#include "engine/tween/Tween.h"

#include <functional>
#include <vector>

namespace Engine::detail {

class TweenManager {
public:
    static TweenManager& Get();

    void Add(TweenPtr tween);
    // One frame: scaled tweens advance by deltaTime, unscaled ones by unscaledDeltaTime.
    void Step(double deltaTime, double unscaledDeltaTime);
    // Drops every tween without callbacks (shutdown).
    void DropAll();
    void Reserve(std::size_t count);

    // Calls fn on each active root tween (a snapshot of the list: fn may make or kill tweens).
    template <class Fn>
    int ForEachActive(Fn&& fn)
    {
        const std::size_t count = roots_.size();
        int visited = 0;
        for (std::size_t i = 0; i < count && i < roots_.size(); ++i) {
            TweenPtr keep = roots_[i];
            if (!keep->IsActive() || keep->IsNested()) continue;
            if (fn(*keep)) ++visited;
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
    void Compact();

    std::vector<TweenPtr> roots_;
    std::vector<TweenPtr> graveyard_;
    bool stepping_ = false;
};

} // namespace Engine::detail
