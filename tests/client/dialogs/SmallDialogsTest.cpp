// The loading window, the information window and the yes/no question.
#include <gtest/gtest.h>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/LoadingMapDialog.h"
#include "client/dialogs/YesNoDialog.h"
#include "tests/client/dialogs/DialogFixture.h"

namespace {

// Checks three small windows by calling their handlers directly, for buttons, Enter, Escape and
// the close box, and then reading controls, results and open state. The loading and information
// windows stay open between calls, so what a second start() or show() does depends on whether the
// first is still open. The yes/no question is modal and takes its step from a
// ScriptedDialogRunner, queued before doModal().
class SmallDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { resetClientGlobals(); }
    void TearDown() override { resetClientGlobals(); }
    DialogFixture fx;
};

// The count becomes the bar's range, held between 0 and 65535: -4 gives 0 and 70000 gives 65535.
// Steps past the range add nothing, so 400 steps of 300 stop at 300.
TEST_F(SmallDialogsTest, TheLoadingBarStopsAtItsCountAndAnEmptyCountKeepsItEmpty) {
    struct Case {
        int count, steps, position, range;
    } cases[] = {
        {300, 400, 300, 300}, {300, 120, 120, 300}, {0, 5, 0, 0}, {-4, 5, 0, 0}, {70000, 3, 3, 65535}};
    for (const Case& c : cases) {
        CdlgLoadingMap d;
        d.start(c.count, "Town", "Loading Map Data");
        ASSERT_EQ(d.isOpen(), 1);
        for (int i = 0; i < c.steps; ++i) d.step();
        EXPECT_EQ(d.position(), c.position) << c.count;
        EXPECT_EQ(d.control(CdlgLoadingMap::BAR).rangeMax, c.range) << c.count;
    }
}

TEST_F(SmallDialogsTest, ASecondStartWhileOpenKeepsCountAndNameAndEscapeOnlyHides) {
    ScriptedDialogRunner runner;
    CdlgLoadingMap d;
    EXPECT_EQ(d.title(), "");
    d.start(10, "Town", "Loading Map Data");
    d.step();
    d.start(99, "Cave", "Please Wait");
    EXPECT_EQ(d.progressMax, 10);
    EXPECT_EQ(d.control(1048).text, "Town");
    EXPECT_EQ(d.control(1023).text, "Loading Map Data");
    EXPECT_EQ(d.position(), 1);
    EXPECT_EQ(runner.modeless, std::vector<int>{185});
    d.onOk();
    EXPECT_EQ(d.isOpen(), 1) << "Enter does nothing";
    // Escape hides the window but keeps it open, so destroyWindow() is still needed; after that a
    // new start() shows it again from position 0.
    d.onCancel();
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(d.isOpen(), 1) << "the loader still destroys it";
    d.destroyWindow();
    EXPECT_EQ(d.isOpen(), 0);
    d.start(5, "", "Please Wait");
    EXPECT_FALSE(d.isHidden());
    EXPECT_EQ(d.position(), 0);
    EXPECT_EQ(d.control(1023).text, "Please Wait");
    for (int i = 0; i < 2; ++i) d.step();
    EXPECT_EQ(frameGolden("dialog_loading.png", d), "");
}

TEST_F(SmallDialogsTest, AnInformationWindowShowsOneNoticeAtATime) {
    ScriptedDialogRunner runner;
    CdlgInformation d;
    EXPECT_TRUE(d.show("BackPack Information", "Your backpack is full."));
    EXPECT_EQ(d.title(), "BackPack Information");
    EXPECT_EQ(d.control(1004).text, "Your backpack is full.");
    EXPECT_FALSE(d.show("Other", "dropped"));
    EXPECT_EQ(d.control(1004).text, "Your backpack is full.");
    ASSERT_TRUE(d.placement());
    EXPECT_EQ(frameGolden("dialog_information.png", d), "");
    // The unary plus turns each lambda into a plain function pointer, since a braced list needs
    // one common type. In the first round the backpack notice is still open, so show() is refused
    // and IDOK closes that one; later rounds open their own.
    for (auto close : {+[](DialogFrame& f) { f.click(DialogFrame::IDOK); }, +[](DialogFrame& f) { f.onOk(); },
                       +[](DialogFrame& f) { f.onCancel(); }, +[](DialogFrame& f) { f.onClose(); }}) {
        d.show("Notice", "text");
        ASSERT_EQ(d.isOpen(), 1);
        close(d);
        EXPECT_EQ(d.isOpen(), 0);
    }
    EXPECT_EQ(d.ctlColor(1004, ControlKind::Edit).background, dlg_colours::ROSE_GREY);
    EXPECT_EQ(d.ctlColor(999, ControlKind::ScrollBar).text, dlg_colours::WHITE);
    EXPECT_EQ(d.ctlColor(999, ControlKind::Static).text, dlg_colours::WHITE);
}

// The dialog's result and yesAnswer are separate: Enter ends with 1 just as Yes does, but leaves
// yesAnswer at 0. A caller has to read yesAnswer, not the result, to learn the answer.
TEST_F(SmallDialogsTest, OnlyYesIsAYes) {
    struct Case {
        const char* what;
        void (*act)(DialogFrame&);
        int result, yes;
    } cases[] = {
        {"Yes", [](DialogFrame& f) { f.click(1005); }, 1, 1},
        {"No", [](DialogFrame& f) { f.click(1007); }, 0, 0},
        {"the close box", [](DialogFrame& f) { f.onClose(); }, 0, 0},
        {"Enter", [](DialogFrame& f) { f.onOk(); }, 1, 0},
        {"Escape", [](DialogFrame& f) { f.onCancel(); }, 2, 0},
    };
    for (const Case& c : cases) {
        ScriptedDialogRunner runner;
        CDlgYesNo d;
        d.question = "Join Family";
        d.questionText = "Do you want to Join the Family Oak.";
        runner.then(c.act);
        EXPECT_EQ(d.doModal(), c.result) << c.what;
        EXPECT_EQ(d.yesAnswer, c.yes) << c.what;
        EXPECT_EQ(runner.titles, std::vector<std::string>{"Join Family"});
    }
    CDlgYesNo d;
    d.question = "Join Family";
    d.questionText = "Do you want to Join the Family Oak.";
    // Fills the controls without running the dialog, so the frame can be drawn with Yes held down.
    d.initDialog();
    EXPECT_EQ(d.control(1010).text, "Do you want to Join the Family Oak.");
    d.setPressed(1005, true);
    EXPECT_EQ(frameGolden("dialog_yes_no_pressed.png", d), "");
}

}  // namespace
