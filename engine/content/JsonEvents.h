// Reading JSON text as events, without a Value: the reader's own records filled straight
// from the text, with the refusals and messages of Engine::Json::Parse.
#pragma once

#include "engine/content/Json.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Json {

namespace detail {

// Parse's checks before the package reads (no NUL byte, nesting within its limit): false
// with Parse's message.
bool CheckedBeforeParse(std::string_view text, std::string& error);
// Parse's message for an error of the package (`failedAt`: the byte past it, 0 unknown).
std::string ParseErrorText(std::string_view text, const std::string& message, std::size_t failedAt);

// Hands the package's reading events to a reader; its error ends the reading here.
template <class Handler>
struct EventRelay {
    Handler& to;
    std::size_t failedAt = 0;
    std::string message;

    bool null() { return to.null(); }
    bool boolean(bool v) { return to.boolean(v); }
    bool number_integer(Value::number_integer_t v) { return to.number_integer(v); }
    bool number_unsigned(Value::number_unsigned_t v) { return to.number_unsigned(v); }
    bool number_float(Value::number_float_t v, const Value::string_t& text) { return to.number_float(v, text); }
    bool string(Value::string_t& v) { return to.string(v); }
    bool binary(Value::binary_t& /*v*/) { return false; } // never in JSON text
    bool start_object(std::size_t size) { return to.start_object(size); }
    bool key(Value::string_t& name) { return to.key(name); }
    bool end_object() { return to.end_object(); }
    bool start_array(std::size_t size) { return to.start_array(size); }
    bool end_array() { return to.end_array(); }
    bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::json::exception& e)
    {
        failedAt = position;
        message = e.what();
        return false;
    }
};

} // namespace detail

// Reads text as Parse does (the same checks, the same refusals, the same messages) but hands
// each reading event to `handler` instead of building a Value, so that a reader can fill
// its own records straight from the text. The handler has the package's event functions
// (null, boolean, number_integer, number_unsigned, number_float, string, start_object, key,
// end_object, start_array, end_array), each true to go on; a name written twice comes
// twice. False with `error` when the text is not JSON, or when the handler stopped.
template <class Handler>
bool ParseEvents(std::string_view text, Handler& handler, std::string& error)
{
    if (!detail::CheckedBeforeParse(text, error)) return false;
    detail::EventRelay<Handler> relay{handler, 0, {}};
    bool ok = false;
    try {
        ok = Value::sax_parse(text.begin(), text.end(), &relay, nlohmann::json::input_format_t::json, true, false);
    } catch (const nlohmann::json::exception& e) {
        relay.message = e.what();
        relay.failedAt = 0;
        ok = false;
    }
    if (!ok) error = relay.message.empty() ? "the reader stopped" : detail::ParseErrorText(text, relay.message, relay.failedAt);
    return ok;
}

} // namespace Engine::Json
