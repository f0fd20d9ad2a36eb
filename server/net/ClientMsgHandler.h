// The handlers of the client-to-server messages and the cursor they read with. Every handler
// gets a cursor at its message's type byte, reads the type byte and its fields and returns the
// number of bytes it read; a field that runs past the payload ends the payload.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterStore.h"
#include "server/net/RateLimit.h"

class Hero;
class MapNpc;
class Merchant;
class ServedClient;
class ShapeMap;

// What a message that logs in goes on to do once its account is proved.
struct LoginFollowUp {
    enum class Kind { LIST, CREATE, ENTER };
    Kind kind = Kind::LIST;
    NewCharacter request;  // CREATE: the character to make
    int slot = 0;          // ENTER: the character to play
};

// A read cursor over the rest of one received payload, on the message buffer's readers. After
// the first malformed field the cursor is spent: every further read fails, so a handler can read
// its fields in a row and look at the outcome once.
class MsgCursor {
public:
    MsgCursor(const unsigned char* at, int remaining) : start_(at), cursor_(at, remaining) {}

    bool readByte(int& value) { return check(!failed_ && ::readByte(cursor_, value)); }
    bool readInt(int& value) { return check(!failed_ && ::readInt(cursor_, value)); }
    bool readString(QEL_String& text) { return check(!failed_ && ::readString(cursor_, text)); }
    // room: how many ints values can take; a longer array is malformed.
    bool readIntArray(int& count, int* values, int room) {
        return check(!failed_ && ::readIntArray(cursor_, count, values, room));
    }
    bool readPath(QEL_Path& path) { return check(!failed_ && ::readPath(cursor_, path)); }

    bool ok() const { return !failed_; }
    int consumed() const { return static_cast<int>(cursor_.at - start_); }
    // What a handler returns: the bytes read, or MALFORMED.
    int result() const { return failed_ ? MALFORMED : consumed(); }
    // For record readers that take the message buffer's cursor themselves; a reader that fails
    // on it must call markMalformed.
    MsgReadCursor& raw() { return cursor_; }
    void markMalformed() { failed_ = true; }

    static constexpr int MALFORMED = -1;

private:
    bool check(bool good) {
        if (!good) failed_ = true;
        return good;
    }

    const unsigned char* start_;
    MsgReadCursor cursor_;
    bool failed_ = false;
};

class ClientMsgHandler {
public:
    ClientMsgHandler(ServedClient* client, MsgBuffer* msgBuffer);
    // Deletes the edit map.
    ~ClientMsgHandler();
    ClientMsgHandler(const ClientMsgHandler&) = delete;
    ClientMsgHandler& operator=(const ClientMsgHandler&) = delete;

    // Runs the handler of the message at msg (remaining bytes of the payload from there on).
    // Returns the bytes it consumed (at least 1), MsgCursor::MALFORMED when a field ran past the
    // payload, or UNHANDLED when the type byte has no handler (nothing is read then).
    int dispatch(const unsigned char* msg, int remaining);
    static constexpr int UNHANDLED = -2;

    ServedClient* client() const { return client_; }
    MsgBuffer* msgBuffer() const { return msgBuffer_; }

    // The handler of every type whose effect is not built yet: reads the type byte and the
    // fields its row of CLIENT_MSG_LAYOUTS lists, and nothing more. A type that gets real
    // handling replaces its table entry with a named method of its own, which reads its fields
    // by name. Returns like dispatch (UNHANDLED for a type without a row).
    int decodeOnly(MsgCursor& c);

    // Types with an effect of their own.
    int onNoOp(MsgCursor& c);
    int onLogout(MsgCursor& c);
    int onReserved3(MsgCursor& c);
    int onRequestClassDefaults(MsgCursor& c);
    int onPing(MsgCursor& c);
    int onHeartbeatReply(MsgCursor& c);
    int onRequestGameData(MsgCursor& c);
    int onClientVersion(MsgCursor& c);
    // Map download (MapHandlers.cpp).
    int onPlayCharacter(MsgCursor& c);
    int onMapChunkAck(MsgCursor& c);
    // Characters of an account (CharacterHandlers.cpp).
    int onListCharacters(MsgCursor& c);
    int onCreateCharacter(MsgCursor& c);

    // Map requests, links and travel (TravelHandlers.cpp).
    // REQUEST_MAP and REQUEST_NAMED_MAP.
    int onRequestMap(MsgCursor& c);
    int onFollowMapLink(MsgCursor& c);
    int onGameCommand(MsgCursor& c);
    int onSetHeroLocation(MsgCursor& c);
    int onTeleport(MsgCursor& c);
    int onReturnToStart(MsgCursor& c);
    // Entering the world and saving (EnterWorldHandlers.cpp).
    int onSaveCharacter(MsgCursor& c);
    // GAME_COMMAND 142: the account's character of that slot enters the start region.
    void enterWorld(const QEL_String& user, const QEL_String& password, int slot);
    // GAME_COMMAND 142's log-in (CharacterHandlers.cpp): true when the session holds the account
    // and the slot is one; false when not (with a diagnostic), or when the password went to the
    // password workers, after which the entry runs again with the answer.
    bool accountReadyToEnter(const QEL_String& user, const QEL_String& password, int slot);
    // Walking and fighting (CombatHandlers.cpp).
    int onWalkPath(MsgCursor& c);
    int onPathStep(MsgCursor& c);
    int onStopMoving(MsgCursor& c);
    int onAttackMelee(MsgCursor& c);
    int onAttackMissile(MsgCursor& c);
    int onControlEntity(MsgCursor& c);
    // The hero the session's messages act on: its own, or the one it handed its client to.
    Hero* actingHero() const;
    // Chat and the region notice (ChatHandlers.cpp).
    int onChat(MsgCursor& c);
    int onSendRegionNotice(MsgCursor& c);

    // Hero development, quests, NPC texts, riddles, skill rolls and closed cells
    // (DevelopmentHandlers.cpp).
    int onAddStatPoint(MsgCursor& c);
    int onAddSkillPoint(MsgCursor& c);
    int onApplyPoints(MsgCursor& c);
    int onChangeClass(MsgCursor& c);
    int onFamilyAction(MsgCursor& c);
    int onBoostHero(MsgCursor& c);
    int onQuestTalk(MsgCursor& c);
    int onQuestTurnIn(MsgCursor& c);
    int onCancelQuest(MsgCursor& c);
    int onRequestQuestStatus(MsgCursor& c);
    int onRequestNpcText(MsgCursor& c);
    int onRequestRiddle(MsgCursor& c);
    int onSkillRoll(MsgCursor& c);
    int onClearUnlockedTiles(MsgCursor& c);
    int onUnlockTile(MsgCursor& c);
    int onRelockTile(MsgCursor& c);
    int onQueryTile(MsgCursor& c);

    // Map and table editing (EditHandlers.cpp). The dispatcher runs these only while
    // editingAllowed() holds.
    int onEditMapNew(MsgCursor& c);
    int onEditMapSetLayer(MsgCursor& c);
    int onEditMapSetCell(MsgCursor& c);
    int onEditMapAddLink(MsgCursor& c);
    int onEditMapAddMonsterSource(MsgCursor& c);
    int onEditMapAddNpc(MsgCursor& c);
    int onEditMapSave(MsgCursor& c);
    int onSaveTable(MsgCursor& c);
    int onSetTableRow(MsgCursor& c);
    // A blank edit map of width x height cells replaces the present one; any size outside
    // 2..500 wide or 1..500 high keeps it.
    void newEditMap(int width, int height, int mapValue);
    ShapeMap* editMap() const { return editMap_.get(); }
    // The operator's client-editing setting is on and the client's peer is this machine.
    bool editingAllowed() const;
    // An editing message that editingAllowed() refused: consumed without effect; the first
    // refusal of each type is logged.
    int refuseEditing(MsgCursor& c, int type);

    // Items on the ground, backpack and equipment, spellbook, gold, item creation and the
    // usable query (ItemHandlers.cpp).
    int onPickUpItem(MsgCursor& c);
    int onDropItem(MsgCursor& c);
    // TREASURE_HOVER_ON and TREASURE_HOVER_OFF.
    int onTreasureHover(MsgCursor& c);
    int onEquipItem(MsgCursor& c);
    int onMoveBackpackItem(MsgCursor& c);
    int onClearBackpackSlot(MsgCursor& c);
    int onEquipFromSlot(MsgCursor& c);
    int onSelectHand(MsgCursor& c);
    int onAddGemToSpellbook(MsgCursor& c);
    int onSpellbookSpaceQuery(MsgCursor& c);
    int onDropSpell(MsgCursor& c);
    int onSelectSpell(MsgCursor& c);
    int onDeselectSpell(MsgCursor& c);
    int onDeleteSpell(MsgCursor& c);
    int onRequestSpellPictures(MsgCursor& c);
    int onRequestSpellDescription(MsgCursor& c);
    int onDropGold(MsgCursor& c);
    int onRecalcLevel(MsgCursor& c);
    int onGrantGold(MsgCursor& c);
    int onCreateItem(MsgCursor& c);
    int onCreateItemByKind(MsgCursor& c);
    int onItemUsableQuery(MsgCursor& c);
    // Casting, using potions, herbs and gems, and the traps of map links (SpellHandlers.cpp).
    int onCastSpell(MsgCursor& c);
    int onSpellChargeUsed(MsgCursor& c);
    int onUseItem(MsgCursor& c);
    int onSpellAtEntity(MsgCursor& c);
    // Merchants and selling (MerchantHandlers.cpp).
    int onRequestMerchantStock(MsgCursor& c);
    int onBuyItem(MsgCursor& c);
    int onRequestSellList(MsgCursor& c);
    int onSellItem(MsgCursor& c);
    // The merchant at half-grid (x, y) of the hero's map when the hero stands near enough to
    // trade with it; null otherwise (one farther away is refused with a line naming what).
    Merchant* merchantInReach(Hero* hero, int x, int y, const char* what);

    // The map of that name, loaded when it is not, with MAP_START sent to the client and the map
    // recorded as a travel target; null when it can be neither found nor loaded, or when the
    // name is not a plain file name. The map the client is downloading is returned as it is,
    // its download going on unchanged.
    ShapeMap* openMap(const QEL_String& name);
    // The answer to a map that cannot be provided: a message box for the player and the place to
    // go back to (RETURN_POSITION), which the client may then ask for with TELEPORT. After a map
    // link the way back leads to the map the hero left. Nothing without a hero.
    void sendMapError(bool afterLink);

    // Some NPC of the hero's map for which matches holds stands near the hero (NpcReach.h); when
    // none does, a line naming what refuses the message.
    bool npcNear(const Hero& hero, const std::function<bool(const MapNpc&)>& matches, const char* what);

    // The account this session has logged in to.
    AccountSession account;
    // The last CLIENT_VERSION named the server's version; nobody enters the world before.
    bool versionPassed = false;

    // While the password worker checks this session's log-in, the session's later messages wait
    // (the dispatcher stops before them), so that they still run after it, in order.
    bool accountCheckPending() const { return checkPending_; }
    // World thread: the worker's answer to the log-in of a LIST_CHARACTERS, CREATE_CHARACTER or
    // GAME_COMMAND 142; continues that message's work. serial names the check. False when no
    // one waits for the answer: it was meant for an earlier session of the same client id, or
    // the session is leaving.
    bool accountChecked(uint64_t serial, AccountCheck& check, const LoginFollowUp& next);

private:
    ServedClient* client_;
    MsgBuffer* msgBuffer_;
    uint64_t pongedPayload_ = 0;  // the payload whose PINGs were answered
    bool checkPending_ = false;
    uint64_t checkSerial_ = 0;  // the pending check's
    std::unique_ptr<ShapeMap> editMap_;
    std::bitset<256> refusalLogged_;  // by message type
    // The last melee blow the session asked for: its hero and tick count.
    bool meleeBlowSeen_ = false;
    int meleeHero_ = 0;
    uint32_t lastMeleeTick_ = 0;
    SenderRate chatRate_;  // chat and region notices of this session
    // Where the merchant of the last sell list stands (half-grid); SELL_ITEM sells to it.
    struct SellList {
        bool sent = false;
        int x = 0;
        int y = 0;
    } sellList_;
    // The last spell gem this session cast: its hero and tick count.
    bool gemCastSeen_ = false;
    int gemCastHero_ = 0;
    uint32_t lastGemCastTick_ = 0;
    // A spell gem may be cast again (the time is taken when it may).
    bool gemCastAllowed(const Hero* hero);

    // Logs the session in for a character message: true with result set when that is settled
    // now; false when the check went to the password worker (accountChecked follows).
    bool startLogin(const QEL_String& name, const QEL_String& password, const LoginFollowUp& next,
                    AccountResult& result);
    // LIST_CHARACTERS and CREATE_CHARACTER once the log-in is settled.
    void afterLogin(AccountResult result, const LoginFollowUp& next);
    void sendCharacterList();
    // Whether this session may have a message of that many bytes passed on to others now; a
    // refusal is logged under what.
    bool chatAllowed(const char* what, int bytes);

    // Whether GAME_COMMAND 142 for the slot goes on to build a hero (EnterWorldHandlers.cpp).
    bool entryAllowed(int slot);
    // Entries that build a hero: a few at once, then one every ten seconds.
    TokenBucket entries_{0.1, 3};
};
