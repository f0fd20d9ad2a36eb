// Input routing, widget queues, the dirty rectangle and the frame refresh of a graphics system.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/QEL_String.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/PictureFile.h"
#include "qel/graphics/QEL_HotKeySet.h"
#include "qel/graphics/QEL_LineEdit.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// Points to the running test's log. The fixture sets it and clears it before its members are
// destroyed, so anything drawn or sent during teardown is ignored by note().
std::vector<std::string>* journal = nullptr;
void note(const std::string& s) {
    if (journal) journal->push_back(s);
}

class Keys : public QEL_HotKeySet {
public:
    // The answer handleKey gives: 0 lets a key or character go on to the focus widget, 1 keeps it
    // from there.
    int consume = 0;
    int handleKey(int message, int key, int) override {
        note("keys " + std::to_string(message) + " " + std::to_string(key));
        return consume;
    }
};

// Records calls in the journal in place of the real behaviour. The base is a parameter so that a
// plain widget and a line edit can be recorded alike.
template <class Base>
class Probe : public Base {
public:
    explicit Probe(const char* name) : name_(name) {}
    void draw() override {
        // Replaces the base's draw, so it has to clear the queued bit itself. With the bit left
        // set, later redraw requests would be refused and never reach the queue.
        this->clearStateBits(WIDGET_REDRAW_QUEUED);
        note(std::string(name_) + " draw");
    }
    void relayout() override {
        this->clearStateBits(WIDGET_RELAYOUT_QUEUED);
        note(std::string(name_) + " relayout");
    }
    void keyEvent(int message, int key, int) override {
        note(std::string(name_) + " key " + std::to_string(message) + " " + std::to_string(key));
    }
    int leftButtonUp(int x, int y) override {
        note(std::string(name_) + " up " + std::to_string(x) + "," + std::to_string(y));
        return x == acceptX;
    }
    // Right releases are logged with the same text as left ones.
    int rightButtonUp(int x, int y) override { return leftButtonUp(x, y); }
    // The x at which a release is accepted. -1 matches none of the points used here, so every
    // attempt is refused and logged.
    int acceptX = -1;

private:
    const char* name_;
};
using Widget = Probe<QEL_PrimitiveWidget>;
using LineEdit = Probe<QEL_LineEdit>;

class GraphicsSystemTest : public ::testing::Test {
protected:
    GraphicsSystemTest() { journal = &log; }
    ~GraphicsSystemTest() override { journal = nullptr; }
    GraphicsSystem& gs() { return fx.gs(); }
    std::vector<std::string> log;
    GraphicsFixture fx;
};

// Of three presses without a release only the first is passed on. The release ends the repeat, so
// the next press counts again; the release itself reaches the hot keys but not the focus widget.
// 256 is the message from keyDown, 257 the one from keyUp.
TEST_F(GraphicsSystemTest, ShiftAutoRepeatIsSwallowed) {
    Keys keys;
    Widget focus("focus");
    gs().setHotKeySet(&keys);
    gs().setFocusWidget(&focus);
    gs().keyDown(16, 0);
    gs().keyDown(16, 0);
    gs().keyDown(16, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"keys 256 16", "focus key 256 16"}));
    log.clear();
    gs().keyUp(16, 0);
    gs().keyDown(16, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"keys 257 16", "keys 256 16", "focus key 256 16"}));
}

TEST_F(GraphicsSystemTest, CharactersAndTheLineEdit) {
    Keys keys;
    LineEdit edit("edit");
    gs().setHotKeySet(&keys);
    gs().setFocusWidget(&edit);
    gs().charInput('a', 0);
    // Without Ctrl a character goes straight to the edit and the hot keys do not see it. 258 is
    // the message for a character, 97 is 'a'.
    EXPECT_EQ(log, (std::vector<std::string>{"edit key 258 97"}));
    // Ctrl held (asked of the window): the hot-key set sees the character first.
    log.clear();
    fx.window().setKeyDown(17, true);
    gs().charInput('s', 0);
    EXPECT_EQ(log, (std::vector<std::string>{"keys 258 115", "edit key 258 115"}));
    log.clear();
    keys.consume = 1;
    gs().charInput('s', 0);
    EXPECT_EQ(log, (std::vector<std::string>{"keys 258 115"}));
    EXPECT_TRUE(gs().isControlDown());
    EXPECT_FALSE(gs().isShiftDown());
}

// A release is offered first where the button went down, and at the pointer only if the widget
// refuses it there.
TEST_F(GraphicsSystemTest, ReleaseAtPressPointFirstUnlessFlippedOnce) {
    Widget root("root");
    gs().setRootWidget(&root);
    root.acceptX = 10;
    gs().leftButtonDown(10, 10);
    gs().leftButtonUp(50, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"root up 10,10"}));
    log.clear();
    root.acceptX = -1;
    gs().leftButtonDown(10, 10);
    gs().leftButtonUp(50, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"root up 10,10", "root up 50,60"}));
    log.clear();
    // Turns the order round for the next release only: the first right release tries 50,60 and
    // then 10,10, the second is back to the press point first.
    gs().setReleaseAtPointer();
    gs().rightButtonDown(10, 10);
    gs().rightButtonUp(50, 60);
    gs().rightButtonDown(10, 10);
    gs().rightButtonUp(50, 60);
    EXPECT_EQ(log,
              (std::vector<std::string>{"root up 50,60", "root up 10,10", "root up 10,10", "root up 50,60"}));
}

// The picture is 646 x 506, so rectangles are cut to 0..645 and 0..505, and one wholly outside
// leaves nothing dirty. The input is x1, y1, x2, y2, but the expected values are top, bottom,
// left, right: 10,20,30,40 becomes 20,40,10,30.
TEST_F(GraphicsSystemTest, DirtyRectangleTable) {
    struct Case {
        int x1, y1, x2, y2;
        bool valid;
        QEL_Rect expect;  // top, bottom, left, right
    } cases[] = {
        {10, 20, 30, 40, true, {20, 40, 10, 30}},
        {30, 40, 10, 20, true, {20, 40, 10, 30}},  // drawn right to left: normalised
        {-5, -5, 700, 600, true, {0, 505, 0, 645}},
        {646, 0, 700, 10, false, {}},
        {0, 506, 10, 600, false, {}},
        {-20, 0, -1, 10, false, {}},
        {0, -20, 10, -1, false, {}},
    };
    for (const Case& c : cases) {
        // Presenting empties the dirty rectangle. Without it each case would be joined with the
        // one before.
        gs().present();
        gs().addDirtyRect(c.x1, c.y1, c.x2, c.y2);
        QEL_Rect r;
        ASSERT_EQ(gs().getDirtyRect(r), c.valid) << c.x1 << "," << c.y1;
        if (c.valid) {
            EXPECT_EQ(r.top, c.expect.top);
            EXPECT_EQ(r.bottom, c.expect.bottom);
            EXPECT_EQ(r.left, c.expect.left);
            EXPECT_EQ(r.right, c.expect.right);
        }
    }
    gs().present();
    // Two separate rectangles become the smallest one around both: left and bottom come from the
    // first, top and right from the second.
    gs().addDirtyRect(10, 10, 20, 20);
    gs().addDirtyRect(100, 5, 110, 15);
    QEL_Rect r;
    ASSERT_TRUE(gs().getDirtyRect(r));
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 110);
}

TEST_F(GraphicsSystemTest, RedrawOfAHiddenScreenIsDroppedAndModalStaysOnTop) {
    Widget root("root"), other("other"), modal("modal");
    for (Widget* w : {&root, &other, &modal}) w->setStateBits(WIDGET_MANAGED | WIDGET_REALIZED);
    gs().setRootWidget(&root);
    // The other widget is not part of the shown root, so the pass drops its request. Its queued
    // bit must be cleared all the same, or it could not be drawn once it is shown.
    other.requestRedraw();
    root.requestRedraw();
    EXPECT_TRUE(gs().updateWidgets());
    EXPECT_EQ(log, (std::vector<std::string>{"root draw"}));
    EXPECT_FALSE(other.hasState(WIDGET_REDRAW_QUEUED));
    EXPECT_FALSE(gs().updateWidgets());

    log.clear();
    gs().setModalWidget(nullptr, 0, 0);  // no modal widget: nothing changes
    EXPECT_FALSE(gs().isQueuedForRedraw(&root));
    gs().setModalWidget(&modal, 5, 6);
    gs().updateWidgets();
    // Only the root asks, but the modal widget is drawn again after it, because the root has
    // painted over it.
    root.requestRedraw();
    gs().updateWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"modal draw", "root draw", "modal draw"}));
    int x, y;
    modal.getPosition(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    // The widgets are local and the system belongs to the fixture, so it must drop its pointers
    // before they go out of scope.
    gs().forgetWidget(&root);
    gs().setModalWidget(nullptr, 0, 0);
}

// A widget a window shows is drawn by that window's system, also when another system was
// current at the request (a message handler that updated a screen of another window): queued on
// that other system, whose window may be closed, it would never be drawn, and its queued flag
// would refuse every later request.
TEST_F(GraphicsSystemTest, ARedrawAskedForWhileAnotherSystemIsCurrentIsDrawnByTheWidgetsOwn) {
    Widget root("root"), hidden("hidden");
    for (Widget* w : {&root, &hidden}) w->setStateBits(WIDGET_MANAGED | WIDGET_REALIZED);
    gs().setRootWidget(&root);
    setGraphicsSystem(2);
    root.requestRedraw();
    hidden.requestRedraw();  // shown nowhere: the current system's, as before
    EXPECT_FALSE(graphicsSystemFor(2)->isQueuedForRedraw(&root));
    EXPECT_TRUE(graphicsSystemFor(2)->isQueuedForRedraw(&hidden));
    // The hidden widget's request is discarded here and leaves no draw in the log, so this system
    // no longer queues a local widget.
    graphicsSystemFor(2)->updateWidgets();
    // The current system is global state; back to the first one for the rest of the test and for
    // later tests.
    setGraphicsSystem(0);
    gs().updateWidgets();
    // A second draw shows that the first pass cleared the queued bit and the widget can be asked
    // again.
    root.requestRedraw();
    gs().updateWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"root draw", "root draw"}));
    gs().forgetWidget(&root);
}

// Asks for another widget's redraw, or destroys one, while it draws.
class Chain : public Widget {
public:
    Chain() : Widget("chain") {}
    void draw() override {
        Widget::draw();
        if (next) next->requestRedraw();
        delete victim;
        // The victim is deleted at the first draw; clearing the pointer keeps a second draw from
        // deleting it again.
        victim = nullptr;
    }
    QEL_Widget* next = nullptr;
    QEL_Widget* victim = nullptr;
};

TEST_F(GraphicsSystemTest, RequestsDuringAPassWaitForTheNextFrame) {
    Chain chain;
    Widget later("later");
    // Made with new because the chain deletes it while drawing. Its destructor must take it out of
    // the running pass, or the pass would go on to a dead widget.
    auto* doomed = new Widget("doomed");
    for (QEL_Widget* w : {static_cast<QEL_Widget*>(&chain), static_cast<QEL_Widget*>(&later),
                          static_cast<QEL_Widget*>(doomed)})
        w->setStateBits(WIDGET_MANAGED | WIDGET_REALIZED);
    gs().setRootWidget(&chain);
    // Ties the widget to the shown root. Otherwise its request would be dropped as one for a
    // hidden screen.
    later.setTopWidget(&chain);
    doomed->setTopWidget(&chain);
    chain.next = &later;
    chain.victim = doomed;
    doomed->requestRedraw();
    chain.requestRedraw();  // drawn first: it destroys the queued widget before its turn
    gs().updateWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"chain draw"}));
    // The request came while the pass was running, so it is kept for the next one; a widget that
    // asks again while drawing therefore cannot make a pass endless.
    EXPECT_TRUE(gs().isQueuedForRedraw(&later));
    chain.next = nullptr;
    gs().updateWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"chain draw", "later draw"}));
}

// A popup without text means hiding the popup. The area it covered has to be painted again, and
// the system marks the whole 646 x 506 picture dirty for that.
TEST_F(GraphicsSystemTest, NullPopupInvalidatesEverything) {
    gs().present();
    PopupText hide;
    gs().showPopupText(hide);
    QEL_Rect r;
    ASSERT_TRUE(gs().getDirtyRect(r));
    EXPECT_EQ(r.right, 645);
    EXPECT_EQ(r.bottom, 505);
    EXPECT_TRUE(gs().isFrameDirty());
}

TEST_F(GraphicsSystemTest, RefreshRunsWhenDirtyOrEvery20ms) {
    FakeClock clock(0);
    // The time of the last refresh is shared by all systems, so an earlier test could otherwise
    // decide the result here.
    MGL_GraphicsSystem::resetRefreshTimer();
    gs().setDirty();
    EXPECT_EQ(gs().refresh(), 1);
    clock.set(10);
    int presents = fx.window().presentCount();
    // Nothing is dirty and only 10 ms have passed, so nothing is presented. At 25 ms the refresh
    // runs even without a change.
    EXPECT_EQ(gs().refresh(), 0);
    EXPECT_EQ(fx.window().presentCount(), presents);
    clock.set(25);
    EXPECT_EQ(gs().refresh(), 1);
}

TEST_F(GraphicsSystemTest, CursorAndPopupExistOnlyInThePresentedImage) {
    FakeClock clock(0);
    fx.gs().setColor(MGL_Color(10, 200, 30));
    fx.gs().fillRect(0, 0, 645, 505);
    // Keeps a copy of the drawn picture, two bytes per pixel. Each refresh puts cursor and popup
    // over it and must restore it exactly.
    std::vector<uint8_t> before(fx.render().pixels(), fx.render().pixels() + 646 * 506 * 2);

    // A 9 × 8 opaque picture as the dragged item, near the bottom-right corner so the save is cut.
    PcxImage pcx;
    pcx.width = 9, pcx.height = 8;
    pcx.pixels.assign(72, 3);
    // All 72 pixels use palette entry 3, so the whole picture is red.
    pcx.palette[3].red = 255;
    ASSERT_EQ(pcx.save("drag.pcx"), 0);
    MGL_Shape drag;
    ASSERT_EQ(drag.loadOpaque("drag.pcx"), 1);
    gs().mouseMove(642, 503);
    gs().setCursorShape(&drag);
    EXPECT_EQ(gs().refresh(), 1);
    EXPECT_EQ(0, std::memcmp(before.data(), fx.render().pixels(), before.size()));
    EXPECT_EQ(fx.window().image()[503 * 646 + 642], MGL_Color(255, 0, 0).getValue());
    // Takes the dragged picture away so that the second half tests the popup alone.
    gs().setCursorShape(nullptr);

    PopupText popup;
    QEL_String text("Hint");
    // The popup holds a pointer, so the string must live until the refresh below has drawn it.
    popup.text = &text;
    popup.x = 100, popup.y = 100, popup.width = 40, popup.height = 16;
    popup.background = MGL_Color(255, 255, 255);
    popup.textColor = MGL_Color(0, 0, 0);
    // The text starts two pixels in, so the popup's corner at 100,100 shows the plain background
    // colour tested below.
    popup.textOffsetX = popup.textOffsetY = 2;
    gs().showPopupText(popup);
    clock.set(100);
    EXPECT_EQ(gs().refresh(), 1);
    EXPECT_EQ(0, std::memcmp(before.data(), fx.render().pixels(), before.size()));
    EXPECT_EQ(fx.window().image()[100 * 646 + 100], MGL_Color(255, 255, 255).getValue());
}

}  // namespace
