// createWidget: builds a widget of a type code and configures it from a list of (attribute
// code, value) pairs in one call. Each value carries its kind (int, shape, callback, font,
// colour, string); the code's kind picks the setter (WidgetCodes.h), and an int 0 given for a
// pointer kind passes null. No layout takes place: the caller lays the finished tree out with
// doLayout() of its top widget.
#pragma once

#include <initializer_list>

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/WidgetCodes.h"

class WidgetAttr {
public:
    WidgetAttr(int code, int value) : code_(code), kind_(AttributeKind::Int), int_(value) {}
    WidgetAttr(int code, QEL_BaseShape* shape) : code_(code), kind_(AttributeKind::Shape), pointer_(shape) {}
    WidgetAttr(int code, QEL_WidgetCallback function)
        : code_(code), kind_(AttributeKind::Callback), callback_(function) {}
    WidgetAttr(int code, QEL_Font* font) : code_(code), kind_(AttributeKind::Object), pointer_(font) {}
    WidgetAttr(int code, const QEL_Color& color) : code_(code), kind_(AttributeKind::Color), color_(color) {}
    WidgetAttr(int code, const QEL_String* text)
        : code_(code), kind_(AttributeKind::String), pointer_(const_cast<QEL_String*>(text)) {}
    WidgetAttr(int code, const char* text)
        : code_(code), kind_(AttributeKind::String), text_(text), ownText_(true) {}

    // Hands the pair to the setter of its code's kind.
    void applyTo(QEL_Widget& widget) const;
    int getCode() const { return code_; }

private:
    int code_;
    AttributeKind kind_;
    int int_ = 0;
    void* pointer_ = nullptr;
    QEL_WidgetCallback callback_ = nullptr;
    QEL_Color color_;
    QEL_String text_;
    bool ownText_ = false;
};

// Null for a type code outside 1..17 (the parent is then untouched). A pair with code
// ATTR_END ends the list early.
QEL_Widget* createWidget(int type, QEL_Widget* parent, std::initializer_list<WidgetAttr> attributes = {});
