/*
 * Fills the main menu's group of screens when it is initialized; the order of the calls is the
 * display order.
 */
#include "composition/scene/UiSchemeMainMenu.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/types/TypeRegistry.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

namespace Brimrock::Flow {

void UiSchemeMainMenu::Initialize()
{
    AddPresenter<Ui::UiViewsMainMenuButtonsBarPresenter>();
    AddPresenter<Ui::UiViewsMainMenuLocationsPresenter>();
    AddPresenter<Ui::UiViewsMainMenuCardsPresenter>();
    // Stays last in the list. Unlike the battle's scheme, this one does not hand itself to the
    // tutorial.
    AddPresenter<UiViewTutorialPresenter>();
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::UiSchemeMainMenu, "Brimrock.Flow", .Base<Pellik::UiSchemeBuilder>())
