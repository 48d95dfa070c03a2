// Markers that only the editor's property drawers read; they carry data and change
// nothing at run time.
#pragma once

#include "engine/types/TypeRegistry.h"

#include <string>

namespace Corvel {

struct ButtonAttribute {};
struct EnumArrayAttribute {
    std::string PropertyName;
    Engine::TypeId EnumType = nullptr;
};
struct EnumFlagsAttribute {};
struct PropertyValueAttribute {
    std::string propertyName;
    const std::string& PropertyName() const { return propertyName; }
};
struct SortingLayerAttribute : PropertyValueAttribute {};
struct ResourceLinkAttribute {
    Engine::TypeId resourceType = nullptr; // the engine object type when not given
};
struct SceneNameAttribute {};
struct OverrideAttribute {};
struct SerializableDictionaryAttribute {};
struct VectorCompactAttribute {};

} // namespace Corvel
