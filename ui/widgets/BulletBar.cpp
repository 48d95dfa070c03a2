/*
 * Shows a character's ammunition as a row of clip images, driven by one filling number that counts
 * in clips. Initialize builds the row from the character's attack controller and remembers the
 * character. From then on, each filling event that character sends is split into one share per
 * clip. Awake has to fetch the events service before OnEnable, which subscribes only if it is
 * there.
 */
#include "ui/widgets/BulletBar.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/math/Mathf.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Ui {

const std::int32_t BulletBar::TriggerPulseHash = Engine::Animator::StringToHash("Pulse");

void ClipHandler::Start()
{
    if (Engine::Image* full = fullClip.Get()) full->GetGameObject()->SetActive(true);
    if (Engine::Image* partition = partitionClip.Get()) {
        partition->SetFillAmount(1.0f);
        partition->GetGameObject()->SetActive(false);
    }
}

void ClipHandler::SetValue(float filling, bool isReloading)
{
    value_ = filling;
    // Exactly one of the two images is chosen. A reloading clip uses the partition image even at
    // 1.0; otherwise a single clip stays on the full image, whose own fill then carries the value,
    // such as 0.4.
    const bool full = (Engine::Mathf::Approximately(filling, 1.0f) || singleClip) && !isReloading;
    if (Engine::Image* image = fullClip.Get()) {
        image->GetGameObject()->SetActive(full);
        image->SetFillAmount(singleClip ? filling : 1.0f);
    }
    if (Engine::Image* partition = partitionClip.Get()) {
        partition->SetFillAmount(filling);
        partition->GetGameObject()->SetActive(!full);
    }
}

void BulletBar::Awake() { eventsService = Services::ServicesHub::Instance().EventsService(); }

void BulletBar::OnEnable()
{
    if (!eventsService) return;
    eventsService->CharacterEvents().OnClipFillingUpdated().Add(
        Services::Events::ListenerId::Of(this),
        [this](Character::ICharacterManager* sender, float filling, bool isReloading, bool playVfx) {
            OnClipFillingUpdated(sender, filling, isReloading, playVfx);
        });
}

void BulletBar::OnDisable()
{
    if (eventsService) eventsService->CharacterEvents().OnClipFillingUpdated().Remove(Services::Events::ListenerId::Of(this));
}

void BulletBar::Initialize(Character::ICharacterManager* manager)
{
    clips.clear();
    characterManager = manager;
    // An attack controller that is no clip holder fails the cast and counts as zero clips, so the
    // row stays empty.
    const auto* holder = manager ? dynamic_cast<const Combat::IClipHolder*>(manager->AttackController()) : nullptr;
    maxClipCount = holder ? std::max(0, holder->MaxClipCount()) : 0;
    ClipHandler* prototype = clipTemplate.Get();
    if (!prototype) return;
    Engine::Transform* parent = instantiateRoot.Get() ? instantiateRoot.Get() : GetTransform();
    for (int i = 0; i < maxClipCount; ++i) {
        ClipHandler* clip = Engine::Instantiate(prototype, parent);
        if (!clip) continue;
        clip->GetGameObject()->SetActive(true);
        clip->Initialize(maxClipCount);
        clips.emplace_back(clip);
    }
}

void BulletBar::OnClipFillingUpdated(Character::ICharacterManager* sender, float currentClipFilling, bool isReloading,
                                     bool playVfx)
{
    // Updates sent by other characters stop here, before they can pulse or refill this bar.
    if (!sender || sender != characterManager) return;
    if (playVfx) {
        if (Engine::Animator* pulse = vfxEffect.Get()) pulse->SetTrigger(TriggerPulseHash);
    }
    // Each clip gets the part of the filling above its index, clamped to 0..1: with three clips
    // and 2.4, clip 2 gets 0.4 and clips 1 and 0 get 1.0.
    for (int i = static_cast<int>(clips.size()) - 1; i >= 0; --i) {
        if (ClipHandler* clip = clips[static_cast<std::size_t>(i)].Get())
            clip->SetValue(std::clamp(currentClipFilling - static_cast<float>(i), 0.0f, 1.0f), isReloading);
    }
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::BulletBar, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::ClipHandler, "Brimrock.Ui")
