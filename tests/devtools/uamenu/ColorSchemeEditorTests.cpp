// The older colour schemes: what each access reads and writes, applying a preset to the
// scheme's own target or to every marker of its id, the capture and revert of the target's
// first colours, the gradient texture, the storage of the repository's content and the
// colour-schemes view on the older menu.
#include "devtools/uamenu/ColorSchemeEditor.h"
#include "devtools/uamenu/DevMenuHost.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Modules::ColorSchemeEditor;
using Engine::Color;

namespace {

// The three colours differ from each other and from the white that Line() starts with, so a colour
// that lands in the wrong place, or is not written, changes a comparison.
const Color red{1, 0, 0, 1};
const Color green{0, 1, 0, 1};
const Color blue{0, 0, 1, 1};

class ColorSchemeEditorTest : public BrimTest::EngineTest {
protected:
    void TearDown() override
    {
        // The storage instance is static and outlives a test, so it is dropped here. Otherwise the
        // next test would find presets edited by this one, or a cached default, instead of loading
        // its own content.
        ColorSchemeStorage::SetInstance(nullptr);
        BrimTest::EngineTest::TearDown();
    }
    // Both ends are set to white explicitly, so the tests can read white as "not written" without
    // depending on the component's default colours.
    static Engine::LineRenderer* Line(const std::string& name)
    {
        auto* line = Engine::GameObject::Create(name)->AddComponent<Engine::LineRenderer>();
        line->SetStartColor(Color::white);
        line->SetEndColor(Color::white);
        return line;
    }
    // The marker sits on the target's own game object, so deactivating that object makes the
    // marker inactive too. The marker test relies on this for its hidden line.
    static ColorSchemeTargetMarker* Marker(Engine::Component* target, int id)
    {
        auto* marker = target->GetGameObject()->AddComponent<ColorSchemeTargetMarker>();
        marker->target = Engine::Handle<Engine::Component>(target);
        marker->id = id;
        return marker;
    }
    // Fills the colours and leaves the gradient at its default. A line takes the preset's gradient
    // after its colours, so a test that applies a preset to a line and checks its colours has to
    // set matching gradient keys as well.
    static ColorSchemePreset Preset(std::vector<Color> colors)
    {
        ColorSchemePreset preset;
        preset.Colors = std::move(colors);
        return preset;
    }
};

} // namespace

TEST_F(ColorSchemeEditorTest, EachAccessWritesWhatItsTargetHasAndLeavesOtherKindsAlone)
{
    const LineRendererColorAccess line;
    Engine::LineRenderer* renderer = Line("Line");
    // The steps build on one another: the start turns red here, so the empty list below is checked
    // against red and not against the initial white.
    line.SetColor(renderer, {red});
    EXPECT_EQ(renderer->StartColor(), red);
    EXPECT_EQ(renderer->EndColor(), Color::white) << "one colour: only the start";
    line.SetColor(renderer, {});
    EXPECT_EQ(renderer->StartColor(), red) << "no colours: nothing";
    line.SetColor(renderer, {green, blue});
    EXPECT_EQ(line.GetColor(renderer), (std::vector<Color>{green, blue}));
    EXPECT_EQ(line.GetColorFieldNameByIndex(0), "StartColor");
    // Index 5 is past the line's two colours and still yields the end's name. The material adapter
    // differs: it answers an index out of range with an empty text.
    EXPECT_EQ(line.GetColorFieldNameByIndex(5), "EndColor");

    const UiImageColorAccess image;
    auto* picture = Engine::GameObject::Create("Image")->AddComponent<Engine::Image>();
    // The line access ignores an empty list, but this one writes. The zeros it leaves also serve
    // as the "not written" value for the checks that follow.
    image.SetColor(picture, {});
    EXPECT_EQ(picture->color, Color(0, 0, 0, 0)) << "an empty list gives four zeros";
    // A target of another kind, or null, has to be ignored without an exception. Reading such a
    // target gives no value at all, which is distinct from an empty list.
    image.SetColor(renderer, {red});
    image.SetColor(nullptr, {red});
    EXPECT_FALSE(image.GetColor(renderer).has_value());
    EXPECT_FALSE(line.GetColor(picture).has_value());
    line.SetGradient(picture, Engine::Gradient());
    EXPECT_EQ(picture->color, Color(0, 0, 0, 0));

    const TextMeshColorAccess text;
    auto* mesh = Engine::GameObject::Create("Text")->AddComponent<Engine::TextMesh>();
    // A text has one colour, so the first entry is used and the surplus red is dropped.
    text.SetColor(mesh, {blue, red});
    EXPECT_EQ(mesh->color, blue);
    EXPECT_FALSE(text.GetGradient(mesh).has_value());
}

TEST_F(ColorSchemeEditorTest, AMaterialAdapterSetsOnlyThePropertiesItHasColoursFor)
{
    MaterialSchemeAdapter adapter;
    adapter.shaderProperties = {"_Color", "_EmissionColor", "_RimColor"};
    auto material = std::make_shared<Engine::Material>();
    // Colours pair with property names by position: red goes to the first, green to the second,
    // and the third has no partner. Giving it white beforehand makes a stray write visible.
    material->SetColor("_RimColor", Color::white);
    adapter.SetColor(material.get(), {red, green});
    EXPECT_EQ(material->GetColor("_Color"), red);
    EXPECT_EQ(material->GetColor("_EmissionColor"), green);
    EXPECT_EQ(material->GetColor("_RimColor"), Color::white);
    // The count follows the property names, so it is 3 although two colours were passed.
    EXPECT_EQ(adapter.ColorsCount(), 3);
    EXPECT_EQ(adapter.GetColorFieldNameByIndex(1), "_EmissionColor");
    EXPECT_EQ(adapter.GetColorFieldNameByIndex(3), "");
    EXPECT_EQ(adapter.GetColorFieldNameByIndex(-1), "");
    EXPECT_EQ(adapter.GetColor(material.get())->size(), 3u);
    EXPECT_FALSE(adapter.GetColor(Line("Line")).has_value());

    // The type is left unset, so the reported Material is derived from the target. The adapter
    // configured above is a local object that this scheme does not know about, hence the missing
    // access.
    ColorScheme scheme;
    scheme.target = material;
    EXPECT_EQ(scheme.GetSchemeType(), SchemeType::Material) << "None with a material target";
    EXPECT_EQ(scheme.ColorAccess(), nullptr) << "no adapter yet";
    EXPECT_TRUE(scheme.IsNeedDrawSchemeAdapter());
    // The material still holds red from the direct adapter call; blue would appear if Apply wrote
    // anything.
    scheme.Apply(Preset({blue}));
    EXPECT_EQ(material->GetColor("_Color"), red) << "without an access nothing happens";
}

TEST_F(ColorSchemeEditorTest, AMarkerIdRecoloursEveryActiveMarkerOfItAndNotTheSchemesTarget)
{
    Engine::LineRenderer* own = Line("Own");
    Engine::LineRenderer* first = Line("First");
    Engine::LineRenderer* second = Line("Second");
    Engine::LineRenderer* hidden = Line("Hidden");
    Engine::LineRenderer* other = Line("Other");
    // Two active markers carry the wanted id, a third has the same id on an inactive object, and
    // the last has a neighbouring id. The scheme's own line gets no marker.
    Marker(first, 5);
    Marker(second, 5);
    Marker(hidden, 5);
    hidden->GetGameObject()->SetActive(false);
    Marker(other, 6);
    ColorScheme scheme("Lines", 2);
    scheme.SetSchemeType(SchemeType::LineRenderer);
    scheme.SetTargetComponent(own);
    // A nonzero target id sends the preset to the markers instead of the scheme's own target. With
    // 0, as in a later test, the target itself is written.
    scheme.targetId = 5;
    ColorSchemePreset preset = Preset({red, green});
    // The gradient's ends repeat the two colours, red at 0 and green at 1. It is written after
    // them, so a different gradient would replace what the loop below expects.
    preset.Gradient.SetKeys({{red, 0.0f}, {green, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    scheme.Apply(preset);
    for (Engine::LineRenderer* line : {first, second}) {
        EXPECT_EQ(line->StartColor(), red);
        EXPECT_EQ(line->EndColor(), green);
    }
    for (Engine::LineRenderer* line : {own, hidden, other}) EXPECT_EQ(line->StartColor(), Color::white) << line->GetGameObject()->Name();
    // Capturing and writing use different objects here: the original colours are read from the own
    // line, two whites, although the preset is written to the marked lines.
    ASSERT_TRUE(scheme.OriginalPreset().has_value()) << "captured from the scheme's own target";
    EXPECT_EQ(scheme.OriginalPreset()->Colors, (std::vector<Color>{Color::white, Color::white}));
}

TEST_F(ColorSchemeEditorTest, RevertShowsTheFirstColoursWhileThePresetKeepsItsEdits)
{
    auto* image = Engine::GameObject::Create("Image")->AddComponent<Engine::Image>();
    image->color = blue;
    ColorScheme scheme;
    scheme.SetSchemeType(SchemeType::UiImage);
    scheme.SetTargetComponent(image);
    ColorSchemePreset preset = Preset({red});
    scheme.Apply(preset);
    EXPECT_EQ(image->color, red);
    preset.Colors[0] = green;
    // This second application must not capture again. The image goes blue, red, green; a fresh
    // capture here would store red, and the revert would then show red instead of blue.
    scheme.Apply(preset);
    EXPECT_EQ(image->color, green);
    scheme.RevertChanges();
    EXPECT_EQ(image->color, blue) << "the colours from before the first application";
    EXPECT_EQ(preset.Colors[0], green);
    EXPECT_EQ(scheme.OriginalPreset()->Colors, (std::vector<Color>{blue})) << "never refreshed";
}

TEST_F(ColorSchemeEditorTest, ATargetWithoutColoursAtTheFirstApplicationCapturesNothingAndRevertDoesNothing)
{
    Engine::LineRenderer* marked = Line("Marked");
    Marker(marked, 3);
    ColorScheme scheme;
    scheme.SetSchemeType(SchemeType::LineRenderer);
    scheme.targetId = 3; // no target of its own
    ColorSchemePreset preset = Preset({red, red});
    preset.Gradient.SetKeys({{red, 0.0f}, {red, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    // This counts as the first application even though there is no target to read from, so the one
    // chance to capture is used up.
    scheme.Apply(preset);
    EXPECT_EQ(marked->StartColor(), red);
    EXPECT_FALSE(scheme.OriginalPreset().has_value());
    scheme.RevertChanges();
    EXPECT_EQ(marked->StartColor(), red) << "nothing to put back";

    auto* image = Engine::GameObject::Create("Image")->AddComponent<Engine::Image>();
    scheme.SetTargetComponent(image);
    // Setting the id to 0 turns from the markers to the scheme's own target. The image now has a
    // colour to capture, but the application below is the second one.
    scheme.targetId = 0;
    scheme.SetSchemeType(SchemeType::UiImage);
    scheme.Apply(Preset({green}));
    EXPECT_FALSE(scheme.OriginalPreset().has_value()) << "only the first application captures";
}

TEST_F(ColorSchemeEditorTest, TheGradientTextureHasOneColourPerColumnAndIdenticalRows)
{
    Engine::Gradient gradient;
    gradient.SetKeys({{red, 0.0f}, {blue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    auto texture = ShaderUtils::GenerateTextureFromGradient(gradient, 256, 8);
    ASSERT_EQ(texture->Width(), 256);
    ASSERT_EQ(texture->Height(), 8);
    // Clamping matters with bilinear filtering: a repeating texture would blend the last column
    // into the first at the edges.
    EXPECT_FALSE(texture->HasMipmaps());
    EXPECT_EQ(texture->wrapMode, Engine::TextureWrapMode::Clamp);
    EXPECT_EQ(texture->filterMode, Engine::FilterMode::Bilinear);
    EXPECT_EQ(texture->anisoLevel, 8);
    EXPECT_TRUE(texture->IsReadable());
    // One Apply covers the whole texture, so the pixels are not uploaded separately per column or
    // row.
    EXPECT_EQ(texture->ApplyCount(), 1);
    // ASSERT stops at the first differing pixel; with EXPECT, a wrong fill could report up to 256
    // * 7 = 1792 failures.
    for (int x = 0; x < 256; ++x)
        for (int y = 1; y < 8; ++y) ASSERT_EQ(texture->GetPixel32(x, y), texture->GetPixel32(x, 0)) << x << "," << y;
    EXPECT_EQ(texture->GetPixel32(0, 0), Engine::Color32(gradient.Evaluate(0.0f)));
    // Column x is sampled at x / 256, so the last one is at 255 / 256, about 0.996. Its blue is
    // about 254 of 255, which is what tells it apart from the gradient's end below.
    EXPECT_EQ(texture->GetPixel32(255, 0), Engine::Color32(gradient.Evaluate(255.0f / 256.0f)));
    EXPECT_NE(texture->GetPixel32(255, 0), Engine::Color32(gradient.Evaluate(1.0f))) << "never evaluated at 1";
}

TEST_F(ColorSchemeEditorTest, TheStorageComesFromTheContentAndKnowsItsLargestId)
{
    auto storage = ColorSchemeStorage::Instance();
    ASSERT_EQ(storage->Schemes().size(), 2u) << "one line and one material scheme";
    EXPECT_EQ(storage->Schemes()[0].GetSchemeType(), SchemeType::LineRenderer);
    ColorScheme& material = storage->Schemes()[1];
    EXPECT_EQ(material.GetSchemeType(), SchemeType::Material);
    // The access is dereferenced on the next line, so a missing one has to end the test here.
    // Unlike the scheme built by hand above, this one comes with its adapter.
    ASSERT_NE(material.ColorAccess(), nullptr);
    EXPECT_EQ(material.ColorAccess()->ColorsCount(), 2);
    EXPECT_EQ(storage->GetMaxSchemeId(), 1);

    ColorSchemeStorage empty;
    EXPECT_EQ(empty.GetMaxSchemeId(), -1);
    // Both ids lie below -1, the answer for an empty storage. A search that started from -1 would
    // return -1 here instead of the larger id, -3.
    empty.schemes.resize(2);
    empty.schemes[0].schemeId = -7;
    empty.schemes[1].schemeId = -3;
    EXPECT_EQ(empty.GetMaxSchemeId(), -3);
}

TEST_F(ColorSchemeEditorTest, OlderDataNamesTheTargetMaterial)
{
    Engine::Json::Value value;
    std::string error;
    // The scheme names its target under "material" and states no type. Reading has to move that
    // object into the target, from which the type then follows.
    ASSERT_TRUE(Engine::Json::Parse(R"({"schemes": [{"schemeName": "Old", "material": {"$type": "Material", "shader": "Standard"}}]})",
                                    value, error));
    ColorSchemeStorage storage;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(value, storage, ctx);
    EXPECT_TRUE(ctx.Ok());
    ASSERT_EQ(storage.schemes.size(), 1u);
    EXPECT_NE(dynamic_cast<Engine::Material*>(storage.schemes[0].Target()), nullptr);
    EXPECT_EQ(storage.schemes[0].GetSchemeType(), SchemeType::Material);
}

TEST_F(ColorSchemeEditorTest, TheViewPicksTheFirstSchemeOneFrameLateAndEditsThePresetLive)
{
    Engine::LineRenderer* line = Line("Line");
    // The content's line scheme has no target of its own and reaches this line through marker id
    // 7.
    Marker(line, 7);
    Modules::DevMenu::BaseDevContent content;
    std::vector<std::pair<Color, int>> reported;
    content.AddColorSchemeWidget([&](const Color& c, int id) { reported.emplace_back(c, id); });
    Modules::DevMenu::DevMenuManager::Initialize(content);
    Modules::DevMenu::DevCanvas::Live()->ChangeDevMenuVisibility(true);
    auto* view = content.Widgets[1]->InstantiatedWidget()->GetComponent<UIColorSchemesWidget>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentScheme, nullptr) << "nothing before the first frame ends";
    EXPECT_EQ(view->schemesDropdown.Get()->options.size(), 2u);

    // The dropdown is filled as soon as the view exists, but the first scheme is chosen during
    // this frame. Before it, currentScheme is null and must not be dereferenced.
    Engine::Runtime::Step();
    ASSERT_NE(view->currentScheme, nullptr);
    EXPECT_EQ(view->currentScheme->SchemeName(), "Trail lines");
    ASSERT_NE(view->currentPreset, nullptr);
    EXPECT_EQ(view->currentPreset->PresetAlias, "Warm");
    EXPECT_EQ(line->StartColor(), view->currentPreset->Colors[0]) << "the marked line took the preset";
    EXPECT_TRUE(view->presetsDropdown.Get()->GetGameObject()->ActiveSelf()) << "two presets";
    EXPECT_EQ(view->colorWidget.Get()->label.Get()->text, "StartColor");
    EXPECT_TRUE(view->gradientImage.Get()->GetGameObject()->ActiveSelf());
    ASSERT_NE(view->GradientTexture(), nullptr);
    EXPECT_EQ(view->GradientTexture()->Width(), 256);

    // Choosing property 1 directs the colour picker to the preset's second colour, so the edit
    // below lands in Colors[1].
    view->OnAdapterPropertyChanged(1);
    EXPECT_EQ(view->colorWidget.Get()->label.Get()->text, "EndColor");
    view->colorWidget.Get()->colorPicker.Get()->SetCurrentColor(blue);
    ASSERT_FALSE(reported.empty());
    // The callback receives 0 along with the colour, not the index 1 of the property being edited.
    EXPECT_EQ(reported.back(), std::make_pair(blue, 0));
    EXPECT_EQ(view->currentPreset->Colors[1], blue);
    // The line's own colours are written first and its gradient last: the preset's gradient shows.
    EXPECT_TRUE(line->colorGradient == view->currentPreset->Gradient);

    view->OnChangeColorScheme(1);
    EXPECT_EQ(view->colorWidget.Get()->label.Get()->text, "_Color");
    EXPECT_FALSE(view->gradientImage.Get()->GetGameObject()->ActiveSelf()) << "the material adapter has no gradient";
    view->OnChangeColorScheme(0);
    // This is a copy, so the comparison after the revert is against the state before it and not
    // against the line itself.
    const Engine::Gradient shown = line->colorGradient;
    view->OnRevertPreset();
    EXPECT_TRUE(line->colorGradient == shown) << "a scheme of markers alone captured nothing: nothing to revert";
}

namespace {

class EmptyStorageTest : public ColorSchemeEditorTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        contentDir_ = BrimTest::FreshDataDir("no-storage");
        // The Resources folder exists but is empty, so the content directory is valid and just the
        // storage asset is absent.
        std::filesystem::create_directories(contentDir_ + "/Resources");
        config.contentDir = contentDir_;
    }
    void TearDown() override
    {
        // The base goes first, so the runtime that was given this directory is torn down before
        // its files are removed. The error_code overload then reports a failed removal without
        // throwing.
        ColorSchemeEditorTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }
    std::string contentDir_;
};

} // namespace

TEST_F(EmptyStorageTest, AMissingStorageWarnsAndTheViewDeactivatesItself)
{
    Engine::LogCapture capture;
    // This has to be asked before Init. Init looks for the storage and caches a default one, after
    // which the same question is answered with true.
    EXPECT_FALSE(ColorSchemeStorage::DoesInstanceExist());
    auto* view = Engine::GameObject::Create("Schemes")->AddComponent<UIColorSchemesWidget>();
    view->Init(nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "No instance of ColorSchemeStorage found, using default values"));
    EXPECT_FALSE(view->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(ColorSchemeStorage::DoesInstanceExist()) << "the default is cached";
}
