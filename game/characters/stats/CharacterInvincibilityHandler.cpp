/*
 * Gives a hero timed invincibility after a hit and after a restore. Both events lead to
 * SetCharacterInvincible, which keeps or replaces the running period, sets the flag in the stats
 * handler and schedules EndPeriod to undo it. At most one period runs at a time, held in
 * invincibilityTween_.
 */
#include "game/characters/stats/CharacterInvincibilityHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/IVfxService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"

namespace Brimrock::Character {

void CharacterInvincibilityHandler::Initialize(ICharacterManager* characterManager, IStatsHandler* stats,
                                               std::shared_ptr<Services::Events::IEventsService> events,
                                               std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo,
                                               std::shared_ptr<Level::IVfxService> vfxService)
{
    manager_ = characterManager;
    statsHandler_ = stats;
    eventsService_ = std::move(events);
    info_ = std::move(vfxInfo);
    vfxService_ = std::move(vfxService);
    if (!eventsService_) return;

    auto& characters = eventsService_->CharacterEvents();
    characters.OnHealthChanged().Add(Services::Events::ListenerId::Of(this),
                                     [this](int amount, int, Engine::Object* sender, bool, Services::Events::DamageType) {
                                         // The event is shared by all characters, so the sender
                                         // has to be this hero. A negative amount is damage;
                                         // healing and zero changes start no period.
                                         if (amount >= 0 || !Services::Events::IsSameObject(sender, manager_)) return;
                                         auto timings = Data::DataHub::Instance().GameTimings();
                                         SetCharacterInvincible(timings ? timings->afterHitImmunityTimer : 0.0f, false);
                                     });
    listening_ = true;
    // This subscription is tied to the component's lifetime, not to OnDisable, so a restore can
    // still start a period after the health listener was removed.
    Engine::AddTo(characters.CharacterHPRestore()->Subscribe([this](ICharacterManager* restored) {
        if (!restored || restored != manager_) return;
        auto timings = Data::DataHub::Instance().GameTimings();
        SetCharacterInvincible(timings ? timings->afterDeathImmunityTimer : 0.0f, true);
    }),
                  this);
}

void CharacterInvincibilityHandler::OnDisable()
{
    // The flag makes a second disable, or one before Initialize, do nothing.
    if (!listening_) return;
    listening_ = false;
    if (eventsService_) eventsService_->CharacterEvents().OnHealthChanged().Remove(Services::Events::ListenerId::Of(this));
}

std::string CharacterInvincibilityHandler::ShieldId() const
{
    return info_ ? info_->GetIdPathByType(Data::VfxType::ImmuneShield) : std::string();
}

void CharacterInvincibilityHandler::SetCharacterInvincible(float time, bool shouldShowShield)
{
    if (invincibilityTween_ && invincibilityTween_->IsActive()) {
        // With 2 seconds set and 0.5 elapsed, 1.5 are left: a request for 1 second is dropped
        // together with its shield, while one for 1.5 or more replaces the period.
        if (time < invincibilityTween_->Duration() - invincibilityTween_->Elapsed()) return;
        // Ended with its end step, so a shield it showed goes off before the next one.
        Engine::TweenPtr running = std::move(invincibilityTween_);
        // Completing the tween runs EndPeriod, which turns invincibility off. It therefore has to
        // come before the flag is set for the new period; the other way round the hero would be
        // left vulnerable.
        running->Kill(true);
    }
    invincibilityTween_.reset();
    if (statsHandler_) statsHandler_->SetIsInvincible(true);

    ISkinHandler* skin = manager_ ? manager_->SkinHandler() : nullptr;
    if (shouldShowShield && vfxService_ && skin) vfxService_->PlayVFX(ShieldId(), skin->EffectsRoot());

    // The callback remembers whether this period asked for a shield, so a period after a plain hit
    // does not stop an effect it never started.
    invincibilityTween_ = Engine::Tweens::DelayedCall(
        time, [this, shouldShowShield] { EndPeriod(shouldShowShield); }, true);
    // The callback captures this component, so the tween is linked to its game object.
    invincibilityTween_->SetLink(GetGameObject());
}

void CharacterInvincibilityHandler::EndPeriod(bool showedShield)
{
    if (statsHandler_) statsHandler_->SetIsInvincible(false);
    // The skin is looked up again at the end because a pointer kept from the start could be stale
    // by then.
    ISkinHandler* skin = manager_ ? manager_->SkinHandler() : nullptr;
    if (showedShield && vfxService_ && skin) vfxService_->StopVfx(ShieldId(), skin->EffectsRoot());
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::CharacterInvincibilityHandler, "Brimrock.Character")
