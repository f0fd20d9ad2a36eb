// The hero screen: selecting body slots, dropping and moving the selected equipment, the hand
// messages that follow, the statistics table, and the slot questions other screens ask.
#include <gtest/gtest.h>

#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "tests/client/screens/ScreensFixture.h"

namespace {

namespace C = ClientMsgType;
using screen_kit::textOf;
constexpr auto effectOf = ScreensFixture::effectOf;

class ScrHeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the page and throws away whatever that sent, so that the message counts in the
        // tests cover only their own actions.
        f.g().showScreensPage(CDlgScreens::HERO);
        f.takeSent();
    }
    ScrHero& hero() { return f.hero(); }
    // An item record in a body slot, shown.
    void wear(int slot, int picture) {
        ClientTreasure item;
        item.kind = 2, item.subtype = slot, item.quality = 1;
        item.name = ("Worn " + std::to_string(slot)).c_str();
        // Stored directly and not through setSlotItem(), which sends a hand message for slots 4
        // and 5. Tests that count messages rely on wear() sending none.
        hero().items[slot] = item;
        hero().setSlotGraphic(slot, picture);
    }
    void click(QEL_Widget* w) {
        f.drawWindow(2);
        f.click(2, w);
    }
    ScreensFixture f;
};

TEST_F(ScrHeroTest, SelectedSlotsAreDroppedInSlotOrder) {
    // The slots are worn and clicked in orders that both differ from 1, 3, 9, so the order of the
    // messages can only come from the drop going through the slots by number.
    for (int slot : {1, 3, 9, 7}) wear(slot, slot);
    click(hero().slotWidget(9));
    click(hero().slotWidget(1));
    click(hero().slotWidget(3));
    click(hero().slotWidget(7));
    click(hero().slotWidget(7));   // a second click lets it go
    click(hero().slotWidget(12));  // shows nothing: no selection
    EXPECT_TRUE(hero().isSelected(9));
    EXPECT_FALSE(hero().isSelected(7));
    EXPECT_FALSE(hero().isSelected(12));
    EXPECT_EQ(effectOf(hero().slotHighlight(9)), 1);
    EXPECT_EQ(effectOf(hero().slotHighlight(7)), 0);
    click(hero().dropButton());
    std::vector<SentMessage> sent = f.takeSent();
    // Slots 9, 1 and 3 remain selected; 7 was clicked twice and 12 refused, which leaves three
    // messages.
    ASSERT_EQ(sent.size(), 3u);
    const int order[] = {1, 3, 9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].type, C::DROP_ITEM);
        // The body slot is the fourth number; the other three are zero for a drop from the body.
        EXPECT_EQ(sent[i].ints, (std::vector<int>{0, 0, 0, order[i]}));
    }
    for (int slot : {1, 3, 9}) {
        EXPECT_FALSE(hero().isSelected(slot));
        EXPECT_EQ(effectOf(hero().slotHighlight(slot)), 0);
        // wear(slot, slot) gave each slot its own number as picture, so this value shows the item
        // still there. Dropping only sends the request and clears the selection.
        EXPECT_EQ(hero().slotItemValue(slot), slot) << "stays until the server clears it";
    }
}

TEST_F(ScrHeroTest, MovingAHandIntoTheBackpack) {
    // Fills backpack slots 0 to 2, which makes 3 the first free one and so the place where the
    // moved item must land.
    for (int s = 0; s < 3; ++s) {
        f.pack().itemAt(s).kind = 2;
        f.pack().setItemGraphic(s, 1, 0);
    }
    wear(4, 6);
    // The panel gets the same picture as the hero slot, and its message is discarded, so that the
    // three messages checked below come from the move alone.
    f.g().scrMain->setFirstHandItem(6);
    f.takeSent();
    click(hero().slotWidget(4));
    click(hero().moveButton());
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 3u);
    // The panel's hand goes first (nothing held any more), then the move, then the reset.
    EXPECT_EQ(sent[0].type, C::SELECT_HAND);
    // Hand slot 4 and active hand 3, where 3 means that neither hand is active.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{4, 3}));
    EXPECT_EQ(sent[1].type, C::EQUIP_FROM_SLOT);
    // The same pair of numbers as in the hand messages, but here it is body slot 4 and backpack
    // slot 3.
    EXPECT_EQ(sent[1].ints, (std::vector<int>{4, 3}));
    EXPECT_EQ(sent[2].type, C::SELECT_HAND);
    EXPECT_EQ(sent[2].ints, (std::vector<int>{4, 3}));
    EXPECT_EQ(f.g().hero->activeHand, 3);
    // Both halves of the slot must be emptied: the picture, which then reads 0, and the item
    // record, whose kind becomes -1.
    EXPECT_EQ(hero().slotItemValue(4), 0);
    EXPECT_EQ(hero().items[4].kind, -1);
    const ScrBackpack::Slot& moved = f.pack().itemAt(3);
    EXPECT_EQ(moved.picture, 6);
    EXPECT_EQ(moved.wearSlot, 4);
    EXPECT_STREQ(moved.name.getText(), "Worn 4");
    EXPECT_FALSE(hero().isSelected(4));
}

TEST_F(ScrHeroTest, AFullBackpackMovesNothingButStillLetsTheHandsGo) {
    for (int s = 0; s < ScrBackpack::SLOTS; ++s) {
        f.pack().itemAt(s).kind = 2;
        f.pack().setItemGraphic(s, 1, 0);
    }
    // Slot 5 is a hand and slot 2 is not. With no room neither item moves, yet the hand still
    // sends its one message and both selections are cleared.
    wear(5, 2), wear(2, 3);
    click(hero().slotWidget(5));
    click(hero().slotWidget(2));
    click(hero().moveButton());
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::SELECT_HAND);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{5, 3}));
    EXPECT_EQ(hero().slotItemValue(5), 2);
    EXPECT_FALSE(hero().isSelected(2));
    EXPECT_EQ(effectOf(hero().slotHighlight(2)), 0);
}

TEST_F(ScrHeroTest, Slot14StaysWhereItIs) {
    wear(14, 5);
    click(hero().slotWidget(14));
    ASSERT_TRUE(hero().isSelected(14));
    // The backpack is empty here, so the refusal comes from the slot itself and not from a lack of
    // room.
    click(hero().moveButton());
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_EQ(hero().slotItemValue(14), 5);
    EXPECT_EQ(f.pack().itemAt(0).picture, -1);
}

TEST_F(ScrHeroTest, SlotQuestionsAnswerEmptyForSlotsWithoutWidget) {
    for (int slot : {0, 13, 15, 16}) {
        // Setting a picture on a slot without a widget must be harmless and leave no trace: the
        // rows below still read these slots as empty.
        hero().setSlotGraphic(slot, 4);
        EXPECT_FALSE(hero().hasWidget(slot));
    }
    // Value 0 is kept for "empty", also for indexes outside the table, so picture 0 in slot 9 is
    // reported as 1. Picture 1 is reported as 1 as well, so the value tells occupied from empty
    // but cannot tell those two pictures apart. Slot 12 returns its picture, 7, unchanged.
    struct Row {
        int slot, value, free;
    } rows[] = {{-1, 0, 1}, {0, 0, 1},   {13, 0, 1}, {15, 0, 1}, {16, 0, 1},
                {17, 0, 1}, {100, 0, 1}, {3, 0, 1},  {9, 1, 0},  {12, 7, 0}};
    hero().setSlotGraphic(9, 0);  // picture 0 still shows an item
    hero().setSlotGraphic(12, 7);
    for (const Row& r : rows) {
        EXPECT_EQ(hero().slotItemValue(r.slot), r.value) << r.slot;
        EXPECT_EQ(hero().isSlotFree(r.slot), r.free) << r.slot;
    }
    // Picture -1, unlike 0, is what empties a slot.
    hero().setSlotGraphic(12, -1);
    EXPECT_EQ(hero().isSlotFree(12), 1);
}

TEST_F(ScrHeroTest, TheStatisticsTable) {
    ClientHero& h = *f.g().hero;
    for (int i = 0; i < 8; ++i) h.stats[i] = 10 + i, h.modifiedStats[i] = 20 + i;
    h.stats[ClientHero::BASE_SPELLS] = 3, h.magicSkill = 7, h.magicSkillPerSpell = 2;
    h.stats[ClientHero::LEVEL] = 12;
    h.bodyPoints = 33, h.manaPoints = 44;
    hero().updateStats();
    for (int i = 0; i < 8; ++i) {
        // baseValue() shows modifiedStats, 20 to 27, and modifiedValue() shows stats, 10 to 17.
        // The ranges do not overlap, so mixing the two columns up would be noticed.
        EXPECT_STREQ(textOf(hero().baseValue(i)), std::to_string(20 + i).c_str()) << i;
        EXPECT_STREQ(textOf(hero().modifiedValue(i)), std::to_string(10 + i).c_str()) << i;
    }
    // Base spells plus skill divided by skill per spell, in whole numbers: 3 + 7 / 2 = 3 + 3 = 6.
    // Both columns show this same sum.
    EXPECT_STREQ(textOf(hero().baseValue(8)), "6");
    EXPECT_STREQ(textOf(hero().modifiedValue(8)), "6");
    EXPECT_STREQ(textOf(hero().baseValue(9)), "12");
    EXPECT_STREQ(textOf(hero().bodyPointsLabel()), "33");
    EXPECT_STREQ(textOf(hero().manaLabel()), "44");
    // No skill per spell adds nothing.
    for (int per : {0, -4}) EXPECT_EQ(ScrHero::spellsValue(3, 7, per), 3);
}

TEST_F(ScrHeroTest, InfoLinesAndShowingTheScreenAgain) {
    wear(3, 2);
    // wear() fills only the record's fields, so its texts are built here before the info line is
    // asked for.
    hero().items[3].buildTexts();
    hero().showSlotInfo(0, 3);
    EXPECT_STRNE(textOf(hero().infoLine(0)), "");
    // The first argument selects what is described: 0 means the item in the given slot, while the
    // button constants bring a fixed text. That text must also clear the second line.
    hero().showSlotInfo(ScrHero::DROP_BUTTON, 0);
    EXPECT_STREQ(textOf(hero().infoLine(0)), "Drop Item on to the Map");
    EXPECT_STREQ(textOf(hero().infoLine(1)), "");
    hero().showSlotInfo(ScrHero::MOVE_BUTTON, 0);
    EXPECT_STREQ(textOf(hero().infoLine(0)), "Move Item to BackPack");
    hero().clearSlotInfo();
    EXPECT_STREQ(textOf(hero().infoLine(0)), "");

    click(hero().slotWidget(3));
    // Switching to another page and back makes the hero page be shown afresh, which is what resets
    // the selection flags.
    f.g().showScreensPage(CDlgScreens::BACKPACK);
    f.g().showScreensPage(CDlgScreens::HERO);
    EXPECT_FALSE(hero().isSelected(3));  // the flags go, the highlight stays
    EXPECT_EQ(effectOf(hero().slotHighlight(3)), 1);
    // The record changes while the page is already up, so the page is left and shown again before
    // the portrait is checked.
    f.g().hero->gender = 1, f.g().hero->creationChoice = 2;
    f.g().showScreensPage(CDlgScreens::BACKPACK);
    f.g().showScreensPage(CDlgScreens::HERO);
    EXPECT_EQ(static_cast<QEL_ShapeLabel*>(hero().portrait())->getShape(), screen_kit::picture(202, 2));
}

TEST_F(ScrHeroTest, AnItemPutIntoAHandMakesItActive) {
    ClientTreasure sword;
    sword.kind = 0;
    // Only the hand slots 4 and 5 send. The second number is the hand made active, 1 for slot 5
    // and 0 for slot 4, and the last item put in wins. Slot 8 is filled silently.
    for (int slot : {5, 4, 8}) hero().setSlotItem(slot, sword);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{5, 1}));
    EXPECT_EQ(sent[1].ints, (std::vector<int>{4, 0}));
    EXPECT_EQ(f.g().hero->activeHand, 0);
    // Indexes on either side of the slot table are ignored and send nothing.
    hero().setSlotItem(17, sword);
    hero().setSlotItem(-1, sword);
    EXPECT_TRUE(f.takeSent().empty());
}

}  // namespace
