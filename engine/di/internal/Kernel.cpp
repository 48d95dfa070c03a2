#include "engine/di/internal/Kernel.h"

#include "engine/core/Runtime.h"
#include "engine/di/DiContainer.h"

#include <algorithm>
#include <vector>

namespace Engine::DI::detail {

namespace {

// Started containers in start order: a parent always starts before its children.
std::vector<std::weak_ptr<DiContainer>>& Started()
{
    static std::vector<std::weak_ptr<DiContainer>> started;
    return started;
}

template <class F>
void ForEachStarted(F call)
{
    if (Started().empty()) return;
    auto snapshot = Started();
    for (auto& weak : snapshot)
        if (auto container = weak.lock(); container && !container->IsDisposed()) call(*container);
}

void HookOnce()
{
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    // Before the scene's components, so services have moved on when behaviours look.
    Runtime::AddSystem(FramePhase::FixedUpdate, -100, "di.FixedTick", [] { ForEachStarted([](DiContainer& c) { c.FixedTick(); }); });
    Runtime::AddSystem(FramePhase::Update, -100, "di.Tick", [] { ForEachStarted([](DiContainer& c) { c.Tick(); }); });
    Runtime::AddSystem(FramePhase::LateUpdate, -100, "di.LateTick", [] { ForEachStarted([](DiContainer& c) { c.LateTick(); }); });
    Runtime::ShuttingDown().Connect([] {
        // Children first: the reverse of start order.
        auto snapshot = Started();
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            if (auto container = it->lock()) container->Dispose();
        Started().clear();
    });
}

} // namespace

void TrackStarted(const std::shared_ptr<DiContainer>& container)
{
    HookOnce();
    Started().push_back(container);
}

void Untrack(const DiContainer* container)
{
    std::erase_if(Started(), [container](const std::weak_ptr<DiContainer>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == container;
    });
}

} // namespace Engine::DI::detail
