/*
 * Each frame runs a chain of early returns, and only a tap that passes them all changes any state,
 * so a refused one is simply tried again next frame.
 */
#include "devtools/headless/Autopick.h"

#include "devtools/headless/UiInspector.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/content/Serialization.h"
#include "engine/types/TypeRegistry.h"

namespace Brimrock::Headless {

void Autopick::Update()
{
    // A tap takes two frames (down, then up with the click).
    if (Engine::Time::FrameCount() < busyUntilFrame_) return;
    if (offerShown && !offerShown()) return;
    Engine::GameObject* button = UiInspector::FindShown(Target);
    if (!button || tapped_.Get() == button) return;
    // Checked before anything is recorded, so a button that fails stays eligible.
    const TapCheck check = UiInspector::CheckTap(Target);
    if (!check.ok) return;
    UiInspector::PlayTap(check.point, fingerId);
    tapped_ = Engine::Handle<Engine::GameObject>(button);
    // A tap at frame 100 stores 102: frame 101 returns at once, 102 looks again.
    busyUntilFrame_ = Engine::Time::FrameCount() + 2;
    ++picks_;
}

} // namespace Brimrock::Headless

BRIM_COMPONENT(Brimrock::Headless::Autopick, "Brimrock.Headless", .Base<Engine::MonoBehaviour>())
