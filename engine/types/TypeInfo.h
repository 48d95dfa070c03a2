// Runtime type registry.
//
// Every class that a container, a registry or a factory must know at run time is
// described by one TypeInfo: its identity (usable as a map key: compare the
// pointers), the parts of its display name (namespace, name, generic arguments,
// nesting, array rank), its base class and interfaces, its public constructors
// with their ordered parameter types, and attributes. TypeOf<T>() gives the
// identity of any C++ type; TypeBuilder<T> (usually through BRIM_TYPE) fills in
// what a class declares. Classes can then be looked up and created by name.
#pragma once

#include "engine/types/Object.h"

#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

// One public constructor: parameter types in order and a way to call it.
struct ConstructorInfo {
    std::vector<TypeId> parameterTypes;
    // Builds the object from one argument per parameter (an empty pointer stands for none).
    std::function<ObjectPtr(std::span<const ObjectPtr>)> invoke;

    // The platform's signature text, e.g. "Void .ctor(Game.IFoo, Game.IBar)".
    std::string Signature() const;
};

class TypeInfo {
public:
    explicit TypeInfo(std::type_index cppType);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    // --- identity and display parts ---
    const std::string& Namespace() const { return namespace_; }
    // The simple name, with the arity mark of a generic type ("List`1").
    const std::string& Name() const { return name_; }
    // Namespace + "." + name; nested types are joined with "+" to their declaring type;
    // a constructed generic type adds its arguments as "[[arg full name]]" the way the platform does.
    std::string FullName() const;
    const std::string& Assembly() const { return assembly_; }
    // "FullName, Assembly".
    std::string AssemblyQualifiedName() const;
    std::type_index CppType() const { return cppType_; }
    // False for a type that no registration and no built-in table described;
    // its name then comes from the C++ compiler.
    bool IsDescribed() const { return described_; }

    bool IsInterface() const { return isInterface_; }
    bool IsAbstract() const { return isAbstract_ || isInterface_; }
    bool IsPolymorphic() const { return isPolymorphic_; }

    bool IsGenericType() const { return genericDefinition_ != nullptr || isGenericDefinition_; }
    bool IsGenericTypeDefinition() const { return isGenericDefinition_; }
    bool IsGenericParameter() const { return isGenericParameter_; }
    TypeId GenericTypeDefinition() const { return genericDefinition_; }
    const std::vector<TypeId>& GenericArguments() const { return genericArguments_; }

    bool IsArray() const { return arrayRank_ > 0; }
    int ArrayRank() const { return arrayRank_; }
    TypeId ElementType() const { return elementType_; }

    TypeId DeclaringType() const { return declaringType_; }
    bool IsNested() const { return declaringType_ != nullptr; }

    // --- relations ---
    TypeId BaseType() const { return baseType_; }
    const std::vector<TypeId>& Interfaces() const { return interfaces_; }
    // True when this type is `other`, derives from it or implements it, as far as the
    // registrations tell.
    bool IsAssignableTo(TypeId other) const;
    // True when the object's complete type is this type or derives from it (C++ RTTI;
    // needs no registration of the relation).
    bool IsInstance(const Object* object) const { return isInstance_ && object && isInstance_(object); }

    // --- construction ---
    const std::vector<ConstructorInfo>& Constructors() const { return constructors_; }
    // The public parameterless constructor, when the class has one.
    const ConstructorInfo* DefaultConstructor() const;
    // A new instance by the parameterless constructor; empty when there is none.
    ObjectPtr CreateInstance() const;

    // --- attributes (inherited through the base class chain when asked) ---
    template <class A>
    const A* GetAttribute(bool inherit = true) const
    {
        for (const TypeInfo* t = this; t; t = inherit ? t->baseType_ : nullptr) {
            for (const auto& [key, value] : t->attributes_)
                if (key == std::type_index(typeid(A))) return std::any_cast<A>(&value);
            if (!inherit) break;
        }
        return nullptr;
    }

    // --- extension data of other engine modules (serializers, component hooks) ---
    template <class E>
    E* Extension() const
    {
        for (const auto& [key, value] : extensions_)
            if (key == std::type_index(typeid(E))) return static_cast<E*>(value.get());
        return nullptr;
    }
    template <class E>
    E& EnsureExtension()
    {
        if (E* e = Extension<E>()) return *e;
        auto made = std::make_shared<E>();
        E& ref = *made;
        extensions_.emplace_back(std::type_index(typeid(E)), std::move(made));
        return ref;
    }

private:
    template <class T> friend class TypeBuilder;
    friend class TypeRegistry;
    template <class T> friend struct TypeDescription;
    template <class T> friend void DescribeDefaults(TypeInfo&);
    friend struct TypeInfoAccess;

    std::type_index cppType_;
    std::string namespace_;
    std::string name_;
    std::string assembly_;
    bool described_ = false;
    bool isInterface_ = false;
    bool isAbstract_ = false;
    bool isPolymorphic_ = false;
    bool isGenericDefinition_ = false;
    bool isGenericParameter_ = false;
    TypeId genericDefinition_ = nullptr;
    std::vector<TypeId> genericArguments_;
    int arrayRank_ = 0;
    TypeId elementType_ = nullptr;
    TypeId declaringType_ = nullptr;
    TypeId baseType_ = nullptr;
    std::vector<TypeId> interfaces_;
    std::vector<ConstructorInfo> constructors_;
    bool (*isInstance_)(const Object*) = nullptr;
    std::vector<std::pair<std::type_index, std::any>> attributes_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> extensions_;
};

} // namespace Engine
