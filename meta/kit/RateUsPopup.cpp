/*
 * Turns button presses into a star count, a recorded rating and a closing popup. Listeners live
 * from OnEnable to OnDisable. A star press stores the count and brings out the rate button, whose
 * press records the rating and then closes. The buttons here close through the virtual ClosePopup,
 * so a derived popup can add its own clean-up. Show only checks and sets the stored flag; OnShow
 * and OnHide drive the animation.
 */
#include "meta/kit/RateUsPopup.h"

#include "engine/content/Serialization.h"
#include "meta/kit/RateUsService.h"
#include "meta/kit/RateUsSettings.h"

namespace Modules::Quillon::RateUs {

using namespace Engine;

void StateButton::SetActive(bool active) const
{
    if (Button* button = activeButton.Get()) button->GetGameObject()->SetActive(active);
    if (GameObject* root = inactiveButtonRoot.Get()) root->SetActive(!active);
}

void StateButton::DisableAll() const
{
    if (Button* button = activeButton.Get()) button->GetGameObject()->SetActive(false);
    if (GameObject* root = inactiveButtonRoot.Get()) root->SetActive(false);
}

Signal<>& RateUsPopup::OnExit()
{
    // Shared by all instances and alive until the program ends, so a handler stays connected after
    // a popup is destroyed.
    static Signal<> onExit;
    return onExit;
}

bool RateUsPopup::Show()
{
    auto settings = RateUsSettings::Instance();
    if (settings->WasGameRateShown()) return false;
    // Set when asked, before anything is displayed: a caller that gets true and shows nothing has
    // used up the one showing.
    settings->SetWasGameRateShown(true);
    return true;
}

void RateUsPopup::AddCommonListeners()
{
    for (std::size_t i = 0; i < starButtons.size(); ++i)
        if (Button* star = starButtons[i].button.Get())
            star->onClick.AddListener([this, i] { StarButton_OnClick(static_cast<int>(i)); });
    if (Button* close = closePopupButton.Get()) closeListener_ = close->onClick.AddListener([this] { ClosePopupButton_OnClick(); });
    if (Button* rate = rateStateButton.activeButton.Get())
        rateListener_ = rate->onClick.AddListener([this] { RateButton_OnClick(); });
}

void RateUsPopup::RemoveListeners()
{
    // No ids are kept for the star listeners, so their lists are cleared whole; a listener added
    // by other code goes too, and OnEnable does not restore it.
    for (const StarButton& star : starButtons)
        if (Button* button = star.button.Get()) button->onClick.RemoveAllListeners();
    if (Button* close = closePopupButton.Get()) close->onClick.RemoveListener(closeListener_);
    if (Button* next = nextStateButton.Get()) next->onClick.RemoveListener(nextListener_);
    if (Button* rate = rateStateButton.activeButton.Get()) rate->onClick.RemoveListener(rateListener_);
    closeListener_ = nextListener_ = rateListener_ = 0;
}

void RateUsPopup::OnEnable()
{
    AddCommonListeners();
    if (Button* next = nextStateButton.Get()) nextListener_ = next->onClick.AddListener([this] { ClosePopupButton_OnClick(); });
}

void RateUsPopup::OnDisable() { RemoveListeners(); }

void RateUsPopup::Start()
{
    currentRateStars = 0;
    SetCountStars(-1);
    rateStateButton.SetActive(false);
}

// With five stars and index 2, positions 4 and 3 are switched off and 2, 1 and 0 on; index -1
// matches no position.
void RateUsPopup::SetCountStars(int index)
{
    for (int i = static_cast<int>(starButtons.size()) - 1; i >= 0; --i)
        if (Image* fill = starButtons[static_cast<std::size_t>(i)].fillStar.Get()) fill->GetGameObject()->SetActive(i <= index);
}

void RateUsPopup::StarButton_OnClick(int position)
{
    // A count of 0 means no star was pressed yet; after the first press it is at least 1, so this
    // runs once per reset.
    if (currentRateStars == 0)
        for (const StarButton& star : starButtons)
            if (Animator* bounce = star.bounceAnimator.Get()) bounce->SetEnabled(false);
    SetCountStars(position);
    // Positions start at 0 and counts at 1: the third star has position 2 and gives 3 stars.
    currentRateStars = position + 1;
    rateStateButton.SetActive(true);
}

void RateUsPopup::RecordRating()
{
    // Three stars take the first branch and four the second; RateApp calls SetRated itself, so
    // both record the rating.
    if (currentRateStars < StartCountToSendRating) RateUsService::Instance()->SetRated();
    else RateUsService::Instance()->RateApp();
}

void RateUsPopup::RateButton_OnClick()
{
    RecordRating();
    ClosePopup();
}

void RateUsPopup::ClosePopupButton_OnClick() { ClosePopup(); }

void RateUsPopup::ClosePopup()
{
    // Exit handlers run before the hide trigger is set.
    OnExit().Emit();
    OnHide();
}

void RateUsPopup::OnShow()
{
    if (Animator* a = animator.Get()) {
        // A trigger stays set until a transition consumes it, so a leftover "hide" could close the
        // popup right after it appears.
        a->ResetTrigger("hide");
        a->SetTrigger("show");
    }
}

void RateUsPopup::OnHide()
{
    if (Animator* a = animator.Get()) {
        a->ResetTrigger("show");
        a->SetTrigger("hide");
    }
}

BRIM_COMPONENT(RateUsPopup, "Modules.Quillon.RateUs")

} // namespace Modules::Quillon::RateUs
