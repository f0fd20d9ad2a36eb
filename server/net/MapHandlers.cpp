// The messages a client uses to get a map: choosing a character starts the download of the
// start map, and each acknowledgement asks for the next part of it. A client downloads one map
// at a time; a request for another map replaces the download under way.
#include "platform/files/PathLayer.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"

namespace {
constexpr int TILES_PER_BATCH = 1000;
}

ShapeMap* ClientMsgHandler::openMap(const QEL_String& name) {
    GameServer* server = GameServer::instance();
    if (!server || !client_) return nullptr;
    if (!isPlainFileName(name.getText())) return nullptr;
    ShapeMap* map = ShapeMaps::get().findShapeMap(name);
    // One download at a time: asking again for the map in transit changes nothing, so that
    // repeated requests cannot restart it.
    if (map && client_->mapInTransit == map->getId()) return map;
    const bool wasLoaded = map != nullptr;
    if (!map) map = ShapeMaps::get().loadShapeMap(client_, name);  // its reader sends MAP_START
    if (!map) return nullptr;
    // Bounded per client: repeated requests cannot keep maps loaded for ever.
    client_->travel.holdMovingTo(server->mapsMovingTo, map->getId());
    if (wasLoaded) map->sendHeader(client_);
    return map;
}

int ClientMsgHandler::onPlayCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int level = 0;
    if (!c.readInt(level)) return c.result();
    GameServer* server = GameServer::instance();
    if (!server || !msgBuffer_) return c.result();
    // A minimum level of 1 means no limits at all, not even the maximum.
    int refused = 0;
    if (server->minLevel != 1) {
        if (level > server->maxLevel) refused = 1;
        if (level < server->minLevel) refused = 2;
    }
    if (refused) {
        msgBuffer_->putByte(MsgType::ENTER_GAME);
        msgBuffer_->pushInt(refused);
        msgBuffer_->pushInt(server->leaveFamilyCost);
        msgBuffer_->pushInt(server->joinFamilyReward);
        msgBuffer_->send();
        return c.result();
    }
    // A client that chooses a character has no hero yet, so a missing start map has no answer.
    if (!openMap(server->startMap)) sendMapError(false);
    return c.result();
}

int ClientMsgHandler::onMapChunkAck(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type) || !client_) return c.result();
    if (client_->mapInTransit == 0) return c.result();
    // The map may have been unloaded meanwhile; then the download simply ends.
    ShapeMap* map = ShapeMaps::get().findById(client_->mapInTransit);
    if (!map) {
        client_->mapInTransit = 0;
        client_->mapCellCount = client_->mapCellsSent = 0;
        return c.result();
    }
    int remaining = client_->mapCellCount - client_->mapCellsSent;
    if (remaining > TILES_PER_BATCH) remaining = TILES_PER_BATCH;
    if (remaining > 0) {
        map->sendTiles(client_, remaining);
    } else {
        map->sendLinksAndNpcs(client_);
    }
    return c.result();
}
