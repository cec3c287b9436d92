#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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

// The server's SQLite file. Every statement takes its values as bound parameters, never as text
// pasted into the SQL. The server serialises its handlers' use of the one connection.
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

    // Creates the tables that are missing.
    void CreateSchema();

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
    sqlite3* db_ = nullptr;
};

}  // namespace contentserver
