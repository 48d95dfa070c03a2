/*
 * Turns physics contacts into a zone-entered notice for an enemy's behaviour states. The relay on
 * the child object receives the trigger callback and hands the collider to the checker, which
 * filters by layer, finds the hero above that collider and probes for a tall wall before it calls
 * its listeners. Initialize has to run before a contact can arrive, because it builds the child,
 * the sphere and the relay; later calls retune that same sphere.
 */
#include "game/characters/enemy_behaviour/EnemyRadiusChecker.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/characters/managers/HeroManager.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock::Character::EnemyBehaviour {

namespace {
constexpr float WallProbeRadius = 0.1f;
// Not cut to the hero's distance: whatever the cast meets first within this length decides.
constexpr float WallProbeDistance = 100.0f;
// The probe flies above the ground: from the enemy's feet it would graze the floor's own
// blocks and take the first of them for what stands between.
constexpr float WallProbeHeight = 0.5f;
} // namespace

void EnemyRadiusChecker::Initialize(float radius, bool canCheckBehindWalls)
{
    // Empty before the first call, and again if the sphere has been destroyed; in both cases a new
    // child is made.
    if (!myCollider_.Get()) {
        Engine::GameObject* child = Engine::GameObject::Create("RadiusCollider");
        child->GetTransform()->SetParent(GetTransform(), false);
        child->GetTransform()->SetLocalPosition(Engine::Vector3::zero);
        child->SetLayer(Services::LayerManager::EnemyRadiusLayer());
        auto* sphere = child->AddComponent<Engine::SphereCollider>();
        sphere->SetIsTrigger(true);
        child->AddComponent<EnemyRadiusRelay>()->checker = this;
        myCollider_ = sphere;
    }
    Engine::SphereCollider* sphere = myCollider_.Get();
    sphere->SetRadius(radius);
    sphere->SetEnabled(true);
    canCheckBehindWalls_ = canCheckBehindWalls;
}

void EnemyRadiusChecker::Disable()
{
    if (Engine::SphereCollider* sphere = myCollider_.Get()) sphere->SetEnabled(false);
}

bool EnemyRadiusChecker::IsEnemyBehindWall(Engine::Transform* hero) const
{
    if (canCheckBehindWalls_ || !hero) return false;
    const Engine::Vector3 origin = GetTransform()->Position() + Engine::Vector3(0.0f, WallProbeHeight, 0.0f);
    Engine::Vector3 direction = hero->Position() - origin;
    // Keeps the cast level at probe height. With the enemy at (0, 0, 0) and the hero at (3, 0, 4)
    // the difference is (3, -0.5, 4); flattened and normalized it becomes (0.6, 0, 0.8).
    direction.y = 0.0f;
    Engine::RaycastHit hit;
    if (!Engine::Physics::SphereCast(origin, WallProbeRadius, direction.Normalized(), hit, WallProbeDistance)) return false;
    return hit.collider && hit.collider->GetGameObject()->Layer() == Services::LayerManager::HighObstacleLayer();
}

void EnemyRadiusChecker::SphereEntered(Engine::Collider* other)
{
    if (!other || other->GetGameObject()->Layer() != Services::LayerManager::PlayerLayer()) return;
    auto* hero = other->GetGameObject()->GetComponentInParent<HeroManager>();
    if (!hero || !hero->Root()) return;
    if (IsEnemyBehindWall(hero->Root()->GetTransform())) return;
    zoneEntered_.Invoke();
}

void EnemyRadiusRelay::OnTriggerEnter(Engine::Collider* other)
{
    if (EnemyRadiusChecker* owner = checker.Get()) owner->SphereEntered(other);
}

} // namespace Brimrock::Character::EnemyBehaviour

BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::EnemyRadiusChecker, "Brimrock.Character.EnemyBehaviour")
BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::EnemyRadiusRelay, "Brimrock.Character.EnemyBehaviour")
