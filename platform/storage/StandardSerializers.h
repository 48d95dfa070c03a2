// The framework's two serializers over the JSON package: JSON text and BSON, each to and
// from a stream or a string.
//
// StandardJsonSerializer: UTF-8 JSON text without a byte-order mark (one is honoured on
// reading). StandardBsonSerializer: one BSON document, whose root must be an object; its
// string form is the standard padded Base64 of the document's bytes. A document is checked
// whole before it is read (sizes, NULs, booleans, UTF-8, nothing after it, at most 256
// levels deep; see internal/BsonCheck.h): a malformed one is the package's parse error.
//
// Both close every stream they are given, also when they fail; the package's errors
// (nlohmann::json::exception, JsonSerializationException, the Base64 reader's) propagate
// unchanged. Stateless apart from their settings: one may be shared.
#pragma once

#include "platform/storage/JsonSerializer.h"
#include "platform/storage/Serializers.h"

#include <memory>

namespace Corvel {

class StandardJsonSerializerBase : public Engine::Object {
public:
    // Replace object creation and one ColorConverter.
    static std::shared_ptr<const JsonSerializerSettings> CreateDefaultSettings();

    const std::shared_ptr<const JsonSerializerSettings>& SerializerSettings() const { return serializerSettings_; }
    virtual JsonSerializer CreateDefaultSerializer() const { return JsonSerializer(*serializerSettings_); }

protected:
    // Null takes the default settings.
    explicit StandardJsonSerializerBase(std::shared_ptr<const JsonSerializerSettings> settings);

    std::shared_ptr<const JsonSerializerSettings> serializerSettings_;
};

class StandardJsonSerializer final : public StandardJsonSerializerBase, public IStreamSerializer, public IStringSerializer {
public:
    StandardJsonSerializer() : StandardJsonSerializerBase(nullptr) {}
    explicit StandardJsonSerializer(std::shared_ptr<const JsonSerializerSettings> settings)
        : StandardJsonSerializerBase(std::move(settings)) {}

    void Serialize(Engine::Stream& stream, const Engine::Object* value) override;
    Engine::ObjectPtr Deserialize(Engine::Stream& stream, Engine::TypeId type) override;
    std::string Serialize(const Engine::Object* value) override;
    Engine::ObjectPtr Deserialize(const std::string& text, Engine::TypeId type) override;
};

class StandardBsonSerializer final : public StandardJsonSerializerBase, public IStreamSerializer, public IStringSerializer {
public:
    StandardBsonSerializer() : StandardJsonSerializerBase(nullptr) {}
    explicit StandardBsonSerializer(std::shared_ptr<const JsonSerializerSettings> settings)
        : StandardJsonSerializerBase(std::move(settings)) {}

    void Serialize(Engine::Stream& stream, const Engine::Object* value) override;
    Engine::ObjectPtr Deserialize(Engine::Stream& stream, Engine::TypeId type) override;
    std::string Serialize(const Engine::Object* value) override;
    Engine::ObjectPtr Deserialize(const std::string& text, Engine::TypeId type) override;

private:
    std::vector<std::uint8_t> ToBson(const Engine::Object* value) const;
    Engine::ObjectPtr FromBson(const std::vector<std::uint8_t>& bytes, Engine::TypeId type) const;
};

} // namespace Corvel
