// Labels that cover each other on screen: two shown texts of one canvas whose drawn text
// boxes (wrapped and placed by alignment, at the engine's layout estimate of half the font
// size per character) overlap, with nothing opaque drawn between them over the overlap.
#pragma once

#include "engine/ui/UiSnapshot.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// OverlappingLabels(): one line per overlapping pair of screen-overlay labels:
// "<canvas>: '<text a>' (<name a> <box>) and '<text b>' (<name b> <box>)"; the overload
// takes items already collected (tests that build their own frame).
namespace BrimTest {

namespace UiOverlapDetail {

using Engine::Rect;
using Engine::UiDrawItem;

inline std::optional<Rect> TextBox(const UiDrawItem& item)
{
    const auto measure = [](std::string_view line, float height) {
        return 0.5f * height * static_cast<float>(Engine::Utf8Length(line));
    };
    const Engine::UiSnapshot::TextLayout layout = Engine::UiSnapshot::LayOut(item, measure);
    if (layout.lines.empty()) return std::nullopt;
    float width = 0.0f;
    for (const std::string& line : layout.lines) width = std::max(width, measure(line, layout.lineHeight));
    if (width <= 0.0f) return std::nullopt;
    const float height = layout.lineHeight * (item.lineSpacing > 0.0f ? item.lineSpacing : 1.0f) *
                         static_cast<float>(layout.lines.size());
    const int a = static_cast<int>(item.alignment);
    const Rect& r = item.screenRect;
    const float x = a % 3 == 0 ? r.XMin() : (a % 3 == 1 ? r.Center().x - width * 0.5f : r.XMax() - width);
    const float top = a / 3 == 0 ? r.YMax() : (a / 3 == 1 ? r.Center().y + height * 0.5f : r.YMin() + height);
    return Rect::MinMaxRect(x, top - height, x + width, top);
}

inline std::optional<Rect> Overlap(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.XMin(), b.XMin()), y0 = std::max(a.YMin(), b.YMin());
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // A pixel or two of touching is rounding, not a cover.
    if (x1 - x0 <= 1.0f || y1 - y0 <= 1.0f) return std::nullopt;
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

inline std::string Text(const Rect& r)
{
    return "[" + std::to_string(static_cast<int>(r.XMin())) + ", " + std::to_string(static_cast<int>(r.YMin())) + " .. " +
           std::to_string(static_cast<int>(r.XMax())) + ", " + std::to_string(static_cast<int>(r.YMax())) + "]";
}

inline bool Covers(const Rect& outer, const Rect& inner)
{
    return outer.XMin() <= inner.XMin() && outer.YMin() <= inner.YMin() && outer.XMax() >= inner.XMax() &&
           outer.YMax() >= inner.YMax();
}

} // namespace UiOverlapDetail

inline std::vector<std::string> OverlappingLabels(const std::vector<Engine::UiDrawItem>& items)
{
    using namespace UiOverlapDetail;
    using Engine::UiDrawItem;
    using Engine::Rect;
    std::vector<std::string> found;
    std::vector<std::pair<std::size_t, Rect>> texts;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Screen labels only: a character's floating numbers in the world may meet.
        if (items[i].kind != UiDrawItem::Kind::Text || items[i].text.empty() || !items[i].overlay) continue;
        if (auto box = TextBox(items[i])) texts.emplace_back(i, *box);
    }
    for (std::size_t p = 0; p < texts.size(); ++p) {
        for (std::size_t q = p + 1; q < texts.size(); ++q) {
            const UiDrawItem& a = items[texts[p].first];
            const UiDrawItem& b = items[texts[q].first];
            if (a.canvasPath != b.canvasPath) continue;
            const auto overlap = Overlap(texts[p].second, texts[q].second);
            if (!overlap) continue;
            // Something opaque drawn between the two hides the lower one there.
            bool hidden = false;
            for (std::size_t k = texts[p].first + 1; k < texts[q].first && !hidden; ++k) {
                const UiDrawItem& between = items[k];
                hidden = between.kind != UiDrawItem::Kind::Text && between.color.a >= 0.9f &&
                         Covers(between.screenRect, *overlap);
            }
            if (hidden) continue;
            found.push_back(a.canvasPath + ": '" + a.text + "' (" + a.objectName + " " + Text(texts[p].second) +
                            ") and '" + b.text + "' (" + b.objectName + " " + Text(texts[q].second) + ")");
        }
    }
    return found;
}

inline std::vector<std::string> OverlappingLabels() { return OverlappingLabels(Engine::UiSnapshot::Collect()); }

} // namespace BrimTest
