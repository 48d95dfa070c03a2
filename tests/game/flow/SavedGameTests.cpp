// The saved game: its stored form to the byte, the choice between the file and the
// preference copy, broken copies, saving when a copy cannot be written, and the controller
// over the booted main scene (a stored record without cards, the developer reset).
#include "devtools/game/UaService.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/di/SignalBus.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/threading/MainThread.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/DataCompressor.h"
#include "game/flow/DataHelper.h"
#include "game/flow/GameData.h"
#include "game/flow/GameDataController.h"
#include "game/flow/GameSignals.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/Player.h"
#include "game/level/ILevelService.h"
#include "game/services/hub/ServicesHub.h"
#include "platform/storage/Base64.h"
#include "tests/game/flow/FlowFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace Brimrock::Flow;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogCapture;
using Engine::LogType;
using Engine::PlayerPrefs;

namespace {

// Key of the preference copy. The helpers below write and delete it directly, past the store, so
// it has to match the key the store itself uses, the one its log lines name as preference
// 'GameData'.
constexpr const char* kPrefKey = "GameData";

// One small record with every kind of value: a fraction of a second, a chest never
// unlocked, shard kinds in an order that is not alphabetical.
GameDataVo SmallRecord()
{
    // Each value set here appears in kSmallRecordJson, and through it in kSmallRecordPacked.
    // Changing one means renewing both golden texts, or the byte comparisons in several tests
    // fail.
    GameDataVo data;
    data.ApplicationVersion = "1.0.3";
    // The 500 is milliseconds. The stored text drops trailing zeros of the fraction, so this time
    // is written as 09:00:00.5Z.
    data.UtcTime = DateTime(2024, 5, 1, 9, 0, 0, 500, DateTimeKind::Utc);
    // The positional values are the name, then soft currency 120, hard currency 5, room 2, level
    // 1, chapter 0 and tutorial step 4. The numbers that are not zero all differ, so two swapped
    // members show up in the JSON.
    data.PlayerVo = std::make_shared<PlayerVo>(PlayerVo{"Player", 120, 5, 2, 1, 0, 4});
    data.CardsVo = std::make_shared<CardsVo>();
    data.CardsVo->Cards = {{1, "Ranger", 2}, {2, "Knight", 1}};
    data.CardsVo->Deck = {1, 2};
    data.CardsVo->ShardsCounts["Knight"] = 3;
    data.CardsVo->ShardsCounts["Ranger"] = 0;
    data.Chests = std::make_shared<ChestList>();
    // The GUID is given in capitals on purpose of the comparison: the golden JSON holds it in
    // lower case, so the written form cannot depend on how the text was spelled when parsed.
    data.Chests->push_back({"Data_Chest_Infos_Wooden", Engine::Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), true,
                            DateTime(2024, 5, 1, 8, 30, 0, DateTimeKind::Utc)});
    // A default DateTime stands for a chest whose unlocking has not started. It is written as
    // 0001-01-01T00:00:00 without a Z, because its kind is Unspecified and not Utc.
    data.Chests->push_back(
        {"Data_Chest_Infos_Wooden", Engine::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7"), false, DateTime()});
    return data;
}

// The exact stored JSON: no white space, members in a fixed order, shard kinds as object members
// and chests as a list. It is compared as a whole string, so reordering members in the writer
// breaks it even though the data stays the same.
const char* const kSmallRecordJson =
    R"({"ApplicationVersion":"1.0.3","UtcTime":"2024-05-01T09:00:00.5Z","PlayerVo":{"Name":"Player","CurrencySoft":120,)"
    R"("CurrencyHard":5,"CurrentRoom":2,"CurrentLevel":1,"CurrentChapter":0,"CurrentTutorialStep":4},"CardsVo":{"Cards":)"
    R"([{"Id":1,"CardId":"Ranger","Level":2},{"Id":2,"CardId":"Knight","Level":1}],"Deck":[1,2],"ShardsCounts":)"
    R"({"Knight":3,"Ranger":0}},"Chests":[{"Id":"Data_Chest_Infos_Wooden","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
    R"("IsUnlock":true,"StartUnlockTime":"2024-05-01T08:30:00Z"},{"Id":"Data_Chest_Infos_Wooden","Guid":)"
    R"("7c9e6679-7425-40de-944b-e07fc1f90ae7","IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"}]})";

// The packed text of kSmallRecordJson as zlib 1.2.13 writes it.
constexpr const char* kGoldenZlibVersion = "1.2.13";
// Raw DEFLATE of the JSON in Base64. Besides the format test, the save tests compare the stored
// file and preference with this text directly, so it must follow each change of SmallRecord, of
// the writer or of the compression settings.
const char* const kSmallRecordPacked =
    "hVLZasMwEPyXfbbCWvElvZUE2tBSSo4WUkJQbDk2dSRjy4UQ/O+V7RwtBAoLkmZHMyNWJ3goyyKPhcm1epdVbRfg4I5wNAYHViZe5gdpEYrUI+gT"
    "dJfIOKKtkb+2lLdCHGX1roGf4FX03AGyvUlTVVLFx4VODXCX4g16ElUC3L8AZq71ATi9nl/ktyzsnSswyURprCq/iphlY3SVi2JhZAnca23DqtZD"
    "ln4L/PMEs2TQsUC3hblQ+z7e2YO2zkCiv0jPKt9n5kZy240DUxl/WUnXofawyDqHiW6UqTvD8w0+di4OHNsuUyZrc0sCU2HEtge3M5XqevuhdSKV"
    "tXps8o6AaZSKxN+RhMU74gUsJcINfBJiFIQhjZiP0rJn9UoVugtkqkbaPEZUZoDuzCzi425ma7g89v8cYcxkEISMhB71iYeJJMzzdkRimMZuylDI"
    "8E+OVBT13SCI6JK+lv3PsQXtpv0B";

// Uses default settings, as the fixture's store does, so text made here can be compared with what
// a save stores.
std::string Json(const GameDataVo& data) { return GameDataToJson(data, JsonSerializerSettings()); }

// A record as the writer writes it: every member there.
std::string RecordJson(int soft, const std::string& utcTime)
{
    // The coin count doubles as a marker: tests give the two copies different counts and tell from
    // the loaded count which copy won. No member may be left out, since a missing one makes a copy
    // count as damaged; a null CardsVo and an empty Chests list are still present and pass as
    // clean.
    return R"({"ApplicationVersion":"1.0","UtcTime":")" + utcTime + R"(","PlayerVo":{"Name":"P","CurrencySoft":)" +
           std::to_string(soft) +
           R"(,"CurrencyHard":3,"CurrentRoom":0,"CurrentLevel":1,"CurrentChapter":0,"CurrentTutorialStep":0},)"
           R"("CardsVo":null,"Chests":[]})";
}

// The text with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // A search text that is not found fails the test here. Otherwise a damage case would go on
    // with an undamaged record and prove nothing. It is an EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Gives the form both copies hold, raw DEFLATE and then Base64, so a test can put a text in place
// without going through a save.
std::string Pack(const std::string& json) { return DataCompressor::ZipStr2Str(json); }

// Pairs a store with helpers that reach under it. StoreFile and StorePref put any text in either
// copy, broken ones included, while Load and Save go through the store and turn its callbacks into
// return values. GoogleTest builds a new fixture for each test, so the store and whatever it
// remembers about damaged copies start anew.
class SavedGameTest : public BrimTest::EngineTest {
protected:
    // Has to name the same file as the "/gamedata" given to the store below; if they part, the
    // helpers prepare and inspect a file the store does not touch.
    std::string FilePath() const { return Engine::AppPaths::PersistentDataPath() + "/gamedata"; }
    void StoreFile(const std::string& text) { Engine::File::WriteAllText(FilePath(), text); }
    void StorePref(const std::string& text) { PlayerPrefs::SetString(kPrefKey, text); }

    // The record a load gives (none when it gives none); the load always reports success.
    std::shared_ptr<GameDataVo> Load()
    {
        // The callback is expected to run before store.Load returns, which the check of `answered`
        // right after the call proves. Finding no usable copy is not a failure: success is still
        // true with code 0, and only the record is null.
        std::shared_ptr<GameDataVo> loaded;
        bool answered = false;
        store.Load(
            [&](bool success, std::shared_ptr<GameDataVo> vo, int code) {
                answered = true;
                EXPECT_TRUE(success);
                EXPECT_EQ(code, 0);
                loaded = std::move(vo);
            },
            false, false);
        EXPECT_TRUE(answered);
        return loaded;
    }
    std::pair<bool, int> Save(const GameDataVo& data)
    {
        // The start value {false, -1} differs from both outcomes the tests expect, {true, 0} and
        // {false, 1}, so a report that did not arrive cannot pass for one of them.
        std::pair<bool, int> result{false, -1};
        store.Save(data, [&](bool success, int code) { result = {success, code}; });
        // Waits for the writer and delivers its report. The callback holds `result` by reference,
        // so it must have run before this function returns, and the tests read the stored copies
        // straight afterwards.
        GameDataLocalStorage::WaitForWrites();
        return result;
    }

    GameDataLocalStorage store{"/gamedata", std::make_shared<JsonSerializerSettings>()};
};

} // namespace

// Pins the stored form at two levels. The JSON must match byte for byte; the packed text must
// match only under the zlib version that made the golden one, and under any version both packed
// texts have to unpack to the same JSON and read back to a record that writes the same JSON again.
TEST_F(SavedGameTest, ASmallRecordHasOneExactJsonTextAndOnePackedText)
{
    const std::string json = Json(SmallRecord());
    EXPECT_EQ(json, kSmallRecordJson);

    const std::string packed = Pack(json);
    // Different zlib versions may compress the same input to different, equally valid bytes, so
    // equality is asked for only under the golden version. Elsewhere a note is printed and the
    // unpacking below carries the test.
    if (std::strcmp(zlibVersion(), kGoldenZlibVersion) == 0)
        EXPECT_EQ(packed, kSmallRecordPacked);
    else
        std::printf("[ note ] zlib %s, not %s: the packed golden text is not compared (the round trips are)\n",
                    zlibVersion(), kGoldenZlibVersion);

    // The golden text (as the original writes it) and our own both unpack to the record.
    for (const std::string& text : {std::string(kSmallRecordPacked), packed}) {
        ASSERT_EQ(DataCompressor::UnzipStr2Str(text), kSmallRecordJson);
        std::string error;
        GameDataVo back;
        ASSERT_EQ(GameDataFromJson(kSmallRecordJson, back, error), GameDataRead::Read) << error;
        EXPECT_EQ(Json(back), kSmallRecordJson);
        // The kind travels in the trailing Z alone: UtcTime ends in Z and reads as Utc, while the
        // second chest's start time has none and reads as Unspecified.
        EXPECT_EQ(back.UtcTime.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(back.Chests->at(1).StartUnlockTime.Kind(), DateTimeKind::Unspecified);
    }
    // Base64 of the standard alphabet, padded, on one line; no zlib header (0x78).
    EXPECT_EQ(packed.find_first_of("\r\n-_"), std::string::npos);
    // Base64 turns 3 bytes into 4 characters and pads the last group, so a padded text has a
    // length divisible by 4.
    EXPECT_EQ(packed.size() % 4, 0u);
    EXPECT_NE(Corvel::Base64Decode(packed).front(), 0x78);
}

TEST_F(SavedGameTest, DatesAndGuidsAreWrittenInTheirStoredTextAndReadBackWithTheirKind)
{
    const DateTime base(2024, 5, 1, 9, 0, 7, DateTimeKind::Utc);
    struct Case {
        DateTime time;
        const char* text;
        DateTimeKind kind;
    };
    // A tick is 100 nanoseconds. 5'000'000 ticks are half a second and write as .5, 1'234'567
    // ticks need all seven digits, and a whole second writes no decimal point at all.
    const Case cases[] = {
        {DateTime(), "0001-01-01T00:00:00", DateTimeKind::Unspecified},
        {base.AddTicks(5'000'000), "2024-05-01T09:00:07.5Z", DateTimeKind::Utc},
        {base.AddTicks(1'234'567), "2024-05-01T09:00:07.1234567Z", DateTimeKind::Utc},
        {base, "2024-05-01T09:00:07Z", DateTimeKind::Utc},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        GameDataVo data = SmallRecord();
        // Leaves one chest, so the StartUnlockTime searched for in the JSON can only be the one
        // set on the next line.
        data.Chests->resize(1);
        data.Chests->front().StartUnlockTime = tc.time;
        const std::string json = Json(data);
        // The closing quote and brace belong to the search. Without them the default time would
        // also match a text with a stray Z or fraction after it. They rely on StartUnlockTime
        // being the last member of a chest.
        EXPECT_NE(json.find(std::string(R"("StartUnlockTime":")") + tc.text + "\"}"), std::string::npos) << json;
        EXPECT_NE(json.find(R"("Guid":"0f8fad5b-d9cb-469f-a165-70867728950e")"), std::string::npos) << json;

        std::string error;
        GameDataVo back;
        ASSERT_EQ(GameDataFromJson(json, back, error), GameDataRead::Read) << error;
        // Ticks and kind are compared apart, so a lost fraction and a lost Z fail on different
        // lines.
        EXPECT_EQ(back.Chests->front().StartUnlockTime.Ticks(), tc.time.Ticks());
        EXPECT_EQ(back.Chests->front().StartUnlockTime.Kind(), tc.kind);
        EXPECT_EQ(back.Chests->front().Guid, data.Chests->front().Guid);
    }
}

// Draws the line between what a read tolerates and what it refuses. Unknown members, missing
// members and nulls in the places of the first two rows still give a record; a value of the wrong
// kind or out of range refuses the whole text, with the path of the member at fault.
TEST_F(SavedGameTest, NullsAndMissingMembersReadAsTheirDefaultsAndWrongKindsAreNamed)
{
    struct Case {
        const char* json;
        const char* error; // empty: reads
    };
    // Paths use dots for members and zero-based brackets for list items: in Deck [1,-2] the bad
    // value is the second one, so it is named CardsVo.Deck[1]. 4294967296 is 2 to the power 32,
    // one more than 32 bits can hold. A null chest is refused, although a null in place of the
    // whole list is accepted.
    const Case cases[] = {
        {R"({"PlayerVo":{},"Extra":1})", ""},
        {R"({"ApplicationVersion":null,"PlayerVo":{"Name":null},"CardsVo":null,"Chests":null})", ""},
        {R"({"PlayerVo":{"CurrencySoft":"12"}})", "PlayerVo.CurrencySoft: expected a whole number"},
        {R"({"PlayerVo":{"CurrencySoft":4294967296}})", "PlayerVo.CurrencySoft: 4294967296 does not fit"},
        {R"({"PlayerVo":{},"UtcTime":"yesterday"})", "UtcTime: expected a date text"},
        {R"({"PlayerVo":{},"CardsVo":{"Deck":[1,-2]}})", "CardsVo.Deck[1]: -2 does not fit"},
        {R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":{"A":1.5}}})", "CardsVo.ShardsCounts.A: 1.5 does not fit"},
        {R"({"PlayerVo":{},"Chests":[{"Guid":"nope"}]})", "Chests[0].Guid: expected a GUID text"},
        {R"({"PlayerVo":{},"Chests":[null]})", "Chests[0]: expected an object, found null"},
        {R"({"PlayerVo":{},"Chests":[{"IsUnlock":1}]})", "Chests[0].IsUnlock: expected true or false"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.json);
        std::string error;
        GameDataVo data;
        const GameDataRead result = GameDataFromJson(tc.json, data, error);
        // All rows are well-formed JSON, so a refusal has to be about the record's shape and not
        // about the syntax.
        EXPECT_NE(result, GameDataRead::NotJson);
        const bool read = result == GameDataRead::Read;
        EXPECT_EQ(read, *tc.error == '\0') << error;
        if (!read) {
            // rfind with position 0 is a prefix test: the table gives the start of the message,
            // and the reader may add details after it.
            EXPECT_EQ(error.rfind(tc.error, 0), 0u) << error;
        }
    }
    std::string error;
    GameDataVo data;
    // Reads the row of nulls again to look at the values. The version, cards and chests stay
    // empty, while the absent UtcTime becomes the smallest date.
    ASSERT_EQ(GameDataFromJson(cases[1].json, data, error), GameDataRead::Read);
    EXPECT_FALSE(data.ApplicationVersion);
    EXPECT_FALSE(data.CardsVo);
    EXPECT_FALSE(data.Chests);
    EXPECT_EQ(data.UtcTime, DateTime::MinValue());
    // Writing the record back shows which nulls survive: ApplicationVersion, CardsVo and Chests
    // are written as null again, but the null player name has become an empty string.
    EXPECT_EQ(Json(data), R"({"ApplicationVersion":null,"UtcTime":"0001-01-01T00:00:00","PlayerVo":{"Name":"",)"
                          R"("CurrencySoft":0,"CurrencyHard":0,"CurrentRoom":0,"CurrentLevel":0,"CurrentChapter":0,)"
                          R"("CurrentTutorialStep":0},"CardsVo":null,"Chests":null})");
}

TEST_F(SavedGameTest, ALoadTakesTheFileCopyOnlyWhenItIsStrictlyLater)
{
    // The two times are one tick apart, the smallest step the stored text can express, so the
    // comparison has to keep the full fraction to tell them apart.
    const std::string earlier = "2024-05-01T09:00:00Z", later = "2024-05-01T09:00:00.0000001Z";
    struct Case {
        const char* name;
        std::optional<std::string> fileTime, prefTime;
        int expectedSoft; // 1 the file's, 2 the preference's, 0 none
    };
    // The two rows around "equal times" fix the border. A normal save leaves the same time in both
    // copies, so a tie is the everyday case, and it goes to the preference.
    const Case cases[] = {
        {"file only", earlier, std::nullopt, 1},
        {"preference only", std::nullopt, earlier, 2},
        {"file earlier", earlier, later, 2},
        {"equal times", earlier, earlier, 2},
        {"file later", later, earlier, 1},
        {"neither", std::nullopt, std::nullopt, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears what the previous row left. Without this the "preference only" row would still
        // find the file of the row before it.
        Engine::File::Delete(FilePath());
        PlayerPrefs::DeleteKey(kPrefKey);
        // The file's record gets 1 coin and the preference's gets 2, which is what expectedSoft
        // refers to.
        if (tc.fileTime) StoreFile(Pack(RecordJson(1, *tc.fileTime)));
        if (tc.prefTime) StorePref(Pack(RecordJson(2, *tc.prefTime)));
        const auto loaded = Load();
        if (tc.expectedSoft == 0) {
            EXPECT_FALSE(loaded);
            // The last line of the description states the choice; the lines before it describe the
            // two copies.
            EXPECT_EQ(store.ReadCopies().Describe().back(), "load takes: neither (the default record)");
            continue;
        }
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->PlayerVo->CurrencySoft, tc.expectedSoft);
    }
}

// Walks through 5 kinds of breakage, each in the file or in the preference, with and without a
// good copy beside it: 20 combinations. In each one the load must name the stage that failed, fall
// back on the other copy if there is one, and the following save must keep the broken text under a
// new name before replacing it.
TEST_F(SavedGameTest, ABrokenCopyIsSkippedWithItsStageAndABrokenFileIsMovedAsideByTheNextSave)
{
    // The good copy has 7 coins and is from 2024; the record to be broken has 9 and is from 2030.
    // If a broken copy were accepted after all, it would win by its later time and the 9 would
    // give it away.
    const std::string good = Pack(RecordJson(7, "2024-05-01T09:00:00Z"));
    const std::string json = RecordJson(9, "2030-01-01T00:00:00Z");
    // The raw DEFLATE bytes as Pack has them before the Base64 step, needed here to cut the stream
    // in half.
    const auto bytes = DataCompressor::ZipByte2Byte({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
    // compressBound gives the largest size the output can reach. compress then sets wrappedSize to
    // the size really used, and the resize after it cuts off the unused tail, so the Base64 text
    // holds the zlib stream alone.
    std::vector<std::uint8_t> wrapped(compressBound(json.size()));
    uLongf wrappedSize = wrapped.size();
    ASSERT_EQ(compress(wrapped.data(), &wrappedSize, reinterpret_cast<const Bytef*>(json.data()), json.size()), Z_OK);
    wrapped.resize(wrappedSize);

    struct Broken {
        const char* name;
        std::string text;
        const char* stage;
    };
    // Reading goes through Base64, DEFLATE and JSON in that order, and each row passes the stages
    // before the one it names. The zlib-wrapped row is valid compressed data whose header a raw
    // DEFLATE reader does not accept. The last row is good JSON, but a record without a PlayerVo
    // is no saved game.
    const Broken kinds[] = {
        {"not Base64", "this is no base64!", "Base64"},
        {"truncated DEFLATE", Corvel::Base64Encode(std::span(bytes).first(bytes.size() / 2)), "DEFLATE"},
        {"zlib-wrapped", Corvel::Base64Encode(wrapped), "DEFLATE"},
        {"JSON of another shape", Pack(R"([{"PlayerVo":1}])"), "JSON"},
        {"no PlayerVo", Pack(R"({"ApplicationVersion":"1.0","UtcTime":"2030-01-01T00:00:00Z"})"), "JSON"},
    };
    for (const Broken& kind : kinds) {
        for (bool brokenFile : {true, false}) {
            for (bool otherGood : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + (brokenFile ? ", broken file" : ", broken preference") +
                             (otherGood ? ", other copy good" : ", no other copy"));
                Engine::File::Delete(FilePath());
                // The previous round leaves a ".corrupt" file with the text "older", so it is
                // removed along with the two copies.
                Engine::File::Delete(FilePath() + ".corrupt");
                PlayerPrefs::DeleteKey(kPrefKey);
                if (brokenFile) StoreFile(kind.text);
                else StorePref(kind.text);
                if (otherGood) {
                    if (brokenFile) StorePref(good);
                    else StoreFile(good);
                }
                // A new capture for each combination, since the check below expects exactly one
                // error and must not count those of earlier rounds.
                LogCapture log;
                const auto loaded = Load();
                EXPECT_EQ(static_cast<bool>(loaded), otherGood);
                if (loaded) {
                    EXPECT_EQ(loaded->PlayerVo->CurrencySoft, 7);
                }
                const std::string copy = brokenFile ? "file '" + FilePath() + "'" : "preference 'GameData'";
                EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's " + copy + " is skipped: reading stopped at " +
                                                             kind.stage + ":"))
                    << (log.Size() ? log.Entries().front().message : "");
                // One error for the broken copy and none for the other, be it good or absent: a
                // copy that is not there is no damage.
                EXPECT_EQ(log.Count(LogType::Error), 1u);

                // A copy moved aside earlier stays; this one takes the next free name.
                Engine::File::WriteAllText(FilePath() + ".corrupt", "older");
                ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
                EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".corrupt"), "older");
                // The kept name tells where the text came from. A broken file goes to ".corrupt",
                // here with the suffix .1 because that name is taken; a broken preference becomes
                // the file ".preference.corrupt". In each round exactly one of the two may appear.
                EXPECT_EQ(Engine::File::TryReadAllText(FilePath() + ".corrupt.1"),
                          brokenFile ? std::optional<std::string>(kind.text) : std::nullopt);
                EXPECT_EQ(Engine::File::TryReadAllText(FilePath() + ".preference.corrupt"),
                          brokenFile ? std::nullopt : std::optional<std::string>(kind.text));
                // After the save both copies hold one text again, so the broken one has been
                // replaced as well.
                EXPECT_EQ(Engine::File::ReadAllText(FilePath()), PlayerPrefs::GetString(kPrefKey));
                // Frees the names for the next combination, which expects to find its own text
                // under them.
                Engine::File::Delete(FilePath() + ".corrupt.1");
                Engine::File::Delete(FilePath() + ".preference.corrupt");
            }
        }
    }
}

TEST_F(SavedGameTest, ASaveStoresTheSameTextInBothCopiesAndReportsWhatCouldNotBeStored)
{
    // Written in full: the file (no temporary left) and the flushed preference hold one text.
    ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
    EXPECT_EQ(Engine::File::ReadAllText(FilePath()), kSmallRecordPacked);
    EXPECT_EQ(PlayerPrefs::GetString(kPrefKey), kSmallRecordPacked);
    // The value being readable is not enough, since preferences can hold a change in memory only.
    // This shows that the save also flushed it.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_FALSE(Engine::File::Exists(FilePath() + ".tmp"));

    // The file cannot be written (its temporary's name is taken by a folder): the
    // preference still is, and the save counts; the file's older text is kept aside.
    Engine::Directory::CreateDirectory(FilePath() + ".tmp");
    // 999 coins, against 120 in the record stored above, shows which save a later load returns.
    GameDataVo changed = SmallRecord();
    changed.PlayerVo->CurrencySoft = 999;
    {
        LogCapture log;
        EXPECT_EQ(Save(changed), (std::pair<bool, int>{true, 0}));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's file '" + FilePath() + "' was not written"));
        EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".stale"), kSmallRecordPacked) << "the old file stays whole";
        EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 999) << "the preference copy is the one there";
    }

    // Neither can be stored: the preferences have no file (its folder is a plain file).
    const std::string blocker = Engine::AppPaths::PersistentDataPath() + "/blocker";
    // Nothing can be created below a plain file, so preferences opened under this path have no
    // place on the disk. The folder in the way of the file's temporary is still there from the
    // step before, so both copies are now blocked.
    Engine::File::WriteAllText(blocker, "x");
    {
        LogCapture log;
        PlayerPrefs::Open(blocker + "/prefs.sqlite");
        // Code 1 is the report for a save that reached neither copy. As long as one copy takes the
        // record, the result stays {true, 0}.
        EXPECT_EQ(Save(changed), (std::pair<bool, int>{false, 1}));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's file"));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's preference 'GameData' was not written to the disk"));
    }
}

// Saves leave the caller at once: the record is taken as it stands, one writer stores the
// saves in order, a save still waiting takes a later one's record, and each save is
// reported done, once, in order, on the main thread through its queue once the write that
// holds its record (or a later one) finished.
TEST_F(SavedGameTest, SavesAreWrittenInOrderByOneWriterAndReportedDoneOnlyOnceWritten)
{
    std::vector<int> reported;
    std::vector<bool> onMainThread;
    GameDataVo data = SmallRecord();
    for (int soft = 1; soft <= 40; ++soft) {
        data.PlayerVo->CurrencySoft = soft;
        // Moves the time on by one tick, so each of the 40 records is strictly later than the one
        // before it.
        data.UtcTime = data.UtcTime.AddTicks(1);
        // `soft` is captured by value because the callbacks run after the loop has ended and its
        // counter is gone. The two vectors are captured by reference and outlive the deliveries
        // below.
        store.Save(data, [&, soft](bool success, int code) {
            EXPECT_TRUE(success);
            EXPECT_EQ(code, 0);
            reported.push_back(soft);
            onMainThread.push_back(Engine::MainThread::IsMainThread());
        });
    }
    // The record was taken at the save: changing it afterwards changes nothing stored.
    data.PlayerVo->CurrencySoft = -5;
    EXPECT_TRUE(reported.empty()) << "a save is reported by the frame after its write, never inside Save";

    // The reports come through the frame's main-thread queue.
    for (int frame = 0; frame < 600 && reported.size() < 40; ++frame) {
        // Each step runs one frame, in which the reports waiting for the main thread are
        // delivered. The short sleep gives the writer time between frames, and the limit of 600
        // frames turns a lost report into a failed check rather than an endless loop.
        Engine::Runtime::Step();
        if (reported.size() < 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // There may be fewer than 40 writes, since a waiting save can take over a later record, but
    // there must still be 40 reports, one for each call.
    ASSERT_EQ(reported.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(reported[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(std::count(onMainThread.begin(), onMainThread.end(), true), 40);

    const StoredCopies<GameDataVo> copies = store.ReadCopies();
    // Checked with ASSERT because the lines below dereference the records.
    ASSERT_TRUE(copies.file.Clean());
    ASSERT_TRUE(copies.preference.Clean());
    // The last save's 40 and not the -5 set afterwards. PlayerVo is held by a shared pointer, so
    // Save has to take the player's values and not just the pointer; otherwise the later change
    // would reach the stored copies.
    EXPECT_EQ(copies.file.record->PlayerVo->CurrencySoft, 40);
    EXPECT_EQ(copies.preference.record->PlayerVo->CurrencySoft, 40);
    // The counters of saves asked for and done agree once no save is waiting or being written.
    EXPECT_EQ(SavesSoFar().asked, SavesSoFar().done);
}

// What reads or removes the saved game first waits for the saves asked for before it, and
// the runtime's shutdown writes and reports every save it still holds.
TEST_F(SavedGameTest, LoadsRemovalsAndTheShutdownSeeEverySaveAskedForBeforeThem)
{
    GameDataVo data = SmallRecord();
    data.PlayerVo->CurrencySoft = 77;
    // An empty callback is accepted: the save is written all the same, just without a report. Load
    // follows at once with no wait in the test, so the 77 can only be there if the load itself
    // waited for the writer.
    store.Save(data, {});
    EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 77);

    // A removal that did not wait could run before this write, and the writer would then put both
    // copies back after they had been deleted.
    store.Save(data, {});
    store.Remove();
    EXPECT_FALSE(Engine::File::Exists(FilePath()));
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));

    bool done = false;
    data.PlayerVo->CurrencySoft = 78;
    // The callback refers to the local `done`, and the check right after Shutdown needs the report
    // delivered during the shutdown and not in some later frame.
    store.Save(data, [&](bool success, int) { done = success; });
    Engine::Runtime::Shutdown();
    EXPECT_TRUE(done);
    // The runtime is started again before the copies are read, so what they hold was written by
    // the run that has ended. It also leaves a running engine for the rest of the test.
    Engine::Runtime::Initialize(Engine::RuntimeConfig{});
    const auto copies = store.ReadCopies();
    ASSERT_TRUE(copies.file.Clean());
    ASSERT_TRUE(copies.preference.Clean());
    EXPECT_EQ(copies.preference.record->PlayerVo->CurrencySoft, 78);
}

TEST_F(SavedGameTest, DeleteAllClearsThePreferencesAndTheFilesOfTheDataFolderButNotItsSubfolders)
{
    ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
    const std::string folder = Engine::AppPaths::PersistentDataPath();
    // DeleteAll is expected to remove only files lying directly in the data folder, so a file one
    // level down serves as the witness.
    Engine::Directory::CreateDirectory(folder + "/sub");
    Engine::File::WriteAllText(folder + "/sub/kept", "x");
    DataHelper::DeleteAll();
    EXPECT_FALSE(Engine::File::Exists(FilePath()));
    EXPECT_TRUE(Engine::File::Exists(folder + "/sub/kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));
    // The open preference store stays usable: the deletion reaches its file on the next save.
    EXPECT_TRUE(Engine::File::Exists(PlayerPrefs::FilePath()));
    EXPECT_TRUE(PlayerPrefs::Save());
    // Closing and opening makes the preferences read their file again. If the deletion had changed
    // only the memory, the key would come back here.
    PlayerPrefs::Close();
    PlayerPrefs::Open();
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));
}

namespace {

// Runs the saved game through the controller of a booted main scene. A test prepares the copies
// first if it needs them, boots, and then compares three views: the record published by the load,
// the live services, and what a new store reads back from the copies.
class SavedGameSceneTest : public FlowTest::FlowTestBase {
protected:
    void TearDown() override
    {
        // The subscription's callback writes into this fixture, so it is disposed before the base
        // class takes the scene down. It is null in the tests that boot without watching the load.
        if (loadedSub) loadedSub->Dispose();
        FlowTestBase::TearDown();
    }
    // Boots Main, keeping what OnDataLoaded published in `loaded`.
    std::shared_ptr<Engine::DiContainer> BootWatchingLoad()
    {
        // The subscription is made in the hook that BootMain hands the container to, because the
        // data is loaded during the boot itself. Subscribing after BootMain returned would miss
        // the event.
        return BootMain([this](Engine::DiContainer& c) {
            loadedSub = c.Resolve<IGameDataController>()->OnDataLoaded()->Subscribe(
                [this](const LoadedData& d) { loaded = d; });
        });
    }
    // Stays empty until a load is published, so tests can tell "nothing was published" from "the
    // default record was published".
    std::optional<LoadedData> loaded;
    Engine::DisposablePtr loadedSub;

    std::string FilePath() const { return Engine::AppPaths::PersistentDataPath() + "/gamedata"; }
    static std::shared_ptr<GameDataVo> Stored()
    {
        // Reads through a new store object and applies the same choice between the copies as a
        // load. Tests call it directly after a change without waiting, relying on reads to wait
        // for the saves asked for before them. It gives null when there is no usable copy.
        return GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies().Chosen();
    }
    // The saves reported done so far (the writer's reports delivered first).
    static std::size_t Saves(const LogCapture& log)
    {
        GameDataLocalStorage::WaitForWrites();
        std::size_t n = 0;
        // Counts by the start of the controller's log line, so rewording that line makes the count
        // drop to 0 and not fail to compile.
        for (const auto& e : log.Entries())
            if (e.message.rfind("[GameDataController] SaveLocalData() complete success = True", 0) == 0) ++n;
        return n;
    }
};

} // namespace

TEST_F(SavedGameSceneTest, AFirstStartUsesTheDefaultRecordAndWritesNothingUntilTheFirstSave)
{
    auto container = BootWatchingLoad();
    ASSERT_TRUE(container);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsDefaultData);
    // Starting with defaults is not progress, so neither copy may exist after the boot.
    EXPECT_FALSE(Engine::File::Exists(FilePath()));
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));

    // A chest is progress: it is saved at once, and the record names the application.
    auto chests = container->Resolve<IChestDataService>();
    chests->AddChest("Data_Chest_Infos_Wooden");
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Chests->size(), 1u);
    EXPECT_EQ(stored->ApplicationVersion, Engine::Application::Version());
    // The controller's save goes to both copies in one text, like a save made directly through the
    // store.
    EXPECT_EQ(Engine::File::ReadAllText(FilePath()), PlayerPrefs::GetString(kPrefKey));
}

TEST_F(SavedGameSceneTest, ARecordWithoutCardsGetsTheDefaultSetAndIsWrittenOnceWithItsChests)
{
    // The record has no CardsVo and also lacks some player members. It is the only copy, so it is
    // used in spite of that, with defaults for what is missing.
    const std::string json =
        R"({"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:00:00Z","PlayerVo":{"Name":"P","CurrencySoft":40,)"
        R"("CurrentLevel":2},"Chests":[{"Id":"Data_Chest_Infos_Wooden","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"},{"Id":"Data_Chest_Infos_Wooden","Guid":)"
        R"("7c9e6679-7425-40de-944b-e07fc1f90ae7","IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"}]})";
    // The file is put there before the boot, when the data folder may not exist yet.
    Engine::Directory::CreateDirectory(Engine::AppPaths::PersistentDataPath());
    Engine::File::WriteAllText(FilePath(), DataCompressor::ZipStr2Str(json));

    // Opened before the boot, because the save that is counted below happens during it.
    LogCapture log;
    auto container = BootWatchingLoad();
    ASSERT_TRUE(container);
    ASSERT_TRUE(loaded);
    // Filling in the cards does not turn the record into a default one: it still counts as loaded,
    // and its 40 coins, level 2 and two chests reach the services.
    EXPECT_FALSE(loaded->IsDefaultData);
    EXPECT_EQ(container->Resolve<IPlayer>()->CurrencySoft()->Value(), 40);
    EXPECT_EQ(Brimrock::Services::ServicesHub::Instance().LevelService()->CurrentLevel(), 2);
    EXPECT_EQ(container->Resolve<IChestDataService>()->GetChestsVo()->size(), 2u);

    // Exactly one: the missing cards call for a save, and the services taking over the loaded data
    // must not each add another.
    EXPECT_EQ(Saves(log), 1u);
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->Chests);
    // The save brought about by the missing cards has to carry the chests of the same record. One
    // that went out without them would replace both copies and lose them for good.
    EXPECT_EQ(stored->Chests->size(), 2u);
    ASSERT_TRUE(stored->CardsVo);
    EXPECT_EQ(stored->CardsVo->Cards.size(), 3u);
}

TEST_F(SavedGameSceneTest, AResetPutsTheDefaultsInUseAndWritesThem)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto player = container->Resolve<IPlayer>();
    auto cards = container->Resolve<ICardsDataService>();
    auto chests = container->Resolve<IChestDataService>();
    auto controller = container->Resolve<IGameDataController>();
    auto levels = Brimrock::Services::ServicesHub::Instance().LevelService();
    // Moves each part away from its default first, so that the checks after the reset cannot pass
    // by values that were never changed.
    player->SetCurrentChapter(1);
    player->SetCurrentLevel(3);
    player->SetCurrentTutorialStep(5);
    player->SetCurrencySoft(500);
    // The level service keeps a current level of its own beside the player's, so both are set here
    // and both are checked after the reset.
    levels->SetCurrentLevel(3);
    cards->AddNewCard("Knight", true);
    chests->AddChest("Data_Chest_Infos_Wooden");
    // Shows that the progress really was stored, so the empty chest list found later must have
    // been written by the reset.
    ASSERT_EQ(Stored()->Chests->size(), 1u);

    int resets = 0;
    auto sub = controller->OnReset()->Subscribe([&] { ++resets; });
    controller->Reset();
    EXPECT_EQ(resets, 1);
    // Compared as a whole: the default name and six zeros, including the chapter, level and
    // tutorial step set above.
    EXPECT_EQ(*player->DataVo(), (PlayerVo{"Player", 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cards->GetCardsVo().size(), 3u);
    EXPECT_TRUE(chests->GetChestsVo()->empty());
    EXPECT_EQ(levels->CurrentLevel(), 0);

    const auto stored = Stored();
    ASSERT_TRUE(stored);
    // The stored player must equal the live one. A reset that changed only the memory would bring
    // the old progress back at the next start.
    EXPECT_EQ(*stored->PlayerVo, *player->DataVo());
    EXPECT_EQ(stored->CardsVo->Cards.size(), 3u);
    EXPECT_TRUE(stored->Chests->empty());
    sub->Dispose();
}

TEST_F(SavedGameSceneTest, WithNeitherCopyStorableTheGameGoesOnAndEverySaveLogsTheError)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    // Taken before the folders are set anew, since the path is built from the data folder in use
    // until then.
    const std::string blocker = Engine::AppPaths::PersistentDataPath() + "/blocker";
    Engine::File::WriteAllText(blocker, "x");
    // From here the data folder lies below a plain file and cannot be created. The preferences
    // follow on the next line, so both copies fail for the already running scene.
    Engine::AppPaths::Configure({Engine::AppPaths::ContentPath(), "", "", blocker + "/data", ""});
    PlayerPrefs::Open(blocker + "/prefs.sqlite");

    LogCapture log;
    auto bus = container->Resolve<Engine::SignalBus>();
    // The second save is fired without waiting for the first. Even if the two end up in one write,
    // each has its own report, hence the two error lines expected below.
    bus->Fire<SignalSaveGame>();
    bus->Fire<SignalSaveGame>();
    // The error lines are logged when the reports are delivered, so the log can be counted only
    // after this.
    GameDataLocalStorage::WaitForWrites();
    std::size_t errors = 0;
    for (const auto& e : log.Entries())
        if (e.type == LogType::Error && e.message == "[GameDataController] SaveLocalData() error responseCode = 1") ++errors;
    EXPECT_EQ(errors, 2u);
    EXPECT_TRUE(container->Resolve<IPlayer>()->DataVo()) << "the record stays in use";
}

TEST_F(SavedGameSceneTest, ASavedPlaceOutsideTheContentIsMovedOntoItsNearestLocationWithAWarning)
{
    // The content has one chapter of four locations (the tutorial's and three).
    struct Case {
        int chapter, level;
        int wantChapter, wantLevel;
    };
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto controller = container->Resolve<IGameDataController>();
    auto player = container->Resolve<IPlayer>();
    auto levels = Brimrock::Services::ServicesHub::Instance().LevelService();
    int minute = 0;
    // Chapter and level are each brought into range: chapters allow only 0, levels 0 to 3. So {5,
    // 1} keeps its level and becomes {0, 1}, {0, 9} stops at the last level 3, and {-1, -3} rises
    // to {0, 0}. {0, 2} exists and serves as the row without a warning.
    for (const Case& c : {Case{5, 1, 0, 1}, Case{0, 9, 0, 3}, Case{-1, -3, 0, 0}, Case{0, 2, 0, 2}}) {
        const std::string at = "chapter " + std::to_string(c.chapter) + ", level " + std::to_string(c.level);
        // The minute is padded to two digits, giving 09:00 to 09:03, so each row's record is a
        // valid date later than the row before it.
        const std::string json = R"({"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:)" +
                                 std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
                                 R"(:00Z","PlayerVo":{"Name":"P","CurrencySoft":40,"CurrentChapter":)" +
                                 std::to_string(c.chapter) + R"(,"CurrentLevel":)" + std::to_string(c.level) + "}}";
        ++minute;
        // The previous load's save lands first: the copies below are what this load finds.
        GameDataLocalStorage::WaitForWrites();
        Engine::Directory::CreateDirectory(Engine::AppPaths::PersistentDataPath());
        Engine::File::WriteAllText(FilePath(), DataCompressor::ZipStr2Str(json));
        // Both copies get the same record, so the row does not depend on which of them the load
        // chooses.
        PlayerPrefs::SetString(kPrefKey, DataCompressor::ZipStr2Str(json));
        LogCapture log;
        // Loads again into the running scene, so each row also replaces the place left by the row
        // before it.
        controller->LoadLocalData({});
        EXPECT_EQ(player->CurrentChapter(), c.wantChapter) << at;
        EXPECT_EQ(player->CurrentLevel(), c.wantLevel) << at;
        EXPECT_EQ(levels->CurrentLevel(), c.wantLevel) << at << ": the level service names the same location";
        std::size_t warnings = 0;
        for (const auto& e : log.Entries())
            if (e.type == LogType::Warning &&
                e.message == "[GameDataController] The saved " + at + " names no location of the content: chapter " +
                                 std::to_string(c.wantChapter) + ", level " + std::to_string(c.wantLevel) + " is played")
                ++warnings;
        // One warning if the place had to be moved and none otherwise. Because the count is exact,
        // a repeated warning fails as well.
        EXPECT_EQ(warnings, c.chapter == c.wantChapter && c.level == c.wantLevel ? 0u : 1u) << at;
    }
}

// ---------------------------------------------------------------- damage and failed copies

namespace {

// One day before kLater. In the rows below that pair a damaged copy with a clean one, the damaged
// copy has the later time, so the rule of the later copy alone would choose the wrong one.
const std::string kEarlier = "2024-05-01T09:00:00Z";
const std::string kLater = "2024-05-02T09:00:00Z";

// A record of `soft` coins at `time` whose JSON text went through `damage`.
std::string Damaged(int soft, const std::string& time, const std::string& from, const std::string& to)
{
    // The damage is done to the JSON before packing, so the Base64 and DEFLATE stages pass and
    // only the reading of the record meets it. `from` must appear in the text exactly as
    // RecordJson writes it.
    return Pack(Replaced(RecordJson(soft, time), from, to));
}

} // namespace

// Each damage of one copy, or of both: the load takes the right copy (a clean one before a
// damaged one, the later of two alike, or none), names the damage by the member's place,
// and the next save keeps every copy it replaces that was damaged.
TEST_F(SavedGameTest, ADamagedCopyIsNamedByItsMemberAndTheCleanCopyIsTakenWithNothingLost)
{
    const std::string file = "file '" + FilePath() + "'";
    const std::string pref = "preference 'GameData'";
    struct Case {
        const char* name;
        std::optional<std::string> file, pref;
        int soft;                        // the coins of the record loaded; -1: none
        std::vector<std::string> errors; // each in one error line
        bool fileKept = false, prefKept = false; // by the next save, as damaged copies
    };
    // 1e400 is beyond the range of a double, which ends near 1.8e308. The reader then refuses the
    // text as a whole, so this copy is skipped and not merely marked as damaged.
    const std::string huge = R"("CurrencySoft":1e400)";
    // There are two degrees of harm. A text that cannot be read as a record is "skipped" and
    // offers nothing to load; one with unknown, missing or negative members is "damaged" and can
    // still be used when no clean copy exists. A mangled name gives two findings, the unknown
    // member and the missing one. With both copies damaged the later wins: 9 coins over 7.
    const Case cases[] = {
        {"1e400 in the preference, the file intact", Pack(RecordJson(7, kEarlier)),
         Damaged(8, kLater, R"("CurrencySoft":8)", huge), 7,
         {"The saved game's " + pref + " is skipped: reading stopped at JSON: not JSON: "}, false, true},
        {"1e400 in the file, the preference intact", Damaged(7, kLater, R"("CurrencySoft":7)", huge),
         Pack(RecordJson(8, kEarlier)), 8, {"The saved game's " + file + " is skipped: reading stopped at JSON: "}, true},
        {"1e400 in both", Damaged(7, kLater, R"("CurrencySoft":7)", huge), Damaged(8, kLater, R"("CurrencySoft":8)", huge),
         -1, {file + " is skipped", pref + " is skipped"}, true, true},
        {"a mangled member name in the later file", Damaged(9, kLater, "CurrencySoft", "CurrencDSoft"),
         Pack(RecordJson(8, kEarlier)), 8,
         {"The saved game's " + file + " is damaged (PlayerVo.CurrencDSoft: an unknown member; PlayerVo.CurrencySoft: "
          "missing (its default is used)): the " + pref + " is used"}, true},
        {"a mangled member name in the only copy", std::nullopt, Damaged(9, kLater, "CurrentRoom", "CurrentRooM"), 9,
         {"The saved game's " + pref + " is damaged (PlayerVo.CurrentRooM: an unknown member; PlayerVo.CurrentRoom: "
          "missing (its default is used)): it is used, no clean copy being there"}, false, true},
        {"a member of the wrong type in the later preference", Pack(RecordJson(7, kEarlier)),
         Damaged(9, kLater, R"("CurrencyHard":3)", R"("CurrencyHard":"3")"), 7,
         {pref + " is skipped: reading stopped at JSON: not a saved game: PlayerVo.CurrencyHard: expected a whole number"},
         false, true},
        {"a negative amount in the later preference", Pack(RecordJson(7, kEarlier)),
         Damaged(9, kLater, R"("CurrencyHard":3)", R"("CurrencyHard":-5)"), 7,
         {pref + " is damaged (PlayerVo.CurrencyHard: -5 is negative (0 is used)): the " + file + " is used"}, false,
         true},
        {"a missing record part in the later file", Damaged(9, kLater, R"(,"Chests":[])", ""),
         Pack(RecordJson(7, kEarlier)), 7, {file + " is damaged (Chests: missing (its default is used))"}, true},
        {"both damaged: the later one is taken", Damaged(7, kEarlier, R"("Name":"P",)", ""),
         Damaged(9, kLater, R"("CurrentLevel":1)", R"("CurrentLevel":1,"X":0)"), 9,
         {file + " is damaged (PlayerVo.Name: missing (its default is used)): the " + pref + " is used",
          pref + " is damaged (PlayerVo.X: an unknown member): it is used, no clean copy being there"},
         true, true},
        {"a copy of the first stored version", std::string(kSmallRecordPacked), std::nullopt, 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names of kept copies are cleared too. A leftover would push the next one to a
        // numbered name, and the check below would then read the text of an earlier row.
        for (const std::string& name : {FilePath(), FilePath() + ".corrupt", FilePath() + ".preference.corrupt"})
            Engine::File::Delete(name);
        PlayerPrefs::DeleteKey(kPrefKey);
        if (c.file) StoreFile(*c.file);
        if (c.pref) StorePref(*c.pref);

        LogCapture log;
        const auto loaded = Load();
        ASSERT_EQ(static_cast<bool>(loaded), c.soft >= 0);
        if (loaded) {
            EXPECT_EQ(loaded->PlayerVo->CurrencySoft, c.soft);
            // A negative amount is replaced by 0 in the record handed out, even when the copy is
            // damaged and used.
            EXPECT_GE(loaded->PlayerVo->CurrencyHard, 0);
        }
        // Together with the search below this makes the list complete: each expected error is
        // there, and there is no other.
        EXPECT_EQ(log.Count(LogType::Error), c.errors.size());
        for (const std::string& error : c.errors)
            EXPECT_TRUE(log.Contains(LogType::Error, error)) << error << "\n"
                                                             << (log.Size() ? log.Entries().front().message : "");

        // The copies the save replaces: a damaged one is kept, a clean one is not.
        ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
        // The kept text must equal the damaged copy exactly as it was stored, still packed. Where
        // nothing should be kept, the file must not exist, which reads as nullopt.
        EXPECT_EQ(Engine::File::TryReadAllText(FilePath() + ".corrupt"), c.fileKept ? c.file : std::nullopt);
        EXPECT_EQ(Engine::File::TryReadAllText(FilePath() + ".preference.corrupt"), c.prefKept ? c.pref : std::nullopt);
        EXPECT_EQ(Engine::File::ReadAllText(FilePath()), kSmallRecordPacked);
    }
}

// --print-save shows the damage it found, and a load stays away from records bigger than
// the game could make.
TEST_F(SavedGameTest, TheReportNamesTheDamageAndOversizedListsAreRefused)
{
    StoreFile(Damaged(9, kLater, "CurrencySoft", "CurrencDSoft"));
    const auto lines = store.ReadCopies().Describe();
    // One line for the file, one for the preference and one for the choice.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("present; damaged: PlayerVo.CurrencDSoft: an unknown member; PlayerVo.CurrencySoft: "
                            "missing (its default is used); UtcTime 2024-05-02T09:00:00Z"),
              std::string::npos)
        << lines[0];
    // The damaged file is still taken here, because no preference was stored beside it.
    EXPECT_EQ(lines[2], "load takes: file '" + FilePath() + "'");

    struct Case {
        std::string member; // in place of the record's cards and chests
        const char* error;
    };
    // Builds a JSON list of n equal items, with a comma before each one but the first: item x and
    // n = 3 give [x,x,x].
    auto list = [](const std::string& item, std::size_t n) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + item;
        return text + "]";
    };
    const std::string chest = R"({"Id":"Data_Chest_Infos_Wooden","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                              R"("IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"})";
    std::string shards = "{";
    // Running to and including the limit makes one kind too many: K0 to K1000 are 1001 members
    // when 1000 are allowed. The names differ, so they count as separate kinds.
    for (std::size_t i = 0; i <= MaxStoredShardKinds; ++i) shards += (i ? ",\"K" : "\"K") + std::to_string(i) + "\":1";
    shards += "}";
    // Each row is exactly one over its limit, and its items are otherwise valid, so the count
    // alone is the reason for the refusal.
    const Case cases[] = {
        {R"("CardsVo":null,"Chests":)" + list(chest, MaxStoredChests + 1),
         "Chests: 1001 chests, more than the 1000 a record may hold"},
        {R"("CardsVo":{"Cards":)" + list(R"({"Id":1,"CardId":"Ranger","Level":1})", MaxStoredCards + 1) +
             R"(,"Deck":[],"ShardsCounts":{}},"Chests":[])",
         "CardsVo.Cards: 10001 cards, more than the 10000 a record may hold"},
        {R"("CardsVo":{"Cards":[],"Deck":[],"ShardsCounts":)" + shards + R"(},"Chests":[])",
         "CardsVo.ShardsCounts: 1001 card kinds, more than the 1000 a record may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string record = Replaced(RecordJson(9, kLater), R"("CardsVo":null,"Chests":[])", c.member);
        std::string error;
        GameDataVo data;
        // A list that is too long refuses the whole record; it is not cut down to the limit, which
        // would silently drop progress.
        EXPECT_EQ(GameDataFromJson(record, data, error), GameDataRead::NotARecord);
        EXPECT_EQ(error, c.error);
    }
}

// The clock went back and one copy could not take a save: the copy that did is the one the
// next start takes, and the other's older save is kept aside, not left to win.
TEST_F(SavedGameTest, ASaveThatOnlyOneCopyTookIsTheOneTheNextLoadTakes)
{
    GameDataVo ahead = SmallRecord();
    ahead.UtcTime = DateTime(2024, 5, 2, 9, 0, 0, DateTimeKind::Utc); // run A, its clock a day ahead
    // 1 coin marks the save of run A and 2 coins mark the save of run B.
    ahead.PlayerVo->CurrencySoft = 1;
    ASSERT_EQ(Save(ahead), (std::pair<bool, int>{true, 0}));
    // The packed text of run A, kept to recognise it later in the files set aside.
    const std::string aheadText = PlayerPrefs::GetString(kPrefKey);

    // Run B, on the right clock: its file's temporary is blocked.
    GameDataVo now = SmallRecord();
    // SmallRecord is from 1 May and run A's save from 2 May. If A's file stayed in place, it would
    // be strictly later than B's preference copy and win the next load although it is the older
    // save.
    now.PlayerVo->CurrencySoft = 2;
    Engine::Directory::CreateDirectory(FilePath() + ".tmp");
    {
        LogCapture log;
        EXPECT_EQ(Save(now), (std::pair<bool, int>{true, 0}));
        EXPECT_TRUE(log.Contains(LogType::Warning, "its older contents were moved to '" + FilePath() + ".stale'"));
    }
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".stale"), aheadText);
    EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 2) << "run C takes run B's save";

    // Again: the first stale copy stays, the next takes the next free name.
    Engine::Directory::Delete(FilePath() + ".tmp", true);
    // Puts run A's record back in both copies, so the same failure can be played through a second
    // time.
    ASSERT_EQ(Save(ahead), (std::pair<bool, int>{true, 0}));
    Engine::Directory::CreateDirectory(FilePath() + ".tmp");
    ASSERT_EQ(Save(now), (std::pair<bool, int>{true, 0}));
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".stale"), aheadText);
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".stale.1"), aheadText);
    EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 2);
    Engine::Directory::Delete(FilePath() + ".tmp", true);

    // The other way round: the preference store cannot write; the file takes the save and
    // the preference's older text is kept as a file of its own, once.
    ASSERT_EQ(Save(ahead), (std::pair<bool, int>{true, 0}));
    const std::string blocker = Engine::AppPaths::PersistentDataPath() + "/blocker";
    Engine::File::WriteAllText(blocker, "x");
    PlayerPrefs::Open(blocker + "/prefs.sqlite");
    // The preferences were just opened at another path, so A's text is put in again by hand. It is
    // held in memory, since this store cannot write its file.
    PlayerPrefs::SetString(kPrefKey, aheadText);
    EXPECT_EQ(Save(now), (std::pair<bool, int>{true, 0}));
    // The text from the preference shares the numbering of the stale files: ".stale" and
    // ".stale.1" are taken, so it becomes ".stale.2".
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".stale.2"), aheadText);
    // The key has to go as well as being copied aside. Left in place, A's later time would beat
    // the file that has just taken B's save.
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));
    EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 2);
    // The preferences are still blocked for this save, yet it must succeed through the file and
    // add no further kept copy.
    EXPECT_EQ(Save(now), (std::pair<bool, int>{true, 0}));
    EXPECT_FALSE(Engine::File::Exists(FilePath() + ".stale.3")) << "one kept copy a session";
}

// Two damaged starts in a row: each damaged file is kept under its own number.
TEST_F(SavedGameTest, TwoDamagesInARowKeepBothDamagedCopies)
{
    // Both damages change the last letter of a member name, so the records stay readable and count
    // as damaged. The two texts differ, which shows later that each was kept under its own name.
    const std::string first = Damaged(5, kEarlier, "CurrencySoft", "CurrencySofu");
    const std::string second = Damaged(6, kLater, "CurrentChapter", "CurrentChaptes");
    for (const std::string& damaged : {first, second}) {
        StoreFile(damaged);
        // The save of the round before also filled the preference with a clean copy. Removing it
        // leaves the damaged file as the only one, so the load has to use it.
        PlayerPrefs::DeleteKey(kPrefKey);
        ASSERT_TRUE(Load());
        ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
    }
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".corrupt"), first);
    EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".corrupt.1"), second);
    // A clean start after them moves nothing.
    ASSERT_TRUE(Load());
    // Both copies are clean by now, written by the last save of the loop, so replacing them leaves
    // nothing to keep.
    ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
    EXPECT_FALSE(Engine::File::Exists(FilePath() + ".corrupt.2"));
}
