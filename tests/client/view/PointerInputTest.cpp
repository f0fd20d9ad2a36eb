// The pointer on the map: paths and the walk step, the walk marker, clicks on figures, NPCs and
// ground objects, the hover, right clicks with spells, and the map-link tooltip.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Drives the client map with pixel clicks, pointer moves and server messages, then checks what the
// client sends back, the hero's path, and the tiles, markers and windows that result. The
// fixture's helpers turn a fine cell or a figure into a pixel, hand it to the map's pointer
// handlers, and read back the path and the sent messages. The tests share state through the
// globals behind f.g() and through the client map. Reading sent messages also empties the queue,
// so an expectation that nothing was sent covers only the time since the last read.
constexpr int HERO_ID = 5, MONSTER = 120, BOWMAN = 40, OBJECTS = 181;

class PointerInputTest : public ::testing::Test {
protected:
    // The order matters: the picture tables are written before the map is downloaded, and the hero
    // is placed on a map that is already there. The last takeSent() drops whatever the set-up
    // sent, so a test starts with an empty queue.
    PointerInputTest() {
        f.writeCharacter(0);
        f.writeCharacter(MONSTER);
        f.writeTable(ClientMap::INTERFACE_TABLE, 20, true);
        f.writeTable(OBJECTS, 4, true);
        f.download(40, 80);
        f.placeHero(HERO_ID, 10, 20);
        f.takeSent();
    }
    ClientMap& map() { return clientMap(); }
    // Asks the map afresh on each call, because placing the hero again may put a different figure
    // on the map and leave a kept pointer stale.
    ClientSprite* hero() { return map().getHeroSprite(); }
    // The centre pixel of a fine cell.
    static void centre(int col, int row, int& x, int& y) {
        // Odd rows are shifted right by half a cell and rows lie half a cell height apart, so (10,
        // 20) gives x = 10 * FINE_W, while (10, 21) gives x = 10 * FINE_W + FINE_W / 2 and y = 21
        // * FINE_H / 2.
        x = col * ClientMap::FINE_W + ((row & 1) ? ClientMap::FINE_W / 2 : 0);
        y = row * ClientMap::FINE_H / 2;
    }
    void click(int col, int row) {
        int x, y;
        centre(col, row, x, y);
        map().leftButtonDown(x, y);
    }
    // The middle of a figure's picture, where a click hits it.
    static void middle(QEL_BaseSprite* s, int& x, int& y) {
        int l, t, r, b;
        s->getBounds(l, t, r, b);
        x = (l + r) / 2, y = (t + b) / 2;
    }
    void clickFigure(QEL_BaseSprite* s) {
        int x, y;
        middle(s, x, y);
        map().leftButtonDown(x, y);
    }
    // Copies the path still to be walked, in walking order. A missing path and an empty one both
    // give an empty vector, so tests can't tell them apart here.
    std::vector<std::pair<int, int>> pathCells() {
        std::vector<std::pair<int, int>> cells;
        if (!f.g().heroPath) return cells;
        for (QEL_Pair* p = f.g().heroPath->firstNode(); p; p = QEL_Path::nextNode(p))
            cells.emplace_back(p->x, p->y);
        return cells;
    }
    // Drains the whole queue and keeps one type, so messages of other types are lost. A test that
    // needs two types from the same action must call takeSent() once and sort them itself.
    std::vector<SentMessage> sentOf(int type) {
        std::vector<SentMessage> out;
        for (const SentMessage& m : f.takeSent())
            if (m.type == type) out.push_back(m);
        return out;
    }
    QEL_BaseShape* interfaceShape(int i) {
        return f.g().shapeTables->getShape(ClientMap::INTERFACE_TABLE, i);
    }
    QEL_BaseShape* object(int i) { return f.g().shapeTables->getShape(OBJECTS, i); }
    void putObject(int col, int row, int shape) {
        map().getIsoMap()->setTile(col, row, QEL_TiledMap::FINE, object(shape));
    }
    // Returns null when no figure with this id is on the map or when it is not a ClientSprite, so
    // callers that use the result must expect that. The id names the figure; its pictures come
    // from the MONSTER character.
    ClientSprite* monster(int id, int col, int row) {
        f.appear(id, col, row, MONSTER);
        return dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(id));
    }
    ViewFixture f;
};

TEST_F(PointerInputTest, AWalkSendsEachCellWithItsFlagsAndTheNextWalkStartsWithOne) {
    ASSERT_NE(hero(), nullptr);
    ASSERT_NE(map().getActiveView(), nullptr);
    int hc, hr;
    hero()->cellOf(hc, hr);
    ASSERT_EQ(hc, 10);
    ASSERT_EQ(hr, 20);
    // The goal is five columns from the hero in the same row. The cells are copied before the
    // first step, because the later comparison needs the path as it was planned.
    click(15, 20);
    const auto cells = pathCells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), std::make_pair(15, 20));
    EXPECT_NE(cells.front(), std::make_pair(10, 20));  // the hero's own cell is not sent
    // The marker lies under the goal.
    EXPECT_EQ(map().getIsoMap()->getTile(15, 20, QEL_TiledMap::FINE), interfaceShape(6));
    EXPECT_EQ(f.g().pathTargetX, 15);

    std::vector<int> flags;
    std::vector<std::pair<int, int>> sent;
    // One walkStep() per planned cell sends the whole path. Each PATH_STEP carries column, row and
    // a flag.
    for (size_t i = 0; i < cells.size(); ++i) f.view->walkStep();
    for (const SentMessage& m : sentOf(ClientMsgType::PATH_STEP)) {
        sent.emplace_back(m.ints.at(0), m.ints.at(1));
        flags.push_back(m.ints.at(2));
    }
    EXPECT_EQ(sent, cells);
    // The flag is 0 on every step but the last, which has 2. back() needs at least one cell, which
    // the earlier assertion on cells ensures.
    std::vector<int> expected(cells.size(), 0);
    expected.back() = 2;
    EXPECT_EQ(flags, expected);
    // The figure walks to the last cell sent.
    f.advance(5000, 10);
    hero()->cellOf(hc, hr);
    EXPECT_EQ(std::make_pair(hc, hr), std::make_pair(15, 20));

    // The second walk is stepped once, and its first PATH_STEP carries flag 1, whereas the very
    // first walk began with 0. The goal must lie more than one step away, or this step would also
    // be the last.
    click(12, 24);
    f.view->walkStep();
    const auto next = sentOf(ClientMsgType::PATH_STEP);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].ints.at(2), 1);
}

// A step the server turned down comes back as HERO_STEP with the cell the hero stands on there:
// the walk ends and her figure stands on that cell, so that clicks near it reach what is near.
// The cell she stands on anyway keeps a walk about to start; between maps the cell is the old
// map's and changes nothing.
TEST_F(PointerInputTest, TheServersCellOfARefusedStepEndsTheWalkThere) {
    auto cell = [&] {
        int c = 0, r = 0;
        map().cellOf(hero(), c, r);
        return std::make_pair(c, r);
    };
    auto heroStep = [&](int col, int row) { f.feed(Payload().type(MsgType::HERO_STEP).ints({col, row})); };
    click(16, 20);
    // Three steps go out before the refusal, so the client is ahead of the server when HERO_STEP
    // names (11, 20). The goal at column 16 leaves cells in the path, which the refusal must then
    // clear.
    for (int i = 0; i < 3; ++i) f.view->walkStep();
    f.advance(200, 10);
    // This read also empties the queue, so the later check for no PATH_STEP covers only the time
    // after the refusal.
    ASSERT_GE(sentOf(ClientMsgType::PATH_STEP).size(), 3u);
    ASSERT_FALSE(pathCells().empty());
    heroStep(11, 20);
    EXPECT_TRUE(pathCells().empty());
    f.advance(5000, 10);
    EXPECT_TRUE(sentOf(ClientMsgType::PATH_STEP).empty());
    EXPECT_EQ(cell(), std::make_pair(11, 20));
    EXPECT_FALSE(hero()->isWalking());

    click(14, 20);
    const auto walk = pathCells();
    ASSERT_FALSE(walk.empty());
    // The hero already stands on (11, 20), so the same message that ended the first walk must
    // leave this new path whole.
    heroStep(11, 20);
    EXPECT_EQ(pathCells(), walk);

    // The cell (5, 30) is ignored only because linkTransit is set while it arrives. The flag is
    // cleared again so that the next two messages are turned down for their own cells: column -1,
    // and row 80, which equals the height passed to download(40, 80).
    map().linkTransit = 1;
    heroStep(5, 30);
    map().linkTransit = 0;
    heroStep(-1, 20);
    heroStep(11, 80);
    EXPECT_EQ(pathCells(), walk);
    f.advance(1000, 10);
    EXPECT_EQ(cell(), std::make_pair(11, 20));
}

// The marker's old cell is cleared only while it still shows the marker's own shape. The three
// walks cover no earlier marker, a marker overwritten by an object, and a marker left untouched.
TEST_F(PointerInputTest, TheMarkerLeavesOnlyTheCellItWasPutOn) {
    // Fine cell (0, 0) holds an object before any walk: the first path does not clear it.
    putObject(0, 0, 1);
    click(12, 20);
    EXPECT_EQ(map().getIsoMap()->getTile(0, 0, QEL_TiledMap::FINE), object(1));
    // The server puts an object where the marker lies; the next path leaves it.
    putObject(12, 20, 2);
    click(8, 20);
    EXPECT_EQ(map().getIsoMap()->getTile(12, 20, QEL_TiledMap::FINE), object(2));
    EXPECT_EQ(map().getIsoMap()->getTile(8, 20, QEL_TiledMap::FINE), interfaceShape(6));
    // A plain move of the marker clears its old cell.
    click(9, 24);
    EXPECT_EQ(map().getIsoMap()->getTile(8, 20, QEL_TiledMap::FINE), nullptr);
}

// Separates three outcomes: a click on the hero's own cell fails silently, a goal 28 columns away
// (38 against 10) fails with a printed line, and a blocked or occupied goal leaves no path.
TEST_F(PointerInputTest, PathFailuresLeaveTheHeroPathEmpty) {
    struct Case {
        const char* what;
        int col, row;
        const char* line;  // null: nothing printed
    } cases[] = {
        {"own cell", 10, 20, nullptr},
        {"beyond the window", 38, 20, "startPath() ---------- failed to build path...\n"},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that each case sees only its own output; otherwise a line
        // printed by one case could satisfy or break the check of another.
        DiagCapture diag;
        click(c.col, c.row);
        EXPECT_TRUE(pathCells().empty()) << c.what;
        if (c.line)
            EXPECT_TRUE(diag.contains(c.line)) << c.what;
        else
            EXPECT_FALSE(diag.contains("startPath()")) << c.what;
    }
    // An unwalkable cell or one a figure stands on starts no path at all.
    map().getIsoMap()->setCellByte(12, 20, 0);
    click(12, 20);
    EXPECT_TRUE(pathCells().empty());
    // Here 40 is the figure's id, not the BOWMAN character that has the same number; the figure is
    // there only to occupy (14, 20).
    monster(40, 14, 20);
    click(14, 20);
    EXPECT_TRUE(pathCells().empty());
}

TEST_F(PointerInputTest, AWalkAroundAWallTakesOnlyWalkableCells) {
    // A cell byte of 0 makes a cell unwalkable. The wall fills column 12 from row 14 to 26, six
    // rows either side of the straight line from (10, 20) to (14, 20), so the path has to go round
    // an end.
    for (int r = 14; r <= 26; ++r) map().getIsoMap()->setCellByte(12, r, 0);
    click(14, 20);
    const auto cells = pathCells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), std::make_pair(14, 20));
    for (auto [c, r] : cells) EXPECT_NE(map().getIsoMap()->getCellByte(c, r), 0) << c << "," << r;
}

TEST_F(PointerInputTest, GroundObjectsArePickedUpNextToTheHeroOnlyAndHoverWithoutWalking) {
    int cols[8], rows[8];
    // The neighbours come from the map rather than from fixed offsets, because the shift of odd
    // rows makes a neighbour's column depend on the row.
    map().getIsoMap()->getNeighbours8(10, 20, cols, rows, 1);
    putObject(cols[2], rows[2], 0);
    putObject(14, 20, 0);
    putObject(15, 20, 1);
    click(cols[2], rows[2]);
    const auto picked = sentOf(ClientMsgType::PICK_UP_ITEM);
    ASSERT_EQ(picked.size(), 1u);
    // The message names the object's cell first and then the hero's own cell, (10, 20).
    EXPECT_EQ(picked[0].ints, (std::vector<int>{cols[2], rows[2], 10, 20}));
    // Far off: no pick-up and no walk, only the hover.
    click(14, 20);
    EXPECT_TRUE(pathCells().empty());
    EXPECT_EQ(f.takeSentTypes(), std::vector<int>{ClientMsgType::TREASURE_HOVER_ON});
    // Moving from object to object reports each; the first move off closes once.
    int x, y;
    // The hover is already on (14, 20) from the click. Moving to (15, 20) and back gives two ON
    // messages with no OFF between them; leaving for the empty cell (18, 30) gives one OFF, and
    // the repeated move there gives nothing.
    centre(15, 20, x, y);
    map().pointerMoved(x, y);
    centre(14, 20, x, y);
    map().pointerMoved(x, y);
    centre(18, 30, x, y);
    map().pointerMoved(x, y);
    map().pointerMoved(x, y);
    const auto moves = f.takeSent();
    std::vector<int> types;
    for (const SentMessage& m : moves) types.push_back(m.type);
    EXPECT_EQ(types, (std::vector<int>{ClientMsgType::TREASURE_HOVER_ON, ClientMsgType::TREASURE_HOVER_ON,
                                       ClientMsgType::TREASURE_HOVER_OFF}));
    // The OFF message names the object that was left, (14, 20), not the cell now under the
    // pointer.
    EXPECT_EQ(moves.back().ints, (std::vector<int>{14, 20}));
    EXPECT_EQ(f.g().cursorKind, 0);
}

TEST_F(PointerInputTest, MeleeOnDiagonalNeighboursOnlyAndOneBlowPerAttackTime) {
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    // The figure at (11, 20) touches the hero in the same row but is not one of the four diagonal
    // neighbours, so clicking it must send no blow.
    ClientSprite* east = monster(41, 11, 20);
    ClientSprite* diagonal = monster(42, cols[1], rows[1]);
    ASSERT_TRUE(east && diagonal);
    DiagCapture diag;
    clickFigure(east);
    EXPECT_TRUE(sentOf(ClientMsgType::ATTACK_MELEE).empty());
    clickFigure(diagonal);
    const auto blows = sentOf(ClientMsgType::ATTACK_MELEE);
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].ints.at(0), 42);
    EXPECT_EQ(hero()->getAction(), ClientSprite::ATTACKING);
    EXPECT_EQ(hero()->getDirection(), 7);
    EXPECT_EQ(diagonal->getMarkerShape(), interfaceShape(5));
    // A second click at once falls within the attack time of 2000, so it sends nothing and prints
    // the refusal. Advancing by 2100 passes that time and lets the next blow go.
    clickFigure(diagonal);
    EXPECT_TRUE(sentOf(ClientMsgType::ATTACK_MELEE).empty());
    EXPECT_TRUE(diag.contains("Already Attacking Do not attack again, atktime = 2000\n"));
    // After the attack time the next blow goes.
    f.advance(2100);
    clickFigure(diagonal);
    EXPECT_EQ(sentOf(ClientMsgType::ATTACK_MELEE).size(), 1u);
}

TEST_F(PointerInputTest, ABowShootsAndAPeacefulMapIgnoresFigures) {
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    // The target stands on a diagonal neighbour, where a hero without a bow would strike. The
    // missile message therefore shows that the bow decides the kind of attack even at close range.
    ClientSprite* target = monster(43, cols[0], rows[0]);
    f.writeCharacter(BOWMAN);
    map().heroCharacter = BOWMAN;
    f.placeHero(HERO_ID, 10, 20, BOWMAN);
    f.takeSent();
    clickFigure(target);
    EXPECT_EQ(f.takeSentTypes(), std::vector<int>{ClientMsgType::ATTACK_MISSILE});
    f.g().peacefulMap = 1;
    clickFigure(target);
    EXPECT_TRUE(f.takeSentTypes().empty());
    EXPECT_TRUE(pathCells().empty());
}

TEST_F(PointerInputTest, NpcTalkByRole) {
    struct Case {
        int role;
        std::vector<int> types;
        const char* window;  // information text, or null
    } cases[] = {
        {3, {ClientMsgType::QUEST_TURN_IN}, nullptr},
        {18, {ClientMsgType::REQUEST_MERCHANT_STOCK}, nullptr},
        {500, {ClientMsgType::REQUEST_NPC_TEXT}, nullptr},
        {-4, {ClientMsgType::REQUEST_NPC_TEXT}, nullptr},
        {3500, {}, nullptr},
        {5007, {ClientMsgType::QUEST_TALK}, nullptr},
        {9999, {}, "I am the Peace Keeper.   Thou wilst not battle in my presence."},
    };
    // The window is destroyed before each role, so an open window can only come from this row. A
    // null window column means the window isn't checked: role 3500 asserts only that nothing is
    // sent.
    for (const Case& c : cases) {
        f.g().dlgInformation->destroyWindow();
        Payload p = Payload().type(MsgType::MAP_NPC).ints({7, 9, c.role, 2}).s("Ardo");
        // The cursor reads straight from the payload's bytes, so p has to stay alive while the NPC
        // is built. The first two numbers are its cell, (7, 9), which the merchant screen must
        // report later.
        MsgReadCursor cursor(p.bytes.data(), static_cast<int>(p.bytes.size()));
        MapNpc npc(cursor);
        ASSERT_TRUE(npc.isValid());
        map().talkToNpc(npc);
        EXPECT_EQ(f.takeSentTypes(), c.types) << c.role;
        // The role is stored for every case here, not just for the merchant.
        EXPECT_EQ(f.g().merchantNpc, c.role);
        if (c.role == 18) {
            // A purchase on the merchant screen then names this merchant's cell.
            ASSERT_NE(f.g().scrMerchant, nullptr);
            EXPECT_EQ(f.g().scrMerchant->getMerchantX(), 7);
            EXPECT_EQ(f.g().scrMerchant->getMerchantY(), 9);
        }
        if (c.window) {
            EXPECT_TRUE(f.g().dlgInformation->isOpen()) << c.role;
            EXPECT_EQ(f.g().dlgInformation->infoText, c.window);
        }
    }
}

TEST_F(PointerInputTest, NpcFiguresTalkOnlyWithinThreeCells) {
    f.writeNpcTable(2, 16);
    f.writeNpcPalette();
    // Sends a complete map with a single NPC and places the hero again on it. The set-up's
    // messages are dropped so that only the talk request can be seen, and null comes back if the
    // map holds no NPC.
    auto feedNpc = [&](int x, int y) {
        f.feed(Payload().type(MsgType::MAP_START).ints({40, 80, 0}).s("TestMap").i(0));
        f.feed(Payload().type(MsgType::MAP_NPC).ints({x, y, 500, 2}).s("Ardo"));
        f.feed(Payload().type(MsgType::MAP_TILE).i(0).byte(124).i(0).i(0).byte(0));
        f.feed(Payload().type(MsgType::MAP_COMPLETE).ints({7, 0, 0}));
        f.placeHero(HERO_ID, 10, 20);
        f.takeSent();
        return map().npcCount() ? map().npcSprite(0) : nullptr;
    };
    // Coarse (5, 10) has its fine centre on (10, 20), the hero's cell; (5, 12) lies 4 rows off.
    for (auto [y, talks] : {std::pair{11, true}, std::pair{12, false}}) {
        NPCSprite* npc = feedNpc(5, y);
        ASSERT_NE(npc, nullptr);
        map().clickNpcSprite(npc);
        EXPECT_EQ(!sentOf(ClientMsgType::REQUEST_NPC_TEXT).empty(), talks) << y;
    }
}

TEST_F(PointerInputTest, RightClicksCheckTheSpellBeforeCasting) {
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    ClientSprite* other = monster(44, cols[2], rows[2]);
    int x, y;
    // Set once for the whole loop, so that a refused row fails on element, mana or target and not
    // on readiness.
    hero()->spellReady = 1;
    f.g().hero->heroClass = 4;  // element 0
    f.g().hero->manaPoints = 50;
    struct Case {
        int kind, element, cost;
        bool self;
        bool cast;
        const char* window;
    } cases[] = {
        {13, 4, 10, false, true, nullptr},  // the universal element skips the check
        {13, 0, 10, false, true, nullptr},
        {13, 2, 10, false, false, "Your element type is"},
        {13, 0, 90, false, false, "Cost of this spell is 90 Mana. You only have 50 Mana"},
        {12, 0, 0, false, false, "You can use Herbs and Potions only on yourself."},
        {18, 0, 0, true, true, nullptr},
    };
    for (const Case& c : cases) {
        f.g().dlgInformation->destroyWindow();
        // Cleared as well as the window, so that the text of an earlier row can't satisfy the
        // search below.
        f.g().dlgInformation->infoText.clear();
        // The gem takes element, cost and kind in that order, unlike the table. With 50 mana a
        // cost of 10 passes and 90 is refused; kind 12 is refused on another figure, and kind 18
        // is cast on the hero herself.
        ClientGem gem(1, 7, c.element, c.cost, c.kind, 0, 0);
        f.g().selectedSpell = &gem;
        middle(c.self ? hero() : other, x, y);
        map().rightButtonDown(x, y);
        const auto casts = sentOf(ClientMsgType::CAST_SPELL);
        EXPECT_EQ(casts.size(), c.cast ? 1u : 0u) << c.kind << " " << c.element;
        if (c.window) {
            EXPECT_NE(f.g().dlgInformation->infoText.find(c.window), std::string::npos) << c.window;
        }
        // Both globals may still point at this row's gem, which dies at the end of the pass, so
        // they are reset before then.
        f.g().selectedSpell = nullptr;
        f.g().castingSpell = nullptr;
    }
}

// The cursor is 3 next to the hero, 1 for a far figure with a bow, 2 for a far one with a spell,
// and 0 when a click could not reach it. The last row shows that closeness wins over a chosen
// spell. The mark must agree with the cursor: a figure with cursor 0 gets none.
TEST_F(PointerInputTest, HoveringAFigureMarksItWithTheCursorOfWhatAClickWouldDo) {
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    ClientSprite* near = monster(45, cols[0], rows[0]);
    ClientSprite* far = monster(46, 16, 30);
    ClientGem spell(1, 7, 0, 0, 13, 0, 0);
    struct Case {
        const char* what;
        ClientSprite* figure;
        bool bow, spellChosen;
        int cursor;
        bool marked;
    } cases[] = {
        {"next to the hero", near, false, false, 3, true},
        {"far, nothing to shoot", far, false, false, 0, false},
        {"far with a bow", far, true, false, 1, true},
        {"far with a spell", far, false, true, 2, true},
        {"next to the hero with a spell", near, false, true, 3, true},
    };
    for (const Case& c : cases) {
        // The character is set before the hero is placed again, so each row starts from its own
        // weapon whatever the row before left behind.
        map().heroCharacter = c.bow ? BOWMAN : 0;
        if (c.bow) f.writeCharacter(BOWMAN);
        f.placeHero(HERO_ID, 10, 20, c.bow ? BOWMAN : 0);
        f.g().castingSpell = c.spellChosen ? &spell : nullptr;
        // Off every figure first: the mark goes.
        map().pointerMoved(5, 5);
        EXPECT_EQ(map().targetMarked, 0) << c.what;
        int x, y;
        middle(c.figure, x, y);
        map().pointerMoved(x, y);
        EXPECT_EQ(f.g().cursorKind, c.cursor) << c.what;
        EXPECT_EQ(map().targetMarked == 1, c.marked) << c.what;
        EXPECT_EQ(c.figure->getMarkerShape() != nullptr, c.marked) << c.what;
        if (c.marked) EXPECT_EQ(map().markedSpriteId, c.figure->getSpriteId()) << c.what;
    }
    // The spell is a local object, so the global must let go of it before the test returns. It
    // also leaves the far figure with nothing to shoot it, so the tooltip below appears for a
    // figure that gets no mark.
    f.g().castingSpell = nullptr;
    // The tooltip names a monster's body points.
    map().pointerMoved(5, 5);
    int x, y;
    middle(far, x, y);
    map().pointerMoved(x, y);
    EXPECT_EQ(map().getActiveView()->isTextBlockVisible(), 1);
}

}  // namespace

// A weapon taken into the hand changes the hero's figure and the server places her again, while
// she stands facing east. Whatever pictures the new figure has (the picture set may hold only a
// table's first picture, or none), she keeps a picture on the map, her cell, and walks on.
TEST_F(PointerInputTest, ANewFigureKeepsTheHeroOnHerCellAndWalking) {
    // The loop advances the clock six times by 1500, 9000 in all, and the connection watch must
    // not fire during that time.
    f.view->killTimer(TIMER_CONNECTION_WATCH);
    struct Case {
        const char* what;
        int character, frames, directions;
    } cases[] = {{"no pictures", 11, 0, 0}, {"first picture only", 12, 1, 1}, {"whole tables", 13, 16, 8}};
    for (const Case& c : cases) {
        // Writes tables for six actions, 0 to 5. With zero frames the loop body never runs, so
        // character 11 has no table from this test.
        for (int a = 0; a < 6 && c.frames; ++a) f.writeCharTable(c.character, a, c.frames, c.directions);
        int hc, hr;
        hero()->cellOf(hc, hr);
        // Two columns to the right make her face east. The cell is read again after the walk, so
        // in the first case hc goes from 10 to 12, and the later click on hc - 2 brings her back
        // to 10, ready for the next case.
        click(hc + 2, hr);
        f.advance(1500, 10);
        hero()->cellOf(hc, hr);
        ASSERT_FALSE(hero()->isWalking()) << c.what;
        ASSERT_EQ(hero()->getDirection(), ClientSprite::EAST) << c.what;

        // Both messages travel in one payload, so the change of figure and the new placement are
        // handled one after the other without the clock advancing between them.
        f.feed(Payload()
                   .type(MsgType::UPDATE_HERO_SPRITE)
                   .ints({HERO_ID, c.character})
                   .type(MsgType::HERO_PLACED)
                   .ints({HERO_ID, hc, hr, c.character, 0, 10, 0}));
        // Checks that the map's hero and the figure found by id are the same object, since a
        // leftover old figure would make clicks and walking act on different sprites.
        ASSERT_EQ(hero(), map().getIsoMap()->findSprite(HERO_ID)) << c.what;
        EXPECT_NE(hero()->getShape(), nullptr) << c.what;
        int col = -1, row = -1;
        map().getHeroPosition(col, row);
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(hc, hr)) << c.what;

        click(hc - 2, hr);
        f.advance(1500, 10);
        map().getHeroPosition(col, row);
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(hc - 2, hr)) << c.what;
    }
}
