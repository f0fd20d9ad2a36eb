// Heroes between maps, on the sample world: map requests and links with their downloads, the
// arrivals, teleports and their guards, death with its drops and the respawn, the players-online
// list, chat and the region notice; entering the world (one hero per character, bounded
// entries, loads that never put items on the ground) and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/files/AtomicFile.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/MapFiles.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TestMessage.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

using Out = TestMessage;

struct Player {
    CapturingSender sent;
    ServedClient* client = nullptr;  // owned by the server's client table
    Hero* hero = nullptr;            // owned by the client

    std::vector<HeroMsg> received() {
        auto msgs = splitHeroMessages(sent.allPayloads());
        sent.clear();
        return msgs;
    }
    void send(const Out& m) { client->processMessages(m.bytes.data(), static_cast<int>(m.bytes.size())); }
};

class Travel : public ::testing::Test {
protected:
    Travel() {
        QEL_TimeReq::resetForTests();
        std::string error;
        EXPECT_TRUE(writeSampleWorld(world.baseDir(), &error)) << error;
        world.buildServer();
        ShapeMaps::unloadAll();
        EXPECT_NE(ShapeMaps::get().loadShapeMap(nullptr, "StartMap"), nullptr);
        start = Region::findByName("StartMap");
    }
    ~Travel() override {
        for (auto& p : players) server().deleteClient(p->client->getId());
        players.clear();
        ShapeMaps::unloadAll();
        QEL_TimeReq::resetForTests();
    }

    GameServer& server() { return world.server(); }

    // A connected client without a hero.
    Player& connect() {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.client = server().connectClient(++lastClientId);
        p.client->msgBuffer()->setSender(&p.sent);
        return p;
    }
    // A player standing in the start region at (x, y), as the login leaves it.
    Player& enter(int x, int y, const std::string& name) {
        Player& p = connect();
        p.hero = new Hero(p.client, Location(start, x, y));
        p.hero->setName(name.c_str());
        p.hero->setBodyPoints(900);
        p.hero->recalcStats(0);
        start->addHero(p.hero);
        p.client->setHero(p.hero);
        for (auto& q : players) q->sent.clear();
        return p;
    }

    // Acknowledges the download until MAP_COMPLETE; the number of messages it took, or -1.
    int finishDownload(Player& p) {
        for (int n = 0; n < 100; ++n) {
            if (findMsg(p.received(), MsgType::MAP_COMPLETE)) return n;
            p.send(Out(ClientMsgType::MAP_CHUNK_ACK));
        }
        return -1;
    }

    WorldFixture world;
    FakeClock clock{100000};
    Region* start = nullptr;
    int lastClientId = 200;
    std::vector<std::unique_ptr<Player>> players;
};

// The half-grid cell of a link whose centre is cell (30, 40) of the start map (50 pairs of
// columns a row).
constexpr int LINK_AT_30_40 = 20 * 50 + 15;

Out gameCommand(int sub, int x, int y, const std::string& map) {
    return std::move(Out(ClientMsgType::GAME_COMMAND).i(sub).i(x).i(y).s(map));
}

// ---- Players online, chat, notice.

TEST_F(Travel, PlayersHearOfEachOtherAndChatReachesThemThroughTheLog) {
    Player& a = enter(19, 47, "Ann");
    Player& b = enter(21, 47, "Bob");
    Player& c = enter(23, 47, "Cid");
    c.hero->broadcastPlayerList(0);
    // Each of the others hears one entry about the newcomer; the newcomer hears of both.
    for (Player* p : {&a, &b}) {
        const auto msgs = p->received();
        ASSERT_EQ(countOf(msgs, MsgType::PLAYER_LIST_ENTRY), 1);
        EXPECT_EQ(findMsg(msgs, MsgType::PLAYER_LIST_ENTRY)->ints, (std::vector<int>{c.client->getId(), 0}));
        EXPECT_EQ(findMsg(msgs, MsgType::PLAYER_LIST_ENTRY)->texts[0], "Cid");
    }
    EXPECT_EQ(countOf(c.received(), MsgType::PLAYER_LIST_ENTRY), 2);

    // To everybody, the sender included.
    a.send(Out(ClientMsgType::CHAT).i(-1).s("hello"));
    for (Player* p : {&a, &b, &c}) {
        const auto msgs = p->received();
        ASSERT_EQ(countOf(msgs, MsgType::CHAT_MESSAGE), 1);
        EXPECT_EQ(findMsg(msgs, MsgType::CHAT_MESSAGE)->texts, (std::vector<std::string>{"Ann", "hello"}));
    }
    // To one client: only that one, with the sender's client id.
    {
        DiagCapture diag;
        b.send(Out(ClientMsgType::CHAT).i(c.client->getId()).s("psst"));
        EXPECT_NE(diag.out().find("Got Message from"), std::string::npos);
    }
    EXPECT_EQ(countOf(a.received(), MsgType::CHAT_MESSAGE), 0);
    const auto toC = c.received();
    ASSERT_EQ(countOf(toC, MsgType::CHAT_MESSAGE), 1);
    EXPECT_EQ(findMsg(toC, MsgType::CHAT_MESSAGE)->ints, (std::vector<int>{b.client->getId()}));
    // To nobody: the diagnostic, nothing sent, but the line is kept.
    {
        DiagCapture diag;
        a.send(Out(ClientMsgType::CHAT).i(999).s("anyone?"));
        EXPECT_EQ(diag.out(), "Could Not findCL for 999\n");
    }
    EXPECT_EQ(server().chatLog.back(), QEL_String("Ann->anyone?"));
    // To the game master: the log only.
    a.send(Out(ClientMsgType::CHAT).i(-2).s("gm"));
    for (Player* p : {&a, &b, &c}) EXPECT_EQ(countOf(p->received(), MsgType::CHAT_MESSAGE), 0);

    // The log keeps 51 lines: the 52nd drops the first.
    server().chatLog.clear();
    for (int n = 1; n <= 52; ++n) {
        clock.advance(250);  // within the sender's chat rate
        a.send(Out(ClientMsgType::CHAT).i(-2).s(std::to_string(n)));
    }
    ASSERT_EQ(server().chatLog.size(), 51u);
    EXPECT_EQ(server().chatLog.front(), QEL_String("Ann->2"));
    EXPECT_EQ(server().chatLog.back(), QEL_String("Ann->52"));

    // The notice names each receiver to itself.
    a.send(Out(ClientMsgType::SEND_REGION_NOTICE).s("ignored"));
    const auto notice = b.received();
    ASSERT_EQ(countOf(notice, MsgType::REGION_NOTICE), 1);
    EXPECT_EQ(findMsg(notice, MsgType::REGION_NOTICE)->texts[0], "Bob");

    // A client that goes tells the others it left.
    server().deleteClient(c.client->getId());
    players.pop_back();
    for (Player* p : {&a, &b}) {
        const auto msgs = p->received();
        ASSERT_EQ(countOf(msgs, MsgType::PLAYER_LIST_ENTRY), 1);
        EXPECT_EQ(findMsg(msgs, MsgType::PLAYER_LIST_ENTRY)->ints[1], 1);
    }
}

TEST_F(Travel, OneSendersChatAndNoticesAreBoundedAndTheExcessDroppedWithBoundedLines) {
    Player& a = enter(19, 47, "Ann");
    Player& b = enter(21, 47, "Bob");
    Player& c = enter(23, 47, "Cid");
    DiagCapture diag;
    // A flood to everybody: the burst reaches the others, the rest is dropped and not logged.
    for (int n = 0; n < 200; ++n) a.send(Out(ClientMsgType::CHAT).i(-1).s("spam " + std::to_string(n)));
    EXPECT_EQ(countOf(b.received(), MsgType::CHAT_MESSAGE), 8);
    EXPECT_EQ(server().chatLog.size(), 8u);
    EXPECT_EQ(server().chatLog.back(), QEL_String("Ann->spam 7"));
    EXPECT_EQ(diag.count("CHAT - client " + std::to_string(a.client->getId()) + " sends too fast; dropped\n"),
              DiagGate::LINES_PER_WINDOW);
    // Another sender is not held back by it; a second later the flooder gets its rate again.
    c.send(Out(ClientMsgType::CHAT).i(-1).s("hi"));
    EXPECT_EQ(countOf(b.received(), MsgType::CHAT_MESSAGE), 1);
    clock.advance(1000);
    for (int n = 0; n < 10; ++n) a.send(Out(ClientMsgType::CHAT).i(b.client->getId()).s("again"));
    EXPECT_EQ(countOf(b.received(), MsgType::CHAT_MESSAGE), 4);
    EXPECT_TRUE(diag.contains("lines like the next were left out\n"));

    // Bytes count as well: a long line spends the byte burst.
    const std::string longLine(1500, 'x');
    c.send(Out(ClientMsgType::CHAT).i(-1).s(longLine));
    c.send(Out(ClientMsgType::CHAT).i(-1).s(longLine));
    EXPECT_EQ(countOf(b.received(), MsgType::CHAT_MESSAGE), 1);

    // The region notice shares the sender's rate.
    clock.advance(10000);
    for (int n = 0; n < 30; ++n) c.send(Out(ClientMsgType::SEND_REGION_NOTICE).s(""));
    EXPECT_EQ(countOf(b.received(), MsgType::REGION_NOTICE), 8);
    EXPECT_TRUE(diag.contains("SEND_REGION_NOTICE - client " + std::to_string(c.client->getId())));
}

TEST_F(Travel, ChatWithoutAHeroIsConsumedWithoutEffect) {
    Player& a = enter(19, 47, "Ann");
    ServedClient* bare = server().connectClient(77);
    CapturingSender sent;
    bare->msgBuffer()->setSender(&sent);
    const Out chat = std::move(Out(ClientMsgType::CHAT).i(-1).s("x"));
    bare->processMessages(chat.bytes.data(), static_cast<int>(chat.bytes.size()));
    EXPECT_TRUE(server().chatLog.empty());
    EXPECT_EQ(countOf(a.received(), MsgType::CHAT_MESSAGE), 0);
    server().deleteClient(77);
}

// ---- Links.

TEST_F(Travel, TwoHeroesThroughOneLinkLandOnDifferentCellsNearTheArrivalLink) {
    // On the ToDarkWood link's cell and beside it.
    Player& a = enter(91, 50, "Ann");
    Player& b = enter(90, 50, "Bob");
    for (Player* p : {&a, &b}) {
        p->send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("ToDarkWood"));
        const auto msgs = p->received();
        ASSERT_NE(findMsg(msgs, MsgType::MAP_START), nullptr);
        EXPECT_EQ(p->client->toMap, "DarkWood");
        EXPECT_EQ(p->client->toLink, "ToTown");
        EXPECT_EQ(p->client->fromMap, "StartMap");
        EXPECT_EQ(start->findHero(p->hero->getSpriteId()), nullptr);  // out of every region
        // Nobody sees the hero on its way, and its cell is free for the next at once.
        int hx, hy;
        p->hero->getXY(hx, hy);
        EXPECT_EQ(start->occupantAt(hx, hy), 0) << hx << "," << hy;
        if (p == &a) {
            ASSERT_EQ(b.hero->getRegion(), start);
            b.hero->setLocation(Location(start, hx, hy));  // Bob steps onto the link's cell
            EXPECT_EQ(start->occupantAt(hx, hy), b.hero->getSpriteId());
        }
        ASSERT_GT(finishDownload(*p), 0);
        p->send(Out(ClientMsgType::GAME_COMMAND).i(9).s("ToDarkWood").s(""));
        const auto placed = p->received();
        ASSERT_NE(findMsg(placed, MsgType::HERO_PLACED), nullptr);
        // Ann's arrival leaves Bob the cell he stepped onto.
        if (p == &a) EXPECT_EQ(start->occupantAt(hx, hy), b.hero->getSpriteId());
    }
    Region* wood = Region::findByName("DarkWood");
    ASSERT_NE(wood, nullptr);
    for (Player* p : {&a, &b}) {
        EXPECT_EQ(p->hero->getRegion(), wood);
        EXPECT_EQ(wood->findHero(p->hero->getSpriteId()), p->hero);
        int x, y;
        p->hero->getXY(x, y);
        EXPECT_LE(Region::distance(x, y, 4, 60), 8) << x << "," << y;  // the ToTown link's cell
        EXPECT_EQ(wood->occupantAt(x, y), p->hero->getSpriteId());
    }
    int ax, ay, bx, by;
    a.hero->getXY(ax, ay);
    b.hero->getXY(bx, by);
    EXPECT_FALSE(ax == bx && ay == by);
    // The second hero saw the first one arrive and stand there.
    EXPECT_TRUE(server().mapsMovingTo.empty());
    EXPECT_TRUE(server().mapsMovingFrom.empty());

    // A repeated arrival changes nothing: no second entry in the hero list.
    const int heroes = wood->heroCount();
    a.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("").s(""));
    EXPECT_EQ(wood->heroCount(), heroes);
    EXPECT_EQ(findMsg(a.received(), MsgType::HERO_PLACED), nullptr);
}

// Every free cell within `radius` of (x, y) gets a stand-in occupant, as a crowd would hold them.
int crowdAround(Region& r, int x, int y, int radius) {
    int n = 0;
    for (int cy = 0; cy < r.getHeight(); cy++)
        for (int cx = 0; cx < r.getWidth(); cx++)
            if (Region::distance(cx, cy, x, y) <= radius && r.isFreeCell(cx, cy)) {
                r.cellAt(cx, cy).setOccupant(50000 + n);
                n++;
            }
    return n;
}

TEST_F(Travel, ACrowdAtTheArrivalLinkLeavesTheNextHeroACellOfItsOwn) {
    Player& a = enter(91, 50, "Ann");
    Player& b = enter(90, 50, "Bob");
    auto follow = [&](Player& p) {
        p.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("ToDarkWood"));
        ASSERT_GT(finishDownload(p), 0);
        p.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("ToDarkWood").s(""));
    };
    follow(a);
    Region* wood = Region::findByName("DarkWood");
    ASSERT_NE(wood, nullptr);
    // Heroes on every cell the nearby search reaches from the ToTown link (it looks at 50 cells,
    // farther along the map's edge).
    ASSERT_GT(crowdAround(*wood, 4, 60, 30), 500);
    {
        DiagCapture diag;
        follow(b);
        EXPECT_EQ(diag.out().find("addTileRef"), std::string::npos) << diag.out();
    }
    ASSERT_EQ(b.hero->getRegion(), wood);
    int x, y;
    b.hero->getXY(x, y);
    EXPECT_EQ(wood->occupantAt(x, y), b.hero->getSpriteId());
    EXPECT_GT(Region::distance(x, y, 4, 60), 30);
    EXPECT_LE(Region::distance(x, y, 4, 60), 34);

    // A map with no free cell left is no destination: the hero gets the way back.
    Player& c = enter(92, 50, "Cid");
    crowdAround(*wood, 0, 0, 100000);
    c.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("ToDarkWood"));
    ASSERT_GT(finishDownload(c), 0);
    DiagCapture diag;
    c.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("ToDarkWood").s(""));
    const auto msgs = c.received();
    EXPECT_EQ(findMsg(msgs, MsgType::HERO_PLACED), nullptr);
    EXPECT_NE(findMsg(msgs, MsgType::RETURN_POSITION), nullptr);
    EXPECT_EQ(wood->findHero(c.hero->getSpriteId()), nullptr);
    EXPECT_EQ(diag.out().find("addTileRef"), std::string::npos);
}

TEST_F(Travel, AQuestLinkLeadsAHeroOnItsQuestToTheQuestMapAndItsItem) {
    auto* fork = new RegionMapLink;
    fork->setCell(LINK_AT_30_40);
    fork->setString(RegionMapLink::NAME, "Fork");
    fork->setString(RegionMapLink::DEST_MAP, "StartMap");
    fork->setString(RegionMapLink::DEST_LINK, "ToDarkWood");
    fork->setString(RegionMapLink::QUEST_DEST_MAP, "DarkWood");
    fork->setString(RegionMapLink::QUEST_DEST_LINK, "ToTown");
    fork->setInt(0, 1);
    start->getShapeMap()->replaceLink(fork);
    SpecialQuest quest;
    quest.mapName = "DarkWood";
    quest.itemName = "Lost Locket";

    Player& plain = enter(30, 40, "Ann");
    plain.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("Fork"));
    EXPECT_EQ(plain.client->toMap, "StartMap");
    EXPECT_EQ(plain.client->toLink, "ToDarkWood");

    Player& seeker = enter(31, 40, "Bob");
    seeker.hero->setCurrentQuest(&quest);
    seeker.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("Fork"));
    EXPECT_EQ(seeker.client->toMap, "DarkWood");
    EXPECT_EQ(seeker.client->toLink, "ToTown");
    ASSERT_GT(finishDownload(seeker), 0);
    seeker.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("").s(""));
    Region* wood = Region::findByName("DarkWood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(seeker.hero->getRegion(), wood);
    EXPECT_TRUE(wood->hasQuestItem("Lost Locket"));
    seeker.hero->setCurrentQuest(nullptr);
}

TEST_F(Travel, ALinkToAMapThatCannotBeLoadedSendsTheWayBack) {
    Player& a = enter(30, 40, "Ann");
    auto* link = new RegionMapLink;
    link->setCell(LINK_AT_30_40);
    link->setString(RegionMapLink::NAME, "Broken");
    link->setString(RegionMapLink::DEST_MAP, "Nowhere");
    start->getShapeMap()->replaceLink(link);
    a.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("Broken"));
    const auto msgs = a.received();
    const HeroMsg* box = findMsg(msgs, MsgType::MESSAGE_BOX);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->texts, (std::vector<std::string>{"Please Report a bad map link at", "X = 30 Y = 40",
                                                    "Map Name = StartMap", "", "", "Map Link Error"}));
    const HeroMsg* back = findMsg(msgs, MsgType::RETURN_POSITION);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ints, (std::vector<int>{30, 40}));
    EXPECT_EQ(back->texts[0], "StartMap");
    // The client answers with TELEPORT to that place, which the server now accepts.
    a.send(Out(ClientMsgType::TELEPORT).i(30).i(40).s("StartMap"));
    ASSERT_NE(findMsg(a.received(), MsgType::MAP_START), nullptr);
    ASSERT_GT(finishDownload(a), 0);
    // The arrival goes where the server said, whatever the client repeats.
    a.send(gameCommand(153, 70, 20, "startmap"));
    const auto placed = a.received();
    const HeroMsg* here = findMsg(placed, MsgType::HERO_PLACED);
    ASSERT_NE(here, nullptr);
    EXPECT_LE(Region::distance(here->ints[1], here->ints[2], 30, 40), 4);
    EXPECT_EQ(start->findHero(a.hero->getSpriteId()), a.hero);
    EXPECT_EQ(a.hero->getMapChange(), 0);
}

TEST_F(Travel, AMapNarrowerThanTwoCellsIsNoDestination) {
    // Link cells count in pairs of columns: a map of one column has none, and is refused.
    MapImage image;
    image.words({30, 1, 7}).plainCells(30).words({0, 0, 0});
    ASSERT_EQ(image.file()->compressAndFlush(world.path("maps/Narrow").c_str()), 0);
    auto* link = new RegionMapLink;
    link->setCell(LINK_AT_30_40);
    link->setString(RegionMapLink::NAME, "ToNarrow");
    link->setString(RegionMapLink::DEST_MAP, "Narrow");
    link->setString(RegionMapLink::DEST_LINK, "In");
    start->getShapeMap()->replaceLink(link);

    Player& a = enter(30, 40, "Ann");
    a.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("ToNarrow"));
    a.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("").s(""));
    const auto msgs = a.received();
    EXPECT_EQ(findMsg(msgs, MsgType::HERO_PLACED), nullptr);
    EXPECT_NE(findMsg(msgs, MsgType::RETURN_POSITION), nullptr);
    EXPECT_EQ(Region::findByName("Narrow"), nullptr);
}

TEST_F(Travel, AHeroLeavesThroughALinkOnlyFromItsCellOrAStepBesideIt) {
    struct Case {
        int x, y;
        const char* link;
        bool debug;
        bool travels;
    } cases[] = {
        {91, 50, "ToDarkWood", false, true},   // on the link's cell
        {92, 50, "ToDarkWood", false, true},   // beside it
        {90, 49, "ToDarkWood", false, true},   // beside it, a row up
        {89, 50, "ToDarkWood", false, false},  // two steps short
        {91, 46, "ToDarkWood", false, false},  // two rows up
        {19, 47, "ToDarkWood", false, false},  // from the start position
        {19, 47, "ToDarkWood", true, true},    // the operator's debug setting lifts the rule
        {91, 50, "NoSuchLink", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " " + k.link);
        ShapeMaps::unloadAll();
        ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, "StartMap"), nullptr);
        start = Region::findByName("StartMap");
        server().debugCommands = k.debug ? 1 : 0;
        Player& a = enter(k.x, k.y, "Ann");
        DiagCapture diag;
        a.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s(k.link));
        const auto msgs = a.received();
        EXPECT_EQ(findMsg(msgs, MsgType::MAP_START) != nullptr, k.travels);
        EXPECT_EQ(start->findHero(a.hero->getSpriteId()) == nullptr, k.travels);
        if (k.travels || std::string(k.link) == "NoSuchLink") {
            EXPECT_EQ(findMsg(msgs, MsgType::MESSAGE_BOX), nullptr);
        } else {
            // Refused: the hero stays, and the client is led out of its journey back to where
            // the hero stands.
            EXPECT_TRUE(server().mapsMovingFrom.empty());
            EXPECT_TRUE(server().mapsMovingTo.empty());
            EXPECT_EQ(diag.count("FOLLOW_MAP_LINK - client " + std::to_string(a.client->getId()) +
                                 " at cell (" + std::to_string(k.x) + ", " + std::to_string(k.y) +
                                 ") is not at link ToDarkWood; refused\n"),
                      1);
            const HeroMsg* box = findMsg(msgs, MsgType::MESSAGE_BOX);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->texts.back(), "Map Link Error");
            const HeroMsg* back = findMsg(msgs, MsgType::RETURN_POSITION);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->ints, (std::vector<int>{k.x, k.y}));
            EXPECT_EQ(back->texts[0], "StartMap");
        }
        server().deleteClient(a.client->getId());
        players.clear();
        server().mapsMovingFrom.clear();
        server().mapsMovingTo.clear();
    }
    server().debugCommands = 0;
}

// ---- Teleports, requests and their guards.

TEST_F(Travel, TeleportsGoOnlyWhereTheServerSentTheClient) {
    Player& a = enter(30, 40, "Ann");
    // A destination the client made up.
    {
        DiagCapture diag;
        a.send(Out(ClientMsgType::TELEPORT).i(10).i(10).s("DarkWood"));
        EXPECT_NE(diag.out().find("TELEPORT - not a destination"), std::string::npos);
    }
    EXPECT_EQ(findMsg(a.received(), MsgType::MAP_START), nullptr);
    EXPECT_EQ(ShapeMaps::get().findShapeMap("DarkWood"), nullptr);
    // An arrival nobody started.
    a.send(gameCommand(153, 10, 10, "StartMap"));
    a.send(gameCommand(96, 10, 10, "StartMap"));
    a.send(gameCommand(48, 10, 10, "StartMap"));
    EXPECT_EQ(findMsg(a.received(), MsgType::HERO_PLACED), nullptr);
    // A location the client chooses.
    a.send(Out(ClientMsgType::SET_HERO_LOCATION).i(start->getShapeMap()->getId()).i(60).i(60));
    int x, y;
    a.hero->getXY(x, y);
    EXPECT_EQ(x, 30);

    // The operator's debug setting lets them through; a missing map still leaves the hero in place.
    server().debugCommands = 1;
    a.send(Out(ClientMsgType::TELEPORT).i(10).i(10).s("Nowhere"));
    EXPECT_EQ(findMsg(a.received(), MsgType::MAP_START), nullptr);
    EXPECT_EQ(a.hero->getMapChange(), 0);
    EXPECT_EQ(a.hero->getRegion(), start);
    a.send(Out(ClientMsgType::SET_HERO_LOCATION).i(start->getShapeMap()->getId()).i(60).i(60));
    a.hero->getXY(x, y);
    EXPECT_EQ(x, 60);
    a.send(Out(ClientMsgType::TELEPORT).i(10).i(500).s("DarkWood"));
    ASSERT_GT(finishDownload(a), 0);
    a.send(gameCommand(153, 10, 500, "DarkWood"));
    ASSERT_EQ(a.hero->getRegion(), Region::findByName("DarkWood"));
    a.hero->getXY(x, y);
    EXPECT_LE(Region::distance(x, y, 10, 10), 4);  // y past the map's height becomes 10
}

TEST_F(Travel, MapNamesWithFoldersTouchNoFileAndChangeNothing) {
    Player& a = enter(30, 40, "Ann");
    server().debugCommands = 1;
    ASSERT_TRUE(world.writeFile("secret", std::string("not a map")));
    for (const char* name : {"../secret", "maps/StartMap", "..", "C:StartMap"}) {
        DiagCapture diag;
        a.send(Out(ClientMsgType::TELEPORT).i(1).i(1).s(name));
        a.send(Out(ClientMsgType::REQUEST_MAP).s(name));
        a.send(Out(ClientMsgType::REQUEST_NAMED_MAP).s(name));
        EXPECT_NE(diag.out().find("not a map name"), std::string::npos) << name;
        EXPECT_EQ(diag.out().find("cannot open"), std::string::npos) << name;
        EXPECT_TRUE(a.received().empty()) << name;
        EXPECT_EQ(a.hero->getMapChange(), 0);
        EXPECT_TRUE(server().mapsMovingFrom.empty());
    }
}

TEST_F(Travel, MapNamesReachTheLogEscapedCutAndBoundedPerKind) {
    Player& a = enter(30, 40, "Ann");
    const std::string forged = "x\nGot Connection to Client[6.6.6.6]\n" + std::string(5000, 'A');
    const std::string plainButOdd = "caf\xe9" + std::string(50, 'B');  // a plain name that opens nothing
    DiagCapture diag;
    for (int n = 0; n < 300; ++n) {
        a.send(Out(ClientMsgType::REQUEST_MAP).s(forged));
        a.send(Out(ClientMsgType::REQUEST_MAP).s(plainButOdd));
        a.send(Out(ClientMsgType::TELEPORT).i(1).i(1).s("\xff\xfe"));
        a.received();
    }
    EXPECT_EQ(diag.count("Got Connection"), 10);  // inside the escaped names only
    EXPECT_TRUE(diag.contains("REQUEST_MAP - not a map name - x\\x0aGot Connection to Client[6.6.6.6]...\n"));
    EXPECT_TRUE(diag.contains("cannot open shape map file - "));
    EXPECT_TRUE(diag.contains("caf\\xe9BBB"));
    EXPECT_TRUE(diag.contains("TELEPORT - not a destination of client " + std::to_string(a.client->getId()) +
                              " - \\xff\\xfe\n"));
    // Every piece is one line of printable text, short; a few lines of each kind in the window.
    const auto pieces = diag.pieces();
    EXPECT_LE(pieces.size(), 40u);
    for (const std::string& line : pieces) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        EXPECT_LT(line.size(), 200u) << line;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            EXPECT_TRUE(b >= 0x20 && b < 0x7f) << line;
        }
    }
}

TEST_F(Travel, RepeatedMapRequestsHoldABoundedShareOfTheTravelList) {
    Player& a = enter(30, 40, "Ann");
    // Two maps in turn, each request replacing the download of the other.
    for (int n = 0; n < 20; ++n) a.send(Out(ClientMsgType::REQUEST_MAP).s(n % 2 ? "StartMap" : "DarkWood"));
    EXPECT_EQ(server().mapsMovingTo.size(), TravelState::MOVING_LIMIT);
    // An empty named request is ignored; an empty plain one is answered with the way back.
    a.received();
    a.send(Out(ClientMsgType::REQUEST_NAMED_MAP).s(""));
    EXPECT_TRUE(a.received().empty());
    a.send(Out(ClientMsgType::REQUEST_MAP).s(""));
    EXPECT_NE(findMsg(a.received(), MsgType::RETURN_POSITION), nullptr);
    // The client's entries go with it.
    server().deleteClient(a.client->getId());
    players.clear();
    EXPECT_TRUE(server().mapsMovingTo.empty());
}

TEST_F(Travel, ARequestForTheMapInTransitLeavesItsDownloadAsItIs) {
    Player& a = enter(30, 40, "Ann");
    a.send(Out(ClientMsgType::REQUEST_MAP).s("DarkWood"));
    EXPECT_EQ(countOf(a.received(), MsgType::MAP_START), 1);
    a.send(Out(ClientMsgType::MAP_CHUNK_ACK));
    a.received();
    const int sent = a.client->mapCellsSent;
    ASSERT_GT(sent, 0);
    for (int n = 0; n < 20; ++n) a.send(Out(ClientMsgType::REQUEST_MAP).s("darkwood"));
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(a.client->mapCellsSent, sent);
    EXPECT_EQ(server().mapsMovingTo.size(), 1u);
    // The download goes on from where it was; once it is complete the map may come again.
    const int cells = a.client->mapCellCount;
    EXPECT_EQ(finishDownload(a), (cells - sent + 999) / 1000 + 1);
    a.send(Out(ClientMsgType::REQUEST_MAP).s("DarkWood"));
    EXPECT_EQ(countOf(a.received(), MsgType::MAP_START), 1);
    // Another map replaces the download under way.
    a.send(Out(ClientMsgType::REQUEST_MAP).s("StartMap"));
    EXPECT_EQ(countOf(a.received(), MsgType::MAP_START), 1);
    EXPECT_EQ(a.client->mapInTransit, ShapeMaps::get().findShapeMap("StartMap")->getId());
}

// ---- Death and the respawn.

TEST_F(Travel, DeathDropsByTheCoinsAndTheRespawnComesAfterTenSeconds) {
    Player& a = enter(30, 40, "Ann");
    Player& b = enter(34, 40, "Bob");
    a.hero->takeTreasure(new Ring(0, nullptr, 0));
    a.hero->takeTreasure(new Ring(0, nullptr, 0));
    a.hero->takeTreasure(new Helm(0, nullptr, 0));
    a.received();
    // GAME_COMMAND 48 heals only a hero that is on its way back from death.
    a.hero->setBodyPoints(5);
    a.send(gameCommand(48, 0, 0, ""));
    EXPECT_EQ(a.hero->getBodyPoints(), 5);

    const int treasures = start->treasureCount();
    {
        ScriptedRandom coins;
        // Ring 1 stays, ring 2 and the helm fall; the other slots are empty.
        coins.push({0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        a.hero->setBodyPoints(0);
        a.hero->die();
    }
    EXPECT_NE(a.hero->getEquipment(EQUIP_RING), nullptr);
    EXPECT_EQ(a.hero->getEquipment(EQUIP_RING2), nullptr);
    EXPECT_EQ(a.hero->getEquipment(EQUIP_HELM), nullptr);
    EXPECT_EQ(start->treasureCount(), treasures + 2);
    for (Player* p : {&a, &b}) EXPECT_EQ(countOf(p->received(), MsgType::ENTITY_KILLED), 1);

    // Nothing before ten seconds, then the download of the start map.
    clock.advance(9990);
    QEL_TimeReq::runDue();
    EXPECT_EQ(findMsg(a.received(), MsgType::MAP_START), nullptr);
    clock.advance(20);
    QEL_TimeReq::runDue();
    ASSERT_NE(findMsg(a.received(), MsgType::MAP_START), nullptr);
    ASSERT_GT(finishDownload(a), 0);
    a.send(gameCommand(48, 0, 0, ""));
    const auto msgs = a.received();
    EXPECT_NE(findMsg(msgs, MsgType::HERO_PLACED), nullptr);
    EXPECT_EQ(a.hero->getBodyPoints(), a.hero->getMaxBodyPoints());
    EXPECT_GT(a.hero->getBodyPoints(), 0);
    int x, y;
    a.hero->getXY(x, y);
    EXPECT_LE(Region::distance(x, y, a.hero->getArrivalX(), a.hero->getArrivalY()), 4);
    // Only once.
    a.hero->setBodyPoints(1);
    a.send(gameCommand(48, 0, 0, ""));
    EXPECT_EQ(a.hero->getBodyPoints(), 1);
}

TEST_F(Travel, TheDeathRulesFollowTheSettings) {
    struct Case {
        const char* what;
        int level, killedDropSetting, dropAll, dropRandom;
        std::vector<int> flags;  // slotDropFlags of rings 1 and 2 and the helm
        std::vector<int> coins;  // one per slot when the drops are drawn
        int dropped;
    };
    const Case cases[] = {
        {"below the drop level", 4, 5, 0, 1, {1, 1, 1}, {}, 0},
        {"drop all, flagged slots", 4, 5, 1, 0, {1, 0, 1}, {}, 2},
        {"at the drop level, flagged slots", 5, 5, 0, 0, {0, 0, 1}, {}, 1},
        {"drop random, a draw per slot", 5, 5, 0, 1, {0, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        {"drop all with drop random draws", 4, 5, 1, 1, {1, 1, 1}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        Player& a = enter(30 + 2 * static_cast<int>(players.size()), 40, c.what);
        for (int k = 0; k < 2; ++k) a.hero->takeTreasure(new Ring(0, nullptr, 0));
        a.hero->takeTreasure(new Helm(0, nullptr, 0));
        a.hero->setLevel(c.level);
        server().killedDropSetting = c.killedDropSetting;
        server().dropAllWhenKilled = c.dropAll;
        server().dropRandomWhenKilled = c.dropRandom;
        for (int k = 0; k < EQUIPMENT_DROP_SLOTS; ++k) server().slotDropFlags[k] = 1;
        for (int k = 0; k < 3; ++k) server().slotDropFlags[k] = c.flags[static_cast<size_t>(k)];
        const int before = start->treasureCount();
        ScriptedRandom coins(ScriptedRandom::WhenEmpty::Low);
        for (int v : c.coins) coins.push(v);
        a.hero->setBodyPoints(0);
        a.hero->die();
        EXPECT_EQ(start->treasureCount() - before, c.dropped) << c.what;
        EXPECT_EQ(coins.calls().size(), c.coins.size()) << c.what;
        EXPECT_EQ(coins.unscriptedCalls(), 0) << c.what;
    }
}

TEST_F(Travel, ThePanicPenaltyDropsExactlyOneItemFromItsLevelOn) {
    for (int level : {98, 99}) {
        Player& a = enter(30 + 3 * static_cast<int>(players.size()), 40, "P");
        for (int k = 0; k < 2; ++k) a.hero->takeTreasure(new Ring(0, nullptr, 0));
        a.hero->takeTreasure(new Helm(0, nullptr, 0));
        a.hero->setLevel(level);
        const int before = start->treasureCount();
        ScriptedRandom r;
        r.push(3);  // the third worn item in the penalty's order: the helm
        ASSERT_NE(a.hero->respawnOnMap("StartMap", 19, 47), nullptr);
        EXPECT_EQ(start->treasureCount() - before, level == 99 ? 1 : 0);
        EXPECT_EQ(a.hero->getEquipment(EQUIP_HELM) == nullptr, level == 99);
        EXPECT_NE(a.hero->getEquipment(EQUIP_RING2), nullptr);
    }
}

TEST_F(Travel, ReturnToStartTakesALivingHeroToTheStartMap) {
    Player& a = enter(60, 60, "Ann");
    a.send(Out(ClientMsgType::RETURN_TO_START).i(0).i(0));
    ASSERT_NE(findMsg(a.received(), MsgType::MAP_START), nullptr);
    EXPECT_EQ(a.hero->getMapChange(), 1);
    ASSERT_GT(finishDownload(a), 0);
    a.send(gameCommand(96, 1, 1, "StartMap"));
    EXPECT_NE(findMsg(a.received(), MsgType::HERO_PLACED), nullptr);
    int x, y;
    a.hero->getXY(x, y);
    EXPECT_LE(Region::distance(x, y, a.hero->getArrivalX(), a.hero->getArrivalY()), 4);
    EXPECT_LE(Region::distance(x, y, 19, 47), 16);
    EXPECT_EQ(a.hero->getMapChange(), 0);
    // A dead hero cannot ask for it.
    a.hero->setBodyPoints(0);
    a.send(Out(ClientMsgType::RETURN_TO_START).i(0).i(0));
    EXPECT_EQ(findMsg(a.received(), MsgType::MAP_START), nullptr);
}

// ---- Entering the world and saving.

class EnterWorld : public Travel {
protected:
    EnterWorld() { resetAccountStore(cheapAccountSettings()); }
    ~EnterWorld() override { resetAccountStore(); }

    // A client that passed the version check.
    Player& versioned() {
        Player& p = connect();
        p.send(Out(ClientMsgType::CLIENT_VERSION).i(124));
        p.received();
        return p;
    }
    // A client that passed the version check and has a character in slot 1 of its account.
    Player& withCharacter(const std::string& account, const std::string& name) {
        Player& p = versioned();
        p.send(createCommand(account, 1, name));
        p.received();
        return p;
    }
    static Out createCommand(const std::string& account, int slot, const std::string& name) {
        return std::move(Out(ClientMsgType::CREATE_CHARACTER)
                             .s(account)
                             .s("pw")
                             .i(slot)
                             .s(name)
                             .i(0)
                             .i(CLASS_KNIGHT)
                             .i(0)
                             .i(0));
    }
    static Out enterCommand(const std::string& account, const std::string& password, int slot) {
        return std::move(Out(ClientMsgType::GAME_COMMAND).i(142).s(account).s(password).i(slot));
    }
    static Out save(int slot, int confirm) {
        Out m(ClientMsgType::SAVE_CHARACTER);
        m.i(slot).i(confirm);
        for (int k = 1; k <= 6; ++k) m.i(10 * k);
        return m;
    }
};

TEST_F(EnterWorld, TheCharacterEntersTheStartRegionAndTheOthersSeeIt) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    const auto msgs = a.received();
    ASSERT_NE(a.client->getHero(), nullptr);
    Hero* ann = a.client->getHero();
    EXPECT_EQ(ann->getName(), QEL_String("Ann"));
    EXPECT_EQ(ann->getCharacterSlot(), 1);
    EXPECT_EQ(start->findHero(ann->getSpriteId()), ann);
    EXPECT_NE(findMsg(msgs, MsgType::HERO_RECORD), nullptr);
    EXPECT_NE(findMsg(msgs, MsgType::HERO_STATS), nullptr);
    ASSERT_NE(findMsg(msgs, MsgType::ENTER_GAME), nullptr);
    EXPECT_EQ(findMsg(msgs, MsgType::ENTER_GAME)->ints, (std::vector<int>{0, 20000, 10000}));
    EXPECT_EQ(a.client->user, "acct");
    EXPECT_TRUE(a.client->password.empty());  // proved, and kept only as the session's digest

    Player& b = withCharacter("bee", "Bob");
    b.send(enterCommand("bee", "pw", 1));
    const auto seen = a.received();
    EXPECT_NE(findMsg(seen, MsgType::SPRITE_APPEAR), nullptr);
    ASSERT_NE(findMsg(seen, MsgType::PLAYER_LIST_ENTRY), nullptr);
    EXPECT_EQ(findMsg(seen, MsgType::PLAYER_LIST_ENTRY)->texts[0], "Bob");
    EXPECT_EQ(countOf(b.received(), MsgType::PLAYER_LIST_ENTRY), 1);

    // A second entry replaces the hero: one hero per client in the region.
    a.send(enterCommand("acct", "pw", 1));
    EXPECT_EQ(start->heroCount(), 2);
    EXPECT_NE(a.client->getHero(), ann);
}

TEST_F(EnterWorld, ACrowdAtTheStartLeavesTheEnteringHeroACellOfItsOwn) {
    // The entry cell lies up to 9 rows from the start cell, the nearby search reaches 13 from it.
    ASSERT_GT(crowdAround(*start, server().startX, server().startY, 24), 500);
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    Hero* ann = a.client->getHero();
    ASSERT_NE(ann, nullptr);
    int x, y;
    ann->getXY(x, y);
    EXPECT_EQ(start->occupantAt(x, y), ann->getSpriteId());
    EXPECT_GT(Region::distance(x, y, server().startX, server().startY), 24);
}

TEST_F(EnterWorld, ANewEntryEndsTheJourneyOfTheHeroItReplaces) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    a.client->getHero()->setLocation(Location(start, 91, 50));  // on the ToDarkWood link
    a.send(Out(ClientMsgType::FOLLOW_MAP_LINK).s("ToDarkWood"));
    a.send(enterCommand("acct", "pw", 1));
    a.send(Out(ClientMsgType::GAME_COMMAND).i(9).s("").s(""));
    EXPECT_EQ(Region::findByName("DarkWood")->heroCount(), 0);
    EXPECT_EQ(start->heroCount(), 1);
    EXPECT_EQ(start->findHero(a.client->getHero()->getSpriteId()), a.client->getHero());
}

TEST_F(EnterWorld, EntryNeedsTheVersionCheckAndTheAccount) {
    Player& a = withCharacter("acct", "Ann");
    Player& fresh = connect();
    struct Case {
        const char* what;
        Player* player;
        Out msg;
    };
    const Case cases[] = {
        {"no version check", &fresh, enterCommand("acct", "pw", 1)},
        {"wrong password", &a, enterCommand("acct", "wrong", 1)},
        {"another account", &a, enterCommand("other", "pw", 1)},
        {"slot outside 0..4", &a, enterCommand("acct", "pw", 7)},
    };
    for (const Case& c : cases) {
        c.player->send(c.msg);
        EXPECT_EQ(c.player->client->getHero(), nullptr) << c.what;
        EXPECT_EQ(findMsg(c.player->received(), MsgType::ENTER_GAME), nullptr) << c.what;
    }
    EXPECT_EQ(start->heroCount(), 0);
}

TEST_F(EnterWorld, TheLevelLimitsApplyToTheLoadedCharacter) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    a.client->getHero()->setLevel(50);
    a.send(save(1, 1));
    EXPECT_NE(findMsg(a.received(), MsgType::CHARACTER_SAVED), nullptr);

    server().minLevel = 2;
    server().maxLevel = 10;
    // The client claims a level inside the limits: the download starts, the entry is refused.
    a.send(Out(ClientMsgType::PLAY_CHARACTER).i(5));
    EXPECT_NE(findMsg(a.received(), MsgType::MAP_START), nullptr);
    Hero* present = a.client->getHero();
    a.send(enterCommand("acct", "pw", 1));
    auto msgs = a.received();
    const HeroMsg* answer = findMsg(msgs, MsgType::ENTER_GAME);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->ints[0], 1);
    EXPECT_EQ(a.client->getHero(), present);
    EXPECT_EQ(start->heroCount(), 1);

    Player& b = withCharacter("bee", "Bob");  // level 1
    b.send(enterCommand("bee", "pw", 1));
    msgs = b.received();
    answer = findMsg(msgs, MsgType::ENTER_GAME);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->ints[0], 2);
    EXPECT_EQ(b.client->getHero(), nullptr);
}

TEST_F(EnterWorld, ASaveWritesTheHerosOwnSlotAndTheNextEntryLoadsIt) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    Hero* ann = a.client->getHero();
    ann->takeTreasure(new Ring(0, nullptr, 0));
    ann->base().strength = 77;
    ann->setLevel(3);
    a.received();
    a.send(save(1, 0));
    EXPECT_TRUE(a.received().empty());
    EXPECT_FALSE(world.readFile("characters/61636374/1.dat").empty());
    // Another slot of the account is not the hero's to write.
    {
        DiagCapture diag;
        a.send(save(2, 1));
        EXPECT_NE(diag.out().find("SAVE_CHARACTER - slot 2"), std::string::npos);
    }
    EXPECT_TRUE(a.received().empty());
    EXPECT_TRUE(world.readFile("characters/61636374/2.dat").empty());

    a.send(enterCommand("acct", "pw", 1));
    Hero* again = a.client->getHero();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getEquipment(EQUIP_RING), nullptr);
    EXPECT_EQ(again->base().strength, 77);
    EXPECT_EQ(again->getLevel(), 3);
    EXPECT_EQ(again->clientValues()[5], 60);
}

namespace {
int folderSyncs = 0;
}  // namespace

TEST_F(EnterWorld, AFloodOfSavesIsWrittenOnceAPeriodAndEachWriteConfirmedAfterIt) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    a.received();
    folderSyncs = 0;
    AtomicFile::setFolderSyncForTests([](int) {
        ++folderSyncs;
        return 0;
    });
    const AccountSession account = a.client->handler.account;
    auto keyOnDisk = [&] {
        CharacterRecord record;
        return loadCharacterRecord(account, 1, record) ? record.clientValues[0] : -1;
    };
    auto saveWithKey = [](int key, int confirm) {
        Out m(ClientMsgType::SAVE_CHARACTER);
        m.i(1).i(confirm).i(key);
        for (int k = 2; k <= 6; ++k) m.i(0);
        return m;
    };
    // The first save of a quiet period is written at once and confirmed.
    for (int n = 1; n <= 300; ++n) a.send(saveWithKey(n, n % 2 == 0 ? 1 : 0));
    EXPECT_EQ(folderSyncs, 1);
    EXPECT_EQ(keyOnDisk(), 1);
    EXPECT_EQ(countOf(a.received(), MsgType::CHARACTER_SAVED), 0);  // the first asked for none
    // The rest go together at the end of the period, from the hero as it is then, confirmed once.
    clock.advance(4900);
    QEL_TimeReq::runDue();
    EXPECT_EQ(folderSyncs, 1);
    clock.advance(100);
    QEL_TimeReq::runDue();
    EXPECT_EQ(folderSyncs, 2);
    EXPECT_EQ(keyOnDisk(), 300);
    EXPECT_EQ(countOf(a.received(), MsgType::CHARACTER_SAVED), 1);

    // A save still waiting when the hero goes is written first, whatever the disconnect setting:
    // the next entry loads it, and so does the one after the client has gone.
    server().saveOnDisconnect = 0;
    a.send(saveWithKey(301, 1));
    EXPECT_EQ(folderSyncs, 2);
    a.send(enterCommand("acct", "pw", 1));
    EXPECT_EQ(folderSyncs, 3);
    EXPECT_EQ(a.client->getHero()->clientValues()[0], 301);
    a.received();
    a.send(saveWithKey(302, 1));
    EXPECT_EQ(keyOnDisk(), 301);
    server().deleteClient(a.client->getId());
    players.erase(std::find_if(players.begin(), players.end(), [&](auto& p) { return p.get() == &a; }));
    EXPECT_EQ(keyOnDisk(), 302);
    AtomicFile::setFolderSyncForTests(nullptr);
}

TEST_F(EnterWorld, ACharacterIsInTheWorldOnceAtMost) {
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    Hero* first = a.client->getHero();
    ASSERT_NE(first, nullptr);
    a.received();

    // A second session of the account: refused with a box and the disconnection, and nobody in
    // the region hears of it.
    Player& b = versioned();
    b.send(enterCommand("acct", "pw", 1));
    const auto refusal = b.received();
    ASSERT_EQ(typesOf(refusal), (std::vector<int>{MsgType::MESSAGE_BOX, MsgType::DISCONNECT}));
    EXPECT_EQ(refusal[0].texts[0], "This character is in the world already.");
    EXPECT_EQ(refusal[1].ints[0], 0);
    EXPECT_EQ(b.client->getHero(), nullptr);
    EXPECT_EQ(a.client->getHero(), first);
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(start->heroCount(), 1);

    // Its slot is not created over while the hero plays; another slot is.
    const std::string kept = world.readFile("characters/61636374/1.dat");
    DiagCapture diag;
    b.send(createCommand("acct", 1, "Usurper"));
    EXPECT_EQ(world.readFile("characters/61636374/1.dat"), kept);
    EXPECT_TRUE(diag.contains("CREATE_CHARACTER - the character of slot 1 is in the world; not replaced\n"));
    b.send(createCommand("acct", 2, "Second"));
    EXPECT_FALSE(world.readFile("characters/61636374/2.dat").empty());
    b.send(enterCommand("acct", "pw", 2));
    EXPECT_NE(findMsg(b.received(), MsgType::ENTER_GAME), nullptr);
    EXPECT_EQ(start->heroCount(), 2);

    // Once the first session is gone, the character may enter again.
    server().deleteClient(a.client->getId());
    players.erase(players.begin());
    Player& c = versioned();
    c.send(enterCommand("acct", "pw", 1));
    EXPECT_NE(findMsg(c.received(), MsgType::ENTER_GAME), nullptr);
    EXPECT_NE(c.client->getHero(), nullptr);
}

TEST_F(EnterWorld, EntriesThatRebuildTheHeroAreBounded) {
    Player& a = withCharacter("acct", "Ann");
    a.send(createCommand("acct", 2, "Other"));
    a.send(enterCommand("acct", "pw", 1));
    Player& b = withCharacter("bee", "Bob");
    b.send(enterCommand("bee", "pw", 1));
    ASSERT_TRUE(a.client->getHero() && b.client->getHero());
    a.received();
    b.received();

    // Entering again replaces the hero in play a few times at once (the first entry took one of
    // three), then nothing changes and nobody is told; switching characters counts the same.
    auto rebuilt = [&](int entries, bool switching) {
        int built = 0;
        for (int k = 0; k < entries; ++k) {
            Hero* before = a.client->getHero();
            const int slot = before->getCharacterSlot();
            a.send(enterCommand("acct", "pw", switching ? 3 - slot : slot));
            const bool replaced = a.client->getHero() != before;
            EXPECT_EQ(countOf(a.received(), MsgType::ENTER_GAME), replaced ? 1 : 0);
            EXPECT_EQ(countOf(b.received(), MsgType::SPRITE_APPEAR), replaced ? 1 : 0);
            built += replaced ? 1 : 0;
        }
        return built;
    };
    EXPECT_EQ(rebuilt(20, false), 2);
    clock.advance(11000);  // one more every ten seconds
    EXPECT_EQ(rebuilt(10, true), 1);
    EXPECT_EQ(start->heroCount(), 2);
}

TEST_F(EnterWorld, LoadingNeverPutsItemsOnTheGround) {
    auto groundItems = [&] {
        int n = 0;
        PtrListItem* c;
        for (Treasure* t = start->firstTreasure(c); t; t = start->nextTreasure(c)) ++n;
        return n;
    };
    // A character whose shield its class may no longer wear, with a full backpack.
    AccountSession account;
    ASSERT_EQ(accountStore().login(account, "", "acct", "pw", true), AccountResult::CREATED);
    {
        ServedClient holder(999);
        Hero h(&holder);
        h.setOffline(1);
        for (int k = 0; k < BACKPACK_SLOTS; ++k) ASSERT_TRUE(h.placeBackpackItem(new Helm(0, nullptr, 0), k));
        h.takeTreasure(new Shield(0, nullptr, 0, 0));
        ASSERT_TRUE(h.getEquipment(EQUIP_SHIELD));
        ASSERT_TRUE(saveHero(h, account, 1));
        CharacterRecord record;
        ASSERT_TRUE(loadCharacterRecord(account, 1, record));
        record.heroClass = CLASS_MENTOR;
        ASSERT_TRUE(saveCharacterRecord(account, 1, record));
    }
    const int before = groundItems();
    // Entries refused by the level limits attach nothing.
    server().minLevel = 2;
    server().maxLevel = 10;
    for (int k = 0; k < 3; ++k) {
        Player& p = versioned();
        p.send(enterCommand("acct", "pw", 1));
        const auto answer = p.received();
        ASSERT_NE(findMsg(answer, MsgType::ENTER_GAME), nullptr);
        EXPECT_EQ(findMsg(answer, MsgType::ENTER_GAME)->ints[0], 2);
        EXPECT_EQ(p.client->getHero(), nullptr);
    }
    EXPECT_EQ(groundItems(), before);

    // Without limits it enters, the shield stays with it, and its save writes the shield back.
    server().minLevel = 1;
    Player& p = versioned();
    p.send(enterCommand("acct", "pw", 1));
    Hero* hero = p.client->getHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(groundItems(), before);
    ASSERT_NE(hero->getEquipment(EQUIP_SHIELD), nullptr);
    EXPECT_NE(hero->getEquipment(EQUIP_SHIELD)->asShield(), nullptr);
    p.send(save(1, 1));
    EXPECT_NE(findMsg(p.received(), MsgType::CHARACTER_SAVED), nullptr);
    CharacterRecord record;
    ASSERT_TRUE(loadCharacterRecord(account, 1, record));
    EXPECT_EQ(std::count_if(std::begin(record.equipment), std::end(record.equipment),
                            [](Treasure* t) { return t && t->asShield(); }),
              1);

    // A damaged file with a piece that has no place at all: the entry is refused, nothing goes
    // to the ground and the file keeps the piece.
    server().deleteClient(p.client->getId());
    players.pop_back();
    record.equipment[0] = new Helm(0, nullptr, 0);  // a helm stored as a ring, beside the helm
    record.equipment[2] = new Helm(0, nullptr, 0);
    ASSERT_TRUE(saveCharacterRecord(account, 1, record));
    const std::string damaged = world.readFile("characters/61636374/1.dat");
    Player& d = versioned();
    d.send(enterCommand("acct", "pw", 1));
    EXPECT_EQ(typesOf(d.received()).back(), MsgType::DISCONNECT);
    EXPECT_EQ(d.client->getHero(), nullptr);
    EXPECT_EQ(groundItems(), before);
    EXPECT_EQ(world.readFile("characters/61636374/1.dat"), damaged);
}

TEST_F(EnterWorld, DeathSavesBeforeTheDropsWhenTheServerSaysSo) {
    server().saveWhenKilled = 1;
    Player& a = withCharacter("acct", "Ann");
    a.send(enterCommand("acct", "pw", 1));
    Hero* ann = a.client->getHero();
    ann->takeTreasure(new Ring(0, nullptr, 0));
    {
        ScriptedRandom allFall(ScriptedRandom::WhenEmpty::High);
        ann->setBodyPoints(0);
        ann->die();
    }
    EXPECT_EQ(ann->getEquipment(EQUIP_RING), nullptr);
    a.send(enterCommand("acct", "pw", 1));
    ASSERT_NE(a.client->getHero(), nullptr);
    EXPECT_NE(a.client->getHero()->getEquipment(EQUIP_RING), nullptr);
}

}  // namespace
