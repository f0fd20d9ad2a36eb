// The line edit's focus, typing and blinking on a fake clock, and which hot-key set screens
// and dialogs leave in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/QEL_Screen.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

// Records what reaches it; consumes what it is told to.
struct KeyLog : QEL_HotKeySet {
    // Each entry is the message number and the key as "message:key": 256 for a key press, 257 for
    // a release and 258 for a character.
    std::vector<std::string> seen;
    // Stays false in these tests, so a character the set has seen still goes on to the line edit.
    bool consume = false;
    int handleKey(int message, int key, int) override {
        seen.push_back(std::to_string(message) + ":" + std::to_string(key));
        return consume ? 1 : 0;
    }
};

// Shows a widget tree the test owns and counts activations, which tells a repeated activate that
// does nothing from one that runs.
struct TestScreen : QEL_Screen {
    explicit TestScreen(QEL_Widget* top) { topWidget_ = top; }
    void screenHook() override {}
    void onActivate() override { ++activations; }
    int activations = 0;
};

// Logs the keys that reach the dialog and returns 0, so it consumes none of them.
struct TestDialog : QEL_Dialog {
    explicit TestDialog(QEL_Widget* top) { topWidget_ = top; }
    int handleKey(int message, int key, int) override {
        keys.push_back(std::to_string(message) + ":" + std::to_string(key));
        return 0;
    }
    std::vector<std::string> keys;
};

// Puts one line edit on a board, with a hot-key set that logs what reaches it. Callbacks are told
// apart by letter: 'a' for Enter, 'b' for gaining the focus and 'c' for losing it.
class LineEditScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_TimeReq::resetForTests();
        CallbackLog::clear();
        board_.reset(createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 200}, {ATTR_HEIGHT, 100}}));
        edit_ = static_cast<QEL_LineEdit*>(createWidget(WIDGET_LINE_EDIT, board_.get(),
                                                        {{ATTR_PLACE_X, 10},
                                                         {ATTR_PLACE_Y, 10},
                                                         {ATTR_WIDTH, 0},
                                                         {ATTR_HEIGHT, 20},
                                                         {ATTR_MARGIN_X, 2},
                                                         {ATTR_FONT, &font_},
                                                         {ATTR_FOREGROUND, MGL_Color(255, 255, 255)},
                                                         {ATTR_ACTIVATE_CALLBACK, recorder('a')},
                                                         {ATTR_USER_DATA, 5},
                                                         {ATTR_FOCUS_CALLBACK, recorder('b')},
                                                         {ATTR_UNFOCUS_CALLBACK, recorder('c')}}));
        // Room for exactly three characters inside the margins.
        edit_->setValue(ATTR_WIDTH, fx.gs().textWidth("abc") + 4);
        // The layout gives the line edit its place at (10, 10), which the click in focus() relies
        // on.
        static_cast<QEL_ManagerWidget*>(board_.get())->doLayout();
        fx.gs().setRootWidget(board_.get());
        fx.gs().setHotKeySet(&keys_);
    }
    // A test may end with the line edit focused and its blink request waiting. It is dropped here,
    // while the widget still exists.
    void TearDown() override { QEL_TimeReq::resetForTests(); }
    void advance(int ms) {
        // Moving the clock alone triggers nothing; the requests that have come due must be run
        // afterwards.
        clock_.advance(static_cast<uint32_t>(ms));
        QEL_TimeReq::runDue();
    }
    void type(const char* text) {
        // The cast keeps characters above 127 from turning into negative codes.
        for (const char* p = text; *p; ++p) fx.gs().charInput(static_cast<unsigned char>(*p), 1);
    }
    // The click at (12, 12) lies just inside the line edit, so the focus comes the way a user
    // would give it.
    void focus() { fx.gs().leftButtonDown(12, 12); }

    FakeClock clock_;
    GraphicsFixture fx;
    MGL_Font font_;
    KeyLog keys_;
    // The board owns the line edit, so edit_ is not deleted separately. Declared after the
    // graphics, the font and the key log, the board is destroyed before them.
    std::unique_ptr<QEL_Widget> board_;
    QEL_LineEdit* edit_ = nullptr;
};

TEST_F(LineEditScreenTest, FocusTypingAndEnter) {
    focus();
    EXPECT_EQ(fx.gs().getFocusWidget(), edit_);
    EXPECT_EQ(CallbackLog::count("b"), 1);
    EXPECT_EQ(edit_->leftButtonDown(12, 12), 0);  // already focused
    // Taking the focus may have queued a redraw. The queue is emptied first, so the check below
    // speaks only of the backspace.
    fx.gs().updateWidgets();
    // Backspace on an empty text does nothing and requests nothing.
    type("\b");
    EXPECT_FALSE(fx.gs().isQueuedForRedraw(edit_));
    type("abcd");
    EXPECT_TRUE(edit_->getText() == "abc");  // the fourth does not fit
    // Tab and Escape are control characters and must not end up in the text.
    type("\t\x1b");
    EXPECT_TRUE(edit_->getText() == "abc");
    type("\b");
    EXPECT_TRUE(edit_->getText() == "ab");
    type("\r");
    ASSERT_EQ(CallbackLog::count("a"), 1);
    // The callback receives the widget's user data, 5, and Enter leaves the text as it was.
    EXPECT_EQ(CallbackLog::calls().back().first, 5);
    EXPECT_TRUE(edit_->getText() == "ab");
    // Characters went to the line edit, not the hot-key set.
    EXPECT_TRUE(keys_.seen.empty());
    // With Control held they go to the hot-key set first, then to the line edit.
    fx.window().setKeyDown(17, true);
    type("c");
    fx.window().setKeyDown(17, false);
    // 99 is the code of 'c'. The set did not consume it, so the line edit added it as well.
    EXPECT_EQ(keys_.seen, std::vector<std::string>{"258:99"});
    EXPECT_TRUE(edit_->getText() == "abc");
}

TEST_F(LineEditScreenTest, CursorBlinksEvery400msWhileFocused) {
    focus();
    // The cursor starts hidden and first shows after a full interval: not at 399 ms, but at 400.
    EXPECT_FALSE(edit_->isCursorShown());
    advance(399);
    EXPECT_FALSE(edit_->isCursorShown());
    advance(1);
    EXPECT_TRUE(edit_->isCursorShown());
    advance(400);
    EXPECT_FALSE(edit_->isCursorShown());
    advance(400);
    EXPECT_TRUE(edit_->isCursorShown());
    // Losing the focus ends the blinking with the cursor off.
    fx.gs().getFocusWidget()->loseFocus();
    fx.gs().setFocusWidget(nullptr);
    EXPECT_EQ(CallbackLog::count("c"), 1);
    EXPECT_FALSE(edit_->isCursorShown());
    EXPECT_FALSE(edit_->isBlinking());
    // Unmanaging drops the focus without the callback.
    focus();
    edit_->setManaged(false);
    EXPECT_EQ(fx.gs().getFocusWidget(), nullptr);
    // The count is still 1 from the earlier loss, so unmanaging added no call.
    EXPECT_EQ(CallbackLog::count("c"), 1);
    EXPECT_FALSE(edit_->isBlinking());
}

TEST_F(LineEditScreenTest, ShiftAutoRepeatReachesTheHotKeySetOnce) {
    fx.gs().keyDown(16, 1);
    // The repeats differ from the first press by the 0x4000 in the second argument. They are
    // dropped, and only one press and the release reach the set.
    fx.gs().keyDown(16, 0x4001);
    fx.gs().keyDown(16, 0x4001);
    fx.gs().keyUp(16, 1);
    EXPECT_EQ(keys_.seen, (std::vector<std::string>{"256:16", "257:16"}));
}

TEST_F(LineEditScreenTest, ActivateAndActivateOn) {
    std::unique_ptr<QEL_Widget> otherTop(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 10}, {ATTR_HEIGHT, 10}}));
    static_cast<QEL_ManagerWidget*>(otherTop.get())->doLayout();
    TestScreen first(board_.get()), second(otherTop.get());
    focus();
    // Activating swaps the root widget and the hot-key set together and takes the focus from the
    // old tree, so typing cannot reach a widget that is no longer shown.
    second.activate();
    EXPECT_EQ(fx.gs().getRootWidget(), otherTop.get());
    EXPECT_EQ(fx.gs().getHotKeySet(), &second);
    EXPECT_EQ(fx.gs().getFocusWidget(), nullptr);
    EXPECT_EQ(CallbackLog::count("c"), 1);  // the line edit lost the focus
    EXPECT_EQ(second.activations, 1);
    second.activate();  // already shown: nothing
    EXPECT_EQ(second.activations, 1);
    second.activateOn(0);  // always runs
    EXPECT_EQ(second.activations, 2);
    // Each graphics system keeps its own root and hot-key set. Activating on system 2 makes it the
    // current one, while system 0 still has the second screen's set.
    first.activateOn(2);
    EXPECT_EQ(currentGraphicsSystem(), graphicsSystemFor(2));
    EXPECT_EQ(graphicsSystemFor(2)->getRootWidget(), board_.get());
    EXPECT_EQ(graphicsSystemFor(2)->getHotKeySet(), &first);
    EXPECT_EQ(graphicsSystemFor(0)->getHotKeySet(), &second);
    // The current system is a global choice, so it is set back to 0 before the next test.
    setGraphicsSystem(0);
}

TEST_F(LineEditScreenTest, DialogsRestoreTheHotKeySetOfTheirPopUp) {
    std::unique_ptr<QEL_Widget> top1(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 40}}));
    std::unique_ptr<QEL_Widget> top2(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 40}}));
    TestDialog one(top1.get()), two(top2.get());
    TestScreen screen(board_.get());
    // The screen's set is the one in place before any dialog, and so the one that must be back at
    // the end.
    screen.activateOn(0);
    one.popUp(30, 40);
    EXPECT_EQ(fx.gs().getModalWidget(), top1.get());
    int x, y;
    top1->getPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(top1->hasState(WIDGET_REALIZED));
    // Key presses reach the dialog first, then the focused line edit.
    fx.gs().keyDown(65, 0);
    EXPECT_EQ(one.keys, std::vector<std::string>{"256:65"});
    // The second dialog opens over the first and remembers the first as the hot-key set to
    // restore.
    two.popUp(0, 0);
    EXPECT_EQ(fx.gs().getModalWidget(), top2.get());
    two.popDown();
    EXPECT_EQ(fx.gs().getHotKeySet(), &one);
    // Only the hot-key set goes back to the first dialog. The modal widget becomes null, although
    // the first dialog has not been popped down yet.
    EXPECT_EQ(fx.gs().getModalWidget(), nullptr);
    // Closing in reverse order unwinds the chain: each dialog puts back the set it found when it
    // popped up.
    one.popDown();
    EXPECT_EQ(fx.gs().getHotKeySet(), &screen);
}

}  // namespace
