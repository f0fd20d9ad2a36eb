/*
 * Follows special quests from a text file into a shared list and out again as messages. Files
 * written to a table folder are loaded by loadSpecialQuests, quests are fetched by index, and
 * sendMsg writes them to a buffer whose sender keeps the bytes for decoding. A quest travels as
 * one record, and a special quest's start text follows it in separate pieces. The list outlives a
 * single test, so it has to be cleared around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"

namespace {

// Builds the smallest record these tests load as complete. The success text comes last, and a
// record that lacks it or breaks off inside it is not loaded.
std::string quest(int number, const std::string& item, const std::string& start) {
    return "QUEST#" + std::to_string(number) + "\nITEM_NAME " + item + "\nREWARD 300\nSTART_TEXT\n" + start +
           "\nEND_TEXT\nSUCCESS_START_TEXT\nDone.\nSUCCESS_END_TEXT\n";
}

struct TextPiece {
    int last;
    int kind;
    std::string text;
};

// Splits a captured message stream into its QUEST_RECORD and TEXT_LINE messages.
void decodeStream(const std::vector<unsigned char>& bytes, std::vector<std::unique_ptr<SpecialQuest>>& quests,
                  std::vector<TextPiece>& pieces) {
    MsgReadCursor cur(bytes.data(), static_cast<int>(bytes.size()));
    while (cur.remaining() > 0) {
        // The type byte is only peeked at, because both branches need the cursor still on it:
        // readQuestMsg takes the whole message, and the text branch reads the type itself.
        const int type = *cur.at;
        if (type == MsgType::QUEST_RECORD) {
            auto q = readQuestMsg(cur);
            ASSERT_NE(q, nullptr);
            quests.push_back(std::move(q));
        } else {
            // A failed ASSERT leaves only this helper and not the calling test, so callers check
            // the number of quests and pieces before they index them.
            ASSERT_EQ(type, MsgType::TEXT_LINE);
            int t = 0;
            TextPiece p;
            QEL_String s;
            // The && fixes the order of the reads, which must match the message layout: type, last
            // flag, kind, text.
            ASSERT_TRUE(readByte(cur, t) && readInt(cur, p.last) && readInt(cur, p.kind) &&
                        readString(cur, s));
            p.text = s.getText();
            pieces.push_back(p);
        }
    }
}

// The sender is declared before the buffer, so it is destroyed after it and the buffer's pointer
// to it stays valid throughout.
class QuestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Quests left by an earlier test in the same process would spoil the counts.
        clearSpecialQuests();
        buffer.setSender(&sender);
    }
    void TearDown() override { clearSpecialQuests(); }

    TableFolder folder;
    CapturingSender sender;
    MsgBuffer buffer;
};

TEST_F(QuestTest, SampleFileLoadsEveryKeywordAndDropsTheUnfinishedQuest) {
    folder.copySample("specialQuests.txt", "SpecialQuests.txt");
    // The loader is given a backslash and a different capital from the copy's name, so the lookup
    // must cope with both.
    loadSpecialQuests("table\\specialQuests.txt");
    ASSERT_EQ(specialQuestCount(), 2);
    const SpecialQuest& q = *getSpecialQuest(0);
    EXPECT_EQ(q.valid, 1);
    EXPECT_STREQ(q.itemName.getText(), "Silver Chalice");
    EXPECT_STREQ(q.requiredItemName.getText(), "None");
    EXPECT_EQ(q.itemGraphic, 41);
    EXPECT_STREQ(q.mapName.getText(), "Dark Wood");
    EXPECT_STREQ(q.takerName.getText(), "Abbot Rell");
    EXPECT_STREQ(q.giverName.getText(), "Mira");
    EXPECT_EQ(q.levelReward, 1);
    EXPECT_EQ(q.minLevel, 3);
    EXPECT_EQ(q.reward, 250);
    EXPECT_STREQ(q.clue1.getText(), "Look near the old mill.");
    EXPECT_STREQ(q.clue2.getText(), "The miller saw it last.");
    EXPECT_STREQ(q.clue3.getText(), "Dig under the stone.");
    // Each line of a text block is joined with one space after it, so the loaded text ends in a
    // space too.
    EXPECT_STREQ(q.startText.getText(), "The abbey's chalice was stolen. Bring it back to the abbot. ");
    EXPECT_STREQ(q.successText.getText(), "You found the chalice! ");
    // These two fields set a special quest apart from a plain one, which has plain 1 and param3 1.
    EXPECT_EQ(q.plain, 0);
    EXPECT_EQ(q.param3, 1000);
    // A MAP_NAME line without text keeps the map name empty.
    EXPECT_STREQ(getSpecialQuest(1)->mapName.getText(), "");
}

TEST_F(QuestTest, CrLfFileReadsAsItsLineFeedTwin) {
    folder.copySample("specialQuests.txt", "specialQuests.txt", true);
    loadSpecialQuests("table\\specialQuests.txt");
    ASSERT_EQ(specialQuestCount(), 2);
    const SpecialQuest& q = *getSpecialQuest(0);
    // A carriage return left on the line would show at the end of this name.
    EXPECT_STREQ(q.giverName.getText(), "Mira");
    EXPECT_STREQ(q.startText.getText(), "The abbey's chalice was stolen. Bring it back to the abbot. ");
}

TEST_F(QuestTest, LoadingStopsAtARecordThatCannotEnd) {
    struct Case {
        const char* name;
        std::string file;
        int loaded;
    };
    // In the first two cases a complete quest 3 follows the broken record and still does not load:
    // the loader stops there and does not search for the next QUEST# line. Quests completed before
    // that point are kept.
    const Case cases[] = {
        {"no success text",
         quest(1, "A", "a") + "QUEST#2\nITEM_NAME B\nSTART_TEXT\nb\nEND_TEXT\n" + quest(3, "C", "c"), 1},
        {"quest number missing", quest(1, "A", "a") + "QUEST#\n" + quest(3, "C", "c"), 1},
        {"cut in the start text", quest(1, "A", "a") + "QUEST#2\nSTART_TEXT\nb\n", 1},
        {"cut in the success text",
         quest(1, "A", "a") + quest(2, "B", "b") + "QUEST#3\nSUCCESS_START_TEXT\nx\n", 2},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole loop, so each case must empty the list itself.
        clearSpecialQuests();
        folder.write("specialQuests.txt", c.file);
        loadSpecialQuests("table\\specialQuests.txt");
        EXPECT_EQ(specialQuestCount(), c.loaded) << c.name;
    }
}

TEST_F(QuestTest, MissingFileLeavesTheListWithoutAWord) {
    folder.write("specialQuests.txt", quest(1, "A", "a"));
    loadSpecialQuests("table\\specialQuests.txt");
    // Capturing starts after the good load, so only output about the missing file would count.
    DiagCapture diag;
    loadSpecialQuests("table\\missing.txt");
    EXPECT_EQ(specialQuestCount(), 1);
    EXPECT_EQ(diag.out(), "");
}

TEST_F(QuestTest, GetSpecialQuestNumbersTheQuestByItsIndex) {
    // The numbers in the file start at 40 to differ from the indexes. The quest at index 2 must
    // report 2 and not 42, and an index outside 0 to count - 1 gives null.
    folder.write("specialQuests.txt", quest(40, "A", "a") + quest(41, "B", "b") + quest(42, "C", "c"));
    loadSpecialQuests("table\\specialQuests.txt");
    SpecialQuest* third = getSpecialQuest(2);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->itemName.getText(), "C");
    EXPECT_EQ(third->questNumber, 2);
    EXPECT_EQ(getSpecialQuest(3), nullptr);
    EXPECT_EQ(getSpecialQuest(-1), nullptr);
}

TEST_F(QuestTest, LongStartTextFollowsTheRecordInPieces) {
    // Only 1099 letters go into the file. The space added after the line makes the loaded text
    // 1100 characters long.
    const std::string start(1100, 's');
    folder.write("specialQuests.txt",
                 quest(1, "A", "a") + quest(2, "B", "b") + quest(3, "C", start.substr(0, 1099)));
    loadSpecialQuests("table\\specialQuests.txt");
    Quest* q = getSpecialQuest(2);  // through the base, as the quest dialogue sends it
    ASSERT_NE(q, nullptr);
    // The call is made on a Quest pointer, yet the start text must be sent as well, so sendMsg has
    // to stay virtual.
    q->sendMsg(buffer, 0);

    std::vector<std::unique_ptr<SpecialQuest>> quests;
    std::vector<TextPiece> pieces;
    decodeStream(sender.allPayloads(), quests, pieces);
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_EQ(quests[0]->questNumber, 2);
    EXPECT_STREQ(quests[0]->itemName.getText(), "C");
    EXPECT_EQ(quests[0]->plain, 0);
    EXPECT_EQ(quests[0]->param3, 1000);
    EXPECT_EQ(quests[0]->reward, 300);
    EXPECT_STREQ(quests[0]->successText.getText(), "Done. ");
    ASSERT_EQ(pieces.size(), 3u);
    // Pieces hold at most 512 characters: 512 + 512 + 76 = 1100. Only the final piece carries the
    // last flag, which tells the receiver that the text is complete.
    const size_t sizes[] = {512, 512, 76};
    std::string joined;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].text.size(), sizes[i]);
        EXPECT_EQ(pieces[i].kind, 1);
        EXPECT_EQ(pieces[i].last, i == 2 ? 1 : 0);
        joined += pieces[i].text;
    }
    EXPECT_EQ(joined, start.substr(0, 1099) + " ");
}

TEST_F(QuestTest, ShortStartTextTravelsAsOneMessage) {
    SpecialQuest q;
    q.mapName = "Dark Wood";
    q.startText = QEL_String(std::string(200, 't').c_str());
    q.sendMsg(buffer, 999);
    // sendMsg stores its second argument in the quest as well as sending it, so the call changes
    // the object.
    EXPECT_EQ(q.offerMode, 999);
    std::vector<std::unique_ptr<SpecialQuest>> quests;
    std::vector<TextPiece> pieces;
    decodeStream(sender.allPayloads(), quests, pieces);
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_EQ(quests[0]->offerMode, 999);
    EXPECT_STREQ(quests[0]->mapName.getText(), "Dark Wood");
    ASSERT_EQ(pieces.size(), 1u);
    // 200 characters fit in one piece, which is therefore both the first and the last.
    EXPECT_EQ(pieces[0].last, 1);
    EXPECT_EQ(pieces[0].text.size(), 200u);
}

TEST_F(QuestTest, PlainQuestCarriesItsDefaultsAndNoText) {
    Quest q;
    q.sendMsg(buffer, 999);
    std::vector<std::unique_ptr<SpecialQuest>> quests;
    std::vector<TextPiece> pieces;
    decodeStream(sender.allPayloads(), quests, pieces);
    ASSERT_EQ(quests.size(), 1u);
    // readQuestMsg returns a SpecialQuest even for a plain quest, so the plain field is what tells
    // them apart. The map name, which this test never sets, arrives empty.
    const SpecialQuest& r = *quests[0];
    EXPECT_EQ(r.offerMode, 999);
    EXPECT_EQ(r.plain, 1);
    EXPECT_EQ(r.questNumber, -1);
    EXPECT_EQ(r.reward, 100);
    EXPECT_EQ(r.param3, 1);
    EXPECT_EQ(r.param4, -1);
    EXPECT_STREQ(r.mapName.getText(), "");
    EXPECT_EQ(r.valid, 1);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(QuestTest, TruncatedRecordIsRefused) {
    SpecialQuest q;
    q.itemName = "Ring";
    q.sendMsg(buffer, 0);
    std::vector<unsigned char> bytes = sender.allPayloads();
    MsgReadCursor whole(bytes.data(), static_cast<int>(bytes.size()));
    // Reading the full bytes first proves the record is good, so the refusals below can only come
    // from the cuts.
    ASSERT_NE(readQuestMsg(whole), nullptr);
    DiagCapture diag;
    // A cut at 1 leaves just the type byte, while the longer ones end further into the record.
    // Each must give null and not a partly filled quest.
    for (int cut : {1, 30, 60}) {
        MsgReadCursor part(bytes.data(), cut);
        EXPECT_EQ(readQuestMsg(part), nullptr) << cut;
    }
}

TEST(QuestBase, SpecialQuestsAreDeletedThroughTheBase) {
    static_assert(std::has_virtual_destructor_v<Quest>);
    // The conversion to unique_ptr<Quest> also changes the deleter, so reset deletes through a
    // Quest pointer.
    std::unique_ptr<Quest> q = std::make_unique<SpecialQuest>();
    // Under the address sanitizer a base without a virtual destructor leaks these.
    static_cast<SpecialQuest&>(*q).startText = "a start text that lives on the heap";
    static_cast<SpecialQuest&>(*q).mapName = "Dark Wood";
    q.reset();
}

}  // namespace
