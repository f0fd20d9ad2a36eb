// Small pieces the message handlers share: reading a row of int fields after the type byte and
// finding the hero a message is about.
#pragma once

#include "server/heroes/Hero.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

// Reads the type byte, then the ints in order; false once a field ran past the payload (the
// handler then returns the cursor's result and does nothing).
template <class... Ints>
bool readTypeAndInts(MsgCursor& c, Ints&... values) {
    int type = 0;
    c.readByte(type);
    (c.readInt(values), ...);
    return c.ok();
}

// The hero the client plays, or null.
inline Hero* heroOf(ServedClient* client) {
    return client ? client->getHero() : nullptr;
}

// The operator's debug commands are on (cheat messages are refused otherwise).
inline bool debugCommandsOn() {
    GameServer* server = GameServer::instance();
    return server && server->debugCommands != 0;
}
