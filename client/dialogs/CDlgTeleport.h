// User-interface thread only.
#pragma once

#include <string>

#include "OrrinClient/Placeholders.h"

// "Teleport Cheat": a map name and a cell sent as TELEPORT. Nothing in the client opens it; the
// server takes a teleport only to a place it sent.
class CDlgTeleport : public PlaceholderDialog {
public:
    CDlgTeleport() : PlaceholderDialog("CDlgTeleport") {}
    // The OK picture button.
    void teleport();
    // Enter, Cancel, Escape and the close box.
    void cancel() { close(); }
    std::string mapName = "Startmap";
    int x = 10, y = 10;
};
