// The screen the game draws to: size in pixels, density, safe area and orientation.
//
// Headless there is no display, so the values are settings: 1080 x 1920 (a portrait
// phone) at 440 dpi unless the environment says BRIM_SCREEN=WxH, or a test or window
// backend calls SetResolution. The safe area is the whole screen until one is set.
// Everything goes back to its defaults when the runtime shuts down.
#pragma once

#include "engine/math/Rect.h"

namespace Engine {

enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

// How the device is held, as its sensors report it.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

class Screen {
public:
    static int Width();
    static int Height();
    // Sizes below 1 are raised to 1. An explicit safe area is kept only while it fits.
    static void SetResolution(int width, int height);

    // Dots per inch; 0 means unknown on a real device.
    static float Dpi();
    static void SetDpi(float dpi);

    // In pixels, origin bottom-left. Defaults to the whole screen.
    static Rect SafeArea();
    static void SetSafeArea(const Rect& area);
    // Back to the whole screen.
    static void ResetSafeArea();

    // Setting a portrait orientation on a wider-than-tall screen (or a landscape one on a
    // taller-than-wide screen) swaps width and height, as turning the phone would.
    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    static DeviceOrientation GetDeviceOrientation();
    static void SetDeviceOrientation(DeviceOrientation orientation);

    // Defaults (and BRIM_SCREEN) again.
    static void Reset();
};

} // namespace Engine
