// The log-on dialog: its first start, the checks before a log-on, the saved settings (the
// password only protected, removed by an unticked save), the server ring, the public server and
// the finder page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/MainFrame.h"
#include "client/dialogs/LoginDialog.h"
#include "platform/config/ConfigStore.h"
#include "platform/protect/DataProtector.h"
#include "tests/client/dialogs/DialogFixture.h"
#include "tests/support/RecordingOperatorUi.h"

namespace {

// One call of the connect hook, along with the user name and password that the client's globals
// held at that moment.
struct Connection {
    std::string address;
    int port;
    bool single;
    std::string user, password;
};

std::vector<Connection>& connections() {
    static std::vector<Connection> c;
    return c;
}
// What the fake connection answers: 0 lets the dialog end with OK, -1 is a refusal. SetUp() puts
// it back to 0.
int connectResult = 0;

// The hook isn't given the name or password, so it reads them from the globals. This also proves
// that the dialog stores them there before it connects.
int fakeConnect(const std::string& address, int port, bool single) {
    ClientGlobals& g = clientGlobals();
    connections().push_back({address, port, single, g.userName.getText(), g.password.getText()});
    return connectResult;
}

std::vector<std::vector<std::string>>& started() {
    static std::vector<std::vector<std::string>> s;
    return s;
}
// Reports success without starting anything; the arguments are kept for the test to compare.
bool recordStart(const std::vector<std::string>& argv) {
    started().push_back(argv);
    return true;
}

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may not survive the setenv below.
        // The separate flag tells a variable that was unset from one that was empty, so TearDown()
        // can restore either.
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg) savedXdg_ = xdg;
        hadXdg_ = xdg != nullptr;
        setenv("XDG_CONFIG_HOME", fx.base.pathOf("home").c_str(), 1);
        setConfigFolder(fx.base.pathOf("config"));
        resetClientGlobals();
        // The lists are static and outlive a test, so entries of an earlier one have to go.
        connections().clear();
        started().clear();
        connectResult = 0;
        previousStarter_ = setProgramStarter(recordStart);
    }
    // Runs before the members are destroyed, so the settings point away from the base folder
    // before it goes.
    void TearDown() override {
        setProgramStarter(previousStarter_);
        resetClientGlobals();
        setConfigFolder("");
        if (hadXdg_)
            setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Runs the dialog with the player's action; its result.
    int run(CDLGLOGIN& d, ScriptedDialogRunner::Action act) {
        // Lives for this one run only, and the previous runner is back on return. The dialog
        // belongs to the caller, who can still look at its result and controls. An action that
        // doesn't end the dialog gives IDCANCEL.
        ScriptedDialogRunner runner;
        runner.then(std::move(act));
        d.connect = fakeConnect;
        return d.doModal();
    }
    // One log-on with these fields and OK.
    int logOn(const std::string& name, const std::string& password, bool save, const std::string& server = "",
              int port = 3010, bool multi = true) {
        // A new dialog for each log-on, so what it shows at first comes from the saved settings
        // and not from an earlier call.
        CDLGLOGIN d;
        return run(d, [&](DialogFrame& f) {
            f.typeText(1027, name);
            f.typeText(1005, password);
            // A click toggles the box, and it starts ticked when a password was saved, so it is
            // clicked only if its state differs from the one wanted.
            if (f.control(1026).check != (save ? 1 : 0)) f.click(1026);
            // Moves the tick from 1028 to 1029, which enables the server and port fields filled in
            // next.
            if (multi) f.click(1029);
            if (!server.empty()) f.typeText(1051, server);
            f.typeText(1011, std::to_string(port));
            f.click(1003);
        });
    }
    std::string value(const char* name) {
        CRegKey key;
        // Stays in place when the value can't be read, which keeps a missing value apart from an
        // empty one.
        std::string v = "<none>";
        key.create(ConfigRoot::LocalMachine, CDLGLOGIN::KEY);
        key.queryCString(name, v);
        return v;
    }
    // Takes the bytes from the stored values themselves, so a test can see the form in which the
    // password was written. Without a password the result is empty.
    std::vector<uint8_t> rawPassword() {
        ConfigKeyFile file(ConfigRoot::LocalMachine, CDLGLOGIN::KEY);
        ConfigValues values;
        file.load(values);
        auto it = values.find("Password");
        return it == values.end() ? std::vector<uint8_t>{} : it->second.bytes;
    }

    DialogFixture fx;
    RecordingOperatorUi ui;

private:
    ProgramStarter previousStarter_ = nullptr;
    std::string savedXdg_;
    bool hadXdg_ = false;
};

TEST_F(LoginDialogTest, AFirstStartShowsTheOwnerAndTheTwoFixedEntries) {
    CDLGLOGIN d;
    run(d, [&](DialogFrame& f) {
        EXPECT_EQ(f.control(1027).text, registeredOwner());
        // Makes sure that the comparison above isn't satisfied by two empty strings.
        EXPECT_FALSE(registeredOwner().empty());
        EXPECT_EQ(f.control(1005).text, "");
        EXPECT_EQ(f.control(1026).check, 0);
        EXPECT_EQ(f.control(1051).items,
                  (std::vector<std::string>{CDLGLOGIN::FINDER_ENTRY, CDLGLOGIN::PUBLIC_ENTRY}));
        EXPECT_EQ(f.control(1051).selection, 0);
        EXPECT_EQ(f.control(1051).text, CDLGLOGIN::FINDER_ENTRY);
        EXPECT_EQ(f.control(1028).check, 1);
        EXPECT_EQ(f.control(1029).check, 0);
        EXPECT_FALSE(f.control(1051).enabled);
        EXPECT_FALSE(f.control(1011).enabled);
        EXPECT_EQ(f.control(1011).text, "3010");
        EXPECT_EQ(f.initialFocus(), 1027);
        EXPECT_EQ(f.tooltips().size(), 7u);
    });
    EXPECT_EQ(d.result(), DialogFrame::IDCANCEL) << "Escape";
    // The dialog object outlives its run, so its frame can still be painted after Escape.
    EXPECT_EQ(frameGolden("dialog_login.png", d), "");
}

TEST_F(LoginDialogTest, RefusedFieldsShowTheirBoxAndConnectNothing) {
    // A row with a null text has only its caption checked. With both fields empty the password box
    // is expected, which fixes the order: the password is checked before the user name.
    struct Case {
        const char* name;
        const char* password;
        const char* caption;
        const char* text;
    } cases[] = {
        {"ann", "a/b", "Password Error",
         "Your Password can not contain the Following Characters / \\ : * ? \" < > |"},
        {"ann", "x:y", "Password Error", nullptr},
        {"ann", "q\"", "Password Error", nullptr},
        {"", "", "Login Error", "Please Enter a Password"},
        {"", "pw", "Login Error", "Please Enter a UserName"},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        CDLGLOGIN d;
        int r = run(d, [&](DialogFrame& f) {
            f.typeText(1027, c.name);
            f.typeText(1005, c.password);
            f.click(1003);
            // Has to be checked inside the action, because the runner cancels a dialog that is
            // still open afterwards.
            EXPECT_FALSE(f.hasEnded()) << "the dialog stays open";
        });
        EXPECT_EQ(r, DialogFrame::IDCANCEL);
        ASSERT_EQ(ui.boxes.size(), 1u) << c.password;
        EXPECT_EQ(ui.boxes[0].caption, c.caption);
        if (c.text) EXPECT_EQ(ui.boxes[0].text, c.text);
    }
    EXPECT_TRUE(connections().empty());
    EXPECT_EQ(value("UserName"), "<none>");
}

TEST_F(LoginDialogTest, SinglePlayerConnectsWithTheFieldsAndEndsWithOk) {
    EXPECT_EQ(logOn("ann", "secret", false, "", 3010, false), DialogFrame::IDOK);
    ASSERT_EQ(connections().size(), 1u);
    EXPECT_TRUE(connections()[0].single) << "the finder entry with Single Player ticked";
    EXPECT_EQ(connections()[0].user, "ann");
    EXPECT_EQ(connections()[0].password, "secret");
    EXPECT_EQ(value("UserName"), "<none>") << "an unticked box saves nothing";

    // A refused connection keeps the dialog open with its fields.
    connectResult = -1;
    CDLGLOGIN d;
    // The refusal is looked at within the action too; the dialog must still hold what was typed,
    // so that the player can try again.
    run(d, [&](DialogFrame& f) {
        f.typeText(1027, "bob");
        f.typeText(1005, "pw");
        f.click(1003);
        EXPECT_FALSE(f.hasEnded());
        EXPECT_EQ(f.control(1027).text, "bob");
    });
}

TEST_F(LoginDialogTest, ThePasswordIsStoredProtectedAndAnUntickedSaveRemovesIt) {
    ASSERT_EQ(logOn("ann", "hunter2", true, "10.0.0.5"), DialogFrame::IDOK);
    const std::vector<uint8_t> raw = rawPassword();
    ASSERT_FALSE(raw.empty());
    const std::string bytes(raw.begin(), raw.end());
    // The clear text must not appear anywhere in the stored bytes, and unprotecting them must give
    // it back; either check alone would let a broken store pass.
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(DataProtector().unprotect(bytes), std::optional<std::string>("hunter2"));
    EXPECT_EQ(value("UserName"), "ann");

    // The next start fills and ticks everything again.
    {
        CDLGLOGIN d;
        run(d, [&](DialogFrame& f) {
            EXPECT_EQ(f.control(1027).text, "ann");
            EXPECT_EQ(f.control(1005).text, "hunter2");
            EXPECT_EQ(f.control(1026).check, 1);
            // The two fixed entries and the server just saved.
            EXPECT_EQ(f.control(1051).items.size(), 3u);
        });
    }
    // The box starts ticked from the last log-on, so here the helper unticks it. That removes the
    // stored password only: the name and the server entry stay.
    ASSERT_EQ(logOn("ann", "hunter2", false, "10.0.0.5"), DialogFrame::IDOK);
    EXPECT_TRUE(rawPassword().empty()) << "gone";
    EXPECT_EQ(value("UserName"), "ann");
    EXPECT_EQ(value("serverAdd3"), "10.0.0.5");
    CDLGLOGIN d;
    run(d, [&](DialogFrame& f) { EXPECT_EQ(f.control(1005).text, ""); });
}

TEST_F(LoginDialogTest, AClearTextPasswordIsReadAndStoredProtectedAtOnce) {
    {
        // The inner block ends the key's life before the dialog opens and reads the same settings.
        CRegKey key;
        ASSERT_EQ(key.create(ConfigRoot::LocalMachine, CDLGLOGIN::KEY), REG_OK);
        key.setString("UserName", "old");
        key.setString("Password", "plain");
    }
    CDLGLOGIN d;
    // The action does nothing and the run ends in Escape, so opening the dialog is enough to
    // replace the clear text; no log-on is needed.
    run(d, [&](DialogFrame& f) { EXPECT_EQ(f.control(1005).text, "plain"); });
    const std::vector<uint8_t> raw = rawPassword();
    const std::string bytes(raw.begin(), raw.end());
    EXPECT_EQ(bytes.find("plain"), std::string::npos);
    EXPECT_EQ(DataProtector().unprotect(bytes), std::optional<std::string>("plain"));

    // Another user's (or a damaged) secret reads as none.
    {
        CRegKey key;
        key.create(ConfigRoot::LocalMachine, CDLGLOGIN::KEY);
        // Seals with a key file of its own, so the protector the dialog uses can't open the
        // result. The password then reads as empty, while the saved name is still filled in.
        DataProtector other(fx.base.pathOf("other.key"));
        auto sealed = other.protect("theirs");
        ASSERT_TRUE(sealed);
        key.setBinary("Password", sealed->data(), static_cast<int>(sealed->size()));
    }
    CDLGLOGIN again;
    run(again, [&](DialogFrame& f) {
        EXPECT_EQ(f.control(1005).text, "");
        EXPECT_EQ(f.control(1027).text, "old");
    });
}

TEST_F(LoginDialogTest, NineNewServersWrapTheRing) {
    // Slots 1 and 2 belong to the fixed entries, which leaves 3 to 10 for servers. Servers 1 to 8
    // fill them in turn, and the ninth goes round to slot 3 and replaces the first.
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(logOn("ann", "pw", true, "10.0.0." + std::to_string(i), 5000 + i), DialogFrame::IDOK);
    EXPECT_EQ(value("serverAdd3"), "10.0.0.9");
    EXPECT_EQ(value("serverPort3"), "5009");
    EXPECT_EQ(value("serverAdd10"), "10.0.0.8");
    int ones = 0;
    // Counts the slots marked as last used; exactly one may carry the mark.
    for (int i = 1; i <= 10; ++i) ones += value(("serverLast" + std::to_string(i)).c_str()) == "1";
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(value("serverLast3"), "1");
    // A listed server used with another port changes only its port.
    ASSERT_EQ(logOn("ann", "pw", true, "10.0.0.5", 7777), DialogFrame::IDOK);
    // Server 5 went into slot 5 + 2 = 7. Using it again finds that slot, updates the port there
    // and leaves the mark on slot 3.
    EXPECT_EQ(value("serverPort7"), "7777");
    EXPECT_EQ(value("serverLast3"), "1");
    EXPECT_EQ(connections().back().address, "10.0.0.5");
    EXPECT_EQ(connections().back().port, 7777);
    EXPECT_FALSE(connections().back().single);
}

TEST_F(LoginDialogTest, ThePublicEntryConnectsToTheSettingOnItsPort) {
    CDLGLOGIN d;
    run(d, [&](DialogFrame& f) {
        f.typeText(1027, "ann");
        f.typeText(1005, "pw");
        f.click(1026);
        f.click(1029);
        // Index 1 is the public entry, after the finder entry at 0.
        f.select(1051, 1);
        EXPECT_EQ(f.control(1027).text, "ann") << "a new selection keeps the typed name";
        f.typeText(1011, "3456");
        f.click(1003);
    });
    EXPECT_EQ(d.result(), DialogFrame::IDOK);
    ASSERT_EQ(connections().size(), 1u);
    EXPECT_EQ(connections()[0].address, d.publicServerAddress);
    // The typed 3456 is saved in slot 2 but not used: the connection goes to the fixed port.
    // Likewise the slot keeps the entry's label, while the address comes from the dialog's
    // setting.
    EXPECT_EQ(connections()[0].port, CDLGLOGIN::PUBLIC_PORT);
    EXPECT_EQ(d.serverAddress, d.publicServerAddress);
    EXPECT_EQ(value("serverPort2"), "3456");
    EXPECT_EQ(value("serverAdd2"), CDLGLOGIN::PUBLIC_ENTRY);
}

TEST_F(LoginDialogTest, MultiplayerOnTheFinderEntryOpensThePageAndCancels) {
    CDLGLOGIN d;
    run(d, [&](DialogFrame& f) {
        f.typeText(1027, "ann");
        f.typeText(1005, "pw");
        // The finder entry is still the selected one, so OK has no server to connect to; it hands
        // the page to the program starter and ends the dialog as cancelled.
        f.click(1029);
        EXPECT_TRUE(f.control(1051).enabled);
        EXPECT_EQ(f.control(1028).check, 0);
        f.click(1003);
    });
    EXPECT_EQ(d.result(), DialogFrame::IDCANCEL);
    EXPECT_TRUE(connections().empty());
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (std::vector<std::string>{"xdg-open", d.finderPage}));

    // Both boxes unticked: a multiplayer connection to the (disabled) box's address.
    CDLGLOGIN both;
    run(both, [&](DialogFrame& f) {
        f.typeText(1027, "ann");
        f.typeText(1005, "pw");
        // Unticks the single player box without ticking the other one, so neither is set.
        f.click(1028);
        f.typeText(1051, "192.0.2.1");
        f.click(1003);
    });
    // The only connection so far, as the first dialog made none.
    ASSERT_EQ(connections().size(), 1u);
    EXPECT_FALSE(connections()[0].single);
    EXPECT_EQ(connections()[0].address, "192.0.2.1");
}

TEST_F(LoginDialogTest, AFinderPageThatCannotOpenSaysSo) {
    // Replaces the recording starter with one that fails. TearDown() restores the starter saved in
    // SetUp(), so this one doesn't outlast the test.
    setProgramStarter([](const std::vector<std::string>&) { return false; });
    CDLGLOGIN d;
    run(d, [&](DialogFrame& f) {
        f.typeText(1027, "ann");
        f.typeText(1005, "pw");
        f.click(1029);
        f.click(1003);
    });
    // The failure brings up a message box, but the dialog ends as cancelled just as when the page
    // opens.
    EXPECT_EQ(d.result(), DialogFrame::IDCANCEL);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Unable to run application!");
    EXPECT_EQ(ui.boxes[0].caption, "Error");
}

}  // namespace
