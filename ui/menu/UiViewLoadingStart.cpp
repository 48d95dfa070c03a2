/*
 * Registers the loading view, its canvas group base and localizable interface, and its presenter
 * type.
 */
#include "ui/menu/UiViewLoadingStart.h"

#include "engine/content/Serialization.h"

BRIM_COMPONENT(Brimrock::Flow::UiViewLoadingStart, "Brimrock.Flow",
               .Base<Pellik::UiViewCanvasGroup>().Implements<Pellik::ILocalizable>())
BRIM_TYPE(Brimrock::Flow::UiViewLoadingStartPresenter, "Brimrock.Flow")
