/*
 * Adds the card collection's presenter to the main menu's list, the one screen this scheme
 * registers itself.
 */
#include "game/flow/scene/UiSchemeMainMenu.h"

#include "engine/types/TypeRegistry.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"

namespace Brimrock::Flow {

void UiSchemeMainMenu::Initialize()
{
    AddPresenter<Ui::UiViewsMainMenuCardsPresenter>();
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::UiSchemeMainMenu, "Brimrock.Flow", .Base<Pellik::UiSchemeBuilder>())
