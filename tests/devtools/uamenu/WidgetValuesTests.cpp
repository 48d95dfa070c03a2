// The values file "ua_data.json" in the test's own data folder: what a same-version file
// restores (through the setters, so callbacks run), what another version, a malformed,
// empty or huge file and a member of the wrong type do, when the file is written, its
// form, and a save that fails before the rename.
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TransformWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/VectorWidgets.h"
#include "engine/content/Json.h"
#include "engine/core/Application.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Slider.h"
#include "tests/devtools/uamenu/UaMenuTestSupport.h"

#include <filesystem>

using namespace UaMenuTest;

namespace {

// Works on top of HostTest by putting a values file in place, letting the host load it, and
// reading back what the host writes. A test decides what is restored by its order of calls: file
// first, then LoadUaData or the serialization switch, then AddWidget or PopulateWidget.
class ValuesTest : public HostTest {
protected:
    void WriteFile(const std::string& text) { Engine::File::WriteAllText(DevContent::GetUaDataPath(), text); }
    // The version as a JSON string, quotes included, ready to be pasted into the file texts below.
    // Nothing is escaped.
    std::string Version() const { return "\"" + Engine::Application::Version() + "\""; }
    // A missing file fails the expectation before Parse runs, and a parse error is printed with
    // it. The failure is not fatal, so the caller goes on with whatever value holds.
    Engine::Json::Value ReadFile() const
    {
        Engine::Json::Value value;
        std::string error;
        const auto text = Engine::File::TryReadAllText(DevContent::GetUaDataPath());
        EXPECT_TRUE(text && Engine::Json::Parse(*text, value, error)) << error;
        return value;
    }
    // The callback notes "god on" or "god off" under the id, so Take() shows which tumblers were
    // set and in what order. The label differs from those in the files, which makes a restored
    // label visible. The callback captures the fixture, so the model must not change after the
    // test object is gone.
    std::shared_ptr<TumblerModel> Tumbler(const std::string& id)
    {
        auto model = std::make_shared<TumblerModel>();
        model->id = id;
        model->SetLabel("Label of " + id);
        model->onChange = [this, id](bool v) { Note(id + (v ? " on" : " off")); };
        return model;
    }
};

} // namespace

TEST_F(ValuesTest, ASameVersionFileRestoresATumblerWhenItIsAddedAndItsCallbackRunsOnce)
{
    // The file has to exist before the next line, because switching serialization on loads it.
    // AddWidget then applies the loaded values to the model.
    WriteFile("{\"appVersion\": " + Version() + ", \"god\": {\"Label\": \"God mode\", \"Value\": true}}");
    DevContent::SetIsSerializationEnabled(true);
    auto god = host->AddWidget(Tumbler("god"), 0);
    ASSERT_TRUE(god);
    EXPECT_TRUE(god->Value());
    EXPECT_EQ(god->Label(), "God mode") << "a restored label replaces the code's";
    EXPECT_EQ(Take(), "god on");
    // The view has to follow the restored value too, not just the model.
    EXPECT_TRUE(ViewOf<TumblerView>(god)->onIndicator->ActiveSelf());
}

TEST_F(ValuesTest, OnlyAFileOfTheRunningVersionOrWithoutOneRestores)
{
    struct Case {
        const char* name;
        std::string versionMember;
        bool restores;
    };
    // The two restoring cases come first on purpose or not, but the order counts: if a refused
    // file left the earlier data in the host, the last two cases would still find "widget_1" set
    // to true and fail.
    const Case cases[] = {
        {"the running version", "\"appVersion\": " + Version() + ", ", true},
        {"no version", "", true},
        {"another version", "\"appVersion\": \"0.9.0\", ", false},
        {"a version that is no text", "\"appVersion\": 1, ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("{" + c.versionMember + "\"widget_1\": {\"Value\": true}}");
        // LoadUaData and PopulateWidget are called directly, so this works without switching
        // serialization on or building a view.
        host->LoadUaData();
        TumblerModel model;
        // The model is not added to the host, so its id is set by hand to match the key in the
        // file.
        model.id = "widget_1";
        host->PopulateWidget(model);
        EXPECT_EQ(model.Value(), c.restores);
    }
}

TEST_F(ValuesTest, AMalformedFileLogsAndRestoresNothingWhileAnEmptyOneIsSilent)
{
    struct Case {
        const char* name;
        std::string text;
        bool logs;
    };
    // The array and the number are valid JSON but not objects. The NUL case passes its length of
    // 16, since a plain literal would end at the NUL after 11 characters. The nested case has
    // matching brackets, so only its depth can get it refused.
    const Case cases[] = {
        {"cut off", "{\"appVersion\": " + Version() + ", \"widget_1\": {\"Value\": tr", true},
        {"an array", "[1, 2]", true},
        {"a number", "7", true},
        {"a NUL inside", std::string("{\"widget_1\"\0: 1}", 16), true},
        {"nested without end", "{\"widget_1\": " + std::string(100000, '[') + std::string(100000, ']') + "}", true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.text);
        // A new capture for each case keeps an earlier case's error from counting for the silent
        // empty file.
        Engine::LogCapture capture;
        host->LoadUaData();
        // Whatever the file held, the host must end up with an empty object, so that later lookups
        // by widget id still work.
        EXPECT_TRUE(host->serializedData.is_object());
        EXPECT_TRUE(host->serializedData.empty());
        EXPECT_EQ(capture.Contains(Engine::LogType::Error, "UA data is malformed"), c.logs);
    }
}

TEST_F(ValuesTest, AHugeFileIsNotRead)
{
    WriteFile("{\"widget_1\": {\"Value\": true}}");
    // The file starts with valid text and is stretched with zero bytes to one byte over the limit.
    // The error text checked below tells a refusal by size from a failed parse.
    std::filesystem::resize_file(DevContent::GetUaDataPath(), DevContent::MaxUaDataBytes + 1);
    Engine::LogCapture capture;
    host->LoadUaData();
    EXPECT_TRUE(host->serializedData.empty());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "UA data is too large to read"));
}

TEST_F(ValuesTest, AMemberOfTheWrongTypeWarnsOnceAndTheOtherWidgetsAreRestored)
{
    // "a" and "c" fit and surround the faulty "b", which shows that a bad widget does not stop the
    // next one. In "b" the label is good and the value is text, "d" is an array instead of an
    // object, and "e" has a fraction where a whole number is needed.
    WriteFile("{\"a\": {\"Value\": true}, \"b\": {\"Label\": \"B label\", \"Value\": \"yes\"}, \"c\": {\"Value\": true},"
              " \"d\": [true], \"e\": {\"Value\": 12.5}}");
    DevContent::SetIsSerializationEnabled(true);
    Engine::LogCapture capture;
    auto a = host->AddWidget(Tumbler("a"), 0);
    auto b = host->AddWidget(Tumbler("b"), 0);
    auto c = host->AddWidget(Tumbler("c"), 0);
    auto d = host->AddWidget(Tumbler("d"), 0);
    auto e = std::make_shared<IntInputModel>();
    e->id = "e";
    host->AddWidget(e, 0);
    EXPECT_TRUE(a->Value());
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->Label(), "B label") << "what was read before the bad member stays";
    EXPECT_TRUE(c->Value());
    EXPECT_FALSE(d->Value());
    EXPECT_EQ(e->Value(), 0) << "a number with a fraction is no whole number";
    // One warning each for "b", "d" and "e".
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 3u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "The saved values of 'b' do not fit: 'Value' must be true or false"));
    // No callback ran for "b" or "d", since their values were never set.
    EXPECT_EQ(Take(), "a on c on");
}

TEST_F(ValuesTest, ASavedSliderRestoresItsRangeAndEveryKindComesBackAsItWasSaved)
{
    auto slider = std::make_shared<SliderModel>();
    slider->id = "speed";
    slider->SetLabel("Speed");
    auto color = std::make_shared<ColorModel>();
    auto point = std::make_shared<Vector3Model>();
    auto flat = std::make_shared<Vector2Model>();
    auto choice = std::make_shared<SwitchModel>();
    choice->SetOptions({"A", "B", "C"});
    auto text = std::make_shared<InputModel>();
    auto decimal = std::make_shared<FloatInputModel>();
    auto placed = std::make_shared<TransformModel>();
    auto button = std::make_shared<ButtonModel>();
    // Only the slider has an id of its own. The others are numbered in adding order, from color as
    // widget_1 to placed as widget_7, and the second half of the test relies on the same order.
    host->AddWidget(slider, 0);
    host->AddWidget(color, 0);
    host->AddWidget(point, 0);
    host->AddWidget(flat, 0);
    host->AddWidget(choice, 0);
    host->AddWidget(text, 0);
    host->AddWidget(decimal, 0);
    host->AddWidget(placed, 0);
    host->AddWidget(button, 0);
    host->AddSaveLoadButtons(0);
    // The range is set before the value, so that 900 already lies inside 200 to 1400 when it
    // arrives.
    slider->SetMin(200);
    slider->SetMax(1400);
    slider->SetWholeNumbers(true);
    slider->SetValue(900);
    color->SetValue(Engine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    color->SetDefaultColor(Engine::Color(0, 0, 0, 1));
    point->SetValue({1.5f, -2, 3});
    flat->SetDefaultValue({4, 5});
    choice->SetValue(2);
    text->SetValue("Привет");
    decimal->SetValue(0.125f);
    placed->SetLocalScale({2, 2, 2});
    // Presses the save button by its label, the Russian word for "save".
    EXPECT_EQ(host->Apply("Сохранить", std::nullopt), ApplyResult::Applied);

    const Engine::Json::Value file = ReadFile();
    std::vector<std::string> keys;
    // The keys are collected by iterating, because their order in the file is part of what is
    // checked.
    for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "speed", "widget_1", "widget_2", "widget_3", "widget_4",
                                              "widget_5", "widget_6", "widget_7"}))
        << "the version first, then the saved kinds in adding order; buttons are never saved";
    EXPECT_EQ(file["appVersion"], Engine::Application::Version());
    // Comparing the dumped text also fixes the order of the members. The numbers in this test,
    // such as 0.25 and 1.5, are exact in binary, so they print short and compare equal after
    // loading.
    EXPECT_EQ(file["speed"].dump(), R"({"Label":"Speed","Min":200.0,"Max":1400.0,"Value":900.0,"WholeNumbers":true})");
    EXPECT_EQ(file["widget_1"]["Value"].dump(), R"({"a":1.0,"r":0.25,"g":0.5,"b":0.75})");
    EXPECT_EQ(file["widget_2"]["Value"].dump(), R"({"x":1.5,"y":-2.0,"z":3.0})");
    EXPECT_EQ(file["widget_3"]["DefaultValue"].dump(), R"({"x":4.0,"y":5.0})");
    EXPECT_EQ(file["widget_7"]["LocalScale"].dump(), R"({"x":2.0,"y":2.0,"z":2.0})");
    EXPECT_FALSE(file["widget_1"].contains("IsCollapsed"));
    EXPECT_FALSE(file["widget_4"].contains("Options"));

    // A fresh runtime (a new process) takes everything back.
    Engine::Runtime::Shutdown();
    Engine::RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    // The same data folder as before, so the new runtime finds the file saved above.
    config.persistentDataDir = dataDir_;
    Engine::Runtime::Initialize(config);
    // The old host went with the old runtime, so the fixture's pointer has to be renewed before
    // anything uses it.
    host = DevContent::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(DevContent::IsSerializationEnabled()) << "off at the start of a run";
    DevContent::SetIsSerializationEnabled(true);
    auto again = std::make_shared<SliderModel>();
    again->id = "speed";
    std::vector<float> announced;
    // Connected before AddWidget, because the values are restored during that call.
    again->onChange = [&](float v) { announced.push_back(v); };
    host->AddWidget(again, 0);
    EXPECT_EQ(again->Min(), 200.0f);
    EXPECT_EQ(again->Max(), 1400.0f);
    EXPECT_TRUE(again->WholeNumbers());
    EXPECT_EQ(again->Value(), 900.0f);
    EXPECT_EQ(ViewOf<SliderView>(again)->slider->Value(), 900.0f) << "within the restored range";
    EXPECT_EQ(announced, (std::vector<float>{200.0f, 900.0f}))
        << "members are set as code would set them: the restored minimum clamps the slider first";
    // From here on the widgets are added without ids in the same order as in the first run, so
    // each gets the number its values were saved under.
    auto color2 = host->AddWidget(std::make_shared<ColorModel>(), 0);
    auto point2 = host->AddWidget(std::make_shared<Vector3Model>(), 0);
    auto flat2 = host->AddWidget(std::make_shared<Vector2Model>(), 0);
    auto choice2 = std::make_shared<SwitchModel>();
    // The options are not in the file, so code has to supply them before the widget is added and
    // index 2 is restored.
    choice2->SetOptions({"A", "B", "C"});
    host->AddWidget(choice2, 0);
    auto text2 = host->AddWidget(std::make_shared<InputModel>(), 0);
    auto decimal2 = host->AddWidget(std::make_shared<FloatInputModel>(), 0);
    auto placed2 = host->AddWidget(std::make_shared<TransformModel>(), 0);
    EXPECT_EQ(color2->Value(), Engine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(color2->DefaultColor(), Engine::Color(0, 0, 0, 1));
    EXPECT_EQ(point2->Value(), Engine::Vector3(1.5f, -2, 3));
    EXPECT_EQ(flat2->DefaultValue(), Engine::Vector2(4, 5));
    EXPECT_EQ(choice2->Value(), 2);
    EXPECT_EQ(text2->Value(), "Привет");
    EXPECT_EQ(decimal2->Value(), 0.125f);
    EXPECT_EQ(placed2->LocalScale(), Engine::Vector3(2, 2, 2));
}

TEST_F(ValuesTest, WithPersistenceOffOnlyTheSaveButtonWrites)
{
    host->AddWidget(Tumbler("god"), 0);
    host->AddSaveLoadButtons(0);
    host->SetActive(false);
    // Reports the loss of focus as the platform would, which with persistence on is one of the
    // moments that write the file.
    Engine::Application::NotifyFocus(false);
    EXPECT_FALSE(Engine::File::Exists(DevContent::GetUaDataPath())) << "closing and losing focus write nothing";
    host->SetActive(true);
    ASSERT_EQ(host->Apply("Сохранить", std::nullopt), ApplyResult::Applied);
    ASSERT_TRUE(Engine::File::Exists(DevContent::GetUaDataPath()));
    EXPECT_EQ(ReadFile()["god"]["Value"], false);
}

TEST_F(ValuesTest, WithPersistenceOnClosingAndLosingFocusWriteAndLoadRestoresTheAddedWidgets)
{
    DevContent::SetIsSerializationEnabled(true);
    auto god = host->AddWidget(Tumbler("god"), 0);
    host->AddSaveLoadButtons(0);
    god->SetValue(true);
    host->SetActive(false);
    EXPECT_EQ(ReadFile()["god"]["Value"], true);
    // Changed between the two writes, so the second check cannot pass on what closing wrote.
    god->SetValue(false);
    Engine::Application::NotifyFocus(false);
    EXPECT_EQ(ReadFile()["god"]["Value"], false);

    // Replaces the file behind the host's back. It has no version, which still restores.
    WriteFile("{\"god\": {\"Value\": true}}");
    // Drops the notes of the two SetValue calls above, so that the last check sees only what
    // loading caused.
    Take();
    host->SetActive(true);
    ASSERT_EQ(host->Apply("Загрузить", std::nullopt), ApplyResult::Applied);
    EXPECT_TRUE(god->Value());
    EXPECT_EQ(Take(), "god on");
}

TEST_F(ValuesTest, TurningPersistenceOnLaterLeavesTheWidgetsAsTheyAre)
{
    WriteFile("{\"god\": {\"Value\": true}}");
    // Added before the switch, in the reverse order of the first test, so the loaded value stays
    // in serializedData and does not reach the model.
    auto god = host->AddWidget(Tumbler("god"), 0);
    DevContent::SetIsSerializationEnabled(true);
    EXPECT_FALSE(god->Value());
    EXPECT_EQ(host->serializedData["god"]["Value"], true) << "the file is loaded";
}

TEST_F(ValuesTest, ASaveThatFailsBeforeTheRenameKeepsTheOldFile)
{
    // The saved value is true while the tumbler added below is off, so a save that got through
    // would change the text.
    const std::string old = "{\"appVersion\": " + Version() + ", \"god\": {\"Value\": true}}";
    WriteFile(old);
    // A directory under the temporary file's name keeps that file from being written, so the save
    // fails before it can replace the old one.
    std::filesystem::create_directory(DevContent::GetUaDataPath() + ".tmp");
    host->AddWidget(Tumbler("god"), 0);
    Engine::LogCapture capture;
    host->SaveData();
    EXPECT_EQ(Engine::File::TryReadAllText(DevContent::GetUaDataPath()).value_or(""), old);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "UA data could not be saved"));
}

TEST_F(ValuesTest, TheColourSchemeModelIsSavedUnderItsIdWithNoSchemesWhileItHasNoEditor)
{
    ColorSchemeModel schemes;
    EXPECT_EQ(schemes.id, "color_scheme_model");
    EXPECT_TRUE(schemes.ShouldBeSerialized());
    // The member is written as null rather than left out.
    EXPECT_EQ(schemes.SavedMembers().dump(), R"({"ColorSchemes":null})");
}
