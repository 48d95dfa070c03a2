// The typewriter: characters by code point, rich-text tags kept balanced, start texts
// overwritten from the front.
#include "TweenFixture.h"

namespace {

using namespace Engine;
using TweenTesting::TweenTest;

// Progress is a share of the visible characters: "Hi there" has 8, so 0.125 shows 1 and 0.5 shows
// 4. Without rich text "<b>Hi</b>" counts 9, and 4.5 shows 4. A start text shrinks in its own
// proportion: at one third, 1 of 3 new characters is typed and 2 of 6 old ones are gone, giving
// "Xcdef".
TEST_F(TweenTest, TextTweenTypesTheEndTextTable)
{
    struct Case {
        const char* name;
        std::string start;
        std::string end;
        bool rich;
        float at;  // of a 1 s linear tween
        std::string shown;
    };
    const Case cases[] = {
        {"plain from empty", "", "Hello", true, 0.4f, "He"},
        {"plain done", "", "Hello", true, 1.0f, "Hello"},
        {"first character inside a tag", "", "<b>Hi</b> there", true, 0.125f, "<b>H</b>"},
        {"tags do not count", "", "<b>Hi</b> there", true, 0.5f, "<b>Hi</b> t"},
        {"later tags keep the markup balanced", "", "<color=red>Hi</color> <i>x</i>", true, 0.25f,
         "<color=red>H</color><i></i>"},
        {"code points, not bytes", "", "Скорость", true, 0.5f, "Скор"},
        {"start text overwritten from the front", "abcdef", "XYZ", true, 1.0f / 3.0f, "Xcdef"},
        {"start text gone at the end", "abcdef", "XYZ", true, 1.0f, "XYZ"},
        {"tags are characters without rich text", "", "<b>Hi</b>", false, 0.5f, "<b>H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.start;
        auto tween = Tweens::To([&] { return text; }, [&](const std::string& s) { text = s; }, c.end, 1.0f, c.rich)
                         ->SetEase(Ease::Linear)
                         ->SetAutoKill(false);
        // Goto applies the text for that time at once, so no frame is needed. The kill below drops
        // the tween before the text its lambdas refer to goes out of scope.
        tween->Goto(c.at);
        EXPECT_EQ(text, c.shown);
        tween->Kill();
    }
}

// With SetRelative only the added text is typed: half of "10" is one character, and the start text
// stays whole throughout.
TEST_F(TweenTest, RelativeTextTweenTypesAfterTheStartText)
{
    std::string text = "Score: ";
    Tweens::To([&] { return text; }, [&](const std::string& s) { text = s; }, std::string("10"), 1.0f)
        ->SetEase(Ease::Linear)
        ->SetRelative();
    Frames(4);
    EXPECT_EQ(text, "Score: 1");
    Frames(4);
    EXPECT_EQ(text, "Score: 10");
}

} // namespace
