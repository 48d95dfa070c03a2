// Toggles and the groups that keep at most one of their toggles on.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

#include <vector>

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // The checkmark: shown (tint alpha 1) while on, hidden while off.
    Handle<Graphic> graphic;
    // Runs with the new value whenever isOn is set through SetIsOn or a click.
    UiEvent<bool> onValueChanged;

    BRIM_FIELDS_DERIVED(Selectable, toggleTransition, graphic, isOn, group)

    bool IsOn() const { return isOn; }
    // In an active group without allowSwitchOff the last toggle on stays on; turning
    // one on turns the others of its group off.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* newGroup);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

    // The current value on subscribe, then onValueChanged.
    ObservablePtr<bool> OnValueChangedAsObservable();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool value, bool sendCallback);
    void Join(ToggleGroup* newGroup, bool keepMember);
    void PlayEffect();
    void InternalToggle();

    bool isOn = true;
    Handle<ToggleGroup> group;
};

class ToggleGroup : public UIBehaviour {
public:
    // When false, one toggle of the group is always on.
    bool allowSwitchOff = false;

    BRIM_FIELDS(allowSwitchOff)

    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // One toggle on when switching off is not allowed; never more than one.
    void EnsureValidState();

    void Start() override;
    void OnEnable() override;

private:
    std::vector<Handle<Toggle>> toggles_;
};

} // namespace Engine
