#include "engine/nav/internal/NeighbourRanges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::detail {

namespace {

// The most cells a grid over `count` agents may have: past it the cells are widened.
double CellLimit(std::size_t count) { return 4.0 * static_cast<double>(count) + 16.0; }

} // namespace

void NeighbourRanges::Reserve(std::size_t agents)
{
    // The cell count follows the crowd's spread from frame to frame; a list sized to its
    // bound grows only with the crowd.
    cellStart_.reserve(static_cast<std::size_t>(CellLimit(agents)) + 1);
    agentCell_.reserve(agents);
    cellAgents_.reserve(agents);
}

void NeighbourRanges::Decide(const std::vector<Agent>& agents, std::vector<float>& ranges,
                             std::vector<char>& crowded)
{
    const std::size_t count = agents.size();
    ranges.assign(count, 0.0f);
    crowded.assign(count, false);
    if (count == 0) return;
    Reserve(count);

    // One agent against another: false once b is as important as a or more and within
    // a's range; `nearest` takes every distance within range.
    auto look = [&agents](std::size_t i, std::size_t j, float& nearest) {
        const Agent& a = agents[i];
        const Agent& b = agents[j];
        if (std::fabs(b.y - a.y) >= (a.height + b.height) * 0.5f) return true;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > a.range) return true;
        nearest = std::min(nearest, d);
        return b.priority > a.priority;
    };
    auto decide = [&](std::size_t i, float nearest, bool shares) {
        const float range = agents[i].range;
        ranges[i] = (shares || nearest > range) ? range : std::max(1e-4f, nearest * 0.99f);
        crowded[i] = shares;
    };

    bool finite = true;
    float widest = 0.0f;
    float minX = agents[0].x, maxX = agents[0].x, minZ = agents[0].z, maxZ = agents[0].z;
    for (const Agent& a : agents) {
        finite = finite && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) &&
                 std::isfinite(a.height) && std::isfinite(a.range);
        widest = std::max(widest, a.range);
        minX = std::min(minX, a.x);
        maxX = std::max(maxX, a.x);
        minZ = std::min(minZ, a.z);
        maxZ = std::max(maxZ, a.z);
    }
    if (!finite) {
        // Positions that are not numbers compare as neighbours of everyone: every pair.
        for (std::size_t i = 0; i < count; ++i) {
            float nearest = std::numeric_limits<float>::infinity();
            bool shares = false;
            for (std::size_t j = 0; j < count && !shares; ++j)
                if (i != j) shares = !look(i, j, nearest);
            decide(i, nearest, shares);
        }
        return;
    }

    // Cells as wide as the widest range, fewer and wider when the agents are spread far
    // apart. Each agent looks through the cells its own range reaches; a cell number only
    // grows with the coordinate, so an agent within range always lies in one of them.
    float cell = std::max(widest, 1e-3f);
    const double limit = CellLimit(count);
    int columns = 1, rows = 1;
    for (;;) {
        const double across = std::floor(static_cast<double>(maxX - minX) / cell) + 1.0;
        const double along = std::floor(static_cast<double>(maxZ - minZ) / cell) + 1.0;
        if (across * along <= limit) {
            columns = static_cast<int>(across);
            rows = static_cast<int>(along);
            break;
        }
        cell *= 2.0f;
    }
    auto cellOf = [cell](float v, float low, int size) {
        return static_cast<int>(std::clamp((v - low) / cell, 0.0f, static_cast<float>(size - 1)));
    };

    // The agents sorted by cell (a counting sort into reused lists).
    const auto cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    cellStart_.assign(cells + 1, 0);
    agentCell_.resize(count);
    cellAgents_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int c = cellOf(agents[i].z, minZ, rows) * columns + cellOf(agents[i].x, minX, columns);
        agentCell_[i] = c;
        ++cellStart_[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    for (std::size_t i = 0; i < count; ++i) {
        int& next = cellStart_[static_cast<std::size_t>(agentCell_[i])];
        cellAgents_[static_cast<std::size_t>(next++)] = static_cast<int>(i);
    }
    // The fill moved each cell's start to the next cell's: move them back.
    for (std::size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;

    auto lookIn = [&](std::size_t i, int at, float& nearest) {
        for (int k = cellStart_[static_cast<std::size_t>(at)]; k < cellStart_[static_cast<std::size_t>(at) + 1]; ++k) {
            const auto j = static_cast<std::size_t>(cellAgents_[static_cast<std::size_t>(k)]);
            if (i != j && !look(i, j, nearest)) return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Agent& a = agents[i];
        // A little more than the range: an agent the distance puts within range is never
        // further along one axis than this, whatever the rounding.
        const float reach = a.range * 1.00001f + 1e-18f;
        const int left = cellOf(a.x - reach, minX, columns), right = cellOf(a.x + reach, minX, columns);
        const int top = cellOf(a.z - reach, minZ, rows), bottom = cellOf(a.z + reach, minZ, rows);
        float nearest = std::numeric_limits<float>::infinity();
        // The agent's own cell first: most of it lies within range, so in a crowd the
        // first agent as important is found there, however packed the crowd is.
        const int own = agentCell_[i];
        bool shares = lookIn(i, own, nearest);
        for (int r = top; r <= bottom && !shares; ++r)
            for (int c = left; c <= right && !shares; ++c)
                if (const int at = r * columns + c; at != own) shares = lookIn(i, at, nearest);
        decide(i, nearest, shares);
    }
}

} // namespace Engine::detail
