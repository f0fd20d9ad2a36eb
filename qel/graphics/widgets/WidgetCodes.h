// The numbers screens describe their layouts in: widget type codes (1 to 17) and the shared
// attribute codes (0 to 75). Each attribute belongs to one kind, which decides the setter of
// QEL_Widget that receives it. The client screens' spellings of a few codes are kept beside the
// library's own names.
#pragma once

// Gives widget types and their attributes numbers, and sorts the attributes by the kind of value
// they take. createWidget() turns a type code into an object, then sends each attribute through
// attributeKind() to one of the widget's setters. That setter looks at the code again to find the
// field it means, so a new attribute needs its number here, its kind in attributeKind() and a
// branch in the widget that uses it.
enum WidgetType : int {
    WIDGET_ROW_COL = 1,
    WIDGET_SHAPE_BUTTON = 2,
    WIDGET_PUSH_BUTTON = 3,
    WIDGET_SHAPE_LABEL = 4,
    WIDGET_SHAPE_CONTAINER = 5,
    WIDGET_TEXT_LABEL = 6,
    WIDGET_LINE_EDIT = 7,
    WIDGET_SHAPE_TOGGLE = 8,
    WIDGET_DRAWING_AREA = 9,
    WIDGET_DRAG_SOURCE = 10,
    WIDGET_FRAME = 11,
    WIDGET_BULLETIN_BOARD = 12,
    WIDGET_SCROLLED_LIST = 13,
    WIDGET_TEXT_ROW = 14,
    WIDGET_SCROLL_WINDOW = 15,
    WIDGET_CHECK_BOX = 16,
    WIDGET_FILTER_EFFECT = 17,
};

enum WidgetAttribute : int {
    // createWidget() stops at this code before applying it. Its kind is Int, so applied like the
    // others it would reach setValue().
    ATTR_END = 0,
    ATTR_SHAPE = 1,
    ATTR_SHAPE2 = 2,
    ATTR_X = 3,
    ATTR_Y = 4,
    ATTR_WIDTH = 5,
    ATTR_HEIGHT = 6,
    ATTR_ACTIVATE_CALLBACK = 7,
    ATTR_USER_DATA = 8,
    ATTR_USER_DATA2 = 9,
    ATTR_ENTER_CALLBACK = 10,
    ATTR_LEAVE_CALLBACK = 11,
    ATTR_ENTER_DATA = 12,
    ATTR_ENTER_DATA2 = 13,
    ATTR_LEAVE_DATA = 14,
    ATTR_LEAVE_DATA2 = 15,
    ATTR_ORIENTATION = 16,
    ATTR_SPACING = 17,
    ATTR_MARGIN_WIDTH = 18,
    ATTR_MARGIN_HEIGHT = 19,
    ATTR_FONT = 20,
    ATTR_FOREGROUND = 21,
    ATTR_BACKGROUND = 22,
    ATTR_ALIGNMENT = 23,
    // The two alignments count differently: in a text label 2 centres the text across, but 0
    // centres it down, where 2 means the bottom.
    ATTR_VERTICAL_ALIGNMENT = 24,
    // A text label starts with this at 1, so its background shape or colour shows only once it is
    // set to 0.
    ATTR_TRANSPARENT = 25,
    ATTR_LABEL = 26,
    ATTR_ON_SHAPE = 27,
    ATTR_OFF_SHAPE = 28,
    ATTR_ON_CALLBACK = 29,
    ATTR_OFF_CALLBACK = 30,
    ATTR_ON_DATA = 31,
    ATTR_ON_DATA2 = 32,
    ATTR_OFF_DATA = 33,
    ATTR_OFF_DATA2 = 34,
    ATTR_FOCUS_CALLBACK = 35,
    ATTR_FOCUS_DATA = 36,
    ATTR_FOCUS_DATA2 = 37,
    ATTR_UNFOCUS_CALLBACK = 38,
    ATTR_UNFOCUS_DATA = 39,
    ATTR_UNFOCUS_DATA2 = 40,
    ATTR_LEFT_DOWN_CALLBACK = 41,
    ATTR_LEFT_UP_CALLBACK = 42,
    ATTR_RIGHT_DOWN_CALLBACK = 43,
    ATTR_RIGHT_UP_CALLBACK = 44,
    ATTR_MOTION_CALLBACK = 45,
    ATTR_DRAG_CALLBACK = 46,
    ATTR_DROP_CALLBACK = 47,
    ATTR_DRAW_CALLBACK = 48,
    ATTR_DRAW_DATA = 49,
    ATTR_DRAW_DATA2 = 50,
    ATTR_PLACE_X = 51,
    ATTR_PLACE_Y = 52,
    ATTR_UP_SHAPE = 53,
    ATTR_DOWN_SHAPE = 54,
    ATTR_SLIDER_SHAPE = 55,
    ATTR_VISIBLE_ROWS = 56,
    ATTR_SELECT_CALLBACK = 57,
    ATTR_SELECT_DATA = 58,
    ATTR_RESELECT_CALLBACK = 59,
    ATTR_RESELECT_DATA = 60,
    ATTR_ROW_OFFSET = 61,
    ATTR_SELECTION_COLOR = 62,
    ATTR_COLUMNS = 63,
    ATTR_STATE = 64,
    ATTR_SCROLLBAR_COLOR = 65,
    ATTR_STRETCH = 66,
    ATTR_TILE = 67,
    ATTR_HIT_TOP = 68,
    ATTR_HIT_BOTTOM = 69,
    ATTR_HIT_LEFT = 70,
    ATTR_HIT_RIGHT = 71,
    ATTR_SCROLL_DISABLED = 72,
    ATTR_FILTER = 73,
    ATTR_FILTER_AMOUNT = 74,
    ATTR_FILTER_AMOUNT2 = 75,

    // The client screens' spellings.
    ATTR_MARGIN_X = ATTR_MARGIN_WIDTH,
    // These names share their numbers with the codes above, so a switch cannot have a case for
    // both spellings: ATTR_MARGIN_Y and ATTR_MARGIN_HEIGHT are both 19.
    ATTR_MARGIN_Y = ATTR_MARGIN_HEIGHT,
    ATTR_ALIGN_X = ATTR_ALIGNMENT,
    ATTR_ALIGN_Y = ATTR_VERTICAL_ALIGNMENT,
    ATTR_PARENT_X = ATTR_PLACE_X,
    ATTR_PARENT_Y = ATTR_PLACE_Y,
    ATTR_EFFECT = ATTR_FILTER,
    ATTR_EFFECT_AMOUNT = ATTR_FILTER_AMOUNT,
};

// Which setter an attribute code goes to.
enum class AttributeKind { Int, Shape, Callback, Object, Color, String };

// The cases are bare numbers, so renumbering an enumerator above means changing them too. A code
// sorted wrongly goes to the wrong setter, or its value is dropped by WidgetAttr::applyTo() for
// not being of that kind.
inline AttributeKind attributeKind(int code) {
    switch (code) {
        case 1:
        case 2:
        case 27:
        case 28:
        case 53:
        case 54:
        case 55:
            return AttributeKind::Shape;
        case 7:
        case 10:
        case 11:
        case 29:
        case 30:
        case 35:
        case 38:
        case 57:
        case 59:
            return AttributeKind::Callback;
        case 20:
            return AttributeKind::Object;
        case 21:
        case 22:
        case 62:
        case 65:
            return AttributeKind::Color;
        case 26:
            return AttributeKind::String;
        default:
            // The codes 41 to 48, from ATTR_LEFT_DOWN_CALLBACK to ATTR_DRAW_CALLBACK, are
            // callbacks without a gap; ATTR_DRAW_DATA, 49, is already an Int. Numbers outside the
            // enum also come out as Int, so an unknown code reaches setValue() and is not refused
            // here.
            return code >= 41 && code <= 48 ? AttributeKind::Callback : AttributeKind::Int;
    }
}
