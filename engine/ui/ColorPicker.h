// A colour picker: red, green, blue and alpha sliders (each 0..1) over one current colour,
// with an optional graphic that shows it.
//
// The current colour changes through SetCurrentColor, SetAlpha or a user's move of a
// slider; each such change runs onValueChanged with the new colour (a change to the same
// colour runs nothing). The *WithoutNotify forms change it silently, and SendChangedEvent
// runs onValueChanged with the current colour whatever changed. Sliders are optional: a
// picker without an alpha slider still keeps an alpha.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Graphic;
class Slider;

class ColorPicker : public UIBehaviour {
public:
    Handle<Slider> redSlider;
    Handle<Slider> greenSlider;
    Handle<Slider> blueSlider;
    Handle<Slider> alphaSlider;
    // Shows the current colour (its colour is set to it).
    Handle<Graphic> preview;

    UiEvent<const Color&> onValueChanged;

    BRIM_FIELDS(redSlider, greenSlider, blueSlider, alphaSlider, preview, color)

    const Color& CurrentColor() const { return color; }
    void SetCurrentColor(const Color& value) { Assign(value, true); }
    void SetCurrentColorWithoutNotify(const Color& value) { Assign(value, false); }
    float Alpha() const { return color.a; }
    void SetAlpha(float value);
    // onValueChanged with the current colour.
    void SendChangedEvent() const { onValueChanged.Invoke(color); }

    void Awake() override;

private:
    void Assign(Color value, bool sendCallback);
    void OnSlider(int channel, float value);
    void ShowColor();

    Color color = Color::white;
    bool showing_ = false;
};

} // namespace Engine
