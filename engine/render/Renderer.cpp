/*
 * Keeps the sorting layers and answers what a draw of a renderer would use: its own material, its
 * colour and its world box. Layers live in one process-wide list where the index is both id and
 * draw order. Colour lookups go from the property block to the material to white, and world boxes
 * come from the virtual LocalBounds passed through TransformBounds.
 */
#include "engine/render/Renderer.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_COMPONENT(Renderer, "Engine")
BRIM_COMPONENT(MeshFilter, "Engine")
BRIM_COMPONENT(MeshRenderer, "Engine", .Base<Renderer>())
BRIM_COMPONENT(SkinnedMeshRenderer, "Engine", .Base<Renderer>())

namespace {

std::vector<std::string>& Layers()
{
    // Position = draw order; the id of a layer is its index here too (layers are never removed).
    static std::vector<std::string>* layers = new std::vector<std::string>{"Default"};
    return *layers;
}

int ColorId()
{
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

} // namespace

// --- SortingLayer ---

int SortingLayer::Add(std::string_view name)
{
    // An empty name or one already present adds nothing, so ids handed out earlier stay valid.
    if (name.empty()) return 0;
    auto& layers = Layers();
    auto it = std::find(layers.begin(), layers.end(), name);
    if (it != layers.end()) return static_cast<int>(it - layers.begin());
    layers.emplace_back(name);
    return static_cast<int>(layers.size() - 1);
}

int SortingLayer::NameToID(std::string_view name)
{
    auto& layers = Layers();
    auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? 0 : static_cast<int>(it - layers.begin());
}

std::string SortingLayer::IDToName(int id) { return IsValid(id) ? Layers()[static_cast<std::size_t>(id)] : std::string(); }

bool SortingLayer::IsValid(int id) { return id >= 0 && static_cast<std::size_t>(id) < Layers().size(); }

int SortingLayer::GetLayerValueFromID(int id) { return IsValid(id) ? id : 0; }

std::vector<std::string> SortingLayer::LayerNames() { return Layers(); }

// --- Renderer ---

std::shared_ptr<Engine::Material> Renderer::Material()
{
    if (!sharedMaterial) return nullptr;
    // instance_ is only compared by address. When sharedMaterial has been assigned directly, the
    // two differ and the next call makes a fresh copy.
    if (sharedMaterial.get() != instance_) {
        auto copy = std::make_shared<Engine::Material>(*sharedMaterial);
        copy->SetName(sharedMaterial->Name() + " (Instance)");
        sharedMaterial = std::move(copy);
        instance_ = sharedMaterial.get();
    }
    return sharedMaterial;
}

void Renderer::SetMaterial(std::shared_ptr<Engine::Material> material)
{
    sharedMaterial = std::move(material);
    // Marking the given material as the instance keeps Material() from copying it, so edits reach
    // everyone else who holds it.
    instance_ = sharedMaterial.get();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

Color Renderer::EffectiveColor(int propertyId) const
{
    if (auto c = block_.Values().FindColor(propertyId)) return *c;
    if (sharedMaterial && sharedMaterial->HasProperty(propertyId)) return sharedMaterial->GetColor(propertyId);
    return Color::white;
}

Color Renderer::EffectiveColor() const { return EffectiveColor(ColorId()); }

Bounds Renderer::WorldBounds() const
{
    return TransformBounds(GetTransform()->LocalToWorldMatrix(), LocalBounds());
}

Bounds MeshRenderer::LocalBounds() const
{
    // The filter's box wins over the renderer's own localBounds whenever the object has a
    // MeshFilter.
    if (const auto* filter = GetComponent<MeshFilter>()) return filter->localBounds;
    return localBounds;
}

// Only the centre takes the translation. Extents (1, 1, 1) turned 45 degrees about y become about
// (1.41, 1, 1.41), since each of the two axes adds 0.707 to x and to z.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local)
{
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Each world extent is the sum of the absolute contributions of the local axes.
    const Vector3 world{
        std::abs(m.m00) * e.x + std::abs(m.m01) * e.y + std::abs(m.m02) * e.z,
        std::abs(m.m10) * e.x + std::abs(m.m11) * e.y + std::abs(m.m12) * e.z,
        std::abs(m.m20) * e.x + std::abs(m.m21) * e.y + std::abs(m.m22) * e.z,
    };
    Bounds b;
    b.center = c;
    b.extents = world;
    return b;
}

} // namespace Engine
