// The common currency counter: the amount in its label (the label is its only store of
// the amount), a bounce when the amount changes, and a flight of coin icons from a point
// of the screen to the currency icon.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "meta/kit/UiSoundPlayer.h"

namespace Brimrock::Ui {

class MoneyWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> moneyText;
    Engine::Handle<Engine::Transform> bounceRoot;
    Engine::Handle<Engine::Image> currencyIcon;          // coins fly to it and copy its picture and size
    Engine::Handle<Modules::Quillon::UiSoundPlayer> flightSoundPlayer;
    Engine::Handle<Engine::GameObject> visualMoneyTemplate; // one flying coin
    int visualMoneyCount = 0;                            // coins per flight when the caller gives none
    float appearDuration = 0.5f;                         // seconds
    float flightDuration = 0.5f;                         // seconds
    float radiusAppearMoney = 0.65f;                     // world units

    BRIM_FIELDS(moneyText, bounceRoot, currencyIcon, flightSoundPlayer, visualMoneyTemplate, visualMoneyCount,
                appearDuration, flightDuration, radiusAppearMoney)

    Engine::Signal<>& OnFlightStart() { return onFlightStart; }
    Engine::Signal<>& OnFlightEnd() { return onFlightEnd; }

    // The label read as a decimal integer; 0 when it is not one.
    virtual int MoneyCount() const;
    virtual void SetMoneyCount(int value);
    // The label shows `value`; a bounce starts unless one is running.
    virtual void SetValueWithBounce(int value);
    // Coins fly from appearRoot to the currency icon; count 0 or less takes
    // visualMoneyCount. A running flight is killed first.
    virtual void CreateVisualMoney(Engine::Transform* appearRoot, int count);
    virtual void Initialize(int count) { SetMoneyCount(count); }

    void OnDestroy() override;

    bool IsBouncing() const { return bounceTween && bounceTween->IsActive(); }
    bool IsFlying() const { return flightMoneySequence && flightMoneySequence->IsActive(); }

private:
    Engine::Signal<> onFlightStart;
    Engine::Signal<> onFlightEnd;
    Engine::TweenPtr bounceTween;
    Engine::SequencePtr flightMoneySequence;
};

} // namespace Brimrock::Ui
