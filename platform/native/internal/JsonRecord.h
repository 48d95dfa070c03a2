// A record read from JSON text, for the callbacks that hand their answers over as JSON.
#pragma once

#include "engine/content/Json.h"
#include "engine/types/Exceptions.h"

#include <string>
#include <string_view>

namespace Corvel::InteropServices::Internal {

// Engine::ArgumentException when the text is no JSON or does not fit T.
template <class T>
T ParseJsonRecord(std::string_view text)
{
    Engine::Json::Value value;
    std::string error;
    if (!Engine::Json::Parse(text, value, error)) throw Engine::ArgumentException("The callback's JSON cannot be read: " + error);
    T record{};
    Engine::Json::ReadContext context;
    context.file = "callback";
    Engine::Json::Read(value, record, context);
    if (!context.errors.empty())
        throw Engine::ArgumentException("The callback's JSON does not fit its record: " + context.errors.front());
    return record;
}

} // namespace Corvel::InteropServices::Internal
