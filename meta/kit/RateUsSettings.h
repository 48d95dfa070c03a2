// The rate-us popups' settings asset: the store-page addresses, and the two flags the
// popups remember in the preferences (neither is written to storage at once).
#pragma once

#include "engine/core/Reflect.h"
#include "framework/common/ScriptableSingleton.h"

#include <string>

namespace Modules::Quillon::RateUs {

class RateUsSettings : public Corvel::ScriptableSingleton<RateUsSettings> {
public:
    static constexpr const char* WasRateUsShownKey = "was_rate_us_shown";
    static constexpr const char* WasGameRatedKey = "was_game_rated";

    std::string urlIos;
    std::string urlAndroid;
    BRIM_FIELDS(urlIos, urlAndroid)

    bool WasGameRateShown() const;
    void SetWasGameRateShown(bool value);
    bool WasGameRated() const;
    void SetWasGameRated(bool value);
};

} // namespace Modules::Quillon::RateUs
