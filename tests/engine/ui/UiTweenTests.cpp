/*
 * Runs UI tweens through the real frame loop and reads the animated values back from their
 * targets. Time is counted in frames, 60 to the second, and the easing is set to linear wherever a
 * value part of the way is checked, so each expected value is plain proportion. The later tests
 * cover text typed out by visible characters and tweens whose target is destroyed or null.
 */
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <functional>

using namespace Engine;
using namespace UiTest;

namespace {

class UiTweenTest : public CanvasTest {};

} // namespace

// Half a second at 60 frames a second, linear: half way after 15 frames.
TEST_F(UiTweenTest, FadesAndMovesFollowTheFrameLoop)
{
    auto* image = Make<Image>("image");
    image->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    auto* label = Make<Text>("label");
    auto* group = Make<CanvasGroup>("group");
    RectTransform* rect = image->GetRectTransform();

    struct Case {
        const char* name;
        std::function<TweenPtr()> start;
        std::function<float()> read;
        float from, to;
    };
    // The from values are never set by the table: they are what the targets hold when their tween
    // starts, such as the 100 x 100 size MakeRect gives by default. The group's half-way value is
    // (1 + 0.2) / 2 = 0.6.
    const Case cases[] = {
        {"image alpha", [&] { return UiTweens::Fade(image, 0.0f, 0.5f); }, [&] { return image->color.a; }, 1, 0},
        {"text alpha", [&] { return UiTweens::Fade(label, 0.0f, 0.5f); }, [&] { return label->color.a; }, 1, 0},
        {"group alpha", [&] { return UiTweens::Fade(group, 0.2f, 0.5f); }, [&] { return group->alpha; }, 1, 0.2f},
        {"anchored x", [&] { return UiTweens::AnchorPosX(rect, 100.0f, 0.5f); }, [&] { return rect->AnchoredPosition().x; }, 0, 100},
        {"size", [&] { return UiTweens::SizeDelta(rect, Vector2(300, 300), 0.5f); }, [&] { return rect->SizeDelta().y; }, 100, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start()->SetEase(Ease::Linear);
        // Each tween runs its full 30 frames before the next case starts, so no two cases overlap.
        Runtime::Run(15);
        EXPECT_NEAR(c.read(), (c.from + c.to) / 2, 1e-3f);
        Runtime::Run(15);
        EXPECT_NEAR(c.read(), c.to, 1e-5f);
    }
    // A fade changes the alpha alone.
    EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 0.0f));
    // Tweens are found by their target.
    UiTweens::ColorTo(image, Color::red, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(image));
    // The count is 1 because the fade that finished earlier is no longer held, and the base class
    // pointer finds the same tween as the Image pointer.
    EXPECT_EQ(Tweens::Kill(static_cast<Graphic*>(image)), 1);
}

TEST_F(UiTweenTest, TypewriterTypesTheVisibleCharacters)
{
    auto* label = Make<Text>("label");
    // A tag still open at the cut is closed in the output, so the label holds balanced markup at
    // every step.
    UiTweens::Typewriter(label, "<b>Hi</b> all", 0.6f)->SetEase(Ease::Linear);
    // Six characters in 36 frames: one every 6 frames; tags are written whole.
    const char* const shown[] = {"<b>H</b>", "<b>Hi</b>", "<b>Hi</b> ", "<b>Hi</b> a", "<b>Hi</b> al", "<b>Hi</b> all"};
    for (const char* expected : shown) {
        Runtime::Run(6);
        EXPECT_EQ(label->text, expected);
    }
    // Without rich text the tags count as characters.
    label->text.clear();
    // Four characters in 24 frames is again one every 6, and the first is the bare bracket.
    UiTweens::Typewriter(label, "<b>x", 0.4f, false)->SetEase(Ease::Linear);
    Runtime::Run(6);
    EXPECT_EQ(label->text, "<");
}

TEST_F(UiTweenTest, ADestroyedTargetEndsItsTween)
{
    auto* image = Make<Image>("image");
    bool killed = false;
    UiTweens::Fade(image, 0.0f, 1.0f)->OnKill([&] { killed = true; });
    // Twelve frames in all are far short of the 60 the fade needs, so the kill can come only from
    // the destroyed object and not from completion.
    Runtime::Run(10);
    Destroy(image->GetGameObject());
    Runtime::Run(2);
    EXPECT_TRUE(killed);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);

    // A missing target gives a tween that is already over.
    LogCapture capture;
    // The returned pointer is still usable, so callers can chain on it without a null check.
    TweenPtr none = UiTweens::ScrollVerticalNormalizedPosition(nullptr, 1.0f, 0.3f);
    EXPECT_FALSE(none->IsActive());
    EXPECT_TRUE(capture.Contains(LogType::Warning, "no scroll area"));
}
