// The main scene as the installers build it: the start order (project first, the main
// scene controller last), the texts, the popup canvas and the hint layer, the engine
// settings, pause and resume, the developer menu's commands through the scene, and a
// scene without its canvases.
#include "composition/scene/Installers.h"
#include "composition/scene/MainSceneController.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "devtools/game/UaService.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/di/SignalBus.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameDataController.h"
#include "game/flow/GameSignals.h"
#include "game/flow/IGameplayTutorial.h"
#include "game/flow/NotificationService.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/game/flow/FlowFixture.h"
#include "engine/content/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "ui/core/Localization.h"
#include "ui/core/PopupWindowController.h"
#include "ui/core/WindowsController.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"
#include "ui/menu/UiHintView.h"
#include "ui/menu/UiViewLoadingStart.h"

#include <gtest/gtest.h>

using namespace Brimrock::Flow;
using Engine::LogCapture;
using Engine::LogType;
using Engine::SystemLanguage;

namespace {

// Gives the main scene's tests a shortcut to the developer service. Engine settings, time scale,
// tweens and the services hub are reached through static calls, so they are shared beyond one
// container: tests that boot more than once run TearDown and SetUp between boots, and tests that
// change a global value put it back themselves.
class MainSceneTest : public FlowTest::FlowTestBase {
protected:
    // The hub hands out a wider type, so the cast yields null when another implementation is
    // registered. Callers use the result unchecked, and they call it only after the scene has been
    // booted.
    static std::shared_ptr<Brimrock::Ua::UaService> Ua()
    {
        return std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    }
};

} // namespace

TEST_F(MainSceneTest, EverythingElseStartsBeforeTheMainSceneControllerEntersLoading)
{
    // Both presets are the opposite of what the last two checks expect, 60 and false.
    Engine::Application::SetTargetFrameRate(30);
    Engine::Input::SetMultiTouchEnabled(true);
    struct Case {
        int order;
        EGameState seen;
    };
    // The project's objects run first, then the scene's at 0, the controller at 1000, which
    // enters loading; the module start ends once the back-ends have answered from their threads.
    for (const Case& tc : {Case{0, EGameState::None}, Case{999, EGameState::None}, Case{1001, EGameState::LoadingCore}}) {
        SCOPED_TRACE(tc.order);
        // GoogleTest has already run SetUp once, so each pass closes the open fixture before
        // starting a new one. The calls stay paired, because the final SetUp is closed by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        // ShowCards is in none of the cases, so a probe that never runs fails the comparison
        // instead of passing on a leftover value.
        EGameState seen = EGameState::ShowCards;
        bool playerMade = false;
        // The probe runs during the boot at the given order and only records what it sees; the
        // checks wait until the boot is over. Orders 999 and 1001 sit right on either side of the
        // controller, so the state changes between them from None to LoadingCore.
        BootMain(
            [&](Engine::DiContainer& c) {
                seen = c.Resolve<IStateChangeController>()->State();
                playerMade = c.Resolve<IPlayer>() != nullptr;
            },
            tc.order);
        EXPECT_EQ(seen, tc.seen);
        EXPECT_TRUE(playerMade);
    }
    // Read after the loop, so these are the values left by the last boot, the one with the probe
    // at 1001.
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
    EXPECT_FALSE(Engine::Input::MultiTouchEnabled());
}

TEST_F(MainSceneTest, TextsArePlacedBeforeTheScreensStartAndPopupsAndHintsHaveTheirCanvases)
{
    SystemLanguage seenLanguage = SystemLanguage::Unknown;
    auto container = BootMain([&](Engine::DiContainer& c) {
        // The language is taken while the scene starts, not afterwards, because a late check could
        // not tell whether the texts came before the screens.
        seenLanguage = c.Resolve<Pellik::ILocalizationProvider>()->GetCurrentLanguage();
    });
    // A failed ASSERT leaves the test here, which keeps the dereferences below from running on a
    // null container.
    ASSERT_TRUE(container);
    EXPECT_EQ(seenLanguage, SystemLanguage::English) << "the texts start before every screen";
    EXPECT_EQ(container->Resolve<UiViewLoadingStartPresenter>()->View()->TextLoading->text, "Loading...");

    auto project = Engine::ProjectContext::Instance().ContainerPtr();
    // Asked of the project's container and not the scene's, since the owner of the popups is what
    // is being tested.
    auto popups = project->TryResolve<Pellik::IPopupWindowController>();
    ASSERT_TRUE(popups) << "the popups belong to the project";
    auto* popupCanvas = Engine::ProjectContext::Instance().GetTransform()->Find("CanvasPopupUi");
    ASSERT_TRUE(popupCanvas);
    EXPECT_FALSE(popupCanvas->GetGameObject()->ActiveSelf());

    auto hints = container->Resolve<Pellik::UiViewHintPresenter>();
    EXPECT_EQ(hints->View()->GetTransform()->Parent()->GetGameObject()->Tag(), "CanvasHints");
    EXPECT_FALSE(hints->IsShow());
}

TEST_F(MainSceneTest, TheRunsScreensAreBoundUnderTheUiCanvasInTheirPlacesAndThePopupsStartHidden)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    // Raw pointers serve for comparing identity only; the container owns the presenters and has to
    // outlive this list.
    std::vector<Pellik::IUiPresenter*> expected;
    // Generic because each Resolve returns its own presenter type. An ASSERT inside a lambda
    // leaves only the lambda, so a missing screen is skipped here and the test goes on, but the
    // list is then one short and the order check below fails too.
    auto add = [&](const auto& presenter) {
        ASSERT_TRUE(presenter && presenter->View());
        EXPECT_EQ(presenter->View()->GetTransform()->Parent()->GetGameObject()->Tag(), "CanvasUi");
        expected.push_back(presenter.get());
    };
    // The sequence of these calls is itself the expected value. A screen added to the installer's
    // table needs its call at the same position here.
    add(container->Resolve<Brimrock::Ui::UiViewsMainMenuCardsPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsMainMenuLocationsPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsMainMenuButtonsBarPresenter>());
    // Takes the last two added, the locations and the buttons bar, so it must stay right behind
    // their calls. The cards screen before them is left out and is expected to be hidden. The
    // pointers are copied, as later push_backs may invalidate iterators.
    const std::vector<const Pellik::IUiPresenter*> menu{expected.end() - 2, expected.end()};
    add(container->Resolve<Brimrock::Ui::UiViewsIngameCardSelectPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsIngameMainPresenter>());
    // Also depends on its place: back() is the in-game main screen only until the next add.
    const Pellik::IUiPresenter* hud = expected.back();
    add(container->Resolve<Brimrock::Ui::UiViewPopupSettingsPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewPopupCardInfoPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewInGamePausePresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsIngameResultWinPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsIngameResultLosePresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsChestInfoPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewsChestRewardPresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewCardsUpgradePresenter>());
    add(container->Resolve<Brimrock::Ui::UiViewPopupsHpRestorePresenter>());
    add(container->Resolve<UiViewLoadingStartPresenter>());
    add(container->Resolve<UiViewTutorialPresenter>());
    // Counted before the hint presenter joins, so the visibility loop covers indices 0 to 15 of
    // the 17 entries and leaves the hint out.
    const std::size_t ui = expected.size();
    expected.push_back(container->Resolve<Pellik::UiViewHintPresenter>().get()); // under its own canvas
    std::vector<Pellik::IUiPresenter*> bound;
    for (const auto& presenter : container->ResolveAll<Pellik::IUiPresenter>()) bound.push_back(presenter.get());
    // Vector equality compares length as well as order, so an extra bound screen fails just as a
    // missing or moved one does.
    EXPECT_EQ(bound, expected) << "in the installer's table order";
    // The menu shows the map under the tab bar; every other screen but the HUD starts hidden.
    for (const Pellik::IUiPresenter* shown : menu) EXPECT_TRUE(const_cast<Pellik::IUiPresenter*>(shown)->IsShow());
    // Of the 16 screens, the HUD and the two menu screens are passed over, which leaves 13 that
    // must be hidden. The HUD's visibility is not checked either way.
    for (std::size_t i = 0; i < ui; ++i)
        if (expected[i] != hud && std::find(menu.begin(), menu.end(), expected[i]) == menu.end()) {
            EXPECT_FALSE(expected[i]->IsShow()) << i;
        }
    EXPECT_TRUE(container->Resolve<IGameplayTutorial>()) << "the lost window's tutorial";
}

TEST_F(MainSceneTest, PauseStopsTimeAndTweensAndResumeTakesTheDeveloperTimeScale)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto bus = container->Resolve<Engine::SignalBus>();
    std::vector<bool> input;
    // Records every signal in order, so the comparison at the end also fails on a repeated one:
    // the pause must send exactly one false and the resume exactly one true.
    auto sub = bus->GetStream<SignalAllowedPlayerInput>()->Subscribe([&](const SignalAllowedPlayerInput& s) { input.push_back(s.IsAllowed); });
    float value = 0.0f;
    auto tween = Engine::Tweens::To(std::function<float()>([&] { return value; }), std::function<void(float)>([&](float v) { value = v; }), 10.0f, 100.0f);
    // Two different scales tell the sources apart: a resume that restored the earlier scale would
    // give 0.8 and not 0.5. The engine's scale is set second, so 0.8 is in force when the pause
    // arrives.
    Ua()->UaDebug().SetTimeScale(0.5f);
    Engine::Time::SetTimeScale(0.8f);

    bus->Fire(SignalGamePause(true));
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(Engine::Tweens::TotalPlayingTweens(), 0);
    // Checks the effect as well as the count: the tween's setter must not move the value while the
    // game is paused.
    Engine::Runtime::Run(10);
    EXPECT_EQ(value, 0.0f);

    bus->Fire(SignalGamePause(false));
    EXPECT_EQ(Engine::Time::TimeScale(), 0.5f) << "the developer's scale, not the one before the pause";
    EXPECT_GT(Engine::Tweens::TotalPlayingTweens(), 0);
    Engine::Runtime::Run(10);
    EXPECT_GT(value, 0.0f);
    EXPECT_EQ(input, (std::vector<bool>{false, true}));
    // The handler writes to a local vector, so it is detached before that vector goes away.
    sub->Dispose();
    // The time scale is global and would otherwise stay at 0.5 after this test.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(MainSceneTest, TheDefaultProfileIsInUseAndTheDeveloperMenuReachesIt)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto player = container->Resolve<IPlayer>();
    ASSERT_TRUE(player->DataVo());
    EXPECT_EQ(*player->DataVo(), (PlayerVo{"Player", 0, 0, 0, 1, 0, 0})) << "without the tutorial, level 1";

    int saves = 0;
    auto bus = container->Resolve<Engine::SignalBus>();
    // Subscribed after the boot, so saves fired during loading do not count and the expected 0
    // concerns the coins alone.
    auto sub = bus->GetStream<SignalSaveGame>()->Subscribe([&] { ++saves; });
    Ua()->Data().AddCoins(100);
    EXPECT_EQ(player->CurrencySoft()->Value(), 100);
    EXPECT_EQ(saves, 0) << "the coins are not saved by themselves";

    int resets = 0;
    auto resetSub = container->Resolve<IGameDataController>()->OnReset()->Subscribe([&] { ++resets; });
    // The reset must announce itself once and also bring the soft currency from 100 back to 0 on
    // the same player object that was resolved before it.
    Ua()->Data().Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(player->CurrencySoft()->Value(), 0);
    sub->Dispose();
    resetSub->Dispose();
}

TEST_F(MainSceneTest, TheCardsAndChestsOfTheDefaultRecordAreInUseAndAResetRestoresThem)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto cards = container->Resolve<ICardsDataService>();
    auto chests = container->Resolve<IChestDataService>();
    auto setters = container->ResolveAll<ISetLoadedData>();
    // The exact count guards the indexing below and makes a third loader fail here, so its place
    // in the order has to be decided on purpose.
    ASSERT_EQ(setters.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<ICardsDataService>(setters[0]), cards) << "the card service loads first";
    EXPECT_EQ(std::dynamic_pointer_cast<IChestDataService>(setters[1]), chests);

    auto squad = Brimrock::Services::ServicesHub::Instance().HeroesGroupService();
    // Run before and after the reset. The services are captured once while their lists are read
    // afresh on each call, so the reset has to restore the contents within the same service
    // objects.
    auto expectDefault = [&] {
        ASSERT_EQ(cards->GetCardsVo().size(), 3u);
        EXPECT_EQ(cards->GetCardsVo()[0].CardId, "Ranger");
        EXPECT_EQ(cards->GetCardsVo()[1].CardId, "Knight");
        EXPECT_EQ(cards->GetCardsVo()[2].CardId, "Mage");
        EXPECT_EQ(cards->GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 2, 3}));
        // Compares addresses, not contents: an equal copy would fail, because a later change to
        // the deck has to reach the squad without a separate update.
        EXPECT_EQ(&squad->Deck(), &cards->GetDeckCardsIds()) << "the squad holds the record's deck";
        EXPECT_EQ(squad->Cards().size(), 3u);
        EXPECT_TRUE(chests->GetChestsVo()->empty());
        auto record = std::dynamic_pointer_cast<GameDataController>(container->Resolve<IGameDataController>())->GetCurrentGameData();
        EXPECT_EQ(record->CardsVo, cards->CardsVo());
        // The record and the service must hold the same chest list, so that a chest added through
        // the service is in the record too.
        EXPECT_EQ(record->Chests, chests->GetChestsVo());
    };
    expectDefault();

    // An upgrade without money shows its reason on the hint layer.
    auto hints = container->Resolve<Pellik::UiViewHintPresenter>();
    // The default profile has no coins, which makes the upgrade fail for lack of money.
    EXPECT_FALSE(cards->IncreaseCardLevel(1));
    EXPECT_TRUE(hints->IsShow());
    EXPECT_EQ(hints->View()->HintNotification->TextCaption->text, "Can't buy\nNot enough money");

    Ua()->Data().AddChest("Data_Chest_Infos_Wooden");
    // The Knight is already owned, yet the count goes from 3 to 4: a second copy gets an entry of
    // its own. The reset then has both an extra card and an extra chest to remove.
    Ua()->Data().AddCard("Knight");
    EXPECT_EQ(chests->GetChestsVo()->size(), 1u);
    EXPECT_EQ(cards->GetCardsVo().size(), 4u);
    Ua()->Data().Reset();
    expectDefault();
}

TEST_F(MainSceneTest, AMissingCanvasIsLoggedAndLeavesItsScreensUnbound)
{
    struct Case {
        bool canvasUi;
        bool canvasHints;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {false, true, {"[MainSceneUiInstaller] CanvasUi not found"}},
        {true, false, {"[MainSceneUiInstaller] CanvasHints not found"}},
        {false, false, {"[MainSceneUiInstaller] CanvasUi not found", "[MainSceneUiInstaller] CanvasHints not found"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.canvasUi << tc.canvasHints);
        TearDown();
        SetUp();
        // The scene is put together by hand so that a canvas can be left out. The ones present
        // need their tag before the context is created, since the installers run then.
        for (auto [present, tag] : {std::pair{tc.canvasUi, "CanvasUi"}, std::pair{tc.canvasHints, "CanvasHints"}}) {
            if (!present) continue;
            auto* canvas = Engine::GameObject::Create(tag)->AddComponent<Engine::Canvas>();
            canvas->GetGameObject()->SetTag(tag);
        }
        auto* poolRoot = Engine::GameObject::Create("PoolRoot");
        // Starts before the context is created, because the missing canvases are reported while it
        // is being built.
        LogCapture capture;
        Engine::SceneContext* context = Engine::SceneContext::Create([&](Engine::SceneContext& ctx) {
            auto* installer = ctx.AddMonoInstaller<MainSceneInstaller>();
            installer->poolRoot = poolRoot->GetTransform();
            installer->soundManager = Engine::Resources::LoadPrefab("Prefabs/Framework/SoundManager");
            ctx.AddInstaller(std::static_pointer_cast<Engine::InstallerBase>(
                Engine::Resources::Load<MainSceneUiInstaller>("Installers/MainSceneUiInstaller")));
        });
        // The log count and the final state below both depend on the module start having finished.
        SettleModuleStart(context->ContainerPtr());
        Engine::DiContainer& c = context->Container();
        for (const std::string& error : tc.errors) EXPECT_TRUE(capture.Contains(LogType::Error, error)) << error;
        // The geo lookup has no endpoint in the tests: the queue reports its Warning as an error line.
        EXPECT_TRUE(capture.Contains(LogType::Error, "Modules.Corvel.Geo.GeoService, status: Warning"));
        // Each missing canvas accounts for two error lines and the geo lookup for one: 3 in total
        // with one canvas missing, 5 with both. Any further error fails the test.
        EXPECT_EQ(capture.Count(LogType::Error), 2 * tc.errors.size() + 1) << "each with the look-up's own line";
        EXPECT_EQ(c.TryResolve<UiViewLoadingStartPresenter>() != nullptr, tc.canvasUi);
        // The windows controller comes and goes with CanvasUi, not with the hint canvas.
        EXPECT_EQ(c.TryResolve<Pellik::WindowsController>() != nullptr, tc.canvasUi);
        EXPECT_EQ(c.TryResolve<Pellik::UiViewHintPresenter>() != nullptr, tc.canvasHints);
        EXPECT_EQ(c.Resolve<IStateChangeController>()->State(), EGameState::InMenu) << "loading still ends";
    }
}

TEST_F(MainSceneTest, TheNotificationsTakeTheChestBeingOpenedFromTheChestService)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto chests = container->Resolve<IChestDataService>();
    auto notifications = container->Resolve<NotificationService>();

    Ua()->Data().AddChest("Data_Chest_Infos_Wooden");
    ASSERT_EQ(chests->GetChestsVo()->size(), 1u);
    {
        // The block ends the first capture before the chest is unlocked, so the second one starts
        // without its lines.
        LogCapture log;
        notifications->CreateNotifications();
        EXPECT_FALSE(log.Contains(LogType::Log, "Chest notification will be in")) << "a locked chest is not announced";
    }
    chests->Unlock(chests->GetChestsVo()->front().Guid);
    LogCapture log;
    // The same call as before; only the Unlock lies between, so the line must come from the
    // chest's new state.
    notifications->CreateNotifications();
    EXPECT_TRUE(log.Contains(LogType::Log, "Chest notification will be in"));
}
