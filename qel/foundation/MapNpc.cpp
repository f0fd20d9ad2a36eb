/*
 * Moves a map's non-player character between memory, the compressed map file and the message
 * stream, with each reader taking the fields in the order its writer puts them.
 */
#include "qel/foundation/MapNpc.h"

#include <cstdint>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"

MapNpc::MapNpc(CompressedFile& file) {
    // The chain stops at the first failed read, leaving later fields at their defaults.
    valid_ = file.cReadInt(x_) && file.cReadInt(y_) && file.cReadInt(role_) &&
             file.cReadInt(npcType_) && name_.deserializeC(file);
}

MapNpc::MapNpc(MsgReadCursor& cursor) {
    // The type byte is consumed but not checked.
    int type = 0;
    valid_ = readByte(cursor, type) && readInt(cursor, x_) && readInt(cursor, y_) && readInt(cursor, role_) &&
             readInt(cursor, npcType_) && readString(cursor, name_);
}

bool MapNpc::serializeC(CompressedFile& file) const {
    return file.cWriteInt(x_) && file.cWriteInt(y_) && file.cWriteInt(role_) &&
           file.cWriteInt(npcType_) && name_.serializeC(file);
}

void MapNpc::pushMsg(MsgBuffer& buffer) const {
    buffer.putByte(MsgType::MAP_NPC);
    buffer.pushInt(x_);
    buffer.pushInt(y_);
    buffer.pushInt(role_);
    buffer.pushInt(npcType_);
    buffer.pushString(name_);
}

void MapNpc::sendMsg(MsgBuffer& buffer) const {
    // Sending flushes the whole batch, including messages queued earlier.
    pushMsg(buffer);
    buffer.send();
}
