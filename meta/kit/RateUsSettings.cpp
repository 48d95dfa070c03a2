/*
 * Keeps the two flags in the preferences under their string keys; a flag that was never set reads
 * as false, so a new player counts as neither asked nor rated.
 */
#include "meta/kit/RateUsSettings.h"

#include "engine/content/Serialization.h"
#include "framework/storage/CustomPlayerPrefs.h"

namespace Modules::Quillon::RateUs {

using Corvel::CustomPlayerPrefs;

bool RateUsSettings::WasGameRateShown() const { return CustomPlayerPrefs::GetBool(WasRateUsShownKey, false); }
void RateUsSettings::SetWasGameRateShown(bool value) { CustomPlayerPrefs::SetBool(WasRateUsShownKey, value, false); }
bool RateUsSettings::WasGameRated() const { return CustomPlayerPrefs::GetBool(WasGameRatedKey, false); }
void RateUsSettings::SetWasGameRated(bool value) { CustomPlayerPrefs::SetBool(WasGameRatedKey, value, false); }

BRIM_ASSET(RateUsSettings, "Modules.Quillon.RateUs")

} // namespace Modules::Quillon::RateUs
