// The in-level camera rig over the fixture's floor: the viewing distance by squad size (at
// once on a spawn, tweened on a death), by squad radius, the shakes and their triggers, the
// open-door shake in real time, the follow and the developer's offsets, and a default
// preset that names no preset.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "game/characters/camera/InGameCameraController.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/services/dev/IUaService.h"

using namespace CharactersTest;
using Brimrock::Data::Game::CameraData;
using Brimrock::Data::Game::InGameCameraController;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Builds a rig with a child camera, provokes it through camera data, squad changes, game events or
// developer values, and reads back the controller's numbers and the two transforms. The rig
// carries the position and the angles, while the viewing distance is the camera's negative local
// z. Data that the rig reads when it starts, such as the default preset's name, must be changed
// before MakeRig, which runs the starting frame. The distance switches are changed afterwards,
// since they are consulted at each update of the distance.
class CameraTest : public CharactersTest::CharactersTest {
protected:
    // The rig at the height it keeps, its camera a child; started by one frame.
    InGameCameraController* MakeRig(float height = 0.0f)
    {
        Engine::GameObject* rig = Engine::GameObject::Create("Rig");
        rig->GetTransform()->SetPosition({0, height, 0});
        Engine::GameObject* child = Engine::GameObject::Create("Camera");
        // Parented without keeping its world place, the camera sits at the rig's origin whatever
        // the height, so its local z starts at 0 and holds the distance alone.
        child->GetTransform()->SetParent(rig->GetTransform(), false);
        camera = child->AddComponent<Engine::Camera>();
        // Set before the rig starts, so that a preset which applies overwrites it. The test with a
        // missing preset relies on finding 45 again.
        camera->fieldOfView = 45.0f;
        auto* controller = rig->AddComponent<InGameCameraController>();
        Engine::Runtime::Step();
        return controller;
    }
    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }
    static void SpawnSquad(const std::vector<std::string>& cardIds)
    {
        std::vector<Brimrock::Data::CardVo> cards;
        auto deck = std::make_shared<std::vector<std::uint32_t>>();
        for (const std::string& id : cardIds) {
            // The size is read before the card is added, so ids run from 1: four cards get 1 to 4,
            // and two Rangers keep separate ids. The deck repeats the same ids in the same order,
            // which puts each card in the squad.
            cards.push_back({static_cast<std::uint32_t>(cards.size() + 1), id, 1});
            deck->push_back(cards.back().Id);
        }
        Squad()->SetCardsData(cards, deck);
        // Set before the spawn, so that the heroes appear around the middle of the 9 x 9 floor.
        Squad()->SetBasePosition({4.5f, 0, 4.5f});
        Squad()->Spawn();
    }
    static Brimrock::Ua::IUaCamera& Developer() { return Hub().UaService()->Camera(); }

    Engine::Camera* camera = nullptr;
};

} // namespace

TEST_F(CameraTest, TheDefaultPresetPlacesTheCameraAndTheSquadsSizeTheDistance)
{
    InGameCameraController* rig = MakeRig();
    auto preset = Data().CameraData()->presets.At("default");
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -preset.distance);
    EXPECT_FLOAT_EQ(camera->fieldOfView, preset.fov);
    EXPECT_NEAR(rig->GetTransform()->LocalEulerAngles().x, preset.angle, 1e-3f);

    SpawnSquad({"Ranger", "Knight", "Mage", "Ranger"});
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -95.0f) << "75 + 5 per hero, at once";
    Engine::Runtime::Step();
    // The controller's own value changes during the spawn, while the camera's transform is checked
    // after one more frame.
    EXPECT_FLOAT_EQ(camera->GetTransform()->LocalPosition().z, -95.0f);

    // Damage far beyond any health kills the second hero, leaving three: 75 + 3 x 5 = 90. The
    // distance then runs from 95 to 90 over a second, so an even ease stands at 92.5 after half of
    // it.
    Squad()->Heroes()[1]->StatsHandler()->ChangeHealth(-100000, false, false, DamageType::None, false);
    RunSeconds(0.5f);
    EXPECT_NEAR(rig->LocalCameraZ(), -92.5f, 0.3f) << "half way, eased in and out";
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -90.0f);
}

TEST_F(CameraTest, ByRadiusTheDistanceGrowsWithTheSquadsRadiusWithinItsLimits)
{
    InGameCameraController* rig = MakeRig();
    Data().CameraData()->useHeroesCount = false;
    struct Case {
        float radius;
        float distance;
    };
    // The cases follow 75 + 25 x radius: 0.4 gives 85 and 3 gives 150. A radius of 10 would give
    // 325 and is held at the upper limit of 200.
    for (const Case c : {Case{0.0f, 75.0f}, Case{0.4f, 85.0f}, Case{3.0f, 150.0f}, Case{10.0f, 200.0f}}) {
        SCOPED_TRACE(c.radius);
        Data().HeroesGroup()->emptyZone = c.radius; // the squad's radius with nobody in it
        rig->SetDistanceFromRadius(true);
        EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -c.distance);
    }
    Data().CameraData()->enableDynamicDistance = false;
    // A radius of 1 would give 100 if it were still applied, so the 200 left by the last case
    // shows that the call did nothing.
    Data().HeroesGroup()->emptyZone = 1.0f;
    rig->SetDistanceFromRadius(true);
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -200.0f) << "without dynamic distance nothing changes";
}

// Five moves of 0.08 s: four to random offsets of the shake's size, the fifth back to rest.
TEST_F(CameraTest, AShakeMovesFourTimesAndComesBackToRest)
{
    InGameCameraController* rig = MakeRig();
    for (bool zoomOnly : {false, true}) {
        SCOPED_TRACE(zoomOnly ? "along the view" : "sideways");
        CameraData::ShakeSettings settings;
        settings.zoomOnly = zoomOnly;
        rig->Shake(settings);
        std::vector<float> ends;
        int frames = 0;
        int move = rig->CurrentShakeMove();
        // The move number goes from 1 to 5 and then to 0, which makes five changes to record. The
        // test on the first frame lets the loop begin even if the number still reads 0, and 60
        // frames bound a shake that does not end.
        while (frames < 60 && (rig->CurrentShakeMove() != 0 || frames == 0)) {
            Engine::Runtime::Step();
            ++frames;
            if (rig->CurrentShakeMove() != move) {
                move = rig->CurrentShakeMove();
                // Read on the frame the number changes, the offset is the end point of the move
                // just finished.
                ends.push_back(zoomOnly ? rig->ZoomShakeOffset() : rig->ShakeOffset().Magnitude());
            }
        }
        ASSERT_EQ(ends.size(), 5u) << "four moves after the first, then the end";
        for (int i = 0; i < 4; ++i) {
            // Sideways, the direction is random but the length is fixed, so the magnitude is the
            // full 0.12. Along the view the offset is a signed amount anywhere within that size.
            if (zoomOnly)
                EXPECT_LE(std::fabs(ends[static_cast<std::size_t>(i)]), 0.12f + 1e-6f);
            else
                EXPECT_NEAR(ends[static_cast<std::size_t>(i)], 0.12f, 1e-5f);
        }
        EXPECT_EQ(ends[4], 0.0f);
        EXPECT_NEAR(frames / 60.0f, 0.4f, 0.1f) << "0.08 s a move";
        EXPECT_EQ(rig->ShakeOffset(), Vector3::zero);
        EXPECT_EQ(rig->ZoomShakeOffset(), 0.0f);
    }
    CameraData::ShakeSettings off;
    off.enabled = false;
    rig->Shake(off);
    EXPECT_EQ(rig->CurrentShakeMove(), 0) << "disabled settings start nothing";
}

TEST_F(CameraTest, HitsAttacksAndAClearedRoomShakeTheCamera)
{
    InGameCameraController* rig = MakeRig();
    HeroManager* hero = MakeHero("Knight");
    EnemyManager* enemy = MakeEnemy("Bull");
    ASSERT_NE(enemy, nullptr);

    // The enemy attacks first, while no shake is running, so a shake wrongly started by it could
    // not be mistaken for the hero's.
    Events().CharacterEvents().CharacterAttack(enemy);
    EXPECT_EQ(rig->CurrentShakeMove(), 0) << "only heroes' attacks";
    Events().CharacterEvents().CharacterAttack(hero);
    EXPECT_EQ(rig->CurrentShakeMove(), 1);
    RunSeconds(1.0f);
    EXPECT_EQ(rig->CurrentShakeMove(), 0);

    // A critical hit of anyone on anyone.
    Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
        enemy, hero, 1, true, Vector3::forward, nullptr, nullptr, DamageType::None, false));
    EXPECT_EQ(rig->CurrentShakeMove(), 1);
    // Lets the shake from the critical hit run out, since the door check below needs to start from
    // 0.
    RunSeconds(1.0f);

    // The open door shakes half a second of real time after the room is cleared.
    Engine::Time::SetTimeScale(0.0f);
    Events().LevelEvents().FinishRoom(nullptr);
    // With the time scale at 0, 27 frames are 0.45 s of real time and 33 are 0.55 s, one on each
    // side of the half second.
    Engine::Runtime::Run(27);
    EXPECT_EQ(rig->CurrentShakeMove(), 0);
    Engine::Runtime::Run(6);
    EXPECT_EQ(rig->CurrentShakeMove(), 1);
    Engine::Time::SetTimeScale(1.0f);
}

// The rig follows the centre at its own height without overshooting; a developer offset
// moves it at once.
TEST_F(CameraTest, TheRigFollowsTheSquadsCentreAndTakesTheDevelopersOffsetAtOnce)
{
    InGameCameraController* rig = MakeRig(2.0f);
    Squad()->SetBasePosition({6, 0, 8});
    Engine::Runtime::Step();
    const Vector3 first = rig->GetTransform()->Position();
    EXPECT_GT(first.x, 0.0f);
    EXPECT_LT(first.x, 6.0f);
    EXPECT_FLOAT_EQ(first.y, 2.0f);
    // The rig started at x = 0. Carrying the last x forward checks each frame against the one
    // before, so both a step back and a step past 6 are caught.
    float previous = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Engine::Runtime::Step();
        const float x = rig->GetTransform()->Position().x;
        EXPECT_GE(x, previous - 1e-5f);
        EXPECT_LE(x, 6.0f + 1e-5f);
        previous = x;
    }
    EXPECT_NEAR(rig->GetTransform()->Position().z, 8.0f, 0.01f);

    Developer().OffsetX()->SetValue(3.0f);
    // The value places the rig at the centre plus the offset, 6 + 3 = 9, within the call: no frame
    // runs between setting it and reading.
    EXPECT_NEAR(rig->GetTransform()->Position().x, 9.0f, 1e-5f);
    Developer().Fov()->SetValue(20.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 20.0f);
    Developer().Distance()->SetValue(50.0f);
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), -50.0f);
    Developer().Rotation()->SetValue(30.0f);
    EXPECT_NEAR(rig->GetTransform()->LocalEulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(CameraTest, ADefaultPresetThatNamesNoPresetIsReportedAndNoneApplies)
{
    Data().CameraData()->defaultPreset = "Nowhere";
    // Opened before the rig is made, because the error is logged while the rig starts.
    Engine::LogCapture capture;
    InGameCameraController* rig = MakeRig();
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "'Nowhere'"));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f) << "the camera keeps what it had";
    EXPECT_FLOAT_EQ(rig->LocalCameraZ(), 0.0f);
    Developer().Fov()->SetValue(25.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 25.0f) << "later developer values still apply";
}
