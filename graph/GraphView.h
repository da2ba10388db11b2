#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graph/XaxisView.h"
#include "model/BACCalculator.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class Drink;
class User;

namespace gfx {
class Context;
}

// Told by a curve view when its curve has run out. The live graph answers with a refresh.
class GraphViewDelegate {
public:
    virtual ~GraphViewDelegate() = default;
    virtual void graphViewReachedZero() = 0;
};

// The per-mille curve of one drinking period over time: one sample per minute from the
// period's first drink, white below the 0.6 limit and red above it, a dot for every
// drink, a fixed red line at 0.6 and the time axis along the bottom.
//
// Scales: the full height at creation stands for 0.8 per mille (0 on the bottom edge, 0.6
// a quarter of the height from the top); horizontally lineOffset points per minute, the
// first drink at leftPadding. Give the view its final height when making it.
//
// Without a user (live mode) it draws the active period, dashes the part of the curve
// that lies after the present moment and keeps a now-marker with the current per mille
// up to date every 5 seconds; with a user (a past period) the curve is solid and there is
// no marker.
//
// Expected calling order: make it with its final frame; set drawAchievementLine, and the
// delegate (live) or user and isInHistoryMode (history); set leftPadding to the first
// drink's minute + 60; in live mode set pixelOffsetLimit; redrawGraph; size the scrolling
// area from graphWidth; in live mode start the marker while shown and stop it when gone.
//
// The view is as wide as the samples need (tens of thousands of points for a long
// period); it draws only the part it is asked for.
class GraphView : public ui::View {
public:
    static constexpr float kFullScalePerMille = 0.8f;
    static constexpr double kLimitPerMille = 0.6;
    static constexpr double kRedDotPerMille = 0.595;
    static constexpr float kMinimumWidth = 480.0f;
    static constexpr double kMarkerInterval = 5.0;
    static constexpr float kMarkerWidth = 80.0f;
    static constexpr float kRedLineWidth = 20000.0f;
    static constexpr float kDotDiameter = 10.0f;

    // The original's initWithFrame:. The frame fixes the vertical scale.
    explicit GraphView(gfx::Rect frame);
    ~GraphView() override;

    // ---- Properties
    // Not retained.
    std::shared_ptr<GraphViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GraphViewDelegate> delegate) { delegate_ = std::move(delegate); }
    float thickness() const { return thickness_; }
    void setThickness(float thickness) { thickness_ = thickness; }
    int lineOffset() const { return lineOffset_; }
    void setLineOffset(int offset) { lineOffset_ = offset; }
    int leftPadding() const { return leftPadding_; }
    void setLeftPadding(int padding) { leftPadding_ = padding; }
    bool drawAchievementLine() const { return drawAchievementLine_; }
    void setDrawAchievementLine(bool draw) { drawAchievementLine_ = draw; }
    // Written by redrawGraph.
    int graphWidth() const { return graphWidth_; }
    void setGraphWidth(int width) { graphWidth_ = width; }
    // None selects live mode (the active period).
    const std::shared_ptr<User>& user() const { return user_; }
    void setUser(std::shared_ptr<User> user) { user_ = std::move(user); }
    bool isInHistoryMode() const { return isInHistoryMode_; }
    void setIsInHistoryMode(bool history) { isInHistoryMode_ = history; }
    // Live mode: the x up to which the time axis shows no hour marks.
    int pixelOffsetLimit() const { return pixelOffsetLimit_; }
    void setPixelOffsetLimit(int limit) { pixelOffsetLimit_ = limit; }
    // Live mode: where else the time axis leaves its hour marks out: beyond an x, and
    // where a label would overlap one of the rects (both in this view's coordinates).
    const XaxisView::Exclusions& hourMarkExclusions() const { return hourMarkExclusions_; }
    void setHourMarkExclusions(XaxisView::Exclusions exclusions) { hourMarkExclusions_ = std::move(exclusions); }
    // Kept, not used.
    int smoothness() const { return smoothness_; }
    void setSmoothness(int smoothness) { smoothness_ = smoothness; }

    // ---- Operations
    // Rebuilds the samples from the period's sessions, sets graphWidth and the view's
    // width (at least 480), and asks for a redraw.
    void redrawGraph();
    // Draws the curve, the dots and, when enabled, the achievement line, then lays a new
    // time axis.
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    // x of a date: leftPadding + lineOffset × whole minutes from the first gathered drink.
    // Gathers the active period's drinks first when none are; leftPadding when there is
    // no drink at all.
    int pixelForDate(fnd::Date date);
    // y of a per-mille value: 0 on the bottom edge, 0.8 on the top edge.
    float calculateYCoordinateForAlcocholAmount(float amount) const;
    float calculateAlcoholAmountForYvalue(float y) const;
    int calculateLeftOffset() const;

    // The now-marker (live mode): a tick at once and every 5 seconds while it runs.
    void startRedrawingGraphView();
    void stopRedrawingGraphView();
    // The timer's action: places the marker at the present moment with the current per
    // mille, and asks for a redraw so the dashed part follows the present.
    void drawCurrentPositonMarker(fnd::Timer* timer);
    // The marker's text: "%.02f‰" with a decimal comma; a level below 0.01 reads "0,01‰".
    static std::string perMilleMarkerText(float value);

    // ---- What a caller can see of the state
    // The samples of the last rebuild, per mille, one per minute.
    const std::vector<float>& drinkCoordinates() const { return drinkCoordinates_; }
    // The drinks gathered by the last rebuild: each session's in date order, sessions in
    // start order.
    const std::vector<std::shared_ptr<Drink>>& drinksData() const { return drinksData_; }
    float salaryToPixelConversionConstant() const { return salaryToPixelConversionConstant_; }
    // y of the 0.6 line.
    float limitValue() const { return limitValue_; }
    const std::shared_ptr<ui::View>& positionMarkerView() const { return positionMarkerView_; }
    const std::shared_ptr<ui::View>& achievementMarker() const { return achievementMarker_; }
    const std::shared_ptr<ui::View>& redMarkerLine() const { return redMarkerLine_; }
    std::shared_ptr<XaxisView> xAxisView() const { return xAxisView_.lock(); }
    bool isRedrawingGraphView() const { return redrawTimer_ != nullptr; }

    // The most samples one rebuild takes (about two years of minutes): only a damaged
    // store, with alcohol that never runs out, comes near it.
    static constexpr long kMaximumSamples = 1'000'000;

private:
    void drawGraph(gfx::Context& context, const std::vector<float>& samples, const gfx::Rect& rect);
    void drawGraphDots(gfx::Context& context);
    void drawAchievements();
    void placeXAxis();
    void drawRedMarkerLine();
    // The period drawn: user, or the active one.
    std::shared_ptr<User> period() const;
    void gatherActivePeriodDrinks();

    std::weak_ptr<GraphViewDelegate> delegate_;
    float thickness_ = 2.0f;
    int lineOffset_ = 1;
    int leftPadding_ = 0;
    bool drawAchievementLine_ = true;
    int graphWidth_ = 0;
    std::shared_ptr<User> user_;
    bool isInHistoryMode_ = false;
    int pixelOffsetLimit_ = 0;
    XaxisView::Exclusions hourMarkExclusions_;
    int smoothness_ = 0;

    BACCalculator bacCalculator_;
    std::vector<std::shared_ptr<Drink>> drinksData_;
    std::vector<float> drinkCoordinates_;
    float salaryToPixelConversionConstant_ = 0.0f;
    float limitValue_ = 0.0f;
    // Owned by the view hierarchy (this view is their superview).
    std::weak_ptr<XaxisView> xAxisView_;
    // What the current time axis was made from.
    struct AxisPlacement {
        fnd::Date start;
        int markerLimit = 0;
        bool history = false;
        gfx::Rect frame;
        XaxisView::Exclusions exclusions;
        bool operator==(const AxisPlacement&) const = default;
    };
    std::optional<AxisPlacement> placedAxis_;
    // The x of the present moment when the live curve was last drawn.
    std::optional<int> drawnPresentX_;
    // What the last rebuild gave the curve to draw.
    struct DrawnCurve {
        std::vector<float> samples;
        std::vector<std::pair<const Drink*, std::optional<fnd::Date>>> drinks;
        int leftPadding = 0;
        int lineOffset = 0;
        float thickness = 0;
        gfx::Size size;
        const User* user = nullptr;
        bool history = false;
        bool operator==(const DrawnCurve&) const = default;
    };
    std::optional<DrawnCurve> rebuiltCurve_;
    // The now-marker's line, level and text, kept from tick to tick.
    std::shared_ptr<ui::View> markerLine_;
    std::shared_ptr<ui::View> markerLevel_;
    std::shared_ptr<ui::Label> markerLabel_;
    std::shared_ptr<ui::View> redMarkerLine_;
    // The run loop holds the timer; it holds this view weakly.
    std::shared_ptr<fnd::Timer> redrawTimer_;
    std::shared_ptr<ui::View> positionMarkerView_;
    std::shared_ptr<ui::View> achievementMarker_;
    fnd::Calendar gregorianCalendar_;
};
