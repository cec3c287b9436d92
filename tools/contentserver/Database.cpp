/*
 * Wraps one SQLite connection that the constructor opens and the destructor closes. Query compiles
 * a statement, binds its values, steps it to the end and copies every row out, so results stay
 * usable after the statement is gone; QueryOne builds on it, while Exec runs plain SQL without
 * values. Failures reported by SQLite in these calls become DatabaseError. Changes and
 * LastInsertId read state kept on the connection, so call them before another write replaces it.
 */
#include "tools/contentserver/Database.h"

#include <sqlite3.h>

namespace contentserver {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

}  // namespace

// Null reads as 0 and text is parsed from its leading digits, so "12abc" gives 12, while text with
// no leading number, such as "", makes std::stoll throw. An index past the last column throws too.
std::int64_t Row::Int(std::size_t i) const {
    const Value& v = values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}

std::string Row::Text(std::size_t i) const {
    const Value& v = values.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return "";
}

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives in it,
        // so it is copied before the close. The destructor does not run after a throwing
        // constructor, hence the close here.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + why);
    }
    // A statement that meets another connection's lock retries for up to 5000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db_, 5000);
    // SQLite keeps this setting per connection, normally off; without it the REFERENCES and ON
    // DELETE CASCADE clauses of the schema would have no effect.
    Exec("PRAGMA foreign_keys = ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied before being freed and then thrown.
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

std::vector<Row> Database::Query(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    // Owns the statement from here on, so the throws below finalize it as well.
    std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1: params[0] binds to the first placeholder. A value too
        // many is refused with an error, but a placeholder left without a value silently reads as
        // NULL.
        const int at = static_cast<int>(i) + 1;
        const Value& v = params[i];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(raw, at, *n);
        else if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(raw, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else rc = sqlite3_bind_null(raw, at);
        if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
    }
    std::vector<Row> rows;
    for (;;) {
        // Stepping is what executes the statement, so an INSERT without rows to return also takes
        // effect here and yields an empty vector.
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        Row row;
        const int columns = sqlite3_column_count(raw);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, c))); break;
                case SQLITE_NULL: row.values.emplace_back(nullptr); break;
                // Text, floating-point numbers and blobs all become strings; a stored 2.5 arrives
                // as "2.5", and Row::Int then gives 2. The text is fetched before the byte count
                // because fetching may convert the value and change its size.
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    row.values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads the whole result before keeping the first row, so a query that can match many rows should
// limit itself.
std::optional<Row> Database::QueryOne(const std::string& sql, const std::vector<Value>& params) {
    auto rows = Query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

int Database::Changes() const { return sqlite3_changes(db_); }
std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// Can be run again on an existing file, but a table already there keeps its old columns. Deleting
// a user also deletes that user's sessions and favourites, whereas comments and downloads hold a
// plain uid and remain.
void Database::CreateSchema() {
    Exec(R"(
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, phone TEXT NOT NULL UNIQUE,
  hash TEXT NOT NULL, grp TEXT NOT NULL DEFAULT '普通会员', created INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
  token TEXT PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  created INTEGER NOT NULL, replaced INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sms_codes (
  phone TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL, tries INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS form_hashes (hash TEXT PRIMARY KEY, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS lists (
  lid INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scores (
  sid INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT NOT NULL DEFAULT '', yuyan TEXT NOT NULL DEFAULT '',
  pic TEXT NOT NULL DEFAULT '', cate TEXT NOT NULL DEFAULT '', file TEXT NOT NULL, did INTEGER NOT NULL,
  video TEXT NOT NULL DEFAULT '', pictures TEXT NOT NULL DEFAULT '', view INTEGER NOT NULL DEFAULT 0,
  down INTEGER NOT NULL DEFAULT 0, dateline TEXT NOT NULL DEFAULT '', recommended INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS list_scores (
  lid INTEGER NOT NULL REFERENCES lists(lid), sid INTEGER NOT NULL REFERENCES scores(sid), pos INTEGER NOT NULL,
  PRIMARY KEY (lid, sid));
CREATE TABLE IF NOT EXISTS favorites (
  id INTEGER PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  sid INTEGER NOT NULL REFERENCES scores(sid), dateline TEXT NOT NULL, UNIQUE (uid, sid));
CREATE TABLE IF NOT EXISTS comments (
  id INTEGER PRIMARY KEY, sid INTEGER NOT NULL REFERENCES scores(sid), uid INTEGER NOT NULL,
  author TEXT NOT NULL, message TEXT NOT NULL, dateline TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS downloads (
  id INTEGER PRIMARY KEY, sid INTEGER NOT NULL, uid INTEGER, at INTEGER NOT NULL);
)");
}

}  // namespace contentserver
