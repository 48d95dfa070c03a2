/*
 * Shows a combo counter driven by two events: an update rewrites both texts and starts a new tween
 * sequence, and an elapsed combo cuts that sequence and hides the widget. Awake fetches the event
 * service that OnEnable and OnDisable use to add and remove the listeners. One sequence at a time
 * owns the scale and alpha, so both handlers kill the current one before they touch either.
 */
#include "ui/widgets/hud/UiComboPresenter.h"

#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/widgets/WidgetText.h"

#include <algorithm>

using Brimrock::Ui::UiComboPresenter;
BRIM_COMPONENT(UiComboPresenter, "Brimrock.Ui")

namespace Brimrock::Ui {

using Services::Events::ListenerId;

void UiComboPresenter::Awake()
{
    eventsService = Services::ServicesHub::Instance().EventsService();
    SetAlpha(0.0f);
    GetTransform()->SetLocalScale({0.5f, 0.5f, 0.5f});
}

void UiComboPresenter::OnEnable()
{
    // The flag keeps a repeated enable from registering twice, and lets OnDisable remove only what
    // was added.
    if (!eventsService || listening) return;
    listening = true;
    auto& combo = eventsService->ComboEvents();
    combo.OnComboUpdated().Add(ListenerId::Of(this),
                               [this](int count, float timer, int damage) { OnComboUpdated(count, timer, damage); });
    combo.OnComboElapsed().Add(ListenerId::Of(this), [this](int count) { OnComboElapsed(count); });
}

void UiComboPresenter::OnDisable()
{
    if (!eventsService || !listening) return;
    listening = false;
    auto& combo = eventsService->ComboEvents();
    combo.OnComboUpdated().Remove(ListenerId::Of(this));
    combo.OnComboElapsed().Remove(ListenerId::Of(this));
}

float UiComboPresenter::TargetScale(int comboCount) const
{
    // Equal borders would divide by zero, so they give t = 0 and the scale textScaleBorders.x.
    // With valuesBorders 0 to 10 and textScaleBorders 1 to 2, a count of 5 gives t = 0.5 and a
    // scale of 1.5.
    const float t = valuesBorders.x != valuesBorders.y
                        ? Engine::Mathf::InverseLerp(valuesBorders.x, valuesBorders.y, static_cast<float>(comboCount))
                        : 0.0f;
    return Engine::Mathf::Lerp(textScaleBorders.x, textScaleBorders.y, t);
}

void UiComboPresenter::OnComboUpdated(int comboCount, float timer, int damage)
{
    if (Engine::Text* text = counterText.Get()) text->text = FormatMarked(counterMessageFormat, std::to_string(comboCount));
    if (Engine::Text* text = addedDamageText.Get()) text->text = FormatMarked(damageMessageFormat, std::to_string(damage));

    const float target = TargetScale(comboCount);
    KillSequence();
    Engine::Transform* own = GetTransform();
    // For a target of 1.0 the scale starts at 0.75, pops to 1.0 and shrinks to 0.6 during the
    // fade. Alpha isn't reset, so an update in mid-fade brightens from what is left.
    const float start = target - PopStartDrop;
    own->SetLocalScale({start, start, start});
    // A combo time shorter than the pop leaves no fade time rather than a negative one.
    const float fadeTime = std::max(0.0f, timer - PopTime);
    auto sequence = Engine::Tweens::Sequence();
    sequence->Append(Engine::TransformTweens::Scale(own, target, PopTime)->SetEase(Engine::Ease::OutSine));
    // Join runs beside the tween appended just before it, so each fade must directly follow its
    // scale step. Without a group only the scale moves.
    if (Engine::CanvasGroup* alpha = group.Get())
        sequence->Join(Engine::UiTweens::Fade(alpha, 1.0f, PopTime)->SetEase(Engine::Ease::OutSine));
    sequence->Append(Engine::TransformTweens::Scale(own, target - FadeShrink, fadeTime)->SetEase(Engine::Ease::InQuad));
    if (Engine::CanvasGroup* alpha = group.Get())
        sequence->Join(Engine::UiTweens::Fade(alpha, 0.0f, fadeTime)->SetEase(Engine::Ease::InQuad));
    sequence->SetLink(GetGameObject());
    counterSequence = sequence;
}

void UiComboPresenter::OnComboElapsed(int /*comboCount*/)
{
    // Must come before the two setters, or the running tweens would overwrite the hidden state.
    KillSequence();
    SetAlpha(0.0f);
    GetTransform()->SetLocalScale(Engine::Vector3::one);
}

void UiComboPresenter::KillSequence()
{
    if (counterSequence && counterSequence->IsActive()) counterSequence->Kill();
    // Dropping the pointer makes IsPlaying return false until the next update.
    counterSequence.reset();
}

void UiComboPresenter::SetAlpha(float alpha)
{
    if (Engine::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

} // namespace Brimrock::Ui
