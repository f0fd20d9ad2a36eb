#include "client/screens/ScrMain1.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/FrontKit.h"
#include "client/view/ClientMap.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {
constexpr int MAIN_VIEW = 0;

void redrawOnMainView(QEL_Widget* top) {
    setGraphicsSystem(MAIN_VIEW);
    if (top) top->requestRedrawOn(MAIN_VIEW);
}
}  // namespace

ScrMain1::ScrMain1() {
    MGL_GraphicsSystem* mainView = graphicsSystemFor(MAIN_VIEW);
    const MGL_Color black = mainView && mainView->getBlack() ? *mainView->getBlack() : MGL_Color(0, 0, 0);
    // The board is taller than the area until the first resize gives both the window's size. It
    // is filled, so that the map's empty cells never show the screen shown before.
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                              {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 640}, {ATTR_BACKGROUND, black}});
    QEL_Widget* frame = createWidget(WIDGET_FRAME, topWidget_, {{ATTR_PARENT_X, 0}, {ATTR_PARENT_Y, 0}});
    area_ = static_cast<QEL_DrawingArea*>(createWidget(
        WIDGET_DRAWING_AREA, frame, {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_BACKGROUND, black}}));
    clientMap().addMapView(area_);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

ScrMain1::~ScrMain1() {
    if (ClientMap* map = existingClientMap()) map->forgetArea(area_);
    delete topWidget_;
}

void ScrMain1::onActivate() {
    front::noteShown("ScrMain1");
    redrawOnMainView(topWidget_);
}

void ScrMain1::resize(int width, int height) {
    // The client map picks its view by the current system's root: the main window's, whichever
    // window was drawn last.
    setGraphicsSystem(MAIN_VIEW);
    for (QEL_Widget* w : {topWidget_, static_cast<QEL_Widget*>(area_)}) {
        w->setValue(ATTR_WIDTH, width);
        w->setValue(ATTR_HEIGHT, height);
    }
    ClientMap& map = clientMap();
    map.setViewWidget(area_);
    map.selectActiveView();
    redrawOnMainView(topWidget_);
}
