/*
 * Sets the ultra-light weight by way of applyLabelWeight; the default constructor and awakeFromNib
 * both reach it through postInitialize.
 */
#include "kit/TQUltraLightLabel.h"

#include "kit/TQLabelWeight.h"
#include "kit/UIFontTQ.h"

TQUltraLightLabel::TQUltraLightLabel() : ui::Label(gfx::Rect{}) { postInitialize(); }

TQUltraLightLabel::TQUltraLightLabel(gfx::Rect frame) : ui::Label(frame) {}

void TQUltraLightLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    postInitialize();
}

void TQUltraLightLabel::postInitialize() { applyLabelWeight(*this, &tqUltraLightFont); }
