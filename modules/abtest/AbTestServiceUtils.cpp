/*
 * Reduces a project name to the ASCII form used in the manifest's address, and accepts a name when
 * that reduction changes nothing but letter case.
 */
#include "modules/abtest/AbTestServiceUtils.h"

#include "framework/common/MemberTable.h"

namespace Modules::AbTest {

std::string AbTestServiceUtils::FormatProjectName(const std::string& name)
{
    std::string formatted;
    formatted.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A continuation byte belongs to the character already replaced.
        if ((byte & 0xC0u) == 0x80u) continue;
        // A lead byte fails each of these ranges, so "é" (0xC3 0xA9) gives a single '_'.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        formatted.push_back(kept ? c : '_');
    }
    return formatted;
}

bool AbTestServiceUtils::IsValidProjectName(const std::string& name)
{
    return Corvel::EqualsIgnoringAsciiCase(name, FormatProjectName(name));
}

} // namespace Modules::AbTest
