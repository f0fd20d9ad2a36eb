#include "qel/graphics/widgets/WidgetFactory.h"

#include "qel/graphics/widgets/QEL_DrawingArea.h"

void WidgetAttr::applyTo(QEL_Widget& widget) const {
    AttributeKind target = attributeKind(code_);
    if (target == AttributeKind::Int) {
        if (kind_ == AttributeKind::Int) widget.setValue(code_, int_);
        return;
    }
    // An int for a pointer kind: 0 passes null, any other value is ignored.
    bool null = kind_ == AttributeKind::Int;
    if (null && int_ != 0) return;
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
            widget.setString(code_, null       ? nullptr
                                    : ownText_ ? &text_
                                               : static_cast<const QEL_String*>(pointer_));
            return;
        case AttributeKind::Color:
            if (!null) widget.setColor(code_, color_);
            return;
        default:
            return;
    }
}

namespace {
QEL_Widget* construct(int type) {
    switch (type) {
        case WIDGET_DRAWING_AREA:
            return new QEL_DrawingArea;
        case WIDGET_DRAG_SOURCE:
            return new QEL_DragSource;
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
    widget->setTopWidget(parent ? parent->getTopWidget() : widget);
    if (manager)
        manager->insertChild(widget);
    else if (!parent)
        widget->setManaged(true);
    for (const WidgetAttr& attribute : attributes) {
        if (attribute.getCode() == ATTR_END) break;
        attribute.applyTo(*widget);
    }
    return widget;
}
