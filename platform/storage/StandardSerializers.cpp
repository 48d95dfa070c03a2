/*
 * Converts objects to JSON or BSON and back in two steps: a JsonSerializer, made for each call
 * from the stored settings, maps between object and JsonValue, and the JSON package maps between
 * JsonValue and text or bytes. The stream overloads run the same conversions as the string ones,
 * adding only the reading, writing and closing.
 */
#include "platform/storage/StandardSerializers.h"

#include "platform/storage/Base64.h"
#include "platform/storage/Converters.h"
#include "platform/storage/internal/BsonCheck.h"
#include "platform/storage/internal/StreamCloser.h"

namespace Corvel {

// ---------------------------------------------------------------- base

std::shared_ptr<const JsonSerializerSettings> StandardJsonSerializerBase::CreateDefaultSettings()
{
    // Each call builds a new settings object, so serializers constructed without settings do not
    // share one.
    auto settings = std::make_shared<JsonSerializerSettings>();
    settings->objectCreationHandling = ObjectCreationHandling::Replace;
    settings->converters.push_back(std::make_shared<ColorConverter>());
    return settings;
}

// The null test runs before the move, so the member is never left null here;
// CreateDefaultSerializer dereferences it without checking.
StandardJsonSerializerBase::StandardJsonSerializerBase(std::shared_ptr<const JsonSerializerSettings> settings)
    : serializerSettings_(settings ? std::move(settings) : CreateDefaultSettings())
{
}

// ---------------------------------------------------------------- JSON

void StandardJsonSerializer::Serialize(Engine::Stream& stream, const Engine::Object* value)
{
    // The closer comes before the conversion so that a record that cannot be serialized still
    // closes the stream. By then nothing has been written, because the text is completed first.
    Internal::StreamCloser closer(stream);
    const std::string text = Serialize(value);
    Internal::WriteTextAndClose(stream, text);
}

Engine::ObjectPtr StandardJsonSerializer::Deserialize(Engine::Stream& stream, Engine::TypeId type)
{
    return Deserialize(Internal::ReadTextAndClose(stream), type);
}

std::string StandardJsonSerializer::Serialize(const Engine::Object* value)
{
    const JsonSerializer serializer = CreateDefaultSerializer();
    return serializer.Dump(serializer.WriteObject(value));
}

Engine::ObjectPtr StandardJsonSerializer::Deserialize(const std::string& text, Engine::TypeId type)
{
    return CreateDefaultSerializer().ReadObject(JsonValue::parse(text), type);
}

// ---------------------------------------------------------------- BSON

std::vector<std::uint8_t> StandardBsonSerializer::ToBson(const Engine::Object* value) const
{
    // The package throws a type error when the root is not an object, so a value that turns into
    // an array, a number or null has no BSON form.
    return JsonValue::to_bson(CreateDefaultSerializer().WriteObject(value));
}

Engine::ObjectPtr StandardBsonSerializer::FromBson(const std::vector<std::uint8_t>& bytes, Engine::TypeId type) const
{
    // Before the package reads it: its reader would recurse through any depth and take a
    // malformed document on trust.
    Internal::CheckBsonDocument(bytes);
    return CreateDefaultSerializer().ReadObject(JsonValue::from_bson(bytes), type);
}

void StandardBsonSerializer::Serialize(Engine::Stream& stream, const Engine::Object* value)
{
    Internal::StreamCloser closer(stream);
    stream.Write(ToBson(value));
    closer.Close();
}

Engine::ObjectPtr StandardBsonSerializer::Deserialize(Engine::Stream& stream, Engine::TypeId type)
{
    Internal::StreamCloser closer(stream);
    const std::vector<std::uint8_t> bytes = stream.ReadToEnd();
    // All bytes are in memory by now, so the stream is closed before decoding and a malformed
    // document raises with it already closed.
    closer.Close();
    return FromBson(bytes, type);
}

// BSON contains NULs and other bytes that are not text, hence the Base64. The empty document 05 00
// 00 00 00, for example, becomes "BQAAAAA=".
std::string StandardBsonSerializer::Serialize(const Engine::Object* value) { return Base64Encode(ToBson(value)); }

Engine::ObjectPtr StandardBsonSerializer::Deserialize(const std::string& text, Engine::TypeId type)
{
    return FromBson(Base64Decode(text), type);
}

} // namespace Corvel

BRIM_TYPE(Corvel::StandardJsonSerializerBase, "Modules.Corvel")
BRIM_TYPE(Corvel::StandardJsonSerializer, "Modules.Corvel", .Base<Corvel::StandardJsonSerializerBase>())
BRIM_TYPE(Corvel::StandardBsonSerializer, "Modules.Corvel", .Base<Corvel::StandardJsonSerializerBase>())
