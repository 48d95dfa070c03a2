// The developer service the services hub builds with the preferences service, and its
// five tabs: the values, switches and command streams of the contracts, and the pages of
// the developer menu that change them. Building the service builds the menu (closed) with
// one page per tab: cheats, gameplay, debug, player data, camera.
//
// Opening the menu freezes the game (time scale 0, the playing tweens paused); closing it
// gives back only what opening took: the debug tab's speed, unless the game was already
// stopped (time scale 0, say behind its pause popup) when the menu opened, and a play of
// exactly the tweens the opening paused.
#pragma once

#include "engine/core/Handle.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/tween/Tween.h"
#include "engine/types/Object.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/dev/IUaService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}
namespace Modules::UaMenu {
class DevContent;
class DropdownModel;
class SeparatorModel;
class SliderModel;
} // namespace Modules::UaMenu

namespace Brimrock::Ua {

// A tab that fills its page of the developer menu.
class IWidgetsCreator {
public:
    virtual ~IWidgetsCreator() = default;
    virtual void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) = 0;
};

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

class UaCheats final : public IUaCheats, public IWidgetsCreator {
public:
    // Where the speed overrides start: the values their sliders show.
    static constexpr float StartMovementSpeed = 12.0f;
    static constexpr float StartRotationSpeed = 200.0f;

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

    void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) override;

private:
    bool Flag(const char* key) const;
    void SetFlag(const char* key, bool value);
    void RaiseUpdated() { updated_.Invoke(this); }

    std::shared_ptr<Services::IPrefsService> prefs_;
    Services::Events::ListenerList<IUaCheats*> updated_;
    Command<Engine::Unit> setFullUltimate_;
    bool isChangeMovementSpeed_ = false;
    bool isChangeRotationSpeed_ = false;
    float specialMovementSpeed_ = StartMovementSpeed;
    float specialRotationSpeed_ = StartRotationSpeed;
    Services::Events::UltimateActivationType ultimateActivationType_ = Services::Events::UltimateActivationType::None;
};

class UaGameplay final : public IUaGameplay, public IWidgetsCreator {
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

    void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) override;
    // An empty entry, then the map name of each path.
    static std::vector<std::string> GetMapNames(const std::vector<std::string>& mapsPaths);
    // The part after the last "/", or the whole text without one.
    static std::string ExtractMapName(const std::string& name);
    // The map list, made by CreateWidgets.
    const std::shared_ptr<Modules::UaMenu::DropdownModel>& MapsDropDown() const { return mapsDropDown_; }

private:
    void OnMapChosen(const std::string& name);
    void OnSquadChosen(const std::string& id);
    void OnRoomChanged();

    std::shared_ptr<Modules::UaMenu::DropdownModel> mapsDropDown_;
    std::shared_ptr<Modules::UaMenu::DropdownModel> squadsDropDown_;
    std::vector<std::string> mapNames_;
    std::vector<std::string> mapsPaths_;
    // The room-change subscription lives for the process; it reaches the tab only while
    // this lives.
    std::shared_ptr<UaGameplay*> self_ = std::make_shared<UaGameplay*>(this);
    Command<std::string> mapChanged_;
    Command<Engine::Unit> tutorialSkipped_;
    Command<Engine::Unit> gameplayTutorialSkipped_;
    Command<std::string> addSquad_;
    Command<Engine::Unit> spawnWave_;
    Command<Engine::Unit> killEnemies_;
    Command<bool> toggleJoystick_;
    bool isManaDisabled_ = false;
};

class UaDebug final : public IUaDebug, public IWidgetsCreator {
public:
    static constexpr const char* TestExceptionMessage = "This is test crashlytics exception";

    explicit UaDebug(std::shared_ptr<Services::IPrefsService> prefsService);
    ~UaDebug() override;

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

    void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) override;
    // The overlays while their switches are on; none otherwise.
    Engine::GameObject* Counters() const;
    Engine::GameObject* FpsObject() const;
    // The status line above "Update values".
    const std::shared_ptr<Modules::UaMenu::SeparatorModel>& StatusLine() const { return status_; }

private:
    void ShowCounters(bool on);
    void ShowFps(bool on);
    void SetOutline(bool on);
    void RefreshSpreadsheet();

    std::shared_ptr<Services::IPrefsService> prefs_;
    Services::Events::ListenerList<IUaDebug*> updated_;
    Command<bool> groupTargetUpdated_;
    Engine::Handle<Engine::GameObject> counters_;
    Engine::Handle<Engine::GameObject> fpsObject_;
    std::shared_ptr<Modules::UaMenu::SeparatorModel> status_;
    // The refresh's completion, made once; it finds the status line through this weak link.
    std::shared_ptr<std::function<void(bool, bool)>> refreshed_;
    bool areStatsInfoEnabled_ = false;
    float timeScale_ = 1.0f;
    Data::BulletPierceRotationType pierceRotationType_ = Data::BulletPierceRotationType::None;
};

class UaData final : public IUaData, public IWidgetsCreator {
public:
    void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) override;
    // An empty entry, the squad card ids, then the spell ids that are not squad card ids.
    static std::vector<std::string> CardList();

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

class UaCamera final : public IUaCamera, public IWidgetsCreator {
public:
    // The menu panel's opacity once the tab is built.
    static constexpr float PanelOpacity = 0.9f;

    // Distance, angle and field of view start from the camera data's default preset.
    UaCamera();
    ~UaCamera() override;

    const FloatValue& Distance() const override { return distance_; }
    const FloatValue& Angle() const override { return angle_; }
    const FloatValue& Fov() const override { return fov_; }
    const FloatValue& Rotation() const override { return rotation_; }
    const FloatValue& OffsetX() const override { return offsetX_; }
    const FloatValue& OffsetY() const override { return offsetY_; }
    const FloatValue& OffsetZ() const override { return offsetZ_; }
    const std::shared_ptr<Engine::ReactiveProperty<bool>>& BackColorEnabled() const override { return backColorEnabled_; }
    const std::shared_ptr<Engine::ReactiveProperty<Engine::Color>>& BackColor() const override { return backColor_; }

    void CreateWidgets(Modules::UaMenu::DevContent& devContent, int tabIndex) override;

private:
    static FloatValue MakeFloat(float start) { return std::make_shared<Engine::ReactiveProperty<float>>(start); }
    // The sky material's three colours: BackColor while the switch is on, else the themes'.
    void PaintSky();

    std::shared_ptr<Modules::UaMenu::SliderModel> distanceSlider_;
    std::shared_ptr<Modules::UaMenu::SliderModel> angleSlider_;
    std::shared_ptr<Modules::UaMenu::SliderModel> fovSlider_;
    Engine::DisposablePtr backColorSubscription_;
    bool warnedShortSky_ = false;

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
    // Subscribes to the menu's open state, makes the tabs in the order cheats, gameplay,
    // debug, player data, camera, takes the menu host and adds one page per tab.
    explicit UaService(std::shared_ptr<Services::IPrefsService> prefsService);

    UaCheats& Cheats() override { return cheats_; }
    Ua::UaDebug& UaDebug() override { return debug_; }
    UaGameplay& Gameplay() override { return gameplay_; }
    UaData& Data() override { return data_; }
    UaCamera& Camera() override { return camera_; }

private:
    // What the last opening of the menu changed: the time scale it found, the tweens it
    // paused. The menu's signal outlives any service (it is never disconnected from), so
    // its handler reaches this state only while the service lives.
    struct MenuFreeze {
        float timeScaleAtOpen = 1.0f;
        std::vector<std::weak_ptr<Engine::Tween>> pausedTweens;
        void OnMenuStateChanged(bool open, const Ua::UaDebug& debug);
    };
    std::shared_ptr<MenuFreeze> freeze_ = std::make_shared<MenuFreeze>();
    // Declared in the order the tabs are made.
    UaCheats cheats_;
    UaGameplay gameplay_;
    Ua::UaDebug debug_;
    Ua::UaData data_;
    UaCamera camera_;
};

} // namespace Brimrock::Ua
