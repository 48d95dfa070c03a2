// Renderers: the components that would put an object on screen, kept as state.
//
// Nothing is drawn. Each renderer holds what a draw would use (material, property block,
// sorting, shadow switches) and answers where it is (WorldBounds: the renderer's local box
// through the object's transform), so tests, tools and the scene snapshot can read it.
//
// Materials: sharedMaterial is the asset, possibly shared by many renderers. Material()
// makes a copy of it for this renderer the first time it is called (named
// "<name> (Instance)"), puts the copy in sharedMaterial and returns it from then on, so
// changing it changes this renderer only. Property blocks override single properties
// without a copy.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// The named sorting layers of the project. "Default" (id 0) always exists; more are added
// in order, and a layer's value is its position in that order.
class SortingLayer {
public:
    // The id of a layer, adding it when new (empty names give 0).
    static int Add(std::string_view name);
    // 0 for an unknown name (the engine reads unknown as the default layer).
    static int NameToID(std::string_view name);
    // Empty for an unknown id.
    static std::string IDToName(int id);
    static bool IsValid(int id);
    // The layer's position in the draw order; 0 for unknown ids.
    static int GetLayerValueFromID(int id);
    static std::vector<std::string> LayerNames();
};

class Renderer : public Behaviour {
public:
    std::shared_ptr<Engine::Material> sharedMaterial;
    int sortingLayerID = 0;
    // Order inside the sorting layer; higher draws later (on top).
    int sortingOrder = 0;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // A box in the object's local space used when the renderer has no shape of its own.
    Bounds localBounds{Vector3::zero, Vector3::one};

    BRIM_FIELDS(sharedMaterial, sortingLayerID, sortingOrder, shadowCastingMode, receiveShadows, localBounds)

    // This renderer's own material (see the banner); null when there is no material at all.
    std::shared_ptr<Engine::Material> Material();
    // Puts a material in place as this renderer's own.
    void SetMaterial(std::shared_ptr<Engine::Material> material);
    bool HasMaterialInstance() const { return sharedMaterial && sharedMaterial.get() == instance_; }

    std::string SortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }
    // An unknown name selects the default layer.
    void SetSortingLayerName(std::string_view name) { sortingLayerID = SortingLayer::NameToID(name); }

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies this renderer's block into `out` (cleared when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return !block_.IsEmpty(); }

    // The colour a draw would use for a property: the block's value, else the material's,
    // else white.
    Color EffectiveColor(int propertyId) const;
    Color EffectiveColor() const;

    // Active in the hierarchy and enabled.
    bool IsVisible() const { return IsActiveAndEnabled(); }
    // The box the renderer covers in its object's space.
    virtual Bounds LocalBounds() const { return localBounds; }
    // LocalBounds through the object's transform, as an axis-aligned world box.
    virtual Bounds WorldBounds() const;

private:
    MaterialPropertyBlock block_;
    // The material this renderer made or was given as its own.
    const Engine::Material* instance_ = nullptr;
};

// Which mesh an object shows (by name; meshes themselves are not loaded) and its box.
class MeshFilter : public Component {
public:
    std::string meshName;
    Bounds localBounds{Vector3::zero, Vector3::one};

    BRIM_FIELDS(meshName, localBounds)
};

// Draws its object's MeshFilter; its box is the filter's (else localBounds).
class MeshRenderer : public Renderer {
public:
    Bounds LocalBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::string meshName;
    Handle<Transform> rootBone;
    bool updateWhenOffscreen = false;

    BRIM_FIELDS_DERIVED(Renderer, meshName, rootBone, updateWhenOffscreen)
};

// Transforms the corners of a local box and returns their axis-aligned hull.
Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);

} // namespace Engine
