#include "platform/store/Salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace store {

namespace {

// The most pks in a row looked for in vain before the search past a damaged page gives up.
constexpr std::int64_t kMaxMisses = std::int64_t{1} << 20;

using Rows = std::map<std::int64_t, SqliteStore::Row>;

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// Reads rows from `from` on (ascending) or down from it (descending) until the end or the
// first error, adding each to `rows`. The last pk read, and whether the end was reached.
struct Run {
    std::optional<std::int64_t> last;
    bool complete = false;
};

Run read(sqlite3_stmt* s, std::int64_t from, const EntityDescription& e, std::size_t toOnes, Rows& rows) {
    Run run;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, from);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) continue;
        SqliteStore::Row r;
        r.pk = sqlite3_column_int64(s, 0);
        run.last = r.pk;
        if (rows.count(r.pk)) continue;
        r.values.resize(e.attributes.size());
        r.links.resize(toOnes);
        SqliteStore::readColumns(s, e, r);
        rows.emplace(r.pk, std::move(r));
    }
    run.complete = rc == SQLITE_DONE;
    sqlite3_reset(s);
    return run;
}

// Every row of one entity's table that can still be read.
Rows salvageTable(sqlite3* db, const EntityDescription& e, std::int64_t pageSize) {
    Rows rows;
    std::set<std::string> present;
    {
        Statement info;
        if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + SqliteStore::quoted(e.name) + ")").c_str(), -1, &info.s,
                               nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(info.s) == SQLITE_ROW)
            if (const unsigned char* name = sqlite3_column_text(info.s, 1))
                present.insert(reinterpret_cast<const char*>(name));
    }
    if (!present.count("pk")) return rows;
    std::string columns = "pk";
    std::size_t toOnes = 0;
    auto column = [&](const std::string& name) {
        columns += ", " + (present.count(name) ? SqliteStore::quoted(name) : std::string("NULL"));
    };
    for (const auto& a : e.attributes) column(a.name);
    for (const auto& r : e.relationships)
        if (!r.toMany) {
            column(r.name);
            ++toOnes;
        }
    const std::string from = "SELECT " + columns + " FROM " + SqliteStore::quoted(e.name);
    Statement up, down;
    if (sqlite3_prepare_v2(db, (from + " WHERE pk >= ?1 ORDER BY pk").c_str(), -1, &up.s, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, (from + " WHERE pk <= ?1 ORDER BY pk DESC").c_str(), -1, &down.s, nullptr) != SQLITE_OK)
        return rows;

    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    const Run first = read(up.s, lowest, e, toOnes, rows);
    if (first.complete) return rows;
    // A damaged page stopped the scan: read down from the top to the damage, then look for
    // the rows in between one pk at a time, each look a fresh descent that may pass the
    // damage by another way, and each hit a run of its own.
    const Run last = read(down.s, highest, e, toOnes, rows);
    // Neither end can be reached: the damage lies on every way down, at the table's root.
    if (last.complete || (!first.last && !last.last)) return rows;
    // Stores number their rows from 1; nothing below that is looked for.
    std::int64_t at = std::max<std::int64_t>(first.last ? *first.last + 1 : 1, 1);
    const std::int64_t end = last.last ? *last.last : highest;
    // A damaged page hides at most a page's worth of rows (a row takes at least 4 bytes),
    // whose pks lie about as far apart as those read (other entities' rows took turns with
    // these in getting numbers). Past as many misses in a row, nothing more is to be found.
    std::vector<std::uint64_t> gaps;
    for (auto it = rows.begin(), next = std::next(it); next != rows.end(); ++it, ++next)
        gaps.push_back(static_cast<std::uint64_t>(next->first) - static_cast<std::uint64_t>(it->first));
    std::int64_t gap = 1;
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
        gap = static_cast<std::int64_t>(std::min<std::uint64_t>(gaps[gaps.size() / 2], kMaxMisses));
    }
    const std::int64_t bound = std::clamp<std::int64_t>(pageSize / 4 * gap, 64, kMaxMisses);
    for (std::int64_t misses = 0; at < end && misses < bound;) {
        const Run run = read(up.s, at, e, toOnes, rows);
        if (run.complete) break;
        if (run.last && *run.last >= at) {
            at = *run.last + 1;
            misses = 0;
        } else {
            ++at;
            ++misses;
        }
    }
    return rows;
}

}  // namespace

std::size_t Salvaged::total() const {
    std::size_t n = 0;
    for (std::size_t r : rows) n += r;
    return n;
}

std::string Salvaged::describe(const Model& model) const {
    std::string out;
    const auto& entities = model.entities();
    for (std::size_t i = 0; i < entities.size() && i < rows.size(); ++i) {
        if (i) out += i + 1 == entities.size() ? " and " : ", ";
        out += std::to_string(rows[i]) + " " + entities[i].name;
    }
    return out + " rows";
}

Salvaged salvageRows(const std::filesystem::path& damaged, const Model& model, SqliteStore& into) {
    Salvaged result;
    const auto& entities = model.entities();
    result.rows.assign(entities.size(), 0);
    sqlite3* db = nullptr;
    if (SqliteStore::connectForReading(damaged, db) != SQLITE_OK) {
        result.reason = db ? sqlite3_errmsg(db) : "it cannot be opened";
        sqlite3_close_v2(db);
        return result;
    }
    std::int64_t pageSize = 4096;
    sqlite3_exec(
        db, "PRAGMA page_size",
        [](void* out, int, char** values, char**) {
            if (values[0]) *static_cast<std::int64_t*>(out) = std::max(512LL, std::atoll(values[0]));
            return 0;
        },
        &pageSize, nullptr);
    std::vector<Rows> tables;
    for (const auto& e : entities) tables.push_back(salvageTable(db, e, pageSize));
    sqlite3_close_v2(db);
    result.readable = true;

    std::string reason;
    bool ok = into.begin(reason);
    for (const auto& e : entities) {
        for (auto& [pk, row] : tables[e.index]) {
            if (!ok) break;
            // A link is kept only where the row it names came across too.
            std::size_t l = 0;
            for (const auto& r : e.relationships) {
                if (r.toMany) continue;
                std::int64_t& link = row.links[l++];
                if (link && !tables[r.destinationIndex].count(link)) {
                    link = 0;
                    ++result.droppedLinks;
                }
            }
            ok = into.write(e, true, pk, row.values, row.links, reason);
        }
        result.rows[e.index] = tables[e.index].size();
    }
    if (ok) ok = into.commit(reason);
    if (!ok) {
        into.rollback();
        result.rows.assign(entities.size(), 0);
        result.reason = reason;
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace store
