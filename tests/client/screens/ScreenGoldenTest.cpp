// The in-world screens drawn with the asset generator's pictures, compared byte for byte with
// their golden images: the control panel (surface 1) and the hero screen, the backpack and the
// spellbook (surface 2).
#include <gtest/gtest.h>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "tests/client/screens/ScreensFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

class ScreenGoldenTest : public ::testing::Test {
protected:
    // Returns the comparison's report, which is empty when the picture matches; the tests
    // therefore expect "".
    std::string drawn(int window, const char* golden) {
        f.drawWindow(window);
        return compareWithGolden(golden, *graphicsSystemFor(window)->getRenderDC());
    }
    ScreensFixture f;
};

TEST_F(ScreenGoldenTest, ControlPanel) {
    ClientGlobals& g = f.g();
    ClientHero& h = *g.hero;
    // Body and mana each stand at 25 of 50, set before the two gauge updates at the end.
    h.stats[ClientHero::MAX_BODY] = 50, h.bodyPoints = 25;
    h.stats[ClientHero::MAX_MANA] = 50, h.manaPoints = 25;
    h.progress[0] = 1500, h.progress[4] = 3000, h.stats[ClientHero::LEVEL] = 3;
    f.hero().setSlotGraphic(4, 3);
    f.hero().setSlotGraphic(5, 8);
    f.g().showScreen(g.scrMain.get(), 1);
    g.scrMain->setFirstHandItem(3);
    g.scrMain->setSecondHandItem(8);
    g.scrMain->showSelectedSpell(2, 13, 2);  // "Stone Bolt of": three words, two lines
    g.scrMain->updateBodyPointsGauge();
    g.scrMain->updateManaGauge();
    EXPECT_EQ(drawn(1, "screens/control_panel.png"), "");
}

TEST_F(ScreenGoldenTest, HeroScreenWithFiveItems) {
    ClientHero& h = *f.g().hero;
    // Each stat gets a modified value five below its plain one, so the two can't be confused in
    // the picture: stat 3 is 33 and 28.
    for (int i = 0; i < 8; ++i) h.stats[i] = 30 + i, h.modifiedStats[i] = 25 + i;
    h.bodyPoints = 31, h.manaPoints = 12;
    for (int slot : {1, 3, 4, 7, 12}) f.hero().setSlotGraphic(slot, slot);
    f.g().showScreensPage(CDlgScreens::HERO);
    // Slot 3 is one of the five filled above, so the click lands on an item.
    f.hero().onSlotClick(3);
    EXPECT_EQ(drawn(2, "screens/hero_screen.png"), "");
}

TEST_F(ScreenGoldenTest, BackpackWithASelectionAndTheSpellbook) {
    for (int slot : {0, 4, 10, 22, 35}) {
        f.pack().itemAt(slot).kind = 2;
        // The picture number is the slot plus one, so slot 0 gets picture 1 and slot 35 gets 36.
        f.pack().setItemGraphic(slot, slot + 1, 1);
    }
    // Spell 3, for example, is added with 9, 3, 5 and 12. The 12 goes to every third spell (0, 3,
    // 6, 9 and 12), the other nine get 13.
    for (int n = 0; n < 14; ++n) f.pack().addSpell(n, n * 3, n % 5, 5, n % 3 == 0 ? 12 : 13, 0, 0);
    f.g().showScreensPage(CDlgScreens::BACKPACK);
    f.pack().onButton(9, 10);
    EXPECT_EQ(drawn(2, "screens/backpack.png"), "");
    // The spellbook picture goes on from the state the backpack picture left, so the order of the
    // two comparisons matters.
    f.pack().onButton(6, 0);
    // The mark is toggled by the row stored with the spell, which need not equal its index 3.
    f.pack().toggleSpellMark(f.pack().spellbook[3]->row);
    EXPECT_EQ(drawn(2, "screens/spellbook.png"), "");
}

}  // namespace
