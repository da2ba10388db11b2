// Renders every SVG picture of the bundle at both screen scales into the raster cache's
// format, so the program comes with its pictures drawn: the first launch reads them instead
// of drawing them. The build runs it; entries are named by their sources' content, so a
// changed picture simply misses its entry until the next build.
//
//   nykter_make_rasters RESOURCES_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/graphics/RasterCache.h"
#include "platform/graphics/SvgDocument.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCES_DIR OUT_DIR\n", argc > 0 ? argv[0] : "nykter_make_rasters");
        return 2;
    }
    const fs::path resources = argv[1], out = argv[2];
    std::error_code ec;
    // Entries of pictures that changed or went would only take room.
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    int made = 0;
    for (const auto& file : fs::recursive_directory_iterator(resources / "images", ec)) {
        if (!file.is_regular_file() || file.path().extension() != ".svg") continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        for (float scale : {1.0f, 2.0f}) {
            auto svg = gfx::SvgDocument::parse(bytes.str(), file.path(), scale);
            cairo_surface_t* pixels = svg ? svg->render() : nullptr;
            if (!pixels) return 1;  // the reason is logged
            std::string why;
            bool stored = gfx::RasterCache::storeIn(out, gfx::RasterCache::keyFor(bytes.str(), scale), pixels, &why);
            cairo_surface_destroy(pixels);
            if (!stored) {
                std::fprintf(stderr, "cannot write into %s: %s\n", out.c_str(), why.c_str());
                return 1;
            }
            ++made;
        }
    }
    if (ec) {
        std::fprintf(stderr, "cannot read %s: %s\n", (resources / "images").c_str(), ec.message().c_str());
        return 1;
    }
    std::ofstream(out / "stamp") << made << " pictures\n";
    return 0;
}
