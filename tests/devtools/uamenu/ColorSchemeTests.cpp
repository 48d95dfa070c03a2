// Colour schemes: colour ids and GUID texts, the preset, target and parameter operations
// that keep every preset holding a colour per colour id, what a colour change and a preset
// switch write into the materials and announce, the listeners on a line, a trail, a
// sprite and a UI graphic, the content's storage form, and a content without the manager.
#include "devtools/uamenu/ColorSchemes.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Image.h"
#include "tests/support/ContentCopy.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace Modules::UaMenu;
using Engine::Color;

namespace {

// New presets start out white, so none of these three can be mistaken for a colour that was not
// set.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

std::shared_ptr<Target> MakeTarget(TargetTypes type, const std::string& name = "t")
{
    auto target = std::make_shared<Target>();
    target->displayName = name;
    target->type = type;
    return target;
}

// A material-set target over one material per adapter, each adapter with the given names.
std::shared_ptr<Target> MaterialTarget(const std::vector<std::vector<std::string>>& adapterNames)
{
    auto target = MakeTarget(TargetTypes::MaterialSet, "materials");
    // The parameter count is that of the longest name list: lists of 2 and 3 names give 3, while
    // two lists of one name give 1, a single parameter shared by both materials.
    std::size_t params = 0;
    for (const auto& names : adapterNames) {
        target->materialSet.adapters.push_back({std::make_shared<Engine::Material>(), names});
        params = std::max(params, names.size());
    }
    // Sizing the display names here gives the target its parameters at once, without
    // RecalculateDisplayParams, which needs a scheme. The empty texts leave the shown names to
    // come from the adapters.
    target->materialSet.displayParams.assign(params, "");
    return target;
}

// The keys are returned unsorted and compared as ordered lists. Target ids are generated anew for
// each target, so the expected order is the one in which the colours were added, not an
// alphabetical one.
std::vector<std::string> Keys(const ColorSchemePreset& preset)
{
    std::vector<std::string> keys;
    for (const auto& [key, color] : preset.colors) keys.push_back(key);
    return keys;
}

// Gives each test an empty manager of its own and records both announcements as short texts in one
// list, so a test can check what was raised and in which order. Scheme() fills the manager, and
// Take() reads and empties the record.
class SchemeTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        manager = std::make_shared<ColorSchemeManager>();
        // Installing this manager keeps the content's own scheme out of the tests. A test that
        // wants the content's manager has to clear the instance first.
        ColorSchemeManager::SetInstance(manager);
        // The signals are static, so the connections outlive the fixture unless they are undone.
        // Both tokens are kept for TearDown.
        colorToken = ColorSchemeManager::OnColorChanged().Connect(
            [this](ColorScheme& s, const std::string& target) { notes.push_back("color " + s.displayName + " " + target); });
        presetToken = ColorSchemeManager::OnPresetChanged().Connect(
            [this](ColorScheme& s) { notes.push_back("preset " + s.displayName); });
    }
    void TearDown() override
    {
        // The connected lambdas hold this fixture's address. Left connected, they would be called
        // by a later test after the fixture is gone.
        ColorSchemeManager::OnColorChanged().Disconnect(colorToken);
        ColorSchemeManager::OnPresetChanged().Disconnect(presetToken);
        BrimTest::EngineTest::TearDown();
    }
    // A scheme in the manager with the targets and `presets` presets.
    ColorSchemePtr Scheme(const std::string& name, std::vector<std::shared_ptr<Target>> targets, int presets)
    {
        auto scheme = std::make_shared<ColorScheme>(name);
        // Targets go in before presets, so each new preset is created with a white colour for each
        // parameter of those targets.
        for (auto& target : targets) scheme->AddTarget(target);
        for (int i = 0; i < presets; ++i) scheme->AddPreset();
        // Listeners hold a scheme's id and look it up through the manager, so the scheme has to be
        // registered here to be found.
        manager->colorSchemes.push_back(scheme);
        return scheme;
    }
    // Joins the notes with "; " and clears them, so each check sees just what was raised since the
    // previous call. A colour change followed by a preset switch reads "color s <target id>;
    // preset s".
    std::string Take()
    {
        std::string out;
        for (const auto& n : notes) out += (out.empty() ? "" : "; ") + n;
        notes.clear();
        return out;
    }

    std::shared_ptr<ColorSchemeManager> manager;
    std::vector<std::string> notes;
    Engine::SignalToken colorToken = 0;
    Engine::SignalToken presetToken = 0;
};

} // namespace

TEST_F(SchemeTest, ColourIdsJoinTheTargetIdAndTheParameterIndexAndIdsAreLowercaseGuidTexts)
{
    const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    const Target target;
    const ColorSchemePreset preset;
    const ColorScheme scheme;
    for (const std::string& id : {target.id, preset.id, scheme.id}) EXPECT_TRUE(std::regex_match(id, guid)) << id;
    // Ids are generated per object, so two targets made alike still differ.
    EXPECT_NE(Target().id, target.id);

    auto line = MakeTarget(TargetTypes::LineRenderer);
    EXPECT_EQ(line->GetColorId(-1), std::nullopt);
    // A parameter can be given by name or by index. "endColor" is the second of a line's two
    // parameters, so its index is 1 and the colour id ends in ".1".
    EXPECT_EQ(line->GetColorId("endColor"), line->id + ".1");
    EXPECT_EQ(line->GetColorId("color"), std::nullopt) << "a line has no sprite colour";
    EXPECT_EQ(MakeTarget(TargetTypes::UiGraphic)->ShaderParams(), (std::vector<std::string>{"color"}));
    EXPECT_EQ(MakeTarget(TargetTypes::TrailRenderer)->ShaderParams(), (std::vector<std::string>{"startColor", "endColor"}));
    EXPECT_EQ(Target::ColorIdToTargetId("abc"), "abc");
    // The text is cut at the first dot, and a text without a dot is returned whole. GUID texts
    // contain no dots, so the cut cannot fall inside a target id.
    EXPECT_EQ(Target::ColorIdToTargetId("abc.2.7"), "abc");
    EXPECT_EQ(Target::ColorIdToTargetId(""), "");
}

TEST_F(SchemeTest, TargetAndParameterOperationsKeepAColourForEveryColourIdInEveryPreset)
{
    auto line = MakeTarget(TargetTypes::LineRenderer);
    auto scheme = Scheme("s", {line}, 2);
    for (const auto& preset : scheme->presets) {
        EXPECT_EQ(Keys(*preset), (std::vector<std::string>{line->id + ".0", line->id + ".1"}));
        EXPECT_EQ(preset->GetColor(line->id + ".1"), Color::white);
    }

    // Adapters of 2 and 3 names: the set grows to 3 parameters, one at a time.
    auto materials = MaterialTarget({{"_Color", "_EmissionColor"}, {"_Tint", "", "_RimColor"}});
    // The helper has already sized the parameters. Clearing them makes the target join with none,
    // so that RecalculateDisplayParams has to grow the set from 0 to 3.
    materials->materialSet.displayParams.clear();
    scheme->AddTarget(materials);
    // The scheme is passed along because each parameter added or removed must also be added to or
    // removed from all of its presets.
    materials->materialSet.RecalculateDisplayParams(*scheme, *materials);
    EXPECT_EQ(materials->materialSet.displayParams.size(), 3u);
    // Each position shows the name of the first adapter that has one: "_Color" comes before
    // "_Tint", and the third position can be filled by the second adapter alone.
    EXPECT_EQ(materials->materialSet.DisplayNames(), (std::vector<std::string>{"_Color", "_EmissionColor", "_RimColor"}));
    // This preset is created after both targets, while the other two grew along with them. All
    // three must end up with the same keys in the same order.
    scheme->AddPreset();
    for (const auto& preset : scheme->presets)
        EXPECT_EQ(Keys(*preset), (std::vector<std::string>{line->id + ".0", line->id + ".1", materials->id + ".0",
                                                           materials->id + ".1", materials->id + ".2"}));

    // The third parameter reaches only the adapter that has a third name.
    scheme->SetColor(*scheme->presets[0], *materials, 2, kRed);
    const auto& twoNames = materials->materialSet.adapters[0].material;
    const auto& threeNames = materials->materialSet.adapters[1].material;
    EXPECT_EQ(threeNames->GetColor("_RimColor"), kRed);
    EXPECT_FALSE(twoNames->HasProperty("_RimColor"));
    // Changing one parameter writes all of the target's colours. The material therefore gets the
    // white stored for parameter 1, although just parameter 2 was changed.
    EXPECT_EQ(twoNames->GetColor("_EmissionColor"), Color::white) << "its own two names are written";

    // With its third name gone, the longest list has 2 names. The recalculation has to drop the
    // third parameter and its colour in each preset, or orphaned keys would stay behind.
    materials->materialSet.adapters[1].shaderParams.pop_back();
    materials->materialSet.RecalculateDisplayParams(*scheme, *materials);
    EXPECT_EQ(materials->materialSet.displayParams.size(), 2u);
    for (const auto& preset : scheme->presets) EXPECT_EQ(preset->FindColor(materials->id + ".2"), nullptr);

    // The local pointer keeps the removed target alive, so its id can still be used for the lookup
    // below.
    scheme->RemoveTarget(*line);
    EXPECT_EQ(scheme->targets.size(), 1u);
    for (const auto& preset : scheme->presets)
        EXPECT_EQ(Keys(*preset), (std::vector<std::string>{materials->id + ".0", materials->id + ".1"}));
    EXPECT_EQ(scheme->GetTarget(materials->id), materials);
    EXPECT_EQ(scheme->GetTarget(line->id), nullptr);
}

TEST_F(SchemeTest, PresetPositionsAreCheckedAndRemovingTheActiveLastPresetMakesTheFirstActive)
{
    auto scheme = Scheme("s", {MakeTarget(TargetTypes::SpriteRenderer)}, 3);
    scheme->SetActivePreset(2);
    EXPECT_EQ(Take(), "preset s");
    // The removed preset is both the active one and the last. Index 2 would now be past the end of
    // the remaining two, and it moves to 0 rather than to the new last position, 1.
    scheme->RemovePreset(2);
    EXPECT_EQ(scheme->activePreset, 0);
    EXPECT_EQ(scheme->presets.size(), 2u);

    scheme->SetActivePreset(1);
    // Discards the note of the switch above, so the later check sees just what the rejected calls
    // raised.
    Take();
    // Two presets are left, so 2 is the first index past the end, which an off-by-one check would
    // let through.
    for (int bad : {-1, 2, 100}) {
        EXPECT_THROW(scheme->SetActivePreset(bad), Engine::ArgumentOutOfRangeException) << bad;
        EXPECT_THROW(scheme->RemovePreset(bad), Engine::ArgumentOutOfRangeException) << bad;
    }
    EXPECT_EQ(scheme->activePreset, 1) << "a rejected index changes nothing";
    EXPECT_EQ(scheme->presets.size(), 2u);
    EXPECT_EQ(Take(), "") << "and announces nothing";

    scheme->activePreset = 5; // as a broken asset could hold it
    // A bad active index is reported when a colour is read, instead of another preset being used
    // quietly. An unknown colour id raises a different exception, as the last check shows.
    EXPECT_THROW(scheme->GetColor(scheme->targets[0]->id + ".0"), Engine::ArgumentOutOfRangeException);
    scheme->activePreset = 0;
    EXPECT_THROW(scheme->GetColor("missing.0"), Engine::KeyNotFoundException);
}

TEST_F(SchemeTest, OnlyANewColourOfTheActivePresetIsAppliedAndAnnounced)
{
    auto sprite = MakeTarget(TargetTypes::SpriteRenderer);
    auto scheme = Scheme("s", {sprite}, 2);
    ColorSchemePreset& active = *scheme->presets[0];
    ColorSchemePreset& inactive = *scheme->presets[1];

    scheme->SetColor(active, *sprite, 0, Color::white);
    // The difference of 1e-6 is larger than the spacing of floats near 1, so this colour is not
    // bit-identical to white. An exact comparison would announce it.
    scheme->SetColor(active, *sprite, 0, Color(1.0f, 1.0f, 1.0f - 1e-6f, 1.0f));
    EXPECT_EQ(Take(), "") << "an equal colour (within the engine's tolerance) raises nothing";
    // The colour must be kept even though nothing is announced, since it is needed once this
    // preset becomes active.
    scheme->SetColor(inactive, *sprite, 0, kRed);
    EXPECT_EQ(inactive.GetColor(*sprite->GetColorId(0)), kRed);
    EXPECT_EQ(Take(), "") << "an inactive preset's colour is stored and raises nothing";
    // Index 1 yields no colour id for a sprite, so the call has to end quietly rather than add a
    // key that belongs to no parameter.
    scheme->SetColor(active, *sprite, 1, kRed);
    EXPECT_EQ(Take(), "") << "a sprite has one parameter";

    scheme->SetColor(active, *sprite, 0, kBlue);
    EXPECT_EQ(Take(), "color s " + sprite->id);
    // This overload receives no target. The announcement needs one, so its id is cut out of the
    // colour id.
    scheme->SetColor(active, *sprite->GetColorId(0), kGreen);
    EXPECT_EQ(Take(), "color s " + sprite->id) << "by colour id the target id comes from the colour id";
    EXPECT_EQ(scheme->GetColor(*sprite->GetColorId(0)), kGreen);
}

TEST_F(SchemeTest, AColourChangeWritesOnlyItsTargetsMaterialsAndAPresetSwitchWritesAll)
{
    // Both floor materials share parameter 0 under different property names, so one colour has to
    // reach "_Color" in the first and "_BaseColor" in the second.
    auto floor = MaterialTarget({{"_Color"}, {"_BaseColor"}});
    auto walls = MaterialTarget({{"_Color"}});
    auto scheme = Scheme("s", {floor, walls}, 2);
    // Preset 1 is not active yet, so these colours are just stored. That is why the notes at the
    // end hold no entry for them.
    for (const auto& target : {floor, walls}) scheme->SetColor(*scheme->presets[1], *target, 0, kBlue);
    const auto floorA = floor->materialSet.adapters[0].material;
    const auto floorB = floor->materialSet.adapters[1].material;
    const auto wall = walls->materialSet.adapters[0].material;

    scheme->SetColor(*scheme->presets[0], *floor, 0, kRed);
    EXPECT_EQ(floorA->GetColor("_Color"), kRed);
    EXPECT_EQ(floorB->GetColor("_BaseColor"), kRed);
    EXPECT_EQ(wall->GetColor("_Color"), Color::white) << "the other target's material is left alone";

    scheme->SetActivePreset(1);
    EXPECT_EQ(floorA->GetColor("_Color"), kBlue);
    EXPECT_EQ(floorB->GetColor("_BaseColor"), kBlue);
    EXPECT_EQ(wall->GetColor("_Color"), kBlue);
    // Three materials were rewritten by the switch, yet it is announced once for the scheme and
    // not as a colour change per target.
    EXPECT_EQ(Take(), "color s " + floor->id + "; preset s");
}

TEST_F(SchemeTest, ListenersTakeTheirTargetsColoursAtStartAndOnEveryChange)
{
    auto line = MakeTarget(TargetTypes::LineRenderer, "line");
    auto trail = MakeTarget(TargetTypes::TrailRenderer, "trail");
    auto sprite = MakeTarget(TargetTypes::SpriteRenderer, "sprite");
    auto graphic = MakeTarget(TargetTypes::UiGraphic, "graphic");
    auto scheme = Scheme("s", {line, trail, sprite, graphic}, 2);
    ColorSchemePreset& first = *scheme->presets[0];
    ColorSchemePreset& second = *scheme->presets[1];
    for (const auto& target : {line, trail}) {
        scheme->SetColor(first, *target, 0, kRed);
        scheme->SetColor(first, *target, 1, kBlue);
        // Parameter 1 of the second preset is left white on purpose. After the switch the end must
        // turn from blue to white, which shows that both colours are written and not just the
        // start.
        scheme->SetColor(second, *target, 0, kGreen);
    }
    for (const auto& target : {sprite, graphic}) {
        scheme->SetColor(first, *target, 0, kRed);
        scheme->SetColor(second, *target, 0, kGreen);
    }

    // One row per kind of renderer. Reading a start and an end for all of them lets the same loops
    // check kinds with one colour and kinds with two.
    struct Case {
        std::shared_ptr<Target> target;
        std::function<void(Engine::GameObject*)> add;
        std::function<std::pair<Color, Color>(Engine::GameObject*)> colors; // start and end (end = start for one colour)
    };
    const std::vector<Case> cases{
        {line, [](Engine::GameObject* o) { o->AddComponent<Engine::LineRenderer>(); },
         [](Engine::GameObject* o) {
             auto* r = o->GetComponent<Engine::LineRenderer>();
             return std::pair{r->StartColor(), r->EndColor()};
         }},
        {trail, [](Engine::GameObject* o) { o->AddComponent<Engine::TrailRenderer>(); },
         [](Engine::GameObject* o) {
             auto* r = o->GetComponent<Engine::TrailRenderer>();
             return std::pair{r->StartColor(), r->EndColor()};
         }},
        {sprite, [](Engine::GameObject* o) { o->AddComponent<Engine::SpriteRenderer>(); },
         [](Engine::GameObject* o) {
             auto* r = o->GetComponent<Engine::SpriteRenderer>();
             return std::pair{r->color, r->color};
         }},
        {graphic, [](Engine::GameObject* o) { o->AddComponent<Engine::Image>(); },
         [](Engine::GameObject* o) {
             auto* r = o->GetComponent<Engine::Image>();
             return std::pair{r->color, r->color};
         }},
    };
    std::vector<Engine::GameObject*> objects;
    for (const Case& c : cases) {
        Engine::GameObject* object = Engine::GameObject::Create(c.target->displayName);
        c.add(object);
        auto* listener = object->AddComponent<ColorSchemeListener>();
        // The ids are set after AddComponent, which works because the listener does not read them
        // until it starts in the Step below.
        listener->colorSchemeId = scheme->id;
        listener->schemeTargetId = c.target->id;
        objects.push_back(object);
    }
    Engine::Runtime::Step();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target->displayName);
        // The order of the cases matters: the line and the trail, which have two colours, must
        // stay at positions 0 and 1.
        const bool two = i < 2;
        EXPECT_EQ(cases[i].colors(objects[i]), std::pair(kRed, two ? kBlue : kRed)) << "at start";
    }

    // No frame is run between the switch and the checks, so the listeners have to react while the
    // call is being made.
    scheme->SetActivePreset(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target->displayName);
        const bool two = i < 2;
        EXPECT_EQ(cases[i].colors(objects[i]), std::pair(kGreen, two ? Color::white : kGreen)) << "after the switch";
    }

    scheme->SetColor(second, *sprite, 0, kBlue);
    EXPECT_EQ(cases[2].colors(objects[2]).first, kBlue);
    EXPECT_EQ(cases[3].colors(objects[3]).first, kGreen) << "another target's listener stays";

    // A destroyed listener hears nothing more.
    Engine::Destroy(objects[2]);
    // A destroyed object is removed during the frame, so the step is needed before the connections
    // are counted. The remaining three belong to the line, the trail and the graphic.
    Engine::Runtime::Step();
    scheme->SetColor(second, *sprite, 0, kRed);
    EXPECT_EQ(ColorSchemeManager::OnColorChanged().Count(), 1u + 3u) << "the fixture's and three listeners";
}

TEST_F(SchemeTest, AListenerWithAnUnknownIdOrWithoutItsRendererChangesNothing)
{
    auto sprite = MakeTarget(TargetTypes::SpriteRenderer);
    auto line = MakeTarget(TargetTypes::LineRenderer);
    auto scheme = Scheme("s", {sprite, line}, 1);
    // The stored colours are red while the sprites below start green, so a colour applied by
    // mistake would be visible.
    scheme->SetColor(*scheme->presets[0], *sprite, 0, kRed);
    scheme->SetColor(*scheme->presets[0], *line, 0, kRed);

    struct Case {
        const char* name;
        std::string schemeId;
        std::string targetId;
    };
    // In the third case both ids exist, but the target wants a line renderer and the object has
    // just a sprite renderer. The listener must then do nothing rather than put the line's colour
    // on the sprite.
    const std::vector<Case> cases{{"unknown scheme", "nope", sprite->id},
                                  {"unknown target", scheme->id, "nope"},
                                  {"a line target on a sprite", scheme->id, line->id},
                                  {"empty ids", "", ""}};
    std::vector<Engine::SpriteRenderer*> renderers;
    for (const Case& c : cases) {
        Engine::GameObject* object = Engine::GameObject::Create(c.name);
        renderers.push_back(object->AddComponent<Engine::SpriteRenderer>());
        renderers.back()->color = kGreen;
        auto* listener = object->AddComponent<ColorSchemeListener>();
        listener->colorSchemeId = c.schemeId;
        listener->schemeTargetId = c.targetId;
    }
    // The step covers the listeners' start. The two calls after it cover a preset being set and a
    // colour being changed, the other occasions on which a listener might write.
    Engine::Runtime::Step();
    scheme->SetActivePreset(0);
    scheme->SetColor(*scheme->presets[0], *line, 1, kBlue);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(renderers[i]->color, kGreen) << cases[i].name;
}

TEST_F(SchemeTest, TheContentFormPairsKeysWithColoursUpToTheShorterListAndALaterKeyWins)
{
    Engine::Json::Value json;
    std::string error;
    // The lists are uneven in both directions: the first preset has three keys for two colours,
    // the second two keys for three colours and the same key twice. A colour of three numbers gets
    // alpha 1, as the comparison with kBlue shows.
    ASSERT_TRUE(Engine::Json::Parse(R"({"colorSchemes": [{"displayName": "s", "id": "sid", "activePreset": 0,
        "targets": [{"displayName": "t", "id": "tid", "type": 3}],
        "presets": [{"displayName": "p", "id": "pid", "colorKeys": ["tid.0", "x.0", "y.0"], "colorVals": [[1, 0, 0, 1], [0, 0, 1]]},
                    {"id": "q", "colorKeys": ["tid.0", "tid.0"], "colorVals": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]]}]}]})",
                                    json, error))
        << error;
    ColorSchemeManager loaded;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(json, loaded, ctx);
    ASSERT_TRUE(ctx.Ok()) << ctx.errors.front();
    ASSERT_EQ(loaded.colorSchemes.size(), 1u);
    const ColorScheme& scheme = *loaded.colorSchemes[0];
    EXPECT_EQ(scheme.targets[0]->type, TargetTypes::SpriteRenderer);
    EXPECT_EQ(Keys(*scheme.presets[0]), (std::vector<std::string>{"tid.0", "x.0"})) << "three keys, two colours";
    EXPECT_EQ(scheme.presets[0]->GetColor("x.0"), kBlue);
    EXPECT_EQ(Keys(*scheme.presets[1]), (std::vector<std::string>{"tid.0"}));
    // The key's red is replaced by green, its second pairing. The third colour, blue, has no key
    // and is dropped.
    EXPECT_EQ(scheme.presets[1]->GetColor("tid.0"), kGreen);

    ColorSchemePreset& preset = *scheme.presets[0];
    preset.SetColor("z.0", kRed);
    // Rebuilds the stored lists from the colours in use. "y.0" had no colour when it was read, so
    // it is gone for good, and "z.0" takes the third place.
    preset.OnBeforeSerialize();
    EXPECT_EQ(preset.colorKeys, (std::vector<std::string>{"tid.0", "x.0", "z.0"}));
    EXPECT_EQ(preset.colorVals.size(), 3u);
}

TEST_F(SchemeTest, TheRepositorysExampleSchemeAppliesItsPresetsToItsMaterialAndSprite)
{
    // Drops the fixture's empty manager, so that the next call to Instance loads the one from the
    // repository's content.
    ColorSchemeManager::SetInstance(nullptr);
    const auto example = ColorSchemeManager::Instance();
    ASSERT_TRUE(example);
    ASSERT_EQ(example->colorSchemes.size(), 1u);
    const ColorSchemePtr scheme = example->colorSchemes[0];
    ASSERT_EQ(scheme->targets.size(), 2u);
    // The second parameter shows "Glow", a display name of its own, while the material property it
    // writes is "_EmissionColor", as checked further down. Display names do not decide which
    // property is written.
    EXPECT_EQ(scheme->targets[0]->ShaderParams(), (std::vector<std::string>{"_Color", "Glow"}));
    Engine::GameObject* marker = Engine::GameObject::Create("Marker");
    auto* renderer = marker->AddComponent<Engine::SpriteRenderer>();
    auto* listener = marker->AddComponent<ColorSchemeListener>();
    listener->colorSchemeId = scheme->id;
    listener->schemeTargetId = scheme->targets[1]->id;
    Engine::Runtime::Step();
    // White is also the first preset's colour for the sprite. The switch below is what proves that
    // the listener is connected.
    EXPECT_EQ(renderer->color, Color::white);

    scheme->SetActivePreset(1);
    const auto& material = scheme->targets[0]->materialSet.adapters[0].material;
    // These values repeat the second preset of the example content, so an edit to that asset has
    // to be matched here.
    EXPECT_EQ(material->GetColor("_Color"), Color(0.2f, 0.22f, 0.35f, 1));
    EXPECT_EQ(material->GetColor("_EmissionColor"), Color(0.1f, 0.3f, 0.9f, 1));
    EXPECT_EQ(renderer->color, Color(0.6f, 0.8f, 1, 1));
    EXPECT_EQ(ColorSchemeManager::GetScheme(scheme->id), scheme);
    EXPECT_EQ(ColorSchemeManager::GetScheme("nope"), nullptr);
}

namespace {

// The repository's content without the manager asset.
class NoManagerTest : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // The asset is deleted from a copy, so the repository's own content stays untouched. The
        // member holds the copy for the length of the test, since the runtime is pointed at its
        // root.
        content = std::make_unique<BrimTest::ContentCopy>("no-scheme-manager");
        std::filesystem::remove(content->File("ColorSchemeManager.json"));
        config.contentDir = content->Root();
    }
    std::unique_ptr<BrimTest::ContentCopy> content;
};

} // namespace

TEST_F(NoManagerTest, WithoutTheManagerAssetNothingIsAppliedAndNothingRaised)
{
    // Capturing starts before the first access to the manager, so the error count at the end
    // covers the attempt to load it as well.
    Engine::LogCapture capture;
    EXPECT_EQ(ColorSchemeManager::Instance(), nullptr);
    // The lookup must cope with a null manager and return null instead of dereferencing it.
    EXPECT_EQ(ColorSchemeManager::GetScheme("c7b84b15-ee0c-4ef4-a76f-8649378afd64"), nullptr);

    int raised = 0;
    const auto token = ColorSchemeManager::OnPresetChanged().Connect([&](ColorScheme&) { ++raised; });
    auto target = MaterialTarget({{"_Color"}});
    ColorScheme scheme("s");
    scheme.AddTarget(target);
    scheme.AddPreset();
    scheme.AddPreset();
    // Red goes into the inactive preset and the switch then makes that preset active. With a
    // manager this would write red to the material, which makes the check below meaningful.
    scheme.SetColor(*scheme.presets[1], *target, 0, kRed);
    scheme.SetActivePreset(1);
    EXPECT_EQ(raised, 0);
    EXPECT_NE(target->materialSet.adapters[0].material->GetColor("_Color"), kRed) << "no material written";
    // The lambda refers to a local variable and the signal is static, so it has to be disconnected
    // before this test returns.
    ColorSchemeManager::OnPresetChanged().Disconnect(token);

    Engine::GameObject* object = Engine::GameObject::Create("Sprite");
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->color = kGreen;
    auto* listener = object->AddComponent<ColorSchemeListener>();
    // Both ids belong to existing objects, but without a manager the listener cannot find the
    // scheme. It must keep the sprite green and log no error.
    listener->colorSchemeId = scheme.id;
    listener->schemeTargetId = target->id;
    Engine::Runtime::Step();
    EXPECT_EQ(renderer->color, kGreen);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}
