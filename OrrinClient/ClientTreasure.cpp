/*
 * Decodes item records and composes the wording shown for them. A record comes in through
 * readFromMsg, goes to setRecord as decoded ints and a text, and ends in buildTexts, which derives
 * name, line1 and line2 from the fields. Code that changes a field directly has to call buildTexts
 * again, because the texts are stored, not computed on reading. ClientGem takes its values in the
 * constructor and builds its two texts there. Both classes look their words up in the string
 * tables.
 */
#include "OrrinClient/ClientTreasure.h"

#include <cstdio>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/StringTable.h"

namespace {

constexpr int ELEMENT_NAMES = 10, SPELL_NAMES = 11, LONG_LABELS = 21, MODIFIER_ROWS = 34, BASE_NAMES = 35,
              QUALITY_WORDS = 42, KIND_NAMES = 43, SHORT_LABELS = 48, KEY_NAMES = 50;
// The kind-name entry of the word "Gem".
constexpr int GEM_WORD = 14;
constexpr int FIRST_KEY_SUBTYPE = 122;
// Up to this many modifier pieces go to the first line.
constexpr int FIRST_LINE_PIECES = 3;

// Entry `entry` of a table; a missing entry is an empty piece.
const char* entryText(const StringTable& t, int table, int entry) {
    // A missing entry comes back as one shared object, so its address is compared and not its
    // text.
    const QEL_String& s = t.getString(table, entry);
    return &s == &StringTable::nothing() ? "" : s.getText();
}

// The text of value v: entry v + 1.
const char* valueText(const StringTable& t, int table, int value) {
    return entryText(t, table, value + 1);
}

}  // namespace

int ClientTreasure::readFromMsg(MsgReadCursor& c) {
    const unsigned char* start = c.at;
    // Everything is read into locals first, so a short message returns -1 before any field is
    // touched. The cursor may have moved by then.
    int ints[RECORD_INTS];
    QEL_String s;
    for (int& v : ints)
        if (!readInt(c, v)) return -1;
    if (!readString(c, s)) return -1;
    setRecord(ints, s);
    return static_cast<int>(c.at - start);
}

void ClientTreasure::setRecord(const int* v, const QEL_String& s) {
    // This list is the order of the ints in the message: v[0] is kind and v[16] is value. Moving
    // an entry gives the field another field's number.
    int* fields[RECORD_INTS] = {
        &kind,        &subtype,      &modifierRow, &quality,    &uniqueNumber, &modBody,
        &modStrength, &modDexterity, &modAccuracy, &modDefense, &modWillPower, &modConcentration,
        &modMana,     &modDamage,    &modTheft,    &amount,     &value};
    for (int k = 0; k < RECORD_INTS; ++k) *fields[k] = v[k];
    recordText = s;
    buildTexts();
}

void ClientTreasure::clearSlot() {
    kind = subtype = modifierRow = quality = -1;
    uniqueNumber = 0;
    name = "";
    line1 = "";
    line2 = "";
}

int ClientTreasure::propertyCount() const {
    int n = 0;
    for (int m : {modBody, modStrength, modDexterity, modAccuracy, modDefense, modWillPower, modConcentration,
                  modMana, modDamage, modTheft})
        n += m != 0;
    return n;
}

void ClientTreasure::buildTexts() {
    buildTexts(stringTable());
}

void ClientTreasure::buildTexts(const StringTable& t) {
    line1 = "";
    line2 = "";
    std::string n;
    if (kind == KIND_GOLD) {
        name = (std::to_string(amount) + " Gold Pieces").c_str();
        return;
    }
    if (kind == KIND_KEY) {
        // Subtype 122 becomes value 0 and reads entry 1; subtype 125 reads entry 4.
        name = (std::string(valueText(t, KEY_NAMES, subtype - FIRST_KEY_SUBTYPE)) + " Key").c_str();
        return;
    }
    if (kind == KIND_QUEST) {
        name = recordText;
        return;
    }
    // A unique item takes its whole name from the record text but still gets the modifier lines
    // below, unlike gold, keys and quest items.
    if (uniqueNumber != 0) {
        n = recordText.getText();
    } else {
        // Quality 0 or -1 adds no word, and the name then starts with the joining space added
        // further down.
        if (quality >= 1) n = valueText(t, QUALITY_WORDS, quality);
        std::string w;
        if (kind >= 0 && kind <= 6) {
            // Each of these kinds has its own table: kind 3 with subtype 4 reads entry 5 of table
            // 38.
            w = valueText(t, BASE_NAMES + kind, subtype);
        } else if (kind == KIND_POTION || kind == KIND_HERB) {
            // Quality holds the element here, so the quality word picked above is dropped.
            n.clear();
            w = std::string(valueText(t, KIND_NAMES, kind)) + " of " + valueText(t, SPELL_NAMES, subtype);
        } else if (kind == KIND_GEM) {
            n.clear();
            w = std::string(valueText(t, ELEMENT_NAMES, quality)) + " " + entryText(t, KIND_NAMES, GEM_WORD) +
                " of " + valueText(t, SPELL_NAMES, subtype);
        } else {
            w = valueText(t, KIND_NAMES, kind);
        }
        n += " " + w;
        if (modifierRow >= 0) n += std::string(" ") + valueText(t, MODIFIER_ROWS, modifierRow);
    }
    name = n.c_str();

    // Labels by their entry: the long ones for up to two modifiers, else the short ones.
    const int labels = propertyCount() <= 2 ? LONG_LABELS : SHORT_LABELS;
    // The second number is the label's entry in either label table. It can't be derived from the
    // position: 7 comes before 6, and the last two jump to 12 and 13.
    const std::pair<int, int> mods[] = {
        {modBody, 1},      {modStrength, 2},      {modDexterity, 3}, {modAccuracy, 4}, {modDefense, 5},
        {modWillPower, 7}, {modConcentration, 6}, {modMana, 8},      {modDamage, 12},  {modTheft, 13}};
    std::string l1, l2;
    // Counts the pieces written so far: with five modifiers, three go to line1 and two to line2.
    int pieces = 0;
    for (auto [v, entry] : mods) {
        if (v == 0) continue;
        char piece[48];
        // The percent sign is passed as an argument so that it prints literally. A negative value
        // brings its own minus: 5 gives "+5% " and -3 gives "-3% ".
        std::snprintf(piece, sizeof piece, "%s%d%s ", v > 0 ? "+" : "", v, "%");
        std::string p = std::string(piece) + entryText(t, labels, entry) + " ";
        (pieces++ < FIRST_LINE_PIECES ? l1 : l2) += p;
    }
    line1 = l1.c_str();
    line2 = l2.c_str();
}

ClientGem::ClientGem(int itemId, int spell, int element, int manaCost, int kind, int figure1, int figure2)
    : ClientGem(stringTable(), itemId, spell, element, manaCost, kind, figure1, figure2) {}

ClientGem::ClientGem(const StringTable& t, int itemId_, int spell_, int element_, int manaCost_, int kind_,
                     int figure1_, int figure2_)
    : itemId(itemId_),
      spell(spell_),
      element(element_),
      manaCost(manaCost_),
      kind(kind_),
      figure1(figure1_),
      figure2(figure2_) {
    buildTexts(t);
}

void ClientGem::buildTexts(const StringTable& t) {
    const QEL_String& s = t.getString(SPELL_NAMES, spell + 1);
    const QEL_String& e = t.getString(ELEMENT_NAMES, element + 1);
    // Both words must exist, even for a potion or herb, whose name leaves the element out.
    if (&s == &StringTable::nothing() || &e == &StringTable::nothing()) {
        diagOut("WARNING ***** Unrecognized gem in ClientGem\n\n");
        name = "Unrecognized Gem";
        description = "";
        return;
    }
    const std::string sp = s.getText(), el = e.getText();
    if (kind == ClientTreasure::KIND_POTION || kind == ClientTreasure::KIND_HERB) {
        name = ((kind == ClientTreasure::KIND_POTION ? "Potion of " : "Herb of ") + sp + "   ").c_str();
        description = "";
        return;
    }
    // A wrong kind is only logged; the entry still gets the gem wording below.
    if (kind != ClientTreasure::KIND_GEM) diagOut("WARNING ***** Invalid gem type in ClientGem\n\n");
    name = (el + " Gem of " + sp + "   ").c_str();
    description = (el + " Spell of " + sp + "   ").c_str();
}
