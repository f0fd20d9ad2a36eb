// The replies of the handlers that need no hero: version check, class defaults, the game data
// run of skill records, PONG, and the heartbeat reply's ping for the console.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/net/hbServer.h"
#include "server/world/GameServer.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GameDataFiles.h"
#include "tests/support/WorldFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Each int becomes four bytes, lowest first. The cast to unsigned keeps the shift well defined for
// negatives: -124 gives 84 ff ff ff.
Bytes le(std::initializer_list<int> ints) {
    Bytes b;
    for (int v : ints)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
    return b;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reverses le() for one int. There is no range check, so four bytes must exist from the given
// position on.
int intAt(const Bytes& b, size_t at) {
    return static_cast<int>(static_cast<unsigned>(b[at]) | static_cast<unsigned>(b[at + 1]) << 8 |
                            static_cast<unsigned>(b[at + 2]) << 16 | static_cast<unsigned>(b[at + 3]) << 24);
}

// One server-to-client message as the client would split it.
struct Reply {
    int type;
    std::vector<int> ints;
    std::string text;  // SKILL_RECORD's name
};

// Splits the reply types these handlers send; anything else fails the test.
std::vector<Reply> splitReplies(const Bytes& p) {
    std::vector<Reply> out;
    size_t at = 0;
    while (at < p.size()) {
        Reply r{p[at++], {}, {}};
        auto ints = [&](int n) {
            for (int k = 0; k < n; ++k, at += 4) r.ints.push_back(intAt(p, at));
        };
        switch (r.type) {
            case MsgType::PONG:
                break;
            case MsgType::VERSION_CHECK:
            case MsgType::LOADING_GAME_DATA:
                ints(1);
                break;
            // The message carries its own int count, which is consumed here and not kept, so
            // ints[0] is the first value.
            case MsgType::CLASS_DEFAULTS: {
                int n = intAt(p, at);
                at += 4;
                ints(n);
                break;
            }
            case MsgType::SKILL_RECORD: {
                // The size covers the text and one trailing byte that is left out of r.text: for
                // size 6, five characters are kept and the position moves on by 4 + 6 = 10.
                int size = intAt(p, at);
                r.text.assign(reinterpret_cast<const char*>(&p[at + 4]), static_cast<size_t>(size - 1));
                at += 4 + static_cast<size_t>(size);
                ints(19);
                break;
            }
            default:
                // Without knowing the type there is no length to skip, so splitting stops and the
                // replies found so far are returned.
                ADD_FAILURE() << "unexpected reply type " << r.type;
                return out;
        }
        if (at > p.size()) ADD_FAILURE() << "reply runs past its frame";
        out.push_back(r);
    }
    return out;
}

// Keeps each ping as a pair of client id and milliseconds. The mutex covers the appends; the test
// reads pings without it, once dispatch() has returned.
class RecordingGui : public LoggingGuiBridge {
public:
    void setPing(int clientId, int ms) override {
        std::lock_guard<std::mutex> lock(m);
        pings.emplace_back(clientId, ms);
    }
    std::mutex m;
    std::vector<std::pair<int, int>> pings;
};

class DispatchReply : public ::testing::Test {
protected:
    // The skill lists belong to CSkill, not to the fixture, and would outlive a test. The test
    // that expects a count of zero depends on finding them empty.
    void SetUp() override { CSkill::clearLists(); }
    void TearDown() override { CSkill::clearLists(); }

    // The client's buffer hands its frames to the capture instead of a connection.
    ServedClient& client() {
        // Built on first use, so a test can write its table files and build the server before its
        // first dispatch().
        if (!client_) {
            world.server();
            client_ = std::make_unique<ServedClient>(0x0200007f);
            client_->msgBuffer()->setSender(&sent);
        }
        return *client_;
    }
    void dispatch(const Bytes& payload) {
        client().processMessages(payload.data(), static_cast<int>(payload.size()));
    }
    // Splits the payloads of all captured frames as one run, so a test can check messages without
    // caring how they were divided into frames.
    std::vector<Reply> replies() { return splitReplies(sent.allPayloads()); }

    void writeCharacterTable(int rows) {
        Bytes file = characterTableFile(rows);
        ASSERT_TRUE(world.writeFile("table/table_1.dat", file.data(), file.size()));
    }

    std::string skillRecord(int number, const std::string& name) {
        return skillRecordText(number, name, number);
    }

    // Members are destroyed in reverse order, so client_ goes first, while the sender its buffer
    // points to still exists.
    WorldFixture world;
    CapturingSender sent;
    std::unique_ptr<ServedClient> client_;
};

// Only an exact match is answered with 0. A newer 125 gets the required 124 back just as an older
// 123 does.
TEST_F(DispatchReply, VersionCheckAnswersZeroOrTheRequiredVersion) {
    struct Case {
        int sent, answer;
    } cases[] = {{124, 0}, {123, 124}, {125, 124}, {0, 124}, {-124, 124}};
    for (const Case& c : cases) {
        sent.clear();
        dispatch(cat({ClientMsgType::CLIENT_VERSION}, le({c.sent})));
        ASSERT_EQ(sent.frameCount(), 1) << c.sent;
        EXPECT_EQ(sent.decoded(0).payload, cat({MsgType::VERSION_CHECK}, le({c.answer}))) << c.sent;
    }
}

TEST_F(DispatchReply, ClassDefaultsTakeAccuracyBeforeDefense) {
    writeCharacterTable(10);
    world.buildServer();
    dispatch(cat({ClientMsgType::REQUEST_CLASS_DEFAULTS}, le({0})));
    dispatch(cat({ClientMsgType::REQUEST_CLASS_DEFAULTS}, le({9})));
    ASSERT_EQ(sent.frameCount(), 2);
    auto r = replies();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].type, MsgType::CLASS_DEFAULTS);
    EXPECT_EQ(r[0].ints, (std::vector<int>{0, 1, 2, 4, 3, 5, 6, 7, 8}));
    // Read as row * 1000 + column, 9004 ahead of 9003 shows columns 3 and 4 changing places on the
    // way out.
    EXPECT_EQ(r[1].ints, (std::vector<int>{9000, 9001, 9002, 9004, 9003, 9005, 9006, 9007, 9008}));
}

TEST_F(DispatchReply, ClassOutsideTheTableGivesZerosAndTheTableDiagnostic) {
    writeCharacterTable(3);
    world.buildServer();
    // With three rows the valid classes are 0 to 2, so these are the first one past the end, one
    // below the start and the largest int. The reply still carries nine values.
    for (int heroClass : {3, -1, 0x7fffffff}) {
        sent.clear();
        // A fresh capture for each class, so the line logged for one cannot satisfy the check for
        // the next.
        DiagCapture diag;
        dispatch(cat({ClientMsgType::REQUEST_CLASS_DEFAULTS}, le({heroClass})));
        auto r = replies();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].ints, std::vector<int>(9, 0)) << heroClass;
        EXPECT_TRUE(diag.contains("Table Error in Table[1]")) << heroClass << diag.out();
    }
}

TEST_F(DispatchReply, GameDataCountsTheSkillsThenSendsEachRecord) {
    world.writeFile("table/skills.txt",
                    skillRecord(1, "Sword Mastery") + skillRecord(2, "Fire Focus") + skillRecord(3, "Dodge"));
    world.server();
    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 3);
    // The int sent with the request does not show in the reply: the count is 3, not 77.
    dispatch(cat({ClientMsgType::REQUEST_GAME_DATA}, le({77})));
    // The count leaves in a frame of its own, ahead of the records.
    ASSERT_GE(sent.frameCount(), 2);
    EXPECT_EQ(sent.decoded(0).payload, cat({MsgType::LOADING_GAME_DATA}, le({3})));
    auto r = replies();
    ASSERT_EQ(r.size(), 4u);
    const char* names[] = {" Sword Mastery", " Fire Focus", " Dodge"};
    for (int i = 0; i < 3; ++i) {
        // r[0] is the count, so record i stands at r[1 + i].
        EXPECT_EQ(r[1 + i].type, MsgType::SKILL_RECORD);
        EXPECT_EQ(r[1 + i].text, names[i]);
        EXPECT_EQ(r[1 + i].ints[0], i + 1);                  // skill number
        EXPECT_EQ(r[1 + i].ints[1], CSkill::at(i, 0)->key);  // key
    }
}

// A record takes at least 97 bytes here: type 1, size 4, text 16 and 19 ints of 4. Sixty of them
// need 5820 bytes or more, which one frame of 2048 cannot hold.
TEST_F(DispatchReply, LongSkillTableLeavesInBatchesWithinTheFrameLimit) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += skillRecord(i, "Skill number " + std::to_string(i));
    world.writeFile("table/skills.txt", text);
    world.server();
    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 60);
    dispatch(cat({ClientMsgType::REQUEST_GAME_DATA}, le({0})));
    EXPECT_GT(sent.frameCount(), 2);
    for (int i = 0; i < sent.frameCount(); ++i) EXPECT_LE(sent.frame(i).size(), 2048u);
    auto r = replies();
    ASSERT_EQ(r.size(), 61u);
    EXPECT_EQ(r[0].ints[0], 60);
    // Checking every number in order shows that no record is lost, doubled or moved where one
    // frame ends and the next begins.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(r[1 + i].ints[0], i + 1);
}

TEST_F(DispatchReply, GameDataWithoutSkillsSendsACountOfZero) {
    dispatch(cat({ClientMsgType::REQUEST_GAME_DATA}, le({0})));
    ASSERT_EQ(sent.frameCount(), 1);
    EXPECT_EQ(sent.decoded(0).payload, cat({MsgType::LOADING_GAME_DATA}, le({0})));
}

TEST_F(DispatchReply, PingsOfOnePayloadGetOnePongEvenAfterLogout) {
    // The three PINGs share one payload, and the NO_OP between them does not start a new answer.
    dispatch({ClientMsgType::PING, ClientMsgType::PING, ClientMsgType::NO_OP, ClientMsgType::PING});
    ASSERT_EQ(sent.frameCount(), 1);
    // Each payload gets its own answer; a LOGOUT before the PING does not keep it back.
    dispatch({ClientMsgType::LOGOUT, ClientMsgType::PING, ClientMsgType::PING});
    EXPECT_EQ(client().dead, 1);
    ASSERT_EQ(sent.frameCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(sent.decoded(i).payload, Bytes{MsgType::PONG});
}

TEST_F(DispatchReply, HeartbeatReplyShowsThePingOfTheLastBeat) {
    FakeClock clock(5000);
    RecordingGui gui;
    world.server().gui = &gui;
    // Before the heartbeat exists a reply changes nothing.
    dispatch({ClientMsgType::HEARTBEAT_REPLY});
    EXPECT_TRUE(gui.pings.empty());

    // The heartbeat exists only from here on; the reply dispatched above came before it.
    client().startSession();
    hbServer* hb = client().getHeartbeat();
    ASSERT_NE(hb, nullptr);
    hb->sendBeat(MsgType::HEARTBEAT);
    // Cleared so that the 1 expected below can only come from the reply. The beat leaves at 5000
    // and the answer arrives at 5037, hence a ping of 37.
    hb->setAnswered(0);
    clock.advance(37);
    dispatch({ClientMsgType::HEARTBEAT_REPLY});
    ASSERT_EQ(gui.pings.size(), 1u);
    EXPECT_EQ(gui.pings[0], std::make_pair(0x0200007f, 37));
    EXPECT_EQ(hb->getAnswered(), 1);
    EXPECT_EQ(hb->getEverAnswered(), 1);

    // A dead client's reply changes nothing.
    hb->sendBeat(MsgType::HEARTBEAT);
    hb->setAnswered(0);
    client().dead = 1;
    // If the dead client's reply were handled, it would add a second ping and set the answered
    // flag again.
    clock.advance(5);
    dispatch({ClientMsgType::HEARTBEAT_REPLY});
    EXPECT_EQ(gui.pings.size(), 1u);
    EXPECT_EQ(hb->getAnswered(), 0);
}

}  // namespace
