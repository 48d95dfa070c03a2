// The kit's helpers: short amount and duration texts, sprites from links, alpha setters
// and the two collection helpers.
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "meta/kit/ExtensionMethods.h"
#include "tests/meta/kit/KitServicesFixture.h"

#include <optional>
#include <vector>

using Modules::Quillon::ExtensionMethods;

TEST(ExtensionMethods, ToShortFormat)
{
    // Without three digits a value keeps up to two decimals and drops trailing zeros, so 1234567
    // gives 1.23M and 1500 gives 1.5K. The suffix is chosen before rounding: 999.6 is below 1000,
    // gets none and is then rounded to 1000, not to 1K. Beyond T the suffixes go on with aa and
    // bb.
    struct Case {
        float value;
        bool threeDigits;
        const char* text;
    } cases[] = {
        {999.0f, false, "999"},       {1000.0f, false, "1K"},       {1500.0f, false, "1.5K"},
        {1234567.0f, false, "1.23M"}, {999.6f, false, "1000"},      {0.0f, false, "0"},
        {1000000.0f, false, "1M"},    {2.5e9f, false, "2.5B"},      {7e12f, false, "7T"},
        {3e15f, false, "3aa"},        {1e18f, false, "1bb"},        {12.5f, false, "13"},
        {123456.0f, true, "123K"},    {45678.0f, true, "45.7K"},    {50.0f, true, "50.0"},
        {5.0f, true, "5"},            {1500.0f, true, "1.5K"},      {100.0f, true, "100.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ExtensionMethods::ToShortFormat(c.value, c.threeDigits), c.text);
    }
    // The literal is an int, so this call takes the overload for whole numbers and not the float
    // one.
    EXPECT_EQ(ExtensionMethods::ToShortFormat(2500, false), "2.5K") << "the whole-number form";
}

TEST(ExtensionMethods, ToTimeString)
{
    // At most the two largest units are shown and the rest is cut: 90061 s is 1d 1h 1m 1s and
    // gives 1d:1h. The second unit stays even at zero, as in 1m:0s, and a negative time is written
    // as plain seconds.
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {90061, "1d:1h"}, {3700, "1h:1m"}, {125, "2m:5s"}, {60, "1m:0s"},
        {59, "59s"},      {42, "42s"},     {-5, "-5s"},    {0, "0s"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::ToTimeString(c.seconds), c.text) << c.seconds;
}

TEST(ExtensionMethods, AddAndIsSorted)
{
    EXPECT_EQ(ExtensionMethods::Add(std::optional<std::vector<int>>(std::vector<int>{}), 4), (std::vector<int>{4}));
    const std::optional<std::vector<int>> two{{1, 2}};
    EXPECT_EQ(ExtensionMethods::Add(two, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(two->size(), 2u) << "a new array; the old one stays";
    // An absent list stays absent; Add does not start a new one. An empty list that is present
    // does take the value, as the first check shows.
    EXPECT_FALSE(ExtensionMethods::Add(std::optional<std::vector<int>>(), 1).has_value());

    // The comparison follows the usual contract: negative, zero or positive for less, equal or
    // greater.
    auto ascending = [](int a, int b) { return a - b; };
    EXPECT_TRUE(ExtensionMethods::IsSorted(std::vector<int>{}, ascending));
    EXPECT_TRUE(ExtensionMethods::IsSorted(std::vector<int>{9}, ascending));
    // Equal neighbours count as sorted; only a step down, such as 3 to 2, breaks the order.
    EXPECT_TRUE(ExtensionMethods::IsSorted(std::vector<int>{1, 1, 2, 5}, ascending));
    EXPECT_FALSE(ExtensionMethods::IsSorted(std::vector<int>{1, 3, 2}, ascending));
}

namespace {

class LinkSprites : public KitServices::KitServicesTest {};

TEST_F(LinkSprites, ATextureIsWrappedASpriteIsKeptAndAnythingElseGivesNone)
{
    Corvel::AssetLink texture = Corvel::AssetLink::FromGuid("icon-sword");
    auto wrapped = ExtensionMethods::GetSprite(texture);
    ASSERT_TRUE(wrapped);
    ASSERT_TRUE(wrapped->texture);
    EXPECT_EQ(wrapped->texture->Width(), 8);
    // The sprite made for a texture covers all of its 8 by 4 pixels and has its pivot in the
    // middle.
    EXPECT_EQ(wrapped->rect, Engine::Rect(0.0f, 0.0f, 8.0f, 4.0f));
    EXPECT_EQ(wrapped->pivot, Engine::Vector2(0.5f, 0.5f));

    Corvel::AssetLink sprite = Corvel::AssetLink::FromGuid("icon-cape");
    auto kept = ExtensionMethods::GetSprite(sprite);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept, Engine::Resources::Load<Engine::Sprite>("Icons/Cape")) << "the loaded sprite itself";

    for (const char* guid : {"notes", "gone", "unknown-guid", ""}) {
        SCOPED_TRACE(guid);
        Corvel::AssetLink other = Corvel::AssetLink::FromGuid(guid);
        EXPECT_FALSE(ExtensionMethods::GetSprite(other));
        // The asynchronous form answers too, none included, also for a link without a file.
        bool heard = false;
        // Starts out as a real sprite, so that finding none afterwards proves the callback
        // delivered an empty result and did not just leave the variable alone.
        std::shared_ptr<Engine::Sprite> got = Engine::Sprite::Create("placeholder", {1, 1});
        ExtensionMethods::GetSpriteAsync(other, [&](std::shared_ptr<Engine::Sprite> s) {
            heard = true;
            got = std::move(s);
        });
        // The answer may come on a later frame, so the frames have to run before the callback is
        // checked.
        Frames(2);
        EXPECT_TRUE(heard);
        EXPECT_FALSE(got);
    }
    Corvel::AssetLink later = Corvel::AssetLink::FromGuid("icon-boots");
    std::shared_ptr<Engine::Sprite> async;
    // The callback writes to a local by reference, which therefore has to outlive the two frames
    // below.
    ExtensionMethods::GetSpriteAsync(later, [&](std::shared_ptr<Engine::Sprite> s) { async = std::move(s); });
    Frames(2);
    ASSERT_TRUE(async);
    EXPECT_EQ(async->rect.width, 8.0f);
}

TEST_F(LinkSprites, SetAlphaKeepsTheColour)
{
    auto* raw = Engine::GameObject::Create("Raw")->AddComponent<Engine::RawImage>();
    auto* image = Engine::GameObject::Create("Image")->AddComponent<Engine::Image>();
    raw->color = Engine::Color(0.25f, 0.5f, 0.75f, 1.0f);
    image->color = Engine::Color(1.0f, 0.0f, 0.5f, 0.2f);
    // Only the fourth component changes, whether the alpha goes down as for the raw image or up
    // from 0.2 as for the image.
    ExtensionMethods::SetAlpha(raw, 0.5f);
    ExtensionMethods::SetAlpha(image, 1.0f);
    EXPECT_EQ(raw->color, Engine::Color(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(image->color, Engine::Color(1.0f, 0.0f, 0.5f, 1.0f));
}

} // namespace
