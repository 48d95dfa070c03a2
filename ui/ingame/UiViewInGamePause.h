// The run's two small popups: the pause popup (resume, leave for the menu, music and
// sound switches) and the restore-health popup (revive the squad or give up).
//
// Their hide delays run in game time: the pause popup stays up for 0.2 s after a button
// while the game already runs again, and at time scale 0 the delays never end. The pause
// popup acts once per show: the first tap on either button wins, and later taps do
// nothing until the popup is shown again, so the level is left (and the exit reported)
// only once.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Selectable.h"
#include "game/services/helpers/UiSoundSettingsHelper.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/widgets/UiToggleButton.h"

#include <memory>
#include <string>

namespace Engine {
class SignalBus;
}
namespace Brimrock::Flow {
class IPlayer;
class IStateChangeController;
} // namespace Brimrock::Flow

namespace Brimrock::Ui {

class UiViewInGamePause : public Pellik::UiView {
public:
    // Leaves for the menu; the tutorial hides it during the gameplay tutorial.
    Engine::Handle<Engine::Button> ButtonHome;
    // Resumes the run.
    Engine::Handle<Engine::Button> ButtonClose;
    Engine::Handle<UiToggleButton> ButtonMusic;
    Engine::Handle<UiToggleButton> ButtonSound;

    BRIM_FIELDS(ButtonHome, ButtonClose, ButtonMusic, ButtonSound)

    std::string MissingParts() const override;
};

class UiViewInGamePausePresenter final : public Pellik::UiPresenter<UiViewInGamePause> {
public:
    static constexpr float DelayHideSeconds = 0.2f; // game time

    UiViewInGamePausePresenter(std::shared_ptr<Engine::SignalBus> signalBus,
                               std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                               std::shared_ptr<Flow::IPlayer> player);

    // Wires the switches and both buttons, then hides the view. The main scene controller
    // shows it (Show(), no animation) when the game pauses.
    void Initialize() override;
    void Dispose() override;

private:
    void ButtonClose();
    void ButtonHome();
    // The exit events of the abandoned level; none on chapter 0, level 0.
    void SendAnalytics();
    // False once a button acted during this show.
    bool TakeAction();

    std::shared_ptr<Engine::SignalBus> signalBus;
    std::shared_ptr<Flow::IStateChangeController> stateChangeController;
    std::shared_ptr<Flow::IPlayer> player;
    Helpers::UiSoundSettingsHelper settingsHelper;
    std::shared_ptr<Engine::CompositeDisposable> helperDisposables;
    bool acted = false;
};

class UiViewPopupsHpRestore : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Button> RestoreButton;
    Engine::Handle<Engine::Button> NoThanksButton;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, RestoreButton, NoThanksButton)

    std::string MissingParts() const override;
};

// Part of the run's scheme; no flow of the game opens it. While shown, player input is
// blocked; every hide (also the first, at start) allows it again.
class UiViewPopupsHpRestorePresenter final : public Pellik::UiPresenter<UiViewPopupsHpRestore> {
public:
    static constexpr float DelayHideSeconds = 0.2f; // game time

    UiViewPopupsHpRestorePresenter(std::shared_ptr<Engine::SignalBus> signalBus,
                                   std::shared_ptr<Flow::IStateChangeController> stateChangeController);

    void Initialize() override;

private:
    // Revives the squad, hides after the delay.
    void RestoreButton();
    // Leaves for the menu, hides after the delay.
    void NoThanksButton();

    std::shared_ptr<Engine::SignalBus> signalBus;
    std::shared_ptr<Flow::IStateChangeController> stateChangeController;
};

} // namespace Brimrock::Ui
