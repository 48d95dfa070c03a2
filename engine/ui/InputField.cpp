/*
 * Filters text one UTF-8 character at a time and mirrors the accepted result in a label and a
 * placeholder. Text set by code goes through Assign and typed text through OnUpdateSelected; both
 * build a new string with Append, which applies the character limit and then Validate. The stored
 * text, the label and then onValueChanged are updated in that order, so a handler sees the new
 * state. Typing counts only while focused_ is set, and clearing it through DeactivateInputField is
 * what runs onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <cctype>

namespace Engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

// The text already held is filtered again under the new rules: "a1b2" becomes "12" on a switch to
// IntegerNumber, and onValueChanged runs because the text changed.
void InputField::SetContentType(ContentType type)
{
    contentType = type;
    switch (type) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password: characterValidation = CharacterValidation::None; break;
    case ContentType::IntegerNumber:
    case ContentType::Pin: characterValidation = CharacterValidation::Integer; break;
    case ContentType::DecimalNumber: characterValidation = CharacterValidation::Decimal; break;
    case ContentType::Alphanumeric: characterValidation = CharacterValidation::Alphanumeric; break;
    case ContentType::Name: characterValidation = CharacterValidation::Name; break;
    case ContentType::EmailAddress: characterValidation = CharacterValidation::EmailAddress; break;
    case ContentType::Custom: break;
    }
    Assign(text, true);
}

void InputField::SetCharacterValidation(CharacterValidation validation)
{
    characterValidation = validation;
    // Custom marks that the validation no longer follows from a content type. It also ends the
    // masking, which UpdateLabel ties to Password and Pin.
    contentType = ContentType::Custom;
    Assign(text, true);
}

// The result may differ from `ch`, since Name changes case, so callers must store the returned
// character. A nonzero `pos` must be at most the length of `current`, because the character before
// it is read.
char InputField::Validate(const std::string& current, std::size_t pos, char ch) const
{
    switch (characterValidation) {
    case CharacterValidation::None: return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        if (IsDigit(ch)) return ch;
        if (ch == '-' && pos == 0 && (current.empty() || current[0] != '-')) return ch;
        // Point and comma share one slot: after "1.5" a further ',' is refused, so "1.5,2" filters
        // to "1.52".
        if (characterValidation == CharacterValidation::Decimal && (ch == '.' || ch == ',') &&
            current.find_first_of(".,") == std::string::npos)
            return ch;
        return 0;
    case CharacterValidation::Alphanumeric: return IsLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name: {
        // The start of the text counts as following a space, which is why the first letter is
        // capitalised: "mARY ann" becomes "Mary Ann".
        const char prev = pos > 0 ? current[pos - 1] : ' ';
        if (IsLetter(ch))
            return static_cast<char>(prev == ' ' ? std::toupper(static_cast<unsigned char>(ch))
                                                 : std::tolower(static_cast<unsigned char>(ch)));
        if (ch == ' ' && pos > 0 && prev != ' ' && prev != '\'') return ch;
        if (ch == '\'' && pos > 0 && prev != ' ' && prev != '\'' && current.find('\'') == std::string::npos) return ch;
        return 0;
    }
    case CharacterValidation::EmailAddress: {
        if (IsLetter(ch) || IsDigit(ch)) return ch;
        if (ch == '@') return current.find('@') == std::string::npos ? ch : 0;
        static const std::string_view allowed = "!#$%&'*+-/=?^_`{|}~";
        if (allowed.find(ch) != std::string_view::npos) return ch;
        if (ch == '.') {
            const char prev = pos > 0 ? current[pos - 1] : ' ';
            // A dot can neither open the address nor follow another dot, so "a..b" filters to
            // "a.b".
            return prev != '.' && pos > 0 ? ch : 0;
        }
        return 0;
    }
    }
    return 0;
}

bool InputField::Append(std::string& target, std::string_view character) const
{
    // The limit counts characters, not bytes, and a refused character leaves `target` as it was.
    if (characterLimit > 0 && Utf8Length(target) >= characterLimit) return false;
    if (character.size() == 1) {
        const char c = Validate(target, target.size(), character[0]);
        if (!c) return false;
        target += c;
        return true;
    }
    // Multi-byte characters are letters of other scripts: only unvalidated text takes them.
    if (characterValidation != CharacterValidation::None) return false;
    target += character;
    return true;
}

void InputField::Assign(std::string_view value, bool sendCallback)
{
    // The result is built apart from `text`, because `value` may be a view of `text` itself, as
    // when the setters above filter it again.
    std::string filtered;
    for (std::size_t i = 0; i < value.size();) {
        const std::string one = Utf8Prefix(value.substr(i), 1);
        Append(filtered, one);
        // An empty prefix still advances by one byte, so the loop ends on any input.
        i += one.empty() ? 1 : one.size();
    }
    if (filtered == text) {
        // Equal text can still need a new label, for instance when only the masking changed.
        UpdateLabel();
        return;
    }
    text = std::move(filtered);
    UpdateLabel();
    if (sendCallback) onValueChanged.Invoke(text);
}

void InputField::UpdateLabel()
{
    if (Text* label = textComponent.Get()) {
        // One mask character stands for each character of the text, not for each byte.
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            label->text = std::string(static_cast<std::size_t>(Utf8Length(text)), asteriskChar);
        else
            label->text = text;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
}

void InputField::ActivateInputField()
{
    // Without focus OnUpdateSelected ignores typing, so this check is also what keeps a read-only
    // field from being edited.
    if (readOnly || !IsActive() || !IsInteractable()) return;
    focused_ = true;
}

void InputField::DeactivateInputField()
{
    // An edit ended by return is followed by no second onEndEdit when the selection is lost later.
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&)
{
    if (!focused_) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData)
{
    // The edit ends before the base class handles the deselection.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnUpdateSelected(BaseEventData& eventData)
{
    if (!focused_) return;
    const std::string& typed = Input::InputString();
    if (typed.empty()) return;
    // Edits gather in a copy, so a frame with several keys raises at most one onValueChanged.
    // Typing "a" and a backspace in one frame raises none.
    std::string edited = text;
    bool endEdit = false;
    // Characters after the return that ends the edit are dropped: "12\n34" adds only "12".
    for (std::size_t i = 0; i < typed.size() && !endEdit;) {
        const std::string one = Utf8Prefix(std::string_view(typed).substr(i), 1);
        i += one.empty() ? 1 : one.size();
        if (one == "\b") {
            // Remove the last character, whole.
            const int n = Utf8Length(edited);
            if (n > 0) edited = Utf8Prefix(edited, n - 1);
        } else if (one == "\n" || one == "\r") {
            if (lineType == LineType::MultiLineNewline)
                Append(edited, "\n");
            else
                endEdit = true;
        } else {
            Append(edited, one);
        }
    }
    if (edited != text) {
        text = std::move(edited);
        UpdateLabel();
        onValueChanged.Invoke(text);
    }
    // Runs after the text is stored, so onValueChanged comes before onEndEdit and both carry the
    // final text.
    if (endEdit) DeactivateInputField();
    eventData.Use();
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable()
{
    // Focus is dropped directly, so disabling the field does not run onEndEdit.
    focused_ = false;
    Selectable::OnDisable();
}

} // namespace Engine
