/*
 * Draws one projectile's flight as coloured gizmos, reading it through the bullet interface on
 * each pass. The height curve and the contact marker need a recorded hit. The target's box needs a
 * target that still has its root and a hit collider; otherwise the pass ends before it.
 */
#include "game/combat/projectiles/BulletDrawTrajectory.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Gizmos.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/services/data/CharacterRecords.h"

namespace Brimrock::Combat {

void BulletDrawTrajectory::CustomDrawGizmos()
{
    IBulletBehaviour* bullet = bulletBehaviour;
    if (!bullet || bullet->WasDestroyed()) return;
    using Engine::Gizmos;
    const float range = bullet->GetBulletRange();
    Gizmos::color = Engine::Color::red;
    Gizmos::DrawRay(bullet->StartPos(), bullet->Direction().Normalized() * range);

    // The bound i + 1 keeps an empty list from wrapping the unsigned count. Three points give two
    // lines and two spheres; the last point only closes the last line.
    for (std::size_t i = 0; i + 1 < trajectory.size(); ++i) {
        Gizmos::color = Engine::Color::yellow;
        Gizmos::DrawLine(trajectory[i].Position, trajectory[i + 1].Position);
        Gizmos::DrawSphere(trajectory[i].Position, SphereRadius);
        Gizmos::color = Engine::Color::blue;
        Gizmos::DrawRay(trajectory[i].Position, trajectory[i].Direction * TrajectoryPointDirectionRayLenght);
    }

    const auto& hit = bullet->CollisionHit();
    // A positive range is needed for the division below. At range 10, step 50 gives d = 5 and
    // curve time 0.5; a curve value of 0.2 lifts that cube 2 units.
    if (ShowAmimationCurve && hit && range > 0.0f) {
        Gizmos::color = Engine::Color::white;
        for (int step = 0; step <= 100; ++step) {
            const float d = range * static_cast<float>(step) / 100.0f;
            Gizmos::DrawCube(bullet->StartPos() + bullet->Direction() * d +
                                 Engine::Vector3::up * (range * bullet->AnimationCurve().Evaluate(d / range)),
                             Engine::Vector3::one * 0.1f);
        }
    }
    if (hit) {
        Gizmos::color = Engine::Color::blue;
        Gizmos::DrawSphere(hit->point, 0.2f);
        Gizmos::color = Engine::Color::green;
        Gizmos::DrawRay(hit->point, hit->normal);
    }
    if (ShowAimTargets) {
        Gizmos::color = Engine::Color::cyan;
        Gizmos::DrawSphere(bullet->GetAimPoint(), 0.18f);
        Gizmos::color = Engine::Color::red;
        Gizmos::DrawSphere(bullet->StartAimPoint(), 0.18f);
    }
    Character::ICharacterManager* aimed = bullet->EnemyCharacterManager();
    Character::ISkinHandler* skin = aimed && aimed->Root() ? aimed->SkinHandler() : nullptr;
    Engine::Collider* collider = skin ? skin->HitCollider() : nullptr;
    if (!collider) return;
    const Engine::Bounds bounds = collider->GetBounds();
    auto info = aimed->CharacterInfo();
    const Engine::Vector3 o = info ? info->ColliderOffsets() : Engine::Vector3();
    const float width = bounds.Size().x;
    const float h = bounds.Size().y / 2.0f;
    Gizmos::color = Engine::Color::yellow;
    // The top is trimmed by o.y and the bottom by o.z. With h = 1, o.y = 0.4 and o.z = 0.2 the box
    // is 1.4 high and its centre moves by -0.1, so it spans -0.8 to 0.6.
    Gizmos::DrawWireCube(bounds.center + Engine::Vector3::up * (((h - o.y) - (h - o.z)) / 2.0f),
                         Engine::Vector3(width - 2.0f * o.x, (h - o.y) + (h - o.z), width - 2.0f * o.x));
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletDrawTrajectory, "Brimrock.Combat")
