// Debug drawing of one projectile's flight: its launch direction, its height curve, the
// recorded trajectory points, the recorded hit and the aim points, and the aimed
// character's hit box. Nothing in the game feeds it yet: while it has no projectile it
// draws nothing. It has no effect on the game.
#pragma once

#include "engine/math/Vector3.h"
#include "game/services/debug/IGizmoComponent.h"

#include <vector>

namespace Brimrock::Combat {

class IBulletBehaviour;

struct BulletTrajectoryData {
    Engine::Vector3 Position;
    Engine::Vector3 Direction;
    BulletTrajectoryData(const Engine::Vector3& position, const Engine::Vector3& direction)
        : Position(position), Direction(direction)
    {
    }
};

class BulletDrawTrajectory final : public Services::DebugTools::IGizmoComponent {
public:
    static constexpr float TrajectoryPointDirectionRayLenght = 0.2f;
    static constexpr float SphereRadius = 0.1f;

    bool ShowAmimationCurve = false;
    bool ShowAimTargets = false;
    BRIM_FIELDS(ShowAmimationCurve, ShowAimTargets)

    IBulletBehaviour* bulletBehaviour = nullptr;
    std::vector<BulletTrajectoryData> trajectory;

    void OnDisable() override { trajectory.clear(); }
    void CustomDrawGizmos() override;
};

} // namespace Brimrock::Combat
