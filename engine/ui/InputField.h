// Text entry fields.
//
// The text is filtered by the content type's character rules (IntegerNumber: digits
// and a leading '-'; DecimalNumber: also one '.'; ...) and the character limit,
// whether it is set by code or typed. A click (or selection) focuses the field; while
// focused, the characters typed each frame (Input::InputString) are added, a backspace
// removes the last one, and return ends a single-line edit. Ending the edit (return,
// losing the selection, DeactivateInputField) runs onEndEdit with the text.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace Engine {

class Text;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
public:
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    // Shows the text (masked for passwords and pins).
    Handle<Text> textComponent;
    // Shown while the text is empty.
    Handle<Graphic> placeholder;
    LineType lineType = LineType::SingleLine;
    // Characters at most; 0 for no limit.
    int characterLimit = 0;
    bool readOnly = false;
    char asteriskChar = '*';

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    BRIM_FIELDS_DERIVED(Selectable, textComponent, placeholder, lineType, characterLimit, readOnly, asteriskChar,
                        contentType, characterValidation, text)

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value) { Assign(value, true); }
    void SetTextWithoutNotify(std::string_view value) { Assign(value, false); }

    ContentType GetContentType() const { return contentType; }
    // Also sets the validation that goes with the type (Custom keeps the current one).
    void SetContentType(ContentType type);
    CharacterValidation GetCharacterValidation() const { return characterValidation; }
    void SetCharacterValidation(CharacterValidation validation);

    // The current text on subscribe, then onValueChanged; and onEndEdit.
    ObservablePtr<std::string> OnValueChangedAsObservable();
    ObservablePtr<std::string> OnEndEditAsObservable();

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Assign(std::string_view value, bool sendCallback);
    // The character as the validation lets it in at `pos` of `current`, or 0.
    char Validate(const std::string& current, std::size_t pos, char ch) const;
    bool Append(std::string& target, std::string_view character) const;
    void UpdateLabel();

    ContentType contentType = ContentType::Standard;
    CharacterValidation characterValidation = CharacterValidation::None;
    std::string text;
    bool focused_ = false;
};

} // namespace Engine
