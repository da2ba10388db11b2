/*
 * Hands the label and the bold font function to applyLabelWeight, at default construction or after
 * the interface file wakes it.
 */
#include "kit/TQBoldLabel.h"

#include "kit/TQLabelWeight.h"
#include "kit/UIFontTQ.h"

TQBoldLabel::TQBoldLabel() : ui::Label(gfx::Rect{}) { postInitialize(); }

TQBoldLabel::TQBoldLabel(gfx::Rect frame) : ui::Label(frame) {}

void TQBoldLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    postInitialize();
}

void TQBoldLabel::postInitialize() { applyLabelWeight(*this, &tqBoldFont); }
