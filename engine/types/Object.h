// Root of every engine-visible object: scene objects, components, assets and the
// services that containers and factories create. Such objects are held by
// std::shared_ptr (scene objects are owned by their scene), and a request for an
// interface is a dynamic_pointer_cast from the stored object.
#pragma once

#include <memory>
#include <string>

namespace Engine {

class TypeInfo;
using TypeId = const TypeInfo*;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // The registered runtime type of the complete object (see TypeRegistry.h).
    TypeId GetType() const;

    // Text shown for the object in log lines and messages; by default the type's display name.
    virtual std::string ToString() const;
};

using ObjectPtr = std::shared_ptr<Object>;

} // namespace Engine
