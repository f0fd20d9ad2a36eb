// The backpack screen: selections, using, equipping, inscribing and dropping items, the
// right-button drag, the spellbook view with its marks and deletions, and the spellbook's
// emptying letting go of every selection that points into it.
#include <gtest/gtest.h>

#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "tests/client/screens/ScreensFixture.h"

namespace {

namespace C = ClientMsgType;
using screen_kit::textOf;
constexpr auto effectOf = ScreensFixture::effectOf;

class ScrBackpackTest : public ::testing::Test {
protected:
    // Opens the backpack in window 2, where the clicks below go, and drops whatever showing it
    // sent, so a test counts only its own messages.
    void SetUp() override {
        f.g().showScreen(&pack(), 2);
        f.takeSent();
    }
    ScrBackpack& pack() { return f.pack(); }
    // An item record in a slot, shown with a picture.
    void put(int slot, int kind, int subtype = 1, int quality = 1, int wear = 0, int amount = 0) {
        // Fills the record, then sets the picture as a second step, since the screen keeps the two
        // apart. The picture is always slot + 1, which is how later checks know an item after a
        // move: picture 1 is the item put into slot 0.
        ScrBackpack::Slot& s = pack().itemAt(slot);
        s.kind = kind, s.subtype = subtype, s.quality = quality, s.amount = amount;
        s.name = ("Item " + std::to_string(slot)).c_str();
        pack().setItemGraphic(slot, slot + 1, wear);
    }
    // A click toggles, so selecting the same slot a second time unselects it; loops that reuse a
    // slot depend on it being unselected when they come round.
    void select(int slot) {
        f.drawWindow(2);
        f.click(2, pack().slotWidget(slot));
    }
    // What a button does depends on the view. In the grid 0 uses, equips or inscribes and 1 drops;
    // in the spellbook 1 deletes the marked spells. Button 2 switches between the two.
    void press(int button) {
        f.drawWindow(2);
        f.click(2, pack().textButton(button));
    }
    CdlgInformation& info() { return *f.g().dlgInformation; }
    ScreensFixture f;
};

TEST_F(ScrBackpackTest, SelectingTogglesOnlySlotsThatShowAnItem) {
    put(3, 2);
    select(3);
    EXPECT_TRUE(pack().isSelected(3));
    EXPECT_EQ(effectOf(pack().slotHighlight(3)), 1);
    // Nothing was put into slot 4, so the click on it must leave it unselected.
    select(4);
    EXPECT_FALSE(pack().isSelected(4));
    select(3);
    EXPECT_FALSE(pack().isSelected(3));
    EXPECT_EQ(effectOf(pack().slotHighlight(3)), 0);
}

TEST_F(ScrBackpackTest, UsingNeedsExactlyOneSelectedItem) {
    press(0);
    EXPECT_TRUE(info().isOpen());
    EXPECT_EQ(info().infoCaption, "Use Item Information");
    EXPECT_EQ(info().infoText, "You must select one (and only one) item at a time");
    // Closed by hand, so that the next isOpen() can only be true because of a new box.
    info().destroyWindow();
    put(0, 2), put(1, 2);
    select(0), select(1);
    press(0);
    EXPECT_TRUE(info().isOpen());
    EXPECT_TRUE(pack().isSelected(0));  // a refusal keeps the selection
    EXPECT_TRUE(f.takeSent().empty());
}

TEST_F(ScrBackpackTest, APotionIsUsedAndItsSlotEmptiedAtOnce) {
    put(11, ClientTreasure::KIND_POTION, 42, 0, 7);
    select(11);
    press(0);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, C::USE_ITEM);
    EXPECT_EQ(sent[0].ints[0], 42);
    EXPECT_EQ(sent[0].ints[2], 11);
    EXPECT_EQ(sent[1].type, C::EQUIP_ITEM);
    // The second number is the slot and the last one the wear value 7 given to put().
    EXPECT_EQ(sent[1].ints, (std::vector<int>{1, 11, 1, 2, 7}));
    // No server answer is fed here: the client clears the record, the picture, the text and the
    // selection by itself, whereas equipped and dropped items stay until the server acts.
    EXPECT_EQ(pack().itemAt(11).kind, -1);
    EXPECT_EQ(pack().itemAt(11).picture, -1);
    EXPECT_STREQ(pack().itemAt(11).line2.getText(), "");
    EXPECT_FALSE(pack().isSelected(11));
}

TEST_F(ScrBackpackTest, EquippingPicksAFreeBodySlot) {
    struct Row {
        const char* what;
        int wear;
        std::vector<int> taken;
        int sent;  // -1 nothing
    } rows[] = {
        {"free slot", 4, {}, 4},
        {"slot 1 taken, 2 free", 1, {1}, 2},
        {"slot 2 taken, 1 free", 2, {2}, 1},
        {"both taken", 1, {1, 2}, -1},
        {"slot 7 taken", 7, {7}, -1},
        {"no widget: free", 13, {}, 13},
    };
    for (const Row& r : rows) {
        // Strips the hero before each row, or the slots taken by earlier rows would still count as
        // taken.
        for (int s = 0; s < ScrHero::SLOTS; ++s) f.hero().setSlotGraphic(s, -1);
        for (int s : r.taken) f.hero().setSlotGraphic(s, 3);
        put(20, 2, 1, 1, r.wear);
        select(20);
        press(0);
        std::vector<SentMessage> sent = f.takeSent();
        if (r.sent < 0) {
            EXPECT_TRUE(sent.empty()) << r.what;
        } else {
            ASSERT_EQ(sent.size(), 1u) << r.what;
            EXPECT_EQ(sent[0].type, C::EQUIP_ITEM) << r.what;
            EXPECT_EQ(sent[0].ints, (std::vector<int>{1, 20, 2, 2, r.sent})) << r.what;
        }
        // Holds for the refused rows too, unlike the refusal for no item or several items, which
        // keeps the selection. The next row's select(20) would otherwise unselect the item.
        EXPECT_FALSE(pack().isSelected(20)) << r.what;
        EXPECT_EQ(pack().itemAt(20).picture, 21) << r.what << ": stays until the server moves it";
    }
}

TEST_F(ScrBackpackTest, GemsAreCheckedAgainstTheHerosElementAndTheBook) {
    // Makes element 0 the hero's own, as the text for the air gem spells out; element 4 passes for
    // this hero as well.
    f.g().hero->heroClass = 4;  // Fire Mage
    struct Row {
        const char* what;
        int element;
        bool inscribed;
        const char* box;
    } rows[] = {
        {"fire", 0, false, nullptr},
        {"universal", 4, false, nullptr},
        {"air", 1, false,
         "Your element type is Fire. This Gem is of element type Air. You can only INSCRIBE Gems of your "
         "element type."},
        {"inscribed", 0, true,
         "You have already INSCRIBED this Gem into the Spellbook. No need to do it again."},
    };
    for (const Row& r : rows) {
        // Without this, a spell inscribed for one row could have a later row refused for the wrong
        // reason.
        pack().clearSpells();
        // Spell 9 with the row's element matches the gem put into the slot below, whose subtype is
        // 9 and whose quality holds the element; that match is what makes the gem count as
        // inscribed already.
        if (r.inscribed) pack().addSpell(1, 9, r.element, 5, 13, 0, 0);
        put(30, ClientTreasure::KIND_GEM, 9, r.element);
        select(30);
        press(0);
        std::vector<SentMessage> sent = f.takeSent();
        if (r.box) {
            EXPECT_TRUE(sent.empty()) << r.what;
            EXPECT_EQ(info().infoCaption, "Spell Information") << r.what;
            EXPECT_EQ(info().infoText, r.box) << r.what;
            info().destroyWindow();
            // A refused gem stays selected, so this second click is needed for the check after the
            // branches, and for the next row's select(30) to select again.
            select(30);  // unselect again
        } else {
            ASSERT_EQ(sent.size(), 1u) << r.what;
            EXPECT_EQ(sent[0].type, C::SPELLBOOK_SPACE_QUERY) << r.what;
            EXPECT_EQ(sent[0].ints, (std::vector<int>{30, 3, 3})) << r.what;
            EXPECT_FALSE(info().isOpen()) << r.what;
        }
        EXPECT_FALSE(pack().isSelected(30)) << r.what;
    }
}

TEST_F(ScrBackpackTest, DroppingSendsItemsAndGivesTheGoldToTheDialog) {
    put(2, ClientTreasure::KIND_GOLD, 0, 0, 0, 100);
    put(9, 1);
    put(12, ClientTreasure::KIND_GOLD, 0, 0, 0, 250);
    put(13, ClientTreasure::KIND_GOLD, 0, 0, 0, 999);  // not selected
    for (int s : {12, 9, 2}) select(s);
    EXPECT_STREQ(textOf(pack().textButton(1)), "Drop Item");
    press(1);
    std::vector<SentMessage> sent = f.takeSent();
    // Three slots were selected but only the ordinary item in slot 9 goes out; the two gold slots
    // wait in the dialog for an amount.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::DROP_ITEM);
    EXPECT_EQ(sent[0].ints[2], 1);
    EXPECT_EQ(sent[0].ints[3], 9);
    CDlgGoldAmount& gold = *f.g().dlgGoldAmount;
    ASSERT_TRUE(gold.isOpen());
    std::array<int, ScrBackpack::SLOTS> expected{};
    // The dialog's amounts are indexed by backpack slot. Slot 13 holds 999 but was not selected,
    // so it has to stay 0 like the empty ones.
    expected[2] = 100, expected[12] = 250;
    EXPECT_EQ(gold.amounts, expected);
    for (int s : {2, 9, 12}) EXPECT_FALSE(pack().isSelected(s));
    // The slots keep their items until the server answers.
    EXPECT_EQ(pack().itemAt(9).picture, 10);
    // A dialog already open is left as it is.
    gold.amounts = {};
    select(2);
    press(1);
    EXPECT_EQ(gold.amounts[2], 0);
}

TEST_F(ScrBackpackTest, TheRightButtonDragMovesToAnEmptySlotOnly) {
    put(0, 2), put(7, 2);
    select(0);
    f.takeSent();
    f.drawWindow(2);
    GraphicsSystem* gs = graphicsSystemFor(2);
    // Presses in the middle of the source slot, moves once and lets go at the given point. The
    // events go straight to window 2's graphics system, which is made the current one first.
    auto drag = [&](int from, int x, int y) {
        int fx, fy;
        ScreensFixture::middle(pack().slotWidget(from), fx, fy);
        setGraphicsSystem(2);
        gs->rightButtonDown(fx, fy);
        gs->mouseMove(x, y);
        gs->rightButtonUp(x, y);
    };
    int x, y;
    ScreensFixture::middle(pack().slotWidget(5), x, y);
    drag(0, x, y);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::MOVE_BACKPACK_ITEM);
    // The last two numbers are the source slot and the target slot.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{1, 0, 5}));
    // The move is carried out at once, without waiting for an answer: picture, name and selection
    // leave slot 0 and turn up in slot 5.
    EXPECT_EQ(pack().itemAt(5).picture, 1);
    EXPECT_STREQ(pack().itemAt(5).name.getText(), "Item 0");
    EXPECT_EQ(pack().itemAt(0).picture, -1);
    EXPECT_EQ(pack().itemAt(0).kind, -1);
    EXPECT_EQ(static_cast<QEL_ShapeContainer*>(pack().slotWidget(0))->getShape(), nullptr);
    EXPECT_NE(static_cast<QEL_ShapeContainer*>(pack().slotWidget(5))->getShape(), nullptr);
    EXPECT_TRUE(pack().isSelected(5));  // the selection goes with the item
    EXPECT_FALSE(pack().isSelected(0));
    EXPECT_STREQ(textOf(pack().infoLine(0)), "Item 0");
    EXPECT_EQ(gs->getDragItem(), nullptr);

    // Onto an occupied slot, and away from the grid: nothing moves.
    ScreensFixture::middle(pack().slotWidget(7), x, y);
    // The item now sits in slot 5, so the further drags start there; x and y hold the middle of
    // the occupied slot 7.
    drag(5, x, y);
    drag(5, 600, 20);
    drag(2, x, y);  // an empty slot carries nothing
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_EQ(pack().itemAt(5).picture, 1);
    EXPECT_EQ(pack().itemAt(7).picture, 8);
}

TEST_F(ScrBackpackTest, TheSpellbookViewItsMarksAndDeletions) {
    // The second argument is the spell and the third its element, so 11 is the universal one
    // between two fire spells.
    pack().addSpell(1, 10, 0, 5, 13, 0, 0);
    pack().addSpell(2, 11, 4, 5, 13, 0, 0);
    pack().addSpell(3, 12, 0, 5, 13, 0, 0);
    auto& book = pack().spellbook;
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0]->spell, 12);  // newest first
    press(2);
    ASSERT_TRUE(pack().isSpellbookShown());
    // The spellbook view pushes the button row down from 314 to 353, and the switch back must
    // restore it.
    EXPECT_EQ(pack().buttonRow()->getPlaceY(), 353);
    EXPECT_STREQ(textOf(pack().textButton(1)), "Delete Spells");
    EXPECT_STREQ(textOf(pack().textButton(2)), "View Items");
    EXPECT_EQ(pack().spellbookWindow()->getParent(), static_cast<QEL_Widget*>(pack().getWidget()));

    // Rows are shown oldest first.
    f.drawWindow(2);
    int y0, y2, x;
    book[2]->row->getPosition(x, y0);
    book[0]->row->getPosition(x, y2);
    // The vector runs newest first and the screen the other way round: book[2], the first spell
    // added, stands above book[0].
    EXPECT_LT(y0, y2);

    press(0);  // no mark
    EXPECT_TRUE(info().isOpen());
    info().destroyWindow();
    f.click(2, book[0]->row);
    f.click(2, book[2]->row);
    EXPECT_EQ(book[0]->marked, 1);
    // Like using an item in the grid, this button wants exactly one choice: none and two are both
    // answered by the box.
    press(0);  // two marks
    EXPECT_TRUE(info().isOpen());
    info().destroyWindow();
    press(1);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    // Deleting walks the vector from its front, so the newest marked spell, 12, is sent before 10.
    EXPECT_EQ(sent[0].ints, std::vector<int>{12});
    EXPECT_EQ(sent[1].ints, std::vector<int>{10});
    EXPECT_EQ(sent[0].type, C::DELETE_SPELL);
    // A marked universal spell stops the walk there.
    f.click(2, book[1]->row);
    press(1);
    // The marks on 12 and 10 are still set after the first deletion, as no answer came. The walk
    // sends 12, meets the universal 11 and stops with the box, so 10 is not sent: one message, not
    // two.
    EXPECT_EQ(f.takeSent().size(), 1u);
    EXPECT_EQ(info().infoText, "You cannot remove this spell, please make another selection.");
    info().destroyWindow();

    // The text buttons light up by colour in the spellbook, by their highlight in the grid.
    ClientGlobals& g = f.g();
    f.hover(2, pack().textButton(0));
    EXPECT_EQ(pack().textButton(0)->getForeground().getValue(), g.colOrangeRed->getValue());
    f.hover(2, pack().textButton(1));
    EXPECT_EQ(pack().textButton(0)->getForeground().getValue(), g.colDarkRust->getValue());

    press(2);  // "View Items"
    EXPECT_FALSE(pack().isSpellbookShown());
    EXPECT_EQ(pack().buttonRow()->getPlaceY(), 314);
    // The label comes back as "Drop Items", not as the "Drop Item" that the dropping test reads
    // without ever switching views.
    EXPECT_STREQ(textOf(pack().textButton(1)), "Drop Items");
    EXPECT_STREQ(textOf(pack().textButton(2)), "Spellbook");
    f.hover(2, pack().textButton(0));
    EXPECT_EQ(effectOf(pack().textButton(0)->getParent()), 1);
    f.hover(2, pack().slotWidget(0));
    EXPECT_EQ(effectOf(pack().textButton(0)->getParent()), 0);
}

TEST_F(ScrBackpackTest, AFullBookIgnoresMoreGems) {
    // One more than the book holds: the calls 0 to 34 fill its 35 places and the last, 35, changes
    // nothing, so 34 is still at the front.
    for (int n = 0; n < 36; ++n) pack().addSpell(n, n, 0, 5, 13, 0, 0);
    EXPECT_EQ(pack().spellbook.size(), 35u);
    EXPECT_EQ(pack().spellbook.front()->itemId, 34);
}

// Run under the address sanitizer: nothing may point into the book after it is emptied.
TEST_F(ScrBackpackTest, EmptyingTheBookLetsGoOfEverySelection) {
    ClientGlobals& g = f.g();
    pack().addSpell(1, 2, 0, 5, 13, 0, 0);
    pack().addSpell(2, 3, 0, 5, 13, 0, 0);
    g.scrMain->selectNextSpell();
    ASSERT_NE(g.selectedSpell, nullptr);
    // Points every hot key at the oldest spell. These are plain pointers into entries the book
    // owns, so clearSpells() has to null them itself.
    for (ClientGem*& k : g.hotKeySpells) k = pack().spellbook.back().get();
    pack().clearSpells();
    EXPECT_EQ(g.selectedSpell, nullptr);
    EXPECT_EQ(g.castingSpell, nullptr);
    for (ClientGem* k : g.hotKeySpells) EXPECT_EQ(k, nullptr);
    EXPECT_STREQ(textOf(g.scrMain->spellLine(0)), "No Spell Selected");
    // Asking for the next spell in an empty book must find nothing and leave the pointer null.
    g.scrMain->selectNextSpell();
    EXPECT_EQ(g.selectedSpell, nullptr);
    // Opens and draws the emptied spellbook, which would reach any row still pointing at a
    // destroyed spell.
    press(2);
    f.drawWindow(2);
}

TEST_F(ScrBackpackTest, FreeSlotsEmptyRecordsAndGold) {
    EXPECT_EQ(pack().firstFreeSlot(), 0);
    EXPECT_EQ(pack().hasEmptyRecord(), 1);
    // Each slot gets an amount of 30 but only slot 4 is gold, so the total below is 30 and not 30
    // times the number of slots.
    for (int s = 0; s < ScrBackpack::SLOTS; ++s) put(s, s == 4 ? ClientTreasure::KIND_GOLD : 2, 1, 1, 0, 30);
    EXPECT_EQ(pack().firstFreeSlot(), -1);
    EXPECT_EQ(pack().hasEmptyRecord(), 0);
    EXPECT_EQ(pack().totalGold(), 30);
    pack().setItemGraphic(17, -1, 0);
    EXPECT_EQ(pack().firstFreeSlot(), 17);
    // Taking the picture away frees the slot for firstFreeSlot() but leaves its record filled, and
    // hasEmptyRecord() goes by the record.
    EXPECT_EQ(pack().hasEmptyRecord(), 0);  // the record stays
    pack().setItemGraphic(4, -1, 0);
    // The record in slot 4 still says 30 gold; without a picture it no longer counts towards the
    // total.
    EXPECT_EQ(pack().totalGold(), 0);
}

}  // namespace
