/*
 * Appends JSON to one growing string, with each key, value and opening bracket first passing
 * through a shared step that decides on the comma. That step relies on a stack with one flag per
 * open container and a mark left by the last key, so calls must come in document order.
 */
#include "engine/content/JsonWriter.h"

#include "engine/content/Json.h"

#include <charconv>

namespace Engine::Json {

namespace {

// Text the package writes as it stands: printable ASCII without a quote or a backslash.
bool Plain(std::string_view text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

} // namespace

void TextWriter::Separate()
{
    // A value right after its key takes no comma, since the key already wrote one if needed.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) text_ += ',';
    filled_.back() = true;
}

void TextWriter::Open(char bracket)
{
    // Runs before the push, so the comma and the filled mark belong to the parent container.
    Separate();
    text_ += bracket;
    filled_.push_back(false);
}

void TextWriter::Close(char bracket)
{
    text_ += bracket;
    if (!filled_.empty()) filled_.pop_back();
}

void TextWriter::Key(std::string_view name)
{
    Separate();
    Quoted(name);
    text_ += ':';
    afterKey_ = true;
}

void TextWriter::Null()
{
    Separate();
    text_ += "null";
}

void TextWriter::Bool(bool value)
{
    Separate();
    text_ += value ? "true" : "false";
}

void TextWriter::Int(long long value)
{
    Separate();
    // The longest 64-bit value, sign included, takes 20 characters, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
}

void TextWriter::Uint(unsigned long long value)
{
    Separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
}

void TextWriter::String(std::string_view value)
{
    Separate();
    Quoted(value);
}

void TextWriter::Quoted(std::string_view value)
{
    if (Plain(value)) {
        text_ += '"';
        text_ += value;
        text_ += '"';
        return;
    }
    // Escapes, non-ASCII and broken UTF-8 are the package's own to write, byte for byte.
    text_ += Value(std::string(value)).dump(-1, ' ', false, Value::error_handler_t::replace);
}

} // namespace Engine::Json
