/*
 * Maps names to factories, outlet setters and actions in one process-wide table. Outlets and
 * actions keep a list of closures per name, tried newest first; each closure tests the object's
 * class itself, so the lookups here need no knowledge of the types.
 */
#include "platform/ui/InterfaceRegistry.h"

namespace ui {

InterfaceRegistry& InterfaceRegistry::shared() {
    static InterfaceRegistry* registry = [] {
        auto* r = new InterfaceRegistry();  // lives for the whole process
        // Passes the new registry along: calling shared() from in here would re-enter the static's
        // own initialisation.
        registerPlatformInterfaceClasses(*r);
        return r;
    }();
    return *registry;
}

// A second class of the same name replaces the first, while outlets and actions pile up.
void InterfaceRegistry::registerClass(std::string name, Factory factory) { classes_[std::move(name)] = std::move(factory); }

const InterfaceRegistry::Factory* InterfaceRegistry::factory(std::string_view name) const {
    auto it = classes_.find(std::string(name));
    return it == classes_.end() ? nullptr : &it->second;
}

InterfaceRegistry::Fit InterfaceRegistry::connectOutlet(fnd::Object& owner, std::string_view name,
                                                        const fnd::ObjectPtr& value) const {
    auto it = outlets_.find(std::string(name));
    if (it == outlets_.end()) return Fit::WrongOwner;
    Fit result = Fit::WrongOwner;
    for (auto fn = it->second.rbegin(); fn != it->second.rend(); ++fn) {
        Fit f = (*fn)(owner, value);
        if (f == Fit::Done) return f;
        // Remembered, but the search goes on, since an older registration may still take the
        // value.
        if (f == Fit::WrongValue) result = f;
    }
    return result;
}

InterfaceRegistry::Action InterfaceRegistry::action(fnd::Object& target, std::string_view name) const {
    auto it = actions_.find(std::string(name));
    if (it == actions_.end()) return {};
    for (auto fn = it->second.rbegin(); fn != it->second.rend(); ++fn)
        if (auto a = (*fn)(target)) return a;
    return {};
}

}  // namespace ui
