#include "devtools/headless/UiInspector.h"

#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/core/Objects.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Excerpt.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/types/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiView.h"
#include "ui/widgets/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Brimrock::Headless {

using Engine::GameObject;
using Engine::Transform;

namespace {

// Active root canvases, by sorting order, then hierarchy order.
std::vector<Engine::Canvas*> ShownCanvases()
{
    std::vector<Engine::Canvas*> canvases;
    for (Engine::Canvas* canvas : Engine::FindObjectsOfType<Engine::Canvas>())
        if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) canvases.push_back(canvas);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Engine::Canvas* a, const Engine::Canvas* b) {
        return a->EffectiveSortingOrder() < b->EffectiveSortingOrder();
    });
    return canvases;
}

const char* ModeName(Engine::RenderMode mode)
{
    switch (mode) {
    case Engine::RenderMode::ScreenSpaceOverlay: return "overlay";
    case Engine::RenderMode::ScreenSpaceCamera: return "camera";
    case Engine::RenderMode::WorldSpace: return "world";
    }
    return "?";
}

std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string ControlState(const Engine::Selectable& control)
{
    std::string state;
    if (!control.Enabled()) state += ", disabled";
    if (!control.IsInteractable()) state += ", not interactable";
    return state;
}

// What the dump says about one object; empty when it carries nothing the dump lists.
std::string Describe(const GameObject& object)
{
    std::vector<std::string> parts;
    for (const Pellik::UiView* view : object.GetComponents<Pellik::UiView>())
        parts.push_back("[view " + view->GetType()->Name() + "]");
    for (const Engine::Text* label : object.GetComponents<Engine::Text>())
        if (label->Enabled()) parts.push_back(Quoted(label->VisibleText()));
    for (const Engine::Button* button : object.GetComponents<Engine::Button>())
        parts.push_back("[button" + ControlState(*button) + "]");
    for (const Engine::Toggle* toggle : object.GetComponents<Engine::Toggle>())
        parts.push_back(std::string("[toggle ") + (toggle->IsOn() ? "on" : "off") + ControlState(*toggle) + "]");
    for (const Engine::Slider* slider : object.GetComponents<Engine::Slider>())
        parts.push_back("[slider " + Engine::Invariant::ToString(slider->Value()) + ControlState(*slider) + "]");
    // A bar's fill and an effect say nothing in text: the target and its range (to two
    // places, so that sums of tenths read as such), and whether the effect plays.
    for (const Brimrock::Ui::ProgressBar* bar : object.GetComponents<Brimrock::Ui::ProgressBar>())
        parts.push_back("[bar " + Engine::Invariant::ToString(bar->Progress(), "0.##") + " of " +
                        Engine::Invariant::ToString(bar->maxProgressValue, "0.##") + "]");
    for (const Engine::ParticleSystem* effect : object.GetComponents<Engine::ParticleSystem>())
        if (effect->IsPlaying()) parts.push_back("[effect playing]");
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " ") + part;
    return line;
}

// Depth first over the active objects below `root`, with their paths below it.
void Walk(const Transform* root, const std::string& prefix,
          const std::function<void(const GameObject&, const std::string&)>& visit)
{
    for (const Transform* child : root->Children()) {
        const GameObject* object = child->GetGameObject();
        if (!object->ActiveSelf()) continue;
        const std::string path = prefix.empty() ? object->Name() : prefix + "/" + object->Name();
        visit(*object, path);
        Walk(child, path, visit);
    }
}

GameObject* ActiveChildNamed(const Transform* parent, std::string_view name, bool deep)
{
    for (const Transform* child : parent->Children()) {
        GameObject* object = child->GetGameObject();
        if (object->ActiveInHierarchy() && object->Name() == name) return object;
    }
    if (!deep) return nullptr;
    for (const Transform* child : parent->Children()) {
        if (!child->GetGameObject()->ActiveInHierarchy()) continue;
        if (GameObject* found = ActiveChildNamed(child, name, true)) return found;
    }
    return nullptr;
}

GameObject* ItemOf(const GameObject& list, std::string_view index)
{
    std::int32_t n = -1;
    if (!Engine::Invariant::TryParseInt32(index, n) || n < 0) return nullptr;
    if (const auto* items = list.GetComponent<Pellik::IUiItemList>()) {
        const std::vector<Pellik::UiView*> views = items->ItemViews();
        return n < static_cast<std::int32_t>(views.size()) ? views[static_cast<std::size_t>(n)]->GetGameObject() : nullptr;
    }
    std::int32_t seen = 0;
    for (const Transform* child : list.GetTransform()->Children())
        if (child->GetGameObject()->ActiveInHierarchy() && seen++ == n) return child->GetGameObject();
    return nullptr;
}

std::vector<std::string_view> Split(std::string_view name)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

GameObject* Resolve(GameObject* from, const std::vector<std::string_view>& parts, std::size_t next)
{
    GameObject* at = from;
    for (std::size_t i = next; at && i < parts.size(); ++i) {
        if (parts[i].front() == '#')
            at = ItemOf(*at, parts[i].substr(1));
        else
            at = ActiveChildNamed(at->GetTransform(), parts[i], true);
    }
    return at && at->ActiveInHierarchy() ? at : nullptr;
}

std::string List(const std::vector<std::string>& items)
{
    if (items.empty()) return "none";
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string PointText(const Engine::Vector2& p)
{
    return "(" + Engine::Invariant::ToString(std::round(p.x)) + ", " + Engine::Invariant::ToString(std::round(p.y)) + ")";
}

bool IsInside(const GameObject* object, const GameObject* root)
{
    for (const Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent())
        if (t->GetGameObject() == root) return true;
    return false;
}

Engine::EventSystem* EnsureEventSystem()
{
    if (!Engine::EventSystem::current) GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    return Engine::EventSystem::current;
}

} // namespace

std::string UiInspector::DumpText()
{
    std::string text;
    for (const Engine::Canvas* canvas : ShownCanvases()) {
        const GameObject* root = canvas->GetGameObject();
        text += "canvas " + root->Name() + " (" + ModeName(canvas->renderMode) + ", order " +
                std::to_string(canvas->EffectiveSortingOrder()) + ")";
        if (std::string own = Describe(*root); !own.empty()) text += " " + own;
        text += "\n";
        Walk(root->GetTransform(), {}, [&text](const GameObject& object, const std::string& path) {
            if (std::string line = Describe(object); !line.empty()) text += "  " + path + " " + line + "\n";
        });
    }
    return text.empty() ? "no canvas shown\n" : text;
}

GameObject* UiInspector::FindShown(std::string_view name)
{
    const std::vector<std::string_view> parts = Split(name);
    if (parts.empty() || parts.front().front() == '#') return nullptr;
    for (GameObject* object : GameObject::AllLive()) {
        if (!object->ActiveInHierarchy() || object->Name() != parts.front()) continue;
        if (GameObject* found = Resolve(object, parts, 1)) return found;
    }
    return nullptr;
}

std::vector<std::string> UiInspector::ShownButtons()
{
    std::vector<std::string> paths;
    for (const Engine::Canvas* canvas : ShownCanvases())
        for (const Engine::Button* button : canvas->GetGameObject()->GetComponentsInChildren<Engine::Button>(false))
            if (button->Enabled()) paths.push_back(button->GetTransform()->HierarchyPath());
    return paths;
}

std::vector<std::string> UiInspector::ShownTexts()
{
    std::vector<std::string> texts;
    for (const Engine::Canvas* canvas : ShownCanvases())
        for (const Engine::Text* label : canvas->GetGameObject()->GetComponentsInChildren<Engine::Text>(false))
            if (label->Enabled()) texts.push_back(label->VisibleText());
    return texts;
}

TapCheck UiInspector::CheckTap(std::string_view name)
{
    TapCheck check;
    const std::string buttons = "; shown buttons: " + List(ShownButtons());
    GameObject* target = FindShown(name);
    if (!target) {
        check.error = Engine::Excerpt(name) + " is not shown" + buttons;
        return check;
    }
    const std::string path = target->GetTransform()->HierarchyPath();
    auto* rect = dynamic_cast<Engine::RectTransform*>(target->GetTransform());
    const Engine::Canvas* canvas = target->GetComponentInParent<Engine::Canvas>();
    if (!rect || !canvas) {
        check.error = path + " is not on a canvas" + buttons;
        return check;
    }
    Engine::Camera* camera = canvas->RootCanvas()->EventCamera();
    const auto corners = rect->GetWorldCorners();
    const Engine::Vector3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    check.point = Engine::RectTransformUtility::WorldToScreenPoint(camera, centre);
    if (check.point.x < 0.0f || check.point.y < 0.0f || check.point.x >= static_cast<float>(Engine::Screen::Width()) ||
        check.point.y >= static_cast<float>(Engine::Screen::Height())) {
        check.error = path + " is off the screen at " + PointText(check.point) + buttons;
        return check;
    }
    Engine::EventSystem* events = EnsureEventSystem();
    Engine::PointerEventData probe(events);
    probe.position = check.point;
    std::vector<Engine::RaycastResult> hits;
    events->RaycastAll(probe, hits);
    if (hits.empty()) {
        check.error = path + " takes no touch at " + PointText(check.point) + " (nothing there is a raycast target)" + buttons;
        return check;
    }
    const GameObject* top = hits.front().GetGameObject();
    if (!IsInside(top, target)) {
        check.error = path + " is covered by " + top->GetTransform()->HierarchyPath() + " at " + PointText(check.point) + buttons;
        return check;
    }
    check.ok = true;
    return check;
}

void UiInspector::PlayTap(const Engine::Vector2& point, int fingerId)
{
    EnsureEventSystem();
    Engine::InputScript script;
    script.At(0).TouchBegin(fingerId, point).At(1).TouchEnd(fingerId);
    Engine::ScriptedInput::Play(script);
}

} // namespace Brimrock::Headless
