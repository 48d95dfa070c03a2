/*
 * Supplies what the widget kinds share: the default answer to a scripted value, and label text and
 * outline drawing that do nothing when the template has no label.
 */
#include "devtools/uamenu/WidgetModel.h"

#include "engine/core/GameObject.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Text.h"

BRIM_TYPE(Modules::UaMenu::WidgetModel, "Modules.UaMenu")

namespace Modules::UaMenu {

ApplyResult WidgetModel::Apply(std::string_view text, const std::optional<std::string>&)
{
    // A kind without a value answers to its label but takes nothing.
    const std::string label = LabelText();
    // The empty test keeps a widget without a label from answering to empty text. Neither result
    // changes the model.
    return !label.empty() && label == text ? ApplyResult::DoesNotFit : ApplyResult::NotThisWidget;
}

void WidgetView::SetOutline(const Engine::Color& color, const Engine::Vector2& distance)
{
    Engine::Text* text = label.Get();
    if (!text) return;
    if (auto* outline = text->GetGameObject()->GetComponent<Engine::Outline>()) {
        outline->effectColor = color;
        outline->effectDistance = distance;
    }
}

void WidgetView::ShowLabel(const std::string& text) const
{
    if (Engine::Text* shown = label.Get()) shown->text = text;
}

} // namespace Modules::UaMenu
