// The start screen: its picture before and after the game data, the log-in requests a passed
// version check sends (once), the buttons' hover pictures and the key that clears the enter
// button's, and the fresh slot and creation screens the enter button shows.
#include <gtest/gtest.h>

#include "client/screens/ScrCharChoice.h"
#include "client/screens/ScrCharLoad.h"
#include "client/screens/StartScr.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "tests/client/screens/FrontScreenFixture.h"

namespace {

// Packs count records whose first two numbers are both the record's own, running up from first.
// Batches with adjoining ranges therefore repeat nothing: (0, 2) gives records 0 and 1, and (2, 1)
// gives record 2.
Payload skillRecords(int first, int count) {
    Payload p;
    for (int k = first; k < first + count; ++k) {
        p.type(MsgType::SKILL_RECORD).s("Skill").ints({k, k, 0, 0, 0});
        // One value per class, each 1, so the skill is open to every class.
        for (int c = 0; c < CSkill::CLASS_COUNT; ++c) p.i(1);
        p.ints({1, 0, 0, 0, 0, 1});
    }
    return p;
}

TEST(StartScrTest, ButtonsWaitOutOfSightUntilTheLastSkillRecord) {
    FrontScreenFixture f;
    StartScr& s = *f.g().startScr;
    EXPECT_EQ(f.g().currentScreenName, "StartScr");
    // Both buttons wait exactly 800 pixels to the right of their final places: 828 for 28 and 1312
    // for 512.
    EXPECT_EQ(placeOf(s.getEnterButton()), std::make_pair(828, 415));
    EXPECT_EQ(placeOf(s.getCreditsButton()), std::make_pair(1312, 415));
    EXPECT_EQ(f.golden("start_screen.png"), "");

    // Nothing inside the window reaches them yet: a click where they will be does nothing.
    f.view->leftButtonDown(30, 417);
    f.view->leftButtonUp(30, 417);
    EXPECT_EQ(f.g().currentScreenName, "StartScr");

    // Three records are announced but two are delivered, so the buttons must stay where they are.
    f.feed(Payload().type(MsgType::LOADING_GAME_DATA).i(3).add(skillRecords(0, 2)));
    EXPECT_EQ(s.getEnterButton()->getPlaceX(), 828) << "two of three skill records";
    f.feed(skillRecords(2, 1));
    f.settle();
    // The point clicked earlier, 30,417, lies two pixels inside this corner, so that click would
    // have hit the button had it been in place.
    EXPECT_EQ(placeOf(s.getEnterButton()), std::make_pair(28, 415));
    EXPECT_EQ(placeOf(s.getCreditsButton()), std::make_pair(512, 415));
    EXPECT_EQ(f.golden("start_screen_buttons.png"), "");
}

// The same version check arrives twice. The first sends the two log-in requests, each in a frame
// of its own, and the second must add nothing, so two frames are expected and not four.
TEST(StartScrTest, TheVersionCheckSendsTheLogInOnceInTwoFrames) {
    FrontScreenFixture f;
    f.g().userName = "ann";
    f.g().password = "hunter2";
    for (int k = 0; k < 2; ++k) f.feed(Payload().type(MsgType::VERSION_CHECK).i(0));
    std::vector<std::vector<FrontMessage>> frames = f.takeFrames();
    // These are assertions that stop the test, because the lines below index into the frames.
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].size(), 1u);
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[0][0].type, ClientMsgType::LIST_CHARACTERS);
    EXPECT_EQ(frames[0][0].strings, (std::vector<std::string>{"ann", "hunter2"}));
    EXPECT_EQ(frames[1][0].type, ClientMsgType::REQUEST_GAME_DATA);
    EXPECT_EQ(frames[1][0].ints, std::vector<int>{111});
    EXPECT_EQ(f.g().slots.loginSent, 1);
}

TEST(StartScrTest, HoverLightsAButtonAndAnyKeyPutsTheEnterButtonBack) {
    FrontScreenFixture f;
    StartScr& s = *f.g().startScr;
    // Brings the buttons in directly, without feeding any game data.
    s.showButtons();
    f.settle();
    // The resting pictures are remembered by address, so the checks below ask for the very same
    // shape object to return.
    QEL_BaseShape* enter = s.getEnterButton()->getShape();
    QEL_BaseShape* credits = s.getCreditsButton()->getShape();
    f.pointAt(s.getEnterButton());
    QEL_BaseShape* lit = s.getEnterButton()->getShape();
    EXPECT_NE(lit, enter);
    // The pointer is still on the button here, so it is the key and not a move that clears the
    // highlight.
    f.key('Q');
    EXPECT_EQ(s.getEnterButton()->getShape(), enter) << "a key takes the highlight away";
    f.pointAt(s.getCreditsButton());
    EXPECT_NE(s.getCreditsButton()->getShape(), credits);
    f.key('Q');
    EXPECT_NE(s.getCreditsButton()->getShape(), credits) << "the credits button keeps its highlight";
    // A point off both buttons: the credits button loses its highlight when the pointer leaves it.
    f.pointAt(5, 5);
    EXPECT_EQ(s.getCreditsButton()->getShape(), credits);
}

TEST(StartScrTest, TheEnterButtonShowsFreshSlotAndCreationScreens) {
    FrontScreenFixture f;
    ClientGlobals& g = f.g();
    f.showStartButtons();
    // Slot 2 is filled before the click. The slot screen built by the click must then find "Ann"
    // in the stored tables, as no further message brings the name.
    f.feed(Payload().type(MsgType::CHARACTER_SLOT).ints({2, 7, 4}).s("Ann").i(0));
    // Kept for comparing addresses. The click replaces both screens, so these pointers must not be
    // followed afterwards.
    ScrCharLoad* oldSlots = g.scrCharLoad.get();
    ScrCharChoice* oldCreation = g.scrCharChoice.get();
    // Empties the record of sent messages, so the two counted below come from the click alone.
    f.takeFrames();
    f.click(g.startScr->getEnterButton());
    EXPECT_EQ(g.currentScreenName, "ScrCharLoad");
    EXPECT_NE(g.scrCharLoad.get(), oldSlots);
    EXPECT_NE(g.scrCharChoice.get(), oldCreation);
    // The static current() pointers have to move to the new objects too, or they would still name
    // the replaced screens.
    EXPECT_EQ(ScrCharLoad::current(), g.scrCharLoad.get());
    EXPECT_EQ(ScrCharChoice::current(), g.scrCharChoice.get());
    EXPECT_EQ(g.scrCharLoad->getNameLabel(2)->getText(), "Ann") << "built from the tables";
    std::vector<FrontMessage> sent = f.takeMessages();
    // The order counts as well: the creation screen is built before the slot screen is activated.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, ClientMsgType::REQUEST_CLASS_DEFAULTS) << "the creation screen's construction";
    EXPECT_EQ(sent[1].type, ClientMsgType::LIST_CHARACTERS) << "the slot screen's activation";
}

TEST(StartScrTest, TheCreditsButtonShowsTheCreditsAndTheirBackButtonReturns) {
    FrontScreenFixture f;
    ClientGlobals& g = f.g();
    f.showStartButtons();
    f.click(g.startScr->getCreditsButton());
    EXPECT_EQ(g.currentScreenName, "CreditsScr");
    // The back button is looked up after the credits are shown, and the click goes through the
    // same pointer path as a player's.
    f.click(g.creditsScr->getBackButton());
    EXPECT_EQ(g.currentScreenName, "StartScr");
}

}  // namespace
