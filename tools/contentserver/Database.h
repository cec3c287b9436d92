#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace contentserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value bound to a statement parameter or read from a column.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;

// A row of a query, column by column.
struct Row {
    std::vector<Value> values;
    std::int64_t Int(std::size_t i) const;
    std::string Text(std::size_t i) const;
};

// A connection to the server's SQLite file, used by one thread at a time (the server opens one per
// thread). Every statement takes its values as bound parameters, never as text pasted into the
// SQL; prepared statements are kept for reuse. The file is in WAL mode: readers never wait for a
// writer, and a commit survives the process being killed.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a statement (or several, without parameters).
    void Exec(const std::string& sql);
    // Runs one statement with parameters; returns its rows.
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {});
    std::optional<Row> QueryOne(const std::string& sql, const std::vector<Value>& params = {});
    // Rows changed by the last statement, and the id of the last inserted row.
    int Changes() const;
    std::int64_t LastInsertId() const;

    // Creates the tables and indexes that are missing, and fills the title indexes when they are new.
    void CreateSchema();
    // Fills the title indexes from the scores (after the catalogue is written).
    void IndexTitles();

    // Runs f inside one transaction under the lock.
    template <typename F>
    auto Transaction(F&& f) {
        Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                Exec("COMMIT");
            } else {
                auto result = f();
                Exec("COMMIT");
                return result;
            }
        } catch (...) {
            try { Exec("ROLLBACK"); } catch (...) {}
            throw;
        }
    }

private:
    sqlite3_stmt* Prepare(const std::string& sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace contentserver
