// Dropdowns: a list of options with one chosen; the caption shows the chosen one.
//
// The value is an option index kept within the options (0 when there are none).
// Opening the list is state only (IsExpanded); choosing goes through SetValue.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Selectable.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;

        BRIM_FIELDS(text, image)
    };

    std::vector<OptionData> options;
    Handle<Text> captionText;
    Handle<Image> captionImage;
    // Runs with the new index when the value changes.
    UiEvent<int> onValueChanged;

    BRIM_FIELDS_DERIVED(Selectable, options, captionText, captionImage, value)

    int Value() const { return value; }
    // Clamped to the options; nothing happens for the same value or with no options.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void AddOptions(const std::vector<std::shared_ptr<Sprite>>& images);
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    // onValueChanged as a stream.
    ObservablePtr<int> OnValueChangedAsObservable();

    void Show();
    void Hide();
    bool IsExpanded() const { return expanded_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;
    void OnEnable() override;

private:
    void Set(int v, bool sendCallback);

    int value = 0;
    bool expanded_ = false;
};

} // namespace Engine
