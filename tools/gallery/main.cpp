// gallery OUT_DIR: every screen of the app, one PNG per state, and an index.html that
// shows them side by side with their names.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/host/ScreenImage.h"
#include "tools/gallery/Tour.h"

namespace fs = std::filesystem;

namespace {

// Goes through the text once, so the ampersands it adds are not escaped again: a<b becomes a&lt;b.
// With the double quote replaced as well, the result fits both element text and the double-quoted
// attributes in writeIndex.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The picture as the desktop window shows it: a phone held sideways reads upright.
cairo_surface_t* uprightPicture(const gallery::Shot& shot) {
    cairo_surface_t* screen = shot.picture.surface();
    const int w = cairo_image_surface_get_width(screen), h = cairo_image_surface_get_height(screen);
    const bool left = shot.orientation == ui::DeviceOrientation::LandscapeLeft;
    const bool right = shot.orientation == ui::DeviceOrientation::LandscapeRight;
    // Upright shots share the screen's surface under an extra reference, while turned ones get a
    // new surface. Either way the caller owns one reference and must destroy it once.
    if (!left && !right) return cairo_surface_reference(screen);
    // Width and height trade places: at scale 2 a 640 × 960 screen becomes a 960 × 640 picture.
    cairo_surface_t* turned = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, h, w);
    cairo_t* cr = cairo_create(turned);
    // Held to the left, the phone's top edge is on the picture's left.
    if (left) {
        // Cairo applies the later call to the points first, so the rotation takes (x, y) to (y,
        // -x) and the shift makes it (y, w - x). Without the shift the picture would lie above the
        // surface.
        cairo_translate(cr, 0, w);
        cairo_rotate(cr, -std::numbers::pi / 2);
    } else {
        // Here (x, y) ends up at (h - y, x), which puts the phone's top edge on the right.
        cairo_translate(cr, h, 0);
        cairo_rotate(cr, std::numbers::pi / 2);
    }
    cairo_set_source_surface(cr, screen, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return turned;
}

struct Entry {
    std::string name, caption;
    // Picks the 480 px column of the style sheet instead of the 320 px one.
    bool wide;
};

bool writeIndex(const fs::path& folder, const std::vector<Entry>& entries) {
    std::ofstream out(folder / "index.html");
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Nykter screens</title>\n"
           "<style>body{background:#222;color:#ddd;font:14px sans-serif;margin:16px}"
           "main{display:flex;flex-wrap:wrap;gap:20px}figure{margin:0;width:320px}"
           "img{width:320px;display:block;background:#000}figure.wide,figure.wide img{width:480px}"
           "figcaption{margin-top:6px}b{display:block;color:#fff;font-family:monospace}</style></head>\n"
           "<body><h1>Nykter screens</h1><main>\n";
    for (const Entry& e : entries)
        out << "<figure" << (e.wide ? " class=\"wide\"" : "") << "><img src=\"" << escaped(e.name) << ".png\" alt=\""
            << escaped(e.name) << "\"><figcaption><b>"
            << escaped(e.name) << "</b>" << escaped(e.caption) << "</figcaption></figure>\n";
    out << "</main></body></html>\n";
    // Stream errors stick, so a failed open is seen here too.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // A leading dash is refused so that an option such as --help prints the usage instead of
    // naming a folder.
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: gallery OUT_DIR\n  writes one PNG per state of the app and an index.html into OUT_DIR\n");
        return 2;
    }
    gallery::prepareEnvironment();
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out)) {
        std::fprintf(stderr, "gallery: cannot make the folder %s\n", out.c_str());
        return 1;
    }
    // The bundle is the source tree's resources unless the environment names another.
    if (!std::getenv("NYKTER_RESOURCES")) fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);

    // Homes left by an interrupted run are removed first, and the folder is made again because the
    // tour needs it to exist.
    const fs::path work = out / ".homes";
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    gallery::TourOptions options;
    options.workFolder = work;
    std::vector<Entry> entries;
    // A failed PNG clears this but doesn't stop the tour; its entry is still listed, and the exit
    // code becomes 1 at the end.
    bool written = true;
    try {
        gallery::tour(options, [&](const gallery::Shot& shot) {
            cairo_surface_t* picture = uprightPicture(shot);
            if (!host::writePng(picture, out / (shot.name + ".png"))) written = false;
            // Measured after turning, so a sideways shot counts as wide.
            entries.push_back({shot.name, shot.caption,
                               cairo_image_surface_get_width(picture) > cairo_image_surface_get_height(picture)});
            cairo_surface_destroy(picture);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(work, ec);
        // The index still lists the states reached before the failure.
        writeIndex(out, entries);
        return 1;
    }
    fs::remove_all(work, ec);
    // writeIndex stands first so that a failed PNG can't short-circuit it away.
    if (!writeIndex(out, entries) || !written) {
        std::fprintf(stderr, "gallery: could not write everything into %s\n", out.c_str());
        return 1;
    }
    std::printf("gallery: %zu screens in %s\n", entries.size(), (out / "index.html").c_str());
    return 0;
}
