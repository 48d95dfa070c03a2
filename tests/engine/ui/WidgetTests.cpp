/*
 * Drives the UI widgets through their public calls and compares the resulting state, the events
 * heard and the rectangles drawn. Listeners append to lists that are compared by content or
 * length, so a surplus event fails a test just as a missing one does. Changes that a widget picks
 * up only in its update, such as typed text or a moved scroll content, need a Runtime::Step before
 * the check. Drawing is checked without pixels: UiSnapshot::Collect lists the draw items, and
 * LayOut breaks a text item into lines with a measuring function passed in.
 */
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/rx/Rx.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSnapshot.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <vector>

using namespace Engine;
using namespace UiTest;

namespace {

// The inherited canvas has its centre at pixel (400, 300) with one unit to the pixel, so an
// expected screen rectangle is that centre plus the anchored position, less half the size.
class WidgetTest : public CanvasTest {};

} // namespace

TEST_F(WidgetTest, SliderClampsRoundsAndMovesItsFill)
{
    auto* slider = Make<Slider>("slider", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 20}, {}});
    // The area and the fill stretch over their parents with no size of their own, so the fill's
    // width comes from its anchors alone.
    RectTransform* area = MakeRect("fill area", slider->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
    RectTransform* fill = MakeRect("fill", area, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
    slider->SetFillRect(fill);
    std::vector<float> heard;
    // Listening starts before the range is set; the list compared below begins with 4, so neither
    // the new maximum nor the switch to whole numbers announced anything.
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);

    struct Case {
        float input, value;
    };
    // Whole numbers round half to even.
    const Case cases[] = {{3.5f, 4}, {2.5f, 2}, {12, 10}, {-1, 0}, {7.2f, 7}};
    for (const Case& c : cases) {
        slider->SetValue(c.input);
        EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.input;
    }
    EXPECT_EQ(heard, (std::vector<float>{4, 2, 10, 0, 7}));
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.7f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.7f);
    // The fill covers 7 / 10 of the slider's 200 units.
    EXPECT_FLOAT_EQ(fill->GetRect().width, 140.0f);
    // The silent change to 1 adds no event, so the sixth entry can only come from the raised
    // minimum pushing the value from 1 to 5.
    slider->SetValueWithoutNotify(1);
    slider->SetMinValue(5); // re-clamps, and tells
    EXPECT_FLOAT_EQ(slider->Value(), 5);
    EXPECT_EQ(heard.back(), 5);
    EXPECT_EQ(heard.size(), 6u);

    float first = -1;
    auto sub = slider->OnValueChangedAsObservable()->Subscribe([&](float v) { first = v; });
    EXPECT_FLOAT_EQ(first, 5); // the current value on subscribe
}

TEST_F(WidgetTest, ToggleGroupKeepsOneToggleOn)
{
    auto* group = Make<ToggleGroup>("group");
    std::vector<Toggle*> toggles;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        auto* t = Make<Toggle>("t" + std::to_string(i));
        // Every toggle is off before it joins, so the group has none on when the frame runs and
        // must choose one itself.
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(group);
        t->onValueChanged.AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Runtime::Step(); // the group turns its first toggle on when none is
    EXPECT_TRUE(toggles[0]->IsOn());

    // Drops whatever the automatic choice announced, leaving only the events of the switch below.
    heard.clear();
    toggles[2]->SetIsOn(true);
    // The old toggle goes off before the new one reports on, so a listener never hears of two
    // being on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[2]}));
    // The last one on stays on.
    heard.clear();
    toggles[2]->SetIsOn(false);
    EXPECT_TRUE(toggles[2]->IsOn());
    // Only with this flag may the last toggle be switched off; the same call was refused just
    // above.
    group->allowSwitchOff = true;
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());

    // Starts as true, so false can only have come from the value delivered on subscribing.
    bool first = true;
    auto sub = toggles[1]->OnValueChangedAsObservable()->Subscribe([&](bool on) { first = on; });
    EXPECT_FALSE(first);
}

TEST_F(WidgetTest, InputFieldFiltersByContentTypeAndEndsEditOnReturn)
{
    struct Case {
        InputField::ContentType type;
        const char* input;
        const char* kept;
    };
    // A minus counts as leading by its place in the kept text, not in the input: in "a-1" the
    // letter is dropped first, so the minus stays, while the one at the end of "-12a3-" goes. A
    // decimal keeps its first point only.
    const Case cases[] = {
        {InputField::ContentType::Standard, "a-1 b", "a-1 b"},
        {InputField::ContentType::IntegerNumber, "-12a3-", "-123"},
        {InputField::ContentType::IntegerNumber, "a-1", "-1"},
        {InputField::ContentType::DecimalNumber, "-1.2.3x", "-1.23"},
        {InputField::ContentType::Alphanumeric, "ab_1 !", "ab1"},
    };
    auto* field = Make<InputField>("field");
    for (const Case& c : cases) {
        field->SetContentType(c.type);
        field->SetText(c.input);
        EXPECT_EQ(field->GetText(), c.kept) << c.input;
    }

    // Typing into the focused field.
    auto* label = Make<Text>("label");
    field->textComponent = Handle<Text>(label);
    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->characterLimit = 4;
    // Clears the text left by the last filter case, which would otherwise take up part of the four
    // character limit.
    field->SetText("");
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // Selecting the object is what gives the field focus; the text typed below then reaches it on
    // the next frame.
    EventSystem::current->SetSelectedGameObject(field->GetGameObject());
    EXPECT_TRUE(field->IsFocused());
    // Characters are handled in order: x is filtered out, the backspace removes the 3, and 4 and 5
    // bring the text to exactly the limit of four.
    ScriptedInput::TypeText("12x3\b45");
    Runtime::Step();
    EXPECT_EQ(field->GetText(), "1245");
    EXPECT_EQ(label->text, "1245");
    EXPECT_TRUE(ended.empty());
    // The field is full, so the 6 is dropped; the line break is not added as text but ends the
    // edit and releases the focus.
    ScriptedInput::TypeText("6\n");
    Runtime::Step();
    EXPECT_EQ(ended, (std::vector<std::string>{"1245"}));
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetTest, DropdownKeepsItsValueInRange)
{
    auto* dropdown = Make<Dropdown>("dropdown");
    auto* caption = Make<Text>("caption");
    dropdown->captionText = Handle<Text>(caption);
    std::vector<int> heard;
    dropdown->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    dropdown->SetValue(2); // no options: nothing happens
    EXPECT_EQ(dropdown->Value(), 0);
    dropdown->AddOptions(std::vector<std::string>{"low", "mid", "high"});
    EXPECT_EQ(caption->text, "low");
    // Past the end the value is clamped to the last index, 2, and not ignored as it was with no
    // options.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(caption->text, "high");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->Value(), 0);
    EXPECT_EQ(caption->text, "");
    // Only the clamped SetValue was heard: clearing the options moved the value from 2 back to 0
    // without an event.
    EXPECT_EQ(heard, (std::vector<int>{2}));
}

TEST_F(WidgetTest, ImagesTextsAndTheSnapshot)
{
    auto* image = Make<Image>("image", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {}});
    image->SetFillAmount(1.7f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    image->SetFillAmount(-0.2f);
    EXPECT_EQ(image->FillAmount(), 0.0f);

    // Native size: sprite pixels over (sprite / canvas pixels per unit).
    image->sprite = Sprite::Create("icon", Vector2(64, 32));
    image->sprite->pixelsPerUnit = 200;
    image->SetNativeSize();
    // With the canvas at 100 pixels per unit the divisor is 200 / 100 = 2, so 64 x 32 becomes 32 x
    // 16.
    EXPECT_EQ(image->GetRectTransform()->SizeDelta(), Vector2(32, 16));
    // Preserving the aspect fits the sprite inside a rectangle of another shape.
    image->GetRectTransform()->SetSizeDelta(Vector2(100, 100));
    image->preserveAspect = true;
    // The sprite is twice as wide as high, so the width of 100 limits it; the height becomes 50,
    // centred about the pivot.
    EXPECT_EQ(image->DrawnRect(), Rect(-50, -25, 100, 50));

    struct TextCase {
        const char* text;
        const char* visible;
        int length;
        int prefixCount;
        const char* prefix;
    };
    // Lengths and prefixes count visible characters, not bytes: a Cyrillic letter is two bytes in
    // UTF-8 but counts once. A tag that starts after the cut is left out, and one open at the cut
    // is closed. The lone bracket in the last case opens no tag, so it counts as text.
    const TextCase texts[] = {
        {"plain", "plain", 5, 2, "pl"},
        {"<b>bold</b> and <color=#ff0000>red</color>", "bold and red", 12, 6, "<b>bold</b> a"},
        {"<color=red>Привет</color>", "Привет", 6, 3, "<color=red>При</color>"},
        {"a < b <i>c", "a < b c", 7, 7, "a < b <i>c</i>"},
    };
    for (const TextCase& t : texts) {
        EXPECT_EQ(RichText::Strip(t.text), t.visible);
        EXPECT_EQ(RichText::VisibleLength(t.text), t.length);
        EXPECT_EQ(RichText::VisiblePrefix(t.text, t.prefixCount), t.prefix);
    }

    // Back to front, with the canvas groups' alpha; nothing for what is invisible.
    auto* label = Make<Text>("label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 20}, {0, 100}});
    label->text = "<b>Score</b>";
    label->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Make<Image>("hidden")->color.a = 0.0f;
    auto items = UiSnapshot::Collect();
    // Three graphics exist, but the one with zero alpha yields no item, so the image and the label
    // remain in the order they were made.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sprite, "icon");
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[1].text, "Score");
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
    // The centre is (400, 400), so the corner is at 400 - 50 = 350 and 400 - 10 = 390.
    EXPECT_EQ(items[1].screenRect, Rect(350, 390, 100, 20));
}

// A mask cuts what is drawn below it, through nested masks; a graphic wholly outside is
// not drawn; the mask's own object and graphics beside it are not cut.
TEST_F(WidgetTest, RectMasksClipTheDrawnRectanglesOfTheirChildren)
{
    auto* mask = Make<RectMask2D>("mask", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {}});
    mask->GetGameObject()->AddComponent<Image>();
    struct Case {
        const char* name;
        RectShape shape;
        bool drawn;
        Rect shown;
    };
    // The mask covers x 300 to 500 and y 250 to 350. The sliding image spans x 240 to 440, so 300
    // to 440 is left, 140 wide; the outside one starts at 675 and shares nothing with the mask.
    const Case cases[] = {
        {"inside", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {}}, true, Rect(375, 275, 50, 50)},
        {"sliding out", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {-60, 0}}, true, Rect(300, 250, 140, 100)},
        {"outside", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {300, 0}}, false, {}},
    };
    std::vector<Image*> images;
    for (const Case& c : cases)
        images.push_back(MakeRect(c.name, mask->GetTransform(), c.shape)->GetGameObject()->AddComponent<Image>());
    // The inner mask spans x 430 to 530 and so reaches past the outer one. What both let through
    // is 430 to 500, which is the 70 wide strip expected of the nested image.
    RectTransform* inner = MakeRect("inner", mask->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {80, 0}});
    inner->GetGameObject()->AddComponent<RectMask2D>();
    MakeRect("nested", inner, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {}})->GetGameObject()->AddComponent<Image>();
    Make<Image>("beside", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 20}, {}});

    // Returns a pointer into the list it is given, or null when no item has the name, so the
    // result must not outlive that list.
    auto find = [](const std::vector<UiDrawItem>& items, const std::string& name) -> const UiDrawItem* {
        for (const UiDrawItem& item : items)
            if (item.objectName == name) return &item;
        return nullptr;
    };
    const auto items = UiSnapshot::Collect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiDrawItem* item = find(items, c.name);
        // Presence itself is compared first, since an image wholly cut away must have no item at
        // all, not an empty rectangle.
        ASSERT_EQ(item != nullptr, c.drawn);
        if (item) {
            EXPECT_EQ(item->screenRect, c.shown);
        }
    }
    ASSERT_NE(find(items, "nested"), nullptr);
    EXPECT_EQ(find(items, "nested")->screenRect, Rect(430, 250, 70, 100)) << "cut by both masks";
    ASSERT_NE(find(items, "mask"), nullptr);
    EXPECT_EQ(find(items, "mask")->screenRect, Rect(300, 250, 200, 100));
    ASSERT_NE(find(items, "beside"), nullptr);
    EXPECT_EQ(find(items, "beside")->screenRect, Rect(200, 290, 400, 20));

    mask->SetEnabled(false);
    EXPECT_EQ(find(UiSnapshot::Collect(), "sliding out")->screenRect, Rect(240, 250, 200, 100)) << "a disabled mask cuts nothing";
}

TEST_F(WidgetTest, ScrollPositionsAndSafeArea)
{
    auto* scroll = Make<ScrollRect>("scroll", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {}});
    // The content hangs from the top edge of the view with its pivot at its own top, so its
    // anchored y is the distance scrolled down.
    RectTransform* content = MakeRect("content", scroll->GetTransform(), {{0, 1}, {1, 1}, {0.5f, 1}, {0, 1000}, {}});
    scroll->content = Handle<RectTransform>(content);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f); // top shown
    scroll->SetVerticalNormalizedPosition(0.0f);
    // The scroll range is the content's height less the view's, 1000 - 200 = 800. A position of 0
    // is the bottom, and 0.25 gives (1 - 0.25) * 800 = 600.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 800.0f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.25f);
    std::vector<Vector2> heard;
    auto sub = scroll->OnValueChangedAsObservable()->Subscribe([&](const Vector2& p) { heard.push_back(p); });
    content->SetAnchoredPosition(Vector2(0, 400));
    Runtime::Step();
    // Exactly one event means that, unlike the slider and the toggle, subscribing here delivers no
    // current value; the entry is the move to 400, half of the range.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FLOAT_EQ(heard[0].y, 0.5f);

    Screen::SetSafeArea(Rect(0, 40, 800, 500));
    auto* safe = Make<SafeAreaFitter>("safe");
    // GetRect is measured from the pivot, so it shows the size but not the shift of 40 from the
    // bottom; the world corner checked next shows that.
    EXPECT_EQ(safe->GetRectTransform()->GetRect(), Rect(-400, -250, 800, 500));
    auto corners = safe->GetRectTransform()->GetWorldCorners();
    EXPECT_EQ(Vector2(corners[0].x, corners[0].y), Vector2(0, 40));
    Screen::SetSafeArea(Rect(30, 0, 740, 600));
    Runtime::Step();
    // The left margin is 30 and the right one is 800 - (30 + 740) = 30. The fitter took up the new
    // area on the frame just run, with no call made to it.
    EXPECT_EQ(safe->UnsafeMargins(), Vector4(30, 0, 30, 0));
    EXPECT_FLOAT_EQ(safe->GetRectTransform()->GetRect().width, 740);
}

// A text as a picture lays it out: wrapped at spaces within its width, shrunk for best fit,
// cut below its bottom; every case measures 10 screen pixels per character at size 20.
TEST(UiSnapshotLayout, TextsWrapFitAndCutAsTheScreenShowsThem)
{
    // Width grows with the text height, half of it per character, which is what lets best fit gain
    // room by shrinking. It counts bytes, so the case texts keep to ASCII.
    const auto measure = [](std::string_view line, float height) {
        return height * 0.5f * static_cast<float>(line.size());
    };
    struct Case {
        const char* name;
        std::string text;
        float width, height;
        bool wrap, truncate, bestFit;
        std::vector<std::string> lines;
        float lineHeight;
    };
    // At size 20 a width of 100 holds ten characters, so "three four" just fits. A height of 45
    // has room for two lines of 20 but not a third. For best fit, 18 characters at size 11 measure
    // 99 and fit in 100; at 12 they measure 108, and two lines of 12 would not fit the height of
    // 20.
    const std::vector<Case> cases{
        {"fits on one line", "short one", 200, 40, true, true, false, {"short one"}, 20},
        {"wraps at spaces", "one two three four", 100, 100, true, true, false, {"one two", "three four"}, 20},
        {"a word wider than the line keeps its line", "a enormousword b", 60, 100, true, true, false,
         {"a", "enormousword", "b"}, 20},
        {"breaks kept, each wrapped", "one two three\nfour", 100, 100, true, false, false, {"one two", "three", "four"}, 20},
        {"overflow keeps one line", "one two three four", 100, 100, false, true, false, {"one two three four"}, 20},
        {"cut below the bottom", "one two three four five six", 100, 45, true, true, false, {"one two", "three four"}, 20},
        {"best fit shrinks until it fits", "one two three four", 100, 20, true, true, true, {"one two three four"}, 11},
    };
    for (const Case& c : cases) {
        UiDrawItem item;
        item.kind = UiDrawItem::Kind::Text;
        item.text = c.text;
        item.screenRect = Rect(0, 0, c.width, c.height);
        item.fontSize = 20;
        item.wrap = c.wrap;
        item.truncate = c.truncate;
        item.bestFit = c.bestFit;
        // Best fit searches between these two sizes; the cases without it keep the font size of 20
        // as their line height.
        item.bestFitMinSize = 4;
        item.bestFitMaxSize = 20;
        const UiSnapshot::TextLayout layout = UiSnapshot::LayOut(item, measure);
        EXPECT_EQ(layout.lines, c.lines) << c.name;
        EXPECT_FLOAT_EQ(layout.lineHeight, c.lineHeight) << c.name;
    }
}

TEST_F(WidgetTest, ColorPickerShowsItsColourOnItsSlidersAndAnnouncesEachChange)
{
    auto* picker = Make<ColorPicker>("Picker");
    Slider* sliders[4];
    const char* names[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) sliders[i] = Make<Slider>(names[i]);
    Image* preview = Make<Image>("Preview");
    // The references must be in place before Awake is called below, because that is when the
    // picker starts listening to its sliders.
    picker->redSlider = sliders[0];
    picker->greenSlider = sliders[1];
    picker->blueSlider = sliders[2];
    picker->alphaSlider = sliders[3];
    picker->preview = preview;
    std::vector<Color> seen;
    picker->onValueChanged.AddListener([&](const Color& c) { seen.push_back(c); });
    // The sliders are wired when the picker wakes, as a template's copy does.
    picker->Awake();

    picker->SetCurrentColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(sliders[1]->Value(), 0.5f);
    EXPECT_EQ(preview->color, Color(1.0f, 0.5f, 0.25f, 1.0f));
    picker->SetCurrentColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
    // The first call moved several sliders at once, yet it counts as a single change.
    ASSERT_EQ(seen.size(), 1u) << "the same colour again announces nothing; showing it moved no slider's listener";

    sliders[2]->SetValue(0.75f); // the user moves blue
    // A slider moved from outside does feed back into the picker: only blue changes, and the other
    // three channels keep their values.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), Color(1.0f, 0.5f, 0.75f, 1.0f));
    picker->SetAlpha(0.2f);
    EXPECT_FLOAT_EQ(sliders[3]->Value(), 0.2f);
    picker->SetCurrentColorWithoutNotify(Color(2.0f, -1.0f, 0.0f, 1.0f));
    EXPECT_EQ(picker->CurrentColor(), Color(1.0f, 0.0f, 0.0f, 1.0f)) << "channels are kept within 0..1";
    // The third event was the alpha change; the silent setter added none, although it clamped and
    // replaced the colour.
    ASSERT_EQ(seen.size(), 3u);
    // Announces the current colour on demand, even though nothing has changed since the silent
    // set.
    picker->SendChangedEvent();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), Color(1.0f, 0.0f, 0.0f, 1.0f));
}
