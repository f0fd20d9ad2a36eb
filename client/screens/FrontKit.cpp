/*
 * Gives the front screens their common building blocks: backgrounds, picture buttons and hover
 * lighting. A button made by filteredButton sits alone inside a filter widget, and its enter and
 * leave callbacks change the effect of that parent, so the button itself never changes. Pictures
 * come from the client's shape tables, so those must be loaded before a screen is built or its
 * widgets get null shapes.
 */
#include "client/screens/FrontKit.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace front {
namespace {
constexpr int HOVER_AMOUNT = 25;
}  // namespace

QEL_BaseShape* picture(int slot, int index) {
    ClientGlobals& g = clientGlobals();
    return g.shapeTables ? g.shapeTables->getShape(slot, index) : nullptr;
}

// The gold is set after creation because it is optional; it lies under the picture and shows only
// where the picture leaves the board uncovered.
QEL_Widget* board(int slot, int index, bool gold) {
    QEL_Widget* top =
        createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                     {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_SHAPE, picture(slot, index)}});
    if (gold) top->setColor(ATTR_BACKGROUND, *clientGlobals().colGold);
    return top;
}

QEL_ShapeButton* shapeButton(QEL_Widget* parent, int slot, int normal, int pressed,
                             QEL_WidgetCallback activate) {
    return static_cast<QEL_ShapeButton*>(
        createWidget(WIDGET_SHAPE_BUTTON, parent,
                     {{ATTR_SHAPE, picture(slot, normal)},
                      {ATTR_SHAPE2, pressed < 0 ? nullptr : picture(slot, pressed)},
                      {ATTR_ACTIVATE_CALLBACK, activate}}));
}

// Returns the filter, not the button: the filter holds the position on the board, so a caller that
// moves the button must move the filter.
QEL_Widget* filteredButton(QEL_Widget* board, int x, int y, int slot, int normal, int pressed,
                           QEL_WidgetCallback activate) {
    QEL_Widget* filter = createWidget(WIDGET_FILTER_EFFECT, board,
                                      {{ATTR_PARENT_X, x},
                                       {ATTR_PARENT_Y, y},
                                       {ATTR_EFFECT, QEL_FilterEffect::FILTER_NONE},
                                       {ATTR_EFFECT_AMOUNT, HOVER_AMOUNT}});
    QEL_ShapeButton* button = shapeButton(filter, slot, normal, pressed, activate);
    button->setCallback(ATTR_ENTER_CALLBACK, brightenParent);
    button->setCallback(ATTR_LEAVE_CALLBACK, dimParent);
    return filter;
}

// Only stores the coordinates; follow it with relayoutAndRedraw so that the board uses them.
void place(QEL_Widget* widget, int x, int y) {
    widget->setValue(ATTR_PARENT_X, x);
    widget->setValue(ATTR_PARENT_Y, y);
}

void relayoutAndRedraw(QEL_Widget* board) {
    if (!board) return;
    // A widget that cannot hold children has no layout to do and is only redrawn.
    if (auto* manager = dynamic_cast<QEL_ManagerWidget*>(board)) manager->doLayout();
    board->requestRedraw();
}

namespace {
void setParentEffect(QEL_Widget* widget, int effect) {
    // The parent must be the filter for the hover to show; a widget without a parent only gets its
    // board redrawn.
    if (QEL_ManagerWidget* filter = widget->getParent()) filter->setValue(ATTR_EFFECT, effect);
    widget->getTopWidget()->requestRedraw();
}
}  // namespace

void brightenParent(QEL_Widget* widget, int, int) {
    setParentEffect(widget, QEL_FilterEffect::FILTER_BRIGHTEN);
}

void dimParent(QEL_Widget* widget, int, int) {
    setParentEffect(widget, QEL_FilterEffect::FILTER_NONE);
}

void noteShown(const char* name) {
    clientGlobals().currentScreenName = name;
}

}  // namespace front
