// The user defaults reader. Input: the bytes of the defaults file. Properties: reading
// never crashes; what was read is written back and read again as the same values (dates
// to the whole second, as written); the file the app wrote itself is never taken for a
// damaged one.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;

// What a value becomes once written: a date keeps whole seconds.
bool sameOnceWritten(const Value& read, const Value& again) {
    if (read.type() == Value::Type::Date && again.type() == Value::Type::Date) {
        const double a = std::floor(read.date()->timeIntervalSinceReferenceDate());
        const double b = again.date()->timeIntervalSinceReferenceDate();
        return a == b || (a < -2147483648.0 && b == -2147483648.0) || (a > 2147483647.0 && b == 2147483647.0);
    }
    if (read.isNumber() && again.isNumber() && read.type() != Value::Type::Bool) {
        const double a = read.numberValue(), b = again.numberValue();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    if (read.dictionary() && again.dictionary()) {
        const auto& x = *read.dictionary();
        const auto& y = *again.dictionary();
        if (x.size() != y.size()) return false;
        for (const auto& [key, value] : x) {
            auto it = y.find(key);
            if (it == y.end() || !sameOnceWritten(value, it->second)) return false;
        }
        return true;
    }
    if (read.array() && again.array()) {
        const auto& x = *read.array();
        const auto& y = *again.array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameOnceWritten(x[i], y[i])) return false;
        return true;
    }
    // A string keeps what comes before a zero byte: property lists are written from C strings.
    if (read.string() && again.string()) return read.string()->substr(0, read.string()->find('\0')) == *again.string();
    return read == again;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = fuzz::inputAsFile("Preferences", "nykter.plist", data, size);

    fnd::UserDefaults defaults(file);
    const Value::Dictionary read = defaults.dictionaryRepresentation();
    for (const auto& [key, value] : read) {
        defaults.boolForKey(key);
        defaults.floatForKey(key);
        defaults.integerForKey(key);
        defaults.doubleForKey(key);
        defaults.stringForKey(key);
        defaults.dictionaryForKey(key);
    }
    // A change makes the defaults write everything they hold.
    std::string untouched = "-";
    while (read.count(untouched)) untouched += "-";
    defaults.setBool(untouched, true);
    defaults.removeObjectForKey(untouched);
    if (!defaults.synchronize()) return 0;  // the damaged file could not be moved aside

    fnd::UserDefaults again(file);
    if (!fs::exists(file)) fuzz::fail("the defaults file the app wrote was taken for a damaged one");
    if (!sameOnceWritten(Value(read), Value(again.dictionaryRepresentation())))
        fuzz::fail("the defaults read back differ from those written: " + Value(read).description() + " became " +
                   Value(again.dictionaryRepresentation()).description());
    fuzz::settle();
    return 0;
}
