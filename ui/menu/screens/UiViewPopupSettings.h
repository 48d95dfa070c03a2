// The main menu's settings popup: the music and sound switches. While it is open player
// input is blocked (SignalAllowedPlayerInput false on each show, true on each hide; the
// start-up hide sends nothing). Each show brings it to the front and reads both switches
// from the sound service; a tap on a toggle flips its switch there and in the statistics
// manager. Opened by the location map's settings button; belongs to no UI scheme.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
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

namespace Brimrock::Ui {

class UiViewPopupSettings : public Pellik::UiView {
public:
    Engine::Handle<Engine::Button> ButtonClose;
    Engine::Handle<Engine::Button> ButtonCrossClose;
    Engine::Handle<UiToggleButton> ButtonMusic;
    Engine::Handle<UiToggleButton> ButtonSound;

    BRIM_FIELDS(ButtonClose, ButtonCrossClose, ButtonMusic, ButtonSound)

    std::string MissingParts() const override;
};

class UiViewPopupSettingsPresenter final : public Pellik::UiPresenter<UiViewPopupSettings> {
public:
    explicit UiViewPopupSettingsPresenter(std::shared_ptr<Engine::SignalBus> signalBus);

    void Initialize() override;
    void Dispose() override;

private:
    void SetShowHideListeners();
    void SetCloseButtonsListeners();

    std::shared_ptr<Engine::SignalBus> signalBus;
    Helpers::UiSoundSettingsHelper settingsHelper;
    // The helper's subscriptions; released with the presenter's own.
    std::shared_ptr<Engine::CompositeDisposable> helperDisposables;
};

} // namespace Brimrock::Ui
