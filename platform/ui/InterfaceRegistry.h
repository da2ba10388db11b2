#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/InterfaceCoder.h"

namespace ui {

// The names an interface file may use: classes (with their from-file initialisers),
// outlets and actions. Each is registered by the code that owns it; the platform's own
// classes are registered the first time the registry is used. The app registers its
// classes at launch, before any of its files load.
//
// Outlets and actions are looked up by name on the object's actual class: among the
// registrations of a name, the latest one whose class fits the object wins, so a subclass
// that redeclares an outlet registers after its base.
class InterfaceRegistry {
public:
    // Makes the object of an entry: creates it with its frame already set (for a view),
    // applies its properties and returns it. Throws InterfaceError for a faulty property.
    using Factory = std::function<fnd::ObjectPtr(InterfaceCoder&)>;
    using Action = std::function<void(fnd::Object* sender)>;

    static InterfaceRegistry& shared();

    void registerClass(std::string name, Factory factory);
    const Factory* factory(std::string_view name) const;
    bool hasClass(std::string_view name) const { return factory(name) != nullptr; }

    // An outlet `name` on objects of class T, holding a V.
    template <class T, class V>
    void registerOutlet(std::string name, std::function<void(T&, std::shared_ptr<V>)> set) {
        outlets_[std::move(name)].push_back(
            [set = std::move(set)](fnd::Object& owner, const fnd::ObjectPtr& value) -> Fit {
                auto* t = dynamic_cast<T*>(&owner);
                if (!t) return Fit::WrongOwner;
                auto v = std::dynamic_pointer_cast<V>(value);
                if (value && !v) return Fit::WrongValue;
                set(*t, std::move(v));
                return Fit::Done;
            });
    }
    template <class T, class V>
    void registerOutlet(std::string name, void (T::*setter)(std::shared_ptr<V>)) {
        registerOutlet<T, V>(std::move(name), std::function<void(T&, std::shared_ptr<V>)>(
                                                  [setter](T& t, std::shared_ptr<V> v) { (t.*setter)(std::move(v)); }));
    }

    // An action message (full name, colon included: "alertViewConfirmed:") of class T.
    template <class T>
    void registerAction(std::string name, void (T::*method)(fnd::Object*)) {
        actions_[std::move(name)].push_back([method](fnd::Object& target) -> Action {
            auto* t = dynamic_cast<T*>(&target);
            if (!t) return {};
            // The action holds its target weakly: a control never keeps its target alive.
            std::weak_ptr<fnd::Object> weak = target.weak_from_this();
            return [weak, method](fnd::Object* sender) {
                auto strong = weak.lock();
                if (auto* t = dynamic_cast<T*>(strong.get())) (t->*method)(sender);
            };
        });
    }

    enum class Fit { Done, WrongOwner, WrongValue };
    // Sets an outlet; Done, WrongOwner when no registration of the name fits the owner,
    // WrongValue when one fits but the value is of the wrong class.
    Fit connectOutlet(fnd::Object& owner, std::string_view name, const fnd::ObjectPtr& value) const;
    bool hasOutlet(std::string_view name) const { return outlets_.count(std::string(name)) != 0; }
    // The action bound to the target, or an empty function when the target's class has none
    // of that name.
    Action action(fnd::Object& target, std::string_view name) const;

private:
    InterfaceRegistry() = default;
    using OutletFn = std::function<Fit(fnd::Object&, const fnd::ObjectPtr&)>;
    using ActionFn = std::function<Action(fnd::Object&)>;
    std::unordered_map<std::string, Factory> classes_;
    std::unordered_map<std::string, std::vector<OutletFn>> outlets_;
    std::unordered_map<std::string, std::vector<ActionFn>> actions_;
};

// Registers the platform's own classes (ui::View, ui::Button, ui::ScrollView, …); called
// by InterfaceRegistry::shared() once.
void registerPlatformInterfaceClasses(InterfaceRegistry& registry);

}  // namespace ui
