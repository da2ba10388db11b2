#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>
#include <cmath>
#include <limits>

namespace store {

namespace {

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

const char* columnType(AttributeType type) {
    switch (type) {
        case AttributeType::Float32:
        case AttributeType::Int32:
        case AttributeType::Bool: return "INTEGER";
        case AttributeType::Date: return "REAL";
    }
    return "";
}

std::vector<std::string> columnsOf(const EntityDescription& e) {
    std::vector<std::string> cols;
    for (const auto& a : e.attributes) cols.push_back(quoted(a.name));
    for (const auto& r : e.relationships)
        if (!r.toMany) cols.push_back(quoted(r.name));
    return cols;
}

bool isDamage(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

constexpr const char* kFingerprintKey = "schema";

}  // namespace

SqliteStore::SqliteStore(sqlite3* db, const Model& model)
    : db_(db), model_(model), statements_(model.entities().size(), std::vector<sqlite3_stmt*>(3, nullptr)) {}

SqliteStore::~SqliteStore() {
    for (auto& per : statements_)
        for (auto* s : per) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

std::string SqliteStore::error() const { return sqlite3_errmsg(db_); }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, const Model& model, Status& status,
                                               std::string& reason) {
    // A file that does not start like a database is recognised before SQLite touches it:
    // SQLite would otherwise discard a journal beside a file it takes for empty.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0) {
        char header[16] = {};
        std::ifstream in(file, std::ios::binary);
        in.read(header, sizeof header);
        if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) {
            status = Status::NotADatabase;
            reason = "it is not an SQLite database";
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    // One connection, used from the main thread only: SQLite's own locking is not needed.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        status = Status::CannotOpen;
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, model));
    auto fail = [&](Status s, std::string why) -> std::unique_ptr<SqliteStore> {
        status = s;
        reason = std::move(why);
        return nullptr;
    };
    auto exec = [&](const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); };

    sqlite3_busy_timeout(db, 2000);
    // Reading the schema is the first access to the file's contents, so a file that is not a
    // database shows here.
    int tables = -1;
    rc = sqlite3_exec(
        db, "SELECT count(*) FROM sqlite_master",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &tables, nullptr);
    if (rc != SQLITE_OK) return fail(isDamage(rc) ? Status::NotADatabase : Status::CannotOpen, store->error());

    rc = exec("PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return fail(isDamage(rc) ? Status::NotADatabase : Status::CannotOpen, store->error());
    rc = exec("PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return fail(Status::CannotOpen, store->error());

    const std::string fingerprint = model.schemaFingerprint();
    if (tables == 0) {
        std::string sql = "BEGIN IMMEDIATE;CREATE TABLE store_metadata (key TEXT PRIMARY KEY, value TEXT);";
        for (const auto& e : model.entities()) {
            sql += "CREATE TABLE " + quoted(e.name) + " (pk INTEGER PRIMARY KEY";
            for (const auto& a : e.attributes) sql += ", " + quoted(a.name) + " " + columnType(a.type);
            for (const auto& r : e.relationships)
                if (!r.toMany) sql += ", " + quoted(r.name) + " INTEGER";
            sql += ");";
        }
        sql += "COMMIT;";
        rc = exec(sql);
        if (rc == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(db, "INSERT INTO store_metadata (key, value) VALUES (?, ?)", -1, &s, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(s, 1, kFingerprintKey, -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 2, fingerprint.c_str(), -1, SQLITE_TRANSIENT);
                rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            }
            sqlite3_finalize(s);
        }
        if (rc != SQLITE_OK) {
            std::string why = store->error();
            exec("ROLLBACK");
            return fail(isDamage(rc) ? Status::NotADatabase : Status::CannotOpen, why);
        }
        status = Status::Ok;
        return store;
    }

    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT value FROM store_metadata WHERE key = ?", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return fail(isDamage(rc) ? Status::NotADatabase : Status::SchemaMismatch,
                    "it has no store metadata (" + store->error() + ")");
    }
    sqlite3_bind_text(s, 1, kFingerprintKey, -1, SQLITE_STATIC);
    rc = sqlite3_step(s);
    std::string stored;
    if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT)
        stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail(isDamage(rc) ? Status::NotADatabase : Status::CannotOpen, store->error());
    if (stored != fingerprint) return fail(Status::SchemaMismatch, "its schema does not match the data model");
    status = Status::Ok;
    return store;
}

bool SqliteStore::readAll(const EntityDescription& e, const std::function<void(Row&)>& row, std::string& reason,
                          bool& damaged) {
    std::string sql = "SELECT pk";
    for (const auto& c : columnsOf(e)) sql += ", " + c;
    sql += " FROM " + quoted(e.name) + " ORDER BY pk";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        reason = error();
        damaged = true;  // the fingerprint matched, so a missing table or column is damage
        sqlite3_finalize(s);
        return false;
    }
    Row r;
    r.values.resize(e.attributes.size());
    std::size_t toOnes = 0;
    for (const auto& rel : e.relationships) toOnes += rel.toMany ? 0 : 1;
    r.links.resize(toOnes);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        r.hadUnreadable = false;
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) {
            r.hadUnreadable = true;
            continue;
        }
        r.pk = sqlite3_column_int64(s, 0);
        int col = 1;
        for (std::size_t i = 0; i < e.attributes.size(); ++i, ++col) {
            const int t = sqlite3_column_type(s, col);
            Value& v = r.values[i];
            v = std::monostate{};
            if (t == SQLITE_NULL) continue;
            const bool isInt = t == SQLITE_INTEGER, isReal = t == SQLITE_FLOAT;
            switch (e.attributes[i].type) {
                case AttributeType::Float32:
                    if (isInt) {
                        const std::int64_t bits = sqlite3_column_int64(s, col);
                        if (bits >= 0 && bits <= 0xffffffffLL)
                            v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                    } else if (isReal) {
                        v = static_cast<float>(sqlite3_column_double(s, col));
                    }
                    break;
                case AttributeType::Int32:
                    if (isInt) {
                        const std::int64_t n = sqlite3_column_int64(s, col);
                        if (n >= std::numeric_limits<std::int32_t>::min() &&
                            n <= std::numeric_limits<std::int32_t>::max())
                            v = static_cast<std::int32_t>(n);
                    }
                    break;
                case AttributeType::Bool:
                    if (isInt) v = sqlite3_column_int64(s, col) != 0;
                    break;
                case AttributeType::Date:
                    if (isReal || isInt) v = fnd::Date(sqlite3_column_double(s, col));
                    break;
            }
            if (v.index() == 0) r.hadUnreadable = true;
        }
        for (std::size_t l = 0; l < toOnes; ++l, ++col) {
            const int t = sqlite3_column_type(s, col);
            r.links[l] = t == SQLITE_INTEGER ? sqlite3_column_int64(s, col) : 0;
            if (t != SQLITE_INTEGER && t != SQLITE_NULL) r.hadUnreadable = true;
        }
        row(r);
    }
    if (rc != SQLITE_DONE) {
        reason = error();
        damaged = isDamage(rc);
        sqlite3_finalize(s);
        return false;
    }
    sqlite3_finalize(s);
    return true;
}

sqlite3_stmt* SqliteStore::statement(const EntityDescription& e, int kind, std::string& reason) {
    sqlite3_stmt*& s = statements_[e.index][static_cast<std::size_t>(kind)];
    if (s) return s;
    const auto cols = columnsOf(e);
    std::string sql;
    if (kind == 0) {
        sql = "INSERT INTO " + quoted(e.name) + " (pk";
        for (const auto& c : cols) sql += ", " + c;
        sql += ") VALUES (?";
        for (std::size_t i = 0; i < cols.size(); ++i) sql += ", ?";
        sql += ")";
    } else if (kind == 1) {
        sql = "UPDATE " + quoted(e.name) + " SET ";
        for (std::size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i] + " = ?" + std::to_string(i + 2);
        if (cols.empty()) sql += "pk = pk";
        sql += " WHERE pk = ?1";
    } else {
        sql = "DELETE FROM " + quoted(e.name) + " WHERE pk = ?";
    }
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        reason = error();
        sqlite3_finalize(s);
        s = nullptr;
    }
    return s;
}

bool SqliteStore::begin(std::string& reason) {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    reason = error();
    return false;
}

bool SqliteStore::commit(std::string& reason) {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    reason = error();
    return false;
}

void SqliteStore::rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteStore::write(const EntityDescription& e, bool insert, std::int64_t pk, const std::vector<Value>& values,
                        const std::vector<std::int64_t>& links, std::string& reason) {
    sqlite3_stmt* s = statement(e, insert ? 0 : 1, reason);
    if (!s) return false;
    sqlite3_bind_int64(s, 1, pk);
    int col = 2;
    for (std::size_t i = 0; i < e.attributes.size(); ++i, ++col) {
        const Value& v = values[i];
        switch (v.index()) {
            case 1: sqlite3_bind_int(s, col, std::get<bool>(v) ? 1 : 0); break;
            case 2: sqlite3_bind_int(s, col, std::get<std::int32_t>(v)); break;
            case 4: sqlite3_bind_int64(s, col, std::bit_cast<std::uint32_t>(std::get<float>(v))); break;
            case 6: sqlite3_bind_double(s, col, std::get<fnd::Date>(v).timeIntervalSinceReferenceDate()); break;
            default: sqlite3_bind_null(s, col); break;
        }
    }
    for (std::int64_t link : links) {
        if (link)
            sqlite3_bind_int64(s, col, link);
        else
            sqlite3_bind_null(s, col);
        ++col;
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return true;
    reason = error();
    return false;
}

bool SqliteStore::remove(const EntityDescription& e, std::int64_t pk, std::string& reason) {
    sqlite3_stmt* s = statement(e, 2, reason);
    if (!s) return false;
    sqlite3_bind_int64(s, 1, pk);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return true;
    reason = error();
    return false;
}

}  // namespace store
