// Colour schemes: named presets that recolour parts of a scene.
//
// A scheme lists targets (a set of materials, or the colours of a line, a trail, a sprite
// or a UI graphic) and presets; each preset holds one colour per colour parameter of
// every target, under the parameter's colour id ("<target id>.<index>"), and one preset
// is active. Switching the active preset, or changing a colour of the active preset,
// writes the colours into the target materials at once (the shared material assets, so
// everything drawn with them changes) and tells every ColorSchemeListener, which recolours
// its own renderer. Listeners match schemes by id, so a working copy of a scheme that
// keeps its id recolours them as the scheme in the asset would.
//
// The schemes live in the settings asset "ColorSchemeManager". There is no default
// instance: without the asset nothing is applied and nothing is raised.
//
// Invariant: every preset of a scheme holds a colour under every colour id of every
// target of the scheme; the target and parameter operations keep it. Reading a colour id
// a preset lacks throws Engine::KeyNotFoundException; every index is checked and an
// index outside its list throws Engine::ArgumentOutOfRangeException.
//
// Content form: a scheme {"displayName", "id", "targets", "presets", "activePreset"}; a
// target {"displayName", "id", "type" (0 material set, 1 line, 2 trail, 3 sprite, 4 UI
// graphic), "materialSet": {"adapters": [{"material": {"$ref": ...}, "shaderParams":
// [...]}], "displayParams": [...]}}; a preset {"displayName", "id", "colorKeys": [...],
// "colorVals": [[r, g, b, a], ...]}, paired up to the shorter list, a repeated key keeping
// the later colour. The values file keeps a scheme as {"id", "presets": [{"id",
// "colors": {colour id: colour}}]} (ToDataJson).
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "framework/common/OrderedMap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::UaMenu {

class ColorScheme;
class Target;

enum class TargetTypes : int { MaterialSet = 0, LineRenderer = 1, TrailRenderer = 2, SpriteRenderer = 3, UiGraphic = 4 };

// A material and the names of its colour properties, one per colour parameter.
struct MaterialAdapter {
    std::shared_ptr<Engine::Material> material;
    std::vector<std::string> shaderParams;

    BRIM_FIELDS(material, shaderParams)
};

class MaterialSet {
public:
    std::vector<MaterialAdapter> adapters;
    // One display name per colour parameter; an empty entry borrows the adapters' name.
    std::vector<std::string> displayParams;

    BRIM_FIELDS(adapters, displayParams)

    // displayParams with every empty entry replaced by the first non-empty name at the
    // same position among the adapters' shaderParams (adapters with fewer names skipped).
    std::vector<std::string> DisplayNames() const;
    // The adapters' materials, those that have one, in order.
    std::vector<std::shared_ptr<Engine::Material>> Materials() const;
    // Grows or shrinks displayParams one entry at a time to the largest adapter's name
    // count, adding or removing the parameter's colour in every preset of the scheme.
    void RecalculateDisplayParams(ColorScheme& colorScheme, Target& target);
};

class Target {
public:
    static constexpr char IdClue = '.';
    static const std::vector<std::string>& TrailParams();
    static const std::vector<std::string>& SpriteParams();

    std::string displayName;
    std::string id;
    TargetTypes type = TargetTypes::MaterialSet;
    MaterialSet materialSet;

    BRIM_FIELDS(displayName, id, type, materialSet)

    // With a new GUID text as id.
    Target();

    // "startColor", "endColor" for lines and trails; "color" for sprites and UI
    // graphics; the material set's display names for a material set.
    std::vector<std::string> ShaderParams() const;
    // The number of ShaderParams, without making the list.
    int ParamCount() const;
    // Nothing for a negative index, else "<id>.<index>".
    std::optional<std::string> GetColorId(int paramIndex) const;
    // The colour id of the name's position in ShaderParams; nothing when it is not there.
    std::optional<std::string> GetColorId(std::string_view paramName) const;
    // The text before the first '.', or the whole text without one.
    static std::string ColorIdToTargetId(std::string_view colorId);
};

class ColorSchemePreset {
public:
    std::string displayName;
    std::string id;
    Corvel::OrderedMap<std::string, Engine::Color> colors;
    // The form in which the content stores `colors`.
    std::vector<std::string> colorKeys;
    std::vector<Engine::Color> colorVals;

    BRIM_FIELDS(displayName, id, colorKeys, colorVals)

    // With a new GUID text as id.
    ColorSchemePreset();

    // Engine::KeyNotFoundException for an id the preset lacks.
    const Engine::Color& GetColor(const std::string& colorId) const;
    const Engine::Color* FindColor(const std::string& colorId) const { return colors.Find(colorId); }
    // Stores or replaces it.
    void SetColor(const std::string& colorId, const Engine::Color& color) { colors.InsertOrAssign(colorId, color); }

    // colorKeys and colorVals refilled from colors, in its order.
    void OnBeforeSerialize();
    // colors rebuilt from the two lists, pair by pair up to the shorter one.
    void OnAfterDeserialize();
    void CheckContent(Engine::Json::ReadContext&) { OnAfterDeserialize(); }
};

class ColorScheme {
public:
    std::string displayName;
    std::string id;
    std::vector<std::shared_ptr<Target>> targets;
    std::vector<std::shared_ptr<ColorSchemePreset>> presets;
    int activePreset = 0;

    BRIM_FIELDS(displayName, id, targets, presets, activePreset)

    // A new id, no targets, no presets, preset 0 active.
    ColorScheme();
    explicit ColorScheme(std::string displayName);

    // Appends a preset (new id) with white under every colour id of every target.
    void AddPreset();
    // When the active position is then not below the preset count, 0 becomes active.
    void RemovePreset(int index);
    // White under each of the target's colour ids in every preset; then the target is appended.
    void AddTarget(std::shared_ptr<Target> target);
    // The first target with that id, or nothing.
    std::shared_ptr<Target> GetTarget(std::string_view targetId) const;
    // Every preset loses the target's colour ids; then the target is removed.
    void RemoveTarget(const Target& target);
    // Right after a parameter was appended to the target: white under its colour id.
    void AddParamToTarget(const Target& target);
    // Right after the target's last parameter was removed: its colour id goes.
    void RemoveParamFromTarget(const Target& target);
    // An index outside the presets changes nothing and throws.
    void SetActivePreset(int index);
    // The active preset, checked.
    ColorSchemePreset& ActivePreset() const;
    // The active preset's colour for the id.
    const Engine::Color& GetColor(const std::string& colorId) const;
    // Stores the colour of one parameter in a preset; an index past the target's
    // parameters or an equal colour (squared difference below 1e-10) is ignored. A change
    // of the active preset applies and announces it for the target.
    void SetColor(ColorSchemePreset& preset, const Target& target, int paramIndex, const Engine::Color& color);
    void SetColor(ColorSchemePreset& preset, const std::string& colorId, const Engine::Color& color);

    // {"id", "presets": [{"id", "colors"}]}, colours in the values file's form.
    Engine::Json::Value ToDataJson() const;

private:
    void SetColorChecked(ColorSchemePreset& preset, const std::string& colorId, const Engine::Color& color,
                         const std::string& targetId);
};

using ColorSchemePtr = std::shared_ptr<ColorScheme>;

class ColorSchemeManager final : public Engine::ScriptableObject {
public:
    static constexpr const char* ResourceName = "ColorSchemeManager";

    std::vector<ColorSchemePtr> colorSchemes;

    BRIM_FIELDS(colorSchemes)

    // The cached asset, else the one loaded from "ColorSchemeManager" (then cached);
    // nothing without it, and the next call looks again. One per runtime.
    static std::shared_ptr<ColorSchemeManager> Instance();
    // Puts a manager in place of the asset (or none) for this runtime (tests and tools).
    static void SetInstance(std::shared_ptr<ColorSchemeManager> manager);

    // Nothing without a manager; else the first scheme with the id.
    static ColorSchemePtr GetScheme(std::string_view colorSchemeId);
    // Without a manager nothing; else the materials, then OnPresetChanged.
    static void PresetChanged(ColorScheme& colorScheme);
    // Without a manager nothing; else the target's materials, then OnColorChanged.
    static void ColorChanged(ColorScheme& colorScheme, const std::string& targetId);
    // The active preset's colours into the materials of the scheme's material-set targets
    // (only the target `targetId` when it is not empty).
    static void ApplyColorToMaterials(const ColorScheme* colorScheme, const std::string& targetId);

    // Delivered synchronously, in subscription order.
    static Engine::Signal<ColorScheme&, const std::string&>& OnColorChanged();
    static Engine::Signal<ColorScheme&>& OnPresetChanged();
};

// Placed on a line, trail, sprite or UI graphic: takes the colours of one target of one
// scheme when it starts and whenever they change. An id that matches nothing, or an object
// without the target's renderer, changes nothing.
class ColorSchemeListener : public Engine::MonoBehaviour {
public:
    std::string colorSchemeId;
    std::string schemeTargetId;

    BRIM_FIELDS(colorSchemeId, schemeTargetId)

    void Start() override;
    void OnDestroy() override;

    // With no scheme given, the manager's scheme of colorSchemeId.
    void ApplyColorScheme(ColorScheme* colorScheme);
    void ColorSchemeManager_OnColorChanged(ColorScheme& colorScheme, const std::string& targetId);
    void ColorSchemeManager_OnPresetChanged(ColorScheme& colorScheme);

private:
    Engine::SignalToken colorToken_ = 0;
    Engine::SignalToken presetToken_ = 0;
};

} // namespace Modules::UaMenu
