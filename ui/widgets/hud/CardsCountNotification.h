// The notice of the location map that the deck is too small: it shows the minimum deck
// size, slides to targetY and fades in, stays, then slides back and fades out. A second
// Show while one runs starts it again from where the notice stands.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Brimrock::Ui {

class CardsCountNotification : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> minCardCount;
    int targetY = 0;            // anchored Y while shown
    float tweenDuration = 0.3f; // seconds of each slide and fade
    float showDuration = 1.9f;  // seconds the notice stays

    BRIM_FIELDS(minCardCount, targetY, tweenDuration, showDuration)

    void Show();

    float InitialY() const { return initialY; }
    bool IsShowing() const { return cardsCountTween && cardsCountTween->IsActive(); }

    void Awake() override;

private:
    float initialY = 0.0f;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::SequencePtr cardsCountTween;
};

} // namespace Brimrock::Ui
