// The client's item records. Every item the client shows (equipment, backpack and chest slots,
// a merchant's stock, the sell list) is a ClientTreasure: the flat record the server sends inside
// its item messages, turned into a display name and one or two lines of modifiers. Spellbook
// entries (potions, gems, herbs) are ClientGem records with their own two texts.
//
// Texts come from the string tables (entry v + 1 is the text of value v): 10 element names,
// 11 spell names, 21 long modifier labels, 34 modifier-row names, 35..41 base names of kinds
// 0..6, 42 quality words, 43 kind names, 48 short modifier labels, 50 key names.
#pragma once

#include "qel/foundation/QEL_String.h"

class QEL_Widget;
class StringTable;
struct MsgReadCursor;

class ClientTreasure {
public:
    // Ints in the item record, before its text.
    static constexpr int RECORD_INTS = 17;
    static constexpr int KIND_POTION = 12, KIND_GEM = 13, KIND_GOLD = 14, KIND_QUEST = 17, KIND_HERB = 18,
                         KIND_KEY = 19;

    QEL_String name, text, line1, line2;
    int kind = -1;
    int subtype = -1;  // the spell number for potions, gems and herbs
    int modifierRow = -1;
    int quality = -1;  // the spell's element for potions, gems and herbs
    int uniqueNumber = 0;
    int modBody = 0, modStrength = 0, modDexterity = 0, modAccuracy = 0, modDefense = 0, modWillPower = 0,
        modConcentration = 0, modMana = 0;
    int modDamage = 0, modTheft = 0;
    int amount = 0;
    int value = 0;
    int picture = 0;
    QEL_String recordText;
    int marked = 0;

    // Reads the item record at the cursor and builds the texts: the bytes consumed, or -1 when
    // the record runs past the message (the record is then left as it was).
    int readFromMsg(MsgReadCursor& cursor);
    // Takes the record from its 17 decoded ints and its text, then builds the texts.
    void setRecord(const int* ints, const QEL_String& recordText);
    // The empty slot: the four identifying ints -1, the unique number 0, name and both lines empty.
    void clearSlot();
    // Builds name, line1 and line2 from the fields, with the client's string table or the given one.
    void buildTexts();
    void buildTexts(const StringTable& table);
    // Non-zero modifiers among the ten.
    int propertyCount() const;
};

class ClientGem {
public:
    ClientGem(int itemId, int spell, int element, int manaCost, int kind, int figure1, int figure2);
    ClientGem(const StringTable& table, int itemId, int spell, int element, int manaCost, int kind,
              int figure1, int figure2);

    QEL_String name, description;
    int itemId, spell, element, manaCost, kind, figure1, figure2;
    int marked = 0;
    QEL_Widget* row = nullptr;  // the spellbook screen's text row of the entry, not owned

private:
    void buildTexts(const StringTable& table);
};
