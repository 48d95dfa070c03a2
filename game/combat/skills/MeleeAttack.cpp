/*
 * Turns one strike request into damage events: an overlap gathers the colliders around a point, a
 * cone test drops those not in front of the attacker, and what is left is resolved to characters
 * and hit. The skill runtimes call the TryAttack overloads. The melee overload does its own
 * overlap, since its effect plays between the search and the hits, while the ram overload leaves
 * the search to the radius form of Strike. Both paths end in the Strike that takes a collider
 * list, so the cone and force rules live in one place.
 */
#include "game/combat/skills/MeleeAttack.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/IVfxService.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;

// Null for a missing owner as well as for one without a root. Callers then use an unturned offset
// and the world's forward direction instead of failing.
Engine::Transform* RootOf(ICharacterManager* owner)
{
    Engine::GameObject* root = owner ? owner->Root() : nullptr;
    return root ? root->GetTransform() : nullptr;
}

// Strikes run every few frames per fighter, and a hit can set off another strike: the
// lists are lent, not made.
Engine::BufferLender<std::vector<Engine::Collider*>>& FoundLists()
{
    static Engine::BufferLender<std::vector<Engine::Collider*>> lists;
    return lists;
}

// The room a strike's lists start with: more colliders of one layer than a strike's sphere
// meets in a crowded room, so that the first strike to meet more than those before it does
// not grow them in the middle of a fight.
constexpr std::size_t StrikeRoom = 32;

template <class List>
List& WithStrikeRoom(List& list)
{
    // A list that has already grown past this room, say to 50, keeps its larger capacity. The same
    // reference is returned so that the call can be chained.
    if (list.capacity() < StrikeRoom) list.reserve(StrikeRoom);
    return list;
}

// A plain unit sphere at `point` that nothing collides with, gone after 2 s.
void CreateDebugMarker(const Engine::Vector3& point)
{
    Engine::GameObject* sphere = Engine::GameObject::Create("Sphere");
    sphere->GetTransform()->SetPosition(point);
    sphere->AddComponent<Engine::MeshFilter>()->meshName = "Sphere";
    sphere->AddComponent<Engine::MeshRenderer>();
    // The marker is made before the overlap and at the same point, so an enabled collider could
    // turn up among the strike's own results.
    sphere->AddComponent<Engine::SphereCollider>()->SetEnabled(false);
    Engine::Destroy(sphere, 2.0f);
}

// The initialiser runs during static initialisation and hooks the attacks into the skill data. The
// parameter type of each lambda picks the matching TryAttack overload.
const bool registered = [] {
    Skills::MeleeAttackSkill::Runtime().tryAttack = [](Skills::MeleeAttackSkill& skill,
                                                       const Skills::AttackRequest& request) {
        MeleeAttack::TryAttack(skill, request);
    };
    Skills::BullRamAttackSkill::Runtime().tryAttack = [](Skills::BullRamAttackSkill& skill,
                                                         const Skills::AttackRequest& request) {
        MeleeAttack::TryAttack(skill, request);
    };
    return true;
}();

} // namespace

// With the origin at (5, 0, 5), an offset of (0, 1, 2) and a root turned 90 degrees from +z toward
// +x, the point is (7, 1, 5). Without a root the offset is added as it stands.
Engine::Vector3 MeleeAttack::AttackPoint(const Skills::MeleeAttackSkill& skill, ICharacterManager* owner,
                                         const Engine::Vector3& myPosition)
{
    Engine::Transform* root = RootOf(owner);
    const Engine::Quaternion rotation = root ? root->Rotation() : Engine::Quaternion::identity;
    return myPosition + rotation * skill.offset;
}

void MeleeAttack::TryAttack(Skills::MeleeAttackSkill& skill, const Skills::AttackRequest& request)
{
    const Engine::Vector3 point = AttackPoint(skill, skill.characterManager, request.from);
    if (skill.debugCreatePrimitiveInAttackPoint) CreateDebugMarker(point);
    // `found` refers into the lent list, so the lease has to stay in scope until Strike has
    // returned.
    auto lent = FoundLists().Borrow();
    std::vector<Engine::Collider*>& found = WithStrikeRoom(*lent);
    Engine::Physics::OverlapSphere(found, point, skill.attackCheckRange,
                                   Engine::LayerMask::GetMask({Engine::LayerMask::LayerToName(request.layer)}),
                                   Engine::QueryTriggerInteraction::Ignore);
    // This tests the sphere, not the cone: the effect below can play although the cone test then
    // rejects every collider.
    if (found.empty()) return;
    if (!skill.applyPositionVfxType.empty()) {
        if (auto vfx = Services::ServicesHub::Instance().VfxService())
            vfx->PlayVFX(skill.applyPositionVfxType, RootOf(skill.characterManager), point);
    }
    Strike(skill.characterManager, point, found, skill.splashAngle, skill.pushParameters, request.damage,
           request.isCritical);
}

void MeleeAttack::TryAttack(Skills::BullRamAttackSkill& skill, const Skills::AttackRequest& request)
{
    Strike(skill.characterManager, request.from, skill.attackCheckRange, skill.splashAngle, skill.pushParameters,
           request.damage, request.isCritical, request.layer);
}

bool MeleeAttack::Strike(ICharacterManager* owner, const Engine::Vector3& point, float radius, float splashAngle,
                         const Character::PushParametersPtr& push, int damage, bool isCritical, int layer)
{
    auto lent = FoundLists().Borrow();
    std::vector<Engine::Collider*>& found = WithStrikeRoom(*lent);
    // The layer arrives as an index, not as a mask, and is turned into a mask through its name.
    Engine::Physics::OverlapSphere(found, point, radius,
                                   Engine::LayerMask::GetMask({Engine::LayerMask::LayerToName(layer)}),
                                   Engine::QueryTriggerInteraction::Ignore);
    if (found.empty()) return false;
    Strike(owner, point, found, splashAngle, push, damage, isCritical);
    return true;
}

void MeleeAttack::Strike(ICharacterManager* owner, const Engine::Vector3& point,
                         const std::vector<Engine::Collider*>& colliders, float splashAngle,
                         const Character::PushParametersPtr& push, int damage, bool isCritical)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    Engine::Transform* root = RootOf(owner);
    const Engine::Vector3 forward = root ? root->Forward() : Engine::Vector3::forward;
    // The colliders are held by handle: a hit may destroy what the next one belongs to.
    static Engine::BufferLender<std::vector<Engine::Handle<Engine::Collider>>> handleLists;
    auto handles = handleLists.Borrow();
    // The copy into handles must be complete before the first hit, because a raw pointer could not
    // tell later that its collider is gone.
    WithStrikeRoom(*handles).assign(colliders.begin(), colliders.end());
    for (const auto& handle : *handles) {
        Engine::Collider* collider = handle.Get();
        if (!collider) continue;
        const Engine::Vector3 position = collider->GetTransform()->Position();
        const Engine::Vector3 toCollider = position - point;
        // The angle is measured in three dimensions to the collider's transform position, not to
        // its nearest surface. With a splashAngle of 90 a collider at 44 degrees is hit and one at
        // exactly 45 is not. The negated form also rejects an angle that is not a number.
        if (!(Engine::Vector3::Angle(forward, toCollider) < splashAngle / 2.0f)) continue;
        ICharacterManager* target = collider->GetGameObject()->GetComponentInParent<ICharacterManager>(true);
        if (!target) continue;
        // The push is level whatever the height difference: a toCollider of (3, 2, 4) gives (0.6,
        // 0, 0.8).
        const Engine::Vector3 force = Engine::Vector3(toCollider.x, 0.0f, toCollider.z).Normalized();
        events->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
            dynamic_cast<Engine::Object*>(owner), target, damage, isCritical, force, push, collider->GetGameObject(),
            Services::Events::DamageType::None, false));
    }
}

} // namespace Brimrock::Combat
