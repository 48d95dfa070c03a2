/*
 * Recolours scene objects and materials from stored schemes and lets a view edit the presets live.
 * The view picks a scheme and one of its presets from the cached storage; ColorScheme::Apply then
 * chooses a colour access fitting the target and writes the colours and gradient through it. The
 * first Apply also captures the target's colours, which RevertChanges applies again later. An
 * edited colour is written into the stored preset and applied at once. The view keeps plain
 * pointers into the storage's lists, so those lists must not be resized or replaced while it is in
 * use.
 */
#include "devtools/uamenu/ColorSchemeEditor.h"

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>

using Modules::ColorSchemeEditor::ColorSchemeStorage;
using Modules::ColorSchemeEditor::ColorSchemeTargetMarker;
using Modules::ColorSchemeEditor::MaterialSchemeAdapter;
using Modules::ColorSchemeEditor::SchemeAdapter;
using Modules::ColorSchemeEditor::UIColorSchemesWidget;
BRIM_ASSET(SchemeAdapter, "ColorSchemeEditor")
BRIM_ASSET(MaterialSchemeAdapter, "ColorSchemeEditor", .Base<Modules::ColorSchemeEditor::SchemeAdapter>())
BRIM_ASSET(ColorSchemeStorage, "ColorSchemeEditor")
BRIM_COMPONENT(ColorSchemeTargetMarker, "ColorSchemeEditor")
BRIM_COMPONENT(UIColorSchemesWidget, "ColorSchemeEditor")

namespace Modules::ColorSchemeEditor {

namespace {

// An empty list gives transparent black, so applying a preset without colours makes an image or
// text mesh invisible. The line renderer access differs: it leaves the line alone.
Engine::Color FirstOrClear(const std::vector<Engine::Color>& colors)
{
    return colors.empty() ? Engine::Color(0.0f, 0.0f, 0.0f, 0.0f) : colors.front();
}

// One cache for the whole process. The flag keeps the shutdown handler from being connected again
// at every access.
struct StorageState {
    std::shared_ptr<ColorSchemeStorage> instance;
    bool hooked = false;
};

StorageState& Storage()
{
    static StorageState state;
    if (!state.hooked) {
        state.hooked = true;
        // A new runtime loads its own content.
        Engine::Runtime::ShuttingDown().Connect([] { Storage().instance.reset(); });
    }
    return state;
}

} // namespace

// ---------------------------------------------------------------- accesses

void UiImageColorAccess::SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const
{
    // The cast gives null for a missing target as well as for one of another kind, so both are
    // skipped quietly. The other accesses rely on the same check.
    if (auto* image = dynamic_cast<Engine::Image*>(target)) image->color = FirstOrClear(colors);
}

// No value means that the target could not be read, which is different from an empty list;
// ColorScheme::Apply captures an original only when it gets a value.
std::optional<std::vector<Engine::Color>> UiImageColorAccess::GetColor(Engine::Object* target) const
{
    auto* image = dynamic_cast<Engine::Image*>(target);
    if (!image) return std::nullopt;
    return std::vector<Engine::Color>{image->color};
}

void TextMeshColorAccess::SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const
{
    if (auto* text = dynamic_cast<Engine::TextMesh*>(target)) text->color = FirstOrClear(colors);
}

std::optional<std::vector<Engine::Color>> TextMeshColorAccess::GetColor(Engine::Object* target) const
{
    auto* text = dynamic_cast<Engine::TextMesh*>(target);
    if (!text) return std::nullopt;
    return std::vector<Engine::Color>{text->color};
}

// Colour 0 is the start and colour 1 the end. A single colour changes the start only, and any
// beyond the second are ignored.
void LineRendererColorAccess::SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const
{
    auto* line = dynamic_cast<Engine::LineRenderer*>(target);
    if (!line || colors.empty()) return;
    line->SetStartColor(colors[0]);
    if (colors.size() >= 2) line->SetEndColor(colors[1]);
}

// Start before end, the order SetColor expects, so that a captured pair can be applied again
// unchanged.
std::optional<std::vector<Engine::Color>> LineRendererColorAccess::GetColor(Engine::Object* target) const
{
    auto* line = dynamic_cast<Engine::LineRenderer*>(target);
    if (!line) return std::nullopt;
    return std::vector<Engine::Color>{line->StartColor(), line->EndColor()};
}

void LineRendererColorAccess::SetGradient(Engine::Object* target, const std::optional<Engine::Gradient>& gradient) const
{
    auto* line = dynamic_cast<Engine::LineRenderer*>(target);
    if (line && gradient) line->colorGradient = *gradient;
}

std::optional<Engine::Gradient> LineRendererColorAccess::GetGradient(Engine::Object* target) const
{
    auto* line = dynamic_cast<Engine::LineRenderer*>(target);
    if (!line) return std::nullopt;
    return line->colorGradient;
}

// An index outside the properties gives an empty name, which the view then shows as an empty
// label.
std::string MaterialSchemeAdapter::GetColorFieldNameByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(shaderProperties.size())) return {};
    return shaderProperties[static_cast<std::size_t>(index)];
}

// Properties and colours are paired by position up to the shorter list: with three properties and
// two colours the first two are written and the third keeps its value.
void MaterialSchemeAdapter::SetColor(Engine::Object* target, const std::vector<Engine::Color>& colors) const
{
    auto* material = dynamic_cast<Engine::Material*>(target);
    if (!material) return;
    const std::size_t count = std::min(shaderProperties.size(), colors.size());
    for (std::size_t i = 0; i < count; ++i) material->SetColor(shaderProperties[i], colors[i]);
}

// One colour per property in the list's order, so the result fits SetColor. Without properties it
// is an empty list, not a missing value.
std::optional<std::vector<Engine::Color>> MaterialSchemeAdapter::GetColor(Engine::Object* target) const
{
    auto* material = dynamic_cast<Engine::Material*>(target);
    if (!material) return std::nullopt;
    std::vector<Engine::Color> colors;
    for (const std::string& name : shaderProperties) colors.push_back(material->GetColor(name));
    return colors;
}

// ---------------------------------------------------------------- schemes

ColorSchemePreset::ColorSchemePreset(int colorsNumber)
    : Colors(static_cast<std::size_t>(std::max(0, colorsNumber)), Engine::Color::white)
{
}

ColorScheme::ColorScheme(std::string name, int id) : schemeName(std::move(name)), schemeId(id)
{
    Engine::Debug::Log("add scheme with " + std::to_string(id));
}

// Accepts "material" as another key for "target". The value is const, so the key is changed in a
// copy. When both keys are present nothing is renamed and the fields are read as they stand.
void ColorScheme::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    if (value.is_object() && value.contains("material") && !value.contains("target")) {
        Engine::Json::Value renamed = value;
        renamed["target"] = value["material"];
        renamed.erase("material");
        Engine::Json::detail::ReadFields(renamed, *this, ctx);
        return;
    }
    Engine::Json::detail::ReadFields(value, *this, ctx);
}

// A target written as an object with "$path" and "$type" is a reference into the scene and is
// resolved here; any other form is left to the ordinary field reader. The remaining fields are
// read first, so an error in the reference does not lose them.
void ColorSchemeTargetMarker::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    if (!value.is_object() || !value.contains("target") || !value["target"].is_object() ||
        !value["target"].contains("$type") || !value["target"].contains("$path")) {
        Engine::Json::detail::ReadFields(value, *this, ctx);
        return;
    }
    const Engine::Json::Value& ref = value["target"];
    Engine::Json::Value rest = value;
    rest.erase("target");
    Engine::Json::detail::ReadFields(rest, *this, ctx);
    if (!ref["$type"].is_string() || !ref["$path"].is_string()) {
        ctx.Error("\"target\" needs a \"$path\" and a \"$type\" text");
        return;
    }
    const std::string typeName = ref["$type"].get<std::string>();
    const Engine::TypeId type = Engine::Json::FindType(typeName);
    // The name must belong to a known type that is also a component type, since the handle can
    // hold nothing else.
    if (!type || !Engine::ComponentTypeOf(type)) {
        ctx.Error("unknown component type '" + typeName + "'");
        return;
    }
    // The callback writes through this member's address, so the marker must stay where it is until
    // the path has been resolved. A found object that is not a component leaves an empty handle.
    Engine::Handle<Engine::Component>* field = &target;
    Engine::Json::detail::ResolvePath(
        ref["$path"].get<std::string>(), type,
        [field](Engine::SceneObject* found) { *field = Engine::Handle<Engine::Component>(dynamic_cast<Engine::Component*>(found)); },
        ctx);
}

// A live component wins over the directly held target. The result is null when neither is there,
// which the accesses accept.
Engine::Object* ColorScheme::Target() const
{
    if (Engine::Component* component = targetComponent_.Get()) return component;
    return target.get();
}

// Works out an unset type from the target and stores it, so later calls skip the cast. Only a
// material is recognised; for other targets the type stays None and ColorAccess falls back to the
// adapter.
SchemeType ColorScheme::GetSchemeType()
{
    if (schemeType != SchemeType::None) return schemeType;
    if (dynamic_cast<Engine::Material*>(Target())) schemeType = SchemeType::Material;
    return schemeType;
}

// The built-in accesses are shared by all schemes and live as long as the program. Every other
// type, None and Material included, uses the scheme's own adapter, which can be null; callers must
// check, and must not keep that pointer longer than the scheme holds the adapter.
const IColorAccess* ColorScheme::ColorAccess()
{
    static const UiImageColorAccess uiImage;
    static const TextMeshColorAccess textMesh;
    static const RichTextMeshColorAccess richTextMesh;
    static const LineRendererColorAccess lineRenderer;
    switch (GetSchemeType()) {
    case SchemeType::UiImage: return &uiImage;
    case SchemeType::TextMesh: return &textMesh;
    case SchemeType::RichTextMesh: return &richTextMesh;
    case SchemeType::LineRenderer: return &lineRenderer;
    default: return schemeAdapter.get();
    }
}

// True only for a known type that ColorAccess serves through the adapter, such as Material. None
// is excluded, although it too ends at the adapter there.
bool ColorScheme::IsNeedDrawSchemeAdapter()
{
    const SchemeType type = GetSchemeType();
    return type != SchemeType::None && type != SchemeType::UiImage && type != SchemeType::TextMesh &&
           type != SchemeType::RichTextMesh && type != SchemeType::LineRenderer;
}

bool ColorScheme::IsNeedDrawGradient()
{
    const IColorAccess* access = ColorAccess();
    return access && access->IsGradientApplicable();
}

// Captures the original once, then writes. Without an access it returns before the capture, so the
// attempt is still open for a later call.
void ColorScheme::Apply(const ColorSchemePreset& preset)
{
    const IColorAccess* access = ColorAccess();
    if (!access) return;
    // The preset may be the captured one: copy what is written before anything changes.
    const ColorSchemePreset applied = preset;
    // The flag is set even when nothing could be read. Once a preset has been written, the target
    // shows that preset's colours, and a later attempt would record them as the original.
    if (!captureTried_) {
        captureTried_ = true;
        // A target that yields no colours (missing, or of another kind) captures nothing.
        if (auto colors = access->GetColor(Target())) {
            ColorSchemePreset original;
            original.Colors = std::move(*colors);
            if (auto gradient = access->GetGradient(Target())) original.Gradient = *gradient;
            originalPreset_ = std::move(original);
        }
    }
    const std::optional<Engine::Gradient> gradient = applied.Gradient;
    // An id of 0 means the scheme's own target. Any other id addresses every marker found with
    // that id, so one scheme can colour several objects; if there is none, nothing is written.
    if (targetId == 0) {
        access->SetColor(Target(), applied.Colors);
        access->SetGradient(Target(), gradient);
        return;
    }
    for (ColorSchemeTargetMarker* marker : Engine::FindObjectsOfType<ColorSchemeTargetMarker>())
        if (marker->id == targetId) {
            access->SetColor(marker->Target(), applied.Colors);
            access->SetGradient(marker->Target(), gradient);
        }
}

// Goes through Apply like any preset. By then the capture has been tried, so the original is not
// overwritten and can be restored repeatedly.
void ColorScheme::RevertChanges()
{
    if (originalPreset_) Apply(*originalPreset_);
}

// Tries the cache, then the asset, then an empty storage. The empty one is cached too, so the
// warning appears once and edits made to it last until shutdown or SetInstance.
std::shared_ptr<ColorSchemeStorage> ColorSchemeStorage::Instance()
{
    StorageState& state = Storage();
    if (!state.instance) state.instance = Engine::Resources::Load<ColorSchemeStorage>(FileName);
    if (!state.instance) {
        Corvel::CustomDebug::LogWarning(std::string("No instance of ") + FileName + " found, using default values");
        state.instance = std::make_shared<ColorSchemeStorage>();
    }
    return state.instance;
}

// Loads and caches the asset when needed but creates no default. Once Instance has cached its
// empty storage, that one counts as existing as well.
bool ColorSchemeStorage::DoesInstanceExist()
{
    StorageState& state = Storage();
    if (!state.instance) state.instance = Engine::Resources::Load<ColorSchemeStorage>(FileName);
    return static_cast<bool>(state.instance);
}

// Passing null empties the cache, so the next access tries to load the asset again.
void ColorSchemeStorage::SetInstance(std::shared_ptr<ColorSchemeStorage> storage) { Storage().instance = std::move(storage); }

// Starts from the first id rather than from 0, so negative ids compare correctly: 3, 7 and 5 give
// 7, and a lone -4 gives -4. An empty list gives -1.
int ColorSchemeStorage::GetMaxSchemeId() const
{
    if (schemes.empty()) return -1;
    int maxId = schemes.front().schemeId;
    for (const ColorScheme& scheme : schemes) maxId = std::max(maxId, scheme.schemeId);
    return maxId;
}

std::shared_ptr<Engine::Texture2D> ShaderUtils::GenerateTextureFromGradient(const Engine::Gradient& gradient, int width,
                                                                            int height)
{
    auto texture = std::make_shared<Engine::Texture2D>(width, height, Engine::TextureFormat::RGBA32, false);
    texture->wrapMode = Engine::TextureWrapMode::Clamp;
    texture->filterMode = Engine::FilterMode::Bilinear;
    texture->anisoLevel = 8;
    const int w = texture->Width();
    const int h = texture->Height();
    for (int i = 0; i < w; ++i) {
        // The casts avoid an integer division, which would give 0 for every column. Positions run
        // from 0 to (w - 1) / w, so at width 256 the last column is sampled at 255/256, just short
        // of the gradient's end.
        const Engine::Color color = gradient.Evaluate(static_cast<float>(i) / static_cast<float>(w));
        for (int y = 0; y < h; ++y) texture->SetPixel(i, y, color);
    }
    texture->Apply(false, false);
    return texture;
}

// ---------------------------------------------------------------- the view

void UIColorSchemesWidget::Init(std::function<void(const Engine::Color&, int)> onChange)
{
    // With no schemes the view hides itself and initialized_ stays false, which keeps LateUpdate
    // from selecting anything. Otherwise the controls are filled and connected here, while the
    // first selection waits for LateUpdate.
    auto storage = ColorSchemeStorage::Instance();
    if (storage->Schemes().empty()) {
        GetGameObject()->SetActive(false);
        return;
    }
    Engine::Dropdown* schemes = schemesDropdown.Get();
    Engine::Dropdown* presets = presetsDropdown.Get();
    Engine::Dropdown* properties = propertiesDropdown.Get();
    for (Engine::Dropdown* d : {schemes, presets, properties})
        if (d) d->ClearOptions();
    // The returned bindings are kept so that OnDestroy can remove exactly these listeners, which
    // capture this view.
    if (schemes) schemesBinding_ = schemes->onValueChanged.AddListener([this](int i) { OnChangeColorScheme(i); });
    if (presets) presetsBinding_ = presets->onValueChanged.AddListener([this](int i) { OnChangePreset(i); });
    if (properties) propertiesBinding_ = properties->onValueChanged.AddListener([this](int i) { OnAdapterPropertyChanged(i); });
    if (Engine::Button* revert = revertButton.Get()) revertBinding_ = revert->onClick.AddListener([this] { OnRevertPreset(); });
    if (schemes) {
        std::vector<std::string> names;
        for (const ColorScheme& scheme : storage->Schemes()) names.push_back(scheme.schemeName);
        schemes->AddOptions(names);
    }
    onColorChangedCallback = std::move(onChange);
    if (DevMenu::UIColorWidget* color = colorWidget.Get())
        color->Init("", Engine::Color::white, [this](const Engine::Color& c) { OnColorChanged(c); });
    initialized_ = true;
}

// Runs its body once, in the first late update after a successful Init. Selecting scheme 0 also
// applies its first preset, so merely opening the view recolours the target.
void UIColorSchemesWidget::LateUpdate()
{
    if (firstFrameDone_ || !initialized_) return;
    firstFrameDone_ = true;
    OnChangeColorScheme(0);
    if (currentScheme && !currentScheme->Presets().empty()) {
        OnChangePreset(0);
        OnAdapterPropertyChanged(0);
    }
}

// Each control may already be gone, and each binding may be unset because Init left early, so both
// are checked before a listener is removed.
void UIColorSchemesWidget::OnDestroy()
{
    if (Engine::Dropdown* d = schemesDropdown.Get(); d && schemesBinding_) d->onValueChanged.RemoveListener(schemesBinding_);
    if (Engine::Dropdown* d = presetsDropdown.Get(); d && presetsBinding_) d->onValueChanged.RemoveListener(presetsBinding_);
    if (Engine::Dropdown* d = propertiesDropdown.Get(); d && propertiesBinding_)
        d->onValueChanged.RemoveListener(propertiesBinding_);
    if (Engine::Button* revert = revertButton.Get(); revert && revertBinding_) revert->onClick.RemoveListener(revertBinding_);
}

void UIColorSchemesWidget::OnChangeColorScheme(int index)
{
    auto storage = ColorSchemeStorage::Instance();
    if (index < 0 || index >= static_cast<int>(storage->Schemes().size())) return;
    currentScheme = &storage->Schemes()[static_cast<std::size_t>(index)];
    // Must come before Apply: until it has run, currentPreset still points to a preset of the
    // scheme chosen before.
    SetupSchemeControls();
    if (currentPreset) {
        currentScheme->Apply(*currentPreset);
        ShowGradient();
    }
}

void UIColorSchemesWidget::SetupSchemeControls()
{
    if (!currentScheme) return;
    Engine::Dropdown* presets = presetsDropdown.Get();
    Engine::Dropdown* properties = propertiesDropdown.Get();
    auto& list = currentScheme->Presets();
    if (list.empty()) {
        currentPreset = nullptr;
        // Marks that no colour is selected, so that OnColorChanged stops after its callback.
        currentAdapterProperty = -1;
        if (presets) presets->GetGameObject()->SetActive(false);
    } else {
        currentPreset = &list.front();
        if (presets) {
            std::vector<std::string> aliases;
            for (const ColorSchemePreset& preset : list) aliases.push_back(preset.PresetAlias);
            presets->ClearOptions();
            presets->AddOptions(aliases);
            // Set without a notice, because the caller applies the first preset itself; a notice
            // would run OnChangePreset as well.
            presets->SetValueWithoutNotify(0);
            // A single preset leaves nothing to choose, so the dropdown is shown only from two
            // upwards.
            presets->GetGameObject()->SetActive(list.size() >= 2);
        }
    }
    const IColorAccess* access = currentScheme->ColorAccess();
    if (access && currentPreset && access->ColorsCount() > 0) {
        if (properties) {
            std::vector<std::string> names;
            for (int i = 0; i < access->ColorsCount(); ++i) names.push_back(access->GetColorFieldNameByIndex(i));
            properties->ClearOptions();
            properties->AddOptions(names);
            properties->SetValueWithoutNotify(0);
            properties->GetGameObject()->SetActive(true);
        }
        OnAdapterPropertyChanged(0);
    } else if (properties) {
        properties->GetGameObject()->SetActive(false);
    }
    if (Engine::Image* image = gradientImage.Get())
        image->GetGameObject()->SetActive(access != nullptr && access->IsGradientApplicable());
}

void UIColorSchemesWidget::ShowGradient()
{
    const IColorAccess* access = currentScheme ? currentScheme->ColorAccess() : nullptr;
    if (!access || !access->IsGradientApplicable() || !currentPreset) return;
    // The texture is held in a member as well as passed to the sprite, and the sprite's rectangle
    // must match its size of 256 by 8.
    gradientTexture_ = ShaderUtils::GenerateTextureFromGradient(currentPreset->Gradient, 256, 8);
    if (Engine::Image* image = gradientImage.Get())
        image->sprite = Engine::Sprite::Create(gradientTexture_, Engine::Rect(0, 0, 256, 8), Engine::Vector2(0.5f, 0.5f));
}

void UIColorSchemesWidget::OnChangePreset(int index)
{
    if (!currentScheme) return;
    auto& list = currentScheme->Presets();
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    currentPreset = &list[static_cast<std::size_t>(index)];
    // The property list goes back to its first entry without a notice; the call at the end then
    // updates label and picker, once the preset has been applied.
    if (Engine::Dropdown* properties = propertiesDropdown.Get()) properties->SetValueWithoutNotify(0);
    currentScheme->Apply(*currentPreset);
    OnAdapterPropertyChanged(0);
}

void UIColorSchemesWidget::OnAdapterPropertyChanged(int index)
{
    // Stored before the widget check, so the selection is kept even when there is no colour
    // widget.
    currentAdapterProperty = index;
    const IColorAccess* access = currentScheme ? currentScheme->ColorAccess() : nullptr;
    DevMenu::UIColorWidget* color = colorWidget.Get();
    if (!color) return;
    color->SetLabel(access ? access->GetColorFieldNameByIndex(index) : std::string());
    // A preset with fewer colours than its access names shows nothing for the missing ones.
    if (currentPreset && index >= 0 && index < static_cast<int>(currentPreset->Colors.size()))
        if (Engine::ColorPicker* picker = color->colorPicker.Get())
            picker->SetCurrentColorWithoutNotify(currentPreset->Colors[static_cast<std::size_t>(index)]);
}

// The callback hears of every colour while a scheme is selected, even if no preset entry can take
// it. The range check covers presets with fewer colours than named properties: with two colours,
// an edit at property 2 is reported but not stored. A stored edit changes the cached storage
// itself, so it is still there when the preset is chosen again.
void UIColorSchemesWidget::OnColorChanged(const Engine::Color& color)
{
    if (!currentScheme) return;
    if (onColorChangedCallback) onColorChangedCallback(color, currentScheme->SchemeId());
    if (!currentPreset || currentAdapterProperty == -1) return;
    if (currentAdapterProperty < 0 || currentAdapterProperty >= static_cast<int>(currentPreset->Colors.size())) return;
    currentPreset->Colors[static_cast<std::size_t>(currentAdapterProperty)] = color;
    currentScheme->Apply(*currentPreset);
}

// Restores the target only. The selected preset keeps its edited colours, and choosing it again
// applies them.
void UIColorSchemesWidget::OnRevertPreset()
{
    if (currentScheme && currentScheme->OriginalPreset()) currentScheme->RevertChanges();
}

} // namespace Modules::ColorSchemeEditor
