/*
 * Turns a click or a lifecycle event into one sound request and, if the player's setting allows,
 * one haptic. Each event handler compares the trigger with its own kind before calling Play, so
 * one component reacts to one kind of event. PlaySound takes the key route or the clip route, and
 * both end in the manager playing a key. The services are looked up on first use and then kept.
 */
#include "meta/kit/UiSoundPlayer.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"

namespace Modules::Quillon {

Modules::General::ISoundManager* UiSoundPlayer::SoundManager()
{
    // A manager that is a scene component counts as missing once destroyed.
    if (soundManager_) {
        // The shared pointer keeps the C++ object in memory after its scene object is destroyed,
        // so a null check alone would not notice. For a manager that is no scene object the cast
        // gives null and the manager stays.
        const auto* object = dynamic_cast<const Engine::SceneObject*>(soundManager_.get());
        if (object && !object->IsAlive()) soundManager_.reset();
    }
    if (!soundManager_) soundManager_ = Modules::General::Services::SoundManager();
    return soundManager_.get();
}

Modules::General::IStatisticsManager* UiSoundPlayer::StatisticsService()
{
    if (!statisticsService_) statisticsService_ = Modules::General::Services::StatisticsManager();
    return statisticsService_.get();
}

void UiSoundPlayer::Play()
{
    // Returning early inside PlaySound, for instance on an empty key, does not hold back the
    // haptic.
    PlaySound();
    Modules::General::IStatisticsManager* statistics = StatisticsService();
    if (statistics && statistics->IsVibrationEnabled()) Engine::Sdk::Haptics::Haptic(vibrationType);
}

void UiSoundPlayer::PlaySound()
{
    if (IsKeyType()) {
        if (soundKey.empty()) {
            Corvel::CustomDebug::Log(EmptyKeyMessage, this);
            return;
        }
        if (Modules::General::ISoundManager* manager = SoundManager()) manager->Play(soundKey, nullptr);
        return;
    }
    if (newSoundKey.empty() || !clip) {
        Corvel::CustomDebug::Log(EmptyClipMessage, this);
        return;
    }
    Modules::General::ISoundManager* manager = SoundManager();
    if (!manager) return;
    // Registered once, never replaced: a key another player registered first keeps its clip.
    if (!manager->ContainsSound(newSoundKey)) manager->AddSound(newSoundKey, clip, false, -1);
    manager->Play(newSoundKey, nullptr);
}

void UiSoundPlayer::OnPointerClick(Engine::PointerEventData& /*eventData*/)
{
    if (trigger != UiSoundTriggerType::OnClick) return;
    // Covers the first click as well as a button destroyed since the last one.
    if (!button_.IsAlive()) button_ = GetComponentInParent<Engine::Button>();
    Engine::Button* button = button_.Get();
    if (!button || button->IsInteractable()) Play();
}

void UiSoundPlayer::OnEnable()
{
    if (trigger == UiSoundTriggerType::OnEnable) Play();
}

void UiSoundPlayer::OnDisable()
{
    if (trigger == UiSoundTriggerType::OnDisable) Play();
}

void UiSoundPlayer::Start()
{
    if (trigger == UiSoundTriggerType::OnStart) Play();
}

void UiSoundPlayer::OnDestroy()
{
    if (trigger == UiSoundTriggerType::OnDestroy) Play();
}

} // namespace Modules::Quillon

BRIM_COMPONENT(Modules::Quillon::UiSoundPlayer, "Modules.Quillon")
