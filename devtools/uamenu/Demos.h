// Demo components of the two developer menus and the A/B-test client, with two small scene
// helpers. Nothing in the game refers to them: each runs only when a scene holds it.
//
// TestDevContent fills the newer menu with one widget of every kind on four tabs (its
// values file switched on); ColorSchemeTestMain opens the older menu with its colour-scheme
// view; DemoController starts the A/B-test service with one game record and logs it once
// the start has ended. Every handler of the demos only logs.
#pragma once

#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/DevMenuHost.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/NullableWidget.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <optional>
#include <string>

namespace Modules::UaMenu::Example {

class TestDevContent : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> objectToTransform;
    BRIM_FIELDS(objectToTransform)

    std::shared_ptr<ColorModel> colorModel;
    std::unique_ptr<NullableWidget<ColorModel>> nullableColor;

    void Start() override;
};

class Rotator : public Engine::MonoBehaviour {
public:
    // Degrees per second about each of the object's own axes.
    Engine::Vector3 speed;
    BRIM_FIELDS(speed)

    void Update() override;
};

// Places its object at a random point of the disc of `radius` about the origin, again
// every `delay` seconds of game time.
class TrailMover : public Engine::MonoBehaviour {
public:
    float delay = 0.5f;
    float radius = 1.0f;
    BRIM_FIELDS(delay, radius)

    void Start() override;
};

// Content of the older menu: the transparency slider and the colour-schemes view.
class TestCanvas : public DevMenu::BaseDevContent {
public:
    TestCanvas();
};

class ColorSchemeTestMain : public Engine::MonoBehaviour {
public:
    void Start() override;

private:
    std::unique_ptr<TestCanvas> content_;
};

// Dragging the handle moves the target's lower anchor to the pointer's height.
class AnchorResizeHandle : public Engine::MonoBehaviour, public Engine::IDragHandler {
public:
    Engine::Handle<Engine::RectTransform> target;
    BRIM_FIELDS(target)

    void Awake() override;
    void OnDrag(Engine::PointerEventData& eventData) override;

private:
    Engine::Handle<Engine::RectTransform> handle_;
};

} // namespace Modules::UaMenu::Example

namespace Modules::AbTest::Demo::V2 {

class GameTestData final : public Engine::Object, public General::IAbTestData {
public:
    int MinLevelForInterstitialShowing = 4;
    int MatchesBetweenInterstitials = 3;
    int DelayBetweenInterstitials = 60;
    int MinLevelForBannerShowing = 2;
    bool AllowsInterstitialAfterResult = false;
    bool AllowsInterstitialAfterBackground = false;
    bool AllowsInactivityInterstitial = false;

    // Seven lines "Name = value", each ended by a line break; booleans as True / False.
    std::string ToString() const;

    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
};

class DemoController : public Engine::MonoBehaviour {
public:
    void Awake() override;
    // Logs the service's GameTestData.
    void OnLaunchGame();
};

} // namespace Modules::AbTest::Demo::V2

namespace Modules::AbTest::Demo {

// Writes events to the debug log as text.
class AnalyticsService final : public General::IEventLogger {
public:
    // "log event 'NAME' (a = '1', b = '2')"; without parameters "log event 'NAME".
    static std::string EventText(const std::string& eventName, const std::optional<General::EventParameters>& parameters);
    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
};

} // namespace Modules::AbTest::Demo
