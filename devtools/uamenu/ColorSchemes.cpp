/*
 * Keeps palettes of colours and pushes the active one into materials and scene components. A
 * scheme owns targets and presets, and a preset maps colour ids, built from a target's id and a
 * parameter index, to colours, so targets and presets have to change together through the scheme's
 * methods. Picking a preset, or changing a colour of the active one, goes to the manager, which
 * writes the material sets itself and then signals the listeners. A listener recolours a component
 * on its own object when the ids match. Without a manager instance, changes are still stored but
 * nothing is written or signalled.
 */
#include "devtools/uamenu/ColorSchemes.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Guid.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

using Modules::UaMenu::ColorSchemeListener;
using Modules::UaMenu::ColorSchemeManager;
BRIM_ASSET(ColorSchemeManager, "Modules.UaMenu")
BRIM_COMPONENT(ColorSchemeListener, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

std::string NewGuidText() { return Engine::Guid::NewGuid().ToString(); }

// C#'s list indexer message, so a bad index reads the same wherever it is caught.
[[noreturn]] void ThrowIndex(const char* param)
{
    throw Engine::ArgumentOutOfRangeException(param, "Index was out of range. Must be non-negative and less than the size of the collection.");
}

// The size is cast to int so that the comparison stays signed and a negative index is caught. On
// an empty list even index 0 throws.
template <class List>
void CheckIndex(const List& list, int index, const char* param)
{
    if (index < 0 || index >= static_cast<int>(list.size())) ThrowIndex(param);
}

// Shared by the whole program. The instance stays empty until Instance() finds the asset or
// SetInstance supplies one.
struct ManagerState {
    std::shared_ptr<ColorSchemeManager> instance;
    bool hooked = false;
};

ManagerState& State()
{
    static ManagerState state;
    // State() runs on each access, so the flag keeps the shutdown handler to a single connection.
    // After the handler has dropped the instance, the next Instance() call loads it again.
    if (!state.hooked) {
        state.hooked = true;
        // A new runtime reads its own content.
        Engine::Runtime::ShuttingDown().Connect([] { State().instance.reset(); });
    }
    return state;
}

} // namespace

// ---------------------------------------------------------------- material sets

std::vector<std::string> MaterialSet::DisplayNames() const
{
    // A blank display name borrows the shader parameter at the same position from the first
    // adapter that has a non-empty one there, and stays blank if none has. For example, {"",
    // "Glow"} with an adapter listing {"_Tint", "_Glow"} gives {"_Tint", "Glow"}.
    std::vector<std::string> names = displayParams;
    for (std::size_t p = 0; p < names.size(); ++p) {
        if (!names[p].empty()) continue;
        for (const MaterialAdapter& adapter : adapters)
            if (adapter.shaderParams.size() > p && !adapter.shaderParams[p].empty()) {
                names[p] = adapter.shaderParams[p];
                break;
            }
    }
    return names;
}

// Adapters without a material are skipped, so positions here need not match those in the adapter
// list. A material used by two adapters appears twice.
std::vector<std::shared_ptr<Engine::Material>> MaterialSet::Materials() const
{
    std::vector<std::shared_ptr<Engine::Material>> out;
    for (const MaterialAdapter& adapter : adapters)
        if (adapter.material) out.push_back(adapter.material);
    return out;
}

// Brings the display names to the length of the longest adapter list and keeps the presets'
// colours in step. The target must be the material-set target that owns this set, because the
// scheme works out the colour index from the target's ParamCount, which reads this same list.
void MaterialSet::RecalculateDisplayParams(ColorScheme& colorScheme, Target& target)
{
    std::size_t count = 0;
    for (const MaterialAdapter& adapter : adapters) count = std::max(count, adapter.shaderParams.size());
    // The list grows before the scheme is told, since AddParamToTarget takes the last index as the
    // new one. Going from 2 to 3 names adds the colour with index 2.
    while (displayParams.size() < count) {
        displayParams.emplace_back();
        colorScheme.AddParamToTarget(target);
    }
    // The name goes first, since RemoveParamFromTarget takes the new count as the removed index.
    // Going from 3 to 2 names erases the colour with index 2.
    while (displayParams.size() > count) {
        displayParams.pop_back();
        colorScheme.RemoveParamFromTarget(target);
    }
}

// ---------------------------------------------------------------- targets

const std::vector<std::string>& Target::TrailParams()
{
    // The order matters: a name's position becomes the index in the colour id, so startColor is 0
    // and endColor is 1. Swapping them would swap the colours in presets already saved.
    static const std::vector<std::string> names{"startColor", "endColor"};
    return names;
}

const std::vector<std::string>& Target::SpriteParams()
{
    static const std::vector<std::string> names{"color"};
    return names;
}

Target::Target() : id(NewGuidText()) {}

std::vector<std::string> Target::ShaderParams() const
{
    switch (type) {
    case TargetTypes::LineRenderer:
    case TargetTypes::TrailRenderer: return TrailParams();
    case TargetTypes::SpriteRenderer:
    case TargetTypes::UiGraphic: return SpriteParams();
    case TargetTypes::MaterialSet: break;
    }
    return materialSet.DisplayNames();
}

// Has to agree with the length of ShaderParams. For a material set it counts displayParams
// directly, as DisplayNames fills in blanks but keeps the length.
int Target::ParamCount() const
{
    switch (type) {
    case TargetTypes::LineRenderer:
    case TargetTypes::TrailRenderer: return static_cast<int>(TrailParams().size());
    case TargetTypes::SpriteRenderer:
    case TargetTypes::UiGraphic: return static_cast<int>(SpriteParams().size());
    case TargetTypes::MaterialSet: break;
    }
    return static_cast<int>(materialSet.displayParams.size());
}

// Joins the target id, IdClue and the index. Only a negative index gives nothing: there is no
// upper check, and RemoveParamFromTarget relies on that to name a parameter that has just gone.
std::optional<std::string> Target::GetColorId(int paramIndex) const
{
    if (paramIndex < 0) return std::nullopt;
    std::string colorId = id;
    colorId += IdClue;
    colorId += std::to_string(paramIndex);
    return colorId;
}

std::optional<std::string> Target::GetColorId(std::string_view paramName) const
{
    // Listeners ask by name on every change: the fixed lists are searched in place.
    const auto indexIn = [&](const std::vector<std::string>& names) -> std::optional<std::string> {
        // With duplicate names the first position wins, so a later material parameter with the
        // same display name can be reached only by index.
        const auto found = std::find(names.begin(), names.end(), paramName);
        if (found == names.end()) return std::nullopt;
        return GetColorId(static_cast<int>(found - names.begin()));
    };
    switch (type) {
    case TargetTypes::LineRenderer:
    case TargetTypes::TrailRenderer: return indexIn(TrailParams());
    case TargetTypes::SpriteRenderer:
    case TargetTypes::UiGraphic: return indexIn(SpriteParams());
    case TargetTypes::MaterialSet: break;
    }
    return indexIn(materialSet.DisplayNames());
}

// Cuts at the first IdClue, so a target id must not contain that text itself. A colour id without
// it comes back whole.
std::string Target::ColorIdToTargetId(std::string_view colorId)
{
    return std::string(colorId.substr(0, colorId.find(IdClue)));
}

// ---------------------------------------------------------------- presets

ColorSchemePreset::ColorSchemePreset() : id(NewGuidText()) {}

// Throws for an unknown id instead of giving a default, which is why adding presets, targets and
// parameters fills in white. The reference points into the preset's colours, so do not keep it
// across changes to them.
const Engine::Color& ColorSchemePreset::GetColor(const std::string& colorId) const
{
    if (const Engine::Color* found = colors.Find(colorId)) return *found;
    throw Engine::KeyNotFoundException("The given key '" + colorId + "' was not present in the dictionary.");
}

// Flattens the map into two parallel lists, where key i belongs to colour i. Clearing them first
// keeps a second save from doubling the entries.
void ColorSchemePreset::OnBeforeSerialize()
{
    colorKeys.clear();
    colorVals.clear();
    for (const auto& [key, color] : colors) {
        colorKeys.push_back(key);
        colorVals.push_back(color);
    }
}

void ColorSchemePreset::OnAfterDeserialize()
{
    colors.Clear();
    // Lists of unequal length are cut to the shorter one: 3 keys with 2 colours restore two
    // entries, and GetColor then throws for the third key.
    const std::size_t pairs = std::min(colorKeys.size(), colorVals.size());
    for (std::size_t i = 0; i < pairs; ++i) colors.InsertOrAssign(colorKeys[i], colorVals[i]);
}

// ---------------------------------------------------------------- schemes

ColorScheme::ColorScheme() : id(NewGuidText()) {}

ColorScheme::ColorScheme(std::string name) : displayName(std::move(name)), id(NewGuidText()) {}

// The new preset gets white for each parameter of the present targets, so later lookups by their
// ids succeed. The active preset stays as it was and nothing is signalled.
void ColorScheme::AddPreset()
{
    auto preset = std::make_shared<ColorSchemePreset>();
    for (const auto& target : targets) {
        if (!target) continue;
        const int count = target->ParamCount();
        for (int p = 0; p < count; ++p) preset->SetColor(*target->GetColorId(p), Engine::Color::white);
    }
    presets.push_back(std::move(preset));
}

void ColorScheme::RemovePreset(int index)
{
    CheckIndex(presets, index, "index");
    presets.erase(presets.begin() + index);
    // Keeps the index in range when the tail is removed: with 3 presets and 2 active, removing the
    // last leaves 2, so the index goes back to 0. When no preset is left it is also 0, and
    // ActivePreset then throws.
    if (activePreset >= static_cast<int>(presets.size())) activePreset = 0;
}

// Existing presets get white for the new target's parameters, replacing any colour already held
// under the same ids.
void ColorScheme::AddTarget(std::shared_ptr<Target> target)
{
    if (!target) throw Engine::ArgumentNullException("target");
    const int count = target->ParamCount();
    for (const auto& preset : presets)
        for (int p = 0; p < count; ++p) preset->SetColor(*target->GetColorId(p), Engine::Color::white);
    // The pointer is moved only here because the loop above still reads the target.
    targets.push_back(std::move(target));
}

std::shared_ptr<Target> ColorScheme::GetTarget(std::string_view targetId) const
{
    for (const auto& target : targets)
        if (target && target->id == targetId) return target;
    return nullptr;
}

// Colours are erased by id, while the list entry is found by address, so a copy of a target would
// lose the colours but leave the entry.
void ColorScheme::RemoveTarget(const Target& target)
{
    const int count = target.ParamCount();
    for (const auto& preset : presets)
        for (int p = 0; p < count; ++p) preset->colors.Erase(*target.GetColorId(p));
    const auto found = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.get() == &target; });
    // This comes last because the list may hold the last reference to the target, and the argument
    // must not be used after that.
    if (found != targets.end()) targets.erase(found);
}

void ColorScheme::AddParamToTarget(const Target& target)
{
    // Expects the parameter list to have grown already, so the new parameter is the last one. With
    // no parameters the index is -1, no id results and nothing is added.
    const auto colorId = target.GetColorId(target.ParamCount() - 1);
    if (!colorId) return;
    for (const auto& preset : presets) preset->SetColor(*colorId, Engine::Color::white);
}

void ColorScheme::RemoveParamFromTarget(const Target& target)
{
    // Expects the parameter list to have shrunk already, so the count equals the index just
    // removed. It is never negative, so the id exists.
    const std::string colorId = *target.GetColorId(target.ParamCount());
    for (const auto& preset : presets) preset->colors.Erase(colorId);
}

void ColorScheme::SetActivePreset(int index)
{
    CheckIndex(presets, index, "index");
    // Stored before the notice goes out, because materials and listeners read their colours
    // through ActivePreset. Picking the preset that is already active applies it again.
    activePreset = index;
    ColorSchemeManager::PresetChanged(*this);
}

ColorSchemePreset& ColorScheme::ActivePreset() const
{
    // Checked on each read, since the index may not fit the list, as with a scheme that has no
    // presets yet.
    CheckIndex(presets, activePreset, "activePreset");
    return *presets[static_cast<std::size_t>(activePreset)];
}

const Engine::Color& ColorScheme::GetColor(const std::string& colorId) const { return ActivePreset().GetColor(colorId); }

// An index past the end is ignored, but a negative one throws.
void ColorScheme::SetColor(ColorSchemePreset& preset, const Target& target, int paramIndex, const Engine::Color& color)
{
    if (paramIndex >= target.ParamCount()) return;
    const auto colorId = target.GetColorId(paramIndex);
    if (!colorId) ThrowIndex("paramIndex");
    SetColorChecked(preset, *colorId, color, target.id);
}

void ColorScheme::SetColor(ColorSchemePreset& preset, const std::string& colorId, const Engine::Color& color)
{
    SetColorChecked(preset, colorId, color, Target::ColorIdToTargetId(colorId));
}

void ColorScheme::SetColorChecked(ColorSchemePreset& preset, const std::string& colorId, const Engine::Color& color,
                                  const std::string& targetId)
{
    // The colour id must already be in the preset, otherwise GetColor throws here; this method
    // changes colours and does not add them. An equal colour ends the call without a signal.
    if (preset.GetColor(colorId) == color) return;
    preset.SetColor(colorId, color);
    // The preset is found by address, and only a change to the active one is announced. With
    // preset 1 active, a change to preset 0 is just stored and shows once that preset is picked.
    const auto at = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.get() == &preset; });
    if (at != presets.end() && at - presets.begin() == activePreset) ColorSchemeManager::ColorChanged(*this, targetId);
}

// Writes only the scheme id and, for each non-null preset, its id and colours. Names, targets and
// the active index are left out.
Engine::Json::Value ColorScheme::ToDataJson() const
{
    Engine::Json::Value out = Engine::Json::Value::object();
    out["id"] = id;
    Engine::Json::Value list = Engine::Json::Value::array();
    for (const auto& preset : presets) {
        if (!preset) continue;
        Engine::Json::Value entry = Engine::Json::Value::object();
        entry["id"] = preset->id;
        Engine::Json::Value colors = Engine::Json::Value::object();
        for (const auto& [key, color] : preset->colors) colors[key] = Internal::ColorToJson(color);
        entry["colors"] = std::move(colors);
        list.push_back(std::move(entry));
    }
    out["presets"] = std::move(list);
    return out;
}

// ---------------------------------------------------------------- the manager

std::shared_ptr<ColorSchemeManager> ColorSchemeManager::Instance()
{
    // A missing asset leaves the instance null, so callers must check for it, and the search is
    // repeated on the next call.
    ManagerState& state = State();
    if (!state.instance && Engine::Resources::Exists(ResourceName))
        state.instance = Engine::Resources::Load<ColorSchemeManager>(ResourceName);
    return state.instance;
}

// Passing null forgets the current manager, so the next Instance() looks for the asset again.
void ColorSchemeManager::SetInstance(std::shared_ptr<ColorSchemeManager> manager) { State().instance = std::move(manager); }

ColorSchemePtr ColorSchemeManager::GetScheme(std::string_view colorSchemeId)
{
    const auto manager = Instance();
    if (!manager) return nullptr;
    for (const auto& scheme : manager->colorSchemes)
        if (scheme && scheme->id == colorSchemeId) return scheme;
    return nullptr;
}

void ColorSchemeManager::PresetChanged(ColorScheme& colorScheme)
{
    if (!Instance()) return;
    // The empty target id means all targets. Materials are written before the signal, so listeners
    // run when those are already up to date.
    ApplyColorToMaterials(&colorScheme, std::string());
    OnPresetChanged().Emit(colorScheme);
}

void ColorSchemeManager::ColorChanged(ColorScheme& colorScheme, const std::string& targetId)
{
    if (!Instance()) return;
    // Only materials of the changed target are rewritten; the others keep their colours.
    ApplyColorToMaterials(&colorScheme, targetId);
    OnColorChanged().Emit(colorScheme, targetId);
}

void ColorSchemeManager::ApplyColorToMaterials(const ColorScheme* colorScheme, const std::string& targetId)
{
    if (!colorScheme) return;
    for (const auto& target : colorScheme->targets) {
        if (!target || (!targetId.empty() && target->id != targetId)) continue;
        if (target->type != TargetTypes::MaterialSet) continue;
        const std::size_t count = target->materialSet.displayParams.size();
        for (std::size_t p = 0; p < count; ++p) {
            // Read from the active preset, and throws if there is none or it lacks the id.
            // Materials handled earlier in the loop then keep their new colours.
            const Engine::Color& color = colorScheme->GetColor(*target->GetColorId(static_cast<int>(p)));
            // Adapters may have lists of different lengths. With lists of 1 and 3 parameters,
            // position 2 is written only to the second adapter's material.
            for (const MaterialAdapter& adapter : target->materialSet.adapters)
                if (adapter.material && adapter.shaderParams.size() > p) adapter.material->SetColor(adapter.shaderParams[p], color);
        }
    }
}

Engine::Signal<ColorScheme&, const std::string&>& ColorSchemeManager::OnColorChanged()
{
    // Created on first use and kept until the program ends, so it outlives the listeners, which
    // therefore have to disconnect themselves.
    static Engine::Signal<ColorScheme&, const std::string&> signal;
    return signal;
}

Engine::Signal<ColorScheme&>& ColorSchemeManager::OnPresetChanged()
{
    static Engine::Signal<ColorScheme&> signal;
    return signal;
}

// ---------------------------------------------------------------- listeners

void ColorSchemeListener::Start()
{
    // The handlers capture this, so the tokens are kept for OnDestroy to cut both connections
    // before the object goes.
    colorToken_ = ColorSchemeManager::OnColorChanged().Connect(
        [this](ColorScheme& scheme, const std::string& targetId) { ColorSchemeManager_OnColorChanged(scheme, targetId); });
    presetToken_ = ColorSchemeManager::OnPresetChanged().Connect(
        [this](ColorScheme& scheme) { ColorSchemeManager_OnPresetChanged(scheme); });
    // Null makes the listener look up its scheme by id, which picks up the current colours,
    // including changes made before it was connected.
    ApplyColorScheme(nullptr);
}

void ColorSchemeListener::OnDestroy()
{
    // A zero token means not connected, which covers a listener destroyed before Start. Zeroing
    // both below makes a second call harmless.
    if (colorToken_) ColorSchemeManager::OnColorChanged().Disconnect(colorToken_);
    if (presetToken_) ColorSchemeManager::OnPresetChanged().Disconnect(presetToken_);
    colorToken_ = presetToken_ = 0;
}

void ColorSchemeListener::ApplyColorScheme(ColorScheme* colorScheme)
{
    // Holds the looked-up scheme for the whole call, as the code below works through a plain
    // pointer.
    ColorSchemePtr found;
    if (!colorScheme) {
        found = ColorSchemeManager::GetScheme(colorSchemeId);
        colorScheme = found.get();
    }
    if (!colorScheme) return;
    const auto target = colorScheme->GetTarget(schemeTargetId);
    if (!target) return;
    Engine::GameObject* object = GetGameObject();
    const auto colorOf = [&](std::string_view param) -> Engine::Color {
        const auto colorId = target->GetColorId(param);
        // Reached when the target's parameter list lacks the name asked for. A missing scheme,
        // target or component, by contrast, leaves the method quietly without effect.
        if (!colorId) throw Engine::KeyNotFoundException("The target '" + target->id + "' has no parameter '" + std::string(param) + "'.");
        return colorScheme->GetColor(*colorId);
    };
    switch (target->type) {
    case TargetTypes::LineRenderer:
        if (auto* line = object->GetComponent<Engine::LineRenderer>()) {
            line->SetStartColor(colorOf("startColor"));
            line->SetEndColor(colorOf("endColor"));
        }
        break;
    case TargetTypes::TrailRenderer:
        if (auto* trail = object->GetComponent<Engine::TrailRenderer>()) {
            trail->SetStartColor(colorOf("startColor"));
            trail->SetEndColor(colorOf("endColor"));
        }
        break;
    case TargetTypes::SpriteRenderer:
        if (auto* sprite = object->GetComponent<Engine::SpriteRenderer>()) sprite->color = colorOf("color");
        break;
    case TargetTypes::UiGraphic:
        if (auto* graphic = object->GetComponent<Engine::Graphic>()) graphic->color = colorOf("color");
        break;
    case TargetTypes::MaterialSet: break; // the manager writes materials
    }
}

void ColorSchemeListener::ColorSchemeManager_OnColorChanged(ColorScheme& colorScheme, const std::string& targetId)
{
    // Both ids must match, so a colour change in another target of the same scheme does no work
    // here.
    if (colorSchemeId == colorScheme.id && schemeTargetId == targetId) ApplyColorScheme(&colorScheme);
}

void ColorSchemeListener::ColorSchemeManager_OnPresetChanged(ColorScheme& colorScheme)
{
    // A new preset can change the colours of any target, so only the scheme id is compared.
    if (colorSchemeId == colorScheme.id) ApplyColorScheme(&colorScheme);
}

} // namespace Modules::UaMenu
