// Item records as the server sends them, and the names and modifier lines built from them.
#include <gtest/gtest.h>

#include "OrrinClient/ClientTreasure.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/graphics/StringTable.h"
#include "tests/OrrinClient/ItemStrings.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// The fixture takes its string table at construction, before SetUp runs, so the options have to be
// ready inside a member initializer. Hence a function that returns them.
GraphicsFixture::Options withItemStrings() {
    GraphicsFixture::Options o;
    o.stringTable = itemStrings();
    return o;
}

// Members are built in order: first the graphics fixture with its item strings, then the
// StringTable that SetUp loads. Items must be created after that, in the test body, because their
// texts are built as soon as the record is set.
class ClientTreasureTest : public ::testing::Test {
protected:
    void SetUp() override { strings.load(); }
    GraphicsFixture fx{withItemStrings()};
    StringTable strings;
};

// The ten modifiers in record order: body, strength, dexterity, accuracy, defense, will power,
// concentration, mana, damage, theft.
struct Mods {
    // Values left out of a braced list are zero, so {{4}} means body 4 and nothing else.
    int v[10] = {};
};

// Lays the arguments out as the server's record: kind, subtype, row, quality and unique number at
// 0 to 4, the ten modifiers at 5 to 14, the amount at 15. The last int, the value at 16, stays
// zero. setRecord also builds the texts, so the returned item is ready to compare.
ClientTreasure item(int kind, int subtype, int row, int quality, int unique = 0, Mods m = {}, int amount = 0,
                    const char* text = "") {
    ClientTreasure t;
    int ints[ClientTreasure::RECORD_INTS] = {kind, subtype, row, quality, unique};
    for (int k = 0; k < 10; ++k) ints[5 + k] = m.v[k];
    ints[15] = amount;
    t.setRecord(ints, text);
    return t;
}

// An ordinary name is quality, blank, base word, blank, row word. Quality 0 is an empty word,
// which explains the leading blank in " Mace", and a record whose three words are all missing
// leaves just the two blanks. Two modifiers fit line one with long labels; four switch to short
// labels, three on line one and the fourth on line two.
TEST_F(ClientTreasureTest, NamesAndLinesByKind) {
    struct Case {
        const char* what;
        ClientTreasure t;
        const char *name, *line1, *line2;
    } cases[] = {
        {"gold", item(14, 0, -1, 0, 0, {}, 250), "250 Gold Pieces", "", ""},
        {"quality 0, no row: the base word after a blank", item(2, 1, -1, 0), " Mace", "", ""},
        {"quality word, base word, row", item(2, 0, 1, 2), "Superior Axe of Speed", "", ""},
        {"two modifiers take the long labels", item(2, 2, -1, 0, 0, {{0, 5, 0, 0, -2}}), " Flail",
         "+5% Strength -2% Defense ", ""},
        {"four modifiers take the short ones, the fourth on the second line",
         item(2, 2, -1, 0, 0, {{1, 0, 3, 0, 0, 0, 0, 0, 7, -4}}), " Flail", "+1% BP +3% Dex +7% Dmg ",
         "-4% Thf "},
        {"will power before concentration", item(9, 0, -1, 1, 0, {{0, 0, 0, 0, 0, 2, 6, 0}}), "Fine Ring",
         "+2% Will Power +6% Concentration ", ""},
        {"a unique item keeps the server's name and gets its lines",
         item(2, 0, 1, 3, 7, {{0, 0, 0, 0, 0, 0, 0, 0, 3}}, 0, "Doomblade"), "Doomblade", "+3% Damage ", ""},
        {"quest item", item(17, 0, 2, 3, 0, {{4}}, 0, "Old Letter"), "Old Letter", "", ""},
        {"key", item(19, 123, -1, 0), "Gold Key", "", ""},
        {"potion", item(12, 1, -1, 0), " Potion of Heal", "", ""},
        {"herb", item(18, 3, -1, 2), " Herb of Storm", "", ""},
        {"gem: element, the gem word, spell", item(13, 3, -1, 1), " Water Gem of Storm", "", ""},
        {"entries the table lacks are empty pieces", item(2, 40, 9, 8), "  ", "", ""},
    };
    for (Case& c : cases) {
        EXPECT_STREQ(c.t.name.getText(), c.name) << c.what;
        EXPECT_STREQ(c.t.line1.getText(), c.line1) << c.what;
        EXPECT_STREQ(c.t.line2.getText(), c.line2) << c.what;
        // Building again gives the same texts.
        ClientTreasure again = c.t;
        // Rebuilding a finished item must replace its texts. If buildTexts appended to them, the
        // modifier lines would double here.
        again.buildTexts();
        EXPECT_STREQ(again.name.getText(), c.name) << c.what;
        EXPECT_STREQ(again.line1.getText(), c.line1) << c.what;
        EXPECT_STREQ(again.line2.getText(), c.line2) << c.what;
    }
    // The count is of modifiers that are not zero, whatever their sign: 1, 3, 7 and -4 make 4.
    EXPECT_EQ(item(2, 0, -1, 0, 0, {{1, 0, 3, 0, 0, 0, 0, 0, 7, -4}}).propertyCount(), 4);
}

TEST_F(ClientTreasureTest, ReadsTheRecordFromAMessageAndEmptiesASlot) {
    MsgBuffer b;
    // In record order: kind 2, subtype 1, row 0, quality 2, not unique, then body 0 and strength
    // 5, and the value 120 at the end.
    const int ints[ClientTreasure::RECORD_INTS] = {2, 1, 0, 2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120};
    for (int v : ints) b.pushInt(v);
    b.pushString("Mace");
    b.pushInt(99);  // the next field
    MsgReadCursor c(b.payload(), b.getLength());
    ClientTreasure t;
    // The result is the number of bytes used: 68 for the 17 ints, 4 more for the string, and 5 for
    // "Mace" with its closing zero, 77 in all. The trailing 99 is not counted, so a caller can go
    // on to the next field.
    EXPECT_EQ(t.readFromMsg(c), 17 * 4 + 4 + 5);
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(t.modStrength, 5);
    EXPECT_EQ(t.value, 120);
    // The server's own text is kept beside the built name, which does not use it for a plain item.
    EXPECT_STREQ(t.recordText.getText(), "Mace");
    EXPECT_STREQ(t.name.getText(), "Superior Mace of Might");
    EXPECT_STREQ(t.line1.getText(), "+5% Strength ");

    // Cut short: -1, the record unchanged.
    MsgReadCursor shortCursor(b.payload(), 20);
    // Twenty bytes hold five of the 17 ints. The kind had already arrived, yet it keeps its
    // initial -1, so a failed read leaves no half-filled item.
    ClientTreasure untouched;
    EXPECT_EQ(untouched.readFromMsg(shortCursor), -1);
    EXPECT_EQ(untouched.kind, -1);

    // Clearing resets what identifies the item and its three texts. The unique number goes to 0,
    // not -1, because 0 means not unique.
    t.clearSlot();
    EXPECT_EQ(t.kind, -1);
    EXPECT_EQ(t.subtype, -1);
    EXPECT_EQ(t.modifierRow, -1);
    EXPECT_EQ(t.quality, -1);
    EXPECT_EQ(t.uniqueNumber, 0);
    EXPECT_STREQ(t.name.getText(), "");
    EXPECT_STREQ(t.line1.getText(), "");
    EXPECT_STREQ(t.line2.getText(), "");
    EXPECT_EQ(t.value, 120);  // the rest stays
}

// The element goes into a gem's name and description but not into those of a potion or herb, whose
// description stays empty. A wrong kind such as 7 is logged and still named as a gem, while spell
// 4 or element 3 gives the fixed "Unrecognized Gem". The three blanks at the end belong to the
// built text.
TEST_F(ClientTreasureTest, SpellbookEntriesAreNamedFromSpellAndElement) {
    struct Case {
        int spell, element, kind;
        const char *name, *description, *warning;
    } cases[] = {
        {3, 1, 13, "Water Gem of Storm   ", "Water Spell of Storm   ", nullptr},
        {1, 0, 12, "Potion of Heal   ", "", nullptr},
        {0, 2, 18, "Herb of Light   ", "", nullptr},
        {2, 0, 7, "Fire Gem of Bolt   ", "Fire Spell of Bolt   ", "Invalid gem type"},
        {4, 0, 13, "Unrecognized Gem", "", "Unrecognized gem"},
        {0, 3, 13, "Unrecognized Gem", "", "Unrecognized gem"},
    };
    for (const Case& c : cases) {
        // Created before the gem because the constructor does the logging, and anew for each case
        // so that an earlier warning cannot satisfy a later check.
        DiagCapture diag;
        ClientGem gem(5, c.spell, c.element, 9, c.kind, 1, 2);
        EXPECT_STREQ(gem.name.getText(), c.name) << c.spell << " " << c.kind;
        EXPECT_STREQ(gem.description.getText(), c.description) << c.spell << " " << c.kind;
        if (c.warning) EXPECT_TRUE(diag.contains(c.warning)) << c.name;
        EXPECT_EQ(gem.itemId, 5);
        EXPECT_EQ(gem.manaCost, 9);
        EXPECT_EQ(gem.row, nullptr);
    }
}

}  // namespace
