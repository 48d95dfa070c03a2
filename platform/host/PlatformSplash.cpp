/*
 * Builds splash descriptors and renders them as display text. The constructor without a size
 * delegates with 0 by 0, which HasFixedSize() reports as not fixed, so ToString() leaves the
 * dimensions out.
 */
#include "platform/host/PlatformSplash.h"

#include <algorithm>
#include <cctype>

namespace Corvel {

const char* ToString(PlatformSplashOrientation orientation)
{
    switch (orientation) {
    case PlatformSplashOrientation::Universal: return "Universal";
    case PlatformSplashOrientation::Portrait: return "Portrait";
    case PlatformSplashOrientation::Landscape: return "Landscape";
    }
    // Reached only by a value cast from an integer outside the three enumerators.
    return "Unknown";
}

PlatformSplash::PlatformSplash(std::string serializedPropertyName, std::string description, std::int32_t width,
                               std::int32_t height, std::int32_t targetDevice, PlatformSplashOrientation orientation)
    : description_(std::move(description)), serializedPropertyName_(std::move(serializedPropertyName)), width_(width),
      height_(height), orientation_(orientation), targetDevice_(targetDevice)
{
}

PlatformSplash::PlatformSplash(std::string serializedPropertyName, std::string description, std::int32_t targetDevice,
                               PlatformSplashOrientation orientation)
    : PlatformSplash(std::move(serializedPropertyName), std::move(description), 0, 0, targetDevice, orientation)
{
}

std::string PlatformSplash::ToString() const
{
    std::string out;
    // An empty description counts as blank too, since all_of is true for an empty range. The cast
    // matters because isspace is undefined for negative char values.
    const bool blank = std::all_of(description_.begin(), description_.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (!blank) out += description_ + " ";
    bool opened = false;
    if (HasFixedSize()) {
        out += "(" + std::to_string(width_) + "x" + std::to_string(height_);
        opened = true;
    }
    if (orientation_ != PlatformSplashOrientation::Universal) {
        // Joins the bracket the size opened, or opens one: "(1080x1920" becomes "(1080x1920,
        // Portrait", while an unsized splash starts at "(Landscape".
        out += opened ? ", " : "(";
        out += Corvel::ToString(orientation_);
        opened = true;
    }
    if (opened) out += ")";
    return out;
}

} // namespace Corvel
