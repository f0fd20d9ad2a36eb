/*
 * Implements the common behaviour of widgets: attributes, hit testing, hover popups and the
 * deferred relayout and redraw. A setter changes a field and calls requestRedraw() or
 * requestRelayout(), which set a queued bit and put the widget on a graphics system's queue. The
 * bit blocks repeats until beginDraw() or relayout() clears it, so overrides of draw() and
 * relayout() have to keep that up. Requests from widgets not yet realized are dropped;
 * placeChild() is what realizes a child, after positioning it.
 */
#include "qel/graphics/QEL_Widget.h"

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/widgets/WidgetCodes.h"

// Every window's system is told, since the widget may be queued on one that is not current.
QEL_Widget::~QEL_Widget() {
    for (int window = 0; window < GRAPHICS_WINDOWS; ++window)
        if (GraphicsSystem* gs = graphicsSystemFor(window)) gs->forgetWidget(this);
    // The derived parts are already destroyed, so removeChild() may use the pointer only as a
    // plain QEL_Widget and must not call its draw() or relayout().
    if (parent_) parent_->removeChild(this);
}

// These empty defaults let derived classes pass on codes they do not handle.
void QEL_Widget::setCallback(int, QEL_WidgetCallback) {}
void QEL_Widget::setString(int, const QEL_String*) {}

// Only the value is copied. Unlike the geometry codes, setting the same colour again still
// requests a redraw.
void QEL_Widget::setColor(int code, const QEL_Color& color) {
    if (code == ATTR_FOREGROUND) {
        foreground_.setValue(color.getValue());
    } else if (code == ATTR_BACKGROUND) {
        background_.setValue(color.getValue());
    } else {
        return;
    }
    requestRedraw();
}

void QEL_Widget::setObject(int, void*) {}
void QEL_Widget::setShape(int, QEL_BaseShape*) {}

void QEL_Widget::setValue(int code, int value) {
    switch (code) {
        case ATTR_X:
        case ATTR_Y: {
            int& field = code == ATTR_X ? x_ : y_;
            // Layouts set positions repeatedly, so an unchanged value must not cost a redraw.
            if (field == value) return;
            field = value;
            requestRedraw();
            return;
        }
        case ATTR_WIDTH:
        case ATTR_HEIGHT: {
            int& field = code == ATTR_WIDTH ? width_ : height_;
            if (field == value) return;
            field = value;
            requestRelayout();
            return;
        }
        case ATTR_PLACE_X:
        case ATTR_PLACE_Y: {
            int& field = code == ATTR_PLACE_X ? placeX_ : placeY_;
            if (field == value) return;
            field = value;
            requestRedraw();
            // The place belongs to the parent's layout, so the parent is asked to run again; x_
            // and y_ are not touched here.
            if (parent_) parent_->requestRelayout();
            return;
        }
        default:
            // Through setValue a pointer code can only be cleared.
            if (value != 0) return;
            // For example, setValue(code, 0) with a shape code becomes setShape(code, nullptr),
            // which reaches a derived class's override.
            switch (attributeKind(code)) {
                case AttributeKind::Shape:
                    setShape(code, nullptr);
                    return;
                case AttributeKind::Callback:
                    setCallback(code, nullptr);
                    return;
                case AttributeKind::Object:
                    setObject(code, nullptr);
                    return;
                case AttributeKind::String:
                    setString(code, nullptr);
                    return;
                default:
                    return;
            }
    }
}

int QEL_Widget::leftButtonDown(int, int) {
    return 0;
}
int QEL_Widget::leftButtonUp(int, int) {
    return 0;
}
int QEL_Widget::rightButtonDown(int, int) {
    return 0;
}
int QEL_Widget::rightButtonUp(int, int) {
    return 0;
}
int QEL_Widget::mouseMove(int, int) {
    return 0;
}

// Shifts the position only; the place stays as it was.
void QEL_Widget::moveBy(int dx, int dy) {
    x_ += dx;
    y_ += dy;
    requestRedraw();
}

void QEL_Widget::setManaged(bool managed) {
    if (managed)
        state_ |= WIDGET_MANAGED;
    else
        state_ &= ~WIDGET_MANAGED;
}

void QEL_Widget::keyEvent(int, int, int) {}
void QEL_Widget::loseFocus() {}
void QEL_Widget::takeFocus() {}
void QEL_Widget::removeChild(QEL_Widget*) {}

// Both edges are inclusive: with x_ 10 and width_ 20, x from 10 to 29 is inside and 30 is not.
bool QEL_Widget::contains(int x, int y) const {
    return hasState(WIDGET_MANAGED | WIDGET_REALIZED) && width_ != 0 && height_ != 0 && x >= x_ &&
           x <= x_ + width_ - 1 && y >= y_ && y <= y_ + height_ - 1;
}

// Unlike a redraw, the relayout goes to the system that is current now. Without one the bit stays
// clear, so a later request can still be queued.
void QEL_Widget::requestRelayout() {
    if (!hasState(WIDGET_REALIZED)) return;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!hasState(WIDGET_RELAYOUT_QUEUED) && gs) {
        state_ |= WIDGET_RELAYOUT_QUEUED;
        gs->queueRelayout(this);
    }
    requestRedraw();
}

void QEL_Widget::requestRedraw() {
    // A widget a window shows is queued on that window's system, whichever is current: the
    // queue of another may never be drawn (a closed window's), and the queued flag would then
    // refuse every later request, leaving the widget undrawn for good.
    QEL_Widget* top = getTopWidget();
    for (int window = 0; window < GRAPHICS_WINDOWS; ++window) {
        GraphicsSystem* gs = graphicsSystemFor(window);
        if (gs && (gs->getRootWidget() == top || gs->getModalWidget() == top)) {
            queueRedrawOn(gs);
            return;
        }
    }
    // The tree is neither root nor modal widget of any window, so the current system is the
    // fallback.
    queueRedrawOn(currentGraphicsSystem());
}

void QEL_Widget::requestRedrawOn(int windowType) {
    queueRedrawOn(graphicsSystemFor(windowType));
}

// The bit stays set until beginDraw() clears it; a draw() that skipped beginDraw() would block all
// later requests.
void QEL_Widget::queueRedrawOn(GraphicsSystem* gs) {
    if (!hasState(WIDGET_REALIZED) || hasState(WIDGET_REDRAW_QUEUED) || !gs) return;
    state_ |= WIDGET_REDRAW_QUEUED;
    gs->queueRedraw(this);
}

bool QEL_Widget::childClipRect(int&, int&, int&, int&) const {
    return false;
}

// Right and bottom are passed as one past the last pixel, not inclusive as in contains().
void QEL_Widget::clipToWidget() {
    if (GraphicsSystem* gs = currentGraphicsSystem())
        gs->intersectClipRect(x_, y_, x_ + width_, y_ + height_);
}

void QEL_Widget::setRealized(bool realized) {
    if (realized)
        state_ |= WIDGET_REALIZED;
    else
        state_ &= ~WIDGET_REALIZED;
}

bool QEL_Widget::beginDraw() {
    // Cleared even when nothing will be painted, so a widget that is unmanaged or empty now can be
    // queued again later.
    state_ &= ~WIDGET_REDRAW_QUEUED;
    return hasState(WIDGET_REALIZED | WIDGET_MANAGED) && width_ != 0 && height_ != 0 &&
           currentGraphicsSystem() != nullptr;
}

void QEL_Widget::fillWith(const QEL_Color& color, int x1, int y1, int x2, int y2) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    gs->setColor(color);
    gs->fillRect(x1, y1, x2, y2);
}

void QEL_Widget::redrawParent() {
    if (parent_) parent_->requestRedraw();
}

// --- QEL_PrimitiveWidget ---

void QEL_PrimitiveWidget::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ENTER_CALLBACK)
        enterCallback_ = function;
    else if (code == ATTR_LEAVE_CALLBACK)
        leaveCallback_ = function;
    else
        QEL_Widget::setCallback(code, function);
}

void QEL_PrimitiveWidget::setValue(int code, int value) {
    switch (code) {
        case ATTR_ENTER_DATA:
            enterData_[0] = value;
            return;
        case ATTR_ENTER_DATA2:
            enterData_[1] = value;
            return;
        case ATTR_LEAVE_DATA:
            leaveData_[0] = value;
            return;
        case ATTR_LEAVE_DATA2:
            leaveData_[1] = value;
            return;
        case ATTR_USER_DATA:
            data_[0] = value;
            return;
        case ATTR_USER_DATA2:
            data_[1] = value;
            return;
        default:
            QEL_Widget::setValue(code, value);
    }
}

// A leaf has nothing to arrange. It calls the parent's relayout directly, not through the queue,
// and from there the climb continues only where a manager's size changes.
void QEL_PrimitiveWidget::relayout() {
    clearStateBits(WIDGET_RELAYOUT_QUEUED);
    requestRedraw();
    if (parent_) parent_->relayout();
}

int QEL_PrimitiveWidget::mouseMove(int x, int y) {
    if (!contains(x, y)) return 0;
    if (!hovered_) {
        hovered_ = 1;
        // Runs before the popup test, so a tooltip setting changed by the callback already counts
        // for this entry.
        callWidgetCallback(enterCallback_, this, enterData_[0], enterData_[1]);
        if (popupEnabled_) showPopup(x, y);
    }
    if (GraphicsSystem* gs = currentGraphicsSystem()) gs->setHoverWidget(this);
    return 1;
}

int QEL_PrimitiveWidget::leaveTest(int x, int y) {
    if (contains(x, y)) return 1;
    // Cleared before the callback, which therefore sees isHovered() as false.
    hovered_ = 0;
    callWidgetCallback(leaveCallback_, this, leaveData_[0], leaveData_[1]);
    GraphicsSystem* gs = currentGraphicsSystem();
    // A default record replaces the text that showPopup() supplied.
    if (popupEnabled_ && gs) gs->showPopupText(PopupText());
    if (gs) gs->setHoverWidget(nullptr);
    return 0;
}

void QEL_PrimitiveWidget::showPopup(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs || !popupFont_ || popupSubtable_ < 0 || popupEntry_ < 0) return;
    const QEL_String& text = stringTable().getString(popupSubtable_, popupEntry_);
    if (&text == &StringTable::nothing() || text.length() == 0) return;
    int w, h;
    gs->getSize(w, h);
    // The font is selected first so that the text is measured in the font the popup will use.
    gs->setFont(popupFont_);
    int tw = gs->textWidth(text), th = gs->textHeight(text);
    PopupText record;
    // The record points at the table's string instead of copying it, so that string must outlive
    // the popup.
    record.text = &text;
    record.font = popupFont_;
    // Pulls the box back when it would cross the right edge. With w 640 and tw 100, x 500 stays
    // because 604 < 640, while x 600 becomes 535 and the 104-pixel box ends at 638. The y line
    // does the same for the height.
    record.x = x + tw + 4 < w ? x : w - tw - 5;
    record.y = y + th + 4 < h ? y : h - th - 5;
    // The extra 4 pixels give a margin of 2 on each side, matching the text offset of 2.
    record.width = tw + 4;
    record.height = th + 4;
    record.background = popupBackground_;
    record.textColor = popupTextColor_;
    record.textOffsetX = record.textOffsetY = 2;
    gs->showPopupText(record);
}

// --- QEL_ManagerWidget ---

void QEL_ManagerWidget::relayout() {
    // doLayout() may change the size, so the old one is kept to decide whether the parent must
    // follow.
    int oldWidth = width_, oldHeight = height_;
    doLayout();
    if ((oldWidth != width_ || oldHeight != height_) && parent_) parent_->relayout();
    requestRedraw();
    // Cleared last, so that a request made during a queued layout finds the bit set and does not
    // queue another pass.
    clearStateBits(WIDGET_RELAYOUT_QUEUED);
}

// Null is ignored. Parent and top widget are set before insertion, so requests the child makes
// from then on find the right window.
void QEL_ManagerWidget::addChild(QEL_Widget* widget) {
    if (!widget) return;
    widget->setParent(this);
    widget->setTopWidget(getTopWidget());
    insertChild(widget);
    doLayout();
    requestRelayout();
}

// On a first placement the child is not yet realized, so the position changes queue nothing. The
// top widget must be set before doLayout(), because a nested manager hands its own top widget down
// to the children it places.
void QEL_ManagerWidget::placeChild(QEL_Widget* child, int x, int y) {
    child->setValue(ATTR_X, x);
    child->setValue(ATTR_Y, y);
    child->setTopWidget(getTopWidget());
    if (auto* manager = dynamic_cast<QEL_ManagerWidget*>(child)) manager->doLayout();
    child->setRealized(true);
}

// Clears the managed bit here and lets a manager do the same for its children through
// unmanageChildren().
void QEL_ManagerWidget::unmanageTree(QEL_Widget* child) {
    child->setManaged(false);
    if (auto* manager = dynamic_cast<QEL_ManagerWidget*>(child)) manager->unmanageChildren();
}

// Neither widget is deleted. Clearing the old one's parent keeps its destructor from calling
// removeChild() here later. The new one's top widget is not set; placeChild() does that.
void QEL_ManagerWidget::handOverChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) {
    oldWidget->setParent(nullptr);
    newWidget->setParent(this);
    oldWidget->setManaged(false);
    newWidget->setManaged(true);
}
