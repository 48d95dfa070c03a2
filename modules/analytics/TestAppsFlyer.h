// The developer's test panel of the AppsFlyer module: six buttons on a screen of their
// own, drawn over everything else, each 10 % of the screen width from the left, 80 %
// wide and 6 % high, their tops at 21, 29, 37, 45, 61 and 69 % of the screen height
// (text 3.5 % of the screen height), labels refreshed every frame:
//
//   ButtonAppId         "APP ID = <app id>"            no action
//   ButtonDevKey        "DEV KEY = True|False"         whether a key is set (never the key)
//   ButtonConsent       "Set user consent - True "     ZuAppsFlyerManager::SetUserConsent(true)
//   ButtonInitialize    "Initialize "                  ZuAppsFlyerManager::Initialize(default debug)
//   ButtonSendEvent     "Send Event = TEST"            LogEvent("TEST", "080")
//   ButtonSendPurchase  "Send Purchase = 0.66$"        the rich event "af_purchase" (revenue "0.99")
//
// The panel lives until destroyed, across scene loads. Main thread.
#pragma once

#include "engine/core/Component.h"

#include <array>
#include <string>

namespace Engine {
class Text;
}

namespace Modules::AppsFlyer {

class TestAppsFlyer final : public Engine::MonoBehaviour {
public:
    static constexpr const char* ObjectName = "TestAppsFlyer";
    static constexpr int ButtonCount = 6;
    // Fractions of the screen, from its upper-left corner.
    struct ButtonPlace {
        const char* name;
        float left;
        float top;
        float width;
        float height;
    };
    static constexpr std::array<ButtonPlace, ButtonCount> Places{{
        {"ButtonAppId", 0.1f, 0.21f, 0.8f, 0.06f},
        {"ButtonDevKey", 0.1f, 0.29f, 0.8f, 0.06f},
        {"ButtonConsent", 0.1f, 0.37f, 0.8f, 0.06f},
        {"ButtonInitialize", 0.1f, 0.45f, 0.8f, 0.06f},
        {"ButtonSendEvent", 0.1f, 0.61f, 0.8f, 0.06f},
        {"ButtonSendPurchase", 0.1f, 0.69f, 0.8f, 0.06f},
    }};
    // Of the screen height.
    static constexpr float FontSizeFraction = 0.035f;
    // Above every other canvas.
    static constexpr int SortingOrder = 32000;

    // The panel, made on the first call.
    static TestAppsFlyer* Open();
    // The open panel, or null.
    static TestAppsFlyer* Instance();

    // The labels as they read now, in button order.
    static std::array<std::string, ButtonCount> Labels();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();

    std::array<Engine::Text*, ButtonCount> labels_{};
};

} // namespace Modules::AppsFlyer
