#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace fnd {

// The app's standard user defaults: a dictionary of values kept in a property-list file
// at <Library>/Preferences/nykter.plist, read in either form (XML or binary) and written
// as XML.
//
// Changes are kept in memory and written to disk
// - at synchronize(),
// - by itself, kSaveDelay seconds after the first change not yet written (a call on the
//   main run loop),
// - and when the app goes to the background or terminates: the hosts call synchronize()
//   then, as the application's own delegate saves its store.
// A write replaces the file atomically (a temporary file, then a rename), so a crash
// leaves either the old or the new file, never a torn one.
//
// Floats are stored as reals, which hold every float exactly: a float written and read
// back is the same float (read back, it is a double of that value). Dates keep whole
// seconds, as property-list dates do.
//
// A file that cannot be read or parsed is logged once, renamed aside to
// "nykter.plist.damaged-<n>" (kept, never overwritten) and the defaults start empty.
class UserDefaults {
public:
    static constexpr TimeInterval kSaveDelay = 1.0;

    static UserDefaults& standard();
    // Drops the standard defaults without writing them (as a killed process would); the
    // next standard() reads the file again, from the current Library folder.
    static void resetStandardForTesting();

    // Defaults kept in the given file (the standard ones use the app's Library folder).
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // None for an absent key.
    std::optional<Value> objectForKey(std::string_view key) const;
    void setObject(std::string_view key, Value value);
    void removeObjectForKey(std::string_view key);

    // Coercing readers: absent or not a number gives NO / 0; absent or of another type
    // gives none.
    bool boolForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;

    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void setFloat(std::string_view key, float value) { setObject(key, Value(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
    void setDouble(std::string_view key, double value) { setObject(key, Value(value)); }

    // Writes unsaved changes now. True when the file holds every change (also when there
    // was nothing to write); false when writing failed (logged; the changes stay pending
    // and the next change or synchronize() tries again).
    bool synchronize();

    const Value::Dictionary& dictionaryRepresentation() const { return values_; }

private:
    void load();
    void moveAside(const std::string& why);
    void changed();

    std::filesystem::path path_;
    Value::Dictionary values_;
    bool dirty_ = false;
    // The damaged file could not be moved aside: writing would overwrite it.
    bool writeBlocked_ = false;
    bool lastWriteFailed_ = false;
    RunLoop::CallId pendingSave_ = 0;
};

}  // namespace fnd
