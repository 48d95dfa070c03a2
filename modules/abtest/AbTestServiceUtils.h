// Helpers of the A/B-test service: the project name as it appears in the manifest's
// address.
#pragma once

#include <string>

namespace Modules::AbTest {

class AbTestServiceUtils {
public:
    // Every character that is not an ASCII letter, digit, '_' or '-' becomes '_' (one per
    // character, also for a character of several UTF-8 bytes): "my game!" -> "my_game_".
    static std::string FormatProjectName(const std::string& name);
    // The name equals its formatted form, ignoring ASCII case.
    static bool IsValidProjectName(const std::string& name);
};

} // namespace Modules::AbTest
