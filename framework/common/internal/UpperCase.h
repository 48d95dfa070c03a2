#pragma once

#include <optional>

namespace Corvel::Internal {

// For an upper-case letter of any script, its lower-case form (itself when it has
// none); nothing for any other code point.
std::optional<char32_t> LowerOfUpperCase(char32_t c);

} // namespace Corvel::Internal
