/*
 * Walks up the transform hierarchy from a graphic to find the canvas it belongs to, the colour it
 * ends up with and whether a screen point may hit it. The parents are read afresh on each call, so
 * reparenting or toggling a canvas takes effect at once.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSnapshot.h"

namespace Engine {

Canvas* Graphic::GetCanvas() const
{
    for (Transform* t = GetTransform(); t; t = t->Parent()) {
        GameObject* go = t->GetGameObject();
        // A disabled canvas is passed over, but an inactive object ends the search.
        if (!go->ActiveInHierarchy()) return nullptr;
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->Enabled()) return c;
    }
    return nullptr;
}

Color Graphic::DrawColor() const
{
    // With colour alpha 0.8, tint alpha 0.5 and group alpha 0.5, the result is 0.2.
    Color c = color * tint_;
    c.a *= CanvasGroup::GroupAlpha(GetTransform());
    return c;
}

bool Graphic::Raycast(const Vector2& screenPoint, Camera* eventCamera) const
{
    if (!IsActiveAndEnabled()) return false;
    bool groupsIgnored = false;
    bool goOn = true;
    for (const Transform* t = GetTransform(); t; t = goOn ? t->Parent() : nullptr) {
        for (const auto& component : t->GetGameObject()->Components()) {
            // An overriding canvas is the top of what sorts this graphic: nothing above
            // it filters.
            if (auto* canvas = ComponentCast<Canvas>(component.get()); canvas && canvas->overrideSorting) goOn = false;
            auto* filter = ComponentCast<ICanvasRaycastFilter>(component.get());
            if (!filter || !component->IsActiveAndEnabled()) continue;
            if (auto* group = ComponentCast<CanvasGroup>(component.get())) {
                // The group that sets ignoreParentGroups is still asked itself; groups met after
                // it are skipped, while other filters keep their say.
                if (groupsIgnored) continue;
                if (group->ignoreParentGroups) groupsIgnored = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
    }
    return true;
}

void Graphic::DescribeDrawing(UiDrawItem& item) const { item.kind = UiDrawItem::Kind::Other; }

} // namespace Engine
