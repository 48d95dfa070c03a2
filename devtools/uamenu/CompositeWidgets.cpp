#include "devtools/uamenu/CompositeWidgets.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/ui/Text.h"
#include "framework/common/BuildInfo.h"

using Modules::UaMenu::AbTestModel;
using Modules::UaMenu::BuildInfoModel;
using Modules::UaMenu::BuildInfoView;
using Modules::UaMenu::CameraUtilitiesModel;
using Modules::UaMenu::ColorSchemeModel;
BRIM_TYPE(BuildInfoModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(AbTestModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(ColorSchemeModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(CameraUtilitiesModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(BuildInfoView, "Modules.UaMenu")

namespace Modules::UaMenu {

std::string BuildInfoModel::Version() const { return Engine::Application::Version(); }
std::string BuildInfoModel::Build() const { return Corvel::BuildInfo::GetInfoByKey("BuildNumber"); }
std::string BuildInfoModel::Branch() const { return Corvel::BuildInfo::GetInfoByKey("GitBranch"); }

void BuildInfoView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<BuildInfoModel>(model);
    if (!own) return;
    if (Engine::Text* text = versionText.Get()) text->text = "Version = " + own->Version();
    if (Engine::Text* text = buildText.Get()) text->text = "Build = " + own->Build();
    if (Engine::Text* text = branchText.Get()) text->text = "Branch = " + own->Branch();
}

void ColorSchemeModel::PopulateData(const Engine::Json::Value&)
{
    // The working copies belong to the editor view, which this model has none of yet.
}

Engine::Json::Value ColorSchemeModel::SavedMembers() const
{
    Engine::Json::Value out = Engine::Json::Value::object();
    out["ColorSchemes"] = ColorSchemes();
    return out;
}

CameraUtilitiesModel::~CameraUtilitiesModel() = default;

} // namespace Modules::UaMenu
