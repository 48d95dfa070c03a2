// Views: the components on UI objects that hold references to a screen's widgets.
//
// A view is shown exactly when its object's own active flag is on (not its activity
// through its parents). A view that fades or slides derives UiViewCanvasGroup, whose
// Body and CanvasGroup every such view must have: the binding of a view checks its
// template for them, so a template without them fails when it is bound.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace Pellik {

class UiView : public Engine::MonoBehaviour {
public:
    // A canvas-group view first gets its opacity back to 1 (also when isShow is false);
    // then the object's active flag becomes isShow.
    void Show(bool isShow);
    // Deactivates the object when it is shown.
    void Hide();
    // The object's own active flag.
    bool IsShow() const;

    // What this view's template lacks for the view to work, as a short phrase naming
    // the missing fields ("no Body"); empty when nothing.
    virtual std::string MissingParts() const { return {}; }
};

class UiViewCanvasGroup : public UiView {
public:
    // The rectangle that effects punch or move.
    Engine::Handle<Engine::RectTransform> Body;
    // The opacity of the whole view.
    Engine::Handle<Engine::CanvasGroup> CanvasGroup;

    BRIM_FIELDS(Body, CanvasGroup)

    std::string MissingParts() const override;
};

} // namespace Pellik
