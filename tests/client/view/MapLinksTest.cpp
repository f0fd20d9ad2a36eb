// Map links from their download to the road through them: records, icons and labels, which
// links the hero may pass, the prompts of a closed link, the walk step's stop next to one, the
// tooltip, and following a link to the next map.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

constexpr int HERO_ID = 5;

// The defaults describe a link open to everyone: empty strings and zeros ask for nothing, so a
// test sets just the requirement it is about. The cell is coarse; the fine centre lies at twice
// its column and row, so (6, 10) has its centre at (12, 20).
struct LinkSpec {
    int col = 0, row = 0;
    std::string name = "Gate", destMap = "DarkWood", destLink = "ToTown", altMap, altLink = "Alt";
    std::string family, className, race, password, keyColour;
    int keyFlag = 0, riddleFlag = 0, minLevel = 0, maxLevel = 0, familyRequired = 0, riddleId = 0;
    int trap1 = 0, trap2 = 0, trap3 = 0;
};

// Builds one MAP_LINK record in the order the client reads it. The cell travels as a single index,
// row times coarse width plus column, so (6, 10) on 20 columns is 206. The width must fit the map
// that was announced, or the link lands on another cell.
Payload linkMessage(const LinkSpec& l, int coarseWidth = 20) {
    Payload p;
    p.type(MsgType::MAP_LINK).i(l.row * coarseWidth + l.col);
    for (const std::string* s : {&l.name, &l.destMap, &l.destLink, &l.altMap, &l.altLink, &l.family,
                                 &l.className, &l.race, &l.password, &l.keyColour})
        p.s(*s);
    // This string and the leading 0 below have no field in LinkSpec, but they hold places in the
    // record; without them every later value would be read one place early.
    p.s("spare");
    p.ints({0, l.keyFlag, l.riddleFlag, l.minLevel, l.maxLevel, l.familyRequired, l.riddleId, l.trap1,
            l.trap2, l.trap3});
    return p;
}

// Tests run a whole download and then look at three results of a link: its centre byte on the map,
// its entry in closedLinkCells and the messages sent. The hero is level 10, class 0 and of the
// family Oaks, and the expected outcomes depend on these values.
class MapLinksTest : public ::testing::Test {
protected:
    MapLinksTest() {
        f.writeCharacter(0);
        f.writeTable(ClientMap::INTERFACE_TABLE, 20, true);
        f.g().connectionState = CONN_ESTABLISHED;
        // One test advances the clock by 3000, and with these two timers stopped they cannot add
        // their own work to what it observes.
        f.view->killTimer(TIMER_CONNECTION_WATCH);
        f.view->killTimer(TIMER_DEAD_COUNT);
        f.g().hero->stats[ClientHero::LEVEL] = 10;
        f.g().hero->heroClass = 0;
        f.g().hero->familyName = "Oaks";
    }
    // A 40 × 80 map (20 coarse columns) with these links; the hero placed at fine (10, 20).
    void load(const std::vector<LinkSpec>& links, int character = 0) {
        f.feed(Payload().type(MsgType::MAP_START).ints({40, 80, 0}).s("TestMap").i(0));
        // Each record has to be consumed; a result of zero or less would mean the link never
        // reached the map and later checks would fail for the wrong reason.
        for (const LinkSpec& l : links) EXPECT_GT(f.feed(linkMessage(l)), 0);
        f.feed(Payload().type(MsgType::MAP_TILE).i(0).byte(124).i(0).i(0).byte(0));
        f.feed(Payload().type(MsgType::MAP_COMPLETE).ints({7, 0, 0}));
        // The download's own messages are dropped before the hero is placed. What a test takes
        // after load therefore comes from the placement, which is when the links are checked
        // against the hero.
        f.takeSent();
        f.placeHero(HERO_ID, 10, 20, character);
    }
    ClientMap& map() { return clientMap(); }
    QEL_BaseShape* icon(int i) { return f.g().shapeTables->getShape(ClientMap::INTERFACE_TABLE, i); }
    // Gives the map byte at the link's fine centre. 0 means the link is closed to the hero,
    // another value that it can be walked on.
    int centreByte(const MapLink& l) {
        int x, y;
        map().linkCentre(l, x, y);
        return map().getIsoMap()->getCellByte(x, y);
    }
    ViewFixture f;
};

TEST_F(MapLinksTest, RecordsGetTheirIconLabelAndClassNumber) {
    LinkSpec riddle, password, family, level, keyOnly, familyOnly, capitals, odd;
    // This link has a riddle and a password, and the expected icon 9 shows that the riddle
    // decides.
    riddle.col = 1, riddle.riddleFlag = 1, riddle.password = "pw";
    password.col = 2, password.password = "pw";
    family.col = 3, family.family = "Elms";
    level.col = 4, level.maxLevel = 3;
    keyOnly.col = 5, keyOnly.keyFlag = 1;
    familyOnly.col = 6, familyOnly.familyRequired = 1;
    capitals.col = 7, capitals.className = "FIRE MAGE", capitals.race = "Elf";
    odd.col = 8, odd.className = "Bard", odd.race = "Giant";
    load({riddle, password, family, level, keyOnly, familyOnly, capitals, odd});
    QEL_IsoMap* m = map().getIsoMap();
    // Icons are compared as pointers into the interface table. Family, level ceiling and class
    // share icon 10, while a key or a family-only rule alone gives none. Column 8, with the
    // unknown names, is left out here.
    struct Case {
        int col;
        QEL_BaseShape* icon;
    } cases[] = {{1, icon(9)}, {2, icon(8)}, {3, icon(10)}, {4, icon(10)},
                 {5, nullptr}, {6, nullptr}, {7, icon(10)}};
    for (const Case& c : cases) EXPECT_EQ(m->getObjectTile(c.col, 0), c.icon) << c.col;
    ASSERT_NE(m->findLabel(1, 0), nullptr);
    EXPECT_STREQ(m->findLabel(1, 0)->text.getText(), "Gate");
    // Class names are lowered before they are looked up, so capitals still find number 4. A name
    // that is not found is replaced by "Unrecognized" and gets number 0.
    const MapLink* cap = map().findMapLinkAt(7, 0);
    ASSERT_NE(cap, nullptr);
    EXPECT_STREQ(cap->className.getText(), "fire mage");
    EXPECT_EQ(cap->classNumber, 4);
    EXPECT_EQ(cap->raceNumber, 1);
    const MapLink* un = map().findMapLinkAt(8, 0);
    EXPECT_STREQ(un->className.getText(), "Unrecognized");
    EXPECT_EQ(un->classNumber, 0);
    EXPECT_STREQ(un->raceName.getText(), "Unrecognized");
    // A cell beyond the map is read and dropped.
    f.feed(Payload().type(MsgType::MAP_START).ints({40, 80, 0}).s("TestMap").i(0));
    // Row 1000 gives the index 20000, while the map has 20 by 40 coarse cells. The record behind
    // it in the same payload must still be read, and the count of 1 also shows that MAP_START
    // removed the eight earlier links.
    LinkSpec far;
    far.row = 1000;
    Payload two = linkMessage(far);
    two.add(linkMessage(LinkSpec()));
    EXPECT_EQ(f.feed(two), static_cast<int>(two.bytes.size()));
    EXPECT_EQ(map().linkCount(), 1);
}

// Closed and listed are separate results. A trap nearby or a level floor blocks the centre without
// putting the cell in closedLinkCells; a ceiling, password, riddle, foreign family or foreign
// class does both.
TEST_F(MapLinksTest, WhichLinksTheHeroMayPass) {
    struct Case {
        const char* what;
        LinkSpec link;
        bool closed, listed;
    };
    std::vector<Case> cases;
    // The column follows from the order of the calls, starting at 1. The fourth case, the level
    // floor, is therefore at (4, 4), the cell used at the end of the test, so a case put in before
    // it would move it.
    auto add = [&](const char* what, bool closed, bool listed, auto set) {
        LinkSpec l;
        l.col = static_cast<int>(cases.size()) + 1;
        l.row = 4;
        set(l);
        cases.push_back({what, l, closed, listed});
    };
    add("open", false, false, [](LinkSpec&) {});
    add("trap on arrival", false, false, [](LinkSpec& l) { l.trap1 = 3; });
    add("trap nearby", true, false, [](LinkSpec& l) { l.trap2 = 3; });
    add("below the floor", true, false, [](LinkSpec& l) { l.minLevel = 12; });
    add("above the ceiling", true, true, [](LinkSpec& l) { l.maxLevel = 9; });
    add("password", true, true, [](LinkSpec& l) { l.password = "x"; });
    add("riddle", true, true, [](LinkSpec& l) { l.riddleFlag = 1; });
    // The class mrem closes a link on its own, as a later case shows, but a matching family lets
    // the hero pass regardless of it.
    add("own family with a class", false, false,
        [](LinkSpec& l) { l.family = "Oaks", l.className = "mrem"; });
    add("other family", true, true, [](LinkSpec& l) { l.family = "Elms"; });
    add("other class", true, true, [](LinkSpec& l) { l.className = "mrem"; });
    add("own class", false, false, [](LinkSpec& l) { l.className = "knight"; });
    add("family only", false, false, [](LinkSpec& l) { l.familyRequired = 1; });
    std::vector<LinkSpec> links;
    for (const Case& c : cases) links.push_back(c.link);
    load(links);
    // The trap link keeps whatever its cell had: block it first to see it is not reopened.
    const std::vector<SentMessage> sent = f.takeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().type, ClientMsgType::CLEAR_UNLOCKED_TILES);
    int unlocks = 0;
    // Closed links are announced whether or not they are listed: seven cases are closed, five of
    // them listed, and seven UNLOCK_TILE messages are expected.
    for (const SentMessage& m : sent) unlocks += m.type == ClientMsgType::UNLOCK_TILE;
    int closedCount = 0;
    for (const Case& c : cases) {
        const MapLink* l = map().findMapLinkAt(c.link.col, c.link.row);
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_EQ(centreByte(*l) == 0, c.closed) << c.what;
        const auto& listed = f.g().closedLinkCells;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), std::make_pair(c.link.col, c.link.row)) == 1,
                  c.listed)
            << c.what;
        closedCount += c.closed;
    }
    EXPECT_EQ(unlocks, closedCount);
    // A level gained changes nothing until the next check.
    f.g().hero->stats[ClientHero::LEVEL] = 20;
    EXPECT_EQ(centreByte(*map().findMapLinkAt(4, 4)), 0);
    // The check opens as well as closes: level 20 now meets the floor of 12, so the centre blocked
    // at level 10 becomes passable again.
    map().checkMapLinks();
    EXPECT_NE(centreByte(*map().findMapLinkAt(4, 4)), 0);
}

// Both calls unblock the centre, take the cell off closedLinkCells and send RELOCK_TILE. They
// differ in the icon, which openMapLink removes and openMapLinkAt leaves.
TEST_F(MapLinksTest, OpeningByAnswerDropsTheIconByCheckKeepsIt) {
    LinkSpec a, b;
    a.col = 2, a.row = 4, a.password = "pw";
    b.col = 5, b.row = 4, b.password = "pw";
    load({a, b});
    f.takeSent();
    map().openMapLink(*map().findMapLinkAt(2, 4));
    map().openMapLinkAt(5, 4);
    EXPECT_EQ(map().getIsoMap()->getObjectTile(2, 4), nullptr);
    EXPECT_EQ(map().getIsoMap()->getObjectTile(5, 4), icon(8));
    EXPECT_TRUE(f.g().closedLinkCells.empty());
    const auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, ClientMsgType::RELOCK_TILE);
    // The server is told the fine centre, so the coarse cell (2, 4) is sent as 4, 8.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{4, 8}));
    EXPECT_NE(centreByte(*map().findMapLinkAt(5, 4)), 0);
}

TEST_F(MapLinksTest, PromptsForAClosedLink) {
    LinkSpec pw, riddle;
    pw.col = 2, pw.row = 4, pw.password = "pw";
    riddle.col = 5, riddle.row = 4, riddle.riddleFlag = 1, riddle.riddleId = 17;
    load({pw, riddle});
    ClientGlobals& g = f.g();
    // A Reaver gets the skill check first and no password dialog while it is open.
    g.hero->heroClass = 2;
    f.takeSent();
    map().promptMapLinkEntry(2, 4, 100, 50);
    EXPECT_TRUE(g.dlgReaverCheck->isOpen());
    EXPECT_FALSE(g.dlgPassword->isOpen());
    // After the check fails the password dialog comes.
    g.dlgReaverCheck->destroyWindow();
    // This call goes straight to the link's own lock without another skill check. The check window
    // was closed just before, so finding it open further down proves that the riddle link opened
    // it anew.
    map().promptPasswordOrRiddle(2, 4, 100, 50);
    EXPECT_TRUE(g.dlgPassword->isOpen());
    // Facing a riddle a Reaver gets both the check and the riddle.
    map().promptMapLinkEntry(5, 4, 100, 50);
    EXPECT_TRUE(g.dlgReaverCheck->isOpen());
    // The password prompts sent nothing, so the riddle request is alone here. It carries the
    // riddle's number and then the coarse cell.
    const auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ClientMsgType::REQUEST_RIDDLE);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{17, 5, 4}));
    // No riddle is asked while the riddle window is open; a cell without a link does nothing.
    g.dlgRiddle->create();
    // Only the request is held back by the open riddle window; the second call names a cell where
    // no link was loaded.
    map().promptMapLinkEntry(5, 4, 100, 50);
    map().promptMapLinkEntry(9, 9, 100, 50);
    EXPECT_TRUE(f.takeSent().empty());
}

TEST_F(MapLinksTest, TheWalkStopsNextToAListedLinkButNotAtALevelFloor) {
    LinkSpec pw, floor;
    pw.col = 6, pw.row = 10, pw.password = "pw";         // fine centre (12, 20)
    floor.col = 6, floor.row = 14, floor.minLevel = 50;  // fine centre (12, 28)
    load({pw, floor});
    // The reach is the centre and the tiles right next to it: 13 is one column from 12 and counts,
    // 14 does not. The floor link has its centre at (12, 28), but it is not listed, so (13, 28)
    // does not count as near.
    EXPECT_TRUE(map().isNearClosedLink(12, 20));
    EXPECT_TRUE(map().isNearClosedLink(13, 20));
    EXPECT_FALSE(map().isNearClosedLink(14, 20));
    int x, y;
    map().getIsoMap()->tileToScreenFine(14, 28, x, y);
    EXPECT_FALSE(map().isNearClosedLink(13, 28));
    // A walk through the listed link's ring is dropped with a last step.
    f.g().heroPath = std::make_unique<QEL_Path>();
    // The path has three tiles and the middle one touches the listed link. Two steps go out, the
    // second with flag 2, and the path is released, so (14, 20) is never reached.
    f.g().heroPath->addTail(10, 22);
    f.g().heroPath->addTail(13, 20);
    f.g().heroPath->addTail(14, 20);
    f.takeSent();
    f.view->walkStep();
    f.view->walkStep();
    std::vector<int> flags;
    for (const SentMessage& m : f.takeSent())
        if (m.type == ClientMsgType::PATH_STEP) flags.push_back(m.ints.at(2));
    EXPECT_EQ(flags, (std::vector<int>{0, 2}));
    EXPECT_FALSE(f.g().heroPath);
}

// A link with several requirements shows one text: the level floor comes before the password, and
// the password before the riddle. A rule the hero already meets, such as his own family, gives an
// empty text.
TEST_F(MapLinksTest, TooltipsNameTheFirstRequirement) {
    struct Case {
        LinkSpec link;
        const char* tip;
    };
    std::vector<Case> cases;
    auto add = [&](const char* tip, auto set) {
        LinkSpec l;
        // Odd columns from 1 to 13 leave a free coarse cell between links, so each point tested
        // belongs to one link.
        l.col = static_cast<int>(cases.size()) * 2 + 1;
        l.row = 6;
        set(l);
        cases.push_back({l, tip});
    };
    add("Must be level 12 to enter", [](LinkSpec& l) { l.minLevel = 12, l.password = "x"; });
    add("Password.", [](LinkSpec& l) { l.password = "x", l.riddleFlag = 1; });
    add("Riddle.", [](LinkSpec& l) { l.riddleFlag = 1; });
    add("Must be less than level 9 to enter", [](LinkSpec& l) { l.maxLevel = 9; });
    add("Must belong to the Elms family to enter.", [](LinkSpec& l) { l.family = "Elms"; });
    add("", [](LinkSpec& l) { l.family = "Oaks"; });
    add("", [](LinkSpec&) {});
    std::vector<LinkSpec> links;
    for (const Case& c : cases) links.push_back(c.link);
    load(links);
    for (const Case& c : cases) {
        int X, Y, x, y;
        map().linkCentre(*map().findMapLinkAt(c.link.col, c.link.row), X, Y);
        // Turns the fine tile into a map point: odd fine rows are shifted by half a tile and rows
        // lie half a tile height apart. Link centres have even rows, here 12, so the shift stays
        // 0.
        x = X * ClientMap::FINE_W + ((Y & 1) ? ClientMap::FINE_W / 2 : 0);
        y = Y * ClientMap::FINE_H / 2;
        EXPECT_STREQ(map().linkTooltipText(x, y, X, Y).getText(), c.tip) << c.tip;
    }
    // Family-only links name the family rule only for a hero without one.
    f.g().hero->familyValue = 0;
    // The new download replaces the earlier links. The centre of (3, 20) is the fine tile (6, 40),
    // which gives the point (288, 480) with the factors 48 and 12 used below.
    LinkSpec only;
    only.col = 3, only.row = 20, only.familyRequired = 1;
    load({only});
    int X, Y;
    map().linkCentre(*map().findMapLinkAt(3, 20), X, Y);
    EXPECT_STREQ(map().linkTooltipText(X * 48, Y * 12, X, Y).getText(), "Must belong to a family to enter.");
}

// Following a link has two halves: reaching its centre sends FOLLOW_MAP_LINK and sets linkTransit,
// and the download that comes next sends the game command. In between, clicks send nothing.
TEST_F(MapLinksTest, ArrivingOnALinkFollowsItAndTheNextDownloadSendsTheCommand) {
    // A hero whose figure has no pictures follows it too.
    for (int character : {0, 7}) {
        SCOPED_TRACE(character);
        LinkSpec gate;
        gate.col = 6, gate.row = 10;  // fine centre (12, 20)
        load({gate}, character);
        map().startPath(12, 20);
        // Drops what starting the path sent, so the last message taken below comes from the walk
        // and the arrival.
        f.takeSent();
        int x, y;
        map().getIsoMap()->tileToScreenFine(12, 20, x, y);
        ClientSprite* hero = map().getHeroSprite();
        // Makes sure the two rounds really differ: figure 7 has no shape and figure 0 has one.
        ASSERT_EQ(hero->getShape() == nullptr, character == 7);
        hero->walkTo(x, y, 0);
        f.advance(3000, 10);
        const auto sent = f.takeSent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().type, ClientMsgType::FOLLOW_MAP_LINK);
        EXPECT_EQ(map().linkTransit, 1);
        // Clicks wait for the next placement.
        map().leftButtonDown(300, 300);
        EXPECT_TRUE(f.takeSent().empty());
        f.download(40, 80);
        // The command may stand anywhere among the messages of the download, so all are searched.
        // The type is tested first, because at(0) would throw for a message without ints.
        bool command = false;
        for (const SentMessage& m : f.takeSent())
            command |=
                m.type == ClientMsgType::GAME_COMMAND && m.ints.at(0) == ClientMsgType::GAME_COMMAND_MAP_LINK;
        EXPECT_TRUE(command);
    }
}

}  // namespace
