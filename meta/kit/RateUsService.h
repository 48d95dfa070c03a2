// Opens the application's store page and records that the player rated it.
#pragma once

#include "framework/common/SingletonComponent.h"

namespace Modules::Quillon::RateUs {

class RateUsService : public Corvel::SingletonComponent<RateUsService> {
public:
    // Opens the Android store page (urlAndroid), then SetRated().
    void RateApp();
    // Records "was_game_rated".
    void SetRated();
    // Opens the Apple store page (urlIos), then SetRated(); answers false (no native
    // popup here).
    bool TryToShowNativeRatePopupIos();
};

} // namespace Modules::Quillon::RateUs
