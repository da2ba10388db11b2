#pragma once

#include <filesystem>

#include "platform/foundation/Date.h"

namespace bench {

// Home folders as the app finds them on a phone that has been in use: a completed first
// start (a man of 80 kg, 1.80 m, 30 years), `periods` archived drinking periods of ten
// drinks in two sessions each, two days apart and ending a week before `now`, and a running
// period with three drinks over the last two hours. Zero periods with `firstStart` false is
// the phone out of the box: an empty folder.
struct HomeSpec {
    int periods = 0;
    bool firstStartDone = true;
};

// Writes the home into `folder` (made empty first) through the app's own store and
// defaults, so that the files are exactly what the app writes.
void writeHome(const std::filesystem::path& folder, const HomeSpec& spec, fnd::Date now);

// A fresh, empty folder under the temporary folder.
std::filesystem::path freshFolder(const char* prefix);

// Copies a home (store, defaults, caches) into a fresh folder.
std::filesystem::path copyHome(const std::filesystem::path& from);

}  // namespace bench
