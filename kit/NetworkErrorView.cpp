/*
 * Shows a fixed message, measured and centred again on each layout.
 */
#include "kit/NetworkErrorView.h"

#include "kit/ReplacementLabelStyle.h"
#include "kit/UIViewTornsval.h"
#include "platform/ui/ImageView.h"

NetworkErrorView::NetworkErrorView(gfx::Rect frame) : ui::View(frame) {
    containerView_ = buildReplacementBackground(*this);

    label_ = std::make_shared<ui::Label>(gfx::Rect{});
    applyReplacementLabelStyle(*label_);
    label_->setText("Kunde inte ansluta till servern.\n\nKontrollera din internetanslutning\noch försök igen.");
    label_->setTextAlignment(gfx::TextAlignment::Center);
    // The text has four lines, counting the blank one.
    label_->setNumberOfLines(4);
    containerView_->addSubview(label_);
}

void NetworkErrorView::layoutSubviews() {
    ui::View::layoutSubviews();
    label_->sizeToFit();
    // The container has no size, so the label spreads evenly around its origin: one 200 wide
    // starts at x -100.
    centerInSuperview(*label_);
}
