#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/InterfaceCoder.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/View.h"

namespace ui {

// Loads interface files: resources/interfaces/NAME.json, one per screen named after its
// class, plus shared ones. The file:
//
//   {
//     "objects": [                       top-level objects, returned in this order
//       { "class": "ui::View", "id": "view", "frame": [0, 0, 320, 460],
//         "autoresizingMask": 18, "backgroundColor": "#202020",
//         "subviews": [ { "class": "ui::Button", "id": "ok", "image": "ok_button", … } ] },
//       { "class": "ui::NavigationController", "id": "nc",
//         "navigationBar": { "class": "NavigationBar" } }
//     ],
//     "outlets": [ { "name": "view", "to": "view" },                 (from the owner)
//                  { "from": "cell", "name": "titleLabel", "to": "label" } ],
//     "ownerClass": "InformationController",   (optional: the owner's class, for checks)
//     "actions": [ { "from": "ok", "event": "touchUpInside", "to": "owner",
//                    "action": "alertViewConfirmed:" } ]
//   }
//
// "owner" names the file's owner, given by the caller. Each object is made through its
// class's from-file path with its frame already set, then the outlets and actions are
// connected, then every object hears awakeFromNib, in the order they were made. Unknown
// classes, outlets, actions, properties and ids, and malformed files, are InterfaceErrors
// that name the file and the key.
class InterfaceLoader {
public:
    // The control events by name: "touchDown", "touchUpInside", "touchUpOutside",
    // "valueChanged", …; 0 for an unknown name.
    static unsigned controlEventNamed(std::string_view name);

    static std::optional<std::filesystem::path> pathForInterface(std::string_view name);
    static std::vector<fnd::ObjectPtr> loadOrThrow(std::string_view name, fnd::Object* owner);
    static std::vector<fnd::ObjectPtr> loadFileOrThrow(const std::filesystem::path& path, fnd::Object* owner);
    static std::vector<fnd::ObjectPtr> loadTextOrThrow(std::string_view text, const std::string& fileName,
                                                       fnd::Object* owner);
    // The same, but a fault is logged (one line naming file and key) and gives nothing.
    static std::optional<std::vector<fnd::ObjectPtr>> load(std::string_view name, fnd::Object* owner);

    // Which files checkAllInBundle loads: every one, or only those whose owner class is
    // registered, for a test program that links only the lower part of the app (its own
    // files must load; the files of screens above it name classes it cannot know).
    enum class BundleCheck { EveryFile, FilesOfKnownOwners };

    // Loads every interface file of the bundle, each with a new owner of the class the file
    // names in "ownerClass" (else the class named like the file, else none), and gives the
    // faults found, one message each. Run where every class of the app is registered.
    static std::vector<std::string> checkAllInBundle(BundleCheck which = BundleCheck::EveryFile);

    // The registry's view decoding for a class of the app's own that derives from a platform
    // view: makes a T with the entry's frame, applies the platform properties, then the
    // class's own `initWithCoder(InterfaceCoder&)` when it has one.
    template <class T>
    static void registerViewClass(std::string name, InterfaceRegistry& registry = InterfaceRegistry::shared());
    // For other objects (controllers and plain objects) with a default constructor.
    template <class T>
    static void registerObjectClass(std::string name, InterfaceRegistry& registry = InterfaceRegistry::shared());

    // Applies the platform properties an entry may give a view of this class (frame
    // excepted), and of a controller.
    static void decodeView(View& view, InterfaceCoder& coder);
    static void decodeObject(fnd::Object& object, InterfaceCoder& coder);
};

template <class T>
void InterfaceLoader::registerViewClass(std::string name, InterfaceRegistry& registry) {
    registry.registerClass(std::move(name), [](InterfaceCoder& coder) -> fnd::ObjectPtr {
        auto view = std::make_shared<T>(coder.rect("frame").value_or(gfx::Rect()));
        decodeView(*view, coder);
        coder.attachChildren(*view);
        if constexpr (requires(T& t) { t.initWithCoder(coder); }) view->initWithCoder(coder);
        return view;
    });
}

template <class T>
void InterfaceLoader::registerObjectClass(std::string name, InterfaceRegistry& registry) {
    registry.registerClass(std::move(name), [](InterfaceCoder& coder) -> fnd::ObjectPtr {
        auto object = std::make_shared<T>();
        decodeObject(*object, coder);
        coder.attachChildren(*object);
        if constexpr (requires(T& t) { t.initWithCoder(coder); }) object->initWithCoder(coder);
        return object;
    });
}

}  // namespace ui
