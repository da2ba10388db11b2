#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/host/ScreenImage.h"
#include "platform/ui/Device.h"

namespace gallery {

// One state of the app as the tour found it: a name that can serve as a file name
// ("editor-new-beer"), a line saying what it shows, the screen as the phone draws it
// (always upright, 320 × 480 points) and how the phone was held.
struct Shot {
    std::string name;
    std::string caption;
    const host::ScreenImage& picture;
    ui::DeviceOrientation orientation;
};
using ShotHandler = std::function<void(const Shot&)>;

struct TourOptions {
    // Pixels per point of the pictures (1 or 2).
    int scale = 2;
    // Where the tour makes the app's home folders, one per seeded phone; it must exist.
    std::filesystem::path workFolder;
    // The moment every seeded phone starts at (the status bar shows it): a Friday
    // afternoon in Stockholm, so that the same build draws the same pictures.
    fnd::Date start{820497600.0};  // 2027-01-01 12:00:00 UTC
};

// A step of the tour that could not be taken: the screen it expected did not come, or a
// view it meant to touch was missing or hidden. The message names the step.
class TourError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets what the app's texts, dates and sound depend on, as the tests have it: Swedish
// locale, the Stockholm time zone, OpenAL's silent device. Call it first, before anything
// reads the environment; a variable the caller set already stands, except the locale
// and the time zone, which the pictures depend on.
void prepareEnvironment();

// The names of the states the tour visits, in the order it visits them.
std::vector<std::string> stateNames();

// Launches the real app on the headless host, again and again on freshly seeded home
// folders, and drives it by touches, turns and time, as a person would, through every
// screen and the states that matter; hands each state to `shot` as it stands. The app
// runs on a virtual clock, which the tour installs and puts back at the end; the bundle
// is whatever fnd::Bundle::main() points at. Throws TourError when a step fails.
void tour(const TourOptions& options, const ShotHandler& shot);

}  // namespace gallery
