/*
 * Runs a beam attack in two phases: a charging beam is created when the owner's attack timer
 * elapses, and the attack itself turns that beam into the damaging main beam. State lives in a
 * BeamState held by the skill's runtimeState, while event and beam callbacks hold it weakly.
 * Initialize must run first, because it creates that state and adds the listeners; TryAttack then
 * works only on a beam that the timer handler has already made. The beam is turned off if the
 * attack animation exits while it is still charging, if the owner dies, or on Dispose.
 */
#include "game/combat/skills/BeamAttack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/BulletBeamBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Skills::BeamAttackSkill;

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

struct BeamState {
    BeamAttackSkill* skill = nullptr;
    Engine::Handle<ICharacterManager> owner;
    Engine::Handle<BulletBeamBehaviour> beam;
    std::shared_ptr<Services::Events::IEventsService> events;
    Engine::CompositeDisposable subscriptions;
    Engine::DisposablePtr exitCheck;
    bool listening = false;
    // The owner the timer and exit listeners are added for.
    const void* ownerKey = nullptr;
    bool reportedNoBeam = false;

    // The listener id is made from this object's address, so the listeners must be gone before the
    // memory is released.
    ~BeamState()
    {
        if (exitCheck) exitCheck->Dispose();
        subscriptions.Dispose();
        RemoveListeners();
    }
    void RemoveListeners()
    {
        // The flag makes a second call do nothing, so Dispose followed by the destructor removes
        // the listeners once.
        if (!listening || !events) return;
        listening = false;
        const auto id = Services::Events::ListenerId::Of(this);
        events->CharacterEvents().OnAttackTimerElapsed().RemoveFor(ownerKey, id);
        events->CharacterEvents().OnAttackAnimationExit().RemoveFor(ownerKey, id);
    }
    // A beam counts only while its handle resolves and it is on. One that has been switched off
    // reads as null even if the handle still points at it, which lets the next timer create a new
    // one.
    BulletBeamBehaviour* LiveBeam() const
    {
        BulletBeamBehaviour* b = beam.Get();
        return b && b->IsOn() ? b : nullptr;
    }
};

BeamState* StateOf(const BeamAttackSkill& skill) { return static_cast<BeamState*>(skill.runtimeState.get()); }

// The skill's finish handler: tells the behaviour state and forgets the beam.
std::function<void()> FinishHandler(const std::shared_ptr<BeamState>& state, BulletBeamBehaviour* beam)
{
    // The beam keeps this handler, so a strong pointer here would hold the state alive after the
    // skill has dropped it.
    const std::weak_ptr<BeamState> weak = state;
    const Engine::Handle<BulletBeamBehaviour> which(beam);
    return [weak, which] {
        auto live = weak.lock();
        if (!live) return;
        // Forgets the beam only if it is still the current one: a late finish from beam A must not
        // clear beam B.
        if (live->beam.Get() == which.Get()) live->beam = nullptr;
        ICharacterManager* owner = live->owner.Get();
        if (owner && live->events) live->events->CharacterEvents().CustomStateFinish(owner);
    };
}

void CreateBeam(const std::shared_ptr<BeamState>& state)
{
    BeamAttackSkill& skill = *state->skill;
    ICharacterManager* owner = state->owner.Get();
    if (!owner || !RangeAttack::IsBulletTypeListed(skill.projectileType, skill.Id())) return;
    auto assets = Hub().AssetServices();
    if (!assets) return;
    auto levels = Hub().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    Engine::GameObject* object = assets->Bullet().GetBullet(skill.projectileType, level ? level->GetTransform() : nullptr);
    if (!object) return;
    auto* beam = dynamic_cast<BulletBeamBehaviour*>(RangeAttack::GetBulletBehaviour(object));
    if (!beam) {
        // Logged once per state, not on every attack; a new Initialize makes a new state and so
        // allows one more report.
        if (!state->reportedNoBeam) {
            state->reportedNoBeam = true;
            Corvel::CustomDebug::LogError("[BeamAttackSkill] projectile type '" + skill.projectileType +
                                          "' has no beam: the beam attack is skipped");
        }
        // The object was already taken for this shot, so it is deactivated here rather than left
        // active in the level.
        Services::SceneObjectPool::Deactivate(object);
        return;
    }
    state->beam = beam;
    beam->Initialize(owner, nullptr, 0, skill.hitVfx, skill.speed, skill.radiusOffset, skill.maxAngle, {}, false, false,
                     nullptr);
    beam->SetOnBeamFinished(FinishHandler(state, beam));
    beam->SetupIndication(skill.indicationPointVfx);
}

void OnAttackTimerElapsed(const std::shared_ptr<BeamState>& state, Engine::Object* sender)
{
    ICharacterManager* owner = state->owner.Get();
    // One beam at a time: a timer that elapses while a beam is still on is ignored.
    if (!owner || !Services::Events::IsSameObject(sender, owner) || state->LiveBeam()) return;
    BeamAttackSkill& skill = *state->skill;
    Character::ISkinHandler* skin = owner->SkinHandler();
    Engine::Transform* origin = skin ? skin->BulletOrigin() : nullptr;
    if (auto vfx = Hub().VfxService(); vfx && origin && !skill.chargeVfx.empty())
        vfx->PlayVFX(skill.chargeVfx, origin, origin->Position());
    CreateBeam(state);
}

void TurnOff(BeamState& state)
{
    if (BulletBeamBehaviour* beam = state.LiveBeam()) beam->TurnObjectOff();
    state.beam = nullptr;
}

void TryAttack(BeamAttackSkill& skill, const Skills::AttackRequest& request)
{
    // Takes a shared pointer, unlike StateOf, because FinishHandler needs one to make its weak
    // reference.
    auto state = std::static_pointer_cast<BeamState>(skill.runtimeState);
    BulletBeamBehaviour* beam = state ? state->LiveBeam() : nullptr;
    // An attack with no charging beam is dropped; no beam is created here.
    if (!beam || !beam->ChargeMode()) return;
    // Parameters, stats and buffs are all set before ActivateMainBeam, so the main beam starts
    // with this request's damage and layer.
    beam->SetBeamParameters(skill.damageRadius, skill.damageInterval, skill.stopAttackDistance, skill.surfaceVfx,
                            request.layer, FinishHandler(state, beam));
    beam->SetStats(Engine::Vector3::zero, {}, false, false, request.damage, false, {}, std::nullopt);
    beam->AddBuff(skill.buffs);
    beam->ActivateMainBeam();
}

// Leaves runtimeState set, so the state object survives until it is replaced or the skill lets go
// of it. A later call finds the listeners already removed.
void Dispose(BeamAttackSkill& skill)
{
    BeamState* state = StateOf(skill);
    if (!state) return;
    TurnOff(*state);
    state->RemoveListeners();
    state->subscriptions.Dispose();
    if (state->exitCheck) state->exitCheck->Dispose();
}

void Initialize(BeamAttackSkill& skill)
{
    // Initializing again first turns off the old beam and drops the old listeners, so one timer
    // event can't be handled by two states.
    if (StateOf(skill)) Dispose(skill);
    auto state = std::make_shared<BeamState>();
    skill.runtimeState = state;
    state->skill = &skill;
    ICharacterManager* owner = skill.characterManager;
    state->owner = owner;
    state->events = Hub().EventsService();
    // Without the events service the state stays but has no listeners, so no beam is ever created.
    if (!state->events) return;
    auto& characters = state->events->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(state.get());
    const std::weak_ptr<BeamState> weak = state;
    state->listening = true;
    state->ownerKey = Services::Events::ListenerKey(owner);
    characters.OnAttackTimerElapsed().AddFor(
        state->ownerKey, id, [weak](Engine::Object* sender, const std::function<void()>&, float, const std::string&) {
            if (auto live = weak.lock()) OnAttackTimerElapsed(live, sender);
        });
    characters.OnAttackAnimationExit().AddFor(state->ownerKey, id, [weak](Engine::Object* sender, int, bool) {
        auto live = weak.lock();
        BulletBeamBehaviour* beam = live ? live->LiveBeam() : nullptr;
        if (!beam || !beam->ChargeMode() || !Services::Events::IsSameObject(sender, live->owner.Get())) return;
        // Looked at a frame later: the attack may still land from this very exit.
        if (live->exitCheck) live->exitCheck->Dispose();
        // Remembers which beam was charging at the exit. The delayed check turns it off only if it
        // is still the current beam and still charging, so an attack that landed in between, or a
        // newer beam, is left alone.
        const Engine::Handle<BulletBeamBehaviour> charging(beam);
        live->exitCheck = Engine::Observable::Timer(0.0)->Subscribe([weak, charging](std::int64_t) {
            auto again = weak.lock();
            BulletBeamBehaviour* still = charging.Get();
            if (again && still && still == again->LiveBeam() && still->ChargeMode()) still->TurnObjectOff();
        });
    });
    // With no owner or root object only the death subscription is skipped; the timer and exit
    // listeners above stay added.
    Engine::GameObject* root = owner ? owner->Root() : nullptr;
    if (!root) return;
    auto died = characters.SubscribeCharacterDiedOf(owner, [weak, owner](ICharacterManager* dead) {
        if (auto live = weak.lock(); live && dead == owner) TurnOff(*live);
    });
    // Tied to both the state and the owner's root object, so whichever ends first drops the
    // subscription.
    state->subscriptions.Add(died);
    Engine::AddTo(died, root);
}

// The value itself is unused: initializing it runs the lambda, which hands the three functions to
// the skill's runtime.
const bool registered = [] {
    auto& runtime = BeamAttackSkill::Runtime();
    runtime.initialize = &Initialize;
    runtime.tryAttack = &TryAttack;
    runtime.dispose = &Dispose;
    return true;
}();

} // namespace

// Null before Initialize and whenever no beam is on. The pointer is not owning, so ask again
// rather than keep it.
BulletBeamBehaviour* BeamAttack::Beam(const BeamAttackSkill& skill)
{
    const BeamState* state = StateOf(skill);
    return state ? state->LiveBeam() : nullptr;
}

} // namespace Brimrock::Combat
