/*
 * Runs the log-on window: it loads remembered values from the settings store, keeps the controls
 * and fields in step, and on OK checks the input, saves it and opens the connection. Opening the
 * window reads the settings first and fills the server box from them. The handlers read the
 * controls into the fields, change the fields and write them back with updateData(false). The
 * three server arrays share one index: slots 0 and 1 hold fixed entries, while slots 2 to 9 form a
 * ring of addresses the player typed.
 */
#include "client/dialogs/LoginDialog.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/MainFrame.h"
#include "OrrinClient/TcpComm.h"
#include "client/dialogs/DialogTooltips.h"
#include "platform/log/Diag.h"
#include "platform/protect/DataProtector.h"
#include "platform/ui/OperatorUi.h"

namespace {

enum : int {
    NAME = 1027,
    PASSWORD_EDIT = 1005,
    SAVE = 1026,
    OK_BUTTON = 1003,
    CANCEL_BUTTON = 1006,
    SINGLE = 1028,
    MULTI = 1029,
    SERVER = 1051,
    PORT = 1011
};

// A value of a key as the settings store holds it ("serverAdd3").
std::string valueName(const char* stem, int number) {
    return stem + std::to_string(number);
}

// Text without a leading number gives 0, since atoi reports no error.
int portOf(const std::string& text) {
    return std::atoi(text.c_str());
}

}  // namespace

std::string registeredOwner() {
    std::vector<char> buf(16384);
    // Scratch space for the strings that pw points to, so it has to live until the name has been
    // copied out.
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only a null found tells that case
    // apart.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return std::string();
    std::string full = found->pw_gecos ? found->pw_gecos : "";
    // The full name ends at the first comma: "Player One,Room 5" gives "Player One". Without a
    // comma, find returns npos and the whole text stays.
    full = full.substr(0, full.find(','));
    return full.empty() ? std::string(found->pw_name ? found->pw_name : "") : full;
}

const DialogTemplate& CDLGLOGIN::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        130,
        "Orrindel Game Logon",
        173,
        213,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::PARCHMENT,
        ColourScheme::Ink,
        {{OK_BUTTON, "OK1"}, {CANCEL_BUTTON, "CANCEL1"}},
        // Labels 1001 and 1002; the edits and centred labels; the check boxes.
        {{"Elixir", 12}, {"Book Antiqua", 10, true}, {"Book Antiqua", 10, true}},
        Placement::FrameworkDefault,
        "login.txt",
        loginTooltipKeys(),
        {{1001, ControlType::Label, "Player Name", 14, 9, 144, 9, 0, 0},
         {NAME, ControlType::Edit, "", 14, 20, 144, 14, AUTO_SCROLL, 1},
         {1002, ControlType::Label, "Password", 14, 38, 144, 9, 0, 0},
         {PASSWORD_EDIT, ControlType::Edit, "", 14, 49, 144, 14, ctl_style::PASSWORD | AUTO_SCROLL, 1},
         {SAVE, ControlType::CheckBox, "Save User Information", 14, 79, 82, 20, MULTI_LINE, 2},
         {OK_BUTTON, ControlType::PictureButton, "OK", 95, 79, 56, 18},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 95, 101, 56, 18},
         {SINGLE, ControlType::CheckBox, "Single Player", 14, 115, 82, 14, 0, 2},
         {MULTI, ControlType::CheckBox, "Multi Player", 14, 132, 82, 14, 0, 2},
         {1004, ControlType::Label, "Game Server IP Address", 0, 148, 173, 9, CENTRED, 1},
         {SERVER, ControlType::ComboBox, "", 13, 161, 146, 61, DISABLED},
         {1007, ControlType::Label, "Server Port", 0, 180, 173, 9, CENTRED, 1},
         {PORT, ControlType::Edit, "", 64, 192, 48, 14, DIGITS | CENTRED | DISABLED, 1}}};
    return t;
}

// onOk recognises the finder and public entries by comparing the address with the texts set here.
// Each port starts at 3010, so the fixed slots have one although readSettings loads none for them.
CDLGLOGIN::CDLGLOGIN() : DialogFrame(dialogTemplateOf()), protector_(std::make_unique<DataProtector>()) {
    serverAdd[0] = FINDER_ENTRY;
    serverAdd[1] = PUBLIC_ENTRY;
    for (std::string& p : serverPort) p = "3010";
    connect = connectToServer;
}

// Defined here because the header only declares DataProtector, and destroying the unique_ptr needs
// the complete type.
CDLGLOGIN::~CDLGLOGIN() = default;

std::optional<ControlColours> CDLGLOGIN::namedColours(int id, ControlKind) const {
    if (id != SERVER) return std::nullopt;
    ControlColours c;
    c.transparent = true;
    c.brush = BrushKind::Own;
    return c;
}

void CDLGLOGIN::exchange(bool save) {
    exchangeText(save, NAME, userName);
    exchangeText(save, PASSWORD_EDIT, password);
    exchangeCheck(save, SAVE, saveUserInfo);
    exchangeCheck(save, SINGLE, singlePlayer);
    exchangeCheck(save, MULTI, multiPlayer);
    exchangeText(save, SERVER, serverAddress);
    // The port is only written here. Reading it can fail, so readFields does that itself and looks
    // at the result.
    if (!save) exchangeInt(false, PORT, port);
}

void CDLGLOGIN::readFields(bool reportBadPort) {
    exchange(true);
    // exchangeInt stands first in the condition so that the port is read even when no report is
    // wanted.
    if (!exchangeInt(true, PORT, port) && reportBadPort)
        operatorUi().messageBox("Please enter an integer.", title(), BoxButtons::Ok, BoxIcon::Warning);
}

void CDLGLOGIN::onInitDialog() {
    setInitialFocus(NAME);
    readSettings();
    // The server box lists the entries up to the first empty one, in list order.
    ControlState& box = control(SERVER);
    box.items.clear();
    // Stopping at the first empty entry keeps each list position equal to its array index, which
    // onSelChange relies on.
    for (int i = 0; i < ENTRIES && !serverAdd[i].empty(); ++i) box.items.push_back(serverAdd[i]);
    box.selection = 0;
    serverAddress = serverAdd[0];
}

void CDLGLOGIN::readSettings() {
    CRegKey key;
    if (key.create(ConfigRoot::LocalMachine, KEY) != REG_OK) return;
    std::string name;
    // Without a stored name there is nothing else to load: the account's name is offered, and the
    // password and server slots keep their starting values.
    if (key.queryCString("UserName", name) != REG_OK) {
        storedUserName = registeredOwner();
        userName = storedUserName;
        return;
    }
    storedUserName = name;
    ConfigType type = ConfigType::Binary;
    if (key.queryType("Password", type) == REG_OK) {
        if (type == ConfigType::Text) {
            // An earlier version's clear text: taken, and stored protected from now on.
            std::string clear;
            if (key.queryCString("Password", clear) == REG_OK) {
                storedPassword = clear;
                // If protecting fails, the clear text is deleted rather than left in the store.
                // The password still fills the field this time through storedPassword.
                if (auto sealed = protector_->protect(clear))
                    key.setBinary("Password", sealed->data(), static_cast<int>(sealed->size()));
                else
                    key.deleteValue("Password");
            }
        } else {
            std::vector<char> buf(4096);
            // Goes in as the buffer's capacity and is used afterwards as the length of the secret.
            int size = static_cast<int>(buf.size());
            if (key.queryBinary("Password", buf.data(), size) == REG_OK) {
                // Another user's or a damaged secret reads as no password.
                if (auto secret = protector_->unprotect(std::string(buf.data(), static_cast<size_t>(size))))
                    storedPassword = *secret;
            }
        }
    }
    for (int i = 0; i < ENTRIES; ++i) key.queryCString(valueName("serverLast", i + 1).c_str(), serverLast[i]);
    // Slots 0 and 1 are skipped so that stored text cannot replace the fixed names. Stored numbers
    // start at 1, so slot 2 is read from serverAdd3 and serverPort3.
    for (int i = 2; i < ENTRIES; ++i) {
        key.queryCString(valueName("serverAdd", i + 1).c_str(), serverAdd[i]);
        key.queryCString(valueName("serverPort", i + 1).c_str(), serverPort[i]);
    }
    userName = storedUserName;
    password = storedPassword;
    saveUserInfo = 1;
}

// Records the address and port just used. An address already in a slot only gets its port renewed,
// and the marker stays where it is. A new one goes into the slot after the marked one and takes
// the marker: with "1" on slot 4 it lands in slot 5.
void CDLGLOGIN::updateServerList() {
    const std::string p = std::to_string(port);
    for (int i = 0; i < ENTRIES; ++i)
        if (serverAddress == serverAdd[i]) {
            serverPort[i] = p;
            return;
        }
    for (int i = 2; i < ENTRIES; ++i) {
        if (serverLast[i] != "1") continue;
        // Past the last slot the ring starts again: the marker on slot 9 is cleared and the code
        // after the loop fills slot 2. The same code serves a list that has no marker yet.
        if (i == ENTRIES - 1) {
            serverLast[i] = "0";
            break;
        }
        serverAdd[i + 1] = serverAddress;
        serverPort[i + 1] = p;
        serverLast[i + 1] = "1";
        serverLast[i] = "0";
        return;
    }
    serverAdd[2] = serverAddress;
    serverPort[2] = p;
    serverLast[2] = "1";
}

void CDLGLOGIN::saveSettings() {
    CRegKey key;
    if (key.create(ConfigRoot::LocalMachine, KEY) != REG_OK) return;
    if (!saveUserInfo) {
        // Unticked: the name and the servers stay, a password saved before does not.
        key.deleteValue("Password");
        return;
    }
    key.setString("UserName", userName.c_str());
    // When protecting fails, the old secret is removed too, so it cannot stay behind beside the
    // new name.
    if (auto sealed = protector_->protect(password))
        key.setBinary("Password", sealed->data(), static_cast<int>(sealed->size()));
    else
        key.deleteValue("Password");
    // Has to come before the loops, which write out the arrays it changes.
    updateServerList();
    for (int i = 0; i < ENTRIES; ++i)
        key.setString(valueName("serverLast", i + 1).c_str(), serverLast[i].c_str());
    for (int i = 0; i < ENTRIES; ++i)
        key.setString(valueName("serverAdd", i + 1).c_str(), serverAdd[i].c_str());
    for (int i = 0; i < ENTRIES; ++i)
        key.setString(valueName("serverPort", i + 1).c_str(), serverPort[i].c_str());
}

// Each failed check returns with the window still open and nothing saved.
void CDLGLOGIN::onOk() {
    readFields(true);
    if (password.find_first_of("/\\:*?\"<>|") != std::string::npos) {
        operatorUi().messageBox("Your Password can not contain the Following Characters / \\ : * ? \" < > |",
                                "Password Error", BoxButtons::Ok);
        return;
    }
    if (password.empty()) {
        operatorUi().messageBox("Please Enter a Password", "Login Error", BoxButtons::Ok);
        return;
    }
    if (userName.empty()) {
        operatorUi().messageBox("Please Enter a UserName", "Login Error", BoxButtons::Ok);
        return;
    }
    // Saved before connecting, so the entries are kept even if the connection fails. It also has
    // to precede the swap of the public entry below; otherwise the real host name would be added
    // to the ring as a new address.
    saveSettings();
    storedUserName = userName;
    storedPassword = password;
    // The finder entry stands for a web page, so in multiplayer no connection is tried and the
    // dialog ends with IDCANCEL.
    if (serverAddress == serverAdd[0] && control(MULTI).check) {
        openWebPage(finderPage);
        endDialog(IDCANCEL);
        return;
    }
    int connectPort = port;
    // The public entry is only a label; the real host and port take its place just before
    // connecting.
    if (serverAddress == serverAdd[1]) {
        serverAddress = publicServerAddress;
        connectPort = PUBLIC_PORT;
        port = PUBLIC_PORT;
    }
    ClientGlobals& g = clientGlobals();
    g.userName = storedUserName.c_str();
    g.password = storedPassword.c_str();
    // On any result but 0 the window stays open for another try.
    if (connect && connect(serverAddress, connectPort, singlePlayer != 0) == 0) endDialog(IDOK);
}

void CDLGLOGIN::onCancel() {
    endDialog(IDCANCEL);
}

void CDLGLOGIN::onCommand(int id) {
    if (id == OK_BUTTON) return onOk();
    if (id == CANCEL_BUTTON) return onCancel();
    if (id == SINGLE) {
        control(MULTI).check = 0;
        control(SERVER).enabled = false;
        control(PORT).enabled = false;
    } else if (id == MULTI) {
        control(SERVER).enabled = true;
        control(PORT).enabled = true;
        control(SINGLE).check = 0;
    } else {
        return DialogFrame::onCommand(id);
    }
    // The check boxes changed above must reach the fields first, or updateData(false) would write
    // the old values back over them.
    readFields(false);
    updateData(false);
}

void CDLGLOGIN::onSelChange(int id) {
    if (id != SERVER) return;
    const int i = control(SERVER).selection;
    if (i < 0 || i >= ENTRIES) return;
    // What the player typed elsewhere is kept.
    readFields(false);
    // Set after readFields, which would otherwise overwrite the chosen entry with the box's text.
    // For the public entry the port shown comes from its slot, but onOk connects to PUBLIC_PORT.
    serverAddress = serverAdd[i];
    port = portOf(serverPort[i]);
    updateData(false);
}
