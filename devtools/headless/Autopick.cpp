#include "devtools/headless/Autopick.h"

#include "devtools/headless/UiInspector.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/content/Serialization.h"
#include "engine/types/TypeRegistry.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"

namespace Brimrock::Headless {

Engine::GameObject* Autopick::ShownOfferButton()
{
    for (const Ui::UiViewsIngameCardSelect* offer : Ui::UiViewsIngameCardSelect::Shown())
        if (Engine::Button* button = offer->FirstCardButton()) return button->GetGameObject();
    return nullptr;
}

void Autopick::Update()
{
    // A tap takes two frames (down, then up with the click).
    if (Engine::Time::FrameCount() < busyUntilFrame_) return;
    Engine::GameObject* button = offerShown && !offerShown() ? nullptr : ShownOfferButton();
    // Offers reuse their tile: once no offer shows, the next one is new even on the same tile.
    if (!button) {
        tapped_ = Engine::Handle<Engine::GameObject>();
        return;
    }
    // The offer fading out after its pick is left alone; one still standing well after its
    // tap did not take it (the press began as the offer came up) and is tapped again.
    const bool again = tapped_.Get() == button;
    if (again && Engine::Time::FrameCount() < tappedAtFrame_ + RetapFrames) return;
    const TapCheck check = UiInspector::CheckTap(*button);
    if (!check.ok) return;
    UiInspector::PlayTap(check.point, fingerId);
    tapped_ = Engine::Handle<Engine::GameObject>(button);
    tappedAtFrame_ = Engine::Time::FrameCount();
    busyUntilFrame_ = Engine::Time::FrameCount() + 2;
    if (!again) ++picks_;
}

} // namespace Brimrock::Headless

BRIM_COMPONENT(Brimrock::Headless::Autopick, "Brimrock.Headless", .Base<Engine::MonoBehaviour>())
