/*
 * Checks the project's layer numbers against the engine's own name lookup, the choice of the layer
 * a projectile should hit, and the sampling of points on, above, beside and far from a baked
 * navigation mesh. The layer tests need nothing but a running engine and work through tables of
 * cases. The navigation tests build their floor through a shared Bake step, which must run before
 * a query can find a mesh; one test also queries before baking to pin down the answer of a failed
 * search.
 */
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "game/services/navigation/NavMeshHelper.h"
#include "game/services/physics/LayerManager.h"
#include "tests/support/EngineFixture.h"

#include <set>
#include <string>

using namespace Engine;
using Brimrock::Services::LayerManager;
using Brimrock::Services::NavMeshHelper;

namespace {

class LayersTest : public BrimTest::EngineTest {};

} // namespace

// Each number is the project's number of its own name (so none is swapped or missing).
TEST_F(LayersTest, EveryLayerNumberIsThatOfItsName)
{
    // The lookup is stored as a function and called inside the loop, so a failure is reported
    // under the layer's name.
    struct Case {
        const char* name;
        int (*number)();
    };
    const Case cases[] = {
        {LayerManager::Default, LayerManager::DefaultLayer},
        {LayerManager::Enemy, LayerManager::EnemyLayer},
        {LayerManager::MapObject, LayerManager::MapObjectLayer},
        {LayerManager::Player, LayerManager::PlayerLayer},
        {LayerManager::Projectile, LayerManager::ProjectileLayer},
        {LayerManager::EnemyProjectile, LayerManager::EnemyProjectileLayer},
        {LayerManager::HighObstacle, LayerManager::HighObstacleLayer},
        {LayerManager::LowObstacle, LayerManager::LowObstacleLayer},
        {LayerManager::CharacterMovement, LayerManager::CharacterMovementLayer},
        {LayerManager::HeroMovement, LayerManager::HeroMovementLayer},
        {LayerManager::EnemyRadius, LayerManager::EnemyRadiusLayer},
        {LayerManager::TargetPointConstraints, LayerManager::TargetPointConstraintsLayer},
    };
    // Collects the numbers to catch two names sharing one: a duplicate would leave the set smaller
    // than the table.
    std::set<int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int layer = c.number();
        // Without this check both lookups could agree on a negative "not found" number and the
        // comparison below would still pass.
        EXPECT_GE(layer, 0) << "the project defines the layer";
        EXPECT_EQ(layer, LayerMask::NameToLayer(c.name));
        EXPECT_EQ(LayerMask::LayerToName(layer), c.name);
        seen.insert(layer);
    }
    EXPECT_EQ(seen.size(), std::size(cases));
    // The table compares each constant only with lookups of itself; this pins the actual spelling
    // of one of them.
    EXPECT_EQ(std::string(LayerManager::TargetPointConstraints), "TargetPointConstraints");
}

TEST_F(LayersTest, ProjectilesOfEnemiesHitPlayersAndTheOtherWayRound)
{
    struct Case {
        const char* shooter;
        int layer;
        int target;
    };
    // Only the enemy and player layers have an opponent; other shooters fall back to the
    // projectile layer. For layer 31 the shifted mask has its sign bit set, so the fallback is
    // also tried with a negative mask.
    const Case cases[] = {
        {"Enemy", LayerManager::EnemyLayer(), LayerManager::PlayerLayer()},
        {"Player", LayerManager::PlayerLayer(), LayerManager::EnemyLayer()},
        {"Projectile", LayerManager::ProjectileLayer(), LayerManager::ProjectileLayer()},
        {"Default", LayerManager::DefaultLayer(), LayerManager::ProjectileLayer()},
        {"an unnamed layer", 31, LayerManager::ProjectileLayer()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shooter);
        EXPECT_EQ(LayerManager::GetProjectileTargetLayer(c.layer), c.target);
        EXPECT_EQ(LayerManager::GetProjectileTargetLayerByMask(1 << c.layer), c.target);
    }
    EXPECT_EQ(LayerManager::GetProjectileTargetLayerByMask(0), LayerManager::ProjectileLayer());
    // Each of the two bits would match on its own, so the mask has to be compared as a whole to
    // give the fallback.
    EXPECT_EQ(LayerManager::GetProjectileTargetLayerByMask((1 << LayerManager::EnemyLayer()) | (1 << LayerManager::PlayerLayer())),
              LayerManager::ProjectileLayer())
        << "a mask of two layers is neither";
}

namespace {

// An open 12 by 4 floor (x 0..12, z 0..4, top at y 0), baked.
class NavHelperTest : public BrimTest::EngineTest {
protected:
    // The box is centred at (6, -0.5, 2) with size (12, 1, 4), which puts its top at y 0. The
    // floor has to be in place under the level before BuildNavMesh runs.
    void Bake()
    {
        GameObject* level = GameObject::Create("Level");
        level->AddComponent<NavMeshSurface>();
        GameObject* floor = GameObject::Create("Floor");
        floor->GetTransform()->SetParent(level->GetTransform(), false);
        floor->GetTransform()->SetPosition({6, -0.5f, 2});
        floor->AddComponent<BoxCollider>()->SetSize({12, 1, 4});
        ASSERT_TRUE(level->GetComponent<NavMeshSurface>()->BuildNavMesh());
    }
};

} // namespace

TEST_F(NavHelperTest, SamplesOnAndOffTheBakedMesh)
{
    Bake();
    const Vector3 onMesh = NavMeshHelper::GetPointOnNavMesh({6, 0, 2});
    EXPECT_NEAR(onMesh.x, 6, 1e-3f);
    EXPECT_NEAR(onMesh.z, 2, 1e-3f);
    // The height gets a looser tolerance than x and z, and the cases below measure from the
    // returned point rather than from y 0, so a small offset of the mesh does not matter.
    EXPECT_NEAR(onMesh.y, 0, 0.1f);

    struct Case {
        const char* name;
        float above; // units above the mesh point
        bool onSurface;
    };
    // The cases place the limit between 0.2 and 0.3 and show that it is exclusive: a point at
    // exactly OnSurfaceDistance is already off the surface.
    const Case cases[] = {
        {"on the mesh", 0.0f, true},
        {"a little above", 0.2f, true},
        {"exactly the surface distance", NavMeshHelper::OnSurfaceDistance, false},
        {"above it", 0.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 point = onMesh + Vector3(0, c.above, 0);
        EXPECT_FLOAT_EQ(NavMeshHelper::DistanceToNavMesh(point), c.above);
        EXPECT_EQ(NavMeshHelper::OnSurface(point), c.onSurface);
    }

    // Beside the floor the nearest point is on its edge (within the agents' clearance).
    const Vector3 beside = NavMeshHelper::GetPointOnNavMesh({20, 0, 2});
    // The mesh stops short of the floor's edge at x 12, so from x 20 the distance is more than 20
    // - 12 = 8.
    EXPECT_LT(beside.x, 12.0f);
    EXPECT_GT(NavMeshHelper::DistanceToNavMesh({20, 0, 2}), 8.0f);
    EXPECT_FALSE(NavMeshHelper::OnSurface({20, 0, 2}));
}

TEST_F(NavHelperTest, WithNoMeshInReachTheAnswersAreTheFailedSearch)
{
    // The unbaked pass must come first, since the mesh stays once built. Both passes expect the
    // same answer: an infinite point and distance, which also makes OnSurface false.
    for (bool baked : {false, true}) {
        SCOPED_TRACE(baked);
        if (baked) Bake();
        const Vector3 far{5000, 0, 0};
        EXPECT_EQ(NavMeshHelper::GetPointOnNavMesh(far).x, Mathf::Infinity);
        EXPECT_EQ(NavMeshHelper::DistanceToNavMesh(far), Mathf::Infinity);
        EXPECT_FALSE(NavMeshHelper::OnSurface(far));
    }
}
