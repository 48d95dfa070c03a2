/*
 * Shows and hides views through their object's own active flag, and names the parts that a
 * canvas-group view lacks.
 */
#include "ui/core/UiView.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

namespace Pellik {

void UiView::Show(bool isShow)
{
    // A view that a fade-out left at opacity 0 would otherwise be active but invisible.
    if (auto* grouped = dynamic_cast<UiViewCanvasGroup*>(this))
        if (Engine::CanvasGroup* group = grouped->CanvasGroup.Get()) group->SetAlpha(1.0f);
    GetGameObject()->SetActive(isShow);
}

void UiView::Hide()
{
    if (IsShow()) GetGameObject()->SetActive(false);
}

bool UiView::IsShow() const { return GetGameObject()->ActiveSelf(); }

std::string UiViewCanvasGroup::MissingParts() const
{
    std::string missing;
    if (!Body) missing = "no Body";
    // With both missing, the result is "no Body and no CanvasGroup".
    if (!CanvasGroup) missing += missing.empty() ? "no CanvasGroup" : " and no CanvasGroup";
    return missing;
}

} // namespace Pellik

BRIM_COMPONENT(Pellik::UiView, "Pellik")
BRIM_COMPONENT(Pellik::UiViewCanvasGroup, "Pellik", .Base<Pellik::UiView>())
