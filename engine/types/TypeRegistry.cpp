/*
 * Keeps one TypeInfo for each C++ type asked for and indexes described types by
 * assembly-qualified, full and simple name, so that they can be found and created from text.
 * Intern makes the entry and runs its describe callback. Registrations and generic descriptions
 * set the names and then call IndexNames, which has to run again whenever a part of the name
 * changes. Generic definitions and types constructed at run time have no C++ type of their own, so
 * a separate list owns them. The registry functions share a single state behind a single lock.
 */
#include "engine/types/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace Engine {

namespace {

struct RegistryState {
    // Recursive because Intern runs the describe callback while holding the lock, and that
    // callback may call Intern, OpenGeneric or IndexNames again on the same thread.
    std::recursive_mutex mutex;
    // The map owns its entries through pointers, so a TypeId stays valid when the table grows and
    // rehashes.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byCpp;
    // Owns the open definitions, their parameters and the types made by MakeGenericType.
    std::deque<std::unique_ptr<TypeInfo>> openGenerics;
    std::unordered_map<std::string, TypeId> byAssemblyQualifiedName;
    std::unordered_map<std::string, TypeId> byFullName;
    // The assembly-qualified and full name under which a type was last filed. IndexNames needs
    // them to remove the old entries, since by then the type already answers with its new name.
    std::unordered_map<TypeId, std::pair<std::string, std::string>> indexedKeys;
    std::unordered_map<std::string, std::vector<TypeId>> bySimpleName;
    std::map<std::pair<TypeId, std::vector<TypeId>>, TypeId> constructedGenerics;
    std::vector<TypeId> described;
};

RegistryState& State()
{
    static RegistryState* state = new RegistryState(); // never destroyed: used from static destructors
    return *state;
}

// The result is a view into the caller's text, so it must not outlive that text. Only spaces and
// tabs are removed.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

} // namespace

namespace detail {

std::string DemangledName(std::type_index type)
{
    int status = 0;
    // The demangler allocates the buffer with malloc, so it has to be freed here. When demangling
    // fails the raw type name is used instead.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    return name;
}

void ApplyCppName(TypeInfo& info)
{
    // An undescribed type shows its C++ name: namespace parts joined with '.', the
    // last part as the name. Template arguments stay in the name as written.
    std::string full = DemangledName(info.CppType());
    std::string ns;
    std::string name = full;
    // Counts open angle brackets and parentheses, so that a "::" inside template arguments does
    // not split the name. "Game::UI::Panel<A::B>" splits before "Panel" and gives the namespace
    // "Game.UI" and the name "Panel<A::B>".
    int depth = 0;
    std::size_t split = std::string::npos;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        char c = full[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && full[i + 1] == ':') split = i;
    }
    if (split != std::string::npos) {
        ns = full.substr(0, split);
        name = full.substr(split + 2);
        for (std::size_t pos = 0; (pos = ns.find("::", pos)) != std::string::npos;) ns.replace(pos, 2, ".");
    }
    TypeInfoAccess::SetNames(info, ns, name, "");
    // Must follow SetNames, which marks the type as described.
    TypeInfoAccess::SetDescribed(info, false);
}

} // namespace detail

TypeInfo& TypeRegistry::Intern(std::type_index cppType, void (*describe)(TypeInfo&))
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.byCpp.find(cppType);
    if (it != s.byCpp.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>(cppType);
    TypeInfo& ref = *info;
    // Stored before describe runs, so a nested request for the same type finds this entry instead
    // of making a second one. The reference stays good even if describe adds further types to the
    // map.
    s.byCpp.emplace(cppType, std::move(info));
    if (describe) describe(ref);
    return ref;
}

TypeId TypeRegistry::FromCpp(std::type_index cppType)
{
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.byCpp.find(cppType);
        if (it != s.byCpp.end()) return it->second.get();
    }
    // The lock was released above, so another thread may have added the type meanwhile. Intern
    // looks again under its own lock and then returns that entry.
    return &Intern(cppType, [](TypeInfo& info) { detail::ApplyCppName(info); });
}

TypeId TypeRegistry::OpenGeneric(std::string_view ns, std::string_view name,
                                 std::initializer_list<std::string_view> parameterNames, std::string_view assembly)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string full = std::string(ns) + "." + std::string(name);
    auto found = s.byFullName.find(full);
    if (found != s.byFullName.end() && found->second->IsGenericTypeDefinition()) return found->second;

    // The void type index is only a placeholder. The definition is not entered in byCpp, so it
    // cannot be mistaken for the real void.
    auto def = std::make_unique<TypeInfo>(std::type_index(typeid(void)));
    TypeInfoAccess::SetNames(*def, ns, name, assembly);
    TypeInfo& defRef = *def;
    s.openGenerics.push_back(std::move(def));
    std::vector<TypeId> params;
    for (auto paramName : parameterNames) {
        auto param = std::make_unique<TypeInfo>(std::type_index(typeid(void)));
        TypeInfoAccess::SetNames(*param, "", paramName, assembly);
        TypeInfoAccess::MarkGenericParameter(*param);
        params.push_back(param.get());
        s.openGenerics.push_back(std::move(param));
    }
    TypeInfoAccess::MarkGenericDefinition(defRef, std::move(params));
    s.byFullName[full] = &defRef;
    return &defRef;
}

void TypeRegistry::IndexNames(TypeInfo& info)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto old = s.indexedKeys.find(&info);
    if (old != s.indexedKeys.end()) {
        auto a = s.byAssemblyQualifiedName.find(old->second.first);
        // The old name is removed only while it still leads to this type, because a later
        // registration may have taken it over.
        if (a != s.byAssemblyQualifiedName.end() && a->second == &info) s.byAssemblyQualifiedName.erase(a);
        auto f = s.byFullName.find(old->second.second);
        if (f != s.byFullName.end() && f->second == &info) s.byFullName.erase(f);
    } else {
        // Added on the first indexing only, so renaming a type neither repeats it in All() nor
        // moves it.
        s.described.push_back(&info);
    }
    // The first type filed for a definition and its arguments stays. std::map<K, V> and
    // std::unordered_map<K, V> both describe Dictionary`2, so MakeGenericType returns whichever
    // was indexed first.
    if (info.GenericTypeDefinition()) s.constructedGenerics.emplace(std::make_pair(info.GenericTypeDefinition(), info.GenericArguments()), &info);
    // The previous simple name is not recorded, so every list is searched. This can leave an empty
    // list behind, which FindBySimpleName treats as unknown.
    for (auto& [simple, list] : s.bySimpleName) std::erase(list, &info);
    if (!info.IsGenericTypeDefinition()) s.bySimpleName[info.Name()].push_back(&info);
    std::string aqn = info.AssemblyQualifiedName();
    std::string full = info.FullName();
    // Unlike the generic table, the name tables let the latest registration of a name win.
    s.byAssemblyQualifiedName[aqn] = &info;
    s.byFullName[full] = &info;
    s.indexedKeys[&info] = {aqn, full};
}

TypeId TypeRegistry::FindByAssemblyQualifiedName(std::string_view name)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.byAssemblyQualifiedName.find(std::string(Trim(name)));
    return it == s.byAssemblyQualifiedName.end() ? nullptr : it->second;
}

TypeId TypeRegistry::FindByFullName(std::string_view fullName)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.byFullName.find(std::string(Trim(fullName)));
    return it == s.byFullName.end() ? nullptr : it->second;
}

TypeId TypeRegistry::FindByName(std::string_view name)
{
    name = Trim(name);
    if (name.find(',') != std::string_view::npos) {
        if (TypeId t = FindByAssemblyQualifiedName(name)) return t;
        // "Ns.Name, Assembly" whose assembly differs: the platform would not find it.
        return nullptr;
    }
    return FindByFullName(name);
}

TypeId TypeRegistry::FindBySimpleName(std::string_view name, bool* ambiguous)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Cleared first, so a null result with the flag still false means unknown rather than
    // ambiguous.
    if (ambiguous) *ambiguous = false;
    auto it = s.bySimpleName.find(std::string(Trim(name)));
    if (it == s.bySimpleName.end() || it->second.empty()) return nullptr;
    if (it->second.size() > 1) {
        if (ambiguous) *ambiguous = true;
        return nullptr;
    }
    return it->second.front();
}

ObjectPtr TypeRegistry::CreateInstance(std::string_view name)
{
    TypeId type = FindByName(name);
    return type ? type->CreateInstance() : nullptr;
}

TypeId TypeRegistry::MakeGenericType(TypeId definition, const std::vector<TypeId>& arguments)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto key = std::make_pair(definition, arguments);
    auto it = s.constructedGenerics.find(key);
    if (it != s.constructedGenerics.end()) return it->second;
    auto made = std::make_unique<TypeInfo>(std::type_index(typeid(void)));
    TypeInfoAccess::SetNames(*made, definition->Namespace(), definition->Name(), definition->Assembly());
    TypeInfoAccess::SetGeneric(*made, definition, arguments);
    TypeInfo& ref = *made;
    s.openGenerics.push_back(std::move(made));
    // Files the new type in constructedGenerics as well, so the next call with the same key finds
    // it. SetGeneric has to come first, since the key is read from the type.
    IndexNames(ref);
    return &ref;
}

std::vector<TypeId> TypeRegistry::All()
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.described;
}

} // namespace Engine
