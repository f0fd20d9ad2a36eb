// The character creation screen: the class defaults it asks for and shows, the class and sex
// toggles, the face browser (wrapping, the sex switch, accepting, a class change closing it)
// and the creation request that returns to the slot screen.
#include <gtest/gtest.h>

#include "client/screens/ScrCharChoice.h"
#include "client/screens/ScrCharLoad.h"
#include "client/screens/StartScr.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "tests/client/screens/FrontScreenFixture.h"

namespace {

constexpr int FEMALE_FACES = 200, MALE_FACES = 201, PORTRAITS = 205;

// The message starts with the number of values, so a list of any length can be given.
Payload defaults(std::initializer_list<int> values) {
    Payload p;
    p.type(MsgType::CLASS_DEFAULTS).i(static_cast<int>(values.size())).ints(values);
    return p;
}

// The creation screen reached the player's way: the start screen's enter button, then the slot
// screen's create button on slot 2.
class CreationScreen : public ::testing::Test {
protected:
    CreationScreen() {
        f.openSlotScreen();
        f.click(g.scrCharLoad->getToggle(2));
        // Dropped before the create button is clicked, so the messages a test finds first are
        // those sent by entering the creation screen.
        f.takeMessages();
        f.click(g.scrCharLoad->getCreateFilter()->getChild());
    }
    ScrCharChoice& screen() { return *g.scrCharChoice; }
    // The classes asked for since the last call.
    std::vector<int> classesAsked() {
        // Expects nothing but requests for class defaults since the last call, so any other
        // message fails the test here. A request without a number is listed as -1.
        std::vector<int> asked;
        for (const FrontMessage& m : f.takeMessages()) {
            EXPECT_EQ(m.type, ClientMsgType::REQUEST_CLASS_DEFAULTS);
            asked.push_back(m.ints.empty() ? -1 : m.ints[0]);
        }
        return asked;
    }
    QEL_BaseShape* picture(int table, int index) { return g.shapeTables->getShape(table, index); }
    QEL_BaseShape* shown() { return screen().getPortrait()->getShape(); }
    void browse() {
        // The defaults must arrive first, since the portrait button does not exist until the
        // screen has received them.
        f.feed(defaults({30, 12, 11, 10, 9, 8, 7, 20, 2}));
        f.settle();
        f.click(screen().getPortraitButton());
    }

    FrontScreenFixture f;
    ClientGlobals& g = f.g();
};

TEST_F(CreationScreen, ConstructionAndEachActivationAskForTheClassDefaults) {
    EXPECT_EQ(g.currentScreenName, "ScrCharChoice");
    EXPECT_EQ(classesAsked(), std::vector<int>{0}) << "the activation";
    f.click(screen().getClassToggle(3));
    f.click(screen().getClassToggle(7));
    // A button's position is not its class number: button 3 asks for class 9 and button 7 for
    // class 4.
    EXPECT_EQ(classesAsked(), (std::vector<int>{9, 4})) << "buttons 3 and 7";
    EXPECT_EQ(g.slots.classButton, 7);
    f.click(screen().getClassToggle(7));
    // State 0 is the chosen toggle and 1 the others. Clicking the chosen one again neither
    // releases it nor sends a new request.
    EXPECT_EQ(screen().getClassToggle(7)->getToggleState(), 0) << "the selected class stays";
    EXPECT_TRUE(classesAsked().empty());
    for (int b = 0; b < 7; ++b) EXPECT_EQ(screen().getClassToggle(b)->getToggleState(), 1) << b;
    g.setCurrentScreen(g.scrCharLoad.get());
    // Throws away what showing the slot screen sent, which classesAsked() would report as wrong
    // messages.
    f.takeMessages();
    g.setCurrentScreen(g.scrCharChoice.get());
    EXPECT_EQ(classesAsked(), std::vector<int>{4}) << "the kept class";
    EXPECT_EQ(ScrCharChoice::classOfButton(3), 9);
    // The buttons run from 0 to 7, so 8 is the first number without a class.
    EXPECT_EQ(ScrCharChoice::classOfButton(8), -1);
}

TEST_F(CreationScreen, DefaultsAddTheButtonsOnceAndFillTheHeroRecord) {
    EXPECT_EQ(screen().getCreateButton(), nullptr);
    EXPECT_EQ(screen().getPortraitButton(), nullptr);
    f.click(screen().getClassToggle(7));
    f.click(screen().getSexToggle(1));
    EXPECT_EQ(screen().getSex(), 1);
    EXPECT_EQ(screen().getSexToggle(0)->getToggleState(), 1);
    EXPECT_EQ(shown(), picture(PORTRAITS, 11)) << "the female fire mage";
    // Counted before any defaults are fed: three messages in a row must add two widgets in all,
    // not two each time.
    const int children =
        static_cast<const QEL_BulletinBoard*>(screen().getWidget())->getChildren().getCount();
    // The first value differs each time, 40, 41 and 42, so the 42 in the label shows that the
    // latest message wins.
    for (int k = 0; k < 3; ++k) f.feed(defaults({40 + k, 12, 11, 10, 9, 8, 7, 25, 3}));
    EXPECT_EQ(static_cast<const QEL_BulletinBoard*>(screen().getWidget())->getChildren().getCount(),
              children + 2)
        << "one create and one portrait button";
    ASSERT_NE(screen().getCreateButton(), nullptr);
    EXPECT_EQ(placeOf(screen().getCreateButton()), std::make_pair(105, 420));
    EXPECT_EQ(placeOf(screen().getPortraitButton()), std::make_pair(205, 420));
    EXPECT_EQ(screen().getValueLabel(0)->getText(), "42");
    EXPECT_EQ(screen().getValueLabel(7)->getText(), "25");
    EXPECT_EQ(screen().getValueLabel(4)->getWidth(), 20) << "rows 4 to 7 are narrow";
    const ClientHero& h = *g.hero;
    EXPECT_EQ(h.gender, 1);
    EXPECT_EQ(h.heroClass, 4);
    EXPECT_EQ(h.name, "Default Character");
    // The first value fills both the maximum and the current body points, the eighth the mana, and
    // the ninth goes to stats[8].
    EXPECT_EQ(h.stats[ClientHero::MAX_BODY], 42);
    EXPECT_EQ(h.stats[8], 3);
    EXPECT_EQ(h.bodyPoints, 42);
    EXPECT_EQ(h.manaPoints, 25);
    EXPECT_EQ(h.stats[ClientHero::BASE_SPELLS], 10);
    EXPECT_EQ(h.stats[ClientHero::LEVEL], 1);
    f.click(screen().getSexToggle(1));
    EXPECT_EQ(screen().getSex(), 1) << "the selected sex stays";
    EXPECT_EQ(f.golden("creation_fire_mage_female.png"), "");
}

TEST_F(CreationScreen, TheFaceBrowserWrapsAndFallsBackOnASexSwitch) {
    browse();
    ASSERT_NE(screen().getBrowseRow(), nullptr);
    EXPECT_EQ(placeOf(screen().getBrowseRow()), std::make_pair(370, 280));
    EXPECT_EQ(placeOf(screen().getPortraitFrame()), std::make_pair(375, 20));
    EXPECT_EQ(screen().getPortraitFrame()->getWidth(), 104);
    EXPECT_EQ(screen().getPortraitFrame()->getHeight(), 72);
    EXPECT_EQ(shown(), picture(MALE_FACES, 0));
    EXPECT_EQ(f.golden("creation_face_browser.png"), "");
    QEL_ShapeButton* previous = screen().getBrowseButton(0);
    QEL_ShapeButton* next = screen().getBrowseButton(2);
    f.click(previous);
    // The browser wraps in one direction only: back from face 0 stays at 0, while next from the
    // last face returns to 0.
    EXPECT_EQ(g.slots.portraitIndex, 0) << "back from the first face stays there";
    for (int k = 1; k <= 5; ++k) f.click(next);
    EXPECT_EQ(shown(), picture(MALE_FACES, 5));
    f.click(next);
    EXPECT_EQ(g.slots.portraitIndex, 0) << "past the last of six male faces";
    EXPECT_EQ(shown(), picture(MALE_FACES, 0));

    f.click(screen().getSexToggle(1));
    // Seven clicks reach face 7 without wrapping, so the female table is longer than the male one,
    // whose last face is 5. That makes 7 a face the switch back to male cannot keep.
    for (int k = 1; k <= 7; ++k) f.click(next);
    EXPECT_EQ(shown(), picture(FEMALE_FACES, 7));
    f.click(screen().getSexToggle(0));
    EXPECT_EQ(g.slots.portraitIndex, 0) << "the male table has no face 7";
    EXPECT_EQ(shown(), picture(MALE_FACES, 0));
    f.click(screen().getPortraitButton());
    // Compares the button's address with the one noted earlier, so a rebuilt browser would be
    // noticed.
    EXPECT_EQ(screen().getBrowseButton(0), previous) << "a second click builds no second browser";
}

TEST_F(CreationScreen, AcceptingKeepsTheFaceForTheCreationRequest) {
    browse();
    f.click(screen().getBrowseButton(2));
    f.click(screen().getBrowseButton(2));
    // Noted before the accept click, because the row is still read afterwards. Once the next
    // browse clears it, this pointer must not be used.
    QEL_Widget* row = screen().getBrowseRow();
    f.click(screen().getBrowseButton(1));
    EXPECT_EQ(g.slots.portraitIndex, 2);
    EXPECT_EQ(g.slots.browsingPortraits, 0);
    EXPECT_EQ(shown(), picture(PORTRAITS, 0)) << "the class portrait again";
    EXPECT_EQ(row->getPlaceX(), 800) << "the accept button's row waits out of sight";
    EXPECT_EQ(g.slots.browseRowHidden, 1);
    // The next browse clears the waiting row and starts at the kept face.
    f.click(screen().getPortraitButton());
    EXPECT_EQ(g.slots.browseRowHidden, 0);
    EXPECT_EQ(static_cast<QEL_ShapeLabel*>(screen().getPortrait())->getShape(), picture(MALE_FACES, 2));
    f.click(screen().getBrowseButton(1));

    // Clears the requests made so far, so that the creation request is the first message found.
    f.takeMessages();
    // The leading blank and the exclamation mark are there to show that the name is sent untrimmed
    // and unfiltered.
    const QEL_String typed = " Ann!";
    screen().getNameField()->setString(ATTR_LABEL, &typed);
    f.click(screen().getCreateButton());
    std::vector<FrontMessage> sent = f.takeMessages();
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ClientMsgType::CREATE_CHARACTER);
    EXPECT_EQ(sent[0].strings, (std::vector<std::string>{"ann", "pw", " Ann!"})) << "as typed";
    EXPECT_EQ(sent[0].ints, (std::vector<int>{2, 0, 0, 2, 0})) << "slot, sex, class, face, magic skill";
    // Index 2 is the slot chosen in the constructor; this flag is set by the client without any
    // answer fed from the server.
    EXPECT_EQ(g.slots.created[2], 1);
    EXPECT_EQ(g.currentScreenName, "ScrCharLoad");
    EXPECT_EQ(std::make_pair(g.scrCharLoad->getPlayFilter()->getPlaceX(),
                             g.scrCharLoad->getPlayFilter()->getPlaceY()),
              std::make_pair(50, 380))
        << "back from creation: the new slot can be played";
    // Checked last, so that a missing second message does not hide the checks on the first. The
    // list request follows the creation request in the same click.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type, ClientMsgType::LIST_CHARACTERS);
}

TEST_F(CreationScreen, AnotherClassClosesTheBrowserAndTheNextBrowseStartsAtTheKeptFace) {
    browse();
    f.click(screen().getBrowseButton(2));
    f.click(screen().getClassToggle(5));
    EXPECT_EQ(g.slots.browsingPortraits, 0);
    // Here the row is gone at once, unlike after accepting, where the clicked button's own row is
    // only moved aside until the next browse.
    EXPECT_EQ(screen().getBrowseRow(), nullptr);
    EXPECT_EQ(shown(), picture(PORTRAITS, 5)) << "the air mage";
    f.click(screen().getPortraitButton());
    // One step forward had reached face 1, and the change of class keeps that index although it
    // closes the browser.
    EXPECT_EQ(shown(), picture(MALE_FACES, 1));
}

TEST_F(CreationScreen, TheCreationRequestCarriesTheNameAsTyped) {
    f.feed(defaults({30, 12, 11, 10, 9, 8, 7, 20, 2}));
    f.click(screen().getClassToggle(7));
    f.click(screen().getSexToggle(1));
    f.takeMessages();
    f.click(screen().getCreateButton());
    std::vector<FrontMessage> sent = f.takeMessages();
    ASSERT_FALSE(sent.empty());
    // The name field is left untouched, so the name that goes out is the one the defaults put
    // there.
    EXPECT_EQ(sent[0].strings, (std::vector<std::string>{"ann", "pw", "Default Character"}));
    // Slot 2, female, class 4 from button 7, and face 0, as the browser was never opened.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{2, 1, 4, 0, 0}));
}

// The browser's flags belong to the screen that showed it: fresh screens (the start screen's
// enter button again) start without one, so a class choice builds no second portrait frame.
TEST_F(CreationScreen, FreshScreensStartWithoutTheLastOnesBrowser) {
    browse();
    // Leaves with the browser still open, which is the state that must not reach the next creation
    // screen.
    g.setCurrentScreen(g.startScr.get());
    f.click(g.startScr->getEnterButton());
    f.click(g.scrCharLoad->getCreateFilter()->getChild());
    EXPECT_EQ(g.slots.browsingPortraits, 0);
    const auto& board = static_cast<const QEL_BulletinBoard&>(*screen().getWidget());
    // Counted on the new screen before the class click; a portrait frame built by that click would
    // raise the number.
    const int children = board.getChildren().getCount();
    f.click(screen().getClassToggle(1));
    EXPECT_EQ(board.getChildren().getCount(), children);
    EXPECT_EQ(shown(), picture(PORTRAITS, 1));
}

}  // namespace
