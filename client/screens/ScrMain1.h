// The main window's screen while the player is in the world: nothing but the drawing area on
// which the client map draws the world view. It registers the area with the client map when it
// is built and hands it over again whenever the main window changes size.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_DrawingArea;

class ScrMain1 : public QEL_Screen {
public:
    ScrMain1();
    ~ScrMain1() override;

    // Keys go on to the main view.
    int handleKey(int, int, int) override { return 0; }
    void screenHook() override {}
    void onActivate() override;

    // The main window's new client size: the board and the area take it, and the area is the
    // client map's first view again.
    void resize(int width, int height);
    QEL_DrawingArea* getDrawingArea() const { return area_; }

private:
    QEL_DrawingArea* area_ = nullptr;
};
