#include "client/dialogs/CDlgTeleport.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/foundation/ClientMsgTypes.h"

void CDlgTeleport::teleport() {
    ClientGlobals& g = clientGlobals();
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
    close();
}
