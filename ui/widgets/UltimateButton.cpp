/*
 * Shows the ultimate charge on a button and reports clicks to the events service. Awake sets the
 * empty look and the click listener, and OnEnable subscribes once to charge and activation-type
 * changes. A click changes nothing here directly: the look follows only from the events that come
 * back. Charge changes below full also start a bounce.
 */
#include "ui/widgets/UltimateButton.h"

#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::UltimateButton;
BRIM_COMPONENT(UltimateButton, "Brimrock.Ui")

namespace Brimrock::Ui {

using Services::Events::UltimateActivationType;

void UltimateButton::Awake()
{
    // Must be set before OnEnable, which subscribes to nothing while the service is null.
    eventsService = Services::ServicesHub::Instance().EventsService();
    if (Engine::Image* fill = fillImage.Get()) fill->SetFillAmount(0.0f);
    if (Engine::GameObject* shown = activeRoot.Get()) shown->SetActive(false);
    if (Engine::GameObject* shown = inactiveRoot.Get()) shown->SetActive(true);
    if (Engine::Button* clickable = button.Get())
        clickable->onClick.AddListener([this] {
            if (eventsService) eventsService->CharacterUltimateEvents().ClickUltimateUi();
        });
}

void UltimateButton::OnEnable()
{
    // The subscriptions last as long as the object, so one set serves every later enable.
    if (subscribed || !eventsService) return;
    subscribed = true;
    auto& ultimate = eventsService->CharacterUltimateEvents();
    Engine::AddTo(ultimate.UltimateProgressChanged()->Subscribe(
                      [this](const std::shared_ptr<Services::Events::UltimateInfo>& info) {
                          if (info) OnProgressUpdated(info->Progress());
                      }),
                  GetGameObject());
    Engine::AddTo(ultimate.UltimateActivationTypeUpdated()->Subscribe(
                      [this](UltimateActivationType type) { OnActivationTypeUpdated(type); }),
                  GetGameObject());
}

void UltimateButton::OnProgressUpdated(float value)
{
    // The value is taken as a fraction: 0.4 shows the inactive root with the fill at 0.4, and 1.0
    // or more shows the active root.
    const bool full = value >= 1.0f;
    if (Engine::GameObject* shown = activeRoot.Get()) shown->SetActive(full);
    if (Engine::GameObject* shown = inactiveRoot.Get()) shown->SetActive(!full);
    // Compared before progress is overwritten below, so an event repeating the same charge starts
    // no bounce.
    if (!Engine::Mathf::Approximately(value, progress)) {
        // Completing the running bounce brings it to its end state, so the next one does not start
        // from a half-way scale. Reaching full charge ends the bounce in the same way and starts
        // no new one.
        if (bounceTween && bounceTween->IsActive()) bounceTween->Complete();
        if (!full) Bounce();
    }
    progress = value;
    if (Engine::Image* fill = fillImage.Get()) fill->SetFillAmount(progress);
}

void UltimateButton::OnActivationTypeUpdated(UltimateActivationType type)
{
    // Any type other than Button or None leaves the root visible but the button unclickable.
    if (Engine::Button* clickable = button.Get()) clickable->interactable = type == UltimateActivationType::Button;
    if (Engine::GameObject* shown = root.Get()) shown->SetActive(type != UltimateActivationType::None);
}

void UltimateButton::Bounce()
{
    Engine::Transform* target = bounceRoot.Get();
    // The bounce is optional; without a bounceRoot the charge display works unchanged.
    if (!target) return;
    bounceTween = Engine::TransformTweens::Scale(target, bounceScale, bounceTime);
    // An empty curve is not applied, and the tween keeps its default ease.
    if (bounceCurve.Length() > 0) bounceTween->SetEase(bounceCurve);
    // Ties the tween to this object's lifetime, as there is no OnDestroy here to kill it.
    bounceTween->SetLink(GetGameObject());
}

} // namespace Brimrock::Ui
