// The composite widgets over the repository's templates: the A/B-test panel over a fake
// A/B service (and the module's own instance when none is registered), the build
// information, and the colour-scheme editor over schemes given in code (lists that
// re-announce, colour changes applied through the working copy, revert, the values file).
#include "devtools/uamenu/ColorSchemes.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/Popup.h"
#include "engine/ui/Image.h"
#include "engine/core/Application.h"
#include "engine/core/Objects.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "modules/abtest/AbTestManifest.h"
#include "modules/abtest/AbTestService.h"
#include "modules/abtest/AbTestServiceData.h"
#include "tests/devtools/uamenu/UaMenuTestSupport.h"
#include "tests/support/ContentCopy.h"

#include <functional>

using namespace UaMenuTest;
using Engine::Color;
using Modules::General::IAbTestManifestModel;
using Modules::General::IAbTestServiceData;

namespace CompositeTest {

// Keeps the test-server switch in the preferences, as the real service's data state does,
// so that a wipe of the preferences reaches it.
struct FakeAbTests : Engine::Object, Modules::General::IAbTestService {
    // Both switch methods go through this one preference, where 1 means on and a key that is
    // absent reads as off. A wipe of the preferences therefore turns the switch off unless the
    // panel writes it back.
    static constexpr const char* SwitchKey = "fake_test_url";
    // SetManifest and ResetAbTestData call this without a check, so it must be set before a panel
    // can reach the fake; calling an empty std::function throws.
    std::function<void(const std::string&)> note;
    // Null until ManifestArrives fills it. RemoteManifestModel hands it out as it is, so null is
    // how a test says that the manifest has not come yet.
    std::shared_ptr<Modules::AbTest::AbTestManifestModel> manifest;
    std::shared_ptr<Modules::AbTest::AbTestServiceData> stored;
    TestDataCollection held;

    // Ready from the first frame, so a group list that is still waiting can only be waiting for
    // the manifest.
    bool IsReady() const override { return true; }
    const TestDataCollection& TestsData() const override { return held; }
    void SetTestsData(TestDataCollection value) override { held = std::move(value); }
    bool ShouldUseTestUrl() const override { return Engine::PlayerPrefs::GetInt(SwitchKey, 0) == 1; }
    void SetShouldUseTestUrl(bool value) override { Engine::PlayerPrefs::SetInt(SwitchKey, value ? 1 : 0); }
    std::shared_ptr<IAbTestManifestModel> RemoteManifestModel() const override { return manifest; }
    // The panel lists this name as entry 0, which moves the manifest's groups to index 1 and up.
    std::string GetDefaultGroupName() const override { return "hardcoded"; }
    // With no current group reported here, the start selection has to come from the group name in
    // the stored manifest.
    std::optional<std::string> CurrentGroupName() const override { return std::nullopt; }
    std::shared_ptr<Modules::General::IAbTestData> GetTestData(Engine::TypeId type) override { return FindTestData(true, held, type); }
    std::shared_ptr<IAbTestServiceData> LoadServiceData() override { return stored; }
    void SetManifest(std::shared_ptr<IAbTestManifestModel> model, std::optional<std::string> group,
                     std::optional<Engine::Json::Value> data, std::optional<std::string> eTag) override
    {
        // Turns the call into one line of text. The model reads "model" when it is the very object
        // held in manifest, "other" for a different object and "none" for null; empty optionals
        // read "none" too. The fake takes nothing over from the call, so its manifest and stored
        // data stay the same from one pick to the next.
        note(std::string("SetManifest(") + (model ? (model == manifest ? "model" : "other") : "none") + ", " +
             group.value_or("none") + ", " + (data ? data->dump() : "none") + ", " + eTag.value_or("none") + ")");
    }
    void ResetAbTestData() override { note("ResetAbTestData"); }
};

} // namespace CompositeTest

BRIM_TYPE(CompositeTest::FakeAbTests, "CompositeTest", .Implements<Modules::General::IAbTestService>())

namespace {

using CompositeTest::FakeAbTests;

// Puts the panel in front of a registered fake. The fake and the model's callbacks write to one
// shared list of notes, so a single Take checks which calls were made and in which order, as in
// "ResetAbTestData onReset". Take also empties the list, so the next check sees just what came
// after it.
class AbPanelTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        fake = std::make_shared<FakeAbTests>();
        // The lambda holds a pointer to this fixture, so the fake must not be called after the
        // fixture is gone.
        fake->note = [this](const std::string& entry) { Note(entry); };
        Modules::General::Services::CreateServiceSingleton<Modules::General::IAbTestService, FakeAbTests>(fake);
    }
    void TearDown() override
    {
        // Drops the registration before the host is torn down, so that the singleton with its
        // callback into this fixture does not reach the next test.
        Modules::General::Services::ResetForTests();
        HostTest::TearDown();
    }
    // The remote manifest with groups A and B (objects) and C (a number), and the stored
    // manifest of group B with its tag.
    void ManifestArrives(const char* abData = R"({"A": {"x": 1}, "B": {"y": 2}, "C": 3})")
    {
        // Builds new objects on every call. With the default text the groups follow the default
        // entry in manifest order: A is 1, B is 2 and C is 3.
        fake->manifest = std::make_shared<Modules::AbTest::AbTestManifestModel>();
        fake->manifest->abTestDataModel = std::make_shared<Modules::AbTest::AbTestDataModel>();
        fake->manifest->abTestDataModel->SetData(Engine::Json::Value::parse(abData));
        fake->stored = std::make_shared<Modules::AbTest::AbTestServiceData>();
        // The group name decides which entry is selected at the start, and the tag is what the
        // panel hands back in its later SetManifest calls.
        fake->stored->manifestData = Engine::Json::Value::parse(R"({"ETag": "tag-1", "AbTestGroupName": "B"})");
    }
    // Attaches both callbacks before the widget is added, so a call made during start-up would
    // show up in the notes. The tests that expect an empty Take after the start depend on that
    // order.
    AbTestView* AddPanel()
    {
        model = std::make_shared<AbTestModel>();
        model->onGroupChanged = [this] { Note("onGroupChanged"); };
        model->onReset = [this] { Note("onReset"); };
        // The fatal ASSERT form does not compile in a function that returns a value, so a failed
        // add is recorded here and the function carries on; callers that need the view check it
        // for null.
        EXPECT_TRUE(host->AddWidget(model, 0));
        return ViewOf<AbTestView>(model);
    }
    Popup* ThePopup() const { return host->popup.Get(); }
    // Closes the popup with its switch on or off.
    void ClosePopup(bool dontShowAgain)
    {
        // A fatal failure here leaves this helper but not the test that called it. It also makes
        // each call a check that the popup is really open.
        ASSERT_TRUE(ThePopup()->IsShown());
        ThePopup()->tumblerModel->SetValue(dontShowAgain);
        ThePopup()->closeButton->Press();
    }
    // Sets the dropdown itself, as a user's choice would, so the change travels through the list's
    // model to the view. Setting the index that is already shown announces nothing.
    void Pick(AbTestView* view, int index) { view->groupsDropdown->dropdown->SetValue(index); }

    std::shared_ptr<FakeAbTests> fake;
    std::shared_ptr<AbTestModel> model;
};

} // namespace

// Holds the manifest back for three frames to show that the panel keeps asking for it. The list
// has just the default entry until a model is there, and one step after that it is complete.
TEST_F(AbPanelTest, TheGroupListWaitsForTheManifestAndItsStartSelectionCallsNothing)
{
    // Set before the panel exists, so the tumbler has to take its first value from the service.
    fake->SetShouldUseTestUrl(true);
    AbTestView* view = AddPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->testUrlModel->Value());
    EXPECT_TRUE(view->testUrlTumbler->onIndicator->ActiveSelf());
    EXPECT_EQ(view->testUrlTumbler->label->text, "Использовать тестовый URL");
    EXPECT_EQ(view->resetButton->buttonText->text, "Сбросить");
    EXPECT_EQ(view->groupsModel->Options(), (std::vector<std::string>{"hardcoded"}));
    for (int i = 0; i < 3; ++i) Engine::Runtime::Step();
    EXPECT_FALSE(view->groupsInitialized);
    EXPECT_EQ(view->groupsModel->Options().size(), 1u);

    ManifestArrives();
    Engine::Runtime::Step();
    EXPECT_TRUE(view->groupsInitialized);
    // Entry 0 is the default name and the groups keep the manifest's order, which puts the stored
    // group B at index 2.
    EXPECT_EQ(view->groupsModel->Options(), (std::vector<std::string>{"hardcoded", "A", "B", "C"}));
    EXPECT_EQ(view->groupsModel->Value(), 2) << "the stored group";
    EXPECT_EQ(view->localManifestETag, "tag-1");
    EXPECT_EQ(Take(), "") << "the start-up selection calls nothing";
    EXPECT_FALSE(ThePopup()->IsShown());
    EXPECT_TRUE(host->widgets.size() == 1u) << "the inner models are not the host's";
}

TEST_F(AbPanelTest, ChoosingAGroupStoresItWipesThePreferencesKeepsTheSwitchAndAsksForARestart)
{
    ManifestArrives();
    fake->SetShouldUseTestUrl(true);
    AbTestView* view = AddPanel();
    Engine::Runtime::Step();
    // Two preferences that have nothing to do with the A/B test. The pick must remove both, while
    // the switch, kept in the same store, has to survive.
    Engine::PlayerPrefs::SetString("game_data", "the saved game's preference copy");
    Engine::PlayerPrefs::SetInt("is_god_health", 1);

    // Index 1 is A. Its object goes along as the data, together with the tag that was read from
    // the stored manifest at the start.
    Pick(view, 1);
    EXPECT_EQ(Take(), R"(SetManifest(model, A, {"x":1}, tag-1) onGroupChanged)");
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("game_data"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("is_god_health"));
    EXPECT_TRUE(fake->ShouldUseTestUrl()) << "the switch is written back after the wipe";
    EXPECT_EQ(ThePopup()->text->text, "Перезапустите приложение, чтобы изменения вступили в силу");
    ClosePopup(false);

    // Index 3 is C, whose value in the manifest is the number 3. The model and the name are still
    // passed, but the data stays empty.
    Pick(view, 3);
    EXPECT_EQ(Take(), "SetManifest(model, C, none, tag-1) onGroupChanged") << "a group that is not an object has no data";
    ClosePopup(false);
    // Index 0 is the default entry and means no remote group: model, name and data are all empty,
    // while the tag is still passed on.
    Pick(view, 0);
    EXPECT_EQ(Take(), "SetManifest(none, none, none, tag-1) onGroupChanged");
    // The two earlier closes left the popup's switch off, so it came back for the next pick. This
    // close turns it on, which is why the pick of B below shows no popup.
    ClosePopup(true);
    Pick(view, 2);
    EXPECT_EQ(Take(), R"(SetManifest(model, B, {"y":2}, tag-1) onGroupChanged)");
    EXPECT_FALSE(ThePopup()->IsShown()) << "closed once with its switch on";

    // The list has four entries, so 0 to 3 are valid and 4 and -1 are the nearest wrong values on
    // either side. The handler throws before it reaches the service or the callback, as the empty
    // Take shows.
    EXPECT_THROW(view->OnTestGroupChanged(4), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(view->OnTestGroupChanged(-1), Engine::ArgumentOutOfRangeException);
    EXPECT_EQ(Take(), "");
}

// The popups of the switch and of the reset follow different rules. The first stays away once it
// was closed with its own switch on, while the second ignores that choice. No manifest is needed,
// since neither control depends on the group list.
TEST_F(AbPanelTest, TheSwitchAndTheResetAskForARestartAndTheResetDoesSoEveryTime)
{
    AbTestView* view = AddPanel();
    view->testUrlTumbler->button->Press();
    EXPECT_TRUE(fake->ShouldUseTestUrl());
    ClosePopup(true);
    view->testUrlTumbler->button->Press();
    EXPECT_FALSE(fake->ShouldUseTestUrl());
    EXPECT_FALSE(ThePopup()->IsShown()) << "the switch's popup was closed with its switch on";

    // The third press: on, off, on. The loop below can then check that a reset leaves the test
    // address switched on.
    view->testUrlTumbler->button->Press();
    // The second round carries the proof: ClosePopup asserts that the popup is open, although the
    // first round closed it with its switch on.
    for (int i = 0; i < 2; ++i) {
        view->resetButton->button->Press();
        EXPECT_EQ(Take(), "ResetAbTestData onReset");
        EXPECT_TRUE(fake->ShouldUseTestUrl());
        ClosePopup(true);
    }
}

TEST_F(AbPanelTest, AManifestWithoutGroupsOrAStoredManifestThatCannotBeReadListsOnlyTheDefaultGroup)
{
    // An array has no named groups, so the list gets nothing beyond the default entry even though
    // a manifest is present. The stored manifest below is an array as well, where an object with a
    // tag and a group name is read.
    ManifestArrives(R"([1, 2])");
    fake->stored->manifestData = Engine::Json::Value::parse("[]");
    // Starts before the panel is added, so the error is caught whether it is logged on adding or
    // in the first step.
    Engine::LogCapture capture;
    AbTestView* view = AddPanel();
    Engine::Runtime::Step();
    EXPECT_TRUE(view->groupsInitialized);
    EXPECT_EQ(view->groupsModel->Options(), (std::vector<std::string>{"hardcoded"}));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Failed to parse AB Test manifest."));
    Pick(view, 0);
    EXPECT_EQ(Take(), "") << "the list shows entry 0 already";
    // Calls the handler directly because the dropdown does not announce an unchanged index. The
    // tag is "none" here, since the unreadable stored manifest gave none.
    view->OnTestGroupChanged(0);
    EXPECT_EQ(Take(), "SetManifest(none, none, none, none) onGroupChanged");
}

TEST_F(AbPanelTest, WithoutARegisteredServiceThePanelUsesTheModulesOwnInstance)
{
    // Removes the fake that SetUp registered, so that the panel finds no service and has to fall
    // back.
    Modules::General::Services::ResetForTests();
    Corvel::DataStateService::ResetForTests();
    const auto own = Modules::AbTest::AbTestService::Instance();
    // A known starting value: the press below is then what turns the switch on.
    own->SetShouldUseTestUrl(false);
    AbTestView* view = AddPanel();
    EXPECT_EQ(view->AbTestInstance(), own);
    view->testUrlTumbler->button->Press();
    EXPECT_TRUE(own->ShouldUseTestUrl());
    // This instance is shared and not owned by the fixture, so the switch is put back for whatever
    // runs next.
    own->SetShouldUseTestUrl(false);
    Corvel::DataStateService::ResetForTests();
}

TEST_F(HostTest, TheBuildInformationShowsTheContentsBuildNumberAndBranch)
{
    host->AddBuildInfoWidget(0);
    // AddBuildInfoWidget gives no model back here, so it is taken from the end of the host's list,
    // where the newest widget stands.
    auto* view = ViewOf<BuildInfoView>(std::dynamic_pointer_cast<BuildInfoModel>(host->widgets.back()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->versionText->text, "Version = " + Engine::Application::Version());
    EXPECT_EQ(view->buildText->text, "Build = 0");
    EXPECT_EQ(view->branchText->text, "Branch = main");
}

// ---------------------------------------------------------------- colour-scheme editor

namespace {

// Red is the colour of preset 0, blue that of preset 1, and green is used just for changes made by
// a test. A colour read anywhere thus tells which of the three it came from.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

class EditorTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        manager = std::make_shared<ColorSchemeManager>();
        // The manager is replaced before a listener or an editor is made, because both look their
        // schemes up through the instance.
        ColorSchemeManager::SetInstance(manager);
    }
    // A scheme of a sprite target and a material target of two colours, two presets:
    // preset 0 red, preset 1 blue everywhere.
    ColorSchemePtr Scheme(const std::string& name)
    {
        auto scheme = std::make_shared<ColorScheme>(name);
        auto sprite = std::make_shared<Target>();
        sprite->displayName = name + " sprite";
        sprite->type = TargetTypes::SpriteRenderer;
        auto materials = std::make_shared<Target>();
        materials->displayName = name + " floor";
        // One material with two colour properties, so this target offers two entries in the
        // property list where the sprite offers one.
        materials->materialSet.adapters.push_back({std::make_shared<Engine::Material>(), {"_Color", "_EmissionColor"}});
        // These names match the adapter's properties by position. An empty name falls back to the
        // property's own, so the list reads "_Color", "Glow".
        materials->materialSet.displayParams = {"", "Glow"};
        scheme->AddTarget(sprite);
        scheme->AddTarget(materials);
        for (const char* presetName : {"Day", "Night"}) {
            scheme->AddPreset();
            scheme->presets.back()->displayName = presetName;
        }
        // Overwrites the colour entries the presets already hold and adds none, so the targets and
        // presets must both be in place before this loop.
        for (int p = 0; p < 2; ++p)
            for (auto& [key, color] : scheme->presets[static_cast<std::size_t>(p)]->colors) color = p == 0 ? kRed : kBlue;
        // Tests call Scheme before AddEditor: an editor that starts on an empty manager hides
        // itself.
        manager->colorSchemes.push_back(scheme);
        return scheme;
    }
    ColorSchemeView* AddEditor()
    {
        // Replaces the fixture's model, so after a second AddEditor the field refers to the newer
        // editor. Returns null when the widget could not be added.
        model = host->AddWidget(std::make_shared<ColorSchemeModel>(), 0);
        return model ? ViewOf<ColorSchemeView>(model) : nullptr;
    }
    // Makes a sprite that follows target 0 of the scheme, the sprite target. The link is made of
    // ids, not pointers, which is what lets an editor's copy with the same ids drive it.
    Engine::SpriteRenderer* Listening(const ColorScheme& scheme)
    {
        Engine::GameObject* object = Engine::GameObject::Create("Sprite");
        auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
        auto* listener = object->AddComponent<ColorSchemeListener>();
        listener->colorSchemeId = scheme.id;
        listener->schemeTargetId = scheme.targets[0]->id;
        // The ids are set before this frame, so the listener can find its target when it starts.
        // The sprite then has the scheme's colour even with no editor around.
        Engine::Runtime::Step();
        return renderer;
    }
    static bool Shown(const Engine::Component* c) { return c->GetGameObject()->ActiveSelf(); }

    std::shared_ptr<ColorSchemeManager> manager;
    std::shared_ptr<ColorSchemeModel> model;
};

} // namespace

TEST_F(EditorTest, OneSchemeHidesTheSchemeListAndIsShownAtOnceOnWorkingCopies)
{
    auto scheme = Scheme("Arena");
    scheme->activePreset = 1; // not copied: the copies start at preset 0
    ColorSchemeView* view = AddEditor();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isInitialized);
    EXPECT_FALSE(Shown(view->schemesList.Get()));
    EXPECT_EQ(view->schemesModel, nullptr);
    ASSERT_EQ(view->colorSchemes.size(), 1u);
    // The copy shares the targets but has presets of its own under the same ids. Edits therefore
    // stay away from the manager's colours, while listeners and the values file can still match
    // the copy.
    const ColorSchemePtr copy = view->colorSchemes[0];
    EXPECT_NE(copy, scheme);
    EXPECT_EQ(copy->id, scheme->id);
    EXPECT_EQ(copy->targets, scheme->targets) << "the same targets";
    EXPECT_NE(copy->presets[0], scheme->presets[0]);
    EXPECT_EQ(copy->presets[1]->id, scheme->presets[1]->id);
    EXPECT_EQ(view->presetsModel->Options(), (std::vector<std::string>{"Day", "Night"}));
    EXPECT_EQ(view->presetsModel->Value(), 0);
    EXPECT_EQ(view->currentPreset, copy->presets[0]);
    EXPECT_EQ(view->targetsModel->Options(), (std::vector<std::string>{"Arena sprite", "Arena floor"}));
    EXPECT_EQ(view->currentTarget, scheme->targets[0]);
    EXPECT_EQ(view->propertiesModel->Options(), (std::vector<std::string>{"color"}));
    // Red shows that preset 0 is in use; had the active preset 1 been copied, this would be blue.
    EXPECT_EQ(view->colorWidgetModel->Value(), kRed);
    EXPECT_EQ(view->colorWidgetModel->Label(), "Цвет");
    EXPECT_EQ(view->presetsList->label->text, "Пресет");
    EXPECT_EQ(view->colorWidgetModel->DefaultColor(), kRed) << "the manager's colour at the copy's active preset";
}

TEST_F(EditorTest, SwitchingSchemesReannouncesTheListsAndEveryIndexIsChecked)
{
    auto first = Scheme("First");
    auto second = Scheme("Second");
    ColorSchemeView* view = AddEditor();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Shown(view->schemesList.Get()));
    EXPECT_EQ(view->schemesModel->Options(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(view->schemesList->label->text, "Цветовая схема");

    // Target and property are moved off 0 first, so that their return to 0 after the scheme switch
    // can be seen.
    view->targetsModel->SetValue(1);
    view->propertiesModel->SetValue(1);
    EXPECT_EQ(view->propertiesModel->Options(), (std::vector<std::string>{"_Color", "Glow"}));
    view->schemesList->dropdown->SetValue(1);
    EXPECT_EQ(view->currentScheme, view->colorSchemes[1]);
    // The preset index was 0 before the switch and is 0 after it. Had the list stayed silent about
    // the unchanged value, currentPreset would still point into the first scheme.
    EXPECT_EQ(view->currentPreset, view->colorSchemes[1]->presets[0]) << "the preset list announced 0 again";
    EXPECT_EQ(view->currentTarget, second->targets[0]) << "the target list announced 0";
    EXPECT_EQ(view->currentParameterIndex, 0);

    // There are two schemes, two presets and two targets, so 2 is the first index out of range.
    // The limit for properties depends on the current target: 1 is valid for the floor but not for
    // the sprite.
    EXPECT_THROW(view->OnColorSchemeChanged(2), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(view->OnPresetChanged(-1), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(view->OnPresetChanged(2), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(view->OnTargetChanged(2), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(view->OnPropertyChanged(1), Engine::ArgumentOutOfRangeException) << "a sprite has one colour";
    EXPECT_EQ(view->currentScheme, view->colorSchemes[1]) << "nothing changed";
    (void)first;
}

TEST_F(EditorTest, AColourChangeAppliesThroughTheWorkingCopyAndRevertPutsTheManagersColourBack)
{
    auto scheme = Scheme("Arena");
    Engine::SpriteRenderer* sprite = Listening(*scheme);
    EXPECT_EQ(sprite->color, kRed);
    ColorSchemeView* view = AddEditor();

    // Goes in at the picker, so the widget, its model, the working copy and the listener all have
    // to pass the colour on.
    view->colorWidget->colorPicker->SetCurrentColor(kGreen); // the user's pick
    EXPECT_EQ(view->colorSchemes[0]->presets[0]->GetColor(*scheme->targets[0]->GetColorId(0)), kGreen);
    EXPECT_EQ(scheme->presets[0]->GetColor(*scheme->targets[0]->GetColorId(0)), kRed) << "the manager's scheme stays";
    EXPECT_EQ(sprite->color, kGreen) << "the listener matches the copy by id";

    // Revert takes the manager's colour for the same preset, target and property. The sprite has
    // to follow as well, so the value must be applied and not just displayed.
    view->revertButton->Press();
    EXPECT_EQ(view->colorWidgetModel->Value(), kRed);
    EXPECT_EQ(sprite->color, kRed);

    // The floor's glow in the night preset: a preset switch applies the copy's colours.
    view->presetsModel->SetValue(1);
    EXPECT_EQ(sprite->color, kBlue);
    view->targetsModel->SetValue(1);
    view->propertiesModel->SetValue(1);
    EXPECT_EQ(view->colorWidgetModel->Value(), kBlue);
    // Changes one property of the material. The other must keep the blue that the preset switch
    // gave it.
    view->colorWidgetModel->SetValue(kGreen);
    const auto& material = scheme->targets[1]->materialSet.adapters[0].material;
    EXPECT_EQ(material->GetColor("_EmissionColor"), kGreen);
    EXPECT_EQ(material->GetColor("_Color"), kBlue);
}

TEST_F(EditorTest, TheSchemesGoThroughTheValuesFileAndUnknownSchemesAndPresetsAreSkipped)
{
    auto scheme = Scheme("Arena");
    Scheme("Other");
    DevContent::SetIsSerializationEnabled(true);
    ColorSchemeView* view = AddEditor();
    view->presetsModel->SetValue(1);
    // Edits a single entry, the sprite colour of preset 1. After the reload that entry must be
    // green while preset 0 still has its red.
    view->colorWidgetModel->SetValue(kGreen);
    host->SaveData();

    const auto text = Engine::File::TryReadAllText(DevContent::GetUaDataPath());
    ASSERT_TRUE(text);
    const auto saved = Engine::Json::Value::parse(*text);
    const auto& schemes = saved["color_scheme_model"]["ColorSchemes"];
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[0]["id"], scheme->id);
    const std::string colorId = *scheme->targets[0]->GetColorId(0);
    // Compared as text, so the order of the channels and the form "1.0" are part of the expected
    // file format.
    EXPECT_EQ(schemes[0]["presets"][1]["colors"][colorId].dump(), R"({"a":1.0,"r":0.0,"g":1.0,"b":0.0})");

    // The file read by a new editor, with entries that match nothing.
    auto edited = saved;
    auto& list = edited["color_scheme_model"]["ColorSchemes"];
    // Adds three entries without a match: a null, an unknown scheme, and an unknown preset inside
    // a known scheme. Loading has to pass over them without a warning and still apply the entries
    // around them.
    list.push_back(nullptr);
    list.push_back(Engine::Json::Value::parse(R"({"id": "no-such-scheme", "presets": [{"id": "x", "colors": {}}]})"));
    list[0]["presets"].push_back(Engine::Json::Value::parse(R"({"id": "no-such-preset", "colors": {"a.0": {"a": 1, "r": 0, "g": 0, "b": 0}}})"));
    Engine::File::WriteAllText(DevContent::GetUaDataPath(), edited.dump());
    // The first editor goes before the new one is added, and the manager's scheme was not edited,
    // so the green found below can only come from the file.
    host->RemoveWidgets({"color_scheme_model"});
    Engine::Runtime::Step();
    Engine::LogCapture capture;
    // The file is read before the editor exists, so the saved colours are taken up as the new
    // widget is added.
    host->LoadUaData();
    ColorSchemeView* again = AddEditor();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->colorSchemes[0]->presets[1]->GetColor(colorId), kGreen);
    EXPECT_EQ(again->colorSchemes[0]->presets[0]->GetColor(colorId), kRed);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0u);
    EXPECT_EQ(model->ColorSchemes().size(), 2u);
}

TEST_F(EditorTest, WithoutSchemesTheEditorHidesItselfAndItsModelHoldsNoSchemes)
{
    ColorSchemeView* view = AddEditor();
    ASSERT_NE(view, nullptr) << "added, though hidden";
    EXPECT_FALSE(view->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(view->isInitialized);
    EXPECT_TRUE(model->ColorSchemes().is_array());
    EXPECT_TRUE(model->ColorSchemes().empty());
    // A model without a view gives null, whereas one bound to a view without schemes gives an
    // empty array. Filling the unbound model must be harmless.
    ColorSchemeModel unbound;
    EXPECT_TRUE(unbound.ColorSchemes().is_null());
    unbound.PopulateData(Engine::Json::Value::parse(R"([{"id": "x"}])")); // nothing to fill
}

namespace {

// Derives from HostTest and not from EditorTest, so no manager is set in code and the editor has
// to look for the asset. The asset is removed from a private copy of the content, which leaves the
// real one alone.
class EditorWithoutAssetTest : public HostTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        content = std::make_unique<BrimTest::ContentCopy>("editor-no-manager");
        std::filesystem::remove(content->File("ColorSchemeManager.json"));
        config.contentDir = content->Root();
    }
    // Held by the fixture because config points into the copy for as long as the runtime is up.
    std::unique_ptr<BrimTest::ContentCopy> content;
};

} // namespace

TEST_F(EditorWithoutAssetTest, AMissingManagerAssetHidesTheEditor)
{
    Engine::LogCapture capture;
    auto model = host->AddWidget(std::make_shared<ColorSchemeModel>(), 0);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->widgetInstance->GetGameObject()->ActiveSelf());
    // A missing asset is an accepted state: the widget is added and hidden, and nothing is logged
    // as an error.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}

namespace {

class EditorWithBrokenAssetTest : public HostTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        content = std::make_unique<BrimTest::ContentCopy>("editor-broken-manager");
        // The file is valid JSON with a proper type name, but a number stands where the list of
        // schemes belongs. The failure thus comes from reading the field and not from finding or
        // parsing the file.
        content->Write("ColorSchemeManager.json", R"({"$type": "Modules.UaMenu.ColorSchemeManager", "colorSchemes": 5})");
        config.contentDir = content->Root();
    }
    std::unique_ptr<BrimTest::ContentCopy> content;
};

} // namespace

TEST_F(EditorWithBrokenAssetTest, ABrokenManagerAssetIsReportedAndTheEditorHidden)
{
    Engine::LogCapture capture;
    auto model = host->AddWidget(std::make_shared<ColorSchemeModel>(), 0);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->widgetInstance->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "ColorSchemeManager"));
    // After the failed load a lookup by id still answers with null and does not throw.
    EXPECT_EQ(ColorSchemeManager::GetScheme("c7b84b15-ee0c-4ef4-a76f-8649378afd64"), nullptr);
}
