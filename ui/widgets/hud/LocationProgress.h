// The stand-alone room strip: builds one LocationProgressBar per room of the current
// location under itself and fades to fadedAlpha when idle. A room change makes it opaque
// for fadeDelay seconds of game time; a finished room keeps it opaque until the next
// change. Without a canvas group it never fades.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/Canvas.h"
#include "ui/widgets/hud/LocationProgressBar.h"

#include <vector>

namespace Brimrock::Ui {

class LocationProgress : public Engine::MonoBehaviour {
public:
    Engine::Handle<LocationProgressBar> roomBarTemplate;
    float fadedAlpha = 0.5f;
    float fadeDelay = 0.5f; // seconds of game time

    BRIM_FIELDS(roomBarTemplate, fadedAlpha, fadeDelay)

    const std::vector<Engine::Handle<LocationProgressBar>>& Rooms() const { return rooms; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnRoomChanged();
    void SetAlpha(float alpha);
    void DisposeFade();

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::DisposablePtr fadeDisposable;
    std::vector<Engine::Handle<LocationProgressBar>> rooms;
};

} // namespace Brimrock::Ui
