// The drawing area hands painting and mouse input to callbacks and takes drops; the drag
// source puts its picture on the cursor.
#include <gtest/gtest.h>

#include <memory>

#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

// Widgets are made without a parent and marked realized by hand. The callback log is static and
// shared between tests, so SetUp empties it before each one.
class DrawingAreaTest : public ::testing::Test {
protected:
    void SetUp() override { CallbackLog::clear(); }
    std::unique_ptr<QEL_Widget> make(int type, std::initializer_list<WidgetAttr> attrs) {
        std::unique_ptr<QEL_Widget> w(createWidget(type, nullptr, attrs));
        w->setRealized(true);
        return w;
    }
    GraphicsFixture fx;
};

// Stands in for a view attached to the area and counts how often it is told to recentre.
struct CountingView : QEL_DrawingAreaView {
    int recentres = 0;
    void recentre() override { ++recentres; }
};

// While a draw callback is set, draw() calls it with the two draw data values and leaves the
// background unpainted. With the callback removed the same call fills columns 0 to 19, so the
// pixel at x = 20 stays untouched.
TEST_F(DrawingAreaTest, DrawCallbackGetsDrawDataAndReplacesTheFill) {
    auto area = make(WIDGET_DRAWING_AREA, {{ATTR_WIDTH, 20},
                                           {ATTR_HEIGHT, 10},
                                           {ATTR_BACKGROUND, QEL_Color(0xF800)},
                                           {ATTR_DRAW_CALLBACK, recorder('a')},
                                           {ATTR_DRAW_DATA, 7},
                                           {ATTR_DRAW_DATA2, 9}});
    area->draw();
    ASSERT_EQ(CallbackLog::calls().size(), 1u);
    EXPECT_EQ(CallbackLog::calls()[0].first, 7);
    EXPECT_EQ(CallbackLog::calls()[0].second, 9);
    EXPECT_EQ(fx.render().getPixel(5, 5), 0u);  // no background fill
    area->setCallback(ATTR_DRAW_CALLBACK, nullptr);
    area->draw();
    EXPECT_EQ(fx.render().getPixel(5, 5), 0xF800u);
    EXPECT_EQ(fx.render().getPixel(20, 5), 0u);
}

// The return value tells the caller whether the event was taken: the same press gives 0 before a
// callback is set and 1 afterwards.
TEST_F(DrawingAreaTest, MouseCallbacksGetCoordinatesAndReportHandling) {
    auto area = make(WIDGET_DRAWING_AREA, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 50}});
    EXPECT_EQ(area->leftButtonDown(3, 4), 0);
    area->setCallback(ATTR_LEFT_DOWN_CALLBACK, recorder('a'));
    area->setCallback(ATTR_LEFT_UP_CALLBACK, recorder('b'));
    area->setCallback(ATTR_RIGHT_DOWN_CALLBACK, recorder('c'));
    area->setCallback(ATTR_MOTION_CALLBACK, recorder('d'));
    EXPECT_EQ(area->leftButtonDown(3, 4), 1);
    EXPECT_EQ(area->leftButtonUp(5, 6), 1);
    EXPECT_EQ(area->rightButtonDown(7, 8), 1);
    EXPECT_EQ(area->mouseMove(9, 10), 1);
    ASSERT_EQ(CallbackLog::calls().size(), 4u);
    EXPECT_EQ(CallbackLog::calls()[0].name, "a");
    EXPECT_EQ(CallbackLog::calls()[3].first, 9);
    EXPECT_EQ(CallbackLog::calls()[3].second, 10);
}

TEST_F(DrawingAreaTest, RightReleaseDropsOnlyWhileSomethingIsDragged) {
    auto area = make(WIDGET_DRAWING_AREA, {{ATTR_WIDTH, 50},
                                           {ATTR_HEIGHT, 50},
                                           {ATTR_DROP_CALLBACK, recorder('d')},
                                           {ATTR_RIGHT_UP_CALLBACK, recorder('u')}});
    EXPECT_EQ(area->rightButtonUp(1, 2), 1);
    SolidShape picture(8, 8, 0x07E0);
    // A cursor shape counts as the dragged item. The same release now goes to the drop callback
    // instead of the right-up callback, not to both: two releases leave two log entries.
    fx.gs().setCursorShape(&picture);
    EXPECT_EQ(area->rightButtonUp(3, 4), 1);
    ASSERT_EQ(CallbackLog::calls().size(), 2u);
    EXPECT_EQ(CallbackLog::calls()[0].name, "f");  // 'u' falls to the last recorder
    EXPECT_EQ(CallbackLog::calls()[1].name, "d");
    EXPECT_EQ(CallbackLog::calls()[1].first, 3);
    // The picture is local and the fixture outlives it, so the system must let go of the pointer
    // here.
    fx.gs().setCursorShape(nullptr);
}

TEST_F(DrawingAreaTest, SizeChangeRecentresTheAttachedView) {
    auto area = make(WIDGET_DRAWING_AREA, {{ATTR_WIDTH, 50}});
    CountingView view;
    static_cast<QEL_DrawingArea*>(area.get())->attachView(&view);
    area->setValue(ATTR_WIDTH, 60);
    area->setValue(ATTR_HEIGHT, 30);
    area->setValue(ATTR_X, 5);
    // Width and height each recentre once after the view is attached. The width given at creation
    // came too early to count, and a move in x does not recentre.
    EXPECT_EQ(view.recentres, 2);
}

TEST_F(DrawingAreaTest, DragSourcePutsItsPictureOnTheCursorAndDrawsItScaled) {
    SolidShape picture(4, 4, 0x001F);
    auto source = make(
        WIDGET_DRAG_SOURCE,
        {{ATTR_WIDTH, 16}, {ATTR_HEIGHT, 12}, {ATTR_SHAPE, &picture}, {ATTR_DRAG_CALLBACK, recorder('a')}});
    EXPECT_EQ(source->getWidth(), 16);  // the picture does not size the source
    source->draw();
    // The 4 x 4 picture is stretched over the whole 16 x 12 source, so even its last pixel, 15,11,
    // has the picture's colour.
    EXPECT_EQ(fx.render().getPixel(15, 11), 0x001Fu);
    EXPECT_EQ(source->rightButtonDown(2, 3), 1);
    // The system holds the caller's shape itself, not a copy, so the shape must live as long as
    // the drag.
    EXPECT_EQ(fx.gs().getDragItem(), &picture);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    // Without a picture the drag carries nothing, but the press is still handled.
    source->setValue(ATTR_SHAPE, 0);
    EXPECT_EQ(source->rightButtonDown(2, 3), 1);
    EXPECT_EQ(fx.gs().getDragItem(), nullptr);
    EXPECT_EQ(source->leftButtonDown(1, 1), 0);
}

// Sends the release through the graphics system, which passes it to the root widget and then
// clears the drag item. The drop is delivered once, although the system may offer a release at two
// points.
TEST_F(DrawingAreaTest, RightReleaseThroughTheSystemEndsTheDrag) {
    auto area =
        make(WIDGET_DRAWING_AREA, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 50}, {ATTR_DROP_CALLBACK, recorder('d')}});
    SolidShape picture(8, 8, 0x07E0);
    fx.gs().setRootWidget(area.get());
    fx.gs().setCursorShape(&picture);
    fx.gs().rightButtonUp(10, 10);
    EXPECT_EQ(CallbackLog::count("d"), 1);
    EXPECT_EQ(fx.gs().getDragItem(), nullptr);
}

}  // namespace
