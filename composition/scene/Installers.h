// The game's installers: the project context's (for the whole process: models, clocks,
// the application state, the UI signals, the settings assets) and the main scene's (the
// state machine and its per-state controllers, the scene's signals, and every screen as
// a view and presenter under its canvas).
//
// Each binds what the game has built so far, in the order the game binds it; the rows
// of the screens, data services and states still to come join at their places.
#pragma once

#include "composition/tutorial/UiViewTutorial.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/di/Installer.h"
#include "game/flow/LocalStorageDao.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"
#include "ui/menu/UiHintView.h"
#include "ui/menu/UiViewLoadingStart.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewPopupSettings.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsChestReward.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include <memory>

namespace Brimrock::Data {
class IconSettings;
class UiSettings;
class TutorialSettings;
} // namespace Brimrock::Data

namespace Brimrock::Flow {

class PlayerSetting;
class NotificationSettings;

// Component installer of the project context.
class ProjectContextInstaller final : public Engine::MonoInstaller {
public:
    // The saved game's file, under the persistent-data folder.
    static constexpr const char* GameDataSaveFile = GameDataFileName;

    void InstallBindings() override;
};

// Installer asset of the project context: the settings assets, each bound from the asset.
class ProjectAssetsInstaller final : public Engine::ScriptableObjectInstaller {
public:
    std::shared_ptr<PlayerSetting> playerSetting;
    std::shared_ptr<Data::IconSettings> iconSettings;
    std::shared_ptr<Data::UiSettings> uiSettings;
    std::shared_ptr<Data::TutorialSettings> tutorialSettings;
    std::shared_ptr<NotificationSettings> notificationSettings;
    BRIM_FIELDS(playerSetting, iconSettings, uiSettings, tutorialSettings, notificationSettings)

    // A missing asset is an error naming its field.
    void InstallBindings() override;
};

// Component installer of the main scene.
class MainSceneInstaller final : public Engine::MonoInstaller {
public:
    // The parent of pooled scene objects.
    Engine::Handle<Engine::Transform> poolRoot;
    // The template of the sound manager, made once loading is done.
    Engine::Handle<Engine::GameObject> soundManager;
    BRIM_FIELDS(poolRoot, soundManager)

    // A missing field is an error naming it.
    void InstallBindings() override;
};

// Installer asset of the main scene: the view templates of its screens.
class MainSceneUiInstaller final : public Engine::ScriptableObjectInstaller {
public:
    static constexpr const char* CanvasUiTag = "CanvasUi";
    static constexpr const char* CanvasHintsTag = "CanvasHints";

    Engine::Handle<::Brimrock::Ui::UiViewsMainMenuButtonsBar> UiViewsMainMenuButtonsBar;
    Engine::Handle<::Brimrock::Ui::UiViewsMainMenuCards> UiViewsMainMenuCards;
    Engine::Handle<::Brimrock::Ui::UiViewsMainMenuLocations> UiViewsMainMenuLocations;
    Engine::Handle<::Brimrock::Ui::UiViewsIngameCardSelect> UiViewsIngameCardSelect;
    Engine::Handle<::Brimrock::Ui::UiViewsIngameMain> UiViewsIngameMain;
    Engine::Handle<::Brimrock::Ui::UiViewPopupSettings> UiViewPopupSettings;
    Engine::Handle<::Brimrock::Ui::UiViewPopupCardInfo> UiViewPopupCardInfo;
    Engine::Handle<::Brimrock::Ui::UiViewInGamePause> UiViewInGamePause;
    Engine::Handle<::Brimrock::Ui::UiViewsIngameResultWin> UiViewsIngameResultWin;
    Engine::Handle<::Brimrock::Ui::UiViewsIngameResultLose> UiViewsIngameResultLose;
    Engine::Handle<::Brimrock::Ui::UiViewPopupsHpRestore> UiViewPopupsHpRestore;
    Engine::Handle<::Brimrock::Flow::UiViewLoadingStart> UiViewLoadingStart;
    Engine::Handle<::Brimrock::Ui::UiViewsChestInfo> UiViewsChestInfo;
    Engine::Handle<::Brimrock::Ui::UiViewsChestReward> UiViewsChestReward;
    Engine::Handle<::Pellik::UiHintView> UiHintView;
    Engine::Handle<::Brimrock::Ui::UiViewCardsUpgrade> UiViewCardsUpgrade;
    Engine::Handle<::Brimrock::Flow::UiViewTutorial> UiViewTutorial;
    BRIM_FIELDS(UiViewsMainMenuButtonsBar, UiViewsMainMenuCards, UiViewsMainMenuLocations, UiViewsIngameCardSelect,
                UiViewsIngameMain, UiViewPopupSettings, UiViewPopupCardInfo, UiViewInGamePause, UiViewsIngameResultWin,
                UiViewsIngameResultLose, UiViewPopupsHpRestore, UiViewLoadingStart, UiViewsChestInfo, UiViewsChestReward,
                UiHintView, UiViewCardsUpgrade, UiViewTutorial)

    // Screens under the canvas tagged "CanvasUi", the hint layer under "CanvasHints"; a
    // missing canvas is logged and leaves its screens unbound.
    void InstallBindings() override;
};

} // namespace Brimrock::Flow
