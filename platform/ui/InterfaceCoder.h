#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {

// A fault in an interface file: the message names the file and the key
// ("Profile.json: objects[0].subviews[2].class: unknown class \"Buton\"").
class InterfaceError : public std::runtime_error {
public:
    InterfaceError(std::string file, std::string key, const std::string& message)
        : std::runtime_error(file + ": " + (key.empty() ? std::string() : key + ": ") + message),
          file_(std::move(file)),
          key_(std::move(key)) {}
    const std::string& file() const { return file_; }
    const std::string& key() const { return key_; }

private:
    std::string file_, key_;
};

// One object's entry in an interface file, as its class's from-file initialiser reads it.
// Every key an initialiser reads is marked as used; a key that no one reads is reported
// as an error by the loader, so a misspelt property never passes silently.
//
// Value forms:
//   rect     [x, y, width, height]          point [x, y]        size [width, height]
//   insets   [top, left, bottom, right]
//   colour   "clear" | "black" | "white" | "#RRGGBB" | "#RRGGBBAA" | {"white": w, "alpha": a}
//            | {"red": r, "green": g, "blue": b, "alpha": a} | {"pattern": "imageName"}
//   image    "imageName" (bundle image by name)
//   font     {"name": "DINNextLTPro-Bold", "size": 14} | {"system": 17} | {"boldSystem": 17}
class InterfaceCoder {
public:
    InterfaceCoder(const nlohmann::json& entry, std::string file, std::string path);

    const std::string& file() const { return file_; }
    // The entry's place in the file ("objects[1].subviews[0]").
    const std::string& path() const { return path_; }
    std::string keyPath(std::string_view key) const;
    const std::string& className() const { return className_; }
    const std::string& objectId() const { return id_; }

    bool has(std::string_view key) const;
    std::optional<float> number(std::string_view key);
    std::optional<int> integer(std::string_view key);
    std::optional<bool> boolean(std::string_view key);
    std::optional<std::string> string(std::string_view key);
    std::optional<gfx::Rect> rect(std::string_view key);
    std::optional<gfx::Point> point(std::string_view key);
    std::optional<gfx::Size> size(std::string_view key);
    std::optional<gfx::EdgeInsets> insets(std::string_view key);
    std::optional<gfx::Color> color(std::string_view key);
    // A missing bundle image is not a fault of the file: it gives nullptr (the image
    // lookup logs it), as the original platform shows nothing in its place.
    std::optional<gfx::ImagePtr> image(std::string_view key);
    std::optional<gfx::FontPtr> font(std::string_view key);
    // The raw value, marked as used (structured properties of a class's own).
    const nlohmann::json* raw(std::string_view key);

    [[noreturn]] void fail(std::string_view key, const std::string& message) const;
    // Keys present in the entry that no one has read.
    std::vector<std::string> unusedKeys() const;
    void markUsed(std::string_view key) { used_.insert(std::string(key)); }

    // Builds the entry's nested objects (subviews, a navigation controller's bar and
    // screens) into the object just made; a class's factory calls it after the platform
    // properties and before the class's own from-file initialiser.
    void attachChildren(fnd::Object& object) {
        if (children_) children_(object);
    }
    void setChildrenBuilder(std::function<void(fnd::Object&)> builder) { children_ = std::move(builder); }

private:
    const nlohmann::json* take(std::string_view key);
    float numberAt(const nlohmann::json& v, std::string_view key) const;

    const nlohmann::json& entry_;
    std::string file_, path_, className_, id_;
    std::set<std::string, std::less<>> used_;
    std::function<void(fnd::Object&)> children_;
};

}  // namespace ui
