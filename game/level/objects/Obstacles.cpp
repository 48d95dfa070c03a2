/*
 * Runs the attack side of obstacles as chains of delayed calls, where each step schedules the
 * next. Trigger events keep the one taken character in enemy_ and call the derived class's
 * Activate or Deactivate, while the timers and animation events end in AttackCharacter, which
 * reads enemy_ afresh and raises a damage event rather than changing health itself. Starting and
 * stopping a chain goes through the stored tween handles, so a step that restarts a chain must
 * first kill the call still pending in its handle.
 */
#include "game/level/objects/Obstacles.h"

#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/internal/CharacterKinds.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/HitRecords.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/PoolItem.h"
#include "game/services/pool/SceneObjectPool.h"

#include <cmath>

namespace Brimrock::Level {

namespace {

// Seconds between stopping the particles and clearing the root, which gives those already emitted
// time to fade.
constexpr float EffectClearDelay = 0.5f;

// Looked up again on each call, so no obstacle holds on to a controller across a level change. The
// result is null without a level service or an active controller, and callers have to test it.
LevelController* LiveLevel()
{
    auto service = Services::ServicesHub::Instance().LevelService();
    return service ? service->ActiveLevelController() : nullptr;
}

// The attack effects come from the scene-object pool and go back to it (destroying them
// made the pool build a new one for every attack); anything else under the root goes.
void DestroyChildren(Engine::Transform* root)
{
    if (!root) return;
    // A copy of the children, which the loop takes away; lent, as the cycle runs all fight.
    static Engine::BufferLender<std::vector<Engine::Transform*>> childLists;
    auto children = childLists.Borrow();
    children->assign(root->Children().begin(), root->Children().end());
    for (Engine::Transform* child : *children) {
        Engine::GameObject* object = child->GetGameObject();
        if (object->GetComponent<Services::PoolItem>())
            Services::SceneObjectPool::Deactivate(object);
        else
            Engine::Destroy(object);
    }
}

} // namespace

// ---------------------------------------------------------------- base

void BaseAttackObstacle::Awake() { Initialize(); }

void BaseAttackObstacle::Initialize()
{
    auto& hub = Services::ServicesHub::Instance();
    events_ = hub.EventsService();
    vfx_ = hub.VfxService();
    auto records = Data::DataHub::Instance().ObstaclesData();
    // Without obstacle records info_ keeps its default values.
    if (records) info_ = records->GetInfoByType(type);
    animator_ = GetComponent<Engine::Animator>();
}

void BaseAttackObstacle::OnTriggerEnter(Engine::Collider* other)
{
    if (!other || other->GetGameObject()->Layer() != internal::PlayerLayer()) return;
    auto* character = other->GetComponentInParent<Character::ICharacterManager>();
    if (!character) return;
    if (!internal::IsHero(character) && !info_.canHitEnemy) return;
    // There is one slot: a second character entering replaces the first, and hits then go to the
    // newcomer alone.
    enemy_ = character;
    Activate();
}

void BaseAttackObstacle::OnTriggerExit(Engine::Collider* other)
{
    // Whoever leaves, the obstacle lets go.
    if (!other || other->GetGameObject()->Layer() != internal::PlayerLayer()) return;
    // Emptying the slot is what ends the hits of a toggle obstacle, whose Deactivate does nothing:
    // its timer runs on and AttackCharacter returns at once.
    enemy_.Reset();
    Deactivate();
}

void BaseAttackObstacle::AttackCharacter()
{
    Character::ICharacterManager* target = enemy_.Get();
    if (!target) return;
    float difficulty = 1.0f;
    // Without location data the base damage applies; without a live level the difficulty is that
    // of room 0.
    if (auto locations = Data::DataHub::Instance().Locations(); locations && !locations->Locations().empty()) {
        const LevelController* level = LiveLevel();
        difficulty = locations->CurrentLocation()->GetCurrentDifficulty(level ? level->CurrentRoomIndex() : 0);
    }
    // Content may give any difficulty: the product saturates rather than overflowing.
    const int multiplier = Engine::Mathf::TruncateToInt(difficulty);
    // The product is formed in double, since an int product could overflow before it is saturated.
    // A damageAmount of 15 at difficulty 2.9 gives 15 * 2 = 30; a difficulty of 0.9 truncates to
    // 0, and the hit is still reported, with 0 damage.
    const int damage = Engine::Mathf::SaturateToInt(static_cast<double>(info_.damageAmount) * multiplier);
    events_->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
        this, target, damage, false, GetTransform()->Forward(), info_.pushParameters,
        GetGameObject(), Services::Events::DamageType::None, false));
}

void BaseAttackObstacle::SetAnimationTrigger(std::string_view id)
{
    if (auto* animator = animator_.Get()) animator->SetTrigger(id);
}

void BaseAttackObstacle::AddVfx()
{
    Engine::Transform* root = vfxRoot.Get();
    if (!root || info_.attackVfxId.empty() || !vfx_) return;
    vfx_->PlayVFX(info_.attackVfxId, root);
}

void BaseAttackObstacle::RemoveVfx()
{
    Engine::Transform* root = vfxRoot.Get();
    if (!root) return;
    auto* particles = root->GetComponentInChildren<Engine::ParticleSystem>(true);
    if (!particles) {
        DestroyChildren(root);
        return;
    }
    particles->Stop(true);
    // The call is tied to the obstacle's object, not to the root, so it holds a handle: a root
    // gone by then reads as null and DestroyChildren returns.
    Engine::Handle<Engine::Transform> rootHandle(root);
    Engine::Tweens::DelayedCall(EffectClearDelay, [rootHandle] { DestroyChildren(rootHandle.Get()); })
        ->SetUpdate(true)
        ->SetLink(GetGameObject());
}

Engine::TweenPtr BaseAttackObstacle::Delayed(float seconds, std::function<void()> call)
{
    return Engine::Tweens::DelayedCall(seconds, std::move(call))->SetUpdate(true)->SetLink(GetGameObject());
}

// Accepts an empty or finished tween and leaves the handle empty, so it can be called repeatedly.
void BaseAttackObstacle::KillTween(Engine::TweenPtr& tween)
{
    if (tween && tween->IsActive()) tween->Kill();
    tween.reset();
}

// ---------------------------------------------------------------- static

void StaticObstacle::DamageStep()
{
    AttackCharacter();
    // Activate can come in while a call is pending, and without the kill two chains would run side
    // by side.
    KillTween(damageTween_);
    damageTween_ = After<&StaticObstacle::DamageStep>(info_.damageWaitTime);
}

// ---------------------------------------------------------------- toggle

void ToggleObstacle::OnEnable()
{
    cycleTween_ = After<&ToggleObstacle::GetParameters>(StartWait);
}

void ToggleObstacle::OnDisable()
{
    KillTween(cycleTween_);
    KillTween(damageTween_);
}

void ToggleObstacle::GetParameters()
{
    // When any link of this lookup is missing, delay_ keeps its earlier value, 0 at first.
    if (const LevelController* level = LiveLevel())
        if (auto map = level->CurrentMapData())
            if (auto tile = map->GetTile(GetTransform()->Position()); tile && !tile->parameters.empty())
                delay_ = tile->parameters[0];
    if (delay_ > 0.0f)
        cycleTween_ = After<&ToggleObstacle::SleepStep>(delay_);
    else
        SleepStep();
}

void ToggleObstacle::SleepStep()
{
    RemoveVfx();
    SetAnimationTrigger("Sleep");
    // Within the cycle the old call needs no kill: it is the one that has just fired and led here.
    cycleTween_ = After<&ToggleObstacle::AttackStep>(info_.sleepTime);
    attackState_ = false;
    // Ends the hits of the attack phase. With attackTime 1 and damageWaitTime 0.4 they fall at 0,
    // 0.4 and 0.8, and the call due at 1.2 is dropped here.
    KillTween(damageTween_);
}

void ToggleObstacle::AttackStep()
{
    AddVfx();
    SetAnimationTrigger("Attack");
    cycleTween_ = After<&ToggleObstacle::SleepStep>(info_.attackTime);
    attackState_ = true;
    DamageStep();
}

// The timer runs through the attack phase whether anyone is inside or not; the next
// sleep ends it.
void ToggleObstacle::DamageStep()
{
    AttackCharacter();
    // A character entering in mid-attack restarts the rhythm: with a wait of 1 s and a hit at 0,
    // an entry at 0.4 hits at once and moves the next hit from 1.0 to 1.4.
    KillTween(damageTween_);
    damageTween_ = After<&ToggleObstacle::DamageStep>(info_.damageWaitTime);
}

// ---------------------------------------------------------------- animation-controlled

bool AnimationControlledObstacle::OnMessage(std::string_view method, const std::any&)
{
    // The names must match the events set in the animation clips exactly; any other name returns
    // false as not handled, and the argument is ignored.
    if (method == "OnHit") OnHit();
    else if (method == "OnStartAttack") OnStartAttack();
    else if (method == "OnStopAttack") OnStopAttack();
    else return false;
    return true;
}

} // namespace Brimrock::Level

// The three attacking kinds name their base class here; ShakeObstacle derives straight from
// MonoBehaviour and names none.
BRIM_COMPONENT(Brimrock::Level::StaticObstacle, "Brimrock.Level", .Base<Brimrock::Level::BaseAttackObstacle>())
BRIM_COMPONENT(Brimrock::Level::ToggleObstacle, "Brimrock.Level", .Base<Brimrock::Level::BaseAttackObstacle>())
BRIM_COMPONENT(Brimrock::Level::AnimationControlledObstacle, "Brimrock.Level",
               .Base<Brimrock::Level::BaseAttackObstacle>())
BRIM_COMPONENT(Brimrock::Level::ShakeObstacle, "Brimrock.Level")
