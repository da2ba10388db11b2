#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "controls/ClockView.h"
#include "platform/foundation/Date.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class TQClockScrollView;

class TQClockScrollViewDelegate {
public:
    virtual ~TQClockScrollViewDelegate() = default;
    // At every change of the ruler's offset: drags, coasting, bounces and moves by code.
    virtual void tqClockScrollViewDidSelectDate(TQClockScrollView& clockScrollView, fnd::Date date) = 0;
};

// The time picker: a horizontal ruler, one point per minute with a tick every 10
// minutes, that slides over a clock dial. The minute under the centre is the chosen
// time: offset 0 is the end date, and the ruler reaches back to the start date. While
// the ruler moves a badge shows the time as "HH:mm", the ticks fade in and a red bar
// shows the projected peak; it clicks every 4 minutes of movement once a drag has begun.
// One taller tick marks a reference time. Always 280 × 80.
//
// Tick views exist only for the visible part of the ruler and a reach either side of it;
// as the ruler moves, ticks that fall out of reach are moved to the ones that come into
// it, so a ruler a year long costs what an evening's does.
//
// The start and marker dates shape the ruler only while it is built; the end date is
// read at every step.
class TQClockScrollView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr float kWidth = 280.0f;
    static constexpr float kHeight = 80.0f;
    static constexpr float kDialSize = 75.0f;
    // Minutes between two ticks; one point of ruler is one minute.
    static constexpr int kTickMinutes = 10;
    // Ruler steps between two clicks.
    static constexpr int kClickSteps = 4;

    // Builds the ruler for the range and opens it at the marker tick (or at the end date
    // when there is none). Nobody is told of that first position.
    static std::shared_ptr<TQClockScrollView> initWithStartDateAndMarkerDateEndDate(fnd::Date startDate,
                                                                                    fnd::Date markerDate,
                                                                                    fnd::Date endDate);
    // The same, for std::make_shared; the control stands at (0, 0, 280, 80).
    TQClockScrollView(fnd::Date startDate, fnd::Date markerDate, fnd::Date endDate);
    ~TQClockScrollView() override;

    // Shows, reports and clicks for an index (minutes back from the end date).
    void scrolledToIndex(int index);
    // The whole minutes of the ruler's offset, cut toward zero.
    int currentIndex() const;
    // Back to the marker tick; the mute flag is left alone.
    void resetClockViewToInitialDateAnimated(bool animated);
    // Makes the date the reference the marker stands for: the taller tick moves to the
    // earliest tick at or after it (none when the date lies before the last tick), and a
    // later reset to the initial date returns to that tick. Nothing moves, nobody is told.
    void moveMarkerToDate(fnd::Date date);
    // The marker moves to the date as above, the ruler stands at once on the date's
    // nearest minute, and the chosen date, the dial and the badge show the date itself,
    // which the delegate hears last. The mute flag is left alone.
    void resetClockViewToDate(fnd::Date date);
    // To tick number `ticks`; an animated move mutes the clicks first.
    void setScrollViewOffsetAnimatedAnimated(int ticks, bool animated);
    // Fades (0.4 s) between the moving look and the resting look.
    void setScrollViewEditing(bool editing);
    // Records whether the picker is editable and shows (or hides) the arrows in 0.4 s.
    void setEditable(bool editable);
    bool isEditable() const { return isEditable_; }
    // The projected peak in per mille: red hands and time above 0.6; at or below it white
    // ones and a red bar of matching length; a negative value (or NaN) changes neither.
    void setIndicatorValue(float value);

    fnd::Date currentSelectedDate() const { return currentSelectedDate_; }
    void setCurrentSelectedDate(fnd::Date date) { currentSelectedDate_ = date; }
    fnd::Date startDate() const { return startDate_; }
    void setStartDate(fnd::Date date) { startDate_ = date; }
    fnd::Date markerDate() const { return markerDate_; }
    void setMarkerDate(fnd::Date date) { markerDate_ = date; }
    fnd::Date endDate() const { return endDate_; }
    void setEndDate(fnd::Date date) { endDate_ = date; }

    // Not retained.
    std::shared_ptr<TQClockScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TQClockScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool clockEditingAllowed() const { return clockEditingAllowed_; }
    void setClockEditingAllowed(bool allowed) { clockEditingAllowed_ = allowed; }
    bool muteTillEndScrollAnimation() const { return muteTillEndScrollAnimation_; }
    void setMuteTillEndScrollAnimation(bool mute) { muteTillEndScrollAnimation_ = mute; }

    // The ruler's own callbacks.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // The parts, for the screens that place the picker and for tests.
    ClockView& clockView() const { return *clockView_; }
    ui::ScrollView& scrollView() const { return *scrollView_; }
    ui::View& containerView() const { return *containerView_; }
    ui::View& redIndicatorView() const { return *redIndicatorView_; }
    ui::ImageView& badgeView() const { return *badgeView_; }
    ui::Label& dateLabel() const { return *dateLabel_; }
    ui::ImageView& leftArrowView() const { return *leftArrowView_; }
    ui::ImageView& rightArrowView() const { return *rightArrowView_; }
    // The ruler offset of the marker tick; 0 when there is none.
    int markerOffset() const { return markerOffset_; }
    // How many ticks the ruler has, one per 10 minutes of the range.
    int tickCount() const { return tickCount_; }
    int playedIndex() const { return playedIndex_; }

private:
    // The tick that stands for a marker date, as building chooses it, or -1 for none.
    int markerTickFor(fnd::Date markerDate) const;
    void styleTick(ui::View& tick, bool marker) const;
    // Gives the ticks in reach of the ruler offset their views.
    void layoutTicks(float offset);
    ui::View& tickView(int tick);
    // Sets the chosen date and shows and reports it.
    void showSelectedDate(fnd::Date date);

    // The inner scroll view holds its delegate weakly; this token stands for the control's
    // lifetime, so the ruler never calls into a control that is gone.
    std::shared_ptr<int> delegateToken_ = std::make_shared<int>(0);

    fnd::Date startDate_, markerDate_, endDate_, currentSelectedDate_;
    std::weak_ptr<TQClockScrollViewDelegate> delegate_;
    bool clockEditingAllowed_ = false;
    bool muteTillEndScrollAnimation_ = true;
    bool isEditable_ = true;
    int tickCount_ = 0;
    int markerTick_ = -1;  // none
    // The views of the ticks from firstTick_ on, and the spare ones, hidden: all owned by
    // the tick container, which the control holds.
    int firstTick_ = 0;
    std::deque<ui::View*> ticks_;
    std::vector<ui::View*> spareTicks_;
    int markerOffset_ = 0;
    int playedIndex_ = 0;
    bool reported_ = false;

    // Parts are built in the order below and are null until then.
    std::shared_ptr<ClockView> clockView_;
    std::shared_ptr<ui::View> redIndicatorView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::ImageView> badgeView_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::ImageView> leftArrowView_;
    std::shared_ptr<ui::ImageView> rightArrowView_;
};
