// The multiplayer connection road through the dialogs against our own server host with a server
// password: the log-on dialog connects, the world information names the host, a wrong answer ends the client before it says
// its version, the right one (in other letter case) passes the version check, and the loading
// window shows "Loading Game Data" while the skill records come and closes after the last.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "OrrinClient/TcpComm.h"
#include "client/dialogs/LoginDialog.h"
#include "client/dialogs/ServerPasswordDialog.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/ToolProcess.h"

namespace {

// Walks a client through log-on, world information and password question with scripted dialog
// runners in place of a person. The fixture generates a world and starts a host with a password
// for each test. A Player is installed first; connect puts a LogOn over it for the log-on dialog
// only, and once that is gone the Player answers the dialogs that open while runUntil processes
// server messages. Tests end with leave, which logs out and destroys the transport, so the tap has
// to be examined before it.
struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/orrin-pass-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// The player: answers the world information with OK and the password question with the answer.
class Player : public DialogRunner {
public:
    // The runner replaced here is kept and put back by the destructor, so runners nest as long as
    // they are destroyed in reverse order.
    explicit Player(std::string answer) : answer_(std::move(answer)) { previous_ = setDialogRunner(this); }
    ~Player() override { setDialogRunner(previous_); }
    // Does in one call what a modal loop would do: sets the dialog up, acts on the known templates
    // and returns the result.
    int runModal(DialogFrame& d) override {
        d.initDialog();
        if (d.templateId() == 203) {
            worldTitle = d.control(1023).text;
            d.onOk();
        } else if (d.templateId() == 202) {
            d.typeText(1004, answer_);
            d.click(1003);
            // The outcome of the answer is shown in the dialog's title, so it is read after the
            // click.
            verdict = d.title();
        }
        // A dialog that is still open, including one of an unknown template, is cancelled, so that
        // no dialog can stall the test.
        if (!d.hasEnded()) d.onCancel();
        return d.result();
    }
    void showModeless(DialogFrame& d) override {
        if (d.templateId() != 185) return;
        // The cast relies on the template check above: only 185 is taken to be the loading window.
        auto& loading = static_cast<CdlgLoadingMap&>(d);
        // Name and title are copied at the moment of showing, so later changes to the window do
        // not alter the record.
        loadingShown.push_back(loading.loadName + "|" + loading.loadTitle);
    }
    std::string worldTitle, verdict;
    std::vector<std::string> loadingShown;

private:
    std::string answer_;
    DialogRunner* previous_ = nullptr;
};

// The player at the log-on dialog: ann, multiplayer, the host on the loopback address.
class LogOn : public DialogRunner {
public:
    explicit LogOn(int port) : port_(port) { previous_ = setDialogRunner(this); }
    ~LogOn() override { setDialogRunner(previous_); }
    // Fills in whatever dialog it is given without looking at the template, which is why it is
    // installed only around the log-on.
    int runModal(DialogFrame& d) override {
        d.initDialog();
        d.typeText(1027, "ann");
        d.typeText(1005, "pw");
        d.click(1029);
        d.typeText(1051, "127.0.0.1");
        d.typeText(1011, std::to_string(port_));
        d.click(1003);
        // If the click did not end the dialog, for example because the connection failed, the
        // cancel lets doModal return and the check for IDOK in connect reports it.
        if (!d.hasEnded()) d.onCancel();
        return d.result();
    }
    void showModeless(DialogFrame&) override {}

private:
    int port_;
    DialogRunner* previous_ = nullptr;
};

class ServerPasswordRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sends the client's settings into the temporary folder, so the test neither reads nor
        // changes those of the user running it.
        setenv("XDG_CONFIG_HOME", (tmp.path + "/home").c_str(), 1);
        world = tmp.path + "/world";
        ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0);
        // The password is given in mixed case so that the tests can answer it in another one.
        host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                          std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1",
                          "--server-password", "Open Sesame"},
                         tmp.path + "/host.txt");
        ASSERT_GT(host, 0);
    }
    void TearDown() override {
        // When SetUp stops before the host is spawned, host is still -1, and kill with -1 would
        // signal all processes this user may signal.
        if (host > 0) {
            kill(host, SIGTERM);
            EXPECT_EQ(waitExit(host, 10000), 0);
        }
    }
    // Logs on through the log-on dialog (multiplayer to the host) and sends the connect frame.
    TapComm* connect(ClientFixture& f) {
        ClientGlobals& g = f.g();
        // Drops the fixture's transport, so that a transport found after the dialog is the one the
        // log-on made.
        g.comm.reset();
        // Must match the host's --connect-back-port and be set before the log-on, which is where
        // the connection is made.
        g.listenPort = backPort;
        CDLGLOGIN login;
        int result = 0;
        {
            LogOn typing(port);
            result = login.doModal();
        }
        EXPECT_EQ(result, DialogFrame::IDOK);
        EXPECT_EQ(g.singlePlayer, 0);
        EXPECT_STREQ(g.userName.getText(), "ann");
        // A failed log-on leaves no transport; the null goes back to the test, which stops there.
        if (!g.comm) return nullptr;
        // The tap is put in between before the connect frame is sent, so the record starts with
        // the server's first answer.
        auto tap = std::make_unique<TapComm>(std::move(g.comm));
        TapComm* t = tap.get();
        g.comm = std::move(tap);
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
        return t;
    }
    // Processes messages until done holds, the client is ending or 30 seconds are over. It does
    // not tell which, so callers check the state afterwards. Modal dialogs are answered inside
    // processServerMessages, so they hold the loop up only briefly.
    void runUntil(ClientFixture& f, const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && !done() && !f.g().isEnding()) {
            f.g().processServerMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Does nothing without a transport, so it can also be called after the client has dropped its
    // own.
    void leave(ClientFixture& f) {
        ClientGlobals& g = f.g();
        if (!g.comm) return;
        g.outBuffer.putByte(ClientMsgType::LOGOUT);
        g.outBuffer.send();
        g.comm->shutdown();
        g.comm.reset();
    }

    TempFolder tmp;
    std::string world;
    const int port = testPortBase() + 8, backPort = testPortBase() + 9;
    // -1 marks that no host was started; TearDown depends on it.
    pid_t host = -1;
};

TEST_F(ServerPasswordRoadTest, AWrongAnswerEndsTheClientBeforeItsVersion) {
    ClientFixture f(false);
    Player player("sesame");
    // Pauses the dialogs make through the sleeper take no time while this empty one is set; the
    // former one is put back after the run.
    DialogFrame::Sleeper previous = DialogFrame::setSleeper([](int) {});
    TapComm* t = connect(f);
    ASSERT_TRUE(t);
    // The condition never holds, so the loop stops only when the client ends or the time is up;
    // the next expectation tells the two apart.
    runUntil(f, [] { return false; });
    DialogFrame::setSleeper(previous);
    EXPECT_TRUE(f.g().isEnding());
    EXPECT_EQ(player.worldTitle, "OD Server") << "the host's name";
    EXPECT_EQ(player.verdict, "Incorrect Answer");
    // The refusal has to come first: the client may not have told its version to a host whose
    // question it failed.
    EXPECT_FALSE(t->sentType(ClientMsgType::CLIENT_VERSION));
    leave(f);
}

TEST_F(ServerPasswordRoadTest, TheRightAnswerPassesTheVersionCheckAndTheGameDataLoads) {
    ClientFixture f(false);
    // Differs from the host's "Open Sesame" in letter case only.
    Player player("open SESAME");
    DialogFrame::Sleeper previous = DialogFrame::setSleeper([](int) {});
    ClientGlobals& g = f.g();
    // The loading window as the start-up makes it.
    g.dlgLoadingMap = makeDialog<CdlgLoadingMap>();
    TapComm* t = connect(f);
    ASSERT_TRUE(t);
    runUntil(f, [&] {
        // Both parts are needed: before the first record the window is not open either, so the
        // second part alone would end the loop at once.
        return std::count(t->received.begin(), t->received.end(), MsgType::SKILL_RECORD) > 0 &&
               g.dlgLoadingMap && !g.dlgLoadingMap->isOpen();
    });
    DialogFrame::setSleeper(previous);
    EXPECT_FALSE(g.isEnding());
    EXPECT_EQ(player.verdict, "Correct Answer");
    EXPECT_TRUE(t->sentType(ClientMsgType::CLIENT_VERSION));
    EXPECT_NE(std::find(t->received.begin(), t->received.end(), MsgType::VERSION_CHECK), t->received.end());
    EXPECT_EQ(g.requiredVersion, 0);
    // Comparing the whole list also proves that the window was shown exactly once.
    EXPECT_EQ(player.loadingShown, std::vector<std::string>{"Loading Game Data|Please Wait"});
    ASSERT_TRUE(g.dlgLoadingMap);
    EXPECT_EQ(g.dlgLoadingMap->isOpen(), 0) << "closed after the last record";
    EXPECT_GT(g.skillCount, 0);
    // The window moves by one for each record, so with all of them in, its position equals the
    // number of skills.
    EXPECT_EQ(g.dlgLoadingMap->position(), g.skillCount) << "one step a record";
    leave(f);
}

}  // namespace
