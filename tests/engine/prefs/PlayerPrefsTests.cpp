// Preferences: in-memory reads, Save as the durability point (also across a killed
// process), kinds, deletes, values that do not fit their read, a store held by another
// process, and recovery from damaged files.
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and prefs file; Reopen() simulates a restart.
class PrefsTest : public ::testing::Test {
protected:
    // The folder has to exist before the paths are built from it, and AppPaths is configured
    // before Open, so the first store of a test is already inside the temporary folder.
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters in place, so the pattern must
        // be a mutable string and can become the root only after the call.
        std::string pattern = (fs::temp_directory_path() / "brim-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        file = Path::Combine(root, "prefs.sqlite");
        // Keep every test away from the real per-user folder.
        AppPathsConfig config;
        config.persistentDataPath = Path::Combine(root, "persistent");
        AppPaths::Configure(config);
        PlayerPrefs::Open(file);
    }
    void TearDown() override
    {
        // The store is closed before the folder is removed, so no connection is left on a deleted
        // file.
        PlayerPrefs::Close();
        AppPaths::Reset();
        fs::remove_all(root);
    }
    // Nothing is saved on the way: values set since the last Save or Flush are gone after this
    // call, and several tests rely on that to tell memory from file.
    void Reopen()
    {
        PlayerPrefs::Close();
        PlayerPrefs::Open(file);
    }

    // Raw SQL on the file, as another program (or damage) would leave it.
    void Sql(const std::string& statements)
    {
        sqlite3* db = nullptr;
        // An ASSERT here ends this helper only, not the test that called it; that test goes on
        // without the statements having run.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        // SQLite allocates the message, so SQLite must free it; sqlite3_free accepts null, which
        // is what a successful call leaves.
        sqlite3_free(message);
        sqlite3_close(db);
    }

    std::string root;
    std::string file;
};

// Another process's hold on the file: a connection in exclusive locking mode keeps every
// other connection out until it closes.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& path)
    {
        // The checks are EXPECT because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once, and the transaction is never ended, so the hold
        // lasts as long as the connection. The SELECT needs the prefs table, so the store must
        // have been created before a lock is made on it.
        EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~ForeignLock() { Release(); }
    // Closing the connection gives up the lock. The pointer is cleared because the destructor
    // calls this again after an early release, and the second call must do nothing.
    void Release()
    {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(PrefsTest, SaveReportsWhetherEveryValueIsInTheFile)
{
    // Save answers whether everything is in the file, not whether it had work to do, so an idle
    // store gives true.
    EXPECT_TRUE(PlayerPrefs::Save()) << "nothing pending";
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::Save());

    // A store that cannot be made (its folder is a plain file) runs in memory only.
    const std::string blocker = Path::Combine(root, "file");
    // A path below a plain file can never become a folder, so opening the store fails here
    // whatever rights the user running the test has.
    File::WriteAllText(blocker, "x");
    LogCapture log;
    PlayerPrefs::Open(Path::Combine(blocker, "prefs.sqlite"));
    PlayerPrefs::SetInt("a", 2);
    EXPECT_FALSE(PlayerPrefs::Save());
    // The failed Save leaves the change pending instead of marking it as written.
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(PrefsTest, ValuesAreReadableAtOnce)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("gold"));
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 0);
    // The caller's default replaces the built-in 0 of the line above, and asking for a missing key
    // does not create it.
    EXPECT_EQ(PlayerPrefs::GetInt("gold", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.8f), 0.8f);
    EXPECT_EQ(PlayerPrefs::GetString("name", "guest"), "guest");

    // This spells the lowest int. The literal 2147483648 does not fit an int, so writing the minus
    // sign in front of it would give a wider type.
    PlayerPrefs::SetInt("gold", -2147483647 - 1);
    PlayerPrefs::SetFloat("volume", 0.3f);
    // The two escapes are the UTF-8 bytes of one accented letter. The second escape ends at the n
    // because that is not a hex digit.
    PlayerPrefs::SetString("name", "Ir\xC3\xA8ne");
    EXPECT_TRUE(PlayerPrefs::HasKey("gold"));
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.3f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ir\xC3\xA8ne");
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(PrefsTest, SavedValuesSurviveARestartAndUnsavedOnesDoNot)
{
    // A key made of SQL punctuation comes back intact only if the store binds or escapes it;
    // pasted into a statement, it would end the string and drop the table.
    const std::string awkwardKey = "a'); DROP TABLE prefs; --";
    // The length is given because the second of the five bytes is zero; built from the literal
    // alone, the string would stop after the x.
    const std::string binaryValue("x\0y\"z", 5);
    PlayerPrefs::SetInt("level", 7);
    PlayerPrefs::SetFloat("sensitivity", 1.0f / 3.0f);
    PlayerPrefs::SetString(awkwardKey, binaryValue);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Save();
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    // Memory now says 8 while the file says 7, so the read after Reopen shows which of the two it
    // came from.
    PlayerPrefs::SetInt("level", 8);
    PlayerPrefs::SetInt("unsaved", 1);

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetFloat("sensitivity"), 1.0f / 3.0f) << "floats round-trip exactly";
    EXPECT_EQ(PlayerPrefs::GetString(awkwardKey), binaryValue);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // An empty string is a stored value, so the default must not take its place.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");

    PlayerPrefs::SetInt("level", 9);
    PlayerPrefs::Flush();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 9) << "Flush saves";
}

TEST_F(PrefsTest, AKilledProcessKeepsItsLastSave)
{
    PlayerPrefs::SetInt("before", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Close();  // no SQLite connection may cross fork()

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child saves A as 10 together with the removal of "before", then leaves B as 20 and A as
    // 11 in memory only. The parent must find exactly the first pair of changes.
    if (child == 0) {
        PlayerPrefs::Open(file);
        PlayerPrefs::SetInt("A", 10);
        PlayerPrefs::DeleteKey("before");
        PlayerPrefs::Save();
        PlayerPrefs::SetInt("B", 20);
        PlayerPrefs::SetInt("A", 11);
        // SIGKILL cannot be caught, so no destructor, exit handler or Close gets the chance to
        // write the pending values.
        std::raise(SIGKILL);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean the child was not killed, and the reads below would then prove
    // nothing about a sudden end.
    ASSERT_TRUE(WIFSIGNALED(status));

    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("A"), 10);
    EXPECT_FALSE(PlayerPrefs::HasKey("B"));
    EXPECT_FALSE(PlayerPrefs::HasKey("before"));
}

// A thread saving while another sets and reads values: every Save writes what it took, the
// values set meanwhile are written by the next one, and nothing is lost or torn.
TEST_F(PrefsTest, SavesFromAnotherThreadTakeTheirChangesAndLeaveTheRestForTheNext)
{
    constexpr int writerRounds = 200;
    constexpr int mainRounds = 4000;
    std::thread writer([] {
        for (int i = 1; i <= writerRounds; ++i) {
            // The round number follows exactly 100 filler characters, so the reader can cut it off
            // at a fixed place: round 37 is a hundred w's and then "37".
            PlayerPrefs::SetString("writer", std::string(100, 'w') + std::to_string(i));
            EXPECT_TRUE(PlayerPrefs::Save());
        }
    });
    int lastSeen = 0;
    for (int j = 1; j <= mainRounds; ++j) {
        PlayerPrefs::SetInt("main", j);
        const std::string seen = PlayerPrefs::GetString("writer");
        // The string is empty until the writer has set its first value, and there is no number to
        // parse yet.
        if (!seen.empty()) {
            const int round = std::stoi(seen.substr(100));
            // Rounds may repeat or be skipped, depending on how the threads interleave, but they
            // must not go backwards: a Save that put an older value back into memory would show up
            // here.
            EXPECT_GE(round, lastSeen);
            lastSeen = round;
        }
    }
    // After the join no other thread touches the store, so the Save that follows has to pick up
    // whatever "main" values were set after the writer's last Save took its changes.
    writer.join();
    EXPECT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("writer"), std::string(100, 'w') + std::to_string(writerRounds));
    EXPECT_EQ(PlayerPrefs::GetInt("main"), mainRounds);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(PrefsTest, ReadingAnotherKindGivesTheDefault)
{
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");
    // This key changes kind before it is ever saved, so the second Set has to replace the kind
    // along with the value.
    PlayerPrefs::SetInt("switched", 1);
    PlayerPrefs::SetString("switched", "now text");

    // The same checks run on values still in memory and on values loaded from the file, so both
    // must treat kinds alike. The defaults differ from the stored values, which makes a converted
    // value visible: "i" read as a float must give -1, not 3.
    auto check = [](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1) << "no parsing of text";
        EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetInt("switched", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("switched"), "now text");
        for (const char* key : {"i", "f", "s", "switched"}) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    };
    check("in memory");
    PlayerPrefs::Save();
    Reopen();
    check("after restart");
}

// What another program, an older build or damage may leave in the file: each reads as the
// default with one warning naming its key; a value that fits reads without a word.
TEST_F(PrefsTest, StoredValuesThatDoNotFitTheirReadWarnOnceAndGiveTheDefault)
{
    // The store is closed while the rows go in, so the Open below loads them from the file.
    PlayerPrefs::Close();
    // The second column is the kind: rows with 1 are read by GetInt from the third column, rows
    // with 2 by GetFloat from the fourth. SQLite accepts text or a fraction in a number column, so
    // 'twelve' and 2.5 can be stored. The limits are tested on both sides: -2147483649 is one
    // below the lowest int and must fail, while -2147483648 just fits. The value 1e300 is far
    // beyond the largest float, about 3.4e38.
    Sql("INSERT INTO prefs VALUES ('coins', 1, 9999999999, NULL, NULL);"
        "INSERT INTO prefs VALUES ('debt', 1, -2147483649, NULL, NULL);"
        "INSERT INTO prefs VALUES ('fraction', 1, 2.5, NULL, NULL);"
        "INSERT INTO prefs VALUES ('wordy', 1, 'twelve', NULL, NULL);"
        "INSERT INTO prefs VALUES ('volume', 2, NULL, 'loud', NULL);"
        "INSERT INTO prefs VALUES ('far', 2, NULL, 1e300, NULL);"
        "INSERT INTO prefs VALUES ('name', 3, NULL, NULL, NULL);"
        "INSERT INTO prefs VALUES ('future', 9, 1, NULL, NULL);"
        "INSERT INTO prefs VALUES ('ratio', 2, NULL, 0.5, NULL);"
        "INSERT INTO prefs VALUES ('max', 1, 2147483647, NULL, NULL);"
        "INSERT INTO prefs VALUES ('min', 1, -2147483648, NULL, NULL);"
        "INSERT INTO prefs VALUES ('whole', 2, NULL, 3, NULL);");
    PlayerPrefs::Open(file);

    struct Case {
        const char* key;
        // The getters return different types, so each case wraps its own read and comparison in a
        // function that gives a bool.
        std::function<bool()> readsDefault;
    };
    // No row holds -7 or "d", so getting one of them back proves the default was used.
    const std::vector<Case> cases = {
        {"coins", [] { return PlayerPrefs::GetInt("coins", -7) == -7; }},
        {"debt", [] { return PlayerPrefs::GetInt("debt", -7) == -7; }},
        {"fraction", [] { return PlayerPrefs::GetInt("fraction", -7) == -7; }},
        {"wordy", [] { return PlayerPrefs::GetInt("wordy", -7) == -7; }},
        {"volume", [] { return PlayerPrefs::GetFloat("volume", -7.0f) == -7.0f; }},
        {"far", [] { return PlayerPrefs::GetFloat("far", -7.0f) == -7.0f; }},
        {"name", [] { return PlayerPrefs::GetString("name", "d") == "d"; }},
        {"future", [] { return PlayerPrefs::GetInt("future", -7) == -7; }},
        {"ratio", [] { return PlayerPrefs::GetInt("ratio", -7) == -7; }},  // another kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The capture is new for each key and starts after Open, so the count covers just the two
        // reads of this key.
        LogCapture capture;
        EXPECT_TRUE(c.readsDefault());
        EXPECT_TRUE(c.readsDefault()) << "the second read gives the default too";
        EXPECT_EQ(capture.Count(LogType::Warning), 1u) << "one warning, however often it is read";
        EXPECT_TRUE(capture.Contains(LogType::Warning, std::string("'") + c.key + "'"));
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key)) << "the stored value is not dropped";
    }

    LogCapture capture;
    EXPECT_EQ(PlayerPrefs::GetInt("max"), 2147483647);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), -2147483647 - 1);
    // This key warned above when it was read as an int, yet its float value still reads normally:
    // a read of the wrong kind does not spoil the entry.
    EXPECT_EQ(PlayerPrefs::GetFloat("ratio"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 3.0f);
    PlayerPrefs::SetInt("coins", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 12) << "a new value replaces the one that did not fit";
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
    PlayerPrefs::Save();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("future", -7), -7) << "untouched rows stay as they were";
}

TEST_F(PrefsTest, DeletesAreSavedLikeSets)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    PlayerPrefs::Save();

    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never-set");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    // There was no Save since the delete, so the file still holds the key and the restart brings
    // it back.
    Reopen();
    EXPECT_TRUE(PlayerPrefs::HasKey("a")) << "an unsaved delete is lost";

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2) << "an unsaved DeleteAll is lost";

    PlayerPrefs::DeleteKey("a");
    // The order of changes within one Save counts: the wipe covers "b" and "c", but not "d", which
    // is set after it. Writing the sets first and the wipe last would lose "d".
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("d", 4);
    PlayerPrefs::Save();
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("d"), 4);
}

TEST_F(PrefsTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts)
{
    // A real store with enough rows to span several pages, for the damaged-page case.
    for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    // The copy is taken after Close because, with a write-ahead log, recent rows can sit in the
    // side file until the last connection closes.
    const auto healthy = File::ReadAllBytes(file);
    // Damage from byte 4096 on needs several pages behind the first one. The 400 values alone
    // carry 400 x 40 = 16000 bytes, more than the 12288 asked for.
    ASSERT_GT(healthy.size(), 3 * 4096u);

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"not a database", [&] { File::WriteAllText(file, std::string(5000, 'x')); }},
        {"damaged pages",
         [&] {
             auto bytes = healthy;
             // The first 4096 bytes, with the SQLite header, stay whole, so the file still looks
             // like a database and the damage shows only when later pages are read. The product is
             // cut to one byte: byte 4096 becomes 0, byte 4097 becomes 7.
             for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
             File::WriteAllBytes(file, bytes);
         }},
        {"foreign table",
         [&] {
             File::Delete(file);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             // This is a sound database whose prefs table has other columns, so SQLite itself
             // opens it without complaint and the mismatch lies only in the table's shape.
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
        {"a folder in the way",
         [&] {
             File::Delete(file);
             Directory::CreateDirectory(file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one name for the moved copy. Left in place, an earlier copy would push
        // the next one to a numbered name, and the comparison below would read the old bytes.
        // remove_all also handles a copy that is a folder, and accepts a missing path.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove_all(file + ".corrupt" + suffix);
        c.damage();
        // A folder has no bytes to read, which is why the result is optional and tested before the
        // comparison.
        const auto damaged = File::TryReadAllBytes(file);

        LogCapture capture;
        PlayerPrefs::Open(file);
        EXPECT_TRUE(capture.Contains(LogType::Error, file));
        if (damaged) {
            EXPECT_EQ(File::ReadAllBytes(file + ".corrupt"), *damaged) << "the damaged copy is kept untouched";
        }
        EXPECT_FALSE(PlayerPrefs::HasKey("key0"));

        PlayerPrefs::SetInt("fresh", 1);
        PlayerPrefs::Save();
        // The error from the first Open is dropped, so the count below covers the reopening of the
        // fresh store alone.
        capture.Clear();
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
        EXPECT_EQ(capture.Count(LogType::Error), 0u);
        // The next case, or the control after the loop, rewrites the file and needs it free of
        // connections.
        PlayerPrefs::Close();
    }

    // The control: the healthy copy loads without a complaint.
    File::WriteAllBytes(file, healthy);
    LogCapture capture;
    PlayerPrefs::Open(file);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(PlayerPrefs::GetString("key399"), std::string(40, 'v'));
}

// A file that another process holds is healthy: it is waited for, and when it stays held
// the session runs in memory and the file keeps every value it had.
TEST_F(PrefsTest, AStoreHeldByAnotherProcessIsWaitedForAndNeverMovedAside)
{
    PlayerPrefs::SetInt("coins", 500);
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    const auto healthy = File::ReadAllBytes(file);

    {
        SCOPED_TRACE("a short hold");
        auto lock = std::make_unique<ForeignLock>(file);
        // The lock goes after 300 ms, while Open is still waiting in the main thread, so Open must
        // succeed without logging an error.
        std::thread release([&lock] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            lock->Release();
        });
        LogCapture capture;
        PlayerPrefs::Open(file);
        // The thread uses the lock by reference, so it has to finish before the block ends and the
        // lock is destroyed.
        release.join();
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 500);
        EXPECT_EQ(capture.Count(LogType::Error), 0u);
        PlayerPrefs::Close();
    }
    {
        SCOPED_TRACE("a hold longer than the wait");
        PlayerPrefs::SetBusyTimeout(0.2);
        ForeignLock lock(file);
        LogCapture capture;
        const auto started = std::chrono::steady_clock::now();
        PlayerPrefs::Open(file);
        const auto waited = std::chrono::steady_clock::now() - started;
        // The timeout is set through a static call and outlives this Open, so it is raised again
        // before anything else opens a store.
        PlayerPrefs::SetBusyTimeout(3.0);
        // The bound is a little under the 200 ms timeout to leave room for timing differences, yet
        // far above an Open that gives up at once.
        EXPECT_GE(waited, std::chrono::milliseconds(150)) << "it retried before giving up";
        EXPECT_TRUE(capture.Contains(LogType::Error, "busy"));
        EXPECT_TRUE(capture.Contains(LogType::Error, file));
        EXPECT_FALSE(capture.ContainsAny("corrupt"));

        // The session goes on in memory, and writes nothing over the held file.
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
        // The value differs from the 500 in the file, so the last read of this test shows whether
        // the in-memory session ever reached it.
        PlayerPrefs::SetInt("coins", 7);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 7);
        PlayerPrefs::Save();
        PlayerPrefs::Close();
    }
    EXPECT_FALSE(fs::exists(file + ".corrupt"));
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 500) << "the held file kept its values";
}

// Damage twice over: both damaged copies stay, each with the journal found beside it.
TEST_F(PrefsTest, EveryDamagedCopyIsKept)
{
    PlayerPrefs::Close();
    std::vector<std::string> copies;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string damage = "damage #" + std::to_string(round) + std::string(5000, 'x');
        const std::string journal = "journal #" + std::to_string(round);
        // From the second round on, this overwrites the fresh store that the round before saved,
        // so each round starts with a new damaged file.
        File::WriteAllText(file, damage);
        // SQLite looks for its write-ahead log under this name. Left behind, it would lie beside
        // the fresh store, so it has to move together with the damaged file.
        File::WriteAllText(file + "-wal", journal);
        LogCapture capture;
        PlayerPrefs::Open(file);
        PlayerPrefs::SetInt("fresh", round);
        PlayerPrefs::Save();
        PlayerPrefs::Close();

        // Later copies get a number instead of replacing the first: the three rounds give
        // ".corrupt", ".corrupt.1" and ".corrupt.2".
        const std::string aside = round == 0 ? file + ".corrupt" : file + ".corrupt." + std::to_string(round);
        EXPECT_TRUE(capture.Contains(LogType::Error, aside)) << "the message names where the copy went";
        EXPECT_EQ(File::ReadAllText(aside), damage);
        EXPECT_EQ(File::ReadAllText(aside + "-wal"), journal);
        copies.push_back(aside);
    }
    EXPECT_EQ(File::ReadAllText(copies[0]).substr(0, 9), "damage #0") << "the first copy survived the later damage";
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 2);
}

TEST_F(PrefsTest, FirstUseOpensTheDefaultFileInThePersistentDataFolder)
{
    PlayerPrefs::Open("");  // back to the default file, as in a fresh process
    // With the store closed, the next call has to open it by itself, and does so only after the
    // new data folder is configured below.
    PlayerPrefs::Close();
    AppPathsConfig config;
    // Neither of the two nested folders exists yet, so the first use has to create them before it
    // can make the file.
    config.persistentDataPath = Path::Combine(root, "user/data");
    AppPaths::Configure(config);

    LogCapture capture;
    PlayerPrefs::SetInt("x", 1);  // opens lazily
    PlayerPrefs::Save();
    const std::string expected = Path::Combine(root, "user/data/prefs.sqlite");
    EXPECT_EQ(PlayerPrefs::FilePath(), expected);
    EXPECT_EQ(PlayerPrefs::DefaultFilePath(), expected);
    EXPECT_TRUE(File::Exists(expected));
    EXPECT_TRUE(capture.Contains(LogType::Log, "Created persistent data folder"));
}

} // namespace
} // namespace Engine
