/*
 * Exercises the in-game widgets on real engine objects and checks the visible state they leave:
 * active flags, transforms, label text and event subscriptions. The base fixture writes small
 * prefab templates to disk, points the runtime's content folder at them, and supplies a character,
 * a skin and the event bus. The health bar tests go through HealthBarHandler, which builds its bar
 * from those templates. The other tests assemble a widget by hand and call it directly. A derived
 * fixture leaves the templates out to cover the failure path.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"
#include "ui/widgets/BulletBar.h"
#include "ui/widgets/HealthBar.h"
#include "ui/widgets/HealthBarHandler.h"
#include "ui/widgets/Indicator.h"
#include "ui/widgets/IngameMessage.h"
#include "ui/widgets/UiToggleButton.h"

#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace Brimrock::Ui;
using Brimrock::Services::ServicesHub;

namespace {

// The bar templates, written into a content folder of the test's own: a root with the
// bullet-bar anchor below it.
constexpr const char* kBarTemplate = R"({
  "$type": "GameObject",
  "components": [{"$type": "HealthBar", "root": {"$path": "Root"}, "bulletBarRoot": {"$path": "Root/Bullets"}}],
  "children": [{"name": "Root", "children": [{"name": "Bullets", "components": [{"$type": "RectTransform"}]}]}]
})";
// This goes in its own file because the bullet bar is a separate prefab; the tests look for it
// beneath the Bullets anchor of the bar template.
constexpr const char* kBulletBarTemplate = R"({"$type": "GameObject", "components": [{"$type": "BulletBar"}]})";

// Hands out whatever transform the fixture stores in it and owns nothing; barRoot is null until
// SetUp fills it.
struct FakeSkin final : Brimrock::Character::ISkinHandler {
    Transform* barRoot = nullptr;
    Transform* HealthBarRoot() const override { return barRoot; }
};
// Adds no behaviour, because only its address matters: the tests compare it with the pointers the
// bars report.
struct FakeCharacter final : Brimrock::Character::ICharacterManager {};

class WidgetTest : public BrimTest::EngineTest {
protected:
    // The folders are made whether or not templates are written, so the two fixtures differ only
    // in the template files.
    void Configure(RuntimeConfig& config) override
    {
        contentDir_ = BrimTest::FreshDataDir("widgets-content");
        const auto common = std::filesystem::path(contentDir_) / "Resources/Prefabs/Common";
        std::filesystem::create_directories(common);
        if (writeTemplates_) {
            // Each stream is a temporary that closes at the end of its statement, so the JSON is
            // fully on disk before the next line runs. Hero and enemy bars share one layout and
            // differ only by file name.
            std::ofstream(common / "HeroHealthBar.json") << kBarTemplate;
            std::ofstream(common / "EnemyHealthBar.json") << kBarTemplate;
            std::ofstream(common / "Common_BulletBar.json") << kBulletBarTemplate;
        }
        config.contentDir = contentDir_;
    }
    // The engine comes up before any object is created, and the hub is reset before the bus is
    // fetched, so the test holds the bus of the fresh hub and no subscriptions from an earlier
    // test.
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ServicesHub::ResetForTests();
        bus = ServicesHub::Instance().EventsService();
        character = GameObject::Create("Hero");
        skin.barRoot = GameObject::Create("BarRoot")->GetTransform();
        skin.barRoot->SetParent(character->GetTransform(), false);
    }
    // Undoes the setup in reverse: the fixture drops its share of the bus before the hub is reset,
    // and the content folder goes last, once the engine has been torn down.
    void TearDown() override
    {
        bus.reset();
        ServicesHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
        std::filesystem::remove_all(contentDir_);
    }

    // Passes the addresses of the fixture's own skin and hero, so a handler must not be used
    // beyond the fixture's life. The bar starts with 100 health, the value the hero test reads
    // back.
    HealthBarHandler* MakeHandler(CharacterType type, bool bulletBar)
    {
        auto* handler = character->AddComponent<HealthBarHandler>();
        handler->Initialize(type, &skin, 100, &hero, nullptr, bus, bulletBar);
        return handler;
    }

    // Read inside Configure, so a derived fixture has to change it before calling the base
    // version.
    bool writeTemplates_ = true;
    std::string contentDir_;
    std::shared_ptr<Brimrock::Services::Events::IEventsService> bus;
    GameObject* character = nullptr;
    FakeSkin skin;
    FakeCharacter hero;
};

// Clears the flag first and then delegates, which yields a valid but empty prefab folder.
class WidgetTestWithoutTemplates : public WidgetTest {
protected:
    void Configure(RuntimeConfig& config) override
    {
        writeTemplates_ = false;
        WidgetTest::Configure(config);
    }
};

} // namespace

// The bar's own switch and its root's visibility are two layers.
TEST_F(WidgetTest, SetBarActiveStoresTheSwitchOnlyWhenGlobal)
{
    struct Case {
        bool isActive, globalActivity;
        bool rootShown, switchOn;
    };
    // The rows share one bar, so their order matters. Row one turns the switch off; row two shows
    // the root with a non-global call and the switch stays off. Row three turns both on, and row
    // four hides the root while the switch stays on.
    const Case cases[] = {{false, true, false, false}, {true, false, true, false}, {true, true, true, true}, {false, false, false, true}};
    auto* bar = GameObject::Create("Bar")->AddComponent<HealthBar>();
    bar->root = GameObject::Create("Root")->GetTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isActive << c.globalActivity);
        bar->SetBarActive(c.isActive, c.globalActivity);
        EXPECT_EQ(bar->root->GetGameObject()->ActiveSelf(), c.rootShown);
        EXPECT_EQ(bar->IsBarActive(), c.switchOn);
    }
}

TEST_F(WidgetTest, AHerosBarIsMadeUnderTheSkinWithItsBulletBar)
{
    HealthBarHandler* handler = MakeHandler(CharacterType::Hero, true);
    HealthBar* bar = handler->GetHealthBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTransform()->Parent(), skin.barRoot);
    EXPECT_EQ(bar->Manager(), &hero);
    EXPECT_EQ(bar->InitHealth(), 100);
    EXPECT_TRUE(bar->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->IsBarActive()) << "the developer preference is off";
    ASSERT_NE(bar->BulletBarRoot(), nullptr);
    auto* bullets = bar->BulletBarRoot()->GetGameObject()->GetComponentInChildren<BulletBar>(true);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->Hero(), &hero);

    // Showing raises both layers, whereas hiding lowers only the root.
    handler->Show(true);
    EXPECT_TRUE(bar->IsBarActive());
    EXPECT_TRUE(bar->root->GetGameObject()->ActiveSelf());
    handler->Show(false);
    EXPECT_TRUE(bar->IsBarActive()) << "hiding leaves the switch";
    EXPECT_FALSE(bar->root->GetGameObject()->ActiveSelf());

    // The preference is set after the first bar exists, so a second handler is needed to see it
    // take effect during Initialize, without any call to Show. That handler asks for no bullet
    // bar, so its anchor exists but stays empty.
    ServicesHub::Instance().PrefsService()->SetBool(Brimrock::Services::PrefsKeys::Ua::AreHealthBarsEnabled, true);
    GameObject* other = GameObject::Create("Other");
    auto* second = other->AddComponent<HealthBarHandler>();
    second->Initialize(CharacterType::Hero, &skin, 50, &hero, nullptr, bus, false);
    EXPECT_TRUE(second->GetHealthBar()->IsBarActive());
    EXPECT_EQ(second->GetHealthBar()->BulletBarRoot()->GetGameObject()->GetComponentInChildren<BulletBar>(true), nullptr);
}

TEST_F(WidgetTest, AnEnemysBarWaitsForTheNextSpawnOnly)
{
    HealthBarHandler* handler = MakeHandler(CharacterType::Enemy, false);
    GameObject* barObject = handler->GetHealthBar()->GetGameObject();
    EXPECT_FALSE(barObject->ActiveSelf());
    bus->CharacterEvents().SpawnedEnemies(nullptr);
    EXPECT_TRUE(barObject->ActiveSelf());
    // Hidden by hand so that a second reaction to the event would be noticeable; the subscriber
    // count of zero then confirms that the handler has unsubscribed.
    barObject->SetActive(false);
    bus->CharacterEvents().SpawnedEnemies(nullptr);
    EXPECT_FALSE(barObject->ActiveSelf()) << "only the first spawn counts";
    EXPECT_EQ(bus->CharacterEvents().OnEnemiesSpawned().Count(), 0u);
}

TEST_F(WidgetTestWithoutTemplates, AMissingTemplateIsLoggedAndLeavesNoBar)
{
    // Capturing has to begin before the handler is made, since the error is logged during
    // Initialize. The count is checked again at the end to show that later calls add no further
    // errors.
    LogCapture capture;
    HealthBarHandler* handler = MakeHandler(CharacterType::Enemy, false);
    EXPECT_EQ(handler->GetHealthBar(), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Prefabs/Common/EnemyHealthBar"));
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    EXPECT_EQ(bus->CharacterEvents().OnEnemiesSpawned().Count(), 0u) << "no bar to wait for";
    handler->Show(true); // nothing to show
    handler->Show(false);
    bus->CharacterEvents().SpawnedEnemies(nullptr);
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

TEST_F(WidgetTest, AnIndicatorShowsMovesAndTurnsItsArrow)
{
    GameObject* arrow = GameObject::CreateWithTransform<RectTransform>("Indicator");
    GameObject* image = GameObject::CreateWithTransform<RectTransform>("Image", arrow->GetTransform());
    // The object stays inactive while the component is added and wired, so it is activated with
    // imageRoot already set.
    arrow->SetActive(false);
    auto* indicator = arrow->AddComponent<Indicator>();
    indicator->imageRoot = image->GetTransform();
    arrow->SetActive(true);

    indicator->SetState(false);
    EXPECT_FALSE(image->ActiveSelf());
    indicator->SetState(true);
    EXPECT_TRUE(image->ActiveSelf());
    // Only x and y reach the anchored position; the depth of 7 is dropped.
    indicator->SetPosition({120, -40, 7});
    EXPECT_EQ(static_cast<RectTransform*>(arrow->GetTransform())->AnchoredPosition(), Vector2(120, -40));
    indicator->SetRotation(90);
    EXPECT_NEAR(arrow->GetTransform()->EulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(indicator->ImageRoot(), image->GetTransform());
}

TEST_F(WidgetTest, AMessageRestoresItselfFillsItsLabelAndFacesItsTarget)
{
    struct Case {
        const char* format;
        const char* text;
        const char* shown;
    };
    // An empty format shows the text as it is; otherwise every placeholder takes the same text, so
    // "{}!{}" with "x" gives "x!x".
    const Case cases[] = {{"", "12", "12"}, {"-{} hp", "12", "-12 hp"}, {"{}!{}", "x", "x!x"}};
    GameObject* camera = GameObject::Create("Camera");
    camera->GetTransform()->SetRotation(Quaternion::Euler(30, 45, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        GameObject* go = GameObject::Create("Message");
        // The scale of 2 is in place before activation and is the one Initialize must bring back
        // after the object is shrunk to 0.5.
        go->GetTransform()->SetLocalScale({2, 2, 2});
        go->SetActive(false);
        auto* message = go->AddComponent<IngameMessage>();
        message->label = go->AddComponent<Text>();
        message->messageFormat = c.format;
        go->SetActive(true);
        // The message service drifts and shrinks it; a new use starts from the made state.
        go->GetTransform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        go->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));

        message->Initialize(c.text, camera->GetTransform());
        EXPECT_EQ(message->Label()->text, c.shown);
        EXPECT_EQ(go->GetTransform()->LocalScale(), Vector3(2, 2, 2));
        // Initialize clears the 90 degree turn but does not yet face the camera; that takes the
        // frame stepped next. The camera is tilted and turned so the two directions cannot be
        // confused.
        EXPECT_LT(Vector3::Distance(go->GetTransform()->Forward(), Vector3::forward), 1e-4f);
        Runtime::Step();
        EXPECT_LT(Vector3::Distance(go->GetTransform()->Forward(), camera->GetTransform()->Forward()), 1e-4f);
    }
}

TEST_F(WidgetTest, AToggleButtonShowsTheLookOfItsState)
{
    auto* toggle = GameObject::Create("Toggle")->AddComponent<UiToggleButton>();
    toggle->enabledObject = GameObject::Create("On");
    toggle->disabledObject = GameObject::Create("Off");
    // Going on, off and on again checks the change in both directions, with exactly one of the two
    // looks active each time.
    for (bool state : {true, false, true}) {
        toggle->SetState(state);
        EXPECT_EQ(toggle->enabledObject->ActiveSelf(), state);
        EXPECT_EQ(toggle->disabledObject->ActiveSelf(), !state);
    }
    EXPECT_EQ(toggle->MainButton(), nullptr);
}
