// The simulator's placeholder banner: sized and placed the way a real banner would be on
// a chosen reference device, with the placement's name written on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "meta/ads/AdvertisingEditorSettings.h"

#include <string>

namespace Modules::Advertising {

// Where a banner goes, in canvas units: its size, the anchor point (fractions of the
// canvas) and the shift of its centre from that point.
struct BannerViewSettings {
    Engine::Vector2 size;
    Engine::Vector2 anchor;
    Engine::Vector2 positionShift;
};

class BannerView : public Engine::MonoBehaviour {
public:
    static constexpr const char* bannerDescription = "BANNER: {0}";

    Engine::Handle<Engine::RectTransform> viewRect;
    Engine::Handle<Engine::Text> viewText;
    BRIM_FIELDS(viewRect, viewText)

    // The layout for the device's current physical orientation.
    static BannerViewSettings GetBannerSettings(const CustomBannerSettings& bannerSettings);
    static BannerViewSettings GetBannerSettings(const CustomBannerSettings& bannerSettings,
                                                Engine::DeviceOrientation orientation);
    // Density / 160, an exact half going to the even neighbour.
    static int DensityMultiplier(int dpi);

    // Lays the placeholder out, names the placement on it and shows it; a missing rectangle
    // or text is skipped.
    void Show(const CustomBannerSettings& bannerSettings, const std::string& placementName);
    void Hide();
};

} // namespace Modules::Advertising
