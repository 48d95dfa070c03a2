// The in-game screen for the input tests: an 800 x 600 screen, an overlay canvas of
// scale factor 2 (400 x 300 canvas units), and the input object with its full-screen
// touch area as a child, the input manager and the input state handler. Every input
// event the bus carries is written to `log`.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Vector2.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/input/GameInputStateHandler.h"
#include "game/services/input/InputManager.h"
#include "tests/support/EngineFixture.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace InputTest {

using namespace Engine;
using Brimrock::Services::ServicesHub;

// With anchors (0,0) to (1,1) and size zero the rect fills its parent; with equal anchors `size`
// is its real size and `position` is the pivot's offset from that anchor point.
inline RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                               Vector2 size, Vector2 position = {})
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>(name, parent);
    auto* rect = static_cast<RectTransform*>(go->GetTransform());
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

inline std::string Text(const Vector2& v)
{
    // Adding 0.0f turns a negative zero into a plain one, so a zero direction reads "(0,0)" and
    // not "(-0,0)". Three significant digits hide small float errors in the log.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.3g,%.3g)", v.x + 0.0f, v.y + 0.0f);
    return buffer;
}

// The handlers added in SetUp capture the fixture itself, so the bus must not publish after the
// fixture is gone. Tests drive the pointer, step the engine and compare Log().
class ScreenTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // Both hubs are emptied before the bus is fetched; the other way round, the fixture would
        // listen on a service the hub no longer hands out.
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        bus = ServicesHub::Instance().EventsService();

        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Screen::SetResolution(800, 600);
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->SetScaleFactor(2.0f);
        // Applies the new scale factor at once, so the rects built below are laid out against the
        // scaled canvas without waiting for a frame.
        Canvas::ForceUpdateCanvases();

        RectTransform* input = MakeRect("Input", canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0});
        RectTransform* area = MakeRect("TouchArea", input, {0, 0}, {1, 1}, {0, 0});
        touchArea = area->GetGameObject()->AddComponent<Image>();
        manager = input->GetGameObject()->AddComponent<Brimrock::Services::InputManager>();
        // This Image is what ChangeInputState switches on and off, which is how the tests see
        // whether input is open.
        manager->inputReceivingObject = touchArea;
        input->GetGameObject()->AddComponent<Brimrock::Services::GameInputStateHandler>();

        auto& events = bus->InputEvents();
        events.OnPointerDown().Add([this](PointerEventData*) { Note("down"); });
        events.OnPointerUp().Add([this](PointerEventData*) { Note("up"); });
        events.OnDragBegin().Add([this](PointerEventData*) { Note("begin"); });
        events.OnDrag().Add([this](PointerEventData*) { Note("drag"); });
        events.OnDragEnd().Add([this](PointerEventData*) { Note("end"); });
        events.OnSwipeJoystick().Add([this](Vector2 d) { Note("swipe" + Text(d)); });
        events.OnDragEndJoystick().Add([this] { Note("dragEndJoystick"); });
        // The direction is kept as raw floats next to its log entry, because the rounded text is
        // too coarse for near-equality checks.
        events.OnChangeDirectionJoystick().Add([this](Vector2 d) {
            Note("dir" + Text(d));
            lastDirection = d;
        });
    }
    void TearDown() override
    {
        // Scripted input stops first so that no pending press reaches the next test. The fixture
        // then drops its own share of the bus before the hub is reset, and the engine goes down
        // last, the reverse of SetUp.
        ScriptedInput::Stop();
        bus.reset();
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
    }

    // The log as one line, runs of "drag" folded into one.
    std::string Log() const
    {
        // Down, begin, drag, drag, up becomes "down begin drag up", so expectations do not depend
        // on how many frames a drag took. No other logged entry ends in "drag", so looking at the
        // end of the text is enough.
        std::string out;
        for (const std::string& entry : log) {
            if (entry == "drag" && out.ends_with("drag")) continue;
            out += (out.empty() ? "" : " ") + entry;
        }
        return out;
    }

    std::shared_ptr<Brimrock::Services::Events::IEventsService> bus;
    Canvas* canvas = nullptr;
    Image* touchArea = nullptr;
    Brimrock::Services::InputManager* manager = nullptr;
    std::vector<std::string> log;
    // Outside the range of a direction clamped to length 1, so a test can tell "nothing published
    // yet" from a published zero.
    Vector2 lastDirection{-9, -9};

private:
    void Note(std::string entry) { log.push_back(std::move(entry)); }
};

} // namespace InputTest
