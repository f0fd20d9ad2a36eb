// The server's answers about locked map links: the riddle that guards a link, whether the hero
// may try a link it clicked, and the outcome of a skill check at a link.
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "client/view/ClientMap.h"

void ServerMessageHandlers::riddle(ClientGlobals& g, const MsgFields& f) {
    const int x = f.ints[0], y = f.ints[1];
    ClientMap* map = existingClientMap();
    MapLink* link = map ? map->findMapLinkAt(x, y) : nullptr;
    if (!link || !g.dlgRiddle || g.dlgRiddle->isOpen()) return;
    // The window asks the riddle and compares the player's answer with the one received.
    g.dlgRiddle->setRiddle(f.strings[1].getText(), f.strings[0].getText(), x, y);
    g.dlgRiddle->create();
}

void ServerMessageHandlers::tileStatus(ClientGlobals&, const MsgFields& f) {
    // The click's pixel, the link's coarse cell, and whether the hero's cell list holds it.
    const int clickX = f.ints[0], clickY = f.ints[1], col = f.ints[2], row = f.ints[3];
    if (f.ints[4] != 1) return;
    if (ClientMap* map = existingClientMap()) map->promptMapLinkEntry(col, row, clickX, clickY);
}

void ServerMessageHandlers::skillRollResult(ClientGlobals&, const MsgFields& f) {
    if (f.ints[0] == 0) return;
    if (ClientMap* map = existingClientMap()) map->openMapLinkAt(f.ints[1], f.ints[2]);
}
