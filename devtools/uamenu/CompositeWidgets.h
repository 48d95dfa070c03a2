// The widget kinds that contain other widgets or talk to other modules. The build
// information is complete here; the A/B-test panel, the colour-scheme editor and the
// camera utilities have their models (so the registry and the values file know them)
// but no view yet, so the host adds nothing for them.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/Text.h"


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

// The colour-scheme editor's model: saved under its own id, its member "ColorSchemes"
// holding the editor's working copies of the schemes (null while no editor view is bound).
class ColorSchemeModel : public WidgetModel {
public:
    static constexpr const char* ModelId = "color_scheme_model";

    ColorSchemeModel() { id = ModelId; }

    // The bound editor's schemes; null without one.
    Engine::Json::Value ColorSchemes() const { return nullptr; }
    // Loaded schemes go into the bound editor's working copies; nothing without one.
    void PopulateData(const Engine::Json::Value& schemes);

    Engine::Json::Value SavedMembers() const override;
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
