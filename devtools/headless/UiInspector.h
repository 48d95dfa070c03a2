// Reading and driving the UI of a headless run: the screen as text, finding what a
// script names, and taps that reach the event system as a finger's would.
//
// The dump lists each active root canvas by sorting order (then hierarchy order):
//
//   canvas CanvasUi (overlay, order 0)
//     Locations [view UiViewsMainMenuLocations]
//     Locations/Title "Chapter 1"
//     Locations/ButtonBattle [button] [image #3373B3FF]
//     Locations/ButtonSettings [button, not interactable] [image Gear]
//     Locations/Music [toggle on]
//     Locations/Volume [slider 0.5]
//
// then, depth first, every shown object (active in the hierarchy) that carries a view, a
// label (its visible text, quoted; "\n" for a line break), a button ("disabled" when
// switched off, "not interactable" when it cannot be pressed), a toggle, a slider, a bar,
// a playing effect or a picture (an image by its sprite's name, or else by its colour;
// a fully transparent one is left out), with its path below the canvas. What a canvas
// group's alpha of 0 hides is left out. A canvas inside another that sorts on its own
// (overrideSorting) is listed as a section of its own where its order puts it, its paths
// still below the root canvas:
//
//   canvas UiViewTutorial(Clone) (overlay, order 4, in CanvasUi)
//     UiViewTutorial(Clone) [view UiViewTutorial] [image #00000099]
//
// Without an active canvas the dump is "no canvas shown".
//
// Names: an object's name ("ButtonOk"), a path whose first part is a name anywhere
// ("Panel/ButtonOk") and whose later parts are children (or, failing that, the first
// descendant of that name), and "#N" parts for the N-th item of a list (a UiCollection's
// items, or else the N-th active child): "CollectionChestSlotItems/#0/ButtonOpen". Only
// objects active in the hierarchy are found.
#pragma once

#include "engine/math/Vector2.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Brimrock::Headless {

struct TapCheck {
    bool ok = false;
    Engine::Vector2 point; // where the tap goes, in screen pixels
    std::string error;     // why the tap cannot be made, naming target, cover and shown buttons
};

class UiInspector {
public:
    // The dump (lines end with '\n').
    static std::string DumpText();
    // The shown object a name means; nullptr when none is shown.
    static Engine::GameObject* FindShown(std::string_view name);
    // Hierarchy paths of the shown, enabled buttons under active canvases, in dump order.
    static std::vector<std::string> ShownButtons();
    // Visible texts of the shown labels under active canvases, in dump order.
    static std::vector<std::string> ShownTexts();
    // Whether a tap on `name` would reach it: it is shown, it has a rectangle under a
    // canvas, and the topmost raycast hit at its centre, or else at the first point of a
    // 5 x 5 grid over its rectangle, is it or inside it. The error names the first point
    // tried on the screen.
    static TapCheck CheckTap(std::string_view name);
    // The same for an object already found (the errors name it by its path).
    static TapCheck CheckTap(Engine::GameObject& target);
    // A touch down at `point` in the next frame and up in the one after (an event system
    // is made when the scene has none).
    static void PlayTap(const Engine::Vector2& point, int fingerId = 0);
};

} // namespace Brimrock::Headless
