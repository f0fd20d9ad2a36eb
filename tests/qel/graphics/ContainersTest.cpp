// Layout and mouse routing of the containers, ownership of their children, drag and drop
// across a board, and the painted board and filters (compared with committed images).
#include <gtest/gtest.h>

#include <memory>

#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

// The surface is 10 pixels wider and higher than the 150 x 100 tiled board, which leaves room to
// see whether tiles spill over its edge.
GraphicsFixture::Options small() {
    GraphicsFixture::Options o;
    o.width = 160, o.height = 110;
    return o;
}

// The destructor has no other way to report to a test, so the count is global and SetUp sets it
// back to 0.
int destroyed = 0;
struct CountedArea : QEL_DrawingArea {
    ~CountedArea() override { ++destroyed; }
};

class ContainersTest : public ::testing::Test {
protected:
    void SetUp() override {
        CallbackLog::clear();
        destroyed = 0;
    }
    // The size is set after creation, so a width or height passed in the extra attributes would be
    // overwritten. When a parent is given, it owns the widget.
    static QEL_Widget* area(QEL_Widget* parent, int w, int h, std::initializer_list<WidgetAttr> more = {}) {
        QEL_Widget* a = createWidget(WIDGET_DRAWING_AREA, parent, more);
        a->setValue(ATTR_WIDTH, w);
        a->setValue(ATTR_HEIGHT, h);
        return a;
    }
    // The cast is not checked, so only containers may be passed.
    static void layout(QEL_Widget* w) { static_cast<QEL_ManagerWidget*>(w)->doLayout(); }
    // Positions are those on the screen, with the place of the parent already added in.
    static int yOf(QEL_Widget* w) {
        int x, y;
        w->getPosition(x, y);
        return y;
    }
    static int xOf(QEL_Widget* w) {
        int x, y;
        w->getPosition(x, y);
        return x;
    }
    uint32_t at(int x, int y) { return fx.render().getPixel(x, y); }
    GraphicsFixture fx{small()};
};

TEST_F(ContainersTest, RowSizesItselfAndCentresChildren) {
    std::unique_ptr<QEL_Widget> row(createWidget(WIDGET_ROW_COL, nullptr,
                                                 {{ATTR_X, 10},
                                                  {ATTR_Y, 20},
                                                  {ATTR_SPACING, 5},
                                                  {ATTR_MARGIN_X, 2},
                                                  {ATTR_MARGIN_Y, 3},
                                                  {ATTR_ALIGN_Y, 0}}));
    QEL_Widget* a = area(row.get(), 30, 10);
    QEL_Widget* b = area(row.get(), 40, 20);
    QEL_Widget* c = area(row.get(), 50, 15);
    layout(row.get());
    // Across, this is 2 + 30 + 5 + 40 + 5 + 50 + 2 = 134. The height comes from the tallest child
    // and both margins: 3 + 20 + 3 = 26.
    EXPECT_EQ(row->getWidth(), 134);
    EXPECT_EQ(row->getHeight(), 26);
    // The children's space starts at 20 + 3 = 23. A child is moved down by half the height it
    // lacks, so 10 against 20 gives 5, and 15 against 20 gives 2 after rounding down.
    EXPECT_EQ(yOf(a), 23 + 5);
    EXPECT_EQ(yOf(b), 23);
    EXPECT_EQ(yOf(c), 23 + 2);
    // Each child starts where the last one ended plus the spacing: 10 + 2 = 12, then 12 + 30 + 5 =
    // 47, then 47 + 40 + 5 = 92.
    EXPECT_EQ(xOf(a), 12);
    EXPECT_EQ(xOf(b), 47);
    EXPECT_EQ(xOf(c), 92);
    EXPECT_TRUE(c->hasState(WIDGET_REALIZED));
    EXPECT_TRUE(row->hasState(WIDGET_REALIZED));

    std::unique_ptr<QEL_Widget> empty(
        createWidget(WIDGET_ROW_COL, nullptr, {{ATTR_MARGIN_X, 4}, {ATTR_MARGIN_Y, 6}, {ATTR_SPACING, 9}}));
    layout(empty.get());
    // Without children only the margins are left, twice 4 and twice 6. Spacing goes between
    // children, so none is added.
    EXPECT_EQ(empty->getWidth(), 8);
    EXPECT_EQ(empty->getHeight(), 12);
}

TEST_F(ContainersTest, ColumnCentresOnlyWhenAsked) {
    // The same column is built anew for both alignments, and only the narrow child may move: (30 -
    // 10) / 2 = 10 when centred, otherwise 0.
    for (int align : {0, 2}) {
        std::unique_ptr<QEL_Widget> col(createWidget(
            WIDGET_ROW_COL, nullptr, {{ATTR_ORIENTATION, 1}, {ATTR_ALIGN_X, align}, {ATTR_SPACING, 1}}));
        QEL_Widget* narrow = area(col.get(), 10, 5);
        QEL_Widget* wide = area(col.get(), 30, 5);
        layout(col.get());
        EXPECT_EQ(col->getWidth(), 30);
        // Two heights of 5 with a spacing of 1 make 11, and the second child starts at 6.
        EXPECT_EQ(col->getHeight(), 11);
        EXPECT_EQ(yOf(wide), 6);
        EXPECT_EQ(xOf(narrow), align == 2 ? 10 : 0);
        EXPECT_EQ(xOf(wide), 0);
    }
}

TEST_F(ContainersTest, RowRoutesToTheFirstChildHitAndReportsUnhandledReleases) {
    std::unique_ptr<QEL_Widget> row(
        createWidget(WIDGET_ROW_COL, nullptr, {{ATTR_LEFT_UP_CALLBACK, recorder('r')}}));
    area(row.get(), 10, 10, {{ATTR_LEFT_DOWN_CALLBACK, recorder('a')}});
    area(row.get(), 10, 10, {{ATTR_LEFT_UP_CALLBACK, recorder('b')}});
    layout(row.get());
    EXPECT_EQ(row->leftButtonDown(5, 5), 1);
    // The second child has no callback for a press and neither has the row, so the press is
    // reported as not handled.
    EXPECT_EQ(row->leftButtonDown(15, 5), 0);
    EXPECT_EQ(row->leftButtonUp(15, 5), 1);  // the second child's own callback
    EXPECT_EQ(row->leftButtonUp(5, 5), 1);   // no child handled it: the row's callback
    // This point is past both children, yet the row still takes the release.
    EXPECT_EQ(row->leftButtonUp(50, 5), 1);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    EXPECT_EQ(CallbackLog::count("b"), 1);
    EXPECT_EQ(CallbackLog::count("f"), 2);
}

TEST_F(ContainersTest, OverlappingBoardChildrenAreTriedInOrder) {
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 100}, {ATTR_HEIGHT, 100}}));
    // This child has no callback, so it declines and the board goes on to the next child under the
    // mouse.
    QEL_Widget* declines = area(board.get(), 40, 40, {{ATTR_PLACE_X, 10}, {ATTR_PLACE_Y, 10}});
    area(board.get(), 40, 40,
         {{ATTR_PLACE_X, 20}, {ATTR_PLACE_Y, 20}, {ATTR_LEFT_DOWN_CALLBACK, recorder('a')}});
    area(board.get(), 40, 40,
         {{ATTR_PLACE_X, 20}, {ATTR_PLACE_Y, 20}, {ATTR_LEFT_DOWN_CALLBACK, recorder('b')}});
    layout(board.get());
    EXPECT_EQ(xOf(declines), 10);
    // All three children cover (30, 30). The first declines, the second takes the click, and the
    // third is not asked.
    EXPECT_EQ(board->leftButtonDown(30, 30), 1);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    EXPECT_EQ(CallbackLog::count("b"), 0);
    // Only the child that declines lies here, so the click stays unhandled.
    EXPECT_EQ(board->leftButtonDown(15, 15), 0);
    EXPECT_EQ(board->getWidth(), 100);  // children never size the board
}

TEST_F(ContainersTest, FrameSizesToItsFirstChildWhichAloneGetsClicks) {
    std::unique_ptr<QEL_Widget> frame(createWidget(
        WIDGET_FRAME, nullptr, {{ATTR_X, 5}, {ATTR_Y, 5}, {ATTR_MARGIN_X, 4}, {ATTR_MARGIN_Y, 2}}));
    QEL_Widget* first = area(frame.get(), 30, 20, {{ATTR_LEFT_DOWN_CALLBACK, recorder('a')}});
    QEL_Widget* second = area(frame.get(), 30, 20, {{ATTR_LEFT_DOWN_CALLBACK, recorder('b')}});
    layout(frame.get());
    // The child's 30 x 20 grows by the margins on both sides: 30 + 2 * 4 = 38 and 20 + 2 * 2 = 24.
    EXPECT_EQ(frame->getWidth(), 38);
    EXPECT_EQ(frame->getHeight(), 24);
    // The second child is laid on the same spot as the first, but it neither sizes the frame nor
    // receives clicks.
    EXPECT_EQ(xOf(second), xOf(first));
    // The child begins at 5 + 4 = 9 across and 5 + 2 = 7 down, so (10, 8) hits it while (6, 8)
    // falls in the left margin.
    EXPECT_EQ(frame->leftButtonDown(10, 8), 1);
    EXPECT_EQ(frame->leftButtonDown(6, 8), 0);  // inside the frame, outside the margins
    EXPECT_EQ(CallbackLog::count("a"), 1);
    EXPECT_EQ(CallbackLog::count("b"), 0);
}

TEST_F(ContainersTest, DestroyedManagersDeleteEachChildOnce) {
    {
        // Only the board is held by a pointer that deletes. Everything below it has to go when the
        // board does, at the end of this block.
        std::unique_ptr<QEL_Widget> board(createWidget(WIDGET_BULLETIN_BOARD, nullptr, {}));
        auto* row = static_cast<QEL_ManagerWidget*>(createWidget(WIDGET_ROW_COL, board.get(), {}));
        for (int i = 0; i < 3; ++i) {
            auto* leaf = new CountedArea;
            // A widget made with new must be told its parent and also be inserted in the parent's
            // list, as it does not come from the factory.
            leaf->setParent(row);
            row->insertChild(leaf);
        }
        auto* frame = static_cast<QEL_ManagerWidget*>(createWidget(WIDGET_FRAME, board.get(), {}));
        auto* inFrame = new CountedArea;
        inFrame->setParent(frame);
        frame->insertChild(inFrame);
        auto* filter = static_cast<QEL_ManagerWidget*>(createWidget(WIDGET_FILTER_EFFECT, board.get(), {}));
        auto* filtered = new CountedArea;
        filtered->setParent(filter);
        filter->insertChild(filtered);
        // Deleting one child through its manager leaves the others.
        auto* extra = new CountedArea;
        extra->setParent(row);
        row->insertChild(extra);
        row->deleteChild(extra);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(static_cast<QEL_RowCol*>(row)->getChildren().getCount(), 3);
    }
    // The six are three in the row, one in the frame, one in the filter and the extra one deleted
    // early. A child deleted twice or missed would change the number.
    EXPECT_EQ(destroyed, 6);
}

TEST_F(ContainersTest, ReplaceChildKeepsTheOldOne) {
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 50}}));
    QEL_Widget* old = area(board.get(), 10, 10);
    layout(board.get());
    // The old child is to outlive its place on the board, so the test takes charge of deleting it.
    // replaceChild() must detach it, or the board would delete it a second time.
    std::unique_ptr<QEL_Widget> keep(old);
    QEL_Widget* fresh = createWidget(WIDGET_DRAWING_AREA, nullptr, {{ATTR_WIDTH, 5}, {ATTR_HEIGHT, 5}});
    static_cast<QEL_ManagerWidget*>(board.get())->replaceChild(old, fresh);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(old->hasState(WIDGET_MANAGED));
    // The new child was created without a parent, so its parent, top widget and managed state all
    // come from replaceChild(). From here on the board owns it.
    EXPECT_EQ(fresh->getParent(), board.get());
    EXPECT_EQ(fresh->getTopWidget(), board.get());
    EXPECT_TRUE(fresh->hasState(WIDGET_MANAGED));
}

TEST_F(ContainersTest, DragFromASourceDropsOnAnAreaAndTheCursorClears) {
    SolidShape picture(8, 8, MGL_Color(255, 255, 0).getValue());
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 160}, {ATTR_HEIGHT, 110}}));
    createWidget(
        WIDGET_DRAG_SOURCE, board.get(),
        {{ATTR_WIDTH, 20}, {ATTR_HEIGHT, 20}, {ATTR_SHAPE, &picture}, {ATTR_DRAG_CALLBACK, recorder('g')}});
    area(board.get(), 60, 60, {{ATTR_PLACE_X, 80}, {ATTR_PLACE_Y, 20}, {ATTR_DROP_CALLBACK, recorder('d')}});
    layout(board.get());
    GraphicsSystem& gs = fx.gs();
    // The graphics system passes mouse events to the root widget, so the board must be set as root
    // before the drag begins.
    gs.setRootWidget(board.get());
    // (5, 5) lies inside the 20 x 20 drag source at the board's corner, and the right button picks
    // up its shape as the drag item.
    gs.rightButtonDown(5, 5);
    EXPECT_EQ(gs.getDragItem(), &picture);
    gs.mouseMove(100, 40);
    // The release at (100, 40) falls in the area that spans columns 80 to 139 and rows 20 to 79,
    // so that area's drop callback runs and receives the x of the release.
    gs.rightButtonUp(100, 40);
    ASSERT_EQ(CallbackLog::count("d"), 1);
    EXPECT_EQ(CallbackLog::calls().back().first, 100);
    // The drop ends the drag. The frame is still marked dirty, which the next present() needs in
    // order to update the window.
    EXPECT_EQ(gs.getDragItem(), nullptr);
    EXPECT_TRUE(gs.isFrameDirty());
}

TEST_F(ContainersTest, TiledBoardAndFilters) {
    SolidShape tileA(64, 64, MGL_Color(120, 60, 30).getValue());
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                     {{ATTR_TILE, 1}, {ATTR_WIDTH, 150}, {ATTR_HEIGHT, 100}, {ATTR_SHAPE, &tileA}}));
    EXPECT_EQ(board->getWidth(), 150);  // a tiling board keeps its size
    auto* bright =
        createWidget(WIDGET_FILTER_EFFECT, board.get(),
                     {{ATTR_PLACE_X, 10}, {ATTR_PLACE_Y, 10}, {ATTR_EFFECT, 1}, {ATTR_EFFECT_AMOUNT, 64}});
    createWidget(WIDGET_DRAWING_AREA, bright,
                 {{ATTR_WIDTH, 40}, {ATTR_HEIGHT, 30}, {ATTR_BACKGROUND, MGL_Color(100, 100, 200)}});
    // Without a child the effect filters its own width and height.
    createWidget(WIDGET_FILTER_EFFECT, board.get(),
                 {{ATTR_PLACE_X, 70},
                  {ATTR_PLACE_Y, 50},
                  {ATTR_WIDTH, 60},
                  {ATTR_HEIGHT, 30},
                  {ATTR_EFFECT, 2},
                  {ATTR_EFFECT_AMOUNT, 64}});
    layout(board.get());
    EXPECT_EQ(bright->getWidth(), 40);
    // Layout places the board and its children without painting a tile. Drawing starts with the
    // call below.
    EXPECT_EQ(tileA.drawCount(), 0);
    board->draw();
    // Tiles of 64 need three columns to cover 150 and two rows to cover 100. The grid is 192 x 128
    // in full, so the outer tiles must be cut at the board's edge, which the next two pixels check
    // from either side.
    EXPECT_EQ(tileA.drawCount(), 6);  // a 3 × 2 grid
    fx.gs().present();
    EXPECT_EQ(at(150, 50), 0u);  // clipped to the board
    EXPECT_EQ(at(149, 99), MGL_Color(120, 60, 30).getValue());
    EXPECT_EQ(compareWithGolden("board_filters.png", fx.render()), "");
}

}  // namespace
