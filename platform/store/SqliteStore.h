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
// file of another layout is recognised instead of misread.
//
// 32-bit floats are kept as their bit pattern in an INTEGER column, because SQLite's REAL
// turns NaN into NULL and -0.0 into 0; dates are REAL seconds since the reference date.
class SqliteStore {
public:
    enum class Status { Ok, CannotOpen, NotADatabase, SchemaMismatch };

    // Opens (creating when missing) the file and checks or creates the schema. On failure
    // returns nullptr, with the status and a reason.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, const Model& model, Status& status,
                                             std::string& reason);
    ~SqliteStore();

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

private:
    SqliteStore(sqlite3* db, const Model& model);
    sqlite3_stmt* statement(const EntityDescription& entity, int kind, std::string& reason);
    std::string error() const;

    sqlite3* db_;
    [[maybe_unused]] const Model& model_;
    std::vector<std::vector<sqlite3_stmt*>> statements_;  // per entity: insert, update, delete
};

}  // namespace store
