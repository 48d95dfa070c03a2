/*
 * Gives the two look objects opposite active states; a missing one is skipped, and the state
 * itself is not stored.
 */
#include "ui/widgets/UiToggleButton.h"

#include "engine/content/Serialization.h"

using Brimrock::Ui::UiToggleButton;
BRIM_COMPONENT(UiToggleButton, "Brimrock.Ui", .Implements<Brimrock::Helpers::IUiToggleButton>())

namespace Brimrock::Ui {

void UiToggleButton::SetState(bool value)
{
    if (Engine::GameObject* on = enabledObject.Get()) on->SetActive(value);
    if (Engine::GameObject* off = disabledObject.Get()) off->SetActive(!value);
}

} // namespace Brimrock::Ui
