#include "devtools/game/UaService.h"

#include "engine/types/TypeRegistry.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/data/DataHub.h"

namespace Brimrock::Ua {

using Services::PrefsKeys;

// ---------------------------------------------------------------- cheats

// The switches are read from and written to the preferences on every access, so they
// survive restarts.
bool UaCheats::Flag(const char* key) const { return prefs_->GetBool(key, false); }
void UaCheats::SetFlag(const char* key, bool value) { prefs_->SetBool(key, value); }

bool UaCheats::IsGodHealth() const { return Flag(PrefsKeys::Ua::IsGodHealth); }
bool UaCheats::IsGodDamage() const { return Flag(PrefsKeys::Ua::IsGodDamage); }
bool UaCheats::IsGodShooting() const { return Flag(PrefsKeys::Ua::IsGodShooting); }
bool UaCheats::IsZeroDamage() const { return Flag(PrefsKeys::Ua::IsZeroDamage); }
bool UaCheats::IsNullTarget() const { return Flag(PrefsKeys::Ua::IsNullTarget); }
bool UaCheats::IsMovementShooting() const { return Flag(PrefsKeys::Ua::IsMovementShooting); }
bool UaCheats::IsDashEnabled() const { return Flag(PrefsKeys::Ua::IsDashEnabled); }

void UaCheats::SetIsGodHealth(bool value)
{
    SetFlag(PrefsKeys::Ua::IsGodHealth, value);
    RaiseUpdated();
}
void UaCheats::SetIsGodDamage(bool value)
{
    SetFlag(PrefsKeys::Ua::IsGodDamage, value);
    RaiseUpdated();
}
void UaCheats::SetIsZeroDamage(bool value)
{
    SetFlag(PrefsKeys::Ua::IsZeroDamage, value);
    RaiseUpdated();
}
void UaCheats::SetIsNullTarget(bool value)
{
    SetFlag(PrefsKeys::Ua::IsNullTarget, value);
    RaiseUpdated();
}
void UaCheats::SetIsChangeMovementSpeed(bool value)
{
    isChangeMovementSpeed_ = value;
    RaiseUpdated();
}
void UaCheats::SetIsChangeRotationSpeed(bool value)
{
    isChangeRotationSpeed_ = value;
    RaiseUpdated();
}
void UaCheats::SetSpecialMovementSpeed(float value)
{
    specialMovementSpeed_ = value;
    RaiseUpdated();
}
void UaCheats::SetSpecialRotationSpeed(float value)
{
    specialRotationSpeed_ = value;
    RaiseUpdated();
}

// ---------------------------------------------------------------- debug

UaDebug::UaDebug(std::shared_ptr<Services::IPrefsService> prefsService) : prefs_(std::move(prefsService))
{
    // Building the debug tab switches the health bars off, whatever was stored.
    prefs_->SetBool(PrefsKeys::Ua::AreHealthBarsEnabled, false);
}

bool UaDebug::AreEffectsEnabled() const { return prefs_->GetBool(PrefsKeys::Ua::AreEffectsEnabled, true); }
void UaDebug::SetAreEffectsEnabled(bool value) { prefs_->SetBool(PrefsKeys::Ua::AreEffectsEnabled, value); }

bool UaDebug::AreHealthBarsEnabled() const { return prefs_->GetBool(PrefsKeys::Ua::AreHealthBarsEnabled, false); }
void UaDebug::SetAreHealthBarsEnabled(bool value)
{
    prefs_->SetBool(PrefsKeys::Ua::AreHealthBarsEnabled, value);
    updated_.Invoke(this);
}

// ---------------------------------------------------------------- camera

namespace {
Data::Game::CameraData::CameraPreset DefaultPreset()
{
    Data::Game::CameraData::CameraPreset preset;
    if (auto camera = Data::DataHub::Instance().CameraData()) camera->presets.TryGetValue(camera->defaultPreset, preset);
    return preset;
}
} // namespace

UaCamera::UaCamera()
{
    const auto preset = DefaultPreset();
    distance_ = MakeFloat(preset.distance);
    angle_ = MakeFloat(preset.angle);
    fov_ = MakeFloat(preset.fov);
}

// ---------------------------------------------------------------- service

UaService::UaService(std::shared_ptr<Services::IPrefsService> prefsService)
    : cheats_(prefsService), gameplay_(), debug_(prefsService), data_(), camera_()
{
}

} // namespace Brimrock::Ua

BRIM_INTERFACE(Brimrock::Ua::IUaService, "Brimrock.Ua")
BRIM_TYPE(Brimrock::Ua::UaService, "Brimrock.Ua",
          .Implements<Brimrock::Ua::IUaService>().Ctor<std::shared_ptr<Brimrock::Services::IPrefsService>>())
