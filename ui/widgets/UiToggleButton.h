// A two-state button view (the music and sound switches): its button, and one object
// for each look, of which SetState shows the one that matches.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Selectable.h"
#include "game/services/helpers/IUiToggleButton.h"

namespace Brimrock::Ui {

class UiToggleButton : public Engine::MonoBehaviour, public Helpers::IUiToggleButton {
public:
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::GameObject> enabledObject;
    Engine::Handle<Engine::GameObject> disabledObject;

    BRIM_FIELDS(button, enabledObject, disabledObject)

    // The clickable button; its click stream is what binders subscribe to.
    Engine::Button* MainButton() const override { return button.Get(); }
    // Shows the on look for true, the off look for false.
    void SetState(bool value) override;
};

} // namespace Brimrock::Ui
