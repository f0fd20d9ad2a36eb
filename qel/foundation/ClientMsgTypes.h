// The client-to-server message types: one type byte per message, followed by its fields.
// The constants live in their own namespace because the server-to-client names (MsgTypes.h)
// share the same byte values with different meanings.
#pragma once

namespace ClientMsgType {

// These values are the type bytes on the wire, so a constant must keep its number and fit in 0 to
// 255. A new constant also needs a row in CLIENT_MSG_LAYOUTS: clientMsgLayout knows a type only by
// its row and returns null without one.
constexpr int NO_OP = 1;
constexpr int LOGOUT = 2;
// A reserved type still has a layout row, and reserved does not mean empty: 3 carries nothing, but
// 22 carries one int, 64 three ints and 164 one byte. Take the fields from the row, not from the
// name.
constexpr int RESERVED_3 = 3;
constexpr int REQUEST_MAP = 4;
// The one type whose layout is a point list (P). Value 5, just before it, has neither constant nor
// row, so clientMsgLayout(5) gives null; the other gaps in the numbering behave the same way.
constexpr int WALK_PATH = 6;
constexpr int SET_HERO_LOCATION = 7;
constexpr int TEXT_NOTICE = 8;
// 9 is also a GAME_COMMAND sub-command with another payload: one string here, two strings there.
constexpr int FOLLOW_MAP_LINK = 9;
constexpr int RESERVED_10 = 10;
constexpr int PICK_UP_ITEM = 11;
constexpr int EQUIP_ITEM = 12;
constexpr int MOVE_BACKPACK_ITEM = 14;
constexpr int CLEAR_BACKPACK_SLOT = 15;
constexpr int EQUIP_FROM_SLOT = 16;
constexpr int EDIT_MAP_NEW = 17;
// The layout "ibiib" mixes widths: the second and fifth fields are bytes, the others ints. Taking
// the second for an int would put the later fields out of step.
constexpr int EDIT_MAP_SET_LAYER = 18;
constexpr int EDIT_MAP_SAVE = 19;
// This value lies among the map and table editing ones, yet its row has editing false, while
// EDIT_MAP_ADD_NPC (58) lies well outside them with editing true. Test the row's flag, not a range
// of values.
constexpr int REQUEST_NAMED_MAP = 20;
constexpr int SAVE_TABLE = 21;
constexpr int RESERVED_22 = 22;
// The one type with an int array (I), which comes after two ints. TABLE_ROW_ROOM limits how long
// that array may be.
constexpr int SET_TABLE_ROW = 23;
constexpr int EDIT_MAP_ADD_LINK = 24;
constexpr int EDIT_MAP_ADD_MONSTER_SOURCE = 25;
constexpr int EDIT_MAP_SET_CELL = 26;
constexpr int DROP_ITEM = 27;
constexpr int ATTACK_MELEE = 46;
constexpr int ATTACK_MISSILE = 47;
constexpr int RESERVED_50 = 50;
constexpr int CONTROL_ENTITY = 51;
constexpr int RESERVED_55 = 55;
constexpr int CLEAR_UNLOCKED_TILES = 56;
constexpr int UNLOCK_TILE = 57;
constexpr int EDIT_MAP_ADD_NPC = 58;
constexpr int QUEST_TALK = 60;
constexpr int DROP_SPELL = 63;
constexpr int RESERVED_64 = 64;
constexpr int CAST_SPELL = 66;
constexpr int REQUEST_CLASS_DEFAULTS = 67;
constexpr int REQUEST_MERCHANT_STOCK = 69;
constexpr int BUY_ITEM = 73;
constexpr int QUEST_TURN_IN = 75;
constexpr int ADD_STAT_POINT = 79;
constexpr int ADD_SKILL_POINT = 81;
constexpr int REQUEST_SELL_LIST = 84;
constexpr int SELL_ITEM = 88;
constexpr int APPLY_POINTS = 90;
constexpr int CANCEL_QUEST = 91;
constexpr int GRANT_GOLD = 92;
constexpr int REQUEST_NPC_TEXT = 93;
constexpr int SELECT_HAND = 95;
constexpr int RETURN_TO_START = 96;
constexpr int SELECT_SPELL = 97;
constexpr int DESELECT_SPELL = 98;
// The string comes before the int here, the reverse of CHAT, whose layout is "is".
constexpr int FAMILY_ACTION = 99;
constexpr int BOOST_HERO = 100;
// Both hover messages carry two ints, so only the type byte tells on from off.
constexpr int TREASURE_HOVER_ON = 102;
constexpr int TREASURE_HOVER_OFF = 103;
constexpr int PING = 105;
constexpr int HEARTBEAT_REPLY = 108;
constexpr int STOP_MOVING = 109;
constexpr int RELOCK_TILE = 119;
constexpr int REQUEST_SPELL_PICTURES = 120;
constexpr int RESERVED_122 = 122;
constexpr int SPELL_AT_ENTITY = 123;
constexpr int REQUEST_RIDDLE = 124;
constexpr int REQUEST_SPELL_DESCRIPTION = 126;
constexpr int SEND_REGION_NOTICE = 128;
constexpr int SPELL_CHARGE_USED = 132;
constexpr int REQUEST_GAME_DATA = 134;
constexpr int RESERVED_135 = 135;
// The single string stands after the fourth int, with more ints behind it, so the fields cannot be
// read as one run of numbers.
constexpr int CREATE_ITEM = 138;
constexpr int CREATE_ITEM_BY_KIND = 139;
constexpr int PLAY_CHARACTER = 142;
constexpr int CREATE_CHARACTER = 143;
constexpr int LIST_CHARACTERS = 145;
constexpr int SAVE_CHARACTER = 147;
constexpr int REQUEST_QUEST_STATUS = 149;
constexpr int QUERY_TILE = 151;
constexpr int TELEPORT = 153;
constexpr int SKILL_ROLL = 155;
constexpr int ADD_GEM_TO_SPELLBOOK = 158;
constexpr int DROP_GOLD = 159;
constexpr int RECALC_LEVEL = 160;
constexpr int SPELLBOOK_SPACE_QUERY = 161;
constexpr int RESERVED_164 = 164;
constexpr int USE_ITEM = 165;
// The one row with the letter G. Its length is not fixed by the row: the sub-command int is read
// first, and gameCommandFields then names what follows it.
constexpr int GAME_COMMAND = 166;
constexpr int MAP_CHUNK_ACK = 167;
constexpr int CHANGE_CLASS = 168;
constexpr int RESERVED_169 = 169;
constexpr int PATH_STEP = 173;
constexpr int CLIENT_VERSION = 176;
constexpr int ENTER_GAME_ACK = 182;
constexpr int CHAT = 183;
constexpr int ITEM_USABLE_QUERY = 188;
// The highest type value. A larger one would also change the upper limit stated at
// clientMsgLayout.
constexpr int DELETE_SPELL = 190;

// GAME_COMMAND sub-commands that carry fields (any other carries nothing).
constexpr int GAME_COMMAND_MAP_LINK = 9;
// Sub-commands are numbered apart from the message types: 48 is no message type at all, while 9,
// 96, 142 and 153 are used in both places.
constexpr int GAME_COMMAND_RETURN_AFTER_DEATH = 48;
// Same number as the type RETURN_TO_START, but a longer payload: the type carries two ints, the
// sub-command two ints and a map name. The two layouts are not interchangeable.
constexpr int GAME_COMMAND_RETURN_TO_START = 96;
// Shares 142 with PLAY_CHARACTER, which carries one int; the sub-command puts user and password
// strings before its int.
constexpr int GAME_COMMAND_ENTER_WORLD = 142;
// Shares 153 with the type TELEPORT, and here the fields agree as well: both are "iis".
constexpr int GAME_COMMAND_TELEPORT = 153;

// Room of SET_TABLE_ROW's value array; a longer array ends the payload.
constexpr int TABLE_ROW_ROOM = 512;

}  // namespace ClientMsgType

// The field layout of one client-to-server type, in the order the server reads the fields
// after the type byte. Letters: i int, b byte, s string, I int array, P point list,
// G the GAME_COMMAND sub-command and what it selects. The NPC and map-link records are spelled
// out in their primitive fields (NPC: x, y, role, npc type, name; link: cell, 11 strings, 10 ints).
struct ClientMsgLayout {
    // The key clientMsgLayout compares. The first match wins, so a second row with the same type
    // would never be found.
    int type;
    // Spelled like the constant. It points to a string literal, so it stays valid for the whole
    // run and must not be freed.
    const char* name;
    // One letter per field, in wire order; CHAT's "is" means an int, then a string. An empty
    // string means the type byte stands alone. No row holds null, so the letters can be walked
    // without a check.
    const char* fields;
    // The map and table editing messages, which the stock client never sends: the dispatcher
    // runs them only with the operator's client-editing setting and from a loopback peer, and
    // consumes them without effect otherwise.
    bool editing;
};

// One row per handled type, in order of value.
inline constexpr ClientMsgLayout CLIENT_MSG_LAYOUTS[] = {
    {ClientMsgType::NO_OP, "NO_OP", "", false},
    {ClientMsgType::LOGOUT, "LOGOUT", "", false},
    {ClientMsgType::RESERVED_3, "RESERVED_3", "", false},
    {ClientMsgType::REQUEST_MAP, "REQUEST_MAP", "s", false},
    {ClientMsgType::WALK_PATH, "WALK_PATH", "P", false},
    {ClientMsgType::SET_HERO_LOCATION, "SET_HERO_LOCATION", "iii", false},
    {ClientMsgType::TEXT_NOTICE, "TEXT_NOTICE", "s", false},
    {ClientMsgType::FOLLOW_MAP_LINK, "FOLLOW_MAP_LINK", "s", false},
    {ClientMsgType::RESERVED_10, "RESERVED_10", "", false},
    {ClientMsgType::PICK_UP_ITEM, "PICK_UP_ITEM", "iiii", false},
    {ClientMsgType::EQUIP_ITEM, "EQUIP_ITEM", "iiiii", false},
    {ClientMsgType::MOVE_BACKPACK_ITEM, "MOVE_BACKPACK_ITEM", "iii", false},
    {ClientMsgType::CLEAR_BACKPACK_SLOT, "CLEAR_BACKPACK_SLOT", "iii", false},
    {ClientMsgType::EQUIP_FROM_SLOT, "EQUIP_FROM_SLOT", "ii", false},
    {ClientMsgType::EDIT_MAP_NEW, "EDIT_MAP_NEW", "iii", true},
    {ClientMsgType::EDIT_MAP_SET_LAYER, "EDIT_MAP_SET_LAYER", "ibiib", true},
    {ClientMsgType::EDIT_MAP_SAVE, "EDIT_MAP_SAVE", "s", true},
    {ClientMsgType::REQUEST_NAMED_MAP, "REQUEST_NAMED_MAP", "s", false},
    {ClientMsgType::SAVE_TABLE, "SAVE_TABLE", "i", true},
    {ClientMsgType::RESERVED_22, "RESERVED_22", "i", true},
    {ClientMsgType::SET_TABLE_ROW, "SET_TABLE_ROW", "iiI", true},
    {ClientMsgType::EDIT_MAP_ADD_LINK, "EDIT_MAP_ADD_LINK", "isssssssssssiiiiiiiiii", true},
    {ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE, "EDIT_MAP_ADD_MONSTER_SOURCE", "iis", true},
    {ClientMsgType::EDIT_MAP_SET_CELL, "EDIT_MAP_SET_CELL", "ii", true},
    {ClientMsgType::DROP_ITEM, "DROP_ITEM", "iiii", false},
    {ClientMsgType::ATTACK_MELEE, "ATTACK_MELEE", "i", false},
    {ClientMsgType::ATTACK_MISSILE, "ATTACK_MISSILE", "i", false},
    {ClientMsgType::RESERVED_50, "RESERVED_50", "i", false},
    {ClientMsgType::CONTROL_ENTITY, "CONTROL_ENTITY", "i", false},
    {ClientMsgType::RESERVED_55, "RESERVED_55", "", false},
    {ClientMsgType::CLEAR_UNLOCKED_TILES, "CLEAR_UNLOCKED_TILES", "", false},
    {ClientMsgType::UNLOCK_TILE, "UNLOCK_TILE", "ii", false},
    {ClientMsgType::EDIT_MAP_ADD_NPC, "EDIT_MAP_ADD_NPC", "iiiis", true},
    {ClientMsgType::QUEST_TALK, "QUEST_TALK", "i", false},
    {ClientMsgType::DROP_SPELL, "DROP_SPELL", "iiiiii", false},
    {ClientMsgType::RESERVED_64, "RESERVED_64", "iii", false},
    {ClientMsgType::CAST_SPELL, "CAST_SPELL", "i", false},
    {ClientMsgType::REQUEST_CLASS_DEFAULTS, "REQUEST_CLASS_DEFAULTS", "i", false},
    {ClientMsgType::REQUEST_MERCHANT_STOCK, "REQUEST_MERCHANT_STOCK", "iii", false},
    {ClientMsgType::BUY_ITEM, "BUY_ITEM", "iii", false},
    {ClientMsgType::QUEST_TURN_IN, "QUEST_TURN_IN", "s", false},
    {ClientMsgType::ADD_STAT_POINT, "ADD_STAT_POINT", "iii", false},
    {ClientMsgType::ADD_SKILL_POINT, "ADD_SKILL_POINT", "iii", false},
    {ClientMsgType::REQUEST_SELL_LIST, "REQUEST_SELL_LIST", "iii", false},
    {ClientMsgType::SELL_ITEM, "SELL_ITEM", "iiii", false},
    {ClientMsgType::APPLY_POINTS, "APPLY_POINTS", "ii", false},
    {ClientMsgType::CANCEL_QUEST, "CANCEL_QUEST", "", false},
    {ClientMsgType::GRANT_GOLD, "GRANT_GOLD", "", false},
    {ClientMsgType::REQUEST_NPC_TEXT, "REQUEST_NPC_TEXT", "i", false},
    {ClientMsgType::SELECT_HAND, "SELECT_HAND", "ii", false},
    {ClientMsgType::RETURN_TO_START, "RETURN_TO_START", "ii", false},
    {ClientMsgType::SELECT_SPELL, "SELECT_SPELL", "i", false},
    {ClientMsgType::DESELECT_SPELL, "DESELECT_SPELL", "", false},
    {ClientMsgType::FAMILY_ACTION, "FAMILY_ACTION", "si", false},
    {ClientMsgType::BOOST_HERO, "BOOST_HERO", "", false},
    {ClientMsgType::TREASURE_HOVER_ON, "TREASURE_HOVER_ON", "ii", false},
    {ClientMsgType::TREASURE_HOVER_OFF, "TREASURE_HOVER_OFF", "ii", false},
    {ClientMsgType::PING, "PING", "", false},
    {ClientMsgType::HEARTBEAT_REPLY, "HEARTBEAT_REPLY", "", false},
    {ClientMsgType::STOP_MOVING, "STOP_MOVING", "", false},
    {ClientMsgType::RELOCK_TILE, "RELOCK_TILE", "ii", false},
    {ClientMsgType::REQUEST_SPELL_PICTURES, "REQUEST_SPELL_PICTURES", "", false},
    {ClientMsgType::RESERVED_122, "RESERVED_122", "", false},
    {ClientMsgType::SPELL_AT_ENTITY, "SPELL_AT_ENTITY", "ii", false},
    {ClientMsgType::REQUEST_RIDDLE, "REQUEST_RIDDLE", "iii", false},
    {ClientMsgType::REQUEST_SPELL_DESCRIPTION, "REQUEST_SPELL_DESCRIPTION", "i", false},
    {ClientMsgType::SEND_REGION_NOTICE, "SEND_REGION_NOTICE", "s", false},
    {ClientMsgType::SPELL_CHARGE_USED, "SPELL_CHARGE_USED", "", false},
    {ClientMsgType::REQUEST_GAME_DATA, "REQUEST_GAME_DATA", "i", false},
    {ClientMsgType::RESERVED_135, "RESERVED_135", "i", false},
    {ClientMsgType::CREATE_ITEM, "CREATE_ITEM", "iiiisiiiiiiiii", false},
    {ClientMsgType::CREATE_ITEM_BY_KIND, "CREATE_ITEM_BY_KIND", "iiiiii", false},
    {ClientMsgType::PLAY_CHARACTER, "PLAY_CHARACTER", "i", false},
    {ClientMsgType::CREATE_CHARACTER, "CREATE_CHARACTER", "ssisiiii", false},
    {ClientMsgType::LIST_CHARACTERS, "LIST_CHARACTERS", "ss", false},
    {ClientMsgType::SAVE_CHARACTER, "SAVE_CHARACTER", "iiiiiiii", false},
    {ClientMsgType::REQUEST_QUEST_STATUS, "REQUEST_QUEST_STATUS", "", false},
    {ClientMsgType::QUERY_TILE, "QUERY_TILE", "iiiiii", false},
    {ClientMsgType::TELEPORT, "TELEPORT", "iis", false},
    {ClientMsgType::SKILL_ROLL, "SKILL_ROLL", "iiii", false},
    {ClientMsgType::ADD_GEM_TO_SPELLBOOK, "ADD_GEM_TO_SPELLBOOK", "i", false},
    {ClientMsgType::DROP_GOLD, "DROP_GOLD", "iiii", false},
    {ClientMsgType::RECALC_LEVEL, "RECALC_LEVEL", "", false},
    {ClientMsgType::SPELLBOOK_SPACE_QUERY, "SPELLBOOK_SPACE_QUERY", "iii", false},
    {ClientMsgType::RESERVED_164, "RESERVED_164", "b", false},
    {ClientMsgType::USE_ITEM, "USE_ITEM", "iii", false},
    {ClientMsgType::GAME_COMMAND, "GAME_COMMAND", "G", false},
    {ClientMsgType::MAP_CHUNK_ACK, "MAP_CHUNK_ACK", "", false},
    {ClientMsgType::CHANGE_CLASS, "CHANGE_CLASS", "i", false},
    {ClientMsgType::RESERVED_169, "RESERVED_169", "", false},
    {ClientMsgType::PATH_STEP, "PATH_STEP", "iii", false},
    {ClientMsgType::CLIENT_VERSION, "CLIENT_VERSION", "i", false},
    {ClientMsgType::ENTER_GAME_ACK, "ENTER_GAME_ACK", "", false},
    {ClientMsgType::CHAT, "CHAT", "is", false},
    {ClientMsgType::ITEM_USABLE_QUERY, "ITEM_USABLE_QUERY", "iiiiiii", false},
    {ClientMsgType::DELETE_SPELL, "DELETE_SPELL", "i", false},
};

// The number of rows, 96 at present, not the highest type value, which is 190. Use it to walk the
// table, never as a bound for a type byte.
inline constexpr int CLIENT_MSG_TYPE_COUNT = sizeof CLIENT_MSG_LAYOUTS / sizeof CLIENT_MSG_LAYOUTS[0];

// The fields a GAME_COMMAND sub-command selects, after the sub-command int, in the letters of
// the layouts (map link: two names; the returns and teleport: x, y, map name; entering the
// world: user, password, slot). Any other sub-command carries nothing.
constexpr const char* gameCommandFields(int sub) {
    // The case labels must agree with the GAME_COMMAND constants that carry fields: a new one
    // without a case here falls to the default and its fields go unread. The sub-command int
    // itself is not part of the returned letters.
    switch (sub) {
        case ClientMsgType::GAME_COMMAND_MAP_LINK:
            return "ss";
        case ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH:
        case ClientMsgType::GAME_COMMAND_RETURN_TO_START:
        case ClientMsgType::GAME_COMMAND_TELEPORT:
            // Three sub-commands share this layout. For sub-command 153 the payload is thus 153,
            // x, y and the map name.
            return "iis";
        case ClientMsgType::GAME_COMMAND_ENTER_WORLD:
            return "ssi";
        default:
            // Empty, not null, so a caller can walk the result in the same way for known and
            // unknown sub-commands.
            return "";
    }
}

// The row of a type, or null for an unhandled type (0, above 190, or a value without a row).
constexpr const ClientMsgLayout* clientMsgLayout(int type) {
    // A plain scan from the first row, so the lookup does not depend on the table's order. The
    // returned pointer refers to the static table and stays valid for the whole run.
    for (const ClientMsgLayout& row : CLIENT_MSG_LAYOUTS)
        if (row.type == type) return &row;
    // Callers must test for null before using the row. Null differs from a row without fields:
    // NO_OP gives a row whose fields are "", while type 5 passes all rows and ends here.
    return nullptr;
}
