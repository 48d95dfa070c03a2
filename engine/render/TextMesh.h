// Texts placed in the world (signs, damage numbers), kept as state.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/TextAnchor.h"

#include <string>

namespace Engine {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::white;
    // 0 means the font's own size.
    int fontSize = 0;
    // Scale of the glyphs (kept as data).
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    float offsetZ = 0.0f;
    float tabSize = 4.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;

    BRIM_FIELDS(text, color, fontSize, characterSize, lineSpacing, offsetZ, tabSize, anchor, alignment, fontStyle,
                richText)
};

} // namespace Engine
