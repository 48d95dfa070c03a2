// The main scene's signals, sent through its signal bus. The main scene's installer
// declares them (optional subscribers, synchronous delivery).
#pragma once

namespace Brimrock::Flow {

// The HUD's pause button (true), the pause popup's resume and home actions (false);
// the main scene controller pauses or resumes the game.
struct SignalGamePause {
    explicit SignalGamePause(bool isPause = false) : IsPause(isPause) {}
    bool IsPause;
};

// Whether the player's input (the joystick) is taken.
struct SignalAllowedPlayerInput {
    explicit SignalAllowedPlayerInput(bool isAllowed = true) : IsAllowed(isAllowed) {}
    bool IsAllowed;
};

// The saved progress changed: the game-data controller writes the whole record.
struct SignalSaveGame {};

} // namespace Brimrock::Flow
