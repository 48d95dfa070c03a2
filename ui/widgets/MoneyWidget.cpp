/*
 * Writes amounts into the label and builds the two animations around it. The bounce is a short
 * sequence on bounceRoot that is never started twice at once. The coin flight is one outer
 * sequence holding a sequence per coin, with signals at its start and end and a sound in between.
 * Both are linked to the widget's object and killed in OnDestroy.
 */
#include "ui/widgets/MoneyWidget.h"

#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "engine/core/Objects.h"
#include "engine/math/Random.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>

using Brimrock::Ui::MoneyWidget;
BRIM_COMPONENT(MoneyWidget, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

constexpr float kBounceScale = 1.1f;
// Growing and shrinking take 0.09 s each, so a bounce lasts 0.18 s.
constexpr float kBounceHalf = 0.09f; // seconds of each half of the bounce

} // namespace

int MoneyWidget::MoneyCount() const
{
    const Engine::Text* label = moneyText.Get();
    std::int32_t value = 0;
    if (!label || !Engine::Invariant::TryParseInt32(label->text, value)) return 0;
    return value;
}

void MoneyWidget::SetMoneyCount(int value)
{
    if (Engine::Text* label = moneyText.Get()) label->text = std::to_string(value);
}

void MoneyWidget::SetValueWithBounce(int value)
{
    // Written before the bounce check, so the number is right even when a running bounce makes the
    // method return early.
    SetMoneyCount(value);
    if (IsBouncing()) return;
    Engine::Transform* root = bounceRoot.Get();
    if (!root) return;
    auto sequence = Engine::Tweens::Sequence();
    sequence->Append(Engine::TransformTweens::Scale(root, kBounceScale, kBounceHalf)->SetEase(Engine::Ease::Linear));
    // The end scale is a fixed 1, not the scale found at the start, so bounceRoot is expected to
    // rest at 1.
    sequence->Append(Engine::TransformTweens::Scale(root, 1.0f, kBounceHalf)->SetEase(Engine::Ease::Linear));
    sequence->SetLink(GetGameObject());
    bounceTween = sequence;
}

void MoneyWidget::CreateVisualMoney(Engine::Transform* appearRoot, int count)
{
    if (flightMoneySequence && flightMoneySequence->IsActive()) flightMoneySequence->Kill();
    auto flight = Engine::Tweens::Sequence();
    flightMoneySequence = flight;
    // Placed first, so listeners hear of the start before any coin moves.
    flight->AppendCallback([this] { onFlightStart.Emit(); });

    if (count <= 0) count = visualMoneyCount;
    Engine::GameObject* coinTemplate = visualMoneyTemplate.Get();
    Engine::Image* icon = currencyIcon.Get();
    // With any of the three absent no coins are made, yet the flight still runs its start, sound
    // and end callbacks.
    if (appearRoot && coinTemplate && icon) {
        const Engine::Vector3 from = appearRoot->Position();
        const Engine::Vector3 to = icon->GetTransform()->Position();
        for (int i = 0; i < count; ++i) {
            Engine::GameObject* coin = Engine::Instantiate(coinTemplate, GetTransform());
            coin->SetActive(true);
            if (auto* image = coin->GetComponent<Engine::Image>()) {
                image->sprite = icon->sprite;
                auto* rect = dynamic_cast<Engine::RectTransform*>(image->GetTransform());
                auto* iconRect = dynamic_cast<Engine::RectTransform*>(icon->GetTransform());
                if (rect && iconRect) rect->SetSizeDelta(iconRect->SizeDelta());
            }
            Engine::Transform* t = coin->GetTransform();
            t->SetPosition(from);
            // Starting from zero lets the first tween grow the coin out of the appear point.
            t->SetLocalScale(Engine::Vector3::zero);
            // Each coin gets its own random point at most radiusAppearMoney from the start, which
            // spreads the coins into a cloud.
            const Engine::Vector3 cloud = from + Engine::Random::Presentation().InsideUnitSphere() * radiusAppearMoney;
            auto own = Engine::Tweens::Sequence();
            own->Append(Engine::TransformTweens::Scale(t, 1.0f, appearDuration)->SetEase(Engine::Ease::OutQuart));
            // Join runs the move alongside the growth, and the flight to the icon follows both.
            // With the default durations a coin takes 0.5 + 0.5 = 1 second.
            own->Join(Engine::TransformTweens::Move(t, cloud, appearDuration)->SetEase(Engine::Ease::OutQuart));
            own->Append(Engine::TransformTweens::Move(t, to, flightDuration)->SetEase(Engine::Ease::OutQuart));
            // The callback holds a handle, not the raw pointer, because the coin may be destroyed
            // before it arrives; the handle then gives null.
            const Engine::Handle<Engine::GameObject> made(coin);
            own->AppendCallback([made] {
                if (Engine::GameObject* arrived = made.Get()) Engine::Destroy(arrived);
            });
            // Joined rather than appended, so the coins fly together and a higher count does not
            // lengthen the flight.
            flight->Join(own);
        }
    }

    // At appearDuration the coins have reached their cloud points and set off for the icon, which
    // is when the sound plays.
    flight->InsertCallback(appearDuration, [this] {
        if (Modules::Quillon::UiSoundPlayer* sound = flightSoundPlayer.Get()) sound->Play();
    });
    flight->OnComplete([this] { onFlightEnd.Emit(); });
    flight->SetLink(GetGameObject());
}

void MoneyWidget::OnDestroy()
{
    // The callbacks capture this, so no sequence may outlive the widget.
    if (bounceTween && bounceTween->IsActive()) bounceTween->Kill();
    if (flightMoneySequence && flightMoneySequence->IsActive()) flightMoneySequence->Kill();
    bounceTween.reset();
    flightMoneySequence.reset();
}

} // namespace Brimrock::Ui
