// What a platform's splash image must be: which settings property holds it, the size it
// must have (0 by 0: any) and the orientation and device it serves.
#pragma once

#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvel {

enum class PlatformSplashOrientation : std::int32_t { Universal = 0, Portrait = 1, Landscape = 2 };

const char* ToString(PlatformSplashOrientation orientation);

class PlatformSplash {
public:
    PlatformSplash(std::string serializedPropertyName, std::string description, std::int32_t width, std::int32_t height,
                   std::int32_t targetDevice, PlatformSplashOrientation orientation);
    // Any size.
    PlatformSplash(std::string serializedPropertyName, std::string description, std::int32_t targetDevice,
                   PlatformSplashOrientation orientation);

    const std::string& Description() const { return description_; }
    const std::string& SerializedPropertyName() const { return serializedPropertyName_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    PlatformSplashOrientation Orientation() const { return orientation_; }
    std::int32_t TargetDevice() const { return targetDevice_; }
    bool HasFixedSize() const { return width_ > 0 && height_ > 0; }

    const std::shared_ptr<Engine::Texture2D>& Texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Engine::Texture2D> texture) { texture_ = std::move(texture); }

    // "Phone (1080x1920, Portrait)", "Tablet (Landscape)", "Any " (a bare description keeps
    // its blank), "" for nothing at all.
    std::string ToString() const;

private:
    std::string description_;
    std::string serializedPropertyName_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    PlatformSplashOrientation orientation_ = PlatformSplashOrientation::Universal;
    std::int32_t targetDevice_ = 0;
    std::shared_ptr<Engine::Texture2D> texture_;
};

} // namespace Corvel
