// The small helper components: ragdoll switch, projectile shadow, death-hidden sprite,
// animation-event relay, drag-to-rotate coasting, the orbit camera and the sound toggles.
#include "tests/game/services/helpers/HelpersFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/storage/StatisticsManager.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/helpers/AnimationEventsHandler.h"
#include "game/services/helpers/FakeShadow.h"
#include "game/services/helpers/MouseOrbit.h"
#include "game/services/helpers/RagdollSwitcher.h"
#include "game/services/helpers/SpriteActivator.h"
#include "game/services/helpers/UiItemRotator.h"
#include "game/services/helpers/UiSoundSettingsHelper.h"

#include <memory>
#include <vector>

using namespace Brimrock;
using namespace HelpersTest;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

using HelperComponentsTest = HelpersTestBase;

std::shared_ptr<Engine::AnimatorController> ControllerWithHitEvent()
{
    return Engine::AnimatorController::Parse(R"({
        "clips": [{"name": "Attack", "length": 0.5, "loop": true,
                   "events": [{"time": 0.1, "functionName": "OnHitEvent"}]}],
        "layers": [{"name": "Base Layer", "defaultState": "Attack", "states": [{"name": "Attack", "clip": "Attack"}]}]
    })");
}

// There is no transition on the flag: the animator stays in Idle, and setting `isDead` changes
// just what a component reads from it.
std::shared_ptr<Engine::AnimatorController> ControllerWithDeathFlag()
{
    return Engine::AnimatorController::Parse(R"({
        "parameters": [{"name": "isDead", "type": "Bool"}],
        "clips": [{"name": "Idle", "length": 1, "loop": true}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

// A quaternion and its negative stand for the same rotation, so the absolute dot product is
// compared and not the four components. The dot is the cosine of half the angle between them, so
// the tolerance lets through about half a degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b)
{
    EXPECT_NEAR(Engine::Mathf::Abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- ragdoll

TEST_F(HelperComponentsTest, AModelStartsAliveAndTheDeathPushSwitchesEveryPartOver)
{
    // Made inactive so the editor fields are set before the component wakes, as a prefab's are.
    GameObject* model = GameObject::Create("Model");
    model->SetActive(false);
    auto* body = model->AddComponent<Engine::CapsuleCollider>();
    GameObject* skeleton = Child("Skeleton", model->GetTransform());
    auto* animator = skeleton->AddComponent<Engine::Animator>();
    auto* arm = skeleton->AddComponent<Engine::SphereCollider>();
    auto* leg = Child("Leg", skeleton->GetTransform())->AddComponent<Engine::BoxCollider>();
    // One limb starts off and the other on. Both must be off once the model wakes, so the
    // component has to set them and cannot rely on how they were left.
    arm->SetEnabled(false);
    leg->SetEnabled(true);
    GameObject* spare = Child("Spare", model->GetTransform());
    auto* spareCollider = spare->AddComponent<Engine::BoxCollider>();
    // Inactive before the switcher wakes, which keeps its collider out of the gathered ragdoll
    // parts.
    spare->SetActive(false);
    // The animator and the body collider start off, so finding them on after the wake proves that
    // the component turned them on.
    animator->SetEnabled(false);
    body->SetEnabled(false);

    auto* ragdoll = model->AddComponent<Helpers::RagdollSwitcher>();
    ragdoll->inGameColliders = {body};
    // This wakes the switcher. The in-game list has to be filled by now: it is what keeps `body`
    // out of the ragdoll parts, leaving the arm and the leg.
    model->SetActive(true);

    EXPECT_EQ(ragdoll->GetAnimator(), animator);
    EXPECT_EQ(ragdoll->RagdollColliders().size(), 2u) << "the limbs of active children, not the in-game collider";
    EXPECT_TRUE(animator->Enabled());
    EXPECT_TRUE(body->Enabled());
    EXPECT_FALSE(arm->Enabled());
    EXPECT_FALSE(leg->Enabled());

    // Swaps the two groups: animator and in-game collider go off, the gathered limbs go on.
    ragdoll->EnableRagdoll();
    EXPECT_FALSE(animator->Enabled());
    EXPECT_FALSE(body->Enabled());
    EXPECT_TRUE(arm->Enabled());
    EXPECT_TRUE(leg->Enabled());
    EXPECT_TRUE(spareCollider->Enabled()) << "an inactive child's collider is not the ragdoll's";
}

// ---------------------------------------------------------------- shadow and sprites

TEST_F(HelperComponentsTest, TheShadowLiesFlatUnderTheProjectileInTheThemeColour)
{
    GameObject* projectile = GameObject::Create("Projectile");
    projectile->GetTransform()->SetPosition({2, 3, 4});
    GameObject* shadowObject = Child("Shadow", projectile->GetTransform());
    auto* sprite = shadowObject->AddComponent<Engine::SpriteRenderer>();
    auto* shadow = shadowObject->AddComponent<Helpers::FakeShadow>();

    // Has to come before the first step, since the shadow has not started until then.
    shadow->Disable();
    EXPECT_TRUE(sprite->Enabled()) << "nothing to hide before the shadow started";

    // The first step starts the shadow, which takes its colour from the theme record; the test
    // reads the same record to know what to expect.
    Engine::Runtime::Step();
    Data::ThemeSettings forest;
    ASSERT_TRUE(Data::DataHub::Instance().Themes()->ThemesSettings().TryGetValue("Forest", forest));
    EXPECT_EQ(sprite->color, forest.fakeShadowColor);

    projectile->GetTransform()->SetPosition({-1, 7, 5});
    // The parent is tilted about all three axes, so a shadow that merely kept its local rotation
    // would not lie flat.
    projectile->GetTransform()->SetRotation(Quaternion::Euler(20, 70, 10));
    // Read after the parent moved and before the step: this is where the parent carries the
    // shadow. The step may change the height alone, so x and z are compared with these values.
    const Vector3 carried = shadowObject->GetTransform()->Position();
    Engine::Runtime::Step();
    const Vector3 at = shadowObject->GetTransform()->Position();
    EXPECT_NEAR(at.x, carried.x, 1e-4f) << "its own x and z, dropped to the shadow plane";
    EXPECT_NEAR(at.y, Helpers::FakeShadow::ShadowPlane, 1e-5f);
    EXPECT_NEAR(at.z, carried.z, 1e-4f);
    // A world rotation, the same whatever the projectile does.
    ExpectSameRotation(shadowObject->GetTransform()->Rotation(), Quaternion::Euler(-90, 0, 0));

    shadow->Disable();
    EXPECT_FALSE(sprite->Enabled());
    shadow->Reset();
    EXPECT_TRUE(sprite->Enabled());
}

TEST_F(HelperComponentsTest, AThemeWithoutSettingsKeepsTheEditorColour)
{
    // With the table empty, the lookup that gave the forest colour in the test above finds
    // nothing, and the sprite must keep what it has.
    Data::DataHub::Instance().Themes()->themesSettings.Clear();
    auto* sprite = GameObject::Create("Shadow")->AddComponent<Engine::SpriteRenderer>();
    sprite->color = Engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
    sprite->GetGameObject()->AddComponent<Helpers::FakeShadow>();
    Engine::Runtime::Step();
    EXPECT_EQ(sprite->color, Engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST_F(HelperComponentsTest, TheEnemySpriteShowsAtStartAndHidesForGoodOnDeath)
{
    GameObject* enemy = GameObject::Create("Enemy");
    auto* animator = enemy->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(ControllerWithDeathFlag());
    auto* sprite = Child("Marker", enemy->GetTransform())->AddComponent<Engine::SpriteRenderer>();
    // Off at first, so that seeing it on later is the component's doing.
    sprite->SetEnabled(false);
    auto* activator = enemy->AddComponent<Helpers::SpriteActivator>();
    // Both references are set after the component was added to an active object, so it has to read
    // them at its start or later and not while waking.
    activator->sprite = sprite;
    activator->enemyAnimator = animator;

    Engine::Runtime::Run(2);
    EXPECT_TRUE(sprite->Enabled());
    animator->SetBool("isDead", true);
    Engine::Runtime::Step();
    EXPECT_FALSE(sprite->Enabled());
    // Taking the flag back checks that hiding is final: the component must not simply mirror the
    // flag.
    animator->SetBool("isDead", false);
    Engine::Runtime::Run(2);
    EXPECT_FALSE(sprite->Enabled()) << "nothing shows it again";
}

TEST_F(HelperComponentsTest, AnimationEventsReachTheCallbacksByName)
{
    GameObject* model = GameObject::Create("Model");
    auto* animator = model->AddComponent<Engine::Animator>();
    auto* relay = model->AddComponent<Helpers::AnimationEventsHandler>();
    model->SendMessage("OnHitEvent");
    model->SendMessage("OnVfxEvent", std::any(model)); // no callbacks yet: nothing happens

    int hits = 0;
    std::vector<GameObject*> effects;
    // The callbacks are plain fields set after the component exists, so they may be empty when a
    // message arrives, as the two calls above show.
    relay->OnHit = [&] { ++hits; };
    relay->OnVfx = [&](GameObject* vfx) { effects.push_back(vfx); };

    animator->SetRuntimeAnimatorController(ControllerWithHitEvent());
    // The clip loops at 0.5 s and its next event would come at 0.6 s, so exactly one hit is due in
    // this stretch.
    Engine::Runtime::Run(12); // 0.2 s: past the clip's event at 0.1 s once
    EXPECT_EQ(hits, 1);

    GameObject* effect = GameObject::Create("Effect");
    // A std::any gives its value back only as the exact type stored, so the argument has to be a
    // GameObject pointer, as `effect` is declared.
    model->SendMessage("OnVfxEvent", std::any(effect));
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], effect);
}

// ---------------------------------------------------------------- drag to rotate

TEST_F(HelperComponentsTest, AFlickCoastsTenFramesHalvingItsSpeed)
{
    auto* item = GameObject::Create("Item")->GetTransform();
    // The drag takes the item from 30 to 22 degrees, and the coasting takes off about 16 more,
    // ending near 6. The angle never crosses zero on the way.
    item->SetEulerAngles({0, 30, 0});
    GameObject* holder = GameObject::Create("Rotator");
    holder->SetActive(false);
    auto* rotator = holder->AddComponent<Helpers::UiItemRotator>();
    rotator->targetObject = item;
    // With a factor of 1, one unit of drag is one degree, so the expected turns can be written
    // down directly.
    rotator->rotationSpedMultiplier = 1.0f;
    holder->SetActive(true);

    Engine::PointerEventData drag;
    // Just the horizontal part turns the item, and against its sign: 8 gives -8 degrees. The 3 is
    // there to show that vertical movement adds nothing.
    drag.delta = {8, 3};
    rotator->OnDrag(drag);
    EXPECT_TRUE(rotator->IsDragging());
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(30.0f, item->EulerAngles().y), -8.0f, 1e-3f);
    // The drag has not ended yet, so frames without new movement must leave the item where it is.
    Engine::Runtime::Run(3);
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(30.0f, item->EulerAngles().y), -8.0f, 1e-3f) << "no coasting while dragging";

    rotator->OnEndDrag(drag);
    std::vector<float> turns;
    float last = item->EulerAngles().y;
    // Twice as many frames as turns expected, so coasting that did not stop after ten would add
    // entries and fail the size check.
    for (int frame = 0; frame < 20; ++frame) {
        Engine::Runtime::Step();
        const float now = item->EulerAngles().y;
        const float turn = Engine::Mathf::DeltaAngle(last, now);
        // Frames in which the item rests are left out, and the sign is turned so that the list
        // reads as falling speeds.
        if (Engine::Mathf::Abs(turn) > 1e-6f) turns.push_back(-turn);
        last = now;
    }
    // The first coasting frame still turns by the full drag speed, and each later one by half of
    // the one before: 8 / 2^9 = 0.015625 for the tenth. After that the speed is no longer above
    // the minimum and the item stops.
    const std::vector<float> expected = {8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f};
    ASSERT_EQ(turns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(turns[i], expected[i], 2e-4f) << i;
    EXPECT_LE(rotator->CurrentDragSpeed(), Helpers::UiItemRotator::SpeedMinValue);
}

TEST_F(HelperComponentsTest, EnablingTheRotatorRestoresTheItemsRotationAtCreation)
{
    auto* item = GameObject::Create("Item")->GetTransform();
    item->SetEulerAngles({0, 45, 0});
    GameObject* holder = GameObject::Create("Rotator");
    holder->SetActive(false);
    auto* rotator = holder->AddComponent<Helpers::UiItemRotator>();
    rotator->targetObject = item;
    // The rotator wakes here, with the target already set and still at 45 degrees; this is the
    // rotation it has to remember.
    holder->SetActive(true);

    Engine::PointerEventData drag;
    drag.delta = {20, 0};
    rotator->OnDrag(drag);
    // No end of drag is sent: switching the component off and on must be enough to undo the turn.
    rotator->SetEnabled(false);
    rotator->SetEnabled(true);
    EXPECT_NEAR(item->EulerAngles().y, 45.0f, 1e-3f);
}

// ---------------------------------------------------------------- orbit camera

TEST_F(HelperComponentsTest, ClampAngleWrapsOneTurnThenClamps)
{
    // The wrap comes before the clamp: 370 within -20 to 80 becomes 10, not 80. It is done once,
    // so -725 becomes -365 and stays there, since the range of -400 to 400 allows it; a full wrap
    // would give -5.
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {-370, -400, 400, -10}, {370, -400, 400, 10}, {-725, -400, 400, -365}, // one turn only
        {100, -20, 80, 80},     {-30, -20, 80, -20},  {370, -20, 80, 10},     {40, -20, 80, 40},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Helpers::MouseOrbit::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST_F(HelperComponentsTest, TheOrbitCameraCirclesItsTargetAndMovesInFrontOfAnObstacle)
{
    auto* pivot = GameObject::Create("Pivot")->GetTransform();
    pivot->SetPosition({1, 2, 3});
    auto* camera = GameObject::Create("Camera")->GetTransform();
    // Set before the component starts, because the orbit takes its first angles from the camera:
    // 45 about the vertical as X and 30 of pitch as Y.
    camera->SetRotation(Quaternion::Euler(30, 45, 0));
    // Far from the orbit on purpose: the position must come from the target, the angles and the
    // distance, not from where the camera stood.
    camera->SetPosition({50, 50, 50});
    auto* orbit = camera->GetGameObject()->AddComponent<Helpers::MouseOrbit>();
    orbit->target = pivot;

    Engine::Runtime::Step();
    EXPECT_NEAR(orbit->X(), 45.0f, 1e-3f);
    EXPECT_NEAR(orbit->Y(), 30.0f, 1e-3f);
    const Quaternion rotation = Quaternion::Euler(30, 45, 0);
    // The camera sits 5 behind the pivot along its own view direction, which is the distance the
    // component starts with here.
    const Vector3 expected = Vector3(1, 2, 3) + rotation * Vector3(0, 0, -5);
    EXPECT_LT(Vector3::Distance(camera->Position(), expected), 1e-4f);
    ExpectSameRotation(camera->Rotation(), rotation);

    // A wall on the line from the pivot to the camera, 2.5 from the pivot.
    auto* wall = GameObject::Create("Wall")->AddComponent<Engine::BoxCollider>();
    // The box's centre is 3 from the pivot and its near face half a unit closer, at 2.5. Turning
    // the wall like the camera sets that face square to the line, so the hit distance is exact.
    wall->GetTransform()->SetPosition(Vector3(1, 2, 3) + rotation * Vector3(0, 0, -3));
    wall->GetTransform()->SetRotation(rotation);
    // The wall was moved through its transform after it was created. The physics world has to
    // learn of this before the next step looks for obstacles.
    Engine::Physics::SyncTransforms();
    Engine::Runtime::Step();
    // The shortened value is written back to the `distance` field itself, not just used to place
    // the camera for this frame.
    EXPECT_NEAR(orbit->distance, 2.5f, 1e-3f);
    EXPECT_LT(Vector3::Distance(camera->Position(), Vector3(1, 2, 3) + rotation * Vector3(0, 0, -2.5f)), 1e-3f);
}

// ---------------------------------------------------------------- sound toggles

struct FakeSound final : Services::ISoundService {
    // Both switches start on, so a first click turns its switch off.
    bool sound = true;
    bool music = true;
    bool IsSoundEnabled() const override { return sound; }
    void SetIsSoundEnabled(bool value) override { sound = value; }
    bool IsMusicEnabled() const override { return music; }
    void SetIsMusicEnabled(bool value) override { music = value; }
    // The playing calls give back null and do nothing; the toggles are tested through the switches
    // alone.
    Modules::Audio::IAudioSourceWrapper* PlaySound(const std::string&, const Vector3&) override { return nullptr; }
    Modules::Audio::IAudioSourceWrapper* TryPlaySound(const std::string&, const Vector3&, bool&) override { return nullptr; }
    Modules::Audio::IAudioSourceWrapper* PlayMusic(std::string_view) override { return nullptr; }
    void StopMusic() override {}
};

struct FakeToggle final : Engine::MonoBehaviour, Helpers::IUiToggleButton {
    Engine::Button* button = nullptr;
    // Keeps the whole series of refreshes, so a test can check how often and in what order a
    // toggle was set and not just its last state.
    std::vector<bool> states;
    Engine::Button* MainButton() const override { return button; }
    void SetState(bool value) override { states.push_back(value); }
};

// A click on a toggle's button goes to the helper, which flips the switch in the sound service,
// copies it to the statistics manager and then sets both toggles. Both ends are fakes: the service
// holds the switches, the toggles record what they are told.
class SoundTogglesTest : public HelpersTestBase {
protected:
    void SetUp() override
    {
        HelpersTestBase::SetUp();
        music = MakeToggle("Music");
        sound = MakeToggle("Sound");
        // Music comes before sound. Both arguments have the same type, so swapping them would
        // compile and cross the two switches.
        helper.Initialize(service, music, sound, disposables);
    }
    static FakeToggle* MakeToggle(const char* name)
    {
        GameObject* go = GameObject::Create(name);
        auto* toggle = go->AddComponent<FakeToggle>();
        // MainButton() gives null until this is set, so it has to happen before the helper is
        // initialised.
        toggle->button = go->AddComponent<Engine::Button>();
        return toggle;
    }
    // Left out of SetUp so that a test can run without a manager. It is called after the helper
    // was initialised, so the helper has to look the manager up at the click and not earlier.
    void RegisterStatistics()
    {
        statistics = std::make_shared<Corvel::StatisticsManager>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager,
                                                           Corvel::StatisticsManager>(statistics);
    }

    std::shared_ptr<FakeSound> service = std::make_shared<FakeSound>();
    // The helper puts its subscriptions into this shared set, and disposing the set ends them.
    std::shared_ptr<Engine::CompositeDisposable> disposables = std::make_shared<Engine::CompositeDisposable>();
    std::shared_ptr<Corvel::StatisticsManager> statistics;
    FakeToggle* music = nullptr;
    FakeToggle* sound = nullptr;
    Helpers::UiSoundSettingsHelper helper;
};

TEST_F(SoundTogglesTest, AClickFlipsItsSwitchCopiesItAndRefreshesBothToggles)
{
    RegisterStatistics();
    sound->button->Press();
    EXPECT_FALSE(service->sound);
    EXPECT_TRUE(service->music);
    EXPECT_FALSE(statistics->IsSoundEnabled());
    // One entry on both toggles: a click refreshes the other toggle too, with its unchanged value.
    EXPECT_EQ(sound->states, std::vector<bool>({false}));
    EXPECT_EQ(music->states, std::vector<bool>({true}));

    music->button->Press();
    EXPECT_FALSE(service->music);
    EXPECT_FALSE(statistics->IsMusicEnabled());
    EXPECT_FALSE(statistics->IsSoundEnabled()) << "the sound switch is not touched by a music click";
    EXPECT_EQ(music->states, std::vector<bool>({true, false}));
    EXPECT_EQ(sound->states, std::vector<bool>({false, false}));

    // A second click on the same button turns the switch back on, and the statistics copy has to
    // follow in that direction as well.
    sound->button->Press();
    EXPECT_TRUE(statistics->IsSoundEnabled());
}

TEST_F(SoundTogglesTest, TheSubscriptionsEndWithThePresentersSet)
{
    RegisterStatistics();
    // One subscription for each of the two buttons.
    EXPECT_EQ(disposables->Count(), 2);
    disposables->Dispose();
    sound->button->Press();
    music->button->Press();
    EXPECT_TRUE(service->sound);
    EXPECT_TRUE(service->music);
    // An empty list also shows that initialising the helper sets no toggle state by itself;
    // refreshes come with clicks.
    EXPECT_TRUE(sound->states.empty());
}

TEST_F(SoundTogglesTest, WithoutAStatisticsManagerTheClickStillTogglesAndLogsAnError)
{
    // Starts before the click, so that the error logged during it is counted.
    Engine::LogCapture capture;
    sound->button->Press();
    EXPECT_FALSE(service->sound);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
    // The toggles are refreshed in spite of the error: a failed copy must not cut the click short
    // and leave the display behind the service.
    EXPECT_EQ(sound->states, std::vector<bool>({false}));
}

} // namespace
