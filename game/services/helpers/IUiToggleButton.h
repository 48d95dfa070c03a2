// What the game's helpers use of a two-state toggle button of the user interface: its
// clickable button and the switch between its on and off looks. The UI's toggle button
// component implements it; holders keep handles, so implementations are scene components.
#pragma once

namespace Engine {
class Button;
}

namespace Brimrock::Helpers {

class IUiToggleButton {
public:
    virtual ~IUiToggleButton() = default;

    // The button whose clicks toggle; may be none.
    virtual Engine::Button* MainButton() const = 0;
    // Shows the on look for true, the off look for false.
    virtual void SetState(bool value) = 0;
};

} // namespace Brimrock::Helpers
