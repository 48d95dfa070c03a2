// Which agents of the crowd share their avoidance range with another agent as important
// or more, and how far the others see: an agent alone in its range (or among less
// important agents only) sees nothing, by a range shrunk below its nearest neighbour.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine::detail {

class NeighbourRanges {
public:
    struct Agent {
        float x, y, z;
        float height;
        float range;
        int priority; // 0 most important
    };

    // ranges[i] and crowded[i] for agents[i]; an agent is compared only with those in
    // the cells of a ground-plane grid that its range reaches, so the cost grows with the
    // agents and their neighbours, not with every pair nor with how packed they stand.
    void Decide(const std::vector<Agent>& agents, std::vector<float>& ranges, std::vector<char>& crowded);
    // Room for crowds of up to `agents` agents however far they spread, so that deciding
    // for them never allocates.
    void Reserve(std::size_t agents);

private:
    std::vector<int> cellStart_;
    std::vector<int> cellAgents_;
    std::vector<int> agentCell_;
};

} // namespace Engine::detail
