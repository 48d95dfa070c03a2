// The tutorial's own screen: the dimming tint, the speech bubble with its typed text, the
// character portraits under it with their pointer arrow, and the hand that bobs towards a
// target. It knows nothing of steps: the steps drive its animations and listen to its four
// streams. Every animation runs in unscaled time, so a dialog plays while the game is
// slowed or stopped. The view takes the presses over its area so that the release comes
// back to it as a tap (OnClick); the steps lift the controls the player is to use above it.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Subject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/data/ShopRecords.h"
#include "ui/core/UiView.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {

class UiViewTutorial : public Pellik::UiView, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    static constexpr const char* NoPortraitError = "[UiViewTutorial] No portrait for character ";
    // Seconds of one bob of the hand towards its target.
    static constexpr float HandBobDuration = 1.0f;

    UiViewTutorial();

    Engine::Handle<Engine::Image> tint;
    Engine::Handle<Engine::RectTransform> hand;
    Engine::Handle<Engine::RectTransform> bubble;
    Engine::Handle<Engine::CanvasGroup> bubbleCanvasGroup;
    Engine::Handle<Engine::RectTransform> arrow;
    // One portrait per character above None: entry 0 for Babulya, entry 1 for Demon.
    std::vector<Engine::Handle<Engine::RectTransform>> characters;
    Engine::Handle<Engine::Text> bubbleText;
    float showDuration = 0.3f;
    float hideDuration = 0.3f;
    float letterShowTime = 0.01f;
    Engine::Vector3 handOffset{100.0f, -100.0f, 0.0f};
    float offsetFromTargetMultiplier = 0.75f;
    Engine::Vector2 hideOffset{-200.0f, 0.0f};

    BRIM_FIELDS(tint, hand, bubble, bubbleCanvasGroup, arrow, characters, bubbleText, showDuration, hideDuration,
                letterShowTime, handOffset, offsetFromTargetMultiplier, hideOffset)

    Engine::ObservablePtr<bool> OnAnimateIn() const { return onAnimateIn_->AsObservable(); }
    Engine::ObservablePtr<bool> OnAnimateOut() const { return onAnimateOut_->AsObservable(); }
    Engine::ObservablePtr<bool> OnAnimateText() const { return onAnimateText_->AsObservable(); }
    Engine::ObservablePtr<bool> OnClick() const { return onClick_->AsObservable(); }

    // Fades the tint (and, with showBubble, the bubble) in over showDuration; OnAnimateIn
    // emits at the end. The bubble's object is active exactly when showBubble.
    void AnimateIn(bool showBubble);
    // Fades the tint and the bubble out over hideDuration, replacing a running fade-in;
    // OnAnimateOut emits at the end. The hand is hidden at once.
    void AnimateOut();
    // Types the text over letterShowTime per visible character (rich-text tags are not
    // counted); OnAnimateText emits at the end.
    void AnimateText(const std::string& targetText);
    // Completes a running typing at once.
    void FastForwardText();
    // Shows the hand near the target and bobs it towards it; invertY mirrors the hand
    // vertically (and turns it a further 90 degrees). Nothing without a target.
    void PointHandTo(Engine::Transform* target, bool invertY);
    void HideHand();
    // Computes the bubble's place (the top of its parent, or its designed place); the
    // bubble stays where it is.
    void TargetBubbleToTop(bool value);
    // Hides the current portrait; shows the character's and moves the arrow under it.
    void SetCharacter(Data::TutorialCharacterType type);
    // Hides the hand and kills the fade, the bob and the typing.
    void Stop();

    const Engine::Vector2& TargetBubblePosition() const { return targetBubblePosition_; }
    Engine::RectTransform* CurrentCharacter() const { return currentCharacter_; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

    std::string MissingParts() const override;

private:
    void KillFade();

    Engine::SubjectPtr<bool> onAnimateIn_;
    Engine::SubjectPtr<bool> onAnimateOut_;
    Engine::SubjectPtr<bool> onAnimateText_;
    Engine::SubjectPtr<bool> onClick_;
    float initialTintAlpha_ = 1.0f;
    Engine::Vector2 initialBubblePosition_{};
    Engine::Vector2 targetBubblePosition_{};
    Engine::RectTransform* currentCharacter_ = nullptr;
    Engine::TweenPtr showSequence_;
    Engine::TweenPtr handTween_;
    Engine::TweenPtr textTween_;
    float initialHandRotation_ = 0.0f;
};

} // namespace Brimrock::Flow
