// The scene snapshot: a PNG a person can open, with the objects where they are.
//
// Set BRIM_SNAPSHOT_OUT=<file.png> to keep a copy of the main picture for a look.
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/SnapshotStyle.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

// Builds small scenes, captures them and judges the picture by colour and place, with no stored
// reference image. The top-down test writes a PNG, decodes it into this top-row-first buffer and
// finds each object by the mean position of its colour. Other tests read the returned texture
// directly, where row 0 is the bottom. StyledSnapshot finds a world point's pixel through the
// frame that TopDownFrame computes, so frame and capture must use matching options. Overlay
// sources are registered outside the test object and have to be removed again.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Points at the four bytes of one pixel, with rows counted from the top. There is no range
    // check, so x and y must lie inside the image. The cast widens y before the multiplication.
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Image Load(const std::string& path)
{
    Image image;
    const auto bytes = File::ReadAllBytes(path);
    int n = 0;
    // The final 4 asks for RGBA whatever the file holds, which is what the four-byte step in At
    // relies on. The file's own channel count lands in `n` and is not needed.
    unsigned char* raw = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &image.width, &image.height, &n, 4);
    if (!raw) return image;
    // The pixels are copied out because the decoder owns its buffer, which is released on the next
    // line. If decoding fails, the function has already returned with `rgba` empty.
    image.rgba.assign(raw, raw + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(raw);
    return image;
}

// Mean position (image pixels, origin top-left) of the pixels that pass `match`; -1 when none.
template <class F>
Vector2 Centroid(const Image& image, F match, int* count = nullptr)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (match(image.At(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (count) *count = n;
    // The test on `n` avoids a division by zero. Real positions are not negative, so -1 cannot be
    // mistaken for one.
    return n ? Vector2(static_cast<float>(sx / n), static_cast<float>(sy / n)) : Vector2(-1, -1);
}

// The ranges leave room for blended edges yet do not overlap. Magenta needs blue above 200 while
// Reddish needs it below 90, so the overlay panel cannot pull the crate's centroid.
bool Reddish(const std::uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }
bool Greenish(const std::uint8_t* p) { return p[1] > 150 && p[0] < 90 && p[2] < 90; }
bool Bluish(const std::uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
bool Magenta(const std::uint8_t* p) { return p[0] > 200 && p[2] > 200 && p[1] < 60; }

class Snapshot : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the objects are created in a started engine; TearDown
        // goes in the opposite order.
        BrimTest::EngineTest::SetUp();
        // A red crate on the left, a green pad lying flat on the right and further up, a
        // blue wall line along the bottom, a sign, and a UI panel in the bottom-left corner.
        GameObject* crate = GameObject::Create("Crate");
        // A 2-unit cube placed at x = -3 covers x from -4 to -2, well clear of the middle of the
        // picture.
        crate->AddComponent<MeshFilter>()->localBounds = Bounds(Vector3::zero, {2, 2, 2});
        auto* mesh = crate->AddComponent<MeshRenderer>();
        mesh->sharedMaterial = std::make_shared<Material>();
        mesh->sharedMaterial->color = Color::red;
        crate->GetTransform()->SetPosition({-3, 0, 0});

        GameObject* pad = GameObject::Create("Pad");
        auto* sprite = pad->AddComponent<SpriteRenderer>();
        // Sliced mode lets `size` give the extent, so the pad needs no sprite image.
        sprite->drawMode = SpriteDrawMode::Sliced;
        sprite->size = {2, 2};
        sprite->color = Color::green;
        pad->GetTransform()->SetPosition({3, 0, 2});
        // A sprite lies in its local XY plane. The quarter turn about X lays it flat, so a view
        // from above sees its face and not its edge.
        pad->GetTransform()->SetRotation(Quaternion::Euler(90, 0, 0));

        auto* wall = GameObject::Create("Wall")->AddComponent<LineRenderer>();
        wall->SetPositions({{-4, 0, -4}, {4, 0, -4}});
        wall->startWidth = wall->endWidth = 0.3f;
        wall->SetStartColor(Color::blue);
        wall->SetEndColor(Color::blue);

        auto* sign = GameObject::Create("Sign")->AddComponent<TextMesh>();
        sign->text = "GATE 1";
        sign->GetTransform()->SetPosition({0, 0, 3});

        // The id is kept for TearDown. The panel is filled before its outline and text are drawn,
        // so those stay visible on top. Coordinates are screen pixels from the bottom-left corner.
        overlay_ = SceneSnapshot::AddOverlaySource([](SnapshotCanvas& canvas) {
            canvas.DrawRect(Rect(0, 0, 300, 150), Color::magenta, true);
            canvas.DrawRect(Rect(0, 0, 300, 150), Color::white, false);
            canvas.DrawText({20, 130}, "Play", Color::white);
        });
    }
    void TearDown() override
    {
        // The source is registered with SceneSnapshot and not with this fixture; left in place, it
        // would paint the panel into later captures.
        SceneSnapshot::RemoveOverlaySource(overlay_);
        BrimTest::EngineTest::TearDown();
    }
    int overlay_ = 0;
};

TEST_F(Snapshot, TopDownPngShowsTheObjectsWhereTheyAre)
{
    const std::string path = dataDir_ + "/frame.png";
    ASSERT_TRUE(SceneSnapshot::WritePng(path));
    // Overwriting is allowed so that a second run with the same output path does not throw.
    if (const char* keep = std::getenv("BRIM_SNAPSHOT_OUT")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);

    const Image image = Load(path);
    ASSERT_EQ(image.width, 540) << "half the 1080 x 1920 screen";
    ASSERT_EQ(image.height, 960);

    int reds = 0, greens = 0, blues = 0;
    const Vector2 red = Centroid(image, Reddish, &reds);
    const Vector2 green = Centroid(image, Greenish, &greens);
    const Vector2 blue = Centroid(image, Bluish, &blues);
    // The counts give the centroids their meaning. With no red pixel at all, the centroid would be
    // -1 and still pass the "left of the middle" check below.
    EXPECT_GT(reds, 500);
    EXPECT_GT(greens, 500);
    EXPECT_GT(blues, 100);
    // World +X is to the right, world +Z up the picture.
    EXPECT_LT(red.x, image.width / 2.0f);
    EXPECT_GT(green.x, image.width / 2.0f);
    // Image y grows downwards, so a smaller y is higher up: the pad at z = 2 is above the crate at
    // z = 0, and the wall at z = -4 is below it.
    EXPECT_LT(green.y, red.y);
    EXPECT_GT(blue.y, red.y);
    EXPECT_NEAR(blue.x, image.width / 2.0f, 10.0f) << "the wall runs across the middle";

    // The overlay's panel covers the bottom-left corner (300 x 150 screen pixels).
    EXPECT_TRUE(Magenta(image.At(20, image.height - 20)));
    // At half size the panel is 150 x 75 image pixels, so x = 20 falls inside it and x = 200
    // outside.
    EXPECT_FALSE(Magenta(image.At(200, image.height - 20)));
    // Away from everything the background shows.
    const std::uint8_t* corner = image.At(image.width - 3, 3);
    EXPECT_LT(corner[0], 60);
    EXPECT_LT(corner[1], 60);
    EXPECT_LT(corner[2], 60);
}

TEST_F(Snapshot, CameraViewDrawsWhatTheMainCameraSees)
{
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 8;
    camera->GetTransform()->SetPosition({-3, 10, 0});
    // Pitched by 90 degrees, the camera looks straight down from above the crate at x = -3.
    camera->GetTransform()->SetRotation(Quaternion::Euler(90, 0, 0));

    SnapshotOptions options;
    options.view = SnapshotView::MainCamera;
    options.width = 200;
    auto texture = SceneSnapshot::Capture(options);
    ASSERT_EQ(texture->Width(), 200);
    // The height follows from the width and the screen's shape: 200 x 1920 / 1080 = 355.6, rounded
    // to 356.
    ASSERT_EQ(texture->Height(), 356) << "the screen's shape";
    // The camera sits above the crate: the middle of the picture is red.
    const Color32 middle = texture->GetPixel32(100, 178);
    EXPECT_GT(middle.r, 150);
    EXPECT_LT(middle.g, 90);
}

TEST_F(Snapshot, ABrokenOverlaySourceIsLoggedAndTheRestStillDraws)
{
    LogCapture capture;
    // The exception must be caught inside the capture and logged, or it would leave Capture and
    // end this test before the checks.
    const int broken = SceneSnapshot::AddOverlaySource([](SnapshotCanvas&) { throw std::runtime_error("no canvas"); });
    auto texture = SceneSnapshot::Capture();
    // TearDown removes only the fixture's own source, so this one has to be taken out here.
    SceneSnapshot::RemoveOverlaySource(broken);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "no canvas"));
    EXPECT_EQ(texture->Width(), 540);
}

} // namespace

namespace {

// A 6 x 4 room of styled floor cells with a wall row, far from a stray renderer.
class StyledSnapshot : public BrimTest::EngineTest {
protected:
    // Makes one styled box whose object name doubles as its legend text. `framesView` lets the
    // cell take part in choosing the area that the top-down view shows.
    SnapshotStyle* Cell(const char* name, float x, float z, const Color& colour, SnapshotTier tier)
    {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition({x, 0, z});
        auto* style = go->AddComponent<SnapshotStyle>();
        style->shape = SnapshotShape::Box;
        style->tier = tier;
        style->color = colour;
        style->legend = name;
        style->framesView = true;
        return style;
    }
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 4; ++z) Cell("floor", x + 0.5f, z + 0.5f, kFloor, SnapshotTier::Ground);
        for (int x = 0; x < 6; ++x) Cell("wall", x + 0.5f, 4.5f, kWall, SnapshotTier::Structure);
        // Far off: it must not shrink the room to a corner.
        GameObject* stray = GameObject::Create("Stray");
        // It has a plain renderer and no style, so nothing asks for it to be framed.
        stray->AddComponent<MeshRenderer>();
        stray->GetTransform()->SetPosition({400, 0, -300});
    }
    static Color32 At(const Texture2D& t, const SnapshotFrame& frame, const Vector3& world)
    {
        const Vector2 p = frame.ToImage(world);
        // ToImage counts rows from the top and GetPixel32 from the bottom, so the row is flipped:
        // in a picture 960 high, image row 0 is texture row 959. The casts pick the pixel that
        // contains the point.
        return t.GetPixel32(static_cast<int>(p.x), t.Height() - 1 - static_cast<int>(p.y));
    }
    static constexpr Color kFloor{0.2f, 0.6f, 0.2f, 1.0f};
    static constexpr Color kWall{0.7f, 0.7f, 0.7f, 1.0f};
    // Grid and legend are off so that their strokes cannot cover a pixel the tests compare
    // exactly.
    SnapshotOptions options_ = [] {
        SnapshotOptions o;
        o.drawGrid = false;
        o.drawLegend = false;
        return o;
    }();
};

} // namespace

TEST_F(StyledSnapshot, TheRoomFramesTheTopDownViewAndEachCellShowsItsKind)
{
    const SnapshotFrame frame = SceneSnapshot::TopDownFrame(options_);
    // Cell centres run from 0.5 to 5.5 in x and, with the wall row, from 0.5 to 4.5 in z, so the
    // middle is (3, 2.5).
    EXPECT_NEAR(frame.centerX, 3.0f, 1e-4f);
    EXPECT_NEAR(frame.centerZ, 2.5f, 1e-4f);
    // Stretching the view to the stray at x = 400 would leave little more than one of the
    // picture's 540 pixels for each unit.
    EXPECT_GT(frame.pixelsPerUnit, 60.0f) << "the room fills the picture's width";
    const auto t = SceneSnapshot::Capture(options_);
    EXPECT_EQ(At(*t, frame, {0.5f, 0, 0.5f}), Color32(kFloor));
    EXPECT_EQ(At(*t, frame, {5.5f, 0, 3.5f}), Color32(kFloor));
    EXPECT_EQ(At(*t, frame, {2.5f, 0, 4.5f}), Color32(kWall)) << "structure over the ground";
}

TEST_F(StyledSnapshot, ShapesDrawByTierWithDimmedDiscsFadedAndCoveredRenderersLeftOut)
{
    GameObject* hero = GameObject::Create("Hero");
    hero->GetTransform()->SetPosition({1.5f, 0, 1.5f});
    auto* disc = hero->AddComponent<SnapshotStyle>();
    disc->shape = SnapshotShape::Disc;
    disc->tier = SnapshotTier::Actor;
    disc->color = Color::blue;
    disc->radius = 0.4f;
    bool dead = false;
    // The callback is asked at capture time and holds `dead` by reference. Flipping the variable
    // changes the next picture without touching the style, and the variable must live as long as
    // captures are made.
    disc->dimmed = [&dead] { return dead; };
    // The body's own red box is the disc's to draw.
    GameObject* body = GameObject::Create("Body");
    body->GetTransform()->SetParent(hero->GetTransform(), false);
    // This box is 2 units wide and the disc 0.8, so red would stick out around the disc if the box
    // were drawn.
    body->AddComponent<MeshFilter>()->localBounds = Bounds(Vector3::zero, {2, 2, 2});
    body->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
    body->GetComponent<MeshRenderer>()->sharedMaterial->color = Color::red;

    GameObject* coin = GameObject::Create("Coin");
    coin->GetTransform()->SetPosition({4.5f, 0, 1.5f});
    auto* dot = coin->AddComponent<SnapshotStyle>();
    dot->shape = SnapshotShape::Dot;
    dot->color = Color::yellow;

    const SnapshotFrame frame = SceneSnapshot::TopDownFrame(options_);
    auto alive = SceneSnapshot::Capture(options_);
    // 0.2 units from the disc's centre, so well inside its radius of 0.4.
    const Vector3 beside{1.5f, 0, 1.3f}; // clear of the facing tick
    EXPECT_EQ(At(*alive, frame, beside), Color32(Color::blue));
    EXPECT_EQ(At(*alive, frame, {4.5f, 0, 1.5f}), Color32(Color::yellow));
    int reds = 0;
    // The whole picture is searched, because a body box drawn by mistake would reach beyond the
    // disc.
    for (const Color32& p : alive->GetPixels32()) reds += p.r > 200 && p.g < 60 && p.b < 60 ? 1 : 0;
    EXPECT_EQ(reds, 0) << "a styled object's renderers are not drawn as boxes";

    dead = true;
    // The same frame still fits, since neither the objects nor the options changed. The temporary
    // texture lives to the end of this statement and the colour is returned by value.
    const Color32 faded = At(*SceneSnapshot::Capture(options_), frame, beside);
    EXPECT_LT(faded.b, 200) << "a dimmed disc is faded";
    EXPECT_GT(faded.b, faded.r) << "and keeps its hue";
}

TEST_F(StyledSnapshot, NamesAreDrawnOnlyWhenAskedAndTheLegendNamesTheStylesColours)
{
    GameObject* crate = GameObject::Create("Crate");
    crate->AddComponent<MeshFilter>()->localBounds = Bounds(Vector3::zero, {3, 1, 2});
    crate->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
    // A dark colour, so the crate adds nothing to the count of near-white pixels.
    crate->GetComponent<MeshRenderer>()->sharedMaterial->color = Color(0.1f, 0.1f, 0.5f, 1.0f);
    crate->GetTransform()->SetPosition({3, 0, 2});
    auto whites = [](const Texture2D& t) {
        int n = 0;
        for (const Color32& p : t.GetPixels32()) n += p.r > 220 && p.g > 220 && p.b > 220 ? 1 : 0;
        return n;
    };
    auto plain = SceneSnapshot::Capture(options_);
    // One option changes between the two captures, so the extra white pixels can be put down to
    // the names.
    options_.drawNames = true;
    auto named = SceneSnapshot::Capture(options_);
    // The caption in the corner is white in both.
    EXPECT_GT(whites(*named), whites(*plain) + 20) << "the crate's name";

    options_.drawNames = false;
    options_.drawLegend = true;
    auto legend = SceneSnapshot::Capture(options_);
    // The lower-right corner holds the legend's swatches: the wall's grey among them.
    int greys = 0;
    // Texture rows start at the bottom, so these are the lowest 80 rows and the last 160 columns.
    // The wall itself lies above the centre of the view and cannot supply the grey counted here.
    for (int y = 0; y < 80; ++y)
        for (int x = legend->Width() - 160; x < legend->Width(); ++x)
            greys += legend->GetPixel32(x, y) == Color32(kWall) ? 1 : 0;
    EXPECT_GT(greys, 20);
}
