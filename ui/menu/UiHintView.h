// The hint layer: short toast messages on the canvas tagged "CanvasHints", above the
// screens of "CanvasUi".
//
//   hints->ShowSimpleHint("Can't buy\nNot enough money");
//
// The simple hint fades in (0.5 s, unscaled), stays until UiSettings.hintDurationShowSeconds
// have passed since the call (the wait between the fades runs in game time, so it
// stands still at time scale 0), fades out (1/6 s, unscaled) and hides the layer. A new
// hint replaces the caption and always gets its full duration: the close of every
// earlier call is cancelled, also one whose fade-in has not finished yet. Hide() at any
// time stops the pending close and hides every hint view at once. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/flow/IHintPresenter.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brimrock::Data {
class UiSettings;
}

namespace Pellik {

// The simple hint: one caption.
class UiViewHintNotification : public UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Text> TextCaption;
    BRIM_FIELDS_DERIVED(UiViewCanvasGroup, TextCaption)

    std::string MissingParts() const override;
};

class UiHintView : public UiView {
public:
    // The parent of the hint views; each is inactive while no hint shows.
    Engine::Handle<Engine::Transform> Root;
    Engine::Handle<UiViewHintNotification> HintNotification;
    BRIM_FIELDS(Root, HintNotification)

    std::string MissingParts() const override;
};

class UiViewHintPresenter final : public UiPresenter<UiHintView>, public Brimrock::Flow::IHintPresenter {
public:
    UiViewHintPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<Brimrock::Data::UiSettings> uiSettings);

    // The base's, then every hint view hidden with its buttons' click signal wired.
    void Initialize() override;
    void Dispose() override;
    // To the front of its canvas, then shown.
    void Show() override;
    // Stops the pending close, deactivates every hint view, then the base's hide.
    void Hide() override;

    void ShowSimpleHint(const std::string& caption) override;

private:
    void HideAndDispose();
    // Cancels every close under way: the timer, a running fade-out, and the close a
    // running fade-in would schedule (the fade-in jumps to its end).
    void StopClose();
    void DeactivateAll();
    void AddSignalClick();

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<Brimrock::Data::UiSettings> uiSettings_;
    Engine::DisposablePtr closeDisposable_;
    Engine::SequencePtr fadeIn_;
    Engine::TweenPtr fadeOut_;
    // Moves on with every StopClose: a fade-in or timer of an older number closes nothing.
    std::uint64_t generation_ = 0;
};

} // namespace Pellik
