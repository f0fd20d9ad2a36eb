/*
 * Shows a server's stored texts in a read-only dialog. showWorldInfo drives it: it builds the
 * dialog, copies the texts out of the client globals with fill, then runs it modally, and exchange
 * moves the members into the controls. fill has to come before doModal, or the dialog shows the
 * members' initial values. Nothing is written back to the globals.
 */
#include "client/dialogs/WorldInfoDialog.h"

#include "OrrinClient/ClientGlobals.h"

namespace {
enum : int {
    TITLE = 1023,
    MASTER_LABEL = 1024,
    EMAIL_LABEL = 1025,
    WEB_LABEL = 1027,
    MOTD_LABEL = 1028,
    WORLD_LABEL = 1040,
    WORLD = 1054,
    MOTD = 1053,
    MASTER = 1004,
    EMAIL = 1005,
    WEB = 1008,
    OK_BUTTON = 1003
};
}  // namespace

const DialogTemplate& CDLGWorldInfo::dialogTemplateOf() {
    using namespace ctl_style;
    // For the two long texts, which may outgrow their boxes; the three short fields further down
    // are read-only single lines.
    constexpr int TEXT = READ_ONLY | MULTI_LINE | VSCROLL;
    // Built at the first call and kept, so the returned reference stays valid. The last number of
    // a control's row is an index into the font list above the rows: the title's 1 picks "Elixir"
    // 20, and an edit's 2 picks "Book Antiqua" 10.
    static const DialogTemplate t = {203,
                                     "World Information",
                                     325,
                                     242,
                                     {"MS Sans Serif", 8},
                                     123,
                                     true,
                                     dlg_colours::PARCHMENT,
                                     ColourScheme::Ink,
                                     {{OK_BUTTON, "OK1", true}},
                                     // Labels 1025, 1027, 1028, 1040; labels 1023, 1024; the edits.
                                     {{"Book Antiqua", 12, true}, {"Elixir", 20}, {"Book Antiqua", 10}},
                                     Placement::FrameworkCentre,
                                     nullptr,
                                     {},
                                     {{TITLE, ControlType::Label, "Static", 1, 1, 324, 17, CENTRED, 1},
                                      {WORLD_LABEL, ControlType::Label, "Static", 3, 25, 170, 10, 0, 0},
                                      {WORLD, ControlType::Edit, "", 3, 38, 315, 71, TEXT, 2},
                                      {MOTD_LABEL, ControlType::Label, "Static", 4, 110, 170, 13, 0, 0},
                                      {MOTD, ControlType::Edit, "", 4, 125, 315, 49, TEXT, 2},
                                      {MASTER_LABEL, ControlType::Label, "Static", 5, 182, 97, 10, 0, 1},
                                      {EMAIL_LABEL, ControlType::Label, "Static", 119, 182, 83, 10, 0, 0},
                                      {WEB_LABEL, ControlType::Label, "Static", 215, 182, 97, 10, 0, 0},
                                      {MASTER, ControlType::Edit, "", 6, 193, 105, 14, READ_ONLY, 2},
                                      {EMAIL, ControlType::Edit, "", 119, 193, 96, 14, READ_ONLY, 2},
                                      {WEB, ControlType::Edit, "", 215, 193, 104, 14, READ_ONLY, 2},
                                      {OK_BUTTON, ControlType::PictureButton, "OK", 134, 217, 56, 18}}};
    return t;
}

CDLGWorldInfo::CDLGWorldInfo() : DialogFrame(dialogTemplateOf()) {}

// Gives the five edits the parchment of the dialog as background and lets the title show what is
// behind it. The remaining controls get nullopt, which leaves their colours to the caller; that
// includes MASTER_LABEL, although it shares the title's font.
std::optional<ControlColours> CDLGWorldInfo::namedColours(int id, ControlKind) const {
    ControlColours c;
    switch (id) {
        case WORLD:
        case MOTD:
        case MASTER:
        case EMAIL:
        case WEB:
            c.background = dlg_colours::PARCHMENT;
            c.brush = BrushKind::Own;
            return c;
        case TITLE:
            c.transparent = true;
            c.text = dlg_colours::BLACK;
            c.brush = BrushKind::Hollow;
            return c;
        default:
            return std::nullopt;
    }
}

// Copies the texts into strings of the dialog's own, so a server text that arrives while it is
// open does not change what it shows.
void CDLGWorldInfo::fill(const ClientGlobals& g) {
    serverName = g.serverName.getText();
    worldInfo = g.worldInformation.getText();
    messageOfTheDay = g.messageOfTheDay.getText();
    masterName = g.masterName.getText();
    email = g.masterEmail.getText();
    webAddress = g.webAddress.getText();
}

void CDLGWorldInfo::onInitDialog() {
    // The focus starts on a label, not on one of the edits.
    setInitialFocus(TITLE);
}

// The labels pass through here as well as the texts: the template gives them only the placeholder
// "Static", and their wording comes from the members.
void CDLGWorldInfo::exchange(bool save) {
    exchangeText(save, MASTER_LABEL, masterLabel);
    exchangeText(save, TITLE, serverName);
    exchangeText(save, EMAIL_LABEL, emailLabel);
    exchangeText(save, WEB_LABEL, webLabel);
    exchangeText(save, WORLD_LABEL, worldInfoLabel);
    exchangeText(save, MOTD_LABEL, motdLabel);
    exchangeText(save, WORLD, worldInfo);
    exchangeText(save, MOTD, messageOfTheDay);
    exchangeText(save, MASTER, masterName);
    exchangeText(save, EMAIL, email);
    exchangeText(save, WEB, webAddress);
}

void CDLGWorldInfo::onOk() {
    endDialog(0);
}

void CDLGWorldInfo::onCancel() {
    endDialog(2);
}

void CDLGWorldInfo::onCommand(int id) {
    // The button's id is 1003, not the toolkit's IDOK, so it is led to onOk by hand; other ids go
    // on to the frame.
    if (id == OK_BUTTON) return onOk();
    DialogFrame::onCommand(id);
}

void showWorldInfo() {
    CDLGWorldInfo info;
    // Without its pictures the dialog is not shown at all, and the caller is not told.
    if (!info.picturesLoaded()) return;
    info.fill(clientGlobals());
    info.doModal();
}
