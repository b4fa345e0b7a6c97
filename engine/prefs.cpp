/*
 * Keeps settings in one SQLite table through five statements that the constructor prepares and
 * later calls reuse. Calls that use a statement take the mutex, bind what the SQL needs, step once
 * and let a StmtReset guard return the statement to its unbound state. Database errors part ways
 * by direction: reads go through check and throw, writes go through wrote, which logs and returns
 * false. flush uses no statement and works on the connection itself, under the same mutex.
 */
#include "engine/prefs.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "engine/log.h"

namespace eng {

// One table of (key, int value or text value). Every statement is prepared once with bound parameters;
// keys and values never become part of SQL text. WAL with synchronous=NORMAL keeps writes cheap, and
// flush() checkpoints so that a write is on disk when it returns.
struct Prefs::Impl {
    // Null until the constructor fills them, so the destructor can run on a half-built Impl.
    sqlite3* db = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* del_all = nullptr;
    // SQLITE_OPEN_FULLMUTEX only serialises single SQLite calls. This lock covers the whole bind,
    // step, read and reset sequence, so two threads cannot mix their keys in one shared statement.
    mutable std::mutex mutex;

    void check(int rc, const char* what) const {
        // A step succeeds with SQLITE_ROW or SQLITE_DONE, other calls with SQLITE_OK; all three
        // pass, so one check serves both kinds.
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string("prefs: ") + what + ": " + sqlite3_errmsg(db));
    }
    // Writes report instead of throwing: they run inside routines and callbacks, where an exception
    // would end the program.
    bool wrote(int rc, const char* what, const std::string& key) const {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        log::warn("prefs: {} \"{}\" not stored: {}", what, key, sqlite3_errmsg(db));
        return false;
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), "prepare");
        return s;
    }
    void exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            // The message is copied before it is freed, and err can be null when SQLite could not
            // allocate it.
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("prefs: " + msg);
        }
    }
    ~Impl() {
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY while any is still open, and
        // the connection would leak. Finalizing a null statement does nothing.
        for (auto* s : {has, get, put, del, del_all}) sqlite3_finalize(s);
        if (db) sqlite3_close(db);
    }
};

// Declared after the lock in each caller, so it is destroyed first and the reset happens while the
// mutex is still held. It also runs after the return value is built, so column text and the error
// message are read before the reset can invalidate them.
struct StmtReset {
    sqlite3_stmt* s;
    ~StmtReset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

Prefs::Prefs(const std::string& sqlite_path) : impl_(std::make_unique<Impl>()) {
    int rc = sqlite3_open_v2(sqlite_path.c_str(), &impl_->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message. The throw
        // destroys impl_, and that closes the handle.
        std::string msg = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
        throw std::runtime_error("prefs: cannot open " + sqlite_path + ": " + msg);
    }
    // A locked database is retried for up to 2000 ms before a call gives up with SQLITE_BUSY. Set
    // first so that the statements below wait too.
    sqlite3_busy_timeout(impl_->db, 2000);
    impl_->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // Must come before the prepares, which fail when the table does not exist.
    impl_->exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)");
    impl_->has = impl_->prepare("SELECT 1 FROM prefs WHERE key = ?1");
    impl_->get = impl_->prepare("SELECT ival, sval FROM prefs WHERE key = ?1");
    // Replaces the whole row, so writing a text over an integer also clears the integer, and the
    // reverse.
    impl_->put = impl_->prepare("INSERT OR REPLACE INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3)");
    impl_->del = impl_->prepare("DELETE FROM prefs WHERE key = ?1");
    impl_->del_all = impl_->prepare("DELETE FROM prefs");
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Prefs::~Prefs() = default;

bool Prefs::has(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->has};
    sqlite3_bind_text(impl_->has, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(impl_->has);
    impl_->check(rc, "has");
    // True for a key of either type; a missing key steps straight to SQLITE_DONE.
    return rc == SQLITE_ROW;
}

// A key written as a text reads as the fallback through get_int and vice versa, as the platform store does.
int Prefs::get_int(const std::string& key, int fallback) const {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->get};
    sqlite3_bind_text(impl_->get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(impl_->get);
    impl_->check(rc, "get");
    // The type is tested because sqlite3_column_int turns NULL into 0, which would hide the
    // fallback for a key that holds a text.
    if (rc != SQLITE_ROW || sqlite3_column_type(impl_->get, 0) != SQLITE_INTEGER) return fallback;
    return sqlite3_column_int(impl_->get, 0);
}

std::string Prefs::get_string(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->get};
    sqlite3_bind_text(impl_->get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(impl_->get);
    impl_->check(rc, "get");
    if (rc != SQLITE_ROW || sqlite3_column_type(impl_->get, 1) != SQLITE_TEXT) return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->get, 1));
    // The byte count is taken after the text call, so it matches the UTF-8 form, and it preserves
    // NUL bytes inside the value.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(impl_->get, 1)));
}

bool Prefs::set_int(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->put};
    sqlite3_bind_text(impl_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(impl_->put, 2, value);
    // Exactly one of the two value columns is non-null in a row; the getters tell the types apart
    // by this.
    sqlite3_bind_null(impl_->put, 3);
    return impl_->wrote(sqlite3_step(impl_->put), "set", key);
}

bool Prefs::set_string(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->put};
    sqlite3_bind_text(impl_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(impl_->put, 2);
    sqlite3_bind_text(impl_->put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return impl_->wrote(sqlite3_step(impl_->put), "set", key);
}

bool Prefs::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->del};
    sqlite3_bind_text(impl_->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting an absent key also ends in SQLITE_DONE, so it returns true.
    return impl_->wrote(sqlite3_step(impl_->del), "delete", key);
}

bool Prefs::remove_all() {
    std::lock_guard lock(impl_->mutex);
    StmtReset r{impl_->del_all};
    return impl_->wrote(sqlite3_step(impl_->del_all), "delete", "*");
}

bool Prefs::flush() {
    std::lock_guard lock(impl_->mutex);
    // A full checkpoint waits for other users of the file within the busy timeout; if they still
    // hold it, the result is SQLITE_BUSY and flush returns false.
    return impl_->wrote(
        sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr), "flush",
        "*");
}

}  // namespace eng
