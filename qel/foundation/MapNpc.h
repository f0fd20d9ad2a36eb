// A non-player character placed on a map: kept in the map files (compressed form), sent to
// clients as MAP_NPC and received from the map editor in the same layout (EDIT_MAP_ADD_NPC).
// Every form holds x, y, role, npcType, then the name.
#pragma once

#include "qel/foundation/QEL_String.h"

class CompressedFile;
class MsgBuffer;
struct MsgReadCursor;

class MapNpc {
public:
    MapNpc() = default;
    MapNpc(const QEL_String& name, int role, int npcType, int x, int y)
        : name_(name), role_(role), npcType_(npcType), x_(x), y_(y) {}
    // Reads the compressed-file form at the image's cursor; isValid is false when the image
    // ended early.
    explicit MapNpc(CompressedFile& file);
    // Reads a MAP_NPC / EDIT_MAP_ADD_NPC message from its type byte on; isValid is false when a
    // field was malformed (the cursor is then not to be used further).
    explicit MapNpc(MsgReadCursor& cursor);

    // Writes the compressed-file form; false when the image had no room.
    bool serializeC(CompressedFile& file) const;
    // Appends one MAP_NPC message and sends it at once.
    void sendMsg(MsgBuffer& buffer) const;
    // Appends the message without sending (for callers that batch).
    void pushMsg(MsgBuffer& buffer) const;

    const QEL_String& getName() const { return name_; }
    int getRole() const { return role_; }
    int getNpcType() const { return npcType_; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    bool isValid() const { return valid_; }

    bool operator==(const MapNpc& o) const {
        return name_ == o.name_ && role_ == o.role_ && npcType_ == o.npcType_ && x_ == o.x_ && y_ == o.y_;
    }

private:
    QEL_String name_;
    int role_ = 0;
    int npcType_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool valid_ = true;
};
