// Sound, music and vibration switches, the level number with its change event, keys,
// stars, soft currency and the country code, all kept in the preferences.
#pragma once

#include "engine/types/Object.h"
#include "framework/startup/ModuleContracts.h"

#include <string>

namespace Corvel {

// The signal is the only state an instance holds; everything else lives in the preferences under
// the keys below, so two instances would share the values but not the listeners of the level
// change.
class StatisticsManager final : public Engine::Object, public Modules::General::IStatisticsManager {
public:
    // These strings are the names under which values are saved. Changing one makes values already
    // stored under the old name unreachable, and the getter then answers its default.
    static constexpr const char* SettingsVibrationState = "settings_vibration_state";
    static constexpr const char* SettingsMusicState = "settings_music_state";
    static constexpr const char* SettingsSoundState = "settings_sound_state";
    static constexpr const char* CurrentLevelNumberKey = "current_level_number";
    static constexpr const char* CurrentKeysCountKey = "current_keys_count";
    static constexpr const char* CurrentStarsCountKey = "current_stars_count";
    static constexpr const char* SoftCurrencyKey = "soft_currency";
    static constexpr const char* CountryCodeKey = "country_code";
    // Defaults are what the getters answer while a key is absent; they are not written out, so
    // changing one also changes what existing players without a stored value get.
    static constexpr bool IsVibrationEnabledByDefault = true;
    static constexpr bool IsMusicEnabledByDefault = true;
    static constexpr bool IsSoundEnabledByDefault = true;
    static constexpr int CurrentLevelNumberByDefault = 1;
    static constexpr int CurrentKeysCountByDefault = 0;
    static constexpr int CurrentStarsCountByDefault = 0;
    static constexpr int SoftCurrencyDefault = 0;
    // The ISO 3166 code of China ("ch" would be Switzerland).
    static constexpr const char* ChinaCountryCode = "cn";

    // Returned by reference so that subscribers attach to the member itself.
    Engine::Signal<int>& OnCurrentLevelChanged() override { return onCurrentLevelChanged_; }
    bool IsVibrationEnabled() const override;
    void SetIsVibrationEnabled(bool value) override;
    bool IsMusicEnabled() const override;
    void SetIsMusicEnabled(bool value) override;
    bool IsSoundEnabled() const override;
    void SetIsSoundEnabled(bool value) override;
    int CurrentLevelNumber() const override;
    void SetCurrentLevelNumber(int value) override;
    int CurrentKeysCount() const override;
    void SetCurrentKeysCount(int value) override;
    int CurrentStarsCount() const override;
    void SetCurrentStarsCount(int value) override;
    int SoftCurrency() const override;
    void SetSoftCurrency(int value) override;
    std::string CountryCode() const override;
    void SetCountryCode(const std::string& value) override;
    bool IsLocatedInChina() const override;

private:
    // Emitted only by SetCurrentLevelNumber; writing the level key directly in the preferences
    // tells no listener.
    Engine::Signal<int> onCurrentLevelChanged_;
};

} // namespace Corvel
