/*
 * Turns the offset of an inner scroll view into a value and back, and shows, clicks and reports
 * that value. Moves by finger, tap or code all become a content offset; the scroll callback reads
 * it with currentIndex and passes the index to scrolledToIndex. Values run against the offset:
 * value = max_ − index, and offsetForValue is the way back. The setters that touch subviews return
 * early until setupView has run. The mute flag links animated moves to the clicks: it is set as a
 * move starts and cleared when it ends or a drag begins.
 */
#include "controls/TQSideScrollView.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "kit/SoundCall.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr float kSideInset = 30.0f;
constexpr float kDisplayRise = 28.0f;
constexpr float kDisplayHeight = 64.0f;
constexpr float kDisplayFontSize = 54.0f;
constexpr float kBaseLineFromBottom = 40.0f;
constexpr float kTickWidth = 2.0f;
constexpr float kTickHeight = 8.0f;
constexpr int kTickStep = 5;
// Per mille. It sets both the colour change and the scale of the red bar, so changing it moves
// both.
constexpr double kLimit = 0.6;
constexpr double kFadeDuration = 0.4;
constexpr const char* kClick = "klick.caf";
constexpr float kClickVolume = 0.01f;

struct TypeSettings {
    int min, max;
    const char* suffix;
    const char* title;  // none: the display keeps its first text
    bool showsPeak;
};

// By type; the sex ruler shows names, not numbers.
constexpr TypeSettings kTypes[] = {
    {0, 1, "", "KÖN", false},          {40, 220, "kg", "VIKT", false}, {50, 220, "cm", "LÄNGD", false},
    {18, 120, "år", "ÅLDER", false},  {0, 100, "cl", nullptr, true},  {0, 1000, "%", nullptr, true},
};
constexpr int kTypeCount = static_cast<int>(std::size(kTypes));

// Guards the index into kTypes, whose rows must stay in the order of the type numbers.
bool isSupported(int type) { return type >= 0 && type < kTypeCount; }

// "%.01f" with a decimal comma.
std::string tenthsWithComma(double value) {
    // The caller passes an int times 0.1, a dozen characters at most, so the buffer is ample. 5.2
    // becomes "5,2".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.01f", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

}  // namespace

std::shared_ptr<TQSideScrollView> TQSideScrollView::initWithType(int type) {
    auto view = std::make_shared<TQSideScrollView>(type);
    // setupView takes shared and weak references to the view, so it runs once a shared_ptr owns
    // the view and not in the constructor.
    view->setupView();
    return view;
}

TQSideScrollView::TQSideScrollView(int type)
    : ui::View(gfx::Rect(0, 0, kWidth, kHeight)), type_(type), lineSpacing_(type == 0 ? 70 : 10) {}

TQSideScrollView::~TQSideScrollView() = default;

void TQSideScrollView::setupView() {
    // A second build would add another set of subviews and a second tap recogniser.
    if (builtUp_) return;
    builtUp_ = true;

    const float w = width(*this);
    const float h = height(*this);
    setBackgroundColor(gfx::Color::clear());

    textViewLabel_ = std::make_shared<CoreTextViewLabel>(
        gfx::Rect(kSideInset, -kDisplayRise, w - 2 * kSideInset, kDisplayHeight));
    textViewLabel_->setFontTypeSize("DINNextLTPro-UltraLight", "otf", kDisplayFontSize);
    textViewLabel_->setBackgroundColor(gfx::Color::clear());
    textViewLabel_->textLayer()->setNeedsDisplay();
    addSubview(textViewLabel_);

    auto baseLine = std::make_shared<ui::View>(gfx::Rect(kSideInset, h - kBaseLineFromBottom, w - 2 * kSideInset, 2));
    baseLine->setBackgroundColor(gfx::Color::white(1.0f, 0.4f));
    addSubview(baseLine);
    baseLine_ = baseLine.get();

    auto marker = std::make_shared<ui::View>(gfx::Rect(0, 0, 2, 6));
    marker->setBackgroundColor(gfx::Color::whiteColor());
    addSubview(marker);
    setBottom(*marker, top(*baseLine));
    // Centring needs the superview, so the marker is added first.
    centerHorizontallyInSuperview(*marker);
    selectionMarker_ = marker.get();

    leftArrowView_ = std::make_shared<ui::ImageView>(gfx::Image::named("left_arrow"));
    setOrigin(*leftArrowView_, {kSideInset, bottom(*baseLine) + 4});
    addSubview(leftArrowView_);

    rightArrowView_ = std::make_shared<ui::ImageView>(gfx::Image::named("right_arrow"));
    setRight(*rightArrowView_, w - kSideInset);
    setTop(*rightArrowView_, bottom(*baseLine) + 4);
    addSubview(rightArrowView_);

    auto bar = std::make_shared<ui::View>(gfx::Rect(w - kSideInset, bottom(*baseLine) + 2, 0, 2));
    bar->setBackgroundColor(tqRedColor());
    bar->setHidden(true);
    addSubview(bar);
    redIndicatorView_ = bar.get();

    // Must come before the ticks, whose number depends on min_ and max_. An unsupported type
    // leaves both as they were, 0 by default, and gets a single tick.
    if (isSupported(type_)) {
        const TypeSettings& settings = kTypes[type_];
        max_ = settings.max;
        min_ = settings.min;
        unitSuffix_ = settings.suffix;
        if (settings.title) textViewLabel_->textLayer()->setString(settings.title);
        if (settings.showsPeak) bar->setHidden(false);
    } else {
        fnd::logLine("TQSideScrollView: unsupported ruler type " + std::to_string(type_) +
                     "; it shows the single value 0");
    }

    scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(kSideInset, 0, w - 2 * kSideInset, h));
    scrollView_->setDelegate(weakAs<TQSideScrollView>());
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(sharedAs<TQSideScrollView>(), &TQSideScrollView::handleTap);
    addGestureRecognizer(tap);

    // The sex ruler has a tick per step; the others one every five steps, counted down
    // from the maximum. Age's range is not a multiple of five, so its content runs two
    // steps past the last tick to reach the minimum.
    const int count = type_ == 0 ? max_ - min_ : (max_ - min_) / kTickStep;
    const int tickDistance = type_ == 0 ? lineSpacing_ : kTickStep * lineSpacing_;
    // Half the visible width lies before the first tick, so offset 0 puts that tick under the
    // marker: with 260 points visible it sits at 130, which is 160 in the control. Ticks and
    // content are laid out once; a later setMin or setMax changes the reading, not the length of
    // the ruler.
    const float visible = width(*scrollView_);
    for (int k = 0; k <= count; ++k) {
        auto tick = std::make_shared<ui::View>(gfx::Rect(0, top(*baseLine), kTickWidth, kTickHeight));
        tick->setBackgroundColor(tqMarkerColor());
        setCenterX(*tick, visible / 2 + static_cast<float>(k * tickDistance));
        scrollView_->addSubview(tick);
    }
    // One visible width plus the whole travel, so the greatest offset equals the travel. Weight
    // has (220 − 40) / 5 = 36 gaps of 50 points; offset 1800 is index 180, value 40.
    double contentWidth = static_cast<double>(visible) + static_cast<double>(count) * tickDistance;
    // (120 − 18) / 5 gives 20 gaps, 1000 points, ending at 20 years; 20 points more reach 18.
    if (type_ == 3) contentWidth += 2.0 * lineSpacing_;
    scrollView_->setContentSize({static_cast<float>(fnd::saturatingCast<int>(contentWidth)), height(*scrollView_)});
}

// Rounds to the nearest step, a half step going to the higher index. At 10 points a step, offset
// 14 gives floor(0.9) + 1 = 1 and offset 15 gives floor(1.0) + 1 = 2. Returns 0 before the scroll
// view exists.
int TQSideScrollView::currentIndex() const {
    if (!scrollView_) return 0;
    const float offset = scrollView_->contentOffset().x;
    const float index = std::floor((offset - static_cast<float>(lineSpacing_ / 2)) / static_cast<float>(lineSpacing_));
    return fnd::saturatingCast<int>(index + 1.0f);
}

void TQSideScrollView::scrolledToIndex(int index) {
    // Keeps the view alive to the end of the call, even if the delegate lets go of its last other
    // reference.
    auto keep = sharedAs<TQSideScrollView>();
    if (index != previousIndex_ && !muteTillEndScrollAnimation_) playEffectVolume(kClick, kClickVolume);
    // Recorded while muted too, so that no late click follows for steps already passed.
    previousIndex_ = index;

    std::string text;
    float reported = 0.0f;
    if (type_ == 0) {
        text = index == 0 ? "KVINNA" : "MAN";
        reported = static_cast<float>(index);
    } else {
        const int value = max_ - index;
        if (type_ == 5) {
            // Steps are tenths of a percent: 52 shows "5,2 %" and reports 5.2. The texts for the
            // two ends are literals, so they do not follow a changed min_ or max_.
            const double percent = value * 0.1;
            if (value < min_)
                text = "0,0 " + unitSuffix_;
            else if (value > max_)
                text = "100,0 " + unitSuffix_;
            else
                text = tenthsWithComma(percent) + " " + unitSuffix_;
            reported = static_cast<float>(percent);
        } else {
            // Only the text is clamped: 225 on the weight ruler shows 220 kg and reports 225.
            const int shown = value < min_ ? min_ : (value > max_ ? max_ : value);
            text = std::to_string(shown) + " " + unitSuffix_;
            reported = static_cast<float>(value);
        }
    }
    if (textViewLabel_) textViewLabel_->textLayer()->setString(text);
    if (auto d = delegate()) d->tqSideScrollViewDidScrollToValue(*this, reported);
}

// Weight 80 gives (220 − 80) × 10 = 1400, which currentIndex reads back as 140. The wider integer
// keeps the subtraction from overflowing for extreme values.
float TQSideScrollView::offsetForValue(int value) const {
    // Whole steps, in integers, as the ruler counts them.
    const long long steps = static_cast<long long>(max_) - value;
    return static_cast<float>(steps * lineSpacing_);
}

void TQSideScrollView::setScrollViewOffsetAnimatedAnimated(int value, bool animated) {
    if (!scrollView_) return;
    // Set before the offset changes, so that the first step of the move is already silent.
    if (animated) muteTillEndScrollAnimation_ = true;
    scrollView_->setContentOffset({offsetForValue(value), 0}, animated);
}

void TQSideScrollView::setScrollStartValue(int value) {
    if (!scrollView_) return;
    scrollView_->setContentOffset({offsetForValue(value), 0});
}

void TQSideScrollView::setHeaderValueText(const std::string& text) {
    if (textViewLabel_) textViewLabel_->textLayer()->setString(text);
}

void TQSideScrollView::setIndicatorValue(float perMille) {
    // One check covers the marker and the bar as well, since setupView makes all three.
    if (!textViewLabel_) return;
    const gfx::Color colour = static_cast<double>(perMille) > kLimit ? tqRedColor() : gfx::Color::whiteColor();
    textViewLabel_->textLayer()->setForegroundColor(colour);
    selectionMarker_->setBackgroundColor(colour);

    const float ruler = width(*this) - 2 * kSideInset;
    // Linear, with the limit at half the ruler: on 260 points, 0.3 gives 0.3 × 130 / 0.6 = 65
    // points. From 1.2 upwards the bar fills the whole line.
    const double grown = perMille * (ruler * 0.5) / kLimit;
    // A peak below zero or not a number has no length to show; a bar of negative width
    // would be drawn as a positive one, and NaN would take the whole line.
    const float barWidth = !(grown > 0) ? 0.0f : grown < ruler ? static_cast<float>(grown) : ruler;
    setWidth(*redIndicatorView_, barWidth);
    // Follows the width change, so that the right end stays fixed and the bar grows leftwards.
    setRight(*redIndicatorView_, width(*this) - kSideInset);
}

void TQSideScrollView::setEditable(bool editable) {
    // The scroll view is made after the other views faded here, so once it exists they do too.
    if (!scrollView_) return;
    std::weak_ptr<TQSideScrollView> weak = sharedAs<TQSideScrollView>();
    ui::View::animateWithDurationAnimations(kFadeDuration, [weak, editable] {
        auto self = weak.lock();
        if (!self) return;
        const float dim = editable ? 1.0f : 0.5f, gone = editable ? 1.0f : 0.0f;
        self->leftArrowView_->setAlpha(gone);
        self->rightArrowView_->setAlpha(gone);
        self->scrollView_->setAlpha(dim);
        self->baseLine_->setAlpha(dim);
        self->selectionMarker_->setAlpha(dim);
        self->redIndicatorView_->setAlpha(gone);
    });
}

void TQSideScrollView::handleTap(fnd::Object* sender) {
    auto keep = sharedAs<TQSideScrollView>();
    const int value = max_ - currentIndex();
    int target = 0;
    if (type_ == 0 && switchOnTap_) {
        // Value 1 is index 0, "KVINNA"; the tap then goes to min_, offset 70, "MAN", and the next
        // one back.
        target = value >= 1 ? min_ : max_;
    } else {
        auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender);
        // A sender that is no gesture recogniser counts as a tap at 0, in the left half.
        const float x = recognizer ? recognizer->locationInView(this).x : 0.0f;
        const float half = width(*this) * 0.5f;
        if (x <= half) {
            target = value - 1;
            // At either end of the range the tap ends without a move, a message or a click.
            if (target < min_) return;
        } else {
            target = value + 1;
            if (target > max_) return;
        }
    }
    setScrollViewOffsetAnimatedAnimated(target, true);
    if (auto d = delegate()) d->tqSideScrollViewDidTap(*this);
    // The animated move has muted the steps, so the tap plays its own click.
    playEffectVolume(kClick, kClickVolume);
}

void TQSideScrollView::scrollViewDidScroll(ui::ScrollView&) { scrolledToIndex(currentIndex()); }

void TQSideScrollView::scrollViewWillBeginDragging(ui::ScrollView&) { muteTillEndScrollAnimation_ = false; }

void TQSideScrollView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) {
    auto keep = sharedAs<TQSideScrollView>();
    if (auto d = delegate()) d->tqSideScrollViewDidEndDraggingWillDecelerate(*this, decelerate);
}

void TQSideScrollView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    auto keep = sharedAs<TQSideScrollView>();
    if (auto d = delegate()) d->tqSideScrollViewDidEndDecelerating(*this);
}

void TQSideScrollView::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    auto keep = sharedAs<TQSideScrollView>();
    if (auto d = delegate()) d->tqSideScrollViewDidEndScrollingAnimation(*this);
    // Cleared after the delegate's turn, so an immediate move it makes in that callback stays
    // silent.
    muteTillEndScrollAnimation_ = false;
}
