// Building a map on the server and storing it as a map file, and changing and storing the
// numeric tables. The stock client sends none of these: they are a map builder's and a table
// editor's, and they run only while the operator's client-editing setting is on, for a client on
// this machine (a loopback peer). Anything else is read and dropped (ClientMsgHandler::dispatch).
//
// The map under construction is the client's own edit map, never placed in the world. A save
// never replaces the start map or a map the world has loaded, and its compression and write run
// on the map-save worker.
#include <memory>
#include <string>
#include <utility>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MapNpc.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/MapSaveWorker.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"

namespace {

// What an editing client can have written to the log.
DiagGate editLines;

constexpr int EDIT_MAP_MAX_SIDE = 500;
// NPC records one edit map may hold; further ones are dropped.
constexpr int EDIT_MAP_MAX_NPCS = 1000;

bool isLoopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

ClientMsgHandler::~ClientMsgHandler() = default;

bool ClientMsgHandler::editingAllowed() const {
    GameServer* server = GameServer::instance();
    return server && server->clientEditing != 0 && client_ && isLoopbackPeer(client_->peerAddress);
}

int ClientMsgHandler::refuseEditing(MsgCursor& c, int type) {
    const int consumed = decodeOnly(c);
    if (!refusalLogged_.test(type & 0xFF)) {
        refusalLogged_.set(type & 0xFF);
        const ClientMsgLayout* row = clientMsgLayout(type & 0xFF);
        diagOut(
            "Editing message %s from client %d (%s) refused: client editing is off or the client is not "
            "local\n",
            row ? row->name : "?", client_ ? client_->getId() : 0,
            client_ ? client_->peerAddress.c_str() : "");
    }
    return consumed;
}

void ClientMsgHandler::newEditMap(int width, int height, int mapValue) {
    // The map grid needs two columns; a narrower map could not hold a record.
    if (width < 2 || width > EDIT_MAP_MAX_SIDE || height < 1 || height > EDIT_MAP_MAX_SIDE) return;
    editMap_ = std::make_unique<ShapeMap>(width * height, width, mapValue);
}

int ClientMsgHandler::onEditMapNew(MsgCursor& c) {
    int type = 0, width = 0, height = 0, mapValue = 0;
    c.readByte(type);
    c.readInt(width);
    c.readInt(height);
    if (!c.readInt(mapValue)) return c.result();
    newEditMap(width, height, mapValue);
    return c.result();
}

int ClientMsgHandler::onEditMapSetLayer(MsgCursor& c) {
    int type = 0, cell = 0, layer = 0, table = 0, shape = 0, walk = 0;
    c.readByte(type);
    c.readInt(cell);
    c.readByte(layer);
    c.readInt(table);
    c.readInt(shape);
    if (!c.readByte(walk)) return c.result();
    ShapeMap* map = editMap_.get();
    if (!map || cell < 0 || cell >= map->getCellCount() || layer < 0 || layer >= ShapeMapCell::LAYERS)
        return c.result();
    ShapeMapCell& target = map->cell(cell);
    target.setLayer(layer, table, shape);
    target.setWalkable(walk & 0xFF);
    return c.result();
}

int ClientMsgHandler::onEditMapSetCell(MsgCursor& c) {
    int type = 0, cell = 0, marker = 0;
    c.readByte(type);
    c.readInt(cell);
    if (!c.readInt(marker)) return c.result();
    ShapeMap* map = editMap_.get();
    if (map && cell >= 0 && cell < map->getCellCount()) map->cell(cell).setMarker(marker);
    return c.result();
}

int ClientMsgHandler::onEditMapAddLink(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    auto link = std::make_unique<RegionMapLink>();
    if (!link->readFromMessage(c.raw())) {
        c.markMalformed();
        return c.result();
    }
    if (editMap_ && editMap_->halfGridInside(link->getCell())) editMap_->replaceLink(link.release());
    return c.result();
}

int ClientMsgHandler::onEditMapAddMonsterSource(MsgCursor& c) {
    int type = 0, cell = 0, level = 0;
    QEL_String key;
    c.readByte(type);
    c.readInt(cell);
    c.readInt(level);
    if (!c.readString(key)) return c.result();
    ShapeMap* map = editMap_.get();
    if (map && cell >= 0 && cell < map->getCellCount()) map->setMonsterSource(cell, key, level);
    return c.result();
}

int ClientMsgHandler::onEditMapAddNpc(MsgCursor& c) {
    // The record's reader takes the type byte too.
    auto npc = std::make_unique<MapNpc>(c.raw());
    if (!npc->isValid()) {
        c.markMalformed();
        return c.result();
    }
    if (editMap_ && editMap_->npcs().getCount() < EDIT_MAP_MAX_NPCS) editMap_->addNpc(npc.release());
    return c.result();
}

int ClientMsgHandler::onEditMapSave(MsgCursor& c) {
    int type = 0;
    QEL_String name;
    c.readByte(type);
    if (!c.readString(name)) return c.result();
    GameServer* server = GameServer::instance();
    if (name.length() == 0 || !editMap_ || !server) return c.result();
    if (!isPlainFileName(name.getText())) {
        editLines.out("EDIT_MAP_SAVE - not a map name; nothing saved\n");
        return c.result();
    }
    // The world's maps stay as they are: the start map and every loaded map are off limits.
    if (name.equalsIgnoringCase(server->startMap) || ShapeMaps::get().findShapeMap(name)) {
        editLines.out("EDIT_MAP_SAVE - %s is a map of the world; nothing saved\n",
                      clientText(name.getText()).c_str());
        return c.result();
    }
    const std::string joined = std::string(server->mapsDir.getText()) + "\\" + name.getText();
    MapSaveJob job;
    job.path = fullPath(joined.c_str());
    editLines.out("1FileName for Map = %s\n", clientText(job.path.c_str(), 200).c_str());
    // Building the image costs the world thread a copy of the map: not for a save that could
    // not be queued anyway. A job without an image is refused, and reported, by the worker.
    if (mapSaveWorker().hasRoom()) job.image.reset(editMap_->write());
    mapSaveWorker().submit(std::move(job));
    return c.result();
}

int ClientMsgHandler::onSaveTable(MsgCursor& c) {
    int type = 0, table = 0;
    c.readByte(type);
    if (!c.readInt(table)) return c.result();
    GameServer* server = GameServer::instance();
    if (!server) return c.result();
    if (table < 0 || table >= DATA_TABLE_TYPES) {
        editLines.out("SAVE_TABLE - no table %d\n", table);
    } else if (!server->dataTables.saveTable(table)) {
        editLines.out("Error: table %d not saved\n", table);
    }
    return c.result();
}

int ClientMsgHandler::onSetTableRow(MsgCursor& c) {
    int type = 0, table = 0, row = 0, count = 0;
    int values[ClientMsgType::TABLE_ROW_ROOM];
    c.readByte(type);
    c.readInt(table);
    c.readInt(row);
    if (!c.readIntArray(count, values, ClientMsgType::TABLE_ROW_ROOM)) return c.result();
    GameServer* server = GameServer::instance();
    // Values the message does not carry are zeros.
    if (server) server->dataTables.setRow(row, table, values, count);
    return c.result();
}
