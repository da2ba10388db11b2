// The per-mille screen's share of adding a drink: the parts close, the editor comes, and
// on return the new drink's picture flies onto its place in the strip.

#include <memory>

#include "kit/SoundCall.h"
#include "kit/UIViewTornsval.h"
#include "screens/DrinkController.h"
#include "shell/TabBarController.h"

namespace {

constexpr double kPartsDuration = 0.7;

// Where each part stands, and how opaque it is, when the parts are closed and shown.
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

void place(const std::shared_ptr<ui::View>& view, const PartPlace& where, bool show, float shownAlpha = 1) {
    if (!view) return;
    setTop(*view, show ? where.shownTop : where.hiddenTop);
    view->setAlpha(show ? shownAlpha : 0);
}

}  // namespace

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
            if (self->addDrinkOnAppear_) {
                playEffectVolume("ready.caf", 0.05f);
                self->addDrinkOnAppear_ = false;
            }
        });
}
