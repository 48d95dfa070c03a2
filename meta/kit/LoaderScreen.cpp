/*
 * Show puts up the splash, backdrop and spinner and starts their tweens; Hide fades them out and
 * ends in Finish, which switches the objects off and raises the hide signal. Tweens carry the
 * component as their target, and OnDestroy uses that tag to stop them. The helper behind
 * SplashHelper supplies the texture and its size on show and takes the texture back on
 * destruction.
 */
#include "meta/kit/LoaderScreen.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "meta/kit/ExtensionMethods.h"

#include <limits>

namespace Modules::Quillon::Loader {

namespace {

void SetObjectActive(Engine::Component* component, bool active)
{
    if (component) component->GetGameObject()->SetActive(active);
}

bool IsOn(float duration) { return duration > std::numeric_limits<float>::epsilon(); }

} // namespace

ZunKit::ISplashHelper& LoaderScreen::SplashHelper()
{
    // Made on first use, so a helper given through SetSplashHelper beforehand is kept; setting
    // null brings the default back here.
    if (!splashHelper_) splashHelper_ = std::make_shared<ZunKit::SplashHelper>();
    return *splashHelper_;
}

void LoaderScreen::Show()
{
    Engine::RawImage* loader = loaderImage.Get();
    Engine::RawImage* back = backImage.Get();
    Engine::Image* spin = hideSpinner ? nullptr : spinner.Get();

    SetObjectActive(loader, true);
    std::shared_ptr<Engine::Texture2D> splash = SplashHelper().LoadSplash();
    if (loader) loader->texture = splash;
    // With no splash the image keeps the preferred size it already had.
    if (splash)
        if (Engine::LayoutElement* layout = loaderLayoutElement.Get()) {
            const Engine::Vector2 size = SplashHelper().SplashSize();
            layout->preferredWidth = size.x;
            layout->preferredHeight = size.y;
        }
    SetObjectActive(back, true);
    if (Engine::LayoutElement* layout = backLayoutElement.Get()) {
        layout->preferredWidth = static_cast<float>(Engine::Screen::Width());
        layout->preferredHeight = static_cast<float>(Engine::Screen::Height());
    }
    SetObjectActive(spin, true);

    // Kept apart from showSequence_, so Hide can kill the fade-in while the image goes on scaling.
    if (loader)
        Engine::TransformTweens::Scale(loader->GetTransform(), Engine::Vector3(scaleMultiplier, scaleMultiplier, scaleMultiplier),
                                       scaleDuration)
            ->SetTarget(this);

    if (IsOn(fadeInDuration)) {
        showSequence_ = Engine::Tweens::Sequence();
        showSequence_->SetTarget(this);
        if (loader) {
            ExtensionMethods::SetAlpha(loader, 0.0f);
            showSequence_->Append(Engine::UiTweens::Fade(loader, 1.0f, fadeInDuration)->SetEase(fadeCurve));
        }
        if (spin) {
            ExtensionMethods::SetAlpha(spin, 0.0f);
            // Join runs the spinner's fade alongside the image's; appended, it would start only
            // after that one ended.
            showSequence_->Join(Engine::UiTweens::Fade(spin, 1.0f, fadeInDuration)->SetEase(fadeCurve));
        }
    }
}

void LoaderScreen::Hide()
{
    // Without a fade the whole hide happens inside this call, so OnLoaderHide handlers run before
    // Hide returns.
    if (!IsOn(fadeOutDuration)) {
        Finish();
        return;
    }
    // A fade-in left running would pull the same alphas towards 1 while the fades below pull them
    // towards 0.
    if (showSequence_) {
        showSequence_->Kill();
        showSequence_.reset();
    }
    if (Engine::RawImage* back = backImage.Get())
        Engine::UiTweens::Fade(back, 0.0f, fadeOutDuration)->SetEase(fadeCurve)->SetTarget(this);
    if (Engine::Image* spin = hideSpinner ? nullptr : spinner.Get())
        Engine::UiTweens::Fade(spin, 0.0f, fadeOutDuration)->SetEase(fadeCurve)->SetTarget(this);
    if (Engine::RawImage* loader = loaderImage.Get()) {
        // The fades share one duration, so the end of this one stands for all of them.
        Engine::UiTweens::Fade(loader, 0.0f, fadeOutDuration)
            ->SetEase(fadeCurve)
            ->SetTarget(this)
            ->OnComplete([this] { Finish(); });
    } else {
        // Nothing to wait for: the fade that would finish the hide has no image.
        Engine::Tweens::DelayedCall(fadeOutDuration, [this] { Finish(); })->SetTarget(this);
    }
}

void LoaderScreen::Finish()
{
    SetObjectActive(backImage.Get(), false);
    SetObjectActive(loaderImage.Get(), false);
    // Ignores hideSpinner, unlike Show and Hide, so the spinner ends up off even if the flag
    // changed in between.
    SetObjectActive(spinner.Get(), false);
    // Comes before the destroy request, so handlers still find the component in place.
    onLoaderHide_.Emit();
    if (destroyOnHide) Engine::Destroy(GetGameObject());
}

void LoaderScreen::OnDestroy()
{
    // The completion callbacks hold a raw this and must not fire once the component is gone.
    Engine::Tweens::Kill(this);
    std::shared_ptr<Engine::Texture2D> texture;
    if (Engine::RawImage* loader = loaderImage.Get()) texture = loader->texture;
    // The texture is null when the image no longer exists; the helper is called all the same, and
    // is created here if nothing asked for it earlier.
    SplashHelper().UnloadSplash(texture);
}

} // namespace Modules::Quillon::Loader

BRIM_COMPONENT(Modules::Quillon::Loader::LoaderScreen, "Modules.Quillon.Loader")
