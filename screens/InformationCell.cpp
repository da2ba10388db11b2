/*
 * Builds a table row from an interface file and shows a grade on it as stars. Both constructors
 * end in build(), which takes the label, separator and accessory from the loaded objects and adds
 * a grade view of its own; later calls adjust those parts. Selection and layout both colour the
 * label, so whichever ran last decides what is seen.
 */
#include "screens/InformationCell.h"

#include <algorithm>

#include "kit/KitInterfaceClasses.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"

namespace {

constexpr int kMostStars = 5;

}  // namespace

InformationCell::InformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    build();
}

InformationCell::InformationCell(gfx::Rect frame) : ui::TableViewCell(frame) { build(); }

InformationCell::~InformationCell() = default;

void InformationCell::build() {
    // Must come before the load, which checks the file's owner by the registered class name.
    registerInterfaceClasses();
    // A faulty file is logged by the loader; the cell then stays a plain one.
    auto objects = ui::InterfaceLoader::load(kInterfaceName, this);
    if (!objects || objects->empty()) return;

    if (auto content = std::dynamic_pointer_cast<ui::View>(objects->front())) {
        if (ui::View* label = content->viewWithTag(kLabelTag)) {
            // viewWithTag() gives a plain pointer, so the cell takes its own share in the label
            // before keeping it.
            cellLabel_ = std::dynamic_pointer_cast<TQRegularLabel>(label->shared_from_this());
            if (!cellLabel_) fnd::logLine("InformationCell.json: the view with tag 1 is not a TQRegularLabel");
        }
        if (ui::View* separator = content->viewWithTag(kSeparatorTag))
            separatorView_ = separator->sharedAs<ui::View>();
        contentView().addSubview(content);
    }
    setBackgroundColor(gfx::Color::black());
    // The accessory is at index 2, so a file with fewer than three objects leaves the row without
    // one.
    if (objects->size() >= 3)
        if (auto accessory = std::dynamic_pointer_cast<ui::View>((*objects)[2])) setAccessoryView(accessory);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    gradeView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, 55, 11));
    // Hidden until setGrade() runs, so a row that is never graded shows no stars.
    gradeView_->setHidden(true);
    contentView().addSubview(gradeView_);
    colorForLabel_ = gfx::Color::whiteColor();
}

void InformationCell::setSelectedAnimated(bool selected, bool animated) {
    ui::TableViewCell::setSelectedAnimated(selected, animated);
    if (cellLabel_) cellLabel_->setTextColor(selected ? gfx::Color::darkGray() : colorForLabel_);
}

void InformationCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (separatorView_) setBottom(*separatorView_, height(*this));
    if (cellLabel_) cellLabel_->setTextColor(colorForLabel_);
    if (gradeView_) {
        // Centre first, then shift: the other way round the centring would undo the 2 points.
        centerVerticallyInSuperview(*gradeView_);
        setTop(*gradeView_, top(*gradeView_) - 2);
        setRight(*gradeView_, kGradeViewRight);
    }
}

void InformationCell::setGrade(int grade) {
    if (!gradeView_) return;
    gradeView_->setHidden(false);
    grade_ = grade;
    // The old stars go before the early return, so a change from grade 2 to 6 leaves none behind.
    removeAllSubviews(*gradeView_);
    if (grade > kMostStars) return;
    // A grade below 1 shows as many stars as grade 1: a sixth star would stand outside
    // the grade view.
    const int fewest = std::max(grade, 1);
    // Fills from the right: grade 3 runs k = 5, 4, 3 and leaves the two leftmost places empty.
    for (int k = kMostStars; k >= fewest; --k) {
        auto star = std::make_shared<ui::ImageView>(gfx::Image::named("star"));
        setRight(*star, static_cast<float>(k) * width(*star));
        gradeView_->addSubview(star);
    }
}

void InformationCell::registerInterfaceClasses() {
    static const bool registered = [] {
        registerKitInterfaceClasses();
        ui::InterfaceLoader::registerViewClass<InformationCell>(kInterfaceName);
        return true;
    }();
    (void)registered;
}
