/*
 * Looks up the sound service on each call and plays the configured key through it, holding nothing
 * between calls.
 */
#include "ui/widgets/UiSoundPlayer.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "game/services/core/ISoundService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::UiSoundPlayer;
BRIM_COMPONENT(UiSoundPlayer, "Brimrock.Ui")

namespace Brimrock::Ui {

void UiSoundPlayer::Play()
{
    if (soundKey.empty()) {
        Corvel::CustomDebug::Log("Sound key is null or empty");
        return;
    }
    // Without a sound service the call does nothing and logs nothing.
    if (auto sound = Services::ServicesHub::Instance().SoundService())
        sound->PlaySound(soundKey, Engine::Vector3::zero);
}

} // namespace Brimrock::Ui
