#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

// The time axis that a curve view lays along its bottom edge: a long line with an hour
// mark and an "HH:mm" label for every full hour after the start (x 0 is the start, one
// point per minute), left out up to the marker limit, where the live graph's drink icons
// stand. Built entirely when made; the labels hang below the view's own bounds.
class XaxisView : public ui::View {
public:
    // Hours marked after the start.
    static constexpr int kHours = 99;
    static constexpr int kLineTag = 1000;

    // Where marks are left out besides the marker limit: beyond `end` (when given), and
    // wherever a mark's label would overlap one of the `obstacles` (rects in the axis's
    // own coordinates).
    struct Exclusions {
        std::optional<int> end;
        std::vector<gfx::Rect> obstacles;
        bool operator==(const Exclusions&) const = default;
    };

    // The original's initWithFrame:startDate:andIsInHistoryMode:andMarkerLimit:. The
    // history flag is not read: the caller expresses it through the marker limit.
    XaxisView(gfx::Rect frame, fnd::Date startDate, bool isInHistoryMode, int markerLimit,
              const Exclusions& exclusions = {});

    // Gives the axis another width, as if it had been made with it: its line reaches as
    // far past the new right edge (the marks do not depend on the width).
    void setAxisWidth(float width);

    // Points per minute; the marks are placed at creation, so a later change moves nothing.
    int lineOffset() const { return lineOffset_; }
    void setLineOffset(int offset) { lineOffset_ = offset; }
    int leftPadding() const { return leftPadding_; }
    void setLeftPadding(int padding) { leftPadding_ = padding; }

private:
    int leftPadding_ = 40;
    int lineOffset_ = 1;
};
