// The merchant and sell screens and their YES / NO question on surface 2, driven by the pointer
// and by the list handlers' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "client/screens/DlgBuy.h"
#include "client/screens/ScrMerchant.h"
#include "client/screens/ScrSell.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "tests/client/screens/ScreenFixture.h"

namespace {

namespace C = ClientMsgType;

// Only the name is set; the other fields keep their defaults, which is enough for the row names
// and the YES / NO question checked here.
ClientTreasure named(const char* name) {
    ClientTreasure item;
    item.name = name;
    return item;
}

// A screen area in pixels whose middle is where the tests point and click. Halves are rounded
// down: a row at y 86 with height 36 gives cy() 86 + 18 = 104.
struct Rect {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// The googletest library builds a new fixture object for each test, so gold, rows, sent messages
// and the open dialog don't carry over from one test to the next.
class TradeScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These three numbers come back in the requests for a list, while the cell (12, 34) set
        // next comes back in BUY_ITEM. They differ so that a mix-up of the two places would fail a
        // test.
        g().merchantNpc = 7, g().merchantX = 30, g().merchantY = 40;
        merchant().setMerchantCell(12, 34);
        // Room in the backpack.
        g().scrBackpack->slots[5].kind = -1;
    }
    ClientGlobals& g() { return f.g(); }
    ScrMerchant& merchant() { return *g().scrMerchant; }
    ScrSell& sell() { return *g().scrSell; }
    DlgBuy& dialog() { return *g().dlgBuy; }
    // Takes the base type, so it serves the merchant and the sell screen alike. The place is asked
    // of the screen each time instead of being written down in the tests.
    Rect row(TradeScreen& s, int i) {
        Rect r{};
        s.rowBounds(i, r.x, r.y, r.w, r.h);
        return r;
    }
    // The stock as the handlers fill it: gold 100; row 1 costs 101, row 4 102, row 6 cannot be
    // used; row k's price is 100 otherwise.
    void showStock() {
        g().showScreen(&merchant(), 2);
        // The purse is set before the rows, so that there is an amount to hold each price against
        // when its row is filled.
        merchant().setGold(100);
        for (int k = 0; k < 18; ++k) {
            const std::string name = "Item " + std::to_string(k);
            // 101 is the smallest price above the purse of 100, and the other rows cost exactly
            // what is in it, so both sides of the limit are covered.
            const int price = k == 1 ? 101 : k == 4 ? 102 : 100;
            // The second argument is the row's picture and the last one tells whether the hero can
            // use the item, which is false for row 6 alone.
            merchant().setRow(k, k, named(name.c_str()), "+2% Strength", std::to_string(price).c_str(),
                              k != 6);
        }
        f.frame();
    }
    // The YES word of the dialog, popped up at (75, 100).
    void yes() { f.click(75 + 333 + 15, 100 + 199 + 10); }
    // The point lies 15 right and 10 down inside the NO highlight: (203, 309). The YES word is at
    // the same height, at x 423.
    void no() { f.click(75 + 113 + 15, 100 + 199 + 10); }
    // Compares file names, and tells only that the sound has been loaded at some time in this
    // test. To tie a sound to an action, check that it is absent before the action too.
    bool played(int sound) {
        int stream;
        const std::string file = g().soundFile(sound, stream);
        const std::vector<std::string> loaded = f.sounds();
        return std::find(loaded.begin(), loaded.end(), file) != loaded.end();
    }

    ScreenFixture f;
};

TEST_F(TradeScreensTest, ThePlacesOfTheBoardAndTheRows) {
    showStock();
    // A missing widget gives (-1, -1), so the comparison fails with a message instead of the test
    // crashing on a null pointer.
    auto at = [](QEL_Widget* w) {
        int x = -1, y = -1;
        if (w) w->getPosition(x, y);
        return std::make_pair(x, y);
    };
    EXPECT_EQ(at(merchant().switchButton()), std::make_pair(40, 14));
    EXPECT_EQ(at(merchant().headingLabel()), std::make_pair(234, 31));
    EXPECT_EQ(at(merchant().goldLine()), std::make_pair(234, 51));
    merchant().onRowClick(1, 0);
    ASSERT_TRUE(dialog().isUp());
    f.frame();
    // The dialog at (75, 100): its NO and YES highlights at (113, 199) and (333, 199) of it.
    EXPECT_EQ(at(dialog().noHighlight()), std::make_pair(75 + 113, 100 + 199));
    EXPECT_EQ(at(dialog().yesHighlight()), std::make_pair(75 + 333, 100 + 199));
    // The 18 rows stand in two columns of nine, so index 9 is the top of the second column. With
    // the height of 36 checked below, row 1 starts at 86 + 36 = 122.
    const Rect first = row(merchant(), 0), second = row(merchant(), 1), tenth = row(merchant(), 9);
    EXPECT_EQ(first.x, 75);
    EXPECT_EQ(first.y, 86);
    EXPECT_EQ(second.x, 75);
    EXPECT_EQ(second.y, 86 + first.h);
    // Rows 9..17 in the second column, 8 pixels to the right of the first.
    EXPECT_EQ(tenth.x, 75 + first.w + 8);
    EXPECT_EQ(tenth.y, 86);
    EXPECT_EQ(first.h, 36);
}

TEST_F(TradeScreensTest, AnUnaffordableRowIsDarkenedByFiftyAndInertAnUnusableOneByTwentyFiveAndClickable) {
    showStock();
    EXPECT_FALSE(merchant().isUnaffordable(0)) << "a price equal to the gold is affordable";
    EXPECT_TRUE(merchant().isUnaffordable(1));
    // The effect values seen in these tests are 0 for none, 1 for the light under the pointer and
    // 2 for darkening; the amount is the strength of the effect.
    EXPECT_EQ(merchant().rowEffect(1), 2);
    EXPECT_EQ(merchant().rowEffectAmount(1), 50);
    EXPECT_EQ(merchant().rowNameColor(1).getValue(), g().colDarkGray->getValue());
    EXPECT_EQ(merchant().rowNameColor(0).getValue(), g().colBlack->getValue());
    EXPECT_EQ(merchant().rowEffect(6), 2);
    EXPECT_EQ(merchant().rowEffectAmount(6), 25);
    EXPECT_EQ(merchant().rowEffect(0), 0);

    // The darkened row's pixels are the kit's darkening of the same row drawn without it.
    const Rect r = row(merchant(), 1);
    // Must be read before the effect is switched off below, since this picture is what the
    // darkening done by hand is compared with.
    const std::vector<uint16_t> darkened = f.pixels(r.x, r.y, r.w, r.h);
    merchant().rowHighlight(1)->setValue(ATTR_EFFECT, 0);
    merchant().getWidget()->requestRedrawOn(2);
    f.frame();
    const std::vector<uint16_t> plain = f.pixels(r.x, r.y, r.w, r.h);
    EXPECT_NE(plain, darkened);
    // The corners passed are the first and last pixels of the row, hence the - 1: a height of 36
    // from y 122 ends at 157. One pixel more would darken part of a neighbour.
    f.gs2().darkenRect(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, 50);
    EXPECT_EQ(f.pixels(r.x, r.y, r.w, r.h), darkened);
    // Puts the darkening back, because the hover loop below expects effect 2 on row 1.
    merchant().rowHighlight(1)->setValue(ATTR_EFFECT, 2);

    // Hovering lights only the row that can be bought.
    f.move(row(merchant(), 0).cx(), row(merchant(), 0).cy());
    EXPECT_EQ(merchant().rowEffect(0), 1);
    EXPECT_EQ(merchant().rowEffectAmount(0), 160);
    for (int k : {1, 6}) {
        f.move(row(merchant(), k).cx(), row(merchant(), k).cy());
        EXPECT_EQ(merchant().rowEffect(k), 2) << k;
    }
    // Row 0 was lit before the loop; moving the pointer to other rows must have put its light out.
    EXPECT_EQ(merchant().rowEffect(0), 0) << "left";

    f.click(row(merchant(), 1).cx(), row(merchant(), 1).cy());
    EXPECT_FALSE(dialog().isUp()) << "too dear";
    f.click(row(merchant(), 6).cx(), row(merchant(), 6).cy());
    EXPECT_TRUE(dialog().isUp()) << "an item the hero cannot use can still be bought";
    // Opening the question sends nothing by itself; a message goes out only after YES.
    EXPECT_TRUE(f.sent().empty());
}

TEST_F(TradeScreensTest, YesBuysTheRowEnterAndNoDoNothing) {
    showStock();
    const Rect r2 = row(merchant(), 2);
    // The pointer goes there first so that the row is lit, otherwise the check that the question
    // puts the light out would prove nothing.
    f.move(r2.cx(), r2.cy());
    f.click(r2.cx(), r2.cy());
    ASSERT_TRUE(dialog().isUp());
    EXPECT_EQ(merchant().rowEffect(2), 0) << "the lit row goes dark under the question";
    EXPECT_STREQ(dialog().firstLine()->getText().getText(), "Buy the Item 2");
    EXPECT_STREQ(dialog().secondLine()->getText().getText(), "for 100 gold pieces?");
    EXPECT_EQ(dialog().getMode(), 0);
    f.frame();

    // While it is up the screen below gets no clicks.
    f.click(row(merchant(), 3).cx(), row(merchant(), 3).cy());
    // The click on row 3 must not change the selection, or YES would buy a row other than the one
    // named in the question.
    EXPECT_EQ(merchant().getSelectedRow(), 2);
    EXPECT_FALSE(played(33));
    yes();
    EXPECT_FALSE(dialog().isUp());
    std::vector<SentMessage> sent = f.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::BUY_ITEM);
    // The merchant's cell, column 12 and row 34 as set in SetUp, followed by the index of the
    // bought row.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{12, 34, 2}));
    EXPECT_TRUE(played(33));
    EXPECT_TRUE(merchant().isPending(2));
    EXPECT_EQ(merchant().rowEffect(2), 2);
    EXPECT_EQ(merchant().rowEffectAmount(2), 50);

    // A pending row is inert; a new list fills it again.
    f.click(r2.cx(), r2.cy());
    EXPECT_FALSE(dialog().isUp());
    // Filling the row ends its pending state, which until then keeps a second click from buying
    // the same row again.
    merchant().setRow(2, 2, named("Item 2"), "", "100", 1);
    EXPECT_FALSE(merchant().isPending(2));

    // Enter and NO both close the question without buying. Row 3 can serve for both turns because
    // neither leaves it pending.
    for (bool enter : {true, false}) {
        f.click(row(merchant(), 3).cx(), row(merchant(), 3).cy());
        ASSERT_TRUE(dialog().isUp());
        if (enter)
            f.enterKey();
        else
            no();
        EXPECT_FALSE(dialog().isUp()) << enter;
        // BUY_ITEM went out earlier in this test, so this relies on sent() handing over only the
        // messages since its last call.
        EXPECT_TRUE(f.sent().empty()) << enter;
        EXPECT_FALSE(merchant().isPending(3));
    }
}

TEST_F(TradeScreensTest, AFullBackpackGoldChangesAndRowsOutOfRange) {
    showStock();
    // Also fills slot 5, which SetUp had left free, so no place remains for a bought item.
    for (auto& slot : g().scrBackpack->slots) slot.kind = 1;
    f.click(row(merchant(), 0).cx(), row(merchant(), 0).cy());
    EXPECT_FALSE(dialog().isUp());
    EXPECT_TRUE(g().dlgInformation->isOpen());
    EXPECT_EQ(g().dlgInformation->infoCaption, "Buy Item");
    EXPECT_EQ(g().dlgInformation->infoText, "You can't carry anymore Items.");
    // While the box is open a second refusal leaves it as it is.
    g().dlgInformation->infoText = "kept";
    f.click(row(merchant(), 0).cx(), row(merchant(), 0).cy());
    // The marker text would have been overwritten if the second refusal had filled the box again.
    EXPECT_EQ(g().dlgInformation->infoText, "kept");
    EXPECT_TRUE(f.sent().empty());

    // More gold: the flags go, the rows stay darkened and grey until they are filled again.
    merchant().updateGold(150);
    EXPECT_EQ(merchant().getGold(), 150);
    EXPECT_FALSE(merchant().isUnaffordable(1));
    EXPECT_EQ(merchant().rowEffect(1), 2);
    EXPECT_EQ(merchant().rowNameColor(1).getValue(), g().colDarkGray->getValue());
    // Less gold darkens what is now too dear.
    merchant().updateGold(99);
    // At 99 gold, rows 0 and 2 at 100 become too dear for the first time, and row 1 at 101 gets
    // its flag back.
    for (int k : {0, 2, 1}) {
        EXPECT_TRUE(merchant().isUnaffordable(k)) << k;
        EXPECT_EQ(merchant().rowEffect(k), 2) << k;
        EXPECT_EQ(merchant().rowEffectAmount(k), 50) << k;
    }
    // Closed game-screens window: nothing.
    g().dlgScreens->close();
    merchant().updateGold(1000);
    // The update to 1000 is dropped while the window is closed, so the last amount of 99 stays.
    EXPECT_EQ(merchant().getGold(), 99);

    // 18 is one past the last row and -1 one before the first. Both calls must be ignored, and the
    // nearest real rows, 17 and 0, keep their names.
    for (int bad : {18, -1}) {
        merchant().setRow(bad, 1, named("Nothing"), "", "1", 1);
        merchant().onRowClick(1, bad);
    }
    EXPECT_EQ(merchant().rowName(17), "Item 17");
    EXPECT_EQ(merchant().rowName(0), "Item 0");
}

TEST_F(TradeScreensTest, PricesAreReadAsBoundedDecimals) {
    // A leading sign and digits are read up to the first other character, so "12gp" gives 12; text
    // without a number gives 0. Values beyond the int range stop at its ends instead of wrapping
    // round.
    const std::pair<const char*, int> cases[] = {{"100", 100},
                                                 {"0", 0},
                                                 {"", 0},
                                                 {"abc", 0},
                                                 {"12gp", 12},
                                                 {"-5", -5},
                                                 {"99999999999", INT_MAX},
                                                 {"-99999999999", INT_MIN}};
    for (auto [text, value] : cases) EXPECT_EQ(TradeScreen::priceValue(text), value) << text;
    // A price that is no number costs nothing.
    g().showScreen(&merchant(), 2);
    // With an empty purse even a price of 1 would be too dear, so the row is affordable only if
    // "n/a" counts as 0.
    merchant().setGold(0);
    merchant().setRow(0, 0, named("Odd"), "", "n/a", 1);
    EXPECT_FALSE(merchant().isUnaffordable(0));
}

TEST_F(TradeScreensTest, SellingARowAndTheTwoSwitchButtons) {
    g().showScreen(&sell(), 2);
    sell().setGold(100);
    sell().clearRows();
    sell().setRow(0, 3, named("Old Sword"), "+1% Strength", "7", 0);
    // On this screen the last argument marks the row, which shows as an orange-red name.
    sell().setRow(1, 4, named("Marked Ring"), "", "9", 1);
    // Picture -1 makes a row that has a name and a price but counts as having no picture.
    sell().setRow(2, -1, named("Ghost"), "", "1", 0);
    f.frame();
    EXPECT_EQ(sell().rowNameColor(1).getValue(), g().colOrangeRed->getValue());
    EXPECT_EQ(sell().rowNameColor(0).getValue(), g().colBlack->getValue());

    // A row without a picture neither lights nor takes clicks.
    f.move(row(sell(), 2).cx(), row(sell(), 2).cy());
    EXPECT_EQ(sell().rowEffect(2), 0);
    f.click(row(sell(), 2).cx(), row(sell(), 2).cy());
    EXPECT_FALSE(dialog().isUp());

    f.move(row(sell(), 0).cx(), row(sell(), 0).cy());
    EXPECT_EQ(sell().rowEffect(0), 1);
    f.click(row(sell(), 0).cx(), row(sell(), 0).cy());
    ASSERT_TRUE(dialog().isUp());
    EXPECT_STREQ(dialog().firstLine()->getText().getText(), "Sell the Old Sword");
    EXPECT_STREQ(dialog().secondLine()->getText().getText(), "for 7 gold pieces?");
    // The same dialog serves both screens: mode 0 asks about buying and mode 1 about selling.
    EXPECT_EQ(dialog().getMode(), 1);
    yes();
    std::vector<SentMessage> sent = f.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::SELL_ITEM);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(played(37));
    EXPECT_TRUE(sell().isPending(0));
    EXPECT_EQ(sell().rowEffect(0), 2);
    // A pending sale is darkened by 30, whereas a pending purchase is darkened by 50.
    EXPECT_EQ(sell().rowEffectAmount(0), 30);
    sell().clearRows();
    EXPECT_FALSE(sell().isPending(0));
    EXPECT_FALSE(sell().rowShowsPicture(0));

    // The switch buttons at (40, 14) ask for the other list.
    f.click(50, 20);
    // The first click fell on the sell screen and asked for the stock; the same point on the
    // merchant screen now asks for the sell list.
    g().showScreen(&merchant(), 2);
    f.click(50, 20);
    sent = f.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, C::REQUEST_MERCHANT_STOCK);
    EXPECT_EQ(sent[1].type, C::REQUEST_SELL_LIST);
    // Both requests carry the merchant's number and place from the shared client state, not the
    // cell (12, 34) given to the merchant screen.
    for (const SentMessage& m : sent) EXPECT_EQ(m.ints, (std::vector<int>{7, 30, 40}));
}

}  // namespace
