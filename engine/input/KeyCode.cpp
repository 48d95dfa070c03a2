/*
 * Converts between KeyCode values and their names in both directions. Both lookups scan the same
 * constant table from the start, one comparing codes and the other comparing text without regard
 * to case, so a key added to the enum needs a row here before either can find it. Nothing is
 * stored between calls.
 */
#include "engine/input/KeyCode.h"

#include <cctype>
#include <utility>

namespace Engine {

namespace {

struct NamedKey {
    KeyCode code;
    std::string_view name;
};

// Spells the enumerator once and turns it into text, so a name in the table cannot differ from its
// enumerator: BRIM_KEY(Tab) becomes {KeyCode::Tab, "Tab"}.
#define BRIM_KEY(k) {KeyCode::k, #k}
constexpr NamedKey kNames[] = {
    BRIM_KEY(None), BRIM_KEY(Backspace), BRIM_KEY(Tab), BRIM_KEY(Clear), BRIM_KEY(Return), BRIM_KEY(Pause),
    BRIM_KEY(Escape), BRIM_KEY(Space), BRIM_KEY(Exclaim), BRIM_KEY(DoubleQuote), BRIM_KEY(Hash), BRIM_KEY(Dollar),
    BRIM_KEY(Percent), BRIM_KEY(Ampersand), BRIM_KEY(Quote), BRIM_KEY(LeftParen), BRIM_KEY(RightParen),
    BRIM_KEY(Asterisk), BRIM_KEY(Plus), BRIM_KEY(Comma), BRIM_KEY(Minus), BRIM_KEY(Period), BRIM_KEY(Slash),
    BRIM_KEY(Alpha0), BRIM_KEY(Alpha1), BRIM_KEY(Alpha2), BRIM_KEY(Alpha3), BRIM_KEY(Alpha4), BRIM_KEY(Alpha5),
    BRIM_KEY(Alpha6), BRIM_KEY(Alpha7), BRIM_KEY(Alpha8), BRIM_KEY(Alpha9), BRIM_KEY(Colon), BRIM_KEY(Semicolon),
    BRIM_KEY(Less), BRIM_KEY(Equals), BRIM_KEY(Greater), BRIM_KEY(Question), BRIM_KEY(At), BRIM_KEY(LeftBracket),
    BRIM_KEY(Backslash), BRIM_KEY(RightBracket), BRIM_KEY(Caret), BRIM_KEY(Underscore), BRIM_KEY(BackQuote),
    BRIM_KEY(A), BRIM_KEY(B), BRIM_KEY(C), BRIM_KEY(D), BRIM_KEY(E), BRIM_KEY(F), BRIM_KEY(G), BRIM_KEY(H),
    BRIM_KEY(I), BRIM_KEY(J), BRIM_KEY(K), BRIM_KEY(L), BRIM_KEY(M), BRIM_KEY(N), BRIM_KEY(O), BRIM_KEY(P),
    BRIM_KEY(Q), BRIM_KEY(R), BRIM_KEY(S), BRIM_KEY(T), BRIM_KEY(U), BRIM_KEY(V), BRIM_KEY(W), BRIM_KEY(X),
    BRIM_KEY(Y), BRIM_KEY(Z), BRIM_KEY(Delete), BRIM_KEY(Keypad0), BRIM_KEY(Keypad1), BRIM_KEY(Keypad2),
    BRIM_KEY(Keypad3), BRIM_KEY(Keypad4), BRIM_KEY(Keypad5), BRIM_KEY(Keypad6), BRIM_KEY(Keypad7),
    BRIM_KEY(Keypad8), BRIM_KEY(Keypad9), BRIM_KEY(KeypadPeriod), BRIM_KEY(KeypadDivide), BRIM_KEY(KeypadMultiply),
    BRIM_KEY(KeypadMinus), BRIM_KEY(KeypadPlus), BRIM_KEY(KeypadEnter), BRIM_KEY(KeypadEquals), BRIM_KEY(UpArrow),
    BRIM_KEY(DownArrow), BRIM_KEY(RightArrow), BRIM_KEY(LeftArrow), BRIM_KEY(Insert), BRIM_KEY(Home), BRIM_KEY(End),
    BRIM_KEY(PageUp), BRIM_KEY(PageDown), BRIM_KEY(F1), BRIM_KEY(F2), BRIM_KEY(F3), BRIM_KEY(F4), BRIM_KEY(F5),
    BRIM_KEY(F6), BRIM_KEY(F7), BRIM_KEY(F8), BRIM_KEY(F9), BRIM_KEY(F10), BRIM_KEY(F11), BRIM_KEY(F12),
    BRIM_KEY(F13), BRIM_KEY(F14), BRIM_KEY(F15), BRIM_KEY(Numlock), BRIM_KEY(CapsLock), BRIM_KEY(ScrollLock),
    BRIM_KEY(RightShift), BRIM_KEY(LeftShift), BRIM_KEY(RightControl), BRIM_KEY(LeftControl), BRIM_KEY(RightAlt),
    BRIM_KEY(LeftAlt), BRIM_KEY(RightCommand), BRIM_KEY(LeftCommand), BRIM_KEY(LeftWindows),
    BRIM_KEY(RightWindows), BRIM_KEY(AltGr), BRIM_KEY(Help), BRIM_KEY(Print), BRIM_KEY(SysReq), BRIM_KEY(Break),
    BRIM_KEY(Menu), BRIM_KEY(Mouse0), BRIM_KEY(Mouse1), BRIM_KEY(Mouse2), BRIM_KEY(Mouse3), BRIM_KEY(Mouse4),
    BRIM_KEY(Mouse5), BRIM_KEY(Mouse6),
};
#undef BRIM_KEY

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    // The casts keep the arguments in the range std::tolower accepts; a negative char other than
    // EOF would be undefined behaviour.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view KeyCodeName(KeyCode key)
{
    // The returned view refers to a string literal and stays valid for the whole run. A code
    // without a row gives an empty view, while None has a row and gives "None".
    for (const auto& k : kNames)
        if (k.code == key) return k.name;
    return {};
}

KeyCode KeyCodeFromName(std::string_view name)
{
    // Only case is ignored: "leftarrow" finds LeftArrow, but "left arrow" has 10 characters
    // against 9 and ends up as None. The name "None" gives that same result, so the caller cannot
    // tell it from an unknown name.
    for (const auto& k : kNames)
        if (EqualsIgnoreCase(k.name, name)) return k.code;
    return KeyCode::None;
}

} // namespace Engine
