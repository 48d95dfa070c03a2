/*
 * Shows a caption on the hint layer and takes it away again through a chain of callbacks: the end
 * of the fade-in starts a timer, the timer starts the fade-out, and the end of the fade-out hides
 * the layer. ShowSimpleHint starts the chain and StopClose cuts it wherever it stands. Each link
 * compares its number with generation_ before it acts, so a link left over from an earlier call
 * does nothing.
 */
#include "ui/menu/UiHintView.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "game/services/data/ShopRecords.h"
#include "ui/core/UiViewExtensions.h"

#include <algorithm>

namespace Pellik {

using UiEffects::UiViewExtensions;

std::string UiViewHintNotification::MissingParts() const
{
    std::string missing = UiViewCanvasGroup::MissingParts();
    if (!TextCaption) missing += missing.empty() ? "no TextCaption" : " and no TextCaption";
    return missing;
}

// Wraps the nested phrase, so a hint without its caption gives "a HintNotification with no
// TextCaption". An empty result means that nothing is missing.
std::string UiHintView::MissingParts() const
{
    if (!Root) return "no Root";
    const UiViewHintNotification* hint = HintNotification.Get();
    if (!hint) return "no HintNotification";
    std::string missing = hint->MissingParts();
    return missing.empty() ? missing : "a HintNotification with " + missing;
}

UiViewHintPresenter::UiViewHintPresenter(std::shared_ptr<Engine::SignalBus> signalBus,
                                         std::shared_ptr<Brimrock::Data::UiSettings> uiSettings)
    : signalBus_(std::move(signalBus)), uiSettings_(std::move(uiSettings))
{
}

void UiViewHintPresenter::Initialize()
{
    UiPresenter::Initialize();
    Hide();
    AddSignalClick();
    DeactivateAll();
}

void UiViewHintPresenter::Dispose()
{
    StopClose();
    UiPresenter::Dispose();
}

void UiViewHintPresenter::Show()
{
    if (UiHintView* view = View()) view->GetTransform()->SetAsLastSibling();
    UiPresenter::Show();
}

void UiViewHintPresenter::Hide() { HideAndDispose(); }

void UiViewHintPresenter::HideAndDispose()
{
    StopClose();
    DeactivateAll();
    UiPresenter::Hide();
}

void UiViewHintPresenter::StopClose()
{
    // Raised before the fades are killed: completing the fade-in can run its callback, which then
    // holds an outdated number and starts no timer. Going from 4 to 5, for example, turns every
    // callback made under 4 into a no-op.
    ++generation_;
    if (closeDisposable_) closeDisposable_->Dispose();
    closeDisposable_.reset();
    if (fadeOut_ && fadeOut_->IsActive()) fadeOut_->Kill();
    fadeOut_.reset();
    // Ended at once rather than stopped: the caption is then whole and at its size.
    if (fadeIn_ && fadeIn_->IsActive()) fadeIn_->Kill(true);
    fadeIn_.reset();
}

void UiViewHintPresenter::DeactivateAll()
{
    UiHintView* view = View();
    Engine::Transform* root = view ? view->Root.Get() : nullptr;
    if (!root) return;
    for (Engine::Transform* child : root->Children()) child->GetGameObject()->SetActive(false);
}

void UiViewHintPresenter::AddSignalClick()
{
    UiHintView* view = View();
    Engine::Transform* root = view ? view->Root.Get() : nullptr;
    if (!root) return;
    // Only direct children of Root that carry a UiView are wired; others are passed over.
    for (Engine::Transform* child : root->Children())
        if (auto* hint = child->GetGameObject()->GetComponent<UiView>()) UiViewExtensions::AddSignalClick(hint, signalBus_);
}

void UiViewHintPresenter::ShowSimpleHint(const std::string& caption)
{
    UiHintView* view = View();
    UiViewHintNotification* hint = view ? view->HintNotification.Get() : nullptr;
    if (!hint) return;
    Show();
    hint->TextCaption->text = caption;
    hint->Show(true);
    // StopClose rather than Hide, which would deactivate the hint just shown. It must run before
    // generation_ is read below, or the new chain would start with an outdated number and never
    // close.
    StopClose();

    const std::uint64_t generation = generation_;
    // Weak, so a pending fade or timer does not keep the presenter alive. shared_from_this needs
    // the presenter to be owned by a shared_ptr.
    auto self = std::weak_ptr<UiViewHintPresenter>(std::static_pointer_cast<UiViewHintPresenter>(shared_from_this()));
    auto current = [self, generation]() -> std::shared_ptr<UiViewHintPresenter> {
        auto live = self.lock();
        return live && live->generation_ == generation ? live : nullptr;
    };
    // The fade-in counts towards the duration: with 2 s set and a 0.5 s fade, the timer waits 1.5
    // s. A duration shorter than the fade gives 0, not a negative wait.
    const double wait = std::max(0.0, static_cast<double>(uiSettings_->HintDurationShowSeconds()) - UiViewExtensions::FadeTime);
    fadeIn_ = UiViewExtensions::FadeIn(hint, [current, wait] {
        auto live = current();
        if (!live) return;
        live->fadeIn_.reset();
        live->closeDisposable_ = Engine::Observable::Timer(wait)->Subscribe([current](std::int64_t) {
            auto live = current();
            if (!live) return;
            live->closeDisposable_.reset();
            UiHintView* view = live->View();
            UiViewHintNotification* hint = view ? view->HintNotification.Get() : nullptr;
            if (!hint) return;
            live->fadeOut_ = UiViewExtensions::FadeOut(hint, [current] {
                auto live = current();
                if (!live) return;
                // Dropped before Hide, whose StopClose would otherwise find this fade-out while
                // its own callback is still running.
                live->fadeOut_.reset();
                live->Hide();
            });
        });
    });
}

} // namespace Pellik

BRIM_COMPONENT(Pellik::UiViewHintNotification, "Pellik", .Base<Pellik::UiViewCanvasGroup>())
BRIM_COMPONENT(Pellik::UiHintView, "Pellik", .Base<Pellik::UiView>())
BRIM_TYPE(Pellik::UiViewHintPresenter, "Pellik",
          .Implements<Brimrock::Flow::IHintPresenter>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Data::UiSettings>>())
