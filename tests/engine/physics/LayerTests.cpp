// Layer names from the project settings, masks, and the layer collision matrix.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/log/LogCapture.h"

using namespace Engine;
using PhysicsTest::PhysicsTestBase;
using PhysicsTest::Recorder;

namespace {

// Checks that layer names and numbers map both ways, that masks are built from names, and that the
// collision matrix switches pairs off for triggers and for solid contacts. The first tests use the
// project's own settings; the last one loads a different content folder whose settings hold bad
// entries, and counts the warnings they cause. Matrix changes show up through the callbacks a
// Recorder collects or through a ball's fall, so a test has to run steps before it looks.
class Layers : public PhysicsTestBase {};

TEST_F(Layers, TheProjectNamesItsLayers)
{
    LogCapture capture;
    // A layer of -1 stands for a name that belongs to no layer.
    struct Case {
        const char* name;
        int layer;
    };
    const Case cases[] = {
        {"Default", 0},        {"TransparentFX", 1},     {"Ignore Raycast", 2},
        {"Water", 4},          {"UI", 5},                {"Enemy", 8},
        {"MapObject", 9},      {"Player", 10},           {"Projectile", 11},
        {"EnemyProjectile", 12}, {"HighObstacle", 13},   {"LowObstacle", 14},
        {"CharacterMovement", 15}, {"HeroMovement", 16}, {"EnemyRadius", 17},
        {"TargetPointConstraints", 18}, {"Nope", -1},    {"", -1},
        {"enemy", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer);
        // Unknown names are checked one way only, as -1 has no name to turn back into.
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::GetMask("Enemy", "Player"), (1 << 8) | (1 << 10));
    // An unknown name adds no bit, so the mask is 256 from Enemy alone; shifting by its -1 would
    // be undefined.
    EXPECT_EQ(LayerMask::GetMask("Enemy", "Nope"), 1 << 8);
    EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Default", "UI"}), (1 << 0) | (1 << 5));
    // Looking up unknown names and numbers is ordinary use and must stay silent.
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
}

TEST_F(Layers, TheMatrixSwitchesTriggerAndCollisionPairsOff)
{
    const int enemy = LayerMask::NameToLayer("Enemy");
    const int radius = LayerMask::NameToLayer("EnemyRadius");
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, radius);
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<Recorder>();
    Body(Ball("Runner", {0, 0, 0}, 0.5f, enemy), true);

    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(enemy, radius));
    Physics::IgnoreLayerCollision(enemy, radius);
    // The pair was set as (enemy, radius) and is read the other way round, because the matrix is
    // symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(radius, enemy));
    Steps(2);
    EXPECT_TRUE(zoneLog->Take().empty());

    Physics::IgnoreLayerCollision(enemy, radius, false);
    Steps(1);
    // Enter and the first Stay arrive in the same step, in that order.
    EXPECT_EQ(zoneLog->Take(), (std::vector<std::string>{"TriggerEnter Runner", "TriggerStay Runner"}));

    // Moving the runner to a layer the zone ignores ends the pair at the next step.
    Physics::IgnoreLayerCollision(0, radius);
    GameObject::Find("Runner")->SetLayer(0);
    Steps(1);
    EXPECT_EQ(zoneLog->Take(), std::vector<std::string>{"TriggerExit Runner"});

    // A dynamic ball falls through a floor on a layer its own ignores.
    Physics::IgnoreLayerCollision(enemy, 0);
    Physics::gravity = Vector3(0, -9.81f, 0);
    Box("Floor", {10, 0, 0}, {4, 1, 4}, enemy);
    Rigidbody* ball = Body(Ball("Ball", {10, 1.2f, 0}));
    // Thirty steps are 0.6 s, a drop of about 1.82, which takes the ball from 1.2 to about -0.62.
    // A working floor would hold it near y = 1.
    Steps(30);
    EXPECT_LT(ball->GetTransform()->Position().y, 0.0f);

    LogCapture capture;
    Physics::IgnoreLayerCollision(40, 1);
    EXPECT_TRUE(capture.Contains(LogType::Error, "between 0 and 31"));
}

// The settings asset of the tests' own content folder, with a matrix entry and bad entries.
class LayersFromSettings : public PhysicsTestBase {
protected:
    // Replaces the content folder, so names come from another settings asset than the one the
    // Layers tests read.
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_PHYSICS_FIXTURES; }
};

TEST_F(LayersFromSettings, TheAssetNamesLayersAndSwitchesPairsOff)
{
    // The capture has to exist before the first lookup, since the warnings are expected while it
    // is listening.
    LogCapture capture;
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0) << "built-in names stay";
    // The main project calls layer 9 MapObject; its absence here shows that the other asset is in
    // use.
    EXPECT_EQ(LayerMask::NameToLayer("MapObject"), -1);
    EXPECT_EQ(LayerMask::LayerToName(11), "") << "a repeated name is skipped";
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 17));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 10));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "layer 40 is outside 0..31"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Player' is already layer 10"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Nowhere'"));
    // Three bad entries give one warning apiece, and the valid ones give none.
    EXPECT_EQ(capture.Count(LogType::Warning), 3u);
}

} // namespace
