/*
 * Fills the dependency container in layers: project-wide services and settings, then the scene's
 * services and state controllers, then the screens with their presenters and schemes. Order
 * carries meaning here, both the order of the bindings and the explicit execution orders that let
 * the schemes run before the controllers using them. A missing setting or scene object stops the
 * installation with an exception, while a missing canvas is logged and only its screens are left
 * out.
 */
#include "composition/scene/Installers.h"

#include "composition/scene/InGameStateController.h"
#include "composition/scene/InMenuStateController.h"
#include "composition/scene/LoadingCoreStateController.h"
#include "composition/scene/MainSceneController.h"
#include "composition/scene/UiSchemeInGame.h"
#include "composition/scene/UiSchemeMainMenu.h"
#include "composition/tutorial/GameplayTutorialSteps.h"
#include "composition/tutorial/MetaTutorialSteps.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/content/Serialization.h"
#include "engine/di/DiContainer.h"
#include "engine/di/DiException.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/ApplicationState.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameDataController.h"
#include "game/flow/GameSignals.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/NotificationService.h"
#include "game/flow/NotificationSettings.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/flow/TimeProvider.h"
#include "game/services/analytics/BrimrockAnalyticsService.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/fps/FpsService.h"
#include "ui/core/AsyncProcessor.h"
#include "ui/core/CanvasProvider.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/ExtensionsUi.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"
#include "ui/core/WindowsController.h"
#include "ui/menu/UiHintView.h"

namespace Brimrock::Flow {

using Corvel::CustomDebug;

namespace {

// T is the type consumers ask for and is named by the caller; TField is deduced from the field. An
// unset asset throws during installation with the field's name, so the error points at the
// installer and not at the first consumer.
template <class T, class TField>
void BindSetting(Engine::DiContainer& container, const std::shared_ptr<TField>& asset, const char* field)
{
    if (!asset) throw Engine::DiException(std::string("[ProjectAssetsInstaller] ") + field + " is not set");
    container.Bind<T>().FromInstance(asset);
}

} // namespace

// The signal bus is installed before everything else, ahead of the UI signals declared further
// down on the same container.
void ProjectContextInstaller::InstallBindings()
{
    CustomDebug::Log("[ProjectContextInstaller] InstallBindings");
    Engine::DiContainer& c = Container();
    Engine::SignalBusInstaller::Install(c);

    // Controllers.
    Pellik::BindLocalization(c);
    c.BindInterfacesAndSelfTo<ApplicationState>().AsSingle().NonLazy();
    // Made by hand because one instance is needed twice: bound for other consumers and passed to
    // the local storage below. Both then read and write JSON with the same settings.
    auto jsonSettings = std::make_shared<JsonSerializerSettings>();
    c.BindInterfacesAndSelfTo<JsonSerializerSettings>().FromInstance(jsonSettings);
    // Built here and not by the container, because its constructor takes the save file's name, a
    // plain value that is not bound.
    c.BindInterfacesAndSelfTo<GameDataLocalStorage>()
        .FromInstance(std::make_shared<GameDataLocalStorage>(GameDataSaveFile, jsonSettings))
        .AsSingle()
        .NonLazy();

    // Providers and models.
    c.BindInterfacesAndSelfTo<TimeProviderEngine>().AsSingle().NonLazy();
    c.BindInterfacesAndSelfTo<Player>().AsSingle().NonLazy();

    Pellik::DeclareUiSignals(c);

    c.BindInterfacesAndSelfTo<Services::Fps::FpsService>().AsSingle().NonLazy();
    // A component has to live on a game object, so the container creates a new one to carry it.
    c.Bind<Pellik::AsyncProcessor>().FromNewComponentOnNewGameObject().AsSingle().NonLazy();
}

// Every asset is required: the first unset one throws, and the settings after it are not bound.
void ProjectAssetsInstaller::InstallBindings()
{
    Engine::DiContainer& c = Container();
    // Bound under the interface, so consumers have to ask for IPlayerSetting and not for the
    // asset's own class.
    BindSetting<IPlayerSetting>(c, playerSetting, "playerSetting");
    BindSetting<Data::IconSettings>(c, iconSettings, "iconSettings");
    BindSetting<Data::UiSettings>(c, uiSettings, "uiSettings");
    BindSetting<NotificationSettings>(c, notificationSettings, "notificationSettings");
    BindSetting<Data::TutorialSettings>(c, tutorialSettings, "tutorialSettings");
}

void MainSceneInstaller::InstallBindings()
{
    CustomDebug::Log("[MainSceneInstaller] InstallBindings");
    // Both scene objects are checked before the first binding, because the loading controller
    // below receives what their Get() returns.
    if (!poolRoot.IsAlive()) throw Engine::DiException("[MainSceneInstaller] poolRoot is not set");
    if (!soundManager.IsAlive()) throw Engine::DiException("[MainSceneInstaller] soundManager is not set");
    Engine::DiContainer& c = Container();

    // Services. The card service comes before the chest service: the game-data controller
    // loads and resets them in binding order.
    c.BindInterfacesAndSelfTo<CardsDataService>().AsSingle().NonLazy();
    c.BindInterfacesAndSelfTo<ChestDataService>().AsSingle().NonLazy();
    c.BindInterfacesAndSelfTo<Services::Analytics::BrimrockAnalyticsService>().AsSingle().NonLazy();
    // Subscribes to the background switch before the loading state starts the notification manager.
    c.BindInterfacesAndSelfTo<NotificationService>().AsSingle().NonLazy();

    // Controllers.
    c.BindInterfacesAndSelfTo<MainSceneController>().AsSingle().NonLazy();
    c.BindExecutionOrder<MainSceneController>(MainSceneController::ExecutionOrder);
    c.BindInterfacesAndSelfTo<GameDataController>().AsSingle().NonLazy();
    c.BindInterfacesAndSelfTo<StateChangeController>().AsSingle().NonLazy();
    // The two scene objects are not bound in the container, so they are handed over as extra
    // arguments; the other constructor parameters are resolved as usual.
    c.BindInterfacesAndSelfTo<LoadingCoreStateController>().AsSingle().NonLazy().WithArguments(poolRoot.Get(),
                                                                                                 soundManager.Get());
    // The battle and menu controllers are bound whether or not the UI canvas exists. Without their
    // schemes, the shorter constructors registered with the two types apply.
    c.BindInterfacesAndSelfTo<InGameStateController>().AsSingle().NonLazy();
    c.BindInterfacesAndSelfTo<InMenuStateController>().AsSingle().NonLazy();

    // Scene signals.
    c.DeclareSignal<SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
    c.DeclareSignal<SignalGamePause>().OptionalSubscriber().RunSync();
    // RunSync calls the subscribers inside Fire, so the save requested at a level's end sees the
    // state of that very moment. OptionalSubscriber allows firing while nobody listens. A signal
    // that must keep its place in a sequence depends on the first of these.
    c.DeclareSignal<SignalSaveGame>().OptionalSubscriber().RunSync();
}

// The two canvases are looked up independently, so the hint view is bound even when the main
// canvas is missing, and the other way round. Without the main canvas there are no schemes and no
// tutorial presenter, and the state controllers run without screens.
void MainSceneUiInstaller::InstallBindings()
{
    CustomDebug::Log("[MainSceneUiInstaller] InstallBindings");
    Engine::DiContainer& c = Container();
    if (Engine::Canvas* canvas = Pellik::Utils::ExtensionsUi::GetCanvas(CanvasUiTag)) {
        using Pellik::DiContainerUiExtensions;
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsMainMenuCards, Ui::UiViewsMainMenuCardsPresenter>(
            c, UiViewsMainMenuCards.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsMainMenuLocations, Ui::UiViewsMainMenuLocationsPresenter>(
            c, UiViewsMainMenuLocations.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsMainMenuButtonsBar, Ui::UiViewsMainMenuButtonsBarPresenter>(
            c, UiViewsMainMenuButtonsBar.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsIngameCardSelect, Ui::UiViewsIngameCardSelectPresenter>(
            c, UiViewsIngameCardSelect.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsIngameMain, Ui::UiViewsIngameMainPresenter>(
            c, UiViewsIngameMain.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewPopupSettings, Ui::UiViewPopupSettingsPresenter>(
            c, UiViewPopupSettings.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewPopupCardInfo, Ui::UiViewPopupCardInfoPresenter>(
            c, UiViewPopupCardInfo.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewInGamePause, Ui::UiViewInGamePausePresenter>(
            c, UiViewInGamePause.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsIngameResultWin, Ui::UiViewsIngameResultWinPresenter>(
            c, UiViewsIngameResultWin.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsIngameResultLose, Ui::UiViewsIngameResultLosePresenter>(
            c, UiViewsIngameResultLose.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsChestInfo, Ui::UiViewsChestInfoPresenter>(
            c, UiViewsChestInfo.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsChestReward, Ui::UiViewsChestRewardPresenter>(
            c, UiViewsChestReward.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewCardsUpgrade, Ui::UiViewCardsUpgradePresenter>(
            c, UiViewCardsUpgrade.Get(), canvas);
        DiContainerUiExtensions::BindViewPresenter<Ui::UiViewPopupsHpRestore, Ui::UiViewPopupsHpRestorePresenter>(
            c, UiViewPopupsHpRestore.Get(), canvas);
        // The full name is needed because this installer has a member of the same name, which
        // hides the class inside its methods. The same applies to UiViewTutorial below.
        DiContainerUiExtensions::BindViewPresenter<::Brimrock::Flow::UiViewLoadingStart, UiViewLoadingStartPresenter>(
            c, UiViewLoadingStart.Get(), canvas);
        // The step kinds, before the container makes the presenter (it builds its steps then).
        RegisterGameplayTutorialSteps();
        RegisterMetaTutorialSteps();
        DiContainerUiExtensions::BindViewPresenter<::Brimrock::Flow::UiViewTutorial, UiViewTutorialPresenter>(c, UiViewTutorial.Get(),
                                                                                              canvas);

        // Filled before the state controllers (bound by the scene installer, which runs
        // first) hide them in their Init: a screen whose template starts shown is hidden then.
        c.BindInterfacesAndSelfTo<UiSchemeMainMenu>().AsSingle().NonLazy();
        // Takes the in-game scheme's constant on purpose of sharing one slot: changing that value
        // moves both schemes, and it has to stay ahead of the state controllers.
        c.BindExecutionOrder<UiSchemeMainMenu>(UiSchemeInGame::ExecutionOrder);
        c.BindInterfacesAndSelfTo<UiSchemeInGame>().AsSingle().NonLazy();
        c.BindExecutionOrder<UiSchemeInGame>(UiSchemeInGame::ExecutionOrder);

        // The canvas is passed as an argument, so the provider holds exactly the one found by tag
        // above.
        c.BindInterfacesAndSelfTo<Pellik::CanvasProvider>().AsSingle().NonLazy().WithArguments(canvas);
        c.BindInterfacesAndSelfTo<Pellik::WindowsController>().AsSingle().NonLazy();
    } else {
        CustomDebug::LogError("[MainSceneUiInstaller] CanvasUi not found");
    }
    if (Engine::Canvas* hints = Pellik::Utils::ExtensionsUi::GetCanvas(CanvasHintsTag)) {
        // Also bound as the flow's IHintPresenter, through which the card service shows its hints.
        Pellik::DiContainerUiExtensions::BindViewPresenter<Pellik::UiHintView, Pellik::UiViewHintPresenter>(
            c, UiHintView.Get(), hints);
    } else {
        CustomDebug::LogError("[MainSceneUiInstaller] CanvasHints not found");
    }
}

} // namespace Brimrock::Flow

// Macro and base have to agree: MonoInstaller types are components on game objects,
// ScriptableObjectInstaller types are assets. The scene installer is a component and can refer to
// scene objects such as poolRoot; the UI installer is an asset outside the scene and finds its
// canvases by tag.
BRIM_COMPONENT(Brimrock::Flow::ProjectContextInstaller, "Brimrock.Flow", .Base<Engine::MonoInstaller>())
BRIM_ASSET(Brimrock::Flow::ProjectAssetsInstaller, "Brimrock.Flow", .Base<Engine::ScriptableObjectInstaller>())
BRIM_COMPONENT(Brimrock::Flow::MainSceneInstaller, "Brimrock.Flow", .Base<Engine::MonoInstaller>())
BRIM_ASSET(Brimrock::Flow::MainSceneUiInstaller, "Brimrock.Flow", .Base<Engine::ScriptableObjectInstaller>())
