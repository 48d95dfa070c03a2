// The HUD over the battle: the pause button, the on-screen joystick, the mana bar, the
// row of room markers and the room-cleared banner.
//
// The presenter drives what the widgets do not do by themselves: the pause request, the
// joystick's visibility while input is blocked, the markers' rebuild at each level start
// and their fade (game time), and the banner (unscaled time, so it plays at its full
// length whatever the game's speed).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/widgets/hud/LocationProgressBar.h"

#include <string>

namespace Brimrock::Level {
class LevelController;
}
namespace Brimrock::Flow {
struct SignalAllowedPlayerInput;
}

namespace Brimrock::Ui {

// The room markers; the collection's root carries the CanvasGroup the fade drives.
class CollectionLocationProgressBarItem : public Pellik::UiCollection<LocationProgressBar> {};

class UiViewsIngameMain : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Button> PauseButton;
    // The joystick's root; its first child is the knob the tutorial points at.
    Engine::Handle<Engine::GameObject> UiScreensIngameJoyStick;
    // The banner's text; its wording is the template's.
    Engine::Handle<Engine::Text> TextLevelComplete;
    Engine::Handle<Engine::GameObject> LevelClearedRoot;
    Engine::Handle<Engine::GameObject> ManaBar;
    Engine::Handle<CollectionLocationProgressBarItem> CollectionLocationProgressBarItems;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, PauseButton, UiScreensIngameJoyStick, TextLevelComplete,
                        LevelClearedRoot, ManaBar, CollectionLocationProgressBarItems)

    std::string MissingParts() const override;
};

class UiViewsIngameMainPresenter final : public Pellik::UiPresenter<UiViewsIngameMain> {
public:
    static constexpr float FadedAlpha = 0.5f; // the markers' opacity when idle
    static constexpr float FadeDelay = 0.5f;  // seconds of game time at full opacity after a room change

    // Wires the pause button, the input signal, the level's start and cleared rooms, and
    // the hide that stops the banner. The view is left as its template has it.
    void Initialize() override;
    void Dispose() override;

    // Lifts `target` above the tutorial's dimmer (true) or drops it back (false) through
    // its own canvas's sorting override; an object without a canvas, or none, is left alone.
    void OverrideObjectSorting(Engine::GameObject* target, bool value);

    // The banner's sequence is running.
    bool IsBannerPlaying() const;

private:
    void PauseButton();
    void AllowedPlayerInput(const Flow::SignalAllowedPlayerInput& signal);
    void CreteLocationProgress();
    void SetFaded(bool faded);
    void LevelEvents_RoomChanged(Level::LevelController* level);
    void LevelEvents_RoomFinished(Level::LevelController* level);
    void RoomFinished();
    void KillSequence();
    void DisposeFade();

    Engine::DisposablePtr fadeDisposable;
    Engine::SequencePtr sequence;
    bool roomSubscriptions = false;
};

} // namespace Brimrock::Ui
