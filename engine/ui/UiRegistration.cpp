// Registers the UI classes for content (prefabs name them by type) and Instantiate.
#include "engine/content/Serialization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Engine {

// Each entry pairs a class with its direct base, and the base has to match the C++ declaration:
// Text names Graphic, Toggle names Selectable and ToggleGroup names UIBehaviour, as their headers
// do. Interfaces are left out, so Text's ILayoutElement and Toggle's click and submit handlers
// don't appear. Outline names Shadow and not UIBehaviour, which keeps the chain one step at a
// time. Graphic, Selectable, LayoutGroup and UIBehaviour occur only as bases and have no entry in
// this list. A new UI component needs its own line here, with its header included above.
BRIM_COMPONENT(RectTransform, "Engine", .Base<Transform>())
BRIM_COMPONENT(Canvas, "Engine", .Base<Behaviour>())
BRIM_COMPONENT(CanvasScaler, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(CanvasGroup, "Engine", .Base<Behaviour>())
BRIM_COMPONENT(Image, "Engine", .Base<Graphic>())
BRIM_COMPONENT(RawImage, "Engine", .Base<Graphic>())
BRIM_COMPONENT(Text, "Engine", .Base<Graphic>())
BRIM_COMPONENT(Shadow, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(Outline, "Engine", .Base<Shadow>())
BRIM_COMPONENT(RectMask2D, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(Button, "Engine", .Base<Selectable>())
BRIM_COMPONENT(Toggle, "Engine", .Base<Selectable>())
BRIM_COMPONENT(ToggleGroup, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(Slider, "Engine", .Base<Selectable>())
BRIM_COMPONENT(ScrollRect, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(Dropdown, "Engine", .Base<Selectable>())
BRIM_COMPONENT(InputField, "Engine", .Base<Selectable>())
BRIM_COMPONENT(ColorPicker, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(LayoutElement, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(HorizontalLayoutGroup, "Engine", .Base<LayoutGroup>())
BRIM_COMPONENT(VerticalLayoutGroup, "Engine", .Base<LayoutGroup>())
BRIM_COMPONENT(GridLayoutGroup, "Engine", .Base<LayoutGroup>())
BRIM_COMPONENT(ContentSizeFitter, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(SafeAreaFitter, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(EventSystem, "Engine", .Base<UIBehaviour>())
BRIM_COMPONENT(GraphicRaycaster, "Engine", .Base<UIBehaviour>())

} // namespace Engine
