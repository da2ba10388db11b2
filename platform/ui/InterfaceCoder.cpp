/*
 * Reads typed values out of one JSON object and reports a malformed one as an InterfaceError
 * carrying the file and key path. The constructor settles the class name and id; after that each
 * typed reader fetches its key through take, which records it as used, then checks the form and
 * converts. An absent key gives nullopt, while a present value of the wrong form throws.
 * unusedKeys compares the entry with that record, so it is meaningful only after all readers have
 * run.
 */
#include "platform/ui/InterfaceCoder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

namespace ui {

using nlohmann::json;

// The entry is kept by reference, so the parsed JSON must outlive the coder.
InterfaceCoder::InterfaceCoder(const json& entry, std::string file, std::string path)
    : entry_(entry), file_(std::move(file)), path_(std::move(path)) {
    if (!entry_.is_object()) fail("", "an object entry must be a JSON object");
    auto c = entry_.find("class");
    if (c == entry_.end() || !c->is_string() || c->get<std::string>().empty())
        fail("class", "every object needs a class name");
    className_ = c->get<std::string>();
    // Marked here because the constructor reads the entry directly, not through take; otherwise
    // unusedKeys would list it.
    used_.insert("class");
    if (auto i = entry_.find("id"); i != entry_.end()) {
        if (!i->is_string()) fail("id", "must be a string");
        id_ = i->get<std::string>();
        used_.insert("id");
    }
}

std::string InterfaceCoder::keyPath(std::string_view key) const {
    // Path "objects[0]" with key "frame" gives "objects[0].frame"; an empty key names the entry
    // itself.
    if (key.empty()) return path_;
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void InterfaceCoder::fail(std::string_view key, const std::string& message) const {
    throw InterfaceError(file_, keyPath(key), message);
}

// Asking does not mark the key as used, so a key that is only tested for still counts as unread.
bool InterfaceCoder::has(std::string_view key) const { return entry_.is_object() && entry_.contains(key); }

const json* InterfaceCoder::take(std::string_view key) {
    auto it = entry_.find(key);
    if (it == entry_.end()) return nullptr;
    // Marked before the caller checks the value. A JSON null counts as present and goes on to the
    // caller's type check; the pointer returned points into the entry.
    used_.insert(std::string(key));
    return &*it;
}

const json* InterfaceCoder::raw(std::string_view key) { return take(key); }

namespace {
// A JSON number as a float, or nothing when it lies beyond what a float holds.
std::optional<float> asFloat(const json& v) {
    const double d = v.get<double>();
    // Written as a negated comparison so that NaN is refused too. 1e39 is a valid double but
    // exceeds the float maximum of about 3.4e38, so it gives nothing.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}
}  // namespace

float InterfaceCoder::numberAt(const json& v, std::string_view key) const {
    if (!v.is_number()) fail(key, "expected a number");
    auto f = asFloat(v);
    if (!f) fail(key, "the number " + v.dump() + " is out of range");
    return *f;
}

std::optional<float> InterfaceCoder::number(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    return numberAt(*v, key);
}

std::optional<int> InterfaceCoder::integer(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    // A number written as 17.0 is stored as floating point and is refused here, whatever its
    // value.
    if (!v->is_number_integer()) fail(key, "expected a whole number");
    // The range is tested in 64 bits before narrowing, with signed and unsigned storage handled
    // apart. 3000000000 is held as unsigned, exceeds 2147483647 and is reported rather than
    // wrapped.
    const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                              : v->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                    v->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) fail(key, "the number " + v->dump() + " is out of range");
    return v->get<int>();
}

std::optional<bool> InterfaceCoder::boolean(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fail(key, "expected true or false");
    return v->get<bool>();
}

std::optional<std::string> InterfaceCoder::string(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "expected a string");
    return v->get<std::string>();
}

namespace {
// Requires exactly N numbers; a bad element is reported under the key of the whole array, with
// `what` describing the expected form.
template <size_t N>
std::array<float, N> numbers(const InterfaceCoder& coder, const json& v, std::string_view key, const char* what) {
    if (!v.is_array() || v.size() != N) coder.fail(key, std::string("expected ") + what);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) {
        if (!v[i].is_number()) coder.fail(key, std::string("expected ") + what);
        auto f = asFloat(v[i]);
        if (!f) coder.fail(key, "the number " + v[i].dump() + " is out of range");
        out[i] = *f;
    }
    return out;
}
}  // namespace

std::optional<gfx::Rect> InterfaceCoder::rect(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    auto n = numbers<4>(*this, *v, key, "[x, y, width, height]");
    return gfx::Rect(n[0], n[1], n[2], n[3]);
}

std::optional<gfx::Point> InterfaceCoder::point(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    auto n = numbers<2>(*this, *v, key, "[x, y]");
    return gfx::Point{n[0], n[1]};
}

std::optional<gfx::Size> InterfaceCoder::size(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    auto n = numbers<2>(*this, *v, key, "[width, height]");
    return gfx::Size{n[0], n[1]};
}

std::optional<gfx::EdgeInsets> InterfaceCoder::insets(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    auto n = numbers<4>(*this, *v, key, "[top, left, bottom, right]");
    return gfx::EdgeInsets{n[0], n[1], n[2], n[3]};
}

std::optional<gfx::Color> InterfaceCoder::color(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if (s == "clear") return gfx::Color::clear();
        if (s == "black") return gfx::Color::black();
        if (s == "white") return gfx::Color::whiteColor();
        // The length decides the form: 7 characters carry no alpha, which stays 255, and 9 carry
        // one. "#FF8000" reads as 255, 128, 0 and becomes 1.0, about 0.502, 0 with alpha 1.0.
        if (s.size() == 7 || s.size() == 9) {
            unsigned r = 0, g = 0, b = 0, a = 255;
            int n = s.size() == 7 ? std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b)
                                  : std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
            // The count is the number of components sscanf converted; "#12G456" stops after one
            // and falls through to the failure below.
            if (s[0] == '#' && n == (s.size() == 7 ? 3 : 4))
                return gfx::Color::rgb(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        }
        fail(key, "unknown colour \"" + s + "\"");
    }
    if (v->is_object()) {
        // A missing component takes its fallback, and a component that is not a number is reported
        // under the colour's own key.
        auto component = [&](const char* name, float fallback) {
            auto it = v->find(name);
            return it == v->end() ? fallback : numberAt(*it, key);
        };
        float alpha = component("alpha", 1.0f);
        // The forms are tried in order: pattern, then white, then red, green and blue, so an
        // object with both white and red is read as white. {"red": 1} alone is opaque red, and an
        // object with only alpha fails.
        if (v->contains("pattern")) {
            const json& p = (*v)["pattern"];
            if (!p.is_string()) fail(key, "a pattern names an image");
            return gfx::Color::pattern(gfx::Image::named(p.get<std::string>())).withAlpha(alpha);
        }
        if (v->contains("white")) return gfx::Color::white(component("white", 0), alpha);
        if (v->contains("red") || v->contains("green") || v->contains("blue"))
            return gfx::Color::rgb(component("red", 0), component("green", 0), component("blue", 0), alpha);
    }
    fail(key, "expected a colour");
}

std::optional<gfx::ImagePtr> InterfaceCoder::image(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    // An explicit null gives an engaged optional holding no image, which a caller can tell from
    // the nullopt of an absent key.
    if (v->is_null()) return gfx::ImagePtr();
    if (!v->is_string()) fail(key, "expected an image name");
    return gfx::Image::named(v->get<std::string>());
}

std::optional<gfx::FontPtr> InterfaceCoder::font(std::string_view key) {
    const json* v = take(key);
    if (!v) return std::nullopt;
    if (!v->is_object()) fail(key, "expected a font");
    gfx::FontPtr f;
    // The first form found wins: system, then boldSystem, then name with size. The first two take
    // their number as the size, so a separate size is read only for a named font.
    if (auto s = v->find("system"); s != v->end()) {
        f = gfx::Font::systemFont(numberAt(*s, key));
    } else if (auto b = v->find("boldSystem"); b != v->end()) {
        f = gfx::Font::boldSystemFont(numberAt(*b, key));
    } else {
        auto n = v->find("name");
        auto sz = v->find("size");
        if (n == v->end() || !n->is_string() || sz == v->end()) fail(key, "a font needs a name and a size");
        f = gfx::Font::named(n->get<std::string>(), numberAt(*sz, key));
        if (!f) fail(key, "unknown font \"" + n->get<std::string>() + "\"");
    }
    return f;
}

std::vector<std::string> InterfaceCoder::unusedKeys() const {
    std::vector<std::string> out;
    // Looks at the entry's own keys only; a stray key inside a nested value, such as a colour
    // object, is not listed.
    for (auto it = entry_.begin(); it != entry_.end(); ++it)
        if (!used_.count(it.key())) out.push_back(it.key());
    return out;
}

}  // namespace ui
