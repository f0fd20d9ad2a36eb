// The equipment, backpack, gold and spellbook messages, written by hand field by field and fed
// to the handlers of a headless client: what the screens keep, what is sent back, and messages
// naming a slot or index out of range read whole and dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "OrrinClient/ServerMessageHandlers.h"
#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/StringTable.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/OrrinClient/ItemStrings.h"
#include "tests/support/DiagCapture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace MsgType;
namespace C = ClientMsgType;

// Builds one message by chaining: the constructor puts the type byte, and each call appends a
// field and returns the same writer. The fields carry no tags, so the order of the calls is the
// message layout.
struct Writer {
    MsgBuffer b;
    explicit Writer(int type) { b.putByte(type); }
    Writer& i(int v, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushInt(v);
        return *this;
    }
    Writer& s(const char* text) {
        b.pushString(text);
        return *this;
    }
    // Kind, subtype, modifier row, quality, unique number, ten modifiers, amount, value, text.
    Writer& item(int kind, int subtype = 1, int amount = 0, const char* text = "") {
        // Seventeen ints and then the text. Callers put the fields that precede the item, such as
        // picture and slot, in front of this.
        return i(kind).i(subtype).i(-1).i(1).i(0).i(0, 10).i(amount).i(120).s(text);
    }
    // Copies the payload out, so the bytes outlive a temporary Writer whose chain ends in this
    // call.
    Bytes bytes() const { return Bytes(b.payload(), b.payload() + b.getLength()); }
};

// Matches a whole log entry, not a part of one.
bool logged(const std::string& what) {
    return std::find(hubLog().begin(), hubLog().end(), what) != hubLog().end();
}

class BelongingsTest : public ::testing::Test {
protected:
    // The string table is filled before the first update. What start-up sent and logged is then
    // thrown away, so each test sees only the effects of its own messages.
    void SetUp() override {
        f.gfx.base().writeFile("support/strings.txt", itemStrings());
        stringTable().loadFile("support\\strings.txt");
        f.initialUpdate();
        f.takeSent();
        hubLog().clear();
    }
    void TearDown() override { stringTable().loadFile(nullptr); }
    // Feeds one message; it must be consumed to its last byte.
    void feed(const Writer& w) { feed(w.bytes()); }
    // The handler returns the number of bytes it read. Comparing that with the full size means
    // that even a message whose content is refused must be read to its end.
    void feed(const Bytes& m) {
        EXPECT_EQ(f.g().handlers->handle(f.g(), m.data(), m.data() + m.size(), fields),
                  static_cast<int>(m.size()))
            << "type " << int(m[0]);
    }
    ScrBackpack& pack() { return *f.g().scrBackpack; }
    ScrHero& hero() { return *f.g().scrHero; }
    ScrMain& main() { return *f.g().scrMain; }
    // Puts a pile of the given amount into a backpack slot as an item of kind 14, with picture 3
    // and wear slot 0.
    void gold(int slot, int amount) { feed(Writer(BACKPACK_ITEM).i(3).i(slot).i(0).item(14, 0, amount)); }

    ClientFixture f;
    MsgFields fields;
};

// Feeds the item messages that differ in how much they touch: a full backpack item, one sent while
// loading, a bare record, and worn equipment.
TEST_F(BelongingsTest, ItemsFillTheirSlotsAndPictures) {
    // An empty backpack totals 0, so starting from -1 shows that the item message really refreshed
    // this screen.
    f.g().scrSell->setGold(-1);
    // The leading ints are picture 12, slot 3 and wear slot 5; the item itself follows with kind
    // 2.
    feed(Writer(BACKPACK_ITEM).i(12).i(3).i(5).item(2, 1, 0, "Mace"));
    const ScrBackpack::Slot& s = pack().slots[3];
    EXPECT_EQ(s.kind, 2);
    EXPECT_STREQ(s.name.getText(), "Fine Mace");
    EXPECT_EQ(s.picture, 12);
    EXPECT_EQ(s.wearSlot, 5);
    EXPECT_EQ(s.shapeTable, 190);
    EXPECT_EQ(f.g().scrSell->getGold(), 0);  // the screens follow the backpack's gold

    feed(Writer(BACKPACK_ITEM).i(4).i(35).i(0).item(17, 0, 0, "Old Letter"));
    EXPECT_EQ(pack().slots[35].shapeTable, 285);
    EXPECT_STREQ(pack().slots[35].name.getText(), "Old Letter");

    hubLog().clear();
    feed(Writer(BACKPACK_ITEM_LOADED).i(8).i(0).i(4).item(12, 1));
    EXPECT_EQ(pack().slots[0].picture, 8);
    EXPECT_EQ(pack().slots[0].wearSlot, 4);
    EXPECT_FALSE(logged("ScrMain.updateGold 0"));  // no totals while loading

    // Picture 8 is sent here too, yet the slot's picture must stay at -1 while its kind becomes
    // 18.
    feed(Writer(BACKPACK_ITEM_RECORD).i(8).i(1).i(4).item(18, 2));
    EXPECT_EQ(pack().slots[1].kind, 18);
    EXPECT_EQ(pack().slots[1].picture, -1);  // the record alone

    f.takeSent();
    // Equipment messages have no wear slot: picture 7, slot 5, then the item. The text is empty,
    // so the name checked below is made by the client.
    feed(Writer(EQUIPMENT_ITEM).i(7).i(5).item(2, 0));
    feed(Writer(EQUIPMENT_ITEM).i(9).i(6).item(9, 0));
    feed(Writer(EQUIPMENT_ITEM).i(2).i(16).item(9, 0));
    EXPECT_EQ(hero().items[5].picture, 7);
    EXPECT_STREQ(hero().items[5].name.getText(), "Fine Axe");
    EXPECT_EQ(hero().items[16].picture, -1);  // slot 16 has no widget: the record alone
    EXPECT_EQ(hero().items[16].kind, 9);
    // The hero screen's slot is set before the hand: the second hand holds the axe and is active.
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::SELECT_HAND);
    // Slot 5 and hand 1. The first hand is slot 4 with hand 0, as the equipping test shows. Three
    // equipment messages lead to this single send, because slots 6 and 16 select no hand.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{5, 1}));
    EXPECT_EQ(f.g().hero->activeHand, 1);
}

// Follows the total through piles that are added, emptied, replaced and too large, and checks that
// the screens show the same sum as the backpack.
TEST_F(BelongingsTest, GoldPilesChangeTheTotalsOfTheThreeScreens) {
    // The merchant screen follows the gold while the game-screens window is open.
    f.g().dlgScreens->create();
    gold(0, 250);
    gold(1, 100);
    EXPECT_EQ(pack().totalGold(), 350);
    EXPECT_STREQ(pack().slots[0].name.getText(), "250 Gold Pieces");
    // The amount comes first, then the slot. Amount 0 empties slot 0, so 350 falls to the 100 left
    // in slot 1.
    feed(Writer(GOLD_PILE).i(0).i(0));
    EXPECT_EQ(pack().slots[0].kind, -1);
    EXPECT_EQ(pack().slots[0].picture, -1);
    for (int shown : {f.g().scrMerchant->getGold(), f.g().scrSell->getGold()}) EXPECT_EQ(shown, 100);
    EXPECT_STREQ(screen_kit::textOf(main().goldLabel()), "100");
    feed(Writer(GOLD_PILE).i(15000).i(1));
    EXPECT_EQ(pack().totalGold(), 15000);
    EXPECT_STREQ(pack().slots[1].name.getText(), "15000 Gold Pieces");
    // 15000 is still accepted as a pile; one more is not cut down to 15000 but leaves nothing, so
    // the total drops to 0.
    feed(Writer(GOLD_PILE).i(15001).i(1));
    EXPECT_EQ(pack().totalGold(), 0);
    EXPECT_STREQ(screen_kit::textOf(main().goldLabel()), "0");
}

// Shows which of picture and record each message takes away, and what equipping from the backpack
// changes on both screens.
TEST_F(BelongingsTest, ClearingRemovingAndEquipping) {
    feed(Writer(EQUIPMENT_ITEM).i(7).i(5).item(2, 0));
    // Drops the hand selection that equipping slot 5 has just sent, so that only the answer to the
    // clearing is counted.
    f.takeSent();
    // The first int chooses the place: 0 is the equipment, 1 the backpack and 2 the chest. The
    // second is the slot.
    feed(Writer(ITEM_SLOT_CLEARED).i(0).i(5));
    EXPECT_EQ(hero().items[5].picture, -1);
    // The panel is told first, while the hero screen still shows the axe.
    std::vector<SentMessage> cleared = f.takeSent();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].ints, (std::vector<int>{5, 1}));

    feed(Writer(BACKPACK_ITEM).i(12).i(3).i(5).item(2, 1));
    feed(Writer(BACKPACK_ITEM_REMOVED).i(1).i(3));
    EXPECT_EQ(pack().slots[3].picture, -1);
    EXPECT_EQ(pack().slots[3].kind, 2);  // the record stays
    // With a first int of 0 the message only has to be read whole; slot 3 keeps its record until
    // the next message clears it.
    feed(Writer(BACKPACK_ITEM_REMOVED).i(0).i(4));
    feed(Writer(ITEM_SLOT_CLEARED).i(1).i(3));
    EXPECT_EQ(pack().slots[3].kind, -1);
    EXPECT_STREQ(pack().slots[3].name.getText(), "");
    // Fills the chest slot first, so that the -1 and 0 checked below come from the clearing.
    pack().setChestItemGraphic(3, 6, 2);
    feed(Writer(ITEM_SLOT_CLEARED).i(2).i(3));
    EXPECT_EQ(pack().chest[3].picture, -1);
    EXPECT_EQ(pack().chest[3].wearSlot, 0);
    hubLog().clear();
    // Place 3 does not exist: the message is consumed and no screen is called.
    feed(Writer(ITEM_SLOT_CLEARED).i(3).i(3));
    EXPECT_TRUE(hubLog().empty());

    // Row 1, column 2 is slot 11; into the first hand.
    feed(Writer(BACKPACK_ITEM).i(9).i(11).i(4).item(2, 2));
    f.takeSent();
    // Row, column, equipment slot and backpack cell. With nine columns to a row, row 1 and column
    // 2 give 1 * 9 + 2 = 11, the same cell as the last int.
    feed(Writer(ITEM_EQUIPPED).i(1).i(2).i(4).i(11));
    EXPECT_EQ(hero().items[4].picture, 9);
    EXPECT_STREQ(hero().items[4].name.getText(), "Fine Flail");
    EXPECT_EQ(pack().slots[11].picture, -1);
    EXPECT_EQ(pack().slots[11].kind, -1);
    EXPECT_STREQ(screen_kit::textOf(hero().bodyPointsLabel()), std::to_string(f.g().hero->bodyPoints).c_str());
    // The hero screen makes its hand active, then the panel follows with the same choice.
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    for (const SentMessage& m : sent) {
        EXPECT_EQ(m.type, C::SELECT_HAND);
        EXPECT_EQ(m.ints, (std::vector<int>{4, 0}));
    }
}

// While the window is open, a later message must not replace its text; once it is closed, the next
// message may open it again.
TEST_F(BelongingsTest, TheInformationWindowKeepsTheTextItShows) {
    feed(Writer(BACKPACK_FULL).s("Your backpack is full."));
    CdlgInformation& info = *f.g().dlgInformation;
    EXPECT_TRUE(info.isOpen());
    EXPECT_EQ(info.infoCaption, "BackPack Information");
    EXPECT_EQ(info.infoText, "Your backpack is full.");
    feed(Writer(BACKPACK_FULL).s("Another text"));
    EXPECT_EQ(info.infoText, "Your backpack is full.");

    // No room in the spellbook while the window is open: nothing changes, nothing is sent.
    feed(Writer(SPELLBOOK_SPACE).i(0).i(3).i(0).i(3));
    EXPECT_EQ(info.infoText, "Your backpack is full.");
    EXPECT_TRUE(f.takeSent().empty());
    // Closing the window is the only difference between the two identical messages, so the new
    // caption shows that the open window held the first one back.
    info.destroyWindow();
    feed(Writer(SPELLBOOK_SPACE).i(0).i(3).i(0).i(3));
    EXPECT_EQ(info.infoCaption, "Spell Information");
    EXPECT_EQ(info.infoText, "You can't carry anymore Spells in the SpellBook.");
}

// Spoils one field at a time while the others stay in range, so a refusal can only come from the
// field under test.
TEST_F(BelongingsTest, SlotsAndIndexesOutOfRangeAreReadAndDropped) {
    using Make = std::function<Bytes(int)>;
    // The bad values sit just outside both ends and far beyond: 36 follows the last backpack slot,
    // 35, and 17 follows the last equipment slot, 16. For the removed spell even 0 is bad, since
    // the book is empty here.
    struct Row {
        const char* what;
        Make make;
        std::vector<int> bad;
    } rows[] = {
        {"equipment cleared",
         [](int s) { return Writer(ITEM_SLOT_CLEARED).i(0).i(s).bytes(); },
         {-1, 17, 36, 1000}},
        {"backpack cleared",
         [](int s) { return Writer(ITEM_SLOT_CLEARED).i(1).i(s).bytes(); },
         {-1, 36, 1000}},
        {"chest cleared", [](int s) { return Writer(ITEM_SLOT_CLEARED).i(2).i(s).bytes(); }, {-1, 36, 1000}},
        {"equipment item",
         [](int s) { return Writer(EQUIPMENT_ITEM).i(3).i(s).item(2).bytes(); },
         {-1, 17, 36, 1000}},
        {"backpack item",
         [](int s) { return Writer(BACKPACK_ITEM).i(3).i(s).i(0).item(2).bytes(); },
         {-1, 36, 1000}},
        {"equipped row",
         [](int s) { return Writer(ITEM_EQUIPPED).i(s).i(0).i(4).i(0).bytes(); },
         {-1, 4, 36, 1000}},
        {"equipped column",
         [](int s) { return Writer(ITEM_EQUIPPED).i(0).i(s).i(4).i(0).bytes(); },
         {-1, 9, 1000}},
        {"equipped slot",
         [](int s) { return Writer(ITEM_EQUIPPED).i(0).i(1).i(s).i(1).bytes(); },
         {-1, 17, 1000}},
        {"equipped cell",
         [](int s) { return Writer(ITEM_EQUIPPED).i(0).i(1).i(4).i(s).bytes(); },
         {-1, 36, 1000}},
        {"gold", [](int s) { return Writer(GOLD_PILE).i(10).i(s).bytes(); }, {-1, 36, 1000}},
        {"removed", [](int s) { return Writer(BACKPACK_ITEM_REMOVED).i(1).i(s).bytes(); }, {-1, 36, 1000}},
        {"record",
         [](int s) { return Writer(BACKPACK_ITEM_RECORD).i(3).i(s).i(0).item(2).bytes(); },
         {-1, 36, 1000}},
        {"loaded",
         [](int s) { return Writer(BACKPACK_ITEM_LOADED).i(3).i(s).i(0).item(2).bytes(); },
         {-1, 36, 1000}},
        {"spellbook slot",
         [](int s) { return Writer(SPELLBOOK_SPACE).i(2).i(s).i(0).i(0).bytes(); },
         {-1, 36, 1000}},
        {"spellbook row",
         [](int s) { return Writer(SPELLBOOK_SPACE).i(2).i(0).i(s).i(0).bytes(); },
         {-1, 4, 1000}},
        {"spell removed", [](int s) { return Writer(SPELL_REMOVED).i(s).bytes(); }, {-1, 0, 35, 1000}},
    };
    for (const Row& r : rows) {
        for (int bad : r.bad) {
            hubLog().clear();
            // A new capture for each value, so the text reported for an earlier value cannot
            // satisfy this check.
            DiagCapture diag;
            feed(r.make(bad));
            EXPECT_TRUE(diag.contains("out of range")) << r.what << " " << bad;
            // front() on an empty log would be undefined, but gtest evaluates the streamed text
            // only when the check fails, and then the log has an entry.
            EXPECT_TRUE(hubLog().empty()) << r.what << " " << bad << ": " << hubLog().front();
            EXPECT_TRUE(f.takeSent().empty()) << r.what << " " << bad;
        }
    }
}

// Sends random fields under each of the listed types. The number of ints seldom fits the type, so
// both short messages and messages with bytes left over occur.
TEST_F(BelongingsTest, RandomItemMessagesAreConsumedOrRefusedWithoutHarm) {
    const int types[] = {
        ITEM_SLOT_CLEARED, EQUIPMENT_ITEM,        BACKPACK_ITEM,        ITEM_EQUIPPED,        GOLD_PILE,
        SPELL_ADDED,       BACKPACK_ITEM_REMOVED, BACKPACK_ITEM_RECORD, BACKPACK_ITEM_LOADED, SPELL_REMOVED,
        SPELLBOOK_SPACE,   SPELLBOOK_END,         SPELLBOOK_RESET};
    // The fixed seed makes each run produce the same messages, so a failure can be repeated.
    std::mt19937 rng(39);
    DiagCapture quiet;
    for (int n = 0; n < 2000; ++n) {
        Bytes m{static_cast<unsigned char>(types[rng() % std::size(types)])};
        // From 0 to 23 ints and never a string on purpose.
        const int ints = static_cast<int>(rng() % 24);
        for (int k = 0; k < ints; ++k) {
            // Mostly small values, some far out, so that slots land inside and outside.
            const int v = rng() % 4 == 0 ? static_cast<int>(rng()) : static_cast<int>(rng() % 40) - 2;
            // Appends the low byte first: 258 becomes 2, 1, 0, 0. The small values run from -2 to
            // 37 and so cross both ends of the slots 0 to 35.
            for (int b = 0; b < 4; ++b) m.push_back(static_cast<unsigned char>(v >> (8 * b)));
        }
        const int r = f.g().handlers->handle(f.g(), m.data(), m.data() + m.size(), fields);
        // Either a refusal with -1 or a count that includes at least the type byte and never
        // passes the end. Unlike in feed, unread bytes are allowed here.
        EXPECT_TRUE(r == -1 || (r >= 1 && r <= static_cast<int>(m.size())));
        ASSERT_LE(pack().spellbook.size(), 35u);
    }
}

// Follows the book from filling to reset, above all the plain pointers to its entries, which must
// be cleared when their entry goes.
TEST_F(BelongingsTest, SpellbookEntriesSelectionAndRemoval) {
    for (int spell : {0, 1, 2}) {
        Bytes w = Writer(SPELL_ADDED).i(100 + spell).i(spell).i(0).i(5).i(13).i(1).i(2).i(0, 2).bytes();
        // One type byte and nine ints of four bytes: 1 + 9 * 4 = 37.
        EXPECT_EQ(w.size(), 37u);
        feed(w);
    }
    // A reference to the live book, so the later checks see it as each message leaves it.
    auto& book = pack().spellbook;
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0]->spell, 2);  // the newest first
    EXPECT_STREQ(book[0]->name.getText(), "Fire Gem of Bolt   ");

    f.takeSent();
    // The end of the list selects the first entry, points all hot keys at it and tells the server.
    // The 2 sent equals that entry's spell, not its position 0.
    feed(Writer(SPELLBOOK_END));
    ClientGem* first = book[0].get();
    EXPECT_EQ(f.g().selectedSpell, first);
    for (ClientGem* k : f.g().hotKeySpells) EXPECT_EQ(k, first);
    EXPECT_STREQ(screen_kit::textOf(main().spellLine(0)), "Bolt ");
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::SELECT_SPELL);
    EXPECT_EQ(sent[0].ints, std::vector<int>{2});

    // The selected entry goes: every pointer at it with it, the rest move up.
    ClientGem* second = book[1].get();
    // One hot key now points at an entry that stays and the cast at the one that goes, so the
    // removal must clear by entry and not reset everything.
    f.g().hotKeySpells[1] = second;
    f.g().castingSpell = first;
    // The int is the position in the book. The object behind first is gone after this, so the
    // checks compare with nullptr and do not use it.
    feed(Writer(SPELL_REMOVED).i(0));
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].get(), second);
    EXPECT_EQ(f.g().selectedSpell, nullptr);
    EXPECT_EQ(f.g().castingSpell, nullptr);
    EXPECT_EQ(f.g().hotKeySpells[0], nullptr);
    EXPECT_EQ(f.g().hotKeySpells[1], second);
    EXPECT_STREQ(screen_kit::textOf(main().spellLine(0)), "No Spell Selected");

    feed(Writer(SPELLBOOK_RESET));
    EXPECT_TRUE(book.empty());
    EXPECT_EQ(f.g().hotKeySpells[1], nullptr);
    feed(Writer(SPELLBOOK_END));  // an empty book selects nothing
    EXPECT_EQ(f.g().selectedSpell, nullptr);

    // The book stops at 35 entries. The last five messages must still be read whole, as feed
    // checks.
    for (int n = 0; n < 40; ++n) feed(Writer(SPELL_ADDED).i(n).i(1).i(0).i(5).i(12).i(1).i(2).i(0, 2));
    EXPECT_EQ(book.size(), 35u);
}

// Covers a gem's move from backpack to spellbook, then the pictures, the cast and the description.
TEST_F(BelongingsTest, GemsGoToTheSpellbookAndTheOtherSpellMessages) {
    feed(Writer(BACKPACK_ITEM).i(9).i(12).i(0).item(13, 3));
    f.takeSent();
    // The first int is 2 here, where 0 meant no room. Slot 12 agrees with row 1 and column 3: 1 *
    // 9 + 3. The client asks for the move and empties the slot at once, without a further message.
    feed(Writer(SPELLBOOK_SPACE).i(2).i(12).i(1).i(3));
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::ADD_GEM_TO_SPELLBOOK);
    EXPECT_EQ(sent[0].ints, std::vector<int>{12});
    EXPECT_EQ(pack().slots[12].picture, -1);
    EXPECT_EQ(pack().slots[12].kind, -1);

    // Indexes 0 to 110, so the last picture is 1000 + 110 = 1110.
    Writer pictures(SPELL_PICTURES);
    for (int k = 0; k < 111; ++k) pictures.i(1000 + k);
    feed(pictures);
    EXPECT_EQ(f.g().spellPictures[0], 1000);
    EXPECT_EQ(f.g().spellPictures[110], 1110);

    feed(Writer(SPELL_CAST));
    EXPECT_EQ(f.takeSentTypes(), std::vector<int>{C::SPELL_CHARGE_USED});

    // The %d must arrive unchanged, which shows that the text is not used as a format string.
    feed(Writer(SPELL_DESCRIPTION).s("Burns %d foes"));
    EXPECT_EQ(f.g().dlgSpellSelection->text, "Burns %d foes");
}

}  // namespace
