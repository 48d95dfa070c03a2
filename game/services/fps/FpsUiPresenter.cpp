/*
 * Polls the frame-rate service on a repeating timer and writes the result into a text. Start
 * caches the text and opens the subscription, and each tick runs Refresh.
 */
#include "game/services/fps/FpsUiPresenter.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/ui/Text.h"

namespace Brimrock::Services::Fps {

void FpsUiPresenter::Start()
{
    fpsText = Engine::Handle<Engine::Text>(GetComponent<Engine::Text>());
    Engine::AddTo(Engine::Observable::Interval(fpsTimeInterval)->Subscribe([this] { Refresh(); }), this);
}

void FpsUiPresenter::Refresh()
{
    Engine::Text* text = fpsText.Get();
    if (!text || !fpsService) return;
    // The cast drops the fraction: an average of 59.9 is shown as 59.
    text->text = Engine::Invariant::ToString(static_cast<int32_t>(fpsService->GetAvgFps(fpsTimeInterval)));
}

} // namespace Brimrock::Services::Fps

using Brimrock::Services::Fps::FpsUiPresenter;
BRIM_COMPONENT(FpsUiPresenter, "Brimrock.Services.Fps")
