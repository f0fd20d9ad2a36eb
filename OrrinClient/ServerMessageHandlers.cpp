/*
 * Turns the bytes of a server packet into typed fields and passes them to the code that acts on
 * them. A table pairs each message type with a layout string and, for some types, a member
 * function; an index built from it finds the row for a type byte. handle() takes one message at a
 * time: it looks up the row, gives the raw bytes to a game_messages handler if the type has one,
 * and otherwise decodes them by the layout and calls the row's function. Both paths return the
 * bytes consumed, so a caller can step through several messages in one payload. The tables are
 * shared by all objects, while each object keeps its own counts and the bounds of the message in
 * hand.
 */
#include "OrrinClient/ServerMessageHandlers.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/GameMessages.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"

namespace {

using H = ServerMessageHandlers;
using namespace MsgType;

// Built on the first call and constant afterwards. byType() and find() hand out pointers into this
// vector, so it must not grow or be reordered once built.
const std::vector<H::Entry>& rows() {
    static const std::vector<H::Entry> table = [] {
        // A layout describes what follows the type byte. Actions index the decoded fields by fixed
        // position, so a layout and its action must change together. A null action does not mean
        // that the message is ignored: its type may have a game_messages handler, which handle()
        // tries first and which does not use the layout.
        std::vector<H::Entry> t = {
            {RESERVED_23, "RESERVED_23", "", nullptr},
            {MAP_LINK, "MAP_LINK", "i11s10i", nullptr},
            {RESERVED_25, "RESERVED_25", "isi", nullptr},
            {ITEM_SLOT_CLEARED, "ITEM_SLOT_CLEARED", "2i", &H::itemSlotCleared},
            {MAP_START, "MAP_START", "3isi", nullptr},
            {MAP_TILE, "MAP_TILE", "ib2ib", nullptr},
            {MAP_COMPLETE, "MAP_COMPLETE", "3i", nullptr},
            {MAP_TILE_UPDATE, "MAP_TILE_UPDATE", "5i", nullptr},
            {MAP_RESIZE, "MAP_RESIZE", "z", nullptr},
            {PATH_ACK, "PATH_ACK", "", nullptr},
            {HERO_STEP, "HERO_STEP", "2i", nullptr},
            {SERVER_INFO, "SERVER_INFO", "5s", nullptr},
            {HERO_PLACED, "HERO_PLACED", "7i", nullptr},
            {SPRITE_APPEAR, "SPRITE_APPEAR", "7is2i", nullptr},
            {SPRITE_MOVE, "SPRITE_MOVE", "3i", nullptr},
            {SPRITE_REMOVE, "SPRITE_REMOVE", "i", nullptr},
            {EQUIPMENT_ITEM, "EQUIPMENT_ITEM", "2ir", &H::equipmentItem},
            {BACKPACK_ITEM, "BACKPACK_ITEM", "3ir", &H::backpackItem},
            {HERO_STATS, "HERO_STATS", "25i", nullptr},
            {MELEE_ATTACK, "MELEE_ATTACK", "2i", &H::meleeAttack},
            {MISSILE_ATTACK, "MISSILE_ATTACK", "3i", &H::missileAttack},
            {ENTITY_KILLED, "ENTITY_KILLED", "2i", &H::entityKilled},
            {MELEE_RESULT, "MELEE_RESULT", "3i", &H::meleeResult},
            {HIT_POINTS, "HIT_POINTS", "i", nullptr},
            {ITEM_EQUIPPED, "ITEM_EQUIPPED", "4i", &H::itemEquipped},
            {MAP_CELL_CHANGE, "MAP_CELL_CHANGE", "4ib2ib", nullptr},
            {MAP_NPC, "MAP_NPC", "4is", nullptr},
            // The quest record as the server's quest writes it.
            {QUEST_RECORD, "QUEST_RECORD", "12i2si2s2i2s", &H::questRecord},
            {GOLD_PILE, "GOLD_PILE", "2i", &H::goldPile},
            {SPELL_ADDED, "SPELL_ADDED", "9i", &H::spellAdded},
            {MAP_LINK_ERROR, "MAP_LINK_ERROR", "s", &H::mapLinkError},
            {SPELL_EFFECT, "SPELL_EFFECT", "7i", &H::spellEffect},
            {CLASS_DEFAULTS, "CLASS_DEFAULTS", "a", nullptr},
            {MERCHANT_STOCK_BEGIN, "MERCHANT_STOCK_BEGIN", "i", &H::merchantStockBegin},
            {MERCHANT_STOCK_ITEM, "MERCHANT_STOCK_ITEM", "ir", &H::merchantStockItem},
            {MERCHANT_STOCK_END, "MERCHANT_STOCK_END", "", &H::merchantStockEnd},
            {UPDATE_HERO_SPRITE, "UPDATE_HERO_SPRITE", "2i", nullptr},
            {QUEST_COMPLETED, "QUEST_COMPLETED", "s", nullptr},
            {BACKPACK_ITEM_REMOVED, "BACKPACK_ITEM_REMOVED", "2i", &H::backpackItemRemoved},
            {MESSAGE_BOX, "MESSAGE_BOX", "6s", &H::messageBox},
            {STAT_POINTS, "STAT_POINTS", "i", nullptr},
            {SKILL_POINTS, "SKILL_POINTS", "i", nullptr},
            {SKILL_VALUES_ALL, "SKILL_VALUES_ALL", "2a", nullptr},
            {SELL_LIST_BEGIN, "SELL_LIST_BEGIN", "i", &H::sellListBegin},
            {SELL_LIST_ITEM, "SELL_LIST_ITEM", "2iri", &H::sellListItem},
            {SELL_LIST_END, "SELL_LIST_END", "", &H::sellListEnd},
            {EXPERIENCE, "EXPERIENCE", "7i", nullptr},
            {NPC_TEXT_BOX, "NPC_TEXT_BOX", "s3i", &H::npcTextBox},
            {FAMILY, "FAMILY", "si", nullptr},
            {MANA, "MANA", "i", nullptr},
            {PONG, "PONG", "", nullptr},
            {HEARTBEAT, "HEARTBEAT", "", &H::heartbeat},
            {SPRITE_SPEED, "SPRITE_SPEED", "2i", &H::spriteSpeed},
            {SPRITE_TRANSFORM, "SPRITE_TRANSFORM", "2i", &H::spriteTransform},
            {SPRITE_TRANSFORM_END, "SPRITE_TRANSFORM_END", "2i", &H::spriteTransform},
            {SPRITE_STOP, "SPRITE_STOP", "i", nullptr},
            {BACKPACK_ITEM_RECORD, "BACKPACK_ITEM_RECORD", "3ir", &H::backpackItemRecord},
            {BACKPACK_ITEM_LOADED, "BACKPACK_ITEM_LOADED", "3ir", &H::backpackItemLoaded},
            {SPELL_REMOVED, "SPELL_REMOVED", "i", &H::spellRemoved},
            {SPELL_PICTURES, "SPELL_PICTURES", "111i", &H::spellPictures},
            {TEXT_LINE, "TEXT_LINE", "2is", &H::textLine},
            {RIDDLE, "RIDDLE", "2s2i", &H::riddle},
            {SPELL_DESCRIPTION, "SPELL_DESCRIPTION", "s", &H::spellDescription},
            {REGION_NOTICE, "REGION_NOTICE", "si", nullptr},
            {SPELL_CAST, "SPELL_CAST", "", &H::spellCast},
            {LOADING_GAME_DATA, "LOADING_GAME_DATA", "i", nullptr},
            {SKILL_RECORD, "SKILL_RECORD", "s19i", nullptr},
            {CREATE_ITEM_PROMPT, "CREATE_ITEM_PROMPT", "", nullptr},
            {SPELLBOOK_RESET, "SPELLBOOK_RESET", "", &H::spellbookReset},
            {CHARACTER_SLOT, "CHARACTER_SLOT", "3isi", nullptr},
            {HERO_RECORD, "HERO_RECORD", "2s32i", nullptr},
            {CHARACTER_SAVED, "CHARACTER_SAVED", "", nullptr},
            {NO_QUEST, "NO_QUEST", "", &H::noQuest},
            {TILE_STATUS, "TILE_STATUS", "5i", &H::tileStatus},
            {BACKPACK_FULL, "BACKPACK_FULL", "s", &H::backpackFull},
            {SKILL_ROLL_RESULT, "SKILL_ROLL_RESULT", "3i", &H::skillRollResult},
            {FREEZE_START, "FREEZE_START", "", nullptr},
            {FREEZE_END, "FREEZE_END", "", nullptr},
            {SPELLBOOK_SPACE, "SPELLBOOK_SPACE", "4i", &H::spellbookSpace},
            {SKILL_VALUES, "SKILL_VALUES", "3i", nullptr},
            {ENTER_GAME, "ENTER_GAME", "3i", nullptr},
            {SPELLBOOK_END, "SPELLBOOK_END", "", &H::spellbookEnd},
            {WALK_SPEED, "WALK_SPEED", "i", nullptr},
            {PLAYER_LIST_ENTRY, "PLAYER_LIST_ENTRY", "2is", nullptr},
            {VERSION_CHECK, "VERSION_CHECK", "i", nullptr},
            {MOVEMENT_STOPPED, "MOVEMENT_STOPPED", "", nullptr},
            {GM_TELEPORT, "GM_TELEPORT", "2is", &H::gmTeleport},
            {DISCONNECT, "DISCONNECT", "i", nullptr},
            {COMBAT_RELEASE, "COMBAT_RELEASE", "i", &H::combatRelease},
            {SERVER_TEXT, "SERVER_TEXT", "is", &H::serverText},
            {CHAT_MESSAGE, "CHAT_MESSAGE", "i2s", nullptr},
            {SPRITE_HIT_POINTS, "SPRITE_HIT_POINTS", "2i", &H::spriteHitPoints},
            {RETURN_POSITION, "RETURN_POSITION", "2is", &H::returnPosition},
            {SPELL_RESISTED, "SPELL_RESISTED", "3i", &H::spellResisted},
            {ITEM_USABLE, "ITEM_USABLE", "2i", &H::itemUsable},
        };
        // Lets the rows above stand in any order while catalogue() still lists them by type. The
        // lookup by type byte does not depend on this order.
        std::sort(t.begin(), t.end(), [](const H::Entry& a, const H::Entry& b) { return a.type < b.type; });
        return t;
    }();
    return table;
}

// Rows by type byte.
const std::array<const H::Entry*, 256>& byType() {
    static const std::array<const H::Entry*, 256> index = [] {
        std::array<const H::Entry*, 256> a{};
        // The type is used as an index unchecked, so each row's type must lie in 0..255. Types
        // must also be unique: of two rows with the same type only one could be found.
        for (const H::Entry& e : rows()) a[static_cast<size_t>(e.type)] = &e;
        return a;
    }();
    return index;
}

// Fields behind an item record shift by this many ints. In "2iri" the leading ints are at 0 and 1,
// the record at 2 to 18 and the last int at 19.
constexpr int ITEM_RECORD_INTS = 17;
constexpr int MAP_RESIZE_SIZED = 34;
constexpr int CLIENT_VERSION = 124;

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// SpecialQuest to destroy it, and the header only declares that class.
ServerMessageHandlers::ServerMessageHandlers() = default;
ServerMessageHandlers::~ServerMessageHandlers() = default;

const std::vector<H::Entry>& ServerMessageHandlers::catalogue() {
    return rows();
}

// handle() returns -1 both for a type without a row and for a malformed message, so a caller that
// must tell them apart asks here first.
const H::Entry* ServerMessageHandlers::find(int type) {
    if (type < 0 || type > 255) return nullptr;
    return byType()[static_cast<size_t>(type)];
}

// Appends to f without clearing it, and after a -1 leaves the fields read up to then in place, so
// f is only meaningful on success. An empty layout reads nothing and returns 0.
int ServerMessageHandlers::readFields(const char* layout, const unsigned char* at, const unsigned char* end,
                                      MsgFields& f) {
    MsgReadCursor c(at, static_cast<int>(end - at));
    for (const char* p = layout; *p;) {
        // Starts again at 0 for each field and gathers the decimal prefix digit by digit: "111i"
        // goes 1, 11, 111.
        int repeat = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) repeat = repeat * 10 + (*p++ - '0');
        if (!*p) break;
        const char code = *p++;
        // A letter without a number leaves repeat at 0, which has to count as one field.
        for (int k = 0; k < std::max(repeat, 1); ++k) {
            int v = 0;
            switch (code) {
                case 'i':
                    if (!readInt(c, v)) return -1;
                    f.ints.push_back(v);
                    break;
                case 'b':
                    if (!readByte(c, v)) return -1;
                    // The mask keeps the stored value in 0..255 even if the byte was read as
                    // signed.
                    f.ints.push_back(v & 0xFF);
                    break;
                case 's':
                    f.strings.emplace_back();
                    if (!readString(c, f.strings.back())) return -1;
                    break;
                case 'a': {
                    int values[MSG_MAX_ARRAY_COUNT];
                    int count = 0;
                    if (!readIntArray(c, count, values, MSG_MAX_ARRAY_COUNT)) return -1;
                    // The count goes in front of the values because a later array starts at a
                    // position that depends on it. With "2a", arrays {5, 6} and {9} become 2, 5,
                    // 6, 1, 9, so the second count is at ints[0] + 1 = 3.
                    f.ints.push_back(count);
                    f.ints.insert(f.ints.end(), values, values + count);
                    break;
                }
                case 'r':
                    for (int n = 0; n < ITEM_RECORD_INTS; ++n) {
                        if (!readInt(c, v)) return -1;
                        f.ints.push_back(v);
                    }
                    f.strings.emplace_back();
                    if (!readString(c, f.strings.back())) return -1;
                    break;
                case 'z':
                    if (!readByte(c, v)) return -1;
                    f.ints.push_back(v & 0xFF);
                    // The number of ints stored depends on the sub-code: 34 gives three ints from
                    // 9 bytes, any other value one int from 1 byte. A reader must check the first
                    // int before using the other two.
                    if ((v & 0xFF) == MAP_RESIZE_SIZED) {
                        for (int n = 0; n < 2; ++n) {
                            if (!readInt(c, v)) return -1;
                            f.ints.push_back(v);
                        }
                    }
                    break;
                default:
                    // A letter unknown to the reader makes the message count as malformed, since
                    // its size cannot be told.
                    return -1;
            }
        }
    }
    return static_cast<int>(c.at - at);
}

int ServerMessageHandlers::handle(ClientGlobals& g, const unsigned char* at, const unsigned char* end,
                                  MsgFields& fields) {
    // Must come before the type byte is read, as an empty range has none.
    if (at >= end) return -1;
    const Entry* e = find(*at);
    if (!e) return -1;
    // The log-in road, the hero and the world view read their own fields.
    if (game_messages::Handler own = game_messages::find(*at)) {
        // This handler gets the type byte too and includes it in its result. A result of 0 is
        // treated as malformed like a negative one, because a caller advancing by 0 bytes would
        // never get past the message. The caller's fields and the current_ bounds are left as they
        // were on this path.
        const int used = own(at, static_cast<int>(end - at));
        if (used <= 0) diagOut("Malformed %s message: the rest of its packet is dropped\n", e->name);
        if (used > 0) ++handled_[e->type];
        return used > 0 ? used : -1;
    }
    // The record is reused from message to message and readFields() only appends, so old values
    // would shift the positions the actions rely on.
    fields.clear();
    int n = readFields(e->layout, at + 1, end, fields);
    if (n < 0) {
        diagOut("Malformed %s message: the rest of its packet is dropped\n", e->name);
        return -1;
    }
    // The bounds must be set before the action runs, for actions that read the raw record. They
    // span the type byte and the fields, 5 bytes for a layout of "i", and point into the caller's
    // payload, so they are only good while that buffer lives.
    current_ = at;
    currentEnd_ = at + 1 + n;
    if (e->act) (this->*(e->act))(g, fields);
    // Counted after the action, so a count read from inside an action does not yet include the
    // message being handled. Rows without an action are counted too.
    ++handled_[e->type];
    // The 1 is the type byte, so a message without fields still returns 1 and success is never 0.
    return n + 1;
}

// The reply is a type byte without fields, sent before handle() counts the message and returns.
void ServerMessageHandlers::heartbeat(ClientGlobals& g, const MsgFields&) {
    g.outBuffer.putByte(ClientMsgType::HEARTBEAT_REPLY);
    g.outBuffer.send();
}

// An int of 0 selects the message of the day and any other value the world information; the new
// text replaces the old one.
void ServerMessageHandlers::serverText(ClientGlobals& g, const MsgFields& f) {
    (f.ints[0] == 0 ? g.messageOfTheDay : g.worldInformation) = f.strings[0];
}

// The int in the message is decoded but not looked at: the hold ends whatever its value.
void ServerMessageHandlers::combatRelease(ClientGlobals& g, const MsgFields&) {
    g.heldInMelee = 0;
}
