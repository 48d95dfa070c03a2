/*
 * Moves or hides a new character for its entrance, plays its effects and reports back when it is
 * ready. Both handlers work alike: Initialize stores the manager, the effects list and the
 * timings, TryPerformAction starts one tween or delayed call, and its end runs Land or Show, which
 * restores the character and calls the completion last. The end callbacks hold a handle, and the
 * tweens are linked to the object, so a character destroyed midway gets no completion.
 */
#include "game/characters/presentation/AppearHandlers.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/level/IVfxService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"

#include <cmath>

namespace Brimrock::Character {

namespace {

// Falls back to a default record, so callers never get null and need no check before reading a
// duration.
std::shared_ptr<Data::GameTimingsData> Timings()
{
    auto timings = Data::DataHub::Instance().GameTimings();
    return timings ? timings : std::make_shared<Data::GameTimingsData>();
}

// The character's effects take the local scale of its skin's effects root (1 without one).
Engine::Vector3 EffectsScale(ICharacterManager* manager)
{
    ISkinHandler* skin = manager ? manager->SkinHandler() : nullptr;
    Engine::Transform* effects = skin ? skin->EffectsRoot() : nullptr;
    return effects ? effects->LocalScale() : Engine::Vector3::one;
}

// Quietly does nothing without an effects list or an effects service, so an entrance completes
// even when its effects can't play. A null parent leaves the effect unattached, at the given
// position.
void PlayEffect(const std::shared_ptr<Data::CharacterVfxsInfo>& info, Data::VfxType type, Engine::Transform* parent,
                std::optional<Engine::Vector3> position, std::optional<Engine::Vector3> localScale)
{
    if (!info) return;
    auto vfx = Services::ServicesHub::Instance().VfxService();
    if (!vfx) return;
    vfx->PlayVFX(info->GetIdPathByType(type), parent, position, std::nullopt, std::nullopt, true, true, std::nullopt,
                 localScale);
}

bool IsFinite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A cross-cast from the interface to the engine's base class; it gives null for a null manager,
// and the completion then receives null.
Engine::Object* AsObject(ICharacterManager* manager) { return dynamic_cast<Engine::Object*>(manager); }

} // namespace

// ---------------------------------------------------------------- falling down

void FallDownAppearHandler::Initialize(ICharacterManager* manager, std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo)
{
    manager_ = manager;
    info_ = std::move(vfxInfo);
    data_ = Timings();
}

void FallDownAppearHandler::TryPerformAction(Completed onComplete)
{
    if (wasCharacterShown_) return;
    wasCharacterShown_ = true;
    // Covers a request that comes before Initialize; the entrance then runs without effects and
    // completes with a null character.
    if (!data_) data_ = Timings();

    Engine::GameObject* root = GetGameObject();
    Engine::Transform* transform = root->GetTransform();
    // A failed search answers an infinite point: the character then falls where it stands.
    const Engine::Vector3 onMesh = Services::NavMeshHelper::GetPointOnNavMesh(transform->Position());
    if (IsFinite(onMesh)) transform->SetPosition(onMesh);

    // Both must be off before the root is lifted, since the agent and gravity would otherwise move
    // it against the tween. Either component may be absent.
    if (auto* agent = root->GetComponent<Engine::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* body = root->GetComponent<Engine::Rigidbody>()) body->SetIsKinematic(true);

    // Taken after the snap to the mesh and before the lift. With a landing height of 0.5 and a
    // fall height of 10 the root starts at 10.5 and the tween brings it back to 0.5.
    fallTargetPosition_ = transform->Position();
    transform->SetPosition(fallTargetPosition_ + Engine::Vector3::up * data_->appearFallHeight);
    // Given no parent, so the effect stays on the ground instead of coming down with the
    // character.
    PlayEffect(info_, Data::VfxType::Spawn, nullptr, fallTargetPosition_, EffectsScale(manager_));

    const Engine::Handle<FallDownAppearHandler> self(this);
    Engine::TweenPtr fall = Engine::TransformTweens::Move(transform, fallTargetPosition_, data_->appearFallDuration);
    // Timings without a fall curve (no record) fall with the default ease rather than
    // hang at the top of an empty curve.
    if (data_->appearFallCurve.Length() > 0) fall->SetEase(data_->appearFallCurve);
    fall->SetUpdate(true)
        ->SetLink(root)
        ->OnComplete([self, onComplete = std::move(onComplete)] {
            if (FallDownAppearHandler* handler = self.Get()) handler->Land(onComplete);
        });
}

void FallDownAppearHandler::Land(const Completed& onComplete)
{
    Engine::GameObject* root = GetGameObject();
    // The agent comes back only now that the root stands on its landing point again.
    if (auto* agent = root->GetComponent<Engine::NavMeshAgent>()) agent->SetEnabled(true);
    if (auto* body = root->GetComponent<Engine::Rigidbody>()) {
        // The body turns dynamic before its speeds are cleared, so zero is what it starts moving
        // from.
        body->SetIsKinematic(false);
        // The fall moved the kinematic body, and the physics took the speed of its last
        // stretch for its velocity: kept, a heavy character would go on falling at that
        // speed, through the floor it has just landed on.
        body->SetVelocity(Engine::Vector3::zero);
        body->SetAngularVelocity(Engine::Vector3::zero);
    }
    // Last, so that whoever is told finds navigation and physics working again.
    if (onComplete) onComplete(AsObject(manager_));
}

// ---------------------------------------------------------------- hidden for a moment

void SimpleAppearHandler::Initialize(ICharacterManager* manager, std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo)
{
    manager_ = manager;
    info_ = std::move(vfxInfo);
    data_ = Timings();
    targetTransform_ = GetTransform();
    // The skin is read once, here. Without one the root stays null and the mark effect later plays
    // without a parent.
    ISkinHandler* skin = manager ? manager->SkinHandler() : nullptr;
    mainEffectRoot_ = skin ? skin->SkinRoot() : nullptr;
}

void SimpleAppearHandler::TryPerformAction(Completed onComplete)
{
    if (wasCharacterShown_) return;
    wasCharacterShown_ = true;
    if (!data_) data_ = Timings();
    // Only the child is switched off; the root stays active. A root without children has nothing
    // to hide, but the delay and the completion still run.
    if (Engine::Transform* skin = GetTransform()->ChildCount() > 0 ? GetTransform()->GetChild(0) : nullptr)
        skin->GetGameObject()->SetActive(false);

    const Engine::Handle<SimpleAppearHandler> self(this);
    Engine::Tweens::DelayedCall(
        data_->simpleAppearDelay,
        [self, onComplete = std::move(onComplete)] {
            if (SimpleAppearHandler* handler = self.Get()) handler->Show(onComplete);
        },
        true)
        ->SetLink(GetGameObject());
}

// Looks up the first child afresh, so the order of the root's children must not change during the
// delay, or another object would be switched on and the skin left hidden. The skin is active again
// before the mark is attached to it.
void SimpleAppearHandler::Show(const Completed& onComplete)
{
    // The fallback serves a handler that was never initialized.
    Engine::Transform* root = targetTransform_ ? targetTransform_ : GetTransform();
    if (Engine::Transform* skin = root->ChildCount() > 0 ? root->GetChild(0) : nullptr)
        skin->GetGameObject()->SetActive(true);
    PlayEffect(info_, Data::VfxType::Spawn, nullptr, root->Position(), EffectsScale(manager_));
    PlayEffect(info_, Data::VfxType::CharacterMark, mainEffectRoot_, std::nullopt, std::nullopt);
    if (onComplete) onComplete(AsObject(manager_));
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::FallDownAppearHandler, "Brimrock.Character")
BRIM_COMPONENT(Brimrock::Character::SimpleAppearHandler, "Brimrock.Character")
