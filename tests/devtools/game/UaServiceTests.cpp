// The developer service with its menu: the five pages and their rows, what one value or
// click on each row does to the game, the freeze while the menu is open, and the rows'
// answers to missing services and odd content.
#include "devtools/game/DevContentExtension.h"
#include "devtools/game/UaService.h"
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TabsWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/sdk/CrashReporter.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/LevelCompleteData.h"
#include "game/services/content/GoogleSpreadsheetService.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/RoomRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/fps/FpsUiPresenter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Brimrock;
using Modules::UaMenu::ApplyResult;
using Modules::UaMenu::DevContent;
using Modules::UaMenu::DropdownModel;
using Modules::UaMenu::SliderModel;
using Modules::UaMenu::TumblerModel;
using Modules::UaMenu::WidgetModel;

// Stands in for the spreadsheet service. It counts the refreshes and holds on to the callback, so
// the test decides when a refresh ends and with what result.
class FakeSheet final : public Engine::Object, public Content::IGoogleSpreadsheetService {
public:
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete done, OnError) override
    {
        // Reports ready at once; the callback may be empty.
        if (done) done();
    }
    Engine::Task<void> RefreshData(OnRefreshed onComplete) override
    {
        ++calls;
        // The callback is stored and not called, which lets a test look at the state between
        // request and answer. A further refresh replaces the one stored before.
        pending = std::move(onComplete);
        // The task is already complete, so an awaiting caller goes straight on; the result itself
        // comes through the callback alone.
        return Engine::Task<void>::CompletedTask();
    }
    int calls = 0;
    // Takes two flags, heroes first and enemies second.
    OnRefreshed pending;
};

// Base of the menu tests. The rows take their start values and option lists from preferences and
// content while the service is built, so a test must prepare both before its first call of Ua(),
// Host(), Row() or Apply(). After that the tests drive the menu by row label through Apply() and
// read the outcome from the service, its events or the row models.
class UaServiceTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
    }
    void TearDown() override
    {
        // The skybox is a global render setting that the camera tests fill with their own
        // material; dropping it keeps that material out of later tests.
        Engine::RenderSettings::skybox.reset();
        BrimTest::ResetGameSingletons();
        BrimTest::EngineTest::TearDown();
    }

    // The cast is to a reference, so a service of another class throws std::bad_cast here instead
    // of giving a null to pass on.
    static Ua::UaService& Ua()
    {
        return dynamic_cast<Ua::UaService&>(*Services::ServicesHub::Instance().UaService());
    }
    static DevContent& Host()
    {
        // The menu comes into being with the service, so the service has to be asked for before
        // the instance is read.
        Ua();
        DevContent* host = DevContent::Instance();
        EXPECT_NE(host, nullptr);
        return *host;
    }
    // What a script's `ua TEXT=VALUE` does: the menu opens, the row takes the value, it closes.
    static ApplyResult Apply(const std::string& text, const std::optional<std::string>& value = std::nullopt)
    {
        DevContent& host = Host();
        // A menu the test opened itself stays open after the call. One opened just for this call
        // is closed again, which also ends the freeze that opening started.
        const bool wasOpen = host.IsActive();
        host.SetActive(true);
        // The answer is passed on as it is, so a value the row refuses shows up as DoesNotFit in
        // the caller's check.
        const ApplyResult result = host.Apply(text, value);
        if (!wasOpen) host.SetActive(false);
        return result;
    }
    // Finds a row by its label and, failing that, by the caption on its button.
    // Row<ButtonModel>("Send Exception") needs the second way, since that row's label is "Send
    // exception to crashlytics ". Gives null when no row of type M fits, so callers that doubt the
    // row check it first.
    template <class M>
    static std::shared_ptr<M> Row(const std::string& label)
    {
        // The type is tested along with the text, so a row of another kind with the same label is
        // passed over.
        for (const auto& model : Host().widgets)
            if (auto typed = std::dynamic_pointer_cast<M>(model); typed && typed->LabelText() == label) return typed;
        // For an M that is not a button the cast at the end gives null, even if a button bears
        // that caption.
        for (const auto& model : Host().widgets)
            if (auto button = std::dynamic_pointer_cast<Modules::UaMenu::ButtonModel>(model); button && button->Button() == label)
                return std::dynamic_pointer_cast<M>(model);
        return nullptr;
    }
    static Services::Events::IEventsService& Events() { return *Services::ServicesHub::Instance().EventsService(); }
};

// "kind label" of a model.
std::string Describe(const WidgetModel& model)
{
    using namespace Modules::UaMenu;
    // A button with a label in front gives both texts, as in "button Send exception to crashlytics
    // /Send Exception"; the space before the slash belongs to the label. Without a label just the
    // caption follows, as in "button Add 100 coins".
    if (auto* b = dynamic_cast<const ButtonModel*>(&model)) return "button " + (b->Label().empty() ? "" : b->Label() + "/") + b->Button();
    if (dynamic_cast<const SeparatorModel*>(&model)) return "separator " + model.LabelText();
    if (dynamic_cast<const TumblerModel*>(&model)) return "tumbler " + model.LabelText();
    if (dynamic_cast<const SliderModel*>(&model)) return "slider " + model.LabelText();
    if (dynamic_cast<const DropdownModel*>(&model)) return "dropdown " + model.LabelText();
    if (dynamic_cast<const ColorModel*>(&model)) return "colour " + model.LabelText();
    // An unforeseen kind of row still gets a line, so it breaks the comparison with the expected
    // list instead of slipping through.
    return "other " + model.LabelText();
}

// ---------------------------------------------------------------- building

TEST_F(UaServiceTest, BuildingTheServiceBuildsTheClosedMenuWithFivePagesOfRowsInOrder)
{
    DevContent& host = Host();
    EXPECT_FALSE(host.IsActive());
    Modules::UaMenu::TabsWidget* tabs = host.Tabs();
    ASSERT_NE(tabs, nullptr);
    // Fatal, because the loop below asks for the container of each of the five pages.
    ASSERT_EQ(tabs->TabCount(), 5);
    EXPECT_EQ(tabs->SelectedTab(), 0);

    // The outer index is the page and the inner order is the order on screen. "separator " with
    // nothing after the space is a separator whose label is empty.
    const std::vector<std::vector<std::string>> expected = {
        {"separator ЧИТЫ", "tumbler Не получать урон", "tumbler Не наносить урона", "tumbler Убивать с одного выстрела",
         "tumbler Не стрелять", "button Заполнить ману", "button Восстановить здоровье", "tumbler Изменить скорость бега",
         "slider Скорость бега", "tumbler Изменить скорость поворота", "slider Скорость поворота"},
        {"separator ГЕЙМПЛЕЙ", "button Выиграть уровень", "button Проиграть уровень", "button Пропустить туториал",
         "dropdown Выбрать карту", "dropdown Спавн отряда", "button Спавн волны врагов", "tumbler Отключить механику маны",
         "tumbler Отключить джойстик"},
        {"separator ДЕБАГ", "slider Скорость игры", "tumbler Эффекты в игре", "tumbler HP mobs", "tumbler State mobs",
         "tumbler Character counters", "tumbler Group target point", "tumbler Показать фпс", "tumbler Обводка персонажей",
         "dropdown угол втыкания стрел", "separator ", "button Update values",
         "button Send exception to crashlytics /Send Exception"},
        {"separator ДАННЫЕ ИГРОКА", "button Reset player profile", "button Add 100 coins", "button Add 999 999 coins",
         "button Skip chest timer", "dropdown Добавить 10 осколков", "dropdown Добавить карту отряда",
         "dropdown Добавить сундук"},
        {"separator КАМЕРА", "dropdown Пресет", "slider Расстояние", "slider Наклон", "slider FOV", "slider Поворот",
         "slider Смещение X", "slider Смещение Y", "slider Смещение Z", "tumbler Задать цвет фона", "colour Цвет фона",
         "slider Прозрачность панели"},
    };
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<std::string> rows;
        // widgets and views run in parallel: views[i] shows widgets[i]. A model does not tell its
        // page here, so the page is found through the parent of its view.
        for (std::size_t i = 0; i < host.widgets.size(); ++i) {
            // A row whose view is gone is left out of the list and so shows up as a difference.
            auto* view = host.views[i].Get();
            if (view && view->GetTransform()->Parent() == tabs->GetTabContainer(page)) rows.push_back(Describe(*host.widgets[i]));
        }
        // Comparing whole lists catches a missing row, an extra one and a changed order alike.
        EXPECT_EQ(rows, expected[static_cast<std::size_t>(page)]);
    }
    using Modules::UaMenu::TabIcon;
    // Pages count from 0, so this is the last page, while the tab selected above is the first.
    EXPECT_EQ(host.defaultTabIndex, 4) << "each tab makes its own page the default while it adds";
    (void)TabIcon::Dice;
}

TEST_F(UaServiceTest, StartValuesAreShownButNotSent)
{
    auto& prefs = *Services::ServicesHub::Instance().PrefsService();
    // These three must be stored before the first Ua() below, as the build is what reads them.
    // Each differs in what is expected: the first is taken over as on, the second is dropped, the
    // third is taken over as off.
    prefs.SetBool(Services::PrefsKeys::Ua::IsNullTarget, true);
    prefs.SetBool(Services::PrefsKeys::Ua::AreHealthBarsEnabled, true);
    prefs.SetBool(Services::PrefsKeys::Ua::AreEffectsEnabled, false);

    auto& ua = Ua();
    int cheatsUpdated = 0;
    ua.Cheats().OnUpdated().Add(Services::Events::ListenerId::Of(this), [&](Brimrock::Ua::IUaCheats*) { ++cheatsUpdated; });
    struct Shown {
        const char* label;
        bool on;
    };
    // "HP mobs" is the odd one: it was stored as true above and is still expected to be off.
    for (const Shown& row : {Shown{"Не стрелять", true}, Shown{"Не получать урон", false}, Shown{"HP mobs", false},
                             Shown{"Эффекты в игре", false}, Shown{"Изменить скорость бега", false}}) {
        auto model = Row<TumblerModel>(row.label);
        ASSERT_NE(model, nullptr) << row.label;
        EXPECT_EQ(model->Value(), row.on) << row.label;
    }
    EXPECT_TRUE(ua.Cheats().IsNullTarget());
    EXPECT_FALSE(ua.UaDebug().AreHealthBarsEnabled()) << "off after every build";
    // The sliders show their start; the values they feed keep their own start.
    EXPECT_EQ(Row<SliderModel>("Скорость бега")->Value(), 12.0f);
    // Together with the 12 and the 1 these are the start figures that later tests build on when
    // they switch an override on without moving its slider.
    EXPECT_EQ(Row<SliderModel>("Скорость поворота")->Value(), 200.0f);
    EXPECT_EQ(Row<SliderModel>("Скорость игры")->Value(), 1.0f);
    EXPECT_EQ(ua.UaDebug().TimeScale(), 1.0f);
    EXPECT_EQ(cheatsUpdated, 0);
}

// ---------------------------------------------------------------- cheats

TEST_F(UaServiceTest, CheatsRowsTable)
{
    auto& ua = Ua();
    auto& cheats = ua.Cheats();
    int updated = 0;
    // The listener is filed under the fixture's id and holds references to locals, so it has to be
    // removed under the same id before this body ends.
    cheats.OnUpdated().Add(Services::Events::ListenerId::Of(this), [&](Brimrock::Ua::IUaCheats* tab) {
        EXPECT_EQ(tab, &cheats);
        ++updated;
    });
    int ultimates = 0;
    auto fill = cheats.SetFullUltimate()->Subscribe([&](Engine::Unit) { ++ultimates; });
    // Collects the argument of each event and not just a count, since the row is expected to send
    // exactly one null instead of a certain character.
    std::vector<Character::ICharacterManager*> restored;
    auto restore = Events().CharacterEvents().CharacterHPRestore()->Subscribe(
        [&](Character::ICharacterManager* who) { restored.push_back(who); });

    // A missing value stands for a click. The effect is read after the row was applied, and
    // updates is the number of OnUpdated calls that this row alone may cause.
    struct Case {
        const char* label;
        std::optional<std::string> value;
        std::function<bool()> effect;
        int updates;
    };
    // All rows work on one service and their effects add up, so the order matters. The two buttons
    // appear once each, which is why their effects can ask for exactly one event over the whole
    // run.
    const Case cases[] = {
        {"Не получать урон", "true", [&] { return cheats.IsGodHealth(); }, 1},
        {"Не наносить урона", "true", [&] { return cheats.IsZeroDamage(); }, 1},
        {"Убивать с одного выстрела", "true", [&] { return cheats.IsGodDamage(); }, 1},
        {"Не стрелять", "true", [&] { return cheats.IsNullTarget(); }, 1},
        {"Заполнить ману", std::nullopt, [&] { return ultimates == 1; }, 0},
        {"Восстановить здоровье", std::nullopt, [&] { return restored == std::vector<Character::ICharacterManager*>{nullptr}; }, 0},
        {"Изменить скорость бега", "true", [&] { return cheats.IsChangeMovementSpeed(); }, 1},
        {"Скорость бега", "30", [&] { return cheats.SpecialMovementSpeed() == 30.0f; }, 1},
        {"Изменить скорость поворота", "true", [&] { return cheats.IsChangeRotationSpeed(); }, 1},
        {"Скорость поворота", "900", [&] { return cheats.SpecialRotationSpeed() == 900.0f; }, 1},
        // Past the range the slider stops at its end, as a drag would.
        {"Скорость поворота", "5000", [&] { return cheats.SpecialRotationSpeed() == 1400.0f; }, 1},
        {"Скорость бега", "-1", [&] { return cheats.SpecialMovementSpeed() == 0.0f; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value.value_or("<click>"));
        // Set back per row, so the count belongs to this row; the event records of the two buttons
        // run on.
        updated = 0;
        EXPECT_EQ(Apply(c.label, c.value), ApplyResult::Applied);
        EXPECT_TRUE(c.effect());
        // Switches and sliders are expected to notify once and the two buttons not at all, as they
        // speak through events of their own.
        EXPECT_EQ(updated, c.updates);
    }
    auto& prefs = *Services::ServicesHub::Instance().PrefsService();
    // The fallback is false, so a key that was not written fails the check.
    for (const char* key : {Services::PrefsKeys::Ua::IsGodHealth, Services::PrefsKeys::Ua::IsZeroDamage,
                            Services::PrefsKeys::Ua::IsGodDamage, Services::PrefsKeys::Ua::IsNullTarget})
        EXPECT_TRUE(prefs.GetBool(key, false)) << key;
    // Nothing else can change these.
    EXPECT_FALSE(cheats.IsGodShooting());
    EXPECT_FALSE(cheats.IsMovementShooting());
    EXPECT_FALSE(cheats.IsDashEnabled());
    // The handlers point into this function's locals and must not outlive it.
    fill->Dispose();
    restore->Dispose();
    cheats.OnUpdated().Remove(Services::Events::ListenerId::Of(this));
}

TEST_F(UaServiceTest, AnOverrideSwitchedOnAloneGivesTheSpeedsItsSliderShows)
{
    auto& cheats = Ua().Cheats();
    ASSERT_EQ(Apply("Изменить скорость бега", "true"), ApplyResult::Applied);
    ASSERT_EQ(Apply("Изменить скорость поворота", "true"), ApplyResult::Applied);
    // No slider is moved in this test, so 12 and 200 have to be in force with the switch alone.
    EXPECT_EQ(cheats.SpecialMovementSpeed(), 12.0f);
    EXPECT_EQ(cheats.SpecialRotationSpeed(), 200.0f);
    // Row and service are compared with each other as well, so that a changed start value cannot
    // part what the menu shows from what the game uses.
    EXPECT_EQ(Row<SliderModel>("Скорость бега")->Value(), cheats.SpecialMovementSpeed());
    EXPECT_EQ(Row<SliderModel>("Скорость поворота")->Value(), cheats.SpecialRotationSpeed());
}

TEST_F(UaServiceTest, CheatSwitchesSurviveARestartAndTheRunValuesDoNot)
{
    // One stored cheat switch, then three values of the run from three pages: a speed override, a
    // gameplay switch and a camera slider.
    ASSERT_EQ(Apply("Не получать урон", "true"), ApplyResult::Applied);
    ASSERT_EQ(Apply("Изменить скорость бега", "true"), ApplyResult::Applied);
    ASSERT_EQ(Apply("Отключить механику маны", "true"), ApplyResult::Applied);
    ASSERT_EQ(Apply("Поворот", "45"), ApplyResult::Applied);
    // Proves that the switch did take effect, so finding it off after the restart means something.
    ASSERT_TRUE(Ua().Gameplay().IsManaDisabled());

    // A new process on the same data folder.
    BrimTest::ResetGameSingletons();
    // The singletons were dropped just before, while the runtime they live on was still up.
    Engine::Runtime::Shutdown();
    Engine::RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    // The same folder as before is what makes this a restart. In an empty one the stored switch
    // could not be found again.
    config.persistentDataDir = dataDir_;
    Engine::Runtime::Initialize(config);

    // Builds a second service and menu; references taken from the first one are stale by now.
    auto& ua = Ua();
    EXPECT_TRUE(ua.Cheats().IsGodHealth());
    EXPECT_TRUE(Row<TumblerModel>("Не получать урон")->Value());
    EXPECT_FALSE(ua.Cheats().IsChangeMovementSpeed());
    // The row is checked besides the service, so the menu cannot show a switch as on that the game
    // treats as off.
    EXPECT_FALSE(Row<TumblerModel>("Изменить скорость бега")->Value());
    EXPECT_FALSE(ua.Gameplay().IsManaDisabled());
    EXPECT_EQ(ua.Camera().Rotation()->Value(), 0.0f);
}

// ---------------------------------------------------------------- the freeze while open

TEST_F(UaServiceTest, OpeningFreezesAndClosingGivesBackOnlyWhatOpeningTook)
{
    Ua();
    float value = 0.0f;
    // Both tweens last 10 and no frame is stepped in this test, so neither can run out. A change
    // in IsPlaying() comes from the steps alone.
    auto running = Engine::Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f);
    auto pausedBefore = Engine::Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f);
    // Plays the part of a tween that the game had paused for its own reasons before the menu
    // opened.
    pausedBefore->Pause();

    // The two expectations hold right after act has run.
    struct Step {
        const char* what;
        std::function<void()> act;
        float timeScale;
        bool runningPlays;
    };
    DevContent& host = Host();
    // Each step starts from the state the last one left. The speed 0.5 set while open is held
    // back, with time still at 0, and comes into force on closing. The game then sets 0 itself, so
    // the second closing must leave 0 and not bring back 0.5, though it does let the running tween
    // go on.
    const Step steps[] = {
        {"open at speed 1", [&] { host.SetActive(true); }, 0.0f, false},
        {"speed 0.5 while open", [&] { ASSERT_EQ(host.Apply("Скорость игры", "0.5"), ApplyResult::Applied); }, 0.0f, false},
        {"close", [&] { host.SetActive(false); }, 0.5f, true},
        {"the game pauses itself", [&] { Engine::Time::SetTimeScale(0.0f); }, 0.0f, true},
        {"open while paused", [&] { host.SetActive(true); }, 0.0f, false},
        {"close while paused", [&] { host.SetActive(false); }, 0.0f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A failed ASSERT inside a step leaves just that lambda, so the checks below still run for
        // it.
        step.act();
        EXPECT_EQ(Engine::Time::TimeScale(), step.timeScale);
        EXPECT_EQ(running->IsPlaying(), step.runningPlays);
        EXPECT_FALSE(pausedBefore->IsPlaying()) << "a tween paused before the menu opened stays paused";
    }
    // The chosen speed outlives the game's own pause: engine time stands at 0 here while the
    // menu's value is still 0.5.
    EXPECT_EQ(Ua().UaDebug().TimeScale(), 0.5f);
}

// ---------------------------------------------------------------- gameplay

TEST_F(UaServiceTest, GameplayRowsTable)
{
    auto& data = Data::DataHub::Instance();
    // Two paths share a last part and one has no slash at all. They are set before the service is
    // built, as the map list is made then.
    data.Rooms()->mapsPaths = {"Maps/Forest/Map_A", "Maps/Cave/Map_A", "Map_Plain"};
    auto& gameplay = Ua().Gameplay();
    // One log for all the events, so each row is checked for what it sends, in what order, and for
    // sending nothing else.
    std::vector<std::string> seen;
    std::vector<Engine::DisposablePtr> subscriptions;
    subscriptions.push_back(gameplay.OnMapChanged()->Subscribe([&](const std::string& path) { seen.push_back("map " + path); }));
    subscriptions.push_back(gameplay.OnAddSquad()->Subscribe([&](const std::string& id) { seen.push_back("squad " + id); }));
    subscriptions.push_back(gameplay.OnTutorialSkipped()->Subscribe([&](Engine::Unit) { seen.push_back("tutorial"); }));
    subscriptions.push_back(
        gameplay.OnGameplayTutorialSkipped()->Subscribe([&](Engine::Unit) { seen.push_back("gameplay tutorial"); }));
    subscriptions.push_back(gameplay.OnSpawnWave()->Subscribe([&](Engine::Unit) { seen.push_back("wave"); }));
    // The event tells whether the joystick is shown, the reverse of the row's switch: "true" on
    // the row that turns it off arrives as "hidden".
    subscriptions.push_back(gameplay.OnToggleJoystick()->Subscribe(
        [&](bool shown) { seen.push_back(std::string("joystick ") + (shown ? "shown" : "hidden")); }));
    subscriptions.push_back(Events().LevelEvents().LevelFinished()->Subscribe(
        [&](const std::shared_ptr<Level::LevelCompleteData>& done) { seen.push_back(done->IsWin ? "won" : "lost"); }));

    // An empty entry leads and each path keeps its own, equal names too, so three paths make four
    // options.
    EXPECT_EQ(Row<DropdownModel>("Выбрать карту")->Options(), (std::vector<std::string>{"", "Map_A", "Map_A", "Map_Plain"}));
    // Entry 0 is the empty one, so 1 is the first real squad. at() throws if the content has no
    // squad, instead of reading past the end.
    const std::string squad = Row<DropdownModel>("Спавн отряда")->Options().at(1);

    struct Case {
        const char* label;
        std::optional<std::string> value;
        std::vector<std::string> seen;
    };
    // The rows share one service, so a repeat tests what the list remembers. The map list stays on
    // Map_A and is silent the second time; the squad list goes back to its empty entry and sends
    // the same squad again. Winning sends two events, the finished level first.
    const Case cases[] = {
        {"Выиграть уровень", std::nullopt, {"won", "gameplay tutorial"}},
        {"Пропустить туториал", std::nullopt, {"tutorial"}},
        // Two maps of one name: the first is sent; the same choice again sends nothing.
        {"Выбрать карту", "Map_A", {"map Maps/Forest/Map_A"}},
        {"Выбрать карту", "Map_A", {}},
        {"Выбрать карту", "Map_Plain", {"map Map_Plain"}},
        {"Спавн отряда", squad, {"squad " + squad}},
        {"Спавн отряда", squad, {"squad " + squad}},
        {"Спавн волны врагов", std::nullopt, {"wave"}},
        {"Отключить джойстик", "true", {"joystick hidden"}},
        {"Отключить джойстик", "false", {"joystick shown"}},
        {"Отключить механику маны", "true", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value.value_or("<click>"));
        // Empties the log, so the comparison below covers this row's events alone.
        seen.clear();
        EXPECT_EQ(Apply(c.label, c.value), ApplyResult::Applied);
        EXPECT_EQ(seen, c.seen);
    }
    // Switching mana off sent none of the watched events, so its effect is read from the state.
    EXPECT_TRUE(gameplay.IsManaDisabled());
    EXPECT_EQ(Row<DropdownModel>("Спавн отряда")->Value(), 0) << "back on its empty entry";
    // A text that is not among the options is refused, not replaced by a near or default entry.
    EXPECT_EQ(Apply("Спавн отряда", "NoSuchSquad"), ApplyResult::DoesNotFit);
    for (auto& s : subscriptions) s->Dispose();
}

TEST_F(UaServiceTest, LosingFinishesTheLevelLost)
{
    Ua();
    // Keeps the outcome of each finish, so the check below asks for exactly one, and for that one
    // to be lost.
    std::vector<bool> finished;
    auto watch = Events().LevelEvents().LevelFinished()->Subscribe(
        [&](const std::shared_ptr<Level::LevelCompleteData>& done) { finished.push_back(done->IsWin); });
    EXPECT_EQ(Apply("Проиграть уровень"), ApplyResult::Applied);
    EXPECT_EQ(finished, std::vector<bool>{false});
    watch->Dispose();
}

TEST_F(UaServiceTest, ARoomChangePutsTheMapListBackSoTheSameMapIsSentAgain)
{
    Data::DataHub::Instance().Rooms()->mapsPaths = {"Maps/Map_1", "Maps/Map_2"};
    auto& gameplay = Ua().Gameplay();
    std::vector<std::string> sent;
    auto watch = gameplay.OnMapChanged()->Subscribe([&](const std::string& path) { sent.push_back(path); });
    ASSERT_EQ(Apply("Выбрать карту", "Map_2"), ApplyResult::Applied);
    // A null level is enough here: the list is expected to go back on any room change, whatever
    // room comes next.
    Events().LevelEvents().ChangeRoom(nullptr);
    // 0 is the empty entry at the head of the list.
    EXPECT_EQ(gameplay.MapsDropDown()->Value(), 0);
    EXPECT_EQ(sent, std::vector<std::string>{"Maps/Map_2"}) << "the reset sends nothing";
    // With the list still on Map_2 this choice would be no change and would send nothing, as in
    // the gameplay table above.
    ASSERT_EQ(Apply("Выбрать карту", "Map_2"), ApplyResult::Applied);
    EXPECT_EQ(sent, (std::vector<std::string>{"Maps/Map_2", "Maps/Map_2"}));
    watch->Dispose();
}

TEST_F(UaServiceTest, MapNamesAreTheTextAfterTheLastSlash)
{
    // Four paths give five names, since the empty entry is put in front. "Trailing/" has nothing
    // after its slash and becomes an empty name, but it still keeps its place, as does the empty
    // path.
    EXPECT_EQ(Ua::UaGameplay::GetMapNames({"A/B/Map_1", "Map_2", "Trailing/", ""}),
              (std::vector<std::string>{"", "Map_1", "Map_2", "", ""}));
}

// ---------------------------------------------------------------- player data

TEST_F(UaServiceTest, PlayerDataRowsTable)
{
    auto& ua = Ua();
    auto& data = ua.Data();
    const auto cards = Row<DropdownModel>("Добавить 10 осколков")->Options();
    // Entry 0 is the empty one, so at least two are needed before cards[1] may be read; the same
    // goes for the chests below.
    ASSERT_GE(cards.size(), 2u);
    const std::string card = cards[1];
    const auto chests = Row<DropdownModel>("Добавить сундук")->Options();
    ASSERT_GE(chests.size(), 2u);
    // This list opens with the word "None" and not with an empty text, so "None" can be chosen by
    // name in the table.
    EXPECT_EQ(chests[0], "None");
    const std::string chest = chests[1];

    std::vector<std::string> seen;
    std::vector<Engine::DisposablePtr> subscriptions;
    subscriptions.push_back(data.OnReset()->Subscribe([&](Engine::Unit) { seen.push_back("reset"); }));
    subscriptions.push_back(data.OnSkipChestTimer()->Subscribe([&](Engine::Unit) { seen.push_back("chest timer"); }));
    subscriptions.push_back(data.OnAddCoins()->Subscribe([&](int coins) { seen.push_back("coins " + std::to_string(coins)); }));
    subscriptions.push_back(data.OnAddShards()->Subscribe([&](const std::string& id) { seen.push_back("shards " + id); }));
    subscriptions.push_back(data.OnAddCard()->Subscribe([&](const std::string& id) { seen.push_back("card " + id); }));
    subscriptions.push_back(data.OnAddChest()->Subscribe([&](const std::string& id) { seen.push_back("chest " + id); }));

    struct Case {
        const char* label;
        std::optional<std::string> value;
        std::vector<std::string> seen;
    };
    // Shards can be sent twice running, whereas the chest list remembers its choice. The second
    // equal chest is silent, "None" moves the list without sending anything, and after that the
    // same chest counts as a change and is sent again.
    const Case cases[] = {
        {"Reset player profile", std::nullopt, {"reset"}},
        {"Add 100 coins", std::nullopt, {"coins 100"}},
        {"Add 999 999 coins", std::nullopt, {"coins 999999"}},
        {"Skip chest timer", std::nullopt, {"chest timer"}},
        {"Добавить 10 осколков", card, {"shards " + card}},
        {"Добавить 10 осколков", card, {"shards " + card}},
        {"Добавить карту отряда", card, {"card " + card}},
        {"Добавить сундук", chest, {"chest " + chest}},
        {"Добавить сундук", chest, {}},
        {"Добавить сундук", "None", {}},
        {"Добавить сундук", chest, {"chest " + chest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value.value_or("<click>"));
        seen.clear();
        EXPECT_EQ(Apply(c.label, c.value), ApplyResult::Applied);
        // An empty list is an expectation too: the row was applied and still must not have sent
        // anything.
        EXPECT_EQ(seen, c.seen);
    }
    for (auto& s : subscriptions) s->Dispose();
}

TEST_F(UaServiceTest, TheCardListIsTheUnionOfSquadAndSpellIdsInFirstOrder)
{
    auto& hub = Data::DataHub::Instance();
    auto squads = hub.Squads();
    auto spells = hub.Spell();
    // The ids below are read from the first squad and the first spell, so both sources must exist
    // and hold at least one entry.
    ASSERT_TRUE(squads && spells);
    ASSERT_FALSE(squads->squads.empty());
    ASSERT_FALSE(spells->spellsList.empty());
    // A spell that shares a squad card's id, and a repeated squad card.
    const std::string shared = squads->squads.front().id;
    // This id now comes from both sources and may be listed just once, in its place among the
    // squads.
    spells->spellsList.front()->id = shared;
    // Puts the same id into the squads a second time. The vector may move its elements here, which
    // leaves shared untouched because it is a copy.
    squads->squads.push_back(squads->squads.front());

    // The expected list is put together from the two dictionaries: the empty entry, then the
    // squads in their order, then each spell whose id is not there yet.
    std::vector<std::string> expected{""};
    for (const auto& [id, card] : squads->GetCardsInfoAsDictionary()) expected.push_back(id);
    for (const auto& [id, spell] : spells->GetCardsInfoAsDictionary())
        if (id != shared && std::find(expected.begin(), expected.end(), id) == expected.end()) expected.push_back(id);
    EXPECT_EQ(Ua::UaData::CardList(), expected);
    // Checks the expectation itself. If the shared id stood in it twice, the comparison above
    // would no longer prove that repeats are dropped.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), shared), 1);
    // The service is built after the content was changed, so both rows must show the list computed
    // above.
    Ua();
    EXPECT_EQ(Row<DropdownModel>("Добавить карту отряда")->Options(), expected);
    EXPECT_EQ(Row<DropdownModel>("Добавить 10 осколков")->Options(), expected);
}

// ---------------------------------------------------------------- debug

TEST_F(UaServiceTest, DebugRowsTable)
{
    auto& debug = Ua().UaDebug();
    int updated = 0;
    debug.OnUpdated().Add(Services::Events::ListenerId::Of(this), [&](Brimrock::Ua::IUaDebug*) { ++updated; });
    // Records each value sent, so the table can ask for exactly one true and not just for a last
    // state.
    std::vector<bool> targets;
    auto watch = debug.OnGroupTargetUpdated()->Subscribe([&](bool shown) { targets.push_back(shown); });

    struct Case {
        const char* label;
        std::string value;
        std::function<bool()> effect;
        int updates;
    };
    // The speed slider ends at 1, so asking for 3 gives 1. Of these rows the health bars alone are
    // expected to raise OnUpdated; the rest is read from the service or from the target event.
    const Case cases[] = {
        {"Скорость игры", "0.25", [&] { return debug.TimeScale() == 0.25f; }, 0},
        {"Скорость игры", "3", [&] { return debug.TimeScale() == 1.0f; }, 0},
        {"Эффекты в игре", "false", [&] { return !debug.AreEffectsEnabled(); }, 0},
        {"HP mobs", "true", [&] { return debug.AreHealthBarsEnabled(); }, 1},
        {"State mobs", "true", [&] { return debug.AreStatsInfoEnabled(); }, 0},
        {"Group target point", "true", [&] { return targets == std::vector<bool>{true}; }, 0},
        {"угол втыкания стрел", "ToCenter",
         [&] { return debug.PierceRotationType() == Data::BulletPierceRotationType::ToCenter; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value);
        // Counts afresh for each row, so one row's notification is not credited to the next.
        updated = 0;
        EXPECT_EQ(Apply(c.label, c.value), ApplyResult::Applied);
        EXPECT_TRUE(c.effect());
        EXPECT_EQ(updated, c.updates);
    }
    auto& prefs = *Services::ServicesHub::Instance().PrefsService();
    // Each fallback is the opposite of the expected value, so a preference that was not written
    // fails instead of passing by default.
    EXPECT_FALSE(prefs.GetBool(Services::PrefsKeys::Ua::AreEffectsEnabled, true));
    EXPECT_TRUE(prefs.GetBool(Services::PrefsKeys::Ua::AreHealthBarsEnabled, false));
    watch->Dispose();
    debug.OnUpdated().Remove(Services::Events::ListenerId::Of(this));
}

TEST_F(UaServiceTest, ThePierceListStartsOnTheBulletsValue)
{
    auto bullets = Data::DataHub::Instance().Bullets();
    ASSERT_NE(bullets, nullptr);
    // Set before the build, and to the last entry of the list, so a row that merely started on its
    // first entry would fail.
    bullets->pierceRotationType = Data::BulletPierceRotationType::RandomInStartRotation;
    auto& debug = Ua().UaDebug();
    EXPECT_EQ(debug.PierceRotationType(), Data::BulletPierceRotationType::RandomInStartRotation);
    auto list = Row<DropdownModel>("угол втыкания стрел");
    EXPECT_EQ(list->Options(),
              (std::vector<std::string>{"None", "ToCenter", "RandomInCurrentRotation", "RandomInStartRotation"}));
    // The position of RandomInStartRotation in the list above, counted from 0.
    EXPECT_EQ(list->Value(), 3);
}

TEST_F(UaServiceTest, OverlaysAreMadeOnceAndDestroyedWithTheirSwitch)
{
    auto& debug = Ua().UaDebug();
    for (const char* label : {"Character counters", "Показать фпс"}) {
        SCOPED_TRACE(label);
        // Asks the service anew on each call, so it follows the overlay from made to gone; a
        // pointer taken once would not.
        const auto shown = [&] { return std::string(label) == "Показать фпс" ? debug.FpsObject() : debug.Counters(); };
        ASSERT_EQ(Apply(label, "true"), ApplyResult::Applied);
        Engine::GameObject* made = shown();
        ASSERT_NE(made, nullptr);
        // Taken while the object lives: a handle made from a destroyed object's pointer reads freed memory.
        const Engine::Handle<Engine::GameObject> madeHandle(made);
        // Switching on what is already on must keep the object, which the pointer comparison below
        // proves.
        EXPECT_EQ(Apply(label, "true"), ApplyResult::Applied);
        EXPECT_EQ(shown(), made) << "on again makes nothing new";
        ASSERT_EQ(Apply(label, "false"), ApplyResult::Applied);
        // The service lets go of its pointer at once, while the object itself is checked after the
        // next frame.
        EXPECT_EQ(shown(), nullptr);
        Engine::Runtime::Step();
        EXPECT_FALSE(madeHandle.Get());
    }
    // The loop left both overlays switched off, so this one is made again to look inside it.
    ASSERT_EQ(Apply("Показать фпс", "true"), ApplyResult::Applied);
    auto* presenter = debug.FpsObject()->GetComponentInChildren<Services::Fps::FpsUiPresenter>();
    ASSERT_NE(presenter, nullptr);
    EXPECT_NE(presenter->fpsService, nullptr) << "the project context injects the overlay";
}

TEST_F(UaServiceTest, TheOutlineSwitchWritesItsPreferenceAndSwitchesTheGameCameraOutline)
{
    // Builds by hand the bit of scene the switch needs: scene references that name the game
    // camera, and the outline effect on a child of that camera, not on the camera itself.
    Engine::GameObject* game = Engine::GameObject::Create("Game");
    auto* refs = game->AddComponent<Flow::GameSceneRefs>();
    Engine::GameObject* cameraObject = Engine::GameObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    Engine::GameObject* outlineObject = Engine::GameObject::Create("Outline");
    outlineObject->GetTransform()->SetParent(cameraObject->GetTransform());
    auto* outline = outlineObject->AddComponent<Engine::OutlineEffect>();
    // Starts off, so that a later "on" can only come from the row.
    outline->SetEnabled(false);
    refs->gameCamera = camera;

    // Written before the service is built, as the row takes its start from it. The scene's outline
    // stays off all the same.
    Corvel::CustomPlayerPrefs::SetBool(Services::PrefsKeys::Ua::IsOutlineTurned, true);
    Ua();
    EXPECT_TRUE(Row<TumblerModel>("Обводка персонажей")->Value()) << "shown from the preference";
    EXPECT_FALSE(outline->Enabled()) << "switched only when the row changes";

    // The outline is off already, so this step shows in the preference alone; the step after it
    // moves both.
    ASSERT_EQ(Apply("Обводка персонажей", "false"), ApplyResult::Applied);
    // The fallback is again the opposite of what is expected, so a missing key cannot pass for a
    // written one.
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::GetBool(Services::PrefsKeys::Ua::IsOutlineTurned, true));
    ASSERT_EQ(Apply("Обводка персонажей", "true"), ApplyResult::Applied);
    EXPECT_TRUE(outline->Enabled());
    EXPECT_TRUE(Corvel::CustomPlayerPrefs::GetBool(Services::PrefsKeys::Ua::IsOutlineTurned, false));

    // A camera without the effect: the preference is written, one warning, nothing else.
    Engine::DestroyImmediate(outlineObject);
    // Starts after the effect is gone, so the one warning counted below belongs to the switch that
    // finds no outline.
    Engine::LogCapture capture;
    ASSERT_EQ(Apply("Обводка персонажей", "false"), ApplyResult::Applied);
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::GetBool(Services::PrefsKeys::Ua::IsOutlineTurned, true));
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u);
}

TEST_F(UaServiceTest, UpdateValuesReportsAMissingServiceAndTheRefreshResult)
{
    Ua();
    auto status = Ua().UaDebug().StatusLine();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Label(), "");
    // No spreadsheet service is registered yet, so the click must be answered in the status line
    // and still count as applied.
    ASSERT_EQ(Apply("Update values"), ApplyResult::Applied);
    EXPECT_EQ(status->Label(), "sorry, service not init");

    auto sheet = std::make_shared<FakeSheet>();
    // Registers the fake under the interface the row asks for. The menu is already built, so the
    // row has to look the service up on each click. The test keeps its own pointer to count calls
    // and to answer.
    Modules::General::Services::CreateService<Content::IGoogleSpreadsheetService, FakeSheet>(sheet).AsSingleton();
    ASSERT_EQ(Apply("Update values"), ApplyResult::Applied);
    EXPECT_EQ(sheet->calls, 1);
    EXPECT_EQ(status->Label(), "pending...");
    // Fatal, because the next line calls it.
    ASSERT_TRUE(sheet->pending);
    // Ends the refresh by hand: heroes updated, enemies not. The text below shows the flags in
    // that order.
    sheet->pending(true, false);
    EXPECT_EQ(status->Label(), "update heroes: True; enemies: False");
    ASSERT_EQ(Apply("Update values"), ApplyResult::Applied);
    // This is the callback of the second click, which took the place of the first. The flags are
    // swapped so that a mixed-up order would show.
    sheet->pending(false, true);
    EXPECT_EQ(status->Label(), "update heroes: False; enemies: True");
}

TEST_F(UaServiceTest, TheTestExceptionReachesTheCrashSinkAndTheNextFrameRuns)
{
    Engine::Sdk::CrashReporter::Install();
    // Drops earlier reports, so the two lines counted below stem from the two clicks here.
    Engine::Sdk::CrashReporter::Clear();
    DevContent& host = Host();
    host.SetActive(true);
    // Pages count from 0, so 2 is the debug page, which holds this button.
    host.Tabs()->SelectTab(2);
    // Found by the button's caption in Row()'s second pass, as the row's label is another text.
    auto button = Row<Modules::UaMenu::ButtonModel>("Send Exception");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Label(), "Send exception to crashlytics ");
    // The model knows its view by handle. Both the view and the button inside it must exist before
    // the click can be delivered.
    auto* view = dynamic_cast<Modules::UaMenu::ButtonView*>(button->widgetInstance.Get());
    ASSERT_TRUE(view && view->button.Get());

    Engine::LogCapture capture;
    // A pointer's click, through the UI's event delivery.
    Engine::PointerEventData click(Engine::EventSystem::current);
    // True means a handler took the click. The exception it throws has to be caught on the way, or
    // it would end the test here.
    EXPECT_TRUE(Engine::ExecuteEvents::Execute(view->button->GetGameObject(), click, Engine::ExecuteEvents::pointerClickHandler));
    // A script's click.
    EXPECT_EQ(host.Apply("Send Exception", std::nullopt), ApplyResult::Applied);
    const auto lines = Engine::Sdk::CrashReporter::Lines();
    // One report for each way of clicking, so neither swallows the exception nor reports it twice.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) EXPECT_NE(line.find("[Crashlytics]"), std::string::npos);
    EXPECT_NE(lines[0].find("This is test crashlytics exception"), std::string::npos);
    // A step that counts exactly one frame shows that the loop goes on after the exceptions.
    const auto frame = Engine::Time::FrameCount();
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::Time::FrameCount(), frame + 1);
    // Undoes Install(), so later tests run without the crash sink.
    Engine::Sdk::CrashReporter::Uninstall();
}

// ---------------------------------------------------------------- camera

class UaCameraTest : public UaServiceTest {
protected:
    void SetUp() override
    {
        // The base goes first, since it resets the singletons; the sky is put in place on top of
        // that. The base's TearDown takes it out of the render settings again.
        UaServiceTest::SetUp();
        sky = std::make_shared<Engine::Material>(Engine::Shader::Find("Skybox/Gradient"));
        // White is a start colour that the black painted by the first switch-on stands out from.
        for (const char* property : {"_Color1", "_Color2", "_Color3"}) sky->SetColor(property, Engine::Color::white);
        Engine::RenderSettings::skybox = sky;
    }
    // Gives the three colours in the order of the theme's list, so the two can be compared
    // directly.
    std::vector<Engine::Color> Sky() const
    {
        return {sky->GetColor("_Color1"), sky->GetColor("_Color2"), sky->GetColor("_Color3")};
    }
    // The same material that the render settings hold, kept here so a test can read what the menu
    // painted.
    std::shared_ptr<Engine::Material> sky;
};

TEST_F(UaCameraTest, CameraStartsOnTheDefaultPresetAndAPresetMovesTheThreeSliders)
{
    auto data = Data::DataHub::Instance().CameraData();
    ASSERT_NE(data, nullptr);
    // The figures are distance, angle and field of view, in that order.
    Data::Game::CameraData::CameraPreset near{60.0f, 40.0f, 30.0f};
    Data::Game::CameraData::CameraPreset far{120.0f, 55.0f, 35.0f};
    data->presets.Clear();
    data->presets.Add("near", near);
    data->presets.Add("far", far);
    data->presets.Add("same", Data::Game::CameraData::CameraPreset{120.0f, 20.0f, 25.0f});
    // The default is the second entry on purpose, so a camera that simply took the first one would
    // start at 60 and fail.
    data->defaultPreset = "far";

    auto& camera = Ua().Camera();
    EXPECT_EQ(camera.Distance()->Value(), 120.0f);
    EXPECT_EQ(camera.Angle()->Value(), 55.0f);
    EXPECT_EQ(camera.Fov()->Value(), 35.0f);
    auto presets = Row<DropdownModel>("Пресет");
    EXPECT_EQ(presets->Options(), (std::vector<std::string>{"near", "far", "same"}));
    // "far" is at position 1, counted from 0.
    EXPECT_EQ(presets->Value(), 1);

    std::vector<float> distances;
    auto watch = camera.Distance()->Subscribe([&](float d) { distances.push_back(d); });
    // Drops whatever the subscription itself delivered, so the record holds just the changes the
    // presets cause.
    distances.clear();
    ASSERT_EQ(Apply("Пресет", "near"), ApplyResult::Applied);
    // Exactly one value: the preset must set the distance once, straight to 60, with no steps in
    // between.
    EXPECT_EQ(distances, std::vector<float>{60.0f});
    EXPECT_EQ(camera.Angle()->Value(), 40.0f);
    EXPECT_EQ(Row<SliderModel>("FOV")->Value(), 30.0f);
    ASSERT_EQ(Apply("Пресет", "far"), ApplyResult::Applied);
    distances.clear();
    // An equal distance changes nothing; the other two still apply.
    ASSERT_EQ(Apply("Пресет", "same"), ApplyResult::Applied);
    EXPECT_TRUE(distances.empty());
    EXPECT_EQ(camera.Angle()->Value(), 20.0f);
    EXPECT_EQ(camera.Fov()->Value(), 25.0f);

    // The target is a reference to the service's own value, read after the row was applied.
    struct Case {
        const char* label;
        std::string value;
        const Brimrock::Ua::IUaCamera::FloatValue& target;
        float expected;
    };
    // Three of the rows go past the end of a slider: the angle 100 stops at 90, the field of view
    // 1 at 1.4 and the Z offset 60 at 50. The others lie within range and arrive unchanged,
    // negative ones too.
    const Case cases[] = {
        {"Расстояние", "80", camera.Distance(), 80.0f},  {"Наклон", "100", camera.Angle(), 90.0f},
        {"FOV", "1", camera.Fov(), 1.4f},               {"Поворот", "-90", camera.Rotation(), -90.0f},
        {"Смещение X", "5", camera.OffsetX(), 5.0f},    {"Смещение Y", "-7", camera.OffsetY(), -7.0f},
        {"Смещение Z", "60", camera.OffsetZ(), 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value);
        EXPECT_EQ(Apply(c.label, c.value), ApplyResult::Applied);
        EXPECT_FLOAT_EQ(c.target->Value(), c.expected);
    }
    watch->Dispose();
}

TEST_F(UaCameraTest, CameraDataWithoutItsDefaultPresetGivesAnEmptyListAndAppliesNothing)
{
    // Two ways to have no usable default: no presets at all, or presets among which "missing" is
    // not found. Both must end the same.
    for (const bool emptyMap : {true, false}) {
        SCOPED_TRACE(emptyMap ? "no presets" : "a default not among them");
        // Each pass needs a new service, as the presets are read while it is built.
        BrimTest::ResetGameSingletons();
        auto data = Data::DataHub::Instance().CameraData();
        ASSERT_NE(data, nullptr);
        if (emptyMap) data->presets.Clear();
        data->defaultPreset = "missing";
        // Opened before the build, since an error would be logged during it.
        Engine::LogCapture capture;
        auto& camera = Ua().Camera();
        // The distance stays at 0 because no preset was applied, not even another one from the
        // list.
        EXPECT_EQ(camera.Distance()->Value(), 0.0f);
        auto presets = Row<DropdownModel>("Пресет");
        // The list is empty even in the second pass, where presets do exist, so choosing one by
        // name is refused below.
        EXPECT_TRUE(presets->Options().empty());
        EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u) << "the in-game camera reports it, once";
        EXPECT_EQ(Apply("Пресет", "missing"), ApplyResult::DoesNotFit);
        EXPECT_EQ(camera.Distance()->Value(), 0.0f);
        // Takes this pass's menu away at once, without waiting for a frame, so the next pass
        // starts without it.
        Engine::DestroyImmediate(Host().GetGameObject());
    }
}

TEST_F(UaCameraTest, BackgroundColourPaintsTheSkyAndTheThemeColoursComeBack)
{
    auto themes = Data::DataHub::Instance().Themes();
    ASSERT_NE(themes, nullptr);
    const Engine::Color a{0.1f, 0.2f, 0.3f, 1.0f}, b{0.4f, 0.5f, 0.6f, 1.0f}, c{0.7f, 0.8f, 0.9f, 1.0f};
    // Three different colours, so the test also sees which of them goes back to which property.
    themes->skyColorForUa = {a, b, c};
    auto& camera = Ua().Camera();
    const Engine::Color black = Engine::Color::black;
    const Engine::Color white = Engine::Color::white;
    const Engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};

    struct Step {
        const char* label;
        std::string value;
        std::vector<Engine::Color> sky;
    };
    // Switching on paints all three properties with the stored colour, which is black at first.
    // Switching off puts the theme's a, b and c back. White chosen while off leaves the sky alone
    // but is kept, so the next switch-on paints white and not red.
    const Step steps[] = {
        {"Задать цвет фона", "true", {black, black, black}},
        {"Цвет фона", "#FF0000", {red, red, red}},
        {"Задать цвет фона", "false", {a, b, c}},
        // While off only the value changes.
        {"Цвет фона", "#FFFFFF", {a, b, c}},
        {"Задать цвет фона", "true", {white, white, white}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.label) + "=" + step.value);
        ASSERT_EQ(Apply(step.label, step.value), ApplyResult::Applied);
        // All three properties are compared after each step, so one left behind would show.
        EXPECT_EQ(Sky(), step.sky);
    }
    EXPECT_TRUE(camera.BackColorEnabled()->Value());
    EXPECT_EQ(camera.BackColor()->Value(), white);
}

TEST_F(UaCameraTest, ThemesWithTwoSkyColoursLeaveTheThirdWithOneWarning)
{
    const Engine::Color a{0.1f, 0.2f, 0.3f, 1.0f}, b{0.4f, 0.5f, 0.6f, 1.0f};
    // Two colours for three sky properties, so switching off has nothing to give the third.
    Data::DataHub::Instance().Themes()->skyColorForUa = {a, b};
    Ua();
    ASSERT_EQ(Apply("Задать цвет фона", "true"), ApplyResult::Applied);
    // Opened after the first switch-on, so what is counted are the warnings from the first
    // switch-off onwards.
    Engine::LogCapture capture;
    ASSERT_EQ(Apply("Задать цвет фона", "false"), ApplyResult::Applied);
    // The third property keeps the black that switching on had painted; the first two go back to
    // the theme.
    EXPECT_EQ(Sky(), (std::vector<Engine::Color>{a, b, Engine::Color::black}));
    ASSERT_EQ(Apply("Задать цвет фона", "true"), ApplyResult::Applied);
    // The second switch-off meets the same gap, yet the count below stays at one: the warning is
    // not repeated.
    ASSERT_EQ(Apply("Задать цвет фона", "false"), ApplyResult::Applied);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u);
}

TEST_F(UaCameraTest, ThePanelIsAtNinetyPercentOnceBuiltAndFollowsItsSlider)
{
    DevContent& host = Host();
    ASSERT_TRUE(host.menuObject.Get());
    // Taken before the slider moves, to show afterwards that the colour itself was left alone.
    const Engine::Color before = host.menuObject->color;
    EXPECT_FLOAT_EQ(host.menuObject->color.a, 0.9f);
    ASSERT_EQ(Apply("Прозрачность панели", "0.3"), ApplyResult::Applied);
    EXPECT_FLOAT_EQ(host.menuObject->color.a, 0.3f);
    // The slider is meant to change the alpha; red stands here for the rest of the colour.
    EXPECT_EQ(host.menuObject->color.r, before.r);
}

} // namespace
