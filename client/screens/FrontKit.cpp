#include "client/screens/FrontKit.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/WidgetCodes.h"

namespace front {

QEL_BaseShape* picture(int slot, int index) {
    ClientGlobals& g = clientGlobals();
    return g.shapeTables ? g.shapeTables->getShape(slot, index) : nullptr;
}

void relayoutAndRedraw(QEL_Widget* board) {
    if (!board) return;
    if (auto* manager = dynamic_cast<QEL_ManagerWidget*>(board)) manager->doLayout();
    board->requestRedraw();
}

namespace {
void setParentEffect(QEL_Widget* widget, int effect) {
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
