/*
 * Turns a character's events into pooled effects and keeps its stun marker in step with the
 * overkill phase. Initialize stores the services and subscribes once, guarded by attached_; each
 * event listener first checks that the event concerns characterManager_, and the effects then go
 * through Play, which turns an effect type into an id and hands it to the VFX service. Two kinds
 * of listening need two kinds of ending: the subscriptions are bound to this component with
 * Engine::AddTo, while the entries in the listener lists must be taken out by Detach, called from
 * OnDestroy. Update only counts down the loot cool-downs.
 */
#include "game/characters/presentation/CharacterVfx.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/level/IVfxService.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/AnimationEventsHandler.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Character::Vfxs {

void StunEffect::Show() { GetGameObject()->SetActive(true); }
void StunEffect::Hide() { GetGameObject()->SetActive(false); }

void BaseVfxController::Initialize(ICharacterManager* characterManager,
                                   std::shared_ptr<Services::Events::IEventsService> eventsService,
                                   std::shared_ptr<Level::IVfxService> vfxService, std::shared_ptr<Data::VfxData> vfxData,
                                   std::shared_ptr<Data::CharacterVfxsInfo> characterVfxsInfo)
{
    characterManager_ = characterManager;
    eventsService_ = std::move(eventsService);
    vfxService_ = std::move(vfxService);
    vfxData_ = std::move(vfxData);
    characterVfxsInfo_ = std::move(characterVfxsInfo);

    Engine::GameObject* root = GetGameObject();
    // The character's own effects play under its root and its skin's effects root: their
    // room is made as the character starts, not at its first step or hit in a fight.
    root->GetTransform()->ReserveChildren(Level::IVfxService::EffectsAtOnce);
    if (ISkinHandler* skin = characterManager_ ? characterManager_->SkinHandler() : nullptr)
        if (Engine::Transform* effects = skin->EffectsRoot()) effects->ReserveChildren(Level::IVfxService::EffectsAtOnce);
    // The marker is hidden whatever state the template left it in; from here on only the overkill
    // events below switch it.
    if (auto* stun = root->GetComponentInChildren<StunEffect>(true)) {
        stunEffect_ = stun;
        stun->Hide();
    }

    if (auto* relay = root->GetComponentInChildren<Helpers::AnimationEventsHandler>(true)) {
        animationEventsHandler_ = relay;
        // The relay holds one callback; the animations controller set it first, and keeps
        // getting its call before the effect.
        Engine::Handle<BaseVfxController> self(this);
        // The earlier callback is moved into the new one before the assignment replaces it, so
        // neither is lost. The controller is held by handle and asked for at each call: a relay
        // that outlives it still runs the earlier callback and skips the effect.
        relay->OnHit = [previous = std::move(relay->OnHit), self] {
            if (previous) previous();
            if (BaseVfxController* controller = self.Get()) controller->OnHit();
        };
    }

    // A second start for another character moves the own-character listeners to it.
    if (attached_ && eventsService_ && listenKey_ != Services::Events::ListenerKey(characterManager_)) {
        // Removal comes first because it needs the old key in listenKey_, which AddOwnListeners
        // overwrites. The other way round, the old character's entries could no longer be found.
        RemoveOwnListeners();
        AddOwnListeners();
    }
    // Without an events service attached_ stays false, so a later Initialize that brings one can
    // still subscribe.
    if (!eventsService_ || attached_) return;
    attached_ = true;
    auto& characters = eventsService_->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    AddOwnListeners();
    // This listener is added without a key, so the comparison with the sender is what keeps other
    // characters' pick-ups out.
    characters.OnLootItemCollected().Add(id, [this](ICharacterManager* sender, Level::LootItemType type) {
        if (sender && sender == characterManager_) OnLootCollected(type);
    });

    Engine::AddTo(characters.SubscribeCharacterDiedOf(characterManager_, [this](ICharacterManager* died) {
        if (died && died == characterManager_) OnDied();
    }),
                  this);
    Engine::AddTo(characters.CharacterOverkillStarted()->Subscribe([this](ICharacterManager* enemy) {
        if (!enemy || enemy != characterManager_) return;
        if (StunEffect* stun = stunEffect_.Get()) stun->Show();
    }),
                  this);
    Engine::AddTo(characters.CharacterOverkilled()->Subscribe([this](const std::shared_ptr<Level::OverkilledEventData>& data) {
        if (!data || !characterManager_ || data->CharacterManager() != characterManager_) return;
        if (StunEffect* stun = stunEffect_.Get()) stun->Hide();
    }),
                  this);
    if (characterManager_)
        Engine::AddTo(characters.SubscribeCharacterDamagedOf(characterManager_, [this](const Services::Events::CharacterDamagedInfoPtr& info) {
            if (info && info->Target() && info->Target() == characterManager_) OnDamaged(info->Force());
        }),
                      this);
    Engine::AddTo(eventsService_->CharacterExperienceEvents().ExperienceLevelIncreased()->Subscribe(
                      [this](const std::shared_ptr<Services::Events::ExperienceInfo>& info) {
                          if (info && info->Sender() && info->Sender() == characterManager_)
                              Play(Data::VfxType::LevelUp, GetTransform());
                      }),
                  this);
}

// dynamic_cast to const void* gives the address of the complete object. An Engine::Object pointer
// and an ICharacterManager pointer to one character may differ as base addresses, say 0x1000 and
// 0x1010, yet both yield the same start. A null on either side is never a match.
bool BaseVfxController::IsOwn(const void* character) const
{
    return character && characterManager_ && character == dynamic_cast<const void*>(characterManager_);
}

// Position and rotation are optional so that "not given" stays distinct from the world origin or
// an unturned effect. Returns null without a service or an effect list, so callers must not count
// on a copy.
Engine::GameObject* BaseVfxController::Play(Data::VfxType type, Engine::Transform* parent, bool play,
                                            std::optional<Engine::Vector3> position,
                                            std::optional<Engine::Quaternion> rotation)
{
    if (!vfxService_ || !characterVfxsInfo_) return nullptr;
    return vfxService_->PlayVFX(characterVfxsInfo_->GetIdPathByType(type), parent, position, rotation, std::nullopt, play,
                                true);
}

void BaseVfxController::OnHit() { Play(Data::VfxType::Shooting, GetTransform()); }

void BaseVfxController::OnMovementStateChanged(bool isMoving)
{
    // Stopping sends the root's dust copies back; starting plays a fresh one.
    Play(Data::VfxType::Run, GetTransform(), isMoving);
}

// With a force of (0, 0, 5) the direction is (0, 0, 1) and the splash looks along (0, 0, -1), back
// to where the hit came from.
void BaseVfxController::OnDamaged(const Engine::Vector3& force)
{
    ISkinHandler* skin = characterManager_ ? characterManager_->SkinHandler() : nullptr;
    Engine::Transform* effects = skin ? skin->EffectsRoot() : nullptr;
    // A hit without direction (LookRotation of zero) leaves the splash unturned.
    const Engine::Quaternion facing = Engine::Quaternion::LookRotation(-force.Normalized());
    Play(Data::VfxType::GetDamage, effects, true, std::nullopt, facing);
}

void BaseVfxController::OnDied()
{
    Engine::Transform* root = GetTransform();
    Play(Data::VfxType::Death, root->Parent(), true, root->Position());
    // The death effect needs only the list, but sending copies back needs both tables: the list
    // gives the id for a type, vfxData_ the path for that id, and the pool is asked by path. An
    // empty id or path skips just that type.
    if (!characterVfxsInfo_ || !vfxData_) return;
    for (Data::VfxType type : {Data::VfxType::Shooting, Data::VfxType::Dash, Data::VfxType::Run}) {
        const std::string& id = characterVfxsInfo_->GetIdPathByType(type);
        if (id.empty()) continue;
        const std::string& path = vfxData_->GetVFXPath(id);
        if (!path.empty()) Services::SceneObjectPool::DeactivateByTransform(path, root, false);
    }
}

void BaseVfxController::OnLootCollected(Level::LootItemType type)
{
    // A value of 5 falls outside the three slots and uses slot 0. The cast to an unsigned type
    // makes a negative value huge, so the one comparison catches that too.
    const auto slot = static_cast<std::size_t>(type);
    LootCoolDown& coolDown = lootCoolDowns_[slot < lootCoolDowns_.size() ? slot : 0];
    if (coolDown.running) return;
    const Data::VfxType effect = type == Level::LootItemType::Mana ? Data::VfxType::GemCollect : Data::VfxType::CoinCollect;
    coolDown.left = characterVfxsInfo_ ? characterVfxsInfo_->GetTimerByType(effect) : 0.0f;
    coolDown.running = true;
    // Counts the entries whose running flag is set. It rises only after the check above and falls
    // only where Update clears a flag; if the two drifted apart, Update would stop too early or
    // never rest.
    ++runningCoolDowns_;
    Play(effect, GetTransform());
}

void BaseVfxController::Update()
{
    if (runningCoolDowns_ == 0) return;
    const float delta = Engine::Time::DeltaTime();
    for (LootCoolDown& coolDown : lootCoolDowns_) {
        if (!coolDown.running) continue;
        // A timer of 0.05 with frames of 0.02 goes to 0.03, 0.01 and then -0.01, so the third
        // update frees the slot. A timer of zero is freed by the next update with the same test.
        coolDown.left -= delta;
        if (coolDown.left <= 0.0f) {
            coolDown.running = false;
            --runningCoolDowns_;
        }
    }
}

void BaseVfxController::Detach()
{
    if (!attached_) return;
    attached_ = false;
    // Checked before RemoveOwnListeners, which uses the service without a check of its own.
    if (!eventsService_) return;
    auto& characters = eventsService_->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    RemoveOwnListeners();
    characters.OnLootItemCollected().Remove(id);
}

// Added for the character's own key: each acts only on its own character's events.
void BaseVfxController::AddOwnListeners()
{
    auto& characters = eventsService_->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    // The key is kept because removal must name the one used here, even when characterManager_ has
    // since changed.
    const void* key = listenKey_ = Services::Events::ListenerKey(characterManager_);
    characters.OnDashOccured().AddFor(key, id, [this](Engine::Object* sender) {
        if (IsOwn(dynamic_cast<const void*>(sender))) Play(Data::VfxType::Dash, GetTransform());
    });
    characters.OnMovementStateChanged().AddFor(key, id, [this](Engine::Object* sender, bool isMoving) {
        if (IsOwn(dynamic_cast<const void*>(sender))) OnMovementStateChanged(isMoving);
    });
}

void BaseVfxController::RemoveOwnListeners()
{
    auto& characters = eventsService_->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    characters.OnDashOccured().RemoveFor(listenKey_, id);
    characters.OnMovementStateChanged().RemoveFor(listenKey_, id);
    listenKey_ = nullptr;
}

void BaseVfxController::OnDestroy() { Detach(); }

} // namespace Brimrock::Character::Vfxs

BRIM_COMPONENT(Brimrock::Character::Vfxs::StunEffect, "Character.Vfxs")
BRIM_COMPONENT(Brimrock::Character::Vfxs::BaseVfxController, "Character.Vfxs")
