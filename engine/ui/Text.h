// Text labels: a string with font settings in a rectangle.
//
// Rich-text tags (<b>, <i>, <size=..>, <color=..>, <material=..>, <quad ..>) stay in the
// text as written; RichText reads through them. There are no font metrics headless:
// the sizes a text reports to layouts are an estimate (each character half the font
// size wide, each line the font size times lineSpacing high), stable across runs.
#pragma once

#include "engine/render/TextAnchor.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <string>
#include <string_view>

namespace Engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
public:
    Text();

    std::string text;
    // A font name (no glyphs are loaded).
    std::string font = "Arial";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    BRIM_FIELDS_DERIVED(Graphic, text, font, fontSize, fontStyle, lineSpacing, supportRichText, alignment,
                        alignByGeometry, horizontalOverflow, verticalOverflow, resizeTextForBestFit, resizeTextMinSize,
                        resizeTextMaxSize)

    // The text without its tags when rich text is on, else as written.
    std::string VisibleText() const;

    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override;
    float FlexibleWidth() const override { return -1.0f; }
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override;
    float FlexibleHeight() const override { return -1.0f; }
    int LayoutPriority() const override { return 0; }

    void DescribeDrawing(UiDrawItem& item) const override;
};

// Reading UTF-8 text through its rich-text tags. Characters are code points.
namespace RichText {
// The text with the tags taken out.
std::string Strip(std::string_view text);
// Characters outside tags.
int VisibleLength(std::string_view text);
// The first `count` visible characters with the tags met before them; tags still open
// there are closed, so the prefix is well formed.
std::string VisiblePrefix(std::string_view text, int count);
} // namespace RichText

// Code points of UTF-8 text.
int Utf8Length(std::string_view text);
std::string Utf8Prefix(std::string_view text, int count);

} // namespace Engine
