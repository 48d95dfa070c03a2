/*
 * Fills panels built from simpler widgets: build details, an A/B-test panel and a colour-scheme
 * editor. The two larger views create inner models, attach handlers and bind them to the views of
 * their template. The A/B-test panel completes its group list once the service has a remote
 * manifest, and hands choices back to the service. The colour editor works on copies of the
 * schemes: a scheme selects a preset and a target, the target selects a property, and together
 * they decide which colour the picker shows. An edit in the picker goes back into the copy's
 * preset.
 */
#include "devtools/uamenu/CompositeWidgets.h"

#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Text.h"
#include "framework/common/BuildInfo.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/abtest/AbTestService.h"

#include <exception>

using Modules::UaMenu::AbTestModel;
using Modules::UaMenu::AbTestView;
using Modules::UaMenu::ColorSchemeView;
using Modules::UaMenu::BuildInfoModel;
using Modules::UaMenu::BuildInfoView;
using Modules::UaMenu::CameraUtilitiesModel;
using Modules::UaMenu::ColorSchemeModel;
BRIM_TYPE(BuildInfoModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(AbTestModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(ColorSchemeModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(CameraUtilitiesModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(BuildInfoView, "Modules.UaMenu")
BRIM_COMPONENT(AbTestView, "Modules.UaMenu")
BRIM_COMPONENT(ColorSchemeView, "Modules.UaMenu")

namespace Modules::UaMenu {

std::string BuildInfoModel::Version() const { return Engine::Application::Version(); }
std::string BuildInfoModel::Build() const { return Corvel::BuildInfo::GetInfoByKey("BuildNumber"); }
std::string BuildInfoModel::Branch() const { return Corvel::BuildInfo::GetInfoByKey("GitBranch"); }

// The texts are read once, here, and are not refreshed while the view is open. A model of another
// type leaves the template's texts as they are.
void BuildInfoView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<BuildInfoModel>(model);
    if (!own) return;
    if (Engine::Text* text = versionText.Get()) text->text = "Version = " + own->Version();
    if (Engine::Text* text = buildText.Get()) text->text = "Build = " + own->Build();
    if (Engine::Text* text = branchText.Get()) text->text = "Branch = " + own->Branch();
}

namespace {

[[noreturn]] void ThrowIndex(const char* param)
{
    throw Engine::ArgumentOutOfRangeException(param, "Index was out of range. Must be non-negative and less than the size of the collection.");
}

template <class List>
void CheckIndex(const List& list, int index, const char* param)
{
    // The negative test comes first and the size is cast to int, so -1 is rejected instead of
    // being compared as a huge unsigned number. With an empty list every index throws.
    if (index < 0 || index >= static_cast<int>(list.size())) ThrowIndex(param);
}

// Binds an inner model to a view of the template: no id, not in the host's lists.
template <class M, class V>
void Bind(const std::shared_ptr<M>& model, const Engine::Handle<V>& view)
{
    V* shown = view.Get();
    if (!shown) return;
    // The model gets its view before Init runs, so it is already bound while the view sets itself
    // up. A template without this view leaves the model unbound, and it then just holds its
    // values.
    model->widgetInstance = Engine::Handle<WidgetView>(shown);
    shown->Init(model);
}

} // namespace

// ---------------------------------------------------------------- A/B-test panel

std::shared_ptr<Modules::General::IAbTestService> AbTestView::AbTestInstance()
{
    // The registered service has precedence over the module's own instance. Whichever is found
    // first is kept, so the view goes on using the same one.
    if (!abTestInstance) abTestInstance = Modules::General::Services::AbTestService();
    if (!abTestInstance) abTestInstance = Modules::AbTest::AbTestService::Instance();
    return abTestInstance;
}

void AbTestView::Init(const WidgetModelPtr& model)
{
    abTestModel = std::dynamic_pointer_cast<AbTestModel>(model);
    const auto service = AbTestInstance();

    testUrlModel = std::make_shared<TumblerModel>();
    testUrlModel->SetLabel(TestUrlLabel);
    // Set before the handler is attached, so showing the stored state neither writes it back to
    // the service nor opens the restart popup.
    testUrlModel->SetValue(service->ShouldUseTestUrl());
    testUrlModel->onChange = [this](bool state) { OnTestUrlToggleChanged(state); };
    Bind(testUrlModel, testUrlTumbler);

    groupsModel = std::make_shared<DropdownModel>();
    groupsModel->SetLabel(GroupsLabel);
    // Only the default group is offered until a remote manifest is there; InitializeGroups then
    // replaces the list.
    groupsModel->SetOptions({service->GetDefaultGroupName()});
    Bind(groupsModel, groupsDropdown);

    resetModel = std::make_shared<ButtonModel>();
    resetModel->SetLabel(ResetLabel);
    resetModel->SetButton(ResetButtonText);
    resetModel->onClick = [this] { ResetAbTestData(); };
    Bind(resetModel, resetButton);
}

// Init may not have built the group model yet when this runs. InitializeGroups then returns
// without marking itself done, and Update tries again.
void AbTestView::OnEnable() { InitializeGroups(); }

void AbTestView::Update()
{
    if (!groupsInitialized) InitializeGroups();
}

// Does its work once. It needs both the group model and a remote manifest, and until it has them
// each call leaves everything unchanged so that a later frame can try again.
void AbTestView::InitializeGroups()
{
    if (groupsInitialized || !groupsModel) return;
    const auto service = AbTestInstance();
    const auto manifest = service->RemoteManifestModel();
    if (!manifest) return;
    // Marked before the stored data is read, so a failure there is logged once and not repeated on
    // every frame.
    groupsInitialized = true;

    // The default group must stay at position 0, because OnTestGroupChanged takes every index from
    // 1 up as a named group. Test data with the keys A and B gives default, A, B.
    std::vector<std::string> options{service->GetDefaultGroupName()};
    if (const auto abTest = manifest->AbTest())
        if (const auto& data = abTest->Data(); data && data->is_object())
            for (auto it = data->begin(); it != data->end(); ++it) options.push_back(it.key());
    groupsModel->SetOptions(options);

    try {
        const auto stored = service->LoadServiceData();
        if (stored && stored->ManifestData()) {
            const auto info = stored->GetManifestInfo();
            if (!info) throw Engine::InvalidOperationException("the stored manifest cannot be read");
            localManifestETag = info->ETag();
            // -1 means no selection, and it stays so when no group name is stored or the name is
            // no longer offered. With the options default, A, B and a stored B, the loop stops at
            // position 2.
            int position = -1;
            if (const auto& group = info->AbTestGroupName())
                for (std::size_t i = 0; i < options.size(); ++i)
                    if (options[i] == *group) {
                        position = static_cast<int>(i);
                        break;
                    }
            groupsModel->SetValue(position);
        }
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[AbTestView] ") + e.what());
        Engine::Debug::LogError(ManifestErrorMessage);
    }
    // Attached only now, so the start-up selection above calls nothing.
    groupsModel->onIndexChange = [this](int index) { OnTestGroupChanged(index); };
}

// Without a host or its popup nothing is shown and the answer is never called. A null answer shows
// the popup with an empty callback, for messages whose reply does not matter.
void AbTestView::ShowRestartPopup(void (AbTestView::*answer)(bool))
{
    DevContent* host = DevContent::Instance();
    Popup* popup = host ? host->popup.Get() : nullptr;
    if (!popup) return;
    std::function<void(bool)> callback;
    if (answer) {
        // The popup may outlive this view.
        Engine::Handle<AbTestView> self(this);
        callback = [self, answer](bool dontShowAgain) {
            if (AbTestView* view = self.Get()) (view->*answer)(dontShowAgain);
        };
    }
    popup->Show(RestartMessage, std::move(callback));
}

void AbTestView::OnTestUrlToggleChanged(bool state)
{
    // The choice reaches the service even when the popup has been switched off; the flag silences
    // only the message.
    AbTestInstance()->SetShouldUseTestUrl(state);
    if (!dontShowTestUrlNotification) ShowRestartPopup(&AbTestView::OnTestUrlNotificationClosed);
}

// Throws for -1 or an index past the list before anything is changed. Otherwise the order is: hand
// the manifest to the service, clear the preferences, set the test-URL choice again, announce the
// change, and last ask for a restart.
void AbTestView::OnTestGroupChanged(int index)
{
    const std::vector<std::string> options = groupsModel ? groupsModel->Options() : std::vector<std::string>{};
    CheckIndex(options, index, "index");
    const auto service = AbTestInstance();
    if (index >= 1) {
        const auto manifest = service->RemoteManifestModel();
        const std::string& name = options[static_cast<std::size_t>(index)];
        // Stays empty when the manifest has no object under the group's name; the name is still
        // passed on.
        std::optional<Engine::Json::Value> groupData;
        if (const auto abTest = manifest ? manifest->AbTest() : nullptr)
            if (const auto& data = abTest->Data(); data && data->is_object())
                if (const auto found = data->find(name); found != data->end() && found->is_object()) groupData = *found;
        service->SetManifest(manifest, name, std::move(groupData), localManifestETag);
    } else {
        // Position 0 is the default group: no manifest and no group name are passed, only the ETag
        // that was read from the stored manifest at start-up.
        service->SetManifest(nullptr, std::nullopt, std::nullopt, localManifestETag);
    }
    Corvel::CustomPlayerPrefs::DeleteAll();
    // Set again after the preferences are wiped, so the toggle's state holds whatever the wipe
    // removed. A missing toggle model counts as off.
    service->SetShouldUseTestUrl(testUrlModel && testUrlModel->Value());
    if (abTestModel) abTestModel->onGroupChanged.Invoke();
    if (!dontShowGroupNotification) ShowRestartPopup(&AbTestView::OnGroupNotificationClosed);
}

// The test-URL choice is set after the reset so that it outlasts it. The popup is shown every
// time, as neither of the flags that silence the other messages is consulted.
void AbTestView::ResetAbTestData()
{
    const auto service = AbTestInstance();
    service->ResetAbTestData();
    service->SetShouldUseTestUrl(testUrlModel && testUrlModel->Value());
    if (abTestModel) abTestModel->onReset.Invoke();
    ShowRestartPopup(nullptr);
}

// ---------------------------------------------------------------- colour-scheme editor

Engine::Json::Value ColorSchemeModel::ColorSchemes() const
{
    const auto* view = BoundView<ColorSchemeView>();
    // The working copies belong to the view, so without one there is no data and the result is
    // null, not an empty array.
    if (!view) return nullptr;
    Engine::Json::Value out = Engine::Json::Value::array();
    for (const auto& scheme : view->colorSchemes) out.push_back(scheme->ToDataJson());
    return out;
}

void ColorSchemeModel::PopulateData(const Engine::Json::Value& schemes)
{
    if (auto* view = BoundView<ColorSchemeView>()) view->PopulateData(schemes);
}

// Builds the working copies first, then the inner models, and selects the first scheme last, since
// that selection needs all of them. With no usable scheme the whole object is hidden.
void ColorSchemeView::Init(const WidgetModelPtr& model)
{
    if (!std::dynamic_pointer_cast<ColorSchemeModel>(model)) return;
    const auto manager = ColorSchemeManager::Instance();
    std::vector<ColorSchemePtr> source;
    if (manager)
        for (const auto& scheme : manager->colorSchemes)
            if (scheme) source.push_back(scheme);
    if (source.empty()) {
        GetGameObject()->SetActive(false);
        return;
    }
    colorSchemes.clear();
    std::vector<std::string> names;
    for (const auto& scheme : source) {
        // The id is kept so that listeners and GetScheme still match the copy. Targets are shared
        // with the asset, but presets are duplicated with their colours, so edits leave the
        // asset's colours intact and RefreshColor can offer them as defaults.
        auto copy = std::make_shared<ColorScheme>(scheme->displayName);
        copy->id = scheme->id;
        copy->targets = scheme->targets;
        for (const auto& preset : scheme->presets) {
            if (!preset) continue;
            auto presetCopy = std::make_shared<ColorSchemePreset>();
            presetCopy->displayName = preset->displayName;
            presetCopy->id = preset->id;
            presetCopy->colors = preset->colors;
            copy->presets.push_back(std::move(presetCopy));
        }
        copy->activePreset = 0;
        // Added in step with colorSchemes, so an index in the dropdown is also an index into the
        // copies.
        names.push_back(scheme->displayName);
        colorSchemes.push_back(std::move(copy));
    }

    colorWidgetModel = std::make_shared<ColorModel>();
    colorWidgetModel->SetLabel(ColorLabel);
    colorWidgetModel->SetIsCollapsed(true);
    colorWidgetModel->SetValue(Engine::Color::white);
    colorWidgetModel->onChange = [this](const Engine::Color& color) { OnColorChanged(color); };
    Bind(colorWidgetModel, colorWidget);

    const auto makeList = [](const char* label, std::function<void(int)> onIndex) {
        auto list = std::make_shared<DropdownModel>();
        list->SetLabel(label);
        // Starts with nothing selected, so the first real selection, even of position 0, is a
        // change of index.
        list->SetValue(-1);
        list->onIndexChange = std::move(onIndex);
        return list;
    };
    presetsModel = makeList(PresetsLabel, [this](int i) { OnPresetChanged(i); });
    targetsModel = makeList(TargetsLabel, [this](int i) { OnTargetChanged(i); });
    propertiesModel = makeList(PropertiesLabel, [this](int i) { OnPropertyChanged(i); });
    Bind(presetsModel, presetsList);
    Bind(targetsModel, targetsList);
    Bind(propertiesModel, propertiesList);
    if (Engine::Button* revert = revertButton.Get()) revert->onClick.AddListener([this] { RevertColor(); });

    // With one scheme there is nothing to choose, so the list is hidden and schemesModel stays
    // empty.
    if (colorSchemes.size() == 1) {
        if (DropdownView* list = schemesList.Get()) list->GetGameObject()->SetActive(false);
    } else {
        schemesModel = std::make_shared<DropdownModel>();
        schemesModel->SetLabel(SchemesLabel);
        schemesModel->SetOptions(names);
        schemesModel->SetValue(0);
        schemesModel->onIndexChange = [this](int i) { OnColorSchemeChanged(i); };
        Bind(schemesModel, schemesList);
    }
    // Called directly because the list's handler was attached after its value was set, and with
    // one scheme there is no list model. The flag is raised only afterwards, so OnColorChanged
    // ignores colours that are merely being shown during this first selection.
    OnColorSchemeChanged(0);
    isInitialized = true;
}

void ColorSchemeView::OnColorSchemeChanged(int index)
{
    CheckIndex(colorSchemes, index, "index");
    currentScheme = colorSchemes[static_cast<std::size_t>(index)];
    std::vector<std::string> presetNames;
    for (const auto& preset : currentScheme->presets) presetNames.push_back(preset->displayName);
    presetsModel->SetOptions(presetNames);
    // Clearing the selection first makes the next one a change of index even if the previous
    // scheme had the same position selected. The targets below and the properties in
    // OnTargetChanged are handled alike.
    presetsModel->SetValue(-1);
    presetsModel->SetValue(currentScheme->activePreset);
    std::vector<std::string> targetNames;
    // A null target keeps its place with an empty name, so list positions still match the scheme's
    // targets.
    for (const auto& target : currentScheme->targets) targetNames.push_back(target ? target->displayName : std::string());
    targetsModel->SetOptions(targetNames);
    targetsModel->SetValue(-1);
    targetsModel->SetValue(0);
}

void ColorSchemeView::OnPresetChanged(int index)
{
    if (!currentScheme) return;
    CheckIndex(currentScheme->presets, index, "index");
    currentPreset = currentScheme->presets[static_cast<std::size_t>(index)];
    // Must come before RefreshColor, which uses the scheme's active position to find the asset's
    // preset for the default colour.
    currentScheme->SetActivePreset(index);
    RefreshColor();
}

void ColorSchemeView::OnTargetChanged(int index)
{
    if (!currentScheme) return;
    CheckIndex(currentScheme->targets, index, "index");
    // Set before the property is selected, because OnPropertyChanged checks the index against this
    // target.
    currentTarget = currentScheme->targets[static_cast<std::size_t>(index)];
    propertiesModel->SetOptions(currentTarget ? currentTarget->ShaderParams() : std::vector<std::string>{});
    propertiesModel->SetValue(-1);
    propertiesModel->SetValue(0);
}

void ColorSchemeView::OnPropertyChanged(int index)
{
    // Without a target only a negative index is refused. A line target has two parameters, so 0
    // and 1 pass and 2 throws.
    if (index < 0 || (currentTarget && index >= currentTarget->ParamCount())) ThrowIndex("index");
    currentParameterIndex = index;
    RefreshColor();
}

void ColorSchemeView::RefreshColor()
{
    // While one selection leads to the next, some parts may not be chosen yet, or may still belong
    // to the previous scheme. The tests here and the lookup below then end the call, and the later
    // selection refreshes again.
    if (!currentScheme || !currentPreset || !currentTarget || !colorWidgetModel) return;
    if (currentParameterIndex < 0 || currentParameterIndex >= currentTarget->ParamCount()) return;
    // The index is known not to be negative here, so the id exists: parameter 1 of a target with
    // the id abc gives abc.1.
    const std::string colorId = *currentTarget->GetColorId(currentParameterIndex);
    const Engine::Color* shown = currentPreset->FindColor(colorId);
    if (!shown) return;
    // The manager's own scheme of this id, at the working copy's active preset.
    if (const auto original = ColorSchemeManager::GetScheme(currentScheme->id)) {
        const int at = currentScheme->activePreset;
        if (at >= 0 && at < static_cast<int>(original->presets.size()) && original->presets[static_cast<std::size_t>(at)])
            if (const Engine::Color* kept = original->presets[static_cast<std::size_t>(at)]->FindColor(colorId))
                colorWidgetModel->SetDefaultColor(*kept);
    }
    // This comes back through onChange to OnColorChanged, but the preset already holds the same
    // colour, so SetColor ignores it.
    colorWidgetModel->SetValue(*shown);
}

void ColorSchemeView::OnColorChanged(const Engine::Color& color)
{
    if (!isInitialized || !currentScheme || !currentPreset || !currentTarget) return;
    currentScheme->SetColor(*currentPreset, *currentTarget, currentParameterIndex, color);
}

// The view puts the default into its model, and the model's onChange then writes it to the working
// preset like any other edit.
void ColorSchemeView::RevertColor()
{
    if (ColorView* view = colorWidget.Get()) view->RevertColor();
}

// Matches schemes and presets by id, not by position, and changes colours only: nothing is added,
// removed or reordered. An entry of the wrong shape or with an unknown id is skipped and the rest
// are still read.
void ColorSchemeView::PopulateData(const Engine::Json::Value& schemes)
{
    if (!schemes.is_array()) return;
    for (const auto& loaded : schemes) {
        if (!loaded.is_object()) continue;
        const auto id = loaded.find("id");
        if (id == loaded.end() || !id->is_string()) continue;
        ColorSchemePtr copy;
        for (const auto& scheme : colorSchemes)
            if (scheme->id == id->get<std::string>()) {
                copy = scheme;
                break;
            }
        if (!copy) continue;
        const auto presets = loaded.find("presets");
        if (presets == loaded.end() || !presets->is_array()) continue;
        for (const auto& loadedPreset : *presets) {
            if (!loadedPreset.is_object()) continue;
            const auto presetId = loadedPreset.find("id");
            if (presetId == loadedPreset.end() || !presetId->is_string()) continue;
            std::shared_ptr<ColorSchemePreset> preset;
            for (const auto& candidate : copy->presets)
                if (candidate->id == presetId->get<std::string>()) {
                    preset = candidate;
                    break;
                }
            if (!preset) continue;
            const auto colors = loadedPreset.find("colors");
            if (colors == loadedPreset.end() || !colors->is_object()) continue;
            // Goes through the scheme and not straight into the preset, so a changed colour of the
            // active preset also reaches the materials and listeners; other presets are just
            // updated.
            for (auto it = colors->begin(); it != colors->end(); ++it)
                copy->SetColor(*preset, it.key(), Internal::ColorFromJson(it.value(), it.key()));
        }
    }
}

Engine::Json::Value ColorSchemeModel::SavedMembers() const
{
    Engine::Json::Value out = Engine::Json::Value::object();
    // The key is written even without a view, and then holds null.
    out["ColorSchemes"] = ColorSchemes();
    return out;
}

CameraUtilitiesModel::~CameraUtilitiesModel() = default;

} // namespace Modules::UaMenu
