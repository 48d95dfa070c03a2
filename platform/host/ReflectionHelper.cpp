/*
 * Keeps the process-wide table of named members and the non-template half of the helper over it.
 * Registration goes through AddMember, and reads, writes and delegates start at FindMember, which
 * picks an entry by class, kind, name and binding flags. The mutex guards only the table:
 * accessors run after it is released, so they may use the registry themselves.
 */
#include "platform/host/ReflectionHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace Corvel {

namespace Internal {

namespace {

using Key = std::tuple<std::type_index, MemberKind, std::string, bool>;

struct Registry {
    std::mutex mutex;
    // Members are never removed, so the pointers FindMember hands out stay valid.
    std::map<Key, std::unique_ptr<Member>> members;
};

Registry& TheRegistry()
{
    // Built on first use, so registrations made during static initialization find it ready, and
    // never deleted, so look-ups during shutdown still work.
    static auto* registry = new Registry();
    return *registry;
}

bool AccessAllowed(MemberAccess access, BindingFlags flags)
{
    return access == MemberAccess::Public ? HasFlag(flags, BindingFlags::Public) : HasFlag(flags, BindingFlags::NonPublic);
}

} // namespace

void AddMember(Member member)
{
    auto& registry = TheRegistry();
    const MemberInfo& info = *member.info;
    // Parameter types are not part of the key, so overloads of a method share one slot and the
    // last registered wins. An instance and a static member of the same name are kept apart.
    Key key{info.declaringType, info.kind, info.name, info.isStatic};
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.members[key];
    // Assigns into the existing object instead of replacing the pointer, so addresses FindMember
    // gave out earlier stay valid.
    if (slot) *slot = std::move(member);
    else slot = std::make_unique<Member>(std::move(member));
}

const Member* FindMember(const std::type_info* type, MemberKind kind, const std::string& name, BindingFlags flags)
{
    if (!type) return nullptr;
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Instance members are tried first. With both flags set, an instance member whose access the
    // flags exclude does not end the search: a static one of that name can still match.
    for (bool isStatic : {false, true}) {
        if (!HasFlag(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance)) continue;
        auto it = registry.members.find(Key{std::type_index(*type), kind, name, isStatic});
        if (it != registry.members.end() && AccessAllowed(it->second->info->access, flags)) return it->second.get();
    }
    return nullptr;
}

BindingFlags FlagsFor(const void* obj)
{
    // Tying the flags to the object means a null one can match only static members, so an instance
    // accessor is never handed null by the value look-ups.
    return (obj ? BindingFlags::Instance : BindingFlags::Static) | BindingFlags::Public | BindingFlags::NonPublic;
}

void ThrowBindFailure()
{
    throw Engine::ArgumentException("Cannot bind to the target method because its signature is not compatible with that of the delegate type.");
}

std::string TypeText(std::type_index type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If demangling
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void ThrowCannotConvert(const std::any& value, std::type_index wanted)
{
    const std::string given = value.has_value() ? TypeText(value.type()) : std::string("null");
    throw Engine::ArgumentException("Object of type '" + given + "' cannot be converted to type '" + TypeText(wanted) + "'.");
}

void WriteValue(const Member* member, void* obj, const std::any& value)
{
    // A read-only property has an empty setter, and calling that would throw
    // std::bad_function_call, so the write is dropped as for a missing member.
    if (member && member->set) member->set(obj, value);
}

} // namespace Internal

std::optional<MethodDelegate> ReflectionHelper::CreateDelegateToMethod(const std::type_info* type, const std::string& methodName,
                                                                       BindingFlags bindingFlags)
{
    const Internal::Member* member = Internal::FindMember(type, MemberKind::Method, methodName, bindingFlags);
    if (!member) return std::nullopt;
    // Copied, so the delegate keeps working with this invoker even if the method is registered
    // again later.
    auto invoker = member->dynamicInvoker;
    return MethodDelegate(member->info, [invoker](const std::vector<std::any>& arguments) { return invoker(nullptr, arguments); });
}

void ReflectionHelper::SetPropertyValue(const std::type_info* type, void* obj, const std::string& name, const std::any& value)
{
    Internal::WriteValue(Internal::FindMember(type, MemberKind::Property, name, Internal::FlagsFor(obj)), obj, value);
}

void ReflectionHelper::SetFieldValue(const std::type_info* type, void* obj, const std::string& name, const std::any& value)
{
    Internal::WriteValue(Internal::FindMember(type, MemberKind::Field, name, Internal::FlagsFor(obj)), obj, value);
}

std::shared_ptr<const MemberInfo> ReflectionHelper::GetPropertyInfo(const std::type_info* type, const void* obj, const std::string& name)
{
    const Internal::Member* member = Internal::FindMember(type, MemberKind::Property, name, Internal::FlagsFor(obj));
    return member ? member->info : nullptr;
}

std::shared_ptr<const MemberInfo> ReflectionHelper::GetFieldInfo(const std::type_info* type, const void* obj, const std::string& name)
{
    const Internal::Member* member = Internal::FindMember(type, MemberKind::Field, name, Internal::FlagsFor(obj));
    return member ? member->info : nullptr;
}

} // namespace Corvel
