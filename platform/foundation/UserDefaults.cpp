/*
 * Keeps a map of values in memory and mirrors it to a property-list file through libplist. The
 * constructor runs load(), which fills values_ through fromPlist() or hands a damaged file to
 * moveAside(). A setter or a removal changes values_ and calls changed(), which marks dirty_ and
 * books a delayed synchronize() on the main run loop; synchronize() turns the map into XML with
 * toPlist() and swaps it in with a rename. writeBlocked_ stops those writes while a damaged file
 * is still in place, and pendingSave_ ties the object to its booked call, so the destructor
 * cancels it.
 */
#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {

// plist_t is itself a void pointer, hence the unique_ptr to void. Freeing a root frees its
// children too, so only roots go into a PlistPtr.
struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Builds a new node tree that the caller owns. Children are handed over to their dictionary or
// array as they are added, so they must not be freed on their own.
plist_t toPlist(const Value& v) {
    switch (v.type()) {
        case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
        // A negative number travels as its unsigned 64-bit pattern: -1 becomes
        // 18446744073709551615, and the cast back in fromPlist() makes it -1 again.
        case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(v.integerValue()));
        case Value::Type::Float:
        case Value::Type::Double: return plist_new_real(v.numberValue());
        case Value::Type::String: return plist_new_string(v.string()->c_str());
        case Value::Type::Date: {
            // Property-list dates are whole seconds since the reference date, in 32 bits.
            double s = std::floor(v.date()->timeIntervalSinceReferenceDate());
            // The floor goes to the earlier second on both sides of the reference date: 12.7 gives
            // 12 and -0.3 gives -1, where plain truncation would give 0.
            return plist_new_date(saturatingCast<std::int32_t>(s), 0);
        }
        case Value::Type::Dictionary: {
            plist_t d = plist_new_dict();
            for (const auto& [key, item] : *v.dictionary()) plist_dict_set_item(d, key.c_str(), toPlist(item));
            return d;
        }
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const auto& item : *v.array()) plist_array_append_item(a, toPlist(item));
            return a;
        }
    }
    return plist_new_bool(0);
}

// Values of kinds the defaults never hold (data, keyed-archive ids) are skipped and counted.
std::optional<Value> fromPlist(plist_t node, int& skipped) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        // Reals come back as doubles, even those written from a float; floatForKey() narrows them
        // again.
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            std::uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            return Value(std::string(s ? s : "", s ? len : 0));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6));
        }
        case PLIST_DICT: {
            Value::Dictionary out;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            // The end of the dictionary shows as a null item, not as a return value. The key is a
            // fresh allocation at each step and the iterator is one as well, so both are released
            // with free().
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                if (auto v = fromPlist(item, skipped)) out.insert_or_assign(key ? key : "", std::move(*v));
                std::free(key);
            }
            std::free(it);
            return Value(std::move(out));
        }
        case PLIST_ARRAY: {
            Value::Array out;
            std::uint32_t n = plist_array_get_size(node);
            // A skipped element leaves no gap: an array of 1, a data blob and 2 becomes 1, 2, so
            // later elements move down.
            for (std::uint32_t i = 0; i < n; ++i)
                if (auto v = fromPlist(plist_array_get_item(node, i), skipped)) out.push_back(std::move(*v));
            return Value(std::move(out));
        }
        default: ++skipped; return std::nullopt;
    }
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken: of 10000 bytes
// with 4096 accepted, the next call offers the other 5904. On false, errno still tells the cause,
// which synchronize() logs.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync to keep
// the new name across a power loss. This is best effort: a failure is not reported.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Hands out the pointer itself by reference, so that standard() can fill it and
// resetStandardForTesting() can clear it.
UserDefaults*& standardSlot() {
    // Never destroyed at exit: the run loop it schedules on may already be gone then.
    static UserDefaults* instance = nullptr;
    return instance;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    auto& slot = standardSlot();
    if (!slot) slot = new UserDefaults(AppFolders::library() / "Preferences" / "nykter.plist");
    return *slot;
}

// The destructor cancels the booked save, so unsaved changes are lost here. References obtained
// from standard() before this call dangle afterwards.
void UserDefaults::resetStandardForTesting() {
    delete standardSlot();
    standardSlot() = nullptr;
}

UserDefaults::UserDefaults(fs::path file) : path_(std::move(file)) { load(); }

// The booked call captures this and would otherwise run on a destroyed object. Nothing is written
// here; whoever needs the last changes on disk calls synchronize() first.
UserDefaults::~UserDefaults() {
    if (pendingSave_) RunLoop::main().cancel(pendingSave_);
}

void UserDefaults::load() {
    std::error_code ec;
    // Only a file known to be absent counts as a normal first start. When the check itself fails,
    // ec is set and the code goes on to open the file, so the trouble is handled as an unreadable
    // file and not taken for empty defaults.
    if (!fs::exists(path_, ec) && !ec) return;

    std::string text;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    bool readOk = fd >= 0;
    while (readOk) {
        char chunk[16384];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readOk = false;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    // Saved before close(), which may change errno.
    int err = errno;
    if (fd >= 0) ::close(fd);
    if (!readOk) {
        moveAside(std::string("cannot be read (") + std::strerror(err) + ")");
        return;
    }
    // Written as XML, but a property list in the binary form holds the same values. It is
    // read through its XML text: libplist's binary reader takes keys it cannot hand out
    // (with a zero byte inside, on which it aborts the process), which its XML reader
    // refuses, so such a file is damaged like any other.
    if (text.size() >= 8 && text.size() < 0xFFFFFFFFu &&
        plist_is_binary(text.data(), static_cast<std::uint32_t>(text.size()))) {
        plist_t binary = nullptr;
        plist_from_bin(text.data(), static_cast<std::uint32_t>(text.size()), &binary);
        PlistPtr binaryGuard(binary);
        char* xml = nullptr;
        std::uint32_t length = 0;
        if (binary) plist_to_xml(binary, &xml, &length);
        // A failed conversion leaves the text empty, so root stays null below and the file is
        // moved aside like other damaged ones.
        text = xml ? std::string(xml, length) : std::string();
        if (xml) plist_to_xml_free(xml);
    }
    // libplist takes 32-bit lengths. A longer text would be cut by the cast, so it is not parsed
    // and the null root marks the file as damaged.
    plist_t root = nullptr;
    if (!text.empty() && text.size() < 0xFFFFFFFFu)
        plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    PlistPtr guard(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        moveAside("is not a property list of defaults");
        return;
    }
    int skipped = 0;
    auto values = fromPlist(root, skipped);
    if (values && values->dictionary()) values_ = *values->dictionary();
    if (skipped > 0)
        logLine("user defaults " + path_.string() + ": " + std::to_string(skipped) +
                " value(s) of an unsupported kind were left out");
}

// Tries the suffixes 1 to 9999 in turn: with "damaged-1" taken, the file becomes "damaged-2". If
// no rename works, the file stays where it is and writing is blocked for the life of this object.
void UserDefaults::moveAside(const std::string& why) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path_;
        aside += ".damaged-" + std::to_string(n);
        // Never replaces an earlier damaged copy.
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            logLine("user defaults " + path_.string() + " " + why + "; moved aside to " + aside.filename().string() +
                    ", starting with empty defaults");
            return;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {  // a file system without the no-replace rename
            std::error_code ec;
            // The plain rename below would replace an existing file, so the name is checked first.
            if (fs::exists(aside, ec)) continue;
            if (std::rename(path_.c_str(), aside.c_str()) == 0) {
                logLine("user defaults " + path_.string() + " " + why + "; moved aside to " +
                        aside.filename().string() + ", starting with empty defaults");
                return;
            }
        }
        // Another kind of error, such as a folder without write permission, would meet the next
        // name as well, so the search ends.
        break;
    }
    writeBlocked_ = true;
    logLine("user defaults " + path_.string() + " " + why + " and cannot be moved aside (" + std::strerror(errno) +
            "); starting with empty defaults that will not be written over it");
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// The old value is not compared, so storing an equal one still marks the defaults dirty and books
// a save.
void UserDefaults::setObject(std::string_view key, Value value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    changed();
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    // Removing an absent key changes nothing and so causes no write.
    if (values_.erase(std::string(key))) changed();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    auto v = objectForKey(key);
    return v && v->boolValue();
}

float UserDefaults::floatForKey(std::string_view key) const {
    auto v = objectForKey(key);
    return v ? v->floatValue() : 0.0f;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto v = objectForKey(key);
    return v ? v->integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    auto v = objectForKey(key);
    return v ? v->numberValue() : 0.0;
}

// Looks into values_ directly, since objectForKey() would copy the whole value first. Numbers are
// not turned into text: a stored 5 gives none.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !it->second.string()) return std::nullopt;
    return *it->second.string();
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !it->second.dictionary()) return std::nullopt;
    return *it->second.dictionary();
}

// The delay counts from the first unsaved change and later ones ride along, so a steady stream of
// changes cannot put the write off. With a delay of 1 second, changes at 0, 0.4 and 0.9 lead to
// one write at about 1.0.
void UserDefaults::changed() {
    dirty_ = true;
    auto& loop = RunLoop::main();
    if (pendingSave_ && loop.isPending(pendingSave_)) return;
    pendingSave_ = loop.callAfter(kSaveDelay, [this] {
        // Cleared first, because this call is already running: synchronize() would otherwise try
        // to cancel it.
        pendingSave_ = 0;
        synchronize();
    }, this, "synchronize");
}

bool UserDefaults::synchronize() {
    // Tested before writeBlocked_, so a blocked store without changes still reports success.
    if (!dirty_) return true;
    if (writeBlocked_) return false;  // logged once, when the file was found damaged

    std::error_code ec;
    // An error here is left to show up as the failed open() of the temporary file, which is
    // logged.
    fs::create_directories(path_.parent_path(), ec);

    PlistPtr root(toPlist(Value(values_)));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        logLine("user defaults " + path_.string() + " not written: cannot make the property list");
        return false;
    }
    std::unique_ptr<char, void (*)(char*)> xmlGuard(xml, plist_to_xml_free);

    // The temporary file sits in the same folder because a rename works only within one file
    // system.
    fs::path temp = path_;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The data must be on disk before the rename, or a power loss could leave the new name on an
    // incomplete file. The chain stops at the first failed step, so errno belongs to that step.
    bool ok = fd >= 0 && writeAll(fd, xml, length) && ::fsync(fd) == 0;
    int err = errno;
    // A late write error can surface at close(), so it counts as a failure, but it does not
    // replace the cause of an earlier one.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // One line for a run of failures (a full disk would otherwise log at every change).
        if (!lastWriteFailed_) logLine("user defaults " + path_.string() + " not written: " + std::strerror(err));
        lastWriteFailed_ = true;
        return false;
    }
    syncFolder(path_.parent_path());
    dirty_ = false;
    lastWriteFailed_ = false;
    // After an explicit synchronize() the booked save has nothing left to write.
    if (pendingSave_) {
        RunLoop::main().cancel(pendingSave_);
        pendingSave_ = 0;
    }
    return true;
}

}  // namespace fnd
