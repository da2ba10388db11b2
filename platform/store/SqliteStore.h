#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/Model.h"
#include "platform/store/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// The SQLite file behind a context: one table per entity (a "pk" column, one column per
// attribute and per to-one relationship), and the model's schema fingerprint, so that a
// file of another layout is recognised instead of misread. Double-quoted names are names
// only: a quoted name that matches no column is an error, never a string.
//
// 32-bit floats are kept as their bit pattern in an INTEGER column, because SQLite's REAL
// turns NaN into NULL and -0.0 into 0; dates are REAL seconds since the reference date.
class SqliteStore {
public:
    enum class Status {
        Ok,
        // The file cannot be read at all (permissions, an I/O error, a folder in its place).
        CannotRead,
        // Reading may work but writing does not (a full disk, a read-only folder); for a file
        // that holds no store yet: it cannot be created now.
        CannotWrite,
        // Damage: not an SQLite database, unreadable pages, or tables that lack a column.
        NotADatabase,
        // A database of another data model.
        SchemaMismatch,
    };
    enum class Access {
        ReadWrite,  // creates the file and its tables when missing
        // Reads only, never writes the file or its journal; for a store that cannot be
        // written. A file without tables opens as an empty store.
        ReadOnly,
    };

    // Opens the file and checks or creates the schema. On failure returns nullptr, with the
    // status and a reason.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, const Model& model, Status& status,
                                             std::string& reason, Access access = Access::ReadWrite);
    ~SqliteStore();

    // Whether this open made the tables (the file held no store before).
    bool createdSchema() const { return createdSchema_; }
    // False for a read-only store of a file without tables.
    bool hasSchema() const { return hasSchema_; }

    // One stored row: its pk, its attribute values (nil when absent or unreadable) and the
    // pks of its to-one relationships (0 for none).
    struct Row {
        std::int64_t pk = 0;
        std::vector<Value> values;
        std::vector<std::int64_t> links;
        bool hadUnreadable = false;
    };
    // Calls `row` for every row of the entity in pk order. False (with the reason, and
    // whether the file is damaged) when reading fails.
    bool readAll(const EntityDescription& entity, const std::function<void(Row&)>& row, std::string& reason,
                 bool& damaged);

    bool begin(std::string& reason);
    bool commit(std::string& reason);
    void rollback();
    // values: one per attribute; links: one pk (0 for none) per to-one relationship.
    bool write(const EntityDescription& entity, bool insert, std::int64_t pk, const std::vector<Value>& values,
               const std::vector<std::int64_t>& links, std::string& reason);
    bool remove(const EntityDescription& entity, std::int64_t pk, std::string& reason);

    // Reads a row's attribute and to-one columns (from column 1 on, in the model's order)
    // into `row`, whose values and links are sized for the entity already; sets
    // `row.hadUnreadable` where one does not read as its attribute or link.
    static void readColumns(sqlite3_stmt* statement, const EntityDescription& entity, Row& row);
    // Whether the file is missing or empty: no store (nor journal) is lost by making one there.
    static bool holdsNothing(const std::filesystem::path& file);
    // The quoted SQL name of a table or column.
    static std::string quoted(const std::string& name);
    // The SQL type of an attribute's column.
    static const char* columnType(AttributeType type);
    // A connection that only reads the file and never writes it or its journal, even where
    // nothing beside the file can be created; double-quoted strings are off. An SQLite
    // result code; on failure `db` may hold a connection with the message, to be closed.
    static int connectForReading(const std::filesystem::path& file, sqlite3*& db);

private:
    explicit SqliteStore(sqlite3* db);
    // How a column value of a row reads as an attribute of the given type: nil for NULL,
    // and nil with `unreadable` set for a value of another kind or out of range.
    static Value columnValue(sqlite3_stmt* statement, int column, AttributeType type, bool& unreadable);
    sqlite3_stmt* statement(const EntityDescription& entity, int kind, std::string& reason);
    std::string error() const;

    sqlite3* db_;
    bool createdSchema_ = false;
    bool hasSchema_ = true;
    std::vector<std::vector<sqlite3_stmt*>> statements_;  // per entity: insert, update, delete
};

}  // namespace store
