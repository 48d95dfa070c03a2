// Shared variables: named values of a behaviour tree that its tasks read and write.
//
// A SharedVariable is a reference to a value cell. A task field of a shared type (say
// `SharedFloat speed = 2.0f;`) starts with a cell of its own; when the tree asset binds
// the field to a tree variable ({"$var": "Speed"}), the field refers to the tree's cell
// from then on, so every task bound to "Speed" and the tree's SetVariableValue("Speed", x)
// see one value. Copying a shared variable copies the reference (both then name the same
// cell): write values with SetValue; assigning another variable to a bound field unbinds
// it from the tree.
//
// JSON forms:
//   a task field     5, [1, 2, 3], "text" (a value of its own) or {"$var": "Name"} (bound)
//   a tree variable  {"$type": "SharedFloat", "name": "Speed", "value": 5}
// Scene references (SharedGameObject, SharedTransform, SharedObject<Component>) cannot be
// stored in an asset: their value is null until the game sets it.
//
// A game's own variable class derives from SharedObject<T> (or SharedVariableOf<T>) and is
// registered with BRIM_RECORD(..., .Base<Engine::BT::SharedVariable>()) so that a tree
// asset can declare it by name.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/types/Object.h"
#include "engine/types/TypeRegistry.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine::BT {

namespace detail {

struct VariableCell {
    virtual ~VariableCell() = default;
    std::string name; // empty for a task's own value
};

template <class T>
struct TypedCell final : VariableCell {
    T value{};
};

template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T, class... From>
bool AssignNumber(const std::any& in, T& out)
{
    bool done = false;
    ((!done && in.type() == typeid(From) ? (out = static_cast<T>(std::any_cast<From>(in)), done = true) : false), ...);
    return done;
}

// Fills `out` from a value of its own type or of a type that converts without loss of
// meaning: any number for a number or enumeration, a pointer for a handle, a base object
// pointer for a typed one, a C string for a string.
template <class T>
bool ConvertAny(const std::any& in, T& out)
{
    if (const T* same = std::any_cast<T>(&in)) {
        out = *same;
        return true;
    }
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return AssignNumber<T, float, double, std::int32_t, std::int64_t, std::uint32_t, std::uint64_t, std::int16_t,
                            std::uint16_t, std::int8_t, std::uint8_t, bool, long long, unsigned long long>(in, out);
    } else if constexpr (IsHandle<T>::value) {
        using E = typename T::element_type;
        if (auto* p = std::any_cast<E*>(&in)) {
            out = T(*p);
            return true;
        }
        if (in.type() == typeid(std::nullptr_t)) {
            out = T();
            return true;
        }
        return false;
    } else if constexpr (IsSharedPtr<T>::value) {
        using E = typename T::element_type;
        if (in.type() == typeid(std::nullptr_t)) {
            out.reset();
            return true;
        }
        if constexpr (std::is_polymorphic_v<E>) {
            if (auto* p = std::any_cast<ObjectPtr>(&in)) {
                auto typed = std::dynamic_pointer_cast<E>(*p);
                if (*p && !typed) return false;
                out = std::move(typed);
                return true;
            }
        }
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* p = std::any_cast<const char*>(&in)) {
            out = *p ? *p : "";
            return true;
        }
        if (auto* p = std::any_cast<std::string_view>(&in)) {
            out = std::string(*p);
            return true;
        }
        return false;
    } else {
        return false;
    }
}

// Whether the content reader has a form for values of T.
template <class T>
struct HasJsonForm {
    static constexpr bool value =
        std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
        std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
        std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> || std::is_same_v<T, Rect> ||
        std::is_same_v<T, Vector2Int> || std::is_same_v<T, Vector3Int> || std::is_same_v<T, Bounds> ||
        std::is_same_v<T, AnimationCurve> || std::is_same_v<T, Gradient> || Reflected<T> ||
        Json::detail::CustomRead<T>;
};
template <class E>
struct HasJsonForm<std::shared_ptr<E>> {
    static constexpr bool value = std::is_base_of_v<Object, E>;
};
template <class E, class A>
struct HasJsonForm<std::vector<E, A>> {
    static constexpr bool value = HasJsonForm<E>::value;
};

// Scene objects are held by handle, everything else by shared pointer.
template <class T>
using ObjectRef = std::conditional_t<std::is_base_of_v<SceneObject, T>, Handle<T>, std::shared_ptr<T>>;

} // namespace detail

class SharedVariable : public Object {
public:
    // The variable's name in its tree; empty for a task's value of its own.
    const std::string& Name() const { return cell_->name; }
    // True when this refers to a tree variable (a bound field, or the variable itself).
    bool IsShared() const { return !cell_->name.empty(); }
    // True when both refer to the same value cell.
    bool SameVariable(const SharedVariable& other) const { return cell_ == other.cell_; }

    // The C++ type of the value (the identity compared when binding).
    virtual TypeId ValueType() const = 0;
    virtual std::any GetValueAny() const = 0;
    // False, with the value unchanged, when `value` does not convert (see ConvertAny).
    virtual bool SetValueAny(const std::any& value) = 0;

    // Refers to the same cell as `other` from now on. False (and unchanged) when the value
    // types differ.
    bool BindTo(const SharedVariable& other);

    // A new variable of the same class with a cell of its own, named `name`, holding a
    // copy of this value.
    virtual std::shared_ptr<SharedVariable> Clone(std::string name) const = 0;

    // The value alone in JSON (no "$var").
    virtual void ReadValue(const Json::Value& value, Json::ReadContext& ctx) = 0;
    virtual void WriteValue(Json::Value& value, Json::WriteContext& ctx) const = 0;

    // The field form: a value, or {"$var": "Name"} for the variable of the tree being built.
    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

    std::string ToString() const override;

protected:
    explicit SharedVariable(std::shared_ptr<detail::VariableCell> cell) : cell_(std::move(cell)) {}

    std::shared_ptr<detail::VariableCell> cell_;

private:
    friend struct VariableAccess;
};

// Internal: naming a tree's own variables (the runtime and its content reader).
struct VariableAccess {
    static void SetName(SharedVariable& variable, std::string name) { variable.cell_->name = std::move(name); }
};

template <class T>
class SharedVariableOf : public SharedVariable {
public:
    using value_type = T;

    SharedVariableOf() : SharedVariable(std::make_shared<detail::TypedCell<T>>()) {}
    // A new variable of its own holding `value` (a field's default: SharedFloat speed = 2.0f).
    SharedVariableOf(T value) : SharedVariableOf() { Cell().value = std::move(value); }

    const T& Value() const { return Cell().value; }
    void SetValue(T value) { Cell().value = std::move(value); }

    TypeId ValueType() const override { return TypeOf<T>(); }
    std::any GetValueAny() const override { return Cell().value; }
    bool SetValueAny(const std::any& value) override { return detail::ConvertAny(value, Cell().value); }

    std::shared_ptr<SharedVariable> Clone(std::string name) const override
    {
        auto made = std::dynamic_pointer_cast<SharedVariable>(GetType()->CreateInstance());
        if (!made || made->ValueType() != ValueType()) made = MakeFallback();
        made->SetValueAny(GetValueAny());
        VariableAccess::SetName(*made, std::move(name));
        return made;
    }

    void ReadValue(const Json::Value& value, Json::ReadContext& ctx) override
    {
        if constexpr (detail::IsHandle<T>::value) {
            if (!value.is_null()) ctx.Error("a scene reference cannot be stored in a tree asset (use null)");
        } else if constexpr (detail::HasJsonForm<T>::value) {
            Json::Read(value, Cell().value, ctx);
        } else {
            if (!value.is_null()) ctx.Error("this variable's value has no content form (use null)");
        }
    }
    void WriteValue(Json::Value& value, Json::WriteContext& ctx) const override
    {
        if constexpr (!detail::IsHandle<T>::value && detail::HasJsonForm<T>::value) Json::Write(value, Cell().value, ctx);
        else value = nullptr;
    }

protected:
    // The variable made when this class cannot be created by the registry.
    virtual std::shared_ptr<SharedVariable> MakeFallback() const { return std::make_shared<SharedVariableOf<T>>(); }

private:
    detail::TypedCell<T>& Cell() const { return static_cast<detail::TypedCell<T>&>(*cell_); }
};

// A reference to any object: a scene object or component by handle (null once it is
// destroyed), anything else by shared pointer.
template <class T>
class SharedObject : public SharedVariableOf<detail::ObjectRef<T>> {
    using Base = SharedVariableOf<detail::ObjectRef<T>>;

public:
    using Base::Base;
    SharedObject(T* object)
        requires std::is_base_of_v<SceneObject, T>
        : Base(Handle<T>(object))
    {
    }

    // The object, or nullptr when unset or destroyed.
    T* Get() const
    {
        if constexpr (detail::IsHandle<detail::ObjectRef<T>>::value) return this->Value().Get();
        else return this->Value().get();
    }

protected:
    std::shared_ptr<SharedVariable> MakeFallback() const override { return std::make_shared<SharedObject<T>>(); }
};

// The variable classes a tree asset names.
class SharedFloat : public SharedVariableOf<float> {
public:
    using SharedVariableOf::SharedVariableOf;
};
class SharedInt : public SharedVariableOf<std::int32_t> {
public:
    using SharedVariableOf::SharedVariableOf;
};
class SharedBool : public SharedVariableOf<bool> {
public:
    using SharedVariableOf::SharedVariableOf;
};
class SharedString : public SharedVariableOf<std::string> {
public:
    using SharedVariableOf::SharedVariableOf;
    SharedString(const char* text) : SharedVariableOf(std::string(text ? text : "")) {}
};
class SharedVector3 : public SharedVariableOf<Vector3> {
public:
    using SharedVariableOf::SharedVariableOf;
};
class SharedAnimationCurve : public SharedVariableOf<AnimationCurve> {
public:
    using SharedVariableOf::SharedVariableOf;
};
class SharedGameObject : public SharedObject<GameObject> {
public:
    using SharedObject::SharedObject;
};
class SharedTransform : public SharedObject<Transform> {
public:
    using SharedObject::SharedObject;
};

namespace detail {

// The variable class made for a value of type V (SetVariableValue on a missing name).
template <class V> struct VariableClassFor { using type = SharedVariableOf<V>; };
template <> struct VariableClassFor<float> { using type = SharedFloat; };
template <> struct VariableClassFor<double> { using type = SharedFloat; };
template <> struct VariableClassFor<std::int32_t> { using type = SharedInt; };
template <> struct VariableClassFor<bool> { using type = SharedBool; };
template <> struct VariableClassFor<std::string> { using type = SharedString; };
template <> struct VariableClassFor<Vector3> { using type = SharedVector3; };
template <> struct VariableClassFor<AnimationCurve> { using type = SharedAnimationCurve; };
template <> struct VariableClassFor<GameObject*> { using type = SharedGameObject; };
template <> struct VariableClassFor<Handle<GameObject>> { using type = SharedGameObject; };
template <> struct VariableClassFor<Transform*> { using type = SharedTransform; };
template <> struct VariableClassFor<Handle<Transform>> { using type = SharedTransform; };
template <class U> struct VariableClassFor<U*> { using type = SharedObject<U>; };
template <class U> struct VariableClassFor<Handle<U>> { using type = SharedObject<U>; };
template <class U> struct VariableClassFor<std::shared_ptr<U>> { using type = SharedObject<U>; };

} // namespace detail

} // namespace Engine::BT
