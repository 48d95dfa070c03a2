// Texture pixels, wrap modes and the PNG/JPEG round trips.
#include "engine/render/Texture2D.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stb_image.h>

using namespace Engine;

namespace {

// Checks pixel access, wrapping and the image round trips of a texture held in memory. Sample
// gives its six pixels six different colours, so a swapped row, column or channel shows up as a
// wrong value. Texture rows count from the bottom while image files start at the top, so encoding
// and loading each have to turn the rows over. Misuse is reported in the log and bad image data by
// a false return, and in both cases the old pixels must survive.
class TextureTest : public BrimTest::EngineTest {
protected:
    // 3 x 2: bottom row red, green, blue; top row white, black, half-transparent grey.
    static std::shared_ptr<Texture2D> Sample(TextureFormat format = TextureFormat::RGBA32)
    {
        auto t = std::make_shared<Texture2D>(3, 2, format, false);
        t->SetPixels({Color::red, Color::green, Color::blue, Color::white, Color::black, Color(0.5f, 0.5f, 0.5f, 0.5f)});
        return t;
    }
};

TEST_F(TextureTest, ANewTextureHasItsSizeAndTransparentPixels)
{
    Texture2D t(4, 4, TextureFormat::RGBA32, false);
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(t.Height(), 4);
    EXPECT_EQ(t.MipmapCount(), 1);
    // The longer side decides the number of levels: 16, 8, 4, 2, 1 makes five. This constructor
    // call leaves mipmaps on, unlike the one above.
    EXPECT_EQ(Texture2D(16, 4).MipmapCount(), 5);
    EXPECT_EQ(t.GetPixel(2, 3), Color::clear);
    t.SetPixel(2, 3, Color::red);
    EXPECT_EQ(t.GetPixel(2, 3), Color::red);
    EXPECT_EQ(t.GetPixels().size(), 16u);
}

TEST_F(TextureTest, OutOfRangeReadsFollowTheWrapMode)
{
    auto t = Sample();
    // Worked on the 3 x 2 sample: Clamp takes (7, 9) to (2, 1); Repeat takes (-1, 3) to (2, 1), as
    // -1 wraps to the last column and 3 to row 1; Mirror takes 3 back to column 2, and (-1, 2) to
    // (0, 1). The grey's 0.5 is stored as 128.
    struct Case {
        TextureWrapMode mode;
        int x, y;
        Color32 expected;
    } cases[] = {
        {TextureWrapMode::Clamp, -5, 0, Color32(255, 0, 0, 255)},
        {TextureWrapMode::Clamp, 7, 9, Color32(128, 128, 128, 128)},
        {TextureWrapMode::Repeat, 3, 0, Color32(255, 0, 0, 255)},
        {TextureWrapMode::Repeat, -1, 3, Color32(128, 128, 128, 128)},
        {TextureWrapMode::Mirror, 3, 0, Color32(0, 0, 255, 255)},
        {TextureWrapMode::Mirror, -1, 2, Color32(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        // Names the mode and position in a failure message, since all the cases share one EXPECT
        // line.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        t->wrapMode = c.mode;
        EXPECT_EQ(t->GetPixel32(c.x, c.y), c.expected);
    }
}

TEST_F(TextureTest, BlocksAndWrongCountsAreChecked)
{
    LogCapture capture;
    auto t = Sample();
    // The arguments are x, y, width and height, so this reads two pixels of the bottom row
    // starting at column 1.
    EXPECT_EQ(t->GetPixels(1, 0, 2, 1), (std::vector<Color>{Color::green, Color::blue}));
    t->SetPixels(0, 1, 2, 1, {Color::cyan, Color::magenta});
    EXPECT_EQ(t->GetPixel(1, 1), Color::magenta);
    // One colour for six pixels: the call is refused as a whole, so not even the first pixel turns
    // red.
    t->SetPixels({Color::red});
    EXPECT_TRUE(capture.Contains(LogType::Error, "does not match"));
    EXPECT_EQ(t->GetPixel(0, 1), Color::cyan) << "a wrong count changes nothing";
}

TEST_F(TextureTest, PngRoundTripKeepsEveryPixelAndTheRowOrder)
{
    auto source = Sample();
    const auto png = source->EncodeToPNG();
    // A PNG begins with an 8-byte signature whose second byte is 'P'.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    // Files keep the top row first: the file's first pixel is the texture's top-left (white).
    int w = 0, h = 0, n = 0;
    unsigned char* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(raw[0], 255);
    EXPECT_EQ(raw[1], 255);
    // A row is 3 pixels of 4 bytes, so offset 12 is the first pixel of the file's second row, the
    // texture's bottom-left.
    EXPECT_EQ(raw[3 * 4 + 0], 255) << "second row starts red";
    EXPECT_EQ(raw[3 * 4 + 1], 0);
    stbi_image_free(raw);

    // Starts at another size on purpose: loading must replace the dimensions as well as the
    // pixels.
    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Format(), TextureFormat::RGBA32);
    EXPECT_EQ(loaded.GetPixels32(), source->GetPixels32());
}

TEST_F(TextureTest, Rgb24DropsAlphaAndJpegComesBackClose)
{
    auto rgb = Sample(TextureFormat::RGB24);
    Texture2D fromPng;
    ASSERT_TRUE(fromPng.LoadImage(rgb->EncodeToPNG()));
    EXPECT_EQ(fromPng.Format(), TextureFormat::RGB24);
    // The sample's grey had alpha 128. Three channels cannot carry it, so it comes back fully
    // opaque.
    EXPECT_EQ(fromPng.GetPixel32(2, 1), Color32(128, 128, 128, 255));

    // A flat colour survives JPEG almost unchanged.
    Texture2D flat(16, 16, TextureFormat::RGBA32, false);
    // The channels times 255 are 51, 153 and 204, the values expected below. The tolerance of 3
    // allows for JPEG's loss.
    flat.Fill(Color(0.2f, 0.6f, 0.8f, 1.0f));
    const auto jpg = flat.EncodeToJPG(100);
    ASSERT_GT(jpg.size(), 2u);
    // FF D8 is the marker that opens every JPEG stream.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    Texture2D fromJpg;
    ASSERT_TRUE(fromJpg.LoadImage(jpg));
    EXPECT_EQ(fromJpg.Format(), TextureFormat::RGB24);
    const Color32 c = fromJpg.GetPixel32(8, 8);
    EXPECT_NEAR(c.r, 51, 3);
    EXPECT_NEAR(c.g, 153, 3);
    EXPECT_NEAR(c.b, 204, 3);
}

TEST_F(TextureTest, BadBytesLeaveTheTextureAlone)
{
    auto t = Sample();
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(t->LoadImage(junk));
    // Empty input takes the same path as junk: it returns false and leaves size and pixels as they
    // were.
    EXPECT_FALSE(t->LoadImage({}));
    EXPECT_EQ(t->Width(), 3);
    EXPECT_EQ(t->GetPixel(0, 0), Color::red);
}

TEST_F(TextureTest, ApplyCountsAndCanMakeTheTextureUnreadable)
{
    LogCapture capture;
    auto t = Sample();
    t->Apply(false);
    EXPECT_EQ(t->ApplyCount(), 1);
    EXPECT_TRUE(t->IsReadable());
    // The second argument gives up the readable pixels. After that, a read logs an error and
    // yields clear, and encoding returns no bytes.
    t->Apply(false, true);
    EXPECT_FALSE(t->IsReadable());
    EXPECT_EQ(t->GetPixel(0, 0), Color::clear);
    EXPECT_TRUE(capture.Contains(LogType::Error, "not readable"));
    EXPECT_TRUE(t->EncodeToPNG().empty());
}

} // namespace
