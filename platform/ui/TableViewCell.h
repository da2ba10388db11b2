#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };

// One row of a table view (the original's UITableViewCell): a content view for the row's
// views (a text label and an image view made when first asked for), a selection look, and
// the separator line at its bottom. Cells are reused by identifier.
class TableViewCell : public View {
public:
    static constexpr double kDeselectDuration = 0.3;
    static constexpr float kAccessoryMargin = 10.0f;

    explicit TableViewCell(gfx::Rect frame = {0, 0, 320, 44});
    // The original's initWithStyle:reuseIdentifier:.
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<TableViewCell> initWithStyle(TableViewCellStyle style, std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    TableViewCellStyle style() const { return style_; }

    View& contentView() const { return *contentView_; }
    Label& textLabel();
    ImageView& imageView();
    // A view at the right edge, centred vertically, at its own size; the content view ends
    // where it begins. None by default.
    View* accessoryView() const { return accessoryView_.get(); }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    // Animated deselection fades the selection look out.
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);
    // The view shown behind the content while selected (null for selection style none).
    View* selectionView() const { return selection_.get(); }

    // The table's editing state, given to each cell it shows. A cell shows no controls of
    // its own for it; a subclass may change its look.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);

    // The line at the bottom, set by the table.
    View& separator() const { return *separator_; }

    // Called before a reused cell comes back from the table's queue.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    void build();
    void showSelection(bool on, bool animated);

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_, selection_, separator_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false, highlighted_ = false, editing_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace ui
