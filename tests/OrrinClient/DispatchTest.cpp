// The receive dispatch: packets out of the transport, frame limits, the walk over a payload's
// messages, and every server message read to its exact length.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "OrrinClient/ServerMessageHandlers.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"

namespace {

using Bytes = std::vector<unsigned char>;

void putLE(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A raw frame around the payload; the sizes in the header may be overridden.
Bytes rawFrame(const Bytes& payload, int rawSize = -1, int compressed = 0, int packedSize = 0) {
    Bytes f(20, 0);
    f[0] = 0xFC, f[1] = 0xFD, f[2] = 0xFE, f[3] = 0xFF;
    f[4] = static_cast<unsigned char>(compressed);
    putLE(f, 5, static_cast<uint32_t>(packedSize));
    putLE(f, 9, static_cast<uint32_t>(rawSize < 0 ? static_cast<int>(payload.size()) : rawSize));
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// Message bytes written with the outgoing buffer's field encoders.
struct Writer {
    MsgBuffer b;
    Writer& type(int t) {
        b.putByte(t);
        return *this;
    }
    Writer& i(int v, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushInt(v);
        return *this;
    }
    Writer& s(const char* text, int times = 1) {
        for (int k = 0; k < times; ++k) b.pushString(text);
        return *this;
    }
    Writer& byte(int v) {
        unsigned char c = static_cast<unsigned char>(v);
        b.pushBytes(&c, 1);
        return *this;
    }
    // The item record: kind, subtype, modifier row, quality, unique number, ten modifiers,
    // amount, value, then the name.
    Writer& item() { return i(3).i(2).i(-1).i(1).i(0).i(0, 10).i(0).i(120).s("Sword"); }
    Bytes bytes() const { return Bytes(b.payload(), b.payload() + b.getLength()); }
};

using namespace MsgType;

// Each server message as its sender writes it, field by field.
std::map<int, std::function<void(Writer&)>> handWritten() {
    std::map<int, std::function<void(Writer&)>> m;
    m[RESERVED_23] = [](Writer& w) { w.type(23); };
    m[MAP_LINK] = [](Writer& w) { w.type(24).i(17).s("Gate", 11).i(0, 10); };
    m[RESERVED_25] = [](Writer& w) { w.type(25).i(1).s("x").i(2); };
    m[ITEM_SLOT_CLEARED] = [](Writer& w) { w.type(27).i(1).i(5); };
    m[MAP_START] = [](Writer& w) { w.type(29).i(40).i(80).i(0).s("StartMap").i(1200); };
    m[MAP_TILE] = [](Writer& w) { w.type(30).i(12).byte(1).i(200).i(3).byte(1); };
    m[MAP_COMPLETE] = [](Writer& w) { w.type(31).i(7).i(1).i(0); };
    m[MAP_TILE_UPDATE] = [](Writer& w) { w.type(32).i(12).i(0).i(200).i(3).i(1); };
    m[MAP_RESIZE] = [](Writer& w) { w.type(33).byte(34).i(40).i(80); };
    m[PATH_ACK] = [](Writer& w) { w.type(36); };
    m[HERO_STEP] = [](Writer& w) { w.type(37).i(3).i(4); };
    m[SERVER_INFO] = [](Writer& w) { w.type(38).s("World").s("").s("Master").s("m@example.org").s("web"); };
    m[HERO_PLACED] = [](Writer& w) { w.type(39).i(1).i(3).i(4).i(10).i(0).i(8).i(1); };
    m[SPRITE_APPEAR] = [](Writer& w) { w.type(40).i(2).i(5).i(6).i(20).i(0).i(0).i(1).s("Wolf").i(3).i(40); };
    m[SPRITE_MOVE] = [](Writer& w) { w.type(41).i(2).i(6).i(7); };
    m[SPRITE_REMOVE] = [](Writer& w) { w.type(42).i(2); };
    m[EQUIPMENT_ITEM] = [](Writer& w) { w.type(43).i(9).i(4).item(); };
    m[BACKPACK_ITEM] = [](Writer& w) { w.type(44).i(9).i(10).i(3).item(); };
    m[HERO_STATS] = [](Writer& w) { w.type(45).i(10, 25); };
    m[MELEE_ATTACK] = [](Writer& w) { w.type(46).i(1).i(2); };
    m[MISSILE_ATTACK] = [](Writer& w) { w.type(47).i(1).i(2).i(999999); };
    m[ENTITY_KILLED] = [](Writer& w) { w.type(48).i(2).i(0); };
    m[MELEE_RESULT] = [](Writer& w) { w.type(49).i(1).i(2).i(1); };
    m[HIT_POINTS] = [](Writer& w) { w.type(52).i(30); };
    m[ITEM_EQUIPPED] = [](Writer& w) { w.type(53).i(1).i(2).i(4).i(11); };
    m[MAP_CELL_CHANGE] = [](Writer& w) { w.type(54).i(2).i(3).i(4).i(5).byte(0).i(200).i(4).byte(0); };
    m[MAP_NPC] = [](Writer& w) { w.type(58).i(3).i(4).i(1).i(12).s("Smith"); };
    m[QUEST_RECORD] = [](Writer& w) {
        // As the server's quest writes its offer.
        CapturingSender sender;
        MsgBuffer out;
        out.setSender(&sender);
        Quest q;
        q.itemName = "Ring";
        q.giverName = "Elder";
        q.sendMsg(out, 0);
        Bytes record = sender.allPayloads();
        w.b.putByte(record[0]);
        w.b.pushBytes(record.data() + 1, static_cast<int>(record.size()) - 1);
    };
    m[GOLD_PILE] = [](Writer& w) { w.type(61).i(500).i(7); };
    m[SPELL_ADDED] = [](Writer& w) { w.type(62).i(1).i(5).i(2).i(10).i(13).i(1).i(2).i(0).i(0); };
    m[MAP_LINK_ERROR] = [](Writer& w) { w.type(65).s("DarkWood"); };
    m[SPELL_EFFECT] = [](Writer& w) { w.type(66).i(1).i(2).i(15).i(0).i(5).i(3).i(0); };
    m[CLASS_DEFAULTS] = [](Writer& w) { w.type(68).i(9).i(10, 9); };
    m[MERCHANT_STOCK_BEGIN] = [](Writer& w) { w.type(70).i(0); };
    m[MERCHANT_STOCK_ITEM] = [](Writer& w) { w.type(71).i(14).item(); };
    m[MERCHANT_STOCK_END] = [](Writer& w) { w.type(72); };
    m[UPDATE_HERO_SPRITE] = [](Writer& w) { w.type(74).i(1).i(22); };
    m[QUEST_COMPLETED] = [](Writer& w) { w.type(76).s("The Ring"); };
    m[BACKPACK_ITEM_REMOVED] = [](Writer& w) { w.type(77).i(1).i(8); };
    m[MESSAGE_BOX] = [](Writer& w) { w.type(78).s("a").s("b").s("").s("").s("").s("Caption"); };
    m[STAT_POINTS] = [](Writer& w) { w.type(80).i(3); };
    m[SKILL_POINTS] = [](Writer& w) { w.type(82).i(99); };
    m[SKILL_VALUES_ALL] = [](Writer& w) { w.type(83).i(2).i(1).i(2).i(3).i(10).i(20).i(30); };
    m[SELL_LIST_BEGIN] = [](Writer& w) { w.type(85).i(0); };
    m[SELL_LIST_ITEM] = [](Writer& w) { w.type(86).i(14).i(60).item().i(1); };
    m[SELL_LIST_END] = [](Writer& w) { w.type(87); };
    m[EXPERIENCE] = [](Writer& w) { w.type(89).i(100).i(2).i(1).i(0).i(0).i(400).i(0); };
    m[NPC_TEXT_BOX] = [](Writer& w) { w.type(94).s("Hello").i(0).i(0).i(0); };
    m[FAMILY] = [](Writer& w) { w.type(101).s("Clan").i(1); };
    m[MANA] = [](Writer& w) { w.type(104).i(12); };
    m[PONG] = [](Writer& w) { w.type(106); };
    m[HEARTBEAT] = [](Writer& w) { w.type(107); };
    m[SPRITE_SPEED] = [](Writer& w) { w.type(112).i(2).i(8); };
    m[SPRITE_TRANSFORM] = [](Writer& w) { w.type(113).i(2).i(40); };
    m[SPRITE_TRANSFORM_END] = [](Writer& w) { w.type(114).i(2).i(20); };
    m[SPRITE_STOP] = [](Writer& w) { w.type(115).i(2); };
    m[BACKPACK_ITEM_RECORD] = [](Writer& w) { w.type(116).i(9).i(10).i(3).item(); };
    m[BACKPACK_ITEM_LOADED] = [](Writer& w) { w.type(117).i(9).i(10).i(3).item(); };
    m[SPELL_REMOVED] = [](Writer& w) { w.type(118).i(0); };
    m[SPELL_PICTURES] = [](Writer& w) { w.type(121).i(4, 111); };
    m[TEXT_LINE] = [](Writer& w) { w.type(122).i(1).i(0).s("piece"); };
    m[RIDDLE] = [](Writer& w) { w.type(125).s("What walks?").s("man").i(3).i(4); };
    m[SPELL_DESCRIPTION] = [](Writer& w) { w.type(127).s("Burns"); };
    m[REGION_NOTICE] = [](Writer& w) { w.type(129).s("notice").i(77); };
    m[SPELL_CAST] = [](Writer& w) { w.type(132); };
    m[LOADING_GAME_DATA] = [](Writer& w) { w.type(136).i(12); };
    // Name; number, checksum key, major, minor and sub type; eight class values; level, spell,
    // monster, weapon type, weapon class, multiplier.
    m[SKILL_RECORD] = [](Writer& w) { w.type(137).s("Swords").i(1, 5).i(0, 8).i(2, 6); };
    m[CREATE_ITEM_PROMPT] = [](Writer& w) { w.type(140); };
    m[SPELLBOOK_RESET] = [](Writer& w) { w.type(141); };
    m[CHARACTER_SLOT] = [](Writer& w) { w.type(144).i(0).i(3).i(1).s("Aldo").i(0); };
    // Name, family, class, body points, mana, eight stats, level, spells, experience, kills,
    // level-ups, leftover points, next level, hand, family flag, magic skill, max spells, skill
    // per spell, quest, sex, portrait; then the six keys.
    m[HERO_RECORD] = [](Writer& w) { w.type(146).s("Aldo").s("").i(1, 26).i(0, 6); };
    m[CHARACTER_SAVED] = [](Writer& w) { w.type(148); };
    m[NO_QUEST] = [](Writer& w) { w.type(150); };
    m[TILE_STATUS] = [](Writer& w) { w.type(152).i(3).i(4).i(1).i(2).i(1); };
    m[BACKPACK_FULL] = [](Writer& w) { w.type(154).s("Full"); };
    m[SKILL_ROLL_RESULT] = [](Writer& w) { w.type(155).i(1).i(3).i(4); };
    m[FREEZE_START] = [](Writer& w) { w.type(156); };
    m[FREEZE_END] = [](Writer& w) { w.type(157); };
    m[SPELLBOOK_SPACE] = [](Writer& w) { w.type(162).i(2).i(10).i(1).i(1); };
    m[SKILL_VALUES] = [](Writer& w) { w.type(163).i(0).i(5).i(40); };
    m[ENTER_GAME] = [](Writer& w) { w.type(170).i(0).i(10000).i(20000); };
    m[SPELLBOOK_END] = [](Writer& w) { w.type(171); };
    m[WALK_SPEED] = [](Writer& w) { w.type(172).i(200); };
    m[PLAYER_LIST_ENTRY] = [](Writer& w) { w.type(174).i(5).i(0).s("Bea"); };
    m[VERSION_CHECK] = [](Writer& w) { w.type(175).i(0); };
    m[MOVEMENT_STOPPED] = [](Writer& w) { w.type(177); };
    m[GM_TELEPORT] = [](Writer& w) { w.type(178).i(3).i(4).s("DarkWood"); };
    m[DISCONNECT] = [](Writer& w) { w.type(179).i(1); };
    m[COMBAT_RELEASE] = [](Writer& w) { w.type(180).i(0); };
    m[SERVER_TEXT] = [](Writer& w) { w.type(181).i(0).s("Welcome"); };
    m[CHAT_MESSAGE] = [](Writer& w) { w.type(184).i(5).s("Bea").s("hi"); };
    m[SPRITE_HIT_POINTS] = [](Writer& w) { w.type(185).i(2).i(17); };
    m[RETURN_POSITION] = [](Writer& w) { w.type(186).i(-1).i(4).s("StartMap"); };
    m[SPELL_RESISTED] = [](Writer& w) { w.type(187).i(137).i(3).i(4); };
    m[ITEM_USABLE] = [](Writer& w) { w.type(189).i(1).i(0); };
    return m;
}

Bytes message(int type) {
    Writer w;
    handWritten().at(type)(w);
    return w.bytes();
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Every row of the catalogue reads exactly what its sender wrote, and refuses the same message
// cut short by one byte (the field reads stop at the payload's end).
TEST(DispatchTest, EveryServerMessageIsReadToItsExactLength) {
    ClientFixture f;
    auto written = handWritten();
    std::set<int> catalogued;
    for (const auto& e : ServerMessageHandlers::catalogue()) catalogued.insert(e.type);
    std::set<int> hand;
    for (const auto& [type, fn] : written) hand.insert(type);
    EXPECT_EQ(catalogued, hand) << "the catalogue and the hand-written messages name the same types";
    EXPECT_EQ(catalogued.size(), 95u);

    DiagCapture quiet;
    MsgFields fields;
    for (int type : hand) {
        Bytes m = message(type);
        ASSERT_EQ(m[0], type);
        const ServerMessageHandlers::Entry* e = ServerMessageHandlers::find(type);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(f.g().handlers->handle(f.g(), m.data(), m.data() + m.size(), fields),
                  static_cast<int>(m.size()))
            << e->name;
        if (m.size() > 1)
            EXPECT_EQ(f.g().handlers->handle(f.g(), m.data(), m.data() + m.size() - 1, fields), -1)
                << e->name;
    }
}

TEST(DispatchTest, MapResizeCarriesItsSizeOnlyForSubCode34) {
    MsgFields fields;
    const unsigned char other[] = {33, 7};
    EXPECT_EQ(ServerMessageHandlers::readFields("z", other + 1, other + 2, fields), 1);
    Bytes sized = message(MAP_RESIZE);
    fields.clear();
    EXPECT_EQ(ServerMessageHandlers::readFields("z", sized.data() + 1, sized.data() + sized.size(), fields),
              9);
    EXPECT_EQ(fields.ints, (std::vector<int>{34, 40, 80}));
}

// The walk over one payload: types without a handler are skipped one byte at a time, the
// heartbeat is answered, the connection counts as established before the server information is
// handled, and a malformed message drops the rest of its packet.
TEST(DispatchTest, APayloadIsWalkedMessageByMessage) {
    ClientFixture f;
    ClientGlobals& g = f.g();
    g.heldInMelee = 1;
    g.deadCount = 9;
    f.comm->inbound.push_back(rawFrame(join({message(COMBAT_RELEASE), message(HEARTBEAT)})));
    f.comm->inbound.push_back(rawFrame(join({Bytes{0, 28}, message(PONG), message(SERVER_TEXT)})));
    g.processServerMessages();
    EXPECT_EQ(g.heldInMelee, 0);
    EXPECT_EQ(g.deadCount, 0);
    EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{ClientMsgType::HEARTBEAT_REPLY}));
    EXPECT_STREQ(g.messageOfTheDay.getText(), "Welcome");

    g.connectionState = CONN_WAITING;
    g.singlePlayer = 1;
    int stateWhileHandled = CONN_WAITING;
    f.comm->onSend = [&] { stateWhileHandled = g.connectionState; };
    f.comm->inbound.push_back(rawFrame(message(SERVER_INFO)));
    g.processServerMessages();
    f.comm->onSend = nullptr;
    EXPECT_EQ(stateWhileHandled, CONN_ESTABLISHED) << "established before the handler runs";
    EXPECT_STREQ(g.serverName.getText(), "World");
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ClientMsgType::CLIENT_VERSION);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{124}));

    // A string whose size runs past the payload: the heartbeat behind it is not reached.
    DiagCapture d;
    Bytes bad = {static_cast<unsigned char>(SERVER_TEXT), 0, 0, 0, 0, 200, 0, 0, 0, 'x', 0};
    f.comm->inbound.push_back(rawFrame(join({bad, message(HEARTBEAT)})));
    g.processServerMessages();
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_TRUE(d.contains("Malformed SERVER_TEXT message"));
}

// A packet with an empty payload ends the call; what waits behind it is taken next time.
TEST(DispatchTest, AnEmptyPayloadEndsTheCall) {
    ClientFixture f;
    f.comm->inbound.push_back(rawFrame({}));
    f.comm->inbound.push_back(rawFrame(message(HEARTBEAT)));
    f.g().processServerMessages();
    EXPECT_EQ(f.comm->inbound.size(), 1u);
    EXPECT_TRUE(f.takeSent().empty());
    f.g().processServerMessages();
    EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{ClientMsgType::HEARTBEAT_REPLY}));
}

// Sizes that do not fit what was received drop the packet with a diagnostic and nothing is read
// outside it; the packet behind is handled.
TEST(DispatchTest, PacketsWhoseSizesDoNotFitAreDropped) {
    struct Case {
        const char* what;
        Bytes frame;
        const char* line;
    };
    Bytes hb = message(HEARTBEAT);
    Bytes junk(40, 0x55);
    const Case cases[] = {
        {"shorter than a header", Bytes(12, 0), "shorter than a frame header"},
        {"payload above the frame limit", rawFrame(hb, 2049), "payload would be 2049"},
        {"raw payload beyond the bytes received", rawFrame(hb, 30), "payload would be 30"},
        {"imploded size beyond the bytes received", rawFrame(junk, 100, 1, 41),
         "imploded payload would be 41"},
        {"imploded bytes that do not explode", rawFrame(junk, 100, 1, 40), "Error in compressed data!"},
    };
    for (const Case& c : cases) {
        ClientFixture f;
        DiagCapture d;
        f.comm->inbound.push_back(c.frame);
        f.comm->inbound.push_back(rawFrame(hb));
        f.g().processServerMessages();
        EXPECT_TRUE(d.contains(c.line)) << c.what << ": " << d.out();
        EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{ClientMsgType::HEARTBEAT_REPLY})) << c.what;
    }
}

// An imploded frame as the server's buffer writes it is exploded and walked.
TEST(DispatchTest, AnImplodedPacketIsExploded) {
    ClientFixture f;
    CapturingSender server;
    MsgBuffer out;
    out.setSender(&server);
    out.hold();
    for (int k = 0; k < 20; ++k) {
        out.putByte(SERVER_TEXT);
        out.pushInt(1);
        out.pushString("the same words again and again");
    }
    out.putByte(HEARTBEAT);
    out.send();
    ASSERT_EQ(server.frameCount(), 1);
    ASSERT_EQ(server.frame(0)[4], 1) << "the test needs an imploded frame";
    f.comm->inbound.push_back(server.frame(0));
    f.g().processServerMessages();
    EXPECT_STREQ(f.g().worldInformation.getText(), "the same words again and again");
    EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{ClientMsgType::HEARTBEAT_REPLY}));
}

// A handler's answer runs a nested dispatch (as a modal box's loop does): the inner call takes
// the next packet with buffers of its own, and the outer one goes on with its own packet.
TEST(DispatchTest, ANestedDispatchLeavesTheOuterPacketIntact) {
    ClientFixture f;
    ClientGlobals& g = f.g();
    Writer outerText, innerText;
    outerText.type(SERVER_TEXT).i(0).s("outer");
    innerText.type(SERVER_TEXT).i(1).s("inner");
    f.comm->inbound.push_back(rawFrame(join({message(HEARTBEAT), outerText.bytes()})));
    f.comm->inbound.push_back(rawFrame(join({message(PONG), innerText.bytes(), innerText.bytes()})));
    int depth = 0;
    f.comm->onSend = [&] {
        if (depth++ == 0) g.processServerMessages();
    };
    g.processServerMessages();
    EXPECT_STREQ(g.worldInformation.getText(), "inner");
    EXPECT_STREQ(g.messageOfTheDay.getText(), "outer");
    EXPECT_TRUE(f.comm->inbound.empty());
}

// A damaged single-player queue ends the game in order: a diagnostic, nothing handled.
TEST(DispatchTest, ADamagedQueueEndsTheGame) {
    struct DamagedQueue : RecordingComm {
        int receive(unsigned char*, int) override { return -1; }
    };
    ClientFixture f(true);
    f.g().comm = std::make_unique<DamagedQueue>();
    DiagCapture d;
    f.g().processServerMessages();
    EXPECT_TRUE(f.g().isEnding());
    EXPECT_TRUE(d.contains("packet queue is damaged"));
}
