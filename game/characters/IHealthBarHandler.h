// What the characters use of a character's health bar, a component on the character's
// root. The interface's health-bar handler implements it; the health-bar parts that make
// it are registered by composition/bindings.
#pragma once

namespace Brimrock::Character {

class IHealthBarHandler {
public:
    virtual ~IHealthBarHandler() = default;

    // Switches the bar on and shows it, or only hides it.
    virtual void Show(bool isShow) = 0;
    // Shows or hides the bar; with globalActivity also stores isActive as its switch.
    // Nothing happens while the handler has no bar (its template was missing).
    virtual void SetBarActive(bool isActive, bool globalActivity) = 0;
};

} // namespace Brimrock::Character
