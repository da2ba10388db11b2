#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace store {

namespace {

namespace fs = std::filesystem;

// An entity's columns after pk, as its table is made and checked: each attribute, then each
// to-one relationship, with its SQL type.
struct ColumnSpec {
    std::string name;
    const char* type;
};
std::vector<ColumnSpec> layoutOf(const EntityDescription& e) {
    std::vector<ColumnSpec> cols;
    for (const auto& a : e.attributes) cols.push_back({a.name, SqliteStore::columnType(a.type)});
    for (const auto& r : e.relationships)
        if (!r.toMany) cols.push_back({r.name, "INTEGER"});
    return cols;
}

// The same columns' quoted names, in the order rows are read and written.
std::vector<std::string> columnsOf(const EntityDescription& e) {
    std::vector<std::string> cols;
    for (const auto& c : layoutOf(e)) cols.push_back(SqliteStore::quoted(c.name));
    return cols;
}

bool isDamage(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// What a failed SQLite call says about the file. Anything that is neither damage nor a
// lock held by someone else is taken as "cannot write": reading may still work, which the
// caller finds out by trying.
SqliteStore::Status failureOf(int code) {
    if (isDamage(code)) return SqliteStore::Status::NotADatabase;
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM: return SqliteStore::Status::CannotRead;
        default: return SqliteStore::Status::CannotWrite;
    }
}

bool equalsNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A file name as an SQLite URI path ("file:" URIs give '?', '#' and '%' a meaning).
std::string uriPath(const fs::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A journal that holds nothing: reading the file alone then sees every committed change.
bool journalIsEmpty(const fs::path& file) {
    fs::path wal = file;
    wal += "-wal";
    return SqliteStore::holdsNothing(wal);
}

// The first bytes of the file, read before SQLite touches it. SQLite would otherwise take
// a file that is not a database for an empty one and discard a journal beside it.
SqliteStore::Status checkHeader(const fs::path& file, bool& hasContent, std::string& reason) {
    hasContent = false;
    // Non-blocking, so that a pipe in the store's place does not wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return SqliteStore::Status::Ok;
        reason = std::string("it cannot be read: ") + std::strerror(errno);
        return SqliteStore::Status::CannotRead;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = S_ISDIR(st.st_mode) ? "a folder is in its place" : "it is not a regular file";
        return SqliteStore::Status::CannotRead;
    }
    char header[16] = {};
    ssize_t n;
    do {
        n = ::read(fd, header, sizeof header);
    } while (n < 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    if (n < 0) {
        reason = std::string("it cannot be read: ") + std::strerror(err);
        return SqliteStore::Status::CannotRead;
    }
    if (n == 0) return SqliteStore::Status::Ok;
    if (n < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) {
        reason = "it is not an SQLite database";
        return SqliteStore::Status::NotADatabase;
    }
    hasContent = true;
    return SqliteStore::Status::Ok;
}

constexpr const char* kFingerprintKey = "schema";

// What every connection to a store file has: extended result codes, and double-quoted
// names that are names only, never strings.
void configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

}  // namespace

bool SqliteStore::holdsNothing(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? !fs::exists(file, ec) : size == 0;
}

std::string SqliteStore::quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

const char* SqliteStore::columnType(AttributeType type) {
    switch (type) {
        case AttributeType::Float32:
        case AttributeType::Int32:
        case AttributeType::Bool: return "INTEGER";
        case AttributeType::Date: return "REAL";
    }
    return "";
}

int SqliteStore::connectForReading(const fs::path& file, sqlite3*& db) {
    db = nullptr;
    int rc;
    if (journalIsEmpty(file)) {
        // Nothing is in the journal, so the file alone holds every change: read it without
        // locks or journal, touching nothing beside it.
        rc = sqlite3_open_v2(("file:" + uriPath(file) + "?immutable=1").c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
        // The journal holds changes. An exclusive connection keeps the journal's index in
        // memory, so it needs no "-shm" file; it never checkpoints and only reads.
        rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            rc = sqlite3_exec(db, "PRAGMA query_only=1; PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK) return rc;
    configure(db);
    return SQLITE_OK;
}

SqliteStore::SqliteStore(sqlite3* db) : db_(db) {}

SqliteStore::~SqliteStore() {
    for (auto& per : statements_)
        for (auto* s : per) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

std::string SqliteStore::error() const { return sqlite3_errmsg(db_); }

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, const Model& model, Status& status,
                                               std::string& reason, Access access) {
    auto fail = [&](Status s, std::string why) -> std::unique_ptr<SqliteStore> {
        status = s;
        reason = std::move(why);
        return nullptr;
    };
    bool hasContent = false;
    if (Status s = checkHeader(file, hasContent, reason); s != Status::Ok) return fail(s, reason);
    // Told before SQLite opens it: SQLite would quietly read it only, and leave beside it a
    // journal index as unwritable as the file, which keeps refusing writes after the file
    // may be written again.
    if (access == Access::ReadWrite && hasContent && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(Status::CannotWrite, std::string("the file may not be written: ") + std::strerror(errno));
    if (access == Access::ReadOnly && !hasContent) {
        std::error_code ec;
        if (!fs::exists(file, ec)) return fail(Status::CannotRead, "it does not exist");
    }

    std::unique_ptr<SqliteStore> store;
    int tables = -1;
    {
        sqlite3* db = nullptr;
        int rc = SQLITE_OK;
        if (access == Access::ReadOnly) {
            rc = connectForReading(file, db);
        } else {
            // One connection, used from the main thread only: SQLite's own locking is not needed.
            rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
            if (rc == SQLITE_OK) {
                configure(db);
                sqlite3_busy_timeout(db, 2000);
            }
        }
        if (rc != SQLITE_OK) {
            std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            return fail(failureOf(rc), why);
        }
        store.reset(new SqliteStore(db));
        // Reading the schema is the first access to the file's contents, so a file that is
        // not a database, or one that cannot be read here, shows here.
        rc = sqlite3_exec(
            db, "SELECT count(*) FROM sqlite_master",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &tables, nullptr);
        if (rc != SQLITE_OK) {
            Status s = failureOf(rc);
            // A store that cannot be read even for reading only is not readable.
            if (access == Access::ReadOnly && s == Status::CannotWrite) s = Status::CannotRead;
            return fail(s, store->error());
        }
        // SQLite opens a file it may not write for reading only, without a word.
        if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
            return fail(Status::CannotWrite, "the file may not be written");
    }
    store->statements_.assign(model.entities().size(), std::vector<sqlite3_stmt*>(3, nullptr));
    sqlite3* db = store->db_;
    auto exec = [&](const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); };

    if (access == Access::ReadWrite) {
        int rc = exec("PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = exec("PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return fail(failureOf(rc), store->error());
    }

    const std::string fingerprint = model.schemaFingerprint();
    if (tables == 0) {
        if (access == Access::ReadOnly) {
            store->hasSchema_ = false;
            status = Status::Ok;
            return store;
        }
        // One transaction, with the layout row: a launch ended half-way leaves an empty file,
        // which the next one completes, never tables without their layout.
        std::string sql = "BEGIN IMMEDIATE;CREATE TABLE store_metadata (key TEXT PRIMARY KEY, value TEXT);";
        for (const auto& e : model.entities()) {
            sql += "CREATE TABLE " + quoted(e.name) + " (pk INTEGER PRIMARY KEY";
            for (const auto& c : layoutOf(e)) sql += ", " + quoted(c.name) + " " + c.type;
            sql += ");";
        }
        int rc = exec(sql);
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
        if (rc == SQLITE_OK) rc = exec("COMMIT");
        if (rc != SQLITE_OK) {
            std::string why = store->error();
            store->rollback();
            return fail(failureOf(rc), why);
        }
        store->createdSchema_ = true;
        status = Status::Ok;
        return store;
    }

    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT value FROM store_metadata WHERE key = ?", -1, &s, nullptr);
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
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(failureOf(rc), store->error());
    if (stored != fingerprint) return fail(Status::SchemaMismatch, "its schema does not match the data model");

    // The layout row can be right while a table is not: every column the model needs must be
    // there, of its type, and no column the model does not know may refuse an empty value.
    for (const auto& e : model.entities()) {
        struct Column {
            std::string name, type;
            bool notNull = false, hasDefault = false, primaryKey = false;
        };
        std::vector<Column> columns;
        rc = sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoted(e.name) + ")").c_str(), -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = SQLITE_ROW;
        while (rc == SQLITE_ROW && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto text = [&](int col) {
                const unsigned char* t = sqlite3_column_text(s, col);
                return std::string(t ? reinterpret_cast<const char*>(t) : "");
            };
            columns.push_back({text(1), text(2), sqlite3_column_int(s, 3) != 0,
                               sqlite3_column_type(s, 4) != SQLITE_NULL, sqlite3_column_int(s, 5) != 0});
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return fail(failureOf(rc), store->error());
        const std::string table = "table " + e.name;
        if (columns.empty()) return fail(Status::NotADatabase, "it has no " + table);
        std::vector<std::pair<std::string, const char*>> wanted = {{"pk", "INTEGER"}};
        for (const auto& c : layoutOf(e)) wanted.emplace_back(c.name, c.type);
        for (const auto& [name, type] : wanted) {
            const Column* c = nullptr;
            for (const auto& column : columns)
                if (column.name == name) c = &column;
            if (!c) return fail(Status::NotADatabase, table + " has no column " + name);
            if (!equalsNoCase(c->type, type))
                return fail(Status::NotADatabase, "column " + e.name + "." + name + " is " +
                                                      (c->type.empty() ? "untyped" : c->type) + ", not " + type);
            if (name == "pk" ? !c->primaryKey : (c->notNull || c->primaryKey))
                return fail(Status::NotADatabase, "column " + e.name + "." + name + " has constraints of its own");
        }
        for (const auto& c : columns) {
            bool known = false;
            for (const auto& w : wanted) known = known || w.first == c.name;
            if (!known && c.notNull && !c.hasDefault)
                return fail(Status::NotADatabase, table + " has a required column " + c.name + " the model lacks");
        }
    }
    // Reading every row passes over damage in a page's free space or in the order of its
    // rows, which the first save then runs into: every save of the run would fail. A store
    // that cannot be written is only read, so its check waits for the launch that can.
    if (access == Access::ReadWrite) {
        std::string check;
        rc = sqlite3_exec(
            db, "PRAGMA quick_check(1)",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &check, nullptr);
        if (rc != SQLITE_OK) return fail(failureOf(rc), store->error());
        if (check != "ok") return fail(Status::NotADatabase, "SQLite's check finds: " + check);
    }
    status = Status::Ok;
    return store;
}

Value SqliteStore::columnValue(sqlite3_stmt* s, int col, AttributeType type, bool& unreadable) {
    const int t = sqlite3_column_type(s, col);
    if (t == SQLITE_NULL) return std::monostate{};
    const bool isInt = t == SQLITE_INTEGER, isReal = t == SQLITE_FLOAT;
    switch (type) {
        case AttributeType::Float32:
            if (isInt) {
                const std::int64_t bits = sqlite3_column_int64(s, col);
                if (bits >= 0 && bits <= 0xffffffffLL) return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            } else if (isReal) {
                // Not written so here; kept as close as a float comes.
                const double d = sqlite3_column_double(s, col);
                if (!(std::abs(d) > std::numeric_limits<float>::max())) return static_cast<float>(d);
            }
            break;
        case AttributeType::Int32:
            if (isInt) {
                const std::int64_t n = sqlite3_column_int64(s, col);
                if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
                    return static_cast<std::int32_t>(n);
            }
            break;
        case AttributeType::Bool:
            if (isInt) return sqlite3_column_int64(s, col) != 0;
            break;
        case AttributeType::Date:
            if (isReal || isInt) return fnd::Date(sqlite3_column_double(s, col));
            break;
    }
    unreadable = true;
    return std::monostate{};
}

void SqliteStore::readColumns(sqlite3_stmt* s, const EntityDescription& e, Row& r) {
    int col = 1;
    for (std::size_t i = 0; i < r.values.size(); ++i, ++col)
        r.values[i] = columnValue(s, col, e.attributes[i].type, r.hadUnreadable);
    for (std::size_t l = 0; l < r.links.size(); ++l, ++col) {
        const int t = sqlite3_column_type(s, col);
        r.links[l] = t == SQLITE_INTEGER ? sqlite3_column_int64(s, col) : 0;
        if (t != SQLITE_INTEGER && t != SQLITE_NULL) r.hadUnreadable = true;
    }
}

bool SqliteStore::readAll(const EntityDescription& e, const std::function<void(Row&)>& row, std::string& reason,
                          bool& damaged) {
    if (!hasSchema_) return true;
    std::string sql = "SELECT pk";
    for (const auto& c : columnsOf(e)) sql += ", " + c;
    sql += " FROM " + quoted(e.name) + " ORDER BY pk";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        reason = error();
        damaged = true;  // the layout was checked at open, so a missing table or column is damage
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
        readColumns(s, e, r);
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
