/*
 * Builds a developer screen of six buttons that drive ZuAppsFlyerManager by hand and show the
 * current settings. Open creates the root object with its canvas, and Awake then registers the
 * panel in Opened() and builds the buttons from Places. Places, Actions and Labels are tied
 * together only by index, so an entry moved in one must move in the others. Refresh, run at the
 * end of Awake and on every Update, brings the texts and the font size up to date.
 */
#include "modules/analytics/TestAppsFlyer.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "modules/analytics/ZuAppsFlyerManager.h"

#include <cmath>
#include <functional>

namespace Modules::AppsFlyer {

namespace {

// The one slot for the open panel: Awake fills it, OnDestroy empties it, Open and Instance read
// it.
TestAppsFlyer*& Opened()
{
    static TestAppsFlyer* panel = nullptr;
    return panel;
}

void SendPurchase()
{
    // Goes straight to LogRichEvent, not LogPurchase, so the event is sent the same way whatever
    // the store target is.
    ZuAppsFlyerManager::LogRichEvent("af_purchase", General::EventParameters{{"af_content_id", "com.some.id"},
                                                                             {"af_currency", "USD"},
                                                                             {"af_revenue", "0.99"},
                                                                             {"af_quantity", "1"}});
}

// What each button does (none for the two that only show).
const std::array<std::function<void()>, TestAppsFlyer::ButtonCount>& Actions()
{
    // Indexed like Places. The two empty functions hold the positions of the buttons that only
    // show a value; Awake tests for them and adds no listener.
    static const std::array<std::function<void()>, TestAppsFlyer::ButtonCount> actions{
        std::function<void()>(),
        std::function<void()>(),
        [] { ZuAppsFlyerManager::SetUserConsent(true); },
        [] { ZuAppsFlyerManager::Initialize(std::nullopt); },
        [] { ZuAppsFlyerManager::LogEvent("TEST", std::string("080")); },
        &SendPurchase,
    };
    return actions;
}

} // namespace

TestAppsFlyer* TestAppsFlyer::Open()
{
    if (Opened()) return Opened();
    Engine::GameObject* root = Engine::GameObject::CreateWithTransform<Engine::RectTransform>(ObjectName);
    Engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = SortingOrder;
    // Opened() is not set here but in Awake, so a later Open returns this same panel.
    return root->AddComponent<TestAppsFlyer>();
}

TestAppsFlyer* TestAppsFlyer::Instance() { return Opened(); }

std::array<std::string, TestAppsFlyer::ButtonCount> TestAppsFlyer::Labels()
{
    return {"APP ID = " + ZuAppsFlyerSettings::AppID(),
            std::string("DEV KEY = ") + (ZuAppsFlyerSettings::DevKey().empty() ? "False" : "True"),
            "Set user consent - True ",
            "Initialize ",
            "Send Event = TEST",
            "Send Purchase = 0.66$"};
}

void TestAppsFlyer::Awake()
{
    Opened() = this;
    for (int i = 0; i < ButtonCount; ++i) {
        // The same index picks the place, the action and the label. For index 0, top 0.21 and
        // height 0.06 give vertical anchors from 0.73 to 0.79.
        const ButtonPlace& place = Places[static_cast<std::size_t>(i)];
        Engine::GameObject* object = Engine::GameObject::CreateWithTransform<Engine::RectTransform>(place.name, GetTransform());
        auto* rect = static_cast<Engine::RectTransform*>(object->GetTransform());
        // The panel's places count from the top; rectangles from the bottom.
        rect->SetAnchors({place.left, 1.0f - place.top - place.height}, {place.left + place.width, 1.0f - place.top});
        // With no size delta or offset the rectangle is exactly its anchor span, so it follows the
        // screen size.
        rect->SetSizeDelta({0, 0});
        rect->SetAnchoredPosition({0, 0});
        auto* image = object->AddComponent<Engine::Image>();
        auto* button = object->AddComponent<Engine::Button>();
        button->targetGraphic = Engine::Handle<Engine::Graphic>(image);
        if (const auto& action = Actions()[static_cast<std::size_t>(i)]) button->onClick.AddListener(action);

        Engine::GameObject* labelObject = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Label", rect);
        auto* labelRect = static_cast<Engine::RectTransform*>(labelObject->GetTransform());
        labelRect->SetAnchors({0, 0}, {1, 1});
        labelRect->SetSizeDelta({0, 0});
        auto* label = labelObject->AddComponent<Engine::Text>();
        label->alignment = Engine::TextAnchor::MiddleCenter;
        label->color = Engine::Color::black;
        // The text covers the whole button; as a raycast target it would take the touches meant
        // for the image below.
        label->raycastTarget = false;
        labels_[static_cast<std::size_t>(i)] = label;
    }
    Refresh();
}

void TestAppsFlyer::Update() { Refresh(); }

void TestAppsFlyer::OnDestroy()
{
    // Another panel may have registered itself since; its entry must survive the end of this one.
    if (Opened() == this) Opened() = nullptr;
}

void TestAppsFlyer::Refresh()
{
    const auto texts = Labels();
    // Worked out anew on each call so that it follows a change of screen height: 0.035 of 1080 is
    // 37.8, rounded to 38.
    const int fontSize = static_cast<int>(std::lround(FontSizeFraction * static_cast<float>(Engine::Screen::Height())));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (!labels_[i]) continue;
        if (labels_[i]->text != texts[i]) labels_[i]->text = texts[i];
        labels_[i]->fontSize = fontSize;
    }
}

} // namespace Modules::AppsFlyer

BRIM_COMPONENT(Modules::AppsFlyer::TestAppsFlyer, "Modules.AppsFlyer")
