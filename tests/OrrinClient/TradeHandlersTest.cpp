// A merchant's stock and the sell list as the server sends them, written by hand and fed to the
// handlers of a headless client.
#include <gtest/gtest.h>

#include "OrrinClient/ServerMessageHandlers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace MsgType;
namespace C = ClientMsgType;

// Builds one message: the type goes in as a single byte, then ints and strings in call order. Each
// adder returns the writer, so a whole message is one chained expression.
struct Writer {
    MsgBuffer b;
    explicit Writer(int type) { b.putByte(type); }
    Writer& i(int v, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushInt(v);
        return *this;
    }
    // Kind, subtype, modifier row, quality, unique number, ten modifiers (strength 2), amount,
    // value, text.
    Writer& item(int kind, int subtype, int value) {
        // The ten modifiers are the third 0, the 2 and the eight zeros, which makes strength the
        // second of them; the last two ints are amount and value.
        i(kind).i(subtype).i(-1).i(0).i(0).i(0).i(2).i(0, 8).i(0).i(value);
        b.pushString("");
        return *this;
    }
    Bytes bytes() const { return Bytes(b.payload(), b.payload() + b.getLength()); }
};

class TradeHandlersTest : public ::testing::Test {
protected:
    // Class 3, strength 14 and dexterity 11 come back in the expected queries. The final takeSent
    // drops whatever was sent during start-up, so a test counts only its own messages.
    void SetUp() override {
        f.initialUpdate();
        f.g().hero->heroClass = 3;
        f.g().hero->stats[ClientHero::STRENGTH] = 14;
        f.g().hero->stats[ClientHero::DEXTERITY] = 11;
        f.g().merchantName = "Hagen's Forge";
        f.takeSent();
    }
    // The handler returns how many bytes it read; a result short of the message's size means it
    // left part of the message unread.
    void feed(const Bytes& m) {
        EXPECT_EQ(f.g().handlers->handle(f.g(), m.data(), m.data() + m.size(), fields),
                  static_cast<int>(m.size()))
            << "type " << int(m[0]);
    }
    ScrMerchant& merchant() { return *f.g().scrMerchant; }
    std::string heading() { return static_cast<QEL_TextLabel*>(merchant().headingLabel())->getText().getText(); }
    ClientFixture f;
    MsgFields fields;
};

TEST_F(TradeHandlersTest, AStockOfTwentyAsksEighteenQueriesWhoseAnswersFillTheRows) {
    feed(Writer(MERCHANT_STOCK_BEGIN).i(0).bytes());
    // Every field depends on n, so a mixed-up row shows: item 9 has picture 59, kind 2, subtype 9
    // and value 90.
    for (int n = 0; n < 20; ++n) feed(Writer(MERCHANT_STOCK_ITEM).i(50 + n).item(n % 7, n, 10 * n).bytes());
    ASSERT_EQ(f.g().merchantStock.size(), 20u);
    feed(Writer(MERCHANT_STOCK_END).bytes());
    std::vector<SentMessage> sent = f.takeSent();
    // All 20 records are kept, but only the 18 that have a row are asked about.
    ASSERT_EQ(sent.size(), 18u);
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(sent[k].type, C::ITEM_USABLE_QUERY);
        // Kind, subtype, class, strength, dexterity, 0 and the row; row 9 gives 2, 9, 3, 14, 11,
        // 0, 9. The answer carries the row back as its second int.
        EXPECT_EQ(sent[k].ints, (std::vector<int>{k % 7, k, 3, 14, 11, 0, k}));
    }
    for (int k = 0; k < 18; ++k) feed(Writer(ITEM_USABLE).i(k % 2).i(k).bytes());
    EXPECT_EQ(heading(), "Hagen's Forge");
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(merchant().rowPicture(k), 50 + k);
        EXPECT_EQ(merchant().rowName(k), f.g().merchantStock[k]->name.getText());
        EXPECT_EQ(merchant().rowPrice(k), std::to_string(10 * k));
        EXPECT_EQ(merchant().isUsable(k), k % 2 == 1);
    }

    // Out of the shown rows: the screen still comes up, no row is filled.
    DiagCapture diag;
    // The new name makes the refresh visible: the heading changes only if an answer with a bad row
    // still brings up the screen.
    f.g().merchantName = "Elsewhere";
    // Record 18 exists in the stock of 20, so it is the row limit, 0 to 17, that refuses it.
    for (int index : {18, -1, 1000}) feed(Writer(ITEM_USABLE).i(1).i(index).bytes());
    EXPECT_EQ(heading(), "Elsewhere");
    EXPECT_TRUE(diag.contains("out of range"));

    // A new stock while shown empties the list, the rows stay until new answers come.
    feed(Writer(MERCHANT_STOCK_BEGIN).i(0).bytes());
    EXPECT_TRUE(f.g().merchantStock.empty());
    EXPECT_EQ(merchant().rowPrice(3), "30");
    feed(Writer(ITEM_USABLE).i(1).i(3).bytes());  // no record there any more
    EXPECT_EQ(merchant().rowPrice(3), "30");
}

TEST_F(TradeHandlersTest, TheSellListKeepsPricesAndMarksAndFillsItsRows) {
    ScrSell& sell = *f.g().scrSell;
    // Fills the row beforehand, so that the clearing done by the begin message can be seen.
    sell.setRow(17, 1, ClientTreasure(), "", "5", 0);
    feed(Writer(SELL_LIST_BEGIN).i(0).bytes());
    EXPECT_EQ(sell.rowPicture(17), -1);
    EXPECT_EQ(sell.rowPrice(17), "");
    for (int n = 0; n < 19; ++n)
        feed(Writer(SELL_LIST_ITEM).i(60 + n).i(5 + n).item(2, 1, 999).i(n == 2).bytes());
    feed(Writer(SELL_LIST_END).bytes());
    ASSERT_EQ(f.g().sellList.size(), 19u);
    // The price sent ahead of the item, 5 + 2, replaces the item's own value of 999.
    EXPECT_EQ(f.g().sellList[2]->value, 7);
    EXPECT_EQ(f.g().sellList[2]->marked, 1);
    EXPECT_EQ(sell.rowPrice(2), "7");
    EXPECT_EQ(sell.rowNameColor(2).getValue(), f.g().colOrangeRed->getValue());
    EXPECT_EQ(sell.rowNameColor(0).getValue(), f.g().colBlack->getValue());
    // 60 + 17: the row cleared above is filled again by the end message.
    EXPECT_EQ(sell.rowPicture(17), 77);
    EXPECT_EQ(sell.rowDetail(2).rfind("+2% ", 0), 0u);  // the count line: the record's first modifier line
}

}  // namespace
