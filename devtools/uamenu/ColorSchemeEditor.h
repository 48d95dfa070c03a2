// The older menu's colour schemes: one scheme recolours one thing of the scene (a material,
// a UI image, a line, a 3D text) by switching between named presets of colours, through an
// access that knows how to read and write that kind of target. Schemes and presets are
// editor data in the asset "ColorSchemeStorage"; edits made at run time stay in memory.
//
// The first application of a scheme captures its own target's colours, and revert puts
// them back. A target that yields no colours at that point captures nothing, and revert
// then does nothing.
#pragma once

#include "devtools/uamenu/DevMenuWidgets.h"
#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Json {
class ReadContext;
}

namespace Modules::ColorSchemeEditor {

enum class SchemeType : int { None = 0, Material = 1, UiImage = 2, LineRenderer = 3, TextMesh = 4, RichTextMesh = 5 };

class IColorAccess {
public:
    virtual ~IColorAccess() = default;
    virtual bool IsGradientApplicable() const = 0;
    virtual int ColorsCount() const = 0;
    // Nothing for a missing target or one of another kind.
    virtual void SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const = 0;
    // Nothing for a missing target or one of another kind, else ColorsCount colours.
    virtual std::optional<std::vector<Engine::Color>> GetColor(Engine::Object* target) const = 0;
    virtual std::string GetColorFieldNameByIndex(int index) const = 0;
    virtual void SetGradient(Engine::Object* target, const std::optional<Engine::Gradient>& gradient) const = 0;
    virtual std::optional<Engine::Gradient> GetGradient(Engine::Object* target) const = 0;
};

// A UI image's colour.
class UiImageColorAccess final : public IColorAccess {
public:
    bool IsGradientApplicable() const override { return false; }
    int ColorsCount() const override { return 1; }
    void SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const override;
    std::optional<std::vector<Engine::Color>> GetColor(Engine::Object* target) const override;
    std::string GetColorFieldNameByIndex(int) const override { return "Color"; }
    void SetGradient(Engine::Object*, const std::optional<Engine::Gradient>&) const override {}
    std::optional<Engine::Gradient> GetGradient(Engine::Object*) const override { return std::nullopt; }
};

// The colour of the engine's 3D text mesh.
class TextMeshColorAccess : public IColorAccess {
public:
    bool IsGradientApplicable() const override { return false; }
    int ColorsCount() const override { return 1; }
    void SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const override;
    std::optional<std::vector<Engine::Color>> GetColor(Engine::Object* target) const override;
    std::string GetColorFieldNameByIndex(int) const override { return "Color"; }
    void SetGradient(Engine::Object*, const std::optional<Engine::Gradient>&) const override {}
    std::optional<Engine::Gradient> GetGradient(Engine::Object*) const override { return std::nullopt; }
};

// World-space rich text: the engine draws it with its 3D text mesh, so it reads and writes
// the same colour.
class RichTextMeshColorAccess final : public TextMeshColorAccess {};

// A line's start colour ("StartColor", index 0) and end colour ("EndColor"), and its gradient.
class LineRendererColorAccess final : public IColorAccess {
public:
    bool IsGradientApplicable() const override { return true; }
    int ColorsCount() const override { return 2; }
    // Element 0 sets the start colour and, when there is one, element 1 the end colour.
    void SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const override;
    std::optional<std::vector<Engine::Color>> GetColor(Engine::Object* target) const override;
    std::string GetColorFieldNameByIndex(int index) const override { return index == 0 ? "StartColor" : "EndColor"; }
    void SetGradient(Engine::Object* target, const std::optional<Engine::Gradient>& gradient) const override;
    std::optional<Engine::Gradient> GetGradient(Engine::Object* target) const override;
};

// For scheme types without a built-in access: one colour named "Color", and nothing read
// or written.
class SchemeAdapter : public Engine::ScriptableObject, public IColorAccess {
public:
    bool IsGradientApplicable() const override { return false; }
    int ColorsCount() const override { return 1; }
    void SetColor(Engine::Object*, const std::vector<Engine::Color>&) const override {}
    std::optional<std::vector<Engine::Color>> GetColor(Engine::Object*) const override { return std::nullopt; }
    std::string GetColorFieldNameByIndex(int) const override { return "Color"; }
    void SetGradient(Engine::Object*, const std::optional<Engine::Gradient>&) const override {}
    std::optional<Engine::Gradient> GetGradient(Engine::Object*) const override { return std::nullopt; }
};

// A material's colour properties by name, one colour each.
class MaterialSchemeAdapter final : public SchemeAdapter {
public:
    std::vector<std::string> shaderProperties;
    BRIM_FIELDS(shaderProperties)

    const std::vector<std::string>& ShaderProperties() const { return shaderProperties; }
    int ColorsCount() const override { return static_cast<int>(shaderProperties.size()); }
    std::string GetColorFieldNameByIndex(int index) const override;
    // For i below both the name count and the colour count.
    void SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const override;
    std::optional<std::vector<Engine::Color>> GetColor(Engine::Object* target) const override;
};

class ColorSchemePreset {
public:
    ColorSchemePreset() = default;
    // That many white colours and a default gradient.
    explicit ColorSchemePreset(int colorsNumber);

    std::string PresetAlias;
    std::vector<Engine::Color> Colors;
    Engine::Gradient Gradient;
    bool IsFolded = false;

    BRIM_FIELDS(PresetAlias, Colors, Gradient, IsFolded)
};

class ColorScheme {
public:
    ColorScheme() = default;
    // Writes "add scheme with {id}" to the debug log.
    ColorScheme(std::string schemeName, int schemeId);

    std::string schemeName;
    SchemeType schemeType = SchemeType::None;
    // A stored target (a material); older data names it "material".
    std::shared_ptr<Engine::Object> target;
    // 0: `target` is recoloured; any other value: every active marker with this id.
    int targetId = 0;
    std::shared_ptr<SchemeAdapter> schemeAdapter;
    std::vector<ColorSchemePreset> colorSchemes;
    int schemeId = -1;

    BRIM_FIELDS(schemeName, schemeType, target, targetId, schemeAdapter, colorSchemes, schemeId)
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);

    int SchemeId() const { return schemeId; }
    const std::string& SchemeName() const { return schemeName; }
    std::vector<ColorSchemePreset>& Presets() { return colorSchemes; }
    // None with a material target becomes Material (and is stored so).
    SchemeType GetSchemeType();
    void SetSchemeType(SchemeType type) { schemeType = type; }
    // The built-in access of the type, else the adapter (may be null).
    const IColorAccess* ColorAccess();
    bool IsNeedDrawSchemeAdapter();
    bool IsNeedDrawGradient();

    // A scene component as the target (it wins over a stored one while it lives).
    void SetTargetComponent(Engine::Component* component) { targetComponent_ = Engine::Handle<Engine::Component>(component); }
    Engine::Object* Target() const;

    void Apply(const ColorSchemePreset& preset);
    // Applies the colours captured before the first application; nothing when none were.
    void RevertChanges();
    const std::optional<ColorSchemePreset>& OriginalPreset() const { return originalPreset_; }

private:
    Engine::Handle<Engine::Component> targetComponent_;
    std::optional<ColorSchemePreset> originalPreset_;
    bool captureTried_ = false;
};

class ColorSchemeStorage final : public Engine::ScriptableObject {
public:
    static constexpr const char* FileName = "ColorSchemeStorage";

    std::vector<ColorScheme> schemes;
    BRIM_FIELDS(schemes)

    std::vector<ColorScheme>& Schemes() { return schemes; }
    // The cached storage; else the asset; else (with "No instance of ColorSchemeStorage
    // found, using default values") a new empty storage, cached.
    static std::shared_ptr<ColorSchemeStorage> Instance();
    static bool DoesInstanceExist();
    // Tests: forget the cached storage, or use this one.
    static void SetInstance(std::shared_ptr<ColorSchemeStorage> storage);
    // The largest scheme id; -1 without schemes.
    int GetMaxSchemeId() const;
};

class ColorSchemeTargetMarker : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Component> target;
    int id = 0;
    BRIM_FIELDS(target, id)
    // Content names the component by its object and class, as every object also has a
    // transform: "target": {"$path": "Line", "$type": "LineRenderer"}.
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);

    Engine::Component* Target() const { return target.Get(); }
    int Id() const { return id; }
};

class ShaderUtils {
public:
    // width x height, RGBA, no mipmaps, clamped, bilinear, anisotropic level 8; column i
    // takes the gradient at i / width in every row; applied and left readable.
    static std::shared_ptr<Engine::Texture2D> GenerateTextureFromGradient(const Engine::Gradient& gradient, int width,
                                                                          int height);
};

// The older menu's colour-schemes view.
class UIColorSchemesWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Dropdown> schemesDropdown;
    Engine::Handle<Engine::Dropdown> presetsDropdown;
    Engine::Handle<Engine::Dropdown> propertiesDropdown;
    Engine::Handle<DevMenu::UIColorWidget> colorWidget;
    Engine::Handle<Engine::Button> revertButton;
    Engine::Handle<Engine::Image> gradientImage;
    BRIM_FIELDS(schemesDropdown, presetsDropdown, propertiesDropdown, colorWidget, revertButton, gradientImage)

    ColorScheme* currentScheme = nullptr;
    ColorSchemePreset* currentPreset = nullptr;
    int currentAdapterProperty = -1;
    std::function<void(const Engine::Color&, int)> onColorChangedCallback;

    // Without stored schemes the view's object is deactivated.
    void Init(std::function<void(const Engine::Color&, int)> onChange);
    // The first scheme (and its first preset) is picked at the end of the first frame,
    // once the colour picker has set itself up.
    void LateUpdate() override;
    void OnDestroy() override;

    void OnChangeColorScheme(int index);
    void OnChangePreset(int index);
    void OnAdapterPropertyChanged(int index);
    void OnColorChanged(const Engine::Color& color);
    void OnRevertPreset();

    // The texture last shown by the gradient image.
    std::shared_ptr<Engine::Texture2D> GradientTexture() const { return gradientTexture_; }

private:
    void SetupSchemeControls();
    void ShowGradient();

    bool firstFrameDone_ = false;
    bool initialized_ = false;
    Engine::UiListenerId schemesBinding_ = 0;
    Engine::UiListenerId presetsBinding_ = 0;
    Engine::UiListenerId propertiesBinding_ = 0;
    Engine::UiListenerId revertBinding_ = 0;
    std::shared_ptr<Engine::Texture2D> gradientTexture_;
};

} // namespace Modules::ColorSchemeEditor
