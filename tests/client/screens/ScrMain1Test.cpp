// The main window's world screen: the sizes before and after the first resize, the area the
// client map draws on, and keys left to the main view.
#include <gtest/gtest.h>

#include "client/screens/ScrMain1.h"
#include "client/view/ClientMap.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "tests/client/screens/FrontScreenFixture.h"

namespace {

TEST(ScrMain1Test, TheFirstResizeGivesBothWidgetsTheWindowsSize) {
    FrontScreenFixture f;
    ScrMain1& s = *f.g().scrMain1;
    QEL_Widget* root = s.getWidget();
    QEL_DrawingArea* area = s.getDrawingArea();
    EXPECT_EQ(std::make_pair(root->getWidth(), root->getHeight()), std::make_pair(640, 640));
    EXPECT_EQ(std::make_pair(area->getWidth(), area->getHeight()), std::make_pair(640, 480));
    EXPECT_EQ(area->getTopWidget(), root);
    EXPECT_EQ(clientMap().getViewCount(), 1);

    f.g().setCurrentScreen(&s);
    EXPECT_EQ(f.g().currentScreenName, "ScrMain1");
    EXPECT_EQ(clientMap().getActiveView(), clientMap().getView(0)) << "the area belongs to the shown root";
    s.resize(800, 600);
    EXPECT_EQ(std::make_pair(root->getWidth(), root->getHeight()), std::make_pair(800, 600));
    EXPECT_EQ(std::make_pair(area->getWidth(), area->getHeight()), std::make_pair(800, 600));
    EXPECT_EQ(clientMap().getActiveView(), clientMap().getView(0));
    // The control window drawn last does not take the world's view away at a resize.
    setGraphicsSystem(1);
    s.resize(810, 610);
    EXPECT_EQ(clientMap().getActiveView(), clientMap().getView(0));

    // A resize while another screen is shown only resizes: the map has no active view then.
    f.g().setCurrentScreen(f.g().startScr.get());
    s.resize(700, 500);
    EXPECT_EQ(area->getWidth(), 700);
    EXPECT_EQ(clientMap().getActiveView(), nullptr);
}

TEST(ScrMain1Test, KeysGoOnToTheMainView) {
    FrontScreenFixture f;
    ScrMain1& s = *f.g().scrMain1;
    f.g().setCurrentScreen(&s);
    for (int key : {int('A'), 0x70, 0x1B}) EXPECT_EQ(s.handleKey(256, key, 0), 0) << key;
}

}  // namespace
