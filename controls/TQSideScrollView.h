#pragma once

#include <memory>
#include <string>

#include "controls/TQSideScrollViewDelegate.h"
#include "kit/CoreTextViewLabel.h"
#include "platform/foundation/Object.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// A horizontal ruler that picks one whole number. Tick marks slide under a fixed centre
// marker; the user drags the ruler, lets it coast, or taps the left or right half to step
// down or up by one. The value under the marker shows above the ruler as a large number
// with its unit; every step clicks ("klick.caf" at 0.01) and is reported to the delegate.
//
// Types (fixed at creation):
//   0 sex      index 0 "KVINNA", 1 "MAN"   70 points a step
//   1 weight   40 … 220 kg                 10 points a step
//   2 height   50 … 220 cm
//   3 age      18 … 120 år
//   4 amount   0 … 100 cl                  shows the red peak bar
//   5 alcohol  0 … 1000 tenths of a percent, shown and reported in percent; red bar
// Offset 0 shows the maximum; the values fall towards the right end of the content, so
// dragging the ruler rightwards raises the value. The ruler does not snap: it may rest
// between two steps, and the nearest one counts (a half step goes to the lower value).
//
// The standard control is 320 × 76 points; its number display reaches 28 points above
// it, and the control does not clip.
class TQSideScrollView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 76.0f;

    // Makes and builds the control of that type at (0, 0, 320, 76). The owner then places
    // it and sets the delegate.
    static std::shared_ptr<TQSideScrollView> initWithType(int type);

    // Use initWithType, which also builds the control.
    explicit TQSideScrollView(int type);
    ~TQSideScrollView() override;

    // Builds the control's views; does nothing after the first call.
    void setupView();

    int type() const { return type_; }
    int min() const { return min_; }
    void setMin(int min) { min_ = min; }
    int max() const { return max_; }
    void setMax(int max) { max_ = max; }
    // Only for the sex ruler: a tap toggles between its two positions, wherever it lands.
    bool switchOnTap() const { return switchOnTap_; }
    void setSwitchOnTap(bool on) { switchOnTap_ = on; }
    // While YES no step clicks. An animated move sets it; the start of a drag and the end
    // of an animated move clear it. Owners may set it before moving several rulers.
    bool muteTillEndScrollAnimation() const { return muteTillEndScrollAnimation_; }
    void setMuteTillEndScrollAnimation(bool mute) { muteTillEndScrollAnimation_ = mute; }

    // Not retained.
    void setDelegate(std::weak_ptr<TQSideScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TQSideScrollViewDelegate> delegate() const { return delegate_.lock(); }

    // The inner horizontal scroll view; owners may move its offset directly.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    // The number display; owners may move it.
    const std::shared_ptr<CoreTextViewLabel>& textViewLabel() const { return textViewLabel_; }
    const std::shared_ptr<ui::ImageView>& leftArrowView() const { return leftArrowView_; }
    const std::shared_ptr<ui::ImageView>& rightArrowView() const { return rightArrowView_; }
    // The fixed parts under the ticks, as they are drawn.
    ui::View* baseLine() const { return baseLine_; }
    ui::View* selectionMarker() const { return selectionMarker_; }
    ui::View* redIndicatorView() const { return redIndicatorView_; }

    // Points of ruler per step of value.
    int lineSpacing() const { return lineSpacing_; }
    const std::string& unitSuffix() const { return unitSuffix_; }

    // The step under the centre marker.
    int currentIndex() const;
    // Shows the value of an index, clicks when the index changed (unless muted) and tells
    // the delegate; the ruler does not move.
    void scrolledToIndex(int index);
    // Moves the ruler to a value; an animated move mutes the clicks until it ends. For the
    // sex ruler the value is 1 − index (1 "KVINNA", 0 "MAN"). Values outside the range
    // are not clamped: the display shows the nearest end, the delegate the value itself.
    void setScrollViewOffsetAnimatedAnimated(int value, bool animated);
    // Moves the ruler to a value at once, without touching the mute flag.
    void setScrollStartValue(int value);
    // Any text in the display, until the next step.
    void setHeaderValueText(const std::string& text);
    // The projected peak, per mille: above 0.6 the number and the marker turn red; the red
    // bar grows leftwards from the right end of the base line, reaching the marker at 0.6.
    // A negative peak, or one that is not a number, leaves the bar empty.
    void setIndicatorValue(float perMille);
    // Fades (0.4 s) between the active look and the read-only one: ruler, base line and
    // marker at half strength, arrows and bar gone. Touches still work.
    void setEditable(bool editable);

    // The action of the control's tap recogniser.
    void handleTap(fnd::Object* sender);

    // ---- The inner scroll view's delegate
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

private:
    float offsetForValue(int value) const;

    int type_;
    int min_ = 0;
    int max_ = 0;
    bool switchOnTap_ = false;
    bool muteTillEndScrollAnimation_ = false;
    int lineSpacing_;
    std::string unitSuffix_;
    int previousIndex_ = 0;
    bool builtUp_ = false;
    std::weak_ptr<TQSideScrollViewDelegate> delegate_;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<CoreTextViewLabel> textViewLabel_;
    std::shared_ptr<ui::ImageView> leftArrowView_;
    std::shared_ptr<ui::ImageView> rightArrowView_;
    // Owned by the view hierarchy (this control's subviews), so never dangling while the
    // control lives.
    ui::View* baseLine_ = nullptr;
    ui::View* selectionMarker_ = nullptr;
    ui::View* redIndicatorView_ = nullptr;
};
