/*
 * Turns JSON interface files into live views, controllers and other registered objects, and
 * registers the platform's own classes and outlets so that such files can name them. A load goes
 * from a name to a path, to the text, to a parsed root; a Loading then builds the object tree
 * depth first through the registry's factories, connects outlets, then actions, and last wakes the
 * views and controllers. The factories read their entries through an InterfaceCoder, while
 * decodeView and decodeObject apply the platform properties. Faults travel as InterfaceError: load
 * turns one into a log line and nullopt, checkAllInBundle collects them. The platform classes must
 * be registered before a file that names them is loaded, because build looks up each class by its
 * name.
 */
#include "platform/ui/InterfaceLoader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

using nlohmann::json;

namespace {

// Gives the runtime class of the object, not the static type of the reference, for use in error
// messages. The demangled text is allocated by the runtime and must be freed here after it is
// copied; freeing null is fine when demangling fails, and the mangled name is then used instead.
std::string classNameOf(const fnd::Object& object) {
    int status = 0;
    const char* mangled = typeid(object).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Values given per control state: a plain value for the normal state, or
// {"normal": …, "highlighted": …, "selected": …, "disabled": …}.
template <class Fn>
void forEachState(InterfaceCoder& coder, std::string_view key, Fn apply) {
    // An absent key means apply is not called at all, so the object keeps the values it was
    // constructed with.
    const json* v = coder.raw(key);
    if (!v) return;
    // An object is not automatically a state map: one holding any of these keys is itself a single
    // value. So {"white": 0.5} is applied once, for the normal state, while {"normal": "a",
    // "disabled": "b"} leads to two calls. A new object-shaped value format needs its own telltale
    // key here, or its keys will be reported as unknown states.
    if (!v->is_object() || v->contains("name") || v->contains("white") || v->contains("red") ||
        v->contains("pattern")) {
        apply(*v, ControlStateNormal);
        return;
    }
    static const std::pair<const char*, unsigned> states[] = {{"normal", ControlStateNormal},
                                                              {"highlighted", ControlStateHighlighted},
                                                              {"selected", ControlStateSelected},
                                                              {"disabled", ControlStateDisabled}};
    // Only the states that are listed are applied, and an empty object applies none. The JSON
    // library keeps object keys sorted, so "disabled" comes before "normal" whatever the order in
    // the file.
    for (auto it = v->begin(); it != v->end(); ++it) {
        bool known = false;
        for (auto& [name, state] : states)
            if (it.key() == name) {
                apply(*it, state);
                known = true;
            }
        if (!known) coder.fail(std::string(key) + "." + it.key(), "unknown control state");
    }
}

// A one-key coder over a nested value, to reuse the value readers.
template <class T, class Read>
T readNested(InterfaceCoder& outer, std::string_view key, const json& value, Read read) {
    // The readers look values up by key, so the bare value is put under "value" in a temporary
    // entry. The outer class name and key path go along so that an error still points at the real
    // place in the file. The result is returned by value because the wrapper dies here, and the
    // dereference counts on the reader either giving a value or failing.
    json wrapper = {{"class", outer.className()}, {"value", value}};
    InterfaceCoder inner(wrapper, outer.file(), outer.keyPath(key));
    return *read(inner);
}

// Accepts a name or an integer from 0 to 2, which is cast straight to the enumerator with that
// value. The caller must first check that "textAlignment" is present, since the raw pointer is
// used without a null test. A number such as 1.0 is not an integer to the JSON library and is
// refused. The closing fail must not return, as there is no value to give after it.
gfx::TextAlignment alignmentFrom(InterfaceCoder& coder) {
    const json* v = coder.raw("textAlignment");
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if (s == "left") return gfx::TextAlignment::Left;
        if (s == "center") return gfx::TextAlignment::Center;
        if (s == "right") return gfx::TextAlignment::Right;
    } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= 2) {
        return static_cast<gfx::TextAlignment>(v->get<std::int64_t>());
    }
    coder.fail("textAlignment", "expected \"left\", \"center\" or \"right\"");
}

// Holds the state of one load: the objects made so far and the ids they go by. A new one is made
// for each text, so ids are unique within a file but may repeat between files.
class Loading {
public:
    Loading(std::string file, fnd::Object* owner) : file_(std::move(file)), owner_(owner) {}

    // Checks the top level before anything is built, so a misspelt top-level key fails before the
    // owner has been touched.
    std::vector<fnd::ObjectPtr> run(const json& root) {
        if (!root.is_object()) throw InterfaceError(file_, "", "the file must hold a JSON object");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects" && it.key() != "outlets" && it.key() != "actions" && it.key() != "ownerClass")
                throw InterfaceError(file_, it.key(), "unknown key");
        // The class is only checked for being registered; it is not compared with the owner that
        // the caller passed in.
        if (auto oc = root.find("ownerClass"); oc != root.end())
            if (!oc->is_string() || !InterfaceRegistry::shared().hasClass(oc->get<std::string>()))
                throw InterfaceError(file_, "ownerClass", "unknown class");
        auto objects = root.find("objects");
        if (objects == root.end() || !objects->is_array())
            throw InterfaceError(file_, "objects", "expected a list of objects");
        std::vector<fnd::ObjectPtr> top;
        for (size_t i = 0; i < objects->size(); ++i)
            top.push_back(build((*objects)[i], "objects[" + std::to_string(i) + "]"));
        // Connecting waits until the whole tree exists, so an outlet or action may name an object
        // that stands later in the file or deep inside another one.
        if (auto o = root.find("outlets"); o != root.end()) connectOutlets(*o);
        if (auto a = root.find("actions"); a != root.end()) connectActions(*a);
        // Waking comes last so that awakeFromNib can use the outlets and actions. Children were
        // added to made_ before their parents, so a view's subviews are awake before the view
        // itself. Objects that are neither views nor view controllers are passed over.
        for (auto& object : made_) {
            if (auto* v = dynamic_cast<View*>(object.get()))
                v->awakeFromNib();
            else if (auto* c = dynamic_cast<ViewController*>(object.get()))
                c->awakeFromNib();
        }
        // The caller gets the top-level objects alone. The references in ids_ and made_ go away
        // with this Loading, so a top-level object that nothing else owns lives just as long as
        // the returned list.
        return top;
    }

private:
    // Makes one object with everything nested in it, calling itself through buildChildren. The
    // path is the entry's place in the file, such as "objects[0]", and serves the error messages.
    fnd::ObjectPtr build(const json& entry, const std::string& path) {
        InterfaceCoder coder(entry, file_, path);
        // The code after this check uses the factory pointer, so it relies on fail throwing rather
        // than returning.
        const auto* factory = InterfaceRegistry::shared().factory(coder.className());
        if (!factory) coder.fail("class", "unknown class \"" + coder.className() + "\"");
        // These keys are read by buildChildren straight from the entry, not through the coder, so
        // they must be marked here or the unused-key check below would refuse them. On a class
        // that cannot hold such children, buildChildren reports them itself.
        for (const char* k : {"subviews", "navigationBar", "viewControllers"}) coder.markUsed(k);
        bool childrenBuilt = false;
        // Lets the factory choose the moment its children are made: after the platform properties,
        // yet before a class's own initWithCoder, which can then find its subviews in place. The
        // lambda captures locals by reference and is valid only during this call.
        coder.setChildrenBuilder([&](fnd::Object& object) {
            childrenBuilt = true;
            buildChildren(object, entry, coder);
        });
        fnd::ObjectPtr object = (*factory)(coder);
        if (!object) coder.fail("class", "class \"" + coder.className() + "\" made nothing");
        // Covers factories that did not ask for their children. Without the flag, children would
        // be built twice and their ids reported as duplicates.
        if (!childrenBuilt) buildChildren(*object, entry, coder);
        // This has to follow the factory, because keys are marked as used while the properties are
        // decoded. Only the first leftover key is reported.
        auto unused = coder.unusedKeys();
        if (!unused.empty())
            coder.fail(unused.front(), "unknown property for class \"" + coder.className() + "\"");
        if (!coder.objectId().empty()) {
            // resolve tests for "owner" before it searches ids_, so an object with this id could
            // not be reached.
            if (coder.objectId() == "owner") coder.fail("id", "\"owner\" names the file's owner");
            // emplace leaves an existing entry alone and gives false, which is how a duplicate is
            // noticed, even between objects at different depths.
            if (!ids_.emplace(coder.objectId(), object).second)
                coder.fail("id", "the id \"" + coder.objectId() + "\" is used twice");
            classes_[coder.objectId()] = coder.className();
        }
        // Adding the object after its children gives the order used for waking: a view with
        // subviews a and b is recorded as a, b, view.
        made_.push_back(object);
        return object;
    }

    // Builds and attaches the nested objects of one entry. Each child is complete, with its own
    // children and properties, by the time it is handed to its parent.
    void buildChildren(fnd::Object& object, const json& entry, InterfaceCoder& coder) {
        if (auto s = entry.find("subviews"); s != entry.end()) {
            auto* view = dynamic_cast<View*>(&object);
            if (!view) coder.fail("subviews", "only views have subviews");
            if (!s->is_array()) coder.fail("subviews", "expected a list of objects");
            for (size_t i = 0; i < s->size(); ++i) {
                std::string p = coder.keyPath("subviews[" + std::to_string(i) + "]");
                // build may give any registered class, so the cast decides whether the child fits.
                // The subviews are added in file order.
                auto child = std::dynamic_pointer_cast<View>(build((*s)[i], p));
                // p is already the child's full path, so the error is thrown directly instead of
                // through the coder.
                if (!child) throw InterfaceError(file_, p, "a subview must be a view");
                view->addSubview(child);
            }
        }
        if (auto b = entry.find("navigationBar"); b != entry.end()) {
            auto* nav = dynamic_cast<NavigationController*>(&object);
            if (!nav) coder.fail("navigationBar", "only navigation controllers have a navigation bar");
            auto bar = std::dynamic_pointer_cast<NavigationBar>(build(*b, coder.keyPath("navigationBar")));
            if (!bar) coder.fail("navigationBar", "the bar's class must be a navigation bar");
            nav->setNavigationBar(bar);
        }
        // The screens are gathered first and handed over in one call, so the controller sees the
        // complete list. Its own class is tested after that, which means an unsuitable one is
        // reported only once the nested screens have been built.
        if (auto c = entry.find("viewControllers"); c != entry.end()) {
            if (!c->is_array()) coder.fail("viewControllers", "expected a list of objects");
            std::vector<std::shared_ptr<ViewController>> list;
            for (size_t i = 0; i < c->size(); ++i) {
                std::string p = coder.keyPath("viewControllers[" + std::to_string(i) + "]");
                auto vc = std::dynamic_pointer_cast<ViewController>(build((*c)[i], p));
                if (!vc) throw InterfaceError(file_, p, "expected a view controller");
                list.push_back(vc);
            }
            if (auto* nav = dynamic_cast<NavigationController*>(&object))
                nav->setViewControllers(std::move(list));
            else if (auto* tab = dynamic_cast<TabBarController*>(&object))
                tab->setViewControllers(std::move(list));
            else
                coder.fail("viewControllers", "only navigation and tab bar controllers hold screens");
        }
    }

    // A resolved end of a connection. The pointer is borrowed: ids_ or the caller keeps the object
    // alive while connections are made. The class name is there for error messages.
    struct Ref {
        fnd::Object* object;
        std::string className;
    };
    // Finds the object that one end of connection i refers to. With optionalOwner a missing key
    // stands for the owner: { "name": "view", "to": "view" } in outlets connects the owner's
    // "view". Outlets allow this for "from", actions for "to". Without an owner, the missing key
    // is an error like any other.
    Ref resolve(const json& list, size_t i, const char* key, bool optionalOwner, const std::string& base) {
        const json& e = list[i];
        std::string path = base + "[" + std::to_string(i) + "]." + key;
        auto it = e.find(key);
        if (it == e.end()) {
            // The owner was not built from an entry and so has no record in classes_; its name
            // comes from its runtime type.
            if (optionalOwner && owner_) return {owner_, classNameOf(*owner_)};
            throw InterfaceError(file_, path, "missing");
        }
        if (!it->is_string()) throw InterfaceError(file_, path, "expected an id");
        std::string id = it->get<std::string>();
        if (id == "owner") {
            if (!owner_) throw InterfaceError(file_, path, "the file has no owner here");
            return {owner_, classNameOf(*owner_)};
        }
        auto found = ids_.find(id);
        if (found == ids_.end()) throw InterfaceError(file_, path, "no object with the id \"" + id + "\"");
        // build fills ids_ and classes_ together, so an id found in one is present in the other
        // and the lookup adds no empty entry.
        return {found->second.get(), classes_[id]};
    }

    static std::string stringField(const std::string& file, const json& e, const std::string& path, const char* key) {
        auto it = e.find(key);
        if (it == e.end() || !it->is_string()) throw InterfaceError(file, path + "." + key, "expected a string");
        return it->get<std::string>();
    }

    // Connections are made one by one in file order, with no undo: if a later one fails, the
    // earlier ones stay set on an owner that outlives the load.
    void connectOutlets(const json& list) {
        if (!list.is_array()) throw InterfaceError(file_, "outlets", "expected a list");
        auto& registry = InterfaceRegistry::shared();
        for (size_t i = 0; i < list.size(); ++i) {
            std::string base = "outlets[" + std::to_string(i) + "]";
            if (!list[i].is_object()) throw InterfaceError(file_, base, "expected an object");
            for (auto it = list[i].begin(); it != list[i].end(); ++it)
                if (it.key() != "from" && it.key() != "name" && it.key() != "to")
                    throw InterfaceError(file_, base + "." + it.key(), "unknown key");
            std::string name = stringField(file_, list[i], base, "name");
            Ref from = resolve(list, i, "from", true, "outlets");
            Ref to = resolve(list, i, "to", false, "outlets");
            // The registry takes a shared reference, so the target must already be held by a
            // shared_ptr. Objects built here are; an owner named in "to" has to be as well.
            fnd::ObjectPtr value = to.object->shared_from_this();
            // The registry tells the two mismatches apart, so the error can point at "name" when
            // the source has no such outlet and at "to" when the target is of the wrong kind.
            switch (registry.connectOutlet(*from.object, name, value)) {
                case InterfaceRegistry::Fit::Done: break;
                case InterfaceRegistry::Fit::WrongOwner:
                    throw InterfaceError(file_, base + ".name",
                                         "unknown outlet \"" + name + "\" of class \"" + from.className + "\"");
                case InterfaceRegistry::Fit::WrongValue:
                    throw InterfaceError(file_, base + ".to",
                                         "outlet \"" + name + "\" cannot hold a \"" + to.className + "\"");
            }
        }
    }

    // Ties a control's event or a gesture recognizer to a named action of the target, which is the
    // owner when "to" is left out.
    void connectActions(const json& list) {
        if (!list.is_array()) throw InterfaceError(file_, "actions", "expected a list");
        auto& registry = InterfaceRegistry::shared();
        for (size_t i = 0; i < list.size(); ++i) {
            std::string base = "actions[" + std::to_string(i) + "]";
            if (!list[i].is_object()) throw InterfaceError(file_, base, "expected an object");
            for (auto it = list[i].begin(); it != list[i].end(); ++it)
                if (it.key() != "from" && it.key() != "event" && it.key() != "to" && it.key() != "action")
                    throw InterfaceError(file_, base + "." + it.key(), "unknown key");
            Ref from = resolve(list, i, "from", false, "actions");
            Ref to = resolve(list, i, "to", true, "actions");
            std::string name = stringField(file_, list[i], base, "action");
            // The action is looked up on the target's class, so the same name may exist for one
            // target and be unknown for another.
            auto action = registry.action(*to.object, name);
            if (!action)
                throw InterfaceError(file_, base + ".action",
                                     "unknown action \"" + name + "\" of class \"" + to.className + "\"");
            // Only controls need an "event". For a recognizer the key is allowed but not read.
            if (auto* control = dynamic_cast<Control*>(from.object)) {
                std::string event = stringField(file_, list[i], base, "event");
                unsigned events = InterfaceLoader::controlEventNamed(event);
                // 0 is the answer for an unknown name; passing it on would register an action for
                // no event at all.
                if (!events) throw InterfaceError(file_, base + ".event", "unknown control event \"" + event + "\"");
                control->addAction(action, events, to.object);
            } else if (auto* recognizer = dynamic_cast<GestureRecognizer*>(from.object)) {
                // The action is captured by value because the handler outlives this loop. It
                // receives the recognizer as its sender.
                recognizer->addHandler([action](GestureRecognizer& r) { action(&r); });
            } else {
                throw InterfaceError(file_, base + ".from", "only controls and gesture recognizers send actions");
            }
        }
    }

    std::string file_;
    // Borrowed from the caller, and may be null; a file that refers to its owner then fails in
    // resolve.
    fnd::Object* owner_;
    // Only objects with an "id" are found here, while made_ holds every object built.
    std::unordered_map<std::string, fnd::ObjectPtr> ids_;
    // Class names as written in the file, by id, used for messages about failed connections.
    std::unordered_map<std::string, std::string> classes_;
    std::vector<fnd::ObjectPtr> made_;
};

}  // namespace

// Matches the whole name, case included, and gives one event per name; a combination such as
// "touchDown,touchCancel" gives 0. The caller takes 0 as unknown, so no event in the table may
// have that value.
unsigned InterfaceLoader::controlEventNamed(std::string_view name) {
    static const std::pair<const char*, unsigned> events[] = {
        {"touchDown", ControlEventTouchDown},
        {"touchDownRepeat", ControlEventTouchDownRepeat},
        {"touchDragInside", ControlEventTouchDragInside},
        {"touchDragOutside", ControlEventTouchDragOutside},
        {"touchDragEnter", ControlEventTouchDragEnter},
        {"touchDragExit", ControlEventTouchDragExit},
        {"touchUpInside", ControlEventTouchUpInside},
        {"touchUpOutside", ControlEventTouchUpOutside},
        {"touchCancel", ControlEventTouchCancel},
        {"valueChanged", ControlEventValueChanged},
    };
    for (auto& [n, e] : events)
        if (name == n) return e;
    return 0;
}

// A name such as "Settings" is looked up in the bundle as interfaces/Settings.json. The extra test
// turns down a directory of that name.
std::optional<std::filesystem::path> InterfaceLoader::pathForInterface(std::string_view name) {
    auto path = fnd::Bundle::main().pathForResource("interfaces/" + std::string(name), "json");
    if (!path || !std::filesystem::is_regular_file(*path)) return std::nullopt;
    return path;
}

std::vector<fnd::ObjectPtr> InterfaceLoader::loadOrThrow(std::string_view name, fnd::Object* owner) {
    auto path = pathForInterface(name);
    if (!path) throw InterfaceError(std::string(name) + ".json", "", "no such interface file in the bundle");
    return loadFileOrThrow(*path, owner);
}

// Messages carry just the file name, not the full path. An empty file reads as empty text and is
// then reported as malformed JSON by the parse.
std::vector<fnd::ObjectPtr> InterfaceLoader::loadFileOrThrow(const std::filesystem::path& path, fnd::Object* owner) {
    std::ifstream in(path, std::ios::binary);
    std::string file = path.filename().string();
    if (!in) throw InterfaceError(file, "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return loadTextOrThrow(text.str(), file, owner);
}

std::vector<fnd::ObjectPtr> InterfaceLoader::loadTextOrThrow(std::string_view text, const std::string& fileName,
                                                             fnd::Object* owner) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Not only syntax: a number beyond a double (1e400) is the reader's range error.
        throw InterfaceError(fileName, "", std::string("malformed JSON (") + e.what() + ")");
    }
    // A second try block keeps the two kinds of JSON fault apart: text that does not parse, and
    // valid JSON with a value of an unexpected type. An InterfaceError from the load itself passes
    // through with its more precise key. When the load throws, the Loading is destroyed and
    // releases the objects it was holding.
    try {
        Loading loading(fileName, owner);
        return loading.run(root);
    } catch (const json::exception& e) {
        // A value of the wrong JSON type somewhere the readers did not check.
        throw InterfaceError(fileName, "", std::string("unexpected value (") + e.what() + ")");
    }
}

// nullopt means a fault, whereas a file with an empty "objects" list gives an empty vector, so
// callers should test the optional and not the size. Exceptions other than InterfaceError are not
// caught here.
std::optional<std::vector<fnd::ObjectPtr>> InterfaceLoader::load(std::string_view name, fnd::Object* owner) {
    try {
        return loadOrThrow(name, owner);
    } catch (const InterfaceError& e) {
        fnd::logLine(std::string("interface file not loaded: ") + e.what());
        return std::nullopt;
    }
}

std::vector<std::string> InterfaceLoader::checkAllInBundle(BundleCheck which) {
    std::vector<std::string> faults;
    auto folder = fnd::Bundle::main().resourcesPath() / "interfaces";
    // With an error code the iterator does not throw when the folder cannot be opened; it is
    // simply empty, and the check then reports no faults.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the fault list the same from run to run.
    std::sort(files.begin(), files.end());
    auto& registry = InterfaceRegistry::shared();
    for (const auto& path : files) {
        try {
            // The owner's class is taken from the file's stem unless "ownerClass" overrides it
            // below: Settings.json looks for a class "Settings".
            std::string ownerClass = path.stem().string();
            {
                std::ifstream in(path, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                // Parsing without exceptions gives a discarded value for bad text, which is not an
                // object, so the stem is kept. Loading the file further down is what reports the
                // syntax error.
                auto root = json::parse(text.str(), nullptr, false);
                if (root.is_object() && root.contains("ownerClass") && root["ownerClass"].is_string())
                    ownerClass = root["ownerClass"].get<std::string>();
            }
            const auto* factory = registry.factory(ownerClass);
            // With EveryFile, a file whose owner class is unknown still goes on and is loaded with
            // no owner, so any reference in it to the owner becomes a fault.
            if (!factory && which == BundleCheck::FilesOfKnownOwners) continue;
            fnd::ObjectPtr owner;
            if (factory) {
                // The new owner is made from an entry that holds nothing but its class, so it
                // starts with default properties. The shared pointer keeps it alive while the file
                // is loaded, and the loaded objects are then dropped.
                json entry = {{"class", ownerClass}};
                InterfaceCoder coder(entry, path.filename().string(), "ownerClass");
                owner = (*factory)(coder);
            }
            loadFileOrThrow(path, owner.get());
        } catch (const InterfaceError& e) {
            // The catch is inside the loop, so one bad file does not hide the faults of the
            // others. Loading stops at the first fault, which gives at most one message per file.
            faults.push_back(e.what());
        }
    }
    return faults;
}

// Properties that are absent leave the view as constructed. The casts below are separate tests,
// not an else chain, so a view takes the properties of every listed class it derives from. The
// frame is not read here because the factories pass it to the constructor. A property not read
// here can still be taken by a class's initWithCoder, which runs before build checks for
// leftovers.
void InterfaceLoader::decodeView(View& view, InterfaceCoder& c) {
    if (auto v = c.integer("autoresizingMask")) view.setAutoresizingMask(static_cast<unsigned>(*v));
    if (auto v = c.boolean("autoresizesSubviews")) view.setAutoresizesSubviews(*v);
    if (auto v = c.color("backgroundColor")) view.setBackgroundColor(*v);
    if (auto v = c.number("alpha")) view.setAlpha(*v);
    if (auto v = c.boolean("hidden")) view.setHidden(*v);
    if (auto v = c.integer("tag")) view.setTag(*v);
    if (auto v = c.boolean("clipsToBounds")) view.setClipsToBounds(*v);
    if (auto v = c.boolean("opaque")) view.setOpaque(*v);
    if (auto v = c.boolean("userInteractionEnabled")) view.setUserInteractionEnabled(*v);
    if (auto v = c.boolean("multipleTouchEnabled")) view.setMultipleTouchEnabled(*v);
    if (auto v = c.string("accessibilityIdentifier")) view.setAccessibilityIdentifier(*v);
    if (auto v = c.integer("contentMode")) {
        // The range is checked before the cast so that the enum cannot take a value outside it.
        if (*v < 0 || *v > 12) c.fail("contentMode", "expected 0 to 12");
        view.setContentMode(static_cast<ContentMode>(*v));
    }
    if (auto* label = dynamic_cast<Label*>(&view)) {
        if (auto v = c.string("text")) label->setText(*v);
        if (auto v = c.font("font")) label->setFont(*v);
        if (auto v = c.color("textColor")) label->setTextColor(*v);
        if (auto v = c.color("highlightedTextColor")) label->setHighlightedTextColor(*v);
        if (auto v = c.color("shadowColor")) label->setShadowColor(*v);
        if (auto v = c.size("shadowOffset")) label->setShadowOffset(*v);
        // The presence test is required, since alignmentFrom uses the value without checking for
        // null.
        if (c.has("textAlignment")) label->setTextAlignment(alignmentFrom(c));
        if (auto v = c.integer("numberOfLines")) label->setNumberOfLines(*v);
        if (auto v = c.integer("lineBreakMode")) label->setLineBreakMode(static_cast<gfx::LineBreakMode>(*v));
    }
    if (auto* image = dynamic_cast<ImageView*>(&view)) {
        if (auto v = c.image("image")) image->setImage(*v);
        if (auto v = c.image("highlightedImage")) image->setHighlightedImage(*v);
        if (auto v = c.boolean("highlighted")) image->setHighlighted(*v);
    }
    if (auto* control = dynamic_cast<Control*>(&view)) {
        if (auto v = c.boolean("enabled")) control->setEnabled(*v);
        if (auto v = c.boolean("selected")) control->setSelected(*v);
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        c.markUsed("buttonType");  // read when the button was made
        // The lambda runs once per state given, with that state's value. "image": "ok_button" sets
        // the normal image alone; other states keep what the button already has.
        forEachState(c, "image", [&](const json& v, unsigned s) {
            button->setImage(readNested<gfx::ImagePtr>(c, "image", v, [](InterfaceCoder& i) { return i.image("value"); }), s);
        });
        forEachState(c, "backgroundImage", [&](const json& v, unsigned s) {
            button->setBackgroundImage(
                readNested<gfx::ImagePtr>(c, "backgroundImage", v, [](InterfaceCoder& i) { return i.image("value"); }), s);
        });
        forEachState(c, "title", [&](const json& v, unsigned s) {
            button->setTitle(readNested<std::string>(c, "title", v, [](InterfaceCoder& i) { return i.string("value"); }), s);
        });
        forEachState(c, "titleColor", [&](const json& v, unsigned s) {
            button->setTitleColor(
                readNested<gfx::Color>(c, "titleColor", v, [](InterfaceCoder& i) { return i.color("value"); }), s);
        });
        // The font belongs to the title label, so a button without one ignores it.
        if (auto v = c.font("font"))
            if (button->titleLabel()) button->titleLabel()->setFont(*v);
        if (auto v = c.insets("imageEdgeInsets")) button->setImageEdgeInsets(*v);
        if (auto v = c.insets("titleEdgeInsets")) button->setTitleEdgeInsets(*v);
        if (auto v = c.boolean("adjustsImageWhenHighlighted")) button->setAdjustsImageWhenHighlighted(*v);
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(&view)) {
        if (auto v = c.size("contentSize")) scroll->setContentSize(*v);
        if (auto v = c.point("contentOffset")) scroll->setContentOffset(*v);
        if (auto v = c.boolean("bounces")) scroll->setBounces(*v);
        if (auto v = c.boolean("pagingEnabled")) scroll->setPagingEnabled(*v);
        if (auto v = c.boolean("scrollEnabled")) scroll->setScrollEnabled(*v);
        if (auto v = c.boolean("showsHorizontalScrollIndicator")) scroll->setShowsHorizontalScrollIndicator(*v);
        if (auto v = c.boolean("showsVerticalScrollIndicator")) scroll->setShowsVerticalScrollIndicator(*v);
        if (auto v = c.boolean("delaysContentTouches")) scroll->setDelaysContentTouches(*v);
        if (auto v = c.boolean("canCancelContentTouches")) scroll->setCanCancelContentTouches(*v);
    }
    if (auto* table = dynamic_cast<TableView*>(&view)) {
        c.markUsed("style");  // read when the table was made
        if (auto v = c.number("rowHeight")) table->setRowHeight(*v);
        // Any value other than 0 becomes 1, so 2 and 1 mean the same here.
        if (auto v = c.integer("separatorStyle")) table->setSeparatorStyle(static_cast<TableViewCellSeparatorStyle>(*v != 0));
        if (auto v = c.color("separatorColor")) table->setSeparatorColor(*v);
        if (auto v = c.boolean("allowsSelection")) table->setAllowsSelection(*v);
    }
    if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        if (auto v = c.string("reuseIdentifier")) cell->setReuseIdentifier(*v);
        if (auto v = c.integer("selectionStyle")) {
            if (*v < 0 || *v > 2) c.fail("selectionStyle", "expected 0, 1 or 2");
            cell->setSelectionStyle(static_cast<TableViewCellSelectionStyle>(*v));
        }
    }
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&view)) {
        // The same key as for a table, but with three values and read here, because the spinner's
        // style can be set after construction.
        if (auto v = c.integer("style")) {
            if (*v < 0 || *v > 2) c.fail("style", "expected 0, 1 or 2");
            spinner->setActivityIndicatorViewStyle(static_cast<ActivityIndicatorViewStyle>(*v));
        }
        if (auto v = c.boolean("hidesWhenStopped")) spinner->setHidesWhenStopped(*v);
        // Both tests are needed: an optional that holds false is itself true. Giving false does
        // nothing rather than stopping the spinner.
        if (auto v = c.boolean("animating"); v && *v) spinner->startAnimating();
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
        if (auto v = c.color("tintColor")) bar->setTintColor(*v);
    }
}

// The counterpart of decodeView for objects that are not views. A plain object matches neither
// cast and gets nothing here, so its properties have to be read by its own initWithCoder.
void InterfaceLoader::decodeObject(fnd::Object& object, InterfaceCoder& c) {
    if (auto* vc = dynamic_cast<ViewController*>(&object)) {
        if (auto v = c.string("title")) vc->setTitle(*v);
        if (auto v = c.boolean("hidesBottomBarWhenPushed")) vc->setHidesBottomBarWhenPushed(*v);
        if (auto v = c.boolean("wantsFullScreenLayout")) vc->setWantsFullScreenLayout(*v);
    }
    if (auto* nav = dynamic_cast<NavigationController*>(&object)) {
        // This runs before the children are attached, so the hidden flag is set before a
        // "navigationBar" from the file replaces the bar.
        if (auto v = c.boolean("navigationBarHidden")) nav->setNavigationBarHidden(*v, false);
    }
}

// Most classes go through the templates, which construct with a frame or with no arguments. The
// button, the table and the window have factories of their own because their constructors or
// default frame differ; these keep the same order of decoding, then children, but do not call
// initWithCoder.
void registerPlatformInterfaceClasses(InterfaceRegistry& r) {
    InterfaceLoader::registerViewClass<View>("ui::View", r);
    InterfaceLoader::registerViewClass<Label>("ui::Label", r);
    InterfaceLoader::registerViewClass<ImageView>("ui::ImageView", r);
    InterfaceLoader::registerViewClass<Control>("ui::Control", r);
    r.registerClass("ui::Button", [](InterfaceCoder& c) -> fnd::ObjectPtr {
        // The type is a constructor argument, so it has to be read and checked before the button
        // exists. When it is missing, 0 gives a custom button.
        int type = c.integer("buttonType").value_or(0);
        if (type < 0 || type > 1) c.fail("buttonType", "expected 0 (custom) or 1 (rounded rect)");
        auto b = std::make_shared<Button>(c.rect("frame").value_or(gfx::Rect()), static_cast<ButtonType>(type));
        InterfaceLoader::decodeView(*b, c);
        c.attachChildren(*b);
        return b;
    });
    InterfaceLoader::registerViewClass<ScrollView>("ui::ScrollView", r);
    r.registerClass("ui::TableView", [](InterfaceCoder& c) -> fnd::ObjectPtr {
        // Like the button's type, the style is fixed at construction; decodeView merely marks the
        // key as used. A missing style gives a plain table.
        int style = c.integer("style").value_or(0);
        if (style < 0 || style > 1) c.fail("style", "expected 0 (plain) or 1 (grouped)");
        auto t = std::make_shared<TableView>(c.rect("frame").value_or(gfx::Rect()), static_cast<TableViewStyle>(style));
        InterfaceLoader::decodeView(*t, c);
        c.attachChildren(*t);
        return t;
    });
    InterfaceLoader::registerViewClass<TableViewCell>("ui::TableViewCell", r);
    InterfaceLoader::registerViewClass<ActivityIndicatorView>("ui::ActivityIndicatorView", r);
    InterfaceLoader::registerViewClass<NavigationBar>("ui::NavigationBar", r);
    // The main interface file supplies the app's window; without a frame it is the phone's.
    r.registerClass("ui::Window", [](InterfaceCoder& c) -> fnd::ObjectPtr {
        auto w = std::make_shared<Window>(c.rect("frame").value_or(Window::kDefaultFrame));
        InterfaceLoader::decodeView(*w, c);
        c.attachChildren(*w);
        return w;
    });
    InterfaceLoader::registerObjectClass<ViewController>("ui::ViewController", r);
    InterfaceLoader::registerObjectClass<NavigationController>("ui::NavigationController", r);
    InterfaceLoader::registerObjectClass<TabBarController>("ui::TabBarController", r);

    r.registerOutlet<ViewController, View>("view", &ViewController::setView);
    // The value type is part of the registration: an object connected as "delegate" must be a
    // ScrollViewDelegate, or the connection is refused with WrongValue.
    r.registerOutlet<ScrollView, ScrollViewDelegate>(
        "delegate", std::function<void(ScrollView&, std::shared_ptr<ScrollViewDelegate>)>(
                        [](ScrollView& s, std::shared_ptr<ScrollViewDelegate> d) { s.setDelegate(d); }));
    r.registerOutlet<TableView, TableViewDataSource>(
        "dataSource", std::function<void(TableView&, std::shared_ptr<TableViewDataSource>)>(
                          [](TableView& t, std::shared_ptr<TableViewDataSource> d) { t.setDataSource(d); }));
    // The name "delegate" is registered for tables too, with its own value type, and leads to
    // setTableDelegate rather than setDelegate.
    r.registerOutlet<TableView, TableViewDelegate>(
        "delegate", std::function<void(TableView&, std::shared_ptr<TableViewDelegate>)>(
                        [](TableView& t, std::shared_ptr<TableViewDelegate> d) { t.setTableDelegate(d); }));
}

}  // namespace ui
