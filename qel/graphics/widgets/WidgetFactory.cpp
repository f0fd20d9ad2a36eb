/*
 * Builds a widget from a type code and sets it up from a list of attribute pairs. createWidget()
 * constructs the object, ties it to its parent and top widget, and then lets each pair apply
 * itself. WidgetAttr::applyTo() compares the kind the code calls for with the kind of the value,
 * and a pair that does not match is dropped without a sign to the caller.
 */
#include "qel/graphics/widgets/WidgetFactory.h"

#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_ScrolledList.h"

void WidgetAttr::applyTo(QEL_Widget& widget) const {
    AttributeKind target = attributeKind(code_);
    if (target == AttributeKind::Int) {
        if (kind_ == AttributeKind::Int) widget.setValue(code_, int_);
        return;
    }
    // An int for a pointer kind: 0 passes null, any other value is ignored.
    bool null = kind_ == AttributeKind::Int;
    if (null && int_ != 0) return;
    // The match also protects the casts below: a pointer kept as void* is cast to a shape or a
    // string only if it was stored as one.
    if (!null && kind_ != target) return;
    switch (target) {
        case AttributeKind::Shape:
            widget.setShape(code_, null ? nullptr : static_cast<QEL_BaseShape*>(pointer_));
            return;
        case AttributeKind::Callback:
            widget.setCallback(code_, null ? nullptr : callback_);
            return;
        case AttributeKind::Object:
            widget.setObject(code_, null ? nullptr : pointer_);
            return;
        case AttributeKind::String:
            // A text given as a literal lives inside this pair, which is gone soon after
            // createWidget() returns, so the setter has to copy it, as QEL_TextLabel::setString()
            // does.
            widget.setString(code_, null       ? nullptr
                                    : ownText_ ? &text_
                                               : static_cast<const QEL_String*>(pointer_));
            return;
        case AttributeKind::Color:
            // setColor() takes a reference, so a colour has no null form and an int 0 for a colour
            // code does nothing.
            if (!null) widget.setColor(code_, color_);
            return;
        default:
            return;
    }
}

namespace {
QEL_Widget* construct(int type) {
    switch (type) {
        case WIDGET_ROW_COL:
            return new QEL_RowCol;
        case WIDGET_SHAPE_BUTTON:
            return new QEL_ShapeButton;
        case WIDGET_PUSH_BUTTON:
            return new MGL_PushButton;
        case WIDGET_SHAPE_LABEL:
            return new QEL_ShapeLabel;
        case WIDGET_SHAPE_CONTAINER:
            return new QEL_ShapeContainer;
        case WIDGET_TEXT_LABEL:
            return new QEL_TextLabel;
        case WIDGET_LINE_EDIT:
            return new QEL_LineEdit;
        case WIDGET_SHAPE_TOGGLE:
            return new QEL_ShapeToggle;
        case WIDGET_DRAWING_AREA:
            return new QEL_DrawingArea;
        case WIDGET_DRAG_SOURCE:
            return new QEL_DragSource;
        case WIDGET_FRAME:
            return new QEL_Frame;
        case WIDGET_BULLETIN_BOARD:
            return new QEL_BulletinBoard;
        case WIDGET_SCROLLED_LIST:
            return new QEL_ScrolledList;
        case WIDGET_TEXT_ROW:
            return new QEL_TextRow;
        case WIDGET_SCROLL_WINDOW:
            return new QEL_ScrollWindow;
        case WIDGET_CHECK_BOX:
            return new QEL_CheckBox;
        case WIDGET_FILTER_EFFECT:
            return new QEL_FilterEffect;
        default:
            return nullptr;
    }
}
}  // namespace

QEL_Widget* createWidget(int type, QEL_Widget* parent, std::initializer_list<WidgetAttr> attributes) {
    QEL_Widget* widget = construct(type);
    if (!widget) return nullptr;
    auto* manager = dynamic_cast<QEL_ManagerWidget*>(parent);
    // A parent that is not a manager is not told of the widget, so it cannot hold it either.
    widget->setParent(manager);
    // The top widget comes from the parent even when that is not a manager; without a parent the
    // widget is its own top.
    widget->setTopWidget(parent ? parent->getTopWidget() : widget);
    // Only a widget without any parent is marked managed here. Under a parent that is not a
    // manager it is neither inserted nor marked.
    if (manager)
        manager->insertChild(widget);
    else if (!parent)
        widget->setManaged(true);
    // Pairs apply in list order and after the parent is set, so a setter that reaches for the
    // parent, as a transparent label's does, can find it.
    for (const WidgetAttr& attribute : attributes) {
        if (attribute.getCode() == ATTR_END) break;
        attribute.applyTo(*widget);
    }
    return widget;
}
