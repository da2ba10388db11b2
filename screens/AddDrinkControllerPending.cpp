/*
 * Keeps a new drink that was opened in the editor but never added from staying in the store. The
 * drink is already a stored object while it is edited, so its number can be kept in the user
 * defaults. Discarding deletes it and forgets the number; if the app ends first, the next launch
 * finds the number, deletes the drink and saves the store before it clears the key.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "model/BACCalculator.h"
#include "model/User.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"
#include "screens/AddDrinkController.h"

namespace {

// "97 cl of 4,6 %", as the rulers write it.
std::string describe(const Drink& drink) {
    char text[64];
    // The strength is a fraction, so 0.046 with an amount of 50 gives "50 cl of 4,6 %"; missing
    // values print as 0.
    std::snprintf(text, sizeof text, "%.0f cl of %.01f %%", static_cast<double>(drink.amount().value_or(0)),
                  static_cast<double>(drink.alcoholContent().value_or(0)) * 100);
    std::string shown = text;
    for (char& c : shown)
        if (c == '.') c = ',';
    return shown;
}

void deleteAndRebuild(const std::shared_ptr<Drink>& drink) {
    // User and date are read while the drink still exists, because the sessions are updated after
    // the deletion. A drink without a date counts as altered now; one without a user is only
    // deleted.
    std::shared_ptr<User> user = drink->user();
    const fnd::Date date = drink->date().value_or(fnd::Date::now());
    store::deleteObject(drink);
    if (user) BACCalculator::updateSessionsUsingDrinkAlterationDate(user, date);
}

}  // namespace

// Pending means new, not yet added and still live; anything else gives null, on which the callers
// do nothing.
std::shared_ptr<Drink> AddDrinkController::pendingNewDrink() const {
    if (editingDrink_ || newDrinkAdded_ || !drink_ || !drink_->isLive()) return nullptr;
    return drink_;
}

void AddDrinkController::rememberPendingNewDrink() {
    std::shared_ptr<Drink> drink = pendingNewDrink();
    if (!drink) return;
    auto& defaults = fnd::UserDefaults::standard();
    const fnd::Value number(drink->objectID());
    if (defaults.objectForKey(kPendingNewDrinkKey) != number) defaults.setObject(kPendingNewDrinkKey, number);
    defaults.synchronize();
}

void AddDrinkController::discardPendingNewDrink() {
    std::shared_ptr<Drink> drink = pendingNewDrink();
    if (!drink) return;
    // Taken before the deletion, as the key is matched against it afterwards.
    const std::int64_t id = drink->objectID();
    deleteAndRebuild(drink);
    forgetPendingNewDrink(id, false);
}

void AddDrinkController::forgetPendingNewDrink(std::int64_t drinkID, bool synchronize) {
    auto& defaults = fnd::UserDefaults::standard();
    // Another drink's number under the key is left alone.
    if (defaults.objectForKey(kPendingNewDrinkKey) != fnd::Value(drinkID)) return;
    defaults.removeObjectForKey(kPendingNewDrinkKey);
    if (synchronize) defaults.synchronize();
}

void AddDrinkController::discardNewDrinkLeftPendingByLastRun() {
    auto& defaults = fnd::UserDefaults::standard();
    const std::optional<fnd::Value> remembered = defaults.objectForKey(kPendingNewDrinkKey);
    if (!remembered) return;
    if (remembered->type() != fnd::Value::Type::Integer) {
        fnd::logLine(std::string("launch: \"") + kPendingNewDrinkKey + "\" holds " + remembered->description() +
                     ", not a drink's number; it is forgotten and no drink is touched");
    } else {
        const std::int64_t id = remembered->integerValue();
        // A number that matches no drink deletes nothing, and the key is still cleared below.
        for (const std::shared_ptr<Drink>& drink : store::findAll<Drink>()) {
            if (drink->objectID() != id) continue;
            const std::string what = "launch: the app was ended with a new drink (" + describe(*drink) +
                                     ") on its editor, never added; it is thrown away";
            deleteAndRebuild(drink);
            if (!store::saveDefaultContext()) {
                // The key stays until a save has taken the drink out of the file.
                fnd::logLine(what + ", but the store could not be saved, so the next launch looks again");
                return;
            }
            fnd::logLine(what);
            break;
        }
    }
    // Only once the store no longer holds the drink.
    defaults.removeObjectForKey(kPendingNewDrinkKey);
    defaults.synchronize();
}
