// Where a wave's enemies go: the free-tile search over the room's bounds (its edges, the
// distance ring, the camera's view), the scattered and grouped picks, and the six sectors.
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "game/level/spawn/SpawnPositionsHandler.h"
#include "game/level/spawn/SpawnSectorsHandler.h"
#include "tests/game/level/enemies/EnemyDoubles.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace Brimrock::Level;
using EnemyTest::GridMap;
using Engine::Vector2Int;
using Engine::Vector3;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class SpawnPositionsTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        settings->onScreenOnly = false;
    }

    // A handler over `map` with the squad on tile (0, 0).
    SpawnPositionsHandler Handler(std::shared_ptr<GridMap> map)
    {
        return SpawnPositionsHandler(std::move(map), [this] { return squad; }, settings);
    }

    std::shared_ptr<Brimrock::Data::SpawnPatternsData> settings = std::make_shared<Brimrock::Data::SpawnPatternsData>();
    Vector3 squad{0.5f, 0.0f, 0.5f};
};

std::vector<Vector2Int> Row(int x0, int x1, int z)
{
    std::vector<Vector2Int> out;
    for (int x = x0; x <= x1; ++x) out.emplace_back(x, z);
    return out;
}

} // namespace

TEST_F(SpawnPositionsTest, TheSearchTakesTheMaximumXButNotTheMaximumZOfTheBounds)
{
    // Floor well beyond the bounds on every side: only the bounds decide.
    auto map = std::make_shared<GridMap>(Engine::Rect(0.0f, 0.0f, 3.0f, 2.0f));
    map->Fill(-2, -2, 6, 6);
    const auto tiles = Handler(map).GetFreeTiles(0.0f, 100.0f);

    // x runs 0..3 (3 is the maximum, taken), z runs 0..1 (2 is the maximum, left out),
    // x-major in ascending order.
    EXPECT_THAT(tiles, ElementsAre(Vector2Int(0, 0), Vector2Int(0, 1), Vector2Int(1, 0), Vector2Int(1, 1),
                                   Vector2Int(2, 0), Vector2Int(2, 1), Vector2Int(3, 0), Vector2Int(3, 1)));
}

TEST_F(SpawnPositionsTest, TilesExactlyAtTheMinimumOrMaximumDistanceAreFree)
{
    auto map = std::make_shared<GridMap>(Engine::Rect(-10.0f, -10.0f, 20.0f, 20.0f));
    struct Case {
        Vector2Int tile;
        bool free;
    };
    // Ring 3..5 around the squad's tile (0, 0).
    const std::vector<Case> cases = {
        {{2, 0}, false}, {{3, 0}, true},  {{0, -3}, true}, {{4, 0}, true},
        {{5, 0}, true},  {{3, 4}, true},  {{6, 0}, false}, {{4, 4}, false}, // 5.66
        {{2, 2}, false},                                                     // 2.83
    };
    for (const Case& c : cases) map->Walkable(c.tile.x, c.tile.y);
    const auto tiles = Handler(map).GetFreeTiles(3.0f, 5.0f);
    for (const Case& c : cases)
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), c.tile), c.free ? 1 : 0) << c.tile.x << "," << c.tile.y;
}

TEST_F(SpawnPositionsTest, TilesProjectedOntoTheViewportEdgesCountAsOnScreen)
{
    // An orthographic camera looking along +z over the row z = 0: tile centres x + 0.5
    // project to (x + 0.5 - 2.5) / 4 + 0.5, so tile 0 lands on 0 and tile 4 on 1.
    Engine::GameObject* go = Engine::GameObject::Create("Camera");
    go->SetTag("MainCamera");
    go->GetTransform()->SetPosition({2.5f, 0.5f, -10.0f});
    auto* camera = go->AddComponent<Engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 2.0f;
    camera->SetAspect(1.0f);
    ASSERT_EQ(Engine::Camera::Main(), camera);
    ASSERT_EQ(camera->WorldToViewportPoint({0.5f, 0.5f, 0.5f}).x, 0.0f);
    ASSERT_EQ(camera->WorldToViewportPoint({4.5f, 0.5f, 0.5f}).x, 1.0f);

    auto map = std::make_shared<GridMap>(Engine::Rect(-3.0f, 0.0f, 10.0f, 1.0f));
    map->Fill(-3, 0, 7, 0);
    squad = {2.5f, 0.0f, 0.5f};
    settings->onScreenOnly = true;
    EXPECT_EQ(Handler(map).GetFreeTiles(0.0f, 100.0f), Row(0, 4, 0));

    // Off-screen tiles are free again once the view does not count.
    settings->onScreenOnly = false;
    EXPECT_EQ(Handler(map).GetFreeTiles(0.0f, 100.0f), Row(-3, 7, 0));
}

TEST_F(SpawnPositionsTest, WithoutAMainCameraEveryTileCountsAsOnScreen)
{
    auto map = std::make_shared<GridMap>(Engine::Rect(0.0f, 0.0f, 4.0f, 1.0f));
    map->Fill(0, 0, 4, 0);
    settings->onScreenOnly = true;
    ASSERT_EQ(Engine::Camera::Main(), nullptr);
    EXPECT_EQ(Handler(map).GetFreeTiles(0.0f, 100.0f), Row(0, 4, 0));
}

TEST_F(SpawnPositionsTest, AMinimumSpacingOfZeroLetsSpawnsShareOneTile)
{
    auto map = std::make_shared<GridMap>(Engine::Rect(-5.0f, -5.0f, 10.0f, 10.0f));
    map->Walkable(3, 0);
    const auto positions = Handler(map).GetSpawnsRandomDistanced(0.0f, 10.0f, 0.0f, 3, nullptr);
    EXPECT_THAT(positions, ElementsAre(Vector3(3.5f, 0.5f, 0.5f), Vector3(3.5f, 0.5f, 0.5f), Vector3(3.5f, 0.5f, 0.5f)));
}

TEST_F(SpawnPositionsTest, SpacedPicksRunOutIntoTheWholeFreeList)
{
    // Three tiles a unit apart, spacing 2: the first pick takes its neighbours out of the
    // work list, so the later picks come from all three again.
    auto map = std::make_shared<GridMap>(Engine::Rect(-5.0f, -5.0f, 10.0f, 10.0f));
    map->Fill(3, 0, 5, 0);
    for (int seed = 0; seed < 8; ++seed) {
        Engine::Random::InitState(seed);
        const auto positions = Handler(map).GetSpawnsRandomDistanced(0.0f, 10.0f, 2.0f, 5, nullptr);
        ASSERT_EQ(positions.size(), 5u);
        for (const Vector3& p : positions) EXPECT_TRUE(p.x == 3.5f || p.x == 4.5f || p.x == 5.5f) << p.x;
    }
}

TEST_F(SpawnPositionsTest, OccupiedPositionsKeepNewSpawnsAway)
{
    auto map = std::make_shared<GridMap>(Engine::Rect(-10.0f, -10.0f, 20.0f, 20.0f));
    map->Fill(0, 0, 9, 0);
    const std::vector<Vector3> occupied = {{2.5f, 0.5f, 0.5f}};
    // Spacing 3 around tile 2: tiles 0..4 are taken out (5 is exactly 3 away and stays).
    for (int seed = 0; seed < 8; ++seed) {
        Engine::Random::InitState(seed);
        const auto positions = Handler(map).GetSpawnsRandomDistanced(0.0f, 20.0f, 3.0f, 2, &occupied);
        ASSERT_EQ(positions.size(), 2u);
        for (const Vector3& p : positions) EXPECT_GE(p.x, 5.5f);
    }
    // An occupied spot that covers the whole ring leaves nothing to pick.
    const std::vector<Vector3> everywhere = {{4.5f, 0.5f, 0.5f}};
    EXPECT_TRUE(Handler(map).GetSpawnsRandomDistanced(0.0f, 20.0f, 50.0f, 2, &everywhere).empty());
}

TEST_F(SpawnPositionsTest, TilesAreRemovedOnlyWhenStrictlyNearerThanTheRadius)
{
    const std::vector<Vector2Int> row = Row(0, 4, 0);
    struct Case {
        float radius;
        std::vector<Vector2Int> left;
    };
    const std::vector<Case> cases = {
        {0.0f, Row(0, 4, 0)},                            // nothing, not even the tile itself
        {1.0f, {{0, 0}, {1, 0}, {3, 0}, {4, 0}}},        // the tile itself
        {2.0f, {{0, 0}, {4, 0}}},                        // 2 away stays
        {2.5f, {}},
    };
    for (const Case& c : cases) {
        std::vector<Vector2Int> tiles = row;
        SpawnPositionsHandler::RemoveTilesAround(tiles, {2, 0}, c.radius);
        EXPECT_EQ(tiles, c.left) << c.radius;
    }
}

TEST_F(SpawnPositionsTest, AGroupedWaveWhoseRingIsEmptySpawnsNothing)
{
    // Two free tiles ten apart: whichever is the centre, the ring 1..2 around it is empty.
    auto map = std::make_shared<GridMap>(Engine::Rect(-20.0f, -20.0f, 40.0f, 40.0f));
    map->Walkable(6, 0);
    map->Walkable(-6, 0);
    Brimrock::Data::SpawnWave wave = EnemyTest::Wave(3);
    wave.groupSpawn = true;
    for (int seed = 0; seed < 4; ++seed) {
        Engine::Random::InitState(seed);
        EXPECT_TRUE(Handler(map).GetSpawnPositions(wave).empty());
    }

    // With a neighbour in the ring the group forms there, the centre itself left out.
    map->Walkable(7, 0);
    map->Walkable(-7, 0);
    Engine::Random::InitState(3);
    const auto positions = Handler(map).GetSpawnPositions(wave);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_TRUE(positions[0] == positions[1] && positions[1] == positions[2]);
}

TEST_F(SpawnPositionsTest, TheGroupRingRoundsDistances)
{
    // Around the centre with radii 1..2: +(1, 1) is 1.41 -> 1, +(2, 1) is 2.24 -> 2, +(2, 2)
    // is 2.83 -> 3 and out.
    auto map = std::make_shared<GridMap>(Engine::Rect(-15.0f, -15.0f, 30.0f, 30.0f));
    for (auto [x, z] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {2, 2}}) map->Walkable(x + 10, z);
    squad = {-9.5f, 0.0f, 0.5f}; // tile (-10, 0): the centre (10, 0) is 20 away, the others farther
    settings->minDistanceToHero = 20;
    Brimrock::Data::SpawnWave wave = EnemyTest::Wave(4);
    wave.groupSpawn = true;
    wave.maxDistanceToHero = 30;
    // Every free tile may be drawn as the centre: take a seed that draws the first, (10, 0).
    int seed = 0;
    for (;; ++seed) {
        Engine::Random::InitState(seed);
        if (Engine::Random::Range(0, 4) == 0) break;
    }
    Engine::Random::InitState(seed);
    const auto positions = Handler(map).GetSpawnPositions(wave);
    ASSERT_EQ(positions.size(), 4u);
    for (const Vector3& p : positions) EXPECT_TRUE(p == Vector3(11.5f, 0.5f, 1.5f) || p == Vector3(12.5f, 0.5f, 1.5f));
}

TEST(SpawnSectorsTest, DirectionsFallIntoSixSectorsFromPlusXTowardPlusZ)
{
    struct Case {
        float degrees;
        int sector;
    };
    const std::vector<Case> cases = {{0.0f, 0}, {30.0f, 0}, {100.0f, 1}, {170.0f, 2}, {200.0f, 3},
                                     {250.0f, 4}, {350.0f, 5}, {-10.0f, 5}};
    for (const Case& c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        EXPECT_EQ(SpawnSectorsHandler::GetPositionSector({std::cos(a), 7.0f, std::sin(a)}), c.sector) << c.degrees;
    }
    // A tiny negative angle wraps to a whole turn; it stays in the last sector.
    EXPECT_EQ(SpawnSectorsHandler::GetPositionSector({1.0f, 0.0f, -1e-8f}), 5);
}

TEST(SpawnSectorsTest, AMarkedSectorIsUsedUntilCleared)
{
    SpawnSectorsHandler sectors;
    sectors.UseSector({0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(sectors.IsSectorUsed({-0.1f, 0.0f, 1.0f}));
    EXPECT_FALSE(sectors.IsSectorUsed({1.0f, 0.0f, 0.1f}));
    sectors.Clear();
    EXPECT_FALSE(sectors.IsSectorUsed({0.0f, 0.0f, 1.0f}));
}

// A room as large as a map may be (20 000 cells a side) costs the search no more than the
// ring it looks in; a squad far outside the room costs nothing.
TEST_F(SpawnPositionsTest, TheSearchOnlyVisitsTheSquareAroundTheRing)
{
    auto map = std::make_shared<GridMap>(Engine::Rect(-10000.0f, -10000.0f, 20000.0f, 20000.0f));
    map->Fill(-30, -30, 30, 30);
    const auto tiles = Handler(map).GetFreeTiles(2.0f, 20.0f);
    EXPECT_LE(map->spawnQueries, 45u * 45u);
    std::size_t expected = 0;
    for (int x = -30; x <= 30; ++x)
        for (int z = -30; z <= 30; ++z) {
            const float d = std::sqrt(static_cast<float>(x * x + z * z));
            expected += d >= 2.0f && d <= 20.0f ? 1 : 0;
        }
    EXPECT_EQ(tiles.size(), expected) << "the same tiles as a walk over the whole room";
    EXPECT_TRUE(std::is_sorted(tiles.begin(), tiles.end(), [](const Vector2Int& a, const Vector2Int& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    })) << "x-major, ascending";

    map->spawnQueries = 0;
    squad = Vector3(2.0e9f, 0.0f, -2.0e9f);
    EXPECT_TRUE(Handler(map).GetFreeTiles(0.0f, 20.0f).empty());
    EXPECT_EQ(map->spawnQueries, 0u);
}
