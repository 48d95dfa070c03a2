/*
 * Runs the tutorial screen through three tween slots: the tint and bubble fade, the bobbing hand
 * and the typed text. Starting an animation kills the one held in its slot, so a fade-out replaces
 * a fade-in and new text replaces old. The fades and the typing report their end on a stream of
 * their own, and a released press goes out on the click stream; the listener decides what follows.
 * Awake has to run before the animations, because it records the designed tint alpha, bubble place
 * and hand rotation that they work from.
 */
#include "composition/tutorial/UiViewTutorial.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/UiTweens.h"
#include "framework/common/CustomDebug.h"
#include "ui/core/MissingFields.h"

#include <regex>

namespace Brimrock::Flow {

namespace {

// The length the reader sees: rich-text tags take no typing time.
std::size_t VisibleLength(const std::string& text)
{
    // The lazy match stops at the first closing bracket: "<b>Hi</b>!" leaves "Hi!", 3 characters.
    // A greedy one would swallow "<b>Hi</b>" and leave 1. Static, so the pattern is compiled once.
    static const std::regex tags("<.*?>");
    return std::regex_replace(text, tags, "").size();
}

// Takes the slot by reference and empties it, so a killed tween is not held on to; an empty slot
// is fine.
void KillTween(Engine::TweenPtr& tween)
{
    if (tween) tween->Kill();
    tween.reset();
}

void SetActive(Engine::Component* component, bool value)
{
    if (component) component->GetGameObject()->SetActive(value);
}

} // namespace

// The streams exist from construction, so a listener can subscribe before Awake has run.
UiViewTutorial::UiViewTutorial()
    : onAnimateIn_(std::make_shared<Engine::Subject<bool>>()),
      onAnimateOut_(std::make_shared<Engine::Subject<bool>>()),
      onAnimateText_(std::make_shared<Engine::Subject<bool>>()),
      onClick_(std::make_shared<Engine::Subject<bool>>())
{
}

std::string UiViewTutorial::MissingParts() const
{
    // The portraits are not listed as required: SetCharacter logs an absent one and goes on.
    return Pellik::MissingFields({}, {{static_cast<bool>(tint), "tint"},
                                      {static_cast<bool>(hand), "hand"},
                                      {static_cast<bool>(bubble), "bubble"},
                                      {static_cast<bool>(bubbleCanvasGroup), "bubbleCanvasGroup"},
                                      {static_cast<bool>(arrow), "arrow"},
                                      {static_cast<bool>(bubbleText), "bubbleText"}});
}

void UiViewTutorial::Awake()
{
    // Must be read before the first AnimateIn, which sets the tint's alpha to 0; read later, 0
    // would become the fade's goal.
    if (tint) initialTintAlpha_ = tint->color.a;
    if (bubble) initialBubblePosition_ = targetBubblePosition_ = bubble->AnchoredPosition();
    if (hand) initialHandRotation_ = hand->LocalEulerAngles().z;
}

void UiViewTutorial::OnEnable() { HideHand(); }

void UiViewTutorial::OnDestroy()
{
    // The tweens hold this view in their callbacks.
    KillFade();
    KillTween(handTween_);
    KillTween(textTween_);
}

void UiViewTutorial::KillFade() { KillTween(showSequence_); }

void UiViewTutorial::AnimateIn(bool showBubble)
{
    // Cleared here so that the previous page does not show while the bubble fades in.
    if (bubbleText) bubbleText->text.clear();
    if (tint) {
        Engine::Color color = tint->color;
        color.a = 0.0f;
        tint->color = color;
    }
    SetActive(bubble.Get(), showBubble);
    KillFade();
    auto sequence = Engine::Tweens::Sequence();
    // Joined tweens run side by side, so the whole sequence lasts showDuration, not twice that.
    if (tint) sequence->Join(Engine::UiTweens::Fade(tint.Get(), initialTintAlpha_, showDuration));
    if (showBubble && bubbleCanvasGroup) sequence->Join(Engine::UiTweens::Fade(bubbleCanvasGroup.Get(), 1.0f, showDuration));
    // A sequence with nothing in it still takes the fade's time.
    if (!tint && !(showBubble && bubbleCanvasGroup)) sequence->AppendInterval(showDuration);
    sequence->SetUpdate(true);
    sequence->OnComplete([this] { onAnimateIn_->OnNext(true); });
    showSequence_ = sequence;
}

void UiViewTutorial::AnimateOut()
{
    // Shares showSequence_ with AnimateIn, so the two fades cannot pull the same alpha in opposite
    // directions. The bubble's object stays active afterwards, at alpha 0.
    KillFade();
    auto sequence = Engine::Tweens::Sequence();
    if (tint) sequence->Join(Engine::UiTweens::Fade(tint.Get(), 0.0f, hideDuration));
    if (bubbleCanvasGroup) sequence->Join(Engine::UiTweens::Fade(bubbleCanvasGroup.Get(), 0.0f, hideDuration));
    if (!tint && !bubbleCanvasGroup) sequence->AppendInterval(hideDuration);
    sequence->SetUpdate(true);
    sequence->OnComplete([this] { onAnimateOut_->OnNext(true); });
    showSequence_ = sequence;
    HideHand();
}

void UiViewTutorial::AnimateText(const std::string& targetText)
{
    // With the default 0.01 seconds per letter, 25 visible characters take 0.25 seconds.
    const float duration = letterShowTime * static_cast<float>(VisibleLength(targetText));
    if (bubbleText) bubbleText->text.clear();
    KillTween(textTween_);
    Engine::TweenPtr tween;
    if (bubbleText) {
        bubbleText->supportRichText = true;
        tween = Engine::UiTweens::Typewriter(bubbleText.Get(), targetText, duration, true);
    } else {
        // Without a text object an empty call of the same length stands in, so listeners waiting
        // for OnAnimateText still go on.
        tween = Engine::Tweens::DelayedCall(duration, [] {});
    }
    tween->SetUpdate(true);
    tween->OnComplete([this] { onAnimateText_->OnNext(true); });
    textTween_ = tween;
}

void UiViewTutorial::FastForwardText()
{
    // The slot keeps a typing that has ended, so its state is checked before completing it.
    if (textTween_ && textTween_->IsActive() && !textTween_->IsComplete()) textTween_->Complete();
}

void UiViewTutorial::PointHandTo(Engine::Transform* target, bool invertY)
{
    if (!target || !hand) return;
    hand->GetGameObject()->SetActive(true);
    // The old bob has to go before the hand is placed, or it would keep moving the hand along its
    // former path.
    KillTween(handTween_);
    Engine::Vector3 offset = handOffset;
    // Starts from the designed angle, not the present one, so repeated inverted calls do not add
    // up to 180 degrees and more.
    float rotation = initialHandRotation_;
    if (invertY) {
        offset.y = -offset.y;
        rotation += 90.0f;
    }
    Engine::Vector3 euler = hand->LocalEulerAngles();
    euler.z = rotation;
    hand->SetLocalEulerAngles(euler);
    // With the default offset (100, -100) and multiplier 0.75 the hand swings between (75, -75)
    // and (175, -175) from the target. The target's position is read once; a target that moves
    // later is not followed.
    const Engine::Vector3 start = target->Position() + offset * offsetFromTargetMultiplier;
    hand->SetPosition(start);
    handTween_ = Engine::TransformTweens::Move(hand.Get(), start + offset, HandBobDuration);
    handTween_->SetLoops(-1, Engine::LoopType::Yoyo)->SetEase(Engine::Ease::InOutQuad)->SetUpdate(true);
}

void UiViewTutorial::HideHand() { SetActive(hand.Get(), false); }

void UiViewTutorial::TargetBubbleToTop(bool value)
{
    targetBubblePosition_ = initialBubblePosition_;
    if (!value || !bubble) return;
    Engine::RectTransform* parent = bubble->ParentRect();
    const float parentHeight = parent ? parent->GetRect().height : 0.0f;
    // Keeps the designed x. A parent 1920 high and a bubble 300 high give y = 1620.
    targetBubblePosition_.y = parentHeight - bubble->GetRect().height;
}

void UiViewTutorial::SetCharacter(Data::TutorialCharacterType type)
{
    SetActive(currentCharacter_, false);
    if (type == Data::TutorialCharacterType::None) return;
    // None is 0 and has no portrait, so character 1 uses entry 0.
    const int index = static_cast<int>(type) - 1;
    Engine::RectTransform* portrait =
        index >= 0 && index < static_cast<int>(characters.size()) ? characters[static_cast<std::size_t>(index)].Get() : nullptr;
    if (!portrait) {
        // Content without the portrait: the dialog goes on without one.
        currentCharacter_ = nullptr;
        Corvel::CustomDebug::LogError(std::string(NoPortraitError) + std::to_string(static_cast<int>(type)));
        return;
    }
    currentCharacter_ = portrait;
    SetActive(portrait, true);
    if (arrow) {
        Engine::Vector2 place = arrow->AnchoredPosition();
        // Moves the arrow sideways and keeps its designed height.
        place.x = portrait->AnchoredPosition().x;
        arrow->SetAnchoredPosition(place);
    }
}

void UiViewTutorial::Stop()
{
    // Leaves the tint and bubble at the alpha they have reached; hiding the view is up to the
    // caller.
    HideHand();
    KillFade();
    KillTween(handTween_);
    KillTween(textTween_);
}

void UiViewTutorial::OnPointerDown(Engine::PointerEventData&) {}

void UiViewTutorial::OnPointerUp(Engine::PointerEventData&) { onClick_->OnNext(true); }

} // namespace Brimrock::Flow

BRIM_COMPONENT(Brimrock::Flow::UiViewTutorial, "Brimrock.Flow", .Base<Pellik::UiView>())
