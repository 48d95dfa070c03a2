// Controls the pointer can work: the shared base (interactable, visual state and its
// transition), and the button.
//
// A control is interactable when its own flag is on and no canvas group above turns
// interaction off. Its visual state (normal, highlighted, pressed, selected, disabled)
// follows the pointer and the selection; with the colour-tint transition the target
// graphic's tint takes the state's colour at once (other transitions are kept as data).
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <string>

namespace Engine {

class Graphic;
class Image;

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    BRIM_FIELDS(normalColor, highlightedColor, pressedColor, selectedColor, disabledColor, colorMultiplier, fadeDuration)
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    BRIM_FIELDS(highlightedSprite, pressedSprite, selectedSprite, disabledSprite)
};

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";

    BRIM_FIELDS(normalTrigger, highlightedTrigger, pressedTrigger, selectedTrigger, disabledTrigger)
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    AnimationTriggers animationTriggers;
    // The graphic the transition tints; the object's own graphic when unset.
    Handle<Graphic> targetGraphic;

    BRIM_FIELDS(interactable, transition, colors, spriteState, animationTriggers, targetGraphic)

    // The own flag, and no canvas group above forbidding interaction.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;
    // The target graphic as an image, or nullptr.
    Image* GetImage() const;
    // Makes this the current event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Catches changes of interactable (and of the groups above) for the transition.
    void Update() override;

protected:
    void EvaluateAndTransition(bool instant = false);
    virtual void DoStateTransition(SelectionState state, bool instant);

    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;

private:
    SelectionState shownState_ = SelectionState::Normal;
    bool stateShown_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Runs when the button is clicked with the primary button (or submitted) while
    // active and interactable.
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    // What a click does: onClick, when active and interactable.
    void Press();

    // onClick as a stream.
    ObservablePtr<Unit> OnClickAsObservable();
};

} // namespace Engine
