// The wx host windows on a real (virtual) display: what three graphics systems present is what
// the screen shows, a window mapped again shows its last frame without a redraw, and input
// typed and clicked by xdotool reaches the widgets as key messages and button events. Runs
// under xvfb-run (ctest label gui); every wait is on a condition the program observes, never a
// fixed sleep.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/SystemEvents.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/QEL_Screen.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/platform/ui/wx/XKeyRepeat.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"
#include "tests/support/wx/GuiTestKit.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WxSessionEnvironment);

// Counts what the host delivered before handing it to the system.
struct CountingEvents : SystemEvents {
    using SystemEvents::SystemEvents;
    void keyDown(int vk, int flags) override {
        if (vk == 16) ++shiftDowns;
        SystemEvents::keyDown(vk, flags);
    }
    void keyUp(int vk, int flags) override {
        if (vk == 16) ++shiftUps;
        SystemEvents::keyUp(vk, flags);
    }
    void charInput(int c, int flags) override {
        ++chars;
        SystemEvents::charInput(c, flags);
    }
    void leftButtonUp(int x, int y) override {
        ++leftUps;
        SystemEvents::leftButtonUp(x, y);
    }
    int shiftDowns = 0, shiftUps = 0, chars = 0, leftUps = 0;
};

struct KeyLog : QEL_HotKeySet {
    std::vector<std::string> seen;
    int handleKey(int message, int key, int) override {
        seen.push_back(std::to_string(message) + ":" + std::to_string(key));
        return 0;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (auto& k : seen) n += k == s;
        return n;
    }
};

GraphicsFixture::Options unstarted() {
    GraphicsFixture::Options o;
    o.start = false;
    return o;
}

class WxHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        CallbackLog::clear();
        windows_[0] = std::make_unique<WxHostWindow>("Orrin", 640, 480);
        windows_[1] = std::make_unique<WxHostWindow>("Control Window", 152, 506);
        windows_[2] = std::make_unique<WxHostWindow>("Screens", 646, 506);
        for (auto& w : windows_) w->show();
        graphicsSystemFor(0)->initOnWindow(640, 480, windows_[0].get());
        graphicsSystemFor(1)->attachChildWindow(152, 506, 152, 506, 660, 0, windows_[1].get());
        graphicsSystemFor(2)->attachChildWindow(646, 506, 646, 506, 0, 500, windows_[2].get());
        ASSERT_TRUE(waitFor([&] {
            for (auto& w : windows_)
                if (w->paintCount() == 0) return false;
            return true;
        })) << "windows never painted";
    }
    void TearDown() override { setGraphicsSystem(0); }

    // Bands of colour that cover every channel's range, and a grid of lines.
    void drawPattern(int window) {
        setGraphicsSystem(window);
        MGL_GraphicsSystem& gs = *graphicsSystemFor(window);
        int w, h;
        gs.getSize(w, h);
        for (int y = 0; y < h; y += 4) {
            gs.setColor(MGL_Color((y * 7 + window * 40) % 256, (y * 3) % 256, 255 - (y * 5) % 256));
            gs.fillRect(0, y, w - 1, y + 3);
        }
        gs.setColor(MGL_Color(255, 255, 255));
        for (int x = 0; x < w; x += 37) gs.drawLine(x, 0, x, h - 1);
        gs.drawText(5, 5, QEL_String("Orrin"));
    }
    // Presents the whole surface and waits for the window to paint it.
    void presentAll(int window) {
        WxHostWindow& host = *windows_[window];
        int before = host.paintCount();
        graphicsSystemFor(window)->invalidateAll();
        graphicsSystemFor(window)->present();
        ASSERT_TRUE(waitFor([&] { return host.paintCount() > before; }));
    }
    // How many pixels on screen differ from the render surface.
    int mismatches(int window) {
        MGL_GraphicsSystem& gs = *graphicsSystemFor(window);
        int w, h;
        gs.getSize(w, h);
        std::vector<uint32_t> shot(static_cast<size_t>(w) * h);
        if (!windows_[window]->capture(shot.data(), w, h)) return -1;
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bad += shot[static_cast<size_t>(y) * w + x] !=
                       WxHostWindow::rgb888(static_cast<uint16_t>(gs.getRenderDC()->getPixel(x, y)));
        return bad;
    }
    void clickAt(int window, int x, int y) {
        int ox, oy;
        windows_[window]->clientOrigin(ox, oy);
        ASSERT_EQ(
            xdotool("mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y) + " click 1"),
            0);
    }

    GraphicsFixture fx{unstarted()};
    std::unique_ptr<WxHostWindow> windows_[3];
};

TEST_F(WxHostTest, ScreenShowsWhatEachSystemPresented) {
    for (int window = 0; window < 3; ++window) {
        drawPattern(window);
        // Drawn but not presented: the screen still shows the old frame.
        EXPECT_GT(mismatches(window), 0) << "window " << window;
        presentAll(window);
        EXPECT_EQ(mismatches(window), 0) << "window " << window;
    }
    // A small dirty rectangle reaches the screen too.
    setGraphicsSystem(1);
    graphicsSystemFor(1)->setColor(MGL_Color(255, 0, 0));
    graphicsSystemFor(1)->fillRect(10, 100, 40, 130);
    int before = windows_[1]->paintCount();
    graphicsSystemFor(1)->present();
    ASSERT_TRUE(waitFor([&] { return windows_[1]->paintCount() > before; }));
    EXPECT_EQ(mismatches(1), 0);
}

TEST_F(WxHostTest, MappedAgainShowsTheLastFrameWithoutARedraw) {
    drawPattern(2);
    presentAll(2);
    int presents = windows_[2]->presentCount();
    windows_[2]->hide();
    WxSession::pump();
    int before = windows_[2]->paintCount();
    windows_[2]->show();
    ASSERT_TRUE(waitFor([&] { return windows_[2]->paintCount() > before; }));
    EXPECT_EQ(windows_[2]->presentCount(), presents);
    EXPECT_EQ(mismatches(2), 0);
    // The system's own paint handler shows the whole surface again.
    before = windows_[2]->paintCount();
    EXPECT_EQ(graphicsSystemFor(2)->hnd_WM_PAINT(), 1);
    ASSERT_TRUE(waitFor([&] { return windows_[2]->paintCount() > before; }));
    EXPECT_EQ(mismatches(2), 0);
}

TEST_F(WxHostTest, TypedAndClickedInputReachesTheWidgets) {
    MGL_GraphicsSystem& gs = *graphicsSystemFor(0);
    setGraphicsSystem(0);
    MGL_Font font;
    SolidShape face(40, 30, MGL_Color(0, 200, 0).getValue());
    std::unique_ptr<QEL_Widget> board(
        createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                     {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_BACKGROUND, MGL_Color(0, 0, 80)}}));
    auto* edit = static_cast<QEL_LineEdit*>(createWidget(WIDGET_LINE_EDIT, board.get(),
                                                         {{ATTR_PLACE_X, 20},
                                                          {ATTR_PLACE_Y, 20},
                                                          {ATTR_WIDTH, 200},
                                                          {ATTR_HEIGHT, 20},
                                                          {ATTR_TRANSPARENT, 0},
                                                          {ATTR_FONT, &font},
                                                          {ATTR_FOREGROUND, MGL_Color(255, 255, 255)}}));
    createWidget(WIDGET_SHAPE_BUTTON, board.get(),
                 {{ATTR_PLACE_X, 300},
                  {ATTR_PLACE_Y, 200},
                  {ATTR_SHAPE, &face},
                  {ATTR_ACTIVATE_CALLBACK, recorder('a')}});
    static_cast<QEL_ManagerWidget*>(board.get())->doLayout();
    KeyLog keys;
    gs.setRootWidget(board.get());
    gs.setHotKeySet(&keys);
    CountingEvents events(gs);
    windows_[0]->setEvents(&events);
    board->draw();
    presentAll(0);

    // Focus by clicking on the board, then Shift held down with repeats.
    clickAt(0, 500, 400);
    ASSERT_TRUE(waitFor([&] { return events.leftUps == 1; }));
    // Both Shift keys held while a letter repeats: the second Shift press is swallowed whole.
    ASSERT_TRUE(speedUpKeyRepeat());
    ASSERT_EQ(xdotool("keydown Shift_L keydown Shift_R keydown a"), 0);
    ASSERT_TRUE(waitFor([&] { return keys.count("256:65") >= 3; })) << "the letter did not repeat";
    ASSERT_EQ(xdotool("keyup a keyup Shift_R keyup Shift_L"), 0);
    ASSERT_TRUE(waitFor([&] { return events.shiftUps == 2; })) << "no Shift release arrived";
    EXPECT_EQ(events.shiftDowns, 2);
    EXPECT_EQ(keys.count("256:16"), 1);
    EXPECT_EQ(keys.count("257:16"), 2);

    // Typing into the focused line edit: three character messages.
    clickAt(0, 30, 25);
    ASSERT_TRUE(waitFor([&] { return gs.getFocusWidget() == edit && events.leftUps == 2; }));
    int charsBefore = events.chars;
    ASSERT_EQ(xdotool("type --delay 20 abc"), 0);
    ASSERT_TRUE(waitFor([&] { return edit->getText() == "abc"; })) << edit->getText().getText();
    EXPECT_EQ(events.chars - charsBefore, 3);
    EXPECT_EQ(keys.count("258:97"), 0);

    // One click on the shape button: one callback.
    clickAt(0, 310, 210);
    ASSERT_TRUE(waitFor([&] { return events.leftUps == 3; }));
    EXPECT_EQ(CallbackLog::count("a"), 1);
    windows_[0]->setEvents(nullptr);
    gs.setRootWidget(nullptr);
    gs.setHotKeySet(nullptr);
}

}  // namespace
