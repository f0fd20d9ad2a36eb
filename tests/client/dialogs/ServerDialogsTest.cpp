// The server password question and the world information.
#include <gtest/gtest.h>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/ServerPasswordDialog.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "tests/client/dialogs/DialogFixture.h"

namespace {

// Runs two modal dialogs without a desktop: a ScriptedDialogRunner holds a queued step for a
// doModal() call, which types and clicks while the dialog is open, and the test then checks the
// returned result. The password dialog compares with serverPassword, set before doModal(), and
// DialogFixture records its verdict pause. The world information takes its texts from the client
// globals through fill(), so the globals are filled first. They are shared between tests and
// therefore reset around each one.
class ServerDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { resetClientGlobals(); }
    void TearDown() override { resetClientGlobals(); }
    DialogFixture fx;
};

// Records the caption while the verdict pause runs.
std::string& captionAtPause() {
    static std::string c;
    return c;
}
DialogFrame* pausing = nullptr;

// Result 1 means a match and 2 a wrong answer. The whole text counts: "abcd" does not match "abc",
// and an empty answer is wrong too. The verdict is read as the last recorded title, after one
// pause of 1000 milliseconds.
TEST_F(ServerDialogsTest, TheAnswerIsComparedIgnoringCaseAndTheVerdictShowsForASecond) {
    struct Case {
        const char* password;
        const char* answer;
        bool enter;
        int result;
        const char* verdict;
    } cases[] = {
        {"abc", "ABC", false, 1, "Correct Answer"},    {"abc", "abc", true, 1, "Correct Answer"},
        {"x", "", false, 2, "Incorrect Answer"},       {"abc", "abd", true, 2, "Incorrect Answer"},
        {"abc", "abcd", false, 2, "Incorrect Answer"},
    };
    for (const Case& c : cases) {
        ScriptedDialogRunner runner;
        DLGServerPass d;
        d.serverPassword = c.password;
        // The recorded pauses outlast a case, so they are cleared to leave exactly this case's
        // one.
        DialogFixture::pauses().clear();
        runner.then([&](DialogFrame& f) {
            EXPECT_EQ(f.title(), "Answer Password");
            EXPECT_EQ(f.control(1017).text, "Please Input The Server Password");
            EXPECT_EQ(f.control(1004).text, "");
            f.typeText(1004, c.answer);
            if (c.enter)
                f.onOk();
            else
                f.click(1003);
        });
        EXPECT_EQ(d.doModal(), c.result) << c.answer;
        EXPECT_EQ(runner.titles.back(), c.verdict);
        EXPECT_EQ(DialogFixture::pauses(), std::vector<int>{1000});
        EXPECT_EQ(d.isOpen(), 0);
    }
}

TEST_F(ServerDialogsTest, EscapeAndCancelEndWithTwoAndTheCloseBoxDoesNothing) {
    ScriptedDialogRunner runner;
    DLGServerPass d;
    d.serverPassword = "abc";
    runner.then([](DialogFrame& f) {
        // The close box leaves the dialog running, so the cancel that follows is what gives the
        // result 2.
        f.onClose();
        EXPECT_FALSE(f.hasEnded());
        EXPECT_EQ(f.isOpen(), 1);
        f.onCancel();
    });
    EXPECT_EQ(d.doModal(), 2);
    runner.then([](DialogFrame& f) { f.click(1006); });
    EXPECT_EQ(d.doModal(), 2);
    EXPECT_TRUE(DialogFixture::pauses().empty()) << "no verdict";
    EXPECT_EQ(frameGolden("dialog_server_password.png", d), "");
}

TEST_F(ServerDialogsTest, WorldInformationShowsTheStoredTexts) {
    ClientGlobals& g = clientGlobals();
    {
        ScriptedDialogRunner runner;
        runner.then([](DialogFrame& f) {
            // Before any server information: empty everywhere, the title line too.
            EXPECT_EQ(f.control(1023).text, "");
            EXPECT_EQ(f.control(1054).text, "");
            EXPECT_EQ(f.control(1004).text, "");
            EXPECT_EQ(f.control(1040).text, "World Infomation");
            EXPECT_EQ(f.control(1028).text, "Message Of The Day");
            EXPECT_EQ(f.control(1025).text, "Email Address");
            EXPECT_EQ(f.control(1027).text, "Web page");
            EXPECT_EQ(f.control(1024).text, "Game Master");
            EXPECT_EQ(f.initialFocus(), 1023);
            f.click(1003);
        });
        // Runs the dialog straight from the reset globals, which is why the value fields above are
        // empty while the headings have their fixed text.
        showWorldInfo();
        EXPECT_EQ(runner.modal, std::vector<int>{203});
    }
    g.serverName = "Serverhost";
    g.masterName = "Gm";
    g.masterEmail = "gm@example.org";
    g.webAddress = "https://example.org/";
    g.worldInformation = "A small world";
    g.messageOfTheDay = "Welcome";
    CDLGWorldInfo d;
    d.fill(g);
    ScriptedDialogRunner runner;
    runner.then([](DialogFrame& f) {
        EXPECT_EQ(f.title(), "World Information");
        EXPECT_EQ(f.control(1023).text, "Serverhost");
        EXPECT_EQ(f.control(1054).text, "A small world");
        EXPECT_EQ(f.control(1053).text, "Welcome");
        EXPECT_EQ(f.control(1005).text, "gm@example.org");
        EXPECT_EQ(f.control(1008).text, "https://example.org/");
        f.onOk();
    });
    EXPECT_EQ(d.doModal(), 0) << "OK and Enter";
    // No step is queued for this run, so it ends as Escape would, with 2; OK above gave 0.
    EXPECT_EQ(d.doModal(), 2) << "Escape";
    runner.then([](DialogFrame& f) { f.onClose(); });
    EXPECT_EQ(d.doModal(), 2) << "the close box";
    ControlColours edit = d.ctlColor(1054, ControlKind::Edit);
    EXPECT_EQ(edit.background, dlg_colours::PARCHMENT);
    EXPECT_FALSE(edit.transparent);
    // Values are black and headings ink blue, though both are static controls, so the colour goes
    // by control number.
    EXPECT_EQ(d.ctlColor(1023, ControlKind::Static).text, dlg_colours::BLACK);
    EXPECT_EQ(d.ctlColor(1040, ControlKind::Static).text, dlg_colours::INK_BLUE);
    EXPECT_EQ(frameGolden("dialog_world_info.png", d), "");
}

}  // namespace
