// The developer service the services hub builds with the preferences service, and its
// five tabs. Least version: the values, switches and command streams of the contracts;
// the menu host and its widgets (which change them) arrive with the developer menus.
#pragma once

#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/dev/IUaService.h"

#include <memory>

namespace Brimrock::Ua {

// A command stream: Execute publishes one value to the current subscribers.
template <class T>
class Command {
public:
    Command() : subject_(std::make_shared<Engine::Subject<T>>()), view_(subject_->AsObservable()) {}
    const Engine::ObservablePtr<T>& View() const { return view_; }
    void Execute(const T& value) { subject_->OnNext(value); }

private:
    std::shared_ptr<Engine::Subject<T>> subject_;
    Engine::ObservablePtr<T> view_;
};

class UaCheats final : public IUaCheats {
public:
    explicit UaCheats(std::shared_ptr<Services::IPrefsService> prefsService) : prefs_(std::move(prefsService)) {}

    Services::Events::Listeners<IUaCheats*>& OnUpdated() override { return updated_; }
    const Engine::ObservablePtr<Engine::Unit>& SetFullUltimate() const override { return setFullUltimate_.View(); }
    bool IsGodHealth() const override;
    bool IsGodDamage() const override;
    bool IsGodShooting() const override;
    bool IsZeroDamage() const override;
    bool IsNullTarget() const override;
    bool IsMovementShooting() const override;
    bool IsDashEnabled() const;
    bool IsChangeMovementSpeed() const override { return isChangeMovementSpeed_; }
    bool IsChangeRotationSpeed() const override { return isChangeRotationSpeed_; }
    float SpecialMovementSpeed() const override { return specialMovementSpeed_; }
    float SpecialRotationSpeed() const override { return specialRotationSpeed_; }
    Services::Events::UltimateActivationType UltimateActivationType() const override { return ultimateActivationType_; }

    // What the menu changes; each change that readers re-apply raises OnUpdated.
    void FillUltimate() { setFullUltimate_.Execute(Engine::Unit::Default); }
    void SetIsGodHealth(bool value);
    void SetIsGodDamage(bool value);
    void SetIsZeroDamage(bool value);
    void SetIsNullTarget(bool value);
    void SetIsChangeMovementSpeed(bool value);
    void SetIsChangeRotationSpeed(bool value);
    void SetSpecialMovementSpeed(float value);
    void SetSpecialRotationSpeed(float value);

private:
    bool Flag(const char* key) const;
    void SetFlag(const char* key, bool value);
    void RaiseUpdated() { updated_.Invoke(this); }

    std::shared_ptr<Services::IPrefsService> prefs_;
    Services::Events::ListenerList<IUaCheats*> updated_;
    Command<Engine::Unit> setFullUltimate_;
    bool isChangeMovementSpeed_ = false;
    bool isChangeRotationSpeed_ = false;
    float specialMovementSpeed_ = 0.0f;
    float specialRotationSpeed_ = 0.0f;
    Services::Events::UltimateActivationType ultimateActivationType_ = Services::Events::UltimateActivationType::None;
};

class UaGameplay final : public IUaGameplay {
public:
    const Engine::ObservablePtr<std::string>& OnMapChanged() const override { return mapChanged_.View(); }
    const Engine::ObservablePtr<Engine::Unit>& OnTutorialSkipped() const override { return tutorialSkipped_.View(); }
    const Engine::ObservablePtr<Engine::Unit>& OnGameplayTutorialSkipped() const override
    {
        return gameplayTutorialSkipped_.View();
    }
    const Engine::ObservablePtr<std::string>& OnAddSquad() const override { return addSquad_.View(); }
    const Engine::ObservablePtr<Engine::Unit>& OnSpawnWave() const override { return spawnWave_.View(); }
    const Engine::ObservablePtr<Engine::Unit>& OnKillEnemies() const override { return killEnemies_.View(); }
    const Engine::ObservablePtr<bool>& OnToggleJoystick() const override { return toggleJoystick_.View(); }
    bool IsManaDisabled() const override { return isManaDisabled_; }

    void ChangeMap(const std::string& mapPath) { mapChanged_.Execute(mapPath); }
    void SkipTutorial() { tutorialSkipped_.Execute(Engine::Unit::Default); }
    void SkipGameplayTutorial() { gameplayTutorialSkipped_.Execute(Engine::Unit::Default); }
    void AddSquad(const std::string& squadId) { addSquad_.Execute(squadId); }
    void SpawnWave() { spawnWave_.Execute(Engine::Unit::Default); }
    void KillEnemies() { killEnemies_.Execute(Engine::Unit::Default); }
    void ToggleJoystick(bool visible) { toggleJoystick_.Execute(visible); }
    void SetIsManaDisabled(bool value) { isManaDisabled_ = value; }

private:
    Command<std::string> mapChanged_;
    Command<Engine::Unit> tutorialSkipped_;
    Command<Engine::Unit> gameplayTutorialSkipped_;
    Command<std::string> addSquad_;
    Command<Engine::Unit> spawnWave_;
    Command<Engine::Unit> killEnemies_;
    Command<bool> toggleJoystick_;
    bool isManaDisabled_ = false;
};

class UaDebug final : public IUaDebug {
public:
    explicit UaDebug(std::shared_ptr<Services::IPrefsService> prefsService);

    Services::Events::Listeners<IUaDebug*>& OnUpdated() override { return updated_; }
    const Engine::ObservablePtr<bool>& OnGroupTargetUpdated() const override { return groupTargetUpdated_.View(); }
    bool AreEffectsEnabled() const override;
    bool AreStatsInfoEnabled() const override { return areStatsInfoEnabled_; }
    bool AreHealthBarsEnabled() const override;
    float TimeScale() const override { return timeScale_; }
    Data::BulletPierceRotationType PierceRotationType() const override { return pierceRotationType_; }

    void ShowGroupTarget(bool visible) { groupTargetUpdated_.Execute(visible); }
    void SetAreEffectsEnabled(bool value);
    void SetAreStatsInfoEnabled(bool value) { areStatsInfoEnabled_ = value; }
    // The one debug switch whose change readers re-apply.
    void SetAreHealthBarsEnabled(bool value);
    void SetTimeScale(float value) { timeScale_ = value; }
    void SetPierceRotationType(Data::BulletPierceRotationType value) { pierceRotationType_ = value; }

private:
    std::shared_ptr<Services::IPrefsService> prefs_;
    Services::Events::ListenerList<IUaDebug*> updated_;
    Command<bool> groupTargetUpdated_;
    bool areStatsInfoEnabled_ = false;
    float timeScale_ = 1.0f;
    Data::BulletPierceRotationType pierceRotationType_ = Data::BulletPierceRotationType::None;
};

class UaData final : public IUaData {
public:
    const Engine::ObservablePtr<Engine::Unit>& OnReset() const override { return reset_.View(); }
    const Engine::ObservablePtr<Engine::Unit>& OnSkipChestTimer() const override { return skipChestTimer_.View(); }
    const Engine::ObservablePtr<std::string>& OnAddShards() const override { return addShards_.View(); }
    const Engine::ObservablePtr<std::string>& OnAddCard() const override { return addCard_.View(); }
    const Engine::ObservablePtr<int>& OnAddCoins() const override { return addCoins_.View(); }
    const Engine::ObservablePtr<std::string>& OnAddChest() const override { return addChest_.View(); }

    void Reset() { reset_.Execute(Engine::Unit::Default); }
    void SkipChestTimer() { skipChestTimer_.Execute(Engine::Unit::Default); }
    void AddShards(const std::string& cardId) { addShards_.Execute(cardId); }
    void AddCard(const std::string& cardId) { addCard_.Execute(cardId); }
    void AddCoins(int amount) { addCoins_.Execute(amount); }
    void AddChest(const std::string& chestId) { addChest_.Execute(chestId); }

private:
    Command<Engine::Unit> reset_;
    Command<Engine::Unit> skipChestTimer_;
    Command<std::string> addShards_;
    Command<std::string> addCard_;
    Command<int> addCoins_;
    Command<std::string> addChest_;
};

class UaCamera final : public IUaCamera {
public:
    // Distance, angle and field of view start from the camera data's default preset.
    UaCamera();

    const FloatValue& Distance() const override { return distance_; }
    const FloatValue& Angle() const override { return angle_; }
    const FloatValue& Fov() const override { return fov_; }
    const FloatValue& Rotation() const override { return rotation_; }
    const FloatValue& OffsetX() const override { return offsetX_; }
    const FloatValue& OffsetY() const override { return offsetY_; }
    const FloatValue& OffsetZ() const override { return offsetZ_; }
    const std::shared_ptr<Engine::ReactiveProperty<bool>>& BackColorEnabled() const override { return backColorEnabled_; }
    const std::shared_ptr<Engine::ReactiveProperty<Engine::Color>>& BackColor() const override { return backColor_; }

private:
    static FloatValue MakeFloat(float start) { return std::make_shared<Engine::ReactiveProperty<float>>(start); }

    FloatValue distance_;
    FloatValue angle_;
    FloatValue fov_;
    FloatValue rotation_ = MakeFloat(0.0f);
    FloatValue offsetX_ = MakeFloat(0.0f);
    FloatValue offsetY_ = MakeFloat(0.0f);
    FloatValue offsetZ_ = MakeFloat(0.0f);
    std::shared_ptr<Engine::ReactiveProperty<bool>> backColorEnabled_ = std::make_shared<Engine::ReactiveProperty<bool>>(false);
    std::shared_ptr<Engine::ReactiveProperty<Engine::Color>> backColor_ =
        std::make_shared<Engine::ReactiveProperty<Engine::Color>>(Engine::Color::black);
};

class UaService final : public Engine::Object, public IUaService {
public:
    // Makes the tabs in the order cheats, gameplay, debug, player data, camera.
    explicit UaService(std::shared_ptr<Services::IPrefsService> prefsService);

    UaCheats& Cheats() override { return cheats_; }
    Ua::UaDebug& UaDebug() override { return debug_; }
    UaGameplay& Gameplay() override { return gameplay_; }
    UaData& Data() override { return data_; }
    UaCamera& Camera() override { return camera_; }

private:
    // Declared in the order the tabs are made.
    UaCheats cheats_;
    UaGameplay gameplay_;
    Ua::UaDebug debug_;
    Ua::UaData data_;
    UaCamera camera_;
};

} // namespace Brimrock::Ua
