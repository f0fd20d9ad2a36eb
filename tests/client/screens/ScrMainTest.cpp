// The control window's panel: gauges, the active hand and its messages, the selected spell's two
// lines, spell cycling and the panel's buttons, on a headless client in the world.
#include <gtest/gtest.h>

#include <memory>

#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "tests/client/screens/ScreensFixture.h"

namespace {

namespace C = ClientMsgType;
using screen_kit::textOf;
constexpr auto effectOf = ScreensFixture::effectOf;

TEST(ScrMainGaugeTest, PicturesForCurrentOfMaximum) {
    // The rows agree with 25 - current * 16 / maximum in whole numbers, current first being held
    // between 0 and maximum: 25 of 50 gives 25 - 8 = 17, and 4 of 50 gives 25 - 1 = 24. The mana
    // picture is the body picture plus 17 in each row. A maximum of zero or less shows the empty
    // gauge, and the two-billion rows would overflow a 32-bit product if nothing held the value
    // back.
    struct Row {
        int current, maximum, body, mana;
    } rows[] = {
        {50, 50, 9, 26},  {0, 50, 25, 42},  {1, 50, 25, 42},        {4, 50, 24, 41},
        {60, 50, 9, 26},  {-5, 50, 25, 42}, {25, 50, 17, 34},       {10, 0, 25, 42},
        {10, -3, 25, 42}, {0, 0, 25, 42},   {2000000000, 7, 9, 26}, {-2000000000, 7, 25, 42},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ScrMain::bodyGaugePicture(r.current, r.maximum), r.body) << r.current << "/" << r.maximum;
        EXPECT_EQ(ScrMain::manaGaugePicture(r.current, r.maximum), r.mana) << r.current << "/" << r.maximum;
    }
}

class ScrMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shows the panel in window 1 and drops the messages sent so far, so that each test starts
        // with an empty queue.
        f.g().showScreen(&f.panel(), 1);
        f.takeSent();
    }
    ScrMain& panel() { return f.panel(); }
    // A gem in the backpack's spellbook (put first, as the server's SPELL_ADDED does).
    ClientGem* addGem(int spell, int element = 0, int kind = 13) {
        // The new gem goes to the front of the spellbook, which is why front() is the one just
        // added. The returned pointer is borrowed: the spellbook owns the gem, and the pointer
        // lasts only as long as the gem stays there.
        f.pack().addSpell(100 + spell, spell, element, 5, kind, 0, 0);
        return f.pack().spellbook.front().get();
    }
    ScreensFixture f;
};

TEST_F(ScrMainTest, TheGaugesFollowTheHeroRecord) {
    ClientHero& h = *f.g().hero;
    h.stats[ClientHero::MAX_BODY] = 50, h.bodyPoints = 25;
    // A maximum of 0 with 7 points left must neither divide by zero nor look full; it gives
    // picture 42, the empty mana gauge.
    h.stats[ClientHero::MAX_MANA] = 0, h.manaPoints = 7;
    panel().updateBodyPointsGauge();
    panel().updateManaGauge();
    EXPECT_EQ(static_cast<QEL_ShapeLabel*>(panel().bodyGauge())->getShape(), screen_kit::picture(182, 17));
    EXPECT_EQ(static_cast<QEL_ShapeLabel*>(panel().manaGauge())->getShape(), screen_kit::picture(182, 42));
    // Guards the two comparisons above, which would also pass if the pictures had failed to load
    // and both sides were null.
    EXPECT_NE(screen_kit::picture(182, 17), nullptr);
}

// Which hand is active after a hand picture changes, with the hero screen's hand slots as they
// were before the change.
TEST_F(ScrMainTest, TheActiveHandAndItsMessage) {
    // Active is 0 for the first hand, 1 for the second and 3 for neither. With one hero slot
    // filled, that hand becomes active whichever hand was changed and whatever its picture. With
    // both filled, the changed hand does, except that clearing the first hand's picture gives 3
    // while its highlight stays lit.
    struct Row {
        const char* what;
        bool first, second;  // the hero screen's slots 4 and 5 show an item
        int hand;            // 0 setFirstHandItem, 1 setSecondHandItem, 2 setFirstHandShape
        int picture;
        int active, firstOn, secondOn;
    } rows[] = {
        {"both empty", false, false, 0, 3, 3, 0, 0},
        {"only the second", false, true, 0, 3, 1, 0, 1},
        {"only the first", true, false, 1, 3, 0, 1, 0},
        {"both, first set", true, true, 0, 3, 0, 1, 0},
        {"both, first cleared", true, true, 0, -1, 3, 1, 0},
        {"both, second set", true, true, 1, -1, 1, 0, 1},
        {"both, first shape", true, true, 2, 0, 0, 1, 0},
        {"only the first, first cleared", true, false, 0, -1, 0, 1, 0},
    };
    for (const Row& r : rows) {
        f.hero().setSlotGraphic(4, r.first ? 2 : -1);
        f.hero().setSlotGraphic(5, r.second ? 0 : -1);  // picture 0 shows an item too
        // Empties the queue after the set-up, so that the single message expected below belongs to
        // the setter under test.
        f.takeSent();
        if (r.hand == 0) panel().setFirstHandItem(r.picture);
        if (r.hand == 1) panel().setSecondHandItem(r.picture);
        if (r.hand == 2) panel().setFirstHandShape(nullptr);
        EXPECT_EQ(f.g().hero->activeHand, r.active) << r.what;
        EXPECT_EQ(effectOf(panel().handHighlight(0)), r.firstOn) << r.what;
        EXPECT_EQ(effectOf(panel().handHighlight(1)), r.secondOn) << r.what;
        std::vector<SentMessage> sent = f.takeSent();
        ASSERT_EQ(sent.size(), 1u) << r.what;
        EXPECT_EQ(sent[0].type, C::SELECT_HAND) << r.what;
        // The first number is the slot of the hand that was changed, not of the active one: in the
        // "only the second" row the first hand is set and the message is {4, 1}.
        EXPECT_EQ(sent[0].ints, (std::vector<int>{r.hand == 1 ? 5 : 4, r.active})) << r.what;
    }
    panel().setFirstHandItem(3);
    EXPECT_EQ(static_cast<QEL_ShapeButton*>(panel().handButton(0))->getShape(), screen_kit::picture(195, 3));
}

TEST_F(ScrMainTest, ClickingAHandButtonSelectsItOnlyWhenItHoldsAnItem) {
    // A hand button takes its picture's size: both show one, only the second hand holds an item.
    panel().setFirstHandItem(2);
    // The panel's pictures only give the buttons a size to click on. Whether a hand holds an item
    // is decided by the hero screen's slots, of which only 5 is filled.
    panel().setSecondHandItem(7);
    f.hero().setSlotGraphic(5, 7);
    f.takeSent();
    f.drawWindow(1);
    f.click(1, panel().handButton(0));
    // The click on the empty hand still sends a message, {4, 3}, but it ends with no hand active
    // and no highlight.
    EXPECT_EQ(f.g().hero->activeHand, 3);
    EXPECT_EQ(effectOf(panel().handHighlight(0)), 0);
    EXPECT_EQ(effectOf(panel().handHighlight(1)), 0);
    f.click(1, panel().handButton(1));
    EXPECT_EQ(f.g().hero->activeHand, 1);
    EXPECT_EQ(effectOf(panel().handHighlight(1)), 1);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{4, 3}));
    EXPECT_EQ(sent[1].ints, (std::vector<int>{5, 1}));
}

TEST_F(ScrMainTest, HoveringABlockButtonBrightensOnlyThatOne) {
    f.drawWindow(1);
    // The highlights are not reset between rounds, so each hover must also put out the one lit by
    // the round before.
    for (int n : {4, 8, 5, 6}) {
        f.hover(1, panel().blockButton(n));
        for (int m : {4, 8, 5, 6})
            EXPECT_EQ(effectOf(panel().blockHighlight(m)), m == n ? 1 : 0) << n << " " << m;
    }
    // Moving on to a widget outside the group shows that the last highlight goes out without
    // another block button taking over.
    f.hover(1, panel().spellButton());
    for (int m : {4, 8, 5, 6}) EXPECT_EQ(effectOf(panel().blockHighlight(m)), 0);
}

TEST_F(ScrMainTest, TheSpellLinesTheirColourAndTheFramesPlace) {
    ClientGlobals& g = f.g();
    // A name containing "of" is split there, and the frame moves up from 444 to 438 to make room
    // for the second line. Kind 13 takes its colour from the element, 0 to 4; the rows with kinds
    // 12 and 18 are plum whatever the element.
    struct Row {
        int spell, kind, element;
        const char *first, *second;
        int y;
        const MGL_Color* colour;
    } rows[] = {
        {0, 13, 0, "Flame ", "", 444, g.colIndianRed1},
        {1, 13, 1, "Gust Bolt ", "", 444, g.colSkyBlue1},
        {2, 13, 2, "Stone Bolt ", "of ", 438, g.colGreen},
        {3, 13, 3, "Force Bolt ", "of Ruin ", 438, g.colWhite},
        {0, 13, 4, "Flame ", "", 444, g.colGold},
        {1, 12, 0, "Gust Bolt ", "", 444, g.colPlum1},
        {2, 18, 3, "Stone Bolt ", "of ", 438, g.colPlum1},
    };
    for (const Row& r : rows) {
        panel().showSelectedSpell(r.spell, r.kind, r.element);
        EXPECT_STREQ(textOf(panel().spellLine(0)), r.first) << r.spell;
        EXPECT_STREQ(textOf(panel().spellLine(1)), r.second) << r.spell;
        EXPECT_EQ(panel().spellFrame()->getPlaceY(), r.y) << r.spell;
        EXPECT_EQ(panel().spellFrame()->getPlaceX(), 29);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(panel().spellLine(i)->getForeground().getValue(), r.colour->getValue()) << r.spell;
    }
    // No spell: the frame stays where the last name put it.
    panel().showSelectedSpell(-1, 0, 0);
    EXPECT_STREQ(textOf(panel().spellLine(0)), "No Spell Selected");
    EXPECT_STREQ(textOf(panel().spellLine(1)), "");
    // 438 is left over from the last row, "Stone Bolt of"; a frame placed anew for this one-line
    // text would be at 444.
    EXPECT_EQ(panel().spellFrame()->getPlaceY(), 438);
    EXPECT_EQ(panel().spellLine(0)->getForeground().getValue(), g.colGold->getValue());
    // A name the table does not hold: its fallback text, or "No Spell Selected" when empty.
    panel().showSelectedSpell(5000, 13, 0);
    EXPECT_STRNE(textOf(panel().spellLine(0)), "");
}

TEST_F(ScrMainTest, CyclingWrapsBothWaysAndSendsTheSelection) {
    // Added in reverse because addGem() puts each gem at the front.
    ClientGem* c = addGem(2);
    ClientGem* b = addGem(1);
    ClientGem* a = addGem(0);  // the list reads a, b, c
    ClientGlobals& g = f.g();
    struct Step {
        int direction;
        ClientGem* expect;
    } steps[] = {{1, a}, {1, b}, {1, c}, {1, a}, {-1, c}, {-1, b}, {-1, a}, {-1, c}};
    // With nothing selected the first step forward lands on a. After c the list wraps to a, and
    // stepping back from a wraps to c. The last step ends on c, whose spell 2 is the "Stone Bolt"
    // checked after the loop.
    for (const Step& s : steps) {
        if (s.direction > 0)
            panel().selectNextSpell();
        else
            panel().selectPreviousSpell();
        EXPECT_EQ(g.selectedSpell, s.expect);
        EXPECT_EQ(g.castingSpell, s.expect);
        // Taken inside the loop, so that each step is held to exactly one message, which carries
        // the gem's spell number and not its place in the list.
        std::vector<SentMessage> sent = f.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, C::SELECT_SPELL);
        EXPECT_EQ(sent[0].ints, std::vector<int>{s.expect->spell});
    }
    EXPECT_STREQ(textOf(panel().spellLine(0)), "Stone Bolt ");
    // Backwards with nothing selected starts at the last.
    g.selectedSpell = nullptr;
    panel().selectPreviousSpell();
    EXPECT_EQ(g.selectedSpell, c);
}

TEST_F(ScrMainTest, CyclingAnEmptyBookDoesNothing) {
    // Both directions are tried, since each has its own end of the list to reach for and neither
    // may touch a missing gem.
    panel().selectNextSpell();
    panel().selectPreviousSpell();
    EXPECT_EQ(f.g().selectedSpell, nullptr);
    EXPECT_TRUE(f.takeSent().empty());
}

TEST_F(ScrMainTest, GoldAndExperienceLines) {
    ClientHero& h = *f.g().hero;
    // The lines do not follow the order of the progress array: index 0 is the total, 4 the next
    // threshold, 2 the levels gained and 1 the kills. The level itself comes from stats.
    h.progress[0] = 1200, h.progress[1] = 7, h.progress[2] = 1, h.progress[4] = 2000;
    h.stats[ClientHero::LEVEL] = 4;
    panel().updateExperience();
    const char* expected[] = {"Total: 1200", "Next: 2000", "Level: 4", "LevelsUP: 1", "Kills: 7"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(textOf(panel().experienceLine(i)), expected[i]);
    // The gold line is taken from the backpack, where gold is an ordinary slot of its own kind.
    // The amount, 250, is shown, not the picture number 4.
    f.pack().itemAt(2).kind = ClientTreasure::KIND_GOLD;
    f.pack().itemAt(2).amount = 250;
    f.pack().setItemGraphic(2, 4, 0);
    panel().updateGold();
    EXPECT_STREQ(textOf(panel().goldLabel()), "250");
}

TEST_F(ScrMainTest, TheButtonsOpenTheirScreensAndDialogs) {
    ClientGlobals& g = f.g();
    struct Row {
        int data;
        const char* screen;
        int page;
    } rows[] = {{4, "ScrHero", 0}, {8, "ScrBackpack", 1}, {6, "ScrCharStats", 2}};
    // The dialog stays open between the rows, so the second and third show that a button also
    // switches the page of a dialog that is already up.
    for (const Row& r : rows) {
        panel().onButton(r.data);
        EXPECT_TRUE(g.dlgScreens->isOpen()) << r.data;
        EXPECT_EQ(g.dlgScreens->page, r.page) << r.data;
        EXPECT_EQ(g.currentScreenName, r.screen) << r.data;
    }
    panel().onButton(2);
    EXPECT_TRUE(g.dlgCharGameInfo->isOpen());
    panel().openSpellSelection();
    // The second call meets an open dialog and must not create another, so the log holds a single
    // create entry.
    panel().openSpellSelection();
    EXPECT_EQ(std::count(hubLog().begin(), hubLog().end(), "CDlgSpellSelection.create"), 1);
    panel().onButton(5);  // multiplayer: the chat window
    EXPECT_TRUE(g.dlgChat->isOpen());
    // An unknown button number is ignored. The check after it also covers the whole test: none of
    // these screens and dialogs may send anything to the server when opened.
    panel().onButton(99);
    EXPECT_TRUE(f.takeSent().empty());
}

TEST(ScrMainSingleTest, ChatIsRefusedInTheSinglePlayerGame) {
    ScreensFixture f;
    f.g().singlePlayer = 1;
    // The answer has to be queued before the click, because the refusal brings up its message box
    // from inside onButton().
    f.ui.answer(BoxAnswer::Ok);
    f.panel().onButton(5);
    EXPECT_FALSE(f.g().dlgChat->isOpen());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Chat is not available in the Single Player Game");
    EXPECT_EQ(f.ui.boxes[0].caption, "Chat Error");
}

}  // namespace
