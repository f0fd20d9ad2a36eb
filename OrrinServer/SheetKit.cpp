/*
 * Moves and resizes the rectangles of a property sheet, and shows or hides sets of controls made
 * at run time. Growing or shrinking changes the sheet first and then recentres it on its parent;
 * on growing, the tabs, page and buttons move only when the flags name them. A control set makes
 * its controls on the first showDialog call, and the switcher owns the sets by id and hides the
 * current one before it shows another.
 */
#include "OrrinServer/SheetKit.h"

void SheetLayout::alignmentOffset(int& x, int& y, int flags) {
    if (flags & ALIGN_TOPRIGHT) {
        x *= 2;
        y = 0;
    } else if (flags & ALIGN_BOTTOMLEFT) {
        x = 0;
        y *= 2;
    } else if (flags & ALIGN_BOTTOMRIGHT) {
        x *= 2;
        y *= 2;
    } else {
        x = y = 0;
    }
}

void SheetLayout::centreOnParent() {
    const int w = sheet.width(), h = sheet.height();
    sheet.x1 = parent.x1 + (parent.width() - w) / 2;
    sheet.y1 = parent.y1 + (parent.height() - h) / 2;
    sheet.x2 = sheet.x1 + w;
    sheet.y2 = sheet.y1 + h;
}

void SheetLayout::growSheet(int dx, int dy, int flags) {
    sheet.inflate(dx, dy);
    // The sheet must be inflated before this call, because it overwrites dx and dy with the offset
    // for the parts. Growing by 10 and 5 with ALIGN_BOTTOMRIGHT makes the sheet 20 wider and 10
    // higher, and the named parts move by that same 20 and 10.
    alignmentOffset(dx, dy, flags);
    if (flags & MOVE_TABS) moveTabControl(dx, dy);
    if (flags & MOVE_PAGE) moveActivePage(dx, dy);
    if (flags & MOVE_BUTTONS) moveStandardButtons(dx, dy);
    centreOnParent();
}

void SheetLayout::shrinkSheet(int dx, int dy) {
    sheet.inflate(-dx, -dy);
    centreOnParent();
}

void SheetLayout::moveActivePage(int dx, int dy) {
    pageRect = page;
    pageRect.offset(dx, dy);
    page = pageRect;
}

void SheetLayout::moveButton(int id, int dx, int dy) {
    auto b = buttons.find(id);
    if (b != buttons.end()) b->second.offset(dx, dy);
}

void SheetLayout::moveStandardButtons(int dx, int dy) {
    for (int id : {1, 2, ID_APPLY_NOW}) moveButton(id, dx, dy);
}

void SheetLayout::scaleTabControl(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    // An old size of zero would divide by zero below, so the tabs stay as they are. Multiplying
    // before dividing keeps the fraction: 100 scaled from 6 to 7 gives 700 / 6 = 116.
    if (oldWidth <= 0 || oldHeight <= 0) return;
    tabs.x1 = tabs.x1 * newWidth / oldWidth;
    tabs.x2 = tabs.x2 * newWidth / oldWidth;
    tabs.y1 = tabs.y1 * newHeight / oldHeight;
    tabs.y2 = tabs.y2 * newHeight / oldHeight;
}

bool DynamicControlSet::showDialog(bool show) {
    if (!created_) {
        controls_ = maker_ ? maker_() : std::vector<std::unique_ptr<KitControl>>();
        // created_ stays false here, so the next call asks the maker again.
        if (controls_.empty()) return false;
        // A control shows its template title until it is first hidden.
        saved_.clear();
        for (const auto& c : controls_) saved_.push_back(c->text());
        created_ = true;
    }
    showControls(show);
    return true;
}

void DynamicControlSet::showControls(bool show) {
    shown_ = show;
    for (size_t i = 0; i < controls_.size(); ++i) {
        KitControl& c = *controls_[i];
        if (show) {
            c.setText(saved_[i]);
        } else {
            // Up to 256 characters of each text are kept.
            saved_[i] = c.text().substr(0, 256);
            c.setText("");
        }
        c.setShown(show);
    }
}

void DynamicSetSwitcher::add(int id, std::unique_ptr<DynamicControlSet> set) {
    sets_[id] = std::move(set);
}

DynamicControlSet* DynamicSetSwitcher::set(int id) {
    auto s = sets_.find(id);
    return s == sets_.end() ? nullptr : s->second.get();
}

bool DynamicSetSwitcher::showNew(int id) {
    DynamicControlSet* next = set(id);
    if (!next) return false;
    if (id == current_) return true;
    if (DynamicControlSet* old = set(current_)) old->showDialog(false);
    next->showDialog(true);
    current_ = id;
    return true;
}

bool DynamicSetSwitcher::show(int id, bool show) {
    DynamicControlSet* s = set(id);
    if (!s) return false;
    if (show && s->created() && s->isShown()) return true;
    return s->showDialog(show);
}
