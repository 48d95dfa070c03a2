// The main menu's screens in a small scene: a canvas, a container with the UI and scene
// signals, the texts, the player, the state machine, the chest service over the content's
// chests on a clock of the test's own, the settings assets, stand-ins for the confirm
// popup and the game-data controller, and the map and the two chest popups bound from the
// content's own templates. Frames are of a fixed length.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/Subject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/CardsVo.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameDataController.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/flow/TimeProvider.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/ui/core/UiScreenSupport.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/PopupWindowController.h"
#include "ui/core/UiSignals.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsChestReward.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MenuTest {

using namespace Engine;
using namespace Brimrock;

// Builds the services and screens that the menu tests share and gives them ways to act and to read
// the outcome. Services are made in SetUp in the order of their dependencies and bound to one
// container; StartMap then binds the three screens from their prefabs, starts the container and
// resolves the presenters. State changes and analytics events are recorded through subscriptions,
// which a test reads as text. The fakes replace what a test must control: the clock stands still
// until a test moves it, confirm questions wait for the test to answer, and game data is neither
// saved nor read.
class FakeTime final : public Object, public Flow::ITimeProvider {
public:
    DateTime now = DateTime(2024, 1, 1, 12, 0, 0, DateTimeKind::Utc);
    float DeltaTime() const override { return 1.0f / 60.0f; }
    float FixedDeltaTime() const override { return 0.02f; }
    DateTime GetUtcTime() const override { return now; }
};

// Notes each confirm question and keeps its answers.
class FakePopups final : public Object, public Pellik::IPopupWindowController {
public:
    // A question is answered by calling one of its handlers. A handler can be empty, so check it
    // before the call where the asker may have given none.
    struct Question {
        std::string caption, description;
        Handler ok, cancel;
    };
    std::vector<Question> questions;
    // Shows nothing and returns no view; the asker's code goes on only when a test calls a stored
    // handler.
    Pellik::UiView* ShowPopupsConfirm(const std::string& caption, const std::string& description, Handler ok,
                                      Handler cancel, const std::optional<Pellik::PopupsConfirmData>&) override
    {
        questions.push_back({caption, description, std::move(ok), std::move(cancel)});
        return nullptr;
    }
    void DestroyWindow(GameObject*) override {}
};

class FakeGameData final : public Object, public Flow::IGameDataController {
public:
    SubjectPtr<Flow::LoadedData> loaded = std::make_shared<Subject<Flow::LoadedData>>();
    SubjectPtr<Unit> reset = std::make_shared<Subject<Unit>>();
    ObservablePtr<Flow::LoadedData> OnDataLoaded() override { return loaded; }
    ObservablePtr<Unit> OnReset() override { return reset; }
    void Save() override {}
    // Subscribers are told within the call, but no data is cleared.
    void Reset() override { reset->OnNext(Unit::Default); }
    // Reports success at once and sends nothing through loaded; a test that needs the loaded event
    // must push it itself.
    void LoadLocalData(std::function<void(bool)> result) override { result(true); }
};

// A click as the event system delivers it (also on a button that is not interactable).
inline void Click(Component* target)
{
    // A failed ASSERT leaves this function only; the calling test goes on with a failure recorded.
    ASSERT_NE(target, nullptr);
    PointerEventData data;
    // The handler runs directly on the target's object, with no hit test, so a button that is
    // covered or off the screen gets the click too.
    ExecuteEvents::Execute(target->GetGameObject(), data, ExecuteEvents::pointerClickHandler);
}

inline std::string TextOf(const Handle<Text>& text) { return text ? text->text : std::string("<none>"); }
// Looks at the whole chain of parents: an object that is active itself still counts as not shown
// under an inactive parent. Null counts as not shown.
inline bool Shown(const GameObject* object) { return object && object->ActiveInHierarchy(); }
template <class T>
bool Shown(const Handle<T>& component)
{
    return component && component->GetGameObject()->ActiveInHierarchy();
}

// Base of the menu tests. A derived fixture that overrides SetUp calls this one first, then
// changes services or content, then calls StartMap, so that the screens start from the prepared
// state.
class MenuTestBase : public UiTest::ScreenTestBase {
public:

protected:
    void SetUp() override
    {
        ScreenTestBase::SetUp();
        // Before anything is built, so that no service or screen picks up state from an earlier
        // test.
        UiTest::ResetScreenSingletons();
        canvas = UiTest::MakeCanvas("CanvasUi", 1080, 1920);
        container = UiTest::MakeUiContainer();
        // Nothing in this fixture subscribes to the save signal, so it is declared with an
        // optional subscriber.
        container->DeclareSignal<Flow::SignalSaveGame>().OptionalSubscriber().RunSync();

        player = std::make_shared<Flow::Player>();
        // An empty player record, which the tests then fill through the setters for level, chapter
        // and currency.
        player->SetLoadedData(std::make_shared<Flow::PlayerVo>());
        states = std::make_shared<Flow::StateChangeController>();
        time = std::make_shared<FakeTime>();
        cards = std::make_shared<Flow::CardsDataService>(container->LocalSignalBus(), player);
        Flow::GameDataVo record;
        record.CardsVo = std::make_shared<Flow::CardsVo>();
        cards->SetLoadedData(record, true);
        // Comes after cards, player and time because it takes all three. The clock is handed over
        // here, so moving time->now moves the chest timers.
        chests = std::make_shared<Flow::ChestDataService>(container->LocalSignalBus(), cards, player, time);
        // Gives each kind a sprite of its own, so that a test can compare icons by pointer and
        // know which chest's icon it sees.
        for (const char* kind : {"Data_Chest_Infos_Wooden", "Data_Chest_Infos_Silver", "Data_Chest_Infos_Golden"})
            if (auto info = chests->GetChestInfo(kind)) info->icon = Sprite::Create(kind, {64, 64});
        uiSettings = std::make_shared<Data::UiSettings>();
        popups = std::make_shared<FakePopups>();
        gameData = std::make_shared<FakeGameData>();
        container->Bind<Flow::IPlayer>().FromInstance(player);
        container->Bind<Flow::IStateChangeController>().FromInstance(states);
        container->Bind<Flow::IChestDataService>().FromInstance(chests);
        container->Bind<Data::IconSettings>().FromInstance(Resources::Load<Data::IconSettings>("IconSettings"));
        container->Bind<Data::UiSettings>().FromInstance(uiSettings);
        container->Bind<Pellik::IPopupWindowController>().FromInstance(popups);
        container->Bind<Flow::IGameDataController>().FromInstance(gameData);

        // Each entered state becomes a note such as "state InGame", which tests compare through
        // Take().
        subscriptions.push_back(states->OnEnterState()->Subscribe(
            [this](Flow::EGameState state) { Note("state " + Flow::ToString(state)); }));
        subscriptions.push_back(Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<Services::Analytics::CustomEventData>& e) { analytics.push_back(e); }));
        // A default deck of three cards; tests about the deck set their own before they show the
        // map.
        SetDeck(3);
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they are cut off before the rest is taken down.
        // The container goes next, while the singletons its screens may use are still there.
        for (auto& s : subscriptions) s->Dispose();
        subscriptions.clear();
        container->Dispose();
        // The time scale is global and would carry over into the next test. A name before :: is
        // looked up without regard to functions, so this is the engine's Time and not the member
        // function Time(double) below.
        Time::SetTimeScale(1.0f);
        BrimTest::ResetGameSingletons();
        ScreenTestBase::TearDown();
    }


    // Loads the prefab at the path and binds its TView component with TPresenter under the canvas.
    // A missing prefab fails with the path in the message and leaves Bind without binding, so the
    // screen cannot be resolved later.
    template <class TView, class TPresenter>
    void Bind(const char* templatePath)
    {
        auto prefab = Resources::Load<GameObject>(templatePath);
        ASSERT_TRUE(prefab) << templatePath;
        Pellik::DiContainerUiExtensions::BindViewPresenter<TView, TPresenter>(*container, prefab->GetComponent<TView>(),
                                                                              canvas);
    }
    // The map and the two chest popups, started.
    void StartMap()
    {
        Bind<Ui::UiViewsMainMenuLocations, Ui::UiViewsMainMenuLocationsPresenter>("Prefabs/Ui/UiViewsMainMenuLocations");
        Bind<Ui::UiViewsChestInfo, Ui::UiViewsChestInfoPresenter>("Prefabs/Ui/UiViewsChestInfo");
        Bind<Ui::UiViewsChestReward, Ui::UiViewsChestRewardPresenter>("Prefabs/Ui/UiViewsChestReward");
        // After the three binds, so that all the screens are known when the container starts, and
        // before the resolves that fill map, info and reward.
        container->Start();
        map = container->Resolve<Ui::UiViewsMainMenuLocationsPresenter>();
        info = container->Resolve<Ui::UiViewsChestInfoPresenter>();
        reward = container->Resolve<Ui::UiViewsChestRewardPresenter>();
    }
    // Valid once StartMap has run; until then map is null.
    Ui::UiViewsMainMenuLocations& MapView() { return *map->View(); }

    // The live slots of the row, in order.
    std::vector<Ui::UiViewChestSlotItem*> Slots()
    {
        // Empty handles are left out. The result holds plain pointers, good until the row is next
        // rebuilt, so ask again after a step that changes the chests.
        std::vector<Ui::UiViewChestSlotItem*> out;
        for (const auto& slot : MapView().CollectionChestSlotItems->GetItems())
            if (slot) out.push_back(slot.Get());
        return out;
    }
    // What a slot shows: "empty", "pre-lock", "lock <time>", "progress <time>", "collect",
    // or the names of several state views when more than one shows.
    static std::string SlotLook(Ui::UiViewChestSlotItem* slot)
    {
        std::string look;
        // Joins the visible states with "+", so two states shown at once give something like
        // "empty+collect" and fail a comparison instead of hiding behind the first.
        auto add = [&look](const std::string& part) { look += (look.empty() ? "" : "+") + part; };
        for (const auto& state : slot->States) {
            if (!state || !state->IsShow()) continue;
            // The arrival look is no state of its own: the empty state is shown together with the
            // slot's PreLockContainer, and this container decides between the two words.
            if (dynamic_cast<Ui::UiViewChestSlotStateEmpty*>(state.Get()))
                add(Shown(slot->PreLockContainer.Get()) ? "pre-lock" : "empty");
            else if (auto* lock = dynamic_cast<Ui::UiViewChestSlotStateLock*>(state.Get()))
                add("lock" + TextOf(lock->TextTime));
            else if (auto* progress = dynamic_cast<Ui::UiViewChestSlotStateProgress*>(state.Get()))
                add("progress" + TextOf(progress->TextTime));
            else if (dynamic_cast<Ui::UiViewChestSlotStateCollect*>(state.Get()))
                add("collect");
        }
        return look.empty() ? "none" : look;
    }
    std::string Row()
    {
        std::string out;
        for (auto* slot : Slots()) out += (out.empty() ? "" : ", ") + SlotLook(slot);
        return out;
    }
    // Formats through the bound localization provider, so expected times follow the current
    // language's units and need no fixed text in the tests.
    std::string Time(double seconds) { return Resolve<Pellik::ILocalizationProvider>()->GetTime(TimeSpan::FromSeconds(seconds)); }

    template <class T>
    std::shared_ptr<T> Resolve()
    {
        return container->Resolve<T>();
    }


    // The custom analytics events so far: "name k=v k=v".
    std::string TakeAnalytics()
    {
        // Events are joined with "; " and parameters keep the order in which Parameters() gives
        // them. The list is emptied, so a second call returns just what came after the first.
        std::string out;
        for (const auto& e : analytics) {
            out += (out.empty() ? "" : "; ") + e->EventName();
            for (const auto& [key, value] : e->Parameters()) out += " " + key + "=" + value;
        }
        analytics.clear();
        return out;
    }

    Canvas* canvas = nullptr;
    std::shared_ptr<DiContainer> container;
    std::shared_ptr<Flow::Player> player;
    std::shared_ptr<Flow::StateChangeController> states;
    std::shared_ptr<FakeTime> time;
    std::shared_ptr<Flow::CardsDataService> cards;
    std::shared_ptr<Flow::ChestDataService> chests;
    std::shared_ptr<Data::UiSettings> uiSettings;
    std::shared_ptr<FakePopups> popups;
    std::shared_ptr<FakeGameData> gameData;
    // This and the two presenters below are null until StartMap resolves them.
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> map;
    std::shared_ptr<Ui::UiViewsChestInfoPresenter> info;
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> reward;
    std::vector<std::shared_ptr<Services::Analytics::CustomEventData>> analytics;
    // Held so that TearDown can dispose them before the members their callbacks write to are gone.
    std::vector<DisposablePtr> subscriptions;
};

} // namespace MenuTest
