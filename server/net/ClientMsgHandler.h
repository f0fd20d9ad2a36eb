// The handlers of the client-to-server messages, one per type, and the cursor they read with.
// Every handler gets a cursor at its message's type byte, reads the type byte and its fields and
// returns the number of bytes it read; a field that runs past the payload ends the payload.
#pragma once

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"

class ServedClient;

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
    ClientMsgHandler(ServedClient* client, MsgBuffer* msgBuffer) : client_(client), msgBuffer_(msgBuffer) {}
    ClientMsgHandler(const ClientMsgHandler&) = delete;
    ClientMsgHandler& operator=(const ClientMsgHandler&) = delete;

    // Runs the handler of the message at msg (remaining bytes of the payload from there on).
    // Returns the bytes it consumed (at least 1), MsgCursor::MALFORMED when a field ran past the
    // payload, or UNHANDLED when the type byte has no handler (nothing is read then).
    int dispatch(const unsigned char* msg, int remaining);
    static constexpr int UNHANDLED = -2;

    ServedClient* client() const { return client_; }
    MsgBuffer* msgBuffer() const { return msgBuffer_; }

    int onNoOp(MsgCursor& c);
    int onLogout(MsgCursor& c);
    int onReserved3(MsgCursor& c);
    int onRequestMap(MsgCursor& c);
    int onWalkPath(MsgCursor& c);
    int onSetHeroLocation(MsgCursor& c);
    int onTextNotice(MsgCursor& c);
    int onFollowMapLink(MsgCursor& c);
    int onReserved10(MsgCursor& c);
    int onPickUpItem(MsgCursor& c);
    int onEquipItem(MsgCursor& c);
    int onMoveBackpackItem(MsgCursor& c);
    int onClearBackpackSlot(MsgCursor& c);
    int onEquipFromSlot(MsgCursor& c);
    int onEditMapNew(MsgCursor& c);
    int onEditMapSetLayer(MsgCursor& c);
    int onEditMapSave(MsgCursor& c);
    int onRequestNamedMap(MsgCursor& c);
    int onSaveTable(MsgCursor& c);
    int onReserved22(MsgCursor& c);
    int onSetTableRow(MsgCursor& c);
    int onEditMapAddLink(MsgCursor& c);
    int onEditMapAddMonsterSource(MsgCursor& c);
    int onEditMapSetCell(MsgCursor& c);
    int onDropItem(MsgCursor& c);
    int onAttackMelee(MsgCursor& c);
    int onAttackMissile(MsgCursor& c);
    int onReserved50(MsgCursor& c);
    int onControlEntity(MsgCursor& c);
    int onReserved55(MsgCursor& c);
    int onClearUnlockedTiles(MsgCursor& c);
    int onUnlockTile(MsgCursor& c);
    int onEditMapAddNpc(MsgCursor& c);
    int onQuestTalk(MsgCursor& c);
    int onDropSpell(MsgCursor& c);
    int onReserved64(MsgCursor& c);
    int onCastSpell(MsgCursor& c);
    int onRequestClassDefaults(MsgCursor& c);
    int onRequestMerchantStock(MsgCursor& c);
    int onBuyItem(MsgCursor& c);
    int onQuestTurnIn(MsgCursor& c);
    int onAddStatPoint(MsgCursor& c);
    int onAddSkillPoint(MsgCursor& c);
    int onRequestSellList(MsgCursor& c);
    int onSellItem(MsgCursor& c);
    int onApplyPoints(MsgCursor& c);
    int onCancelQuest(MsgCursor& c);
    int onGrantGold(MsgCursor& c);
    int onRequestNpcText(MsgCursor& c);
    int onSelectHand(MsgCursor& c);
    int onReturnToStart(MsgCursor& c);
    int onSelectSpell(MsgCursor& c);
    int onDeselectSpell(MsgCursor& c);
    int onFamilyAction(MsgCursor& c);
    int onBoostHero(MsgCursor& c);
    int onTreasureHoverOn(MsgCursor& c);
    int onTreasureHoverOff(MsgCursor& c);
    int onPing(MsgCursor& c);
    int onHeartbeatReply(MsgCursor& c);
    int onStopMoving(MsgCursor& c);
    int onRelockTile(MsgCursor& c);
    int onRequestSpellPictures(MsgCursor& c);
    int onReserved122(MsgCursor& c);
    int onSpellAtEntity(MsgCursor& c);
    int onRequestRiddle(MsgCursor& c);
    int onRequestSpellDescription(MsgCursor& c);
    int onSendRegionNotice(MsgCursor& c);
    int onSpellChargeUsed(MsgCursor& c);
    int onRequestGameData(MsgCursor& c);
    int onReserved135(MsgCursor& c);
    int onCreateItem(MsgCursor& c);
    int onCreateItemByKind(MsgCursor& c);
    int onPlayCharacter(MsgCursor& c);
    int onCreateCharacter(MsgCursor& c);
    int onListCharacters(MsgCursor& c);
    int onSaveCharacter(MsgCursor& c);
    int onRequestQuestStatus(MsgCursor& c);
    int onQueryTile(MsgCursor& c);
    int onTeleport(MsgCursor& c);
    int onSkillRoll(MsgCursor& c);
    int onAddGemToSpellbook(MsgCursor& c);
    int onDropGold(MsgCursor& c);
    int onRecalcLevel(MsgCursor& c);
    int onSpellbookSpaceQuery(MsgCursor& c);
    int onReserved164(MsgCursor& c);
    int onUseItem(MsgCursor& c);
    int onGameCommand(MsgCursor& c);
    int onMapChunkAck(MsgCursor& c);
    int onChangeClass(MsgCursor& c);
    int onReserved169(MsgCursor& c);
    int onPathStep(MsgCursor& c);
    int onClientVersion(MsgCursor& c);
    int onEnterGameAck(MsgCursor& c);
    int onChat(MsgCursor& c);
    int onItemUsableQuery(MsgCursor& c);
    int onDeleteSpell(MsgCursor& c);

private:
    ServedClient* client_;
    MsgBuffer* msgBuffer_;
};
