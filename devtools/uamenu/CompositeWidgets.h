// The widget kinds that contain other widgets or talk to other modules: the build
// information, the A/B-test panel and the colour-scheme editor. Their views bind inner
// models straight to inner views of their templates, without adding them to the host, so
// the inner models have no ids, are not in the host's lists and are never saved. The
// camera utilities have an abstract model only: no kind can make one, so no such widget
// is ever added.
#pragma once

#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorSchemes.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::General {
class IAbTestService;
}


namespace Modules::UaMenu {

// The application's version, build number and branch. Never saved.
class BuildInfoModel : public WidgetModel {
public:
    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

    std::string Version() const;
    // The build information's "BuildNumber" and "GitBranch" (empty when absent).
    std::string Build() const;
    std::string Branch() const;

private:
    bool shouldBeSerialized = false;
};

class BuildInfoView : public WidgetView {
public:
    Engine::Handle<Engine::Text> versionText;
    Engine::Handle<Engine::Text> buildText;
    Engine::Handle<Engine::Text> branchText;

    BRIM_FIELDS_DERIVED(WidgetView, versionText, buildText, branchText)

    // "Version = ", "Build = " and "Branch = ", each followed by the model's value.
    void Init(const WidgetModelPtr& model) override;
};

// The A/B-test panel's model. Never saved.
class AbTestModel : public WidgetModel {
public:
    Action<> onGroupChanged;
    Action<> onReset;

    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

private:
    bool shouldBeSerialized = false;
};

// The A/B-test panel: the switch between the test and the live A/B server, the choice of
// a test group and a reset of the stored A/B data. The service is the registered
// IAbTestService, else the A/B module's own instance, found on first use and kept.
//
// The group list holds the default group until the service has a remote manifest (the
// view looks again every frame); then the default group and the manifest's groups in
// order, set to the stored group, and only then does choosing a group act. Choosing a
// group or resetting deletes every preference of the application (the saved game's
// preference copy and the developer switches too), keeps the test-server switch as it
// stands and asks for a restart.
class AbTestView : public WidgetView {
public:
    static constexpr const char* TestUrlLabel = "Использовать тестовый URL";
    static constexpr const char* GroupsLabel = "Группа AB тестов";
    static constexpr const char* ResetLabel = "Сбросить привязку";
    static constexpr const char* ResetButtonText = "Сбросить";
    static constexpr const char* RestartMessage = "Перезапустите приложение, чтобы изменения вступили в силу";
    static constexpr const char* ManifestErrorMessage = "Failed to parse AB Test manifest.";

    Engine::Handle<TumblerView> testUrlTumbler;
    Engine::Handle<DropdownView> groupsDropdown;
    Engine::Handle<ButtonView> resetButton;

    BRIM_FIELDS_DERIVED(WidgetView, testUrlTumbler, groupsDropdown, resetButton)

    std::shared_ptr<TumblerModel> testUrlModel;
    std::shared_ptr<DropdownModel> groupsModel;
    std::shared_ptr<ButtonModel> resetModel;
    bool groupsInitialized = false;
    // The stored manifest's entity tag, read when the groups were listed.
    std::optional<std::string> localManifestETag;
    bool dontShowTestUrlNotification = false;
    bool dontShowGroupNotification = false;
    std::shared_ptr<AbTestModel> abTestModel;

    void Init(const WidgetModelPtr& model) override;
    void OnEnable() override;
    void Update() override;

    void InitializeGroups();
    void OnTestUrlToggleChanged(bool state);
    // Engine::ArgumentOutOfRangeException for an index outside the group list.
    void OnTestGroupChanged(int index);
    void ResetAbTestData();
    void OnTestUrlNotificationClosed(bool dontShowAgain) { dontShowTestUrlNotification = dontShowAgain; }
    void OnGroupNotificationClosed(bool dontShowAgain) { dontShowGroupNotification = dontShowAgain; }

    std::shared_ptr<Modules::General::IAbTestService> AbTestInstance();

private:
    void ShowRestartPopup(void (AbTestView::*answer)(bool));
    std::shared_ptr<Modules::General::IAbTestService> abTestInstance;
};

// The colour-scheme editor's model: saved under its own id, its member "ColorSchemes"
// holding the editor's working copies of the schemes (null while no editor view is bound).
class ColorSchemeModel : public WidgetModel {
public:
    static constexpr const char* ModelId = "color_scheme_model";

    ColorSchemeModel() { id = ModelId; }

    // The bound editor's working copies in the values file's form; null without one.
    Engine::Json::Value ColorSchemes() const;
    // Loaded schemes go into the bound editor's working copies; nothing without one.
    void PopulateData(const Engine::Json::Value& schemes);

    Engine::Json::Value SavedMembers() const override;
};

// The colour-scheme editor: working copies of the manager's schemes (the manager's active
// preset is not copied: each copy starts at preset 0), a list per level (scheme, preset,
// target, parameter) and the colour of the chosen parameter in the chosen preset. A
// change is applied through the working copy, which carries the scheme's id, so the scene
// recolours as it would for the asset's scheme; revert puts back the manager's own
// colour. Without a manager or without schemes the view hides itself. Every index a list
// passes is checked (Engine::ArgumentOutOfRangeException).
class ColorSchemeView : public WidgetView {
public:
    static constexpr const char* ColorLabel = "Цвет";
    static constexpr const char* SchemesLabel = "Цветовая схема";
    static constexpr const char* PresetsLabel = "Пресет";
    static constexpr const char* TargetsLabel = "Целевой объект";
    static constexpr const char* PropertiesLabel = "Параметр";

    Engine::Handle<DropdownView> schemesList;
    Engine::Handle<DropdownView> presetsList;
    Engine::Handle<DropdownView> targetsList;
    Engine::Handle<DropdownView> propertiesList;
    Engine::Handle<ColorView> colorWidget;
    Engine::Handle<Engine::Button> revertButton;

    BRIM_FIELDS_DERIVED(WidgetView, schemesList, presetsList, targetsList, propertiesList, colorWidget, revertButton)

    bool isInitialized = false;
    ColorSchemePtr currentScheme;
    std::shared_ptr<ColorSchemePreset> currentPreset;
    std::shared_ptr<Target> currentTarget;
    int currentParameterIndex = -1;
    std::shared_ptr<ColorModel> colorWidgetModel;
    std::shared_ptr<DropdownModel> schemesModel;
    std::shared_ptr<DropdownModel> presetsModel;
    std::shared_ptr<DropdownModel> targetsModel;
    std::shared_ptr<DropdownModel> propertiesModel;
    std::vector<ColorSchemePtr> colorSchemes;

    void Init(const WidgetModelPtr& model) override;
    void OnColorSchemeChanged(int index);
    void OnPresetChanged(int index);
    void OnTargetChanged(int index);
    void OnPropertyChanged(int index);
    void OnColorChanged(const Engine::Color& color);
    // The colour widget's revert: the manager's colour back.
    void RevertColor();

    // Loaded schemes into the working copies: unknown schemes and presets are skipped;
    // each loaded colour is set through the scheme (so it applies).
    void PopulateData(const Engine::Json::Value& schemes);

private:
    void RefreshColor();
};

// The camera utilities' model: abstract, and no kind derives from it.
class CameraUtilitiesModel : public WidgetModel {
public:
    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }
    virtual ~CameraUtilitiesModel() override = 0;

private:
    bool shouldBeSerialized = false;
};

} // namespace Modules::UaMenu
