/*
 * Keeps one table from model type to view template, filled in one go when it is first asked for.
 * Instance() reaches it through Stored(), which owns the object and drops it on the runtime's
 * shutdown and initialization signals, so the next call builds a fresh table. A reference from
 * Instance() dies with either signal and must be fetched again rather than kept.
 */
#include "devtools/uamenu/WidgetsConfigStorage.h"

#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TransformWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/VectorWidgets.h"
#include "devtools/uamenu/WidgetGroup.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

#include <memory>
#include <string>

namespace Modules::UaMenu {

namespace {

// Returns the owning pointer itself, not the object, so that Instance() can refill it after a
// signal emptied it. The comma expression makes both connections while `hooked` is initialized,
// hence once, on the first call.
std::unique_ptr<WidgetsConfigStorage>& Stored()
{
    static std::unique_ptr<WidgetsConfigStorage> stored;
    // The templates belong to one runtime. A storage made while a runtime shuts down (an
    // object's teardown that asks for the menu) holds templates about to go: a new runtime
    // starts without it.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { stored.reset(); }),
                                Engine::Runtime::Initialized().Connect([] { stored.reset(); }), true);
    (void)hooked;
    return stored;
}

} // namespace

WidgetsConfigStorage& WidgetsConfigStorage::Instance()
{
    auto& stored = Stored();
    // Null on the first call and after each reset. Plain `new` is needed because std::make_unique
    // cannot reach the private constructor.
    if (!stored) stored.reset(new WidgetsConfigStorage());
    return *stored;
}

WidgetsConfigStorage::WidgetsConfigStorage()
{
    // The type argument is the lookup key and must be the exact model class: a class derived from
    // a registered one has no entry of its own. Models that share a template, as the three input
    // kinds do, still need a line each.
    RegisterWidget<AbTestModel>(LoadTemplate("AbTestWidget"));
    RegisterWidget<ButtonModel>(LoadTemplate("ButtonWidget"));
    RegisterWidget<CameraUtilitiesModel>(LoadTemplate("CameraUtilsWidget"));
    RegisterWidget<ColorSchemeModel>(LoadTemplate("ColorSchemeWidget"));
    RegisterWidget<ColorModel>(LoadTemplate("ColorWidget"));
    RegisterWidget<DropdownModel>(LoadTemplate("DropdownWidget"));
    RegisterWidget<DoubleButtonModel>(LoadTemplate("DoubleButtonWidget"));
    RegisterWidget<FloatInputModel>(LoadTemplate("InputWidget"));
    RegisterWidget<InputModel>(LoadTemplate("InputWidget"));
    RegisterWidget<IntInputModel>(LoadTemplate("InputWidget"));
    RegisterWidget<RadioModel>(LoadTemplate("RadioWidget"));
    RegisterWidget<SeparatorModel>(LoadTemplate("SeparatorWidget"));
    RegisterWidget<SliderModel>(LoadTemplate("SliderWidget"));
    RegisterWidget<SwitchModel>(LoadTemplate("SwitchWidget"));
    RegisterWidget<TransformModel>(LoadTemplate("TransformWidget"));
    RegisterWidget<TumblerModel>(LoadTemplate("TumblerWidget"));
    RegisterWidget<Vector2Model>(LoadTemplate("Vector2Widget"));
    RegisterWidget<Vector3Model>(LoadTemplate("Vector3Widget"));
    RegisterWidget<WidgetGroupModel>(LoadTemplate("WidgetGroup"));
    RegisterWidget<BuildInfoModel>(LoadTemplate("BuildInfoWidget"));
}

Engine::GameObject* WidgetsConfigStorage::LoadTemplate(std::string_view name)
{
    // The existence test comes first, so a missing name yields nullptr without a load being tried;
    // the kind is then registered with an empty handle.
    return Engine::Resources::Exists(name) ? Engine::Resources::LoadPrefab(name) : nullptr;
}

} // namespace Modules::UaMenu
