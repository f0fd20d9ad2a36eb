// Server-to-client message types: the type byte that starts each message a server sends.
// The client-to-server names live in server/net/ClientMsgTypes.h (namespace ClientMsgType):
// the two directions reuse byte values with different meanings.
#pragma once

namespace MsgType {

constexpr int MAP_LINK = 24;
constexpr int MAP_START = 29;
constexpr int MAP_TILE = 30;
constexpr int MAP_COMPLETE = 31;
constexpr int MAP_TILE_UPDATE = 32;
constexpr int SERVER_INFO = 38;
constexpr int SPRITE_APPEAR = 40;
constexpr int SPRITE_MOVE = 41;
constexpr int SPRITE_REMOVE = 42;
constexpr int MAP_CELL_CHANGE = 54;
constexpr int MAP_NPC = 58;
constexpr int QUEST_RECORD = 59;
constexpr int MESSAGE_BOX = 78;
constexpr int PONG = 106;
constexpr int HEARTBEAT = 107;
constexpr int SPRITE_SPEED = 112;
constexpr int SPRITE_STOP = 115;
constexpr int TEXT_LINE = 122;
constexpr int REGION_NOTICE = 129;
constexpr int FREEZE_END = 157;
constexpr int ENTER_GAME = 170;
constexpr int DISCONNECT = 179;
constexpr int SERVER_TEXT = 181;
constexpr int SKILL_RECORD = 137;
constexpr int CLASS_DEFAULTS = 68;
constexpr int LOADING_GAME_DATA = 136;
constexpr int VERSION_CHECK = 175;

}  // namespace MsgType
