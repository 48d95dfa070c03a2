#include "ui/widgets/BulletBar.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Ui {

const std::int32_t BulletBar::TriggerPulseHash = Engine::Animator::StringToHash("Pulse");

void ClipHandler::SetValue(float filling, bool isReloading)
{
    value_ = std::clamp(filling, 0.0f, 1.0f);
    isReloading_ = isReloading;
    if (Engine::Image* image = fillImage.Get()) image->SetFillAmount(value_);
    if (Engine::GameObject* look = reloading.Get()) look->SetActive(isReloading);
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
    if (!sender || sender != characterManager) return;
    if (playVfx) {
        if (Engine::Animator* pulse = vfxEffect.Get()) pulse->SetTrigger(TriggerPulseHash);
    }
    for (int i = static_cast<int>(clips.size()) - 1; i >= 0; --i) {
        if (ClipHandler* clip = clips[static_cast<std::size_t>(i)].Get())
            clip->SetValue(std::clamp(currentClipFilling - static_cast<float>(i), 0.0f, 1.0f), isReloading);
    }
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::BulletBar, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::ClipHandler, "Brimrock.Ui")
