// The main menu's card and settings screens in a small scene: a UI canvas and a hint
// canvas, a container with the UI and scene signals, the texts, the player, the card
// service over the content's cards (the default set loaded, the hint layer for its
// reasons), and the screens bound from the content's own templates, as the main scene
// binds them. Frames are of a fixed length on the fake clock.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "game/combat/records/Squads.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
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
#include "ui/menu/UiHintView.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewPopupSettings.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CardScreensTest {

using namespace Engine;
using namespace Brimrock;

// A click as the event system delivers it.
inline void Click(Component* target)
{
    // In a helper, a failed ASSERT leaves only the helper. The calling test goes on after a null
    // target.
    ASSERT_NE(target, nullptr);
    PointerEventData data;
    // The click handler is run on the target's object directly, so no pointer position or overlap
    // with other objects plays a part.
    ExecuteEvents::Execute(target->GetGameObject(), data, ExecuteEvents::pointerClickHandler);
}

// Looks at the object's own active flag and not at its parents, so a tile inside a hidden view can
// still count as shown. Null counts as not shown.
inline bool Shown(const Component* component) { return component && component->GetGameObject()->ActiveSelf(); }
inline bool Shown(const Handle<GameObject>& object) { return object.Get() && object->ActiveSelf(); }
template <class T>
bool Shown(const Handle<T>& component)
{
    return Shown(component.Get());
}

// Base for the card and settings screen tests. SetUp builds the canvases, the container and the
// player, but binds no screen. A test class then calls StartCardScreens, or Bind for a screen of
// its own. Events of interest go into a text log through Note and are read with Take, while save
// signals are counted apart in `saves`.
class CardScreensTestBase : public BrimTest::EngineTest {
public:
    // Sixty frames of this length make one second.
    static constexpr double kFrame = 1.0 / 60.0;

protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Singletons outlive a single test, so the screens' ones are reset before this test builds
        // anything on them.
        UiTest::ResetScreenSingletons();
        // The content's sounds, as the loading state places them.
        if (auto sounds = Resources::Load<GameObject>("Prefabs/Framework/SoundManager")) Instantiate(sounds);
        canvas = UiTest::MakeCanvas("CanvasUi", 1080, 1920);
        hintCanvas = UiTest::MakeCanvas("CanvasHints", 1080, 1920);
        container = UiTest::MakeUiContainer();
        // Both signals may be fired with nobody listening. They are delivered within the call that
        // fires them, so a test can check `saves` straight after a click without stepping a frame.
        container->DeclareSignal<Flow::SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
        container->DeclareSignal<Flow::SignalSaveGame>().OptionalSubscriber().RunSync();

        player = std::make_shared<Flow::Player>();
        // The player gets an empty record here, before any screen that reads its currency is
        // started.
        player->SetLoadedData(std::make_shared<Flow::PlayerVo>());
        container->Bind<Flow::IPlayer>().FromInstance(player);
        container->Bind<Data::UiSettings>().FromInstance(std::make_shared<Data::UiSettings>());
        // One service is shared by its interfaces and its own type, so the card service a test
        // resolves is the one the screens use.
        container->BindInterfacesAndSelfTo<Flow::CardsDataService>().AsSingle();
        // Each squad record gets a 64 by 64 icon named after its id. The loop runs by reference,
        // because it has to change the hub's own records.
        for (Data::SquadCard& card : Data::DataHub::Instance().Squads()->squads)
            card.icon = Sprite::Create(card.id, {64, 64});

        auto& bus = *container->LocalSignalBus();
        subscriptions.push_back(bus.GetStream<Flow::SignalAllowedPlayerInput>()->Subscribe(
            [this](const Flow::SignalAllowedPlayerInput& s) { Note(s.IsAllowed ? "input on" : "input off"); }));
        subscriptions.push_back(bus.GetStream<Flow::SignalSaveGame>()->Subscribe(
            [this](const Flow::SignalSaveGame&) { ++saves; }));
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they are disconnected first. The container goes
        // next, while the singletons are still in place, and the engine is shut down last.
        for (auto& s : subscriptions) s->Dispose();
        subscriptions.clear();
        container->Dispose();
        BrimTest::ResetGameSingletons();
        EngineTest::TearDown();
    }

    template <class TView, class TPresenter>
    void Bind(const char* templatePath, Canvas* under)
    {
        auto prefab = Resources::Load<GameObject>(templatePath);
        // A missing template ends only this call and reports its path; the caller carries on with
        // its next step.
        ASSERT_TRUE(prefab) << templatePath;
        Pellik::DiContainerUiExtensions::BindViewPresenter<TView, TPresenter>(*container, prefab->GetComponent<TView>(),
                                                                              under);
    }
    // The card screens and the hint layer; then the default card set is loaded.
    void StartCardScreens()
    {
        // The three card screens go on the UI canvas and the hint layer on its own one. All four
        // are bound before the container starts.
        Bind<Ui::UiViewsMainMenuCards, Ui::UiViewsMainMenuCardsPresenter>("Prefabs/Ui/UiViewsMainMenuCards", canvas);
        Bind<Ui::UiViewPopupCardInfo, Ui::UiViewPopupCardInfoPresenter>("Prefabs/Ui/UiViewPopupCardInfo", canvas);
        Bind<Ui::UiViewCardsUpgrade, Ui::UiViewCardsUpgradePresenter>("Prefabs/Ui/UiViewCardsUpgrade", canvas);
        Bind<Pellik::UiHintView, Pellik::UiViewHintPresenter>("Prefabs/Ui/UiHintView", hintCanvas);
        container->Start();
        cards = container->Resolve<Flow::CardsDataService>();
        Flow::GameDataVo record;
        // The record is empty and the flag asks for the default card set, which gives the tests
        // their known ids 1, 2 and 3.
        cards->SetLoadedData(record, true);
        collection = container->Resolve<Ui::UiViewsMainMenuCardsPresenter>();
        info = container->Resolve<Ui::UiViewPopupCardInfoPresenter>();
        upgrade = container->Resolve<Ui::UiViewCardsUpgradePresenter>();
        hints = container->Resolve<Pellik::UiViewHintPresenter>();
        // Comparing with an empty string makes a failure print the names of the missing parts.
        ASSERT_EQ(collection->View()->MissingParts(), "");
        ASSERT_EQ(info->View()->MissingParts(), "");
        ASSERT_EQ(upgrade->View()->MissingParts(), "");
        // Cleared last, so that saves signalled during start-up do not enter a test's count.
        saves = 0;
    }

    static void Frames(int count)
    {
        // Each step advances the runtime by the same fixed length, so results do not depend on the
        // speed of the machine.
        for (int i = 0; i < count; ++i) Runtime::Step(kFrame);
    }
    Services::Events::IEventsService& Events() { return *Services::ServicesHub::Instance().EventsService(); }

    // The owned card of that kind (the first one).
    Data::CardVo& Card(const std::string& kind) { return *cards->GetFirstCard(kind); }
    // The tile showing the owned card `id` in the last rebuild.
    Ui::UiViewCardItem* TileOf(std::uint32_t id)
    {
        // Goes through the deck row and the area below alike. A card without a tile gives null,
        // and after a rebuild the tile has to be looked up again.
        for (const auto& tile : collection->AllItems())
            if (tile.Get() && tile->index == id) return tile.Get();
        return nullptr;
    }
    static int Count(const char* objectName)
    {
        int n = 0;
        // Matches the whole name among live objects, whether or not they are active.
        for (GameObject* object : GameObject::AllLive())
            if (object->Name() == objectName) ++n;
        return n;
    }

    void Note(std::string entry) { log.push_back(std::move(entry)); }
    std::string Take()
    {
        std::string out;
        // Joins the entries as "a, b" and then empties the log, so each call returns only what was
        // noted since the one before.
        for (const auto& entry : log) out += (out.empty() ? "" : ", ") + entry;
        log.clear();
        return out;
    }

    Canvas* canvas = nullptr;
    Canvas* hintCanvas = nullptr;
    std::shared_ptr<DiContainer> container;
    std::shared_ptr<Flow::Player> player;
    // The card service and the four presenters below stay null until StartCardScreens resolves
    // them.
    std::shared_ptr<Flow::CardsDataService> cards;
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> collection;
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> info;
    std::shared_ptr<Ui::UiViewCardsUpgradePresenter> upgrade;
    std::shared_ptr<Pellik::UiViewHintPresenter> hints;
    int saves = 0;
    std::vector<std::string> log;
    // Handlers that capture the fixture belong in this list, since TearDown disposes what it
    // holds.
    std::vector<DisposablePtr> subscriptions;
};

} // namespace CardScreensTest
