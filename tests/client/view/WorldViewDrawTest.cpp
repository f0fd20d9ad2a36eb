// The world screen's view drawn over a surface that still holds an earlier picture: where the
// map has no pictures, the area's own background shows.
#include <gtest/gtest.h>

#include "client/screens/ScrMain1.h"
#include "client/view/ClientMap.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/Surface.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "tests/client/view/ViewFixture.h"

namespace {

TEST(WorldViewDraw, CellsWithoutPicturesShowTheAreasBackgroundNotAnEarlierFrame) {
    ViewFixture f;
    f.download(20, 20);  // no tile records: nothing of the map is painted
    ClientGlobals& g = f.g();
    g.setCurrentScreen(g.scrMain1.get());
    setGraphicsSystem(0);
    QEL_DrawingArea* area = g.scrMain1->getDrawingArea();
    ASSERT_NE(area, nullptr);
    int ax = 0, ay = 0;
    area->getPosition(ax, ay);
    Surface& surface = f.gfx.render();
    const uint16_t stale = 0xF81F;
    for (int y = ay; y < ay + area->getHeight() && y < surface.height(); ++y)
        for (int x = ax; x < ax + area->getWidth() && x < surface.width(); ++x) surface.row16(y)[x] = stale;

    clientMap().drawActiveView();
    const uint16_t black = 0;
    EXPECT_EQ(surface.row16(ay + 5)[ax + 5], black);
    EXPECT_EQ(surface.row16(ay + area->getHeight() / 2)[ax + area->getWidth() / 2], black);
}

}  // namespace
