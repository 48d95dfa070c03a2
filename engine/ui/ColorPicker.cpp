/*
 * Keeps up to four sliders and a preview in step with one current colour, whichever side the
 * change starts from. Calls from code and slider moves both end in Assign, which limits the
 * channels, stores the colour, redraws through ShowColor and then notifies. The showing_ flag
 * marks the redraw, so that it is not read back as input.
 */
#include "engine/ui/ColorPicker.h"

#include "engine/math/Mathf.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

namespace Engine {

namespace {

// NaN is the one value unequal to itself; it becomes 0 here.
float Channel01(float value) { return value != value ? 0.0f : Mathf::Clamp01(value); }

float& ChannelOf(Color& color, int channel)
{
    switch (channel) {
    case 0: return color.r;
    case 1: return color.g;
    case 2: return color.b;
    default: return color.a;
    }
}

} // namespace

void ColorPicker::Awake()
{
    const Handle<Slider>* sliders[] = {&redSlider, &greenSlider, &blueSlider, &alphaSlider};
    for (int channel = 0; channel < 4; ++channel) {
        Slider* slider = sliders[channel]->Get();
        if (!slider) continue;
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(1.0f);
        // Added after the range is set, so a value shifted by the new limits does not reach
        // OnSlider.
        slider->onValueChanged.AddListener([this, channel](float value) { OnSlider(channel, value); });
    }
    ShowColor();
}

void ColorPicker::SetAlpha(float value)
{
    Color next = color;
    next.a = value;
    Assign(next, true);
}

void ColorPicker::Assign(Color value, bool sendCallback)
{
    value = Color(Channel01(value.r), Channel01(value.g), Channel01(value.b), Channel01(value.a));
    // Compared after clamping: 1.5 for a channel already at 1 changes nothing.
    if (value == color) return;
    color = value;
    ShowColor();
    if (sendCallback) SendChangedEvent();
}

void ColorPicker::OnSlider(int channel, float value)
{
    // The picker moving its own sliders to show a colour is not a user's change.
    if (showing_) return;
    Color next = color;
    ChannelOf(next, channel) = value;
    Assign(next, true);
}

void ColorPicker::ShowColor()
{
    showing_ = true;
    const Handle<Slider>* sliders[] = {&redSlider, &greenSlider, &blueSlider, &alphaSlider};
    for (int channel = 0; channel < 4; ++channel)
        if (Slider* slider = sliders[channel]->Get()) slider->SetValueWithoutNotify(ChannelOf(color, channel));
    if (Graphic* shown = preview.Get()) shown->color = color;
    showing_ = false;
}

} // namespace Engine
