/*
 * Chooses world positions around the squad for the enemies of a wave. Both pickers, grouped and
 * spaced, have GetFreeTiles collect the tiles that qualify at that moment and then draw from them
 * at random. A working copy shrinks with the picks while the full list stays in reserve: once the
 * copy is used up, picks fall back on the full list, so a wave gets its count even in a tight
 * room. When no tile qualifies, the result is empty.
 */
#include "game/level/spawn/SpawnPositionsHandler.h"

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brimrock::Level {

namespace {

// Euclidean, in single-precision floats: no int square can overflow.
float TileDistance(const Engine::Vector2Int& a, const Engine::Vector2Int& b)
{
    const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
    const float dz = static_cast<float>(a.y) - static_cast<float>(b.y);
    return std::sqrt(dx * dx + dz * dz);
}

std::size_t RandomIndex(std::size_t count)
{
    return static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(count)));
}

} // namespace

// The parameters carry the members' names; inside the parentheses the parameter is meant. Each of
// the three may be empty: no map gives no tiles, no position function puts the squad at the
// origin, no settings bring the defaults below.
SpawnPositionsHandler::SpawnPositionsHandler(std::shared_ptr<ILevelData> mapData,
                                             std::function<Engine::Vector3()> squadPosition,
                                             std::shared_ptr<const Data::SpawnPatternsData> settings)
    : mapData(std::move(mapData)), squadPosition(std::move(squadPosition)), settings(std::move(settings))
{
}

bool SpawnPositionsHandler::OnScreenOnly() const { return settings ? settings->OnScreenOnly() : true; }
int SpawnPositionsHandler::MinDistanceToHero() const { return settings ? settings->MinDistanceToHero() : 5; }
int SpawnPositionsHandler::MinDistanceBetweenSpawns() const
{
    return settings ? settings->MinDistanceBetweenSpawns() : 3;
}

Engine::Vector3 SpawnPositionsHandler::PlanePosition(const Engine::Vector2Int& tile) const
{
    return mapData->GetAbsolutePlanePosition(tile.x, tile.y);
}

std::vector<Engine::Vector3> SpawnPositionsHandler::GetSpawnPositions(const Data::SpawnWave& wave)
{
    if (wave.groupSpawn) return GetSpawnsGrouped(wave);
    return GetSpawnsRandomDistanced(static_cast<float>(MinDistanceToHero()), static_cast<float>(wave.maxDistanceToHero),
                                    static_cast<float>(MinDistanceBetweenSpawns()), wave.count, nullptr);
}

std::vector<Engine::Vector2Int> SpawnPositionsHandler::GetFreeTiles(float minDistance, float maxDistance)
{
    std::vector<Engine::Vector2Int> free;
    if (!mapData) return free;

    const Engine::Vector3 squad = squadPosition ? squadPosition() : Engine::Vector3::zero;
    const Engine::Vector2Int squadTile = mapData->GetTiledPlaneCoordinates(squad);
    const Engine::Rect bounds = mapData->GetFlatBounds();
    // A room without a main camera has no view to stay inside: every tile counts as seen.
    const Engine::Camera* camera = OnScreenOnly() ? Engine::Camera::Main() : nullptr;

    // The cells of the bounds: x from the truncated minimum up to the maximum, z up to just
    // below its maximum. Only those within maxDistance of the squad can qualify, so the
    // walk keeps to that square (in the same order): a room far larger than the ring, or
    // a squad far from the room, costs no more than the ring.
    auto cell = [](double v) { return std::isnan(v) ? 0LL : static_cast<long long>(std::clamp(v, -1e15, 1e15)); };
    // The value is clamped before conversion, since casting a double outside the range of long
    // long is undefined. An x range of -2.5 to 7.5 walks -2 to 7.
    long long x0 = cell(std::trunc(static_cast<double>(bounds.XMin())));
    long long x1 = cell(std::floor(static_cast<double>(bounds.XMax())));
    long long z0 = cell(std::trunc(static_cast<double>(bounds.YMin())));
    // Ceiling minus one is the last whole number strictly below the maximum: 8 gives 7 and 8.5
    // gives 8.
    long long z1 = cell(std::ceil(static_cast<double>(bounds.YMax()))) - 1;
    if (maxDistance >= 0.0f && maxDistance < 1e9f) {
        // The extra tile is only margin, as the loop tests the exact distance: 6.5 reaches 8
        // tiles, so a squad at x 20 looks at 12 to 28. Infinite or huge distances skip this cast
        // and walk the whole bounds.
        const long long reach = static_cast<long long>(std::ceil(maxDistance)) + 1;
        x0 = std::max(x0, static_cast<long long>(squadTile.x) - reach);
        x1 = std::min(x1, static_cast<long long>(squadTile.x) + reach);
        z0 = std::max(z0, static_cast<long long>(squadTile.y) - reach);
        z1 = std::min(z1, static_cast<long long>(squadTile.y) + reach);
    } else if (!(maxDistance >= 0.0f)) {
        return free; // no tile is within a negative (or NaN) distance
    }
    // Keeps the narrowing casts below exact. The counters stay long long so that stepping past the
    // largest int ends the loop instead of overflowing.
    x0 = std::max<long long>(x0, std::numeric_limits<int>::min());
    x1 = std::min<long long>(x1, std::numeric_limits<int>::max());
    z0 = std::max<long long>(z0, std::numeric_limits<int>::min());
    z1 = std::min<long long>(z1, std::numeric_limits<int>::max());
    for (long long xl = x0; xl <= x1; ++xl) {
        const int x = static_cast<int>(xl);
        for (long long zl = z0; zl <= z1; ++zl) {
            const int z = static_cast<int>(zl);
            if (!mapData->IsForSpawn(Engine::Vector3Int(x, -1, z))) continue;
            const Engine::Vector3 world = mapData->GetAbsolutePlanePosition(x, z);
            if (camera) {
                const Engine::Vector3 viewport = camera->WorldToViewportPoint(world);
                if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f) continue;
            }
            const Engine::Vector2Int tile(x, z);
            const float distance = TileDistance(tile, squadTile);
            // Both ends count: with a minimum of 5 an offset of (3, 4) stays and (3, 3), about
            // 4.24, goes.
            if (distance < minDistance || distance > maxDistance) continue;
            if (sectors.IsSectorUsed(world - squad)) continue;
            free.push_back(tile);
        }
    }
    return free;
}

// The comparison is strict: at radius 3 a tile exactly 3 away stays, while (2, 2), about 2.83,
// goes. A radius of 0 removes nothing, not even spawnTile, which can then be drawn again.
void SpawnPositionsHandler::RemoveTilesAround(std::vector<Engine::Vector2Int>& tiles,
                                              const Engine::Vector2Int& spawnTile, float radius)
{
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                               [&](const Engine::Vector2Int& tile) { return TileDistance(tile, spawnTile) < radius; }),
                tiles.end());
}

std::vector<Engine::Vector3> SpawnPositionsHandler::GetSpawnsRandomDistanced(
    float minDistance, float maxDistance, float minDistanceBetween, int count,
    const std::vector<Engine::Vector3>* alreadyOccupiedTiles)
{
    std::vector<Engine::Vector3> result;
    std::vector<Engine::Vector2Int> free = GetFreeTiles(minDistance, maxDistance);
    if (free.empty()) return result;

    if (alreadyOccupiedTiles) {
        for (const Engine::Vector3& occupied : *alreadyOccupiedTiles)
            RemoveTilesAround(free, mapData->GetTiledPlaneCoordinates(occupied), minDistanceBetween);
    }
    // Every occupied tile may have taken the whole ring; then there is nothing to pick from.
    if (free.empty()) return result;

    // Copied after the occupied surroundings are gone, so the fallback keeps clear of them too.
    std::vector<Engine::Vector2Int> work = free;
    result.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const std::vector<Engine::Vector2Int>& source = work.empty() ? free : work;
        // Taken by value, because the removal below rewrites the list the pick came from. Once
        // work is empty, spacing gives way to the count: picks may be close together or repeat.
        const Engine::Vector2Int picked = source[RandomIndex(source.size())];
        RemoveTilesAround(work, picked, minDistanceBetween);
        result.push_back(PlanePosition(picked));
    }
    return result;
}

std::vector<Engine::Vector3> SpawnPositionsHandler::GetSpawnsGrouped(const Data::SpawnWave& wave)
{
    std::vector<Engine::Vector3> result;
    std::vector<Engine::Vector2Int> free =
        GetFreeTiles(static_cast<float>(MinDistanceToHero()), static_cast<float>(wave.maxDistanceToHero));
    if (free.empty()) return result;

    const Engine::Vector2Int centre = free[RandomIndex(free.size())];
    free.erase(std::remove_if(free.begin(), free.end(),
                              [&](const Engine::Vector2Int& tile) {
                                  // Rounding turns the radii into whole rings: (1, 1), about 1.41,
                                  // counts as 1 and (2, 2), about 2.83, as 3. The centre itself is
                                  // 0 away and remains only when groupMinRadius is 0 or less.
                                  const int rounded = Engine::Mathf::RoundToInt(TileDistance(tile, centre));
                                  return rounded < wave.groupMinRadius || rounded > wave.groupMaxRadius;
                              }),
               free.end());
    if (free.empty()) return result;

    std::vector<Engine::Vector2Int> work = free;
    result.reserve(static_cast<std::size_t>(std::max(wave.count, 0)));
    for (int i = 0; i < wave.count; ++i) {
        // Three tiles for a count of 5 give three different positions, then two random repeats.
        if (work.empty()) {
            result.push_back(PlanePosition(free[RandomIndex(free.size())]));
            continue;
        }
        const std::size_t index = RandomIndex(work.size());
        result.push_back(PlanePosition(work[index]));
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return result;
}

void SpawnPositionsHandler::UseSector(const Engine::Vector3& relativePosition)
{
    // Outside a template the branch not taken must still compile. GetFreeTiles asks sectors
    // whatever useSectors says.
    if constexpr (useSectors) sectors.UseSector(relativePosition);
    else (void)relativePosition;
}

} // namespace Brimrock::Level
