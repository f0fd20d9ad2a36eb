#include "qel/foundation/MapNpc.h"

#include <cstdint>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"

namespace {

bool readNativeInt(CompressedFile& file, int& value) {
    uint8_t b[4];
    if (!file.cRead(b, 4)) return false;
    value = static_cast<int>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool writeNativeInt(CompressedFile& file, int value) {
    const uint32_t u = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    return file.cWrite(b, 4);
}

}  // namespace

MapNpc::MapNpc(CompressedFile& file) {
    valid_ = readNativeInt(file, x_) && readNativeInt(file, y_) && readNativeInt(file, role_) &&
             readNativeInt(file, npcType_) && name_.deserializeC(file);
}

MapNpc::MapNpc(MsgReadCursor& cursor) {
    int type = 0;
    valid_ = readByte(cursor, type) && readInt(cursor, x_) && readInt(cursor, y_) && readInt(cursor, role_) &&
             readInt(cursor, npcType_) && readString(cursor, name_);
}

bool MapNpc::serializeC(CompressedFile& file) const {
    return writeNativeInt(file, x_) && writeNativeInt(file, y_) && writeNativeInt(file, role_) &&
           writeNativeInt(file, npcType_) && name_.serializeC(file);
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
    pushMsg(buffer);
    buffer.send();
}
