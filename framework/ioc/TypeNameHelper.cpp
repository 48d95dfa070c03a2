/*
 * Builds C#-style type names by appending to one string. Write picks the form for a type, and the
 * helpers call it again for enclosing types, generic arguments and array elements. Both flags pass
 * unchanged through that recursion, so they apply to nested names as well.
 */
#include "framework/ioc/TypeNameHelper.h"

#include <cstdint>
#include <unordered_map>

namespace Corvel {

namespace {

using Engine::TypeId;
using Engine::TypeOf;

// Built on first use, which avoids depending on the order in which static objects are initialized
// across source files.
const std::unordered_map<TypeId, const char*>& BuiltInNames()
{
    static const std::unordered_map<TypeId, const char*> names = {
        {TypeOf<void>(), "void"},           {TypeOf<Engine::Void>(), "void"},     {TypeOf<bool>(), "bool"},
        {TypeOf<std::uint8_t>(), "byte"},   {TypeOf<char>(), "char"},             {TypeOf<Engine::Decimal>(), "decimal"},
        {TypeOf<double>(), "double"},       {TypeOf<float>(), "float"},           {TypeOf<std::int32_t>(), "int"},
        {TypeOf<std::int64_t>(), "long"},   {TypeOf<Engine::Object>(), "object"}, {TypeOf<std::int8_t>(), "sbyte"},
        {TypeOf<std::int16_t>(), "short"},  {TypeOf<std::string>(), "string"},   {TypeOf<std::uint32_t>(), "uint"},
        {TypeOf<std::uint64_t>(), "ulong"}, {TypeOf<std::uint16_t>(), "ushort"},
    };
    return names;
}

void Write(std::string& out, TypeId type, bool fullName, bool includeNames);

// The name without the generic arguments: namespace (or enclosing type) and name.
void WriteQualifiedName(std::string& out, TypeId type, bool fullName, bool includeNames)
{
    if (fullName) {
        if (TypeId outer = type->DeclaringType()) {
            // The outer type writes its own namespace, so the inner one adds only '+':
            // Game.Outer+Inner.
            Write(out, outer, fullName, includeNames);
            out += '+';
        } else if (!type->Namespace().empty()) {
            out += type->Namespace();
            out += '.';
        }
    }
}

void WriteGeneric(std::string& out, TypeId type, bool fullName, bool includeNames)
{
    WriteQualifiedName(out, type, fullName, includeNames);
    const std::string& name = type->Name();
    // The name of a generic type carries a backtick and its parameter count: "List`1" is cut at
    // index 4 to give "List".
    auto mark = name.find('`');
    if (mark == std::string::npos) {
        out += name;
        return;
    }
    out.append(name, 0, mark);
    out += '<';
    const auto& args = type->GenericArguments();
    for (std::size_t i = 0; i < args.size(); ++i) {
        Write(out, args[i], fullName, includeNames);
        if (i + 1 < args.size()) {
            out += ',';
            // An unnamed parameter prints nothing, so the space is left out too: an open
            // two-parameter type ends in <,> while a closed one reads <string, int>.
            if (includeNames || !args[i + 1]->IsGenericParameter()) out += ' ';
        }
    }
    out += '>';
}

void WriteArray(std::string& out, TypeId type, bool fullName, bool includeNames)
{
    std::vector<int> ranks;
    TypeId inner = type;
    // Collects ranks from the outside in and prints them in that order after the innermost
    // element: an array of int[,] gives ranks 1 and 2, hence int[][,].
    while (inner->IsArray()) {
        ranks.push_back(inner->ArrayRank());
        inner = inner->ElementType();
    }
    Write(out, inner, fullName, includeNames);
    for (int rank : ranks) {
        out += '[';
        // One comma fewer than the rank: rank 1 gives [] and rank 3 gives [,,].
        out.append(static_cast<std::size_t>(rank - 1), ',');
        out += ']';
    }
}

void Write(std::string& out, TypeId type, bool fullName, bool includeNames)
{
    // A null type adds nothing, so its display name is an empty string.
    if (!type) return;
    if (type->IsGenericType()) {
        WriteGeneric(out, type, fullName, includeNames);
    } else if (type->IsArray()) {
        WriteArray(out, type, fullName, includeNames);
    } else if (auto it = BuiltInNames().find(type); it != BuiltInNames().end()) {
        // Keywords ignore fullName: a string is "string", with no namespace.
        out += it->second;
    } else if (type->IsGenericParameter()) {
        if (includeNames) out += type->Name();
    } else if (fullName) {
        WriteQualifiedName(out, type, fullName, includeNames);
        out += type->Name();
    } else {
        out += type->Name();
    }
}

} // namespace

std::string TypeNameHelper::GetTypeDisplayName(Engine::TypeId type, bool fullName, bool includeGenericParameterNames)
{
    std::string out;
    Write(out, type, fullName, includeGenericParameterNames);
    return out;
}

} // namespace Corvel
