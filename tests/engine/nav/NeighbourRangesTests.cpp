// The avoidance ranges of the crowd step: the grid that keeps far agents apart must decide
// exactly what comparing every pair decides, bit for bit, however the agents lie.
#include "engine/nav/internal/NeighbourRanges.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Engine::detail::NeighbourRanges;
using Agent = NeighbourRanges::Agent;

// Every pair, in order: the rule as first written.
void EveryPair(const std::vector<Agent>& agents, std::vector<float>& ranges, std::vector<char>& crowded)
{
    ranges.assign(agents.size(), 0.0f);
    crowded.assign(agents.size(), false);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Agent& a = agents[i];
        float nearest = std::numeric_limits<float>::infinity();
        bool shares = false;
        for (std::size_t j = 0; j < agents.size() && !shares; ++j) {
            if (i == j) continue;
            const Agent& b = agents[j];
            if (std::fabs(b.y - a.y) >= (a.height + b.height) * 0.5f) continue;
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d > a.range) continue;
            if (b.priority <= a.priority) shares = true;
            nearest = std::min(nearest, d);
        }
        ranges[i] = (shares || nearest > a.range) ? a.range : std::max(1e-4f, nearest * 0.99f);
        crowded[i] = shares;
    }
}

void ExpectSameAsEveryPair(NeighbourRanges& grid, const std::vector<Agent>& agents, const std::string& what)
{
    std::vector<float> expectedRanges, ranges;
    std::vector<char> expectedCrowded, crowded;
    EveryPair(agents, expectedRanges, expectedCrowded);
    grid.Decide(agents, ranges, crowded);
    ASSERT_EQ(ranges.size(), agents.size()) << what;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&ranges[i], &expectedRanges[i], sizeof(float)))
            << what << ": agent " << i << " range " << ranges[i] << " instead of " << expectedRanges[i];
        EXPECT_EQ(crowded[i], expectedCrowded[i]) << what << ": agent " << i;
    }
}

Agent At(float x, float z, float range = 4.0f, int priority = 50, float y = 0.0f, float height = 2.0f)
{
    return {x, y, z, height, range, priority};
}

// A square of `side` by `side` agents `spacing` apart from (x, z), their priorities
// taking turns among `priorities` values.
std::vector<Agent> Square(float x, float z, int side, float spacing, float range, int priorities = 2)
{
    std::vector<Agent> agents;
    for (int i = 0; i < side * side; ++i)
        agents.push_back(At(x + static_cast<float>(i % side) * spacing, z + static_cast<float>(i / side) * spacing,
                            range, 50 + i % priorities));
    return agents;
}

TEST(NeighbourRangesTest, DecidesWhatComparingEveryPairDecides)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Agent> agents;
    };
    const std::vector<Case> cases = {
        {"nobody", {}},
        {"alone", {At(3, 3)}},
        {"a pair at exactly the range", {At(0, 0), At(4, 0)}},
        {"a pair just beyond the range", {At(0, 0), At(std::nextafter(4.0f, 5.0f), 0)}},
        {"the less important one shrinks its range below the nearest",
         {At(0, 0, 4, 10), At(1, 1, 4, 90), At(3, 0, 4, 90)}},
        {"equal priority on the same spot", {At(1, 1), At(1, 1)}},
        {"one above the other", {At(0, 0, 4, 50, 0.0f), At(0.5f, 0, 4, 50, 2.0f)}},
        {"a wide range among narrow ones", {At(0, 0, 0.8f), At(9, 0, 12.0f, 60), At(20, 0, 0.8f, 40)}},
        {"far apart, so the cells widen", {At(-1e6f, -1e6f), At(1e6f, 1e6f), At(1e6f, 1e6f + 1), At(0, 0)}},
        {"a position that is not a number", {At(0, 0), At(nan, 0), At(100, 100)}},
        {"neighbours exactly a range apart along the cell lines", Square(0, 0, 6, 4.0f, 4.0f)},
        {"a packed crowd", Square(-3, -3, 20, 0.3f, 2.8f, 3)},
        // Coordinates a sixteenth apart: the rounding of the cell numbers is as coarse
        // as the spacing.
        {"a crowd far from the origin", Square(1e6f, -1e6f, 12, 0.0625f, 0.25f)},
        {"no range at all", {At(0, 0, 0.0f), At(0, 0, 0.0f, 60), At(1e-20f, 0, 0.0f)}},
        {"a range wider than the crowd", {At(0, 0, 1e30f, 10), At(50, 0, 0.5f), At(50.25f, 0, 0.5f, 40)}},
    };
    NeighbourRanges grid;
    for (const Case& c : cases) ExpectSameAsEveryPair(grid, c.agents, c.name);
}

// Crowds of every density, with the grid reused from one to the next like the frame
// step reuses it: no cell list of an earlier crowd may leak into a later one.
TEST(NeighbourRangesTest, RandomCrowdsMatchEveryPairWithTheGridReused)
{
    std::mt19937 random(60);
    NeighbourRanges grid;
    for (int round = 0; round < 60; ++round) {
        const int count = 1 + round * 7 % 400;
        const float spread = round % 3 == 0 ? 3.0f : round % 3 == 1 ? 30.0f : 400.0f;
        std::uniform_real_distribution<float> place(-spread, spread);
        std::uniform_real_distribution<float> radius(0.0f, 1.2f);
        std::uniform_int_distribution<int> priority(0, 99);
        std::uniform_int_distribution<int> floor(0, 2);
        std::vector<Agent> agents;
        for (int i = 0; i < count; ++i) {
            // Ranges as the step makes them from a radius, several heights of floor.
            const float range = std::max(0.01f, radius(random)) * 8.0f;
            agents.push_back(At(place(random), place(random), range, priority(random),
                                static_cast<float>(floor(random)) * 1.5f, 2.0f));
        }
        ExpectSameAsEveryPair(grid, agents, "round " + std::to_string(round));
    }
}

// The crowd's spread changes the grid's cell count every frame: once room is made for a
// crowd, deciding for it or for a smaller one allocates nothing however it lies.
TEST(NeighbourRangesTest, DecidingWithinTheReservedCrowdAllocatesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::size_t count;
        float spread;
    };
    const std::vector<Case> cases = {
        {"packed on one spot", 200, 0.0f},
        {"a dense room", 200, 5.0f},
        {"spread so that every cell is used", 200, 600.0f},
        {"far apart, so the cells widen", 200, 1e6f},
        {"fewer agents", 40, 30.0f},
        {"a single agent", 1, 0.0f},
        {"a position that is not a number", 200, nan},
    };
    NeighbourRanges grid;
    grid.Reserve(200);
    std::vector<float> ranges;
    std::vector<char> crowded;
    ranges.reserve(200);
    crowded.reserve(200);
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::vector<Agent> agents;
        std::uniform_real_distribution<float> place(-1.0f, 1.0f);
        for (std::size_t i = 0; i < c.count; ++i)
            agents.push_back(At(place(random) * c.spread, place(random) * c.spread, 4.0f, static_cast<int>(i % 3)));
        const long before = AllocationCount();
        grid.Decide(agents, ranges, crowded);
        EXPECT_EQ(AllocationCount() - before, 0) << c.name;
        ExpectSameAsEveryPair(grid, agents, c.name);
    }
}

} // namespace
