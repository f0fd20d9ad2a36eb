// The widget base and the factory: deferred requests, hover and popup text, attribute kinds,
// and what a destroyed widget leaves behind.
#include <gtest/gtest.h>

#include <memory>

#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

// The popup case depends on these values: subtable 15 has entries 0 to 3 with "Hello" at 2, and
// the pixel checks count on a surface of 200 by 100.
GraphicsFixture::Options withStrings() {
    GraphicsFixture::Options o;
    o.width = 200, o.height = 100;
    o.stringTable = "15\n15 3\n0    zero\n1    one\n2    Hello\n";
    return o;
}

class WidgetBaseTest : public ::testing::Test {
protected:
    // The callback log is static and outlives a test, so calls recorded by an earlier test would
    // be counted here without the clear.
    void SetUp() override { CallbackLog::clear(); }
    GraphicsFixture fx{withStrings()};
};

// Attributes given at creation are applied before the widget is realized, so they queue nothing.
// Once it is realized, a value equal to the stored one is still no request: a new position queues
// a redraw, a new width a relayout, and one update serves them.
TEST_F(WidgetBaseTest, UnchangedValuesRequestNothingAndUnrealizedWidgetsIgnoreRequests) {
    std::unique_ptr<QEL_Widget> w(
        createWidget(WIDGET_DRAWING_AREA, nullptr, {{ATTR_X, 5}, {ATTR_WIDTH, 10}}));
    EXPECT_FALSE(fx.gs().isQueuedForRedraw(w.get()));  // not realized yet
    w->setRealized(true);
    // Both values are the ones from creation, so the setter has to compare before it asks for
    // work.
    w->setValue(ATTR_X, 5);
    w->setValue(ATTR_WIDTH, 10);
    EXPECT_FALSE(fx.gs().isQueuedForRedraw(w.get()));
    EXPECT_FALSE(w->hasState(WIDGET_RELAYOUT_QUEUED));
    w->setValue(ATTR_X, 6);
    w->setValue(ATTR_Y, 6);
    EXPECT_TRUE(fx.gs().isQueuedForRedraw(w.get()));
    w->setValue(ATTR_WIDTH, 11);
    EXPECT_TRUE(w->hasState(WIDGET_RELAYOUT_QUEUED));
    EXPECT_TRUE(fx.gs().updateWidgets());
    // The update must clear the flag along with the queue entry; a flag left set would make later
    // requests look already queued.
    EXPECT_FALSE(w->hasState(WIDGET_REDRAW_QUEUED));
}

TEST_F(WidgetBaseTest, ParentsFirstLayoutRealizesAndRequestsQueueOncePerFrame) {
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 50}}));
    QEL_Widget* child = createWidget(WIDGET_DRAWING_AREA, board.get(), {{ATTR_WIDTH, 10}, {ATTR_HEIGHT, 10}});
    // This request is lost, not kept for later: the child is not realized until the board's layout
    // below.
    child->requestRedraw();
    EXPECT_FALSE(fx.gs().isQueuedForRedraw(child));
    static_cast<QEL_ManagerWidget*>(board.get())->doLayout();
    fx.gs().setRootWidget(board.get());
    // Two requests and a position change reach the queue within one frame. After a single update
    // the child is off the queue, so the repeats left no second entry behind.
    child->requestRedraw();
    child->requestRedraw();
    child->setValue(ATTR_X, 3);
    EXPECT_TRUE(child->hasState(WIDGET_REDRAW_QUEUED));
    EXPECT_TRUE(fx.gs().updateWidgets());
    EXPECT_FALSE(fx.gs().isQueuedForRedraw(child));
    // A served widget can be queued again, which shows that the update reset its state fully.
    child->requestRedraw();
    EXPECT_TRUE(fx.gs().isQueuedForRedraw(child));
    // A size change of a leaf climbs to the parent's relayout.
    child->setValue(ATTR_WIDTH, 20);
    EXPECT_TRUE(fx.gs().updateWidgets());
    EXPECT_TRUE(board->hasState(WIDGET_REALIZED));
    // The width change of the child was answered by laying out from the board, and that pass has
    // to clear the child's own flag as well.
    EXPECT_FALSE(child->hasState(WIDGET_RELAYOUT_QUEUED));
}

// Walks through what createWidget promises: defaults, null for unknown types, who manages the new
// widget, and attributes applied in list order with unsuitable ones skipped.
TEST_F(WidgetBaseTest, FactoryDefaultsParentsAndKinds) {
    // Only the end code: defaults, managed without a parent.
    std::unique_ptr<QEL_Widget> plain(createWidget(WIDGET_TEXT_LABEL, nullptr, {{ATTR_END, 0}}));
    auto* label = dynamic_cast<QEL_TextLabel*>(plain.get());
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->hasState(WIDGET_MANAGED));
    EXPECT_TRUE(label->isTransparent());
    EXPECT_EQ(label->getVerticalAlignment(), 1);
    // Type codes 0 and 18 name no widget, and the answer is null, so callers with a computed type
    // must test the result.
    EXPECT_EQ(createWidget(0, nullptr, {}), nullptr);
    EXPECT_EQ(createWidget(18, nullptr, {}), nullptr);

    // An opaque label inside a board, filled with its colour, not yet realized.
    std::unique_ptr<QEL_Widget> board(createWidget(WIDGET_BULLETIN_BOARD, nullptr, {}));
    QEL_Widget* inner =
        createWidget(WIDGET_TEXT_LABEL, board.get(),
                     {{ATTR_TRANSPARENT, 0}, {ATTR_BACKGROUND, QEL_Color(0x1234)}, {ATTR_LABEL, "hi"}});
    // The plain static_cast is valid because the factory was asked for a text label, the type
    // behind the pointer.
    auto* innerLabel = static_cast<QEL_TextLabel*>(inner);
    EXPECT_FALSE(innerLabel->isTransparent());
    EXPECT_EQ(innerLabel->getBackground().getValue(), 0x1234u);
    EXPECT_TRUE(innerLabel->getText() == "hi");
    EXPECT_EQ(inner->getParent(), board.get());
    EXPECT_EQ(inner->getTopWidget(), board.get());
    EXPECT_TRUE(inner->hasState(WIDGET_MANAGED));
    EXPECT_FALSE(inner->hasState(WIDGET_REALIZED));
    // The factory itself adds the child to the board; the caller does not call anything to attach
    // it.
    EXPECT_EQ(static_cast<QEL_BulletinBoard*>(board.get())->getChildren().getCount(), 1);

    // A parent that is not a manager gets nothing, and the widget stays unmanaged.
    std::unique_ptr<QEL_Widget> leaf(createWidget(WIDGET_DRAWING_AREA, label, {}));
    EXPECT_FALSE(leaf->hasState(WIDGET_MANAGED));

    // Codes above 75 are ignored; shape and callback codes are cleared by null or int 0 only.
    SolidShape face(8, 6, 0xFFFF);
    std::unique_ptr<QEL_Widget> button(createWidget(WIDGET_SHAPE_BUTTON, nullptr,
                                                    {{99, 5},
                                                     {ATTR_SHAPE, &face},
                                                     {ATTR_ACTIVATE_CALLBACK, recorder('a')},
                                                     {ATTR_ACTIVATE_CALLBACK, 7}}));
    // What the list left behind: 99 was skipped, the shape set the size to 8 by 6, and the final 7
    // did not disturb the callback stored just before it.
    button->setRealized(true);
    EXPECT_EQ(button->getWidth(), 8);
    // Press and release at the same point inside the 8 by 6 button make one activation, so the
    // recorder from the list is still in place.
    button->leftButtonDown(1, 1);
    button->leftButtonUp(1, 1);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    // Integer 0 removes the callback where 7 did not, so the second click leaves the count at 1.
    button->setValue(ATTR_ACTIVATE_CALLBACK, 0);
    button->leftButtonDown(1, 1);
    button->leftButtonUp(1, 1);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    // A later width overrides the shape's.
    std::unique_ptr<QEL_Widget> sized(
        createWidget(WIDGET_SHAPE_BUTTON, nullptr, {{ATTR_SHAPE, &face}, {ATTR_WIDTH, 30}}));
    EXPECT_EQ(sized->getWidth(), 30);
    EXPECT_EQ(sized->getHeight(), 6);
}

// Follows the pointer through one enter and one leave. The enter data arrives as the first value
// of the recorded call, and the second leave data as the second value.
TEST_F(WidgetBaseTest, HoverCallsEnterOnceAndLeaveOnTheNextMoveOutside) {
    std::unique_ptr<QEL_Widget> w(createWidget(WIDGET_DRAWING_AREA, nullptr,
                                               {{ATTR_WIDTH, 20},
                                                {ATTR_HEIGHT, 20},
                                                {ATTR_ENTER_CALLBACK, recorder('e')},
                                                {ATTR_ENTER_DATA, 4},
                                                {ATTR_LEAVE_CALLBACK, recorder('l')},
                                                {ATTR_LEAVE_DATA2, 6}}));
    w->setRealized(true);
    fx.gs().setRootWidget(w.get());
    fx.gs().mouseMove(3, 3);
    // Still inside the 20 by 20 widget, so the enter callback must not run again.
    fx.gs().mouseMove(4, 5);
    EXPECT_EQ(CallbackLog::count("e"), 1);
    EXPECT_EQ(CallbackLog::calls()[0].first, 4);
    EXPECT_EQ(fx.gs().getHoverWidget(), w.get());
    // (40, 40) is outside, which makes the leave call number 1 in the log, after the enter call at
    // 0.
    fx.gs().mouseMove(40, 40);
    ASSERT_EQ(CallbackLog::count("f"), 1);  // 'l' records as the last recorder
    EXPECT_EQ(CallbackLog::calls()[1].second, 6);
    EXPECT_EQ(fx.gs().getHoverWidget(), nullptr);
    // Unmanaged or empty widgets get no hover.
    w->setManaged(false);
    // The same point that caused the enter call earlier; with the widget unmanaged the count stays
    // at 1.
    fx.gs().mouseMove(3, 3);
    EXPECT_EQ(CallbackLog::count("e"), 1);
}

TEST_F(WidgetBaseTest, PopupTextStaysInsideTheSurface) {
    // The widget is handed the font's address. Declared first, the font is destroyed after the
    // widget.
    MGL_Font font;
    auto* w = static_cast<QEL_PrimitiveWidget*>(
        createWidget(WIDGET_DRAWING_AREA, nullptr, {{ATTR_WIDTH, 200}, {ATTR_HEIGHT, 100}}));
    std::unique_ptr<QEL_Widget> owner(w);
    w->setRealized(true);
    w->setPopupFont(&font);
    // The first colour fills the box, and the pixel checks below look for it. The second is for
    // the letters.
    w->setPopupColors(MGL_Color(255, 0, 0), MGL_Color(255, 255, 255));
    // Entry 2 is "Hello" in the fixture's table, and this is why the box is measured with that
    // word.
    w->setTooltipEnabled(true, 2);
    const uint32_t red = MGL_Color(255, 0, 0).getValue();
    // Reads the window's image, where the popup appears, as rows of 200 pixels. The 200 must match
    // the width set in withStrings.
    auto shown = [&](int x, int y) { return fx.window().image()[static_cast<size_t>(y) * 200 + x]; };
    int tw = fx.gs().textWidth("Hello"), th = fx.gs().textHeight("Hello");
    // Near the bottom-right corner the box moves in and ends one pixel short of each edge.
    w->showPopup(199 - tw, 99 - th);
    fx.gs().refresh();
    EXPECT_EQ(shown(198, 98), red);
    EXPECT_EQ(shown(195 - tw, 95 - th), red);
    EXPECT_NE(shown(199, 98), red);
    EXPECT_NE(shown(198, 99), red);
    EXPECT_NE(shown(194 - tw, 98), red);
    // The render surface never keeps the box.
    EXPECT_NE(fx.render().getPixel(198, 98), red);
    // Away from the edges the box starts at the point.
    fx.gs().showPopupText(PopupText());
    w->showPopup(10, 20);
    fx.gs().refresh();
    EXPECT_EQ(shown(10, 20), red);
    // The pixel just left of the requested point stays clear, so the box was not shifted when it
    // had room.
    EXPECT_NE(shown(9, 20), red);
    // An entry the table lacks shows nothing.
    fx.gs().showPopupText(PopupText());
    fx.gs().refresh();
    // Entry 9 is past the last entry, 3. The table answers "nothing" for such an index, and that
    // word must not turn up as a popup. The old box was cleared and refreshed away first, so a red
    // pixel could come only from the new request.
    w->setPopupText(15, 9);
    w->showPopup(10, 20);
    fx.gs().refresh();
    EXPECT_NE(shown(10, 20), red);
}

TEST_F(WidgetBaseTest, DestroyedWidgetIsForgottenOnEverySystem) {
    // A raw pointer, because the test deletes the widget itself and then looks at what the systems
    // still hold.
    auto* w = createWidget(WIDGET_DRAWING_AREA, nullptr, {{ATTR_WIDTH, 10}, {ATTR_HEIGHT, 10}});
    w->setRealized(true);
    for (int window = 0; window < 3; ++window) {
        GraphicsSystem* gs = graphicsSystemFor(window);
        gs->setRootWidget(w);
        gs->setFocusWidget(w);
        gs->setHoverWidget(w);
    }
    // Queues on system 2, and the next line makes the widget modal on system 1. The destructor
    // therefore has to look beyond the system where a given link was made.
    w->requestRedrawOn(2);
    graphicsSystemFor(1)->setModalWidget(w, 0, 0);
    delete w;
    for (int window = 0; window < 3; ++window) {
        GraphicsSystem* gs = graphicsSystemFor(window);
        EXPECT_EQ(gs->getRootWidget(), nullptr);
        EXPECT_EQ(gs->getModalWidget(), nullptr);
        EXPECT_EQ(gs->getFocusWidget(), nullptr);
        EXPECT_EQ(gs->getHoverWidget(), nullptr);
        // After the delete, w serves as an address to compare with and must not be dereferenced.
        EXPECT_FALSE(gs->isQueuedForRedraw(w));
        gs->updateWidgets();  // nothing left to touch the dead widget
    }
}

}  // namespace
