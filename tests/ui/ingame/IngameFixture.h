// The run's screens in a small scene: a canvas, a container with the UI and scene
// signals, the texts, the player, the state machine, the chest service over the
// content's chests, the settings assets and a stand-in tutorial, and the screens bound
// from the content's own templates. Frames are of a fixed length on the fake clock.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/IGameplayTutorial.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/flow/TimeProvider.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/ui/core/UiScreenSupport.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"

#include <memory>
#include <string>
#include <vector>

namespace IngameTest {

using namespace Engine;
using namespace Brimrock;

// Notes what the lost window asks of the tutorial.
class FakeTutorial final : public Object, public Flow::IGameplayTutorial {
public:
    bool active = false;
    // Counts the calls for the tests to read. The fixture makes a fresh tutorial in each SetUp, so
    // a test that loops over cases has to zero it itself.
    int restores = 0;
    bool IsGameplayTutorialActive() const override { return active; }
    void Restore() override { ++restores; }
};

// A click as the event system delivers it.
inline void Click(Component* target)
{
    // A fatal assertion leaves only this helper: a null target marks the test failed and skips the
    // click, and the calling test goes on with its next line.
    ASSERT_NE(target, nullptr);
    PointerEventData data;
    // The handler runs on the target's own object with default pointer data, so neither the screen
    // position nor what lies in front of the button plays a part. What the click sets off inside
    // the handler has happened when Click returns.
    ExecuteEvents::Execute(target->GetGameObject(), data, ExecuteEvents::pointerClickHandler);
}

// Base of the in-game screen tests. A derived SetUp calls this one, then Bind for its screens,
// then Start, and only then Get for the presenters. Signals and state changes are noted as words
// in one log, in the order they arrive. A test reads the log with Take, which also empties it, so
// each Take shows what came since the last one.
class IngameTestBase : public UiTest::ScreenTestBase {
public:

protected:
    void SetUp() override
    {
        ScreenTestBase::SetUp();
        // Has to come before the lines below that reach into the singletons, such as the squad
        // cards from DataHub.
        UiTest::ResetScreenSingletons();
        canvas = UiTest::MakeCanvas("CanvasUi", 1080, 1920);
        container = UiTest::MakeUiContainer();
        // The signals are declared before their streams are taken further down. RunSync delivers
        // during the firing call, which is why a test can click and read the log with no frame
        // between. SignalSaveGame gets no subscription in this setup, hence OptionalSubscriber.
        container->DeclareSignal<Flow::SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
        container->DeclareSignal<Flow::SignalGamePause>().OptionalSubscriber().RunSync();
        container->DeclareSignal<Flow::SignalSaveGame>().OptionalSubscriber().RunSync();

        player = std::make_shared<Flow::Player>();
        // The player starts from a default PlayerVo and not from a save; tests then set the
        // chapter and level they need.
        player->SetLoadedData(std::make_shared<Flow::PlayerVo>());
        states = std::make_shared<Flow::StateChangeController>();
        // The service shares the container's bus and the player bound below, so it and the screens
        // work on the same state.
        chests = std::make_shared<Flow::ChestDataService>(container->LocalSignalBus(), nullptr, player,
                                                          std::make_shared<Flow::TimeProviderEngine>());
        iconSettings = Resources::Load<Data::IconSettings>("IconSettings");
        // The content's chests and squad cards come without pictures; the slots show what they have.
        for (const char* kind : {"Data_Chest_Infos_Wooden", "Data_Chest_Infos_Silver"})
            if (auto info = chests->GetChestInfo(kind)) info->icon = Sprite::Create(kind, {64, 64});
        // Taken by reference, so the picture is written into the shared records that the screens
        // read. On a copy the icons would be lost and the slots would have no sprite.
        for (Data::SquadCard& card : Data::DataHub::Instance().Squads()->squads)
            card.icon = Sprite::Create(card.id, {64, 64});
        uiSettings = std::make_shared<Data::UiSettings>();
        tutorial = std::make_shared<FakeTutorial>();
        // Ready instances are bound so that the tests hold the very objects the screens use. A
        // change made after Start, such as setting tutorial->active or erasing an icon from
        // iconSettings, therefore reaches the screens.
        container->Bind<Flow::IPlayer>().FromInstance(player);
        container->Bind<Flow::IStateChangeController>().FromInstance(states);
        container->Bind<Flow::IChestDataService>().FromInstance(chests);
        container->Bind<Data::IconSettings>().FromInstance(iconSettings);
        container->Bind<Data::UiSettings>().FromInstance(uiSettings);
        container->Bind<Flow::IGameplayTutorial>().FromInstance(tutorial);

        auto& bus = *container->LocalSignalBus();
        // The lambdas hold this, so each subscription is kept in the vector for TearDown to end.
        subscriptions.push_back(bus.GetStream<Flow::SignalGamePause>()->Subscribe(
            [this](const Flow::SignalGamePause& s) { Note(s.IsPause ? "pause" : "resume"); }));
        subscriptions.push_back(bus.GetStream<Flow::SignalAllowedPlayerInput>()->Subscribe(
            [this](const Flow::SignalAllowedPlayerInput& s) { Note(s.IsAllowed ? "input on" : "input off"); }));
        subscriptions.push_back(states->OnEnterState()->Subscribe(
            [this](Flow::EGameState state) { Note("state " + Flow::ToString(state)); }));
    }
    void TearDown() override
    {
        // The subscriptions end first, so nothing raised by the rest of the teardown is noted in a
        // fixture that is being taken apart.
        for (auto& s : subscriptions) s->Dispose();
        subscriptions.clear();
        container->Dispose();
        // The time scale is global. Without this, a test that set it to 0 would leave game time
        // standing for the tests after it.
        Time::SetTimeScale(1.0f);
        BrimTest::ResetGameSingletons();
        ScreenTestBase::TearDown();
    }

    // Binds the screen from its template in the content, as the main scene does.
    template <class TView, class TPresenter>
    void Bind(const char* templatePath)
    {
        auto prefab = Resources::Load<GameObject>(templatePath);
        // A template that fails to load stops here, before the pointer is used. Only Bind returns,
        // so the caller's SetUp goes on to its own checks.
        ASSERT_TRUE(prefab) << templatePath;
        // What is passed is the component on the loaded template, with the canvas as the place for
        // the screen.
        Pellik::DiContainerUiExtensions::BindViewPresenter<TView, TPresenter>(*container, prefab->GetComponent<TView>(),
                                                                              canvas);
    }
    // Called once, after the last Bind; the presenters are resolved afterwards.
    void Start() { container->Start(); }

    template <class T>
    std::shared_ptr<T> Get()
    {
        return container->Resolve<T>();
    }
    // Looked up on every call and not stored, so no reference is held across a reset of the
    // singletons.
    Services::Events::IEventsService& Events() { return *Services::ServicesHub::Instance().EventsService(); }



    Canvas* canvas = nullptr;
    std::shared_ptr<DiContainer> container;
    std::shared_ptr<Flow::Player> player;
    std::shared_ptr<Flow::StateChangeController> states;
    std::shared_ptr<Flow::ChestDataService> chests;
    std::shared_ptr<Data::IconSettings> iconSettings;
    std::shared_ptr<Data::UiSettings> uiSettings;
    std::shared_ptr<FakeTutorial> tutorial;
    std::vector<DisposablePtr> subscriptions;
};

} // namespace IngameTest
