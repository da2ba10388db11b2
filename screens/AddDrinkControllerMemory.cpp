/*
 * Keeps what the drink editor remembers between uses in the user defaults, and fills the weekly
 * unit line of its header. Each drink type has a stored dictionary of its own, found through
 * drinkType, while the last added drink has a single one whatever its type. The savers read drink_
 * and do nothing without it; the readers hand back the stored dictionary, or none. updateUnitCount
 * stands apart: it counts units and colours the label and button by a limit.
 */
#include <string>

#include "kit/TQBoldLabel.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "screens/AddDrinkController.h"

namespace {

// The strengths are positions of the alcohol ruler, in tenths of a percent; the amounts
// positions of the amount ruler, in centilitres.
constexpr AddDrinkController::DrinkTypeDefaults kDrinkTypes[AddDrinkController::kDrinkTypeCount] = {
    {"shot", "SPRIT", 4, 400, "kLastDrankShotParameters"},
    {"beer", "ÖL", 40, 50, "kLastDrankBeerValues"},
    {"wine", "VIN", 15, 120, "kLastDrankWineParameters"},
    {"bottle", "CIDER/\nBLANDDRYCK", 33, 50, "kLastDrankCiderParameters"},
    {"drink", "DRINK", 4, 400, "kLastDrankDrinkParameters"},
};

constexpr const char* kLastAddedDrinkDefaultsKey = "kLastAddedDrinkDefaultsKey";
constexpr const char* kLastAddedDrinkType = "kLastAddedDrinkType";
constexpr const char* kLastAddedDrinkAmount = "kLastAddedDrinkAmount";
constexpr const char* kLastAddedDrinkAlcholContent = "kLastAddedDrinkAlcholContent";
constexpr const char* kKeyAmount = "kKeyAmount";
constexpr const char* kKeyProcent = "kKeyProcent";

// The limit itself still counts as within: 13 units for a man stay grey and 14 turn red; for
// others it is 8 and 9.
constexpr int kWeeklyLimitMan = 13;
constexpr int kWeeklyLimitOthers = 8;

}  // namespace

// The one range check for types: callers here take null for an unknown type as nothing to save or
// nothing saved.
const AddDrinkController::DrinkTypeDefaults* AddDrinkController::drinkType(int type) {
    if (type < 0 || type >= kDrinkTypeCount) return nullptr;
    return &kDrinkTypes[type];
}

void AddDrinkController::saveDefaultValuesForType(int type) {
    const DrinkTypeDefaults* defaults = drinkType(type);
    if (!defaults || !drink_) return;
    // The drink's own values: the amount in cl, the strength as a fraction.
    fnd::Value::Dictionary values;
    // A value the drink lacks is left out rather than stored as zero, and since the dictionary is
    // replaced whole, an older one does not survive. A strength of 5 % goes in as 0.05, not as the
    // ruler position 50 of the table above.
    if (auto amount = drink_->amount()) values[kKeyAmount] = fnd::Value(*amount);
    if (auto content = drink_->alcoholContent()) values[kKeyProcent] = fnd::Value(*content);
    auto& defaultsStore = fnd::UserDefaults::standard();
    defaultsStore.setObject(defaults->memoryKey, fnd::Value(std::move(values)));
    defaultsStore.synchronize();
}

void AddDrinkController::setValuesForLastAddedDrink() {
    if (!drink_) return;
    fnd::Value::Dictionary values;
    // The type is part of the record, since one key serves drinks of different types.
    if (auto type = drink_->type()) values[kLastAddedDrinkType] = fnd::Value(*type);
    if (auto amount = drink_->amount()) values[kLastAddedDrinkAmount] = fnd::Value(*amount);
    if (auto content = drink_->alcoholContent()) values[kLastAddedDrinkAlcholContent] = fnd::Value(*content);
    fnd::UserDefaults::standard().setObject(kLastAddedDrinkDefaultsKey, fnd::Value(std::move(values)));
}

std::optional<fnd::Value::Dictionary> AddDrinkController::valuesForLastAddedDrink() {
    return fnd::UserDefaults::standard().dictionaryForKey(kLastAddedDrinkDefaultsKey);
}

std::optional<fnd::Value::Dictionary> AddDrinkController::savedDefaultValuesForType(int type) {
    const DrinkTypeDefaults* defaults = drinkType(type);
    if (!defaults) return std::nullopt;
    return fnd::UserDefaults::standard().dictionaryForKey(defaults->memoryKey);
}

void AddDrinkController::updateUnitCount() {
    const int n = BACCalculator::unitCountForDrinks(Drink::lastWeeksDrinks());
    if (navHeaderLabel_) {
        navHeaderLabel_->setText(std::to_string(n) + (n == 1 ? " ENHET SENASTE VECKAN" : " ENHETER SENASTE VECKAN"));
        // The label must have its new width before the button is placed by its right edge.
        navHeaderLabel_->sizeToFit();
        setTop(*navHeaderLabel_, 6);
        setLeft(*navHeaderLabel_, 0);
        if (navButton_) setLeft(*navButton_, right(*navHeaderLabel_) - 17);
    }
    // A period whose sex is not set counts as not male.
    std::shared_ptr<User> user = bacCalulator_.user();
    const bool male = user && user->male().value_or(false);
    const bool over = n > (male ? kWeeklyLimitMan : kWeeklyLimitOthers);
    if (navHeaderLabel_) navHeaderLabel_->setTextColor(over ? tqRedColor() : gfx::Color::rgb(0.502f, 0.502f, 0.502f));
    if (navButton_) navButton_->setImage(gfx::Image::named(over ? "red_info_icon" : "gray_info_icon"));
}
