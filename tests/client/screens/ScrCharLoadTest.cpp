// The character slot screen: the slots as the server lists them, selecting a slot and the play
// button that follows it, the function keys, the activation's character list, and the play
// request that goes once and leaves both buttons inert.
#include <gtest/gtest.h>

#include "client/dialogs/CDlgGameInfo.h"
#include "client/screens/ScrCharLoad.h"
#include "client/screens/StartScr.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "tests/client/screens/FrontScreenFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// The play button's visibility is read from the place of its filter: the screen moves the filter
// to one of these two places, and play() is compared with them.
const std::pair<int, int> SHOWN{50, 380}, HIDDEN{800, 800};

// Builds a slot listing in field order: slot, level, class, name, then a closing zero. Level comes
// before class, so slot(0, 7, 4, "Ann") is level 7 and class 4, which the screen shows as "Fire
// Mage".
Payload slot(int slot, int level, int classNumber, const std::string& name) {
    return Payload().type(MsgType::CHARACTER_SLOT).ints({slot, level, classNumber}).s(name).i(0);
}

// The slot screen shown the player's way, through the start screen's enter button.
class SlotScreen : public ::testing::Test {
protected:
    SlotScreen() { f.openSlotScreen(); }
    ScrCharLoad& screen() { return *g.scrCharLoad; }
    // Reads the filter's place and not the button's, because the button is the filter's child and
    // the filter is what gets moved.
    std::pair<int, int> play() {
        return {screen().getPlayFilter()->getPlaceX(), screen().getPlayFilter()->getPlaceY()};
    }
    QEL_Widget* playButton() { return screen().getPlayFilter()->getChild(); }
    QEL_Widget* createButton() { return screen().getCreateFilter()->getChild(); }
    std::string text(QEL_TextLabel* label) { return label->getText().getText(); }

    // Must be declared before g: members are initialised in declaration order, and g is bound to
    // what f.g() returns. The constructor body, which opens the screen, runs after both.
    FrontScreenFixture f;
    ClientGlobals& g = f.g();
};

TEST_F(SlotScreen, StartsEmptyAndShowsWhatTheServerLists) {
    EXPECT_EQ(g.currentScreenName, "ScrCharLoad");
    for (int i = 0; i < ScrCharLoad::SLOTS; ++i) {
        EXPECT_EQ(text(screen().getNameLabel(i)), "Not Created Yet") << i;
        EXPECT_EQ(text(screen().getClassLabel(i)), "Knight") << i;
        EXPECT_EQ(text(screen().getLevelLabel(i)), "0") << i;
        // Toggle state 0 is the pressed, selected one and 1 is released, the reverse of what a
        // flag would suggest.
        EXPECT_EQ(screen().getToggle(i)->getToggleState(), i == 0 ? 0 : 1) << "slot 0 selected";
    }
    EXPECT_EQ(play(), HIDDEN);
    // The labels take their pictures' sizes.
    EXPECT_EQ(screen().getNameLabel(0)->getWidth(), 120);
    EXPECT_EQ(screen().getLevelLabel(0)->getWidth(), 100);

    // Slot 0 is selected and still empty, so filling slot 2 must not bring the play button out.
    // Class 5 gives this slot the text that the last check in this test finds kept.
    f.feed(slot(2, 3, 5, "Bo"));
    EXPECT_EQ(play(), HIDDEN) << "a listing elsewhere places the button by the selected slot";
    f.feed(slot(0, 7, 4, "Ann"));
    EXPECT_EQ(play(), SHOWN);
    EXPECT_EQ(text(screen().getNameLabel(0)), "Ann");
    EXPECT_EQ(text(screen().getClassLabel(0)), "Fire Mage");
    EXPECT_EQ(text(screen().getLevelLabel(0)), "7");
    EXPECT_EQ(g.slots.created[0], 1);
    EXPECT_EQ(f.golden("slots_listed.png"), "");

    // Class 3 has no name: the slot keeps the class text it had.
    f.feed(slot(2, 4, 3, "Bo"));
    EXPECT_EQ(text(screen().getClassLabel(2)), "Earth Mage");
    // The unnamed class does not void the rest of the listing: the level still goes from 3 to 4.
    EXPECT_EQ(text(screen().getLevelLabel(2)), "4");
}

TEST_F(SlotScreen, ASlotOutsideTheTablesIsDroppedWithADiagnostic) {
    DiagCapture diag;
    // One index too high and one negative, passed straight to setSlot(). Each must report once,
    // which makes the count 2, and the loop below shows that neither was clamped or wrapped onto a
    // real slot.
    for (int bad : {5, -1}) screen().setSlot(bad, 1, "Eve", 9, 1);
    EXPECT_EQ(diag.count("CHARACTER_SLOT - slot"), 2);
    for (int i = 0; i < ScrCharLoad::SLOTS; ++i) {
        EXPECT_EQ(g.slots.created[i], 0) << i;
        EXPECT_EQ(text(screen().getNameLabel(i)), "Not Created Yet") << i;
    }
}

TEST_F(SlotScreen, TheSelectedSlotStaysSelectedAndDecidesThePlayButton) {
    f.feed(slot(0, 7, 4, "Ann"));
    ASSERT_EQ(play(), SHOWN);
    // A toggle would normally release on a second click. Here one slot has to stay selected, so
    // the state must still be 0 afterwards.
    f.click(screen().getToggle(0));
    EXPECT_EQ(screen().getToggle(0)->getToggleState(), 0) << "a click on the selected slot keeps it";
    EXPECT_EQ(g.slots.selectedSlot, 0);
    EXPECT_EQ(play(), SHOWN);

    // Choosing slot 3 writes both selectedSlot and characterSlot and releases slot 0's toggle. The
    // play button goes because slot 3 was never listed.
    f.click(screen().getToggle(3));
    EXPECT_EQ(g.slots.selectedSlot, 3);
    EXPECT_EQ(g.characterSlot, 3);
    EXPECT_EQ(screen().getToggle(3)->getToggleState(), 0);
    EXPECT_EQ(screen().getToggle(0)->getToggleState(), 1);
    EXPECT_EQ(play(), HIDDEN) << "an empty slot";

    // Only slot 0 is listed, so the button coming back shows that F1 selected slot 0. F2 then goes
    // to an empty slot, and a letter key must leave that choice alone.
    f.key(0x70);  // F1
    EXPECT_EQ(play(), SHOWN);
    f.click(screen().getToggle(0));
    f.key(0x71);  // F2
    EXPECT_EQ(play(), HIDDEN);
    f.key('A');
    EXPECT_EQ(play(), HIDDEN);
}

TEST_F(SlotScreen, HoverBrightensTheFilters) {
    f.feed(slot(0, 7, 4, "Ann"));
    // Toggle 1 is used because toggle 0 is already pressed. The cast gives the braced list a
    // single element type, without which it would not compile. Ann is listed first so that the
    // play button is in its shown place when its pixel is read.
    for (QEL_Widget* w : {static_cast<QEL_Widget*>(screen().getToggle(1)), createButton(), playButton()}) {
        auto [x, y] = placeOf(w);
        const uint16_t before = f.pixel(x + 4, y + 12);
        f.pointAt(w);
        const uint16_t lit = f.pixel(x + 4, y + 12);
        // The mask keeps the top five bits of the 16-bit pixel, the red channel in a 5-6-5 layout,
        // so green and blue cannot decide the comparison.
        EXPECT_GT(lit & 0xF800, before & 0xF800) << x << "," << y << " brightened";
        f.pointAt(5, 5);
        EXPECT_EQ(f.pixel(x + 4, y + 12), before) << x << "," << y;
    }
}

TEST_F(SlotScreen, EachActivationAsksForTheCharacters) {
    for (int k = 0; k < 2; ++k) {
        // Leaving for the start screen first makes each round a real activation. The count of 2
        // also relies on openSlotScreen() leaving no message of its own in the queue.
        g.setCurrentScreen(g.startScr.get());
        g.setCurrentScreen(g.scrCharLoad.get());
    }
    std::vector<FrontMessage> sent = f.takeMessages();
    ASSERT_EQ(sent.size(), 2u);
    for (const FrontMessage& m : sent) {
        EXPECT_EQ(m.type, ClientMsgType::LIST_CHARACTERS);
        EXPECT_EQ(m.strings, (std::vector<std::string>{"ann", "pw"}));
    }
}

TEST_F(SlotScreen, PlaySendsTheLevelOnceAndLeavesBothButtonsInert) {
    f.feed(slot(0, 1, 4, "Ann"));
    f.feed(slot(1, 6, 1, "Cy"));
    f.click(screen().getToggle(1));
    f.click(playButton());
    f.click(playButton());
    std::vector<FrontMessage> sent = f.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ClientMsgType::PLAY_CHARACTER);
    // The request carries the level and not the slot: 6 is the level of slot 1, while slot 0 has
    // level 1. The chosen slot is only kept locally, in characterSlot.
    EXPECT_EQ(sent[0].ints, std::vector<int>{6});
    EXPECT_EQ(g.characterSlot, 1);
    EXPECT_EQ(g.pendingAction, 142);
    f.click(createButton());
    EXPECT_EQ(g.currentScreenName, "ScrCharLoad") << "create is inert once play is asked for";
    EXPECT_TRUE(f.takeMessages().empty());
}

// An open game-info window names the map from the play request on: the current one (none yet),
// then the one the download brings; a closed window keeps what it showed.
TEST_F(SlotScreen, PlayAndTheDownloadNameTheMapInAnOpenGameInfoWindow) {
    CDlgGameInfo& info = *g.dlgGameInfo;
    // The window has to be open before play is clicked, since a closed one is not updated.
    info.create();
    f.feed(slot(0, 1, 4, "Ann"));
    f.click(playButton());
    EXPECT_EQ(info.mapName, "None");
    EXPECT_EQ(info.control(CDlgGameInfo::MAP_EDIT).text, "None");
    auto mapStart = [](const char* name) {
        return Payload().type(MsgType::MAP_START).ints({20, 20, 0}).s(name).i(0);
    };
    f.feed(mapStart("Eastmarch"));
    EXPECT_EQ(info.control(CDlgGameInfo::MAP_EDIT).text, "Eastmarch");
    // The name is read from the member from here on, as the window that held the edit control is
    // gone. Westmarch must not replace Eastmarch.
    info.destroyWindow();
    f.feed(mapStart("Westmarch"));
    EXPECT_EQ(info.mapName, "Eastmarch");
}

TEST_F(SlotScreen, CreateShowsTheCreationScreenUntilTheWorldIsEntered) {
    f.click(createButton());
    EXPECT_EQ(g.currentScreenName, "ScrCharChoice");
    // Goes back so that the same button is clicked a second time, with inGame as the only
    // difference.
    g.setCurrentScreen(g.scrCharLoad.get());
    g.inGame = 1;
    f.click(createButton());
    EXPECT_EQ(g.currentScreenName, "ScrCharLoad");
}

}  // namespace
