// The debug picture: a PNG of the mesh, colliders and agents that reads back.
#include "tests/engine/nav/NavFixture.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshDebug.h"

#define STBI_ONLY_PNG
#include <stb_image.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>

using namespace Engine;
using namespace NavTest;

namespace {

// Draws the baked room with an agent to a PNG, loads it back with stb_image and judges it by
// colour. World positions are turned into pixels, and regions are compared by their commonest
// colour, so no exact colour is fixed. The room has to be baked and the agent placed before the
// picture is written.
class DebugDumpTest : public NavRoomTest {};

struct Image {
    int width = 0, height = 0;
    // stb_image allocates the pixels, so they go back through its own free function. Null means
    // that loading failed.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    std::array<int, 3> At(int x, int y) const
    {
        // Rows run from the top with four bytes a pixel, and alpha is dropped. Coordinates are not
        // checked, so callers must stay inside the picture.
        const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

Image Read(const std::string& path)
{
    Image image;
    int channels = 0;
    // Asking for 4 channels gives four bytes a pixel whatever the file holds, which At relies on.
    image.pixels.reset(stbi_load(path.c_str(), &image.width, &image.height, &channels, 4));
    return image;
}

} // namespace

TEST_F(DebugDumpTest, WritesAPictureOfTheRoomThatReadsBack)
{
    BakeRoom();
    GameObject* walker = GameObject::Create("Walker");
    walker->GetTransform()->SetPosition({2, 0, 2});
    walker->AddComponent<NavMeshAgent>()->SetDestination({6.2f, 0, 1});
    Runtime::Run(2);

    const std::string path = dataDir_ + "/room.png";
    std::filesystem::create_directories(dataDir_);
    NavMeshDebugOptions options;
    options.pixelsPerUnit = 20;
    // x -1..15, z -1..7: the room and the island with a unit of margin.
    options.region = Bounds({7, 0, 3}, {16, 0, 8});
    ASSERT_TRUE(NavMeshDebug::WritePng(path, options));

    const Image image = Read(path);
    ASSERT_TRUE(image.pixels) << stbi_failure_reason();
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 160);
    auto pixel = [&](float x, float z) {
        // The region's left edge is x -1 and its top row z 7, so z is flipped: the world point (2,
        // 2) is pixel (60, 100).
        return image.At(static_cast<int>((x + 1) * 20), static_cast<int>((7 - z) * 20));
    };
    // The commonest colour of a region (polygon edges cross regions here and there).
    auto dominant = [&](float x0, float z0, float x1, float z1) {
        std::map<std::array<int, 3>, int> counts;
        // A step of 0.05 is one pixel at 20 pixels a unit.
        for (float x = x0; x < x1; x += 0.05f)
            for (float z = z0; z < z1; z += 0.05f) ++counts[pixel(x, z)];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    const auto background = pixel(-0.5f, -0.5f);
    const auto floor = dominant(0.5f, 2.8f, 4, 4);
    EXPECT_NE(floor, background) << "the mesh is drawn";
    EXPECT_EQ(dominant(7.6f, 1.6f, 8.4f, 2.4f), background) << "the Not Walkable block is cut out";
    const auto pad = dominant(1.7f, 4.7f, 2.3f, 5.3f);
    EXPECT_NE(pad, floor) << "the jump pad has its own colour";
    EXPECT_NE(pad, background);
    EXPECT_EQ(dominant(12.5f, 0.5f, 13.5f, 1.5f), floor) << "the island is walkable floor too";
    EXPECT_NE(pixel(1.75f, 2), floor) << "the agent is drawn over the floor";

    // Without a region the picture frames what there is.
    NavMeshDebugOptions framed;
    framed.pixelsPerUnit = 10;
    ASSERT_TRUE(NavMeshDebug::WritePng(path, framed));
    const Image whole = Read(path);
    ASSERT_TRUE(whole.pixels);
    // The colliders span 14 by 6, and a margin of one unit on each side gives 160 by 80 pixels,
    // give or take 2 for rounding.
    EXPECT_NEAR(whole.width, (14 + 2) * 10, 2);
    EXPECT_NEAR(whole.height, (6 + 2) * 10, 2);

    LogCapture capture;
    // Missing folders are not created, so the write fails with false and a warning.
    EXPECT_FALSE(NavMeshDebug::WritePng(dataDir_ + "/no/such/folder/room.png", options));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "could not write"));
}
