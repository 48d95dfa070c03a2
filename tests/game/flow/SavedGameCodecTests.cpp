// The saved game's text is written and read as it goes, without a document tree: held to
// the tree-built writer and reader it replaced (tests/game/flow/SavedGameTreeCodec.*), to
// the byte for what it writes and to the answer (stage, error, damage, record) for every
// text it reads, whether stored by an earlier version, damaged, cut or hostile.
#include "game/flow/DataCompressor.h"
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"
#include "tests/game/flow/SavedGameTreeCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Brimrock::Flow;
using BrimTest::TreeCodec::TreeDecodeJson;
using BrimTest::TreeCodec::TreeGameDataToJson;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::Json::Value;

namespace {

const JsonSerializerSettings kSettings;

GameDataVo Filled()
{
    GameDataVo data;
    data.ApplicationVersion = "1.0.3";
    data.UtcTime = DateTime(2024, 5, 1, 9, 0, 0, 500, DateTimeKind::Utc);
    data.PlayerVo = std::make_shared<PlayerVo>(PlayerVo{"Player", 120, 5, 2, 1, 0, 4});
    data.CardsVo = std::make_shared<CardsVo>();
    data.CardsVo->Cards = {{1, "Ranger", 2}, {2, "Knight", 1}};
    data.CardsVo->Deck = {1, 2};
    data.CardsVo->ShardsCounts["Knight"] = 3;
    data.CardsVo->ShardsCounts["Ranger"] = 0;
    data.Chests = std::make_shared<ChestList>();
    data.Chests->push_back({"Data_Chest_Infos_Wooden", Engine::Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), true,
                            DateTime(2024, 5, 1, 8, 30, 0, DateTimeKind::Utc)});
    data.Chests->push_back({"Data_Chest_Infos_Wooden", Engine::Guid(), false, DateTime()});
    return data;
}

// The answer a load gets for the JSON text, through the game's reader and through the tree.
void ExpectSameAnswer(const std::string& json)
{
    SCOPED_TRACE(json.size() > 300 ? json.substr(0, 300) + "..." : json);
    const StoredCopy<GameDataVo> tree = TreeDecodeJson(json, true);
    const StoredCopy<GameDataVo> now = UnpackSavedGame(DataCompressor::ZipStr2Str(json), true);
    EXPECT_EQ(now.failedStage, tree.failedStage);
    EXPECT_EQ(now.error, tree.error);
    EXPECT_EQ(now.damage, tree.damage);
    EXPECT_EQ(now.json, tree.json);
    ASSERT_EQ(static_cast<bool>(now.record), static_cast<bool>(tree.record)) << now.error;
    if (tree.record) {
        EXPECT_EQ(TreeGameDataToJson(*now.record, kSettings), TreeGameDataToJson(*tree.record, kSettings));
        EXPECT_EQ(now.record->UtcTime.Kind(), tree.record->UtcTime.Kind());
    }
}

} // namespace

// Every kind of field and odd content in each: no record part, empty lists, names with
// quotes, control characters, non-ASCII and bytes that are not UTF-8, and each number at
// the ends of its range.
TEST(SavedGameCodecTest, TheWriterWritesTheTreesBytesForEveryKindOfField)
{
    struct Case {
        const char* name;
        GameDataVo data;
    };
    std::vector<Case> cases;
    cases.push_back({"a default record", GameDataVo{}});
    cases.push_back({"filled", Filled()});
    {
        GameDataVo d;
        d.ApplicationVersion = "";
        d.PlayerVo = std::make_shared<PlayerVo>();
        d.CardsVo = std::make_shared<CardsVo>();
        d.Chests = std::make_shared<ChestList>();
        cases.push_back({"empty text and empty lists", d});
    }
    {
        GameDataVo d = Filled();
        d.PlayerVo->Name = "Zo\xC3\xAB \"the\" \\ \x01\x1F\x7F\b\f\n\r\t \xF0\x9F\x90\x89 \xE2\x82\xAC";
        d.ApplicationVersion = std::string("nul\0in", 6);
        d.CardsVo->Cards[0].CardId = "\xFF\xFE broken \xE2\x82 cut \xC3";
        d.CardsVo->ShardsCounts["\xE2\x82"] = 1;            // a cut sequence as a kind
        d.CardsVo->ShardsCounts["k\"ind\x02"] = 2;          // escapes in a kind
        d.CardsVo->ShardsCounts["\xED\xA0\x80 half"] = 3;   // a lone surrogate
        d.CardsVo->ShardsCounts["\xC0\xAF over"] = 4;       // an overlong form
        d.Chests->front().Id = "\xE6\x9C\xA8\xE7\xAE\xB1";
        cases.push_back({"odd names", d});
    }
    {
        GameDataVo d = Filled();
        *d.PlayerVo = PlayerVo{"", INT_MIN, INT_MAX, -1, INT_MAX, INT_MIN, -7};
        d.CardsVo->Cards = {{UINT32_MAX, "", INT_MIN}, {0, "x", INT_MAX}};
        d.CardsVo->Deck = {0, UINT32_MAX};
        d.CardsVo->ShardsCounts.Clear();
        d.CardsVo->ShardsCounts["a"] = INT_MIN;
        d.CardsVo->ShardsCounts["b"] = INT_MAX;
        d.UtcTime = DateTime::MaxValue();
        d.Chests->front().StartUnlockTime = DateTime(2024, 5, 1, 9, 0, 7, DateTimeKind::Utc).AddTicks(1'234'567);
        d.Chests->back().Guid = Engine::Guid::Parse("ffffffff-ffff-ffff-ffff-ffffffffffff");
        cases.push_back({"extremes", d});
    }
    {
        GameDataVo d = Filled();
        d.CardsVo->Cards.clear();
        d.Chests.reset();
        d.PlayerVo.reset();
        cases.push_back({"no cards, no chests, no profile", d});
    }
    {
        GameDataVo d = Filled();
        for (std::uint32_t i = 3; i < 400; ++i) {
            d.CardsVo->Cards.push_back({i, "Card_Kind_" + std::to_string(i), static_cast<int>(i % 9)});
            d.CardsVo->ShardsCounts["Card_Kind_" + std::to_string(i)] = static_cast<int>(i);
            d.CardsVo->Deck.push_back(i);
        }
        cases.push_back({"a large collection", d});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = GameDataToJson(c.data, kSettings);
        EXPECT_EQ(json, TreeGameDataToJson(c.data, kSettings));
        // And what it wrote reads back to what it holds.
        ExpectSameAnswer(json);
    }
}

// What earlier versions stored and the saved-game tests store: the record with every
// member, the record of another writer's member order, the first version's packed copy,
// records with damage (a mangled name, a member missing or unknown, a negative amount).
TEST(SavedGameCodecTest, StoredCopiesReadTheSameThroughBothReaders)
{
    // The first stored version's packed copy of a small record.
    const std::string first = DataCompressor::UnzipStr2Str(
    "hVLZasMwEPyXfbbCWvElvZUE2tBSSo4WUkJQbDk2dSRjy4UQ/O+V7RwtBAoLkmZHMyNWJ3goyyKPhcm1epdVbRfg4I5wNAYHViZe5gdpEYrUI+gT"
    "dJfIOKKtkb+2lLdCHGX1roGf4FX03AGyvUlTVVLFx4VODXCX4g16ElUC3L8AZq71ATi9nl/ktyzsnSswyURprCq/iphlY3SVi2JhZAnca23DqtZD"
    "ln4L/PMEs2TQsUC3hblQ+z7e2YO2zkCiv0jPKt9n5kZy240DUxl/WUnXofawyDqHiW6UqTvD8w0+di4OHNsuUyZrc0sCU2HEtge3M5XqevuhdSKV"
    "tXps8o6AaZSKxN+RhMU74gUsJcINfBJiFIQhjZiP0rJn9UoVugtkqkbaPEZUZoDuzCzi425ma7g89v8cYcxkEISMhB71iYeJJMzzdkRimMZuylDI"
    "8E+OVBT13SCI6JK+lv3PsQXtpv0B");
    const std::string record = R"({"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:00:00Z","PlayerVo":{"Name":"P",)"
                               R"("CurrencySoft":7,"CurrencyHard":3,"CurrentRoom":0,"CurrentLevel":1,"CurrentChapter":0,)"
                               R"("CurrentTutorialStep":0},"CardsVo":null,"Chests":[]})";
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = record;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string texts[] = {
        first,
        GameDataToJson(Filled(), kSettings),
        record,
        replaced("CurrencySoft", "CurrencDSoft"),
        replaced("CurrentRoom", "CurrentRooM"),
        replaced(R"("CurrencyHard":3)", R"("CurrencyHard":-5)"),
        replaced(R"(,"Chests":[])", ""),
        replaced(R"("Name":"P",)", ""),
        replaced(R"("CurrentLevel":1)", R"("CurrentLevel":1,"X":0)"),
        // Pretty-printed, members in another order, dates with other fraction digits,
        // a GUID in capitals and braces, 3.0 for a whole number.
        "{\n  \"Chests\": [ {\"StartUnlockTime\": \"2024-05-01T08:30:00.5000000Z\", \"IsUnlock\": true,\n"
        "  \"Guid\": \"{0F8FAD5B-D9CB-469F-A165-70867728950E}\", \"Id\": \"W\"} ],\n"
        "  \"CardsVo\": {\"ShardsCounts\": {\"B\": 2.0, \"A\": 1}, \"Deck\": [2, 1], \"Cards\": [{\"Level\": 3.0, "
        "\"CardId\": \"A\", \"Id\": 2}]},\n"
        "  \"PlayerVo\": {\"CurrentTutorialStep\": 1, \"CurrentChapter\": 1, \"CurrentLevel\": 1, \"CurrentRoom\": 1,"
        " \"CurrencyHard\": 1, \"CurrencySoft\": 1, \"Name\": \"Q\"},\n"
        "  \"UtcTime\": \"2024-05-01T09:00:00.1230000Z\", \"ApplicationVersion\": null\n}\n",
    };
    for (const std::string& text : texts) ExpectSameAnswer(text);
}

// Every member of a full record given every kind of value in turn, taken away, or joined
// by an unknown one: the same record, damage or error as the tree reader gives.
TEST(SavedGameCodecTest, EveryMemberOfTheWrongKindMissingOrUnknownGetsTheSameAnswer)
{
    Value base;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(GameDataToJson(Filled(), kSettings), base, error)) << error;
    std::vector<Value::json_pointer> paths;
    auto collect = [&](auto& self, const Value& v, const Value::json_pointer& at) -> void {
        if (!at.empty()) paths.push_back(at);
        if (v.is_object())
            for (auto it = v.begin(); it != v.end(); ++it) self(self, it.value(), at / it.key());
        else if (v.is_array())
            for (std::size_t i = 0; i < v.size(); ++i) self(self, v[i], at / i);
    };
    collect(collect, base, Value::json_pointer());
    ASSERT_GT(paths.size(), 30u);

    const char* const kinds[] = {
        "null", "true", "0", "-1", "4294967296", "-9223372036854775809", "18446744073709551616", "1.5", "3.0", "-0.0",
        "1e300", R"("x")", R"("2024-05-01T09:00:00Z")", R"("0f8fad5b-d9cb-469f-a165-70867728950e")", "[]", "{}",
        R"([1,[2,{"a":null}]])", R"({"a":{"b":"c"},"a":1})"};
    for (const Value::json_pointer& at : paths) {
        SCOPED_TRACE(at.to_string());
        for (const char* kind : kinds) {
            Value changed = base;
            changed[at] = Value::parse(kind);
            ExpectSameAnswer(changed.dump());
        }
        const Value::json_pointer parent = at.parent_pointer();
        if (base[parent].is_object()) {
            Value missing = base;
            missing[parent].erase(at.back());
            ExpectSameAnswer(missing.dump());
            Value unknown = base;
            unknown[parent]["Zz\x01"] = Value::parse(R"({"deep":[[[]]]})");
            ExpectSameAnswer(unknown.dump());
        }
    }
}

// Texts cut anywhere, nested past the limit, numbers beyond any field, names written
// twice, errors in several members in a different order, lists past their limits with
// errors inside: the same fallback as before, and never a crash.
TEST(SavedGameCodecTest, CorruptAndHostileTextsGetTheSameAnswer)
{
    const std::string full = GameDataToJson(Filled(), kSettings);
    for (std::size_t cut = 0; cut < full.size(); ++cut) ExpectSameAnswer(full.substr(0, cut));

    const std::string player = R"({"Name":"P","CurrencySoft":1,"CurrencyHard":2,"CurrentRoom":3,"CurrentLevel":4,)"
                               R"("CurrentChapter":5,"CurrentTutorialStep":6})";
    const std::string head = R"({"ApplicationVersion":"1","UtcTime":"2024-05-01T09:00:00Z","PlayerVo":)" + player;
    auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
    };
    auto list = [](const std::string& item, std::size_t n) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + item;
        return text + "]";
    };
    const std::string texts[] = {
        "", " ", "null", "[]", R"("record")", "5", "{}", full + " x", full + "{}", "/*c*/" + full, full + "\n",
        "\xEF\xBB\xBF" + full, std::string("{\"PlayerVo\":{\"Name\":\"a\0b\"}}", 27), R"({"PlayerVo":{"Name":"\xFF"}})",
        R"({"PlayerVo":{"Name":"\ud800"}})", R"({"PlayerVo":{"Name":"\u00e9\n\u0001"}})",
        // Nesting: within the limit (kept whole for the message), and past it.
        head + R"(,"Zz":)" + nested(250, "1") + "}", head + R"(,"UtcTime":)" + nested(250, R"({"a":"b"})") + "}",
        head + R"(,"Zz":)" + nested(300, "") + "}",
        // Numbers.
        R"({"PlayerVo":{"CurrencySoft":1e400}})", R"({"PlayerVo":{"CurrencySoft":-1e400}})",
        R"({"PlayerVo":{"CurrencySoft":123456789012345678901234567890}})", R"({"PlayerVo":{"CurrencySoft":-0}})",
        R"({"PlayerVo":{"CurrencySoft":2147483647.0,"CurrencyHard":-2147483648}})",
        R"({"PlayerVo":{"CurrentRoom":2147483648}})", R"({"PlayerVo":{"CurrentRoom":1e-300}})",
        R"({"PlayerVo":{},"CardsVo":{"Deck":[4294967295,4294967296]}})", R"({"PlayerVo":{"CurrencySoft":01}})",
        // Names written twice, the bad value first or last, at every level.
        head + R"(,"PlayerVo":{"Name":5}})", R"({"PlayerVo":{"Name":5},"PlayerVo":)" + player + "}",
        R"({"PlayerVo":)" + player + R"(,"PlayerVo":null})", R"({"PlayerVo":{"CurrencySoft":-3,"CurrencySoft":4}})",
        R"({"PlayerVo":{"CurrencySoft":4,"CurrencySoft":-3,"X":1,"X":2}})",
        R"({"PlayerVo":{},"UtcTime":"bad","UtcTime":"2024-05-01T09:00:00Z"})",
        R"({"PlayerVo":{},"UtcTime":"2024-05-01T09:00:00Z","UtcTime":[1]})",
        R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":{"A":"x","B":1,"A":2}}})",
        R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":{"A":1,"B":"y","A":"x"}}})",
        R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":{"A":1,"A":[2]}}})",
        R"({"PlayerVo":{},"CardsVo":{"Cards":[{"Id":-1,"Id":1,"Level":"x","Level":2}],"Cards":[{"Id":"q"}]}})",
        R"({"PlayerVo":{},"CardsVo":{"Cards":[{"Id":"q"}],"Cards":[{"Id":3,"CardId":null}]}})",
        R"({"PlayerVo":{},"Chests":[{"Guid":"x","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e","IsUnlock":1}]})",
        R"({"PlayerVo":{},"Chests":[{"IsUnlock":true,"IsUnlock":{"a":[true]}}],"Chests":null})",
        R"({"PlayerVo":{},"Chests":[{"IsUnlock":true,"IsUnlock":{"a":[true]}}]})",
        R"({"PlayerVo":{},"CardsVo":{"Cards":[],"CardsVo":1},"CardsVo":{"Deck":[1],"Deck":null}})",
        // Several errors, met in the text in another order than the writer's.
        R"({"Chests":[{"Id":1}],"CardsVo":{"Deck":["x"]},"PlayerVo":{"CurrentRoom":"r","Name":1},"UtcTime":2})",
        R"({"Chests":[{"StartUnlockTime":"?","Guid":"?","Id":1}],"PlayerVo":{}})",
        R"({"CardsVo":{"ShardsCounts":{"A":"x"},"Deck":[1,"x"],"Cards":[{},{"Level":"x","Id":"y"}]},"PlayerVo":{}})",
        R"({"PlayerVo":{"Zz":1,"CurrencySoft":-1,"Yy":2,"Zz":3},"CardsVo":{"Cards":[{"Q":1}]},"Chests":[{"R":2}]})",
        R"({"Chests":[null,{"Guid":{}}],"PlayerVo":{}})", R"({"Chests":"x","CardsVo":[],"PlayerVo":{}})",
        R"({"CardsVo":{"Cards":{},"Deck":{},"ShardsCounts":[]},"PlayerVo":{}})",
        R"({"ApplicationVersion":1,"PlayerVo":[]})", R"({"ApplicationVersion":null,"UtcTime":null,"PlayerVo":{}})",
        // Lists past their limits, with an error in an entry before the limit.
        R"({"PlayerVo":{},"Chests":)" + list(R"({"Id":1})", MaxStoredChests + 1) + "}",
        R"({"PlayerVo":{},"Chests":)" + list(R"({"Id":"a"})", MaxStoredChests) + "}",
        R"({"PlayerVo":{},"CardsVo":{"Cards":)" + list(R"({"Id":"a"})", MaxStoredCards + 1) + "}}",
        R"({"PlayerVo":{},"CardsVo":{"Deck":)" + list("-1", MaxStoredCards + 1) + "}}",
        R"({"PlayerVo":{},"CardsVo":{"Deck":)" + list("1", MaxStoredCards) + "}}",
        // The record without its profile.
        R"({"ApplicationVersion":"1.0","UtcTime":"2030-01-01T00:00:00Z"})", R"([{"PlayerVo":1}])",
    };
    for (const std::string& text : texts) ExpectSameAnswer(text);

    // Shard kinds past the limit, written twice so that the distinct ones are just within it.
    std::string shards = "{";
    for (std::size_t i = 0; i <= MaxStoredShardKinds; ++i) shards += (i ? ",\"K" : "\"K") + std::to_string(i % MaxStoredShardKinds) + "\":1";
    ExpectSameAnswer(R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":)" + shards + "}}}");
    shards += R"(,"Extra":"x"})";
    ExpectSameAnswer(R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":)" + shards + "}}");
    shards.back() = ',';
    shards += R"("More":1})";
    ExpectSameAnswer(R"({"PlayerVo":{},"CardsVo":{"ShardsCounts":)" + shards + "}}");
}
