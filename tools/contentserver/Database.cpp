/*
 * Wraps one SQLite connection: it opens and configures the file, runs statements with bound
 * values, and sets up the schema with its two full-text title indexes. Query does the main work:
 * it takes a statement from Prepare's cache, binds, steps through every row and hands the
 * statement back before returning copies. The constructor registers the "pieces" tokenizer,
 * because a connection can use the title_pieces table only if it knows that tokenizer. Failures of
 * SQLite calls that are checked here surface as DatabaseError, which makes Transaction roll back.
 */
#include "tools/contentserver/Database.h"

#include <sqlite3.h>

#include <algorithm>

namespace contentserver {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// The "pieces" tokenizer of the title index for keys of one or two characters: a title gives every
// character and every pair of neighbouring characters as tokens (ASCII letters in lower case); a
// query is one token, the key itself.
int CreatePieces(void*, const char**, int, Fts5Tokenizer** out) {
    // The tokenizer keeps no state, so every table shares the address of this static as its
    // non-null handle, and DeletePieces has nothing to free.
    static int instance = 0;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void DeletePieces(Fts5Tokenizer*) {}

// FTS5 calls this both to index a title and to split a search key; flags tells which. Both ways
// fold ASCII letters to lower case, so "Ab" finds "aB"; other characters must match exactly.
int TokenizePieces(Fts5Tokenizer*, void* ctx, int flags, const char* text, int size,
                   int (*token)(void*, int, const char*, int, int, int)) {
    const auto lower = [](std::string s) {
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    };
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    // The key stays one token because title_pieces has detail = none, which cannot answer phrase
    // queries made of several tokens. A key of three characters would find nothing here, as no
    // title yields a token that long.
    if (flags & FTS5_TOKENIZE_QUERY) {
        const std::string key = lower(std::string(text, n));
        return key.empty() ? SQLITE_OK : token(ctx, 0, key.data(), static_cast<int>(key.size()), 0, size);
    }
    // Byte offsets at which characters start, closed by n. If the last sequence is cut short, the
    // loop steps past n and that character simply ends at n.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n; i += SequenceLength(static_cast<unsigned char>(text[i]))) starts.push_back(i);
    starts.push_back(n);
    // "Abc" has starts 0, 1, 2, 3 and gives a, ab, b, bc, c. "中A" has starts 0, 3, 4 and gives 中,
    // 中a, a. The last character has no pair because k + len would pass the closing offset.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        for (std::size_t len = 1; len <= 2 && k + len < starts.size(); ++len) {
            const std::size_t from = starts[k], to = std::min(starts[k + len], n);
            const std::string piece = lower(std::string(text + from, to - from));
            const int rc = token(ctx, 0, piece.data(), static_cast<int>(piece.size()), static_cast<int>(from), static_cast<int>(to));
            // A code other than SQLITE_OK from the callback must stop the work and go back to
            // FTS5.
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

// Registration belongs to the connection, not to the file, so each Database repeats it.
void RegisterPieces(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &s, nullptr) == SQLITE_OK) {
        // FTS5 hands out its API by writing through a pointer bound under this exact type name.
        // api stays null when the fts5 function does not exist, which the check below turns into
        // an error.
        sqlite3_bind_pointer(s, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (!api) throw DatabaseError("this SQLite has no FTS5");
    static fts5_tokenizer pieces = {CreatePieces, DeletePieces, TokenizePieces};
    if (api->xCreateTokenizer(api, "pieces", nullptr, &pieces, nullptr) != SQLITE_OK)
        throw DatabaseError("cannot register the title tokenizer");
}

}  // namespace

// NULL reads as 0 and text is parsed by std::stoll, which throws if no number can be read or it
// does not fit. A column index past the end throws as well.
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

// NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
// Database at the same time.
Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may return a handle even when opening fails. The message belongs to that handle,
        // so it is copied before the close.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + why);
    }
    // A statement that meets another connection's lock waits up to 5 seconds before it fails as
    // busy. Like foreign_keys below, this holds for this connection only and has to be set on each
    // one.
    sqlite3_busy_timeout(db_, 5000);
    // NORMAL: a commit in WAL mode is safe from a killed process (not from a power cut) without an
    // fsync of its own.
    Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
         "PRAGMA mmap_size = 268435456");
    RegisterPieces(db_);
}

Database::~Database() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, s] : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// Returns the cached statement for this exact SQL text, or compiles it. Once 256 are cached, a new
// one is returned without being stored, and the caller must finalize it.
sqlite3_stmt* Database::Prepare(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    // Statements made of pasted text would fill the cache; ours are a fixed few.
    if (statements_.size() < 256) statements_.emplace(sql, raw);
    return raw;
}

void Database::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and then released before the throw.
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

std::vector<Row> Database::Query(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* raw = Prepare(sql);
    // Tells who owns the statement: the cache, or this call alone.
    const bool kept = statements_.count(sql) != 0;
    // Reset for the next use, or freed when it was not kept.
    const auto done = [&](sqlite3_stmt* s) {
        if (!kept) {
            sqlite3_finalize(s);
            return;
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    };
    // Cleans up on every way out, exceptions included. A cached statement left without a reset
    // could keep its read transaction open and would refuse new bindings.
    std::unique_ptr<sqlite3_stmt, decltype(done)> statement(raw, done);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1. Parameters beyond those given read as NULL, since no
        // bindings are left from an earlier use.
        const int at = static_cast<int>(i) + 1;
        const Value& v = params[i];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(raw, at, *n);
        else if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(raw, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else rc = sqlite3_bind_null(raw, at);
        if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
    }
    // All rows are copied out before the statement is reset, so a caller can run the same SQL
    // again while it goes through them.
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        Row row;
        const int columns = sqlite3_column_count(raw);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, c))); break;
                case SQLITE_NULL: row.values.emplace_back(nullptr); break;
                default: {
                    // Floating-point values and blobs also arrive here as text. The text call
                    // comes before the byte count, so that the count is that of the converted
                    // UTF-8 form; it also keeps embedded zero bytes.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    row.values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The query still runs to its end and later rows are dropped, so a LIMIT in the SQL saves work
// where many rows match.
std::optional<Row> Database::QueryOne(const std::string& sql, const std::vector<Value>& params) {
    auto rows = Query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

int Database::Changes() const { return sqlite3_changes(db_); }
std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// Can run at every start: each step first checks what exists. RegisterPieces must have run before,
// as title_pieces names its tokenizer.
void Database::CreateSchema() {
    Exec(R"(
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, phone TEXT NOT NULL UNIQUE,
  hash TEXT NOT NULL, grp TEXT NOT NULL DEFAULT '普通会员', created INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
  token TEXT PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  created INTEGER NOT NULL, replaced INTEGER NOT NULL DEFAULT 0, seen INTEGER NOT NULL DEFAULT 0);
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
CREATE INDEX IF NOT EXISTS scores_recommended ON scores (recommended) WHERE recommended > 0;
CREATE INDEX IF NOT EXISTS list_scores_pos ON list_scores (lid, pos);
CREATE INDEX IF NOT EXISTS favorites_uid ON favorites (uid, id);
CREATE INDEX IF NOT EXISTS comments_sid ON comments (sid, id);
CREATE INDEX IF NOT EXISTS sessions_uid ON sessions (uid);
CREATE INDEX IF NOT EXISTS form_hashes_expires ON form_hashes (expires);
)");
    // Sessions expire when idle: the time each was last used.
    bool seen = false;
    // Column 1 of table_info is the column's name. Sessions already there take their creation
    // time, as the default of 0 would make them look idle since 1970.
    for (const Row& r : Query("PRAGMA table_info(sessions)")) seen = seen || r.Text(1) == "seen";
    if (!seen) Exec("ALTER TABLE sessions ADD COLUMN seen INTEGER NOT NULL DEFAULT 0; UPDATE sessions SET seen = created");
    // Titles are searched through two indexes over the scores table: trigrams for keys of three
    // characters or more, single characters and pairs for shorter ones.
    const bool fresh = !QueryOne("SELECT 1 FROM sqlite_master WHERE name = 'title_trigrams'");
    Exec(R"(
CREATE VIRTUAL TABLE IF NOT EXISTS title_trigrams USING fts5 (
  title, content = 'scores', content_rowid = 'sid', tokenize = 'trigram');
CREATE VIRTUAL TABLE IF NOT EXISTS title_pieces USING fts5 (
  title, content = 'scores', content_rowid = 'sid', tokenize = 'pieces', detail = none);
)");
    // The check was made before the tables were created, since afterwards the name always exists.
    // Existing indexes are not rebuilt here.
    if (fresh) IndexTitles();
}

// Both tables take their content from scores, and the schema has no triggers to keep them in step.
// A title added or changed there is not reliably found until this rebuild has run.
void Database::IndexTitles() {
    Exec("INSERT INTO title_trigrams (title_trigrams) VALUES ('rebuild'); "
         "INSERT INTO title_pieces (title_pieces) VALUES ('rebuild')");
}

}  // namespace contentserver
