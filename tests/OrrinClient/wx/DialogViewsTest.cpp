// The dialogs' desktop windows on a virtual display (ctest label gui): each window shows the
// painted frame the headless painter draws wherever no native control covers it, its controls
// stand at their template rectangles, the fixed dialog units agree with the desktop's fonts, and
// a log-on typed with xdotool reaches the connection; Enter answers the server password.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/wx/WxDialogView.h"
#include "client/dialogs/DialogPainter.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/LoadingMapDialog.h"
#include "client/dialogs/LoginDialog.h"
#include "client/dialogs/ServerPasswordDialog.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "client/dialogs/YesNoDialog.h"
#include "platform/config/ConfigStore.h"
#include "platform/ui/HeadlessWindow.h"
#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "qel/foundation/Quest.h"
#include "qel/graphics/Surface.h"
#include "tests/client/dialogs/DialogFixture.h"
#include "tests/support/SentMessages.h"
#include "tests/support/wx/GuiTestKit.h"

namespace {

::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new WxSessionEnvironment);

// Base fixture: SetUp makes the wx runner the global one, so a dialog's create() opens a real
// window. The helpers then wait for that window, capture it and compare it with the frame painted
// from the same dialog object.
class DialogViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both settings locations point below the fixture's own folder, so the user's settings do
        // not decide how a dialog looks.
        setConfigFolder(fx.base.pathOf("config"));
        setenv("XDG_CONFIG_HOME", fx.base.pathOf("home").c_str(), 1);
        resetClientGlobals();
        // The runner is a member of the fixture and dies with it, so the one it replaces is kept
        // and put back in TearDown; otherwise the global would point at a destroyed object.
        previous_ = setDialogRunner(&runner);
    }
    void TearDown() override {
        setDialogRunner(previous_);
        resetClientGlobals();
        setConfigFolder("");
    }
    // The window of an open dialog, once it is on the screen and painted.
    WxDialogView* shown(DialogFrame& d) {
        // A dialog without a view, or with a view of another kind, gives null here. Callers assert
        // on the result before using it.
        auto* v = dynamic_cast<WxDialogView*>(d.view());
        if (!v) return nullptr;
        EXPECT_TRUE(waitFor([&] { return v->IsShownOnScreen(); }));
        // The condition is never met, so each of the 20 waits runs to its limit. That gives paint
        // events that arrive after the window is shown time to be handled before a capture.
        for (int i = 0; i < 20; ++i) waitFor([] { return false; }, 10);
        return v;
    }
    // The client area as the window shows it (native controls included), 0x00RRGGBB.
    std::vector<uint32_t> capture(wxWindow* w) {
        const wxSize size = w->GetClientSize();
        wxBitmap shot(size.x, size.y, 24);
        {
            wxClientDC shown(w);
            wxMemoryDC into(shot);
            // Copies from the window's device context rather than from the painter, so the capture
            // holds what is really on the screen, native controls included.
            into.Blit(0, 0, size.x, size.y, &shown, 0, 0);
            // The bitmap has to be released from the memory context before it is read; wxWidgets
            // does not allow other use of a bitmap while it is selected.
            into.SelectObject(wxNullBitmap);
        }
        wxImage image = shot.ConvertToImage();
        std::vector<uint32_t> out(static_cast<size_t>(size.x) * size.y);
        const unsigned char* p = image.GetData();
        // wxImage keeps three bytes per pixel, red first, with no padding between rows, so one
        // running pointer is enough. The bytes 0x12, 0x34, 0x56 become 0x123456.
        for (size_t i = 0; i < out.size(); ++i, p += 3) out[i] = (p[0] << 16) | (p[1] << 8) | p[2];
        return out;
    }
    // Checks the client size, then each control's place, then the painted pixels between the
    // controls. An ASSERT here leaves only this helper, so the calling test carries on with its
    // next step after a failure.
    void checkLook(DialogFrame& d, const std::string& what) {
        WxDialogView* v = shown(d);
        ASSERT_TRUE(v) << what;
        const DialogTemplate& t = d.dialogTemplate();
        EXPECT_EQ(v->GetClientSize(), wxSize(t.widthPixels(), t.heightPixels())) << what;
        std::vector<wxRect> native;
        for (const ControlSpec& c : t.controls) {
            wxWindow* w = v->controlWindow(c.id);
            ASSERT_TRUE(w) << what << " " << c.id;
            const PixelRect r = controlRect(t, c.id);
            EXPECT_EQ(w->GetPosition(), wxPoint(r.x, r.y)) << what << " " << c.id;
            // For a combo box only the width is held to the template, not the height; its position
            // is checked like that of the other controls.
            if (c.type == ControlType::ComboBox)
                EXPECT_EQ(w->GetSize().x, r.width) << what << " " << c.id;
            else
                EXPECT_EQ(w->GetSize(), wxSize(r.width, r.height)) << what << " " << c.id;
            // Picture buttons stay out of the list, so their pixels are compared with the frame
            // too. The other controls are left out with a margin of one pixel: one at 10,10 sized
            // 20 × 10 hides x 9 to 30 and y 9 to 20.
            if (c.type != ControlType::PictureButton) native.push_back(w->GetRect().Inflate(1));
        }
        // The expected picture is painted from the dialog's present state, so changes made after
        // create(), such as a pressed button, must show on both sides.
        auto frame = paintDialogFrame(d);
        const std::vector<uint32_t> shot = capture(v);
        int compared = 0, differ = 0;
        for (int y = 0; y < frame->height(); ++y)
            for (int x = 0; x < frame->width(); ++x) {
                bool covered = false;
                // Control rectangles are relative to the client area, as are the frame's
                // coordinates, so they can be tested against x and y directly.
                for (const wxRect& r : native) covered = covered || r.Contains(x, y);
                if (covered) continue;
                ++compared;
                // The frame holds 16-bit pixels and the capture 24-bit ones; the expected value is
                // widened first so that both have the same form.
                const uint32_t want = WxHostWindow::rgb888(frame->row16(y)[x]);
                // The frame's width serves as the row length of the capture, which relies on the
                // client area having the template's size.
                const uint32_t got = shot[static_cast<size_t>(y) * frame->width() + x];
                // The counter goes up for each differing pixel, as it is evaluated whenever the
                // colours differ, but only the first three are reported. The total checked below
                // stays exact while the log stays short.
                if (got != want && differ++ < 3)
                    ADD_FAILURE() << what << " differs at " << x << "," << y << ": " << std::hex << got
                                  << " for " << want << std::dec;
            }
        EXPECT_EQ(differ, 0) << what;
        // Keeps the comparison from passing because controls hid nearly everything: in a 200 × 100
        // frame more than 4000 pixels must have been compared.
        EXPECT_GT(compared, frame->width() * frame->height() / 5) << what;
    }

    DialogFixture fx;
    WxDialogRunner runner;

private:
    // The runner that was in place before SetUp.
    DialogRunner* previous_ = nullptr;
};

// Each dialog has its own block and is closed at the end of it, so its window is not left lying
// over the next one to be captured.
TEST_F(DialogViewsTest, EachWindowShowsItsFrameUnderControlsAtTheirPlaces) {
    {
        CDLGLOGIN d;
        d.create();
        checkLook(d, "login");
        d.onCancel();
    }
    {
        DLGServerPass d;
        d.create();
        // Without a view the title counts as empty, so the comparison fails instead of calling
        // through a null pointer.
        EXPECT_EQ(fromWx(d.view() ? dynamic_cast<WxDialogView*>(d.view())->GetTitle() : wxString()),
                  "Answer Password");
        checkLook(d, "server password");
        d.onCancel();
    }
    {
        CDLGWorldInfo d;
        d.serverName = "Serverhost";
        d.create();
        checkLook(d, "world information");
        d.onCancel();
    }
    {
        CdlgLoadingMap d;
        // start() opens the window itself, as show() does for the information dialog below, so
        // neither block calls create().
        d.start(10, "Town", "Loading Map Data");
        d.step();
        checkLook(d, "loading");
        d.destroyWindow();
    }
    {
        CdlgInformation d;
        d.show("Notice", "A text");
        checkLook(d, "information");
        d.onCancel();
    }
    {
        CDlgYesNo d;
        d.question = "Join Family";
        d.questionText = "Do you want to Join the Family Oak.";
        d.create();
        // Set after create(), so the window already exists and has to repaint to match the pressed
        // frame.
        d.setPressed(1005, true);
        checkLook(d, "yes no pressed");
        d.onCancel();
    }
}

// The other kinds of control the dialogs use: a radio group, a list, a slider, a push button.
TEST_F(DialogViewsTest, ListsRadioButtonsSlidersAndPushButtonsTalkToTheDialog) {
    // Static because the local class below names it in its constructor, and a local class cannot
    // use an automatic variable of the enclosing function.
    static const DialogTemplate t = {902,
                                     "Kinds",
                                     140,
                                     90,
                                     {"MS Sans Serif", 8},
                                     123,
                                     true,
                                     dlg_colours::SLATE,
                                     ColourScheme::Ink,
                                     {},
                                     {},
                                     Placement::FrameworkDefault,
                                     nullptr,
                                     {},
                                     {{10, ControlType::RadioButton, "A", 4, 4, 40, 10, 0, -1, 1},
                                      {11, ControlType::RadioButton, "B", 4, 16, 40, 10, 0, -1, 1},
                                      {13, ControlType::ListBox, "", 60, 4, 70, 40, ctl_style::VSCROLL},
                                      {14, ControlType::Slider, "", 4, 50, 100, 14},
                                      {16, ControlType::PushButton, "Go", 4, 70, 40, 14}}};
    struct Kinds : DialogFrame {
        Kinds() : DialogFrame(t) {}
        void onInitDialog() override {
            control(13).items = {"one", "two", "three"};
            control(14).rangeMax = 10;
            // The first radio button starts checked, so the later click on the second one has
            // something to clear.
            control(10).check = 1;
        }
        void onCommand(int id) override { commands.push_back(id); }
        std::vector<int> commands;
    } d;
    d.create();
    WxDialogView* v = shown(d);
    ASSERT_TRUE(v);
    EXPECT_EQ(static_cast<wxListBox*>(v->controlWindow(13))->GetCount(), 3u);
    ASSERT_TRUE(postButtonClick(v, 11));
    // Waits for the radio button's command before posting the rest, which fixes the order of the
    // commands compared at the end.
    ASSERT_TRUE(waitFor([&] { return !d.commands.empty(); }));
    ASSERT_TRUE(postSelection(v, 13, 2));
    ASSERT_TRUE(postButtonClick(v, 16));
    // The posted events are handled while waiting, so both effects are awaited: the push button's
    // command and the list's new selection.
    ASSERT_TRUE(waitFor([&] { return d.commands.size() >= 2 && d.control(13).selection == 2; }));
    EXPECT_EQ(d.control(11).check, 1);
    EXPECT_EQ(d.control(10).check, 0);
    // The dialog's own state is checked above; this checks that the native button was cleared as
    // well.
    EXPECT_FALSE(static_cast<wxRadioButton*>(v->controlWindow(10))->GetValue()) << "the group shown again";
    // The list selection adds no command of its own, so just the two button ids are recorded.
    EXPECT_EQ(d.commands, (std::vector<int>{11, 16}));
    d.destroyWindow();
}

// Measures the desktop's fonts and compares them with the fixed units that turn template
// coordinates into pixels. If they disagreed, text would no longer fit the rectangles laid out for
// it.
TEST_F(DialogViewsTest, TheFixedDialogUnitsAreTheDesktopFonts) {
    // The frame is not shown; it only provides a device context to measure text with.
    wxFrame* probe = new wxFrame(nullptr, wxID_ANY, "probe");
    for (DialogFont f : {DialogFont{"MS Sans Serif", 8}, DialogFont{"Elixir", 10}}) {
        const DesktopFace face = desktopFace(f.face);
        wxClientDC dc(probe);
        dc.SetFont(wxFont(wxFontInfo(f.points).FaceName(face.face).Italic(face.italic)));
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
        // The average width of the 52 letters, rounded to the nearest pixel in integer arithmetic.
        // A width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7, where the plain average is
        // 6.5.
        EXPECT_EQ(baseUnits(f).x, (w / 26 + 1) / 2) << f.face;
        EXPECT_EQ(baseUnits(f).y, h) << f.face;
    }
    probe->Destroy();
}

// Kept outside the test because recordLogon is a plain function and has no fixture to write to;
// the test clears it before use.
std::vector<std::string> typedLogons;
// Takes the place of the real connection and notes what the dialog would log on with, as one line
// joined by bars. The name and password are read from the client globals, so the dialog must have
// stored them there before it connects. The 0 it returns lets the log-on dialog end with IDOK.
int recordLogon(const std::string& address, int port, bool single) {
    ClientGlobals& g = clientGlobals();
    typedLogons.push_back(std::string(g.userName.getText()) + "|" + g.password.getText() + "|" + address +
                          "|" + std::to_string(port) + "|" + (single ? "single" : "multi"));
    return 0;
}

TEST_F(DialogViewsTest, ALogOnTypedOnTheKeyboardReachesTheConnection) {
    typedLogons.clear();
    CDLGLOGIN d;
    d.connect = recordLogon;
    d.create();
    WxDialogView* v = shown(d);
    ASSERT_TRUE(v);
    // Typed keys go to the window that has the X input focus, so the dialog is found by its title
    // and focused first. Only then does SetFocus choose the control within it.
    ASSERT_EQ(xdotool("search --name 'Orrindel Game Logon' windowfocus --sync"), 0);
    v->controlWindow(1027)->SetFocus();
    // Focus changes arrive as events, so typing waits until wxWidgets reports the control as
    // focused; earlier keys could go elsewhere.
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == v->controlWindow(1027); }));
    auto* name = static_cast<wxTextCtrl*>(v->controlWindow(1027));
    // Selects whatever name the box already holds, so the typed one replaces it instead of being
    // added to it.
    name->SelectAll();
    ASSERT_EQ(xdotoolPumping("type --delay 20 ann"), 0);
    // Also tests the tab order: the password is typed with no further focus call and must arrive
    // in control 1005.
    ASSERT_EQ(xdotoolPumping("key Tab"), 0);
    ASSERT_EQ(xdotoolPumping("type --delay 20 pw9"), 0);
    // The password is typed last, so once it is complete the name before it can be checked without
    // another wait.
    ASSERT_TRUE(waitFor([&] { return d.control(1005).text == "pw9"; })) << d.control(1005).text;
    EXPECT_EQ(d.control(1027).text, "ann");
    // A click on the painted OK button.
    ASSERT_TRUE(clickWindow(v->controlWindow(1003)));
    ASSERT_TRUE(waitFor([&] { return !typedLogons.empty(); }));
    // Only the name and password were typed; the address, the port and the single flag are what
    // the dialog supplies by itself.
    EXPECT_EQ(typedLogons,
              std::vector<std::string>{"ann|pw9|" + std::string(CDLGLOGIN::FINDER_ENTRY) + "|3010|single"});
    EXPECT_EQ(d.result(), DialogFrame::IDOK);
    EXPECT_EQ(d.view(), nullptr) << "the window went";
}

TEST_F(DialogViewsTest, EnterAnswersTheServerPasswordAndEscapeLeaves) {
    DLGServerPass d;
    d.serverPassword = "abc";
    d.create();
    WxDialogView* v = shown(d);
    ASSERT_TRUE(v);
    ASSERT_EQ(xdotool("search --name 'Answer Password' windowfocus --sync"), 0);
    v->controlWindow(1004)->SetFocus();
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == v->controlWindow(1004); }));
    // Typed in capitals against a password set in small letters: the answer must be accepted
    // regardless of case.
    ASSERT_EQ(xdotoolPumping("type --delay 20 ABC"), 0);
    ASSERT_TRUE(waitFor([&] { return d.control(1004).text == "ABC"; }));
    ASSERT_EQ(xdotoolPumping("key Return"), 0);
    ASSERT_TRUE(waitFor([&] { return d.hasEnded(); }));
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.title(), "Correct Answer");
    // Comparing the whole list shows that the right answer asked for exactly one pause, of 1000.
    EXPECT_EQ(DialogFixture::pauses(), std::vector<int>{1000});

    DLGServerPass again;
    again.serverPassword = "abc";
    again.create();
    v = shown(again);
    ASSERT_TRUE(v);
    // The close box does nothing; Escape ends with 2.
    v->Close();
    // Gives a wrongly accepted close time to take effect; checking at once could pass before the
    // event was handled.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(again.hasEnded());
    ASSERT_EQ(xdotool("search --name 'Answer Password' windowfocus --sync"), 0);
    ASSERT_EQ(xdotoolPumping("key Escape"), 0);
    ASSERT_TRUE(waitFor([&] { return again.hasEnded(); }));
    EXPECT_EQ(again.result(), 2);
}

}  // namespace

// --- The in-game dialogs ---

namespace {

// Keeps the frames the client sends.
class FrameRecorder : public QEL_ClientComm {
public:
    // Copies the bytes, so the record does not depend on the sender's buffer after the call, and
    // reports 0 to the client.
    int send(const unsigned char* frame, int length, int) override {
        frames.emplace_back(frame, frame + length);
        return 0;
    }
    int receive(unsigned char*, int) override { return 0; }
    void shutdown() override {}
    // Returns the frames as readable text and empties the record, so each call covers only what
    // was sent since the one before.
    std::vector<std::string> take() {
        std::vector<std::string> out = clientFramesText(frames);
        frames.clear();
        return out;
    }
    // Public so that a test can wait for a frame to arrive without removing it, as take() would.
    std::vector<std::vector<unsigned char>> frames;
};

// Adds what the in-game dialogs need: a connection that records what is sent and a main window to
// be placed against.
class GameDialogViewsTest : public DialogViewsTest {
protected:
    void SetUp() override {
        // Must come first, since the base SetUp resets the client globals and would undo the
        // settings made below.
        DialogViewsTest::SetUp();
        auto comm = std::make_unique<FrameRecorder>();
        // The pointer is taken before ownership moves to the globals. It stays valid while they
        // hold this connection, so tests may use it up to TearDown.
        sent = comm.get();
        clientGlobals().comm = std::move(comm);
        clientGlobals().singlePlayer = 0;
        // The game window the dialogs centre on, well inside the screen.
        gameWindow.move(300, 300, 800, 600, false);
        // The globals now point at a member of the fixture; the reset in TearDown runs before that
        // member is destroyed.
        clientGlobals().mainFrame = &gameWindow;
    }
    // Clicks a control of the dialog's window with the pointer.
    void press(DialogFrame& d, int id) {
        auto* v = dynamic_cast<WxDialogView*>(d.view());
        ASSERT_TRUE(v);
        ASSERT_TRUE(clickWindow(v->controlWindow(id))) << id;
    }
    FrameRecorder* sent = nullptr;
    HeadlessWindow gameWindow{800, 600};
};

TEST_F(GameDialogViewsTest, EachInGameWindowShowsItsFrameAndTakesTheMouse) {
    // The window, what a click on one of its controls does, and what was sent then.
    struct Case {
        // Names the case in failure messages.
        const char* what;
        std::function<DialogFrame*()> open;
        // The id of the control to click; 0 means the window is only looked at.
        int click;
        // All the messages expected after the click, in order. An empty list requires that nothing
        // was sent.
        std::vector<std::string> messages;
    };
    // The dialogs live outside the table because its functions refer to them. They are opened one
    // at a time in the loop below, not while the table is built.
    CDlgSpellSelection spells;
    CDlgChat chat;
    CDlgOptions options;
    CDlgGameInfo info;
    CDlgCharGameInfo charInfo;
    CDlgChangeCharClass changeClass;
    CDlgFamily family;
    CDlgQuetAssign quest;
    CDlgGoldAmount gold;
    CDlgPassword password;
    CDlgRiddle riddle;
    CDlgReaverCheck reaver;
    CDlgTeleport teleport;
    auto opened = [](DialogFrame& d) {
        d.create();
        return &d;
    };
    // A case that needs content, such as the quest or the riddle, sets it before opening. The gold
    // dialog opens through its own call, and a refusal becomes null, which the loop asserts
    // against.
    const Case cases[] = {
        {"spell selection", [&] { return opened(spells); }, DialogFrame::IDOK, {}},
        {"chat",
         [&] { return opened(chat); },
         CDlgChat::SEND,
         {"CHAT -1 \"This is where you type your message\""}},
        {"options", [&] { return opened(options); }, DialogFrame::IDCANCEL, {}},
        {"game info", [&] { return opened(info); }, 0, {}},
        {"character game info",
         [&] { return opened(charInfo); },
         CDlgCharGameInfo::BUTTON_QUEST,
         {"REQUEST_QUEST_STATUS"}},
        {"change class", [&] { return opened(changeClass); }, CDlgChangeCharClass::OK_BUTTON, {}},
        {"family", [&] { return opened(family); }, CDlgFamily::NO, {}},
        {"quest",
         [&] {
             Quest q;
             quest.setQuest("Find my lantern.", q, CDlgQuetAssign::MODE_OFFER);
             return opened(quest);
         },
         CDlgQuetAssign::YES,
         {}},
        {"gold",
         [&] { return gold.open(3, 4, CDlgGoldAmount::Piles{100}) ? &gold : nullptr; },
         CDlgGoldAmount::OK_BUTTON,
         {}},
        {"password", [&] { return opened(password); }, CDlgPassword::CANCEL_BUTTON, {}},
        {"riddle",
         [&] {
             riddle.setRiddle("fire", "What eats wood?", 0, 0);
             return opened(riddle);
         },
         CDlgRiddle::CANCEL_BUTTON,
         {}},
        {"reaver", [&] { return opened(reaver); }, CDlgReaverCheck::NO, {}},
        {"teleport",
         [&] { return opened(teleport); },
         CDlgTeleport::OK_BUTTON,
         {"TELEPORT 10 10 \"Startmap\""}},
    };
    for (const Case& c : cases) {
        DialogFrame* d = c.open();
        ASSERT_TRUE(d) << c.what;
        checkLook(*d, c.what);
        // Drops anything sent while the window opened, so that the messages checked below come
        // from the click.
        sent->take();
        if (c.click) {
            press(*d, c.click);
            // Sending keeps the chat open; every other click here closes its window.
            EXPECT_TRUE(waitFor([&] { return !d->isOpen() || !sent->frames.empty(); })) << c.what;
        }
        // Closes the windows that are still open, such as the chat and the unclicked game info.
        // For the others it comes after they have closed themselves, so it has to accept a closed
        // dialog.
        d->destroyWindow();
        EXPECT_EQ(sent->take(), c.messages) << c.what;
        EXPECT_EQ(d->view(), nullptr) << c.what << ": the window went";
    }
}

TEST_F(GameDialogViewsTest, ChatTypedOnTheKeyboardGoesOutWithEnterAndItsTimersShowTheLines) {
    CDlgChat chat;
    clientGlobals().playerList = {{"Bob", 7}};
    // Added before create(), so there is no window yet to show the line and the dialog has to keep
    // it.
    chat.addLine("Bob->hello");
    chat.create();
    WxDialogView* v = shown(chat);
    ASSERT_TRUE(v);
    // Timer 2 shows the line kept while closed, timer 1 the players.
    ASSERT_TRUE(waitFor([&] { return chat.control(CDlgChat::INCOMING).text == "Bob->hello\r\n"; }));
    ASSERT_TRUE(waitFor([&] { return chat.players.count() == 1; }));
    // The pattern is anchored at both ends, so a window that merely has the word in its title is
    // not focused by mistake.
    ASSERT_EQ(xdotool("search --name '^Chat$' windowfocus --sync"), 0);
    v->controlWindow(CDlgChat::OUTGOING)->SetFocus();
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == v->controlWindow(CDlgChat::OUTGOING); }));
    // The box opens with a hint as its text, the one the Send case above sends unchanged;
    // selecting it lets the typed line replace it.
    static_cast<wxTextCtrl*>(v->controlWindow(CDlgChat::OUTGOING))->SelectAll();
    ASSERT_EQ(xdotoolPumping("type --delay 20 'hi all'"), 0);
    ASSERT_TRUE(waitFor([&] { return chat.outgoingText == "hi all"; })) << chat.outgoingText;
    // Enter sends, as the Send button does.
    ASSERT_EQ(xdotoolPumping("key Return"), 0);
    ASSERT_TRUE(waitFor([&] { return !sent->frames.empty(); }));
    EXPECT_EQ(sent->take(), std::vector<std::string>{"CHAT -1 \"hi all\""});
    EXPECT_TRUE(chat.isOpen()) << "sending keeps the window";
    // A key of the main view brings the window forward with the focus in the outgoing box, and
    // typing there goes on after the character.
    v->controlWindow(CDlgChat::PLAYERS)->SetFocus();
    // The focus is first moved away from the outgoing box, so that its return can only come from
    // typeChar().
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == v->controlWindow(CDlgChat::PLAYERS); }));
    chat.typeChar(66);
    ASSERT_TRUE(waitFor([&] { return wxWindow::FindFocus() == v->controlWindow(CDlgChat::OUTGOING); }));
    // 66 is the code of a capital B, yet a small b arrives. It stands alone, so nothing of the
    // line sent before is left in the box.
    EXPECT_EQ(chat.outgoingText, "b");
    ASSERT_EQ(xdotoolPumping("type --delay 20 e"), 0);
    // The second letter must follow the first: a selected b would be replaced, giving "e", and a
    // caret at the start would give "eb".
    ASSERT_TRUE(waitFor([&] { return chat.outgoingText == "be"; })) << chat.outgoingText;
    chat.destroyWindow();
}

// Moves one window, closes it and opens a second dialog object, which must appear at the same
// place.
TEST_F(GameDialogViewsTest, GameInfoReopensWhereThePlayerLeftIt) {
    CDlgGameInfo info;
    info.create();
    WxDialogView* v = shown(info);
    ASSERT_TRUE(v);
    v->Move(v->GetPosition() + wxPoint(37, 21));
    // The client area's corner in screen coordinates, without title bar or border, is the point
    // the dialog keeps in windowRect.
    const wxPoint moved = v->ClientToScreen(wxPoint(0, 0));
    info.destroyWindow();
    ASSERT_TRUE(waitFor([&] { return info.view() == nullptr; }));
    EXPECT_EQ(info.windowRect.left, moved.x);
    EXPECT_EQ(info.windowRect.top, moved.y);

    // A new object, so the position has to come from something kept outside the first dialog
    // rather than from its members.
    CDlgGameInfo again;
    again.create();
    v = shown(again);
    ASSERT_TRUE(v);
    // A window may reach its final place only after it is shown, so the position is awaited
    // instead of read once.
    ASSERT_TRUE(waitFor([&] { return v->ClientToScreen(wxPoint(0, 0)) == moved; }));
    again.destroyWindow();
}

}  // namespace
