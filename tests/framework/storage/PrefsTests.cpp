/*
 * Checks how CustomPlayerPrefs encodes types that PlayerPrefs is given as plain integers or text:
 * a bool as 1 or 0, and doubles, dates and objects as text. Most tests write through one layer and
 * read through the other, so the stored form is fixed as well as the round trip. Text that can't
 * be read gives the caller's default. Writes stay pending until something flushes the store, which
 * the last test follows through HasUnsavedChanges.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "tests/support/EngineFixture.h"

#include <cstring>
#include <map>

using namespace Corvel;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::PlayerPrefs;

namespace PrefsTest {
// The order in BRIM_FIELDS is the order of the keys in the stored JSON, which a test compares as
// text.
struct Progress {
    int level = 0;
    std::string name;
    std::map<std::string, int> items;
    BRIM_FIELDS(level, name, items)
};
} // namespace PrefsTest

using PrefsTest::Progress;

namespace {
class Prefs : public BrimTest::EngineTest {};
} // namespace

TEST_F(Prefs, BooleanEncodingTable)
{
    PlayerPrefs::SetInt("two", 2);
    EXPECT_FALSE(CustomPlayerPrefs::GetBool("two")) << "only 1 is true";
    EXPECT_TRUE(CustomPlayerPrefs::GetBool("absent", true));
    CustomPlayerPrefs::SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1);
}

TEST_F(Prefs, DoublesReadBackBitExact)
{
    // The values include fractions without an exact binary form, the smallest and the largest
    // double, and negative zero.
    for (double v : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0, 123456789.125}) {
        CustomPlayerPrefs::SetDouble("d", v);
        // The default 42 isn't among the values, so a failed read can't pass for a good one.
        const double back = CustomPlayerPrefs::GetDouble("d", 42);
        // Compares bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0) << CustomPlayerPrefs::GetString("d");
    }
    CustomPlayerPrefs::SetString("d", "");
    // Empty text and text that isn't a number both give the default.
    EXPECT_EQ(CustomPlayerPrefs::GetDouble("d", 7), 7);
    CustomPlayerPrefs::SetString("d", "twelve");
    EXPECT_EQ(CustomPlayerPrefs::GetDouble("d", 7), 7);
    CustomPlayerPrefs::SetString("d", "1.5E3");
    EXPECT_EQ(CustomPlayerPrefs::GetDouble("d", 7), 1500) << "E and e both read";
    CustomPlayerPrefs::SetString("d", "1,000.5");
    EXPECT_EQ(CustomPlayerPrefs::GetDouble("d", 7), 1000.5) << "group separators read";
    CustomPlayerPrefs::SetDouble("d", 1000.5);
    EXPECT_EQ(CustomPlayerPrefs::GetString("d"), "1000.5") << "and are never written";
}

TEST_F(Prefs, DatesPackAsTheirBinaryValue)
{
    // The earliest date has zero ticks and no kind, so it packs to plain 0.
    CustomPlayerPrefs::SetDateTime("min", DateTime::MinValue());
    EXPECT_EQ(CustomPlayerPrefs::GetString("min"), "0");
    const DateTime utc(2025, 3, 4, 5, 6, 7, DateTimeKind::Utc);
    CustomPlayerPrefs::SetDateTime("utc", utc);
    EXPECT_EQ(CustomPlayerPrefs::GetDateTime("utc").Ticks(), utc.Ticks());
    // The kind is packed together with the ticks, so both are checked after reading.
    EXPECT_EQ(CustomPlayerPrefs::GetDateTime("utc").Kind(), DateTimeKind::Utc);
    const DateTime local(2025, 3, 4, 5, 6, 7, DateTimeKind::Local);
    CustomPlayerPrefs::SetDateTime("local", local);
    EXPECT_EQ(CustomPlayerPrefs::GetString("local").front(), '-') << "a local date packs as a negative number";
    EXPECT_EQ(CustomPlayerPrefs::GetDateTime("local").Kind(), DateTimeKind::Local);
    EXPECT_EQ(CustomPlayerPrefs::GetDateTime("local").Ticks(), local.Ticks());
    // Unreadable text: logged, the default comes back.
    Engine::LogCapture capture;
    CustomPlayerPrefs::SetString("bad", "yesterday");
    EXPECT_EQ(CustomPlayerPrefs::GetDateTime("bad", utc).Ticks(), utc.Ticks());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "bad"));
}

TEST_F(Prefs, ObjectsAsJsonWithAFallbackReader)
{
    Progress p;
    p.level = 3;
    p.name = "hero";
    p.items = {{"sword", 1}};
    CustomPlayerPrefs::SetObjectValue("progress", p);
    // Compared as exact text: there is no white space, and the map becomes a nested object.
    EXPECT_EQ(CustomPlayerPrefs::GetString("progress"), R"({"level":3,"name":"hero","items":{"sword":1}})");
    Progress back = CustomPlayerPrefs::GetObjectValue("progress", Progress{});
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.items.at("sword"), 1);
    // The fallback reader takes what the strict one refuses (a comment, a value of the wrong kind).
    CustomPlayerPrefs::SetString("progress", R"({/* old */ "level": 4, "name": 5})");
    EXPECT_EQ(CustomPlayerPrefs::GetObjectValue("progress", Progress{}).level, 4);
    // An absent object is the empty text, which reads as the default.
    std::optional<Progress> none;
    CustomPlayerPrefs::SetObjectValue("opt", none);
    EXPECT_EQ(CustomPlayerPrefs::GetString("opt"), "");
    // Level 9 differs from the 0 of a new Progress, so the checks show that the caller's default
    // comes back and not an empty object.
    Progress fallback;
    fallback.level = 9;
    EXPECT_EQ(CustomPlayerPrefs::GetObjectValue("opt", fallback).level, 9);
    // Starts after the earlier reads, so the count below covers only the broken text: it fails
    // both readers but is logged once.
    Engine::LogCapture capture;
    CustomPlayerPrefs::SetString("progress", "{not json");
    EXPECT_EQ(CustomPlayerPrefs::GetObjectValue("progress", fallback).level, 9);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
}

TEST_F(Prefs, SaveNowFlagAndStorageUtility)
{
    // The last argument decides whether the write is flushed at once. The unsaved state belongs to
    // the whole store, so flushing for "saved" also settles the earlier write of "unsaved".
    CustomPlayerPrefs::SetInt("unsaved", 1, false);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    CustomPlayerPrefs::SetInt("saved", 2, true);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    // A missing key loads as empty text.
    EXPECT_EQ(StorageUtility::Instance().Load("deviceIdKey"), "");
    StorageUtility::Instance().Save("deviceIdKey", "abc");
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges()) << "Save never flushes";
    StorageUtility::Instance().Remove("deviceIdKey");
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges()) << "Remove flushes";
}
