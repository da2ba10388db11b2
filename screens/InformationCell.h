#pragma once

#include <memory>
#include <string>

#include "kit/TQRegularLabel.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// The row of the Information list and of the history list: a label and a separator from
// the interface file "InformationCell", and up to five stars for a grade.
//
// The file's first top-level object is the content (the label has tag 1, the separator
// tag 2), its third the accessory view; the second is not used. A file that gives nothing
// leaves a plain cell without label, separator or grade view, whose text and colour
// setters then do nothing.
class InformationCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceName = "InformationCell";
    static constexpr int kLabelTag = 1;
    static constexpr int kSeparatorTag = 2;
    static constexpr float kGradeViewRight = 290;

    // The original's initWithStyle:reuseIdentifier:; both lists pass the default style and
    // "Cell".
    InformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // Interface checks make the file's owner this way.
    explicit InformationCell(gfx::Rect frame);
    ~InformationCell() override;

    // The platform's selection, then the label's colour: dark grey while selected, else
    // colorForLabel().
    void setSelectedAnimated(bool selected, bool animated) override;
    // Puts the separator on the cell's lower edge and the grade view 2 points above the
    // middle with its right edge at x 290, and gives the label colorForLabel() whatever the
    // selection.
    void layoutSubviews() override;

    // Shows grade g as 6 − g stars flush right in the grade view (grade 1 five stars, 5
    // one, 6 and 7 none); the grade view stays shown.
    void setGrade(int grade);
    int grade() const { return grade_; }

    const std::shared_ptr<TQRegularLabel>& cellLabel() const { return cellLabel_; }
    void setCellLabel(std::shared_ptr<TQRegularLabel> label) { cellLabel_ = std::move(label); }
    const std::shared_ptr<ui::View>& separatorView() const { return separatorView_; }
    void setSeparatorView(std::shared_ptr<ui::View> view) { separatorView_ = std::move(view); }
    const gfx::Color& colorForLabel() const { return colorForLabel_; }
    void setColorForLabel(gfx::Color color) { colorForLabel_ = color; }
    const std::shared_ptr<ui::View>& gradeView() const { return gradeView_; }
    void setGradeView(std::shared_ptr<ui::View> view) { gradeView_ = std::move(view); }

    // The class name the interface file's owner check uses. Safe to call more than once;
    // the constructors call it.
    static void registerInterfaceClasses();

private:
    void build();

    int grade_ = 0;
    std::shared_ptr<TQRegularLabel> cellLabel_;
    std::shared_ptr<ui::View> separatorView_;
    gfx::Color colorForLabel_ = gfx::Color::whiteColor();
    std::shared_ptr<ui::View> gradeView_;
};
