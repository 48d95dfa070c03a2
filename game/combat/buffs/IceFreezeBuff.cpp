/*
 * Slows a character by pushing one percentage on its mover and one on its attack controller, and
 * pops both when the stack ends. ApplyBuff starts the timer, pushes unless `slowed` is already
 * set, and plays the effect. When the timer fires it reports the expiry and calls Disable, which
 * stops the timer, pops the slow-down and puts the effect away. Reset replays ApplyBuff with the
 * sender, manager and root remembered from the last application.
 */
#include "game/combat/buffs/IceFreezeBuff.h"

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/combat/IAttackController.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IVfxService.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Combat {

void IceFreezeBuff::CheckContent(Engine::Json::ReadContext& ctx)
{
    using Engine::Json::KeepWithin;
    KeepWithin(ctx, "lifeTime", lifeTime, 0.0f, MaxBuffSeconds, 2.0f);
    // A value of 120 becomes the default 50, not the nearer limit 100.
    KeepWithin(ctx, "slowdownPercentage", slowdownPercentage, 0, 100, 50);
}

const std::string& IceFreezeBuff::BuffId() const
{
    static const std::string id = "IceFreezeBuff";
    return id;
}

void IceFreezeBuff::ApplyBuff(Manager* sender, Manager* manager, Engine::Transform* root)
{
    lastBuffSender = sender;
    lastManager = manager;
    lastRoot = root;
    Engine::GameObject* characterRoot = BuffSupport::RootObject(manager);
    lastCharacterRoot = characterRoot;

    // A timer left from an earlier application would otherwise end the refreshed stack too soon.
    EndTimer();
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    Engine::Handle<Engine::GameObject> alive(characterRoot);
    timerLifeTime = Engine::Observable::Timer(lifeTime)->Subscribe([weak, manager, alive](std::int64_t) {
        auto self = std::static_pointer_cast<IceFreezeBuff>(weak.lock());
        // `manager` is a bare pointer, so it is used only while the root object lives. `self`
        // keeps the copy alive between the report and Disable, even if the report drops the last
        // other reference.
        if (!self || !alive.Get()) return;
        self->RaiseExpired(manager);
        self->Disable(manager);
    });
    if (characterRoot) Engine::AddTo(timerLifeTime, characterRoot);

    if (manager && !slowed) {
        const int percentage = slowdownPercentage;
        BuffSupport::OnMover(manager, "IceFreezeBuff", [manager, percentage] {
            manager->MovementController()->DecreaseSpeedMovementPercentageStack(percentage);
        });
        if (IAttackController* attack = manager->AttackController())
            attack->DecreaseSpeedPercentageStack(static_cast<float>(slowdownPercentage), useComplexPercent);
        // Set even when the mover refused the call, since the attack controller may have taken its
        // push and still needs the matching pop.
        slowed = true;
    }

    // The old effect goes first: once the handle is overwritten, this copy could no longer reach
    // it to deactivate it.
    ReturnVfxObject();
    if (Level::IVfxService* vfx = BuffSupport::Vfx())
        vfxObject = vfx->PlayVFX(applyBuffVfxType, root,
                                 root ? std::optional<Engine::Vector3>(root->Position()) : std::nullopt);
}

void IceFreezeBuff::EndTimer()
{
    if (timerLifeTime) timerLifeTime->Dispose();
    timerLifeTime.reset();
}

void IceFreezeBuff::ReturnVfxObject()
{
    if (Engine::GameObject* effect = vfxObject.Get()) Services::SceneObjectPool::Deactivate(effect);
    vfxObject.Reset();
}

void IceFreezeBuff::SpeedBack(Manager* manager)
{
    // A missing manager leaves `slowed` set, so a later call with the manager can still pop.
    // Otherwise the flag is cleared before the pops, and a second call takes nothing more off the
    // stacks.
    if (!slowed || !manager) return;
    slowed = false;
    BuffSupport::OnMover(manager, "IceFreezeBuff",
                         [manager] { manager->MovementController()->IncrementSpeedMovementPercentageFromStack(); });
    if (IAttackController* attack = manager->AttackController()) attack->IncrementSpeedPercentageFromStack();
}

void IceFreezeBuff::Disable(Manager* manager)
{
    EndTimer();
    SpeedBack(manager);
    // The ice goes with the stack: a holder that lives on (the room ended) keeps no effect
    // of a stack it no longer carries.
    ReturnVfxObject();
}

// Forgets the run without undoing it: no slow-down is popped and no effect deactivated. That work
// belongs to Disable, which needs `slowed` and `vfxObject` still in place.
void IceFreezeBuff::ClearRunState()
{
    EndTimer();
    lastBuffSender = nullptr;
    lastManager = nullptr;
    lastRoot = Engine::Handle<Engine::Transform>();
    lastCharacterRoot = Engine::Handle<Engine::GameObject>();
    vfxObject.Reset();
    slowed = false;
}

void IceFreezeBuff::Reset(Manager* manager)
{
    // The pop has to come first, because ApplyBuff skips its push while `slowed` is set.
    SpeedBack(manager);
    ApplyBuff(lastBuffSender, lastManager, lastRoot.Get());
}

void IceFreezeBuff::OverImpact(Manager* manager)
{
    Engine::Transform* root = BuffSupport::RootTransform(manager);
    Level::IVfxService* vfx = BuffSupport::Vfx();
    if (overImpactBuffVfxType.empty() || !vfx || !root) return;
    // No anchor is passed, only the root's position at this moment.
    vfx->PlayVFX(overImpactBuffVfxType, nullptr, root->Position());
}

// Only plays the effect; the timer and the slow-down stay until Disable.
void IceFreezeBuff::DieCharacter(Manager* manager)
{
    Engine::Transform* root = BuffSupport::RootTransform(manager);
    Level::IVfxService* vfx = BuffSupport::Vfx();
    if (destroyBuffVfxType.empty() || !vfx || !root) return;
    vfx->PlayVFX(destroyBuffVfxType, root);
}

} // namespace Brimrock::Combat
