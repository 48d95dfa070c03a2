/*
 * Builds one tween sequence per Show that slides and fades a notice in, holds it and takes it back
 * out. Awake must run first: it finds the canvas group and the rect, records the home position and
 * makes the notice transparent. Either component may be missing; the other still animates.
 */
#include "ui/widgets/hud/CardsCountNotification.h"

#include "engine/content/Serialization.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/services/data/DataHub.h"

using Brimrock::Ui::CardsCountNotification;
BRIM_COMPONENT(CardsCountNotification, "Brimrock.Ui")

namespace Brimrock::Ui {

void CardsCountNotification::Awake()
{
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    rectTransform = dynamic_cast<Engine::RectTransform*>(GetTransform());
    if (Engine::RectTransform* rect = rectTransform.Get()) initialY = rect->AnchoredPosition().y;
    if (Engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0.0f);
}

void CardsCountNotification::Show()
{
    if (Engine::Text* label = minCardCount.Get()) {
        auto squad = Data::DataHub::Instance().HeroesGroup();
        label->text = std::to_string(squad ? squad->minHeroesCardsInDeck : 0);
    }
    // The old sequence would otherwise go on driving the same position and alpha as the new one.
    if (cardsCountTween && cardsCountTween->IsActive()) cardsCountTween->Kill();
    Engine::CanvasGroup* group = canvasGroup.Get();
    if (group) group->SetAlpha(0.0f);
    auto sequence = Engine::Tweens::Sequence();
    Engine::RectTransform* rect = rectTransform.Get();
    // Without a rect an interval of the same length holds the slide's place, so the timing stays
    // the same: by the defaults 0.3 + 1.9 + 0.3 = 2.5 seconds.
    if (rect)
        sequence->Append(
            Engine::UiTweens::AnchorPosY(rect, static_cast<float>(targetY), tweenDuration)->SetEase(Engine::Ease::OutQuad));
    else
        sequence->AppendInterval(tweenDuration);
    if (group) sequence->Join(Engine::UiTweens::Fade(group, 1.0f, tweenDuration));
    sequence->AppendInterval(showDuration);
    if (rect)
        sequence->Append(Engine::UiTweens::AnchorPosY(rect, initialY, tweenDuration)->SetEase(Engine::Ease::InQuad));
    else
        sequence->AppendInterval(tweenDuration);
    if (group) sequence->Join(Engine::UiTweens::Fade(group, 0.0f, tweenDuration));
    sequence->SetLink(GetGameObject());
    cardsCountTween = sequence;
}

} // namespace Brimrock::Ui
