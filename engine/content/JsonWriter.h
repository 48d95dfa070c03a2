// Compact JSON text written as it goes, without a Value: the very bytes Value::dump(-1)
// with error_handler_t::replace gives for the same members in the same order (no spaces;
// whole numbers in decimal; text escaped as the package escapes it, a byte that is not
// valid UTF-8 replaced by U+FFFD rather than failing).
//
//   TextWriter w;
//   w.BeginObject(); w.Key("Id"); w.Int(1); w.Key("Tags"); w.BeginArray(); w.String("a");
//   w.EndArray(); w.EndObject();        // {"Id":1,"Tags":["a"]}
//
// The caller keeps the shape: a Key before each member's value, every Begin ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Json {

class TextWriter {
public:
    // Room for a text of about this many bytes.
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Int(long long value);
    void Uint(unsigned long long value);
    void String(std::string_view value);

    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    void Separate();
    void Open(char bracket);
    void Close(char bracket);
    void Quoted(std::string_view value);

    std::string text_;
    // Per open container: whether a value has been written in it yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

} // namespace Engine::Json
