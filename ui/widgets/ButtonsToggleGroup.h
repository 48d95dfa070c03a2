// Marks one of its child buttons as selected through an animator flag: a click on a
// button (or SelectButton) sets the flag on every button of the group to "is the
// selected one", inverted when inverseBool is set.
//
// Each group keeps the parameter id of its own flag name, so groups with different
// names do not take each other's.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brimrock::Ui {

class ButtonsToggleGroup : public Engine::MonoBehaviour {
public:
    std::string animationBoolName; // the animator flag
    bool inverseBool = false;

    BRIM_FIELDS(animationBoolName, inverseBool)

    // Nothing when target has no animator.
    void SelectButton(Engine::Button* target);
    void OnButtonClick(Engine::Button* target) { SelectButton(target); }

    const std::vector<Engine::Handle<Engine::Button>>& Buttons() const { return buttons; }

    void Awake() override;

private:
    std::vector<Engine::Handle<Engine::Button>> buttons;
    std::int32_t animationBoolHash = 0;
};

} // namespace Brimrock::Ui
