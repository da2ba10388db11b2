#include "graph/GraphView.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "graph/XaxisView.h"
#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "kit/Utilities.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Drawing further than this outside the asked rect shows nothing (a 2-point line's miter
// joins reach 10 points at most).
constexpr float kDrawMargin = 20.0f;

}  // namespace

std::string GraphView::perMilleMarkerText(float value) {
    // A trace of alcohol still reads as something.
    if (!(value >= 0.01)) return "0,01‰";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.02f", static_cast<double>(value));
    std::string text(buffer);
    std::replace(text.begin(), text.end(), '.', ',');
    return text + "‰";
}

GraphView::GraphView(gfx::Rect frame) : ui::View(frame), gregorianCalendar_(fnd::Calendar::gregorian()) {
    const float w = frame.width();
    const float h = frame.height();
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);

    salaryToPixelConversionConstant_ = static_cast<float>(0.8 / static_cast<double>(h));
    limitValue_ = static_cast<float>(static_cast<double>(h) - static_cast<double>(h) * (0.6 / 0.8));

    positionMarkerView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, kMarkerWidth, h));
    positionMarkerView_->setBackgroundColor(gfx::Color::clear());
    addSubview(positionMarkerView_);
    positionMarkerView_->setHidden(true);

    achievementMarker_ = std::make_shared<ui::View>(gfx::Rect(20, 0, w, 2));
    addSubview(achievementMarker_);
    achievementMarker_->setHidden(true);

    drawRedMarkerLine();
}

GraphView::~GraphView() {
    if (redrawTimer_) redrawTimer_->invalidate();
}

void GraphView::drawRedMarkerLine() {
    redMarkerLine_ = std::make_shared<ui::View>(
        gfx::Rect(0, 30, static_cast<float>(graphWidth_) + kRedLineWidth, 2));
    redMarkerLine_->setBackgroundColor(tqRedColor());
    setCenterY(*redMarkerLine_, limitValue_);
    addSubview(redMarkerLine_);
}

std::shared_ptr<User> GraphView::period() const {
    if (user_) return user_;
    return User::updateActiveUser(fnd::Date::now());
}

void GraphView::redrawGraph() {
    drinksData_.clear();
    const std::shared_ptr<User> u = period();
    if (u) {
        bacCalculator_.setUser(u);
        const auto sessions = u->sessionsSortedByDate();
        drinkCoordinates_.clear();
        std::optional<fnd::Date> origin;
        const auto drinks = u->drinksSortedByDate();
        if (!drinks.empty() && drinks.front()) origin = drinks.front()->date();

        // One counter across all sessions, so every sample keeps its minute on the scale.
        long k = 0;
        for (const auto& session : sessions) {
            auto sessionDrinks = session->drinksSortedByDate();
            // A session without drinks would give 0 for ever and never end its run: it
            // adds nothing (the rebuild makes sessions only around drinks).
            if (sessionDrinks.empty()) continue;
            drinksData_.insert(drinksData_.end(), sessionDrinks.begin(), sessionDrinks.end());
            bacCalculator_.setDrinks(std::move(sessionDrinks));
            if (!origin) continue;

            // The session's run ends with its first negative sample (or one that is not
            // a number). The values come in batches, each reading the drinks once.
            bool ended = false;
            size_t batch = 256;
            while (!ended && k < kMaximumSamples) {
                std::vector<fnd::Date> dates;
                dates.reserve(batch);
                for (size_t j = 0; j < batch; ++j) dates.push_back(*origin + static_cast<double>(k + static_cast<long>(j)) * 60.0);
                const std::vector<float> values = bacCalculator_.alcholInBodyAtDates(dates);
                for (size_t j = 0; j < values.size() && k < kMaximumSamples; ++j) {
                    const float v = k == 0 ? 0.0f : values[j];
                    drinkCoordinates_.push_back(v);
                    ++k;
                    if (!(v >= 0.0f)) {
                        ended = true;
                        break;
                    }
                }
                batch = std::min<size_t>(batch * 2, 16384);
            }
        }
        // Sessions that all hold no drinks: nothing to show, and nothing changes.
        if (!sessions.empty() && drinksData_.empty()) return;

        graphWidth_ = static_cast<int>(k) * lineOffset_ + 2 * leftPadding_;
        gfx::Rect f = frame();
        setFrame(gfx::Rect(f.x(), f.y(), graphWidth_ > kMinimumWidth ? static_cast<float>(graphWidth_) : kMinimumWidth,
                           f.height()));
    }
    // A rebuild that gives the curve it has (a refresh with no drink changed) draws
    // nothing again; otherwise all of it is to be drawn again: of a view as wide as
    // before, what is in sight now and the rest when it is scrolled to.
    DrawnCurve curve{drinkCoordinates_, {}, leftPadding_, lineOffset_, thickness_, bounds().size, user_.get(),
                     isInHistoryMode_};
    for (const auto& drink : drinksData_) curve.drinks.emplace_back(drink.get(), drink ? drink->date() : std::nullopt);
    if (rebuiltCurve_ && *rebuiltCurve_ == curve) return;
    rebuiltCurve_ = std::move(curve);
    setNeedsDisplayInRect(bounds());
}

void GraphView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    if (!drinksData_.empty()) {
        drawGraph(context, drinkCoordinates_, rect);
        drawGraphDots(context);
        if (drawAchievementLine_) drawAchievements();
    } else {
        positionMarkerView_->setHidden(true);
    }
    placeXAxis();
}

float GraphView::calculateYCoordinateForAlcocholAmount(float amount) const {
    return frame().height() - amount / salaryToPixelConversionConstant_;
}

float GraphView::calculateAlcoholAmountForYvalue(float y) const { return y * salaryToPixelConversionConstant_; }

int GraphView::calculateLeftOffset() const {
    int minute = 0;
    if (!drinksData_.empty() && drinksData_.front()) {
        if (auto date = drinksData_.front()->date())
            minute = gregorianCalendar_.components(fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, *date).minute;
    }
    return minute + 60 * lineOffset_;
}

void GraphView::gatherActivePeriodDrinks() {
    auto active = User::updateActiveUser(fnd::Date::now());
    if (!active) return;
    for (const auto& session : active->sessionsSortedByDate()) {
        auto drinks = session->drinksSortedByDate();
        drinksData_.insert(drinksData_.end(), drinks.begin(), drinks.end());
    }
}

int GraphView::pixelForDate(fnd::Date date) {
    if (drinksData_.empty()) gatherActivePeriodDrinks();
    std::optional<fnd::Date> first;
    if (!drinksData_.empty() && drinksData_.front()) first = drinksData_.front()->date();
    // Without a first drink there is no origin: the date stands where the first drink would.
    if (!first) return leftPadding_;
    const int minutes = gregorianCalendar_.components(fnd::kCalendarUnitMinute, *first, date).minute;
    return leftPadding_ + lineOffset_ * minutes;
}

void GraphView::drawGraph(gfx::Context& context, const std::vector<float>& samples, const gfx::Rect& rect) {
    const size_t n = samples.size();
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = static_cast<float>(leftPadding_ + static_cast<long>(i) * lineOffset_);
        ys[i] = calculateYCoordinateForAlcocholAmount(samples[i]);
    }
    const float limit = calculateYCoordinateForAlcocholAmount(0.6f);
    const float bottomEdge = frame().height();
    const bool live = user_ == nullptr;
    if (live) drawnPresentX_ = pixelForDate(fnd::Date::now());
    const float nowX = live ? static_cast<float>(*drawnPresentX_) : 0.0f;
    const float minX = rect.minX() - kDrawMargin;
    const float maxX = rect.maxX() + kDrawMargin;

    context.saveGState();
    context.setLineWidth(thickness_);
    context.setStrokeColor(gfx::Color::whiteColor());
    context.beginPath();

    bool dashStarted = false;
    for (size_t i = 0; i < n; ++i) {
        // Past the asked rect nothing more shows.
        if (i > 0 && xs[i - 1] > maxX) break;
        bool switched = false;
        if (i == 0 || ys[i] == bottomEdge) context.moveToPoint(xs[i], ys[i]);
        if (i >= 1) {
            if (ys[i - 1] > limit && ys[i] <= limit) {
                context.addLineToPoint(xs[i - 1] + 0.5f, limit);
                context.strokePath();
                context.setStrokeColor(tqRedColor());
                context.beginPath();
                context.moveToPoint(xs[i - 1] + 0.5f, limit);
                context.addLineToPoint(xs[i], ys[i]);
                switched = true;
            } else if (ys[i - 1] < limit && ys[i] > limit) {
                context.strokePath();
                context.setStrokeColor(gfx::Color::whiteColor());
                context.beginPath();
                context.moveToPoint(xs[i], limit);
                switched = true;
            }
        }
        if (live && i >= 1 && xs[i] > nowX && !dashStarted) {
            context.strokePath();
            static constexpr std::array<float, 2> kDash{4.0f, 4.0f};
            context.setLineDash(0.0f, kDash);
            context.beginPath();
            context.moveToPoint(xs[i - 1], ys[i - 1]);
            context.addLineToPoint(xs[i], ys[i]);
            dashStarted = true;
        } else if (!switched) {
            // A solid segment wholly left of the asked rect is skipped: the path just moves
            // on (a dashed one is kept, so its pattern stays in step).
            if (!dashStarted && i >= 1 && xs[i] < minX)
                context.moveToPoint(xs[i], ys[i]);
            else
                context.addLineToPoint(xs[i], ys[i]);
        }
    }
    context.strokePath();
    context.restoreGState();
}

void GraphView::drawGraphDots(gfx::Context& context) {
    auto u = bacCalculator_.user();
    if (!u) return;
    context.saveGState();
    for (const auto& session : u->sessionsSortedByDate()) {
        auto drinks = session->drinksSortedByDate();
        bacCalculator_.setDrinks(drinks);
        for (const auto& drink : drinks) {
            auto date = drink->date();
            if (!date) continue;
            const float v = bacCalculator_.alcholInBodyAtDate(*date);
            const float x = static_cast<float>(pixelForDate(*date));
            const float y = calculateYCoordinateForAlcocholAmount(v);
            const gfx::Color colour =
                static_cast<double>(v) >= kRedDotPerMille ? tqRedColor() : gfx::Color::whiteColor();
            context.setFillColor(colour);
            context.setStrokeColor(colour);
            context.fillEllipseInRect(gfx::Rect(x - 5, y - 5, kDotDiameter, kDotDiameter));
        }
    }
    context.restoreGState();
}

void GraphView::drawAchievements() {
    auto& marker = *achievementMarker_;
    marker.setHidden(false);
    removeAllSubviews(marker);

    auto u = period();
    if (!u) return;
    const auto sessions = u->sessionsSortedByDate();
    float m = 0.0f;
    for (const auto& session : sessions) {
        if (auto peak = session->globalMaxima(); peak && peak->value() > m) m = peak->value();
    }
    if (!sessions.empty() && m > 0.5f) return;

    setWidth(marker, width(*this));
    auto pattern = std::make_shared<ui::View>(marker.bounds());
    if (auto image = gfx::Image::named("green_dash_pattern")) pattern->setBackgroundColor(gfx::Color::pattern(image));
    marker.addSubview(pattern);

    const float g = static_cast<float>(Utilities::gradeForAlcholol(m));
    if (!(g > 0.0f)) return;
    setCenterY(marker, calculateYCoordinateForAlcocholAmount(static_cast<float>(g / 10.0)));
    if (g <= 5.0f) {
        const float markerCentre = centerY(marker);
        for (int i = static_cast<int>(g); i <= 5; ++i) {
            auto star = std::make_shared<ui::ImageView>(gfx::Image::named("star"));
            const float level = calculateYCoordinateForAlcocholAmount(static_cast<float>(i / 10.0));
            setBottom(*star, -2.0f - (markerCentre - level));
            setLeft(*star, 0);
            marker.addSubview(star);
        }
    }
}

void GraphView::placeXAxis() {
    fnd::Date d = fnd::Date::now();
    if (!drinksData_.empty() && drinksData_.front()) {
        if (auto date = drinksData_.front()->date()) d = *date;
    }
    const int m = gregorianCalendar_.components(fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, d).minute;
    const fnd::Date start = d + static_cast<double>(-60 * m - 3600);
    const int markerLimit = isInHistoryMode_ ? 0 : pixelOffsetLimit_;
    const float h = frame().height();
    const gfx::Rect axisFrame(0, h - 5, frame().width(), 10);
    XaxisView::Exclusions exclusions;
    if (!isInHistoryMode_) {
        exclusions.end = hourMarkExclusions_.end;
        for (const gfx::Rect& r : hourMarkExclusions_.obstacles)
            exclusions.obstacles.push_back(r.offsetBy(-axisFrame.x(), -axisFrame.y()));
    }
    // The axis is made anew only when it would come out otherwise: a drawing pass that
    // only moves the dashed part of the curve keeps its hundred marks.
    AxisPlacement placement{start, markerLimit, isInHistoryMode_, axisFrame, std::move(exclusions)};
    auto current = xAxisView_.lock();
    if (current && current->superview() == this && placedAxis_) {
        if (*placedAxis_ == placement) return;
        // A curve of another length: the same marks, the line made to reach as far.
        AxisPlacement widened = *placedAxis_;
        widened.frame = placement.frame;
        if (widened == placement && placedAxis_->frame.origin == placement.frame.origin &&
            placedAxis_->frame.height() == placement.frame.height()) {
            current->setAxisWidth(placement.frame.width());
            placedAxis_ = std::move(placement);
            return;
        }
    }
    if (current) current->removeFromSuperview();
    auto axis = std::make_shared<XaxisView>(axisFrame, start, isInHistoryMode_, markerLimit, placement.exclusions);
    addSubview(axis);
    xAxisView_ = axis;
    placedAxis_ = std::move(placement);
}

void GraphView::startRedrawingGraphView() {
    if (redrawTimer_) return;
    redrawTimer_ = fnd::Timer::scheduledTimer(kMarkerInterval, true, shared_from_this(),
                                              [](fnd::Object& target, fnd::Timer& timer) {
                                                  static_cast<GraphView&>(target).drawCurrentPositonMarker(&timer);
                                              });
    redrawTimer_->fire();
    positionMarkerView_->setHidden(false);
}

void GraphView::stopRedrawingGraphView() {
    if (redrawTimer_) redrawTimer_->invalidate();
    redrawTimer_.reset();
    positionMarkerView_->setHidden(true);
}

void GraphView::drawCurrentPositonMarker(fnd::Timer*) {
    auto& marker = *positionMarkerView_;
    const fnd::Date now = fnd::Date::now();

    // The marker's parts are kept from tick to tick and only moved or changed: a tick
    // costs no new text unless the level's text changes.
    if (!markerLine_) {
        markerLine_ = std::make_shared<ui::View>(gfx::Rect(0, 0, 2, height(marker) + 6));
        markerLine_->setBackgroundColor(tqMarkerColor());
    }
    if (markerLine_->superview() != &marker) {
        removeAllSubviews(marker);
        marker.addSubview(markerLine_);
        centerHorizontallyInSuperview(*markerLine_);
    }

    auto active = User::updateActiveUser(now);
    // In live mode the level is the active period's: a tick that comes before the first
    // rebuild reads the same body as every later one.
    if (!user_ && active) bacCalculator_.setUser(active);
    BACCalculator::Drinks drinks;
    if (auto session = Session::currentSessionUser(now, active)) drinks = session->drinksSortedByDate();
    bacCalculator_.setDrinks(std::move(drinks));
    const float v = bacCalculator_.alcholInBodyAtDate(now);
    const float y = calculateYCoordinateForAlcocholAmount(v);

    if (v > 0.0f && !(static_cast<double>(v) > kRedDotPerMille)) {
        if (!markerLevel_) {
            markerLevel_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width(marker), 2));
            markerLevel_->setBackgroundColor(tqLightGreenColor());
        }
        setCenterY(*markerLevel_, y);
        if (markerLevel_->superview() != &marker) marker.addSubview(markerLevel_);

        const std::string text = perMilleMarkerText(v);
        if (!markerLabel_ || markerLabel_->superview() != &marker || markerLabel_->text() != text) {
            if (!markerLabel_) {
                markerLabel_ = std::make_shared<ui::Label>(gfx::Rect{});
                markerLabel_->setBackgroundColor(gfx::Color::clear());
                markerLabel_->setTextColor(tqGreenColor());
                markerLabel_->setFont(tqRegularFont(18));
            }
            markerLabel_->setFrame(gfx::Rect(right(*markerLevel_) + 5, 10, 60, 28));
            markerLabel_->setText(text);
            markerLabel_->sizeToFit();
        }
        setCenterY(*markerLabel_, centerY(*markerLevel_) + 3);
        if (markerLabel_->superview() != &marker) marker.addSubview(markerLabel_);
    } else {
        if (markerLevel_) markerLevel_->removeFromSuperview();
        if (markerLabel_) markerLabel_->removeFromSuperview();
    }

    const int presentX = pixelForDate(now);
    setCenterX(marker, static_cast<float>(presentX));
    // The dashed part of the curve starts at the present's minute: it is drawn anew only
    // when that has moved on since the curve was drawn, and only from there on (the dashes
    // beyond start a segment later).
    if (!drawnPresentX_) {
        setNeedsDisplay();
    } else if (*drawnPresentX_ != presentX) {
        const float from = static_cast<float>(std::min(*drawnPresentX_, presentX) - lineOffset_) - kDrawMargin;
        setNeedsDisplayInRect(gfx::Rect(from, 0, width(*this) - from, height(*this)));
    }
    bringSubviewToFront(&marker);
}
