// The per-mille screen's share of adding a drink: the add button closes the screen's parts
// in 0.7 s and pushes the drink editor for a new drink; when the editor has added the
// drink the screen comes back, flies the drink's big picture onto its place in the strip
// and opens its parts again. From the editor's fade-out until the fly-in starts the window
// overlay carries the picture over the window and keeps every touch away.

#include <memory>

#include "kit/SoundCall.h"
#include "kit/UIViewTornsval.h"
#include "kit/WindowOverlay.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/Date.h"
#include "platform/ui/NavigationController.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "shell/TabBarController.h"

namespace {

// Where a part stands when the parts are closed and when they are shown, in the
// screen's view.
struct PartPlace {
    float hiddenTop, shownTop;
};
constexpr PartPlace kTurnPhone{308, 288};
constexpr PartPlace kHeader{147, 167};
constexpr PartPlace kNumber{9, 29};
constexpr PartPlace kIndicator{9, 29};
constexpr PartPlace kInvitation{340, 319};
constexpr PartPlace kArrow{311, 292};
constexpr PartPlace kOverLimitText{-20, 0};

// While the parts close the strip sinks by 20 points and fades out.
constexpr float kStripSunkTop = 307;

void place(const std::shared_ptr<ui::View>& view, const PartPlace& where, bool show, float shownAlpha = 1) {
    if (!view) return;
    setTop(*view, show ? where.shownTop : where.hiddenTop);
    view->setAlpha(show ? shownAlpha : 0);
}

}  // namespace

void DrinkController::addDrink(fnd::Object* /*sender*/) {
    playEffectVolume("plus.caf", 0.15f);
    pushView_ = true;
    if (addDrinkButton_) addDrinkButton_->setSelected(true);
    animateViewsForState(false);

    if (!drinkScrollView_) return;
    setTop(*drinkScrollView_, kStripTop);
    drinkScrollView_->setAlpha(1);
    std::shared_ptr<TQDrinkScrollView> strip = drinkScrollView_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPartsDuration, 0, ui::ViewAnimationOptionAllowUserInteraction,
        [strip] {
            setTop(*strip, kStripSunkTop);
            strip->setAlpha(0);
        },
        nullptr);
}

void DrinkController::animateViewsForState(bool show) {
    if (auto button = animatedDrinkButton()) {
        if (show)
            button->showButtonWithAnimation(true);
        else
            button->hideButtonWithAnimation(true);
    }
    if (auto* tabs = dynamic_cast<TabBarController*>(tabBarController())) tabs->setTabBarHidden(!show);

    std::weak_ptr<DrinkController> weakSelf = weakAs<DrinkController>();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPartsDuration, 0, ui::ViewAnimationOptionAllowUserInteraction,
        [this, show] {
            place(turnPhoneLabel_, kTurnPhone, show);
            place(promilleHeaderLabel_, kHeader, show);
            place(promilleLabelView_, kNumber, show);
            place(promilleIndicatorLabel_, kIndicator, show);
            place(addDrinkLabel_, kInvitation, show);
            place(arrowImage_, kArrow, show);
            place(counterTextView_, kOverLimitText, show, overLimit_ ? 1.0f : 0.0f);
        },
        [weakSelf](bool /*finished*/) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (self->pushView_) {
                // Touches pass while the parts close, so the information page may have been
                // opened on top meanwhile. An editor pushed over it would pop back onto that
                // page, and its picture would then keep every touch from the window with
                // nobody left to take it back.
                // Likewise another tab may have been chosen: the editor would wait, with its
                // new drink already made, behind a tab the user left, and the bar would stay
                // covered on the tab now shown. Closed for nothing, the parts give the bar back.
                auto* navigation = self->navigationController();
                auto* tabs = self->tabBarController();
                const bool tabStillShown = !tabs || tabs->selectedViewController() == navigation;
                if (navigation && navigation->topViewController() == self.get() && tabStillShown)
                    self->pushEditorForNewDrink();
                else if (auto* drawn = dynamic_cast<TabBarController*>(tabs))
                    drawn->setTabBarHidden(false);
                self->pushView_ = false;
            }
            if (self->addDrinkOnAppear_) {
                playEffectVolume("ready.caf", 0.05f);
                self->addDrinkOnAppear_ = false;
            }
        });
}

void DrinkController::pushEditorForNewDrink() {
    std::weak_ptr<DrinkController> weakSelf = weakAs<DrinkController>();
    // The editor makes the new drink at once; thrown away, it pops without calling back,
    // and the next appearance just opens the parts again.
    auto editor = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
        [weakSelf](const std::shared_ptr<Drink>& drink) {
            if (auto self = weakSelf.lock()) self->newDrinkAdded(drink);
        },
        [] {}, nullptr);
    if (auto* navigation = navigationController()) navigation->pushViewControllerAnimated(editor, true);
}

void DrinkController::newDrinkAdded(const std::shared_ptr<Drink>& drink) {
    addDrinkOnAppear_ = true;
    if (drinkView_) drinkView_->setImage(drink ? getImageForType(drink->type().value_or(-1)) : nullptr);
    const std::shared_ptr<User> user = User::updateActiveUser(fnd::Date::now());
    const auto drinks = user->drinksSortedByDate();
    if (drinkScrollView_) {
        if (!drinks.empty()) drinkScrollView_->setDrinksAndHideLastAddedDrink(drinks, false);
        drinkScrollView_->setLastAddedDrink(drink);
    }
}

void DrinkController::flyAddedDrinkOntoStrip() {
    playEffectVolume("ev_glas_animeras-ner.caf", 0.5f);
    if (addDrinkButton_) addDrinkButton_->setHidden(true);
    if (auto button = animatedDrinkButton()) button->setHidden(true);
    view()->setUserInteractionEnabled(false);
    if (drinkView_) drinkView_->setHidden(false);
    // The overlay's copy goes in the same moment as ours shows, and the window takes
    // touches again.
    WindowOverlay::singleton().removeDrinkView();

    std::weak_ptr<DrinkController> weakSelf = weakAs<DrinkController>();
    if (drinkView_ && drinkScrollView_) {
        const float x = drinkScrollView_->nextAddViewXOrigin();
        const float tx = x - left(*drinkView_) - 5;
        const float ty = static_cast<float>(static_cast<double>(top(*drinkScrollView_)) +
                                            static_cast<double>(height(*drinkView_)) * -0.55 - 8);
        // Shrunk about its centre, then its centre moved by (tx, ty): onto the item's icon.
        const gfx::AffineTransform target =
            gfx::AffineTransform::makeScale(kFlyInScale, kFlyInScale).concat(gfx::AffineTransform::makeTranslation(tx, ty));
        std::shared_ptr<ui::ImageView> picture = drinkView_;
        ui::View::animateWithDurationAnimationsCompletion(
            kFlyInDuration, [picture, target] { picture->setTransform(target); },
            [weakSelf](bool /*finished*/) {
                if (auto self = weakSelf.lock()) self->finishFlyIn();
            });
    } else {
        // Nothing to fly: the parts open at once.
        ui::View::animateWithDurationAnimationsCompletion(kFlyInDuration, [] {}, [weakSelf](bool) {
            if (auto self = weakSelf.lock()) self->finishFlyIn();
        });
    }
    updatePromilleCounter(nullptr);
}

void DrinkController::finishFlyIn() {
    if (addDrinkButton_) addDrinkButton_->setHidden(false);
    if (auto button = animatedDrinkButton()) button->setHidden(false);
    if (drinkScrollView_) drinkScrollView_->unHideAddedDrinkView();
    if (drinkView_) {
        drinkView_->setHidden(true);
        drinkView_->setTransform(drinkViewOriginalTransform_);
    }
    animateViewsForState(true);
    if (isViewLoaded()) view()->setUserInteractionEnabled(true);
    showTurnPhoneHintIfNotSeen();
}
