// "Teleport Cheat": a map name and a cell sent as TELEPORT. User-interface thread only.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

// Nothing in the client opens it; the server takes a teleport only to a place it sent.
class CDlgTeleport : public DialogFrame {
public:
    static constexpr int OK_BUTTON = 1003, CANCEL_BUTTON = 1006, MAP_EDIT = 1004, X_EDIT = 1011,
                         Y_EDIT = 1012;
    CDlgTeleport();
    static const DialogTemplate& dialogTemplateOf();
    // The OK picture button.
    void teleport();
    // Enter, Cancel, Escape and the close box.
    void cancel() { destroyWindow(); }
    void onOk() override { destroyWindow(); }
    void onCommand(int id) override;
    std::string mapName = "Startmap";
    int x = 10, y = 10;

protected:
    void exchange(bool save) override;
};
