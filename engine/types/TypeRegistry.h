// TypeOf<T>() identities, the by-name registry and the one-line class registration.
//
//   // in Foo.cpp, once per class:
//   BRIM_TYPE(Foo, "Game.Services", .Base<ServiceBase>().Implements<IFoo>().Ctor<std::shared_ptr<IBar>>())
//   BRIM_INTERFACE(IFoo, "Game.Services")
//
// A class derived from Engine::Object that is default constructible gets its public
// parameterless constructor described automatically. Ctor<Args...>() adds one
// constructor; an argument of type std::shared_ptr<U> is the service U, one of type
// std::vector<std::shared_ptr<U>> is the read-only list of U (IReadOnlyList<U>).
#pragma once

#include "engine/types/TypeInfo.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace Engine {

// Identity markers for platform types that have no C++ counterpart of their own.
template <class T> struct IReadOnlyList {};
template <class T> struct IReadOnlyCollection {};
template <class T> struct IEnumerable {};
template <class T, int Rank = 1> struct Array {};
struct Decimal { double value = 0; };
struct Void {};

// The result of a list request: the element type and the items in order.
class ObjectArray final : public Object {
public:
    ObjectArray(TypeId elementType, std::vector<ObjectPtr> items)
        : elementType(elementType), items(std::move(items)) {}
    TypeId elementType;
    std::vector<ObjectPtr> items;
};

class TypeRegistry {
public:
    // The TypeInfo of a C++ type, made on first request. `describe` fills in the
    // built-in defaults once.
    static TypeInfo& Intern(std::type_index cppType, void (*describe)(TypeInfo&));
    // The TypeInfo of an object's complete type (made on demand for undescribed types).
    static TypeId FromCpp(std::type_index cppType);

    // An open generic definition such as List`1, made once per full name.
    static TypeId OpenGeneric(std::string_view ns, std::string_view name,
                              std::initializer_list<std::string_view> parameterNames,
                              std::string_view assembly = "mscorlib");

    // Look-ups by the names that a registration gave. A name can be looked up
    // assembly-qualified ("Ns.Name, Assembly") or by full name ("Ns.Name").
    static TypeId FindByAssemblyQualifiedName(std::string_view name);
    static TypeId FindByFullName(std::string_view fullName);
    // Either form; surrounding blanks are ignored.
    static TypeId FindByName(std::string_view name);
    // By the simple class name alone; nullptr when unknown or when several classes
    // share it (then *ambiguous is set).
    static TypeId FindBySimpleName(std::string_view name, bool* ambiguous = nullptr);
    // A new instance of the named class by its parameterless constructor; empty when
    // the name is unknown or the class has none.
    static ObjectPtr CreateInstance(std::string_view name);

    // The constructed generic type of a definition and arguments: the one a C++ type
    // describes when there is one, else a type made at run time (no constructors).
    static TypeId MakeGenericType(TypeId definition, const std::vector<TypeId>& arguments);

    // Every described type, in registration order.
    static std::vector<TypeId> All();

    // Records a described type under its names (called by TypeBuilder).
    static void IndexNames(TypeInfo& info);

    // The default assembly name of registrations that do not give one.
    static constexpr std::string_view kDefaultAssembly = "Brimrock";
};

namespace detail {

std::string DemangledName(std::type_index type);
void ApplyCppName(TypeInfo& info);

template <class T>
bool IsInstanceOf(const Object* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

} // namespace detail

// Specialise to describe a non-registered type (built-ins and generic containers).
template <class T>
struct TypeDescription {
    static constexpr bool kDescribed = false;
    static void Describe(TypeInfo&) {}
};

struct TypeInfoAccess {
    static void SetNames(TypeInfo& info, std::string_view ns, std::string_view name, std::string_view assembly)
    {
        info.namespace_ = std::string(ns);
        info.name_ = std::string(name);
        info.assembly_ = std::string(assembly);
        info.described_ = true;
    }
    static void SetGeneric(TypeInfo& info, TypeId definition, std::vector<TypeId> args)
    {
        info.genericDefinition_ = definition;
        info.genericArguments_ = std::move(args);
    }
    static void SetDescribed(TypeInfo& info, bool described) { info.described_ = described; }
    static void MarkGenericParameter(TypeInfo& info) { info.isGenericParameter_ = true; }
    static void MarkGenericDefinition(TypeInfo& info, std::vector<TypeId> parameters)
    {
        info.isGenericDefinition_ = true;
        info.genericArguments_ = std::move(parameters);
    }
    static void SetArray(TypeInfo& info, TypeId element, int rank)
    {
        info.elementType_ = element;
        info.arrayRank_ = rank;
    }
};

template <class T>
void DescribeDefaults(TypeInfo& info);

template <class T>
TypeId TypeOf()
{
    using U = std::remove_cvref_t<T>;
    static TypeInfo* const info = &TypeRegistry::Intern(std::type_index(typeid(U)), &DescribeDefaults<U>);
    return info;
}

inline TypeId TypeOf(const Object& object) { return object.GetType(); }

// How a constructor parameter maps to a requested type and back.
template <class P>
struct ParamTraits {
    static_assert(sizeof(P) == 0, "constructor parameters must be std::shared_ptr<U> or std::vector<std::shared_ptr<U>>");
};
template <class U>
struct ParamTraits<std::shared_ptr<U>> {
    static TypeId Type() { return TypeOf<U>(); }
    static std::shared_ptr<U> From(const ObjectPtr& value) { return std::dynamic_pointer_cast<U>(value); }
};
template <class U>
struct ParamTraits<std::vector<std::shared_ptr<U>>> {
    static TypeId Type() { return TypeOf<IReadOnlyList<U>>(); }
    static std::vector<std::shared_ptr<U>> From(const ObjectPtr& value)
    {
        std::vector<std::shared_ptr<U>> out;
        if (auto array = std::dynamic_pointer_cast<ObjectArray>(value)) {
            out.reserve(array->items.size());
            for (const auto& item : array->items) out.push_back(std::dynamic_pointer_cast<U>(item));
        }
        return out;
    }
};

template <class T>
class TypeBuilder {
public:
    TypeBuilder(std::string_view ns, std::string_view name, std::string_view assembly = TypeRegistry::kDefaultAssembly)
        : info_(const_cast<TypeInfo&>(*TypeOf<T>()))
    {
        TypeInfoAccess::SetNames(info_, ns, SimpleName(name), assembly);
        TypeRegistry::IndexNames(info_);
    }

    // The class this one derives from (for relations and inherited attributes).
    template <class B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>, "Base<B>: T must derive from B");
        info_.baseType_ = TypeOf<B>();
        return *this;
    }
    template <class... I>
    TypeBuilder& Implements()
    {
        static_assert((std::is_base_of_v<I, T> && ...), "Implements<I>: T must derive from I");
        (info_.interfaces_.push_back(TypeOf<I>()), ...);
        return *this;
    }
    TypeBuilder& Interface()
    {
        info_.isInterface_ = true;
        info_.constructors_.clear();
        return *this;
    }
    template <class Outer>
    TypeBuilder& NestedIn()
    {
        info_.declaringType_ = TypeOf<Outer>();
        TypeRegistry::IndexNames(info_);
        return *this;
    }
    TypeBuilder& GenericOf(TypeId definition, std::vector<TypeId> arguments)
    {
        TypeInfoAccess::SetGeneric(info_, definition, std::move(arguments));
        TypeRegistry::IndexNames(info_);
        return *this;
    }
    template <class... Args>
    TypeBuilder& Ctor()
    {
        static_assert(std::is_constructible_v<T, Args...>, "Ctor<Args...>: no such constructor");
        if constexpr (sizeof...(Args) == 0) {
            if (info_.DefaultConstructor()) return *this;
        }
        ConstructorInfo ctor;
        ctor.parameterTypes = {ParamTraits<Args>::Type()...};
        ctor.invoke = [](std::span<const ObjectPtr> args) -> ObjectPtr {
            return Invoke<Args...>(args, std::index_sequence_for<Args...>{});
        };
        info_.constructors_.push_back(std::move(ctor));
        return *this;
    }
    // Drops the automatically described parameterless constructor (a class whose
    // parameterless constructor is not public on the platform side).
    TypeBuilder& NoDefaultCtor()
    {
        std::erase_if(info_.constructors_, [](const ConstructorInfo& c) { return c.parameterTypes.empty(); });
        return *this;
    }
    template <class A>
    TypeBuilder& Attribute(A value)
    {
        info_.attributes_.emplace_back(std::type_index(typeid(A)), std::any(std::move(value)));
        return *this;
    }
    TypeInfo& Info() { return info_; }

private:
    static std::string_view SimpleName(std::string_view name)
    {
        auto pos = name.rfind("::");
        return pos == std::string_view::npos ? name : name.substr(pos + 2);
    }
    template <class... Args, std::size_t... I>
    static ObjectPtr Invoke(std::span<const ObjectPtr> args, std::index_sequence<I...>)
    {
        if (args.size() != sizeof...(Args)) throw std::invalid_argument("constructor argument count");
        return std::make_shared<T>(ParamTraits<Args>::From(args[I])...);
    }

    TypeInfo& info_;
};

template <class T>
void DescribeDefaults(TypeInfo& info)
{
    info.isPolymorphic_ = std::is_polymorphic_v<T>;
    info.isAbstract_ = std::is_abstract_v<T>;
    if constexpr (std::is_polymorphic_v<T>) info.isInstance_ = &detail::IsInstanceOf<T>;
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        ConstructorInfo ctor;
        ctor.invoke = [](std::span<const ObjectPtr>) -> ObjectPtr { return std::make_shared<T>(); };
        info.constructors_.push_back(std::move(ctor));
    }
    if constexpr (TypeDescription<T>::kDescribed)
        TypeDescription<T>::Describe(info);
    else
        detail::ApplyCppName(info);
}

// --- built-in platform names ---
#define BRIM_BUILTIN_TYPE(CppType, Ns, Name)                                                    \
    template <>                                                                                 \
    struct TypeDescription<CppType> {                                                           \
        static constexpr bool kDescribed = true;                                                \
        static void Describe(TypeInfo& info) { TypeInfoAccess::SetNames(info, Ns, Name, "mscorlib"); } \
    };

BRIM_BUILTIN_TYPE(void, "System", "Void")
BRIM_BUILTIN_TYPE(Void, "System", "Void")
BRIM_BUILTIN_TYPE(bool, "System", "Boolean")
BRIM_BUILTIN_TYPE(std::uint8_t, "System", "Byte")
BRIM_BUILTIN_TYPE(char, "System", "Char")
BRIM_BUILTIN_TYPE(Decimal, "System", "Decimal")
BRIM_BUILTIN_TYPE(double, "System", "Double")
BRIM_BUILTIN_TYPE(float, "System", "Single")
BRIM_BUILTIN_TYPE(std::int32_t, "System", "Int32")
BRIM_BUILTIN_TYPE(std::int64_t, "System", "Int64")
BRIM_BUILTIN_TYPE(Object, "System", "Object")
BRIM_BUILTIN_TYPE(std::int8_t, "System", "SByte")
BRIM_BUILTIN_TYPE(std::int16_t, "System", "Int16")
BRIM_BUILTIN_TYPE(std::string, "System", "String")
BRIM_BUILTIN_TYPE(std::uint32_t, "System", "UInt32")
BRIM_BUILTIN_TYPE(std::uint64_t, "System", "UInt64")
BRIM_BUILTIN_TYPE(std::uint16_t, "System", "UInt16")
#undef BRIM_BUILTIN_TYPE

#define BRIM_GENERIC_TYPE1(Template, Ns, Name)                                                  \
    template <class T>                                                                          \
    struct TypeDescription<Template> {                                                          \
        static constexpr bool kDescribed = true;                                                \
        static void Describe(TypeInfo& info)                                                    \
        {                                                                                       \
            TypeInfoAccess::SetNames(info, Ns, Name, "mscorlib");                               \
            TypeInfoAccess::SetGeneric(info, TypeRegistry::OpenGeneric(Ns, Name, {"T"}), {TypeOf<T>()}); \
            TypeRegistry::IndexNames(info);                                                     \
        }                                                                                       \
    };

BRIM_GENERIC_TYPE1(std::vector<T>, "System.Collections.Generic", "List`1")
BRIM_GENERIC_TYPE1(IReadOnlyList<T>, "System.Collections.Generic", "IReadOnlyList`1")
BRIM_GENERIC_TYPE1(IReadOnlyCollection<T>, "System.Collections.Generic", "IReadOnlyCollection`1")
BRIM_GENERIC_TYPE1(IEnumerable<T>, "System.Collections.Generic", "IEnumerable`1")
#undef BRIM_GENERIC_TYPE1

template <class K, class V>
struct TypeDescription<std::map<K, V>> {
    static constexpr bool kDescribed = true;
    static void Describe(TypeInfo& info)
    {
        TypeInfoAccess::SetNames(info, "System.Collections.Generic", "Dictionary`2", "mscorlib");
        TypeInfoAccess::SetGeneric(info, TypeRegistry::OpenGeneric("System.Collections.Generic", "Dictionary`2", {"TKey", "TValue"}),
                                   {TypeOf<K>(), TypeOf<V>()});
        TypeRegistry::IndexNames(info);
    }
};
template <class K, class V>
struct TypeDescription<std::unordered_map<K, V>> : TypeDescription<std::map<K, V>> {};

template <class T, int Rank>
struct TypeDescription<Array<T, Rank>> {
    static constexpr bool kDescribed = true;
    static void Describe(TypeInfo& info)
    {
        TypeId element = TypeOf<T>();
        std::string name = element->Name() + "[" + std::string(static_cast<std::size_t>(Rank - 1), ',') + "]";
        TypeInfoAccess::SetNames(info, element->Namespace(), name, element->Assembly());
        TypeInfoAccess::SetArray(info, element, Rank);
    }
};

} // namespace Engine

#define BRIM_TYPES_CAT2(a, b) a##b
#define BRIM_TYPES_CAT(a, b) BRIM_TYPES_CAT2(a, b)

// Registers class T under namespace NS; the optional rest is a builder chain.
#define BRIM_TYPE(T, NS, ...)                                                                    \
    static const bool BRIM_TYPES_CAT(brimTypeRegistration_, __COUNTER__) =                       \
        ((void)(::Engine::TypeBuilder<T>(NS, #T) __VA_ARGS__), true);

// As BRIM_TYPE with an explicit assembly name.
#define BRIM_TYPE_IN(T, NS, ASSEMBLY, ...)                                                       \
    static const bool BRIM_TYPES_CAT(brimTypeRegistration_, __COUNTER__) =                       \
        ((void)(::Engine::TypeBuilder<T>(NS, #T, ASSEMBLY) __VA_ARGS__), true);

#define BRIM_INTERFACE(T, NS, ...) BRIM_TYPE(T, NS, .Interface() __VA_ARGS__)
