/*
 * Shifts the drawing context before the inherited text drawing, then restores it afterwards.
 */
#include "kit/TQCoreTextLabel.h"

#include "platform/graphics/Context.h"

void TQCoreTextLabel::drawInContext(gfx::Context& context) {
    if (!font()) return;
    context.saveGState();
    context.translateCTM(0, 10);
    ui::TextLayer::drawInContext(context);
    context.restoreGState();
}
