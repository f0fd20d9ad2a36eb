// The server's answers about locked map links (riddle, tile status, skill check) against links
// put on a downloaded map, and the own figure's readiness to cast once the spellbook has come.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "tests/client/view/ViewFixture.h"

namespace {

namespace C = ClientMsgType;
constexpr int KNIGHT = 0, REAVER = 2;
constexpr int COL = 3, ROW = 4;  // the link's coarse cell; its fine centre is (6, 8)

bool logged(const std::string& what) {
    return std::find(hubLog().begin(), hubLog().end(), what) != hubLog().end();
}

int reaverChecks() {
    return static_cast<int>(std::count_if(hubLog().begin(), hubLog().end(), [](const std::string& s) {
        return s.rfind("CDlgReaverCheck.setTarget", 0) == 0;
    }));
}

class LinkAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.writeCharacter(0);
        f.download(20, 20);
        f.placeHero(5, 1, 1);
        f.g().hero->familyName = "Oakes";
        f.g().hero->stats[ClientHero::DEXTERITY] = 33;
        f.takeSent();
        hubLog().clear();
    }
    ClientMapLink& link() {
        ClientMapLink l;
        l.col = COL;
        l.row = ROW;
        clientMap().addLink(l);
        return *clientMap().findLink(COL, ROW);
    }
    // Through the client's dispatcher, which every row of the catalogue serves.
    void feed(const Payload& p) {
        f.g().dispatchPayload(p.bytes.data(), static_cast<int>(p.bytes.size()), fields);
    }
    void tileStatus(int unlocked, int col = COL, int row = ROW) {
        feed(Payload().type(MsgType::TILE_STATUS).ints({210, 120, col, row, unlocked}));
    }
    std::vector<LockDialog*> locks() {
        return {f.g().dlgReaverCheck.get(), f.g().dlgPassword.get(), f.g().dlgRiddle.get()};
    }
    ViewFixture f;
    MsgFields fields;
};

TEST_F(LinkAnswersTest, ARiddleOpensItsWindowOnlyForALinkOnTheMapAndOnlyOnce) {
    link();
    feed(Payload().type(MsgType::RIDDLE).s("What walks?").s("man").ints({COL + 1, ROW}));
    EXPECT_FALSE(f.g().dlgRiddle->isOpen());

    feed(Payload().type(MsgType::RIDDLE).s("What walks?").s("man").ints({COL, ROW}));
    ASSERT_TRUE(f.g().dlgRiddle->isOpen());
    EXPECT_EQ(f.g().dlgRiddle->riddleText, "What walks?");
    EXPECT_EQ(f.g().dlgRiddle->expectedAnswer, "man");
    EXPECT_EQ(std::pair(f.g().dlgRiddle->linkCol, f.g().dlgRiddle->linkRow), std::pair(COL, ROW));

    // Open already: the riddle it asks stays.
    feed(Payload().type(MsgType::RIDDLE).s("Another?").s("x").ints({COL, ROW}));
    EXPECT_EQ(f.g().dlgRiddle->riddleText, "What walks?");
}

// What a locked link prompts for, by its locks and the hero's class.
TEST_F(LinkAnswersTest, TileStatusPromptsForTheLocksInOrderAndTheReaverTriesFirst) {
    struct Case {
        const char* what;
        int heroClass;
        const char* password;
        int riddle;
        const char* family;
        int key;
        bool riddleWindowOpen;
        // Expected: the Reaver check's entry (empty: none), the password dialog, a riddle request.
        const char* check;
        bool passwordDialog;
        bool riddleRequest;
    };
    const Case cases[] = {
        {"password, knight", KNIGHT, "open", 0, "", 0, false, "", true, false},
        {"password, reaver: the check, the dialog only after it", REAVER, "open", 0, "", 0, false,
         "CDlgReaverCheck.setTarget 60 33 3 4 210 120", false, false},
        {"riddle, knight", KNIGHT, "", 1, "", 0, false, "", false, true},
        {"riddle, reaver: check and request", REAVER, "", 1, "", 0, false,
         "CDlgReaverCheck.setTarget 80 33 3 4 210 120", false, true},
        {"riddle while its window is open", KNIGHT, "", 1, "", 0, true, "", false, false},
        {"own family", REAVER, "", 0, "Oakes", 0, false, "", false, false},
        {"other family, reaver", REAVER, "", 0, "Birch", 0, false,
         "CDlgReaverCheck.setTarget 50 33 3 4 210 120", false, false},
        {"other family, knight", KNIGHT, "", 0, "Birch", 0, false, "", false, false},
        {"key, reaver", REAVER, "", 0, "", 1, false, "CDlgReaverCheck.setTarget 0 33 3 4 210 120", false,
         false},
        {"password and key, reaver: one check", REAVER, "open", 0, "", 1, false,
         "CDlgReaverCheck.setTarget 60 33 3 4 210 120", false, false},
    };
    ClientMapLink& l = link();
    l.riddleId = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.g().hero->heroClass = c.heroClass;
        l.password = c.password;
        l.riddleFlag = c.riddle;
        l.familyName = c.family;
        l.keyFlag = c.key;
        for (LockDialog* d : locks()) d->destroyWindow();
        if (c.riddleWindowOpen) f.g().dlgRiddle->create();
        hubLog().clear();
        f.takeSent();

        tileStatus(1);
        if (*c.check) {
            EXPECT_EQ(reaverChecks(), 1);
            EXPECT_TRUE(logged(c.check));
        } else {
            EXPECT_EQ(reaverChecks(), 0);
        }
        EXPECT_EQ(f.g().dlgReaverCheck->isOpen(), *c.check != 0);
        EXPECT_EQ(f.g().dlgPassword->isOpen(), c.passwordDialog);
        std::vector<SentMessage> sent = f.takeSent();
        if (c.riddleRequest) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].type, C::REQUEST_RIDDLE);
            EXPECT_EQ(sent[0].ints, (std::vector<int>{17, COL, ROW}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }

    // Not on the hero's list, or no link at the cell: nothing at all.
    for (LockDialog* d : locks()) d->destroyWindow();
    l.password = "open";
    hubLog().clear();
    tileStatus(0);
    tileStatus(1, COL, ROW + 1);
    EXPECT_TRUE(hubLog().empty());
    EXPECT_FALSE(f.g().dlgPassword->isOpen());
    EXPECT_TRUE(f.takeSent().empty());
}

TEST_F(LinkAnswersTest, APassedSkillCheckOpensTheLinkCentreAndTellsTheServer) {
    link();
    QEL_IsoMap* map = clientMap().getIsoMap();
    map->setCellByte(6, 8, 0);
    f.g().closedLinkCells = {{1, 1}, {COL, ROW}};

    feed(Payload().type(MsgType::SKILL_ROLL_RESULT).ints({0, COL, ROW}));
    EXPECT_EQ(map->getCellByte(6, 8), 0);
    EXPECT_TRUE(f.takeSent().empty());

    feed(Payload().type(MsgType::SKILL_ROLL_RESULT).ints({1, COL, ROW}));
    EXPECT_EQ(map->getCellByte(6, 8), 1);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::RELOCK_TILE);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{6, 8}));
    EXPECT_EQ(f.g().closedLinkCells, (std::vector<std::pair<int, int>>{{1, 1}}));

    // A cell far off the map still answers the server and changes no cell.
    feed(Payload().type(MsgType::SKILL_ROLL_RESULT).ints({1, 1 << 30, -(1 << 30)}));
    EXPECT_EQ(f.takeSentTypes(), std::vector<int>{C::RELOCK_TILE});
}

// The password window names its link by the map and the link's cell: links added while it is
// open (which move the map's links) leave a right answer opening its own link; once another map
// came the answer opens nothing, even where that map has a locked link on the same cell.
TEST_F(LinkAnswersTest, APasswordAnsweredLaterOpensTheLinkOnItsCellOfItsMapOnly) {
    const DialogFrame::Sleeper previous = DialogFrame::setSleeper([](int) {});
    CDlgPassword& dialog = *f.g().dlgPassword;
    auto answer = [&](const char* typed) {
        dialog.typeText(CDlgPassword::ANSWER, typed);
        dialog.click(CDlgPassword::OK_BUTTON);
    };
    auto openPasswordWindow = [&] {
        link().password = "open";
        tileStatus(1);
        ASSERT_TRUE(dialog.isOpen());
        f.takeSent();
    };

    openPasswordWindow();
    for (int i = 0; i < 40; ++i) {
        ClientMapLink other;
        other.col = 1 + i % 8;
        other.row = 6 + i / 8;
        other.password = "other";
        clientMap().addLink(other);
    }
    answer("OPEN");
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, C::RELOCK_TILE);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{6, 8}));
    EXPECT_EQ(clientMap().getIsoMap()->getCellByte(6, 8), 1);

    // Another map without a link there, then one with a closed link on the same cell.
    for (bool sameCell : {false, true}) {
        SCOPED_TRACE(sameCell ? "a link on the same cell" : "no link there");
        f.download(20, 20, {}, "TestMap");
        openPasswordWindow();
        f.download(20, 20, {}, "Elsewhere");
        if (sameCell) {
            link().password = "open";
            clientMap().getIsoMap()->setCellByte(6, 8, 0);
            f.g().closedLinkCells = {{COL, ROW}};
        }
        f.takeSent();
        answer("open");
        EXPECT_EQ(dialog.title(), "Correct Answer");
        EXPECT_TRUE(f.takeSent().empty());
        if (sameCell) {
            EXPECT_EQ(clientMap().getIsoMap()->getCellByte(6, 8), 0);
            EXPECT_EQ(f.g().closedLinkCells.size(), 1u);
        }
    }
    DialogFrame::setSleeper(previous);
}

// A failed Reaver check asked on one map prompts nothing on the next one.
TEST_F(LinkAnswersTest, AReaverAnswerForAMapGoneAsksNothing) {
    f.g().hero->heroClass = REAVER;
    link().password = "open";
    tileStatus(1);
    ASSERT_TRUE(f.g().dlgReaverCheck->isOpen());
    f.download(20, 20, {}, "Elsewhere");
    link().password = "open";
    hubLog().clear();
    f.takeSent();
    f.g().dlgReaverCheck->click(CDlgReaverCheck::NO);
    EXPECT_FALSE(f.g().dlgPassword->isOpen());
    EXPECT_TRUE(f.takeSent().empty());
}

// The own figure may cast once the spellbook has come with at least one entry.
TEST_F(LinkAnswersTest, TheSpellbookEndMakesTheOwnFigureReadyToCastOnlyWithAnEntry) {
    ClientSprite* hero = clientMap().getHeroSprite();
    ASSERT_NE(hero, nullptr);
    hero->setSpellReady(0);
    feed(Payload().type(MsgType::SPELLBOOK_END));
    EXPECT_EQ(hero->spellReady, 0);
    feed(Payload().type(MsgType::SPELL_ADDED).ints({100, 2, 0, 5, 13, 1, 2, 0, 0}));
    feed(Payload().type(MsgType::SPELLBOOK_END));
    EXPECT_EQ(hero->spellReady, 1);
}

}  // namespace
