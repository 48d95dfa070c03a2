// The scene snapshot: a PNG a person can open, with the objects where they are.
//
// Set BRIM_SNAPSHOT_OUT=<file.png> to keep a copy of the main picture for a look.
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Image Load(const std::string& path)
{
    Image image;
    const auto bytes = File::ReadAllBytes(path);
    int n = 0;
    unsigned char* raw = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &image.width, &image.height, &n, 4);
    if (!raw) return image;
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
    return n ? Vector2(static_cast<float>(sx / n), static_cast<float>(sy / n)) : Vector2(-1, -1);
}

bool Reddish(const std::uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }
bool Greenish(const std::uint8_t* p) { return p[1] > 150 && p[0] < 90 && p[2] < 90; }
bool Bluish(const std::uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
bool Magenta(const std::uint8_t* p) { return p[0] > 200 && p[2] > 200 && p[1] < 60; }

class Snapshot : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // A red crate on the left, a green pad lying flat on the right and further up, a
        // blue wall line along the bottom, a sign, and a UI panel in the bottom-left corner.
        GameObject* crate = GameObject::Create("Crate");
        crate->AddComponent<MeshFilter>()->localBounds = Bounds(Vector3::zero, {2, 2, 2});
        auto* mesh = crate->AddComponent<MeshRenderer>();
        mesh->sharedMaterial = std::make_shared<Material>();
        mesh->sharedMaterial->color = Color::red;
        crate->GetTransform()->SetPosition({-3, 0, 0});

        GameObject* pad = GameObject::Create("Pad");
        auto* sprite = pad->AddComponent<SpriteRenderer>();
        sprite->drawMode = SpriteDrawMode::Sliced;
        sprite->size = {2, 2};
        sprite->color = Color::green;
        pad->GetTransform()->SetPosition({3, 0, 2});
        pad->GetTransform()->SetRotation(Quaternion::Euler(90, 0, 0));

        auto* wall = GameObject::Create("Wall")->AddComponent<LineRenderer>();
        wall->SetPositions({{-4, 0, -4}, {4, 0, -4}});
        wall->startWidth = wall->endWidth = 0.3f;
        wall->SetStartColor(Color::blue);
        wall->SetEndColor(Color::blue);

        auto* sign = GameObject::Create("Sign")->AddComponent<TextMesh>();
        sign->text = "GATE 1";
        sign->GetTransform()->SetPosition({0, 0, 3});

        overlay_ = SceneSnapshot::AddOverlaySource([](SnapshotCanvas& canvas) {
            canvas.DrawRect(Rect(0, 0, 300, 150), Color::magenta, true);
            canvas.DrawRect(Rect(0, 0, 300, 150), Color::white, false);
            canvas.DrawText({20, 130}, "Play", Color::white);
        });
    }
    void TearDown() override
    {
        SceneSnapshot::RemoveOverlaySource(overlay_);
        BrimTest::EngineTest::TearDown();
    }
    int overlay_ = 0;
};

TEST_F(Snapshot, TopDownPngShowsTheObjectsWhereTheyAre)
{
    const std::string path = dataDir_ + "/frame.png";
    ASSERT_TRUE(SceneSnapshot::WritePng(path));
    if (const char* keep = std::getenv("BRIM_SNAPSHOT_OUT")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);

    const Image image = Load(path);
    ASSERT_EQ(image.width, 540) << "half the 1080 x 1920 screen";
    ASSERT_EQ(image.height, 960);

    int reds = 0, greens = 0, blues = 0;
    const Vector2 red = Centroid(image, Reddish, &reds);
    const Vector2 green = Centroid(image, Greenish, &greens);
    const Vector2 blue = Centroid(image, Bluish, &blues);
    EXPECT_GT(reds, 500);
    EXPECT_GT(greens, 500);
    EXPECT_GT(blues, 100);
    // World +X is to the right, world +Z up the picture.
    EXPECT_LT(red.x, image.width / 2.0f);
    EXPECT_GT(green.x, image.width / 2.0f);
    EXPECT_LT(green.y, red.y);
    EXPECT_GT(blue.y, red.y);
    EXPECT_NEAR(blue.x, image.width / 2.0f, 10.0f) << "the wall runs across the middle";

    // The overlay's panel covers the bottom-left corner (300 x 150 screen pixels).
    EXPECT_TRUE(Magenta(image.At(20, image.height - 20)));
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
    camera->GetTransform()->SetRotation(Quaternion::Euler(90, 0, 0));

    SnapshotOptions options;
    options.view = SnapshotView::MainCamera;
    options.width = 200;
    auto texture = SceneSnapshot::Capture(options);
    ASSERT_EQ(texture->Width(), 200);
    ASSERT_EQ(texture->Height(), 356) << "the screen's shape";
    // The camera sits above the crate: the middle of the picture is red.
    const Color32 middle = texture->GetPixel32(100, 178);
    EXPECT_GT(middle.r, 150);
    EXPECT_LT(middle.g, 90);
}

TEST_F(Snapshot, ABrokenOverlaySourceIsLoggedAndTheRestStillDraws)
{
    LogCapture capture;
    const int broken = SceneSnapshot::AddOverlaySource([](SnapshotCanvas&) { throw std::runtime_error("no canvas"); });
    auto texture = SceneSnapshot::Capture();
    SceneSnapshot::RemoveOverlaySource(broken);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "no canvas"));
    EXPECT_EQ(texture->Width(), 540);
}

} // namespace
