/*
 * Loads a preferences table from an SQLite file into memory and writes batches of changes back.
 * Open first probes an existing file through Check, then opens it for writing, creates the table
 * if needed, reads every row and prepares the statements that Apply reuses for each save. Failures
 * go through Fail, which reads the connection's last error, so it has to run before another SQLite
 * call on that connection replaces it. The caller's table is assigned only once the whole open has
 * succeeded.
 */
#include "engine/prefs/internal/PrefsDatabase.h"

#include <sqlite3.h>

#include <filesystem>

namespace Engine::Internal {
namespace {

// Resets a statement when leaving scope so it never keeps a read or write lock open.
struct StatementScope {
    sqlite3_stmt* statement;
    ~StatementScope()
    {
        sqlite3_reset(statement);
        // A reset keeps the old bindings. The upsert binds just one of parameters 3 to 5 per row,
        // so without this a text from one key would be written again into the row of the next
        // integer.
        sqlite3_clear_bindings(statement);
    }
};

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement)
{
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
}

// What a stored column holds where `kind` expects its value; empty when it fits.
std::string DamageOf(PrefKind kind, int columnType)
{
    auto found = [columnType]() -> std::string {
        switch (columnType) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a fraction";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "bytes";
        default: return "nothing";
        }
    };
    switch (kind) {
    case PrefKind::Int:
        return columnType == SQLITE_INTEGER ? std::string() : found() + " where an integer was stored";
    case PrefKind::Float:
        // An integer is accepted here because SQLite converts it to a double on reading.
        return columnType == SQLITE_FLOAT || columnType == SQLITE_INTEGER ? std::string()
                                                                           : found() + " where a number was stored";
    case PrefKind::String:
        return columnType == SQLITE_TEXT || columnType == SQLITE_BLOB ? std::string()
                                                                      : found() + " where text was stored";
    }
    // Reached for a number outside the enum: a row whose kind is 7 gives "an unknown kind 7".
    return "an unknown kind " + std::to_string(static_cast<int>(kind));
}

} // namespace

PrefsDatabase::~PrefsDatabase()
{
    // Statements are finalized before their connection is closed. Finalizing null does nothing, so
    // a store that failed halfway through Open, or the probe in Check, can end here too.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(clear_);
    if (db_) sqlite3_close_v2(db_);
}

std::string PrefsDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

bool PrefsDatabase::Busy() const
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_OK;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool PrefsDatabase::Exec(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : LastError();
    sqlite3_free(message);
    return false;
}

bool PrefsDatabase::Fail(OpenError& failure, const std::string& error) const
{
    failure.text = error.empty() ? LastError() : error;
    failure.busy = Busy();
    return false;
}

bool PrefsDatabase::Check(const std::string& path, OpenError& failure, int busyWaitMs)
{
    std::error_code ec;
    // An existence test that itself fails also passes; the open for writing then reports the
    // problem.
    if (!std::filesystem::exists(path, ec)) return true;
    // Through a read-only connection: closing a read-write one would fold a journal into the
    // file or delete it, and the copy moved aside on failure must be exactly what was found.
    // quick_check reads the header first (a file that is not a database fails there) and
    // then every page.
    PrefsDatabase probe;
    if (sqlite3_open_v2(path.c_str(), &probe.db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return probe.Fail(failure);
    sqlite3_extended_result_codes(probe.db_, 1);
    sqlite3_busy_timeout(probe.db_, busyWaitMs);
    sqlite3_stmt* check = nullptr;
    if (!Prepare(probe.db_, "PRAGMA quick_check", &check)) return probe.Fail(failure);
    const int rc = sqlite3_step(check);
    const char* verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    const bool ok = verdict && std::string(verdict) == "ok";
    // A damaged file yields a row describing the damage, which becomes the error text. With no
    // row, the step failed and the connection's own message is used, so this comes before the
    // finalize.
    if (!ok) probe.Fail(failure, verdict ? verdict : "");
    sqlite3_finalize(check);
    return ok;
}

std::unique_ptr<PrefsDatabase> PrefsDatabase::Open(const std::string& path, PrefTable& loaded, OpenError& failure,
                                                   int busyWaitMs)
{
    if (!Check(path, failure, busyWaitMs)) return nullptr;
    std::unique_ptr<PrefsDatabase> store(new PrefsDatabase());
    std::string error;
    auto fail = [&]() -> std::unique_ptr<PrefsDatabase> {
        store->Fail(failure, error);
        return nullptr;
    };
    if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail();
    sqlite3_extended_result_codes(store->db_, 1);
    sqlite3_busy_timeout(store->db_, busyWaitMs);

    if (!store->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                     "ivalue INTEGER, fvalue REAL, svalue TEXT)",
                     error))
        return fail();

    sqlite3_stmt* select = nullptr;
    if (!Prepare(store->db_, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", &select)) return fail();
    PrefTable table;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The byte count keeps zero bytes inside a key. A NULL key becomes the empty string.
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        PrefValue value;
        value.kind = static_cast<PrefKind>(sqlite3_column_int(select, 1));
        const int column = value.kind == PrefKind::Int ? 2 : value.kind == PrefKind::Float ? 3 : 4;
        // Kept, not dropped: the key stays taken, and a read says what it found instead.
        value.damage = DamageOf(value.kind, sqlite3_column_type(select, column));
        // The column type had to be taken before these reads, since SQLite leaves it undefined
        // once a value has been converted. Columns that are NULL read as 0 here.
        value.intValue = sqlite3_column_int64(select, 2);
        value.floatValue = sqlite3_column_double(select, 3);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 4));
        if (text) value.stringValue.assign(text, static_cast<size_t>(sqlite3_column_bytes(select, 4)));
        table[std::move(key)] = std::move(value);
    }
    if (rc != SQLITE_DONE) {
        // The error is recorded first, then the statement is finalized while the connection is
        // still open; the store closes it on return.
        auto result = fail();
        sqlite3_finalize(select);
        return result;
    }
    sqlite3_finalize(select);

    // The journal mode cannot change inside a transaction, so the select, which holds a read open,
    // is finalized before this.
    if (!store->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) return fail();
    if (!Prepare(store->db_,
                 "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)",
                 &store->upsert_) ||
        !Prepare(store->db_, "DELETE FROM prefs WHERE key = ?1", &store->erase_) ||
        !Prepare(store->db_, "DELETE FROM prefs", &store->clear_))
        return fail();
    // A save may wait a little for another writer; the open above waited as long as asked.
    sqlite3_busy_timeout(store->db_, 1000);
    loaded = std::move(table);
    return store;
}

bool PrefsDatabase::Apply(bool clearAll, const PrefChanges& changes, std::string& error)
{
    // IMMEDIATE takes the write lock at once, so a competing writer makes the save fail here,
    // before any row is touched.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    auto fail = [&] {
        // Copied before the rollback, which would replace the connection's message. The rollback's
        // own error is ignored because SQLite may already have ended the transaction.
        error = LastError();
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return false;
    };
    // Clearing comes first because the changes are newer: DeleteAll followed by SetInt("a", 1)
    // must leave only "a".
    if (clearAll) {
        StatementScope scope{clear_};
        if (sqlite3_step(clear_) != SQLITE_DONE) return fail();
    }
    for (const auto& [key, change] : changes) {
        sqlite3_stmt* statement = change ? upsert_ : erase_;
        // Scoped to one pass, so the statement is reset before the next key binds to it; SQLite
        // refuses to bind on a statement still in progress.
        StatementScope scope{statement};
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (change) {
            sqlite3_bind_int(statement, 2, static_cast<int>(change->kind));
            // The value columns left unbound are stored as NULL: the integer 7 is written as kind
            // 1, ivalue 7, fvalue and svalue NULL.
            switch (change->kind) {
            case PrefKind::Int: sqlite3_bind_int64(statement, 3, change->intValue); break;
            case PrefKind::Float: sqlite3_bind_double(statement, 4, change->floatValue); break;
            case PrefKind::String:
                sqlite3_bind_text(statement, 5, change->stringValue.data(), static_cast<int>(change->stringValue.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE) return fail();
    }
    // A failed commit can leave the transaction open, and the next BEGIN would then fail, hence
    // the rollback.
    if (!Exec("COMMIT", error)) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return false;
    }
    return true;
}

} // namespace Engine::Internal
