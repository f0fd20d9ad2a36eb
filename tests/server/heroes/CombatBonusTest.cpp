// Combat and spell bonuses: the class ladders, the range of missile weapons, skills that match
// by key under the monster and the weapon conditions, and random weapon damage.
#include <gtest/gtest.h>

#include <tuple>

#include "qel/foundation/Skill.h"
#include "server/heroes/CombatBonus.h"
#include "server/heroes/Treasure.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

std::string skill(int number, const char* name, const char* subType, int monsterType, int weaponType,
                  int weaponClass) {
    return "SKILL#" + std::to_string(number) + "\nSNAME " + name +
           "\nMAJOR_TYPE PSKILL\nMINOR_TYPE ATTACK\nSUB_TYPE " + subType +
           "\nCLASS1 1\nLEVEL 1\nSPELL_TYPE 999\nMONSTER_TYPE " + std::to_string(monsterType) +
           "\nWEAPON_TYPE " + std::to_string(weaponType) + "\nWEAPON_CLASS " + std::to_string(weaponClass) +
           "\nSKILL_MULT 1\nSTART_TEXT\nx\nEND_TEXT\n";
}

class Bonuses : public CombatFixture {
protected:
    ~Bonuses() override { CSkill::clearLists(); }
    void loadSkills(const std::string& text) {
        ASSERT_TRUE(world.writeFile("table/skills.txt", text));
        CSkill::loadTable("table\\skills.txt");
    }
    // Puts the weapon in the hero's hand for it.
    static void arm(Hero& h, Treasure* weapon, int slot, int hand) {
        h.base().strength = h.base().dexterity = 200;
        h.recalcStats(0);
        ASSERT_TRUE(h.placeBackpackItem(weapon, 0));
        ASSERT_EQ(h.swapEquipment(slot, 0), 1);
        h.setActiveHand(0, hand);
    }
};

TEST_F(Bonuses, ClassLaddersByLevel) {
    struct Case {
        int characterClass, level, toHit, capacity;
    };
    const Case cases[] = {
        {CLASS_KNIGHT, 10, 30, 30}, {CLASS_FIRE_MAGE, 4, 0, 7}, {CLASS_MENTOR, 10, 12, 8},
        {CLASS_ELF, 10, 30, 22},    {CLASS_UNUSED, 10, 0, 0},
    };
    Monster& m = spawn(2, 9, 9);
    for (const Case& c : cases) {
        Hero& h = *addPlayer(5, 5 + static_cast<int>(players.size()), c.characterClass).hero;
        h.setLevel(c.level);
        EXPECT_EQ(CombatBonus(&h, &m).toHitBonus(), c.toHit) << c.characterClass;
        EXPECT_EQ(SpellBonus(&h, 0, 3).capacityBonus(), c.capacity) << c.characterClass;
        EXPECT_EQ(SpellBonus(&h, 7, 3).strengthBonus(), 7);
    }
    // Monsters get no to-hit bonus.
    EXPECT_EQ(CombatBonus(&m, players[0]->hero.get()).toHitBonus(), 0);
}

TEST_F(Bonuses, MissileWeaponsLoseOnePerCell) {
    Hero& h = *addPlayer(2, 2, CLASS_UNUSED).hero;
    arm(h, new MissileWeapon(0, nullptr, 0, 2), EQUIP_MISSILE, HAND_MISSILE);
    Monster& m = spawn(2, 8, 14);  // 12 cells along one diamond axis
    ASSERT_EQ(h.distanceTo(&m), 12);
    EXPECT_EQ(CombatBonus(&h, &m).toHitBonus(), 18);
    bool found = false;
    for (int y = 0; y < HEIGHT && !found; y++) {
        for (int x = 0; x < WIDTH && !found; x++) {
            if (Region::distance(2, 2, x, y) != 40) continue;
            m.setLocation(Location(region.get(), x, y));
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(CombatBonus(&h, &m).toHitBonus(), -10);
    // The melee hand leaves the range out.
    h.setActiveHand(0, HAND_WEAPON);
    EXPECT_EQ(CombatBonus(&h, &m).toHitBonus(), 0);
}

TEST_F(Bonuses, SkillsCountByKeyUnderEachCondition) {
    loadSkills(skill(1, "Orc Blade", "TOHIT", 2, 0, T_EDGED) + skill(2, "Dodge", "DODGE", 2, 999, 999));
    ASSERT_EQ(CSkill::count(0), 2);
    const int blade = CSkill::at(0, 0)->key, dodge = CSkill::at(1, 0)->key;
    HeroPlayer& p = addPlayer(5, 5, CLASS_UNUSED);
    Hero& h = *p.hero;
    arm(h, new EdgedWeapon(0, nullptr, 0, 0), EQUIP_WEAPON, HAND_WEAPON);
    Monster& orc = spawn(2, 6, 6);
    Monster& rat = spawn(1, 6, 8);

    // The slot holds the key; its skill number (1) would match nothing.
    h.skillIds()[1] = 1;
    h.skillLevels()[1] = 50;
    h.skillIds()[0] = blade;
    h.skillLevels()[0] = 14;  // 14 / 5 = 2 for each condition that holds
    EXPECT_EQ(CombatBonus(&h, &orc).toHitBonus(), 4);
    EXPECT_EQ(CombatBonus(&h, &rat).toHitBonus(), 2);

    // DODGE of a defending hero against that monster type lowers its damage bonus.
    h.skillIds()[1] = dodge;
    h.skillLevels()[1] = 25;
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    EXPECT_EQ(CombatBonus(&orc, &h).damageBonus(), -5);
    EXPECT_EQ(CombatBonus(&rat, &h).damageBonus(), 0);

    // A slot at or past the number of definitions never counts.
    h.skillIds()[0] = 0;
    h.skillIds()[2] = blade;
    h.skillLevels()[2] = 50;
    EXPECT_EQ(CombatBonus(&h, &orc).toHitBonus(), 0);
}

TEST_F(Bonuses, WeaponsDrawTheirExtraDamage) {
    Monster& m = spawn(2, 6, 6);
    const ItemRequirement* row = treasureSettings().requirement(T_EDGED, 3);
    ASSERT_NE(row, nullptr);
    // A subtype the table has no row for adds nothing and draws nothing.
    for (auto [subtype, extra, draws] : {std::tuple{3, row->third, 1}, std::tuple{99, 0, 0}}) {
        Hero& h = *addPlayer(5, 5 + static_cast<int>(players.size()), CLASS_UNUSED).hero;
        arm(h, new EdgedWeapon(0, nullptr, 0, subtype), EQUIP_WEAPON, HAND_WEAPON);
        ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);
        EXPECT_EQ(CombatBonus(&h, &m).damageBonus(), extra) << subtype;
        EXPECT_EQ(static_cast<int>(rolls.calls().size()), draws) << subtype;
    }
}

}  // namespace
