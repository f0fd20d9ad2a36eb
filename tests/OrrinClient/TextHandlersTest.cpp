// Texts for the player, quest offers and teleports as the server sends them, written by hand and
// fed to the handlers of a headless client.
#include <gtest/gtest.h>

#include <algorithm>

#include "OrrinClient/ServerMessageHandlers.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "tests/OrrinClient/ClientFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace MsgType;
namespace C = ClientMsgType;

// Feeds hand-built server messages to the client's handlers and looks at what the player would see
// and what goes back to the server. Writer puts a message together field by field, and the
// fixture's feed hands the bytes to the handlers and checks that all of them were read. The
// effects then show in the information and quest windows, the recorded message boxes, the sent
// messages and the globals. State carries over from one feed to the next within a test, so the
// order of the messages matters.
struct Writer {
    MsgBuffer b;
    explicit Writer(int type) { b.putByte(type); }
    // Returns the writer so that fields can be chained in message order; times repeats a value for
    // runs of equal fields.
    Writer& i(int v, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushInt(v);
        return *this;
    }
    Writer& s(const char* text, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushString(text);
        return *this;
    }
    // Copies the bytes out, so they stay valid after the temporary writer is gone.
    Bytes bytes() const { return Bytes(b.payload(), b.payload() + b.getLength()); }
};

// A quest record: offer mode, eleven more ints (the quest number eighth), the item names, the
// item picture, giver and taker, the level reward, the required level, map and success text.
Bytes quest(int offerMode, int minLevel, int number = 7) {
    // The ints are 1 + 6 + 1 + 4 = 12 in all, which puts the number eighth. Field order and count
    // must match what the handler reads, or feed reports a wrong length.
    return Writer(QUEST_RECORD)
        .i(offerMode)
        .i(0, 6)
        .i(number)
        .i(0, 4)
        .s("Amulet")
        .s("")
        .i(3)
        .s("Bran")
        .s("Ceri")
        .i(1)
        .i(minLevel)
        .s("Town")
        .s("Well done")
        .bytes();
}

int count(const std::string& what) {
    return static_cast<int>(std::count(hubLog().begin(), hubLog().end(), what));
}

class TextHandlersTest : public ::testing::Test {
protected:
    // The start-up itself sends messages and may log, so both records are emptied; a test then
    // sees only the effects of its own messages.
    void SetUp() override {
        f.initialUpdate();
        f.takeSent();
        hubLog().clear();
    }
    void feed(const Bytes& m) {
        // The handler returns how many bytes it read. Comparing that with the full length catches
        // one that reads a field too few or too many, even if its effect looks right.
        EXPECT_EQ(f.g().handlers->handle(f.g(), m.data(), m.data() + m.size(), fields),
                  static_cast<int>(m.size()))
            << "type " << int(m[0]);
    }
    CdlgInformation& info() { return *f.g().dlgInformation; }
    CDlgQuetAssign& questWindow() { return *f.g().dlgQuestAssign; }
    ServerMessageHandlers& h() { return *f.g().handlers; }
    ClientFixture f;
    MsgFields fields;
};

TEST_F(TextHandlersTest, TextPiecesMakeOneWindowAndAQuestTextWithoutOfferIsDropped) {
    // The first int marks the last piece and the second a quest text. This is a complete quest
    // text, but with no offer waiting neither window opens.
    feed(Writer(TEXT_LINE).i(1).i(1).s("Nobody offered this.").bytes());
    EXPECT_FALSE(info().isOpen());
    EXPECT_FALSE(questWindow().isOpen());

    // Pieces with a first int of 0 are only collected; the window opens with the joined text when
    // the piece marked 1 arrives.
    feed(Writer(TEXT_LINE).i(0).i(0).s("Well met, ").bytes());
    feed(Writer(TEXT_LINE).i(0).i(0).s("traveller. ").bytes());
    EXPECT_FALSE(info().isOpen());
    feed(Writer(TEXT_LINE).i(1).i(0).s("Rest here.").bytes());
    EXPECT_TRUE(info().isOpen());
    EXPECT_EQ(info().infoCaption, "NPC Text Information");
    EXPECT_EQ(info().infoText, "Well met, traveller. Rest here.");
}

TEST_F(TextHandlersTest, AQuestTooHighIsRefusedAndAnOfferOpensTheQuestWindowWithItsText) {
    // Level 4 is below the 10 asked for in the first offer, but enough for the 3 in the second.
    f.g().hero->stats[ClientHero::LEVEL] = 4;
    f.g().hero->questNumber = 7;
    feed(quest(0, 10));
    EXPECT_EQ(info().infoCaption, "NPC Quest Text Information");
    EXPECT_EQ(info().infoText,
              "You need to be at least level 10. To begin this quest. Come back and see me when you reach "
              "this level");
    // A refusal is also told to the server, and the hero's quest number goes back to -1, with no
    // offer left waiting.
    EXPECT_EQ(f.takeSentTypes(), std::vector<int>{C::CANCEL_QUEST});
    EXPECT_EQ(f.g().hero->questNumber, -1);
    EXPECT_EQ(h().questPending(), 0);
    EXPECT_EQ(h().pendingQuest(), nullptr);

    // An offer replaced by the next one: the newer one waits, the older one is gone.
    feed(quest(0, 3, 5));
    // Mode 999 is the hero's current quest: it is kept although it asks for level 50 and the hero
    // has 4, and the window later shows it in MODE_CURRENT.
    feed(quest(999, 50, 6));
    // The pointer is checked with an assertion because the next line reads through it.
    ASSERT_NE(h().pendingQuest(), nullptr);
    EXPECT_EQ(h().pendingQuest()->questNumber, 6);
    // The second int is 1 this time, so the pieces go to the quest window together with the
    // waiting record.
    feed(Writer(TEXT_LINE).i(0).i(1).s("Bring me ").bytes());
    feed(Writer(TEXT_LINE).i(1).i(1).s("the amulet.").bytes());
    EXPECT_TRUE(questWindow().isOpen());
    EXPECT_EQ(questWindow().questText, "Bring me the amulet.");
    EXPECT_EQ(questWindow().questNumber, 6);
    EXPECT_EQ(questWindow().mode, CDlgQuetAssign::MODE_CURRENT);
    EXPECT_EQ(questWindow().giverText, "Bran");

    // An offer of another marker is read and leaves nothing waiting.
    feed(quest(5, 1));
    EXPECT_EQ(h().questPending(), 0);
}

TEST_F(TextHandlersTest, MessageBoxesJoinTheirLinesAndShowNothingEmpty) {
    // A caption alone is not enough: with all five lines empty no window opens.
    feed(Writer(MESSAGE_BOX).s("", 5).s("Caption").bytes());
    EXPECT_FALSE(info().isOpen());
    // The message always has five lines, here two with text and three empty; they are joined as
    // they are, so line breaks must be part of the lines.
    feed(Writer(MESSAGE_BOX).s("One\n").s("Two\n").s("", 3).s("Notice").bytes());
    EXPECT_EQ(info().infoCaption, "Notice");
    EXPECT_EQ(info().infoText, "One\nTwo\n");
    feed(Writer(NPC_TEXT_BOX).s("Later").i(0, 3).bytes());
    EXPECT_EQ(info().infoText, "One\nTwo\n");  // the open window keeps its text

    // These two answers use the plain message box and not the information window, so they appear
    // in the fixture's list of boxes.
    feed(Writer(NO_QUEST).bytes());
    feed(Writer(MAP_LINK_ERROR).s("Caves").bytes());
    // Stops the test here if a box is missing, as the lines below index the list.
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[0].text, "You are currently not on a quest.");
    EXPECT_EQ(f.ui.boxes[0].caption, "Quest Information");
    EXPECT_EQ(f.ui.boxes[1].text, "Link Error For Map Caves");
    EXPECT_EQ(f.ui.boxes[1].caption, "Map Error");
}

TEST_F(TextHandlersTest, TeleportsAreSentAndKeptAsThePendingAction) {
    // A -1 in either coordinate means there is no place to return to, so nothing is sent and no
    // action becomes pending.
    feed(Writer(RETURN_POSITION).i(-1).i(4).s("Town").bytes());
    feed(Writer(RETURN_POSITION).i(4).i(-1).s("Town").bytes());
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_EQ(f.g().pendingAction, 0);
    // Both messages have the same fields and must lead to the same request.
    for (int type : {GM_TELEPORT, RETURN_POSITION}) {
        feed(Writer(type).i(12).i(30).s("Caves").bytes());
        // Taking the messages also empties the record, so the count of one holds for each pass by
        // itself.
        std::vector<SentMessage> sent = f.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, C::TELEPORT);
        ASSERT_GE(sent[0].ints.size(), 3u);
        EXPECT_EQ(sent[0].ints[0], 12);
        EXPECT_EQ(sent[0].ints[1], 30);
        // The request is kept with its target after sending, so that the client still knows what
        // it asked for.
        EXPECT_EQ(f.g().pendingAction, C::TELEPORT);
        EXPECT_EQ(f.g().pendingX, 12);
        EXPECT_EQ(f.g().pendingY, 30);
        EXPECT_TRUE(f.g().pendingMap == "Caves");
        // Cleared so that the second pass can't succeed on the action left by the first.
        f.g().pendingAction = 0;
    }
}

}  // namespace
