#include "game/level/overkill/OverKillController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IVfxService.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <cmath>

namespace Brimrock::Level {

namespace {

// Shake settings of a bounce.
constexpr int BounceVibrato = 10;
constexpr float BounceRandomness = 90.0f;

// The scene's game root, or no parent when the scene has no references.
Engine::Transform* GameRoot()
{
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    return refs ? refs->gameRoot.Get() : nullptr;
}

} // namespace

bool OverKillController::IsOverKillEnabled() const { return enemyInfo_ && enemyInfo_->enableOverkill; }

void OverKillController::Initialize(Character::ICharacterManager* characterManager,
                                    std::shared_ptr<Data::EnemyInfo> enemyInfo)
{
    characterManager_ = characterManager;
    enemyInfo_ = std::move(enemyInfo);
    auto& hub = Services::ServicesHub::Instance();
    events_ = hub.EventsService();
    vfxService_ = hub.VfxService();
    // The end of the phase is told once per life; its record comes with the enemy, so that
    // a death in the middle of a fight makes none.
    overkilled_ = std::make_shared<OverkilledEventData>(characterManager_, false, false);

    if (enemyInfo_) {
        currentHeals_ = enemyInfo_->additionalHeals;
        currentTime_ = enemyInfo_->duration;
        onDamagedVFX_ = enemyInfo_->onDamagedVFX;
        onOverkilledVFX_ = enemyInfo_->onOverkillVFX;
        onFellVFX_ = enemyInfo_->onFellVFX;
        isShakeOnFellEnabled_ = enemyInfo_->shakeOnFell;
        isShakeOnOverkillEnabled_ = enemyInfo_->shakeOnOverkill;
    }
    if (auto timings = Data::DataHub::Instance().GameTimings()) {
        isBounceEnabled_ = timings->isBounceEnabled;
        bounceStrength_ = timings->bounceStrength;
        bounceDuration_ = timings->bounceDuration;
        bounceScaleAddition_ = timings->bounceScaleAddition;
    }

    Engine::AddTo(events_->CharacterEvents().CharacterDied()->Subscribe(
                      [this](Character::ICharacterManager* died) { OnCharacterDied(died); }),
                  this);
    // The developer kill: a lethal health change through the enemy's stats handler, which
    // declares the death itself, so everything that follows a death (loot, this phase, the
    // enemy service's removal) runs as in play and a body is never reported dead twice.
    if (auto ua = internal::TryUaService())
        Engine::AddTo(ua->Gameplay().OnKillEnemies()->Subscribe([this] {
            Character::IStatsHandler* stats = characterManager_ ? characterManager_->StatsHandler() : nullptr;
            if (hasDied_ || !stats || stats->IsDead()) return;
            stats->ChangeHealth(-stats->Health(), false, false, Services::Events::DamageType::None, false);
        }),
                      this);
}

void OverKillController::OnCharacterDied(Character::ICharacterManager* character)
{
    if (!character || character != characterManager_ || hasDied_) return;
    hasDied_ = true;
    auto& characterEvents = events_->CharacterEvents();
    if (!IsOverKillEnabled()) {
        TellOverkilled(false, false);
        return;
    }
    characterEvents.StartCharacterOverkill(characterManager_);
    Engine::AddTo(characterEvents.CharacterDamaged()->Subscribe(
                      [this](const Services::Events::CharacterDamagedInfoPtr& info) { OnCharacterDamaged(info); }),
                  this);
    isCharacterFellCheckEnabled_ = true;
    isOverKillActive_ = true;
}

void OverKillController::OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info)
{
    if (!info || info->Target() != characterManager_ || isOverkilled_) return;
    // With a reserve of 30, hits of 12 leave 18, 6 and -6; the third ends the phase, hence the
    // test for zero or less below.
    currentHeals_ -= info->Damage();

    // The hit effect sits on the body and faces where the hit came from.
    const Engine::Vector3 back = -info->Force().Normalized();
    PlayVfx(onDamagedVFX_, GetTransform(), std::nullopt, Engine::Quaternion::LookRotation(back), Engine::Vector3::zero);

    // Comes before the end test, so the hit that uses up the reserve can still bounce the body.
    if (isBounceEnabled_ && !isBouncing_) Bounce();
    if (currentHeals_ <= 0) CompleteOverkill(true);
}

void OverKillController::Update()
{
    if (isCharacterFellCheckEnabled_) CheckFell();
    if (isOverKillActive_ && !isOverkilled_) {
        // At half game speed a duration of 3 lasts 6 real seconds. A duration of 0 or less fails
        // the phase in the first Update after the death.
        currentTime_ -= Engine::Time::DeltaTime();
        if (currentTime_ <= 0.0f) CompleteOverkill(false);
    }
}

void OverKillController::CheckFell()
{
    // A tilt read back from a float rotation carries noise of about 1e-5 degrees (a body
    // turned by exactly 85 degrees reads 85.0000076); to the thousandth of a degree the
    // bounds stay where they are meant to be.
    const float angle = std::round(Engine::Vector3::Angle(GetTransform()->Up(), Engine::Vector3::up) * 1000.0f) / 1000.0f;
    // Upright reads 0, lying on any side 90, upside down 180, so an overturned body does not
    // count. The negated form also turns away a NaN angle, for which both comparisons are false.
    if (!(angle > FellMinAngle && angle < FellMaxAngle)) return;
    isCharacterFellCheckEnabled_ = false;
    PlayVfx(onFellVFX_, GameRoot(), GetTransform()->Position(), std::nullopt, std::nullopt);
    if (isShakeOnFellEnabled_) events_->CharacterEvents().DropCharacter(characterManager_);
}

void OverKillController::CompleteOverkill(bool success)
{
    isOverkilled_ = true;
    isOverKillActive_ = false;
    if (success) PlayVfx(onOverkilledVFX_, GameRoot(), GetTransform()->Position(), std::nullopt, std::nullopt);
    if (characterManager_) characterManager_->SetIsBlocked(true);
    TellOverkilled(success, isShakeOnOverkillEnabled_);
}

void OverKillController::TellOverkilled(bool success, bool shake)
{
    // Written over only while no one else holds it (a receiver that kept an earlier end).
    if (!overkilled_ || overkilled_.use_count() > 1)
        overkilled_ = std::make_shared<OverkilledEventData>(characterManager_, success, shake);
    else
        *overkilled_ = OverkilledEventData(characterManager_, success, shake);
    const std::shared_ptr<OverkilledEventData> told = overkilled_;
    events_->CharacterEvents().OverkillCharacter(told);
}

void OverKillController::Bounce()
{
    // Stays true through the shake and the settling: with a bounceDuration_ of 0.2 that makes 0.3
    // seconds.
    isBouncing_ = true;
    Engine::Transform* body = GetTransform();
    // The callbacks go through a handle because the controller may be gone when a tween completes.
    Engine::Handle<OverKillController> self(this);
    Engine::TransformTweens::ShakeScale(body, bounceDuration_, bounceStrength_, BounceVibrato, BounceRandomness, true)
        ->SetRelative()
        ->SetEase(Engine::Ease::OutBounce)
        ->SetLink(GetGameObject())
        ->OnComplete([self] {
            OverKillController* controller = self.Get();
            if (!controller) return;
            // Growth compounds: an addition of 0.01 gives 1.01 after the first bounce and 1.0201
            // after the second. The result is an absolute target, so it replaces whatever scale
            // the shake left.
            controller->currentSizeValue_ *= 1.0f + controller->bounceScaleAddition_;
            Engine::TransformTweens::Scale(controller->GetTransform(), controller->currentSizeValue_, BounceSettleDuration)
                ->SetLink(controller->GetGameObject())
                ->OnComplete([self] {
                    if (OverKillController* settled = self.Get()) settled->isBouncing_ = false;
                });
        });
}

std::optional<Engine::Vector3> OverKillController::EffectsScale() const
{
    Character::ISkinHandler* skin = characterManager_ ? characterManager_->SkinHandler() : nullptr;
    Engine::Transform* effectsRoot = skin ? skin->EffectsRoot() : nullptr;
    // A pointer that is not null may still name a destroyed transform, so both are asked before
    // the scale is read.
    if (!effectsRoot || !effectsRoot->IsAlive()) return std::nullopt;
    return effectsRoot->LocalScale();
}

// Callers give either a world position or a local one, not both. The scale is read anew for each
// effect.
void OverKillController::PlayVfx(const std::string& id, Engine::Transform* parent, std::optional<Engine::Vector3> position,
                                 std::optional<Engine::Quaternion> rotation,
                                 std::optional<Engine::Vector3> localPosition) const
{
    if (!vfxService_) return;
    vfxService_->PlayVFX(id, parent, position, rotation, std::nullopt, true, true, localPosition, EffectsScale());
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::OverKillController, "Brimrock.Level")
