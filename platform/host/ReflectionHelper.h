// Member access by name, over a registry of named accessors: a class declares which of its
// fields, properties and methods may be reached by name, and callers read, write and call
// them knowing only the class and the name.
//
//   ReflectionHelper::RegisterField("price", &Product::price);
//   ReflectionHelper::RegisterProperty<Product, std::string>("Title", &Product::Title, &Product::SetTitle);
//   ReflectionHelper::RegisterMethod("Buy", &Product::Buy);
//   ReflectionHelper::RegisterStaticMethod<Product>("Find", &Product::Find, MemberAccess::NonPublic, {"id"});
//
//   auto price = ReflectionHelper::GetFieldValue<int>(&typeid(Product), &product, "price");   // std::optional<int>
//   auto buy = ReflectionHelper::CreateDelegateToMethod<bool(int)>(&typeid(Product), "Buy",
//                  BindingFlags::Instance | BindingFlags::Public, false, &product);              // empty when it does not bind
//
// Look-ups: a class is named by its std::type_info (a null class finds nothing); members are
// found among public and non-public ones, instance members when an object is given and
// static members when the object is null (the delegate makers take explicit binding flags
// instead). The object must be of the class named: the registry casts it to that class.
// Values travel as std::any; an empty std::any is null. Look-ups may come from any thread;
// register a class's members before its first look-up (a registration that replaces a
// member must not race with a call of it).
#pragma once

#include "engine/types/Exceptions.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Corvel {

// A value read as a type it does not have.
class InvalidCastException : public std::logic_error {
public:
    explicit InvalidCastException(const std::string& message = "Specified cast is not valid.") : std::logic_error(message) {}
};

enum class BindingFlags : std::uint32_t { Default = 0, Instance = 4, Static = 8, Public = 16, NonPublic = 32 };
constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(BindingFlags set, BindingFlags flag)
{
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

enum class MemberAccess { Public, NonPublic };
enum class MemberKind { Field, Property, Method };

// The descriptor of a registered member.
struct MemberInfo {
    MemberKind kind = MemberKind::Field;
    std::string name;
    std::type_index declaringType = typeid(void);
    // The value's type (fields and properties) or the result's (methods).
    std::type_index valueType = typeid(void);
    bool isStatic = false;
    MemberAccess access = MemberAccess::Public;
    bool canRead = false;
    bool canWrite = false;
    // Methods.
    std::vector<std::type_index> parameterTypes;
    std::vector<std::string> parameterNames;
};

// A callable over a method found by name, taking its arguments as a list.
class MethodDelegate {
public:
    using Invoker = std::function<std::any(const std::vector<std::any>&)>;
    MethodDelegate(std::shared_ptr<const MemberInfo> method, Invoker invoker)
        : method_(std::move(method)), invoker_(std::move(invoker))
    {
    }
    const std::vector<std::type_index>& ParameterTypes() const { return method_->parameterTypes; }
    const std::vector<std::string>& ParameterNames() const { return method_->parameterNames; }
    // One argument per parameter, each of the parameter's type (Engine::ArgumentException
    // "Parameter count mismatch." or InvalidCastException otherwise); the result, empty
    // for void.
    std::any Invoke(const std::vector<std::any>& arguments) const { return invoker_(arguments); }

private:
    std::shared_ptr<const MemberInfo> method_;
    Invoker invoker_;
};

namespace Internal {

struct Member {
    std::shared_ptr<MemberInfo> info;
    std::function<std::any(const void* obj)> get;
    std::function<void(void* obj, const std::any& value)> set;
    // std::function<R(void*, A...)>, for typed delegates.
    std::any typedInvoker;
    std::function<std::any(void* obj, const std::vector<std::any>& arguments)> dynamicInvoker;
};

void AddMember(Member member);
// The member of that kind and name, chosen by the flags; null when there is none.
const Member* FindMember(const std::type_info* type, MemberKind kind, const std::string& name, BindingFlags flags);
BindingFlags FlagsFor(const void* obj);
[[noreturn]] void ThrowBindFailure();
[[noreturn]] void ThrowCannotConvert(const std::any& value, std::type_index wanted);
std::string TypeText(std::type_index type);

template <class V>
V Cast(const std::any& value)
{
    if (const V* typed = std::any_cast<V>(&value)) return *typed;
    throw InvalidCastException();
}
template <class V>
V ConvertArgument(const std::any& value)
{
    if (const V* typed = std::any_cast<V>(&value)) return *typed;
    ThrowCannotConvert(value, typeid(V));
}
template <class T>
std::optional<T> ReadValue(const Member* member, const void* obj)
{
    if (!member || !member->get) return std::nullopt;
    std::any value = member->get(obj);
    if (!value.has_value()) return std::nullopt;
    return Cast<T>(value);
}
void WriteValue(const Member* member, void* obj, const std::any& value);

template <class R, class F>
std::any ResultOf(F&& call)
{
    if constexpr (std::is_void_v<R>) {
        call();
        return {};
    } else {
        return std::any(call());
    }
}

template <class R, class... A, std::size_t... I>
std::any InvokeDynamic(const std::function<R(void*, A...)>& target, void* obj, const std::vector<std::any>& arguments,
                       std::index_sequence<I...>)
{
    if (arguments.size() != sizeof...(A)) throw Engine::ArgumentException("Parameter count mismatch.");
    return ResultOf<R>([&] { return target(obj, ConvertArgument<std::decay_t<A>>(arguments[I])...); });
}

template <class R, class... A>
void AddMethod(std::type_index type, const std::string& name, bool isStatic, MemberAccess access,
               std::vector<std::string> parameterNames, std::function<R(void*, A...)> target)
{
    auto info = std::make_shared<MemberInfo>();
    info->kind = MemberKind::Method;
    info->name = name;
    info->declaringType = type;
    info->valueType = typeid(R);
    info->isStatic = isStatic;
    info->access = access;
    info->parameterTypes = {std::type_index(typeid(std::decay_t<A>))...};
    parameterNames.resize(sizeof...(A));
    info->parameterNames = std::move(parameterNames);
    Member member;
    member.info = std::move(info);
    member.typedInvoker = target;
    member.dynamicInvoker = [target](void* obj, const std::vector<std::any>& arguments) {
        return InvokeDynamic<R, A...>(target, obj, arguments, std::index_sequence_for<A...>{});
    };
    AddMember(std::move(member));
}

template <class V>
void AddValueMember(std::type_index type, MemberKind kind, const std::string& name, bool isStatic, MemberAccess access,
                    std::function<std::any(const void*)> get, std::function<void(void*, const V&)> set)
{
    auto info = std::make_shared<MemberInfo>();
    info->kind = kind;
    info->name = name;
    info->declaringType = type;
    info->valueType = typeid(V);
    info->isStatic = isStatic;
    info->access = access;
    info->canRead = static_cast<bool>(get);
    info->canWrite = static_cast<bool>(set);
    Member member;
    member.info = std::move(info);
    member.get = std::move(get);
    if (set)
        member.set = [set = std::move(set)](void* obj, const std::any& value) { set(obj, ConvertArgument<V>(value)); };
    AddMember(std::move(member));
}

} // namespace Internal

class ReflectionHelper {
public:
    // ---- registration. A second registration of the same kind and name replaces the first.
    template <class T, class V>
    static void RegisterField(const std::string& name, V T::*field, MemberAccess access = MemberAccess::Public)
    {
        Internal::AddValueMember<V>(
            typeid(T), MemberKind::Field, name, false, access,
            [field](const void* obj) { return std::any(static_cast<const T*>(obj)->*field); },
            [field](void* obj, const V& value) { static_cast<T*>(obj)->*field = value; });
    }
    template <class T, class V>
    static void RegisterStaticField(const std::string& name, V* field, MemberAccess access = MemberAccess::Public)
    {
        Internal::AddValueMember<V>(
            typeid(T), MemberKind::Field, name, true, access, [field](const void*) { return std::any(*field); },
            [field](void*, const V& value) { *field = value; });
    }
    // Either accessor may be null (a read-only or write-only property).
    template <class T, class V>
    static void RegisterProperty(const std::string& name, std::function<V(const T&)> get, std::function<void(T&, V)> set,
                                 MemberAccess access = MemberAccess::Public)
    {
        std::function<std::any(const void*)> getter;
        if (get) getter = [get](const void* obj) { return std::any(get(*static_cast<const T*>(obj))); };
        std::function<void(void*, const V&)> setter;
        if (set) setter = [set](void* obj, const V& value) { set(*static_cast<T*>(obj), value); };
        Internal::AddValueMember<V>(typeid(T), MemberKind::Property, name, false, access, std::move(getter), std::move(setter));
    }
    template <class T, class V>
    static void RegisterStaticProperty(const std::string& name, std::function<V()> get, std::function<void(V)> set,
                                       MemberAccess access = MemberAccess::Public)
    {
        std::function<std::any(const void*)> getter;
        if (get) getter = [get](const void*) { return std::any(get()); };
        std::function<void(void*, const V&)> setter;
        if (set) setter = [set](void*, const V& value) { set(value); };
        Internal::AddValueMember<V>(typeid(T), MemberKind::Property, name, true, access, std::move(getter), std::move(setter));
    }
    template <class T, class R, class... A>
    static void RegisterMethod(const std::string& name, R (T::*method)(A...), MemberAccess access = MemberAccess::Public,
                               std::vector<std::string> parameterNames = {})
    {
        Internal::AddMethod<R, A...>(typeid(T), name, false, access, std::move(parameterNames),
                                     std::function<R(void*, A...)>([method](void* obj, A... args) -> R {
                                         return (static_cast<T*>(obj)->*method)(std::forward<A>(args)...);
                                     }));
    }
    template <class T, class R, class... A>
    static void RegisterMethod(const std::string& name, R (T::*method)(A...) const, MemberAccess access = MemberAccess::Public,
                               std::vector<std::string> parameterNames = {})
    {
        Internal::AddMethod<R, A...>(typeid(T), name, false, access, std::move(parameterNames),
                                     std::function<R(void*, A...)>([method](void* obj, A... args) -> R {
                                         return (static_cast<const T*>(obj)->*method)(std::forward<A>(args)...);
                                     }));
    }
    template <class T, class R, class... A>
    static void RegisterStaticMethod(const std::string& name, R (*function)(A...), MemberAccess access = MemberAccess::Public,
                                     std::vector<std::string> parameterNames = {})
    {
        Internal::AddMethod<R, A...>(typeid(T), name, true, access, std::move(parameterNames),
                                     std::function<R(void*, A...)>(
                                         [function](void*, A... args) -> R { return function(std::forward<A>(args)...); }));
    }

    // ---- delegates
    // A callable of signature F bound to `instance` (null for a static method) for the method
    // of that name the flags find. When it does not bind (no such method, another
    // signature, an instance method without an instance or a static one with one): empty,
    // or Engine::ArgumentException when throwOnBindFailure.
    template <class F>
    static std::function<F> CreateDelegateToMethod(const std::type_info* type, const std::string& methodName, BindingFlags bindingFlags,
                                                   bool throwOnBindFailure, void* instance = nullptr)
    {
        const Internal::Member* member = Internal::FindMember(type, MemberKind::Method, methodName, bindingFlags);
        if (member && member->info->isStatic == (instance == nullptr))
            if (auto bound = Bind(static_cast<F*>(nullptr), *member, instance)) return bound;
        if (throwOnBindFailure) Internal::ThrowBindFailure();
        return {};
    }
    // A callable for the method that takes one argument per parameter, of the parameter's
    // type (ParameterNames() gives their names); null when the flags find no method. Meant
    // for static methods: an instance method is called without an object.
    static std::optional<MethodDelegate> CreateDelegateToMethod(const std::type_info* type, const std::string& methodName,
                                                                BindingFlags bindingFlags);
    template <class T>
    static std::function<T()> CreateDelegateToPropertyGet(const std::type_info* type, const void* obj,
                                                          const std::string& propertyName, bool throwOnBindFailure)
    {
        const Internal::Member* member = Internal::FindMember(type, MemberKind::Property, propertyName, Internal::FlagsFor(obj));
        if (member && member->get && member->info->valueType == typeid(T)) {
            auto get = member->get;
            return [get, obj] { return std::any_cast<T>(get(obj)); };
        }
        if (throwOnBindFailure) Internal::ThrowBindFailure();
        return {};
    }
    template <class T>
    static std::function<void(T)> CreateDelegateToPropertySet(const std::type_info* type, void* obj, const std::string& propertyName,
                                                              bool throwOnBindFailure)
    {
        const Internal::Member* member = Internal::FindMember(type, MemberKind::Property, propertyName, Internal::FlagsFor(obj));
        if (member && member->set && member->info->valueType == typeid(T)) {
            auto set = member->set;
            return [set, obj](T value) { set(obj, std::any(std::move(value))); };
        }
        if (throwOnBindFailure) Internal::ThrowBindFailure();
        return {};
    }

    // ---- values. Get: empty when the member is missing or its value is null;
    // InvalidCastException when it holds another type. Set: a missing member is ignored;
    // Engine::ArgumentException when the value has another type than the member.
    template <class T>
    static std::optional<T> GetPropertyValue(const std::type_info* type, const void* obj, const std::string& name)
    {
        return Internal::ReadValue<T>(Internal::FindMember(type, MemberKind::Property, name, Internal::FlagsFor(obj)), obj);
    }
    template <class T>
    static std::optional<T> GetFieldValue(const std::type_info* type, const void* obj, const std::string& name)
    {
        return Internal::ReadValue<T>(Internal::FindMember(type, MemberKind::Field, name, Internal::FlagsFor(obj)), obj);
    }
    static void SetPropertyValue(const std::type_info* type, void* obj, const std::string& name, const std::any& value);
    static void SetFieldValue(const std::type_info* type, void* obj, const std::string& name, const std::any& value);

    // ---- descriptors, or null.
    static std::shared_ptr<const MemberInfo> GetPropertyInfo(const std::type_info* type, const void* obj, const std::string& name);
    static std::shared_ptr<const MemberInfo> GetFieldInfo(const std::type_info* type, const void* obj, const std::string& name);

private:
    template <class R, class... A>
    static std::function<R(A...)> Bind(R (*)(A...), const Internal::Member& member, void* instance)
    {
        const auto* target = std::any_cast<std::function<R(void*, A...)>>(&member.typedInvoker);
        if (!target) return {};
        return [invoker = *target, instance](A... args) -> R { return invoker(instance, std::forward<A>(args)...); };
    }
};

} // namespace Corvel
