// Hero statistics: levels and kill experience, gold piles, the family, the spellbook and its
// kits, and the ownership of spellbook entries and selections.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

class HeroStats : public HeroFixture {
protected:
    // Reads the list from its head. Spells added one by one come out newest first: adding 4, 5, 6
    // gives 6, 5, 4.
    std::vector<int> spellsOf(const Hero& h) const {
        std::vector<int> out;
        for (PtrListItem* c = h.spellbook().first(); c; c = c->next())
            out.push_back(static_cast<Gem*>(c->getPointer())->getSpell());
        return out;
    }
    // The pile belongs to the caller until a hero takes it.
    Gold* pile(int amount) {
        auto* g = new Gold(0, nullptr, 0);
        g->setAmount(amount);
        return g;
    }
    // Answers -1 for an empty slot or an item that is not gold, so that neither is mistaken for a
    // pile of 0.
    int amountIn(const Hero& h, int slot) const {
        Treasure* t = h.getInventoryItem(slot);
        return t && t->asGold() ? t->asGold()->getAmount() : -1;
    }
};

// The threshold of a level is the sum of the increments below it, and column 10 holds the
// increment for levels 6 to 10. A kill applies all the levels that the experience already covers,
// and a threshold also acts as a floor.
TEST_F(HeroStats, ExperienceRaisesLevelsByTheBracketIncrements) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    EXPECT_EQ(h.experienceForLevel(1), 0);
    EXPECT_EQ(h.experienceForLevel(2), 100);
    setCharacter(CLASS_KNIGHT, 10, 250);  // levels 6..10
    // Five steps of 100 lead to level 6 and two of 250 to level 8, 1000 in all.
    EXPECT_EQ(h.experienceForLevel(8), 5 * 100 + 2 * 250);
    setCharacter(CLASS_KNIGHT, 10, 100);

    // A kill worth nothing with 250 experience: two levels at once.
    h.setExperience(250);
    h.gainKillExperience(0);
    EXPECT_EQ(h.getLevel(), 3);
    EXPECT_EQ(h.getLevelsUp(), 2);
    EXPECT_EQ(h.getNextLevel(), 300);
    EXPECT_EQ(h.getKills(), 1);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::EXPERIENCE, {250, 1, 3, 2, 0, 300, 1}, {}}}));
    h.gainKillExperience(0);
    // The last int was 1 for the kill that raised the level; this kill raises nothing, so it is 0.
    EXPECT_EQ(p.received()[0].ints.back(), 0);

    // Experience below the level's threshold is raised to it.
    h.setExperience(0);
    h.updateNextLevel();
    // Level 3 starts at 200 and the floor is one above it. The level itself is not lowered.
    EXPECT_EQ(h.getExperience(), 201);
    EXPECT_EQ(h.getNextLevel(), 300);
}

// The body points choose the multiplier: 2 at 80, 2.5 at 90 and 100, 1 at 101 and 4 at 102. A
// monster with a spell gives double, so 100 points yield 500 and not 250.
TEST_F(HeroStats, KillExperienceFollowsTheMonstersBodyPoints) {
    struct Case {
        int body, spell, xp;
    };
    const Case cases[] = {
        {80, 0, 160}, {100, 0, 250}, {100, 5, 500}, {101, 0, 101}, {101, 5, 202}, {102, 0, 408}, {90, 0, 225},
    };
    for (const Case& c : cases) {
        Hero& h = *addPlayer(5, 5).hero;
        h.setLevel(50);  // far from a new level
        setCharacter(CLASS_KNIGHT, 15, 100000);
        // Starting one above the threshold keeps the floor from adding experience, which would
        // spoil the difference measured below.
        const int before = h.experienceForLevel(50) + 1;
        h.setExperience(before);
        setMonster(1, 4, c.body);
        setMonster(1, 11, c.spell);
        h.gainKillExperienceFrom(1, nullptr);
        EXPECT_EQ(h.getExperience() - before, c.xp) << c.body << " " << c.spell;
    }
}

// Table values of zero or below must not cause endless level gains or a division by zero.
TEST_F(HeroStats, IncrementsAndDivisorsOfZeroEndWithSaneValues) {
    Hero& h = *addPlayer(5, 5).hero;
    for (int inc : {0, -100}) {
        for (int k = 0; k < 10; k++) setCharacter(CLASS_KNIGHT, 9 + k, inc);
        // With such increments no threshold rises above 0, so 5000 experience would pass them all;
        // the expected answer is no level gained.
        h.setExperience(5000);
        EXPECT_EQ(h.countLevelsGained(), 0) << inc;
    }
    // Column 20 is the upper limit and column 21 the magic skill needed per extra spell. A divisor
    // of 0 leaves the base of 5; with 10, skill 50 gives 5 + 5 = 10, and skill 500 would give 55
    // but stops at 12.
    setCharacter(CLASS_KNIGHT, 20, 12);
    setCharacter(CLASS_KNIGHT, 21, 0);
    EXPECT_EQ(h.getMaxSpells(5, 50), 5);
    setCharacter(CLASS_KNIGHT, 21, 10);
    EXPECT_EQ(h.getMaxSpells(5, 50), 10);
    EXPECT_EQ(h.getMaxSpells(5, 500), 12);
}

// Follows gold through merging, taking and paying. The return value of addGold decides ownership:
// 1 means the pile was merged and destroyed, 0 here means the offered object itself now lies in
// the backpack.
TEST_F(HeroStats, GoldMergesIntoPilesOfAtMost15000) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    ASSERT_TRUE(h.placeBackpackItem(pile(15000), 0));
    ASSERT_TRUE(h.placeBackpackItem(pile(12000), 1));
    p.received();
    Gold* offered = pile(9000);
    // Slot 0 is full, slot 1 takes 3000 to reach 15000, and the remaining 6000 stay in the offered
    // pile, which goes to slot 2.
    EXPECT_EQ(h.addGold(offered), 0);
    EXPECT_EQ(amountIn(h, 0), 15000);
    EXPECT_EQ(amountIn(h, 1), 15000);
    EXPECT_EQ(h.getInventoryItem(2), offered);
    EXPECT_EQ(amountIn(h, 2), 6000);
    const auto msgs = p.received();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], (HeroMsg{MsgType::GOLD_PILE, {15000, 1}, {}}));
    EXPECT_EQ(msgs[1].type, MsgType::BACKPACK_ITEM);
    EXPECT_EQ(h.countGold(), 36000);

    // A pile merged whole: addGold destroys it, pickUpGold leaves that to its owner.
    EXPECT_EQ(h.takeGold(5000, 2), 5000);
    EXPECT_EQ(amountIn(h, 2), 1000);
    EXPECT_EQ(h.addGold(pile(500)), 1);
    EXPECT_EQ(amountIn(h, 2), 1500);
    Gold* picked = pile(100);
    EXPECT_EQ(h.pickUpGold(picked), 1);
    EXPECT_EQ(amountIn(h, 2), 1600);
    // pickUpGold merged the amount but left the object alone, so it must be deleted here.
    delete picked;

    // Taking gold: nothing for bad amounts or slots; a whole pile goes.
    p.received();
    EXPECT_EQ(h.takeGold(0, 2), 0);
    EXPECT_EQ(h.takeGold(10, 36), 0);
    EXPECT_EQ(h.takeGold(10, 5), 0);
    EXPECT_TRUE(p.received().empty());
    EXPECT_EQ(h.takeGold(2000, 2), 1600);  // the whole pile, no more
    EXPECT_EQ(h.getInventoryItem(2), nullptr);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::GOLD_PILE, {0, 2}, {}}}));
    // Taken slot by slot: all 15000 from slot 0, then 5000 from slot 1, which keeps 10000.
    h.takeGoldAmount(20000);
    EXPECT_EQ(h.getInventoryItem(0), nullptr);
    EXPECT_EQ(amountIn(h, 1), 10000);
    h.takeGoldAmount(50000);  // more than there is: every pile goes, nothing else happens
    EXPECT_EQ(h.countGold(), 0);

    ASSERT_TRUE(h.placeBackpackItem(pile(15000), 4));
    ASSERT_TRUE(h.placeBackpackItem(pile(15000), 7));
    h.mergeGold();
    EXPECT_EQ(h.countGold(), 30000);
    EXPECT_EQ(amountIn(h, 0), 30000);  // one pile, even above the limit
}

// Joining pays 10000 and leaving costs 20000. Joining the same family again pays nothing, or the
// gold could be collected repeatedly.
TEST_F(HeroStats, JoiningAFamilyPaysOnceAndLeavingCosts) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    h.changeFamily("", 0);
    EXPECT_EQ(p.received()[0].texts,
              (std::vector<std::string>{"You don't have a family.", "", "", "", "", "Family Information"}));

    h.changeFamily("Stark", 1);
    EXPECT_EQ(h.getFamilyFlag(), 1);
    EXPECT_EQ(h.countGold(), 10000);
    EXPECT_EQ(p.received().back(), (HeroMsg{MsgType::FAMILY, {1}, {"Stark"}}));
    h.changeFamily("Stark", 1);
    EXPECT_EQ(h.countGold(), 10000);
    EXPECT_EQ(h.getFamilyName(), QEL_String("Stark"));

    // Brings the total to 19999, one short of the price, so the hero stays in the family. The
    // single coin added later makes it enough and leaves 0.
    ASSERT_TRUE(h.placeBackpackItem(pile(9999), 5));
    p.received();
    h.changeFamily("", 0);
    EXPECT_EQ(p.received()[0].texts, (std::vector<std::string>{"You need more gold to leave the family.", "",
                                                               "", "", "", "Family Information"}));
    EXPECT_EQ(h.getFamilyFlag(), 1);

    h.addGold(pile(1));
    h.changeFamily("", 0);
    EXPECT_EQ(h.getFamilyFlag(), 0);
    EXPECT_EQ(h.countGold(), 0);
    h.changeFamily("Lannister", 1);  // a new family after leaving pays again
    EXPECT_EQ(h.countGold(), 10000);
}

// addSpellGem returns 0 for a known spell, for an item that is not a gem and for a full book. In
// each refusal the item still belongs to the caller, which is why the test deletes it.
TEST_F(HeroStats, TheSpellbookRefusesDuplicatesAndThe36thEntry) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    setSpell(7, 0, 2);
    setSpell(7, 2, 11);
    setSpell(7, 3, 4);
    setSpell(7, 10, -6);
    setSpell(7, 11, 9);
    ScriptedRandom random;
    auto* gem = new Gem(0, nullptr, 0, T_GEM, 7);
    // Queued before the gem is added because the key depends on the random number: 3 gives 3 x 36
    // - 1 = 107, sent at index 7 of the message.
    random.push(3);
    EXPECT_EQ(h.addSpellGem(gem), 1);
    EXPECT_EQ(gem->getSpellbookKey(), 0 + 3 * 36 - 1);
    EXPECT_EQ(p.received(),
              (std::vector<HeroMsg>{
                  {MsgType::SPELL_ADDED, {gem->getGraphic(), 7, 2, 11, T_GEM, 4, 10, 107, 0}, {}}}));
    auto* same = new Gem(0, nullptr, 0, T_GEM, 7);
    EXPECT_EQ(h.addSpellGem(same), 0);
    delete same;
    auto* gold = pile(5);
    EXPECT_EQ(h.addSpellGem(gold), 0);
    delete gold;

    // 34 more spells join the first one and make 35, the limit, so the next gem is refused for
    // lack of room.
    for (int s = 100; s < 134; s++) ASSERT_EQ(h.addSpellGem(new Gem(0, nullptr, 0, T_GEM, s)), 1);
    auto* last = new Gem(0, nullptr, 0, T_GEM, 200);
    EXPECT_EQ(h.addSpellGem(last), 0);
    delete last;
    EXPECT_EQ(h.spellbook().getCount(), SPELLBOOK_LIMIT);
    EXPECT_EQ(h.countSpells(), SPELLBOOK_LIMIT);
}

// Adding kits is silent, while resetSpellbook rebuilds the same list and reports it to the client.
TEST_F(HeroStats, KitsFillTheSpellbook) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_FIRE_MAGE);
    Hero& h = *p.hero;
    h.addKitSpells(classKitSpells(CLASS_FIRE_MAGE, true));
    h.addKitSpells(RECALL_SPELLS);
    EXPECT_EQ(spellsOf(h), (std::vector<int>{323, 322, 321, 320, 319, 318, 29, 22, 192, 8, 49, 56, 31, 5}));
    auto* first = static_cast<Gem*>(h.spellbook().first()->getPointer());
    EXPECT_EQ(first->getSpellbookKey(), 324);
    EXPECT_EQ(first->kindCopy, T_GEM);
    EXPECT_TRUE(p.received().empty());

    h.resetSpellbook();
    EXPECT_EQ(spellsOf(h), (std::vector<int>{323, 322, 321, 320, 319, 318, 29, 22, 192, 8, 49, 56, 31, 5}));
    const auto msgs = typesOf(p.received());
    // One reset message, 14 added spells and one end message.
    ASSERT_EQ(msgs.size(), 16u);
    EXPECT_EQ(msgs.front(), MsgType::SPELLBOOK_RESET);
    EXPECT_EQ(msgs[1], MsgType::SPELL_ADDED);
    EXPECT_EQ(msgs.back(), MsgType::SPELLBOOK_END);

    h.setCharacterClass(CLASS_MREM);
    // This class has no kit, and the reset does not give it the recall spells either.
    h.resetSpellbook();
    EXPECT_TRUE(spellsOf(h).empty());
}

// Forgetting a spell rebuilds the book, but the kept entries must remain the same objects with
// their type, charges and selection. Recreating them from the spell number would lose all three.
TEST_F(HeroStats, ForgettingASpellKeepsTheOthersAsTheyWere) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    auto* potion = new Gem(0, nullptr, 0, T_POTION, 34);
    potion->setCharges(1);
    auto* herb = new Gem(0, nullptr, 0, T_HERB, 36);
    herb->setCharges(3);
    ASSERT_EQ(h.addSpellGem(new Gem(0, nullptr, 0, T_GEM, 12)), 1);
    ASSERT_EQ(h.addSpellGem(potion), 1);
    ASSERT_EQ(h.addSpellGem(herb), 1);
    h.selectSpell(34);
    p.received();

    h.forgetSpell(12);
    // The recall spells 318 to 323 come in with the rebuild, though this hero did not have them
    // before.
    EXPECT_EQ(spellsOf(h), (std::vector<int>{34, 36, 323, 322, 321, 320, 319, 318}));
    EXPECT_EQ(potion->getType(), T_POTION);
    EXPECT_EQ(potion->kindCopy, T_POTION);
    EXPECT_EQ(potion->getCharges(), 1);
    EXPECT_EQ(herb->getCharges(), 3);
    EXPECT_EQ(h.getSelectedSpell(), potion);
    const auto msgs = typesOf(p.received());
    EXPECT_EQ(msgs.front(), MsgType::SPELLBOOK_RESET);
    // The end message at index 7 leaves room for the six recall spells after the reset; two more
    // messages follow it, which makes ten.
    EXPECT_EQ(msgs[7], MsgType::SPELLBOOK_END);
    EXPECT_EQ(msgs.size(), 10u);

    h.forgetSpell(34);
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    EXPECT_EQ(spellsOf(h), (std::vector<int>{36, 323, 322, 321, 320, 319, 318}));
}

// Run under the address and leak sanitizers: every path that moves a spellbook entry or the
// selection, then the hero goes with whatever it holds.
TEST_F(HeroStats, SelectionsNeverOwnAndEveryItemHasOneHome) {
    // Kept outside the fixture's list so that the test can destroy this hero itself at the end.
    auto p = std::make_unique<HeroPlayer>(region.get(), 7, 3, 3);
    Hero& h = *p->hero;
    for (int s : {4, 5, 6}) h.addSpellGem(new Gem(0, nullptr, 0, T_GEM, s));
    h.selectSpell(5);
    Gem* five = h.getSelectedSpell();
    ASSERT_NE(five, nullptr);
    h.deselectSpell();
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    EXPECT_EQ(spellsOf(h), (std::vector<int>{6, 5, 4}));  // the entry never left

    h.selectSpell(5);
    // removeSpell takes the entry out without destroying it, so the same gem can be added again
    // below. Its position in 6, 5, 4 is 1, the number sent to the client.
    h.removeSpell(five);
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    EXPECT_EQ(p->received().back(), (HeroMsg{MsgType::SPELL_REMOVED, {1}, {}}));
    EXPECT_EQ(h.addSpellGem(five), 1);

    h.selectSpell(6);
    h.resetSpellbook();  // destroys the entry the selection named
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    h.selectSpell(320);
    h.forgetSpell(320);
    EXPECT_EQ(h.getSelectedSpell(), nullptr);

    // The hero's boost: every entry goes and new ones are offered; a refused one is destroyed.
    h.selectSpell(3);
    h.clearSpellbook();
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    for (int s = 20; s < 40; s++) {
        // Gives 20 to 29 twice: the first ten are kept, the second ten are duplicates that the
        // test has to delete.
        auto* gem = new Gem(0, nullptr, 0, T_GEM, s % 10 + 20);
        if (!h.addSpellGem(gem)) delete gem;
    }
    EXPECT_EQ(h.spellbook().getCount(), 10);

    // A potion used from the backpack is selected where it lies and stays the backpack's.
    auto* potion = new Gem(0, nullptr, 0, T_POTION, 33);
    ASSERT_TRUE(h.placeBackpackItem(potion, 4));
    h.setSelectedSpell(h.getInventoryItem(4));
    EXPECT_EQ(h.getSelectedSpell(), potion);
    // Slot 5 is empty, so this passes null, which clears the selection.
    h.setSelectedSpell(h.getInventoryItem(5));
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    h.setSelectedSpell(potion);
    // The potion belongs to the test between this release and the placing below, and a selection
    // left on it would point outside the hero.
    h.releaseTreasure(potion);
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    ASSERT_TRUE(h.placeBackpackItem(potion, 4));
    h.setSelectedSpell(potion);
    auto* loose = new Gem(0, nullptr, 0, T_POTION, 33);
    h.setSelectedSpell(loose);  // not the hero's: no selection
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    delete loose;

    // Picking up the selected potion into the spellbook moves it; it is never in two places.
    h.setSelectedSpell(potion);
    // The gem must leave backpack slot 4 as it enters the book; with two homes it would be
    // destroyed twice.
    EXPECT_EQ(h.addSpellGem(potion), 1);
    EXPECT_EQ(h.getInventoryItem(4), nullptr);
    h.selectSpell(33);
    EXPECT_EQ(h.getSelectedSpell(), potion);
    p.reset();  // the hero goes with its spellbook, backpack and selection
}

// The record is followed by one message for each of the 200 skill slots, empty ones included, so
// slot n is found at msgs[n + 1].
TEST_F(HeroStats, TheHeroRecordAndSkillsReachTheClient) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_PALADIN);
    Hero& h = *p.hero;
    h.setName("Ada");
    h.skillIds()[3] = 17;
    h.skillLevels()[3] = 40;
    EXPECT_EQ(h.findSkillSlot(17), 3);
    // An unknown skill gives -99, which can't be confused with a slot number.
    EXPECT_EQ(h.findSkillSlot(99), -99);
    h.sendHeroRecord();
    const auto msgs = p.received();
    ASSERT_EQ(msgs.size(), 201u);
    EXPECT_EQ(msgs[0].type, MsgType::HERO_RECORD);
    EXPECT_EQ(msgs[0].texts, (std::vector<std::string>{"Ada", ""}));
    EXPECT_EQ(msgs[0].ints[0], CLASS_PALADIN);
    EXPECT_EQ(msgs[0].ints[23], -1);  // no quest
    EXPECT_EQ(msgs[4], (HeroMsg{MsgType::SKILL_VALUES, {3, 17, 40}, {}}));
    EXPECT_EQ(msgs[200], (HeroMsg{MsgType::SKILL_VALUES, {199, 0, 0}, {}}));
    // The 201 messages must share frames, so fewer than 20 are allowed.
    EXPECT_LT(p.sent.frameCount(), 20);  // batched
}

}  // namespace
