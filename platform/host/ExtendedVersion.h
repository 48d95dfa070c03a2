// A version number of any length ("1.4.2", "2.0.10.3") that keeps each part's text as
// written, so that "1.01" and "1.1" are told apart.
//
//   ExtendedVersion installed("1.4.2"), offered("1.10");
//   if (installed < offered) ...            // 4 < 10: compared by value, part by part
//
// Order: part by part, the smaller value first; on equal values the texts decide (code unit
// by code unit, a prefix first), so 1.01 < 1.1 and 1.+2 < 1.2; when every shared part is
// equal, fewer parts come first (1.2 < 1.2.0). Equality compares the texts: 1.0 != 1.0.0.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvel {

class ExtendedVersion {
public:
    static constexpr char VersionSeparator = '.';
    // The name the argument error of CompareTo(std::any) gives.
    static constexpr const char* FullTypeName = "Modules.Corvel.ExtendedVersion";

    // Parts are separated by '.'; each is a signed 32-bit decimal number with optional
    // blanks around it and an optional sign. Engine::ArgumentException for a blank text
    // ("Empty version string is not allowed!") and for a part that does not parse ("Can't
    // parse version <part>!"); Engine::ArgumentOutOfRangeException (parameter "subversion")
    // for a negative part.
    explicit ExtendedVersion(const std::string& text);
    explicit ExtendedVersion(const char* text) : ExtendedVersion(std::string(text ? text : "")) {}
    // The texts are the numbers in decimal. Engine::ArgumentException for no numbers,
    // Engine::ArgumentOutOfRangeException (parameter "versionNumbers") for a negative one.
    explicit ExtendedVersion(std::vector<std::int32_t> numbers);

    // The parts' texts joined by '.', as written.
    const std::string& StringRepresentation() const;
    std::string ToString() const { return StringRepresentation(); }
    const std::vector<std::int32_t>& Numbers() const { return intRepresentation_; }
    const std::vector<std::string>& Parts() const { return splitStringRepresentation_; }

    // -1, 0 or 1.
    int CompareTo(const ExtendedVersion& other) const;
    // An empty value stands for null and is smaller than any version; a value holding an
    // ExtendedVersion (or a pointer to one) compares with it; anything else is an
    // Engine::ArgumentException "Argument must be Modules.Corvel.ExtendedVersion instance!".
    int CompareTo(const std::any& other) const;
    bool Equals(const ExtendedVersion& other) const;
    // False for an empty value and for anything that is not a version.
    bool Equals(const std::any& other) const;
    // The sum of the parts' text hashes.
    std::size_t GetHashCode() const;
    // A version made from the numbers alone: a clone of 1.01 reads 1.1.
    ExtendedVersion Clone() const;

    friend bool operator==(const ExtendedVersion& a, const ExtendedVersion& b) { return a.Equals(b); }
    friend bool operator<(const ExtendedVersion& a, const ExtendedVersion& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const ExtendedVersion& a, const ExtendedVersion& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const ExtendedVersion& a, const ExtendedVersion& b) { return b < a; }
    friend bool operator>=(const ExtendedVersion& a, const ExtendedVersion& b) { return b <= a; }

private:
    std::vector<std::string> splitStringRepresentation_;
    std::vector<std::int32_t> intRepresentation_;
    // Joined on first read.
    mutable std::string stringRepresentation_;
};

} // namespace Corvel
