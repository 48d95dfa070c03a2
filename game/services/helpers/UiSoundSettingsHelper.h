// The binding of a popup's music and sound toggles to the sound service: a click flips
// the switch, copies it to the framework statistics manager (which the audio module and
// the meta-game kit read) and refreshes both toggles. One per pause popup and settings
// popup presenter; the subscriptions live in the presenter's disposable set.
#pragma once

#include "engine/core/Handle.h"
#include "engine/rx/Disposables.h"
#include "game/services/helpers/IUiToggleButton.h"

#include <memory>

namespace Brimrock::Services {
class ISoundService;
}

namespace Brimrock::Helpers {

class UiSoundSettingsHelper {
public:
    // Stores the arguments and subscribes the sound button's click to ToggleSoundState and
    // the music button's to ToggleMusicState, both into disposables.
    void Initialize(std::shared_ptr<Services::ISoundService> soundService, IUiToggleButton* buttonMusic,
                    IUiToggleButton* buttonSound, std::shared_ptr<Engine::CompositeDisposable> disposables);

    // The music toggle shows the music switch, the sound toggle the sound switch.
    void RefreshToggleButtons();
    // Flip the switch, copy it to the statistics manager, refresh. Without a registered
    // statistics manager the copy is skipped with an error line.
    void ToggleMusicState();
    void ToggleSoundState();

private:
    void Subscribe(IUiToggleButton* button, void (UiSoundSettingsHelper::*toggle)());

    std::shared_ptr<Services::ISoundService> soundService;
    Engine::Handle<IUiToggleButton> buttonMusic;
    Engine::Handle<IUiToggleButton> buttonSound;
    std::shared_ptr<Engine::CompositeDisposable> disposables;
};

} // namespace Brimrock::Helpers
