// The message and spell-selection dialogs of the widget toolkit, popped up on surface 2.
#include <gtest/gtest.h>

#include "client/screens/DlgMessage.h"
#include "client/screens/DlgSpellSelect.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "tests/client/screens/ScreenFixture.h"

namespace {

std::string text(QEL_TextLabel* label) {
    return label ? label->getText().getText() : "<none>";
}

class ToolkitDialogsTest : public ::testing::Test {
protected:
    // The dialogs pop up over the stats screen, which gives surface 2 its own keys to return to.
    void SetUp() override { g().showScreen(g().scrCharStats.get(), 2); }
    ClientGlobals& g() { return f.g(); }
    DlgMessage& message() { return *g().dlgMessage; }
    // A dialog counts as up while its top widget is surface 2's modal widget.
    bool up(QEL_Dialog& d) { return f.gs2().getModalWidget() == d.getTopWidget(); }
    void centre(QEL_Widget* w, int& x, int& y) {
        w->getPosition(x, y);
        x += w->getWidth() / 2;
        y += w->getHeight() / 2;
    }
    QEL_BaseShape* picture(int index) { return g().shapeTables->getShape(189, index); }

    ScreenFixture f;
};

TEST_F(ToolkitDialogsTest, EnterKeepsTheLinesTheCloseButtonSwapsItsPicturesAndEmptiesThem) {
    // Remembered so the test can see that closing, by key or by button, gives the screen its own
    // keys back.
    QEL_HotKeySet* screenKeys = f.gs2().getHotKeySet();
    setGraphicsSystem(2);
    message().popUp(100, 120);
    message().setLine(0, "The gate is shut.");
    message().setLine(4, "Come back later.");
    ASSERT_TRUE(up(message()));
    f.enterKey();
    EXPECT_FALSE(up(message()));
    EXPECT_EQ(f.gs2().getHotKeySet(), screenKeys);
    // Enter takes the dialog down but leaves its texts, unlike the close button further down.
    EXPECT_EQ(text(message().line(0)), "The gate is shut.");

    setGraphicsSystem(2);
    message().popUp(100, 120);
    // Runs the queued layout before the button's place is read.
    f.frame();
    auto* close = static_cast<QEL_ShapeButton*>(message().closeButton());
    int x, y;
    centre(close, x, y);
    // Picture 2 is the resting one and 3 the one under the pointer.
    EXPECT_EQ(close->getShape(), picture(2));
    f.move(x, y);
    EXPECT_EQ(close->getShape(), picture(3));
    f.move(5, 5);
    EXPECT_EQ(close->getShape(), picture(2));
    f.click(x, y);
    EXPECT_FALSE(up(message()));
    // The click leaves the pointer over the button, yet the resting picture is back, so the next
    // pop-up doesn't start lit.
    EXPECT_EQ(close->getShape(), picture(2));
    for (int n = 0; n < DlgMessage::LINES; ++n) EXPECT_EQ(text(message().line(n)), "") << n;
    EXPECT_EQ(f.gs2().getHotKeySet(), screenKeys);
}

TEST_F(ToolkitDialogsTest, ASpellButtonTakesTheSelectionDown) {
    DlgSpellSelect& select = *g().dlgSpellSelect;
    // Indexes count from 0 and labels from 1, so button 14 reads "Spell 15".
    EXPECT_EQ(text(select.button(0)), "Spell 1");
    EXPECT_EQ(text(select.button(14)), "Spell 15");
    setGraphicsSystem(2);
    select.popUp(10, 10);
    ASSERT_TRUE(up(select));
    f.enterKey();
    EXPECT_TRUE(up(select)) << "keys do nothing here";
    // Called directly, because a real click wouldn't pass this user data; the dialog must ignore
    // it.
    select.onSpellButton(select.button(2), 1);
    EXPECT_TRUE(up(select)) << "other user data do nothing";
    int x, y;
    centre(select.button(1), x, y);
    // The real click takes the dialog down, which shows the button is wired with the user data the
    // handler accepts.
    f.click(x, y);
    EXPECT_FALSE(up(select));
}

}  // namespace
