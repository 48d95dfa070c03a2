// The widget kinds over the repository's templates: values given before a model is added
// are kept and announce nothing; once added, setters and the user's input on the view show
// the value and call the callbacks in their order. Scripted values through each kind's
// Apply, and what does not fit.
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/NullableWidget.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TransformWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/VectorWidgets.h"
#include "devtools/uamenu/WidgetGroup.h"
#include "engine/core/Application.h"
#include "engine/core/NumberText.h"
#include "engine/core/Objects.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/devtools/uamenu/UaMenuTestSupport.h"

#include <functional>

using namespace UaMenuTest;
using Engine::Invariant::ToString;

namespace {

// Runs the widget kinds against views that the host makes from its templates, reading both what a
// view shows and what its model holds. The first test is a table of models that are set up, added,
// changed once and compared as text. The tests after it take up vectors, transforms, groups,
// buttons and scripted values, which need more steps than a row allows. Callbacks write to the
// fixture's log, and Take returns and empties it, so the expected text gives both the calls and
// their order since the last Take.
class WidgetTest : public HostTest {
public:
    // A missing text gives a marker instead of a null access, so the comparison fails with a
    // readable message.
    std::string Shown(const Engine::Text* text) const { return text ? text->text : "<no text>"; }
};

// One row: add, check for silence, compare shown, act, compare the notes, compare shown again. The
// shown function may only read, because whatever it announced would end up in notesAfterAct.
struct SetterCase {
    const char* name;
    // Makes the model, gives it its start values and adds it to page 0.
    std::function<WidgetModelPtr(WidgetTest&)> add;
    // What the view shows, and what the model holds.
    std::function<std::string(WidgetTest&, const WidgetModelPtr&)> shown;
    // Written out by the row's own shown function, so its format differs from row to row.
    std::string shownWhenAdded;
    // A change once it is shown: a setter or the user's input on the view.
    std::function<void(WidgetTest&, const WidgetModelPtr&)> act;
    // The notes in the order of the calls, separated by spaces. Two callbacks that swap places
    // fail the row.
    std::string notesAfterAct;
    std::string shownAfterAct;
};

// Gives null for a different model type. The rows use the result unchecked, so M has to be the
// type that the row's add function made.
template <class M>
std::shared_ptr<M> As(const WidgetModelPtr& model)
{
    return std::dynamic_pointer_cast<M>(model);
}

} // namespace

TEST_F(WidgetTest, ValuesGivenBeforeAddingAnnounceNothingAndChangesAfterItCallBackInOrder)
{
    // The rows share one host and their widgets stay in it, so each row reads its own model and
    // view and not the host's list.
    const std::vector<SetterCase> cases = {
        {"a slider of 200 to 1400 given 0 shows 200 and keeps 0 until the user moves it",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<SliderModel>();
             m->SetLabel("Speed");
             // The minimum goes in before the maximum. With no view yet, nothing clamps the value
             // in between; the last test of the file does the same on a shown slider.
             m->SetMin(200);
             m->SetMax(1400);
             // Below the minimum on purpose. The view has to show 200, but adding must not write
             // that back, so the model still says 0.
             m->SetValue(0);
             // Two callbacks with different jobs: onChange carries the new value,
             // onWidgetValueChanged says only that something changed. The row expects them in this
             // order, "change 700 changed".
             m->onChange = [&t](float v) { t.Note("change " + ToString(v)); };
             m->onWidgetValueChanged = [&t] { t.Note("changed"); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             // The text, the slider and the model are read separately because they may disagree:
             // "200 ui 200 model 0" right after adding.
             auto* view = t.ViewOf<SliderView>(As<SliderModel>(m));
             return t.Shown(view->currentValue.Get()) + " ui " + ToString(view->slider->Value()) + " model " +
                    ToString(As<SliderModel>(m)->Value());
         },
         "200 ui 200 model 0",
         [](WidgetTest& t, const WidgetModelPtr& m) { t.ViewOf<SliderView>(As<SliderModel>(m))->slider->SetValue(700); },
         "change 700 changed", "700 ui 700 model 700"},

        {"a slider set past its range takes and announces the value its view clamped it to",
         [](WidgetTest& t) -> WidgetModelPtr {
             // No range is given, so the default of 0 to 1 applies. SetValue(5) on the shown
             // slider is clamped to 1, the model takes that 1, and a single "change 1" is noted
             // with no "change 5" before it.
             auto m = std::make_shared<SliderModel>();
             m->SetLabel("Ratio");
             m->onChange = [&t](float v) { t.Note("change " + ToString(v)); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return t.Shown(t.ViewOf<SliderView>(As<SliderModel>(m))->currentValue.Get()) + " model " +
                    ToString(As<SliderModel>(m)->Value());
         },
         "0 model 0", [](WidgetTest&, const WidgetModelPtr& m) { As<SliderModel>(m)->SetValue(5); }, "change 1",
         "1 model 1"},

        {"a tumbler set on before adding shows on, and a click turns it off",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<TumblerModel>();
             m->SetLabel("God mode");
             m->SetValue(true);
             m->onChange = [&t](bool v) { t.Note(std::string("change ") + (v ? "true" : "false")); };
             m->onWidgetValueChanged = [&t] { t.Note("changed"); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto* view = t.ViewOf<TumblerView>(As<TumblerModel>(m));
             // Both indicators are read, so a view with both lit gives "onoff" and one with
             // neither gives an empty text. Either fails the row.
             return std::string(view->onIndicator->ActiveSelf() ? "on" : "") + (view->offIndicator->ActiveSelf() ? "off" : "");
         },
         "on", [](WidgetTest& t, const WidgetModelPtr& m) { t.ViewOf<TumblerView>(As<TumblerModel>(m))->button->Press(); },
         "change false changed", "off"},

        {"a dropdown set to -1 and then to 0 announces entry 0 although it showed it",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<DropdownModel>();
             m->SetLabel("Scheme");
             m->SetOptions({"Red", "Green", "Blue"});
             m->onIndexChange = [&t](int i) { t.Note("index " + std::to_string(i)); };
             m->onValueChange = [&t](const std::string& v) { t.Note("value " + v); };
             m->onChange = [&t](int i, const std::string& v) { t.Note("pair " + std::to_string(i) + " " + v); };
             // The fourth and last to be called: index, value and pair come first, as the expected
             // notes show.
             m->onWidgetValueChanged = [&t] { t.Note("changed"); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return t.Shown(t.ViewOf<DropdownView>(As<DropdownModel>(m))->dropdown->captionText.Get()) + " model " +
                    std::to_string(As<DropdownModel>(m)->Value());
         },
         "Red model 0",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             // The mark separates the two calls in the log. Nothing stands before it, so going to
             // -1 is silent. After it the model goes from -1 to 0 and all four callbacks run, even
             // though the entry is the one the widget started with.
             As<DropdownModel>(m)->SetValue(-1);
             t.Note("|");
             As<DropdownModel>(m)->SetValue(0);
         },
         "| index 0 value Red pair 0 Red changed", "Red model 0"},

        {"a dropdown's user choice goes through the setter",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<DropdownModel>();
             m->SetLabel("Map");
             m->SetOptions({"A", "B"});
             // The other callbacks of the dropdown stay unset here, so the setter also has to work
             // without them.
             m->onChange = [&t](int i, const std::string& v) { t.Note("pair " + std::to_string(i) + " " + v); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return t.Shown(t.ViewOf<DropdownView>(As<DropdownModel>(m))->dropdown->captionText.Get());
         },
         "A", [](WidgetTest& t, const WidgetModelPtr& m) { t.ViewOf<DropdownView>(As<DropdownModel>(m))->dropdown->SetValue(1); },
         "pair 1 B", "B"},

        {"a switch steps left from A to C and right from C to A",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<SwitchModel>();
             m->SetLabel("Difficulty");
             m->SetOptions({"A", "B", "C"});
             m->onIndexChange = [&t](int i) { t.Note("index " + std::to_string(i)); };
             m->onChange = [&t](int i, const std::string& v) { t.Note("pair " + std::to_string(i) + " " + v); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return t.Shown(t.ViewOf<SwitchView>(As<SwitchModel>(m))->value.Get()) + " " + std::to_string(As<SwitchModel>(m)->Value());
         },
         "A 0",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto* view = t.ViewOf<SwitchView>(As<SwitchModel>(m));
             // The selection wraps at both ends: left from index 0 gives 2, and right from 2 gives
             // 0. The row ends where it began, so only the notes prove the two steps. The text
             // noted between the presses shows that the view had already moved to C.
             view->leftButton->Press();
             t.Note("(" + view->value->text + ")");
             view->rightButton->Press();
         },
         "index 2 pair 2 C (C) index 0 pair 0 A", "A 0"},

        {"an integer input takes \"12\" and keeps it for \"12x\" and for an empty text",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<IntInputModel>();
             m->SetLabel("Coins");
             m->SetValue(5);
             m->onChange = [&t](int v) { t.Note("change " + std::to_string(v)); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return t.ViewOf<InputView>(As<IntInputModel>(m))->inputField->GetText() + " model " +
                    std::to_string(As<IntInputModel>(m)->Value());
         },
         "5 model 5",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             // Invoking the event stands for the user finishing an edit. The field's own text is
             // not set here, so the "12" read afterwards was written by the widget.
             auto& endEdit = t.ViewOf<InputView>(As<IntInputModel>(m))->inputField->onEndEdit;
             endEdit.Invoke("12");
             // Neither this text nor the empty one is an integer. The value stays 12 without a
             // call, and an empty text does not count as 0.
             endEdit.Invoke("12x");
             endEdit.Invoke("");
         },
         "change 12", "12 model 12"},

        {"a decimal input ignores a number within the tolerance",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<FloatInputModel>();
             m->SetLabel("Scale");
             m->SetValue(1.5f);
             m->onChange = [&t](float v) { t.Note("change " + ToString(v)); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest&, const WidgetModelPtr& m) { return ToString(As<FloatInputModel>(m)->Value()); }, "1.5",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto& endEdit = t.ViewOf<InputView>(As<FloatInputModel>(m))->inputField->onEndEdit;
             // As a float this is the next value above 1.5, about 0.00000012 away. An exact
             // comparison would announce it; the tolerance drops it, and 2.25 is the first real
             // change.
             endEdit.Invoke("1.5000001");
             endEdit.Invoke("2.25");
         },
         "change 2.25", "2.25"},

        {"a text input announces a different text only",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<InputModel>();
             m->SetLabel("Name");
             m->SetPlaceholder("type a name");
             m->onChange = [&t](const std::string& v) { t.Note("change " + v); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto* view = t.ViewOf<InputView>(As<InputModel>(m));
             return "[" + view->inputField->GetText() + "] " + view->placeholder->text;
         },
         "[] type a name",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto& endEdit = t.ViewOf<InputView>(As<InputModel>(m))->inputField->onEndEdit;
             // The model starts with an empty text, so this is no change and leaves no note. Only
             // "Ann" is announced.
             endEdit.Invoke("");
             endEdit.Invoke("Ann");
         },
         "change Ann", "[Ann] type a name"},

        {"a radio row ignores picking the selected entry",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<RadioModel>();
             m->SetLabel("Target");
             m->SetOptions({"X", "Y", "Z"});
             // Index 1 selects Y, the entry that is then picked again without effect.
             m->SetValue(1);
             m->onChange = [&t](int i) { t.Note("change " + std::to_string(i)); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             std::string out;
             // Joins each entry's text with + for on and - for off, as in "X-Y+Z-". Two entries on
             // at once would therefore show.
             for (const auto& toggle : t.ViewOf<RadioView>(As<RadioModel>(m))->toggles)
                 out += toggle->GetComponentInChildren<Engine::Text>()->text + (toggle->IsOn() ? "+" : "-");
             return out;
         },
         "X-Y+Z-",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto& toggles = t.ViewOf<RadioView>(As<RadioModel>(m))->toggles;
             // Y is on already, so this is silent. Turning Z on switches Y off as well, but the
             // row expects one note for the new index and none for the entry that went off.
             toggles[1]->SetIsOn(true);
             toggles[2]->SetIsOn(true);
         },
         "change 2", "X-Y-Z+"},

        {"a colour shows in the picker, and the picker's change comes back",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<ColorModel>();
             m->SetLabel("Sky");
             m->SetValue(Engine::Color(1, 0, 0, 1));
             // Green is enough to follow the change: 0 in the start colour, 0.5 in the picked one.
             m->onChange = [&t](const Engine::Color& c) { t.Note("change " + ToString(c.g)); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             auto* view = t.ViewOf<ColorView>(As<ColorModel>(m));
             const Engine::Color c = view->colorPicker->CurrentColor();
             return ToString(c.r) + "," + ToString(c.g) + (view->colorEditorObject->ActiveSelf() ? " open" : " closed");
         },
         "1,0 closed",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             // Opens the editor before the picker is used. Opening leaves no note, since the row
             // expects "change 0.5" alone.
             As<ColorModel>(m)->SetIsCollapsed(false);
             t.ViewOf<ColorView>(As<ColorModel>(m))->colorPicker->SetCurrentColor(Engine::Color(1, 0.5f, 0, 1));
         },
         "change 0.5", "1,0.5 open"},

        {"a group collapsed twice calls back twice",
         [](WidgetTest& t) -> WidgetModelPtr {
             auto m = std::make_shared<WidgetGroupModel>();
             m->SetLabel("More");
             m->SetIsCollapsed(true);
             // The argument is the collapsed state, so true means closed.
             m->onChange = [&t](bool v) { t.Note(std::string("collapsed ") + (v ? "true" : "false")); };
             return t.host->AddWidget(m, 0);
         },
         [](WidgetTest& t, const WidgetModelPtr& m) {
             return std::string(t.ViewOf<WidgetGroupView>(As<WidgetGroupModel>(m))->groupObject->ActiveSelf() ? "open" : "closed");
         },
         "closed",
         [](WidgetTest& t, const WidgetModelPtr& m) {
             // The header toggle has the opposite sense: on means open, which is reported as
             // "collapsed false".
             t.ViewOf<WidgetGroupView>(As<WidgetGroupModel>(m))->headerToggle->SetIsOn(true);
             As<WidgetGroupModel>(m)->SetIsCollapsed(true);
             // Repeats the state the group is already in, and still calls back. The radio row and
             // the text input above stay silent in that situation.
             As<WidgetGroupModel>(m)->SetIsCollapsed(true);
         },
         "collapsed false collapsed true collapsed true", "closed"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WidgetModelPtr model = c.add(*this);
        // The functions that follow dereference the model and its view, so a failed add has to
        // stop the test.
        ASSERT_TRUE(model);
        // Checks for silence and also empties the log before act writes to it.
        EXPECT_EQ(Take(), "") << "nothing is announced before or while the model is added";
        EXPECT_EQ(c.shown(*this, model), c.shownWhenAdded);
        c.act(*this, model);
        EXPECT_EQ(Take(), c.notesAfterAct);
        EXPECT_EQ(c.shown(*this, model), c.shownAfterAct);
    }
}

TEST_F(WidgetTest, AVectorDragKeepsWhatIsLeftOfItsSteps)
{
    // The fields x and accumulator are the state expected after the last drag of the row, not
    // after each one.
    struct Case {
        float step;
        float multiplier;
        std::vector<float> drags;
        float x;
        float accumulator;
    };
    const Case cases[] = {
        {1.0f, 0.1f, {25.0f, 5.0f}, 3.0f, 0.0f},        // 2.5 -> 2 steps, 0.5 left; +0.5 -> 1 step
        {0.5f, 0.25f, {5.0f, -3.0f}, 0.5f, 0.0f},       // 1.25 -> 2 steps of 0.5, 0.25 left; -0.75 -> -0.5 -> 1 step back
        {0.5f, 0.25f, {1.0f}, 0.0f, 0.25f},             // less than a step moves nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + ToString(c.step));
        auto model = std::make_shared<Vector2Model>();
        model->SetLabel("Offset");
        model->onChange = [this](const Engine::Vector2& v) { Note("x " + ToString(v.x)); };
        ASSERT_TRUE(host->AddWidget(model, 0));
        auto* view = ViewOf<Vector2View>(model);
        // Replaces the view's own settings after adding, so the sums in the table hold whatever
        // the template says.
        view->dragStep = c.step;
        view->dragMultiplier = c.multiplier;
        // Component 0 is x. A drag adds its distance times the multiplier to the accumulator,
        // moves x by the whole steps in it and leaves the rest. In the second row x goes to 1.0
        // and then back to 0.5.
        for (float drag : c.drags) view->Drag(0, drag);
        EXPECT_FLOAT_EQ(model->Value().x, c.x);
        EXPECT_FLOAT_EQ(model->Value().y, 0.0f) << "the other component stays";
        // The rest has to survive between drags. Without it the first row would lose 0.5 after the
        // first drag, the second drag of 0.5 would move nothing, and x would stay at 2.
        EXPECT_FLOAT_EQ(view->currentDragX, c.accumulator);
        EXPECT_EQ(view->xInputField->GetText(), ToString(c.x));
        // These notes are not compared. Emptying the log keeps them out of the next row.
        Take();
    }
}

TEST_F(WidgetTest, AVectorTakesItsFieldsOnlyWhenAllParseAndGoesBackToItsDefault)
{
    auto model = std::make_shared<Vector3Model>();
    model->SetLabel("Point");
    // Sets only what the reset goes back to. The current value stays at zero, which is why x is 0
    // in the first announced vector.
    model->SetDefaultValue({1, 2, 3});
    model->onChange = [this](const Engine::Vector3& v) { Note(ToString(v.x) + "," + ToString(v.y) + "," + ToString(v.z)); };
    ASSERT_TRUE(host->AddWidget(model, 0));
    auto* view = ViewOf<Vector3View>(model);
    view->yInputField->SetText("4");
    view->zInputField->SetText("x");
    // Ending the edit of one field reads the three of them together. The 4 is fine, but "x" in the
    // z field is no number, so y is not taken either.
    view->yInputField->onEndEdit.Invoke("4");
    EXPECT_EQ(Take(), "") << "a field that does not parse keeps the vector";
    view->zInputField->SetText("-1.5");
    // Now the three texts parse. The 4 typed earlier counts at last, and the single change carries
    // the whole vector "0,4,-1.5".
    view->zInputField->onEndEdit.Invoke("-1.5");
    EXPECT_EQ(Take(), "0,4,-1.5");
    // The reset is announced like a user's change, and it rewrites the fields as well.
    view->resetButton->Press();
    EXPECT_EQ(Take(), "1,2,3");
    EXPECT_EQ(view->xInputField->GetText(), "1");
}

TEST_F(WidgetTest, ATransformWidgetMovesItsTransformAndShowsItInItsInnerVectors)
{
    Engine::GameObject* target = Engine::GameObject::Create("Target");
    target->GetTransform()->SetLocalPosition({1, 2, 3});
    auto model = std::make_shared<TransformModel>();
    model->SetLabel("Camera");
    // Given before adding, so the model can already answer for the target's scale on the next
    // line, with no view made.
    model->SetTransform(target->GetTransform());
    EXPECT_EQ(model->LocalScale(), Engine::Vector3(1, 1, 1));
    model->onChange = [this] { Note("change"); };
    ASSERT_TRUE(host->AddWidget(model, 0));
    // Adding fills the inner vectors from the transform. That must not come back as a change of
    // the transform.
    EXPECT_EQ(Take(), "");
    auto* view = ViewOf<TransformView>(model);
    // The widget supplies these labels itself; they are Russian for "local position" and "local
    // scale".
    EXPECT_EQ(view->positionView->label->text, "Локальная позиция");
    EXPECT_EQ(view->scaleView->label->text, "Локальный масштаб");
    EXPECT_EQ(view->positionView->zInputField->GetText(), "3");

    // The user edits the inner position: the transform moves.
    view->positionView->xInputField->SetText("7");
    // The y and z fields still hold 2 and 3 from the transform, so the inner vector as a whole
    // becomes (7, 2, 3).
    view->positionView->xInputField->onEndEdit.Invoke("7");
    EXPECT_EQ(Take(), "change");
    EXPECT_EQ(target->GetTransform()->LocalPosition(), Engine::Vector3(7, 2, 3));
    // Code sets the scale: the inner view shows it; the scale's reset goes to (1, 1, 1).
    model->SetLocalScale({2, 2, 2});
    EXPECT_EQ(view->scaleView->yInputField->GetText(), "2");
    // The inner view's reset has to travel back through the model to the target, which the next
    // line reads directly.
    view->scaleView->resetButton->Press();
    EXPECT_EQ(target->GetTransform()->LocalScale(), Engine::Vector3(1, 1, 1));
    // One note for SetLocalScale and one for the reset. Refreshing the inner view from code must
    // not echo as a further change.
    EXPECT_EQ(Take(), "change change");
}

TEST_F(WidgetTest, ANullableWidgetStandsForNoValueWhileItsGroupIsCollapsed)
{
    auto tumbler = std::make_shared<TumblerModel>();
    tumbler->SetLabel("Limit");
    // The constructor does the adding: the test never hands the group or the tumbler to the host,
    // yet both have views below.
    NullableWidget<TumblerModel> nullable("Use limit", true, tumbler, [this] { Note("change"); }, 0);
    std::shared_ptr<TumblerModel> got;
    // Fails while the group is collapsed and leaves the output pointer empty.
    EXPECT_FALSE(nullable.TryGetWidget(got));
    EXPECT_FALSE(got);
    // The widget exists even while the wrapper stands for no value. The collapsed group decides
    // the answer, not a missing widget.
    ASSERT_TRUE(tumbler->widgetInstance) << "the widget is added inside the group";
    EXPECT_EQ(tumbler->widgetInstance->GetTransform()->Parent(), ViewOf<WidgetGroupView>(nullable.group)->container.Get());

    nullable.group->SetIsCollapsed(false);
    // This is the first Take of the test, so the single note also shows that construction
    // announced nothing.
    EXPECT_EQ(Take(), "change");
    ASSERT_TRUE(nullable.TryGetWidget(got));
    // The same object that was passed in, not a copy, so the caller can go on using its own
    // pointer.
    EXPECT_EQ(got, tumbler);
    tumbler->SetValue(true);
    EXPECT_EQ(Take(), "change") << "the widget's changes reach the wrapper's callback";
}

TEST_F(WidgetTest, AGroupAddsNothingWhileItsViewIsNotBound)
{
    // Not added to the host, so it has no view and no container to put a child in. The call gives
    // an empty result and leaves the host's list alone.
    auto group = std::make_shared<WidgetGroupModel>();
    EXPECT_FALSE(group->AddWidget(std::make_shared<TumblerModel>()));
    EXPECT_TRUE(host->widgets.empty());
}

TEST_F(WidgetTest, ButtonsAndTheBuildInformationShowTheirTexts)
{
    auto button = std::make_shared<ButtonModel>();
    button->SetLabel("Coins");
    button->SetButton("Add");
    // Set before there is a button. The model has to remember it and apply it when the view is
    // made.
    button->SetInteractable(false);
    button->onClick = [this] { Note("click"); };
    auto both = std::make_shared<DoubleButtonModel>();
    both->SetMainButton("Save");
    both->SetSecondaryButton("Load");
    both->onMainButtonClick = [this] { Note("main"); };
    both->onSecondaryButtonClick = [this] { Note("secondary"); };
    ASSERT_TRUE(host->AddWidget(button, 0));
    ASSERT_TRUE(host->AddWidget(both, 0));
    host->AddBuildInfoWidget(0);

    auto* buttonView = ViewOf<ButtonView>(button);
    EXPECT_EQ(buttonView->buttonText->text, "Add");
    // The press must not reach onClick. The same press after the button is enabled gives the
    // "click" expected further down.
    buttonView->button->Press();
    EXPECT_EQ(Take(), "") << "not interactable";
    button->SetInteractable(true);
    buttonView->button->Press();
    auto* bothView = ViewOf<DoubleButtonView>(both);
    // Pressed in the reverse of the order in which the callbacks were set, so mixed-up buttons
    // would give "main secondary".
    bothView->secondaryButton->Press();
    bothView->button->Press();
    EXPECT_EQ(Take(), "click secondary main");
    both->SetSecondaryButton("Reload");
    EXPECT_EQ(bothView->secondaryButtonText->text, "Reload");

    // The model is taken from the end of the host's list, as it was the last one added.
    auto info = std::dynamic_pointer_cast<BuildInfoModel>(host->widgets.back());
    ASSERT_TRUE(info);
    auto* infoView = ViewOf<BuildInfoView>(info);
    EXPECT_EQ(infoView->versionText->text, "Version = " + Engine::Application::Version());
    // Compares only how the texts begin, so the test does not depend on the particular build or
    // branch.
    EXPECT_EQ(infoView->buildText->text.rfind("Build = ", 0), 0u);
    EXPECT_EQ(infoView->branchText->text.rfind("Branch = ", 0), 0u);
    for (const auto& model : host->widgets) EXPECT_FALSE(model->ShouldBeSerialized()) << model->id;
}

// ---------------------------------------------------------------- scripted values

TEST_F(WidgetTest, EachKindTakesAScriptedValueAsAUserWouldGiveIt)
{
    auto slider = std::make_shared<SliderModel>();
    slider->SetLabel("Speed");
    slider->SetMax(10);
    // Makes "4.5" a value that does not fit, instead of one that gets rounded.
    slider->SetWholeNumbers(true);
    auto tumbler = std::make_shared<TumblerModel>();
    tumbler->SetLabel("God mode");
    auto dropdown = std::make_shared<DropdownModel>();
    dropdown->SetLabel("Map");
    dropdown->SetOptions({"Forest", "Cave"});
    auto radio = std::make_shared<RadioModel>();
    radio->SetLabel("Side");
    radio->SetOptions({"Left", "Right"});
    auto choice = std::make_shared<SwitchModel>();
    choice->SetLabel("Mode");
    choice->SetOptions({"Easy", "Hard"});
    auto text = std::make_shared<InputModel>();
    text->SetLabel("Name");
    auto whole = std::make_shared<IntInputModel>();
    whole->SetLabel("Coins");
    auto decimal = std::make_shared<FloatInputModel>();
    decimal->SetLabel("Scale");
    auto color = std::make_shared<ColorModel>();
    color->SetLabel("Sky");
    auto flat = std::make_shared<Vector2Model>();
    flat->SetLabel("Offset");
    auto point = std::make_shared<Vector3Model>();
    point->SetLabel("Point");
    auto placed = std::make_shared<TransformModel>();
    placed->SetLabel("Place");
    auto group = std::make_shared<WidgetGroupModel>();
    group->SetLabel("More");
    auto button = std::make_shared<ButtonModel>();
    button->SetLabel("Reset");
    // The button now has two names, its label "Reset" and its text "Go". The rows below reach it
    // by either one.
    button->SetButton("Go");
    auto separator = std::make_shared<SeparatorModel>();
    separator->SetLabel("Cheats");
    for (const WidgetModelPtr& m : std::vector<WidgetModelPtr>{slider, tumbler, dropdown, radio, choice, text, whole, decimal,
                                                                color, flat, point, placed, group, button, separator})
        m->onWidgetValueChanged = [this, label = m->LabelText()] { Note(label); };
    // The row for "Go" expects "click" alone, so a click does not also count as a changed value.
    button->onClick = [this] { Note("click"); };
    host->AddWidget(slider, 0);
    host->AddWidget(tumbler, 0);
    host->AddWidget(dropdown, 0);
    host->AddWidget(radio, 0);
    host->AddWidget(choice, 0);
    host->AddWidget(text, 0);
    host->AddWidget(whole, 0);
    host->AddWidget(decimal, 0);
    host->AddWidget(color, 0);
    host->AddWidget(flat, 0);
    host->AddWidget(point, 0);
    host->AddWidget(placed, 0);
    host->AddWidget(group, 0);
    host->AddWidget(button, 0);
    host->AddWidget(separator, 0);
    // A widget that was not added would make its rows fail as NotThisWidget, so the count is
    // settled first.
    ASSERT_EQ(host->widgets.size(), 15u);

    struct Case {
        const char* text;
        // No value and an empty value are different things: a button is pressed with none, while
        // "" is a proper text for the name field.
        std::optional<std::string> value;
        ApplyResult result;
        // Empty for a refused value, but also for one that is accepted and changes nothing.
        std::string notes;
    };
    // The rows run in order on the same widgets. The slider stops at 10 for "11", so the "10"
    // after it is applied without a note; "-3" then stops at 0 and is noted again.
    const Case cases[] = {
        // Past its end the slider stops there, as under a drag.
        {"Speed", "11", ApplyResult::Applied, "Speed"},
        {"Speed", "10", ApplyResult::Applied, ""},
        {"Speed", "-3", ApplyResult::Applied, "Speed"},
        {"Speed", "4", ApplyResult::Applied, "Speed"},
        {"Speed", "4.5", ApplyResult::DoesNotFit, ""},
        {"Speed", std::nullopt, ApplyResult::DoesNotFit, ""},
        {"God mode", "True", ApplyResult::Applied, "God mode"},
        {"God mode", "yes", ApplyResult::DoesNotFit, ""},
        {"Map", "Cave", ApplyResult::Applied, "Map"},
        {"Map", "Sea", ApplyResult::DoesNotFit, ""},
        {"Side", "Right", ApplyResult::Applied, "Side"},
        {"Mode", "Hard", ApplyResult::Applied, "Mode"},
        {"Name", "Ann Lee", ApplyResult::Applied, "Name"},
        {"Name", "", ApplyResult::Applied, "Name"},
        {"Coins", "12", ApplyResult::Applied, "Coins"},
        {"Coins", "12x", ApplyResult::DoesNotFit, ""},
        {"Scale", "0.25", ApplyResult::Applied, "Scale"},
        {"Scale", "NaN", ApplyResult::DoesNotFit, ""},
        {"Sky", "#FF800040", ApplyResult::Applied, "Sky"},
        {"Sky", "#FF80", ApplyResult::DoesNotFit, ""},
        {"Offset", "1,-2", ApplyResult::Applied, "Offset"},
        {"Offset", "1,2,3", ApplyResult::DoesNotFit, ""},
        {"Point", "1, 2, 3", ApplyResult::Applied, "Point"},
        {"Place", ";0,90,0", ApplyResult::Applied, "Place"},
        {"Place", "1,2,3;bad", ApplyResult::DoesNotFit, ""},
        {"More", "true", ApplyResult::Applied, ""},
        {"Go", std::nullopt, ApplyResult::Applied, "click"},
        {"Reset", "1", ApplyResult::DoesNotFit, ""},
        {"Cheats", std::nullopt, ApplyResult::DoesNotFit, ""},
        {"Nobody", "1", ApplyResult::NotThisWidget, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "=" + c.value.value_or("<none>"));
        // DoesNotFit means that a widget has the name but refuses the value. NotThisWidget is the
        // answer when no widget has the name, as for "Nobody".
        EXPECT_EQ(host->Apply(c.text, c.value), c.result);
        EXPECT_EQ(Take(), c.notes);
    }
    // The refused "4.5" and the missing value came after the 4 and left it alone, in the model and
    // in the view.
    EXPECT_EQ(slider->Value(), 4.0f);
    EXPECT_EQ(ViewOf<SliderView>(slider)->slider->Value(), 4.0f);
    EXPECT_TRUE(tumbler->Value());
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(radio->Value(), 1);
    // A scripted value also has to show: the second toggle of the view is on, not just the model's
    // index changed.
    EXPECT_TRUE(ViewOf<RadioView>(radio)->toggles[1]->IsOn());
    EXPECT_EQ(choice->Value(), 1);
    // The empty text was applied after "Ann Lee" and cleared it.
    EXPECT_EQ(text->Value(), "");
    EXPECT_EQ(whole->Value(), 12);
    EXPECT_EQ(decimal->Value(), 0.25f);
    // The text holds red, green, blue and alpha as two hex digits each: FF is 255, 80 is 128, 00
    // is 0 and 40 is 64, each divided by 255.
    EXPECT_EQ(color->Value(), Engine::Color(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    EXPECT_EQ(flat->Value(), Engine::Vector2(1, -2));
    EXPECT_EQ(point->Value(), Engine::Vector3(1, 2, 3));
    // The value's parts are separated by semicolons. In ";0,90,0" the first part, the position, is
    // left empty and the second is the rotation. The later "1,2,3;bad" is refused for its second
    // part.
    EXPECT_EQ(placed->LocalRotation(), Engine::Vector3(0, 90, 0));
    // For a group the scripted "true" means collapsed, the same sense as in SetIsCollapsed. Its
    // row expects no note from onWidgetValueChanged.
    EXPECT_TRUE(group->IsCollapsed());
}

TEST_F(WidgetTest, TheFirstWidgetOfASharedLabelTakesTheValue)
{
    auto first = std::make_shared<TumblerModel>();
    first->SetLabel("Same");
    auto second = std::make_shared<TumblerModel>();
    second->SetLabel("Same");
    host->AddWidget(first, 0);
    host->AddWidget(second, 0);
    // Both start off, so the second one still being off shows that the search ends at the first
    // match, in the order of adding.
    EXPECT_EQ(host->Apply("Same", "true"), ApplyResult::Applied);
    EXPECT_TRUE(first->Value());
    EXPECT_FALSE(second->Value());
}

TEST_F(WidgetTest, AShownSliderWhoseMinimumGoesAboveItsMaximumSettlesInsteadOfLooping)
{
    auto slider = std::make_shared<SliderModel>();
    ASSERT_TRUE(host->AddWidget(slider, 0));
    // The slider is already shown with its default range of 0 to 1, so for a moment the minimum is
    // above the maximum. The view's clamped value goes back to the model and the model's value to
    // the view, and that exchange has to come to an end.
    slider->SetMin(200);
    slider->SetMax(1400);
    // With the range now 200 to 1400, the model has taken the clamped value too. This differs from
    // the first row of the table, where the range was set before adding and the model kept 0.
    EXPECT_EQ(slider->Value(), 200.0f);
    EXPECT_EQ(ViewOf<SliderView>(slider)->slider->Value(), 200.0f);
    // A value inside the range passes unclamped, so the slider still follows its setter
    // afterwards.
    slider->SetValue(900);
    EXPECT_EQ(ViewOf<SliderView>(slider)->currentValue->text, "900");
}
