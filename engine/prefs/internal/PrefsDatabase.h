// The SQLite side of the preferences: one table, prepared statements with bound
// parameters only (keys come from outside input), WAL journal with full sync.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Internal {

enum class PrefKind : std::int32_t { Int = 1, Float = 2, String = 3 };

struct PrefValue {
    PrefKind kind = PrefKind::Int;
    std::int64_t intValue = 0;
    double floatValue = 0.0;
    std::string stringValue;
    // Set when the file holds something under this key that cannot be read as its kind
    // (text where a number belongs, an unknown kind): what was found, for the warning.
    std::string damage;
    // Whether a read has warned about this value already (one warning per stored value).
    bool warned = false;
};

using PrefTable = std::map<std::string, PrefValue, std::less<>>;
// A pending change: a value to write, or nullopt for a delete.
using PrefChanges = std::map<std::string, std::optional<PrefValue>, std::less<>>;

class PrefsDatabase {
public:
    ~PrefsDatabase();
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;

    struct OpenError {
        std::string text;
        // Another connection holds the file: nothing is wrong with it, try again later.
        bool busy = false;
    };

    // Opens (creating when missing), checks and loads the file, waiting at most
    // `busyWaitMs` for a lock held elsewhere. On failure returns null and fills `error`.
    static std::unique_ptr<PrefsDatabase> Open(const std::string& path, PrefTable& loaded, OpenError& error,
                                               int busyWaitMs);

    // One transaction: optionally clear the table, then apply the changes. All or nothing.
    bool Apply(bool clearAll, const PrefChanges& changes, std::string& error);

private:
    PrefsDatabase() = default;
    bool Exec(const char* sql, std::string& error);
    std::string LastError() const;
    bool Busy() const;
    // Fills `failure` from this connection's last error (or `error` when given); false.
    bool Fail(OpenError& failure, const std::string& error = {}) const;
    // True when the file is missing or a sound database.
    static bool Check(const std::string& path, OpenError& failure, int busyWaitMs);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

} // namespace Engine::Internal
