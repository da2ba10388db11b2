/*
 * Runs the per mille screen: a live counter, a strip of the period's drinks and the way into the
 * drink editor. Each appearance reloads the strip and restarts a repeating timer that recomputes
 * the counter until the screen is left. A tap in the strip opens the editor, whose completion
 * refreshes the strip. When addDrinkOnAppear_ is set, the strip hides the newest drink and
 * viewDidAppear flies it in instead of animating the screen's parts.
 */
#include "screens/DrinkController.h"

#include <array>
#include <cstdio>

#include "kit/CustomTabBarItem.h"
#include "kit/SoundCall.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "screens/AddDrinkController.h"
#include "screens/InformationContentController.h"

namespace {

// An outlet that the interface file fills straight into the screen's member.
template <class V>
void registerOutlet(ui::InterfaceRegistry& registry, const char* name, std::shared_ptr<V> DrinkController::*member) {
    // The member pointer is captured by value, so one template serves views of different classes.
    // Private members can be named because the calls sit inside a DrinkController method.
    registry.registerOutlet<DrinkController, V>(
        name, [member](DrinkController& screen, std::shared_ptr<V> value) { screen.*member = std::move(value); });
}

}  // namespace

DrinkController::DrinkController(std::string /*nibName*/) : ViewController(kInterfaceName) {
    registerInterfaceClasses();
    setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
        "Promille", gfx::Image::named("glass"), gfx::Image::named("glass_selected")));
    pushView_ = false;
    addDrinkOnAppear_ = false;
    overLimit_ = false;
}

DrinkController::~DrinkController() { stopCounterTimer(); }

void DrinkController::registerInterfaceClasses() {
    // A function-local static is initialised once, even with several threads, so later calls skip
    // the lambda; its bool exists only to give the static a value.
    static const bool registered = [] {
        TQDrinkScrollView::registerInterfaceClasses();
        auto& r = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<DrinkController>("DrinkController", r);
        registerOutlet(r, "addDrinkButton", &DrinkController::addDrinkButton_);
        registerOutlet(r, "promilleIndicatorLabel", &DrinkController::promilleIndicatorLabel_);
        registerOutlet(r, "promilleHeaderLabel", &DrinkController::promilleHeaderLabel_);
        registerOutlet(r, "addDrinkLabel", &DrinkController::addDrinkLabel_);
        registerOutlet(r, "arrowImage", &DrinkController::arrowImage_);
        registerOutlet(r, "drinkScrollView", &DrinkController::drinkScrollView_);
        registerOutlet(r, "promilleLabelView", &DrinkController::promilleLabelView_);
        registerOutlet(r, "turnPhoneLabel", &DrinkController::turnPhoneLabel_);
        registerOutlet(r, "counterTextView", &DrinkController::counterTextView_);
        registerOutlet(r, "drinkView", &DrinkController::drinkView_);
        r.registerAction<DrinkController>("showPromilleInfo:", &DrinkController::showPromilleInfo);
        r.registerAction<DrinkController>("addDrink:", &DrinkController::addDrink);
        return true;
    }();
    (void)registered;
}

// ---- View

void DrinkController::viewDidLoad() {
    ViewController::viewDidLoad();
    drinkViewOriginalTransform_ = drinkView_ ? drinkView_->transform() : gfx::AffineTransform();
    // The strip gets a weak reference, so that screen and strip do not keep each other alive.
    if (drinkScrollView_) drinkScrollView_->setDelegate(weakAs<DrinkController>());
    if (promilleLabelView_ && promilleLabelView_->textLayer())
        promilleLabelView_->textLayer()->setForegroundColor(tqGreenColor());

    auto animated = std::make_shared<TQAddDrinkButton>(addDrinkButton_ ? addDrinkButton_->frame() : gfx::Rect());
    // The cover has the frame of the real button and must let touches through to it.
    animated->setUserInteractionEnabled(false);
    // The file's content sits in the main container by now: the cover goes just below the
    // picture there, so that the picture flies over it.
    if (drinkView_ && drinkView_->superview())
        drinkView_->superview()->insertSubviewBelowSubview(animated, drinkView_.get());
    else
        view()->addSubview(animated);
    animatedDrinkButton_ = animated;
}

// Lets go of the views so they can be freed. animatedDrinkButton_ needs no reset: it is weak and
// empties once nothing holds the cover.
void DrinkController::viewDidUnload() {
    addDrinkButton_.reset();
    promilleIndicatorLabel_.reset();
    promilleHeaderLabel_.reset();
    addDrinkLabel_.reset();
    arrowImage_.reset();
    drinkScrollView_.reset();
    promilleLabelView_.reset();
    turnPhoneLabel_.reset();
    counterTextView_.reset();
    drinkView_.reset();
    ViewController::viewDidUnload();
}

bool DrinkController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::Portrait;
}

// ---- Appearance

void DrinkController::viewWillAppear(bool animated) {
    // Undoes the alpha 0 that viewDidDisappear sets.
    if (auto button = animatedDrinkButton()) button->setAlpha(1);
    if (turnPhoneLabel_) {
        // Hidden and transparent, so that the hint's fade can start from zero.
        turnPhoneLabel_->setHidden(true);
        turnPhoneLabel_->setAlpha(0);
    }

    const std::shared_ptr<User> user = User::updateActiveUser(fnd::Date::now());
    bacCalulator_.setUser(user);
    const auto drinks = user->drinksSortedByDate();
    if (drinkScrollView_) {
        if (drinks.empty()) {
            drinkScrollView_->removeAllDrinks();
        } else {
            // The drink about to fly in is kept out of sight in the strip, or it would be seen
            // twice.
            drinkScrollView_->setDrinksAndHideLastAddedDrink(drinks, addDrinkOnAppear_);
            drinkScrollView_->setHidden(false);
        }
    }
    if (addDrinkLabel_) addDrinkLabel_->setHidden(!drinks.empty());
    if (arrowImage_) arrowImage_->setHidden(!drinks.empty());

    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, false);

    // If an appearance comes without a disappearance before it, a timer left running would tick
    // beside the new one.
    stopCounterTimer();
    calculateAlcholTimer_ = fnd::Timer::scheduledTimer(
        kCounterInterval, true, sharedAs<fnd::Object>(),
        [](fnd::Object& target, fnd::Timer&) { static_cast<DrinkController&>(target).updatePromilleCounter(nullptr); });
    // The first tick comes at once, or the counter would keep its old text until the interval had
    // passed.
    calculateAlcholTimer_->fire();

    if (drinkScrollView_) {
        setTop(*drinkScrollView_, kStripTop);
        drinkScrollView_->setAlpha(1);
    }

    ViewController::viewWillAppear(animated);
}

void DrinkController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (addDrinkOnAppear_)
        flyAddedDrinkOntoStrip();
    else
        animateViewsForState(true);
    updatePromilleCounter(nullptr);
}

void DrinkController::viewWillDisappear(bool animated) {
    stopCounterTimer();
    ViewController::viewWillDisappear(animated);
}

void DrinkController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (auto button = animatedDrinkButton()) button->setAlpha(0);
    if (addDrinkButton_) addDrinkButton_->setSelected(false);
}

void DrinkController::stopCounterTimer() {
    // Dropping the pointer alone would not stop it, as the run loop holds a valid timer too.
    if (calculateAlcholTimer_) calculateAlcholTimer_->invalidate();
    calculateAlcholTimer_.reset();
}

// ---- The counter

DrinkController::CounterDisplay DrinkController::counterDisplayForPerMille(float perMille) {
    // The 32-bit value is compared, widened, with 64-bit constants: a float 0.79 lies above
    // the double 0.79 and already shows ">0,8".
    const double v = perMille;
    CounterDisplay display;
    // Below 0.01 a positive value still shows as "0,01", and zero or a negative one as "0,00". The
    // float 0.01 widens to just under 0.01 and takes that branch too, with the same text. 0.5
    // prints as "0,50".
    if (v >= 0.01) {
        display.overLimit = v > 0.79;
        if (display.overLimit) {
            display.text = ">0,8";
        } else {
            std::array<char, 32> buffer{};
            std::snprintf(buffer.data(), buffer.size(), "%.02f", v);
            display.text = buffer.data();
            for (char& c : display.text)
                if (c == '.') c = ',';
        }
    } else {
        // Also for not-a-number, which no comparison passes.
        display.text = v > 0 ? "0,01" : "0,00";
        display.overLimit = false;
    }
    // Red follows the rounded text: 0.594 shows "0,59" in green, 0.596 shows "0,60" in red. It
    // sets in below the over-limit bound, so there is a red range that still shows digits.
    display.red = v > 0.595;
    return display;
}

void DrinkController::updatePromilleCounter(fnd::Object* /*sender*/) {
    // One moment serves the period, the session and the calculation, so they cannot disagree about
    // the time.
    const fnd::Date now = fnd::Date::now();
    const std::shared_ptr<User> user = User::updateActiveUser(now);
    const std::shared_ptr<Session> session = Session::lastSessionUser(now, user);
    bacCalulator_.setUser(user);

    float perMille = 0;
    if (session) {
        // Without a session the calculator is not asked and the counter shows "0,00", so drinks
        // left in it from an earlier tick do not count.
        bacCalulator_.setDrinks(session->drinks());
        perMille = bacCalulator_.alcholInBodyAtDate(now);
    }
    const CounterDisplay display = counterDisplayForPerMille(perMille);
    overLimit_ = display.overLimit;

    const auto textLayer = promilleLabelView_ ? promilleLabelView_->textLayer() : nullptr;
    if (textLayer) textLayer->setString(display.text);
    if (counterTextView_) counterTextView_->setAlpha(overLimit_ ? 1.0f : 0.0f);
    if (textLayer) textLayer->setForegroundColor(display.red ? tqRedColor() : tqGreenColor());
}

gfx::ImagePtr DrinkController::getImageForType(int type) {
    // The positions are the type numbers, in the same order as the editor's own table of types;
    // reordering one alone would pair a type with the wrong picture.
    static constexpr std::array<const char*, 5> kNames = {"shot", "beer", "wine", "bottle", "drink"};
    if (type < 0 || type >= static_cast<int>(kNames.size())) return nullptr;
    return gfx::Image::named(kNames[static_cast<size_t>(type)]);
}

void DrinkController::showPromilleInfo(fnd::Object* /*sender*/) {
    InformationContentController::openPage(*this, InformationContentController::kCalculationPage);
}

// ---- A drink of the strip

void DrinkController::tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) {
    playEffectVolume("menyval.wav.caf", 0.02f);
    // Kept for alertViewClickedButtonAtIndex, which is not told the drink.
    drinkToDelete_ = drink;
    // The callback handed to the editor must not keep the screen alive; if the screen is gone, it
    // does nothing.
    std::weak_ptr<DrinkController> weakSelf = weakAs<DrinkController>();
    auto editor = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
        [weakSelf](const std::shared_ptr<Drink>&) {
            if (auto self = weakSelf.lock()) self->existingDrinkClosed();
        },
        [] {}, drink);
    if (auto* navigation = navigationController()) navigation->pushViewControllerAnimated(editor, true);
}

void DrinkController::existingDrinkClosed() {
    addDrinkOnAppear_ = false;
    const std::shared_ptr<User> user = User::updateActiveUser(fnd::Date::now());
    const auto drinks = user->drinksSortedByDate();
    // An emptied period keeps its strip until the appearance that follows.
    if (!drinks.empty() && drinkScrollView_) drinkScrollView_->setDrinksAndHideLastAddedDrink(drinks, false);
}

// ---- The turn-phone hint

void DrinkController::showTurnPhoneHintIfNotSeen() {
    auto& defaults = fnd::UserDefaults::standard();
    if (defaults.boolForKey(kHasSeenTurnPhoneMessageKey)) return;
    if (turnPhoneLabel_) {
        // Unhidden while still transparent: the alpha change between begin and commit is what gets
        // animated.
        turnPhoneLabel_->setHidden(false);
        ui::View::beginAnimations("fade");
        ui::View::setAnimationDuration(kHintFadeDuration);
        turnPhoneLabel_->setAlpha(1);
        ui::View::commitAnimations();
    }
    // Set even when there is no label, and synchronized at once, so the hint does not return on
    // the next launch.
    defaults.setBool(kHasSeenTurnPhoneMessageKey, true);
    defaults.synchronize();
}

// ---- The alert answer

void DrinkController::alertViewClickedButtonAtIndex(fnd::Object* /*alertView*/, int buttonIndex) {
    if (buttonIndex != 1) return;
    const std::shared_ptr<User> user = User::updateActiveUser(fnd::Date::now());
    if (drinkToDelete_) {
        // The date is read first because the session update after the deletion needs it. The
        // pointer is then cleared, so a second answer cannot delete the same drink again.
        const std::optional<fnd::Date> date = drinkToDelete_->date();
        store::deleteObject(drinkToDelete_);
        drinkToDelete_.reset();
        if (date) BACCalculator::updateSessionsUsingDrinkAlterationDate(user, *date);
    }
    if (!drinkScrollView_) return;
    const auto drinks = user->drinksSortedByDate();
    if (drinks.empty())
        drinkScrollView_->removeAllDrinks();
    else
        drinkScrollView_->setDrinksAndHideLastAddedDrink(drinks, false);
}
