// The tween kinds behind Tweens.h: a value reached through a getter and a setter, a text
// typed out towards an end text, and a delayed call.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine::detail {

// float, Vector2, Vector3 or Color between the start value (read when the tween starts) and
// the end value. Values are blended unclamped, so Back and Elastic eases overshoot.
template <class T>
class ValueTweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    ValueTweener() : Tween(TweenSettings::defaultEase) {}
    ValueTweener(Getter getter, Setter setter, const T& endValue, float duration)
        : Tween(TweenSettings::defaultEase), getter_(std::move(getter)), setter_(std::move(setter)), endValue_(endValue)
    {
        duration_ = duration > 0.0f ? duration : 0.0;
    }

    // Color only: tween the alpha, keep the colour channels the getter reports each step.
    bool alphaOnly = false;

protected:
    void Startup() override
    {
        if (!Read(start_)) return;
        T end = relative_ ? start_ + endValue_ : endValue_;
        if constexpr (std::is_same_v<T, Color>)
            if (alphaOnly) end = Color(start_.r, start_.g, start_.b, relative_ ? start_.a + endValue_.a : endValue_.a);
        change_ = end - start_;
    }

    bool ApplyAt(int loop, double position, Mode, bool, const StepToken&) override
    {
        if (IsBroken()) return true;
        int increments = 0;
        const float f = Progress(loop, position, increments);
        T value = start_ + change_ * (static_cast<float>(increments) + f);
        if constexpr (std::is_same_v<T, Color>) {
            if (alphaOnly) {
                Color current;
                if (!Read(current)) return true;
                current.a = value.a;
                value = current;
            }
        }
        Write(value);
        return true;
    }

    void ReleaseResources() override
    {
        Tween::ReleaseResources();
        getter_ = nullptr;
        setter_ = nullptr;
    }

private:
    bool Read(T& out)
    {
        try {
            if (!getter_) return false;
            out = getter_();
            return true;
        } catch (...) {
            LogCurrentException();
        }
        MarkBroken();
        return false;
    }

    void Write(const T& value)
    {
        try {
            if (setter_) setter_(value);
        } catch (...) {
            LogCurrentException();
            MarkBroken();
        }
    }

    Getter getter_;
    Setter setter_;
    T endValue_{};
    T start_{};
    T change_{};
};

// Types a text: at progress p (eased, 0..1) the first p of the end text's characters (UTF-8
// code points, rounded) are shown, followed by the start text without its first p; so a
// typewriter from "" shows the end text growing, and a start text is overwritten from the
// front. With rich text, markup tags ("<b>", "<color=#f00>") are not characters: the tags
// among the shown characters are kept and the end text's later tags are added at the end so
// the markup stays balanced; the start text's tail is shown without its tags. A relative
// tween keeps the start text whole and types the end text after it. The setter is called
// when the shown text changes.
class TextTweener final : public Tween {
public:
    using Getter = std::function<std::string()>;
    using Setter = std::function<void(const std::string&)>;

    TextTweener() : Tween(TweenSettings::defaultEase) {}
    TextTweener(Getter getter, Setter setter, std::string endValue, float duration, bool richText);

protected:
    void Startup() override;
    bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) override;
    void ReleaseResources() override;

private:
    Getter getter_;
    Setter setter_;
    std::string endValue_;
    std::string prefix_;
    std::string start_;
    std::string end_;
    std::string shown_;
    int startLength_ = 0;
    int endLength_ = 0;
    int lastCount_ = -1;
    int lastStartFrom_ = -1;
    bool richText_ = true;
};

// Runs its callback at the end of each loop (before OnStepComplete).
class DelayedCallTween final : public Tween {
public:
    DelayedCallTween() : Tween(Ease::Linear) { timeOnly_ = true; }
    DelayedCallTween(float delay, TweenCallback callback);

protected:
    bool ApplyAt(int, double, Mode, bool, const StepToken&) override { return true; }
    void LoopEnded() override;
    void ReleaseResources() override;

private:
    TweenCallback callback_;
};

// Text helpers (exposed for the tests of the typewriter).
namespace text {
// Characters of `s`: UTF-8 code points, tags excluded when rich.
int VisibleLength(std::string_view s, bool rich);
// Appends the part of `s` up to its `count`th character with the tags among it; when rich,
// also every later tag of `s` (its characters left out).
void AppendPrefix(std::string& out, std::string_view s, int count, bool rich);
// Appends the characters of `s` from the `from`th on (tags left out when rich).
void AppendFrom(std::string& out, std::string_view s, int from, bool rich);
} // namespace text

} // namespace Engine::detail
