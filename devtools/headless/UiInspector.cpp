/*
 * Turns the live UI into text, finds the object a name stands for, and works out where a touch
 * would reach it. For a dump, the root canvases are sorted and split into sections, and Walk feeds
 * the shown objects of each section to Describe, which writes what a line says. For a tap,
 * FindShown splits the name and resolves it part by part, and CheckTap then raycasts points of
 * that object's rectangle until one hits it. PlayTap checks nothing itself, so a caller takes its
 * point from a CheckTap that succeeded. Nothing is cached between calls: each one reads the scene
 * as it stands, and a result holds only while the layout does.
 */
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
#include "engine/ui/Image.h"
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
    // The sort has to be stable: canvases of equal order keep the order they were found in, so two
    // dumps of the same screen can be compared as text.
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
    // Reached only by a value outside the three modes; the header line is still written.
    return "?";
}

// Escapes line breaks, quotes and backslashes so that a label stays on one dump line and its end
// is clear: the text a"b, a line break, then c comes out as "a\"b\nc".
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

// "#RRGGBBAA", as the developer menu's colour values are written.
std::string ColorText(const Engine::Color& color)
{
    const Engine::Color32 bytes = color;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    // Each channel gives two digits, high half first: 58 is 3 * 16 + 10, so it is written "3A".
    // Alpha comes last.
    for (const std::uint8_t channel : {bytes.r, bytes.g, bytes.b, bytes.a}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0xF];
    }
    return text;
}

// Each part starts with its own comma because the caller appends the result inside an open
// bracket: both states together give "[button, disabled, not interactable]", and a usable control
// adds nothing.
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
    // A switched-off label is left out, while an enabled one with no text still gives a pair of
    // quotes, so its object keeps a line in the dump.
    for (const Engine::Text* label : object.GetComponents<Engine::Text>())
        if (label->Enabled()) parts.push_back(Quoted(label->VisibleText()));
    // Unlike labels and images, controls that are switched off stay listed, with the state in the
    // brackets.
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
    // A picture by its sprite, or else by its colour; a fully transparent one shows nothing.
    for (const Engine::Image* image : object.GetComponents<Engine::Image>()) {
        // Only the image's own alpha is looked at here. What a canvas group hides is decided by
        // the callers, before they ask for a description.
        if (!image->Enabled() || image->color.a <= 0.0f) continue;
        parts.push_back("[image " +
                        (image->sprite && !image->sprite->Name().empty() ? image->sprite->Name() : ColorText(image->color)) +
                        "]");
    }
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " ") + part;
    return line;
}

// A canvas below the root that sorts on its own: what it holds is drawn at its order.
const Engine::Canvas* SortingCanvasOf(const GameObject& object)
{
    // A canvas that is disabled or does not override sorting gives nullptr, so Walk treats its
    // object like any other and lists it in the section around it.
    const auto* canvas = object.GetComponent<Engine::Canvas>();
    return canvas && canvas->Enabled() && canvas->overrideSorting ? canvas : nullptr;
}

// What a dump lists for one canvas: the objects below `top` drawn at the canvas's order.
struct DumpSection {
    const Engine::Canvas* canvas = nullptr;
    // Equal to `canvas` in a root's section. In a nested one it supplies the render mode and the
    // name after "in".
    const Engine::Canvas* root = nullptr;
    const Transform* top = nullptr; // the root canvas's object, or the sorting canvas's own
    std::string path;               // the top's path below the root canvas; empty for a root
};

// Depth first over the active objects below `at`, with their paths below the root canvas.
// A subtree under a canvas of its own sorting is left to a section of its own; what a
// canvas group's alpha of 0 hides is left out.
void Walk(const Transform* at, const std::string& prefix, const Engine::Canvas* root, std::vector<DumpSection>& nested,
          const std::function<void(const GameObject&, const std::string&)>& visit)
{
    // Starts with the children, so `at` itself is never visited; DumpText describes the top of
    // each section on its own.
    for (const Transform* child : at->Children()) {
        const GameObject* object = child->GetGameObject();
        // The object's own flag is enough, because the walk comes down only through active
        // parents. An inactive object takes its whole subtree with it.
        if (!object->ActiveSelf()) continue;
        const std::string path = prefix.empty() ? object->Name() : prefix + "/" + object->Name();
        if (const Engine::Canvas* own = SortingCanvasOf(*object)) {
            // Recorded before any alpha is looked at, so a nested canvas gets its section even
            // when a group hides it; DumpText tests the alpha of its contents later.
            nested.push_back({own, root, child, path});
            continue;
        }
        // An alpha of 0 drops only this object's line. The walk still goes on below it, and each
        // child is asked for its own group alpha.
        if (Engine::CanvasGroup::GroupAlpha(child) > 0.0f) visit(*object, path);
        Walk(child, path, root, nested, visit);
    }
}

// Direct children win over deeper ones; after that the search goes down one child's subtree at a
// time. It is not breadth first: with A/B/Ok and C/Ok below the parent, "Ok" finds A/B/Ok, because
// all of A is searched before C.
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

// Gives nullptr for text that is not a number, for a negative index and for one past the end, so a
// bad "#N" part reads as "not shown".
GameObject* ItemOf(const GameObject& list, std::string_view index)
{
    std::int32_t n = -1;
    if (!Engine::Invariant::TryParseInt32(index, n) || n < 0) return nullptr;
    // A list component decides the numbering itself, so N counts its item views and not the
    // children. An item found this way may be inactive; Resolve tests that at the end.
    if (const auto* items = list.GetComponent<Pellik::IUiItemList>()) {
        const std::vector<Pellik::UiView*> views = items->ItemViews();
        return n < static_cast<std::int32_t>(views.size()) ? views[static_cast<std::size_t>(n)]->GetGameObject() : nullptr;
    }
    std::int32_t seen = 0;
    // The count moves on only for active children, since the right side of && is skipped for the
    // others. With A active, B inactive and C active, "#1" is C.
    for (const Transform* child : list.GetTransform()->Children())
        if (child->GetGameObject()->ActiveInHierarchy() && seen++ == n) return child->GetGameObject();
    return nullptr;
}

// Empty parts are dropped, so "Panel//Ok/" gives "Panel" and "Ok". FindShown and Resolve rely on
// this when they call front() on a part. The parts are views into `name` and must not outlive its
// text.
std::vector<std::string_view> Split(std::string_view name)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With no slash left, the end of the text stands in for one, so the last part is taken too and
    // the next start lies past the end, which stops the loop.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Follows the parts from index `next` on, each looked up below the object found before. Every step
// keeps its first match: when a later part is missing below it, the result is nullptr, and another
// object of the same name further on is not tried here.
GameObject* Resolve(GameObject* from, const std::vector<std::string_view>& parts, std::size_t next)
{
    GameObject* at = from;
    for (std::size_t i = next; at && i < parts.size(); ++i) {
        if (parts[i].front() == '#')
            at = ItemOf(*at, parts[i].substr(1));
        else
            at = ActiveChildNamed(at->GetTransform(), parts[i], true);
    }
    // Needed for "#N" parts, whose item can be inactive, and for a name of one part, where the
    // loop does not run.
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

// The object itself counts as inside, so a hit on a button or on a label within it both reach the
// button. A null object is inside nothing.
bool IsInside(const GameObject* object, const GameObject* root)
{
    for (const Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent())
        if (t->GetGameObject() == root) return true;
    return false;
}

// Points per side of the grid a tap tries after the target's centre.
constexpr int kTapGrid = 5;

// Raycasts and touches need an event system, so a scene without one gets it here, and it is left
// in place for later calls.
Engine::EventSystem* EnsureEventSystem()
{
    if (!Engine::EventSystem::current) GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    return Engine::EventSystem::current;
}

} // namespace

// Works in two passes: the first collects every section, the second writes them. The sections must
// all be known before the sort, as a nested canvas may be drawn before its root or after a
// different one.
std::string UiInspector::DumpText()
{
    // Drawing order: by sorting order, and in the order met (root canvases by their own
    // order and hierarchy, each followed by the canvases of their own sorting inside it).
    std::vector<DumpSection> sections;
    for (const Engine::Canvas* canvas : ShownCanvases()) {
        sections.push_back({canvas, canvas, canvas->GetTransform(), {}});
        // The list grows while it is read: each section's nested canvases are added at the end and
        // searched in their turn, so canvases at any depth are found. It starts at the root just
        // added, leaving earlier roots alone.
        for (std::size_t next = sections.size() - 1; next < sections.size(); ++next) {
            // A copy, because the insert below can move the vector's storage and would leave a
            // reference dangling.
            const DumpSection section = sections[next];
            std::vector<DumpSection> inner;
            Walk(section.top, section.path, section.root, inner, [](const GameObject&, const std::string&) {});
            sections.insert(sections.end(), inner.begin(), inner.end());
        }
    }
    // Sorts the sections of all roots together; being stable, it leaves those of equal order as
    // they were collected.
    std::stable_sort(sections.begin(), sections.end(), [](const DumpSection& a, const DumpSection& b) {
        return a.canvas->EffectiveSortingOrder() < b.canvas->EffectiveSortingOrder();
    });
    std::string text;
    for (const DumpSection& section : sections) {
        const GameObject* top = section.top->GetGameObject();
        text += "canvas " + top->Name() + " (" + ModeName(section.root->renderMode) + ", order " +
                std::to_string(section.canvas->EffectiveSortingOrder());
        if (section.path.empty()) {
            text += ")";
            if (std::string own = Describe(*top); !own.empty()) text += " " + own;
            text += "\n";
        } else {
            text += ", in " + section.root->GetGameObject()->Name() + ")\n";
            // Walk starts below the top, so the nested canvas's own object gets its line here,
            // under the same alpha rule as the rest.
            if (Engine::CanvasGroup::GroupAlpha(section.top) > 0.0f)
                if (std::string own = Describe(*top); !own.empty()) text += "  " + section.path + " " + own + "\n";
        }
        // Filled by Walk and then ignored: these canvases already have sections from the first
        // pass.
        std::vector<DumpSection> skipped;
        Walk(section.top, section.path, section.root, skipped, [&text](const GameObject& object, const std::string& path) {
            if (std::string line = Describe(object); !line.empty()) text += "  " + path + " " + line + "\n";
        });
    }
    // Every section writes at least its header, so the text is empty only when no root canvas is
    // active.
    return text.empty() ? "no canvas shown\n" : text;
}

GameObject* UiInspector::FindShown(std::string_view name)
{
    const std::vector<std::string_view> parts = Split(name);
    // "#N" counts within a list, so it cannot come first. A name of nothing but slashes has no
    // parts and finds nothing either.
    if (parts.empty() || parts.front().front() == '#') return nullptr;
    for (GameObject* object : GameObject::AllLive()) {
        if (!object->ActiveInHierarchy() || object->Name() != parts.front()) continue;
        // When the rest of the path fails below this object, the next object of the same first
        // name is tried, so "Panel/ButtonOk" can skip a Panel that has no such button.
        if (GameObject* found = Resolve(object, parts, 1)) return found;
    }
    return nullptr;
}

// Buttons that are not interactable or that a canvas group hides are listed as well; only disabled
// ones are dropped.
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
            if (label->Enabled() && Engine::CanvasGroup::GroupAlpha(label->GetTransform()) > 0.0f)
                texts.push_back(label->VisibleText());
    return texts;
}

TapCheck UiInspector::CheckTap(std::string_view name)
{
    GameObject* target = FindShown(name);
    if (!target) {
        TapCheck check;
        check.error = Engine::Excerpt(name) + " is not shown; shown buttons: " + List(ShownButtons());
        return check;
    }
    return CheckTap(*target);
}

TapCheck UiInspector::CheckTap(GameObject& targetObject)
{
    TapCheck check;
    GameObject* target = &targetObject;
    // Only an error lists the shown buttons: a tap that can be made costs no walk of the screens.
    auto buttons = [] { return "; shown buttons: " + List(ShownButtons()); };
    const std::string path = target->GetTransform()->HierarchyPath();
    // An object with a plain Transform has no rectangle to aim at, so the cast gives null and the
    // tap is refused.
    auto* rect = dynamic_cast<Engine::RectTransform*>(target->GetTransform());
    const Engine::Canvas* canvas = target->GetComponentInParent<Engine::Canvas>();
    if (!rect || !canvas) {
        check.error = path + " is not on a canvas" + buttons();
        return check;
    }
    Engine::Camera* camera = canvas->RootCanvas()->EventCamera();
    const auto corners = rect->GetWorldCorners();
    // The centre first, then a grid over the rectangle: a target that a popup's body
    // covers in the middle (a full-screen back button) is pressed where it shows.
    std::vector<Engine::Vector2> points;
    // Blends the four world corners, u running from corner 0 to 3 and v from 0 to 1, and projects
    // the result. Working from the corners keeps the points on a rectangle that is rotated or seen
    // at an angle.
    auto at = [&](float u, float v) {
        const Engine::Vector3 bottom = corners[0] + (corners[3] - corners[0]) * u;
        const Engine::Vector3 top = corners[1] + (corners[2] - corners[1]) * u;
        points.push_back(Engine::RectTransformUtility::WorldToScreenPoint(camera, bottom + (top - bottom) * v));
    };
    at(0.5f, 0.5f);
    // Takes the middles of the cells, at 0.1, 0.3, 0.5, 0.7 and 0.9 of each side, so no point lies
    // on an edge. A side from 100 to 300 is tried at 120, 160, 200, 240 and 280.
    for (int row = 0; row < kTapGrid; ++row)
        for (int column = 0; column < kTapGrid; ++column)
            at((static_cast<float>(column) + 0.5f) / kTapGrid, (static_cast<float>(row) + 0.5f) / kTapGrid);
    const Engine::Vector2 centre = points.front();
    // The far edges are outside: on a screen 1280 wide, 1279.5 is on it and 1280 is not.
    auto onScreen = [](const Engine::Vector2& p) {
        return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(Engine::Screen::Width()) &&
               p.y < static_cast<float>(Engine::Screen::Height());
    };
    Engine::EventSystem* events = EnsureEventSystem();
    Engine::PointerEventData probe(events);
    std::vector<Engine::RaycastResult> hits;
    // Why the first point on the screen cannot be pressed: the message names that point.
    std::string firstFailure;
    for (const Engine::Vector2& point : points) {
        if (!onScreen(point)) continue;
        probe.position = point;
        events->RaycastAll(probe, hits);
        // Only the topmost hit counts. A target that is hit beneath something else would not get
        // the touch, so that point is a failure.
        if (!hits.empty() && IsInside(hits.front().GetGameObject(), target)) {
            check.ok = true;
            check.point = point;
            return check;
        }
        if (!firstFailure.empty()) continue;
        if (hits.empty())
            firstFailure = path + " takes no touch at " + PointText(point) + " (nothing there is a raycast target)";
        else
            firstFailure = path + " is covered by " + hits.front().GetGameObject()->GetTransform()->HierarchyPath() +
                           " at " + PointText(point);
    }
    check.point = centre;
    // Each point on the screen that fails leaves a message, so an empty one means that no point
    // was on the screen at all.
    check.error = firstFailure.empty() ? path + " is off the screen at " + PointText(centre) + buttons()
                                       : firstFailure + buttons();
    return check;
}

// Only queues the touch and returns; the down and the up arrive as later frames run, so a caller
// has to let those pass before it looks at the effect.
void UiInspector::PlayTap(const Engine::Vector2& point, int fingerId)
{
    EnsureEventSystem();
    Engine::InputScript script;
    script.At(0).TouchBegin(fingerId, point).At(1).TouchEnd(fingerId);
    Engine::ScriptedInput::Play(script);
}

} // namespace Brimrock::Headless
