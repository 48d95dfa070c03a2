/*
 * Supplies the scene behaviour of four movement skills by filling their static runtime tables
 * while the program starts. Binding a skill stores a FlightState in its runtimeState, which keeps
 * the rigidbody that the later move calls use. Each move call works out one step from the current
 * position and the request, sets isMoving, and raises the arrival event when its kind counts the
 * target as reached. The underground kind differs: its position changes in a delayed call instead
 * of step by step.
 */
#include "game/combat/skills/FlyingMovementSkills.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/level/IVfxService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <cmath>
#include <type_traits>

namespace Brimrock::Combat {

// Where the template put a movement capsule. Every state binds a fresh copy of its skill,
// so a lift taken from wherever the last binding left the capsule would carry it up by
// another 1.1 with every jump or dive.
class LiftedMovementCapsule final : public Engine::MonoBehaviour {
public:
    // Written once, when a capsule is first bound, and not updated afterwards, so every later
    // binding starts from the same value.
    Engine::Vector3 templateCenter;
};

namespace {

using Character::ICharacterManager;
using Skills::FlyMovementSkill;
using Skills::FlySinMovementSkill;
using Skills::JumpMovementSkill;
using Skills::MoveRequest;
using Skills::UnderGroundMovementSkill;

struct FlightState {
    Engine::Handle<Engine::Rigidbody> body;
};

// The cast is unchecked and relies on Bind having stored a FlightState in runtimeState; before
// binding the result is null.
template <class Skill>
FlightState* StateOf(const Skill& skill)
{
    return static_cast<FlightState*>(skill.runtimeState.get());
}

template <class Skill>
Engine::Rigidbody* Body(const Skill& skill)
{
    FlightState* state = StateOf(skill);
    return state ? state->body.Get() : nullptr;
}

// The cast goes sideways from the manager interface to the engine object the event expects. A null
// manager gives a null object, and the event is still raised with it.
void ReportArrival(ICharacterManager* manager)
{
    if (auto events = Services::ServicesHub::Instance().EventsService())
        events->CharacterEvents().ReachCharacterTarget(dynamic_cast<Engine::Object*>(manager));
}

float Step() { return Engine::Time::FixedDeltaTime(); }

// RestAtOffset ignores the template's centre and works from the capsule's height; RaiseByOffset
// adds the offset to the recorded template centre.
enum class Lift { RestAtOffset, RaiseByOffset };

// Binds the body and lifts the capsules (see the banner).
template <class Skill>
void Bind(Skill& skill, Lift lift)
{
    // The state is stored before the transform is checked, so a bound skill has a state even when
    // no body was found. Body then returns null, and the flying kinds move the transform directly.
    auto state = std::make_shared<FlightState>();
    skill.runtimeState = state;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform) return;
    Engine::GameObject* root = transform->GetGameObject();
    if (auto* body = root->GetComponentInChildren<Engine::Rigidbody>(true)) {
        body->SetIsKinematic(false);
        state->body = body;
    }
    const int layer = Services::LayerManager::CharacterMovementLayer();
    for (Engine::CapsuleCollider* capsule : root->GetComponentsInChildren<Engine::CapsuleCollider>(true)) {
        Engine::GameObject* holder = capsule->GetGameObject();
        if (holder->Layer() != layer) continue;
        auto* lifted = holder->GetComponent<LiftedMovementCapsule>();
        // The first binding records the centre before it is changed below. Later bindings find the
        // component and leave the recorded value alone.
        if (!lifted) {
            lifted = holder->AddComponent<LiftedMovementCapsule>();
            lifted->templateCenter = capsule->Center();
        }
        // With an offset of 1.1 and a capsule of height 2, RestAtOffset puts the centre at 1 + 1.1
        // = 2.1, so the bottom is at 1.1. RaiseByOffset turns a template centre height of 0.8 into
        // 1.9, and into 1.9 again on the next binding, because it adds to the template value and
        // not to the current one.
        const Engine::Vector3 offset = Engine::Vector3::up * FlyMovementSkill::ColliderOffsetY;
        capsule->SetCenter(lift == Lift::RestAtOffset ? Engine::Vector3::up * (capsule->Height() * 0.5f) + offset
                                                      : lifted->templateCenter + offset);
    }
}

// Moves the enemy to `next`: through its body when it has one.
template <class Skill>
void MoveTo(Skill& skill, Engine::Transform* transform, const Engine::Vector3& next)
{
    if (Engine::Rigidbody* body = Body(skill))
        body->MovePosition(next);
    else
        transform->SetPosition(next);
}

// Turns toward the rotation target (else the target position) when the kind turns at all.
template <class Skill>
void TurnToLookPoint(Skill& skill, Engine::Transform* transform, const MoveRequest& request)
{
    if (!skill.needRotationToTheHero) return;
    // The target position is dereferenced without a test here; Fly has already returned when there
    // is none.
    const Engine::Vector3 look = (request.rotationTarget ? *request.rotationTarget : *request.targetPosition) -
                                 transform->Position();
    // A zero vector has no direction to build a rotation from, so the enemy keeps the one it has.
    if (look.SqrMagnitude() == 0.0f) return;
    const Engine::Quaternion goal = Engine::Quaternion::LookRotation(look);
    // The rotation speed is used as the Slerp fraction of one call, not as degrees per second: 0.1
    // covers a tenth of the angle still left, so the turn slows as it nears its goal.
    if (Engine::Rigidbody* body = Body(skill))
        body->SetRotation(Engine::Quaternion::Slerp(body->Rotation(), goal, skill.rotationSpeed));
    else
        transform->SetRotation(Engine::Quaternion::Slerp(transform->Rotation(), goal, skill.rotationSpeed));
}

// The flight of both flying kinds; `weave` is the side offset of this step's new point.
template <class Skill>
void Fly(Skill& skill, const MoveRequest& request, bool& isMoving, bool weave)
{
    // The weave flag only switches the side offset on; its size comes from the skill's amplitude
    // and period and the scaled time.
    isMoving = false;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || !request.targetPosition || !skill.isMovementAllowed) return;
    const Engine::Vector3 position = transform->Position();
    const Engine::Vector3 target = *request.targetPosition;
    if (Engine::Vector3::Distance(position, target) >= skill.stoppingDistance) {
        isMoving = true;
        const Engine::Vector3 direction = target - position;
        // A speed of 5 with a fixed step of 0.02 seconds moves the enemy 0.1 units per call.
        Engine::Vector3 next = position + direction.Normalized() * skill.SpeedFor(request.stats) * Step();
        if constexpr (std::is_same_v<Skill, FlySinMovementSkill>) {
            skill.direction = direction;
            // Stored before the side offset is added, so it holds the point on the straight line
            // and not the woven one.
            skill.pos = next;
            if (weave)
                next += transform->Right() * (std::sin(Engine::Time::ScaledTime() * skill.period) * skill.amplitude);
        }
        MoveTo(skill, transform, next);
    } else {
        ReportArrival(skill.characterManager);
    }
    // Turning also happens within the stopping distance, so an enemy that has arrived keeps facing
    // its look point.
    TurnToLookPoint(skill, transform, request);
}

// ---------------------------------------------------------------- Jump

constexpr float JumpStandStill = 0.001f;

// Progress comes from the ground distance still left, not from time. The first call stores the
// starting distance and the jumping flag keeps it for the rest of the jump: from 10 units away,
// with 4 left, progress is 1 - 4 / 10 = 0.6, and the height is the curve at 0.6 times the
// amplitude.
void MoveJump(JumpMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || !request.targetPosition || !skill.isMovementAllowed) return;
    const Engine::Vector3 position = transform->Position();
    const Engine::Vector3 target = *request.targetPosition;
    // Heights are left out because the curve sets them; otherwise the arc itself would count as
    // distance to the target.
    const float h = Engine::Vector3::Distance({position.x, 0.0f, position.z}, {target.x, 0.0f, target.z});
    if (!skill.jumping) {
        skill.startDistance = h;
        skill.jumping = true;
    }
    // A jump from the point it already stands on has nowhere to go: over, without arrival.
    // Within a millimetre counts as there: the steps of a jump may leave a float's worth.
    if (skill.startDistance <= JumpStandStill) {
        skill.jumping = false;
        return;
    }
    const float progress = 1.0f - h / skill.startDistance;
    if (Engine::Mathf::Approximately(progress, 1.0f)) {
        skill.jumping = false;
        ReportArrival(skill.characterManager);
        return;
    }
    if (progress > 1.0f) {
        skill.jumping = false;
        return;
    }
    // MoveTowards does not pass its target, which lets the ground distance come down to 0 and the
    // progress to 1. A speed of 3 with a step of 0.02 seconds gives 3 * 0.02 * 10 = 0.6 units per
    // call.
    Engine::Vector3 p = Engine::Vector3::MoveTowards(position, target, skill.SpeedFor(request.stats) * Step() * 10.0f);
    p.y = skill.curve.Evaluate(progress) * skill.amplitude;
    skill.pos = p;
    isMoving = true;
    transform->SetPosition(p);
    // The body gets the same point as the transform, so the two agree after the step.
    if (Engine::Rigidbody* body = Body(skill)) body->SetPosition(p);
}

// ---------------------------------------------------------------- UnderGround

void PlayDiveEffect(const std::string& vfxName, ICharacterManager* manager, Engine::Transform* root)
{
    auto vfx = Services::ServicesHub::Instance().VfxService();
    if (!vfx || vfxName.empty()) return;
    Character::ISkinHandler* skin = manager ? manager->SkinHandler() : nullptr;
    Engine::Transform* effects = skin ? skin->EffectsRoot() : nullptr;
    vfx->PlayVFX(vfxName, effects ? effects : root);
}

// Both delayed calls capture their values, not the skill, so they do not depend on the skill copy
// still existing when they run. The point is fixed at the dive, and a target that moves afterwards
// does not change where the enemy comes up.
void Dive(UnderGroundMovementSkill& skill, Engine::Transform* transform, const Engine::Vector3& point)
{
    PlayDiveEffect(skill.vfxName, skill.characterManager, transform);
    Engine::GameObject* root = transform->GetGameObject();
    const Engine::Handle<Engine::GameObject> handle(root);
    // The aim callback and the manager are the ones of this dive; both calls die with the root.
    const Skills::BlockedAimCallback blockForAim = skill.blockForAim;
    ICharacterManager* manager = skill.characterManager;
    const std::string vfxName = skill.vfxName;
    Engine::Tweens::DelayedCall(
        skill.disappearTimer,
        [handle, blockForAim] {
            Engine::GameObject* object = handle.Get();
            if (!object) return;
            if (blockForAim) blockForAim(true);
            object->SetActive(false);
        },
        true)
        ->SetLink(root);
    // This delay also counts from the dive: a disappearTimer of 1 and an appearTimer of 3 keep the
    // enemy hidden for 2 seconds.
    Engine::Tweens::DelayedCall(
        skill.appearTimer,
        [handle, blockForAim, manager, vfxName, point] {
            Engine::GameObject* object = handle.Get();
            if (!object) return;
            Engine::Transform* t = object->GetTransform();
            // The enemy is moved while still hidden, so it does not show up for a moment at the
            // place where it dived.
            t->SetPosition(point);
            if (auto* body = object->GetComponentInChildren<Engine::Rigidbody>(true)) body->SetPosition(point);
            object->SetActive(true);
            PlayDiveEffect(vfxName, manager, t);
            if (blockForAim) blockForAim(false);
            ReportArrival(manager);
        },
        true)
        ->SetLink(root);
}

void MoveUnderGround(UnderGroundMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    skill.blockForAim = request.blockedAim;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || !request.targetPosition || !skill.isMovementAllowed) return;
    // The flag stays set until the enemy is within the stopping distance, so repeated calls during
    // a dive do not start another one.
    if (!skill.isUnderGround) {
        skill.isUnderGround = true;
        Dive(skill, transform, *request.targetPosition);
    }
    if (Engine::Vector3::Distance(transform->Position(), *request.targetPosition) >= skill.stoppingDistance) {
        isMoving = true;
    } else {
        skill.isUnderGround = false;
    }
}

// The initialiser runs for its side effect of filling the four runtime tables; the constant itself
// is not read.
const bool registered = [] {
    auto& fly = FlyMovementSkill::Runtime();
    fly.initialize = [](FlyMovementSkill& skill) { Bind(skill, Lift::RestAtOffset); };
    fly.move = [](FlyMovementSkill& skill, const MoveRequest& request, bool& isMoving) {
        Fly(skill, request, isMoving, false);
    };
    auto& flySin = FlySinMovementSkill::Runtime();
    flySin.initialize = [](FlySinMovementSkill& skill) { Bind(skill, Lift::RestAtOffset); };
    flySin.move = [](FlySinMovementSkill& skill, const MoveRequest& request, bool& isMoving) {
        Fly(skill, request, isMoving, true);
    };
    auto& jump = JumpMovementSkill::Runtime();
    jump.initialize = [](JumpMovementSkill& skill) { Bind(skill, Lift::RaiseByOffset); };
    jump.move = &MoveJump;
    auto& underGround = UnderGroundMovementSkill::Runtime();
    underGround.initialize = [](UnderGroundMovementSkill& skill) { Bind(skill, Lift::RaiseByOffset); };
    underGround.move = &MoveUnderGround;
    return true;
}();

// The dynamic cast comes first because the cast in StateOf is valid only for the kinds that Bind
// has handled.
template <class Skill>
Engine::Rigidbody* AnyBody(const Skills::IMovementSkill& skill)
{
    const auto* kind = dynamic_cast<const Skill*>(&skill);
    return kind ? Body(*kind) : nullptr;
}

} // namespace

Engine::Rigidbody* FlyingMovement::BodyOf(const Skills::IMovementSkill& skill)
{
    if (Engine::Rigidbody* body = AnyBody<FlyMovementSkill>(skill)) return body;
    if (Engine::Rigidbody* body = AnyBody<FlySinMovementSkill>(skill)) return body;
    if (Engine::Rigidbody* body = AnyBody<JumpMovementSkill>(skill)) return body;
    return AnyBody<UnderGroundMovementSkill>(skill);
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::LiftedMovementCapsule, "Brimrock.Combat")
