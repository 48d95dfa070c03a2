// The kit's loader screen: covers the screen with the application's static splash image
// while a kit-based game loads, with a slow zoom of the image, an optional spinner and
// fades in and out. Every tween it starts is tagged with the screen, so they stop
// together when it goes; the zoom is not stopped by hiding.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/AnimationCurve.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "platform/native/SplashHelper.h"

#include <memory>

namespace Modules::Quillon::Loader {

class LoaderScreen : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::RawImage> loaderImage;
    // Full-screen backdrop.
    Engine::Handle<Engine::RawImage> backImage;
    Engine::Handle<Engine::Image> spinner;
    // Seconds; 0 switches the fade off.
    float fadeInDuration = 0.0f;
    float fadeOutDuration = 0.0f;
    // Easing of every fade.
    Engine::AnimationCurve fadeCurve = Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    // Their preferred size is set on show: the splash's size, and the screen's.
    Engine::Handle<Engine::LayoutElement> loaderLayoutElement;
    Engine::Handle<Engine::LayoutElement> backLayoutElement;
    // Final scale of the splash image, reached over scaleDuration seconds.
    float scaleMultiplier = 1.5f;
    float scaleDuration = 10.0f;
    // No spinner at all: never shown, never faded.
    bool hideSpinner = false;
    // Destroys the screen's object once hidden; otherwise it can be shown again.
    bool destroyOnHide = false;
    BRIM_FIELDS(loaderImage, backImage, spinner, fadeInDuration, fadeOutDuration, fadeCurve, loaderLayoutElement,
                backLayoutElement, scaleMultiplier, scaleDuration, hideSpinner, destroyOnHide)

    void Show();
    // Fades out from the alpha reached (a running fade-in stops), then hides.
    void Hide();
    // Raised once the screen has been hidden.
    Engine::Signal<>& OnLoaderHide() { return onLoaderHide_; }

    // The splash source; a platform splash helper unless one was given.
    ZunKit::ISplashHelper& SplashHelper();
    void SetSplashHelper(std::shared_ptr<ZunKit::ISplashHelper> helper) { splashHelper_ = std::move(helper); }

protected:
    void OnDestroy() override;

private:
    void Finish();

    std::shared_ptr<ZunKit::ISplashHelper> splashHelper_;
    Engine::SequencePtr showSequence_;
    Engine::Signal<> onLoaderHide_;
};

} // namespace Modules::Quillon::Loader
