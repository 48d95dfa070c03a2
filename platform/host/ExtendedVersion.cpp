/*
 * Parses, orders and compares version numbers held as two parallel lists, one of texts and one of
 * values. Both constructors fill the lists index for index and refuse an empty version or a
 * negative part, and CompareTo relies on that pairing. Order looks at values first and uses texts
 * to break ties, while equality and the hash use texts alone. Equal texts imply equal values, so
 * CompareTo gives 0 exactly when Equals is true. The joined string is built from the texts on
 * demand and cached.
 */
#include "platform/host/ExtendedVersion.h"

#include "engine/types/Exceptions.h"

#include <algorithm>
#include <functional>

namespace Corvel {

namespace {

// The blanks a number may carry around it.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed 32-bit decimal with optional blanks around it and one optional sign.
bool ParsePart(const std::string& part, std::int32_t& value)
{
    std::size_t begin = 0, end = part.size();
    while (begin < end && IsBlank(part[begin])) ++begin;
    while (end > begin && IsBlank(part[end - 1])) --end;
    bool negative = false;
    // Only one sign is consumed, so "+-1" fails later at the '-', which is not a digit.
    if (begin < end && (part[begin] == '+' || part[begin] == '-')) negative = part[begin++] == '-';
    // Nothing left means the part was empty, blank or a lone sign.
    if (begin == end) return false;
    // The negative side reaches one further, so -2147483648 parses and 2147483648 does not.
    // Checking after each digit also keeps the 64-bit magnitude from overflowing, however long the
    // part is.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (part[i] < '0' || part[i] > '9') return false;
        magnitude = magnitude * 10 + (part[i] - '0');
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// std::any_cast matches the exact stored type, so a version, a pointer to const and a plain
// pointer each need their own attempt.
const ExtendedVersion* VersionIn(const std::any& value)
{
    if (const auto* version = std::any_cast<ExtendedVersion>(&value)) return version;
    if (const auto* pointer = std::any_cast<const ExtendedVersion*>(&value)) return *pointer;
    if (const auto* pointer = std::any_cast<ExtendedVersion*>(&value)) return *pointer;
    return nullptr;
}

// A stored null pointer counts as null just like an empty value. Callers test this first, so a
// null from VersionIn afterwards can only mean a foreign type.
bool IsNull(const std::any& value)
{
    if (!value.has_value()) return true;
    if (const auto* pointer = std::any_cast<const ExtendedVersion*>(&value)) return *pointer == nullptr;
    if (const auto* pointer = std::any_cast<ExtendedVersion*>(&value)) return *pointer == nullptr;
    return false;
}

} // namespace

ExtendedVersion::ExtendedVersion(const std::string& text)
{
    bool blank = true;
    for (char c : text) blank = blank && IsBlank(c);
    if (blank) throw Engine::ArgumentException("Empty version string is not allowed!");
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find(VersionSeparator, start);
        // Adjacent or trailing dots give an empty part, which ParsePart rejects: "1..2" and "1."
        // both throw.
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::int32_t value = 0;
        if (!ParsePart(part, value)) throw Engine::ArgumentException("Can't parse version " + part + "!");
        // The test is on the value, not the sign, so "-0" passes as 0 and keeps its text.
        if (value < 0)
            throw Engine::ArgumentOutOfRangeException("subversion", "Negative version numbers like " + part + " are not allowed!");
        intRepresentation_.push_back(value);
        splitStringRepresentation_.push_back(std::move(part));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

ExtendedVersion::ExtendedVersion(std::vector<std::int32_t> numbers)
{
    if (numbers.empty()) throw Engine::ArgumentException("At least one version number must be specified!");
    for (std::int32_t number : numbers) {
        if (number < 0)
            throw Engine::ArgumentOutOfRangeException("versionNumbers",
                                                      "Negative version numbers like " + std::to_string(number) + " are not allowed!");
        splitStringRepresentation_.push_back(std::to_string(number));
    }
    // Moved only after the loop, which still reads the numbers to make their texts.
    intRepresentation_ = std::move(numbers);
}

const std::string& ExtendedVersion::StringRepresentation() const
{
    // Empty can only mean not joined yet, because every version has at least one part and no
    // part's text is empty.
    if (stringRepresentation_.empty()) {
        for (std::size_t i = 0; i < splitStringRepresentation_.size(); ++i) {
            if (i) stringRepresentation_ += VersionSeparator;
            stringRepresentation_ += splitStringRepresentation_[i];
        }
    }
    return stringRepresentation_;
}

int ExtendedVersion::CompareTo(const ExtendedVersion& other) const
{
    const std::size_t shared = std::min(intRepresentation_.size(), other.intRepresentation_.size());
    for (std::size_t i = 0; i < shared; ++i) {
        // For 1.4.2 against 1.10, the first parts tie in value and text, then 4 < 10 returns -1
        // and the 2 is never looked at.
        if (intRepresentation_[i] != other.intRepresentation_[i]) return intRepresentation_[i] < other.intRepresentation_[i] ? -1 : 1;
        // Parts hold only blanks, a sign and digits: byte order is code-unit order.
        const int texts = splitStringRepresentation_[i].compare(other.splitStringRepresentation_[i]);
        // Reached only on equal values: "01" against "1" differs at the first character, '0'
        // before '1', giving -1. std::string::compare promises only a sign, hence the mapping to
        // -1 or 1.
        if (texts != 0) return texts < 0 ? -1 : 1;
    }
    if (intRepresentation_.size() == other.intRepresentation_.size()) return 0;
    return intRepresentation_.size() < other.intRepresentation_.size() ? -1 : 1;
}

int ExtendedVersion::CompareTo(const std::any& other) const
{
    if (IsNull(other)) return 1;
    if (const ExtendedVersion* version = VersionIn(other)) return CompareTo(*version);
    throw Engine::ArgumentException(std::string("Argument must be ") + FullTypeName + " instance!");
}

bool ExtendedVersion::Equals(const ExtendedVersion& other) const
{
    return splitStringRepresentation_ == other.splitStringRepresentation_;
}

bool ExtendedVersion::Equals(const std::any& other) const
{
    if (IsNull(other)) return false;
    const ExtendedVersion* version = VersionIn(other);
    return version && Equals(*version);
}

std::size_t ExtendedVersion::GetHashCode() const
{
    std::size_t sum = 0;
    // Adding ignores the order of parts, so 1.2 and 2.1 share a hash; Equals still tells them
    // apart.
    for (const auto& part : splitStringRepresentation_) sum += std::hash<std::string>{}(part);
    return sum;
}

ExtendedVersion ExtendedVersion::Clone() const { return ExtendedVersion(intRepresentation_); }

} // namespace Corvel
