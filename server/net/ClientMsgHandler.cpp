/*
 * Turns the type byte of a client message into a call of the method that handles it. A table built
 * once gives each type its handler and its layout row; dispatch looks up both, turns away editing
 * messages where editing is not allowed, and passes the handler a cursor over the rest of the
 * payload. The handler reads from the type byte on and returns the number of bytes read or a
 * negative code. Types without a method of their own go to decodeOnly, which steps over their
 * fields by the letters of their row. The handlers further down answer through msgBuffer_ and keep
 * session state such as versionPassed and pongedPayload_.
 */
#include "server/net/ClientMsgHandler.h"

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/net/hbServer.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"
#include "server/world/ShapeMap.h"

namespace {

// The layout letters the field reader knows; a row with any other letter would be misread, so
// the table is checked when it is compiled.
constexpr bool knownLetters(const char* fields, bool inGameCommand) {
    for (const char* f = fields; *f; ++f) {
        switch (*f) {
            case 'i':
            case 'b':
            case 's':
            case 'I':
            case 'P':
                break;
            case 'G':
                // The fields of a game command may not contain another 'G', so readFields calls
                // itself at most one level deep.
                if (inGameCommand) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

constexpr bool layoutsReadable() {
    for (const ClientMsgLayout& row : CLIENT_MSG_LAYOUTS) {
        // The type is also an index into the 256 entries of HandlerTable, so this range keeps the
        // table's constructor inside its arrays. 'G' is accepted here because these are top-level
        // rows.
        if (row.type < 1 || row.type > 255 || !knownLetters(row.fields, false)) return false;
    }
    // The subcommand comes from the client as a full int, while only -1 to 255 are checked here.
    // An unknown letter for any other value would end in the default branch of readFields, which
    // marks the message malformed.
    for (int sub = -1; sub < 256; ++sub) {
        if (!knownLetters(gameCommandFields(sub), true)) return false;
    }
    return true;
}
static_assert(layoutsReadable(), "CLIENT_MSG_LAYOUTS holds a letter the field reader does not know");

// Reads the fields a layout lists and drops them. The cursor is spent at the first malformed
// field, so the loop stops there and never reads past the payload.
void readFields(MsgCursor& c, const char* fields) {
    for (const char* f = fields; *f && c.ok(); ++f) {
        // These cases and the letters in knownLetters must stay in step: a letter added only there
        // would pass the compile-time check and then make every message that uses it malformed.
        switch (*f) {
            case 'i': {
                int value = 0;
                c.readInt(value);
                break;
            }
            case 'b': {
                int value = 0;
                c.readByte(value);
                break;
            }
            case 's': {
                QEL_String text;
                c.readString(text);
                break;
            }
            case 'I': {
                // Only SET_TABLE_ROW carries an int array; a row longer than a table's is malformed.
                int count = 0;
                int values[ClientMsgType::TABLE_ROW_ROOM];
                // The array's room is passed along so that a count sent by the client cannot write
                // past values; a longer array fails the read and spends the cursor.
                c.readIntArray(count, values, ClientMsgType::TABLE_ROW_ROOM);
                break;
            }
            case 'P': {
                QEL_Path steps;
                c.readPath(steps);
                break;
            }
            case 'G': {
                int sub = 0;
                // The subcommand decides which fields follow, so it has to be read first. If that
                // read fails the cursor is already spent, and the loop ends at its next test.
                if (c.readInt(sub)) readFields(c, gameCommandFields(sub));
                break;
            }
            default:
                c.markMalformed();
                break;
        }
    }
}

using HandlerFn = int (ClientMsgHandler::*)(MsgCursor&);

// Every type with a layout row starts at decodeOnly; the types with an effect have their own.
struct HandlerTable {
    // Both arrays start out null. A type that gets neither a row nor an entry below keeps a null
    // handler, which dispatch reports as UNHANDLED.
    HandlerFn t[256] = {};
    const ClientMsgLayout* layout[256] = {};
    HandlerTable() {
        for (const ClientMsgLayout& row : CLIENT_MSG_LAYOUTS) {
            // This loop has to run before the named entries, which overwrite decodeOnly for their
            // types. The layout pointer stays in place for those types as well, and dispatch needs
            // it for the editing check.
            t[row.type] = &ClientMsgHandler::decodeOnly;
            layout[row.type] = &row;
        }
        t[ClientMsgType::NO_OP] = &ClientMsgHandler::onNoOp;
        t[ClientMsgType::LOGOUT] = &ClientMsgHandler::onLogout;
        t[ClientMsgType::RESERVED_3] = &ClientMsgHandler::onReserved3;
        t[ClientMsgType::REQUEST_CLASS_DEFAULTS] = &ClientMsgHandler::onRequestClassDefaults;
        t[ClientMsgType::PING] = &ClientMsgHandler::onPing;
        t[ClientMsgType::HEARTBEAT_REPLY] = &ClientMsgHandler::onHeartbeatReply;
        t[ClientMsgType::REQUEST_GAME_DATA] = &ClientMsgHandler::onRequestGameData;
        t[ClientMsgType::CLIENT_VERSION] = &ClientMsgHandler::onClientVersion;
        t[ClientMsgType::PLAY_CHARACTER] = &ClientMsgHandler::onPlayCharacter;
        t[ClientMsgType::MAP_CHUNK_ACK] = &ClientMsgHandler::onMapChunkAck;
        t[ClientMsgType::LIST_CHARACTERS] = &ClientMsgHandler::onListCharacters;
        t[ClientMsgType::CREATE_CHARACTER] = &ClientMsgHandler::onCreateCharacter;
        // Two types share this handler. The cursor it gets starts at the type byte, so a shared
        // handler can still tell which of them was sent.
        t[ClientMsgType::REQUEST_MAP] = &ClientMsgHandler::onRequestMap;
        t[ClientMsgType::REQUEST_NAMED_MAP] = &ClientMsgHandler::onRequestMap;
        t[ClientMsgType::FOLLOW_MAP_LINK] = &ClientMsgHandler::onFollowMapLink;
        t[ClientMsgType::GAME_COMMAND] = &ClientMsgHandler::onGameCommand;
        t[ClientMsgType::SET_HERO_LOCATION] = &ClientMsgHandler::onSetHeroLocation;
        t[ClientMsgType::TELEPORT] = &ClientMsgHandler::onTeleport;
        t[ClientMsgType::RETURN_TO_START] = &ClientMsgHandler::onReturnToStart;
        t[ClientMsgType::CHAT] = &ClientMsgHandler::onChat;
        t[ClientMsgType::SEND_REGION_NOTICE] = &ClientMsgHandler::onSendRegionNotice;
        t[ClientMsgType::SAVE_CHARACTER] = &ClientMsgHandler::onSaveCharacter;
        t[ClientMsgType::ADD_STAT_POINT] = &ClientMsgHandler::onAddStatPoint;
        t[ClientMsgType::ADD_SKILL_POINT] = &ClientMsgHandler::onAddSkillPoint;
        t[ClientMsgType::APPLY_POINTS] = &ClientMsgHandler::onApplyPoints;
        t[ClientMsgType::CHANGE_CLASS] = &ClientMsgHandler::onChangeClass;
        t[ClientMsgType::FAMILY_ACTION] = &ClientMsgHandler::onFamilyAction;
        t[ClientMsgType::BOOST_HERO] = &ClientMsgHandler::onBoostHero;
        t[ClientMsgType::QUEST_TALK] = &ClientMsgHandler::onQuestTalk;
        t[ClientMsgType::QUEST_TURN_IN] = &ClientMsgHandler::onQuestTurnIn;
        t[ClientMsgType::CANCEL_QUEST] = &ClientMsgHandler::onCancelQuest;
        t[ClientMsgType::REQUEST_QUEST_STATUS] = &ClientMsgHandler::onRequestQuestStatus;
        t[ClientMsgType::REQUEST_NPC_TEXT] = &ClientMsgHandler::onRequestNpcText;
        t[ClientMsgType::REQUEST_RIDDLE] = &ClientMsgHandler::onRequestRiddle;
        t[ClientMsgType::SKILL_ROLL] = &ClientMsgHandler::onSkillRoll;
        t[ClientMsgType::CLEAR_UNLOCKED_TILES] = &ClientMsgHandler::onClearUnlockedTiles;
        t[ClientMsgType::UNLOCK_TILE] = &ClientMsgHandler::onUnlockTile;
        t[ClientMsgType::RELOCK_TILE] = &ClientMsgHandler::onRelockTile;
        t[ClientMsgType::QUERY_TILE] = &ClientMsgHandler::onQueryTile;
        // The editing handlers rely on dispatch for the permission check, which goes by the
        // editing flag of the layout row. A new editing type therefore needs a flagged row as well
        // as an entry here.
        t[ClientMsgType::EDIT_MAP_NEW] = &ClientMsgHandler::onEditMapNew;
        t[ClientMsgType::EDIT_MAP_SET_LAYER] = &ClientMsgHandler::onEditMapSetLayer;
        t[ClientMsgType::EDIT_MAP_SET_CELL] = &ClientMsgHandler::onEditMapSetCell;
        t[ClientMsgType::EDIT_MAP_ADD_LINK] = &ClientMsgHandler::onEditMapAddLink;
        t[ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE] = &ClientMsgHandler::onEditMapAddMonsterSource;
        t[ClientMsgType::EDIT_MAP_ADD_NPC] = &ClientMsgHandler::onEditMapAddNpc;
        t[ClientMsgType::EDIT_MAP_SAVE] = &ClientMsgHandler::onEditMapSave;
        t[ClientMsgType::SAVE_TABLE] = &ClientMsgHandler::onSaveTable;
        t[ClientMsgType::SET_TABLE_ROW] = &ClientMsgHandler::onSetTableRow;
        t[ClientMsgType::WALK_PATH] = &ClientMsgHandler::onWalkPath;
        t[ClientMsgType::PATH_STEP] = &ClientMsgHandler::onPathStep;
        t[ClientMsgType::STOP_MOVING] = &ClientMsgHandler::onStopMoving;
        t[ClientMsgType::ATTACK_MELEE] = &ClientMsgHandler::onAttackMelee;
        t[ClientMsgType::ATTACK_MISSILE] = &ClientMsgHandler::onAttackMissile;
        t[ClientMsgType::CONTROL_ENTITY] = &ClientMsgHandler::onControlEntity;
        // Items, gold, the spellbook and merchants.
        t[ClientMsgType::PICK_UP_ITEM] = &ClientMsgHandler::onPickUpItem;
        t[ClientMsgType::DROP_ITEM] = &ClientMsgHandler::onDropItem;
        t[ClientMsgType::TREASURE_HOVER_ON] = &ClientMsgHandler::onTreasureHover;
        t[ClientMsgType::TREASURE_HOVER_OFF] = &ClientMsgHandler::onTreasureHover;
        t[ClientMsgType::EQUIP_ITEM] = &ClientMsgHandler::onEquipItem;
        t[ClientMsgType::MOVE_BACKPACK_ITEM] = &ClientMsgHandler::onMoveBackpackItem;
        t[ClientMsgType::CLEAR_BACKPACK_SLOT] = &ClientMsgHandler::onClearBackpackSlot;
        t[ClientMsgType::EQUIP_FROM_SLOT] = &ClientMsgHandler::onEquipFromSlot;
        t[ClientMsgType::SELECT_HAND] = &ClientMsgHandler::onSelectHand;
        t[ClientMsgType::ADD_GEM_TO_SPELLBOOK] = &ClientMsgHandler::onAddGemToSpellbook;
        t[ClientMsgType::SPELLBOOK_SPACE_QUERY] = &ClientMsgHandler::onSpellbookSpaceQuery;
        t[ClientMsgType::DROP_SPELL] = &ClientMsgHandler::onDropSpell;
        t[ClientMsgType::SELECT_SPELL] = &ClientMsgHandler::onSelectSpell;
        t[ClientMsgType::DESELECT_SPELL] = &ClientMsgHandler::onDeselectSpell;
        t[ClientMsgType::DELETE_SPELL] = &ClientMsgHandler::onDeleteSpell;
        t[ClientMsgType::REQUEST_SPELL_PICTURES] = &ClientMsgHandler::onRequestSpellPictures;
        t[ClientMsgType::REQUEST_SPELL_DESCRIPTION] = &ClientMsgHandler::onRequestSpellDescription;
        t[ClientMsgType::DROP_GOLD] = &ClientMsgHandler::onDropGold;
        t[ClientMsgType::RECALC_LEVEL] = &ClientMsgHandler::onRecalcLevel;
        t[ClientMsgType::GRANT_GOLD] = &ClientMsgHandler::onGrantGold;
        t[ClientMsgType::CREATE_ITEM] = &ClientMsgHandler::onCreateItem;
        t[ClientMsgType::CREATE_ITEM_BY_KIND] = &ClientMsgHandler::onCreateItemByKind;
        t[ClientMsgType::ITEM_USABLE_QUERY] = &ClientMsgHandler::onItemUsableQuery;
        t[ClientMsgType::CAST_SPELL] = &ClientMsgHandler::onCastSpell;
        t[ClientMsgType::SPELL_CHARGE_USED] = &ClientMsgHandler::onSpellChargeUsed;
        t[ClientMsgType::USE_ITEM] = &ClientMsgHandler::onUseItem;
        t[ClientMsgType::SPELL_AT_ENTITY] = &ClientMsgHandler::onSpellAtEntity;
        t[ClientMsgType::REQUEST_MERCHANT_STOCK] = &ClientMsgHandler::onRequestMerchantStock;
        t[ClientMsgType::BUY_ITEM] = &ClientMsgHandler::onBuyItem;
        t[ClientMsgType::REQUEST_SELL_LIST] = &ClientMsgHandler::onRequestSellList;
        t[ClientMsgType::SELL_ITEM] = &ClientMsgHandler::onSellItem;
    }
};

const HandlerTable& handlerTable() {
    // Built on the first call and constant from then on, so all sessions share one table and the
    // layout pointers in it stay valid.
    static const HandlerTable table;
    return table;
}

}  // namespace

ClientMsgHandler::ClientMsgHandler(ServedClient* client, MsgBuffer* msgBuffer)
    : client_(client),
      msgBuffer_(msgBuffer),
      chatRate_(netSettings().chatMessagesPerSecond, netSettings().chatMessageBurst,
                netSettings().chatBytesPerSecond, netSettings().chatByteBurst) {}

int ClientMsgHandler::dispatch(const unsigned char* msg, int remaining) {
    // This test has to come before the type byte is read, as an empty rest has no byte at msg.
    if (remaining <= 0) return UNHANDLED;
    // The byte is unsigned, so it indexes the 256 entries directly without a range check.
    HandlerFn fn = handlerTable().t[*msg];
    if (!fn) return UNHANDLED;
    // The cursor starts at the type byte and not behind it; each handler reads that byte itself,
    // and so the returned length includes it.
    MsgCursor c(msg, remaining);
    // The editing messages run only where the operator allows them; elsewhere they are read
    // and dropped.
    const ClientMsgLayout* row = handlerTable().layout[*msg];
    // This comes ahead of the handler call, so a refused message has no effect. Only a type with a
    // layout row can be refused; one without a row goes straight to its handler.
    if (row && row->editing && !editingAllowed()) return refuseEditing(c, *msg);
    return (this->*fn)(c);
}

// These read their fields and do nothing more yet; the dispatcher also drops refused editing
// messages through here.
int ClientMsgHandler::decodeOnly(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    // The byte reader gives a signed value; the table is indexed by the byte as sent.
    const ClientMsgLayout* row = handlerTable().layout[type & 0xFF];
    if (!row) return UNHANDLED;
    // A field that runs past the payload spends the cursor, and result() then gives MALFORMED in
    // place of a length.
    readFields(c, row->fields);
    return c.result();
}

// Types whose whole effect lies here or in the dispatcher.

int ClientMsgHandler::onNoOp(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    // The length of the type byte alone is returned, which lets the caller step on to the next
    // message.
    return c.result();
}

int ClientMsgHandler::onLogout(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    // Only the flag is set here; the client object stays in place while its handler is still
    // running. A HEARTBEAT_REPLY handled after this is ignored because of the flag.
    if (client_) client_->dead = 1;
    return c.result();
}

int ClientMsgHandler::onReserved3(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    if (client_ && client_->getComm()) client_->getComm()->reserved1();
    return c.result();
}

int ClientMsgHandler::onPing(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    // The client times the round trip only: all the PINGs of one payload get one PONG.
    if (client_) {
        // If payload 7 holds three PINGs, the first stores 7 and is answered, and the other two
        // return here. The stored serial starts at 0, so a payload numbered 0 would get no answer
        // from a new session. Without a client there is no serial to compare, and every PING is
        // answered.
        if (client_->payloadSerial() == pongedPayload_) return c.result();
        pongedPayload_ = client_->payloadSerial();
    }
    if (msgBuffer_) {
        msgBuffer_->putByte(MsgType::PONG);
        msgBuffer_->send();
    }
    return c.result();
}

int ClientMsgHandler::onHeartbeatReply(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    // A dead client's reply changes nothing; one before the heartbeat exists neither.
    hbServer* heartbeat = client_ ? client_->getHeartbeat() : nullptr;
    if (!heartbeat || client_->dead != 0) return c.result();
    heartbeat->setAnswered(1);
    heartbeat->recordReply();
    // The ping time is asked for after the reply has been recorded; keep that order, since the
    // figure shown should follow this reply and not the one before.
    int ping = heartbeat->pingTime();
    GameServer* server = GameServer::instance();
    // The server and its gui may both be absent; the reply has been recorded by then and only the
    // display is skipped.
    if (server && server->gui) server->gui->setPing(client_->getId(), ping);
    return c.result();
}

int ClientMsgHandler::onClientVersion(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int version = 0;
    if (!c.readInt(version)) return c.result();
    GameServer* server = GameServer::instance();
    // Set anew by every CLIENT_VERSION, so a later message with a wrong version takes the pass
    // away again. Without a server it becomes false, and the version is not compared. A message
    // too short to hold the number returned above and leaves the flag as it was.
    versionPassed = server && version == server->version;
    if (server && msgBuffer_) {
        // 0 lets the client log in; anything else is the version it must have.
        msgBuffer_->putByte(MsgType::VERSION_CHECK);
        // With the server at 12, a client that sends 12 gets 0 and one that sends 11 gets 12.
        msgBuffer_->pushInt(version == server->version ? 0 : server->version);
        msgBuffer_->send();
    }
    return c.result();
}

int ClientMsgHandler::onRequestClassDefaults(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int heroClass = 0;
    if (!c.readInt(heroClass)) return c.result();
    // The client's creation screen takes Accuracy before Defense.
    static constexpr int COLUMNS[] = {0, 1, 2, 4, 3, 5, 6, 7, 8};
    int values[9];
    for (int k = 0; k < 9; ++k) values[k] = DataTableVal(CHARACTER_TABLE, heroClass, COLUMNS[k]);
    if (msgBuffer_) {
        msgBuffer_->putByte(MsgType::CLASS_DEFAULTS);
        msgBuffer_->pushIntArray(9, values);
        msgBuffer_->send();
    }
    return c.result();
}

int ClientMsgHandler::onRequestGameData(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int unused = 0;
    // The number has no use here but must still be read, or the returned length would fall short
    // and its bytes would be taken for the next message.
    if (!c.readInt(unused) || !msgBuffer_) return c.result();
    int n = CSkill::count(0);
    msgBuffer_->putByte(MsgType::LOADING_GAME_DATA);
    // The number of skills goes out in a message of its own, ahead of the skills themselves.
    msgBuffer_->pushInt(n);
    msgBuffer_->send();
    for (int i = 0; i < n; ++i) {
        // An index that yields no skill is passed over. Each skill writes itself through the
        // session's own buffer, so the order of the loop is the order in which they are written.
        if (const CSkill* skill = CSkill::at(i, 0)) skill->sendMsg(*msgBuffer_);
    }
    // This last send comes after the whole loop and also runs when there are no skills.
    msgBuffer_->send();
    return c.result();
}
