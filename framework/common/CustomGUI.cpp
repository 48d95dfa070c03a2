/*
 * Watches input each frame for a switching gesture, flips a process-wide overlay flag once per
 * gesture, and emits a signal in LateUpdate while the flag is on. Update first records a click,
 * then tests the gestures, so both steps work on the same frame's input. The flag, its latch and
 * the cached platform are static, while the click times belong to the component and are sized in
 * OnCreated.
 */
#include "framework/common/CustomGUI.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <limits>

namespace Corvel {

namespace {

// needShowDebugSwitch is a latch: it stays true while a gesture lasts, so holding four fingers for
// many frames flips needShowDebugGui once.
struct GuiStatics {
    bool needShowDebugGui = false;
    bool needShowDebugSwitch = false;
    std::optional<bool> isDevicePlatform;
};

GuiStatics& Statics()
{
    static GuiStatics s;
    return s;
}

} // namespace

Engine::Signal<>& CustomGUI::OnDebugGUI()
{
    static auto* s = new Engine::Signal<>();
    return *s;
}

bool CustomGUI::NeedShowDebugGui() { return Statics().needShowDebugGui; }
void CustomGUI::SetNeedShowDebugGui(bool value) { Statics().needShowDebugGui = value; }

bool CustomGUI::IsDevicePlatform()
{
    auto& s = Statics();
    if (!s.isDevicePlatform) {
        auto p = Engine::Application::Platform();
        s.isDevicePlatform = p == Engine::RuntimePlatform::Android || p == Engine::RuntimePlatform::IPhonePlayer;
    }
    return *s.isDevicePlatform;
}

void CustomGUI::ResetForTests()
{
    Statics() = GuiStatics{};
    AutoSingleton<CustomGUI>::ResetForTests();
}

void CustomGUI::OnCreated()
{
    SingletonComponent<CustomGUI>::OnCreated();
    // Keeps at least one slot even for a zero or negative clicksCount. ResetClicks must follow,
    // because a time of 0 would count as a recent click just after start-up.
    clickTimes_.assign(static_cast<std::size_t>(std::max(clicksCount, 1)), 0.0f);
    ResetClicks();
}

bool CustomGUI::IsSimultaneousTouchesSwitchAvailable() const { return IsDevicePlatform() && Engine::Input::TouchCount() == 4; }

bool CustomGUI::IsRightMouseButtonSwitchAvailable() const { return !IsDevicePlatform() && Engine::Input::GetMouseButtonDown(1); }

bool CustomGUI::IsMultipleClicksSwitchAvailable() const
{
    const float now = Engine::Time::RealtimeSinceStartup();
    // With five slots and 2 seconds, clicks from 10.0 to 11.6 pass at 11.6, since the oldest is
    // not before 9.6.
    return std::all_of(clickTimes_.begin(), clickTimes_.end(), [&](float t) { return t >= now - secondsForClicks; });
}

void CustomGUI::ResetClicks() { std::fill(clickTimes_.begin(), clickTimes_.end(), std::numeric_limits<float>::lowest()); }

bool CustomGUI::IsClickInClicksRect(const Engine::Vector2& position) const
{
    const float w = static_cast<float>(Engine::Screen::Width());
    const float h = static_cast<float>(Engine::Screen::Height());
    return position.x >= clicksRectMinRelativePosition.x * w && position.x <= clicksRectMaxRelativePosition.x * w &&
           position.y >= clicksRectMinRelativePosition.y * h && position.y <= clicksRectMaxRelativePosition.y * h;
}

void CustomGUI::CheckClicksCount()
{
    std::optional<Engine::Vector2> position;
    if (IsDevicePlatform()) {
        if (Engine::Input::TouchCount() > 0 && Engine::Input::GetTouch(0).phase == Engine::TouchPhase::Began)
            position = Engine::Input::GetTouch(0).position;
    } else if (Engine::Input::GetMouseButtonDown(0)) {
        const Engine::Vector3 m = Engine::Input::MousePosition();
        position = Engine::Vector2(m.x, m.y);
    }
    if (!position || !IsClickInClicksRect(*position) || clickTimes_.empty()) return;
    // The slots form a ring, so the oldest click is the one overwritten.
    clickTimes_[static_cast<std::size_t>(clickTimesIndex_)] = Engine::Time::RealtimeSinceStartup();
    clickTimesIndex_ = (clickTimesIndex_ + 1) % static_cast<int>(clickTimes_.size());
}

void CustomGUI::Update()
{
    CheckClicksCount();
    auto& s = Statics();
    const bool gesture = IsSimultaneousTouchesSwitchAvailable() || IsRightMouseButtonSwitchAvailable() || IsMultipleClicksSwitchAvailable();
    if (gesture) {
        if (!s.needShowDebugSwitch) {
            s.needShowDebugSwitch = true;
            s.needShowDebugGui = !s.needShowDebugGui;
            // Without this the recent times would keep the gesture true, and the latch closed,
            // until they aged out.
            ResetClicks();
        }
    } else {
        s.needShowDebugSwitch = false;
    }
    if (s.needShowDebugGui && shouldStopTouches) Engine::Input::ResetInputAxes();
}

void CustomGUI::LateUpdate()
{
    if (Statics().needShowDebugGui && !OnDebugGUI().Empty()) OnDebugGUI().Emit();
}

} // namespace Corvel

BRIM_COMPONENT(Corvel::CustomGUI, "Modules.Corvel")
