// What the engine needs to know about a component class to create, copy and
// re-point it without knowing the class: kept as an extension of its TypeInfo and
// filled the first time the class is used with AddComponent<T>() or registered.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/types/TypeRegistry.h"

#include <memory>
#include <unordered_map>

namespace Engine {

// Old object -> its copy, for the objects of one Instantiate.
using RemapTable = std::unordered_map<const SceneObject*, SceneObject*>;

struct ComponentType {
    std::shared_ptr<Component> (*create)() = nullptr;
    void (*copyFields)(const Component& from, Component& to) = nullptr;
    void (*remap)(Component& component, const RemapTable& table) = nullptr;
    std::uint8_t tickMask = 0;
    bool isTransform = false;
    // The class's number for the look-up tables of ComponentCast and the per-class lists
    // of live components.
    std::uint32_t index = detail::kNoComponentType;
};

namespace detail {

template <class F> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {};
template <class F> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class F> struct IsStdArray : std::false_type {};
template <class T, std::size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class F>
void RemapField(F& field, const RemapTable& table);

struct RemapVisitor {
    const RemapTable* table;
    template <class F>
    void operator()(const char*, F& field) { RemapField(field, *table); }
};

template <class F>
void RemapField(F& field, const RemapTable& table)
{
    if constexpr (IsHandle<F>::value) {
        if (!field.IsAlive()) return;
        auto it = table.find(field.RawObject());
        if (it != table.end()) {
            using E = typename F::element_type;
            field = F(SceneObjectCast<E>(it->second));
        }
    } else if constexpr (IsVector<F>::value || IsStdArray<F>::value) {
        for (auto& element : field) RemapField(element, table);
    } else if constexpr (Reflected<F>) {
        RemapVisitor visitor{&table};
        field.VisitFields(visitor);
    }
}

} // namespace detail

template <class T>
const ComponentType& ComponentTypeOf()
{
    static const ComponentType* const type = [] {
        auto& info = const_cast<TypeInfo&>(*TypeOf<T>());
        ComponentType& ct = info.EnsureExtension<ComponentType>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            ct.create = []() -> std::shared_ptr<Component> { return std::make_shared<T>(); };
        ct.copyFields = [](const Component& from, Component& to) {
            CopyFields(static_cast<const T&>(from), static_cast<T&>(to));
        };
        ct.remap = [](Component& component, const RemapTable& table) {
            detail::RemapVisitor visitor{&table};
            static_cast<T&>(component).VisitFields(visitor);
        };
        ct.tickMask = detail::TickMaskOf<T>();
        ct.isTransform = std::is_base_of_v<Transform, T>;
        if (ct.index == detail::kNoComponentType) ct.index = detail::NextComponentTypeIndex();
        return &ct;
    }();
    return *type;
}

// The component description of a registered type, or nullptr.
inline const ComponentType* ComponentTypeOf(TypeId type) { return type ? type->Extension<ComponentType>() : nullptr; }

} // namespace Engine
