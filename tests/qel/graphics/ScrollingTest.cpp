// The scrolled list and the scroll window: arrow repeats on a fake clock, slider and thumb
// drags, row selection, and the drawn bars (compared with committed images).
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/TextArray.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_ScrolledList.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

GraphicsFixture::Options small() {
    GraphicsFixture::Options o;
    o.width = 160, o.height = 140;
    return o;
}

class ScrollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_TimeReq::resetForTests();
        CallbackLog::clear();
    }
    void TearDown() override { QEL_TimeReq::resetForTests(); }
    // A list at (10, 10), 140 × 120, rows in (0, 0)-(110, 100) relative to it, with the drawn bar
    // (track 100 pixels tall: 19 .. 81 plus the arrows) right of the rows.
    QEL_ScrolledList* makeList(int rows, int visible, bool selectable) {
        list_.reset(createWidget(WIDGET_SCROLLED_LIST, nullptr,
                                 {{ATTR_X, 10},
                                  {ATTR_Y, 10},
                                  {ATTR_WIDTH, 140},
                                  {ATTR_HEIGHT, 120},
                                  {ATTR_VISIBLE_ROWS, visible},
                                  {ATTR_COLUMNS, 2},
                                  {ATTR_BACKGROUND, MGL_Color(20, 20, 20)},
                                  {ATTR_FOREGROUND, MGL_Color(220, 220, 0)},
                                  {ATTR_SELECT_CALLBACK, recorder('a')},
                                  {ATTR_RESELECT_CALLBACK, recorder('b')},
                                  {ATTR_SELECT_DATA, 11}}));
        auto* list = static_cast<QEL_ScrolledList*>(list_.get());
        if (selectable) list->setColor(ATTR_SELECTION_COLOR, MGL_Color(255, 0, 0));
        list->setListArea(0, 0, 110, 100);
        list->setColumnFont(0, &font_);
        list->setColumnFont(1, &font_);
        list->setColumnColor(0, MGL_Color(255, 255, 255));
        list->setColumnColor(1, MGL_Color(0, 255, 255));
        list->setColumnPosition(0, 2, 60);
        list->setColumnPosition(1, 64, 44);
        list->setRowCount(rows);
        for (int i = 0; i < rows; ++i) {
            list->setCellText(i, 0, QEL_String(i));
            list->setCellText(i, 1, "cell");
        }
        list->doLayout();
        fx.gs().setRootWidget(list);
        return list;
    }
    void advance(int ms) {
        clock.advance(static_cast<uint32_t>(ms));
        QEL_TimeReq::runDue();
    }
    FakeClock clock;
    GraphicsFixture fx{small()};
    MGL_Font font_;
    std::unique_ptr<QEL_Widget> list_;
};

TEST_F(ScrollingTest, HeldUpArrowRepeatsEvery100msAndStopsAtTheTop) {
    QEL_ScrolledList* list = makeList(10, 4, false);
    for (int i = 0; i < 3; ++i) list->scrollDown();
    ASSERT_EQ(list->getTopRow(), 3);
    list->draw();                                                // places the drawn arrows
    fx.gs().leftButtonDown(10 + 111 + 2, 10 + 19 - 15 - 4 + 2);  // on the up arrow
    EXPECT_EQ(list->getTopRow(), 2);
    advance(100);
    EXPECT_EQ(list->getTopRow(), 1);
    advance(100);
    EXPECT_EQ(list->getTopRow(), 0);
    EXPECT_TRUE(list->isRepeating());
    advance(100);
    EXPECT_EQ(list->getTopRow(), 0);
    EXPECT_FALSE(list->isRepeating());
    // The down arrow repeats until the last row shows; a release stops it.
    fx.gs().leftButtonDown(10 + 111 + 2, 10 + 81 + 4 + 2);
    EXPECT_EQ(list->getTopRow(), 1);
    advance(100);
    EXPECT_EQ(list->getTopRow(), 2);
    fx.gs().leftButtonUp(10 + 111 + 2, 10 + 81 + 4 + 2);
    advance(300);
    EXPECT_EQ(list->getTopRow(), 2);
}

TEST_F(ScrollingTest, SliderDragToTheBottomShowsTheLastRows) {
    QEL_ScrolledList* list = makeList(10, 4, false);
    list->draw();
    // Track 19..81 is 62 pixels here; the slider is 20.
    fx.gs().leftButtonDown(10 + 112, 10 + 19 + 1);
    fx.gs().mouseMove(10 + 112, 10 + 200);
    EXPECT_EQ(list->getTopRow(), 6);
    EXPECT_EQ(list->shownRowCount(), 4);
    fx.gs().mouseMove(10 + 112, 10 - 100);
    EXPECT_EQ(list->getTopRow(), 0);
    fx.gs().leftButtonUp(10 + 112, 0);
    fx.gs().mouseMove(10 + 112, 10 + 200);
    EXPECT_EQ(list->getTopRow(), 0);  // no longer dragging
}

TEST_F(ScrollingTest, SelectionAndTopRowFollowInsertsAndShrinking) {
    QEL_ScrolledList* list = makeList(10, 4, true);
    list->select(5);
    for (int i = 0; i < 6; ++i) list->scrollDown();
    ASSERT_EQ(list->getTopRow(), 6);
    list->insertRow(2);  // above the window: the window and the selection move with their rows
    EXPECT_EQ(list->getTopRow(), 7);
    EXPECT_EQ(list->getSelectedRow(), 6);
    EXPECT_TRUE(list->getSelectedText(0) == "5");
    list->insertRow(99);  // outside 0..count: ignored
    EXPECT_EQ(list->getRowCount(), 11);
    list->setRowCount(5);  // the window stays within the rows, the selection is gone
    EXPECT_EQ(list->getTopRow(), 1);
    EXPECT_EQ(list->getSelectedRow(), -1);
}

TEST_F(ScrollingTest, ShrinkingTheRowCountHidesRowsAndGrowingShowsThemAgain) {
    QEL_ScrolledList* list = makeList(5, 5, false);
    QEL_TextRow* fourth = list->getRow(3);
    list->setRowCount(3);
    EXPECT_EQ(list->shownRowCount(), 3);
    list->setRowCount(5);
    EXPECT_EQ(list->shownRowCount(), 5);
    EXPECT_EQ(list->getRow(3), fourth);
    EXPECT_TRUE(fourth->getCellText(0) == "3");
}

TEST_F(ScrollingTest, ColumnTextsNeedOnePerRow) {
    QEL_ScrolledList* list = makeList(3, 2, false);
    list->scrollDown();
    TextArray texts;
    texts.setText(1, "one");
    list->setColumnTexts(1, texts);  // two items for three rows: nothing changes
    EXPECT_TRUE(list->getRow(1)->getCellText(1) == "cell");
    texts.setText(2, "two");
    list->setColumnTexts(1, texts);
    EXPECT_TRUE(list->getRow(1)->getCellText(1) == "one");
    EXPECT_TRUE(list->getRow(0)->getCellText(1) == "");
    EXPECT_EQ(list->getTopRow(), 0);
}

TEST_F(ScrollingTest, SelectionCallsBackBeforeMovingAndReselectKeepsIt) {
    QEL_ScrolledList* unselectable = makeList(10, 4, false);
    EXPECT_EQ(fx.gs().getRootWidget(), unselectable);
    fx.gs().leftButtonDown(20, 20);
    EXPECT_EQ(unselectable->getSelectedRow(), -1);
    EXPECT_EQ(CallbackLog::calls().size(), 0u);

    QEL_ScrolledList* list = makeList(10, 4, true);
    // Row height 25: y 10 + 25 * 2 + 1 is row 2.
    fx.gs().leftButtonDown(20, 61);
    ASSERT_EQ(CallbackLog::count("a"), 1);
    EXPECT_EQ(CallbackLog::calls()[0].first, 11);
    EXPECT_EQ(CallbackLog::calls()[0].second, 2);
    EXPECT_EQ(list->getSelectedRow(), 2);
    EXPECT_TRUE(list->getSelectedText(0) == "2");
    fx.gs().leftButtonDown(20, 61);
    EXPECT_EQ(CallbackLog::count("b"), 1);
    EXPECT_EQ(list->getSelectedRow(), 2);
    fx.gs().leftButtonDown(200, 61);  // outside the rows
    EXPECT_EQ(list->getSelectedRow(), 2);
}

TEST_F(ScrollingTest, ListsWithoutRowsOrHeightHitNothing) {
    QEL_ScrolledList* list = makeList(10, 0, true);
    EXPECT_EQ(list->leftButtonDown(20, 20), 0);
    QEL_ScrolledList* flat = makeList(10, 4, true);
    flat->setListArea(0, 10, 110, 10);  // a zero-height area
    flat->doLayout();
    EXPECT_EQ(flat->leftButtonDown(20, 20), 0);
    EXPECT_EQ(flat->getSelectedRow(), -1);
    // A slider as tall as its track cannot be dragged.
    flat->setListArea(0, 0, 110, 58);  // track 19..39: exactly the slider
    flat->draw();
    flat->leftButtonDown(10 + 112, 10 + 19 + 1);
    fx.gs().mouseMove(10 + 112, 10 + 200);
    EXPECT_EQ(flat->getTopRow(), 0);
}

TEST_F(ScrollingTest, DrawnList) {
    QEL_ScrolledList* list = makeList(10, 4, true);
    list->select(1);
    list->scrollDown();
    fx.gs().invalidateAll();
    list->draw();
    fx.gs().present();
    EXPECT_EQ(compareWithGolden("scrolled_list.png", fx.render()), "");
}

TEST_F(ScrollingTest, TextRowPaintsOnlyCellsWithTextEachClipped) {
    std::unique_ptr<QEL_Widget> w(
        createWidget(WIDGET_TEXT_ROW, nullptr, {{ATTR_WIDTH, 150}, {ATTR_HEIGHT, 20}}));
    auto* row = static_cast<QEL_TextRow*>(w.get());
    row->setRealized(true);
    row->setCellX(1, 10);
    row->setCellWidth(1, 8);
    row->setCellText(1, "WWWW");
    row->setCellColor(1, MGL_Color(255, 255, 255));
    row->setCellFont(1, &font_);
    row->setCellText(60, "ignored");
    EXPECT_EQ(row->getCellCount(), 2);
    row->draw();
    bool inside = false, outside = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 150; ++x) {
            if (fx.render().getPixel(x, y) == 0) continue;
            (x >= 10 && x < 17 ? inside : outside) = true;
        }
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
    for (int i = 0; i <= QEL_TextRow::MAX_CELL; ++i) row->setCellX(i, i);
    EXPECT_EQ(row->getCellCount(), 51);
    EXPECT_GE(row->getCellCapacity(), 51);
}

class ScrollWindowTest : public ScrollingTest {
protected:
    // A 100 × 100 window at (20, 10) over a child of w × h.
    QEL_ScrollWindow* makeWindow(int w, int h) {
        window_.reset(createWidget(WIDGET_SCROLL_WINDOW, nullptr,
                                   {{ATTR_X, 20},
                                    {ATTR_Y, 10},
                                    {ATTR_WIDTH, 100},
                                    {ATTR_HEIGHT, 100},
                                    {ATTR_FOREGROUND, MGL_Color(255, 255, 255)},
                                    {ATTR_SCROLLBAR_COLOR, MGL_Color(60, 60, 120)}}));
        child_ = createWidget(WIDGET_DRAWING_AREA, window_.get(),
                              {{ATTR_WIDTH, w}, {ATTR_HEIGHT, h}, {ATTR_DRAW_CALLBACK, paintStripes}});
        auto* sw = static_cast<QEL_ScrollWindow*>(window_.get());
        sw->doLayout();
        fx.gs().setRootWidget(sw);
        return sw;
    }
    static void paintStripes(QEL_Widget* w, int, int) {
        int x, y;
        w->getPosition(x, y);
        GraphicsSystem* gs = currentGraphicsSystem();
        for (int i = 0; i < w->getHeight(); i += 10) {
            gs->setColor(MGL_Color((i * 3) % 256, 100, 255 - (i * 3) % 256));
            gs->fillRect(x, y + i, x + w->getWidth() - 1, y + i + 9);
        }
    }
    std::unique_ptr<QEL_Widget> window_;
    QEL_Widget* child_ = nullptr;
};

TEST_F(ScrollWindowTest, HeldDownArrowScrollsFivePixelsPer10msToTheEnd) {
    QEL_ScrollWindow* sw = makeWindow(80, 300);
    EXPECT_TRUE(sw->isVerticalShown());
    EXPECT_FALSE(sw->isHorizontalShown());
    EXPECT_EQ(sw->getViewWidth(), 85);
    fx.gs().leftButtonDown(20 + 90, 10 + 95);  // the down arrow
    EXPECT_EQ(sw->scrollY(), -5);
    for (int i = 1; i <= 39; ++i) advance(10);
    EXPECT_EQ(sw->scrollY(), -200);
    advance(10);
    EXPECT_EQ(sw->scrollY(), -200);  // the bottoms meet; repeats move nothing
    EXPECT_TRUE(sw->isRepeating());
    fx.gs().mouseMove(30, 30);  // off the arrows
    EXPECT_FALSE(sw->isRepeating());
    // Any layout scrolls back to the top.
    sw->setValue(ATTR_WIDTH, 101);
    sw->doLayout();
    EXPECT_EQ(sw->scrollY(), 0);
    // Releasing over the child after an arrow press stops the repeat.
    fx.gs().leftButtonDown(20 + 90, 10 + 95);
    fx.gs().leftButtonUp(30, 30);
    EXPECT_FALSE(sw->isRepeating());
}

TEST_F(ScrollWindowTest, FittingChildrenShowNoBarsAndDoNotMove) {
    QEL_ScrollWindow* sw = makeWindow(80, 60);
    EXPECT_FALSE(sw->isVerticalShown());
    sw->setAlwaysVertical(true);
    sw->doLayout();
    EXPECT_TRUE(sw->isVerticalShown());
    EXPECT_EQ(sw->getVerticalThumb(), 0);
    fx.gs().leftButtonDown(20 + 90, 10 + 95);
    EXPECT_EQ(sw->scrollY(), 0);
    fx.gs().leftButtonDown(20 + 90, 10 + 2);
    EXPECT_EQ(sw->scrollY(), 0);
    // A thumb drag over a child that fits does nothing.
    fx.gs().leftButtonDown(20 + 90, 10 + 20);
    fx.gs().mouseMove(20 + 90, 10 + 80);
    EXPECT_EQ(sw->scrollY(), 0);
}

TEST_F(ScrollWindowTest, ExactWidthButTallerShowsBothBars) {
    QEL_ScrollWindow* sw = makeWindow(100, 300);
    EXPECT_TRUE(sw->isVerticalShown());
    EXPECT_EQ(sw->getViewWidth(), 85);
    EXPECT_TRUE(sw->isHorizontalShown());
}

TEST_F(ScrollWindowTest, ThumbDragAndDisabledWindow) {
    QEL_ScrollWindow* sw = makeWindow(80, 300);
    int thumb = sw->getVerticalThumb();
    fx.gs().leftButtonDown(20 + 90, 10 + thumb + 2);
    fx.gs().mouseMove(20 + 90, 10 + 200);
    EXPECT_EQ(sw->scrollY(), -200);
    fx.gs().leftButtonUp(0, 0);
    fx.gs().invalidateAll();
    sw->draw();
    fx.gs().present();
    EXPECT_EQ(compareWithGolden("scroll_window.png", fx.render()), "");
    // Disabled: no bars and no input for the child either, but the child still fills the window.
    sw->setValue(ATTR_SCROLL_DISABLED, 1);
    sw->doLayout();
    EXPECT_FALSE(sw->isVerticalShown());
    EXPECT_EQ(sw->getViewWidth(), 100);
    EXPECT_EQ(sw->getViewHeight(), 100);
    child_->setCallback(ATTR_LEFT_DOWN_CALLBACK, recorder('a'));
    fx.gs().leftButtonDown(30, 30);
    EXPECT_EQ(CallbackLog::count("a"), 0);
}

// A child redrawn on its own shows only inside the window's view, as when the window draws it:
// never over the bars or the surface around the window, wherever it is scrolled to.
TEST_F(ScrollWindowTest, AChildRedrawnOnItsOwnStaysInsideTheView) {
    QEL_ScrollWindow* sw = makeWindow(120, 300);
    ASSERT_TRUE(sw->isVerticalShown() && sw->isHorizontalShown());
    ASSERT_EQ(sw->getViewWidth(), 85);
    ASSERT_EQ(sw->getViewHeight(), 85);
    const MGL_Color ground(1, 2, 3);
    Surface& surface = fx.render();
    for (int scroll : {0, 100}) {
        SCOPED_TRACE(scroll);
        while (sw->scrollY() > -scroll) fx.gs().leftButtonDown(20 + 90, 10 + 80);  // the down arrow
        fx.gs().leftButtonUp(20 + 90, 10 + 80);
        fx.gs().updateWidgets();
        fx.gs().setColor(ground);
        fx.gs().fillRect(0, 0, 159, 139);
        const uint32_t groundPixel = surface.getPixel(0, 0);
        child_->requestRedraw();
        fx.gs().updateWidgets();
        // Inside the view: the child; the corners of the view included.
        for (auto [x, y] : {std::pair{20, 10}, {104, 94}, {60, 50}})
            EXPECT_NE(surface.getPixel(x, y), groundPixel) << x << "," << y;
        // The bars, the strip below the window and the rest of the surface: untouched.
        for (auto [x, y] : {std::pair{105, 50}, {60, 95}, {60, 115}, {60, 5}, {10, 50}, {125, 50}})
            EXPECT_EQ(surface.getPixel(x, y), groundPixel) << x << "," << y;
    }
}

}  // namespace
