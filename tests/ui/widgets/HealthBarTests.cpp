// The character health bars: the fill and its trail, the hit pulse, the two-layer
// visibility (the switch and the countdown), camera facing, the bar variants, the boss
// bar and one clip of the bullet bar.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/flow/GameSceneRefs.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/PrefsKeys.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/BossHealthBarHandler.h"
#include "ui/widgets/ClipHandler.h"
#include "ui/widgets/HealthBar.h"
#include "ui/widgets/HealthBarHandler.h"

#include <cmath>

namespace HealthBarTest {

using Brimrock::Character::ICharacterManager;

// A character that is only a root object.
class Character final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    // Read through IsHero. The dynamic bar stops following hits for a character that is not a
    // hero, so the tests need both kinds.
    bool hero = true;
    bool IsHero() const override { return hero; }
    Engine::GameObject* Root() const override { return GetGameObject(); }
};

} // namespace HealthBarTest

BRIM_COMPONENT(HealthBarTest::Character, "HealthBarTest")

namespace HealthBarTest {
namespace {

using namespace Engine;
using Brimrock::Services::Events::DamageType;
using Brimrock::Ui::BossHealthBarHandler;
using Brimrock::Ui::CardPopupType;
using Brimrock::Ui::CharacterType;
using Brimrock::Ui::ClipHandler;
using Brimrock::Ui::DynamicHealthBar;
using Brimrock::Ui::HealthBar;
using Brimrock::Ui::HealthBarHandler;
using Brimrock::Ui::UiHealthBar;

// The fixture gives two characters and builds bars from bare rectangles. Health changes, deaths
// and card events go through the shared bus and not to a bar directly, so each test also covers
// the bar's choice of whose events it answers. Run then moves time on to check delays and
// movements.
class HealthBarTest : public BrimTest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        hero = MakeCharacter("Hero", true);
        other = MakeCharacter("Other", true);
    }

    static Character* MakeCharacter(const char* name, bool isHero)
    {
        auto* character = GameObject::Create(name)->AddComponent<Character>();
        character->hero = isHero;
        return character;
    }
    // Tests call this before MakeBar, as a plain bar takes its switch from the preference when it
    // is made.
    static void SetPreference(bool enabled)
    {
        Brimrock::Services::ServicesHub::Instance().PrefsService()->SetBool(
            Brimrock::Services::PrefsKeys::Ua::AreHealthBarsEnabled, enabled);
    }

    // A bar with a 200-wide fill and trail (centred, so the empty position is -200), a
    // highlight and a root, built inactive so that it wakes with its fields set.
    template <class Bar = HealthBar>
    Bar* MakeBar(int health, ICharacterManager* character, bool initialize = true)
    {
        GameObject* object = GameObject::CreateWithTransform<RectTransform>("Bar");
        object->SetActive(false);
        GameObject* rootObject = GameObject::CreateWithTransform<RectTransform>("Root", object->GetTransform());
        auto* bar = object->AddComponent<Bar>();
        bar->root = rootObject->GetTransform();
        bar->mainProgress = MakeRect("Main", rootObject);
        bar->animatedProgress = MakeRect("Trail", rootObject);
        bar->highlight = MakeRect("Highlight", rootObject)->GetGameObject()->AddComponent<Image>();
        object->SetActive(true);
        if (initialize) bar->Initialize(health, character);
        return bar;
    }
    static RectTransform* MakeRect(const char* name, GameObject* parent)
    {
        auto* rect = static_cast<RectTransform*>(
            GameObject::CreateWithTransform<RectTransform>(name, parent->GetTransform())->GetTransform());
        rect->SetSizeDelta({200.0f, 20.0f});
        return rect;
    }

    // Amount is the signed change, negative for damage, and health is the value after it. The bar
    // takes its new value from health, so the two have to agree unless a test means them not to.
    void Hit(ICharacterManager* character, int amount, int health)
    {
        // The event carries an Object, which ICharacterManager is not. The cast reaches it through
        // the concrete Character, which derives from both.
        bus->CharacterEvents().ChangeHealth(amount, health, dynamic_cast<Object*>(character), false, DamageType{});
    }
    static float MainX(const HealthBar* bar) { return bar->mainProgress->LocalPosition().x; }
    static float TrailX(const HealthBar* bar) { return bar->animatedProgress->LocalPosition().x; }
    static bool RootShown(const HealthBar* bar) { return bar->root->GetGameObject()->ActiveSelf(); }
    static float RootScale(const HealthBar* bar) { return bar->root->LocalScale().x; }
    static float Flash(const HealthBar* bar) { return bar->highlight->color.a; }

    Character* hero = nullptr;
    Character* other = nullptr;
};

// The switch follows the preference; the first draw is immediate, so no countdown runs
// and a switched-on bar stays shown until a hit's countdown ends.
TEST_F(HealthBarTest, ABarStartsFullWithItsEmptyPositionFromTheFillAndTheSwitchFromThePreference)
{
    for (bool preference : {false, true}) {
        SCOPED_TRACE(preference);
        SetPreference(preference);
        HealthBar* bar = MakeBar(100, hero);
        EXPECT_FLOAT_EQ(bar->EmptyPosition(), -200.0f);
        EXPECT_FLOAT_EQ(MainX(bar), 0.0f);
        EXPECT_FLOAT_EQ(TrailX(bar), 0.0f);
        // IsBarActive is the switch and IsBarVisible says whether a countdown is running. The root
        // can be shown with no countdown, as it is here when the preference is on.
        EXPECT_EQ(bar->IsBarActive(), preference);
        EXPECT_EQ(RootShown(bar), preference);
        EXPECT_FALSE(bar->IsBarVisible());
        EXPECT_EQ(bar->Manager(), hero);
        // Longer than the 3 s countdown, so a countdown started by mistake at the first draw would
        // have hidden the root by now.
        Run(5.0);
        EXPECT_EQ(RootShown(bar), preference);
        EXPECT_FLOAT_EQ(RootScale(bar), 1.0f);
        EXPECT_FLOAT_EQ(Flash(bar), 0.0f);
    }
}

TEST_F(HealthBarTest, AHitSnapsTheFillLetsTheTrailFollowAndPulses)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Hit(hero, -30, 70);
    // The fill is 200 wide and 30 of 100 health is gone, so it stands at -200 * 0.3 = -60.
    EXPECT_FLOAT_EQ(MainX(bar), -60.0f) << "the fill moves at once";
    EXPECT_FLOAT_EQ(TrailX(bar), 0.0f);
    EXPECT_FLOAT_EQ(RootScale(bar), 1.3f);
    EXPECT_FLOAT_EQ(Flash(bar), 1.0f);
    EXPECT_TRUE(RootShown(bar));
    EXPECT_EQ(bar->CurrentHealth(), 70);

    Run(0.2);
    EXPECT_GT(RootScale(bar), 1.0f);
    EXPECT_LT(RootScale(bar), 1.3f);
    EXPECT_GT(Flash(bar), 0.0f);
    EXPECT_LT(Flash(bar), 1.0f);
    // This makes 0.38 s since the hit, just short of the trail's delay.
    Run(0.18);
    EXPECT_FLOAT_EQ(TrailX(bar), 0.0f) << "the trail waits 0.4 s";
    Run(0.05);
    EXPECT_FLOAT_EQ(RootScale(bar), 1.0f) << "the pulse is over after 0.4 s";
    EXPECT_FLOAT_EQ(Flash(bar), 0.0f);
    // At 0.88 s the trail is within its travel, which runs from 0.4 s to 1.0 s. The last step
    // takes the time to 1.03 s, when it has arrived.
    Run(0.45);
    EXPECT_LT(TrailX(bar), 0.0f);
    EXPECT_GT(TrailX(bar), -60.0f) << "0.6 s of travel for 60 units";
    Run(0.15);
    EXPECT_FLOAT_EQ(TrailX(bar), -60.0f);
    EXPECT_FLOAT_EQ(MainX(bar), -60.0f);
}

TEST_F(HealthBarTest, HealingMovesTheFillAfterTheDelayThenSnapsTheTrail)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Hit(hero, -60, 40);
    // Long enough for the trail to arrive at -120, so that fill and trail start the healing from
    // the same place.
    Run(2.0);
    ASSERT_FLOAT_EQ(TrailX(bar), -120.0f);

    Hit(hero, 30, 70);
    // Healing reverses the roles: the fill waits and travels while the trail stays at -120. The
    // checks fall at 0.38 s, at 0.78 s in mid-travel and at 1.03 s, when the fill has arrived and
    // the trail jumps to it.
    Run(0.38);
    EXPECT_FLOAT_EQ(MainX(bar), -120.0f) << "the fill waits 0.4 s";
    Run(0.4);
    EXPECT_GT(MainX(bar), -120.0f);
    EXPECT_LT(MainX(bar), -60.0f);
    EXPECT_FLOAT_EQ(TrailX(bar), -120.0f) << "the trail waits for the fill";
    Run(0.25);
    EXPECT_FLOAT_EQ(MainX(bar), -60.0f);
    EXPECT_FLOAT_EQ(TrailX(bar), -60.0f);
}

TEST_F(HealthBarTest, NoChangeAndOtherCharactersChangeNothing)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Run(0.5);
    // Hidden by hand although the switch is on, so that a bar reacting to one of the events below
    // would give itself away by showing its root.
    bar->root->GetGameObject()->SetActive(false);
    // The amount of 0 decides: the event is ignored although it carries a health of 50.
    Hit(hero, 0, 50);
    Hit(other, -30, 70);
    bus->CharacterEvents().ChangeHealth(-30, 70, nullptr, false, DamageType{});
    // The sender is an Object but not a character, so it has to be turned away just like a null
    // sender.
    bus->CharacterEvents().ChangeHealth(-30, 70, bar, false, DamageType{});
    EXPECT_EQ(bar->CurrentHealth(), 100);
    EXPECT_FLOAT_EQ(MainX(bar), 0.0f);
    EXPECT_FALSE(RootShown(bar));
    EXPECT_FALSE(bar->IsBarVisible());
    EXPECT_FLOAT_EQ(RootScale(bar), 1.0f);
}

TEST_F(HealthBarTest, ASecondHitKillsTheTrailWhereItStandsAndStartsFromThere)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Hit(hero, -30, 70);
    // Halfway through the trail's travel, which runs from 0.4 s to 1.0 s after the hit.
    Run(0.7);
    const float stood = TrailX(bar);
    ASSERT_LT(stood, 0.0f);
    ASSERT_GT(stood, -60.0f);

    Hit(hero, -20, 50);
    EXPECT_FLOAT_EQ(MainX(bar), -100.0f);
    // The first trail would have reached -60 after another 0.3 s. Finding it unmoved at 0.35 s
    // shows that it was killed, while the new one is still inside its own 0.4 s delay.
    Run(0.35);
    EXPECT_FLOAT_EQ(TrailX(bar), stood) << "the old trail is gone, the new one waits";
    Run(0.5);
    EXPECT_LT(TrailX(bar), stood);
    // That is 1.25 s after the second hit, beyond the delay and the travel, so the trail has
    // caught up with the fill at 50 of 100.
    Run(0.4);
    EXPECT_FLOAT_EQ(TrailX(bar), -100.0f);
}

TEST_F(HealthBarTest, WithoutThePreferenceOnlyTheCardChoiceShowsTheBars)
{
    HealthBar* bar = MakeBar(100, hero);
    HealthBar* second = MakeBar(100, other);
    // Nothing sets the preference in this test, so this confirms the switched-off state that the
    // rest relies on.
    EXPECT_FALSE(bar->IsBarActive());
    Hit(hero, -30, 70);
    EXPECT_FLOAT_EQ(MainX(bar), -60.0f) << "the fill follows";
    EXPECT_FALSE(RootShown(bar));
    EXPECT_FALSE(bar->IsBarVisible());

    // The popup shows the bars of all characters for as long as the choice lasts. The switch
    // itself stays off, which is why picking a card hides them again.
    bus->LevelEvents().ShowCardsPopup(CardPopupType::Spells);
    EXPECT_TRUE(RootShown(bar));
    EXPECT_TRUE(RootShown(second));
    EXPECT_FALSE(bar->IsBarActive()) << "a passing show";
    // The bar reacts to a death only with the switch on, so the root shown for the card choice
    // stays.
    bus->CharacterEvents().DieCharacter(hero);
    EXPECT_TRUE(RootShown(bar)) << "with the switch off a death leaves the root";
    bus->LevelEvents().CardPicked(7);
    EXPECT_FALSE(RootShown(bar));
    EXPECT_FALSE(RootShown(second));
}

TEST_F(HealthBarTest, WithThePreferenceAHitShowsTheBarForThreeSecondsOfPhysicsTime)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Hit(hero, -10, 90);
    EXPECT_TRUE(bar->IsBarVisible());
    EXPECT_FLOAT_EQ(bar->CurrentVisibilityTimer(), 3.0f);
    Run(2.0);
    // The second hit comes at 2.0 s, and the check 2.9 s later is 4.9 s after the first. The bar
    // is still up only because the countdown began again at 3 s, and it ends within the next 0.2
    // s.
    Hit(hero, -10, 80);
    Run(2.9);
    EXPECT_TRUE(RootShown(bar)) << "the last hit restarted the countdown";
    Run(0.2);
    EXPECT_FALSE(RootShown(bar));
    EXPECT_FALSE(bar->IsBarVisible());
    // The end of the countdown hides the root but leaves the switch on, so a later hit or card
    // choice can show the bar again.
    EXPECT_TRUE(bar->IsBarActive());

    // A bar whose countdown has run out behaves here like a switched-off one: it is shown for the
    // choice and hidden by the pick.
    bus->LevelEvents().ShowCardsPopup(CardPopupType::Heroes);
    EXPECT_TRUE(RootShown(bar));
    bus->LevelEvents().CardPicked(1);
    EXPECT_FALSE(RootShown(bar));
}

TEST_F(HealthBarTest, DeathHidesTheBarAndARevivalShowsItForTheVisibilityTime)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    Hit(hero, -100, 0);
    ASSERT_TRUE(RootShown(bar));
    bus->CharacterEvents().DieCharacter(other);
    EXPECT_TRUE(RootShown(bar)) << "another character's death";
    // A death hides the bar at once and ends the countdown that the hit had started, without
    // waiting for the 3 s.
    bus->CharacterEvents().DieCharacter(hero);
    EXPECT_FALSE(RootShown(bar));
    EXPECT_FALSE(bar->IsBarVisible());

    bus->CharacterEvents().HpRestore(nullptr);
    EXPECT_FALSE(RootShown(bar)) << "a restore without a sender names no bar";
    // The restore starts a fresh countdown, so the bar is still up at 2.9 s and gone at 3.1 s.
    bus->CharacterEvents().HpRestore(hero);
    EXPECT_TRUE(RootShown(bar));
    Run(2.9);
    EXPECT_TRUE(RootShown(bar));
    Run(0.2);
    EXPECT_FALSE(RootShown(bar));
}

TEST_F(HealthBarTest, ABarWithoutHealthShowsEmptyAndStaysFinite)
{
    SetPreference(true);
    // A full health of 0 would make the share 0 / 0, and a negative one would turn its sign: -10
    // of -5 would be 2. Both have to show as empty, at -200, before and after a hit.
    for (int health : {0, -5}) {
        SCOPED_TRACE(health);
        HealthBar* bar = MakeBar(health, hero);
        EXPECT_FLOAT_EQ(MainX(bar), -200.0f);
        Run(1.0);
        EXPECT_FLOAT_EQ(TrailX(bar), -200.0f);
        Hit(hero, -10, -10);
        EXPECT_FLOAT_EQ(MainX(bar), -200.0f);
        Run(1.0);
        // A NaN in a tween's start or target would end up in the trail's position, so that is
        // checked once the movement is over.
        EXPECT_TRUE(std::isfinite(TrailX(bar)));
        // The next pass makes another bar for the same hero. Removing this one, with a frame to
        // let that take effect, keeps it from answering the next hit.
        Engine::Destroy(bar->GetGameObject());
        Frames(1);
    }
}

TEST_F(HealthBarTest, TheBarTurnsItsBackToTheGameCameraAfterEveryFrame)
{
    GameObject* cameraObject = GameObject::Create("GameCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    cameraObject->GetTransform()->SetRotation(Quaternion::Euler(50.0f, 30.0f, 0.0f));
    auto* refs = GameObject::Create("SceneRefs")->AddComponent<Brimrock::Flow::GameSceneRefs>();
    // The camera has to be known through the scene references before the bars are made, as the bar
    // already holds its transform when MakeBar returns.
    refs->gameCamera = camera;

    HealthBar* bar = MakeBar(100, hero);
    UiHealthBar* screenBar = MakeBar<UiHealthBar>(100, hero);
    ASSERT_EQ(bar->LookingAt(), cameraObject->GetTransform());
    Frames(1);
    // The bar's forward axis is the exact opposite of the camera's. It copies the direction and
    // does not aim at the camera's position, so bars in different places stay parallel.
    const Vector3 away = -cameraObject->GetTransform()->Forward();
    EXPECT_LT(Vector3::Distance(bar->GetTransform()->Forward(), away), 1e-4f);
    EXPECT_LT(Vector3::Distance(screenBar->GetTransform()->Forward(), Vector3::forward), 1e-4f) << "screen bars stay";

    // A second, different rotation shows that the facing is renewed each frame and was not just
    // taken once at the start.
    cameraObject->GetTransform()->SetRotation(Quaternion::Euler(0.0f, -90.0f, 0.0f));
    Frames(1);
    EXPECT_LT(Vector3::Distance(bar->GetTransform()->Forward(), -cameraObject->GetTransform()->Forward()), 1e-4f);

    // The bar keeps the facing it had from the camera's turn of -90 degrees. That is at right
    // angles to Vector3::back, about 1.41 away, whereas a bar that still followed would be at
    // distance 0.
    bar->lookAtCamera = false;
    cameraObject->GetTransform()->SetRotation(Quaternion::identity);
    Frames(1);
    EXPECT_GT(Vector3::Distance(bar->GetTransform()->Forward(), Vector3::back), 0.5f) << "facing is off";
}

TEST_F(HealthBarTest, ADestroyedBarStopsListeningAndLeavesNoTweenBehind)
{
    SetPreference(true);
    HealthBar* bar = MakeBar(100, hero);
    const std::size_t listeners = bus->CharacterEvents().OnHealthChanged().Count();
    // The hit comes just before the destruction, so the trail and the pulse are both still under
    // way when the object goes.
    Hit(hero, -30, 70);
    Engine::Destroy(bar->GetGameObject());
    Frames(1);
    EXPECT_EQ(bus->CharacterEvents().OnHealthChanged().Count(), listeners - 1);
    // These events would reach a dead bar if any of its subscriptions were left. The count above
    // covers only the health event.
    Hit(hero, -30, 40);
    bus->CharacterEvents().DieCharacter(hero);
    bus->LevelEvents().ShowCardsPopup(CardPopupType::Spells);
    Run(1.5); // the trail and the pulse were dropped with their object
}

// The growing bar: its width at the lower border, always switched on, and for a
// character that is no hero no update after the first.
TEST_F(HealthBarTest, ADynamicBarSetsItsWidthAndStaysOnWhateverThePreference)
{
    Character* enemy = MakeCharacter("Enemy", false);
    struct Case {
        ICharacterManager* character;
        float mainAfterHit;
    };
    // The hero's fill follows the hit to -60. The enemy's stays at 0, because a bar for a
    // character that is not a hero is drawn once and then left alone.
    for (const Case& c : {Case{hero, -60.0f}, Case{enemy, 0.0f}}) {
        SCOPED_TRACE(c.character == hero ? "hero" : "enemy");
        // Not initialized yet, because Initialize needs rootRect and the width limits to set the
        // starting width.
        auto* bar = MakeBar<DynamicHealthBar>(100, c.character, false);
        auto* rect = static_cast<RectTransform*>(bar->GetTransform());
        bar->rootRect = rect;
        bar->minMaxWidth = {120.0f, 240.0f};
        bar->Initialize(100, c.character);
        EXPECT_FLOAT_EQ(rect->SizeDelta().x, 120.0f);
        EXPECT_FLOAT_EQ(bar->MinMaxValueBorders().x, 100.0f);
        EXPECT_FLOAT_EQ(bar->MinMaxValueBorders().y, 150.0f);
        EXPECT_TRUE(bar->IsBarActive()) << "the preference is not read";
        Hit(c.character, -30, 70);
        EXPECT_FLOAT_EQ(MainX(bar), c.mainAfterHit);

        // Stats reach the bar only when called: a full health of 125 is halfway.
        bar->CharacterEvents_OnStatsUpdated(dynamic_cast<Object*>(c.character), {.hp = 125}, {.hp = 125});
        // The width grows with full health between the two borders: (125 - 100) / (150 - 100) is
        // half, and 120 + 0.5 * (240 - 120) = 180.
        EXPECT_FLOAT_EQ(rect->SizeDelta().x, 180.0f);
        bar->CharacterEvents_OnStatsUpdated(other, {.hp = 150}, {.hp = 10});
        EXPECT_FLOAT_EQ(rect->SizeDelta().x, 180.0f) << "another character's stats";
    }
}

TEST_F(HealthBarTest, AScreenBarSnapsTheFillAndTrailsAfterAFixedDelayWithoutPulse)
{
    auto* bar = MakeBar<UiHealthBar>(100, hero, false);
    bar->delay = 1.0f; // not used by screen bars
    // Hidden by hand, so that finding the root shown afterwards proves that Initialize shows it,
    // although no preference was set.
    bar->root->GetGameObject()->SetActive(false);
    bar->Initialize(100, hero);
    EXPECT_TRUE(RootShown(bar));
    Hit(hero, -50, 50);
    EXPECT_FLOAT_EQ(MainX(bar), -100.0f);
    EXPECT_FLOAT_EQ(RootScale(bar), 1.0f);
    EXPECT_FLOAT_EQ(Flash(bar), 0.0f);
    Run(0.38);
    EXPECT_FLOAT_EQ(TrailX(bar), 0.0f);
    // At 1.48 s the trail has already arrived. Had the 1 s in the delay field been used, it would
    // have had only 0.48 s to travel by then.
    Run(1.1);
    EXPECT_FLOAT_EQ(TrailX(bar), -100.0f);
    Hit(hero, 50, 100);
    EXPECT_FLOAT_EQ(MainX(bar), 0.0f) << "healing snaps the fill too";
    // Many times the countdown of the plain bar, so a screen bar that had inherited it would be
    // hidden by now.
    Run(20.0);
    EXPECT_TRUE(RootShown(bar)) << "no countdown";
}

TEST_F(HealthBarTest, TheBossBarIsNeverShown)
{
    GameObject* layout = GameObject::Create("BossLayout");
    layout->SetActive(false);
    GameObject* barRoot = GameObject::Create("BossBar");
    auto* boss = layout->AddComponent<BossHealthBarHandler>();
    boss->uiBarRoot = barRoot;
    // Even with this set, enabling the layout hides the bar's root. The flag itself is left as it
    // was, as the check further down shows.
    boss->isBarEnabled = true;
    layout->SetActive(true);
    EXPECT_FALSE(barRoot->ActiveSelf()) << "hidden when enabled";
    // Shown by hand so that a handler acting on the spawn event could be seen hiding it. Without a
    // live level the event leaves the root alone.
    barRoot->SetActive(true);
    bus->CharacterEvents().SpawnedEnemies(nullptr);
    EXPECT_TRUE(barRoot->ActiveSelf()) << "no level is live";
    EXPECT_TRUE(boss->IsBarEnabled());
    // Switching the layout off has to remove its listener, so that the bus does not call a
    // disabled handler.
    layout->SetActive(false);
    EXPECT_EQ(bus->CharacterEvents().OnEnemiesSpawned().Count(), 0u);
}

// ------------------------------------------------------------------ the handler

struct FakeSkin final : Brimrock::Character::ISkinHandler {
    // The one thing the handler needs from a skin here: the transform that the new bar is placed
    // under.
    Transform* barRoot = nullptr;
    Transform* HealthBarRoot() const override { return barRoot; }
};

TEST_F(HealthBarTest, TheContentTemplatesCarryTheFillTheTrailAndTheHighlight)
{
    for (CharacterType type : {CharacterType::Hero, CharacterType::Enemy}) {
        SCOPED_TRACE(static_cast<int>(type));
        FakeSkin skin;
        skin.barRoot = GameObject::Create("BarRoot")->GetTransform();
        // Both passes add the handler to the same hero object, one type after the other.
        auto* handler = hero->GetGameObject()->AddComponent<HealthBarHandler>();
        // The handler is given the address of a local skin, so it has to be destroyed before the
        // loop body ends.
        handler->Initialize(type, &skin, 100, hero, nullptr, bus, false);
        HealthBar* bar = handler->GetHealthBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->mainProgress.Get(), nullptr);
        ASSERT_NE(bar->animatedProgress.Get(), nullptr);
        ASSERT_NE(bar->highlight.Get(), nullptr);
        EXPECT_LT(bar->EmptyPosition(), 0.0f);
        // Compared with the template's own fill width and not with a fixed number, so a template
        // can change its size without breaking the test.
        EXPECT_FLOAT_EQ(bar->EmptyPosition(), -bar->mainProgress->GetRect().width);
        Run(0.5);
        EXPECT_FLOAT_EQ(Flash(bar), 0.0f);
        EXPECT_EQ(bar->GetTransform()->Parent(), skin.barRoot);
        // Of the two types only the hero's template has a place for the bullet bar; for an enemy
        // the root is null.
        EXPECT_EQ(bar->BulletBarRoot() != nullptr, type == CharacterType::Hero);
        handler->Show(true);
        Hit(hero, -50, 50);
        // Half of the health is left, so the fill stands halfway to the empty position, whatever
        // width the template has.
        EXPECT_FLOAT_EQ(MainX(bar), bar->EmptyPosition() / 2.0f);
        // Removed at once and not at the end of a frame, so the next pass finds no earlier handler
        // on the hero.
        Engine::DestroyImmediate(handler);
    }
}

// ------------------------------------------------------------------ one clip

TEST_F(HealthBarTest, AClipShowsItsFullOrPartitionImage)
{
    // The full image shows when nothing is being reloaded and the clip is either full or the only
    // one; in the other cases the partition image shows. The partition's fill takes the filling as
    // given. The full image's fill takes it only for a single clip and otherwise stays at 1: with
    // 3 clips at 0.5 it is 1, with 1 clip at 0.3 it is 0.3.
    struct Case {
        int clips;
        float filling;
        bool reloading;
        bool fullShown;
        float fullFill;
        bool partitionShown;
        float partitionFill;
    };
    // The last case is a float slightly below 1. It has to count as full, so the comparison needs
    // a tolerance, while the partition's fill keeps the unrounded value.
    const Case cases[] = {
        {3, 0.5f, false, false, 1.0f, true, 0.5f},  {3, 1.0f, false, true, 1.0f, false, 1.0f},
        {3, 1.0f, true, false, 1.0f, true, 1.0f},   {3, 0.0f, true, false, 1.0f, true, 0.0f},
        {1, 0.3f, false, true, 0.3f, false, 0.3f},  {1, 0.3f, true, false, 0.3f, true, 0.3f},
        {2, 0.9999999f, false, true, 1.0f, false, 0.9999999f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clips << " " << c.filling << " " << c.reloading);
        GameObject* object = GameObject::CreateWithTransform<RectTransform>("Clip");
        auto* clip = object->AddComponent<ClipHandler>();
        clip->fullClip = GameObject::CreateWithTransform<RectTransform>("Full", object->GetTransform())->AddComponent<Image>();
        clip->partitionClip =
            GameObject::CreateWithTransform<RectTransform>("Partition", object->GetTransform())->AddComponent<Image>();
        // A value other than 1, so that the check after the first frame shows that the start
        // resets it.
        clip->partitionClip->SetFillAmount(0.2f);
        // The clip sets its starting look during its first frame, so this has to run before
        // Initialize and SetValue, or that look would replace theirs.
        Frames(1);
        EXPECT_TRUE(clip->fullClip->GetGameObject()->ActiveSelf()) << "started full";
        EXPECT_FALSE(clip->partitionClip->GetGameObject()->ActiveSelf());
        EXPECT_FLOAT_EQ(clip->partitionClip->FillAmount(), 1.0f);

        clip->Initialize(c.clips);
        clip->SetValue(c.filling, c.reloading);
        EXPECT_EQ(clip->fullClip->GetGameObject()->ActiveSelf(), c.fullShown);
        EXPECT_FLOAT_EQ(clip->fullClip->FillAmount(), c.fullFill);
        EXPECT_EQ(clip->partitionClip->GetGameObject()->ActiveSelf(), c.partitionShown);
        EXPECT_FLOAT_EQ(clip->partitionClip->FillAmount(), c.partitionFill);
    }
}

} // namespace
} // namespace HealthBarTest
