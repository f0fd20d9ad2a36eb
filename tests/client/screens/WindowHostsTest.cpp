// The control and game-screens windows: made per opening, attached at the first paint, closed by
// Enter, Escape and the close box; the game-screens window's keys; the mouse routed to the
// window's own system.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "tests/client/screens/ScreensFixture.h"

namespace {

namespace C = ClientMsgType;

class WindowHostsTest : public ::testing::Test {
protected:
    // Times the pending points were applied since the last restart: each applying sends
    // APPLY_POINTS twice, once a point screen.
    int applied() {
        for (const SentMessage& m : f.takeSent()) appliedMessages += m.type == C::APPLY_POINTS;
        return appliedMessages / 2;
    }
    void restart() {
        f.takeSent();
        appliedMessages = 0;
    }
    int appliedMessages = 0;
    CDlgControl& control() { return *f.g().dlgControl; }
    CDlgScreens& screens() { return *f.g().dlgScreens; }
    ScreensFixture f;
};

TEST_F(WindowHostsTest, TheControlWindowIsAttachedAtEachFirstPaint) {
    for (int opening = 0; opening < 2; ++opening) {
        f.g().showScreen(f.g().scrMain.get(), 1);
        ASSERT_TRUE(control().isOpen());
        EXPECT_FALSE(control().isAttached());
        control().paint();
        ASSERT_TRUE(control().isAttached());
        MGL_GraphicsSystem* gs = graphicsSystemFor(1);
        EXPECT_EQ(gs->getWindowHandle(), control().window());
        int w, h;
        gs->getSize(w, h);
        EXPECT_EQ(w, 152);
        EXPECT_EQ(h, 506);
        control().window()->clientSize(w, h);
        EXPECT_EQ(w, 152);
        EXPECT_EQ(h, 506);
        EXPECT_EQ(gs->getRootWidget(), f.g().scrMain->getWidget());
        EXPECT_EQ(f.g().currentScreenName, "ScrMain");
        // Another paint draws nothing new: the window shows its last image.
        control().paint();
        // The close box, then Escape on the next opening.
        if (opening == 0)
            control().closeRequested();
        else
            control().keyDown(27, 1);
        EXPECT_FALSE(control().isOpen());
        EXPECT_FALSE(control().isAttached());
        EXPECT_EQ(gs->getWindowHandle(), nullptr);
    }
    f.g().showScreen(f.g().scrMain.get(), 1);
    control().keyDown(13, 1);
    EXPECT_FALSE(control().isOpen());
}

TEST_F(WindowHostsTest, TheControlWindowHandsNoKeysOn) {
    f.g().showScreen(f.g().scrMain.get(), 1);
    control().paint();
    for (int vk : {'B', 'H', 'S', 'M', 'C'}) control().keyDown(vk, 1);
    EXPECT_TRUE(control().isOpen());
    EXPECT_FALSE(screens().isOpen());
    EXPECT_TRUE(f.takeSent().empty());
}

TEST_F(WindowHostsTest, TheScreensWindowsKeysSwitchAndClose) {
    f.g().scrMain->onButton(8);  // the panel's backpack button
    screens().paint();
    ASSERT_TRUE(screens().isOpen());
    EXPECT_EQ(screens().page, CDlgScreens::BACKPACK);
    screens().keyDown('H', 1);
    EXPECT_EQ(f.g().currentScreenName, "ScrHero");
    EXPECT_EQ(screens().page, CDlgScreens::HERO);
    screens().keyDown('H', 1);
    EXPECT_FALSE(screens().isOpen());
    EXPECT_EQ(applied(), 1);  // every closing applies the pending points

    restart();
    f.g().showScreensPage(CDlgScreens::BACKPACK);
    screens().keyDown('S', 1);
    EXPECT_EQ(screens().page, CDlgScreens::STATS);
    EXPECT_EQ(applied(), 0);
    screens().keyDown('S', 1);
    EXPECT_FALSE(screens().isOpen());
    EXPECT_EQ(applied(), 1);

    // H from the stats screen applies nothing; B applies before the backpack replaces it.
    f.g().showScreensPage(CDlgScreens::STATS);
    restart();
    screens().keyDown('H', 1);
    EXPECT_EQ(applied(), 0);
    screens().keyDown('S', 1);
    EXPECT_EQ(applied(), 0);
    restart();
    screens().keyDown('B', 1);
    EXPECT_EQ(applied(), 1);
    EXPECT_EQ(f.g().currentScreenName, "ScrBackpack");
    EXPECT_TRUE(screens().isOpen());

    const int raised = f.window.raiseCount();
    screens().keyDown('M', 1);
    EXPECT_EQ(f.window.raiseCount(), raised + 1);
    EXPECT_TRUE(screens().isOpen());
    screens().closeRequested();
    EXPECT_FALSE(screens().isOpen());
    EXPECT_EQ(graphicsSystemFor(2)->getWindowHandle(), nullptr);
}

TEST_F(WindowHostsTest, AClickInTheControlWindowGoesToItsSystem) {
    f.g().showScreen(f.g().scrMain.get(), 1);
    control().paint();
    f.g().scrMain->setSecondHandItem(4);
    f.hero().setSlotGraphic(5, 4);
    f.drawWindow(1);
    f.takeSent();
    f.g().showScreensPage(CDlgScreens::BACKPACK);
    ASSERT_EQ(currentWindowType(), 2);
    int x, y;
    ScreensFixture::middle(f.g().scrMain->handButton(1), x, y);
    control().leftButtonDown(x, y);
    control().leftButtonUp(x, y);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::SELECT_HAND);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{5, 1}));
    setGraphicsSystem(2);
    control().mouseMove(x, y);
    EXPECT_EQ(currentWindowType(), 1);
}

}  // namespace
