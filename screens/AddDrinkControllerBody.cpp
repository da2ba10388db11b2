/*
 * Builds the editor's body and keeps it in step with the drink: a carousel for the type, one ruler
 * each for amount and strength, and a picker for the time. Choosing a type moves both rulers to
 * that type's built-in values, and the rulers' own reports then write those values into the drink.
 * The drink is therefore the shared state: each handler changes it first, and the peak indicator
 * is then worked out from the rebuilt sessions. Ruler reports pass through a throttle on that
 * recalculation, while a picked date skips it. buildBody has to run before setupView, which
 * positions the views it makes.
 */
#include <cmath>

#include "kit/SoundCall.h"
#include "kit/TQRegularLabel.h"
#include "kit/UIViewTornsval.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/AddDrinkController.h"

namespace {

constexpr double kTitleShowsFor = 2.0;
constexpr double kTitleFadeDuration = 0.4;
constexpr double kArrowFadeDuration = 0.4;
// Time that must have passed since the last indicator update before a ruler report may start
// another.
constexpr double kIndicatorThrottle = 0.5;
constexpr double kUpdateAfterSwipe = 0.5;

}  // namespace

// Code that divides by this width checks it first, since it is 0 without a carousel.
float AddDrinkController::pageWidth() const { return scrollView_ ? scrollView_->frame().width() : 0.0f; }

// ---- Building the body

void AddDrinkController::buildBody() {
    // The views are stacked from the top down, each placed from the bottom edge of the one before,
    // so the order of creation matters: carousel, amount ruler, alcohol ruler, picker. Without a
    // carousel the stack starts at 0.
    auto self = sharedAs<AddDrinkController>();
    const std::shared_ptr<ui::View>& root = view();
    const float carouselBottom = scrollView_ ? bottom(*scrollView_) : 0.0f;
    if (scrollView_) {
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget<AddDrinkController>(self, &AddDrinkController::handleTap);
        scrollView_->addGestureRecognizer(tap);
    }

    amountSelectionView_ = TQSideScrollView::initWithType(4);
    setOrigin(*amountSelectionView_, {20, carouselBottom + 10});
    amountSelectionView_->setDelegate(std::static_pointer_cast<TQSideScrollViewDelegate>(self));
    root->addSubview(amountSelectionView_);
    // Centring works against the superview, so it comes after addSubview.
    centerHorizontallyInSuperview(*amountSelectionView_);

    procentSelectionView_ = TQSideScrollView::initWithType(5);
    setOrigin(*procentSelectionView_, {20, bottom(*amountSelectionView_) + 2});
    procentSelectionView_->setDelegate(std::static_pointer_cast<TQSideScrollViewDelegate>(self));
    root->addSubview(procentSelectionView_);
    centerHorizontallyInSuperview(*procentSelectionView_);

    if (scrollView_) {
        const float w = pageWidth();
        for (size_t i = 0; i < images_.size(); ++i) {
            auto page = std::make_shared<ui::ImageView>(images_[i]);
            setTop(*page, 0);
            // Page i is centred half a page into its own slot: with a width of 320 the centres lie
            // at 160, 480, 800 and so on, and five pictures give a content width of 1600. The
            // index is also the type code.
            setCenterX(*page, w * 0.5f + w * static_cast<float>(i));
            scrollView_->addSubview(page);
        }
        scrollView_->setContentSize({w * static_cast<float>(images_.size()), scrollView_->frame().height()});
        scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    }

    // The picker outlives view reloads: it keeps the range it was built with.
    if (!clockView_) {
        // The picker reaches from three hours before the user's creation date to twelve hours from
        // now. Without a user or a creation date, the drink's own date stands in for the creation
        // date, and a drink without a date counts as now.
        const fnd::Date now = fnd::Date::now();
        const fnd::Date marker = drink_->date().value_or(now);
        const std::shared_ptr<User> user = drink_->user();
        const fnd::Date created = (user ? user->creationDate() : std::nullopt).value_or(marker);
        clockView_ = TQClockScrollView::initWithStartDateAndMarkerDateEndDate(created - 10800, marker, now + 43200);
        // Set only now, so the picker's own first positioning reports nothing.
        clockView_->setDelegate(std::static_pointer_cast<TQClockScrollViewDelegate>(self));
        setTop(*clockView_, bottom(*procentSelectionView_) - 18);
        clockView_->setEditable(true);
        clockView_->setClockEditingAllowed(true);
        clockView_->setUserInteractionEnabled(true);
    }
    // After a reload the kept picker is added to the new root view. Its top edge was set when it
    // was made and is not worked out again here.
    root->addSubview(clockView_);
    centerHorizontallyInSuperview(*clockView_);
    // The picker reaches 18 points under the alcohol ruler.
    root->bringSubviewToFront(amountSelectionView_.get());
    root->bringSubviewToFront(procentSelectionView_.get());
}

// ---- Positioning

void AddDrinkController::setupView() {
    const float w = pageWidth();
    // The picker is not moved: it was built around the drink's date.
    if (clockView_) clockView_->setScrollViewEditing(false);
    // An existing drink is shown with its own values. The strength is stored as a fraction and the
    // ruler is set in tenths of a percent, so 0.046 becomes 46; rounding absorbs the small error
    // of the floating-point product.
    if (editingDrink_) {
        scrollToDrinkAmountAlcholProcent(drink_->type().value_or(0), fnd::saturatingCast(drink_->amount().value_or(0)),
                                         fnd::saturatingCast(std::round(drink_->alcoholContent().value_or(0) * 1000)));
        return;
    }
    // Only the type is remembered; amount and strength come from the type.
    int type = 1;
    // With nothing remembered the type stays 1 (beer), but a stored dictionary that lacks the type
    // entry gives 0 (spirits).
    if (std::optional<fnd::Value::Dictionary> memory = valuesForLastAddedDrink()) {
        auto entry = memory->find("kLastAddedDrinkType");
        type = entry == memory->end() ? 0 : entry->second.intValue();
        if (!drinkType(type)) {
            fnd::logLine("drink editor: the remembered drink type " + std::to_string(type) +
                         " is not one of 0 to 4; the new drink opens as beer");
            type = 1;
        }
    }
    if (scrollView_) scrollView_->setContentOffset({w * static_cast<float>(type), 0}, true);
    setDefaultValuesForType(type);
    // Has to be written here: moving the carousel from code only changes the title, and the type
    // is otherwise stored after a tap or when a swipe comes to rest.
    drink_->setType(type);
}

void AddDrinkController::scrollToDrinkAmountAlcholProcent(int type, int amount, int tenths) {
    // False just for an existing drink outside edit mode, which jumps straight to its values. A
    // new drink, or one in edit mode, moves there with animation.
    const bool animated = !(editingDrink_ && !hasSetViewInEditMode_);
    if (scrollView_) scrollView_->setContentOffset({pageWidth() * static_cast<float>(type), 0}, animated);
    if (amountSelectionView_) amountSelectionView_->setScrollViewOffsetAnimatedAnimated(amount, animated);
    if (procentSelectionView_) procentSelectionView_->setScrollViewOffsetAnimatedAnimated(tenths, animated);
}

void AddDrinkController::setValuesForDrink(int type) {
    // The running timer is stopped first, so the title gets its full time again after each change
    // of type and no earlier timer is left to hide it too soon.
    stopLabelTimer();
    startLabelTimer();
    setDefaultValuesForType(type);
}

void AddDrinkController::setDefaultValuesForType(int type) {
    const DrinkTypeDefaults* defaults = drinkType(type);
    // An unknown type code leaves both rulers, and so the drink's amount and strength, as they
    // are.
    if (!defaults) return;
    // The rulers' reports write the values into the drink.
    if (amountSelectionView_) amountSelectionView_->setScrollViewOffsetAnimatedAnimated(defaults->amount, true);
    if (procentSelectionView_) procentSelectionView_->setScrollViewOffsetAnimatedAnimated(defaults->tenths, true);
}

// ---- Peak indicator

void AddDrinkController::updateIndicatorViews() {
    const std::shared_ptr<User> user = drink_->user();
    const fnd::Date date = drink_->date().value_or(fnd::Date::now());
    // The sessions are rebuilt from the drink's date before the peak is read, otherwise the peak
    // would not reflect the latest change. If no session or no maximum is found, the indicator
    // shows 0.
    BACCalculator::updateSessionsUsingDrinkAlterationDate(user, date);
    float peak = 0;
    if (std::shared_ptr<Session> session = Session::currentSessionUser(date, user))
        if (std::shared_ptr<Maxima> maxima = session->globalMaxima(date)) peak = maxima->value();
    setIndicatorValue(peak);
    // Taken after the work, so the throttle counts from the end of an update, not from its start.
    lastIndicatorUpdate_ = fnd::Date::now().timeIntervalSinceReferenceDate();
}

void AddDrinkController::setIndicatorValue(float peak) {
    if (amountSelectionView_) amountSelectionView_->setIndicatorValue(peak);
    if (procentSelectionView_) procentSelectionView_->setIndicatorValue(peak);
    if (clockView_) clockView_->setIndicatorValue(peak);
}

void AddDrinkController::updateIndicatorViewsIfEnoughTimeHasPassedSinceLastUpdate() {
    // With the last update at 10.0, a call at 10.3 does nothing and one at 10.6 recalculates. A
    // skipped call is not queued, but the drink already holds the new value.
    if (fnd::Date::now().timeIntervalSinceReferenceDate() - lastIndicatorUpdate_ > kIndicatorThrottle)
        updateIndicatorViews();
}

void AddDrinkController::updateOnceAfterStart() { updateIndicatorViews(); }

// ---- Title and arrows

void AddDrinkController::startLabelTimer() {
    labelTimer_ = fnd::Timer::scheduledTimer(kTitleShowsFor, true, shared_from_this(),
                                             [](fnd::Object& target, fnd::Timer& timer) {
                                                 static_cast<AddDrinkController&>(target).hideLabel(&timer);
                                             });
}

void AddDrinkController::stopLabelTimer() {
    // Invalidated before the pointer is dropped, because letting go of the pointer alone need not
    // stop a scheduled timer.
    if (labelTimer_) labelTimer_->invalidate();
    labelTimer_.reset();
}

void AddDrinkController::showLabel() {
    std::shared_ptr<ui::View> label = drinkTypeLabel_;
    if (!label) return;
    ui::View::animateWithDurationAnimations(kTitleFadeDuration, [label] { label->setAlpha(1); });
}

void AddDrinkController::hideLabel(fnd::Timer*) {
    std::shared_ptr<ui::View> label = drinkTypeLabel_;
    // Held weakly, so a fade still running does not keep the editor alive; if the editor is gone
    // by then, the completion does nothing.
    std::weak_ptr<AddDrinkController> weak = sharedAs<AddDrinkController>();
    // When the fade ends, whichever timer runs then is stopped: the title hides once.
    ui::View::animateWithDurationAnimationsCompletion(
        kTitleFadeDuration,
        [label] {
            if (label) label->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->stopLabelTimer();
        });
}

void AddDrinkController::showArrows(bool show) {
    // Returns when the arrows are already in the wanted state: while they are hidden,
    // showArrows(false) stops here and showArrows(true) goes on. The flag changes only when the
    // fade has ended.
    if (arrowsHidden_ == !show) return;
    std::shared_ptr<ui::View> left = leftArrow_, right = rightArrow_;
    std::weak_ptr<AddDrinkController> weak = sharedAs<AddDrinkController>();
    ui::View::animateWithDurationAnimationsCompletion(
        kArrowFadeDuration,
        [left, right, show] {
            if (left) left->setAlpha(show ? 1 : 0);
            if (right) right->setAlpha(show ? 1 : 0);
        },
        [weak, show](bool) {
            if (auto self = weak.lock()) self->arrowsHidden_ = !show;
        });
}

void AddDrinkController::showArrowsByType() {
    const int type = drink_->type().value_or(0);
    // Uses the hidden flag, not the alpha that showArrows fades, so the two do not overwrite each
    // other: an arrow is seen only when both allow it. The first and last types lose the arrow
    // that would point past the end.
    if (leftArrow_) leftArrow_->setHidden(type == 0);
    if (rightArrow_) rightArrow_->setHidden(type == 4);
}

// ---- The carousel

void AddDrinkController::handleTap(fnd::Object* sender) {
    auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender);
    if (!scrollView_ || !drinkScrollTapAreaView_) return;
    const float w = pageWidth();
    if (w <= 0) return;
    const float c = scrollView_->contentOffset().x;
    // The tap is measured in the tap area's coordinates, not the carousel's, whose content moves
    // with the offset. A sender that is not a gesture recognizer counts as a tap at 0, towards the
    // previous page.
    const float tx = recognizer ? recognizer->locationInView(drinkScrollTapAreaView_.get()).x : 0;
    const float h = width(*drinkScrollTapAreaView_) / 2;
    const int o = fnd::saturatingCast(c);
    // A tap that comes while the last one's move runs stops that move part-way, so the tap
    // aims from the page nearest to the carousel, never from where it happened to stop.
    const int nearest = fnd::saturatingCast(std::round(c / w));
    // An exact comparison: a carousel even slightly off a page counts as between pages.
    const bool onPage = c == static_cast<float>(nearest) * w;
    const int lastPage = fnd::saturatingCast(scrollView_->contentSize().width / w) - 1;
    // With pages 320 wide and the offset stopped at 500, the nearest page is 2 (500 / 320 is about
    // 1.56), so a tap on the right aims for page 3.
    int type = tx > w / 2 ? nearest + 1 : nearest - 1;
    // At the ends, a tap towards the missing page does nothing at all; one that stopped a
    // move between two pages still brings the carousel to rest on the nearest of them.
    const bool towardsMissingPage = (o - w < 0 && tx <= h) || (o + w >= scrollView_->contentSize().width && tx > h) ||
                                    type < 0 || type > lastPage;
    // With five pages of 320 and the offset stopped at 1200, the nearest page is 4 and a tap on
    // the right would aim for 5, so the carousel settles on 4 at 1280. Already resting at 1280,
    // the same tap returns without touching the drink.
    if (towardsMissingPage) {
        if (onPage) return;
        type = nearest;
    }
    scrollView_->setContentOffset({w * static_cast<float>(type), 0}, true);
    // Stored before showArrowsByType, which reads the type back from the drink.
    drink_->setType(type);
    showArrowsByType();
    // The rulers' reports during their move bring the indicator up to date.
    setValuesForDrink(type);
}

void AddDrinkController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    shouldPlayGlassSoundWhenEndingDeaccelleration_ = true;
    const float w = pageWidth();
    if (drinkTypeLabel_ && w > 0) {
        // Rounding switches the title halfway between pages: at a width of 320, an offset of 150
        // still names page 0 and 170 names page 1. Pulling past an end can give -1 or 5, and the
        // range check then keeps the last title.
        const int page = fnd::saturatingCast(std::round(scrollView.contentOffset().x / w));
        if (page >= 0 && page < kDrinkTypeCount) drinkTypeLabel_->setText(drinkNames_[static_cast<size_t>(page)]);
    }
    showLabel();
}

void AddDrinkController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    if (shouldPlayGlassSoundWhenEndingDeaccelleration_) playEffectVolume("glas.caf", 0.08f);
    // Cleared so that the sound needs new movement before it can play again.
    shouldPlayGlassSoundWhenEndingDeaccelleration_ = false;
    const float w = pageWidth();
    const int type = w > 0 ? fnd::saturatingCast(scrollView.contentOffset().x / w) : 0;
    drink_->setType(type);
    showArrowsByType();
    setValuesForDrink(type);
    // The rulers have only just begun their animated move, and the throttle may drop some of their
    // reports. This later call goes round the throttle and recalculates from what the drink holds
    // by then.
    fnd::RunLoop::main().performAfterDelay(shared_from_this(), "updateIndicatorViews", kUpdateAfterSwipe,
                                           [](fnd::Object& target) {
                                               static_cast<AddDrinkController&>(target).updateIndicatorViews();
                                           });
}

void AddDrinkController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    // The first move the editor makes (a new drink's first positioning) ends silently.
    if (shouldPlayGlassSoundWhenEndingScrollAnimation_) playEffectVolume("glas.caf", 0.08f);
    shouldPlayGlassSoundWhenEndingScrollAnimation_ = true;
}

void AddDrinkController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool) {}

// ---- The rulers and the time picker

void AddDrinkController::tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) {
    // Both rulers report here and are told apart by identity. The alcohol ruler is positioned in
    // tenths but reports percent: set to 46 it reports 4.6, stored as 0.046.
    if (&ruler == amountSelectionView_.get()) {
        drink_->setAmount(value);
    } else if (&ruler == procentSelectionView_.get()) {
        // The ruler reports percent; the drink holds the fraction.
        drink_->setAlcoholContent(value / 100);
    }
    updateIndicatorViewsIfEnoughTimeHasPassedSinceLastUpdate();
}

// Nothing is left to do when a ruler stops, since each value went into the drink as it was
// reported.
void AddDrinkController::tqSideScrollViewDidEndDecelerating(TQSideScrollView&) {}
void AddDrinkController::tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView&, bool) {}
void AddDrinkController::tqSideScrollViewDidTap(TQSideScrollView&) {}

void AddDrinkController::tqClockScrollViewDidSelectDate(TQClockScrollView& clock, fnd::Date) {
    // The date goes into the drink first, because updateIndicatorViews reads it from there to
    // rebuild the sessions and find the peak.
    drink_->setDate(clock.currentSelectedDate());
    updateIndicatorViews();
}
