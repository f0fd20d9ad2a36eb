// The character, quest, gold, map-link lock and teleport dialogs on a headless client.
#include <algorithm>

#include "client/view/ClientMap.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Quest.h"
#include "tests/client/dialogs/GameDialogFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// --- Character ---

class ChangeClassTest : public DialogTest {
protected:
    // Call it before create(): the dialog works out which boxes are enabled when it opens.
    void hero(int heroClass, int level) {
        g().hero->heroClass = heroClass;
        g().hero->stats[ClientHero::LEVEL] = level;
    }
    CDlgChangeCharClass& d() { return *g().dlgChangeCharClass; }
    std::vector<bool> enabled() { return std::vector<bool>(std::begin(d().enabled), std::end(d().enabled)); }
    // Texts and ids are parallel arrays, so the position of the text gives the control id. An
    // unknown text gives -1.
    static int id(const char* text) {
        for (int i = 0; i < CDlgChangeCharClass::BOXES; ++i)
            if (std::string(CDlgChangeCharClass::BOX_TEXTS[i]) == text)
                return CDlgChangeCharClass::BOX_IDS[i];
        return -1;
    }
};

TEST_F(ChangeClassTest, ALevel21KnightChoosesAnyOtherClass) {
    hero(0, 21);
    // Class 0 is the Knight, so his own box is off, and the Mrem box is off as well.
    d().create();
    // Knight, Paladin, Reaver, Fire Mage, Earth Mage, Air Mage, Mentor, Mrem.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, true, true, true, false}));
    // Ticking one box disables the others, so at most one class can be chosen; unticking it brings
    // back the choice as it was on opening.
    d().boxClicked(id("Paladin"), true);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false, false, false, false, false}));
    d().boxClicked(id("Paladin"), false);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, true, true, true, false}));
    // With no box ticked there is no class to ask for, and OK sends nothing.
    d().ok();
    EXPECT_TRUE(sent().empty());

    // A tick that was cancelled must not survive into the next opening, or a plain OK there would
    // change the class.
    d().create();
    d().boxClicked(id("Fire Mage"), true);
    d().cancel();
    d().create();
    EXPECT_EQ(d().newClass, -1);
    EXPECT_TRUE(std::none_of(std::begin(d().checked), std::end(d().checked), [](bool c) { return c; }));
    d().boxClicked(id("Fire Mage"), true);
    d().ok();
    // The message carries the class number, not the position of the box: Fire Mage is at index 3
    // in the list but is class 4.
    EXPECT_EQ(sent(), (Lines{"CHANGE_CLASS 4"}));
    EXPECT_FALSE(d().isOpen());
}

TEST_F(ChangeClassTest, TooLowOrMremCanChooseNothing) {
    // Two separate grounds for refusal: the first hero fails on his level, the second on race
    // whatever the level, and the warning has to name the right one.
    struct Case {
        int heroClass, level;
        const char* warning;
    } cases[] = {
        {0, 20, "WARNING \n \nYou must be at least 20th level to change class."},
        {9, 30, "WARNING \n \nMrem can not change class do to thier race."},
    };
    for (const Case& c : cases) {
        hero(c.heroClass, c.level);
        d().create();
        EXPECT_EQ(enabled(), std::vector<bool>(8, false)) << c.heroClass;
        EXPECT_EQ(d().warningText, c.warning);
        d().boxClicked(id("Paladin"), true);  // a disabled box takes no click
        d().ok();
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(DialogTest, FamilyShowsTheCostAndYesLeaves) {
    // Set before create(), since the texts are made when the window opens. That is also why the
    // dialog is closed and created again below to show the new family.
    g().familyLeaveCost = 15000;
    g().dlgFamily->create();
    EXPECT_EQ(g().dlgFamily->costText, "15000 Gold");
    EXPECT_EQ(g().dlgFamily->familyText, "No Family Joined");
    g().dlgFamily->destroyWindow();
    g().hero->familyValue = 1;
    g().hero->familyName = "Ravens";
    g().dlgFamily->create();
    EXPECT_EQ(g().dlgFamily->familyText, "Ravens");
    g().dlgFamily->yes();
    // Leaving is sent as a family action with an empty name and 0.
    EXPECT_EQ(sent(), (Lines{"FAMILY_ACTION \"\" 0"}));
    EXPECT_FALSE(g().dlgFamily->isOpen());
}

TEST_F(DialogTest, CharGameInfoButtonsCloseItFirst) {
    CDlgCharGameInfo& d = *g().dlgCharGameInfo;
    d.create();
    d.buttonClicked(CDlgCharGameInfo::BUTTON_QUEST);
    EXPECT_FALSE(d.isOpen());
    // Reading the sent text also removes it, so the empty check at the end covers only the two
    // later buttons, which open another dialog without a message to the server.
    EXPECT_EQ(sent(), (Lines{"REQUEST_QUEST_STATUS"}));
    d.create();
    d.buttonClicked(CDlgCharGameInfo::BUTTON_CHANGE);
    EXPECT_FALSE(d.isOpen());
    EXPECT_TRUE(g().dlgChangeCharClass->isOpen());
    d.create();
    d.buttonClicked(CDlgCharGameInfo::BUTTON_FAMILY);
    EXPECT_TRUE(g().dlgFamily->isOpen());
    EXPECT_TRUE(sent().empty());
}

// --- Quest ---

class QuestTest : public DialogTest {
protected:
    QuestTest() {
        quest.questNumber = 12;
        quest.giverName = "Mira";
        quest.takerName = "Tobin";
        quest.itemName = "Lost Lantern";
        quest.reward = 250;
    }
    CDlgQuetAssign& d() { return *g().dlgQuestAssign; }
    Quest quest;
};

TEST_F(QuestTest, DecliningAnOfferDropsTheQuestWithTheNextFrame) {
    {
        // The window keeps a copy: the offer may go while it is open.
        Quest offer = quest;
        d().setQuest("Find my lantern.", offer, CDlgQuetAssign::MODE_OFFER);
    }
    d().create();
    EXPECT_EQ(d().questCaption, "Quest Assignment");
    EXPECT_EQ(d().questionText, "Do You Accept this Quest?");
    EXPECT_EQ(d().giverText, "Mira");
    EXPECT_EQ(d().receiverText, "Tobin");
    EXPECT_EQ(d().itemText, "Lost Lantern");
    EXPECT_EQ(d().rewardValue, 250);
    // Any number but -1 will do: it makes the reset by no() visible.
    g().hero->questNumber = 3;
    d().no();
    EXPECT_EQ(g().hero->questNumber, -1);
    // The cancel message is only put into the out buffer, not sent at once. It leaves with the
    // next send, ahead of the ping, as both are written to the same buffer in order.
    EXPECT_TRUE(sent().empty());
    g().outBuffer.putByte(ClientMsgType::PING);
    g().outBuffer.send();
    EXPECT_EQ(sent(), (Lines{"CANCEL_QUEST", "PING"}));
}

TEST_F(QuestTest, AcceptingAndDeleting) {
    d().setQuest("Find my lantern.", quest, CDlgQuetAssign::MODE_OFFER);
    d().create();
    d().yes();
    EXPECT_EQ(g().hero->questNumber, 12);
    // Flushes the buffer, so that a message merely waiting there would show up. Accepting changes
    // the hero's quest number and writes nothing.
    g().outBuffer.send();
    EXPECT_TRUE(sent().empty());

    // In this mode the buttons mean the reverse: yes gives the quest up, no keeps it.
    d().setQuest("Find my lantern.", quest, CDlgQuetAssign::MODE_CURRENT);
    d().create();
    EXPECT_EQ(d().questCaption, "Quest Information");
    EXPECT_EQ(d().questionText, "Do You want to delete this quest?");
    d().no();
    EXPECT_EQ(g().hero->questNumber, 12);
    // Opened again without setQuest(): the dialog still holds the quest and the mode from before.
    d().create();
    d().yes();
    EXPECT_EQ(g().hero->questNumber, -1);
    g().outBuffer.send();
    EXPECT_EQ(sent(), (Lines{"CANCEL_QUEST"}));
}

// --- Gold ---

class GoldTest : public DialogTest {
protected:
    CDlgGoldAmount& d() { return *g().dlgGoldAmount; }
    // Each pair is a pack slot and the gold in it; slots not named stay 0. The assertion returns
    // only from this helper, so a failed open doesn't stop the calling test.
    void open(std::initializer_list<std::pair<int, int>> piles) {
        CDlgGoldAmount::Piles p{};
        for (auto [slot, count] : piles) p[static_cast<size_t>(slot)] = count;
        ASSERT_TRUE(d().open(4, 9, p));
    }
};

TEST_F(GoldTest, WholePilesGoAsItemsAndTheRestAsGold) {
    // The hero stands at (0, 0) without a figure: DROP_ITEM names that cell.
    struct Case {
        // With piles of 100 and 250, dropping 150 sends slot 0 whole as an item and takes the
        // other 50 from slot 1; 4 and 9 are the values given to open(). 350 uses up both piles, so
        // two items go and no loose gold. 100 is expected as gold out of slot 0, and 0 sends
        // nothing.
        int drop;
        Lines messages;
    } cases[] = {
        {150, {"DROP_ITEM 0 0 1 0", "DROP_GOLD 50 1 4 9"}},
        {350, {"DROP_ITEM 0 0 1 0", "DROP_ITEM 0 0 1 1"}},
        {100, {"DROP_GOLD 100 0 4 9"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        open({{0, 100}, {1, 250}});
        EXPECT_EQ(d().totalGold, 350);
        d().sliderMoved(c.drop);
        EXPECT_EQ(d().inPackGold, 350 - c.drop);
        d().ok();
        EXPECT_EQ(sent(), c.messages) << c.drop;
        EXPECT_FALSE(d().isOpen());
        // OK empties the piles, so the next round starts from its own gold only.
        EXPECT_EQ(d().piles, CDlgGoldAmount::Piles{});
    }
}

TEST_F(GoldTest, TicksEveryTwelfthOfTheTotal) {
    open({{3, 1200}});
    // Integer division by twelve: 1200 gives 100, while the total of 11 below gives 0.
    EXPECT_EQ(d().tickStep(), 100);
    d().cancel();
    open({{3, 11}});
    EXPECT_EQ(d().tickStep(), 0);
    d().sliderMoved(40);  // past the end: the whole total
    EXPECT_EQ(d().dropGold, 11);
    EXPECT_FALSE(d().open(1, 1, {}));  // open already: the piles stay
    EXPECT_EQ(d().totalGold, 11);
}

// --- Locks ---

// One map all along: the calls name it.
class RecordingOpener : public LinkOpener {
public:
    // A fixed number, which the recording calls compare with the map they are handed.
    int shownMap() const override { return 4; }
    // Calls are kept as text lines in one list, so a single comparison shows which function ran,
    // with what values, and that nothing else was called.
    void openMapLink(int map, int col, int row) override {
        EXPECT_EQ(map, 4);
        calls.push_back("open " + std::to_string(col) + " " + std::to_string(row));
    }
    void openMapLinkAt(int map, int x, int y) override {
        EXPECT_EQ(map, 4);
        calls.push_back("openAt " + std::to_string(x) + " " + std::to_string(y));
    }
    void promptPasswordOrRiddle(int map, int x, int y, int v3, int v4) override {
        EXPECT_EQ(map, 4);
        calls.push_back("prompt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(v3) +
                        " " + std::to_string(v4));
    }
    std::vector<std::string> calls;
};

class LockTest : public DialogTest {
protected:
    LockTest() {
        // The casts give the three dialogs one common type, which the braced list needs for its
        // elements. The opener is a member and so is already built when its address is taken here.
        for (LockDialog* d :
             {static_cast<LockDialog*>(g().dlgPassword.get()), static_cast<LockDialog*>(g().dlgRiddle.get()),
              static_cast<LockDialog*>(g().dlgReaverCheck.get())})
            d->setOpener(&opener);
    }
    RecordingOpener opener;
};

TEST_F(LockTest, AnswersAreComparedWithoutLetterCase) {
    struct Case {
        const char *expected, *typed;
        bool right;
    } cases[] = {{"abc", "ABC", true}, {"", "", true}, {"abc", "abd", false}, {"", "x", false}};
    for (const Case& c : cases) {
        // Both logs grow from round to round, so each case starts by emptying them.
        opener.calls.clear();
        pauses.clear();
        CDlgPassword& p = *g().dlgPassword;
        p.setLock(c.expected, 6, 2);
        p.create();
        EXPECT_EQ(p.title(), "Answer Password");
        p.typeText(CDlgPassword::ANSWER, c.typed);
        p.click(CDlgPassword::OK_BUTTON);
        // The verdict goes into the title, followed by one pause of 1000 ms before closing, for
        // right and wrong answers alike. Only a right one reaches the opener, with the 6 and 2
        // given to setLock().
        EXPECT_EQ(p.title(), c.right ? "Correct Answer" : "Incorrect Answer") << c.typed;
        EXPECT_EQ(opener.calls, c.right ? Lines{"open 6 2"} : Lines{}) << c.typed;
        EXPECT_EQ(pauses, std::vector<int>{1000});
        EXPECT_FALSE(p.isOpen());
    }
    CDlgRiddle& r = *g().dlgRiddle;
    opener.calls.clear();
    r.setRiddle("Fire", "What eats wood?", 6, 2);
    r.create();
    EXPECT_EQ(r.control(CDlgRiddle::LABEL).text, "");
    EXPECT_EQ(r.control(CDlgRiddle::RIDDLE).text, "What eats wood?");
    r.typeText(CDlgRiddle::ANSWER, "fIRE");
    r.click(CDlgRiddle::OK_BUTTON);
    EXPECT_EQ(opener.calls, Lines{"open 6 2"});
    // The typed answer is gone once the dialog is done, so it can't be seen at the next opening.
    EXPECT_EQ(r.control(CDlgRiddle::ANSWER).text, "");
    // Cancel leaves the link locked.
    opener.calls.clear();
    // The riddle is still set from before and the text typed is the right answer, so the empty
    // call list shows that onOk() doesn't compare it.
    r.create();
    r.typeText(CDlgRiddle::ANSWER, "fire");
    r.onOk();  // Enter closes without an answer
    EXPECT_FALSE(r.isOpen());
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_TRUE(sent().empty());
}

TEST_F(LockTest, TheReaverRollsAgainstTheLock) {
    DiagCapture diag;
    CDlgReaverCheck& d = *g().dlgReaverCheck;
    struct Case {
        // With difficulty 0 the limit lies between 65, which fails, and 66, which opens the link.
        // At difficulty 60 even a roll of 100 fails, though it succeeds at 0.
        int difficulty, roll;
        const char* call;
    } cases[] = {{0, 66, "openAt 3 4"},
                 {0, 65, "prompt 3 4 7 8"},
                 {60, 100, "prompt 3 4 7 8"},
                 {0, 100, "openAt 3 4"}};
    for (const Case& c : cases) {
        ScriptedRandom random;
        // The roll has to be queued before Yes is clicked, as the dialog draws it then.
        random.push(c.roll);
        opener.calls.clear();
        // 50 is the skill. A success passes on only 3 and 4; a failure hands 3, 4, 7 and 8 to the
        // password or riddle prompt.
        d.setTarget(c.difficulty, 50, 3, 4, 7, 8);
        d.create();
        EXPECT_EQ(d.control(CDlgReaverCheck::QUESTION).text, "Do you want to try to disarm this tile?");
        d.click(CDlgReaverCheck::YES);
        EXPECT_EQ(opener.calls, Lines{c.call}) << c.difficulty << " " << c.roll;
        EXPECT_FALSE(d.isOpen());
    }
    // The capture spans the four rounds, so the line is searched for instead of comparing the
    // whole output.
    EXPECT_NE(diag.out().find("skill  50, modifier  0,  score  76\n"), std::string::npos);
    opener.calls.clear();
    // The target of the last round is still set. No roll is scripted, as No goes straight to the
    // prompt.
    d.create();
    d.click(CDlgReaverCheck::NO);
    EXPECT_EQ(opener.calls, Lines{"prompt 3 4 7 8"});
}

// --- Teleport ---

TEST_F(DialogTest, TeleportSendsOnlyFromItsButton) {
    CDlgTeleport& d = *g().dlgTeleport;
    d.create();
    d.onOk();  // Enter
    EXPECT_FALSE(d.isOpen());
    EXPECT_TRUE(sent().empty());
    d.create();
    d.click(CDlgTeleport::OK_BUTTON);
    // Nothing was typed, so these are the values the dialog opens with.
    EXPECT_EQ(sent(), (Lines{"TELEPORT 10 10 \"Startmap\""}));
    // The request is also noted in the client's globals, with the same place and map as in the
    // message.
    EXPECT_EQ(g().pendingAction, 153);
    EXPECT_EQ(g().pendingX, 10);
    EXPECT_STREQ(g().pendingMap.getText(), "Startmap");
    EXPECT_FALSE(d.isOpen());
}

}  // namespace
