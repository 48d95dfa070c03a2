// Guid: 128-bit identifiers (asset ids, save slots, install ids).
//
// Bytes are kept in text order, so comparison and hashing follow the printed form. NewGuid
// draws a version-4 id from its own std::random_device-seeded source, never from the shared
// gameplay Random, so making ids does not disturb a seeded run. Parse accepts
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", the same in braces or parentheses, and 32 hex digits
// without dashes, in either case and with surrounding white space.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Guid {
public:
    using Bytes = std::array<uint8_t, 16>;

    // The empty (all-zero) id.
    constexpr Guid() = default;
    constexpr explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    static const Guid Empty;

    // Safe to call from any thread.
    static Guid NewGuid();
    // Throws std::invalid_argument on text that is not a Guid.
    static Guid Parse(std::string_view text);
    static bool TryParse(std::string_view text, Guid& result);

    // Lower case. format "D" (default): 8-4-4-4-12 with dashes; "N": 32 digits; "B": braces;
    // "P": parentheses. Throws std::invalid_argument for any other format.
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    const Bytes& ToBytes() const { return bytes_; }
    bool IsEmpty() const { return *this == Empty; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr std::strong_ordering operator<=>(const Guid&, const Guid&) = default;

private:
    Bytes bytes_{};
};

inline constexpr Guid Guid::Empty{};

} // namespace Engine

template <>
struct std::hash<Engine::Guid> {
    std::size_t operator()(const Engine::Guid& g) const noexcept
    {
        // FNV-1a over the bytes.
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint8_t b : g.ToBytes()) {
            h ^= b;
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
