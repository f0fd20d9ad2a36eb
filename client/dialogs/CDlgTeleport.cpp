/*
 * Sends the map name and cell held in the members as one TELEPORT message, then records the same
 * target in ClientGlobals and closes. The picture buttons have ids of their own, so Enter (IDOK)
 * reaches the base handler and closes without sending.
 */
#include "client/dialogs/CDlgTeleport.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/foundation/ClientMsgTypes.h"

const DialogTemplate& CDlgTeleport::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        154,
        "Teleport Cheat",
        178,
        90,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::White,
        {{OK_BUTTON, "OK1"}, {CANCEL_BUTTON, "CANCEL1"}},
        {{"Book Antiqua", 10}},
        Placement::GameWindow,
        nullptr,
        {},
        {{1014, ControlType::Label, "Teleport to Map Name", 8, 5, 120, 10, 0, 0},
         {MAP_EDIT, ControlType::Edit, "", 8, 16, 162, 14, AUTO_SCROLL | BORDER, 0},
         {1015, ControlType::Label, "Map X Corrd", 8, 35, 70, 10, 0, 0},
         {X_EDIT, ControlType::Edit, "", 8, 46, 70, 14, DIGITS | AUTO_SCROLL | BORDER, 0},
         {1016, ControlType::Label, "Map Y Corrd", 95, 35, 70, 10, 0, 0},
         {Y_EDIT, ControlType::Edit, "", 95, 46, 70, 14, DIGITS | AUTO_SCROLL | BORDER, 0},
         {OK_BUTTON, ControlType::PictureButton, "OK", 15, 67, 49, 18},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 110, 67, 49, 18}},
    };
    return t;
}

CDlgTeleport::CDlgTeleport() : DialogFrame(dialogTemplateOf()) {}

// The results of exchangeInt are not used: text such as "12a" in a number field leaves x or y at
// its last value.
void CDlgTeleport::exchange(bool save) {
    exchangeText(save, MAP_EDIT, mapName);
    exchangeInt(save, X_EDIT, x);
    exchangeInt(save, Y_EDIT, y);
}

void CDlgTeleport::onCommand(int id) {
    if (id == OK_BUTTON)
        teleport();
    else if (id == CANCEL_BUTTON)
        cancel();
    else
        DialogFrame::onCommand(id);
}

void CDlgTeleport::teleport() {
    ClientGlobals& g = clientGlobals();
    if (isOpen()) {
        // Reading the fields and writing them back shows the values that are really sent, for
        // example 10 again after an unreadable entry. While closed, the members go out as they
        // stand.
        updateData(true);
        updateData(false);
    }
    g.outBuffer.putByte(ClientMsgType::TELEPORT);
    g.outBuffer.pushInt(x);
    g.outBuffer.pushInt(y);
    g.outBuffer.pushString(mapName.c_str());
    g.outBuffer.send();
    // The map download the server starts ends with the teleport command.
    g.pendingAction = ClientMsgType::TELEPORT;
    g.pendingX = x;
    g.pendingY = y;
    g.pendingMap = mapName.c_str();
    // Closing comes last, once the message is sent and the pending target stored.
    destroyWindow();
}
