// A value from outside (a script line, an argument, a file's text) as a message may quote
// it: at most a few dozen characters, so a megabyte of input never becomes a megabyte of
// log, and with every byte that could steer a terminal written as an escape.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

// Characters (UTF-8 code points) a message quotes of a value.
inline constexpr std::size_t ExcerptLength = 80;

// The text as printable UTF-8: control characters (C0, DEL, C1) as \n, \r, \t or \xNN,
// a backslash doubled, a byte that is not part of valid UTF-8 as \xNN. A text longer than
// `maxChars` keeps its first `maxChars` characters followed by "... (N bytes)".
std::string Excerpt(std::string_view text, std::size_t maxChars = ExcerptLength);

} // namespace Engine
