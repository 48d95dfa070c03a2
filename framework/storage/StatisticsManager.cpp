/*
 * Reads and writes player settings and progress straight through the preferences, with no copy
 * kept in memory, so each getter shows the latest stored value. The switches and the country code
 * are written on every set, while the counters and the level number are compared first. The level
 * number is the one value whose change is announced through a signal.
 */
#include "framework/storage/StatisticsManager.h"

#include "framework/startup/Initialization.h"
#include "framework/storage/CustomPlayerPrefs.h"

namespace Corvel {

namespace {

// Counters write only when the value changes; no setter flushes.
void SetCounter(const char* key, int defaultValue, int value)
{
    // The default must be the one the matching getter uses, because an absent key reads as that
    // default. With default 0 and no stored value, setting 0 returns here and leaves the key
    // absent, while setting 3 writes it.
    if (CustomPlayerPrefs::GetInt(key, defaultValue) == value) return;
    CustomPlayerPrefs::SetInt(key, value, false);
}

} // namespace

bool StatisticsManager::IsVibrationEnabled() const { return CustomPlayerPrefs::GetBool(SettingsVibrationState, IsVibrationEnabledByDefault); }
void StatisticsManager::SetIsVibrationEnabled(bool value) { CustomPlayerPrefs::SetBool(SettingsVibrationState, value, false); }
bool StatisticsManager::IsMusicEnabled() const { return CustomPlayerPrefs::GetBool(SettingsMusicState, IsMusicEnabledByDefault); }
void StatisticsManager::SetIsMusicEnabled(bool value) { CustomPlayerPrefs::SetBool(SettingsMusicState, value, false); }
bool StatisticsManager::IsSoundEnabled() const { return CustomPlayerPrefs::GetBool(SettingsSoundState, IsSoundEnabledByDefault); }
void StatisticsManager::SetIsSoundEnabled(bool value) { CustomPlayerPrefs::SetBool(SettingsSoundState, value, false); }

int StatisticsManager::CurrentLevelNumber() const { return CustomPlayerPrefs::GetInt(CurrentLevelNumberKey, CurrentLevelNumberByDefault); }

// An unchanged level neither writes nor emits: with nothing stored the level reads 1, so setting 1
// does nothing, while setting 2 stores 2 and emits 2. The write comes first, so a listener that
// asks for the level already gets the new one.
void StatisticsManager::SetCurrentLevelNumber(int value)
{
    if (CurrentLevelNumber() == value) return;
    CustomPlayerPrefs::SetInt(CurrentLevelNumberKey, value, false);
    onCurrentLevelChanged_.Emit(value);
}

int StatisticsManager::CurrentKeysCount() const { return CustomPlayerPrefs::GetInt(CurrentKeysCountKey, CurrentKeysCountByDefault); }
void StatisticsManager::SetCurrentKeysCount(int value) { SetCounter(CurrentKeysCountKey, CurrentKeysCountByDefault, value); }
int StatisticsManager::CurrentStarsCount() const { return CustomPlayerPrefs::GetInt(CurrentStarsCountKey, CurrentStarsCountByDefault); }
void StatisticsManager::SetCurrentStarsCount(int value) { SetCounter(CurrentStarsCountKey, CurrentStarsCountByDefault, value); }
int StatisticsManager::SoftCurrency() const { return CustomPlayerPrefs::GetInt(SoftCurrencyKey, SoftCurrencyDefault); }
void StatisticsManager::SetSoftCurrency(int value) { SetCounter(SoftCurrencyKey, SoftCurrencyDefault, value); }
std::string StatisticsManager::CountryCode() const { return CustomPlayerPrefs::GetString(CountryCodeKey); }
void StatisticsManager::SetCountryCode(const std::string& value) { CustomPlayerPrefs::SetString(CountryCodeKey, value, false); }
// The comparison is exact and case-sensitive: "cn" matches, "CN" does not.
bool StatisticsManager::IsLocatedInChina() const { return CountryCode() == ChinaCountryCode; }

} // namespace Corvel

BRIM_TYPE(Corvel::StatisticsManager, "Modules.Corvel.Statistics",
          .Implements<Modules::General::IStatisticsManager>()
          .Attribute(Modules::General::InitQueueServiceAttribute(-10, Engine::TypeOf<Modules::General::IStatisticsManager>())))
