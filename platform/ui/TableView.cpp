/*
 * Shows rows from a data source while keeping cells just for those in sight. computeGeometry asks
 * for the counts and heights and stores each row's place; tileCells compares these places with the
 * bounds, queues cells that left and asks the source for those that came in. The first layout
 * loads the data, and after that each scroll step and layout only tiles again. Selection and
 * editing state live in the table, not in the cells, so that a reused cell can be brought up to
 * date.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

TableView::TableView(gfx::Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? gfx::Color::rgb(0.77f, 0.8f, 0.84f)
                                                        : gfx::Color::whiteColor());
    setShowsHorizontalScrollIndicator(false);
    tap_ = std::make_shared<TapGestureRecognizer>();
    // Touches still reach the cells while the tap is recognised, so controls inside a row keep
    // working.
    tap_->setCancelsTouchesInView(false);
    TableView* self = this;  // the recognizer belongs to this view
    tap_->addHandler([self](GestureRecognizer& r) { self->tapped(r.locationInView(self)); });
    addGestureRecognizer(tap_);
}

TableView::~TableView() = default;

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    // One object serves as both delegates: the scroll messages of the base class go to the table's
    // delegate as well.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    for (auto& [ip, cell] : visible_) styleCell(*cell);
}

void TableView::setSeparatorColor(gfx::Color color) {
    separatorColor_ = color;
    for (auto& [ip, cell] : visible_) styleCell(*cell);
}

void TableView::setEditingAnimated(bool editing, bool animated) {
    editing_ = editing;
    auto keep = visible_;  // a cell told of it may make the table change what it shows
    // Only cells in sight are told; others take over editing_ when tileCells brings them in.
    for (auto& [ip, cell] : keep)
        if (cell->isEditing() != editing) cell->setEditingAnimated(editing, animated);
}

void TableView::styleCell(TableViewCell& cell) const {
    cell.separator().setHidden(separatorStyle_ == TableViewCellSeparatorStyle::None);
    cell.separator().setBackgroundColor(separatorColor_);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (header_) header_->removeFromSuperview();
    header_ = std::move(view);
    if (header_) addSubview(header_);
    // Before the first load there is no geometry to correct; the first layout counts the header
    // in.
    if (loaded_) {
        computeGeometry();
        tileCells();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (footer_) footer_->removeFromSuperview();
    footer_ = std::move(view);
    if (footer_) addSubview(footer_);
    if (loaded_) {
        computeGeometry();
        tileCells();
    }
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(sections_[section].rowTops.size());
}

// Stacks header, sections and footer from the top and sets the content size. In a plain table a
// header of 40 and three rows of 44 give row tops 40, 84 and 128 and a rows' bottom of 172; a
// footer of 30 makes the content 202 high. Grouped sections get a gap both before and after, so
// two gaps lie between neighbours.
void TableView::computeGeometry() {
    sections_.clear();
    auto source = dataSource();
    auto delegate = tableDelegate();
    bool grouped = style_ == TableViewStyle::Grouped;
    float y = header_ ? header_->frame().height() : 0;
    if (header_) header_->setFrame(gfx::Rect(0, 0, bounds().width(), header_->frame().height()));
    // No source means no sections, and negative counts are taken as zero.
    int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < count; ++s) {
        Section section;
        if (grouped) y += kGroupedSectionGap;
        section.top = y;
        int rows = std::max(0, source->tableViewNumberOfRowsInSection(*this, s));
        for (int r = 0; r < rows; ++r) {
            float h = rowHeight_;
            if (delegate)
                if (auto answered = delegate->tableViewHeightForRowAtIndexPath(*this, {s, r})) h = *answered;
            section.rowTops.push_back(y);
            section.rowHeights.push_back(h);
            y += h;
        }
        if (grouped) y += kGroupedSectionGap;
        sections_.push_back(std::move(section));
    }
    rowsBottom_ = y;
    float total = y;
    if (footer_) {
        footer_->setFrame(gfx::Rect(0, y, bounds().width(), footer_->frame().height()));
        total += footer_->frame().height();
    }
    setContentSize({bounds().width(), total});
}

// An empty rect stands for a row that does not exist; tileCells and selectRowAtIndexPath rely on
// that.
gfx::Rect TableView::rectForRowAtIndexPath(IndexPath ip) const {
    if (ip.section < 0 || ip.section >= numberOfSections()) return {};
    const Section& s = sections_[ip.section];
    if (ip.row < 0 || ip.row >= static_cast<int>(s.rowTops.size())) return {};
    float margin = style_ == TableViewStyle::Grouped ? kGroupedMargin : 0;
    return gfx::Rect(margin, s.rowTops[ip.row], bounds().width() - 2 * margin, s.rowHeights[ip.row]);
}

// Tests the rows one by one in content coordinates. A point in the header, the footer or a gap
// between sections belongs to no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p) const {
    for (int s = 0; s < numberOfSections(); ++s)
        for (int r = 0; r < numberOfRowsInSection(s); ++r)
            if (rectForRowAtIndexPath({s, r}).contains(p)) return IndexPath{s, r};
    return std::nullopt;
}

// Null also for an existing row that has no cell at the moment because it is out of sight.
TableViewCell* TableView::cellForRowAtIndexPath(IndexPath ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell.get());
    return out;
}

// Hands over the cell queued last and removes it from the queue, so it cannot serve two rows. Null
// tells the data source to make a new one.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reuse_.find(identifier);
    if (it == reuse_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// The leaving cells are queued before new ones are asked for, so the source can reuse them in the
// same step. With rows of 44 in a table 100 high, scrolling from 0 to 50 moves the bounds to
// 50–150: row 0 (0–44) is queued, rows 1 and 2 keep their cells, and row 3 (132–176) is asked for.
void TableView::tileCells() {
    auto source = dataSource();
    gfx::Rect visible = bounds();
    // Cells that left the view go to the queue.
    for (auto it = visible_.begin(); it != visible_.end();) {
        gfx::Rect r = rectForRowAtIndexPath(it->first);
        if (r.isEmpty() || !r.intersects(visible)) {
            auto cell = it->second;
            cell->removeFromSuperview();
            // A cell without an identifier could not be found again, so it is simply let go.
            if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
            it = visible_.erase(it);
        } else {
            it->second->setFrame(r);
            ++it;
        }
    }
    if (!source) return;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int row = 0; row < numberOfRowsInSection(s); ++row) {
            IndexPath ip{s, row};
            gfx::Rect r = rectForRowAtIndexPath(ip);
            if (!r.intersects(visible) || visible_.count(ip)) continue;
            auto cell = source->tableViewCellForRowAtIndexPath(*this, ip);
            if (!cell) continue;
            cell->setFrame(r);
            styleCell(*cell);
            // A reused cell may still carry the state of its former row, so selection and editing
            // are set afresh from the table.
            cell->setSelected(selected_ && *selected_ == ip);
            if (cell->isEditing() != editing_) cell->setEditingAnimated(editing_, false);
            // The delegate comes after the table's own styling, so what it changes on the cell
            // stays.
            if (auto d = tableDelegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, ip);
            // Index 0 puts cells beneath the header, the footer and the scroll indicators.
            insertSubviewAtIndex(cell, 0);
            visible_[ip] = cell;
        }
    }
}

// Queues the cells in sight for reuse, forgets the selection and asks for everything anew. The
// scroll offset stays where it is.
void TableView::reloadData() {
    loaded_ = true;
    for (auto& [ip, cell] : visible_) {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    selected_.reset();
    computeGeometry();
    tileCells();
}

// Later layouts reuse the stored geometry, so a change in the number or height of rows needs
// reloadData.
void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_)
        reloadData();
    else
        tileCells();
}

// As this runs ahead of the delegate's scroll message, the delegate already finds the cells for
// the new offset.
void TableView::contentOffsetDidChange() {
    if (loaded_) tileCells();
}

void TableView::selectRowAtIndexPath(IndexPath ip, bool animated) {
    if (selected_ && *selected_ != ip)
        if (auto* old = cellForRowAtIndexPath(*selected_)) old->setSelectedAnimated(false, false);
    if (rectForRowAtIndexPath(ip).isEmpty()) return;
    // The row is remembered even without a cell in sight; tileCells marks the cell as selected
    // when it appears. The delegate is not told of a selection made through this call.
    selected_ = ip;
    if (auto* cell = cellForRowAtIndexPath(ip)) cell->setSelectedAnimated(true, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
    if (selected_ && *selected_ == ip) selected_.reset();
    if (auto* cell = cellForRowAtIndexPath(ip)) cell->setSelectedAnimated(false, animated);
}

void TableView::tapped(const gfx::Point& point) {
    // A tap that stopped the coasting table only stops it.
    if (!allowsSelection_ || isDecelerating() || touchStoppedMotion()) return;
    auto ip = indexPathForRowAtPoint(point);
    if (!ip) return;
    // The delegate's answer to the selection may release the table, so it is held until the call
    // returns.
    auto keep = sharedAs<TableView>();
    // The row is selected before the delegate hears of it, so the delegate can deselect it again
    // right away.
    selectRowAtIndexPath(*ip, false);
    if (auto d = tableDelegate()) d->tableViewDidSelectRowAtIndexPath(*this, *ip);
}

}  // namespace ui
