#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The device's locale and time zone. Both come from the environment unless pinned:
// the locale from LC_ALL, else LC_MESSAGES, else LANG ("sv_SE.UTF-8" gives "sv_SE";
// unset, "C", "C.UTF-8" or "POSIX" name no locale and give "sv_SE", as on a Swedish
// phone); the time zone from TZ ("Europe/Stockholm",
// ":Europe/Stockholm" or a path under zoneinfo/), else the system's own zone.
// Only ICU reads them; the C library's locale is never changed.
std::string currentLocaleIdentifier();
// Pins the locale (tests, a host option); an empty identifier goes back to the environment.
void setCurrentLocaleIdentifier(std::string identifier);

std::string currentTimeZoneName();
// Pins the time zone; an empty name goes back to the environment. A name that the time
// zone database does not know is logged and taken as UTC.
void setCurrentTimeZoneName(std::string name);

// Upper case by the rules of a locale (the current one when empty): "ålder" → "ÅLDER".
// Bytes that are not UTF-8 become U+FFFD.
std::string upperCase(std::string_view utf8, std::string_view locale = {});

}  // namespace fnd
