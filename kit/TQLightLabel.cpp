/*
 * Applies the light weight through applyLabelWeight, either in the default constructor or once the
 * base class has been woken.
 */
#include "kit/TQLightLabel.h"

#include "kit/TQLabelWeight.h"
#include "kit/UIFontTQ.h"

TQLightLabel::TQLightLabel() : ui::Label(gfx::Rect{}) { postInitialize(); }

TQLightLabel::TQLightLabel(gfx::Rect frame) : ui::Label(frame) {}

void TQLightLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    postInitialize();
}

void TQLightLabel::postInitialize() { applyLabelWeight(*this, &tqLightFont); }
