/*
 * Lays out and shows a placeholder banner, a sized rectangle with a text label. Show has
 * GetBannerSettings turn the custom settings and the device's current orientation into a size, an
 * anchor and a shift from it, then applies them to the view and activates the game object. The
 * layout step changes no view state.
 */
#include "meta/ads/BannerView.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"

namespace Modules::Advertising {

using Engine::DeviceOrientation;
using Engine::Vector2;

// Scales by whole steps: 320 dpi gives 2 and 420 dpi (2.625) gives 3. A density under 80 rounds to
// 0, which makes the banner's size zero.
int BannerView::DensityMultiplier(int dpi)
{
    // In double: every whole density over 160 is exact there, so a half stays a half.
    return Engine::Mathf::RoundToInt(static_cast<float>(static_cast<double>(dpi) / 160.0));
}

BannerViewSettings BannerView::GetBannerSettings(const CustomBannerSettings& bannerSettings)
{
    return GetBannerSettings(bannerSettings, Engine::Screen::GetDeviceOrientation());
}

// Taking the orientation as a parameter keeps the result independent of the screen. For example,
// 320x50 at 320 dpi becomes 640x100; at Top in Portrait with a notch of 40 the anchor is (0.5, 1)
// and the shift (0, -50 - 40) = (0, -90).
BannerViewSettings BannerView::GetBannerSettings(const CustomBannerSettings& bannerSettings,
                                                 DeviceOrientation orientation)
{
    Vector2 size;
    switch (bannerSettings.SizeType()) {
    case BannerSizeType::BannerType_320x50: size = Vector2(320.0f, 50.0f); break;
    case BannerSizeType::BannerType_300x250: size = Vector2(300.0f, 250.0f); break;
    case BannerSizeType::BannerType_728x90: size = Vector2(728.0f, 90.0f); break;
    case BannerSizeType::BannerType_160x600: size = Vector2(160.0f, 600.0f); break;
    // A custom size is also multiplied by the density below, so it is given in unscaled units.
    case BannerSizeType::BannerType_Custom: size = bannerSettings.CustomBannerSize(); break;
    default: size = Vector2(0.0f, 0.0f); break;
    }
    const float multiplier = static_cast<float>(DensityMultiplier(bannerSettings.CurrentDeviceDPI()));
    size = Vector2(size.x * multiplier, size.y * multiplier);

    // Half the scaled size moves a centre-pivoted banner fully inside its anchor's edge. The home
    // area and the notch are added unscaled.
    const float w = size.x, h = size.y, home = bannerSettings.HomeButtonAreaSize();
    Vector2 anchor, shift;
    const BannerPosition position = bannerSettings.Position();
    switch (position) {
    case BannerPosition::Top: anchor = {0.5f, 1.0f}, shift = {0.0f, -h / 2.0f}; break;
    case BannerPosition::Bottom: anchor = {0.5f, 0.0f}, shift = {0.0f, h / 2.0f + home}; break;
    case BannerPosition::TopLeft: anchor = {0.0f, 1.0f}, shift = {w / 2.0f, -h / 2.0f}; break;
    case BannerPosition::TopRight: anchor = {1.0f, 1.0f}, shift = {-w / 2.0f, -h / 2.0f}; break;
    case BannerPosition::BottomLeft: anchor = {0.0f, 0.0f}, shift = {w / 2.0f, h / 2.0f + home}; break;
    case BannerPosition::BottomRight: anchor = {1.0f, 0.0f}, shift = {-w / 2.0f, h / 2.0f + home}; break;
    default: anchor = {0.0f, 0.0f}, shift = {0.0f, 0.0f}; break;
    }

    // The notch sits at the device's top edge, wherever that edge is on screen now.
    const float n = bannerSettings.NotchAreaSize();
    Vector2 notch{0.0f, 0.0f};
    switch (orientation) {
    case DeviceOrientation::Portrait:
        if (position == BannerPosition::Top || position == BannerPosition::TopLeft || position == BannerPosition::TopRight)
            notch = {0.0f, -n};
        break;
    case DeviceOrientation::PortraitUpsideDown:
        if (position == BannerPosition::Bottom || position == BannerPosition::BottomLeft ||
            position == BannerPosition::BottomRight)
            notch = {0.0f, n};
        break;
    case DeviceOrientation::LandscapeLeft:
        if (position == BannerPosition::TopRight || position == BannerPosition::BottomRight) notch = {-n, 0.0f};
        break;
    case DeviceOrientation::LandscapeRight:
        if (position == BannerPosition::TopLeft || position == BannerPosition::BottomLeft) notch = {n, 0.0f};
        break;
    // Any other orientation adds no notch shift.
    default: break;
    }
    return BannerViewSettings{size, anchor, Vector2(shift.x + notch.x, shift.y + notch.y)};
}

void BannerView::Show(const CustomBannerSettings& bannerSettings, const std::string& placementName)
{
    const BannerViewSettings layout = GetBannerSettings(bannerSettings);
    if (Engine::RectTransform* rect = viewRect.Get()) {
        rect->SetAnchors(layout.anchor, layout.anchor);
        // Equal offsets collapse the rectangle to a point at the shift, so the size must be set
        // after them. Each value is absolute, so repeated calls don't accumulate.
        rect->SetOffsetMin(layout.positionShift);
        rect->SetOffsetMax(layout.positionShift);
        rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, layout.size.x);
        rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, layout.size.y);
    }
    if (Engine::Text* text = viewText.Get()) text->text = "BANNER: " + placementName;
    // Runs even when the rectangle or text is missing, and last, so the banner appears already
    // laid out.
    GetGameObject()->SetActive(true);
}

void BannerView::Hide() { GetGameObject()->SetActive(false); }

BRIM_COMPONENT(BannerView, "Modules.Advertising")

} // namespace Modules::Advertising
