/*
 * Keeps a control's pointer and selection flags, reduces them to one visual state and tints the
 * target graphic to match. Event handlers set a flag and evaluate at once, while Update catches
 * changes that arrive without an event, such as the interactable flag or a canvas group above. In
 * Button, clicks and submits both end in Press.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::GroupsAllowInteraction(GetTransform()); }

// The order is the priority: a selected control under the pointer shows Selected, not Highlighted,
// and Disabled hides all the rest.
Selectable::SelectionState Selectable::CurrentSelectionState() const
{
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Image* Selectable::GetImage() const { return ComponentCast<Image>(targetGraphic.Get()); }

void Selectable::Select()
{
    EventSystem* es = EventSystem::current;
    // A request made while the event system is already changing its selection is dropped, not
    // queued.
    if (!es || es->AlreadySelecting()) return;
    es->SetSelectedGameObject(GetGameObject());
}

void Selectable::Awake()
{
    if (!targetGraphic.IsAlive())
        if (Graphic* g = GetComponent<Graphic>()) targetGraphic = Handle<Graphic>(g);
}

void Selectable::OnEnable()
{
    // The object may have been selected already, with no further OnSelect to set the flag.
    if (EventSystem* es = EventSystem::current; es && es->CurrentSelectedGameObject() == GetGameObject()) hasSelection_ = true;
    isPointerDown_ = false;
    EvaluateAndTransition(true);
}

void Selectable::OnDisable()
{
    isPointerInside_ = false;
    isPointerDown_ = false;
    hasSelection_ = false;
    // Called directly because EvaluateAndTransition does nothing on an inactive control. Clearing
    // stateShown_ below makes a later Update evaluate again even if the state matches.
    DoStateTransition(SelectionState::Normal, true);
    stateShown_ = false;
}

void Selectable::Update()
{
    if (!stateShown_ || CurrentSelectionState() != shownState_) EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable())
        if (EventSystem* es = eventData.GetEventSystem()) es->SetSelectedGameObject(GetGameObject(), &eventData);
    // Set even when not interactable, so a control enabled while the button is held shows Pressed.
    isPointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&)
{
    isPointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(BaseEventData&)
{
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(BaseEventData&)
{
    hasSelection_ = false;
    EvaluateAndTransition();
}

void Selectable::EvaluateAndTransition(bool instant)
{
    // Returning before the state is recorded leaves the difference for Update to find later.
    if (!IsActive()) return;
    shownState_ = CurrentSelectionState();
    stateShown_ = true;
    DoStateTransition(shownState_, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool)
{
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color tint = colors.normalColor;
    switch (state) {
    case SelectionState::Normal: tint = colors.normalColor; break;
    case SelectionState::Highlighted: tint = colors.highlightedColor; break;
    case SelectionState::Pressed: tint = colors.pressedColor; break;
    case SelectionState::Selected: tint = colors.selectedColor; break;
    case SelectionState::Disabled: tint = colors.disabledColor; break;
    }
    g->SetTintColor(tint * colors.colorMultiplier);
}

// --- Button ---

void Button::Press()
{
    // Checked here so that clicks, submits and calls from code pass the same gate.
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

} // namespace Engine
