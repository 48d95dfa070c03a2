// The saved game: its stored form to the byte, the choice between the file and the
// preference copy, broken copies, saving when a copy cannot be written, and the controller
// over the booted main scene (a stored record without cards, the developer reset).
#include "devtools/game/UaService.h"
#include "engine/core/Application.h"
#include "engine/di/SignalBus.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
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

#include <cstring>
#include <optional>

using namespace Brimrock::Flow;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogCapture;
using Engine::LogType;
using Engine::PlayerPrefs;

namespace {

constexpr const char* kPrefKey = "GameData";

// One small record with every kind of value: a fraction of a second, a chest never
// unlocked, shard kinds in an order that is not alphabetical.
GameDataVo SmallRecord()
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
    data.Chests->push_back(
        {"Data_Chest_Infos_Wooden", Engine::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7"), false, DateTime()});
    return data;
}

const char* const kSmallRecordJson =
    R"({"ApplicationVersion":"1.0.3","UtcTime":"2024-05-01T09:00:00.5Z","PlayerVo":{"Name":"Player","CurrencySoft":120,)"
    R"("CurrencyHard":5,"CurrentRoom":2,"CurrentLevel":1,"CurrentChapter":0,"CurrentTutorialStep":4},"CardsVo":{"Cards":)"
    R"([{"Id":1,"CardId":"Ranger","Level":2},{"Id":2,"CardId":"Knight","Level":1}],"Deck":[1,2],"ShardsCounts":)"
    R"({"Knight":3,"Ranger":0}},"Chests":[{"Id":"Data_Chest_Infos_Wooden","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
    R"("IsUnlock":true,"StartUnlockTime":"2024-05-01T08:30:00Z"},{"Id":"Data_Chest_Infos_Wooden","Guid":)"
    R"("7c9e6679-7425-40de-944b-e07fc1f90ae7","IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"}]})";

// The packed text of kSmallRecordJson as zlib 1.2.13 writes it.
constexpr const char* kGoldenZlibVersion = "1.2.13";
const char* const kSmallRecordPacked =
    "hVLZasMwEPyXfbbCWvElvZUE2tBSSo4WUkJQbDk2dSRjy4UQ/O+V7RwtBAoLkmZHMyNWJ3goyyKPhcm1epdVbRfg4I5wNAYHViZe5gdpEYrUI+gT"
    "dJfIOKKtkb+2lLdCHGX1roGf4FX03AGyvUlTVVLFx4VODXCX4g16ElUC3L8AZq71ATi9nl/ktyzsnSswyURprCq/iphlY3SVi2JhZAnca23DqtZD"
    "ln4L/PMEs2TQsUC3hblQ+z7e2YO2zkCiv0jPKt9n5kZy240DUxl/WUnXofawyDqHiW6UqTvD8w0+di4OHNsuUyZrc0sCU2HEtge3M5XqevuhdSKV"
    "tXps8o6AaZSKxN+RhMU74gUsJcINfBJiFIQhjZiP0rJn9UoVugtkqkbaPEZUZoDuzCzi425ma7g89v8cYcxkEISMhB71iYeJJMzzdkRimMZuylDI"
    "8E+OVBT13SCI6JK+lv3PsQXtpv0B";

std::string Json(const GameDataVo& data) { return GameDataToJson(data, JsonSerializerSettings()); }

std::string RecordJson(int soft, const std::string& utcTime)
{
    return R"({"ApplicationVersion":"1.0","UtcTime":")" + utcTime + R"(","PlayerVo":{"Name":"P","CurrencySoft":)" +
           std::to_string(soft) + R"(},"CardsVo":null,"Chests":[]})";
}

std::string Pack(const std::string& json) { return DataCompressor::ZipStr2Str(json); }

class SavedGameTest : public BrimTest::EngineTest {
protected:
    std::string FilePath() const { return Engine::AppPaths::PersistentDataPath() + "/gamedata"; }
    void StoreFile(const std::string& text) { Engine::File::WriteAllText(FilePath(), text); }
    void StorePref(const std::string& text) { PlayerPrefs::SetString(kPrefKey, text); }

    // The record a load gives (none when it gives none); the load always reports success.
    std::shared_ptr<GameDataVo> Load()
    {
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
        std::pair<bool, int> result{false, -1};
        store.Save(data, [&](bool success, int code) { result = {success, code}; });
        return result;
    }

    GameDataLocalStorage store{"/gamedata", std::make_shared<JsonSerializerSettings>()};
};

} // namespace

TEST_F(SavedGameTest, ASmallRecordHasOneExactJsonTextAndOnePackedText)
{
    const std::string json = Json(SmallRecord());
    EXPECT_EQ(json, kSmallRecordJson);

    const std::string packed = Pack(json);
    if (std::strcmp(zlibVersion(), kGoldenZlibVersion) == 0)
        EXPECT_EQ(packed, kSmallRecordPacked);
    else
        std::printf("[ note ] zlib %s, not %s: the packed golden text is not compared (the round trips are)\n",
                    zlibVersion(), kGoldenZlibVersion);

    // The golden text (as the original writes it) and our own both unpack to the record.
    for (const std::string& text : {std::string(kSmallRecordPacked), packed}) {
        ASSERT_EQ(DataCompressor::UnzipStr2Str(text), kSmallRecordJson);
        Engine::Json::Value value;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(kSmallRecordJson, value, error)) << error;
        GameDataVo back;
        ASSERT_TRUE(GameDataFromJson(value, back, error)) << error;
        EXPECT_EQ(Json(back), kSmallRecordJson);
        EXPECT_EQ(back.UtcTime.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(back.Chests->at(1).StartUnlockTime.Kind(), DateTimeKind::Unspecified);
    }
    // Base64 of the standard alphabet, padded, on one line; no zlib header (0x78).
    EXPECT_EQ(packed.find_first_of("\r\n-_"), std::string::npos);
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
    const Case cases[] = {
        {DateTime(), "0001-01-01T00:00:00", DateTimeKind::Unspecified},
        {base.AddTicks(5'000'000), "2024-05-01T09:00:07.5Z", DateTimeKind::Utc},
        {base.AddTicks(1'234'567), "2024-05-01T09:00:07.1234567Z", DateTimeKind::Utc},
        {base, "2024-05-01T09:00:07Z", DateTimeKind::Utc},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        GameDataVo data = SmallRecord();
        data.Chests->resize(1);
        data.Chests->front().StartUnlockTime = tc.time;
        const std::string json = Json(data);
        EXPECT_NE(json.find(std::string(R"("StartUnlockTime":")") + tc.text + "\"}"), std::string::npos) << json;
        EXPECT_NE(json.find(R"("Guid":"0f8fad5b-d9cb-469f-a165-70867728950e")"), std::string::npos) << json;

        Engine::Json::Value value;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(json, value, error));
        GameDataVo back;
        ASSERT_TRUE(GameDataFromJson(value, back, error)) << error;
        EXPECT_EQ(back.Chests->front().StartUnlockTime.Ticks(), tc.time.Ticks());
        EXPECT_EQ(back.Chests->front().StartUnlockTime.Kind(), tc.kind);
        EXPECT_EQ(back.Chests->front().Guid, data.Chests->front().Guid);
    }
}

TEST_F(SavedGameTest, NullsAndMissingMembersReadAsTheirDefaultsAndWrongKindsAreNamed)
{
    struct Case {
        const char* json;
        const char* error; // empty: reads
    };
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
        Engine::Json::Value value;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(tc.json, value, error));
        GameDataVo data;
        const bool read = GameDataFromJson(value, data, error);
        EXPECT_EQ(read, *tc.error == '\0') << error;
        if (!read) {
            EXPECT_EQ(error.rfind(tc.error, 0), 0u) << error;
        }
    }
    Engine::Json::Value value;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(cases[1].json, value, error));
    GameDataVo data;
    ASSERT_TRUE(GameDataFromJson(value, data, error));
    EXPECT_FALSE(data.ApplicationVersion);
    EXPECT_FALSE(data.CardsVo);
    EXPECT_FALSE(data.Chests);
    EXPECT_EQ(data.UtcTime, DateTime::MinValue());
    EXPECT_EQ(Json(data), R"({"ApplicationVersion":null,"UtcTime":"0001-01-01T00:00:00","PlayerVo":{"Name":"",)"
                          R"("CurrencySoft":0,"CurrencyHard":0,"CurrentRoom":0,"CurrentLevel":0,"CurrentChapter":0,)"
                          R"("CurrentTutorialStep":0},"CardsVo":null,"Chests":null})");
}

TEST_F(SavedGameTest, ALoadTakesTheFileCopyOnlyWhenItIsStrictlyLater)
{
    const std::string earlier = "2024-05-01T09:00:00Z", later = "2024-05-01T09:00:00.0000001Z";
    struct Case {
        const char* name;
        std::optional<std::string> fileTime, prefTime;
        int expectedSoft; // 1 the file's, 2 the preference's, 0 none
    };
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
        Engine::File::Delete(FilePath());
        PlayerPrefs::DeleteKey(kPrefKey);
        if (tc.fileTime) StoreFile(Pack(RecordJson(1, *tc.fileTime)));
        if (tc.prefTime) StorePref(Pack(RecordJson(2, *tc.prefTime)));
        const auto loaded = Load();
        if (tc.expectedSoft == 0) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(store.ReadCopies().Describe().back(), "load takes: neither (the default record)");
            continue;
        }
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->PlayerVo->CurrencySoft, tc.expectedSoft);
    }
}

TEST_F(SavedGameTest, ABrokenCopyIsSkippedWithItsStageAndABrokenFileIsMovedAsideByTheNextSave)
{
    const std::string good = Pack(RecordJson(7, "2024-05-01T09:00:00Z"));
    const std::string json = RecordJson(9, "2030-01-01T00:00:00Z");
    const auto bytes = DataCompressor::ZipByte2Byte({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
    std::vector<std::uint8_t> wrapped(compressBound(json.size()));
    uLongf wrappedSize = wrapped.size();
    ASSERT_EQ(compress(wrapped.data(), &wrappedSize, reinterpret_cast<const Bytef*>(json.data()), json.size()), Z_OK);
    wrapped.resize(wrappedSize);

    struct Broken {
        const char* name;
        std::string text;
        const char* stage;
    };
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
                Engine::File::Delete(FilePath() + ".corrupt");
                PlayerPrefs::DeleteKey(kPrefKey);
                if (brokenFile) StoreFile(kind.text);
                else StorePref(kind.text);
                if (otherGood) {
                    if (brokenFile) StorePref(good);
                    else StoreFile(good);
                }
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
                EXPECT_EQ(log.Count(LogType::Error), 1u);

                // An older moved-aside copy is replaced by this one.
                Engine::File::WriteAllText(FilePath() + ".corrupt", "older");
                ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
                EXPECT_EQ(Engine::File::ReadAllText(FilePath() + ".corrupt"), brokenFile ? kind.text : "older");
                EXPECT_EQ(Engine::File::ReadAllText(FilePath()), PlayerPrefs::GetString(kPrefKey));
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
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_FALSE(Engine::File::Exists(FilePath() + ".tmp"));

    // The file cannot be written (its temporary's name is taken by a folder): the
    // preference still is, and the save counts.
    Engine::Directory::CreateDirectory(FilePath() + ".tmp");
    GameDataVo changed = SmallRecord();
    changed.PlayerVo->CurrencySoft = 999;
    {
        LogCapture log;
        EXPECT_EQ(Save(changed), (std::pair<bool, int>{true, 0}));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's file '" + FilePath() + "' was not written"));
        EXPECT_EQ(Engine::File::ReadAllText(FilePath()), kSmallRecordPacked) << "the old file stays whole";
        EXPECT_EQ(Load()->PlayerVo->CurrencySoft, 999) << "the later preference copy wins";
    }

    // Neither can be stored: the preferences have no file (its folder is a plain file).
    const std::string blocker = Engine::AppPaths::PersistentDataPath() + "/blocker";
    Engine::File::WriteAllText(blocker, "x");
    {
        LogCapture log;
        PlayerPrefs::Open(blocker + "/prefs.sqlite");
        EXPECT_EQ(Save(changed), (std::pair<bool, int>{false, 1}));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's file"));
        EXPECT_TRUE(log.Contains(LogType::Error, "The saved game's preference 'GameData' was not written to the disk"));
    }
}

TEST_F(SavedGameTest, DeleteAllClearsThePreferencesAndTheFilesOfTheDataFolderButNotItsSubfolders)
{
    ASSERT_EQ(Save(SmallRecord()), (std::pair<bool, int>{true, 0}));
    const std::string folder = Engine::AppPaths::PersistentDataPath();
    Engine::Directory::CreateDirectory(folder + "/sub");
    Engine::File::WriteAllText(folder + "/sub/kept", "x");
    DataHelper::DeleteAll();
    EXPECT_FALSE(Engine::File::Exists(FilePath()));
    EXPECT_TRUE(Engine::File::Exists(folder + "/sub/kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));
    // The open preference store stays usable: the deletion reaches its file on the next save.
    EXPECT_TRUE(Engine::File::Exists(PlayerPrefs::FilePath()));
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open();
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));
}

namespace {

class SavedGameSceneTest : public FlowTest::FlowTestBase {
protected:
    void TearDown() override
    {
        if (loadedSub) loadedSub->Dispose();
        FlowTestBase::TearDown();
    }
    // Boots Main, keeping what OnDataLoaded published in `loaded`.
    std::shared_ptr<Engine::DiContainer> BootWatchingLoad()
    {
        return BootMain([this](Engine::DiContainer& c) {
            loadedSub = c.Resolve<IGameDataController>()->OnDataLoaded()->Subscribe(
                [this](const LoadedData& d) { loaded = d; });
        });
    }
    std::optional<LoadedData> loaded;
    Engine::DisposablePtr loadedSub;

    std::string FilePath() const { return Engine::AppPaths::PersistentDataPath() + "/gamedata"; }
    static std::shared_ptr<GameDataVo> Stored()
    {
        return GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies().Chosen();
    }
    static std::size_t Saves(const LogCapture& log)
    {
        std::size_t n = 0;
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
    EXPECT_FALSE(Engine::File::Exists(FilePath()));
    EXPECT_FALSE(PlayerPrefs::HasKey(kPrefKey));

    // A chest is progress: it is saved at once, and the record names the application.
    auto chests = container->Resolve<IChestDataService>();
    chests->AddChest("Data_Chest_Infos_Wooden");
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Chests->size(), 1u);
    EXPECT_EQ(stored->ApplicationVersion, Engine::Application::Version());
    EXPECT_EQ(Engine::File::ReadAllText(FilePath()), PlayerPrefs::GetString(kPrefKey));
}

TEST_F(SavedGameSceneTest, ARecordWithoutCardsGetsTheDefaultSetAndIsWrittenOnceWithItsChests)
{
    const std::string json =
        R"({"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:00:00Z","PlayerVo":{"Name":"P","CurrencySoft":40,)"
        R"("CurrentLevel":2},"Chests":[{"Id":"Data_Chest_Infos_Wooden","Guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"},{"Id":"Data_Chest_Infos_Wooden","Guid":)"
        R"("7c9e6679-7425-40de-944b-e07fc1f90ae7","IsUnlock":false,"StartUnlockTime":"0001-01-01T00:00:00"}]})";
    Engine::Directory::CreateDirectory(Engine::AppPaths::PersistentDataPath());
    Engine::File::WriteAllText(FilePath(), DataCompressor::ZipStr2Str(json));

    LogCapture log;
    auto container = BootWatchingLoad();
    ASSERT_TRUE(container);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->IsDefaultData);
    EXPECT_EQ(container->Resolve<IPlayer>()->CurrencySoft()->Value(), 40);
    EXPECT_EQ(Brimrock::Services::ServicesHub::Instance().LevelService()->CurrentLevel(), 2);
    EXPECT_EQ(container->Resolve<IChestDataService>()->GetChestsVo()->size(), 2u);

    EXPECT_EQ(Saves(log), 1u);
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->Chests);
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
    player->SetCurrentChapter(1);
    player->SetCurrentLevel(3);
    player->SetCurrentTutorialStep(5);
    player->SetCurrencySoft(500);
    levels->SetCurrentLevel(3);
    cards->AddNewCard("Knight", true);
    chests->AddChest("Data_Chest_Infos_Wooden");
    ASSERT_EQ(Stored()->Chests->size(), 1u);

    int resets = 0;
    auto sub = controller->OnReset()->Subscribe([&] { ++resets; });
    controller->Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(*player->DataVo(), (PlayerVo{"Player", 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cards->GetCardsVo().size(), 3u);
    EXPECT_TRUE(chests->GetChestsVo()->empty());
    EXPECT_EQ(levels->CurrentLevel(), 0);

    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored->PlayerVo, *player->DataVo());
    EXPECT_EQ(stored->CardsVo->Cards.size(), 3u);
    EXPECT_TRUE(stored->Chests->empty());
    sub->Dispose();
}

TEST_F(SavedGameSceneTest, WithNeitherCopyStorableTheGameGoesOnAndEverySaveLogsTheError)
{
    auto container = BootMain();
    ASSERT_TRUE(container);
    const std::string blocker = Engine::AppPaths::PersistentDataPath() + "/blocker";
    Engine::File::WriteAllText(blocker, "x");
    Engine::AppPaths::Configure({Engine::AppPaths::ContentPath(), "", "", blocker + "/data", ""});
    PlayerPrefs::Open(blocker + "/prefs.sqlite");

    LogCapture log;
    auto bus = container->Resolve<Engine::SignalBus>();
    bus->Fire<SignalSaveGame>();
    bus->Fire<SignalSaveGame>();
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
    for (const Case& c : {Case{5, 1, 0, 1}, Case{0, 9, 0, 3}, Case{-1, -3, 0, 0}, Case{0, 2, 0, 2}}) {
        const std::string at = "chapter " + std::to_string(c.chapter) + ", level " + std::to_string(c.level);
        const std::string json = R"({"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:)" +
                                 std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
                                 R"(:00Z","PlayerVo":{"Name":"P","CurrencySoft":40,"CurrentChapter":)" +
                                 std::to_string(c.chapter) + R"(,"CurrentLevel":)" + std::to_string(c.level) + "}}";
        ++minute;
        Engine::Directory::CreateDirectory(Engine::AppPaths::PersistentDataPath());
        Engine::File::WriteAllText(FilePath(), DataCompressor::ZipStr2Str(json));
        PlayerPrefs::SetString(kPrefKey, DataCompressor::ZipStr2Str(json));
        LogCapture log;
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
        EXPECT_EQ(warnings, c.chapter == c.wantChapter && c.level == c.wantLevel ? 0u : 1u) << at;
    }
}
