// The game screens as surface 2 shows them, byte for byte against the committed pictures
// (ORRIN_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "client/screens/DlgBuy.h"
#include "client/screens/DlgMessage.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScrCharStats.h"
#include "client/screens/ScrMerchant.h"
#include "client/screens/ScrSell.h"
#include "client/screens/SkillStatScr.h"
#include "client/screens/StatSkillScr.h"
#include "qel/foundation/Skill.h"
#include "tests/client/screens/ScreenFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

ClientTreasure named(const char* name) {
    ClientTreasure item;
    item.name = name;
    return item;
}

// The fixture member is built before SetUp() runs, so the client is already started when the hero
// and the skills are filled in. Each test then brings up one screen and ends in check().
class ScreenGoldensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skill lists are static and outlive a test, so they are emptied here and again in
        // TearDown().
        CSkill::clearLists();
        ClientHero& h = hero();
        h.name = "Tobin";
        h.magicSkill = 41;
        h.magicSkillPerSpell = 20;
        h.maxSpells = 30;
        // Two level-ups and one leftover point make seven points to spend, at three points a
        // level-up.
        hero_numbers::setLevelUps(h, 2, 1);
        const char* names[] = {"Parry", "Fire Lore", "Dodge", "Herbs"};
        for (int k = 0; k < 4; ++k) {
            auto s = std::make_unique<CSkill>();
            s->name = names[k];
            s->key = 10 + k;
            s->level = 1;
            s->multiplier = 1;
            // Opens the skill to each class, so the class rule hides no row.
            for (int& c : s->classAllowed) c = 1;
            CSkill::addReceived(std::move(s));
        }
        g().skillCount = 4;
        // The keys run from 10, so slot 0 holds Dodge (12) at 3 and slot 1 holds Parry (10) at 0:
        // one raised and one unraised skill, in the reverse of the received order.
        h.skillKeys[0] = 12, h.skillLevels[0] = 3;
        h.skillKeys[1] = 10, h.skillLevels[1] = 0;
    }
    void TearDown() override { CSkill::clearLists(); }
    ClientGlobals& g() { return f.g(); }
    ClientHero& hero() { return *g().hero; }
    void merchant() {
        ScrMerchant& m = *g().scrMerchant;
        g().merchantName = "Hagen's Forge";
        m.setHeading("Hagen's Forge");
        g().showScreen(&m, 2);
        m.setGold(100);
        for (int k = 0; k < 18; ++k) {
            const std::string name = "Blade " + std::to_string(k);
            // Two prices lie above the 100 gold: row 4 at 101, just one too many, and row 11 at
            // 250. The rest run from 10 to 95 (10 + 5 * 17) and stay affordable.
            const int price = k == 4 ? 101 : k == 11 ? 250 : 10 + 5 * k;
            // Row 7 is the one row whose last argument is false.
            m.setRow(k, k, named(name.c_str()), "+2% Strength", std::to_string(price).c_str(), k != 7);
        }
    }
    void check(const char* name) {
        // Changes made by the test are queued, so they must be run before the surface is compared.
        f.frame();
        EXPECT_EQ(compareWithGolden(name, f.surface2()), "");
    }
    ScreenFixture f;
};

TEST_F(ScreenGoldensTest, MerchantWithEighteenRows) {
    merchant();
    check("screens_merchant.png");
}

TEST_F(ScreenGoldensTest, MerchantAskingToBuy) {
    merchant();
    g().scrMerchant->onRowClick(1, 2);
    check("screens_merchant_buy.png");
}

TEST_F(ScreenGoldensTest, SellList) {
    ScrSell& s = *g().scrSell;
    g().showScreen(&s, 2);
    s.setGold(100);
    s.clearRows();
    for (int k = 0; k < 5; ++k) {
        const std::string name = "Old Thing " + std::to_string(k);
        // Rows 0 to 4 carry the numbers 20 to 24, so a mix-up of row and item number can't go
        // unnoticed in the arguments. Row 3 alone has its last argument true.
        s.setRow(k, 20 + k, named(name.c_str()), "+1% Dexterity", std::to_string(3 + k).c_str(), k == 3);
    }
    check("screens_sell.png");
}

TEST_F(ScreenGoldensTest, StatsWithSkills) {
    g().showScreen(g().scrCharStats.get(), 2);
    check("screens_stats.png");
}

TEST_F(ScreenGoldensTest, StatPoints) {
    g().showScreen(g().scrCharStats.get(), 2);
    g().scrCharStats->openStatPoints();
    // Spends one of the seven points on row 1; a second argument of 0 adds and 1 takes back.
    g().statSkillScr->addPoint(1, 0);
    check("screens_stat_points.png");
}

TEST_F(ScreenGoldensTest, SkillPoints) {
    g().showScreen(g().scrCharStats.get(), 2);
    g().scrCharStats->openStatPoints();
    // The skill screen is entered from the stat screen, and the point added next goes to its first
    // row.
    g().statSkillScr->toSkills();
    g().skillStatScr->addPoint(0, 0);
    check("screens_skill_points.png");
}

TEST_F(ScreenGoldensTest, MessageUp) {
    g().showScreen(g().scrCharStats.get(), 2);
    // popUp() gets a position but no window, so surface 2 is selected first.
    setGraphicsSystem(2);
    g().dlgMessage->popUp(130, 150);
    g().dlgMessage->setLine(0, "The gate is shut.");
    g().dlgMessage->setLine(2, "Come back at dawn.");
    check("screens_message.png");
}

}  // namespace
