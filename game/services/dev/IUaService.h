// The developer service of the services hub and its five tab contracts (cheats, gameplay,
// debug, player data, camera). Readers ask the hub for IUaService and take the tab they
// need. Commands are push streams that keep nothing; camera values are reactive values
// that hand their current value to each new subscriber. The developer menus implement
// them (devtools/game/UaService); the hub makes that service by its registered name.
#pragma once

#include "engine/math/Color.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Unit.h"
#include "game/combat/records/Bullets.h"
#include "game/services/events/EventKinds.h"
#include "game/services/events/ProgressEvents.h"

#include <memory>
#include <string>

namespace Brimrock::Ua {

// A tab that tells its readers to re-apply its values, with itself as the argument.
template <class T>
class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    virtual Services::Events::Listeners<T*>& OnUpdated() = 0;
};

class IUaCheats : public IUpdatable<IUaCheats> {
public:
    virtual const Engine::ObservablePtr<Engine::Unit>& SetFullUltimate() const = 0;
    // Kept in the preferences ("is_god_health" ...), default false.
    virtual bool IsGodHealth() const = 0;
    virtual bool IsGodDamage() const = 0;
    virtual bool IsGodShooting() const = 0;
    virtual bool IsZeroDamage() const = 0;
    virtual bool IsNullTarget() const = 0;
    virtual bool IsMovementShooting() const = 0;
    // Fresh in every run.
    virtual bool IsChangeMovementSpeed() const = 0;
    virtual bool IsChangeRotationSpeed() const = 0;
    virtual float SpecialMovementSpeed() const = 0;
    virtual float SpecialRotationSpeed() const = 0;
    virtual Services::Events::UltimateActivationType UltimateActivationType() const = 0;
};

class IUaDebug : public IUpdatable<IUaDebug> {
public:
    virtual const Engine::ObservablePtr<bool>& OnGroupTargetUpdated() const = 0;
    // Preference "are_effects_enabled", default true.
    virtual bool AreEffectsEnabled() const = 0;
    virtual bool AreStatsInfoEnabled() const = 0;
    // Preference "are_healthbars_enabled"; false right after the service is built.
    virtual bool AreHealthBarsEnabled() const = 0;
    // The game's normal time scale, 1 unless changed.
    virtual float TimeScale() const = 0;
    virtual Data::BulletPierceRotationType PierceRotationType() const = 0;
};

class IUaGameplay {
public:
    virtual ~IUaGameplay() = default;
    // Full resource paths of room maps chosen by hand.
    virtual const Engine::ObservablePtr<std::string>& OnMapChanged() const = 0;
    virtual const Engine::ObservablePtr<Engine::Unit>& OnTutorialSkipped() const = 0;
    virtual const Engine::ObservablePtr<Engine::Unit>& OnGameplayTutorialSkipped() const = 0;
    // Squad card ids.
    virtual const Engine::ObservablePtr<std::string>& OnAddSquad() const = 0;
    virtual const Engine::ObservablePtr<Engine::Unit>& OnSpawnWave() const = 0;
    // Every live enemy dies as from a lethal hit: its loot drops and its overkill phase
    // runs as in play.
    virtual const Engine::ObservablePtr<Engine::Unit>& OnKillEnemies() const = 0;
    virtual const Engine::ObservablePtr<bool>& OnToggleJoystick() const = 0;
    virtual bool IsManaDisabled() const = 0;
};

class IUaData {
public:
    virtual ~IUaData() = default;
    virtual const Engine::ObservablePtr<Engine::Unit>& OnReset() const = 0;
    virtual const Engine::ObservablePtr<Engine::Unit>& OnSkipChestTimer() const = 0;
    virtual const Engine::ObservablePtr<std::string>& OnAddShards() const = 0;
    virtual const Engine::ObservablePtr<std::string>& OnAddCard() const = 0;
    virtual const Engine::ObservablePtr<int>& OnAddCoins() const = 0;
    virtual const Engine::ObservablePtr<std::string>& OnAddChest() const = 0;
};

class IUaCamera {
public:
    using FloatValue = std::shared_ptr<Engine::ReactiveProperty<float>>;

    virtual ~IUaCamera() = default;
    virtual const FloatValue& Distance() const = 0;
    virtual const FloatValue& Angle() const = 0;
    virtual const FloatValue& Fov() const = 0;
    virtual const FloatValue& Rotation() const = 0;
    virtual const FloatValue& OffsetX() const = 0;
    virtual const FloatValue& OffsetY() const = 0;
    virtual const FloatValue& OffsetZ() const = 0;
    // Starts false; while true the room builder hides the room's ocean.
    virtual const std::shared_ptr<Engine::ReactiveProperty<bool>>& BackColorEnabled() const = 0;
    virtual const std::shared_ptr<Engine::ReactiveProperty<Engine::Color>>& BackColor() const = 0;
};

class IUaService {
public:
    virtual ~IUaService() = default;
    virtual IUaCheats& Cheats() = 0;
    virtual IUaDebug& UaDebug() = 0;
    virtual IUaGameplay& Gameplay() = 0;
    virtual IUaData& Data() = 0;
    virtual IUaCamera& Camera() = 0;
};

} // namespace Brimrock::Ua
