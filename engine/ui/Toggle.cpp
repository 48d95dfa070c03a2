/*
 * Switches toggles on and off and keeps the members of a group exclusive. A click, a submit or a
 * setter ends in Toggle::Set, which stores the value, lets an active group turn the others off,
 * then updates the checkmark and runs the listeners. The two classes call each other:
 * NotifyToggleOn sets the other toggles, which consult the group again. A toggle is registered
 * with its group only while it is active, and registration order decides which one wins.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace Engine {

// --- Toggle ---

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Passing false leaves the group field alone. A toggle that comes back already on turns the
    // others off.
    Join(group.Get(), false);
    PlayEffect();
}

void Toggle::OnDisable()
{
    // The group field is kept, so OnEnable can join the same group again.
    if (ToggleGroup* g = group.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

ToggleGroup* Toggle::Group() const { return group.Get(); }

void Toggle::SetGroup(ToggleGroup* newGroup) { Join(newGroup, true); }

void Toggle::Join(ToggleGroup* newGroup, bool keepMember)
{
    if (ToggleGroup* old = group.Get()) old->UnregisterToggle(this);
    if (keepMember) group = Handle<ToggleGroup>(newGroup);
    // An inactive toggle only remembers its group; OnEnable registers it later.
    if (!newGroup || !IsActive()) return;
    newGroup->RegisterToggle(this);
    if (isOn) newGroup->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (isOn == value) return;
    // Stored before the group is told: the others are then switched off while AnyTogglesOn already
    // finds this one, so they don't turn themselves back on.
    isOn = value;
    ToggleGroup* g = group.Get();
    if (g && g->IsActiveAndEnabled() && IsActive()) {
        // The last toggle on in a group that may not be empty stays on.
        if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            // For a refused switch-off this restores true, and with sendCallback the listeners
            // still run, receiving true.
            isOn = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect();
    if (sendCallback) onValueChanged.Invoke(isOn);
}

void Toggle::PlayEffect()
{
    if (Graphic* g = graphic.Get()) {
        Color tint = g->TintColor();
        tint.a = isOn ? 1.0f : 0.0f;
        g->SetTintColor(tint);
    }
}

void Toggle::InternalToggle()
{
    // Guards user input only; SetIsOn works on inactive and non-interactable toggles too.
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

// --- ToggleGroup ---

void ToggleGroup::Start() { EnsureValidState(); }
void ToggleGroup::OnEnable() { EnsureValidState(); }

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    Handle<Toggle> h(toggle);
    if (std::find(toggles_.begin(), toggles_.end(), h) == toggles_.end()) toggles_.push_back(h);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    Handle<Toggle> h(toggle);
    // Dead handles are swept out along the way. No other toggle is turned on in place of the one
    // that leaves.
    std::erase_if(toggles_, [&](const Handle<Toggle>& t) { return t == h || !t.IsAlive(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback)
{
    // Walks a copy, because listeners run by SetIsOn may register or unregister toggles and so
    // change toggles_.
    for (const auto& h : std::vector<Handle<Toggle>>(toggles_)) {
        Toggle* t = h.Get();
        if (!t || t == toggle) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Handle<Toggle>& h) { return h.IsAlive() && h->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> out;
    for (const auto& h : toggles_)
        if (Toggle* t = h.Get(); t && t->IsOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const
{
    auto active = ActiveToggles();
    return active.empty() ? nullptr : active.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback)
{
    const bool allowed = allowSwitchOff;
    // Lifted for the loop, since Set would otherwise turn the last toggle back on.
    allowSwitchOff = true;
    for (const auto& h : std::vector<Handle<Toggle>>(toggles_))
        if (Toggle* t = h.Get()) {
            if (sendCallback)
                t->SetIsOn(false);
            else
                t->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState()
{
    // Dead handles go first, so that front() below gives a live toggle.
    std::erase_if(toggles_, [](const Handle<Toggle>& h) { return !h.IsAlive(); });
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
        Toggle* first = toggles_.front().Get();
        first->SetIsOn(true);
        NotifyToggleOn(first);
    }
    auto active = ActiveToggles();
    // With B and C on, registered in that order, B stays on and C goes off.
    for (std::size_t i = 1; i < active.size(); ++i) active[i]->SetIsOn(false);
}

} // namespace Engine
