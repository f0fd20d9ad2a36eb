// The server-to-client message catalogue and its handlers. Every type the client understands has
// one row: its name, the layout of its fields and, where the client acts on it, the operation
// that does. A handler is given the address of its type byte and the end of the payload and
// returns the bytes it consumed, type byte included, also when it then ignores the message; -1
// when a field runs past the payload or a count or length is out of range, which ends the
// processing of the packet. Types that have no row are skipped one byte at a time by the
// dispatcher (ClientGlobals::processServerMessages).
//
// Field layouts: one letter per field, a number in front repeats it.
//   i int (4 bytes little-endian)     b byte     s string (int size with the NUL, then the bytes)
//   a int array (int count 0..1000, then the ints)
//   r item record (17 ints, then a string)
//   z a byte sub-code, followed by two ints only when it is 34
// The client's own screens, dialogs and map read the decoded fields; rows without an operation
// are read and dropped until those pieces exist.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qel/foundation/QEL_String.h"

class ClientGlobals;
class SpecialQuest;

// The fields of one message in the order they came: ints (an int array as its count, then its
// values; a byte as an int) and strings.
struct MsgFields {
    std::vector<int> ints;
    std::vector<QEL_String> strings;
    void clear() {
        ints.clear();
        strings.clear();
    }
};

class ServerMessageHandlers {
public:
    ServerMessageHandlers();
    ~ServerMessageHandlers();
    using Action = void (ServerMessageHandlers::*)(ClientGlobals& g, const MsgFields& f);
    struct Entry {
        int type;
        const char* name;
        const char* layout;
        Action act;
    };

    // The row of a type byte; null when the type has no handler.
    static const Entry* find(int type);
    // Every row, in type order.
    static const std::vector<Entry>& catalogue();

    // Reads the message at `at` (its type byte) up to `end` and acts on it: the bytes consumed,
    // or -1 for a malformed message. fields is the caller's scratch record.
    int handle(ClientGlobals& g, const unsigned char* at, const unsigned char* end, MsgFields& fields);
    // How many messages of the type have been handled whole so far (for the script driver: some
    // answers, such as CHARACTER_SAVED, change nothing else a script could see).
    uint32_t handledCount(int type) const { return type >= 0 && type < 256 ? handled_[type] : 0; }
    // The layout reader alone: the bytes of the fields after the type byte, or -1.
    static int readFields(const char* layout, const unsigned char* at, const unsigned char* end,
                          MsgFields& fields);

    // The operations of this piece; the later screens and dialogs add theirs.
    void heartbeat(ClientGlobals& g, const MsgFields& f);
    void serverText(ClientGlobals& g, const MsgFields& f);
    void combatRelease(ClientGlobals& g, const MsgFields& f);

    // The hero's belongings: equipment, backpack, gold and the spellbook (BelongingsHandlers.cpp).
    void equipmentItem(ClientGlobals& g, const MsgFields& f);
    void backpackItem(ClientGlobals& g, const MsgFields& f);
    void backpackItemLoaded(ClientGlobals& g, const MsgFields& f);
    void backpackItemRecord(ClientGlobals& g, const MsgFields& f);
    void itemSlotCleared(ClientGlobals& g, const MsgFields& f);
    void itemEquipped(ClientGlobals& g, const MsgFields& f);
    void goldPile(ClientGlobals& g, const MsgFields& f);
    void backpackItemRemoved(ClientGlobals& g, const MsgFields& f);
    void backpackFull(ClientGlobals& g, const MsgFields& f);
    void spellbookSpace(ClientGlobals& g, const MsgFields& f);
    void spellAdded(ClientGlobals& g, const MsgFields& f);
    void spellbookReset(ClientGlobals& g, const MsgFields& f);
    void spellbookEnd(ClientGlobals& g, const MsgFields& f);
    void spellRemoved(ClientGlobals& g, const MsgFields& f);
    void spellPictures(ClientGlobals& g, const MsgFields& f);
    void spellDescription(ClientGlobals& g, const MsgFields& f);
    void spellCast(ClientGlobals& g, const MsgFields& f);

    // Texts, quest offers and teleports (TextHandlers.cpp).
    void messageBox(ClientGlobals& g, const MsgFields& f);
    void npcTextBox(ClientGlobals& g, const MsgFields& f);
    void textLine(ClientGlobals& g, const MsgFields& f);
    void questRecord(ClientGlobals& g, const MsgFields& f);
    void noQuest(ClientGlobals& g, const MsgFields& f);
    void mapLinkError(ClientGlobals& g, const MsgFields& f);
    void gmTeleport(ClientGlobals& g, const MsgFields& f);
    void returnPosition(ClientGlobals& g, const MsgFields& f);

    // Locked map links: riddles, tile status and skill checks (LinkHandlers.cpp).
    void riddle(ClientGlobals& g, const MsgFields& f);
    void tileStatus(ClientGlobals& g, const MsgFields& f);
    void skillRollResult(ClientGlobals& g, const MsgFields& f);

    // Merchant stock and sell list (TradeHandlers.cpp).
    void merchantStockBegin(ClientGlobals& g, const MsgFields& f);
    void merchantStockItem(ClientGlobals& g, const MsgFields& f);
    void merchantStockEnd(ClientGlobals& g, const MsgFields& f);
    void itemUsable(ClientGlobals& g, const MsgFields& f);
    void sellListBegin(ClientGlobals& g, const MsgFields& f);
    void sellListItem(ClientGlobals& g, const MsgFields& f);
    void sellListEnd(ClientGlobals& g, const MsgFields& f);

    // Fights and effects on the figures (CombatHandlers.cpp).
    void meleeAttack(ClientGlobals& g, const MsgFields& f);
    void missileAttack(ClientGlobals& g, const MsgFields& f);
    void meleeResult(ClientGlobals& g, const MsgFields& f);
    void entityKilled(ClientGlobals& g, const MsgFields& f);
    void spellEffect(ClientGlobals& g, const MsgFields& f);
    void spriteTransform(ClientGlobals& g, const MsgFields& f);
    void spriteSpeed(ClientGlobals& g, const MsgFields& f);
    void spriteHitPoints(ClientGlobals& g, const MsgFields& f);
    void spellResisted(ClientGlobals& g, const MsgFields& f);

    // The quest offer waiting for its text, owned here until it is replaced or refused.
    const SpecialQuest* pendingQuest() const { return pendingQuest_.get(); }
    int questPending() const { return questPending_; }

private:
    // The message being handled, from its type byte (for the records read whole).
    const unsigned char* current_ = nullptr;
    const unsigned char* currentEnd_ = nullptr;
    // The pieces of an NPC or quest text received so far.
    QEL_String textAccumulator_;
    int questPending_ = 0;
    int specialQuestPending_ = 0;
    std::unique_ptr<SpecialQuest> pendingQuest_;
    std::array<uint32_t, 256> handled_{};
};
