/*
 * Drives a time picker from the offset of a horizontal ruler: an offset of n points means n
 * minutes before the end date. A change of offset arrives in scrollViewDidScroll, which gives
 * nearby ticks their views, turns the offset into a date and passes that date to the badge, the
 * dial and the delegate. Moves by code take the same path, so a mute flag decides whether a step
 * may click. The constructor goes through this path before all parts are built, so the methods on
 * it check for null parts.
 */
#include "controls/TQClockScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kit/SoundCall.h"
#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Image.h"

namespace {

constexpr float kTickWidth = 2.0f;
constexpr float kTickHeight = 10.0f;
constexpr float kMarkerHeight = 20.0f;
constexpr double kFadeDuration = 0.4;
constexpr double kTickSeconds = 60.0 * TQClockScrollView::kTickMinutes;
// Ticks have views this far either side of the visible part of the ruler: 20 hours, far
// more than a frame of the fastest coast moves it, and the whole of an evening's range,
// which then never moves a tick.
constexpr double kTickReach = 1200.0;

}  // namespace

std::shared_ptr<TQClockScrollView> TQClockScrollView::initWithStartDateAndMarkerDateEndDate(fnd::Date startDate,
                                                                                            fnd::Date markerDate,
                                                                                            fnd::Date endDate) {
    return std::make_shared<TQClockScrollView>(startDate, markerDate, endDate);
}

TQClockScrollView::TQClockScrollView(fnd::Date startDate, fnd::Date markerDate, fnd::Date endDate)
    : ui::View(gfx::Rect(0, 0, kWidth, kHeight)),
      startDate_(startDate),
      markerDate_(markerDate),
      endDate_(endDate),
      currentSelectedDate_(endDate) {
    clockView_ = std::make_shared<ClockView>(gfx::Rect(0, 0, kDialSize, kDialSize));
    clockView_->setUserInteractionEnabled(false);
    addSubview(clockView_);
    centerInSuperview(*clockView_);

    // Its left edge stays put: the bar grows rightwards towards the dial.
    redIndicatorView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, 40, 2));
    redIndicatorView_->setBackgroundColor(tqRedColor());
    redIndicatorView_->setAlpha(0);
    addSubview(redIndicatorView_);
    centerVerticallyInSuperview(*redIndicatorView_);

    // Added after the dial and the bar, so the ruler lies over both.
    scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, kWidth, kHeight));
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // An aliasing pointer: it points to this control but shares ownership of the token alone. No
    // shared_ptr to the control itself can be had yet inside the constructor.
    scrollView_->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(delegateToken_, this));
    addSubview(scrollView_);

    containerView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, kHeight));
    containerView_->setBackgroundColor(gfx::Color::clear());
    scrollView_->addSubview(containerView_);

    const double minutes = (endDate_ - startDate_) / 60.0;
    // The tick at offset 0 counts too: 480 minutes give 480 / 10 + 1 = 49 ticks, and 485 minutes
    // also give 49. A start date well after the end date would give a negative count, which is
    // held at 0.
    tickCount_ = std::max(0, fnd::saturatingCast<int>(std::floor(minutes / 10 + 1)));
    // The marker must be known before the first layoutTicks, because ticks are styled by comparing
    // their number with markerTick_.
    markerTick_ = markerTickFor(markerDate_);
    markerOffset_ = markerTick_ < 0 ? 0 : kTickMinutes * markerTick_;
    layoutTicks(static_cast<float>(markerOffset_));

    // The extra 280 points let the start date reach the centre: 480 minutes give a width of 760,
    // so the ruler comes to rest at offset 480 at most.
    const float contentWidth = static_cast<float>(std::floor(minutes)) + kWidth;
    scrollView_->setContentSize(gfx::Size{contentWidth, 0});

    // This move can call scrollViewDidScroll while the badge, the label and the arrows are still
    // null. Clicks are muted from the start, so opening at the marker is silent.
    resetClockViewToInitialDateAnimated(false);
    // With the marker at offset 0 the ruler does not move and so does not report; the
    // dial still has to show where the ruler stands.
    if (!reported_) scrollViewDidScroll(*scrollView_);

    setWidth(*containerView_, contentWidth);
    // Set after the opening move, which has just faded the ticks in through scrollViewDidScroll.
    containerView_->setAlpha(0);

    badgeView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 60, 20));
    if (auto badge = gfx::Image::named("clockbadge")) badgeView_->setImage(badge->stretchableImage(20, 20));
    addSubview(badgeView_);
    centerHorizontallyInSuperview(*badgeView_);

    dateLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 0, width(*badgeView_), 24));
    dateLabel_->setTextColor(gfx::Color::whiteColor());
    dateLabel_->setBackgroundColor(gfx::Color::clear());
    dateLabel_->setFont(tqRegularFont(20));
    dateLabel_->setTextAlignment(gfx::TextAlignment::Center);
    badgeView_->addSubview(dateLabel_);
    setTop(*dateLabel_, 2);
    badgeView_->setAlpha(1);

    leftArrowView_ = std::make_shared<ui::ImageView>(gfx::Image::named("left_arrow"));
    addSubview(leftArrowView_);
    setLeft(*leftArrowView_, 70);
    centerVerticallyInSuperview(*leftArrowView_);

    rightArrowView_ = std::make_shared<ui::ImageView>(gfx::Image::named("right_arrow"));
    addSubview(rightArrowView_);
    setRight(*rightArrowView_, kWidth - 70);
    centerVerticallyInSuperview(*rightArrowView_);

    // Brings the control to its resting look after the opening move; the badge, at alpha 1 until
    // now, fades out. clockEditingAllowed_ is still false here, so the arrows are not touched.
    setScrollViewEditing(false);
}

TQClockScrollView::~TQClockScrollView() = default;

// Walks back from the end date and takes the first tick whose following tick is already before the
// marker. With the end at 20:00 and the marker at 18:45, tick 6 (19:00) fails because 18:50 is not
// before 18:45, and tick 7 (18:50) is taken because 18:40 is. A marker later than the end date
// gets tick 0; one ten minutes or more before the last tick gets -1.
int TQClockScrollView::markerTickFor(fnd::Date markerDate) const {
    // The earliest tick at or after the marker date: the tick whose ten minutes hold it.
    for (int k = 0; k < tickCount_; ++k)
        if (endDate_ - kTickSeconds * k - kTickSeconds < markerDate) return k;
    return -1;
}

// The centre is set after the height, so that a tick of 10 or of 20 points sits evenly on the line
// y = 40.
void TQClockScrollView::styleTick(ui::View& tick, bool marker) const {
    setHeight(tick, marker ? kMarkerHeight : kTickHeight);
    tick.setBackgroundColor(gfx::Color::white(1, marker ? 1.0f : 0.6f));
    setCenterY(tick, kHeight / 2);
}

// Restyles at most two ticks, the one that loses the marker and the one that gains it. A tick
// number of -1 is passed over because firstTick_ is never negative.
void TQClockScrollView::moveMarkerToDate(fnd::Date date) {
    markerDate_ = date;
    const int oldTick = markerTick_;
    markerTick_ = markerTickFor(date);
    markerOffset_ = markerTick_ < 0 ? 0 : kTickMinutes * markerTick_;
    // A tick without a view takes the right look when it comes into reach.
    for (int k : {oldTick, markerTick_})
        if (k >= firstTick_ && k < firstTick_ + static_cast<int>(ticks_.size()))
            styleTick(*ticks_[static_cast<std::size_t>(k - firstTick_)], k == markerTick_);
}

void TQClockScrollView::layoutTicks(float offset) {
    if (!containerView_) return;
    // Tick k spans the 2 points around x 140 + 10 k.
    const double from = offset - kTickReach, to = offset + kWidth + kTickReach;
    const double count = tickCount_;
    // The range runs from first up to, but not including, end, and both are held within 0 and
    // tickCount_. On a long ruler at offset 3000 the reach is 1800 to 4480, so first is
    // ceil(165.9) = 166 and end is floor(434.1) + 1 = 435.
    const int first = fnd::saturatingCast<int>(std::clamp(std::ceil((from - (kWidth / 2 + 1)) / 10), 0.0, count));
    const int end = std::max(
        first, fnd::saturatingCast<int>(std::clamp(std::floor((to - (kWidth / 2 - 1)) / 10) + 1, 0.0, count)));
    // A spare view is hidden but stays a child of the container, so its raw pointer remains valid.
    auto spare = [this](ui::View* view) {
        view->setHidden(true);
        spareTicks_.push_back(view);
    };
    // Trimming comes before growing, so that views freed at one end can be reused by tickView at
    // the other.
    while (!ticks_.empty() && firstTick_ < first) {
        spare(ticks_.front());
        ticks_.pop_front();
        ++firstTick_;
    }
    while (!ticks_.empty() && firstTick_ + static_cast<int>(ticks_.size()) > end) {
        spare(ticks_.back());
        ticks_.pop_back();
    }
    // After a jump past the old range no tick is left and firstTick_ is stale. Without this line
    // the loops below would also make views for the ticks between the old place and the new one.
    if (ticks_.empty()) firstTick_ = first;
    while (firstTick_ > first) ticks_.push_front(&tickView(--firstTick_));
    while (firstTick_ + static_cast<int>(ticks_.size()) < end)
        ticks_.push_back(&tickView(firstTick_ + static_cast<int>(ticks_.size())));
}

ui::View& TQClockScrollView::tickView(int tick) {
    ui::View* view = nullptr;
    if (!spareTicks_.empty()) {
        view = spareTicks_.back();
        spareTicks_.pop_back();
        view->setHidden(false);
    } else {
        auto made = std::make_shared<ui::View>(gfx::Rect(0, 0, kTickWidth, kTickHeight));
        containerView_->addSubview(made);
        view = made.get();
    }
    // A reused view may have been the marker tick or an ordinary one, so its look is set afresh
    // along with its place.
    styleTick(*view, tick == markerTick_);
    // Tick 7 is centred at x = 140 + 70 = 210, which lies under the middle of the control when the
    // offset is 70.
    setCenterX(*view, kWidth / 2 + 10.0f * static_cast<float>(tick));
    return *view;
}

void TQClockScrollView::resetClockViewToDate(fnd::Date date) {
    moveMarkerToDate(date);
    if (scrollView_) {
        // With the end at 20:00:30 and a date of 18:45:00 the difference is 75.5 minutes, rounded
        // to 76. The ruler then stands for 18:44:30, which is why the exact date is shown again
        // afterwards.
        const double minutes = std::round((endDate_ - date) / 60.0);
        scrollView_->setContentOffset(gfx::Point{static_cast<float>(minutes), 0}, false);
    }
    // The ruler's minutes carry the end date's seconds; the date itself is what was asked for.
    showSelectedDate(date);
}

void TQClockScrollView::scrolledToIndex(int index) {
    reported_ = true;
    // The distance is measured from the last step that clicked, so slow one-minute steps add up to
    // a click at the fourth. While muted, playedIndex_ stays where it was, and the first step
    // after the mute is lifted may click at once. The long long keeps the difference of two
    // distant ints from overflowing.
    if (std::llabs(static_cast<long long>(playedIndex_) - index) >= kClickSteps && !muteTillEndScrollAnimation_) {
        playEffectVolume("klick.caf", 0.01f);
        playedIndex_ = index;
    }
    // With the end at 20:00, index 75 gives 18:45. A negative index, from a ruler pulled past
    // offset 0, gives a time after the end date.
    showSelectedDate(endDate_ + static_cast<double>(-60LL * index));
}

// The date is stored and drawn before the delegate is told, so a delegate that reads
// currentSelectedDate() gets the new value.
void TQClockScrollView::showSelectedDate(fnd::Date date) {
    currentSelectedDate_ = date;

    if (dateLabel_) {
        fnd::DateFormatter formatter;
        formatter.setDateFormat("HH:mm");
        dateLabel_->setText(formatter.stringFromDate(date));
    }
    if (clockView_) clockView_->setDate(date);
    if (auto delegate = delegate_.lock()) delegate->tqClockScrollViewDidSelectDate(*this, date);
}

int TQClockScrollView::currentIndex() const {
    if (!scrollView_) return 0;
    return fnd::saturatingCast<int>(scrollView_->contentOffset().x);
}

void TQClockScrollView::resetClockViewToInitialDateAnimated(bool animated) {
    if (!scrollView_) return;
    scrollView_->setContentOffset(gfx::Point{static_cast<float>(markerOffset_), 0}, animated);
}

void TQClockScrollView::setScrollViewOffsetAnimatedAnimated(int ticks, bool animated) {
    // Must come before the move, whose steps would otherwise click. The flag stays set when the
    // animation ends; the next drag clears it.
    if (animated) muteTillEndScrollAnimation_ = true;
    if (!scrollView_) return;
    const float offset = static_cast<float>(static_cast<long long>(kTickMinutes) * ticks);
    scrollView_->setContentOffset(gfx::Point{offset, 0}, animated);
}

void TQClockScrollView::setScrollViewEditing(bool editing) {
    // The parts are held for the animation so that it never reaches a part that went.
    std::shared_ptr<ui::View> bar = redIndicatorView_, badge = badgeView_, ticks = containerView_;
    auto leftArrow = leftArrowView_, rightArrow = rightArrowView_;
    // The arrows fade opposite to the other parts, and only when both flags are set. Otherwise
    // they keep the alpha they have, such as the one from setEditable.
    const bool touchArrows = isEditable_ && clockEditingAllowed_;
    const float shown = editing ? 1.0f : 0.0f;
    ui::View::animateWithDurationAnimationsCompletion(
        kFadeDuration,
        [=] {
            if (bar) bar->setAlpha(shown);
            if (badge) badge->setAlpha(shown);
            if (ticks) ticks->setAlpha(shown);
            if (touchArrows) {
                if (leftArrow) leftArrow->setAlpha(1.0f - shown);
                if (rightArrow) rightArrow->setAlpha(1.0f - shown);
            }
        },
        [](bool) {});
}

// Goes by the argument alone: the arrows fade in even while clockEditingAllowed_ is false.
void TQClockScrollView::setEditable(bool editable) {
    auto leftArrow = leftArrowView_, rightArrow = rightArrowView_;
    ui::View::animateWithDurationAnimationsCompletion(
        kFadeDuration,
        [this, editable, leftArrow, rightArrow] {
            isEditable_ = editable;
            const float shown = editable ? 1.0f : 0.0f;
            if (leftArrow) leftArrow->setAlpha(shown);
            if (rightArrow) rightArrow->setAlpha(shown);
        },
        [](bool) {});
}

// NaN fails both comparisons, so colours and bar stay as they were. Above the limit the bar keeps
// its last length.
void TQClockScrollView::setIndicatorValue(float value) {
    const double widened = value;
    if (widened > ClockView::kLimit) {
        clockView_->setDrawColor(tqRedColor());
        dateLabel_->setTextColor(tqRedColor());
    } else if (value >= 0) {
        clockView_->setDrawColor(gfx::Color::whiteColor());
        dateLabel_->setTextColor(gfx::Color::whiteColor());
        // With a dial 75 points wide the full reach is 140 - 37.5 + 11 = 113.5 points, 11 of them
        // over the dial. A value of 0.3 gives 34.05 / 0.6 = 56.75, half of that.
        const float reach = value * (kWidth * 0.5f - width(*clockView_) * 0.5f + 11.0f);
        setWidth(*redIndicatorView_, static_cast<float>(reach / 0.6));
    }
    clockView_->setIndicatorValue(value);
}

void TQClockScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    layoutTicks(scrollView.contentOffset().x);
    scrolledToIndex(currentIndex());
    setScrollViewEditing(true);
}

void TQClockScrollView::scrollViewWillBeginDragging(ui::ScrollView&) { muteTillEndScrollAnimation_ = false; }

// The fade-out starts at release whether or not the ruler coasts on. If it does, the next
// scrollViewDidScroll fades the parts in again, and scrollViewDidEndDecelerating ends that.
void TQClockScrollView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool) {
    scrolledToIndex(currentIndex());
    setScrollViewEditing(false);
}

void TQClockScrollView::scrollViewDidEndDecelerating(ui::ScrollView&) { setScrollViewEditing(false); }
