// A small UI world for the tests: a screen of a known size, canvases and rectangles.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

namespace UiTest {

using namespace Engine;

struct RectShape {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 size{100.0f, 100.0f};
    Vector2 position;
};

inline RectTransform* MakeRect(const std::string& name, Transform* parent, const RectShape& shape = {})
{
    GameObject* go = GameObject::CreateWithTransform<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(go->GetTransform());
    rt->SetAnchors(shape.anchorMin, shape.anchorMax);
    rt->SetPivot(shape.pivot);
    rt->SetSizeDelta(shape.size);
    rt->SetAnchoredPosition(shape.position);
    return rt;
}

// A root screen-overlay canvas (the screen set to width x height first).
inline Canvas* MakeCanvas(const std::string& name, int width, int height)
{
    Screen::SetResolution(width, height);
    GameObject* go = GameObject::Create(name);
    Canvas* canvas = go->AddComponent<Canvas>();
    Canvas::ForceUpdateCanvases();
    return canvas;
}

// A test with one 800 x 600 overlay canvas and components made on rectangles under it.
class CanvasTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        canvas_ = MakeCanvas("Canvas", 800, 600);
    }
    template <class T>
    T* Make(const std::string& name, RectShape shape = {})
    {
        return MakeRect(name, canvas_->GetTransform(), shape)->GetGameObject()->AddComponent<T>();
    }
    Canvas* canvas_ = nullptr;
};

// The rectangle in its parent's space: where a layout put it.
inline Rect InParent(const RectTransform* rt)
{
    Rect r = rt->GetRect();
    const Vector3 p = rt->LocalPosition();
    return Rect(r.x + p.x, r.y + p.y, r.width, r.height);
}

// Records the pointer events that reach its object.
class Recorder : public MonoBehaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string> log;
    PointerEventData last;

    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Note("init", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }

    // The log without hover events, runs of "drag" folded into one.
    std::string Presses() const
    {
        std::string out;
        for (const auto& s : log) {
            if (s == "enter" || s == "exit") continue;
            if (s == "drag" && out.ends_with("drag")) continue;
            out += (out.empty() ? "" : " ") + s;
        }
        return out;
    }

private:
    void Note(const char* what, const PointerEventData& e)
    {
        log.emplace_back(what);
        last = e;
    }
};

} // namespace UiTest
