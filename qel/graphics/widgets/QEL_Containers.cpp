/*
 * Arranges, draws and passes mouse input to child widgets, which the containers own and delete.
 * The row-column and bulletin-board containers share a linked child list; the frame has two child
 * pointers and the filter one. Changed children or margins lead to a relayout request, and
 * doLayout then places the children and marks the container realized. Child positions include the
 * container's own, so moving a container moves its children as well. The last class holds a
 * picture instead of children and reports clicks through callbacks.
 */
#include "qel/graphics/widgets/QEL_Containers.h"

#include <algorithm>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetDrawing.h"

namespace {
// The cast is unchecked, so the list may hold nothing but QEL_Widget pointers.
QEL_Widget* widgetOf(const PtrListItem* node) {
    return static_cast<QEL_Widget*>(node->getPointer());
}

// The shape must not be null; the caller tests it first.
bool sizeDiffers(const QEL_Widget& widget, QEL_BaseShape* shape) {
    return shape->getWidth() != widget.getWidth() || shape->getHeight() != widget.getHeight();
}
}  // namespace

// --- QEL_ListManager ---

QEL_ListManager::~QEL_ListManager() {
    // Turns removeChild into a no-op, so a child that reports its own destruction cannot unlink
    // the node this loop is standing on.
    destroying_ = 1;
    for (PtrListItem* n = children_.first(); n; n = n->next()) delete widgetOf(n);
    children_.clear();
}

void QEL_ListManager::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_LEFT_UP_CALLBACK)
        leftRelease_ = function;
    else
        QEL_ManagerWidget::setCallback(code, function);
}

void QEL_ListManager::setColor(int code, const QEL_Color& color) {
    QEL_ManagerWidget::setColor(code, color);
    // Choosing a background colour makes the container opaque; other colour codes leave its
    // transparency as it was.
    if (code == ATTR_BACKGROUND) transparent_ = 0;
}

void QEL_ListManager::moveBy(int dx, int dy) {
    // Children hold positions of their own and would stay behind if just the container moved.
    for (PtrListItem* n = children_.first(); n; n = n->next()) widgetOf(n)->moveBy(dx, dy);
    QEL_ManagerWidget::moveBy(dx, dy);
}

void QEL_ListManager::setManaged(bool managed) {
    for (PtrListItem* n = children_.first(); n; n = n->next()) widgetOf(n)->setManaged(managed);
    QEL_ManagerWidget::setManaged(managed);
}

void QEL_ListManager::removeChild(QEL_Widget* widget) {
    if (!destroying_) children_.remove(widget);
}

void QEL_ListManager::insertChild(QEL_Widget* widget) {
    if (!widget) return;
    // List order is also layout and drawing order, so a new child comes last and is painted on
    // top.
    children_.addTail(widget);
    widget->setManaged(true);
}

void QEL_ListManager::replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) {
    PtrListItem* node = children_.findNode(oldWidget);
    if (!node || !newWidget) return;
    newWidget->setTopWidget(getTopWidget());
    if (clearsTopWidget()) oldWidget->setTopWidget(nullptr);
    handOverChild(oldWidget, newWidget);
    // Reusing the node gives the new widget the old one's place in layout, drawing and hit order.
    // When the old widget is not in the list or the new one is null, the early return has left
    // everything unchanged.
    node->setPointer(newWidget);
    requestRelayout();
    afterReplace();
}

void QEL_ListManager::deleteChild(QEL_Widget* widget) {
    PtrListItem* node = children_.findNode(widget);
    if (!node) return;
    // The child is detached completely before the delete: it has no parent left to report to, and
    // the list no longer holds its pointer.
    widget->setParent(nullptr);
    widget->setManaged(false);
    if (clearsTopWidget()) widget->setTopWidget(nullptr);
    children_.removeNode(node);
    delete widget;
    afterDelete();
    // A transparent container paints no background, so the parent has to repaint the area the
    // child covered.
    if (transparent_) redrawParent();
}

void QEL_ListManager::unmanageChildren() {
    for (PtrListItem* n = children_.first(); n; n = n->next()) unmanageTree(widgetOf(n));
}

// Searches from the first child, while drawing puts the last on top; where children overlap, the
// earliest inserted one is found.
QEL_Widget* QEL_ListManager::childAt(int x, int y) const {
    for (PtrListItem* n = children_.first(); n; n = n->next())
        if (widgetOf(n)->contains(x, y)) return widgetOf(n);
    return nullptr;
}

void QEL_ListManager::drawChildren() {
    for (PtrListItem* n = children_.first(); n; n = n->next()) widgetOf(n)->draw();
}

// --- QEL_RowCol ---

void QEL_RowCol::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    requestRedraw();
    backgroundShape_ = shape;
    // Removing the shape makes the container transparent, even if a background colour was chosen
    // earlier.
    transparent_ = shape ? 0 : 1;
}

void QEL_RowCol::setValue(int code, int value) {
    // The switch just picks the field, so the test for an unchanged value and the request that
    // follows are written once for all codes.
    int* field = nullptr;
    bool layout = true;
    switch (code) {
        case ATTR_ORIENTATION:
            field = &orientation_;
            break;
        case ATTR_SPACING:
            field = &spacing_;
            break;
        case ATTR_MARGIN_WIDTH:
            field = &marginWidth_;
            break;
        case ATTR_MARGIN_HEIGHT:
            field = &marginHeight_;
            break;
        case ATTR_ALIGNMENT:
            field = &columnAlign_, layout = false;
            break;
        case ATTR_VERTICAL_ALIGNMENT:
            field = &rowAlign_, layout = false;
            break;
        default:
            QEL_ListManager::setValue(code, value);
            return;
    }
    if (*field == value) return;
    *field = value;
    if (layout)
        requestRelayout();
    else
        requestRedraw();
}

void QEL_RowCol::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    if (!transparent_) {
        if (backgroundShape_) {
            // The clip keeps a picture larger than the container inside it. Its scope ends before
            // the children are drawn.
            ClipSave clip(gs);
            gs.intersectClipRect(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
            backgroundShape_->draw(x_, y_);
        } else {
            fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
        }
    }
    drawChildren();
}

int QEL_RowCol::leftButtonDown(int x, int y) {
    // The press goes to the first child under the point alone; if that child declines it, no other
    // is asked.
    QEL_Widget* child = childAt(x, y);
    return child ? child->leftButtonDown(x, y) : 0;
}

int QEL_RowCol::leftButtonUp(int x, int y) {
    QEL_Widget* child = childAt(x, y);
    int handled = child ? child->leftButtonUp(x, y) : 0;
    if (handled) return handled;
    // The container's own callback is the fallback for a release no child handled, and it receives
    // the mouse position.
    return callIfSet(leftRelease_, this, x, y);
}

int QEL_RowCol::rightButtonDown(int x, int y) {
    QEL_Widget* child = childAt(x, y);
    return child ? child->rightButtonDown(x, y) : 0;
}

int QEL_RowCol::rightButtonUp(int x, int y) {
    QEL_Widget* child = childAt(x, y);
    return child ? child->rightButtonUp(x, y) : 0;
}

int QEL_RowCol::mouseMove(int x, int y) {
    QEL_Widget* child = childAt(x, y);
    return child ? child->mouseMove(x, y) : 0;
}

// Places children one after another, by row for orientation 0 and by column otherwise, and derives
// the container's size from them. Take a row of 30x10 and 20x16 children with spacing 5, margin
// width 4 and margin height 3. The width is 8 + 35 + 25 - 5 = 63 and the height 6 + 16 = 22. With
// rowAlign_ 0 the first child then moves down by (22 - 6 - 10) / 2 = 3.
void QEL_RowCol::doLayout() {
    int cx = x_ + marginWidth_, cy = y_ + marginHeight_;
    width_ = 2 * marginWidth_;
    height_ = 2 * marginHeight_;
    if (!children_.isEmpty()) {
        int greatest = 0;
        for (PtrListItem* n = children_.first(); n; n = n->next()) {
            QEL_Widget* child = widgetOf(n);
            // The size is read after placing, so a child whose size changes while it is placed is
            // counted with the new one.
            placeChild(child, cx, cy);
            if (orientation_ == 0) {
                cx += child->getWidth() + spacing_;
                width_ += child->getWidth() + spacing_;
                greatest = std::max(greatest, child->getHeight());
            } else {
                cy += child->getHeight() + spacing_;
                height_ += child->getHeight() + spacing_;
                greatest = std::max(greatest, child->getWidth());
            }
        }
        if (orientation_ == 0) {
            height_ += greatest;
            // Spacing was added after every child, so the one behind the last is taken off again.
            // This must stay inside the non-empty branch, or an empty row would become narrower
            // than its margins.
            width_ -= spacing_;
        } else {
            width_ += greatest;
            height_ -= spacing_;
        }
        // Centring needs the greatest extent, which is known only after the first pass. Alignment
        // values other than the two tested leave the child at the top or left margin.
        for (PtrListItem* n = children_.first(); n; n = n->next()) {
            QEL_Widget* child = widgetOf(n);
            if (orientation_ == 0 && rowAlign_ == 0) {
                int d = (height_ - 2 * marginHeight_ - child->getHeight()) / 2;
                if (d > 0) child->moveBy(0, d);
            } else if (orientation_ != 0 && columnAlign_ == 2) {
                int d = (width_ - 2 * marginWidth_ - child->getWidth()) / 2;
                if (d > 0) child->moveBy(d, 0);
            }
        }
    }
    setRealized(true);
}

void QEL_RowCol::afterReplace() {
    // replaceChild has already asked for the relayout; a transparent container also needs what
    // lies behind it repainted.
    if (transparent_) redrawParent();
}

void QEL_RowCol::afterDelete() {
    // Later children close the gap and the container shrinks, so a redraw alone would not do.
    requestRelayout();
}

// --- QEL_BulletinBoard ---

void QEL_BulletinBoard::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    if (shape) {
        // The comparison has to precede setSize below, after which the sizes would match and no
        // relayout would be requested.
        if (sizeDiffers(*this, shape))
            requestRelayout();
        else
            requestRedraw();
    }
    backgroundShape_ = shape;
    // A tiled board keeps its own size, so ATTR_TILE should be set before the shape.
    if (!tile_ && shape) setSize(shape->getWidth(), shape->getHeight());
    transparent_ = shape ? 0 : 1;
}

void QEL_BulletinBoard::setValue(int code, int value) {
    if (code == ATTR_TILE)
        tile_ = value;
    else
        QEL_ListManager::setValue(code, value);
}

void QEL_BulletinBoard::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    // This clip lasts to the end of the method, so it bounds the children as well as the
    // background.
    ClipSave clip(gs);
    gs.intersectClipRect(x_, y_, x_ + width_, y_ + height_);
    if (!transparent_) {
        if (backgroundShape_ && tile_) {
            int sw = backgroundShape_->getWidth(), sh = backgroundShape_->getHeight();
            // A picture without width or height would make the loop step 0 and the loop endless. A
            // board 100 wide with a picture 40 wide gets tiles at offsets 0, 40 and 80, the last
            // one cut by the clip.
            if (sw > 0 && sh > 0)
                for (int ty = y_; ty < y_ + height_; ty += sh)
                    for (int tx = x_; tx < x_ + width_; tx += sw) backgroundShape_->draw(tx, ty);
        } else if (backgroundShape_) {
            backgroundShape_->draw(x_, y_);
        } else {
            fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
        }
    }
    drawChildren();
}

// Offers the event to the children under the point in list order until one handles it, so a child
// that declines lets an overlapping one have it. The call through the member pointer is virtual
// and reaches the child's override. The result is 1 whatever nonzero value the child returned.
int QEL_BulletinBoard::tryChildren(int (QEL_Widget::*press)(int, int), int x, int y) {
    for (PtrListItem* n = children_.first(); n; n = n->next()) {
        QEL_Widget* child = widgetOf(n);
        if (child->contains(x, y) && (child->*press)(x, y)) return 1;
    }
    return 0;
}

int QEL_BulletinBoard::leftButtonDown(int x, int y) {
    return tryChildren(&QEL_Widget::leftButtonDown, x, y);
}

int QEL_BulletinBoard::leftButtonUp(int x, int y) {
    if (tryChildren(&QEL_Widget::leftButtonUp, x, y)) return 1;
    return callIfSet(leftRelease_, this, x, y);
}

int QEL_BulletinBoard::rightButtonDown(int x, int y) {
    return tryChildren(&QEL_Widget::rightButtonDown, x, y);
}

int QEL_BulletinBoard::rightButtonUp(int x, int y) {
    return tryChildren(&QEL_Widget::rightButtonUp, x, y);
}

int QEL_BulletinBoard::mouseMove(int x, int y) {
    // Unlike button events, a move goes to the first child under the point and is not offered
    // further.
    QEL_Widget* child = childAt(x, y);
    return child ? child->mouseMove(x, y) : 0;
}

void QEL_BulletinBoard::doLayout() {
    for (PtrListItem* n = children_.first(); n; n = n->next()) {
        QEL_Widget* child = widgetOf(n);
        // Children store their place relative to the board, and adding the board's position makes
        // it absolute. The board's own size is not derived from them.
        placeChild(child, child->getPlaceX() + x_, child->getPlaceY() + y_);
    }
    setRealized(true);
}

void QEL_BulletinBoard::afterReplace() {}

void QEL_BulletinBoard::afterDelete() {
    // The remaining children keep their stored places, so no relayout is needed.
    requestRedraw();
}

// --- QEL_Frame ---

QEL_Frame::~QEL_Frame() {
    destroying_ = 1;
    // Both pointers may name the same widget; the comparison, made before anything is deleted,
    // keeps it from being deleted twice.
    QEL_Widget* second = second_ == first_ ? nullptr : second_;
    delete first_;
    delete second;
}

void QEL_Frame::setColor(int code, const QEL_Color& color) {
    QEL_ManagerWidget::setColor(code, color);
    if (code == ATTR_BACKGROUND) transparent_ = 0;
}

void QEL_Frame::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    if (!shape) {
        backgroundShape_ = nullptr;
        transparent_ = 1;
        return;
    }
    adoptShapeSize(*this, shape);
    backgroundShape_ = shape;
    transparent_ = 0;
}

void QEL_Frame::setValue(int code, int value) {
    switch (code) {
        case ATTR_MARGIN_WIDTH:
        case ATTR_MARGIN_HEIGHT: {
            int& field = code == ATTR_MARGIN_WIDTH ? marginWidth_ : marginHeight_;
            if (field == value) return;
            field = value;
            requestRelayout();
            return;
        }
        case ATTR_TRANSPARENT:
            if (transparent_ == value) return;
            transparent_ = value;
            requestRedraw();
            // Once the frame stops painting its background, the parent has to repaint what shows
            // through.
            if (transparent_) redrawParent();
            return;
        default:
            QEL_ManagerWidget::setValue(code, value);
    }
}

void QEL_Frame::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    if (!transparent_) {
        if (backgroundShape_) {
            ClipSave clip(gs);
            gs.intersectClipRect(x_, y_, x_ + width_, y_ + height_);
            backgroundShape_->draw(x_, y_);
        } else {
            fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
        }
    }
    if (first_) first_->draw();
    if (second_) second_->draw();
}

// Also answers false without a first child, which is why the mouse handlers below use first_
// unchecked. The left edge is included and the right one is not: x_ 10, width 50 and margin 5
// accept x from 15 through 54. The second child is drawn but receives no mouse input from the
// frame.
bool QEL_Frame::insideMargins(int x, int y) const {
    return first_ && x >= x_ + marginWidth_ && x < x_ + width_ - marginWidth_ && y >= y_ + marginHeight_ &&
           y < y_ + height_ - marginHeight_;
}

int QEL_Frame::leftButtonDown(int x, int y) {
    return insideMargins(x, y) ? first_->leftButtonDown(x, y) : 0;
}
int QEL_Frame::leftButtonUp(int x, int y) {
    return insideMargins(x, y) ? first_->leftButtonUp(x, y) : 0;
}
int QEL_Frame::rightButtonDown(int x, int y) {
    return insideMargins(x, y) ? first_->rightButtonDown(x, y) : 0;
}
int QEL_Frame::rightButtonUp(int x, int y) {
    return insideMargins(x, y) ? first_->rightButtonUp(x, y) : 0;
}
int QEL_Frame::mouseMove(int x, int y) {
    return insideMargins(x, y) ? first_->mouseMove(x, y) : 0;
}

void QEL_Frame::moveBy(int dx, int dy) {
    if (first_) first_->moveBy(dx, dy);
    if (second_) second_->moveBy(dx, dy);
    QEL_ManagerWidget::moveBy(dx, dy);
}

void QEL_Frame::setManaged(bool managed) {
    if (first_) first_->setManaged(managed);
    if (second_) second_->setManaged(managed);
    QEL_ManagerWidget::setManaged(managed);
}

void QEL_Frame::removeChild(QEL_Widget* widget) {
    // While the destructor runs, the pointers are left alone.
    if (destroying_) return;
    if (first_ == widget) first_ = nullptr;
    if (second_ == widget) second_ = nullptr;
}

void QEL_Frame::insertChild(QEL_Widget* widget) {
    if (!widget) return;
    // The second child shares the first one's position and is drawn over it. If the first has been
    // removed, the next insert fills that place again.
    if (!first_)
        first_ = widget;
    else
        second_ = widget;
    widget->setManaged(true);
}

void QEL_Frame::replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) {
    // Only the first child can be replaced; a request naming the second is ignored.
    if (!oldWidget || oldWidget != first_ || !newWidget) return;
    handOverChild(oldWidget, newWidget);
    first_ = newWidget;
    requestRelayout();
}

void QEL_Frame::unmanageChildren() {
    if (first_) unmanageTree(first_);
    if (second_) unmanageTree(second_);
}

void QEL_Frame::doLayout() {
    // With a background shape the frame keeps the size it already has; without one it is rebuilt
    // from the margins and the first child. Margins 5 and 4 around a 40x20 child give 50x28. The
    // second child does not count.
    if (!backgroundShape_) {
        width_ = 2 * marginWidth_;
        height_ = 2 * marginHeight_;
    }
    if (first_) {
        placeChild(first_, x_ + marginWidth_, y_ + marginHeight_);
        if (!backgroundShape_) {
            width_ += first_->getWidth();
            height_ += first_->getHeight();
        }
    }
    if (second_) placeChild(second_, x_ + marginWidth_, y_ + marginHeight_);
    setRealized(true);
}

// --- QEL_FilterEffect ---

QEL_FilterEffect::~QEL_FilterEffect() {
    destroying_ = 1;
    delete child_;
}

void QEL_FilterEffect::setValue(int code, int value) {
    int* field = code == ATTR_FILTER           ? &filter_
                 : code == ATTR_FILTER_AMOUNT  ? &amount_
                 : code == ATTR_FILTER_AMOUNT2 ? &amount2_
                                               : nullptr;
    if (!field) {
        QEL_ManagerWidget::setValue(code, value);
        return;
    }
    // An unchanged value asks for no redraw.
    if (*field == value) return;
    *field = value;
    requestRedraw();
}

void QEL_FilterEffect::draw() {
    // beginDraw is not used here, so the queued-redraw bit is cleared by hand.
    clearStateBits(WIDGET_REDRAW_QUEUED);
    // The filter is applied over what the child has drawn, so the child must come first.
    if (child_) child_->draw();
    GraphicsSystem* gs = currentGraphicsSystem();
    if (filter_ == FILTER_NONE || !gs) return;
    int cl, ct, cr, cb;
    gs->getClipRect(cl, ct, cr, cb);
    // Cuts the filtered area to the clip. The clip's right and bottom are treated as exclusive and
    // the result as inclusive: x_ 10, width 50 and a clip from 0 to 40 give l = 10 and r = min(59,
    // 39) = 39. If nothing is left, no filter runs.
    int l = std::max(x_, cl), t = std::max(y_, ct);
    int r = std::min(x_ + width_ - 1, cr - 1), b = std::min(y_ + height_ - 1, cb - 1);
    if (l > r || t > b) return;
    if (filter_ == FILTER_BRIGHTEN)
        gs->brightenRect(l, t, r, b, amount_);
    else if (filter_ == FILTER_DARKEN)
        gs->darkenRect(l, t, r, b, amount_);
    else if (filter_ == FILTER_BRIGHTEN_ROWS)
        gs->brightenRectRows(l, t, r, b, amount_, amount2_);
}

// No bounds test is made in the mouse handlers; doLayout gives the effect the position and size of
// its child.
int QEL_FilterEffect::leftButtonDown(int x, int y) {
    return child_ ? child_->leftButtonDown(x, y) : 0;
}
int QEL_FilterEffect::leftButtonUp(int x, int y) {
    return child_ ? child_->leftButtonUp(x, y) : 0;
}
int QEL_FilterEffect::rightButtonDown(int x, int y) {
    return child_ ? child_->rightButtonDown(x, y) : 0;
}
int QEL_FilterEffect::rightButtonUp(int x, int y) {
    return child_ ? child_->rightButtonUp(x, y) : 0;
}
int QEL_FilterEffect::mouseMove(int x, int y) {
    return child_ ? child_->mouseMove(x, y) : 0;
}

void QEL_FilterEffect::moveBy(int dx, int dy) {
    if (child_) child_->moveBy(dx, dy);
    QEL_ManagerWidget::moveBy(dx, dy);
}

void QEL_FilterEffect::setManaged(bool managed) {
    if (child_) child_->setManaged(managed);
    QEL_ManagerWidget::setManaged(managed);
}

void QEL_FilterEffect::removeChild(QEL_Widget* widget) {
    if (!destroying_ && child_ == widget) child_ = nullptr;
}

void QEL_FilterEffect::insertChild(QEL_Widget* widget) {
    if (!widget) return;
    child_ = widget;
    widget->setManaged(true);
}

void QEL_FilterEffect::replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) {
    if (!oldWidget || oldWidget != child_ || !newWidget) return;
    handOverChild(oldWidget, newWidget);
    child_ = newWidget;
    requestRelayout();
}

void QEL_FilterEffect::unmanageChildren() {
    if (child_) unmanageTree(child_);
}

void QEL_FilterEffect::doLayout() {
    if (child_) {
        placeChild(child_, x_, y_);
        // The effect has no size of its own and takes the child's, read after the child has been
        // placed.
        setSize(child_->getWidth(), child_->getHeight());
    }
    setRealized(true);
}

// --- QEL_ShapeContainer ---

void QEL_ShapeContainer::setCallback(int code, QEL_WidgetCallback function) {
    switch (code) {
        case ATTR_ACTIVATE_CALLBACK:
            activate_ = function;
            return;
        case ATTR_LEFT_UP_CALLBACK:
            leftRelease_ = function;
            return;
        // The drag code sets the callback for the right button's press and the drop code the one
        // for its release.
        case ATTR_DRAG_CALLBACK:
            rightPress_ = function;
            return;
        case ATTR_DROP_CALLBACK:
            rightRelease_ = function;
            return;
        default:
            QEL_PrimitiveWidget::setCallback(code, function);
    }
}

void QEL_ShapeContainer::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    // The container keeps its size whatever the picture measures; draw() clips a larger one.
    requestRedraw();
    shape_ = shape;
}

void QEL_ShapeContainer::setValue(int code, int value) {
    switch (code) {
        case ATTR_TRANSPARENT:
            transparent_ = value;
            return;
        default:
            QEL_PrimitiveWidget::setValue(code, value);
    }
}

void QEL_ShapeContainer::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    // The background is filled before the test for a shape, so an opaque container without a
    // picture still paints its area.
    if (!transparent_) fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    if (!shape_) return;
    ClipSave clip(gs);
    gs.intersectClipRect(x_, y_, x_ + width_, y_ + height_);
    shape_->draw(x_, y_);
}

int QEL_ShapeContainer::leftButtonDown(int, int) {
    // This callback receives the widget's two stored data values, while the other three receive
    // the mouse position.
    return callIfSet(activate_, this, data_[0], data_[1]);
}
int QEL_ShapeContainer::leftButtonUp(int x, int y) {
    return callIfSet(leftRelease_, this, x, y);
}
int QEL_ShapeContainer::rightButtonDown(int x, int y) {
    return callIfSet(rightPress_, this, x, y);
}
int QEL_ShapeContainer::rightButtonUp(int x, int y) {
    return callIfSet(rightRelease_, this, x, y);
}
