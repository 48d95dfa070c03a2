// The framework storage: file and key-value data sources, the hub, the factory, the
// storage services and their plugin, and the data-model singletons, inside a running
// engine with the phone's Java side simulated.
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/core/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/types/Exceptions.h"
#include "framework/common/BuildInfo.h"
#include "framework/common/SerializedValues.h"
#include "platform/host/AggregateException.h"
#include "platform/host/CommonAppHost.h"
#include "platform/storage/Base64.h"
#include "platform/storage/DataModelSingleton.h"
#include "platform/storage/StandardSerializers.h"
#include "platform/storage/StorageServicePlugin.h"
#include "tests/platform/host/ErrorText.h"
#include "tests/platform/storage/StorageFixture.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace Corvel;
using BrimTest::ErrorOf;
using BrimTest::MessageOf;
using Engine::File;
using StorageTest::FaultyStorage;
using StorageTest::Profile;
using StorageTest::Settings;
using testing::ElementsAre;

namespace StorageTest {

// The one record kept by the host's storage as a singleton.
class Options : public DataModelSingleton<Options> {
public:
    // The default differs from the 3 that the singleton test stores, so a reloaded record can be
    // told from a new one.
    int quality = 2;
    BRIM_FIELDS(quality)
};

} // namespace StorageTest

// The second argument becomes the namespace in error texts: the cast tests expect
// 'Tests.Storage.Settings' although the C++ namespace is StorageTest. OpaqueSerializer is not
// registered here, and its messages read StorageTest.OpaqueSerializer.
BRIM_TYPE(StorageTest::Settings, "Tests.Storage")
BRIM_TYPE(StorageTest::Profile, "Tests.Storage")
BRIM_TYPE(StorageTest::Options, "Tests.Storage")
BRIM_SERIALIZABLE(StorageTest::Settings)

namespace {

using StorageTest::Options;
using SettingsFile = FileSystemDataSource<Settings>;

// Tests reach storage in two ways. Source() and the volume helpers build file sources directly on
// the `storage` member, where faults can be injected and no host is needed. StartHost() brings up
// an app host with its own storage service. Roaming() names the same folder for both, so tests can
// check the files themselves either way.
class FrameworkStorage : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        sim = std::make_shared<Engine::Sdk::NativeSimulator>(Engine::Sdk::NativeSimOptions{.inlineCallbacks = true});
        Engine::Sdk::JavaBridge::Install(sim);
        storage = std::make_shared<FaultyStorage>(dataDir_);
    }
    void TearDown() override
    {
        // The singleton outlives a single test, so it is closed while the engine is still up;
        // otherwise the next test would start with this one's record. This runs after every test,
        // including those that never opened the record or had no host, so closing without an
        // instance has to work.
        Options::CloseInstance();
        EngineTest::TearDown();
    }

    // A host with the storage plugin, started.
    std::shared_ptr<CommonAppHost> StartHost()
    {
        // The builder is kept in a fixture member because it owns parts that tests may inspect
        // after start-up.
        builder = CreateDefaultAppHost();
        Engine::Task<void> started = BuildAndRunAsync(*builder);
        // Nothing here waits or pumps frames: the task must already be complete when
        // BuildAndRunAsync returns.
        EXPECT_TRUE(started.IsCompletedSuccessfully());
        return std::dynamic_pointer_cast<CommonAppHost>(AppHost::Instance());
    }

    // Each call gives a new source with no record loaded, over the same files and the same
    // `storage`. Its first Load therefore reads what is on disk, not what another source holds in
    // memory.
    std::shared_ptr<SettingsFile> Source(DataSourceBackupMode mode = DataSourceBackupMode::KeepPreviousCopy,
                                         SerializerPtr serializer = std::make_shared<StandardBsonSerializer>())
    {
        // The relative path is resolved under the scope's folder, giving Roaming/Settings.dat. The
        // copies put their suffix before the extension: Settings_bak.dat and Settings_tmp.dat.
        return std::make_shared<SettingsFile>("Settings", "Settings.dat", storage, std::move(serializer), StorageScope::Roaming, mode);
    }
    // Saves one record per volume, in order, through one source.
    void SaveVolumes(std::initializer_list<int> volumes, DataSourceBackupMode mode = DataSourceBackupMode::KeepPreviousCopy)
    {
        // With copies kept, every save after the first turns the previous file into the backup.
        // SaveVolumes({1, 2}) thus leaves 2 in Settings.dat and 1 in Settings_bak.dat, the
        // starting point of most file tests; SaveVolumes({1}) leaves no backup.
        auto source = Source(mode);
        // Save returns false as long as no record is loaded, so Load has to come first even when
        // there is no file yet.
        source->Load();
        for (int volume : volumes) {
            source->TypedDataModel()->volume = volume;
            ASSERT_TRUE(source->Save());
        }
    }
    // What a fresh source loads.
    int LoadedVolume()
    {
        // A fresh source is needed because one that is already loaded ignores a further Load. The
        // result tells where the record came from: 5 is the default of a new record, other values
        // were read from a file.
        auto source = Source();
        source->Load();
        return source->TypedDataModel()->volume;
    }
    std::string Roaming(const std::string& file) const { return dataDir_ + "/Roaming/" + file; }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;
    // All sources made by Source() share this object, so a fault set on it also hits sources
    // created earlier, until failOperation is cleared.
    std::shared_ptr<FaultyStorage> storage;
    std::unique_ptr<CommonAppHostBuilder> builder;
};

// ---------------------------------------------------------------- file sources

TEST_F(FrameworkStorage, ADefaultSourceSavesToRoamingAndKeepsThePreviousSaveAsTheBackup)
{
    StartHost();
    auto source = AppHost::Instance()->StorageService()->DataSourceFactory()->CreateDefaultDataSource<Settings>();
    // The factory takes both the identifier and the file name from the record's type name:
    // "Settings" and Settings.dat.
    EXPECT_EQ(source->Identifier(), "Settings");
    source->Load();
    auto record = source->TypedDataModel();
    record->volume = 1;
    ASSERT_TRUE(source->Save());
    EXPECT_TRUE(File::Exists(Roaming("Settings.dat")));
    // The first save finds no earlier file to keep, so there is no backup yet.
    EXPECT_FALSE(File::Exists(Roaming("Settings_bak.dat")));

    record->volume = 2;
    // Saving through the record goes to the source it is linked to. This second save moves volume
    // 1 to the backup and renames the temp file to Settings.dat, which is why no temp file is
    // left.
    ASSERT_TRUE(record->Save());
    EXPECT_FALSE(File::Exists(Roaming("Settings_tmp.dat")));
    EXPECT_EQ(JsonValue::from_bson(File::ReadAllBytes(Roaming("Settings.dat")))["volume"], 2) << "stored as BSON";
    auto file = std::dynamic_pointer_cast<SettingsFile>(source);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Peek(DataSourceFileKind::Backup)->volume, 1);
    EXPECT_EQ(file->Peek(DataSourceFileKind::Actual)->volume, 2);
    // The hook ran once for the save through the source and once for the save through the record.
    EXPECT_EQ(record->beforeSaveCalls, 2);
    EXPECT_EQ(file->GetAbsolutePath(DataSourceFileKind::Temp), Roaming("Settings_tmp.dat"));
}

TEST_F(FrameworkStorage, WithOnlyTheBackupPresentTheSourceExistsAndLoadsIt)
{
    SaveVolumes({1, 2});
    File::Delete(Roaming("Settings.dat"));
    auto source = Source();
    // IsExists looks at the files on each call and needs no Load: the same source answers true
    // here and false once the backup is deleted too.
    EXPECT_TRUE(source->IsExists());
    EXPECT_EQ(LoadedVolume(), 1);

    File::Delete(Roaming("Settings_bak.dat"));
    EXPECT_FALSE(source->IsExists());
}

// `spoil` runs after volumes 1 and 2 are saved. It damages the actual file or makes it impossible
// to open, and must leave the backup alone.
struct BadActual {
    const char* name;
    std::function<void(const std::string& actual, FaultyStorage& storage)> spoil;
    // The start of the expected log line up to and including the opening quote; the test appends
    // the path and the rest.
    const char* message;
};

class StorageBadActual : public FrameworkStorage, public testing::WithParamInterface<BadActual> {};

TEST_P(StorageBadActual, IsLoggedAndTheBackupIsLoaded)
{
    SaveVolumes({1, 2});
    const std::string actual = Roaming("Settings.dat");
    GetParam().spoil(actual, *storage);
    Engine::LogCapture log;
    // The backup's 1 is neither the 2 that was spoilt nor the 5 of a new record, so it proves
    // which file was used.
    EXPECT_EQ(LoadedVolume(), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, GetParam().message + actual + "'. See below for details."));
    // Exactly one exception is logged, for the actual file; reading the backup adds none.
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StorageBadActual,
    testing::Values(BadActual{"Garbage", [](const std::string& actual, FaultyStorage&) { File::WriteAllText(actual, "not bson"); },
                              "Failed to deserialize object from file '"},
                    BadActual{"Empty", [](const std::string& actual, FaultyStorage&) { File::WriteAllText(actual, ""); },
                              "Failed to deserialize object from file '"},
                    // 200 KB that the package's reader would recurse through until the stack ran out.
                    BadActual{"NestedPastTheLimit",
                              [](const std::string& actual, FaultyStorage&) {
                                  // The data is 8 * 24999 + 5 = 199997 bytes, with a correct
                                  // length and terminator at each level, so only the depth can
                                  // make the reader refuse it.
                                  File::WriteAllBytes(actual, StorageTest::NestedBson(25000));
                              },
                              "Failed to deserialize object from file '"},
                    BadActual{"Unopenable",
                              [](const std::string&, FaultyStorage& storage) {
                                  // The suffix does not match Settings_bak.dat, so the backup can
                                  // still be opened. The fault strikes before any bytes are read,
                                  // hence the other message: a failure to load, not to
                                  // deserialize.
                                  storage.failOperation = "open";
                                  storage.pathSuffix = "/Settings.dat";
                              },
                              "Failed to load file '"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save cut short anywhere: whatever prefix of the document is left, the load logs it
// and takes the backup.
TEST_F(FrameworkStorage, EveryTruncationOfTheActualFileFallsBackToTheBackup)
{
    SaveVolumes({1, 2});
    const std::string actual = Roaming("Settings.dat");
    const std::vector<std::uint8_t> whole = File::ReadAllBytes(actual);
    // Guards the loop below, which would pass without checking anything if the file were empty.
    ASSERT_GT(whole.size(), 20u);
    // Runs from the empty file to the file that lacks only its last byte; the whole document is
    // left out because it would load as volume 2.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        File::WriteAllBytes(actual, std::span<const std::uint8_t>(whole.data(), size));
        // A new capture for each length, so an entry logged for a shorter prefix cannot satisfy
        // the check for this one.
        Engine::LogCapture log;
        EXPECT_EQ(LoadedVolume(), 1) << size << " bytes";
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Failed to deserialize object from file '" + actual)) << size << " bytes";
    }
}

TEST_F(FrameworkStorage, WithNothingStoredLoadGivesANewRecordLinkedToItsSource)
{
    auto source = Source();
    EXPECT_FALSE(source->IsLoaded());
    EXPECT_FALSE(source->IsExists());
    EXPECT_FALSE(source->Save()) << "nothing is loaded yet";
    // Neither the constructor, nor IsExists, nor the refused Save creates the scope's folder.
    EXPECT_FALSE(Engine::Directory::Exists(dataDir_ + "/Roaming"));

    source->Load();
    auto record = source->TypedDataModel();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "default");
    // The after-load hook also runs for a record that was newly made because nothing was stored.
    EXPECT_EQ(record->afterLoadCalls, 1);
    EXPECT_EQ(record->DataSource(), std::static_pointer_cast<IDataSource>(source));
    // A second Load keeps the record, so changes made to it in memory are not lost. To read again,
    // the source has to be closed first.
    source->Load();
    EXPECT_EQ(source->TypedDataModel(), record) << "loaded once";

    // Passing false drops the record without writing it, so there is still no file afterwards.
    source->Close(false);
    EXPECT_FALSE(source->IsLoaded());
    EXPECT_FALSE(File::Exists(Roaming("Settings.dat")));
}

// The middle three fields are copied into the fault settings of FaultyStorage. `expectedVolume` is
// what a fresh source must load after the interrupted save of volume 3.
struct CrashPoint {
    const char* name;
    const char* operation;
    const char* pathSuffix;
    bool after;
    int expectedVolume;
};

class StorageCrash : public FrameworkStorage, public testing::WithParamInterface<CrashPoint> {};

// A save interrupted at each step between the temp write and the last move: the save
// reports false, and the next load finds the last record that was completely stored.
TEST_P(StorageCrash, TheNextLoadGivesTheLastGoodRecord)
{
    SaveVolumes({1, 2});
    // The source is loaded before the fault is armed, so only the save can run into it.
    auto source = Source();
    source->Load();
    source->TypedDataModel()->volume = 3;
    storage->failOperation = GetParam().operation;
    storage->pathSuffix = GetParam().pathSuffix;
    storage->failAfter = GetParam().after;
    {
        Engine::LogCapture log;
        // Save catches the injected exception, logs it and returns false instead of letting it
        // reach the caller.
        EXPECT_FALSE(source->Save());
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Failed to save file '" + Roaming("Settings.dat") + "'. See below for details."));
    }
    // Clearing the operation alone disarms the fault, because a step is hit only if its operation
    // name matches; the suffix and `failAfter` may stay as they are.
    storage->failOperation.clear();
    EXPECT_EQ(LoadedVolume(), GetParam().expectedVolume);

    // And the next save goes through as usual.
    source->TypedDataModel()->volume = 4;
    // The source still holds its record after the failed save, and whatever files the fault left
    // behind must not block the next save.
    EXPECT_TRUE(source->Save());
    EXPECT_EQ(LoadedVolume(), 4);
}

// Before the save, Settings.dat holds 2 and the backup 1. Writing 3 goes in this order: write the
// temp file, delete the backup, move Settings.dat to the backup, move the temp file to
// Settings.dat. Before the first move, 2 is still in Settings.dat; between the moves it is only in
// the backup; after the last move 3 is in place, though Save reports false. Moves are matched by
// their source path, so the suffix selects which of the two fails.
INSTANTIATE_TEST_SUITE_P(Points, StorageCrash,
                         testing::Values(CrashPoint{"AfterTheTempWrite", "delete", "_bak.dat", false, 2},
                                         CrashPoint{"AfterTheBackupDelete", "move", "/Settings.dat", false, 2},
                                         CrashPoint{"AfterTheBackupMove", "move", "_tmp.dat", false, 2},
                                         CrashPoint{"AfterTheFinalMove", "move", "_tmp.dat", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameworkStorage, AFailedTempWriteLeavesTheActualFileAndTheBackupUntouched)
{
    SaveVolumes({1, 2});
    const std::string actual = File::ReadAllText(Roaming("Settings.dat"));
    const std::string backup = File::ReadAllText(Roaming("Settings_bak.dat"));

    auto serializer = std::make_shared<StorageTest::ScriptedSerializer>();
    serializer->failWrite = true;
    auto source = Source(DataSourceBackupMode::KeepPreviousCopy, serializer);
    // The scripted serializer answers null here, yet Load still ends with a record. Without one,
    // Save would return false before it reached the serializer and the logged error below would
    // not appear.
    source->Load();
    Engine::LogCapture log;
    EXPECT_FALSE(source->Save());
    // The message names the temp file: the failure comes before the backup is deleted or anything
    // is moved, which is what keeps both stored files as they were.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error,
                             "Failed to serialize object to file '" + Roaming("Settings_tmp.dat") + "'. See below for details."));
    EXPECT_EQ(File::ReadAllText(Roaming("Settings.dat")), actual);
    EXPECT_EQ(File::ReadAllText(Roaming("Settings_bak.dat")), backup);
}

TEST_F(FrameworkStorage, WithoutCopiesASaveReplacesTheOnlyFileWholeOrNotAtAll)
{
    SaveVolumes({1, 2}, DataSourceBackupMode::Disabled);
    EXPECT_FALSE(File::Exists(Roaming("Settings_bak.dat")));
    EXPECT_FALSE(File::Exists(Roaming("Settings_tmp.dat")));
    const std::string stored = File::ReadAllText(Roaming("Settings.dat"));
    EXPECT_EQ(JsonValue::from_bson(File::ReadAllBytes(Roaming("Settings.dat")))["volume"], 2);

    auto serializer = std::make_shared<StorageTest::ScriptedSerializer>();
    serializer->failWrite = true;
    auto source = Source(DataSourceBackupMode::Disabled, serializer);
    source->Load();
    Engine::LogCapture log;
    EXPECT_FALSE(source->Save());
    // Even without a backup, the stored file must not be emptied or partly written before
    // serialization has succeeded, because there is no other copy to return to.
    EXPECT_EQ(File::ReadAllText(Roaming("Settings.dat")), stored);
    // With copies disabled the kind is ignored, so asking for the backup gives the path of the
    // only file.
    EXPECT_EQ(source->GetAbsolutePath(DataSourceFileKind::Backup), Roaming("Settings.dat"));
}

TEST_F(FrameworkStorage, AnUnsupportedSerializerIsLoggedAndTouchesNothing)
{
    SaveVolumes({1});
    const std::string stored = File::ReadAllText(Roaming("Settings.dat"));
    // Both modes are tried because each has its own way of saving, and both have to refuse the
    // serializer before touching a file.
    for (auto mode : {DataSourceBackupMode::Disabled, DataSourceBackupMode::KeepPreviousCopy}) {
        auto source = Source(mode, std::make_shared<StorageTest::OpaqueSerializer>());
        Engine::LogCapture log;
        source->Load();
        // The file holds 1, so the default 5 shows that it was not read.
        EXPECT_EQ(source->TypedDataModel()->volume, 5) << "nothing readable: a new record";
        EXPECT_FALSE(source->Save());
        EXPECT_EQ(log.Count(Engine::LogType::Error), 2u) << "one for the load, one for the save";
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Unsupported serializer type: StorageTest.OpaqueSerializer"));
        EXPECT_EQ(File::ReadAllText(Roaming("Settings.dat")), stored);
    }
}

TEST_F(FrameworkStorage, ARecordOfAnotherTypeFromTheSerializerIsAnInvalidCast)
{
    SaveVolumes({1});
    auto serializer = std::make_shared<StorageTest::ScriptedSerializer>();
    serializer->answer = std::make_shared<Profile>();
    auto source = Source(DataSourceBackupMode::KeepPreviousCopy, serializer);
    // Unlike unreadable data, a record of the wrong type is not logged and replaced by the backup
    // or a new record: the exception leaves Load.
    EXPECT_EQ(ErrorOf([&] { source->Load(); }),
              "The type if data 'Tests.Storage.Profile' doesn't match expected type of data model 'Tests.Storage.Settings'");
}

TEST_F(FrameworkStorage, DeleteRemovesEveryCopyAndDeleteByKindOneOfThem)
{
    SaveVolumes({1, 2});
    // A finished save leaves no temp file, so one is written by hand to check that Delete()
    // removes it as well.
    File::WriteAllText(Roaming("Settings_tmp.dat"), "left over");
    auto source = Source();
    source->Delete(DataSourceFileKind::Backup);
    EXPECT_FALSE(File::Exists(Roaming("Settings_bak.dat")));
    EXPECT_TRUE(File::Exists(Roaming("Settings.dat")));
    source->Delete();
    // ElementsAre with no arguments matches only an empty list, so no file of any kind may remain
    // in the folder.
    EXPECT_THAT(Engine::Directory::GetFiles(dataDir_ + "/Roaming"), ElementsAre());
}

TEST_F(FrameworkStorage, ARootedPathIgnoresTheScope)
{
    const std::string path = dataDir_ + "/elsewhere/own.data";
    SettingsFile source("", path, storage, std::make_shared<StandardBsonSerializer>(), StorageScope::Local,
                        DataSourceBackupMode::KeepPreviousCopy);
    EXPECT_EQ(source.Identifier(), "Settings");
    // The Local scope passed in is dropped, because an absolute path does not depend on a scope's
    // folder.
    EXPECT_EQ(source.Scope(), StorageScope::Undefined);
    EXPECT_EQ(source.GetAbsolutePath(), path);
    EXPECT_EQ(source.GetAbsolutePath(DataSourceFileKind::Backup), dataDir_ + "/elsewhere/own_bak.data");

    SettingsFile relative("plain", storage, std::make_shared<StandardBsonSerializer>(), StorageScope::Local,
                          DataSourceBackupMode::KeepPreviousCopy);
    // A name without an extension gets the suffix at its end: "plain" becomes "plain_tmp".
    EXPECT_EQ(relative.GetAbsolutePath(DataSourceFileKind::Temp), dataDir_ + "/Local/plain_tmp");
}

TEST_F(FrameworkStorage, AMissingFolderIsMadeAndAPathWithoutOneMakesNone)
{
    SaveVolumes({1});
    EXPECT_THAT(storage->createdDirectories, ElementsAre(dataDir_ + "/Roaming"));

    // With scope Undefined a bare name is the path itself: the working folder's file.
    const auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back before the expectations
    // below, and the result of the save is kept in a variable until then.
    std::filesystem::current_path(dataDir_);
    SettingsFile bare("plain.dat", storage, std::make_shared<StandardBsonSerializer>(), StorageScope::Undefined,
                      DataSourceBackupMode::Disabled);
    bare.Load();
    const bool saved = bare.Save();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(File::Exists(dataDir_ + "/plain.dat"));
    // The count is still the 1 from SaveVolumes: a path without a folder part causes no
    // CreateDirectory call.
    EXPECT_EQ(storage->createdDirectories.size(), 1u);
}

TEST_F(FrameworkStorage, ConstructionChecksItsArguments)
{
    auto serializer = std::make_shared<StandardBsonSerializer>();
    auto kv = std::make_shared<InMemoryKeyValueStorage>();
    const auto keep = DataSourceBackupMode::KeepPreviousCopy;
    const auto roaming = StorageScope::Roaming;
    // Returns the parameter name carried by the exception, or a marker if construction succeeds.
    // Each call below has one bad argument, so the name shows which check fired.
    auto param = [](auto make) {
        try {
            make();
        } catch (const Engine::ArgumentNullException& e) {
            return e.ParamName();
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(param([&] { SettingsFile("", storage, serializer, roaming, keep); }), "path");
    // A path of nothing but white space counts as no path.
    EXPECT_EQ(param([&] { SettingsFile(" \t", storage, serializer, roaming, keep); }), "path");
    EXPECT_EQ(param([&] { SettingsFile("a.dat", nullptr, serializer, roaming, keep); }), "storage");
    EXPECT_EQ(param([&] { SettingsFile("a.dat", storage, nullptr, roaming, keep); }), "serializer");
    EXPECT_EQ(param([&] { KeyValueDataSource<Settings>("", kv, serializer); }), "key");
    EXPECT_EQ(param([&] { KeyValueDataSource<Settings>("k", nullptr, serializer); }), "storage");
    EXPECT_EQ(param([&] { KeyValueDataSource<Settings>("k", kv, nullptr); }), "serializer");
}

TEST_F(FrameworkStorage, AnUnknownBackupModeOrFileKindIsNotSupported)
{
    // The constructor accepts an unknown mode; the error comes from the first operation that
    // depends on it. Load throws here too, although it only logs unreadable files.
    auto odd = Source(static_cast<DataSourceBackupMode>(5));
    const std::string mode = "Backup mode '5' is not supported.";
    EXPECT_EQ(ErrorOf([&] { odd->IsExists(); }), mode);
    EXPECT_EQ(ErrorOf([&] { odd->Load(); }), mode);
    EXPECT_EQ(ErrorOf([&] { odd->Delete(); }), mode);
    EXPECT_EQ(ErrorOf([&] { odd->GetAbsolutePath(DataSourceFileKind::Temp); }), mode);
    EXPECT_EQ(ErrorOf([&] { Source()->GetAbsolutePath(static_cast<DataSourceFileKind>(7)); }), "File kind '7' is not supported.");
    // The same unknown kind passes when copies are disabled, since the kind is not looked at in
    // that mode.
    EXPECT_EQ(Source(DataSourceBackupMode::Disabled)->GetAbsolutePath(static_cast<DataSourceFileKind>(7)), Roaming("Settings.dat"));
}

// ---------------------------------------------------------------- key-value sources

TEST_F(FrameworkStorage, AKeyValueSourceStoresJsonTextOrTheBase64OfAStreamSerializer)
{
    auto kv = std::make_shared<InMemoryKeyValueStorage>();

    KeyValueDataSource<Settings> json("prefs.settings", kv, std::make_shared<StandardJsonSerializer>());
    EXPECT_FALSE(json.IsExists());
    // Peek gives null for an absent key, whereas Load makes a new record.
    EXPECT_EQ(json.Peek(), nullptr);
    json.Load();
    json.TypedDataModel()->volume = 8;
    ASSERT_TRUE(json.Save());
    const std::string text = kv->Get("prefs.settings");
    EXPECT_EQ(JsonValue::parse(text)["volume"], 8);
    EXPECT_EQ(json.Peek()->volume, 8);

    // A stream-only serializer: its bytes go under the key as Base64.
    class StreamOnly final : public IStreamSerializer {
    public:
        void Serialize(Engine::Stream& stream, const Engine::Object* value) override { bson.Serialize(stream, value); }
        Engine::ObjectPtr Deserialize(Engine::Stream& stream, Engine::TypeId type) override { return bson.Deserialize(stream, type); }
        StandardBsonSerializer bson;
    };
    // The source chooses the stored form by the serializer's interface. StreamOnly offers just the
    // stream one, so the BSON bytes are encoded as text before they are put under the key.
    KeyValueDataSource<Settings> bytes("prefs.bytes", kv, std::make_shared<StreamOnly>());
    bytes.Load();
    bytes.TypedDataModel()->volume = 9;
    ASSERT_TRUE(bytes.Save());
    EXPECT_EQ(JsonValue::from_bson(Base64Decode(kv->Get("prefs.bytes")))["volume"], 9);
    EXPECT_EQ(bytes.Peek()->volume, 9);

    bytes.Delete();
    EXPECT_FALSE(kv->ContainsKey("prefs.bytes"));
}

// A storage whose read fails the way the named error does.
class FailingStorage final : public IKeyValueStorage {
public:
    // The key counts as stored in every case, even when Get reports it as not found.
    bool ContainsKey(const std::string&) override { return true; }
    bool Remove(const std::string&) override { return true; }
    std::optional<std::string> TryGetValue(const std::string&) override { return std::nullopt; }
    void Save() override {}
    std::string Get(const std::string& key) override
    {
        if (error == "null") throw Engine::ArgumentNullException("key");
        if (error == "missing") throw Engine::KeyNotFoundException("no " + key);
        // Any other value of `error` gets here. Three characters without padding are not a whole
        // Base64 group of four, so the load fails while turning the text into a record.
        return "QUJ";
    }
    void Set(const std::string&, const std::string&) override
    {
        if (error == "null") throw Engine::ArgumentNullException("key");
        // The "missing" and "corrupt" cases both end here, which is why their expected save
        // messages are the same.
        throw std::runtime_error("full");
    }
    std::string error;
};

TEST_F(FrameworkStorage, KeyValueFailuresAreLoggedWithTheirTexts)
{
    auto kv = std::make_shared<FailingStorage>();
    KeyValueDataSource<Settings> source("k", kv, std::make_shared<StandardBsonSerializer>());
    struct Case {
        const char* error;
        const char* load;
        const char* save;
    };
    for (const Case& c : {Case{"null", "Failed to get data. Key is null", "Failed to set data. Key is null."},
                          Case{"missing", "Failed to get data by key 'k'", "Failed to serialize object for key 'k'. See below for details."},
                          Case{"corrupt", "Failed to deserialize object from data by key 'k'. See below for details.",
                               "Failed to serialize object for key 'k'. See below for details."}}) {
        kv->error = c.error;
        Engine::LogCapture log;
        source.Load();
        EXPECT_EQ(source.TypedDataModel()->volume, 5) << c.error;
        EXPECT_FALSE(source.Save()) << c.error;
        EXPECT_THAT(log.Entries(), testing::Contains(testing::Field(&Engine::LogEntry::message, c.load))) << c.error;
        EXPECT_THAT(log.Entries(), testing::Contains(testing::Field(&Engine::LogEntry::message, c.save))) << c.error;
        // One exception comes from the load and one from the save.
        EXPECT_EQ(log.Count(Engine::LogType::Exception), 2u) << c.error;
        // Dropping the record makes the next case's Load read the storage again, since a loaded
        // source ignores Load. Passing false avoids another save attempt, which would fail as
        // well.
        source.Close(false);
    }

    KeyValueDataSource<Settings> opaque("k", std::make_shared<InMemoryKeyValueStorage>(), std::make_shared<StorageTest::OpaqueSerializer>());
    opaque.Load();
    // The capture starts after Load, so the entry found can only come from Save.
    Engine::LogCapture log;
    EXPECT_FALSE(opaque.Save());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Unsupported serializer type: 'StorageTest.OpaqueSerializer"));
}

TEST_F(FrameworkStorage, TheDefaultKeyValueSourceKeepsJsonInThePreferencesAndFlushesThem)
{
    DataSourceFactory factory;
    auto source = factory.CreateDefaultKeyValueDataSource<Settings>("settings_key");
    EXPECT_EQ(source->Identifier(), "Settings");
    source->Load();
    source->TypedDataModel()->name = "prefs";
    ASSERT_TRUE(source->Save());
    // Saving the source also flushes the preferences; the test does not do it itself.
    EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges());
    EXPECT_EQ(JsonValue::parse(Engine::PlayerPrefs::GetString("settings_key"))["name"], "prefs");

    PlayerPrefsStorage prefs;
    EXPECT_EQ(prefs.TryGetValue("settings_key"), Engine::PlayerPrefs::GetString("settings_key"));
    // Remove reports whether the key was there: true the first time, false the second.
    EXPECT_TRUE(prefs.Remove("settings_key"));
    EXPECT_FALSE(prefs.Remove("settings_key"));
    EXPECT_EQ(prefs.TryGetValue("settings_key"), std::nullopt);
}

// ---------------------------------------------------------------- hub

class FakeSource final : public Engine::Object, public IDataSource {
public:
    // The journal is held by reference and shared by all fakes, so it shows the order of calls
    // across sources. It has to outlive them.
    FakeSource(std::vector<std::string>& journal, std::string identifier) : journal_(journal), identifier_(std::move(identifier)) {}

    const std::string& Identifier() const override { return identifier_; }
    std::shared_ptr<::Corvel::DataModel> DataModel() const override { return nullptr; }
    Engine::TypeId DataModelType() const override { return Engine::TypeOf<Settings>(); }
    bool IsLoaded() const override { return false; }
    bool IsExists() override { return false; }
    void Load() override {}
    bool Save() override { return Step("save"); }
    void Delete() override { Step("delete"); }
    // The flag goes into the journal entry, so a test can see that the hub passed it on.
    void Close(bool save) override { Step(save ? "close+save" : "close"); }

    bool fail = false;

private:
    bool Step(const std::string& what)
    {
        // The call is noted before the fault is raised, so a failing source still appears in the
        // journal.
        journal_.push_back(identifier_ + "." + what);
        if (fail) throw std::runtime_error(identifier_ + " failed");
        return true;
    }
    std::vector<std::string>& journal_;
    std::string identifier_;
};

TEST_F(FrameworkStorage, BulkHubOperationsFinishEverySourceThenRaiseOneAggregate)
{
    std::vector<std::string> journal;
    DataSourceHub hub;
    auto a = std::make_shared<FakeSource>(journal, "a");
    auto b = std::make_shared<FakeSource>(journal, "b");
    auto c = std::make_shared<FakeSource>(journal, "c");
    // The failing source is the middle one: the entry of "c" proves that the hub goes on after an
    // exception.
    b->fail = true;
    for (const auto& s : {a, b, c}) hub.Add(s);

    struct Bulk {
        const char* name;
        std::function<void()> call;
        const char* step;
    };
    // All three operations run on one hub, and DeleteAll still reaches every source after
    // CloseAll, so closing must not take them out of the hub.
    for (const Bulk& bulk : {Bulk{"SaveAll", [&] { hub.SaveAll(); }, "save"}, Bulk{"CloseAll", [&] { hub.CloseAll(true); }, "close+save"},
                             Bulk{"DeleteAll", [&] { hub.DeleteAll(); }, "delete"}}) {
        journal.clear();
        try {
            bulk.call();
            ADD_FAILURE() << bulk.name << " raised nothing";
        } catch (const AggregateException& e) {
            EXPECT_EQ(e.Message(), std::string("One or more exceptions occurred in method '") + bulk.name + "'.");
            // The exceptions are collected and raised together at the end; only "b" failed, so
            // there is one.
            ASSERT_EQ(e.InnerExceptions().size(), 1u);
            EXPECT_EQ(MessageOf(e.InnerExceptions()[0]), "b failed");
        }
        const std::string step = bulk.step;
        EXPECT_THAT(journal, ElementsAre("a." + step, "b." + step, "c." + step));
    }
}

TEST_F(FrameworkStorage, TheHubKeysSourcesByIdentifierAndRemovesOnlyTheVeryObject)
{
    std::vector<std::string> journal;
    DataSourceHub hub;
    auto first = std::make_shared<FakeSource>(journal, "Settings");
    auto twin = std::make_shared<FakeSource>(journal, "Settings");
    hub.Add(first);
    EXPECT_EQ(ErrorOf([&] { hub.Add(twin); }), "An item with the same key has already been added. Key: Settings");
    EXPECT_EQ(hub.Count(), 1);
    EXPECT_TRUE(hub.Contains(std::string("Settings")));
    EXPECT_TRUE(hub.Contains(DataSourcePtr(first)));
    // Looking up a source by pointer compares the object itself. The twin has the same identifier
    // but is not found, and removing it leaves `first` in place.
    EXPECT_FALSE(hub.Contains(DataSourcePtr(twin)));
    EXPECT_FALSE(hub.Remove(DataSourcePtr(twin)));
    EXPECT_EQ(hub["Settings"], first);
    // GetDataSource returns null for an unknown identifier, while the index operator throws.
    EXPECT_EQ(hub.GetDataSource("Other"), nullptr);
    EXPECT_THROW(hub["Other"], Engine::KeyNotFoundException);

    std::vector<DataSourcePtr> copy(2);
    hub.CopyTo(copy, 1);
    EXPECT_EQ(copy[1], first);
    // One source does not fit at index 2 of a vector of two; at index 1 it filled the last place.
    EXPECT_THROW(hub.CopyTo(copy, 2), Engine::ArgumentException);

    EXPECT_TRUE(hub.Remove(DataSourcePtr(first)));
    EXPECT_EQ(hub.Count(), 0);
}

TEST_F(FrameworkStorage, ATypedLookUpOfASourceOfAnotherRecordTypeIsAnInvalidCast)
{
    DataSourceHub hub;
    // The source holds Profile records but is registered under the identifier "Settings", so that
    // a lookup can find the name and still meet the wrong type.
    auto profiles = std::make_shared<KeyValueDataSource<Profile>>("Settings", "k", std::make_shared<InMemoryKeyValueStorage>(),
                                                                  std::make_shared<StandardJsonSerializer>());
    hub.Add(profiles);
    EXPECT_EQ(DataSourceHubExtensions::GetDataSource<Profile>(hub, "Settings"), profiles);
    // Without a name, the lookup uses the record's type name as the identifier. That gives null
    // for Profile, while the lookup for Settings below finds this source and throws because its
    // record type differs.
    EXPECT_EQ(DataSourceHubExtensions::GetDataSource<Profile>(hub), nullptr) << "none under 'Profile'";
    EXPECT_EQ(ErrorOf([&] { DataSourceHubExtensions::GetDataSource<Settings>(hub); }),
              "Unable to reinterpret a data source of type Modules.Corvel.KeyValueDataSource`1[[Tests.Storage.Profile, Brimrock]] as "
              "data source of type Modules.Corvel.IDataSource`1[[Tests.Storage.Settings, Brimrock]]");
}

// ---------------------------------------------------------------- services and plugin

TEST_F(FrameworkStorage, TheAndroidServiceAsksTheJavaSideOnceForEachFolder)
{
    StorageServiceAndroid service;
    EXPECT_EQ(service.GetScopeLocation(StorageScope::Roaming), Engine::AppPaths::PersistentDataPath() + "/Roaming");
    EXPECT_EQ(service.GetScopeLocation(StorageScope::Local), Engine::AppPaths::PersistentDataPath() + "/Local");
    EXPECT_EQ(service.GetScopeLocation(StorageScope::Cache), Engine::AppPaths::TemporaryCachePath());
    EXPECT_EQ(service.GetScopeLocation(StorageScope::Cache), Engine::AppPaths::TemporaryCachePath());
    // Roaming and Local are subfolders of one internal path, so two scopes cost a single Java
    // call. The repeated Cache request is likewise answered from the stored path.
    EXPECT_EQ(sim->CallsTo("getInternalStoragePath").size(), 1u);
    EXPECT_EQ(sim->CallsTo("getCacheStoragePath").size(), 1u);
    EXPECT_EQ(sim->CallsTo("getCacheStoragePath")[0].className, "org.corvel.foundation.storage.StorageService");

    StorageServiceGeneric generic;
    EXPECT_EQ(generic.GetScopeLocation(StorageScope::Local), dataDir_ + "/Local");
    EXPECT_EQ(generic.GetScopeLocation(StorageScope::Cache), Engine::AppPaths::TemporaryCachePath());

    for (StorageServiceBase* s : std::initializer_list<StorageServiceBase*>{&service, &generic}) {
        // Both services treat Undefined as a known scope without a folder and explain that in the
        // message; a value outside the enumeration gives a NotImplementedException instead.
        EXPECT_EQ(ErrorOf([&] { s->GetScopeLocation(StorageScope::Undefined); }),
                  "Unable to determine a root path for storage scope '$Undefined'");
        EXPECT_THROW(s->GetScopeLocation(static_cast<StorageScope>(9)), NotImplementedException);
    }
}

TEST_F(FrameworkStorage, ThePluginRegistersTheAndroidServiceAndStartsItAsAHandler)
{
    builder = CreateDefaultAppHost();
    auto plugin = builder->GetPlugin<StorageServicePlugin>();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->Layer(), AppHostLayer::PostInternal);
    auto factory = std::make_shared<DataSourceFactory>();
    // Configuration has to come before the build, because the service receives its factory and hub
    // from the plugin's config when the host is built.
    ConfigureStorageService(*builder, [&](StorageServiceConfig& config) { config.SetDataSourceFactory(factory); });

    Engine::Task<void> started = BuildAndRunAsync(*builder);
    ASSERT_TRUE(started.IsCompletedSuccessfully());
    auto service = std::dynamic_pointer_cast<StorageServiceAndroid>(AppHost::Instance()->StorageService());
    ASSERT_NE(service, nullptr);
    // The service uses the very hub object held by the plugin's config, not one with equal
    // contents.
    EXPECT_EQ(service->DataSources(), plugin->Config()->DataSources());
    EXPECT_EQ(service->DataSourceFactory(), factory);

    AppLifecycleHandlerDescriptorPtr descriptor;
    // The service is registered with the lifecycle dispatcher as a handler, which is how it comes
    // to be started with the host.
    ASSERT_TRUE(builder->Dispatcher()->TryGetDescriptor(service, descriptor));
    EXPECT_EQ(descriptor->Layer(), AppHostLayer::PostInternal);
    EXPECT_EQ(descriptor->Order(), -1000);

    // A builder made directly, without CreateDefaultAppHost, has no storage plugin to configure.
    CommonAppHostBuilder bare;
    EXPECT_THROW(ConfigureStorageService(bare, [](StorageServiceConfig&) {}), Engine::InvalidOperationException);
}

TEST_F(FrameworkStorage, PausingTheApplicationSavesEveryOpenRecord)
{
    StartHost();
    auto storageService = AppHost::Instance()->StorageService();
    auto source = storageService->DataSourceFactory()->CreateDefaultDataSource<Profile>();
    // The factory does not register what it creates; had it done so, this Add would throw for the
    // duplicate identifier. Only sources in the hub are saved on pause.
    storageService->DataSources()->Add(source);
    source->Load();
    source->TypedDataModel()->level = 7;

    Engine::Runtime::Step();
    // The test never calls Save, so the file checked below can only have been written in response
    // to the pause.
    Engine::Application::NotifyPause(true);
    ASSERT_TRUE(File::Exists(Roaming("Profile.dat")));
    EXPECT_EQ(JsonValue::from_bson(File::ReadAllBytes(Roaming("Profile.dat")))["level"], 7);
}

TEST_F(FrameworkStorage, TheSingletonLoadsThroughTheHostAndCloseSavesAndForgetsIt)
{
    EXPECT_THROW(Options::Instance(), Engine::InvalidOperationException) << "no host";

    StartHost();
    auto hub = AppHost::Instance()->StorageService()->DataSources();
    // The first call creates the source, adds it to the host's hub under the type name and loads
    // the record; later calls return the same object.
    auto options = Options::Instance();
    EXPECT_EQ(Options::Instance(), options);
    ASSERT_TRUE(hub->Contains(std::string("Options")));
    EXPECT_EQ(options->DataSource(), hub->GetDataSource("Options"));

    options->quality = 3;
    // Closing writes the record, takes its source out of the hub and forgets the instance, so the
    // next Instance() starts again from the file.
    Options::CloseInstance();
    EXPECT_FALSE(hub->Contains(std::string("Options")));
    EXPECT_EQ(JsonValue::from_bson(File::ReadAllBytes(Roaming("Options.dat")))["quality"], 3);

    auto again = Options::Instance();
    // `options` still holds the old record, so its memory cannot be reused and different pointers
    // really mean a new object. The 3 was therefore read from the file.
    EXPECT_NE(again, options);
    EXPECT_EQ(again->quality, 3);
}

} // namespace
