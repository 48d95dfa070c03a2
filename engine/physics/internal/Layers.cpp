/*
 * Keeps the layer names and the 32-row collision mask in one process-wide table. Queries and edits
 * go through Loaded(), which starts from the built-ins and lays the settings asset over them once
 * the runtime is up. Pair edits write both rows, so the matrix stays symmetric.
 */
#include "engine/physics/internal/Layers.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/physics/PhysicsSettings.h"

#include <array>

namespace Engine::PhysicsInternal {

namespace {

struct LayerTable {
    bool loaded = false;
    std::array<std::string, Layers::Count> names;
    std::array<std::uint32_t, Layers::Count> matrix;
};

LayerTable& Table()
{
    static LayerTable table;
    return table;
}

void SetBuiltIns(LayerTable& t)
{
    // The table is static and may still hold names from an earlier load, so clear them first.
    for (auto& n : t.names) n.clear();
    t.names[0] = "Default";
    t.names[1] = "TransparentFX";
    t.names[2] = "Ignore Raycast";
    t.names[4] = "Water";
    t.names[5] = "UI";
    t.matrix.fill(0xFFFFFFFFu);
}

int Find(const LayerTable& t, std::string_view name)
{
    // Unnamed slots hold empty strings; without this test an empty name would match the first of
    // them, layer 3 among the built-ins.
    if (name.empty()) return -1;
    for (int i = 0; i < Layers::Count; ++i)
        if (t.names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

// Names go in before the ignored pairs are read, because those pairs may use names defined by the
// same asset.
void Apply(LayerTable& t, const PhysicsSettings& settings)
{
    const std::string where = std::string("Physics settings '") + PhysicsSettings::ResourcePath + "': ";
    for (const auto& entry : settings.layers) {
        if (entry.layer < 0 || entry.layer >= Layers::Count) {
            Debug::LogWarning(where + "layer " + std::to_string(entry.layer) + " is outside 0..31; skipped");
            continue;
        }
        if (entry.name.empty()) {
            Debug::LogWarning(where + "layer " + std::to_string(entry.layer) + " has no name; skipped");
            continue;
        }
        const int other = Find(t, entry.name);
        // Restating a layer's own name is fine; a name held by another layer is refused, so Find
        // has one answer.
        if (other >= 0 && other != entry.layer) {
            Debug::LogWarning(where + "the name '" + entry.name + "' is already layer " + std::to_string(other) +
                              "; layer " + std::to_string(entry.layer) + " skipped");
            continue;
        }
        t.names[static_cast<std::size_t>(entry.layer)] = entry.name;
    }
    for (const auto& pair : settings.ignoredCollisions) {
        const int a = Find(t, pair.a), b = Find(t, pair.b);
        if (a < 0 || b < 0) {
            Debug::LogWarning(where + "ignored collision '" + pair.a + "' / '" + pair.b + "' names an unknown layer; skipped");
            continue;
        }
        // For layers 4 and 5, row 4 loses bit 5 and row 5 loses bit 4.
        t.matrix[static_cast<std::size_t>(a)] &= ~(1u << b);
        t.matrix[static_cast<std::size_t>(b)] &= ~(1u << a);
    }
}

LayerTable& Loaded()
{
    LayerTable& t = Table();
    if (t.loaded) return t;
    SetBuiltIns(t);
    // Before the runtime is up there is no content to read: answer with the built-ins
    // and read the asset once it can be read.
    if (!Runtime::IsInitialized()) return t;
    // Set before loading, so a missing asset warns once and a layer query made during the load
    // gets the built-ins instead of recursing.
    t.loaded = true;
    if (auto settings = Resources::Load<PhysicsSettings>(PhysicsSettings::ResourcePath))
        Apply(t, *settings);
    else
        Debug::LogWarning(std::string("Physics settings '") + PhysicsSettings::ResourcePath +
                          "' not found; only the built-in layers exist");
    return t;
}

const std::string& EmptyName()
{
    static const std::string empty;
    return empty;
}

} // namespace

int Layers::NameToLayer(std::string_view name) { return Find(Loaded(), name); }

const std::string& Layers::Name(int layer)
{
    if (layer < 0 || layer >= Count) return EmptyName();
    return Loaded().names[static_cast<std::size_t>(layer)];
}

bool Layers::Collide(int a, int b)
{
    a = Clamp(a);
    b = Clamp(b);
    return (Loaded().matrix[static_cast<std::size_t>(a)] >> b) & 1u;
}

const std::uint32_t* Layers::Matrix() { return Loaded().matrix.data(); }

// Rows and shifts use the numbers unclamped, unlike Collide, so both must be in 0..31.
void Layers::SetIgnore(int a, int b, bool ignore)
{
    LayerTable& t = Loaded();
    auto set = [&](int x, int y) {
        if (ignore) t.matrix[static_cast<std::size_t>(x)] &= ~(1u << y);
        else t.matrix[static_cast<std::size_t>(x)] |= 1u << y;
    };
    set(a, b);
    set(b, a);
}

void Layers::Reset()
{
    // Table() rather than Loaded(), so that a reset does not read the asset.
    LayerTable& t = Table();
    t.loaded = false;
    SetBuiltIns(t);
}

} // namespace Engine::PhysicsInternal
