// The debug-overlay switch: a once-per-type component that flips a debug overlay on a
// tap gesture (several taps in a corner within a few seconds), four fingers on a device
// or the right mouse button elsewhere; while the overlay is on it lets subscribers draw
// their debug GUI once per frame and can swallow the game's input.
#pragma once

#include "engine/core/Signal.h"
#include "engine/math/Vector2.h"
#include "framework/common/SingletonComponent.h"

#include <optional>
#include <vector>

namespace Corvel {

class CustomGUI final : public SingletonComponent<CustomGUI> {
public:
    // Set in the editor.
    bool shouldStopTouches = false;
    int clicksCount = 5;
    float secondsForClicks = 2.0f;
    Engine::Vector2 clicksRectMinRelativePosition{0.0f, 0.0f};
    Engine::Vector2 clicksRectMaxRelativePosition{0.2f, 0.2f};
    BRIM_FIELDS(shouldStopTouches, clicksCount, secondsForClicks, clicksRectMinRelativePosition, clicksRectMaxRelativePosition)

    static Engine::Signal<>& OnDebugGUI();
    static bool NeedShowDebugGui();
    static void SetNeedShowDebugGui(bool value);
    static bool IsDevicePlatform();

    bool IsSimultaneousTouchesSwitchAvailable() const;
    bool IsRightMouseButtonSwitchAvailable() const;
    bool IsMultipleClicksSwitchAvailable() const;
    void ResetClicks();
    bool IsClickInClicksRect(const Engine::Vector2& position) const;

    void Update() override;
    // The engine's GUI pass of the frame.
    void LateUpdate() override;

    // Back to the start of the process (tests only).
    static void ResetForTests();

protected:
    void OnCreated() override;

private:
    void CheckClicksCount();

    std::vector<float> clickTimes_;
    int clickTimesIndex_ = 0;
};

} // namespace Corvel
