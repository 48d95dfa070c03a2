// The serializer interfaces of the framework storage: a serializer writes a record to a
// stream or to text and reads it back as a new object of a requested type.
//
// Stream forms close the stream they are given, also when they fail. Errors of the
// format (malformed text, a record that does not fit its type) propagate unchanged.
#pragma once

#include "engine/io/Stream.h"
#include "engine/types/Object.h"

#include <string>

namespace Corvel {

// The mark every serializer carries; a data source asks it for one of the two forms.
class ISerializer {
public:
    virtual ~ISerializer() = default;
};

class IStreamSerializer : public virtual ISerializer {
public:
    // A null value writes the format's null.
    virtual void Serialize(Engine::Stream& stream, const Engine::Object* value) = 0;
    // Null when the stream holds the format's null.
    virtual Engine::ObjectPtr Deserialize(Engine::Stream& stream, Engine::TypeId type) = 0;
};

class IStringSerializer : public virtual ISerializer {
public:
    virtual std::string Serialize(const Engine::Object* value) = 0;
    virtual Engine::ObjectPtr Deserialize(const std::string& text, Engine::TypeId type) = 0;
};

using SerializerPtr = std::shared_ptr<ISerializer>;

} // namespace Corvel
