/*
 * Turns the app's JSON font map into a process-wide registry of faces and builds Pango font
 * objects from it. The first request loads the registry: each typeface file is queried through
 * fontconfig, added to a private configuration, and a Pango font map and layout context are then
 * set on top of it. Lookups by name, system style or bundle file copy a face's family, weight and
 * placement into an immutable Font, whose description must resolve through that same font map.
 * Bundle files may join the configuration later, so the map has to be told of them. Vertical
 * metrics are fetched from the shared context on first use.
 */
#include "platform/graphics/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace gfx {

namespace fs = std::filesystem;

namespace {

// A face as fontconfig knows it: enough to ask Pango for exactly that face.
struct Face {
    std::string postscriptName;
    std::string family;
    int weight = 400;  // OpenType scale, as Pango uses it
    fs::path file;
    // Stays at the neutral default in what addFile() returns, since a font file knows nothing of
    // the face it replaces; the caller fills it in from the font map.
    FontPlacement placement;
};

// An entry of the font map: the file of the stand-in and how it is placed.
struct MapEntry {
    std::string file;
    FontPlacement placement;
};

// The state behind every lookup. The config holds the registered files, the map resolves
// descriptions against it and the context lays text out with the map, so the three are created and
// released together.
struct Registry {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    fs::path folder;
    std::map<std::string, Face, std::less<>> typefaces;
    std::map<std::string, MapEntry, std::less<>> files;  // "NAME.type" → its stand-in
    // Paths already in the config, so that loading the same file repeatedly registers it once.
    std::set<fs::path> added;
    bool hasRegular = false, hasBold = false;
    Face regular, bold;
};

// Relative entries are taken from the fonts folder; an absolute path is used as it is.
fs::path resolve(const fs::path& folder, const std::string& entry) {
    fs::path p(entry);
    return p.is_absolute() ? p : folder / p;
}

// Makes the file visible to the app's font map and tells what face it holds.
std::optional<Face> addFile(Registry& r, const fs::path& file) {
    // Required by the query as an output, though only face index 0 of the file is used here.
    int count = 0;
    FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
    if (!pat) {
        fnd::logLine("Font: cannot read font file " + file.string());
        return std::nullopt;
    }
    Face f;
    f.file = file;
    FcChar8* s = nullptr;
    if (FcPatternGetString(pat, FC_FAMILY, 0, &s) == FcResultMatch) f.family = reinterpret_cast<char*>(s);
    if (FcPatternGetString(pat, FC_POSTSCRIPT_NAME, 0, &s) == FcResultMatch)
        f.postscriptName = reinterpret_cast<char*>(s);
    // Kept when the file states no weight. Fontconfig has its own scale, so the value is converted
    // before Pango sees it: 80 (regular) becomes 400 and 200 (bold) becomes 700.
    int w = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(pat, FC_WEIGHT, 0, &w);
    f.weight = FcWeightToOpenType(w);
    FcPatternDestroy(pat);
    if (!r.added.count(file)) {
        if (!FcConfigAppFontAddFile(r.config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            fnd::logLine("Font: cannot register font file " + file.string());
            return std::nullopt;
        }
        r.added.insert(file);
        // While the registry is loading there is no map yet and nothing to tell. Once it exists,
        // it must drop what it cached from the config, or a face added late would not be found.
        if (r.map) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(r.map));
    }
    return f;
}

// A number of the font map within its range; anything else is said once and left out.
std::optional<float> placementValue(const std::string& face, const nlohmann::json& entry, const char* key, float low,
                                    float high) {
    // A missing key is normal and passes silently; the caller then keeps its default.
    if (!entry.contains(key)) return std::nullopt;
    const nlohmann::json& v = entry[key];
    if (v.is_number()) {
        float f = v.get<float>();
        // Both bounds are included: a sizeFactor of 2.0 is accepted, while 2.1 is logged and
        // leaves the factor at 1.
        if (std::isfinite(f) && f >= low && f <= high) return f;
    }
    fnd::logLine("Font: the font map's " + std::string(key) + " for \"" + face + "\" is not a number from " +
                 std::to_string(low) + " to " + std::to_string(high) + "; it is left out");
    return std::nullopt;
}

// An entry names its stand-in's file, either alone or with the face's placement:
// "NAME": "file.ttf" or "NAME": {"file": "file.ttf", "baselineShift": 0.1, "sizeFactor": 1}.
std::optional<MapEntry> mapEntry(const std::string& face, const nlohmann::json& v) {
    if (v.is_string()) return MapEntry{v.get<std::string>(), {}};
    if (!v.is_object() || !v.contains("file") || !v["file"].is_string()) {
        fnd::logLine("Font: the font map's entry for \"" + face + "\" names no file; it is left out");
        return std::nullopt;
    }
    MapEntry e{v["file"].get<std::string>(), {}};
    // A shift of half an em or a factor of two is far beyond any two typefaces' difference.
    if (auto shift = placementValue(face, v, "baselineShift", -0.5f, 0.5f)) e.placement.baselineShift = *shift;
    if (auto factor = placementValue(face, v, "sizeFactor", 0.5f, 2.0f)) e.placement.sizeFactor = *factor;
    return e;
}

// Builds a complete registry even when the font map is missing or damaged: it then has no faces,
// and lookups by name or system style return nullptr instead of failing here.
Registry* loadRegistry() {
    {
        auto* r = new Registry;  // lives for the whole process, like the font caches below it
        // An empty configuration of our own: only the fonts the map names are seen, and
        // the process's default fontconfig setup is left alone.
        r->config = FcConfigCreate();
        const fs::path& res = fnd::Bundle::main().resourcesPath();
        r->folder = res / "fonts";
        fs::path mapFile = r->folder / "fonts.json";
        nlohmann::json j;
        std::ifstream in(mapFile);
        if (!in) {
            fnd::logLine("Font: no font map at " + mapFile.string() + "; no fonts are available");
        } else {
            try {
                in >> j;
            } catch (const std::exception& e) {
                fnd::logLine("Font: damaged font map " + mapFile.string() + ": " + e.what());
                // A null value is not an object, so entries() below yields empty maps.
                j = nlohmann::json();
            }
        }
        // Reads one section of the font map. A section that is absent or not an object counts as
        // empty, and a bad entry drops out without affecting its neighbours.
        auto entries = [&](const char* key) {
            std::map<std::string, MapEntry> out;
            if (j.is_object() && j.contains(key) && j[key].is_object())
                for (auto& [k, v] : j[key].items())
                    if (auto e = mapEntry(k, v)) out[k] = *e;
            return out;
        };
        for (auto& [name, e] : entries("typefaces"))
            if (auto f = addFile(*r, resolve(r->folder, e.file))) {
                f->placement = e.placement;
                r->typefaces.emplace(name, *f);
            }
        auto sys = entries("system");
        if (sys.count("regular"))
            if (auto f = addFile(*r, resolve(r->folder, sys["regular"].file))) r->regular = *f, r->hasRegular = true;
        if (sys.count("bold"))
            if (auto f = addFile(*r, resolve(r->folder, sys["bold"].file))) r->bold = *f, r->hasBold = true;
        // These files are only remembered by path. They are opened and registered when
        // fromBundleFile() asks for them.
        for (auto& [name, e] : entries("files"))
            r->files.emplace(name, MapEntry{resolve(r->folder, e.file).string(), e.placement});
        FcConfigBuildFonts(r->config);

        r->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(r->map), r->config);
        // At 72 dpi a point equals one layout unit, so sizes and measurements need no conversion.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(r->map), 72.0);
        r->context = pango_font_map_create_context(r->map);
        cairo_font_options_t* opts = cairo_font_options_create();
        // Hinting would snap outlines and advances to whole pixels, and widths would then no
        // longer scale evenly with size.
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(r->context, opts);
        cairo_font_options_destroy(opts);
        pango_cairo_context_set_resolution(r->context, 72.0);
        pango_context_set_round_glyph_positions(r->context, FALSE);
        pango_context_set_language(r->context, pango_language_from_string("sv-se"));
        return r;
    }
}

Registry* gRegistry = nullptr;

// Loads on first use. The reference holds only until reloadFontMap() deletes the registry, so
// callers fetch it on each call and do not store it.
Registry& registry() {
    if (!gRegistry) gRegistry = loadRegistry();
    return *gRegistry;
}

// One library for the process, used to test that file data parses. It is null if initialisation
// failed, which callers must check.
FT_Library freetype() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

std::shared_ptr<const Font> makeFont(const std::string& name, const Face& f, float size,
                                     std::vector<unsigned char> data = {}) {
    // Written as a negated comparison so that NaN is caught too; zero, negative and infinite sizes
    // also fall back to the default.
    if (!(size > 0) || !std::isfinite(size)) size = Font::kDefaultLabelSize;
    return std::make_shared<const Font>(name, f.family, f.weight, size, std::move(data), f.placement);
}

}  // namespace

Font::Font(std::string name, std::string family, int weight, float pointSize, std::vector<unsigned char> data,
           FontPlacement placement)
    : name_(std::move(name)), family_(std::move(family)), weight_(weight), size_(pointSize), placement_(placement) {
    // Left null for registry fonts; fileData() answers for that case.
    if (!data.empty()) data_ = std::make_shared<const std::vector<unsigned char>>(std::move(data));
    desc_ = pango_font_description_new();
    pango_font_description_set_family(desc_, family_.c_str());
    pango_font_description_set_weight(desc_, static_cast<PangoWeight>(weight_));
    pango_font_description_set_style(desc_, PANGO_STYLE_NORMAL);
    // The factor affects what is drawn and measured, while pointSize() keeps the size asked for.
    // Size 20 with factor 1.1 gives 22 units, times 1024 for Pango's fixed-point scale.
    pango_font_description_set_absolute_size(desc_, static_cast<double>(size_ * placement_.sizeFactor) * PANGO_SCALE);
    // Holds everything that changes a layout or its placement, for example
    // "Roboto|400|17.000000|0.000000|1.000000". The name is left out, so two names for the same
    // face, size and placement share a key.
    key_ = family_ + "|" + std::to_string(weight_) + "|" + std::to_string(size_) + "|" +
           std::to_string(placement_.baselineShift) + "|" + std::to_string(placement_.sizeFactor);
}

Font::~Font() { pango_font_description_free(desc_); }

PangoFontMap* Font::fontMap() { return registry().map; }

void Font::reloadFontMap() {
    // Fonts and layouts made before keep their own references to the old map and context.
    if (Registry* old = gRegistry) {
        g_object_unref(old->context);
        g_object_unref(old->map);
        FcConfigDestroy(old->config);
        delete old;
    }
    // Nothing called from loadRegistry() may go through registry(), because gRegistry still points
    // at the deleted registry until this assignment.
    gRegistry = loadRegistry();
}
PangoContext* Font::layoutContext() { return registry().context; }

std::shared_ptr<const Font> Font::named(std::string_view typefaceName, float pointSize) {
    Registry& r = registry();
    auto it = r.typefaces.find(typefaceName);
    if (it == r.typefaces.end()) return nullptr;
    return makeFont(it->first, it->second, pointSize);
}

std::shared_ptr<const Font> Font::systemFont(float pointSize) {
    Registry& r = registry();
    if (!r.hasRegular) return nullptr;
    return makeFont(r.regular.postscriptName, r.regular, pointSize);
}

std::shared_ptr<const Font> Font::boldSystemFont(float pointSize) {
    Registry& r = registry();
    if (!r.hasBold) return nullptr;
    return makeFont(r.bold.postscriptName, r.bold, pointSize);
}

std::shared_ptr<const Font> Font::fromBundleFile(std::string_view name, std::string_view type, float pointSize) {
    Registry& r = registry();
    // Matches the keys of the map's "files" section; without a type there is no trailing dot.
    std::string fileName = std::string(name) + (type.empty() ? "" : "." + std::string(type));
    std::optional<fs::path> path = fnd::Bundle::main().pathForResource(name, type);
    // A file the map names stands in for the original's file: it takes the map's placement.
    FontPlacement placement;
    if (auto it = r.files.find(fileName); it != r.files.end()) {
        placement = it->second.placement;
        // The bundle's own file wins, and the map's file is used only when the bundle has none.
        // The placement applies either way.
        if (!path) path = it->second.file;
    }
    if (!path) {
        fnd::logLine("Font: no font file \"" + fileName + "\" in the bundle or the font map");
        return nullptr;
    }
    // In one read: every ruler and counter loads the file anew.
    std::ifstream in(*path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> data;
    // The stream was opened at its end, so the position is the file's size. A failed open gives
    // -1, and that, an empty file or a short read all leave data empty for the check below.
    if (const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1; size > 0) {
        data.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
    }
    FT_Face face = nullptr;
    if (data.empty() || !freetype() ||
        FT_New_Memory_Face(freetype(), data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0) {
        fnd::logLine("Font: cannot read font file " + path->string());
        return nullptr;
    }
    // The face was opened only to prove that the data parses. It reads from data's buffer, so it
    // is released before the buffer is handed to the font.
    FT_Done_Face(face);
    // Text is drawn through the app's font map, which must know the face too.
    std::optional<Face> f = addFile(r, *path);
    if (!f) return nullptr;
    f->placement = placement;
    return makeFont(f->postscriptName.empty() ? fileName : f->postscriptName, *f, pointSize, std::move(data));
}

// The new font shares this one's file data through the pointer instead of copying it, keeps the
// placement, and loads its own metrics for the new size.
std::shared_ptr<const Font> Font::withSize(float pointSize) const {
    if (!(pointSize > 0) || !std::isfinite(pointSize)) pointSize = kDefaultLabelSize;
    auto f = std::make_shared<Font>(name_, family_, weight_, pointSize, std::vector<unsigned char>{}, placement_);
    f->data_ = data_;
    return f;
}

const std::vector<unsigned char>& Font::fileData() const {
    // Static, so that the returned reference stays valid when the font has no data.
    static const std::vector<unsigned char> none;
    return data_ ? *data_ : none;
}

void Font::loadMetrics() const {
    if (metricsLoaded_) return;
    // Set before the query, so a failed one is not repeated and the metrics stay 0.
    metricsLoaded_ = true;
    PangoFontMetrics* m = pango_context_get_metrics(layoutContext(), desc_, nullptr);
    if (!m) return;
    ascender_ = static_cast<float>(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
    // Pango reports the descent as a positive distance; here it is negative, below the baseline.
    descender_ = -static_cast<float>(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    lineHeight_ = static_cast<float>(pango_font_metrics_get_height(m)) / PANGO_SCALE;
    // Without a height from the font, the line is ascent plus descent: 16 and -4 give 20.
    if (lineHeight_ <= 0) lineHeight_ = ascender_ - descender_;
    pango_font_metrics_unref(m);
}

float Font::ascender() const {
    loadMetrics();
    return ascender_;
}
float Font::descender() const {
    loadMetrics();
    return descender_;
}
float Font::lineHeight() const {
    loadMetrics();
    return lineHeight_;
}

}  // namespace gfx
