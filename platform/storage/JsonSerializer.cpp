/*
 * Converts registered objects to and from JSON by the type-erased functions kept on their type,
 * and holds the converter lookup and error reporting that the header's templates share.
 */
#include "platform/storage/JsonSerializer.h"

namespace Corvel {

const JsonConverter* JsonSerializer::FindConverter(Engine::TypeId type) const
{
    // Null entries in the list are skipped.
    for (const auto& converter : settings_.converters)
        if (converter && converter->CanConvert(type)) return converter.get();
    return nullptr;
}

void JsonSerializer::ThrowIfFailed(const Engine::Json::ReadContext& ctx)
{
    // Joins the collected errors into one message, such as "first; second".
    if (ctx.Ok()) return;
    std::string message = ctx.errors.front();
    for (std::size_t i = 1; i < ctx.errors.size(); ++i) message += "; " + ctx.errors[i];
    throw JsonSerializationException(message);
}

void JsonSerializer::ThrowUnregistered(Engine::TypeId type)
{
    throw JsonSerializationException("Type '" + (type ? type->FullName() : std::string("(null)")) +
                                     "' has no JSON form: register it with BRIM_SERIALIZABLE.");
}

JsonValue JsonSerializer::WriteObject(const Engine::Object* value) const
{
    if (!value) return nullptr;
    // The form is looked up by the object's runtime type, not by a type the caller names.
    const auto* form = value->GetType()->Extension<Internal::SerializableType>();
    if (!form) ThrowUnregistered(value->GetType());
    JsonValue out;
    form->write(*this, *value, out);
    return out;
}

Engine::ObjectPtr JsonSerializer::ReadObject(const JsonValue& json, Engine::TypeId type) const
{
    const auto* form = type ? type->Extension<Internal::SerializableType>() : nullptr;
    // Tested before null, so an unregistered type throws even for JSON null.
    if (!form) ThrowUnregistered(type);
    if (json.is_null()) return nullptr;
    Engine::ObjectPtr made = type->CreateInstance();
    if (!made)
        throw JsonSerializationException("Type '" + type->FullName() + "' cannot be created: it has no public parameterless constructor.");
    Engine::Json::ReadContext ctx;
    form->read(*this, json, *made, ctx);
    // On any error the partly filled object is dropped, unlike Populate, which leaves its target
    // changed.
    ThrowIfFailed(ctx);
    return made;
}

std::string JsonSerializer::Dump(const JsonValue& json) const
{
    // An indent of -1 gives compact text on one line.
    return json.dump(settings_.formatting == Formatting::Indented ? 2 : -1);
}

} // namespace Corvel
