/*
 * Spells out type names, decides assignability and creates default instances from the metadata
 * held in TypeInfo. FullName and AssemblyQualifiedName call each other to write generic arguments
 * of any nesting depth, while Object finds its own TypeInfo through the registry.
 */
#include "engine/types/TypeInfo.h"

#include "engine/types/TypeRegistry.h"

namespace Engine {

TypeInfo::TypeInfo(std::type_index cppType) : cppType_(cppType) {}

std::string TypeInfo::FullName() const
{
    std::string out;
    if (declaringType_) {
        // A nested type takes its namespace from the outermost type, as in "N.Outer+Inner"; its
        // own namespace_ is not used.
        out = declaringType_->FullName();
        out += '+';
    } else if (!namespace_.empty()) {
        out = namespace_;
        out += '.';
    }
    out += name_;
    if (genericDefinition_ && !genericArguments_.empty()) {
        out += '[';
        for (std::size_t i = 0; i < genericArguments_.size(); ++i) {
            if (i) out += ',';
            out += '[';
            // Each argument gets its own brackets because its qualified name may contain a comma:
            // "N.Pair[[N.A, Core],[N.B, Core]]".
            out += genericArguments_[i]->AssemblyQualifiedName();
            out += ']';
        }
        out += ']';
    }
    return out;
}

std::string TypeInfo::AssemblyQualifiedName() const
{
    if (assembly_.empty()) return FullName();
    return FullName() + ", " + assembly_;
}

bool TypeInfo::IsAssignableTo(TypeId other) const
{
    if (!other) return false;
    if (other == this) return true;
    // Polymorphic types count as Object even when no base link leads there.
    if (other == TypeOf<Object>() && isPolymorphic_) return true;
    // Recursing here also finds interfaces that are reached only through other interfaces.
    for (TypeId i : interfaces_)
        if (i->IsAssignableTo(other)) return true;
    return baseType_ && baseType_->IsAssignableTo(other);
}

const ConstructorInfo* TypeInfo::DefaultConstructor() const
{
    for (const auto& c : constructors_)
        if (c.parameterTypes.empty()) return &c;
    return nullptr;
}

ObjectPtr TypeInfo::CreateInstance() const
{
    const ConstructorInfo* ctor = DefaultConstructor();
    // Without a parameterless constructor the result is null, not an exception.
    return ctor ? ctor->invoke({}) : nullptr;
}

std::string ConstructorInfo::Signature() const
{
    // The platform prints primitive parameter types by their simple name and every
    // other type by its full name.
    std::string out = "Void .ctor(";
    for (std::size_t i = 0; i < parameterTypes.size(); ++i) {
        if (i) out += ", ";
        TypeId t = parameterTypes[i];
        out += (t->Namespace() == "System" && t->GenericArguments().empty()) ? t->Name() : t->FullName();
    }
    out += ')';
    return out;
}

// Dereferencing this gives the dynamic type, except during construction or destruction, when
// typeid names the class whose constructor or destructor is running.
TypeId Object::GetType() const { return TypeRegistry::FromCpp(std::type_index(typeid(*this))); }

std::string Object::ToString() const { return GetType()->FullName(); }

} // namespace Engine
