/*
 * Keeps one process-wide record of screen size, density, safe area and orientation, which the
 * static getters read and the setters change in place. The record is built on first use from fixed
 * defaults that the BRIM_SCREEN environment variable can override, and Reset builds it again the
 * same way. The values are linked: a resize can drop an explicit safe area, and a turn can swap
 * the sides and drop it too. No lock guards the record.
 */
#include "engine/render/Screen.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Engine {

namespace {

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 440.0f;
    bool safeAreaSet = false;
    Rect safeArea;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    DeviceOrientation device = DeviceOrientation::Portrait;
};

ScreenState Defaults()
{
    ScreenState s;
    if (const char* env = std::getenv("BRIM_SCREEN")) {
        int w = 0, h = 0;
        char x = 0;
        // All three parts must parse: "800x600" gives 3 and is used, while "800" gives 1 and leads
        // to the warning with the defaults kept.
        if (std::sscanf(env, "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0) {
            s.width = w;
            s.height = h;
            if (w > h) {
                s.orientation = ScreenOrientation::LandscapeLeft;
                s.device = DeviceOrientation::LandscapeLeft;
            }
        } else {
            Debug::LogWarning(std::string("BRIM_SCREEN should read WIDTHxHEIGHT, not '") + env + "'");
        }
    }
    return s;
}

ScreenState& State()
{
    // Never deleted, so the reference stays valid even for code that runs during static
    // destruction.
    static ScreenState* state = new ScreenState(Defaults());
    return *state;
}

// Unknown and AutoRotation are neither portrait nor landscape, so SetOrientation stores them
// without touching the size.
bool IsPortrait(ScreenOrientation o) { return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown; }
bool IsLandscape(ScreenOrientation o)
{
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

// The screen goes back to its defaults with every runtime, so one test's resolution
// never leaks into the next.
const bool g_resetOnShutdown = (Runtime::ShuttingDown().Connect([] { Screen::Reset(); }), true);

} // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }

void Screen::SetResolution(int width, int height)
{
    auto& s = State();
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    if (s.safeAreaSet) {
        const Rect& a = s.safeArea;
        // Touching the edge still fits. An area of x 0, width 1080 is dropped when the width goes
        // from 1080 to 720, since its XMax of 1080 exceeds 720.
        if (a.x < 0 || a.y < 0 || a.XMax() > static_cast<float>(s.width) || a.YMax() > static_cast<float>(s.height))
            s.safeAreaSet = false;
    }
}

float Screen::Dpi() { return State().dpi; }
void Screen::SetDpi(float dpi) { State().dpi = std::max(0.0f, dpi); }

Rect Screen::SafeArea()
{
    const auto& s = State();
    if (s.safeAreaSet) return s.safeArea;
    return {0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::SetSafeArea(const Rect& area)
{
    auto& s = State();
    s.safeArea = area;
    s.safeAreaSet = true;
}

void Screen::ResetSafeArea() { State().safeAreaSet = false; }

ScreenOrientation Screen::Orientation() { return State().orientation; }

void Screen::SetOrientation(ScreenOrientation orientation)
{
    auto& s = State();
    s.orientation = orientation;
    // From 1080 x 1920, LandscapeLeft gives 1920 x 1080. A square screen never swaps.
    if ((IsPortrait(orientation) && s.width > s.height) || (IsLandscape(orientation) && s.height > s.width)) {
        std::swap(s.width, s.height);
        // The area was measured along the old axes, so it means nothing once the sides are
        // swapped.
        s.safeAreaSet = false;
    }
}

DeviceOrientation Screen::GetDeviceOrientation() { return State().device; }
void Screen::SetDeviceOrientation(DeviceOrientation orientation) { State().device = orientation; }

void Screen::Reset()
{
    // Reads the environment again, so a BRIM_SCREEN changed since the last call takes effect here.
    State() = Defaults();
}

} // namespace Engine
