/*
 * Steps a text tween by rebuilding the whole shown string from a prefix, the head of the end text
 * and the tail of the start text, and runs a delayed call when a loop ends. Startup counts
 * characters with the same tag and code point rules the append helpers use, so the counts ApplyAt
 * derives from progress match what gets appended. An exception from the getter or setter is logged
 * and marks the tween broken, after which ApplyAt does nothing.
 */
#include "engine/tween/internal/ValueTweeners.h"

#include "engine/math/Mathf.h"

#include <algorithm>

namespace Engine::detail {

namespace text {

namespace {

// Length of the UTF-8 sequence starting at s[i] (a stray continuation byte counts alone).
std::size_t CodePointLength(std::string_view s, std::size_t i)
{
    // Starting at 1 guarantees that the callers' loops advance, even on malformed bytes.
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Length of the tag at s[i] ("<...>"), or 0 when none starts there.
std::size_t TagLength(std::string_view s, std::size_t i, bool rich)
{
    if (!rich || s[i] != '<') return 0;
    const std::size_t close = s.find('>', i + 1);
    if (close == std::string_view::npos) return 0;
    const std::size_t nextOpen = s.find('<', i + 1);
    // Another '<' before the '>' makes this one plain text: in "a < b <i>" the first '<' counts as
    // a character and only "<i>" is a tag.
    if (nextOpen < close) return 0;
    return close - i + 1;
}

} // namespace

int VisibleLength(std::string_view s, bool rich)
{
    int count = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t tag = TagLength(s, i, rich)) {
            i += tag;
            continue;
        }
        i += CodePointLength(s, i);
        ++count;
    }
    return count;
}

void AppendPrefix(std::string& out, std::string_view s, int count, bool rich)
{
    int shown = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t tag = TagLength(s, i, rich)) {
            out.append(s.substr(i, tag));
            i += tag;
            continue;
        }
        const std::size_t n = CodePointLength(s, i);
        if (shown < count) {
            out.append(s.substr(i, n));
            ++shown;
        } else if (!rich) {
            // Plain text can stop here; rich text scans on for closing tags, so "<b>Hi</b>" with
            // count 1 gives "<b>H</b>".
            return;
        }
        i += n;
    }
}

void AppendFrom(std::string& out, std::string_view s, int from, bool rich)
{
    int index = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t tag = TagLength(s, i, rich)) {
            i += tag;
            continue;
        }
        const std::size_t n = CodePointLength(s, i);
        if (index >= from) out.append(s.substr(i, n));
        ++index;
        i += n;
    }
}

} // namespace text

TextTweener::TextTweener(Getter getter, Setter setter, std::string endValue, float duration, bool richText)
    : Tween(TweenSettings::defaultEase), getter_(std::move(getter)), setter_(std::move(setter)),
      endValue_(std::move(endValue)), richText_(richText)
{
    // Zero, negative and NaN durations all fail the comparison and become 0.
    duration_ = duration > 0.0f ? duration : 0.0;
}

void TextTweener::Startup()
{
    try {
        if (getter_) start_ = getter_();
    } catch (...) {
        LogCurrentException();
        MarkBroken();
        return;
    }
    // Relative: the start text stays as it is and the end text is typed after it.
    if (relative_) {
        prefix_ = std::move(start_);
        // A moved-from string has unspecified content, so it is cleared before its length is
        // measured.
        start_.clear();
    }
    end_ = endValue_;
    startLength_ = text::VisibleLength(start_, richText_);
    endLength_ = text::VisibleLength(end_, richText_);
    // Room for all three parts at full length, the most a step can compose.
    shown_.reserve(prefix_.size() + end_.size() + start_.size());
}

bool TextTweener::ApplyAt(int loop, double position, Mode, bool, const StepToken&)
{
    if (IsBroken()) return true;
    int increments = 0;
    const float f = Progress(loop, position, increments);
    // Overshooting eases leave 0..1, which would give counts below zero or past the text's end.
    const float progress = std::clamp(f, 0.0f, 1.0f);
    const int count = Mathf::RoundToInt(progress * static_cast<float>(endLength_));
    const int startFrom = Mathf::RoundToInt(progress * static_cast<float>(startLength_));
    // Both counts begin at -1, so the first step gets past this check.
    if (count == lastCount_ && startFrom == lastStartFrom_) return true;
    lastCount_ = count;
    lastStartFrom_ = startFrom;
    shown_.assign(prefix_);
    text::AppendPrefix(shown_, end_, count, richText_);
    // Halfway from "abcd" to "xy", count is 1 and startFrom 2, which shows "xcd".
    if (startFrom < startLength_) text::AppendFrom(shown_, start_, startFrom, richText_);
    try {
        if (setter_) setter_(shown_);
    } catch (...) {
        LogCurrentException();
        MarkBroken();
    }
    return true;
}

void TextTweener::ReleaseResources()
{
    Tween::ReleaseResources();
    getter_ = nullptr;
    setter_ = nullptr;
}

DelayedCallTween::DelayedCallTween(float delay, TweenCallback callback)
    : Tween(Ease::Linear), callback_(std::move(callback))
{
    duration_ = delay > 0.0f ? delay : 0.0;
    timeOnly_ = true;
}

void DelayedCallTween::LoopEnded() { Invoke(callback_); }

void DelayedCallTween::ReleaseResources()
{
    Tween::ReleaseResources();
    // Destroys whatever the callback captured, even while someone still holds the tween.
    callback_ = nullptr;
}

} // namespace Engine::detail
