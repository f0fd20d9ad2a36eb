// Server-to-client message types: the type byte that starts each message a server sends.
// The client-to-server names live in qel/foundation/ClientMsgTypes.h (namespace ClientMsgType):
// the two directions reuse byte values with different meanings.
#pragma once

namespace MsgType {

// The characters of an account.
constexpr int CHARACTER_SLOT = 144;
constexpr int CHARACTER_SAVED = 148;
// Quest dialogue.
constexpr int QUEST_COMPLETED = 76;
constexpr int BACKPACK_ITEM_REMOVED = 77;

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

// What a hero tells its own client.
constexpr int ITEM_SLOT_CLEARED = 27;
constexpr int PATH_ACK = 36;
constexpr int HERO_STEP = 37;
constexpr int HERO_PLACED = 39;
constexpr int EQUIPMENT_ITEM = 43;
constexpr int BACKPACK_ITEM = 44;
constexpr int HERO_STATS = 45;
constexpr int MELEE_ATTACK = 46;
constexpr int MISSILE_ATTACK = 47;
constexpr int ENTITY_KILLED = 48;
constexpr int MELEE_RESULT = 49;
constexpr int HIT_POINTS = 52;
constexpr int ITEM_EQUIPPED = 53;
constexpr int GOLD_PILE = 61;
constexpr int SPELL_ADDED = 62;
constexpr int SPELL_EFFECT = 66;
constexpr int UPDATE_HERO_SPRITE = 74;
constexpr int EXPERIENCE = 89;
constexpr int FAMILY = 101;
constexpr int MANA = 104;
constexpr int BACKPACK_ITEM_LOADED = 117;
constexpr int SPELL_REMOVED = 118;
constexpr int SPELLBOOK_RESET = 141;
constexpr int HERO_RECORD = 146;
constexpr int BACKPACK_FULL = 154;
constexpr int SKILL_VALUES = 163;
constexpr int SPELLBOOK_END = 171;
constexpr int WALK_SPEED = 172;
constexpr int MOVEMENT_STOPPED = 177;
constexpr int COMBAT_RELEASE = 180;
constexpr int SPRITE_HIT_POINTS = 185;

// Development, quests, riddles and closed cells.
constexpr int STAT_POINTS = 80;
constexpr int SKILL_POINTS = 82;
constexpr int RIDDLE = 125;
constexpr int NO_QUEST = 150;
constexpr int TILE_STATUS = 152;
constexpr int SKILL_ROLL_RESULT = 155;

// Merchants, the sell list and the item and spellbook answers.
constexpr int MERCHANT_STOCK_BEGIN = 70;
constexpr int MERCHANT_STOCK_ITEM = 71;
constexpr int MERCHANT_STOCK_END = 72;
constexpr int SELL_LIST_BEGIN = 85;
constexpr int SELL_LIST_ITEM = 86;
constexpr int SELL_LIST_END = 87;
constexpr int SPELL_PICTURES = 121;
constexpr int SPELL_DESCRIPTION = 127;
constexpr int SPELLBOOK_SPACE = 162;
constexpr int ITEM_USABLE = 189;

// Players online, chat and the way back after a failed journey.
constexpr int PLAYER_LIST_ENTRY = 174;
constexpr int CHAT_MESSAGE = 184;
constexpr int RETURN_POSITION = 186;

// The rest of what the client understands: types the server sends rarely or never, and the
// reserved ones the client still reads to their length.
constexpr int RESERVED_23 = 23;
constexpr int RESERVED_25 = 25;
constexpr int MAP_RESIZE = 33;
constexpr int MAP_LINK_ERROR = 65;
constexpr int SKILL_VALUES_ALL = 83;
constexpr int NPC_TEXT_BOX = 94;
constexpr int SPRITE_TRANSFORM = 113;
constexpr int SPRITE_TRANSFORM_END = 114;
constexpr int BACKPACK_ITEM_RECORD = 116;
constexpr int SPELL_CAST = 132;
constexpr int CREATE_ITEM_PROMPT = 140;
constexpr int FREEZE_START = 156;
constexpr int GM_TELEPORT = 178;
constexpr int SPELL_RESISTED = 187;

}  // namespace MsgType
