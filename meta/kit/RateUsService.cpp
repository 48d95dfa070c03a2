/*
 * Opens a store address from the settings asset and sets the rated flag right after the request,
 * without learning whether the player actually left a rating.
 */
#include "meta/kit/RateUsService.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "meta/kit/RateUsSettings.h"

namespace Modules::Quillon::RateUs {

void RateUsService::RateApp()
{
    Engine::Application::OpenURL(RateUsSettings::Instance()->urlAndroid);
    SetRated();
}

void RateUsService::SetRated() { RateUsSettings::Instance()->SetWasGameRated(true); }

bool RateUsService::TryToShowNativeRatePopupIos()
{
    Engine::Application::OpenURL(RateUsSettings::Instance()->urlIos);
    SetRated();
    return false;
}

BRIM_COMPONENT(RateUsService, "Modules.Quillon.RateUs")

} // namespace Modules::Quillon::RateUs
