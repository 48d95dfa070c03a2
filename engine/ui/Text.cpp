/*
 * Walks UTF-8 text one code point or one rich-text tag at a time, and builds on that walk the
 * stripping, counting and cutting of text, a label's size estimate and its drawing data.
 * WalkRichText splits the text and hands each piece to one of two callbacks, which end the walk by
 * returning false. Text takes its visible string from Strip, splits it at newlines and counts code
 * points for the layout sizes. DescribeDrawing passes the same string on, and UiSnapshot does the
 * wrapping for the screen with measured widths.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSnapshot.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

// --- UTF-8 ---

namespace {

// Looks at the lead byte alone: 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4 is 0xE, so three. The
// result is at least 1, which keeps the loops that step by it moving. It can point past the end of
// text cut off inside a character, so callers clamp before taking a substring.
std::size_t CodePointLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1; // a stray continuation byte counts on its own
}

bool KnownTag(std::string_view name)
{
    return name == "b" || name == "i" || name == "size" || name == "color" || name == "material" || name == "quad";
}

// A tag starting at text[at] ('<'): its length and name, or 0 when it is no tag.
std::size_t TagAt(std::string_view text, std::size_t at, std::string& name, bool& closing, bool& selfContained)
{
    // For "<size=20>" at 0 the '>' is at 8, the body is "size=20", cut is 4 and the result is 9.
    // The output arguments may be written even when the result is 0, so they count only with a
    // non-zero length.
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(at + 1, end - at - 1);
    closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    const std::size_t cut = body.find_first_of("= ");
    name = std::string(body.substr(0, cut));
    // In "a < b <b>" the first '<' pairs with the final '>' and gives an empty name, so it stays
    // plain text and the walk still finds the real tag later.
    if (!KnownTag(name)) return 0;
    if (closing && cut != std::string_view::npos) return 0;
    if (!closing && name != "b" && name != "i" && cut == std::string_view::npos) return 0; // needs a value
    selfContained = name == "quad";
    return end - at + 1;
}

// A '<' that starts no known tag falls through to onText as an ordinary character, so no byte of
// the input is skipped.
template <class OnText, class OnTag>
void WalkRichText(std::string_view text, OnText&& onText, OnTag&& onTag)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::string name;
            bool closing = false, self = false;
            if (std::size_t len = TagAt(text, i, name, closing, self)) {
                if (!onTag(text.substr(i, len), name, closing, self)) return;
                i += len;
                continue;
            }
        }
        // A multi-byte character cut off by the end of the text is passed on with the bytes it
        // has.
        const std::size_t len = std::min(CodePointLength(static_cast<unsigned char>(text[i])), text.size() - i);
        if (!onText(text.substr(i, len))) return;
        i += len;
    }
}

} // namespace

int Utf8Length(std::string_view text)
{
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += CodePointLength(static_cast<unsigned char>(text[i]))) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view text, int count)
{
    std::size_t i = 0;
    for (int n = 0; n < count && i < text.size(); ++n) i += CodePointLength(static_cast<unsigned char>(text[i]));
    return std::string(text.substr(0, std::min(i, text.size())));
}

namespace RichText {

std::string Strip(std::string_view text)
{
    std::string out;
    WalkRichText(
        text, [&](std::string_view c) { out += c; return true; },
        [](std::string_view, const std::string&, bool, bool) { return true; });
    return out;
}

int VisibleLength(std::string_view text)
{
    int n = 0;
    WalkRichText(
        text, [&](std::string_view) { ++n; return true; },
        [](std::string_view, const std::string&, bool, bool) { return true; });
    return n;
}

// With count 2, "a<b>bc</b>" gives "a<b>b</b>": the walk stops at 'c' and the loop at the end
// closes the open <b>. Once count is reached, later tags are dropped too, so a count of 0 gives an
// empty string.
std::string VisiblePrefix(std::string_view text, int count)
{
    std::string out;
    std::vector<std::string> open;
    int shown = 0;
    WalkRichText(
        text,
        [&](std::string_view c) {
            if (shown >= count) return false;
            out += c;
            ++shown;
            return true;
        },
        [&](std::string_view tag, const std::string& name, bool closing, bool self) {
            if (shown >= count) return false;
            out += tag;
            if (self) return true;
            if (!closing) {
                open.push_back(name);
            } else if (auto it = std::find(open.rbegin(), open.rend(), name); it != open.rend()) {
                // Turns the reverse iterator into a forward one to the same element. The innermost
                // open tag of that name goes, even when others were opened after it.
                open.erase(std::next(it).base());
            }
            return true;
        });
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + *it + ">";
    return out;
}

} // namespace RichText

// --- Text ---

Text::Text() { color = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f); }

std::string Text::VisibleText() const { return supportRichText ? RichText::Strip(text) : text; }

namespace {

// Empty text gives one empty line and "a\n" gives two, so an empty label still has the height of
// one line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

// The widest line decides: "abc\nde" at size 14 is 3 * 14 * 0.5 = 21. Wrapping is ignored here.
float Text::PreferredWidth() const
{
    float widest = 0.0f;
    for (const std::string& line : Lines(VisibleText()))
        widest = std::max(widest, static_cast<float>(Utf8Length(line)) * static_cast<float>(fontSize) * 0.5f);
    return widest;
}

float Text::PreferredHeight() const
{
    const float lineHeight = static_cast<float>(fontSize) * lineSpacing;
    const RectTransform* rt = GetRectTransform();
    const float width = rt ? rt->GetRect().width : 0.0f;
    float lines = 0.0f;
    for (const std::string& line : Lines(VisibleText())) {
        const float lineWidth = static_cast<float>(Utf8Length(line)) * static_cast<float>(fontSize) * 0.5f;
        // Wrapped lines are estimated from width alone, without regard to word boundaries: 20
        // characters at size 14 are 140 wide, so a rectangle 100 wide counts 2 lines. The maximum
        // keeps an empty line at 1. Without a positive width there is nothing to divide by, and
        // each line counts once.
        if (horizontalOverflow == HorizontalWrapMode::Wrap && width > 0.0f)
            lines += std::max(1.0f, std::ceil(lineWidth / width));
        else
            lines += 1.0f;
    }
    return lines * lineHeight;
}

void Text::DescribeDrawing(UiDrawItem& item) const
{
    // Sizes are handed over in the label's own units; UiSnapshot::LayOut turns them into pixels
    // with the item's pixelsPerUnit.
    item.kind = UiDrawItem::Kind::Text;
    item.text = VisibleText();
    item.fontSize = fontSize;
    item.alignment = alignment;
    item.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    item.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    item.bestFit = resizeTextForBestFit;
    item.bestFitMinSize = resizeTextMinSize;
    item.bestFitMaxSize = resizeTextMaxSize;
    item.lineSpacing = lineSpacing;
}

} // namespace Engine
