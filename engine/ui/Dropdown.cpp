/*
 * Holds the chosen index and mirrors that option into the caption text and image. Changes to the
 * options or the value end in RefreshShownValue, which reads both afresh. Opening and closing only
 * flip a flag.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Engine {

void Dropdown::Set(int v, bool sendCallback)
{
    if (options.empty() || v == value) return;
    // With three options, 7 is stored as 2 and -1 as 0; listeners get the stored index.
    value = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(value);
}

// Resets the index without running onValueChanged.
void Dropdown::ClearOptions()
{
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const auto& t : texts) options.push_back(OptionData{t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::shared_ptr<Sprite>>& images)
{
    for (const auto& image : images) options.push_back(OptionData{std::string(), image});
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    // The options are public and can shrink under the value, so an index out of range shows an
    // empty caption.
    const OptionData* shown = value >= 0 && value < static_cast<int>(options.size()) ? &options[static_cast<std::size_t>(value)] : nullptr;
    if (Text* caption = captionText.Get()) caption->text = shown ? shown->text : std::string();
    if (Image* image = captionImage.Get()) {
        image->sprite = shown ? shown->image : nullptr;
        // Without a sprite the image is disabled, not left enabled and empty.
        image->SetEnabled(image->sprite != nullptr);
    }
}

void Dropdown::Show()
{
    // Clicks and submits both come through here, so an inactive or non-interactable dropdown stays
    // closed for either.
    if (!IsActive() || !IsInteractable()) return;
    expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

void Dropdown::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::OnEnable()
{
    Selectable::OnEnable();
    RefreshShownValue();
}

} // namespace Engine
