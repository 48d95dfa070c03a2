// The rate-us popup: a row of star buttons and a rate button. Four or five stars send the
// player to the store page, fewer only record that the player rated; either way the
// popup closes. The application asks Show() first, which answers true once per install.
//
// Every part is optional: an absent animator, button or image is skipped.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <vector>

namespace Modules::Quillon::RateUs {

struct StarButton {
    Engine::Handle<Engine::Button> button;
    // The star's idle bounce, stopped at the first star press.
    Engine::Handle<Engine::Animator> bounceAnimator;
    Engine::Handle<Engine::Image> fillStar;
    BRIM_FIELDS(button, bounceAnimator, fillStar)
};

// The rate button in its usable and unusable looks.
struct StateButton {
    Engine::Handle<Engine::Button> activeButton;
    Engine::Handle<Engine::GameObject> inactiveButtonRoot;
    BRIM_FIELDS(activeButton, inactiveButtonRoot)

    // The active button's object when active, the inactive root when not.
    void SetActive(bool active) const;
    void DisableAll() const;
};

class RateUsPopup : public Engine::MonoBehaviour {
public:
    static constexpr std::int32_t StartCountToSendRating = 4;

    // Raised whenever any rate-us popup closes.
    static Engine::Signal<>& OnExit();

    // "show" and "hide" triggers.
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Button> closePopupButton;
    Engine::Handle<Engine::Button> nextStateButton;
    StateButton rateStateButton;
    std::vector<StarButton> starButtons;
    BRIM_FIELDS(animator, closePopupButton, nextStateButton, rateStateButton, starButtons)

    // False once "was_rate_us_shown" is set; otherwise sets it and answers true.
    static bool Show();

    std::int32_t CurrentRateStars() const { return currentRateStars; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    virtual void OnShow();
    virtual void OnHide();
    virtual void ClosePopup();
    virtual void RateButton_OnClick();

    void StarButton_OnClick(int position);
    void ClosePopupButton_OnClick();

protected:
    // Fills the stars at positions up to `index` (-1: none).
    void SetCountStars(int index);
    // The star buttons, the close button and the rate button.
    void AddCommonListeners();
    // The star buttons lose every listener; the close, next and rate listeners go.
    void RemoveListeners();
    // The rating itself: the store page from StartCountToSendRating stars on.
    void RecordRating();

    std::int32_t currentRateStars = 0;

private:
    Engine::UiListenerId closeListener_ = 0;
    Engine::UiListenerId nextListener_ = 0;
    Engine::UiListenerId rateListener_ = 0;
};

} // namespace Modules::Quillon::RateUs
