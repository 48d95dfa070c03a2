// Key-value preferences kept in an SQLite file under the persistent data folder.
//
// Values live in memory and are readable as soon as they are set; Save() writes every
// change since the previous Save (sets, deletes, DeleteAll) to the file in one transaction,
// so a process killed at any point keeps the last completed Save whole. The runtime calls
// Flush() on a clean quit.
//
// A stored value that does not read as asked (another kind, an integer beyond 32 bits, a
// float out of range, text where the file should hold a number) gives the default, with
// one warning naming the key.
//
// A file that another process holds (locked) is waited for, with growing pauses, for at
// most the busy timeout; then the preferences run in memory for this session, with an
// error saying the store is busy, and the file is left untouched. A corrupt or unreadable
// file is logged, moved aside (with its journals) to the first free name of
// "<file>.corrupt", "<file>.corrupt.1", ... (earlier copies are kept) and replaced by a
// fresh store; if it cannot be moved or no file can be used at all, preferences stay in
// memory.
//
// Safe from any thread. A Save writes the file without holding the values, so a thread that
// reads or sets a value meanwhile does not wait for the disk; Saves from two threads reach
// the file one after the other, in the order they took their changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
public:
    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    // True when the key holds a value of any kind.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the changes since the last Save in one transaction. A failed write is logged
    // and the changes stay pending for the next Save. True when every value is in the file
    // afterwards (nothing was pending, or the write went through); false when the write
    // failed or the preferences run in memory only.
    static bool Save();
    // The quit hook: saves pending changes, if any.
    static void Flush();
    static bool HasUnsavedChanges();

    // Uses the given file from now on (the previous one is closed as by Close) and loads it;
    // an empty path means DefaultFilePath(). Without a call, the first use opens the default.
    static void Open(const std::string& path = {});
    // Closes the file WITHOUT saving: unsaved changes are dropped, as a crash would drop
    // them. The next use reopens the same file.
    static void Close();

    // How long opening the file waits for another process that holds it (default 3 s).
    static void SetBusyTimeout(double seconds);

    // The file in use (or to be used on next access).
    static std::string FilePath();
    // "<persistent data path>/prefs.sqlite".
    static std::string DefaultFilePath();
};

} // namespace Engine
