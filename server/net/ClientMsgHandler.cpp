#include "server/net/ClientMsgHandler.h"

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/net/hbServer.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"

namespace {

// The map-link record of the map editor: cell, eleven strings, ten ints. Read here until the map
// links have their own message reader.
struct LinkRecord {
    int cell = 0;
    QEL_String texts[11];
    int values[10] = {};
};

void readLink(MsgCursor& c, LinkRecord& link) {
    c.readInt(link.cell);
    for (QEL_String& s : link.texts) c.readString(s);
    for (int& v : link.values) c.readInt(v);
}

using HandlerFn = int (ClientMsgHandler::*)(MsgCursor&);

struct HandlerTable {
    HandlerFn t[256] = {};
    HandlerTable() {
        t[ClientMsgType::NO_OP] = &ClientMsgHandler::onNoOp;
        t[ClientMsgType::LOGOUT] = &ClientMsgHandler::onLogout;
        t[ClientMsgType::RESERVED_3] = &ClientMsgHandler::onReserved3;
        t[ClientMsgType::REQUEST_MAP] = &ClientMsgHandler::onRequestMap;
        t[ClientMsgType::WALK_PATH] = &ClientMsgHandler::onWalkPath;
        t[ClientMsgType::SET_HERO_LOCATION] = &ClientMsgHandler::onSetHeroLocation;
        t[ClientMsgType::TEXT_NOTICE] = &ClientMsgHandler::onTextNotice;
        t[ClientMsgType::FOLLOW_MAP_LINK] = &ClientMsgHandler::onFollowMapLink;
        t[ClientMsgType::RESERVED_10] = &ClientMsgHandler::onReserved10;
        t[ClientMsgType::PICK_UP_ITEM] = &ClientMsgHandler::onPickUpItem;
        t[ClientMsgType::EQUIP_ITEM] = &ClientMsgHandler::onEquipItem;
        t[ClientMsgType::MOVE_BACKPACK_ITEM] = &ClientMsgHandler::onMoveBackpackItem;
        t[ClientMsgType::CLEAR_BACKPACK_SLOT] = &ClientMsgHandler::onClearBackpackSlot;
        t[ClientMsgType::EQUIP_FROM_SLOT] = &ClientMsgHandler::onEquipFromSlot;
        t[ClientMsgType::EDIT_MAP_NEW] = &ClientMsgHandler::onEditMapNew;
        t[ClientMsgType::EDIT_MAP_SET_LAYER] = &ClientMsgHandler::onEditMapSetLayer;
        t[ClientMsgType::EDIT_MAP_SAVE] = &ClientMsgHandler::onEditMapSave;
        t[ClientMsgType::REQUEST_NAMED_MAP] = &ClientMsgHandler::onRequestNamedMap;
        t[ClientMsgType::SAVE_TABLE] = &ClientMsgHandler::onSaveTable;
        t[ClientMsgType::RESERVED_22] = &ClientMsgHandler::onReserved22;
        t[ClientMsgType::SET_TABLE_ROW] = &ClientMsgHandler::onSetTableRow;
        t[ClientMsgType::EDIT_MAP_ADD_LINK] = &ClientMsgHandler::onEditMapAddLink;
        t[ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE] = &ClientMsgHandler::onEditMapAddMonsterSource;
        t[ClientMsgType::EDIT_MAP_SET_CELL] = &ClientMsgHandler::onEditMapSetCell;
        t[ClientMsgType::DROP_ITEM] = &ClientMsgHandler::onDropItem;
        t[ClientMsgType::ATTACK_MELEE] = &ClientMsgHandler::onAttackMelee;
        t[ClientMsgType::ATTACK_MISSILE] = &ClientMsgHandler::onAttackMissile;
        t[ClientMsgType::RESERVED_50] = &ClientMsgHandler::onReserved50;
        t[ClientMsgType::CONTROL_ENTITY] = &ClientMsgHandler::onControlEntity;
        t[ClientMsgType::RESERVED_55] = &ClientMsgHandler::onReserved55;
        t[ClientMsgType::CLEAR_UNLOCKED_TILES] = &ClientMsgHandler::onClearUnlockedTiles;
        t[ClientMsgType::UNLOCK_TILE] = &ClientMsgHandler::onUnlockTile;
        t[ClientMsgType::EDIT_MAP_ADD_NPC] = &ClientMsgHandler::onEditMapAddNpc;
        t[ClientMsgType::QUEST_TALK] = &ClientMsgHandler::onQuestTalk;
        t[ClientMsgType::DROP_SPELL] = &ClientMsgHandler::onDropSpell;
        t[ClientMsgType::RESERVED_64] = &ClientMsgHandler::onReserved64;
        t[ClientMsgType::CAST_SPELL] = &ClientMsgHandler::onCastSpell;
        t[ClientMsgType::REQUEST_CLASS_DEFAULTS] = &ClientMsgHandler::onRequestClassDefaults;
        t[ClientMsgType::REQUEST_MERCHANT_STOCK] = &ClientMsgHandler::onRequestMerchantStock;
        t[ClientMsgType::BUY_ITEM] = &ClientMsgHandler::onBuyItem;
        t[ClientMsgType::QUEST_TURN_IN] = &ClientMsgHandler::onQuestTurnIn;
        t[ClientMsgType::ADD_STAT_POINT] = &ClientMsgHandler::onAddStatPoint;
        t[ClientMsgType::ADD_SKILL_POINT] = &ClientMsgHandler::onAddSkillPoint;
        t[ClientMsgType::REQUEST_SELL_LIST] = &ClientMsgHandler::onRequestSellList;
        t[ClientMsgType::SELL_ITEM] = &ClientMsgHandler::onSellItem;
        t[ClientMsgType::APPLY_POINTS] = &ClientMsgHandler::onApplyPoints;
        t[ClientMsgType::CANCEL_QUEST] = &ClientMsgHandler::onCancelQuest;
        t[ClientMsgType::GRANT_GOLD] = &ClientMsgHandler::onGrantGold;
        t[ClientMsgType::REQUEST_NPC_TEXT] = &ClientMsgHandler::onRequestNpcText;
        t[ClientMsgType::SELECT_HAND] = &ClientMsgHandler::onSelectHand;
        t[ClientMsgType::RETURN_TO_START] = &ClientMsgHandler::onReturnToStart;
        t[ClientMsgType::SELECT_SPELL] = &ClientMsgHandler::onSelectSpell;
        t[ClientMsgType::DESELECT_SPELL] = &ClientMsgHandler::onDeselectSpell;
        t[ClientMsgType::FAMILY_ACTION] = &ClientMsgHandler::onFamilyAction;
        t[ClientMsgType::BOOST_HERO] = &ClientMsgHandler::onBoostHero;
        t[ClientMsgType::TREASURE_HOVER_ON] = &ClientMsgHandler::onTreasureHoverOn;
        t[ClientMsgType::TREASURE_HOVER_OFF] = &ClientMsgHandler::onTreasureHoverOff;
        t[ClientMsgType::PING] = &ClientMsgHandler::onPing;
        t[ClientMsgType::HEARTBEAT_REPLY] = &ClientMsgHandler::onHeartbeatReply;
        t[ClientMsgType::STOP_MOVING] = &ClientMsgHandler::onStopMoving;
        t[ClientMsgType::RELOCK_TILE] = &ClientMsgHandler::onRelockTile;
        t[ClientMsgType::REQUEST_SPELL_PICTURES] = &ClientMsgHandler::onRequestSpellPictures;
        t[ClientMsgType::RESERVED_122] = &ClientMsgHandler::onReserved122;
        t[ClientMsgType::SPELL_AT_ENTITY] = &ClientMsgHandler::onSpellAtEntity;
        t[ClientMsgType::REQUEST_RIDDLE] = &ClientMsgHandler::onRequestRiddle;
        t[ClientMsgType::REQUEST_SPELL_DESCRIPTION] = &ClientMsgHandler::onRequestSpellDescription;
        t[ClientMsgType::SEND_REGION_NOTICE] = &ClientMsgHandler::onSendRegionNotice;
        t[ClientMsgType::SPELL_CHARGE_USED] = &ClientMsgHandler::onSpellChargeUsed;
        t[ClientMsgType::REQUEST_GAME_DATA] = &ClientMsgHandler::onRequestGameData;
        t[ClientMsgType::RESERVED_135] = &ClientMsgHandler::onReserved135;
        t[ClientMsgType::CREATE_ITEM] = &ClientMsgHandler::onCreateItem;
        t[ClientMsgType::CREATE_ITEM_BY_KIND] = &ClientMsgHandler::onCreateItemByKind;
        t[ClientMsgType::PLAY_CHARACTER] = &ClientMsgHandler::onPlayCharacter;
        t[ClientMsgType::CREATE_CHARACTER] = &ClientMsgHandler::onCreateCharacter;
        t[ClientMsgType::LIST_CHARACTERS] = &ClientMsgHandler::onListCharacters;
        t[ClientMsgType::SAVE_CHARACTER] = &ClientMsgHandler::onSaveCharacter;
        t[ClientMsgType::REQUEST_QUEST_STATUS] = &ClientMsgHandler::onRequestQuestStatus;
        t[ClientMsgType::QUERY_TILE] = &ClientMsgHandler::onQueryTile;
        t[ClientMsgType::TELEPORT] = &ClientMsgHandler::onTeleport;
        t[ClientMsgType::SKILL_ROLL] = &ClientMsgHandler::onSkillRoll;
        t[ClientMsgType::ADD_GEM_TO_SPELLBOOK] = &ClientMsgHandler::onAddGemToSpellbook;
        t[ClientMsgType::DROP_GOLD] = &ClientMsgHandler::onDropGold;
        t[ClientMsgType::RECALC_LEVEL] = &ClientMsgHandler::onRecalcLevel;
        t[ClientMsgType::SPELLBOOK_SPACE_QUERY] = &ClientMsgHandler::onSpellbookSpaceQuery;
        t[ClientMsgType::RESERVED_164] = &ClientMsgHandler::onReserved164;
        t[ClientMsgType::USE_ITEM] = &ClientMsgHandler::onUseItem;
        t[ClientMsgType::GAME_COMMAND] = &ClientMsgHandler::onGameCommand;
        t[ClientMsgType::MAP_CHUNK_ACK] = &ClientMsgHandler::onMapChunkAck;
        t[ClientMsgType::CHANGE_CLASS] = &ClientMsgHandler::onChangeClass;
        t[ClientMsgType::RESERVED_169] = &ClientMsgHandler::onReserved169;
        t[ClientMsgType::PATH_STEP] = &ClientMsgHandler::onPathStep;
        t[ClientMsgType::CLIENT_VERSION] = &ClientMsgHandler::onClientVersion;
        t[ClientMsgType::ENTER_GAME_ACK] = &ClientMsgHandler::onEnterGameAck;
        t[ClientMsgType::CHAT] = &ClientMsgHandler::onChat;
        t[ClientMsgType::ITEM_USABLE_QUERY] = &ClientMsgHandler::onItemUsableQuery;
        t[ClientMsgType::DELETE_SPELL] = &ClientMsgHandler::onDeleteSpell;
    }
};

const HandlerTable& handlerTable() {
    static const HandlerTable table;
    return table;
}

}  // namespace

int ClientMsgHandler::dispatch(const unsigned char* msg, int remaining) {
    if (remaining <= 0) return UNHANDLED;
    HandlerFn fn = handlerTable().t[*msg];
    if (!fn) return UNHANDLED;
    MsgCursor c(msg, remaining);
    return (this->*fn)(c);
}

// Types that carry nothing, or whose whole effect lies in the dispatcher.

int ClientMsgHandler::onNoOp(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onLogout(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    if (client_) client_->dead = 1;
    return c.result();
}

int ClientMsgHandler::onReserved3(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    if (client_ && client_->getComm()) client_->getComm()->reserved1();
    return c.result();
}

int ClientMsgHandler::onReserved10(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onPing(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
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
    int ping = heartbeat->pingTime();
    GameServer* server = GameServer::instance();
    if (server && server->gui) server->gui->setPing(client_->getId(), ping);
    return c.result();
}

int ClientMsgHandler::onClientVersion(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int version = 0;
    if (!c.readInt(version)) return c.result();
    GameServer* server = GameServer::instance();
    if (server && msgBuffer_) {
        // 0 lets the client log in; anything else is the version it must have.
        msgBuffer_->putByte(MsgType::VERSION_CHECK);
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
    if (!c.readInt(unused) || !msgBuffer_) return c.result();
    int n = CSkill::count(0);
    msgBuffer_->putByte(MsgType::LOADING_GAME_DATA);
    msgBuffer_->pushInt(n);
    msgBuffer_->send();
    for (int i = 0; i < n; ++i) {
        if (const CSkill* skill = CSkill::at(i, 0)) skill->sendMsg(*msgBuffer_);
    }
    msgBuffer_->send();
    return c.result();
}

int ClientMsgHandler::onGameCommand(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int sub = 0;
    if (!c.readInt(sub)) return c.result();
    switch (sub) {
        case ClientMsgType::GAME_COMMAND_MAP_LINK: {
            QEL_String first, second;
            c.readString(first);
            c.readString(second);
            break;
        }
        case ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH:
        case ClientMsgType::GAME_COMMAND_RETURN_TO_START:
        case ClientMsgType::GAME_COMMAND_TELEPORT: {
            int x = 0, y = 0;
            QEL_String mapName;
            c.readInt(x);
            c.readInt(y);
            c.readString(mapName);
            break;
        }
        case ClientMsgType::GAME_COMMAND_ENTER_WORLD: {
            QEL_String user, password;
            int slot = 0;
            c.readString(user);
            c.readString(password);
            c.readInt(slot);
            break;
        }
        default:
            break;
    }
    return c.result();
}

// These read their fields and do nothing more yet: their effects need heroes, maps and, for the
// editing messages, the operator's switch.

int ClientMsgHandler::onRequestMap(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String mapName;
    c.readString(mapName);
    return c.result();
}

int ClientMsgHandler::onWalkPath(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_Path steps;
    c.readPath(steps);
    return c.result();
}

int ClientMsgHandler::onSetHeroLocation(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int mapId = 0;
    c.readInt(mapId);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onTextNotice(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String text;
    c.readString(text);
    return c.result();
}

int ClientMsgHandler::onFollowMapLink(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String linkName;
    c.readString(linkName);
    return c.result();
}

int ClientMsgHandler::onPickUpItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int value3 = 0;
    c.readInt(value3);
    int value4 = 0;
    c.readInt(value4);
    return c.result();
}

int ClientMsgHandler::onEquipItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int flag = 0;
    c.readInt(flag);
    int backpackSlot = 0;
    c.readInt(backpackSlot);
    int value3 = 0;
    c.readInt(value3);
    int value4 = 0;
    c.readInt(value4);
    int equipmentSlot = 0;
    c.readInt(equipmentSlot);
    return c.result();
}

int ClientMsgHandler::onMoveBackpackItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int flag = 0;
    c.readInt(flag);
    int fromSlot = 0;
    c.readInt(fromSlot);
    int toSlot = 0;
    c.readInt(toSlot);
    return c.result();
}

int ClientMsgHandler::onClearBackpackSlot(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int flag = 0;
    c.readInt(flag);
    int slot = 0;
    c.readInt(slot);
    int value3 = 0;
    c.readInt(value3);
    return c.result();
}

int ClientMsgHandler::onEquipFromSlot(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int equipmentSlot = 0;
    c.readInt(equipmentSlot);
    int backpackSlot = 0;
    c.readInt(backpackSlot);
    return c.result();
}

int ClientMsgHandler::onEditMapNew(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int width = 0;
    c.readInt(width);
    int height = 0;
    c.readInt(height);
    int mapValue = 0;
    c.readInt(mapValue);
    return c.result();
}

int ClientMsgHandler::onEditMapSetLayer(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int cell = 0;
    c.readInt(cell);
    int layer = 0;
    c.readByte(layer);
    int shapeTable = 0;
    c.readInt(shapeTable);
    int shape = 0;
    c.readInt(shape);
    int walkable = 0;
    c.readByte(walkable);
    return c.result();
}

int ClientMsgHandler::onEditMapSave(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String mapName;
    c.readString(mapName);
    return c.result();
}

int ClientMsgHandler::onRequestNamedMap(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String mapName;
    c.readString(mapName);
    return c.result();
}

int ClientMsgHandler::onSaveTable(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int table = 0;
    c.readInt(table);
    return c.result();
}

int ClientMsgHandler::onReserved22(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int table = 0;
    c.readInt(table);
    return c.result();
}

int ClientMsgHandler::onSetTableRow(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int table = 0;
    c.readInt(table);
    int row = 0;
    c.readInt(row);
    int count = 0;
    int values[ClientMsgType::TABLE_ROW_ROOM];
    c.readIntArray(count, values, ClientMsgType::TABLE_ROW_ROOM);
    return c.result();
}

int ClientMsgHandler::onEditMapAddLink(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    LinkRecord link;
    readLink(c, link);
    return c.result();
}

int ClientMsgHandler::onEditMapAddMonsterSource(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int cell = 0;
    c.readInt(cell);
    int level = 0;
    c.readInt(level);
    QEL_String sourceKey;
    c.readString(sourceKey);
    return c.result();
}

int ClientMsgHandler::onEditMapSetCell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int cell = 0;
    c.readInt(cell);
    int marker = 0;
    c.readInt(marker);
    return c.result();
}

int ClientMsgHandler::onDropItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int where = 0;
    c.readInt(where);
    int slot = 0;
    c.readInt(slot);
    return c.result();
}

int ClientMsgHandler::onAttackMelee(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    c.readInt(target);
    return c.result();
}

int ClientMsgHandler::onAttackMissile(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    c.readInt(target);
    return c.result();
}

int ClientMsgHandler::onReserved50(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int value = 0;
    c.readInt(value);
    return c.result();
}

int ClientMsgHandler::onControlEntity(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spriteId = 0;
    c.readInt(spriteId);
    return c.result();
}

int ClientMsgHandler::onReserved55(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onClearUnlockedTiles(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onUnlockTile(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onEditMapAddNpc(MsgCursor& c) {
    // The record reader takes the type byte too.
    MapNpc npc(c.raw());
    if (!npc.isValid()) c.markMalformed();
    return c.result();
}

int ClientMsgHandler::onQuestTalk(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int questNumber = 0;
    c.readInt(questNumber);
    return c.result();
}

int ClientMsgHandler::onDropSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int flag = 0;
    c.readInt(flag);
    int school = 0;
    c.readInt(school);
    int spell = 0;
    c.readInt(spell);
    int kind = 0;
    c.readInt(kind);
    return c.result();
}

int ClientMsgHandler::onReserved64(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int value1 = 0;
    c.readInt(value1);
    int value2 = 0;
    c.readInt(value2);
    int value3 = 0;
    c.readInt(value3);
    return c.result();
}

int ClientMsgHandler::onCastSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    c.readInt(target);
    return c.result();
}

int ClientMsgHandler::onRequestMerchantStock(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int npc = 0;
    c.readInt(npc);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onBuyItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int stockIndex = 0;
    c.readInt(stockIndex);
    return c.result();
}

int ClientMsgHandler::onQuestTurnIn(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String npcName;
    c.readString(npcName);
    return c.result();
}

int ClientMsgHandler::onAddStatPoint(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int pointsLeft = 0;
    c.readInt(pointsLeft);
    int stat = 0;
    c.readInt(stat);
    int amount = 0;
    c.readInt(amount);
    return c.result();
}

int ClientMsgHandler::onAddSkillPoint(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int pointsLeft = 0;
    c.readInt(pointsLeft);
    int skillKey = 0;
    c.readInt(skillKey);
    int amount = 0;
    c.readInt(amount);
    return c.result();
}

int ClientMsgHandler::onRequestSellList(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int npc = 0;
    c.readInt(npc);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onSellItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int value1 = 0;
    c.readInt(value1);
    int value2 = 0;
    c.readInt(value2);
    int position = 0;
    c.readInt(position);
    int flag = 0;
    c.readInt(flag);
    return c.result();
}

int ClientMsgHandler::onApplyPoints(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int statPoints = 0;
    c.readInt(statPoints);
    int skillPoints = 0;
    c.readInt(skillPoints);
    return c.result();
}

int ClientMsgHandler::onCancelQuest(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onGrantGold(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onRequestNpcText(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int textNumber = 0;
    c.readInt(textNumber);
    return c.result();
}

int ClientMsgHandler::onSelectHand(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int handSlot = 0;
    c.readInt(handSlot);
    int activeHand = 0;
    c.readInt(activeHand);
    return c.result();
}

int ClientMsgHandler::onReturnToStart(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int value1 = 0;
    c.readInt(value1);
    int value2 = 0;
    c.readInt(value2);
    return c.result();
}

int ClientMsgHandler::onSelectSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spell = 0;
    c.readInt(spell);
    return c.result();
}

int ClientMsgHandler::onDeselectSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onFamilyAction(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String familyName;
    c.readString(familyName);
    int flag = 0;
    c.readInt(flag);
    return c.result();
}

int ClientMsgHandler::onBoostHero(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onTreasureHoverOn(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onTreasureHoverOff(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onStopMoving(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onRelockTile(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onRequestSpellPictures(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onReserved122(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onSpellAtEntity(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    c.readInt(target);
    int spell = 0;
    c.readInt(spell);
    return c.result();
}

int ClientMsgHandler::onRequestRiddle(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int riddleNumber = 0;
    c.readInt(riddleNumber);
    int value2 = 0;
    c.readInt(value2);
    int value3 = 0;
    c.readInt(value3);
    return c.result();
}

int ClientMsgHandler::onRequestSpellDescription(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spell = 0;
    c.readInt(spell);
    return c.result();
}

int ClientMsgHandler::onSendRegionNotice(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String text;
    c.readString(text);
    return c.result();
}

int ClientMsgHandler::onSpellChargeUsed(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onReserved135(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int value = 0;
    c.readInt(value);
    return c.result();
}

int ClientMsgHandler::onCreateItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int value3 = 0;
    c.readInt(value3);
    int graphic = 0;
    c.readInt(graphic);
    QEL_String name;
    c.readString(name);
    int modifiers[9];
    for (int& m : modifiers) c.readInt(m);
    return c.result();
}

int ClientMsgHandler::onCreateItemByKind(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int value3 = 0;
    c.readInt(value3);
    int quality = 0;
    c.readInt(quality);
    int kind = 0;
    c.readInt(kind);
    int subtype = 0;
    c.readInt(subtype);
    return c.result();
}

int ClientMsgHandler::onPlayCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int level = 0;
    c.readInt(level);
    return c.result();
}

int ClientMsgHandler::onCreateCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String user;
    c.readString(user);
    QEL_String password;
    c.readString(password);
    int slot = 0;
    c.readInt(slot);
    QEL_String characterName;
    c.readString(characterName);
    int gender = 0;
    c.readInt(gender);
    int heroClass = 0;
    c.readInt(heroClass);
    int creationChoice = 0;
    c.readInt(creationChoice);
    int magicSkill = 0;
    c.readInt(magicSkill);
    return c.result();
}

int ClientMsgHandler::onListCharacters(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String user;
    c.readString(user);
    QEL_String password;
    c.readString(password);
    return c.result();
}

int ClientMsgHandler::onSaveCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int slot = 0;
    c.readInt(slot);
    int flag = 0;
    c.readInt(flag);
    int clientValues[6];
    for (int& v : clientValues) c.readInt(v);
    return c.result();
}

int ClientMsgHandler::onRequestQuestStatus(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onQueryTile(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int value3 = 0;
    c.readInt(value3);
    int value4 = 0;
    c.readInt(value4);
    int value5 = 0;
    c.readInt(value5);
    int value6 = 0;
    c.readInt(value6);
    return c.result();
}

int ClientMsgHandler::onTeleport(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    QEL_String mapName;
    c.readString(mapName);
    return c.result();
}

int ClientMsgHandler::onSkillRoll(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int difficulty = 0;
    c.readInt(difficulty);
    int value = 0;
    c.readInt(value);
    int value3 = 0;
    c.readInt(value3);
    int value4 = 0;
    c.readInt(value4);
    return c.result();
}

int ClientMsgHandler::onAddGemToSpellbook(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int backpackSlot = 0;
    c.readInt(backpackSlot);
    return c.result();
}

int ClientMsgHandler::onDropGold(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int amount = 0;
    c.readInt(amount);
    int backpackSlot = 0;
    c.readInt(backpackSlot);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    return c.result();
}

int ClientMsgHandler::onRecalcLevel(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onSpellbookSpaceQuery(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int slot = 0;
    c.readInt(slot);
    int value2 = 0;
    c.readInt(value2);
    int value3 = 0;
    c.readInt(value3);
    return c.result();
}

int ClientMsgHandler::onReserved164(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spriteId = 0;
    c.readByte(spriteId);
    return c.result();
}

int ClientMsgHandler::onUseItem(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spell = 0;
    c.readInt(spell);
    int target = 0;
    c.readInt(target);
    int backpackSlot = 0;
    c.readInt(backpackSlot);
    return c.result();
}

int ClientMsgHandler::onMapChunkAck(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onChangeClass(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int heroClass = 0;
    c.readInt(heroClass);
    return c.result();
}

int ClientMsgHandler::onReserved169(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onPathStep(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0;
    c.readInt(x);
    int y = 0;
    c.readInt(y);
    int event = 0;
    c.readInt(event);
    return c.result();
}

int ClientMsgHandler::onEnterGameAck(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    return c.result();
}

int ClientMsgHandler::onChat(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    c.readInt(target);
    QEL_String text;
    c.readString(text);
    return c.result();
}

int ClientMsgHandler::onItemUsableQuery(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int kind = 0;
    c.readInt(kind);
    int subtype = 0;
    c.readInt(subtype);
    int heroClass = 0;
    c.readInt(heroClass);
    int firstStat = 0;
    c.readInt(firstStat);
    int secondStat = 0;
    c.readInt(secondStat);
    int unused = 0;
    c.readInt(unused);
    int index = 0;
    c.readInt(index);
    return c.result();
}

int ClientMsgHandler::onDeleteSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int spell = 0;
    c.readInt(spell);
    return c.result();
}
