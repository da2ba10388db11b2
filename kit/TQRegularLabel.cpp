/*
 * Passes the regular font function to applyLabelWeight, so the label keeps its point size and
 * changes only its typeface.
 */
#include "kit/TQRegularLabel.h"

#include "kit/TQLabelWeight.h"
#include "kit/UIFontTQ.h"

TQRegularLabel::TQRegularLabel() : ui::Label(gfx::Rect{}) { postInitialize(); }

TQRegularLabel::TQRegularLabel(gfx::Rect frame) : ui::Label(frame) {}

void TQRegularLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    postInitialize();
}

void TQRegularLabel::postInitialize() { applyLabelWeight(*this, &tqRegularFont); }
