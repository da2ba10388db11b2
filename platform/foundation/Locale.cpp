/*
 * Settles which locale and time zone the app uses, a pinned value winning over the environment.
 * Nothing read from the environment is cached here, so each unpinned query looks it up again. Zone
 * names given by TZ or by a caller are checked against ICU, while locale names are taken without a
 * check.
 */
#include "platform/foundation/Locale.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

std::string& pinnedLocale() {
    static std::string s;
    return s;
}
std::string& pinnedTimeZone() {
    static std::string s;
    return s;
}

// A variable that is set but empty counts as unset, so an empty LC_ALL lets LC_MESSAGES decide.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A phone always has a region, and the app's only language is Swedish; an environment
// that names no locale is a desktop that never set one, so it reads as a Swedish phone.
constexpr const char* kUnnamedLocale = "sv_SE";

std::string localeFromPosix(std::string value) {
    // language[_territory][.codeset][@modifier]
    if (auto at = value.find_first_of(".@"); at != std::string::npos) value.resize(at);
    // Compared after the cut, so that "C.UTF-8", by now "C", is caught too.
    if (value.empty() || value == "C" || value == "POSIX") return kUnnamedLocale;
    return value;
}

// ICU answers an unknown name with a placeholder zone, not null, hence the comparison.
bool knownZone(const std::string& name) {
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    return tz && *tz != icu::TimeZone::getUnknown();
}

std::string zoneFromEnvironment() {
    if (const char* tz = env("TZ")) {
        std::string name = tz;
        if (name.front() == ':') name.erase(0, 1);
        // In "/usr/share/zoneinfo/Europe/Stockholm" the match is at 11, so 11 + 9 = 20 characters
        // go and "Europe/Stockholm" stays.
        if (auto z = name.find("zoneinfo/"); z != std::string::npos) name.erase(0, z + 9);
        if (!name.empty() && knownZone(name)) return name;
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host && *host != icu::TimeZone::getUnknown()) {
        icu::UnicodeString id;
        host->getID(id);
        std::string out;
        id.toUTF8String(out);
        return out;
    }
    return "UTC";
}

}  // namespace

std::string currentLocaleIdentifier() {
    if (!pinnedLocale().empty()) return pinnedLocale();
    // The first non-empty variable decides, even if it names no locale: LC_ALL=C with LANG=de_DE
    // gives "sv_SE".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = env(name)) return localeFromPosix(v);
    return kUnnamedLocale;
}

void setCurrentLocaleIdentifier(std::string identifier) { pinnedLocale() = std::move(identifier); }

std::string currentTimeZoneName() {
    if (!pinnedTimeZone().empty()) return pinnedTimeZone();
    return zoneFromEnvironment();
}

void setCurrentTimeZoneName(std::string name) {
    if (!name.empty() && !knownZone(name)) {
        logLine("unknown time zone \"" + name + "\"; using UTC");
        name = "UTC";
    }
    pinnedTimeZone() = std::move(name);
}

// Maps the string as a whole, so its length can change: "ß" gives "SS".
std::string upperCase(std::string_view utf8, std::string_view locale) {
    std::string id = locale.empty() ? currentLocaleIdentifier() : std::string(locale);
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    s.toUpper(icu::Locale(id.c_str()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace fnd
