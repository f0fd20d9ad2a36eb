// The client map against a fake server's messages: the download and its refusals, the map
// switch, the sprite tick, the figure messages, NPC figures and the figures' walking rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Drives the client map with hand-built server payloads and checks what it shows, keeps and sends
// back. The builders make the records, the fixture feeds them in, and the tests read the outcome
// from map(), the client globals and the sent messages, which are emptied by reading them. A
// download runs from MAP_START through tile records to MAP_COMPLETE, which turns the loading map
// into the shown one. Placeholder art has to be written before the record that uses it, and timed
// steps need the fake clock moved on.
constexpr int GROUND = 4;  // a ground-tile slot of the placeholder art

int count(const std::vector<int>& v, int x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// The layer byte doubles as a marker: 123 closes a batch and brings an acknowledgement, 124 is the
// last record of a download. The other fields are still present in a marker record and have to be
// filled.
Payload tile(int cell, int layer, int table, int shape) {
    return Payload().type(MsgType::MAP_TILE).i(cell).byte(layer).i(table).i(shape).byte(1);
}

// The records argument is the number announced for the loading window's bar; it need not match the
// tiles that follow, and 0 leaves the bar empty.
Payload mapStart(int w, int h, int records = 0) {
    return Payload().type(MsgType::MAP_START).ints({w, h, 0}).s("Field").i(records);
}

class ClientMapTest : public ::testing::Test {
protected:
    ViewFixture f;
    // Asks for the map on each call instead of keeping a reference, so it stays right after
    // resetClientMap.
    ClientMap& map() { return clientMap(); }
    // The clock moves first because runDue handles what has fallen due by then. Moving the clock
    // without runDue would leave the figures where they are.
    void tick(uint32_t ms) {
        f.clock.advance(ms);
        QEL_TimeReq::runDue();
    }
};

TEST_F(ClientMapTest, DownloadPlacesRecordsAcknowledgesBatchesAndSwapsAtCompletion) {
    f.writeTable(GROUND, 4);
    // Table 1 must exist because the record with table -1 and shape -2 falls back to table 1,
    // shape 0.
    f.writeTable(1, 1);
    f.feed(mapStart(20, 20, 0));
    // The start itself is acknowledged. Reading the sent types also empties them, so the same
    // expectation further down covers the batch alone.
    EXPECT_EQ(f.sentTypes(), std::vector<int>{ClientMsgType::MAP_CHUNK_ACK});
    EXPECT_EQ(f.g().mapLoading, 1);
    ASSERT_NE(map().getLoadingMap(), nullptr);
    // Layer 0 lies on a coarse grid with half the columns: 20 becomes 10, so cell 3 is still (3,
    // 0).
    EXPECT_EQ(map().getLoadingMap()->getCoarseColumns(), 10);

    DiagCapture diag;
    Payload batch = tile(3, 0, GROUND, 2);
    batch.add(tile(25, 1, GROUND, 1))
        .add(tile(5, 0, -1, -2))
        .add(tile(6, 7, GROUND, 0))
        .add(tile(0, 123, 0, 0));
    f.feed(batch);
    QEL_IsoMap* loading = map().getLoadingMap();
    EXPECT_NE(loading->getTile(3, 0, 0), nullptr);
    // Layer 1 lies on the fine grid: cell 25 is (5, 1) of 20 columns.
    EXPECT_NE(loading->getTile(5, 1, 1), nullptr);
    // Both findings of one record, and the record placed as table 1 shape 0.
    EXPECT_TRUE(diag.contains("TILEMAP ERROR ShapeIdx[-2] < 0\n"));
    EXPECT_TRUE(diag.contains("TILEMAP ERROR TableIdx[-1] < 0\n"));
    EXPECT_NE(loading->getTile(5, 0, 0), nullptr);
    // A layer outside 0..2 stores nothing but counts its table.
    EXPECT_EQ(count(f.g().loadingMapTables, GROUND), 1);
    // Five records bring one acknowledgement, caused by the closing 123 record.
    EXPECT_EQ(f.sentTypes(), std::vector<int>{ClientMsgType::MAP_CHUNK_ACK});
    // The record for layer 7 is dropped, not kept for later, so nothing waits here.
    EXPECT_TRUE(map().getPendingTiles().empty());

    // The old state, here no map at all, stays shown until the completion, however many tiles are
    // already placed.
    EXPECT_EQ(map().getIsoMap(), nullptr);
    // The last record and the completion share one payload, so the first must be read to its exact
    // length for the second to be found. The completion's values are map id 9 and the peaceful
    // flag 1.
    f.feed(Payload()
               .type(MsgType::MAP_TILE)
               .i(0)
               .byte(124)
               .i(0)
               .i(0)
               .byte(0)
               .type(MsgType::MAP_COMPLETE)
               .ints({9, 1, 0}));
    EXPECT_EQ(map().getIsoMap(), loading);
    EXPECT_EQ(map().getLoadingMap(), nullptr);
    EXPECT_EQ(map().getMapId(), 9);
    EXPECT_EQ(f.g().peacefulMap, 1);
    EXPECT_EQ(f.g().mapLoading, 0);
    // Tables are listed once, in order of first use: GROUND is named by three records, and 1 comes
    // from the fallback. The marker records with table 0 add nothing.
    EXPECT_EQ(f.g().shownMapTables, (std::vector<int>{GROUND, 1}));
    EXPECT_NE(map().getActiveView(), nullptr);
    EXPECT_EQ(map().getActiveView()->getMap(), loading);
}

// The loading window: the map's name when the option asks for it, one step a placed record up
// to the announced count, kept as it is by a second start, closed by the last record.
TEST_F(ClientMapTest, TheLoadingWindowCountsTheRecordsUpToTheAnnouncedNumber) {
    f.writeTable(GROUND, 4);
    ASSERT_TRUE(f.g().dlgLoadingMap);
    CdlgLoadingMap& loading = *f.g().dlgLoadingMap;
    f.g().showMapName = 1;
    f.feed(mapStart(20, 20, 3));
    ASSERT_EQ(loading.isOpen(), 1);
    EXPECT_EQ(loading.loadName, "Field");
    Payload batch = tile(1, 0, GROUND, 0);
    // Cells 2 to 6 with cell 1 before them make six records against an announced three, so the bar
    // has to stop at 3.
    for (int cell = 2; cell < 7; ++cell) batch.add(tile(cell, 0, GROUND, 0));
    f.feed(batch);
    EXPECT_EQ(loading.position(), 3);
    // The window is still open from the first start, so neither the new count of 50 nor the new
    // name may reach it.
    f.feed(Payload().type(MsgType::MAP_START).ints({20, 20, 0}).s("Other").i(50));
    EXPECT_EQ(loading.progressMax, 3);
    EXPECT_EQ(loading.loadName, "Field");
    f.feed(tile(0, 124, 0, 0));
    EXPECT_EQ(loading.isOpen(), 0);
    f.g().showMapName = 0;
    f.feed(mapStart(20, 20, 0));
    EXPECT_EQ(loading.loadName, "");
    f.feed(tile(1, 0, GROUND, 0));
    EXPECT_EQ(loading.position(), 0) << "a count of 0 keeps the bar empty";
}

TEST_F(ClientMapTest, SizesOutsideTheKitAreRefusedAndTheirDownloadEndsWithoutAMap) {
    // A map has to be on show first, so that the refused downloads have something they could
    // wrongly replace.
    f.download(12, 12);
    QEL_IsoMap* shown = map().getIsoMap();
    ASSERT_NE(shown, nullptr);
    // Drops what the first download sent; otherwise the exact lists below would not match.
    f.sentTypes();
    // The cases sit on both sides of the limits: a side of 1 is refused and 2 accepted, 4096 is
    // accepted and 4097 refused.
    struct Case {
        int w, h;
        bool accepted;
    } cases[] = {{1, 10, false},  {10, 1, false}, {4097, 8, false}, {8, 4097, false},
                 {-4, 10, false}, {2, 2, true},   {4096, 2, true}};
    for (const Case& c : cases) {
        // A capture for each case keeps a "refused" from an earlier size out of this one's check.
        DiagCapture diag;
        f.feed(mapStart(c.w, c.h));
        EXPECT_EQ(map().getLoadingMap() != nullptr, c.accepted) << c.w << " x " << c.h;
        EXPECT_EQ(diag.contains("refused"), !c.accepted) << c.w << " x " << c.h;
        // Acknowledged either way, so that the download runs to its end.
        f.feed(tile(0, 0, GROUND, 0).type(MsgType::MAP_TILE).i(0).byte(123).i(0).i(0).byte(0));
        // One acknowledgement answers the start, the other the 123 record.
        EXPECT_EQ(f.sentTypes(),
                  (std::vector<int>{ClientMsgType::MAP_CHUNK_ACK, ClientMsgType::MAP_CHUNK_ACK}));
        // Accepted downloads are left unfinished, since completing one would replace the shown map
        // that the later cases compare with.
        if (!c.accepted) {
            f.feed(Payload().type(MsgType::MAP_COMPLETE).ints({3, 0, 0}));
            EXPECT_EQ(map().getIsoMap(), shown);
            EXPECT_EQ(f.g().mapLoading, 0);
        }
    }
    // A resize beyond the kit is refused the same way.
    DiagCapture diag;
    f.feed(Payload().type(33).byte(34).ints({5000, 5000}));
    // The accepted 4096 x 2 download was still open before the resize, so null here means that the
    // refusal dropped its loading map.
    EXPECT_EQ(map().getLoadingMap(), nullptr);
    EXPECT_TRUE(diag.contains("refused"));
}

TEST_F(ClientMapTest, RecordsThatCannotBePlacedWaitOnlyUntilTheNextDownload) {
    DiagCapture diag;
    f.feed(mapStart(10, 10));
    // The record is kept as pending because its table cannot be loaded, unlike one with a bad
    // layer, which is dropped.
    f.feed(tile(1, 0, 600, 0));  // a slot without a written table
    EXPECT_EQ(map().getPendingTiles().size(), 1u);
    EXPECT_TRUE(diag.contains("TABLE ERROR table_idx  = 600\n"));
    // A second start discards the first loading map with its links.
    ClientMapLink link;
    map().addLink(link);
    f.feed(mapStart(10, 10));
    EXPECT_TRUE(map().getPendingTiles().empty());
    EXPECT_EQ(map().linkCount(), 0);
    EXPECT_NE(map().getLoadingMap(), nullptr);
}

TEST_F(ClientMapTest, ArrivalsAfterATeleportAndWithoutOne) {
    f.writeCharacter(0);
    f.download(20, 20);
    // Marks the hero as on the way, so the placement has to end the transit and show her at once.
    f.g().heroInTransit = 1;
    f.feed(Payload().type(MsgType::HERO_PLACED).ints({3, 5, 5, 0, 0, 10, 1}));
    ASSERT_NE(map().getHeroSprite(), nullptr);
    EXPECT_FALSE(map().getHeroSprite()->isHeldBack());
    EXPECT_NE(map().getHeroSprite()->getShape(), nullptr);
    EXPECT_EQ(f.g().heroInTransit, 0);
    EXPECT_EQ(f.g().mapLoading, 0);
    // A placement before any map only keeps the values.
    resetClientMap();
    // Set by hand so that the last check can tell whether a placement without a map wrongly ends
    // the loading state.
    f.g().mapLoading = 1;
    f.feed(Payload().type(MsgType::HERO_PLACED).ints({4, 2, 2, 0, 0, 12, 0}));
    EXPECT_EQ(map().heroSpriteId, 4);
    EXPECT_EQ(map().heroVelocity, 12);
    EXPECT_EQ(map().getHeroSprite(), nullptr);
    EXPECT_EQ(f.g().mapLoading, 1);
}

TEST_F(ClientMapTest, TheLogInCommandGoesAtTheFirstCompletionOnly) {
    f.g().userName = "ann";
    f.g().password = "secret";
    f.g().characterSlot = 2;
    f.g().pendingAction = 142;
    f.download(10, 10);
    // Empties the sent messages, so the loop after the second download sees that download's
    // messages alone.
    auto sent = f.takeSent();
    int commands = 0;
    for (const SentMessage& m : sent)
        if (m.type == ClientMsgType::GAME_COMMAND) {
            ++commands;
            EXPECT_EQ(m.ints.at(0), 142);
        }
    EXPECT_EQ(commands, 1);
    f.download(10, 10);
    for (const SentMessage& m : f.takeSent()) EXPECT_NE(m.type, ClientMsgType::GAME_COMMAND);
}

// Traced in time since the switch: at 40 ms nothing is due, at 60 the step planned for 54 runs.
// The next one counts from when that step ran, so it comes at 70. Counted from 54 it would come at
// 64 and break the check at 65.
TEST_F(ClientMapTest, FiguresMoveFiftyFourMillisecondsAfterTheSwitchThenEveryTen) {
    f.writeCharacter(0);
    f.download(30, 30);
    f.placeHero(5, 10, 10);
    ClientSprite* hero = map().getHeroSprite();
    ASSERT_NE(hero, nullptr);
    f.appear(8, 4, 4, 0);
    int px = 0, py = 0;
    map().cellToPixel(8, 4, px, py);
    f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({8, 8, 4}));
    auto* mob = dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(8));
    ASSERT_NE(mob, nullptr);
    // Read after the move order, since the order starts the walk but must not shift the figure
    // before a tick.
    const int startX = mob->getX();
    EXPECT_TRUE(mob->isWalking());
    // The download's completion scheduled the first tick; placing figures does not move it.
    tick(40);
    EXPECT_EQ(mob->getX(), startX);
    tick(20);
    const int afterFirst = mob->getX();
    EXPECT_NE(afterFirst, startX);
    tick(5);
    EXPECT_EQ(mob->getX(), afterFirst);
    tick(5);
    EXPECT_NE(mob->getX(), afterFirst);
    // A new download stops the tick.
    f.feed(mapStart(10, 10));
    EXPECT_FALSE(map().isTickRunning());
}

TEST_F(ClientMapTest, SpriteMessagesCreateUpdateTurnAndRemoveFigures) {
    f.writeCharacter(0);
    f.writeCharacter(1);
    f.download(30, 30);
    f.placeHero(5, 10, 10, 0, 30);
    ClientSprite* hero = map().getHeroSprite();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getVelocity(), 30);
    EXPECT_EQ(hero->spellReady, 1);

    f.appear(8, 4, 4, 0);
    auto* mob = dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(8));
    ASSERT_NE(mob, nullptr);
    EXPECT_EQ(mob->name, "Mob");
    EXPECT_EQ(mob->bodyPoints, 40);
    EXPECT_EQ(mob->level, 3);
    // Kept to show that a new character changes the figure's animation object in place: the
    // pointer must still be the same after the second appearance.
    QEL_AnimatedShape* before = mob->getAnimation();
    f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({8, 8, 4}));
    ASSERT_TRUE(mob->isWalking());
    // Appearing again: jumps, stops, takes the new character, velocity 10 again.
    mob->setVelocity(50);
    f.appear(8, 6, 6, 1, 0);
    int px = 0, py = 0;
    map().cellToPixel(6, 6, px, py);
    EXPECT_EQ(mob->getX(), px);
    EXPECT_EQ(mob->getY(), py);
    EXPECT_FALSE(mob->isWalking());
    EXPECT_EQ(mob->getCharacter(), 1);
    EXPECT_EQ(mob->getVelocity(), 10);
    EXPECT_EQ(mob->getAnimation(), before);

    // A move onto its own cell only turns it.
    f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({8, 6, 6}));
    EXPECT_FALSE(mob->isWalking());
    map().cellToPixel(6, 10, px, py);
    // From (6, 6) to (6, 10) the row grows, which is south. The stop follows at once, so the
    // direction has to be set when the walk starts and survive the stop.
    f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({8, 6, 10}));
    f.feed(Payload().type(MsgType::SPRITE_STOP).i(8));
    EXPECT_FALSE(mob->isWalking());
    EXPECT_EQ(mob->getDirection(), ClientSprite::SOUTH);

    // The own hero's id updates the own figure the same way.
    f.appear(5, 11, 11, 0);
    EXPECT_EQ(map().getHeroSprite(), hero);
    EXPECT_EQ(hero->getVelocity(), 10);

    // Removing the own hero's id must also clear the map's hero pointer, or it would go on naming
    // a figure that is gone.
    f.feed(Payload().type(MsgType::SPRITE_REMOVE).i(5));
    EXPECT_EQ(map().getHeroSprite(), nullptr);
    f.feed(Payload().type(MsgType::SPRITE_REMOVE).i(8));
    EXPECT_EQ(map().getIsoMap()->findSprite(8), nullptr);
    // Unknown ids are read and ignored.
    EXPECT_EQ(
        f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({99, 1, 1}).type(MsgType::SPRITE_REMOVE).i(99)), 18);
    // A resize with another sub-code is two bytes.
    EXPECT_EQ(f.feed(Payload().type(33).byte(7).type(MsgType::PONG)), 3);
}

TEST_F(ClientMapTest, CharactersOutsideTheTablesBecomeNone) {
    f.writeCharacter(0);
    f.download(20, 20);
    DiagCapture diag;
    for (int c : {-5, 159, 300}) {
        // Adding 100 keeps the ids positive and distinct: 95, 259 and 400.
        f.appear(100 + c, 3, 3, c);
        auto* s = dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(100 + c));
        ASSERT_NE(s, nullptr) << c;
        EXPECT_TRUE(s->isWired()) << c;
        EXPECT_EQ(s->getAnimation(), nullptr) << c;
        EXPECT_EQ(s->getCharacter(), -1) << c;
    }
    EXPECT_TRUE(diag.contains("Error in preloadCharacter"));
    f.appear(7, 3, 3, 0);
    auto* s = dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(7));
    // An update with a bad number leaves the old character in place, whereas an appearance with
    // one gives -1, as there is no earlier picture to keep.
    f.feed(Payload().type(MsgType::UPDATE_HERO_SPRITE).ints({7, 500}));
    EXPECT_EQ(s->getCharacter(), 0);
    f.placeHero(1, 4, 4, 400);
    ASSERT_NE(map().getHeroSprite(), nullptr);
    EXPECT_EQ(map().getHeroSprite()->getAnimation(), nullptr);
    // A hero without a picture still stands on her cell.
    int col = -1, row = -1;
    map().getHeroPosition(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(4, 4));
}

TEST_F(ClientMapTest, AMapSwitchTakesTheHeroAndEveryFigureOnce) {
    f.writeCharacter(0);
    f.download(20, 20);
    f.placeHero(1, 4, 4);
    // The remainders spread the ten figures over the map, for example id 10 on (3, 0) and id 19 on
    // (5, 4), and the ids stay clear of the hero's 1.
    for (int id = 10; id < 20; ++id) f.appear(id, id % 7, id % 5, 0);
    f.feed(mapStart(16, 16));
    f.placeHero(1, 4, 4);  // before the completion: nothing is shown on the new map
    f.feed(Payload().type(MsgType::MAP_COMPLETE).ints({2, 0, 0}));
    EXPECT_EQ(map().getHeroSprite(), nullptr);
    // The old map's figures do not move across; a server has to send them again for the new one.
    EXPECT_EQ(map().getIsoMap()->getSpriteCount(), 0);
    f.placeHero(1, 4, 4);
    EXPECT_NE(map().getHeroSprite(), nullptr);
}

TEST_F(ClientMapTest, RandomFigureTrafficWithMapSwitches) {
    f.writeCharacter(0);
    f.writeCharacter(1);
    f.writeNpcTable(3, 32);
    f.writeNpcPalette();
    // A fixed seed repeats the same traffic on each run, so a failing round can be found again.
    QEL_Random::seed(37);
    // No map is downloaded before the loop, so the first rounds also send figure messages to a
    // client without one.
    for (int round = 0; round < 2000; ++round) {
        const int r = QEL_Random::range(0, 99);
        const int id = QEL_Random::range(1, 12);
        // The ranges run past both ends on purpose: characters below 0 and above the table, and
        // cells from -2 to 25 on a 20 x 20 map.
        const int character = QEL_Random::range(-5, 300);
        const int col = QEL_Random::range(-2, 25), row = QEL_Random::range(-2, 25);
        // The draw splits 0 to 99 into shares: 3 in 100 switch the map, 32 appear, 30 move, 10
        // remove, 10 update, 5 place the hero and 10 let time pass.
        if (r < 3) {
            f.feed(mapStart(20, 20));
            f.feed(Payload().type(MsgType::MAP_NPC).ints({2, 2, 1, 3}).s("Keeper"));
            f.feed(Payload().type(MsgType::MAP_COMPLETE).ints({1, 0, 0}));
        } else if (r < 35) {
            f.appear(id, col, row, character, QEL_Random::range(0, 6));
        } else if (r < 65) {
            f.feed(Payload().type(MsgType::SPRITE_MOVE).ints({id, col, row}));
        } else if (r < 75) {
            f.feed(Payload().type(MsgType::SPRITE_REMOVE).i(QEL_Random::range(-1, 12)));
        } else if (r < 85) {
            f.feed(Payload().type(MsgType::UPDATE_HERO_SPRITE).ints({id, character}));
        } else if (r < 90) {
            f.placeHero(id, col, row, character);
        } else {
            tick(QEL_Random::range(1, 30));
        }
    }
    // With 3 in 100 over 2000 rounds, about 60 switches are expected, so a map must be on show by
    // now.
    ASSERT_NE(map().getIsoMap(), nullptr);
    // The NPC figures of the last download keep their records.
    for (int i = 0; i < map().npcCount(); ++i) EXPECT_EQ(map().npcSprite(i)->mapNpc, map().npcRecord(i));
}

TEST_F(ClientMapTest, NpcFiguresStandStillOrAlternateTheirLoops) {
    f.writeNpcTable(3, 32);
    f.writeNpcPalette();
    f.writeTable(20, 2);
    f.feed(mapStart(20, 20));
    f.feed(Payload().type(MsgType::MAP_NPC).ints({2, 3, 1, 3}).s("Merchant"));
    f.feed(Payload().type(MsgType::MAP_NPC).ints({4, 4, 2, 300}).s("Statue"));
    f.feed(Payload().type(MsgType::MAP_NPC).ints({5, 5, 2, 299}).s("Nobody"));
    ASSERT_EQ(map().npcCount(), 3);
    // The newest record comes first, so index 0 is the third one fed and index 2 the first.
    NPCSprite* nobody = map().npcSprite(0);
    NPCSprite* statue = map().npcSprite(1);
    NPCSprite* merchant = map().npcSprite(2);
    // A record whose picture cannot be found still gets a figure, with a null shape, so figures
    // and records stay in step.
    EXPECT_EQ(nobody->getShape(), nullptr);
    EXPECT_FALSE(statue->isAnimated());
    EXPECT_NE(statue->getShape(), nullptr);
    EXPECT_EQ(merchant->getSpriteId(), -1);
    EXPECT_EQ(merchant->mapNpc->getName(), "Merchant");
    int px = 0, py = 0;
    // Cell (2, 3) becomes fine tile (5, 6): the column is doubled plus one, the row just doubled.
    // The loading map is asked because no completion was sent.
    map().getLoadingMap()->tileToScreenFine(2 * 2 + 1, 6, px, py);
    EXPECT_EQ(merchant->getX(), px);
    EXPECT_EQ(merchant->getY(), py);

    ScriptedRandom random;
    random.push(4);
    ASSERT_EQ(merchant->getShape(), merchant->getFirstLoop());
    // The first loop lasts two steps here: the first step stays in it, the second changes to the
    // other loop. That one lasts a single step, after which a new count from 2 to 5 is set.
    merchant->loopStep();
    EXPECT_FALSE(merchant->isShowingSecond());
    merchant->loopStep();
    EXPECT_TRUE(merchant->isShowingSecond());
    EXPECT_EQ(merchant->getShape(), merchant->getSecondLoop());
    merchant->loopStep();
    EXPECT_FALSE(merchant->isShowingSecond());
    EXPECT_GE(merchant->getRemaining(), 2);
    EXPECT_LE(merchant->getRemaining(), 5);
    // The next download takes the records and figures.
    f.feed(mapStart(20, 20));
    EXPECT_EQ(map().npcCount(), 0);
}

TEST_F(ClientMapTest, WalkingTurnsAndAdvancesFramesByDistance) {
    f.writeCharacter(0);
    f.writeCharacter(122);
    f.download(40, 40);
    ClientSprite s(map().getIsoMap(), 400, 400, 0, 0, 0);
    struct Turn {
        int dx, dy, direction;
    } turns[] = {{10, 40, ClientSprite::SOUTH},       {-10, -40, ClientSprite::NORTH},
                 {40, 10, ClientSprite::EAST},        {-40, 5, ClientSprite::WEST},
                 {20, 20, ClientSprite::SOUTH_EAST},  {-20, 20, ClientSprite::SOUTH_WEST},
                 {20, -20, ClientSprite::NORTH_EAST}, {-20, -20, ClientSprite::NORTH_WEST}};
    // The figure stays at (400, 400), so each offset is the whole way to go. A clearly longer axis
    // wins, as 40 against 10 gives south, while equal offsets such as 20 and 20 give a diagonal.
    for (const Turn& t : turns) {
        s.segmentStarted(400 + t.dx, 400 + t.dy);
        EXPECT_EQ(s.getDirection(), t.direction) << t.dx << " " << t.dy;
        EXPECT_EQ(s.getAction(), ClientSprite::WALKING);
    }
    // A segment of no length has no direction, so the last one is kept. That is north-west only
    // because it closes the table above; reordering the entries breaks this check.
    s.segmentStarted(400, 400);
    EXPECT_EQ(s.getDirection(), ClientSprite::NORTH_WEST);

    s.setRamping(0);
    s.setVelocity(10);
    EXPECT_EQ(s.frameDistance(), 46);
    ClientSprite big(map().getIsoMap(), 100, 100, 122, 0, 0);
    EXPECT_EQ(big.frameDistance(), 30);
    EXPECT_EQ(big.getDrawOffsetY(), 70);
    // These lookups go by the number alone and need no figure, so characters 120 and 7 have no art
    // written.
    EXPECT_EQ(ClientSprite::footOffsetOf(120), 48);
    EXPECT_EQ(ClientSprite::footOffsetOf(7), 35);
    EXPECT_EQ(ClientSprite::frameTimeOf(ClientSprite::WALKING), 190);
    EXPECT_EQ(ClientSprite::frameTimeOf(ClientSprite::DYING), 40);
}

TEST_F(ClientMapTest, TrapLinksAroundTheHeroFireOncePerCoolDown) {
    f.writeCharacter(0);
    f.download(40, 40);
    f.placeHero(5, 10, 10);
    ClientSprite* hero = map().getHeroSprite();
    ASSERT_NE(hero, nullptr);
    int col = 0, row = 0;
    hero->getTile(col, row);
    int cols[8] = {}, rows[8] = {};
    // The hero's tile is on the fine grid while links lie on the coarse one, hence the halving
    // before the neighbours are taken.
    map().getIsoMap()->getNeighbours8(col / 2, row / 2, cols, rows, 1);
    ClientMapLink link;
    link.col = cols[3], link.row = rows[3];
    link.trapSpells[1] = 41;
    link.trapSpells[2] = 42;
    map().addLink(link);
    f.takeSent();
    // Each call is one more stop of the hero and empties the sent messages. It counts just the
    // spell asked for, so a stop that sends the other one returns 0.
    auto stopCount = [&](int spell) {
        hero->spriteStopped();
        int n = 0;
        for (const SentMessage& m : f.takeSent())
            if (m.type == ClientMsgType::SPELL_AT_ENTITY && m.ints.at(1) == spell) ++n;
        return n;
    };
    EXPECT_EQ(stopCount(41), 1);
    EXPECT_EQ(hero->waitingForServer, 1);
    // One spell per stop: the third waits for the next.
    EXPECT_EQ(stopCount(42), 1);
    EXPECT_EQ(stopCount(41) + stopCount(42), 0);
    // The two spells do not become ready together: 120001 ms after the first shots 41 fires again
    // and 42 does not. After another 120000 ms, 240001 in all, 42 fires too.
    f.clock.advance(120001);
    EXPECT_EQ(stopCount(41), 1);
    EXPECT_EQ(stopCount(42), 0);
    f.clock.advance(120000);
    EXPECT_EQ(stopCount(42), 1);
}

TEST_F(ClientMapTest, TileUpdatesApplyWhereTheFigureStands) {
    f.writeCharacter(0);
    f.writeTable(GROUND, 4);
    f.download(20, 20);
    f.appear(8, 4, 4, 0);
    auto* mob = dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(8));
    // Cell 12 on the coarse grid of 10 columns is 1 x 10 + 2, so the tile lands on (2, 1). The
    // figure already stands on the named (4, 4), so the change applies at once and nothing is
    // queued.
    f.feed(Payload().type(MsgType::MAP_CELL_CHANGE).ints({8, 4, 4, 12}).byte(0).ints({GROUND, 3}).byte(0));
    EXPECT_NE(map().getIsoMap()->getTile(2, 1, 0), nullptr);
    EXPECT_EQ(mob->tileUpdateCount(), 0);
    // The figure is on (4, 4), not (1, 1), so this change has to wait in its queue.
    mob->queueTileUpdate(1, 1, 0, -1, -1, 12);
    EXPECT_EQ(mob->tileUpdateCount(), 1);
    // Table 0 after the download is ignored.
    f.feed(Payload().type(MsgType::MAP_TILE_UPDATE).ints({12, 0, 0, 1, 0}));
    EXPECT_NE(map().getIsoMap()->getTile(2, 1, 0), nullptr);
}

}  // namespace
