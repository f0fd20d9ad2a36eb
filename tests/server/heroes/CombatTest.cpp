// Attacks between heroes and monsters: chances and rolls, player killing, damage of 0, the
// attackers' records, kills and the dead, and endurance without overflow.
#include <gtest/gtest.h>

#include <climits>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// A monster whose spell chance and damage the test sets.
class Caster : public Monster {
public:
    Caster(const Location& at, MonsterType* type) : Monster(at, type, nullptr, 0) {}
    // Overriding the two virtuals lets a case fix the chance and damage of spellAttack without a
    // selected spell behind them.
    int spellToHit(Entity*) override { return chance; }
    int spellDamage(Entity*) override { return damage; }
    int chance = 100;
    int damage = 3;
};

class Combat : public CombatFixture {
protected:
    // Rows are filled before a test spawns anything. A test that wants other values sets them
    // ahead of its own spawn.
    Combat() {
        setMonster(1, 4, 100);  // body points
        setMonster(1, 6, 50);   // Strength
        setMonster(2, 4, 100);
    }
};

TEST_F(Combat, RollsHitUpToTheChance) {
    struct Case {
        bool spell;
        int chance, roll;
        bool hits;
    };
    // Melee has a floor that spells lack: a melee chance of 3 still hits on a roll of 5 and first
    // misses on 6, while a spell chance of 3 already misses on 4. A roll equal to the chance hits,
    // as 50 on 50 shows.
    const Case cases[] = {
        {false, 3, 5, true}, {false, 3, 6, false},   {false, 50, 50, true}, {false, 50, 51, false},
        {true, 0, 1, false}, {true, 100, 100, true}, {true, 3, 4, false},
    };
    for (const Case& c : cases) {
        setMonster(1, 7, c.spell ? 0 : c.chance);  // Accuracy: the melee chance on a defence of 0
        auto* attacker = new Caster(Location(region.get(), 5, 5), type(1));
        attacker->chance = c.chance;
        Monster& target = spawn(2, 6, 6);
        Entity* t = &target;
        ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
        // Only the roll against the chance is queued; a further draw, such as the one for damage,
        // falls back to the lowest value.
        rolls.push(c.roll);
        if (c.spell) {
            attacker->spellAttack(&t, 1);
        } else {
            attacker->meleeAttack(&t);
        }
        // The target starts with 100, so a hit shows only if it takes at least 1. Strength 50
        // ensures that for melee and the caster's damage of 3 for spells.
        EXPECT_EQ(target.getBodyPoints() < 100, c.hits) << c.spell << " " << c.chance << " " << c.roll;
        // Both go before the next case, which places a new pair on the same two cells.
        delete attacker;
        delete &target;
    }
}

TEST_F(Combat, HeroesCannotHurtHeroesWithPlayerKillingOff) {
    server().playerKilling = 0;
    HeroPlayer& a = addPlayer(5, 5);
    HeroPlayer& b = addPlayer(6, 6);
    Entity* target = b.hero.get();
    const int aId = a.hero->getSpriteId(), bId = b.hero->getSpriteId();
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);

    rolls.push(100);  // a miss shows
    a.hero->meleeAttack(&target);
    // The last value is 1 for a miss and 0 for a hit. MISSILE_ATTACK has it the other way round: 0
    // below is a miss.
    EXPECT_EQ(b.received(), (std::vector<HeroMsg>{{MsgType::MELEE_RESULT, {aId, bId, 1}, {}}}));
    rolls.push(1);  // a hit shows nothing and does nothing
    a.hero->meleeAttack(&target);
    EXPECT_TRUE(b.received().empty());
    EXPECT_TRUE(a.received().size() == 1);  // the miss only

    rolls.push(100);
    a.hero->missileAttack(&target);
    EXPECT_EQ(b.received(), (std::vector<HeroMsg>{{MsgType::COMBAT_RELEASE, {0}, {}},
                                                  {MsgType::MISSILE_ATTACK, {aId, bId, 0}, {}}}));
    rolls.push(1);
    a.hero->missileAttack(&target);
    EXPECT_TRUE(b.received().empty());
    EXPECT_EQ(b.hero->getBodyPoints(), 900);
}

TEST_F(Combat, HitsOfNoDamage) {
    HeroPlayer& p = addPlayer(5, 5);
    Monster& m = spawn(2, 6, 6);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    Entity* hero = p.hero.get();
    const int mId = m.getSpriteId(), hId = p.hero->getSpriteId();
    // Drops what the setup sent, so that later checks see the attack alone.
    p.received();

    // A monster's missile does no damage: shown as a hit, nothing changes.
    rolls.push(1);
    EXPECT_EQ(m.missileAttack(&hero), 0);
    EXPECT_EQ(only(p.received(), MsgType::MISSILE_ATTACK),
              (std::vector<HeroMsg>{{MsgType::MISSILE_ATTACK, {mId, hId, 1}, {}}}));
    EXPECT_EQ(p.hero->getBodyPoints(), 900);

    // A spell of no damage still counts as a hit on the monster.
    setSpell(40, 9, 1);
    // The hero needs the gem of spell 40 before selecting it, and spellAttack then uses the
    // selected spell.
    ASSERT_EQ(p.hero->addSpellGem(new Gem(0, nullptr, 0, T_GEM, 40)), 1);
    p.hero->selectSpell(40);
    p.received();
    Entity* target = &m;
    rolls.push(1);
    EXPECT_EQ(p.hero->spellAttack(&target, 1), 0);
    // The record is made by the hit itself and not by the damage, so it exists with a total of 0.
    ASSERT_NE(m.findAttackRecord(hId), nullptr);
    EXPECT_EQ(m.findAttackRecord(hId)->total, 0);
    EXPECT_EQ(notes, (std::vector<std::string>{"magic 0"}));
    EXPECT_EQ(typesOf(p.received()),
              (std::vector<int>{MsgType::SPRITE_HIT_POINTS, MsgType::COMBAT_RELEASE, MsgType::SPELL_EFFECT}));
}

TEST_F(Combat, HitsAreRecordedPerAttackerOnlyWhenAsked) {
    HeroPlayer& a = addPlayer(5, 5);
    HeroPlayer& b = addPlayer(7, 7);
    Monster& m = spawn(2, 6, 6);
    Entity* target = &m;
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    // Unarmed, Strength 50, the lowest draw: (1 + 50 * 20 / 100) / 2 = 5 a blow.
    rolls.push({1, 20, 1, 20, 1, 20});
    // Each blow takes two draws: 1 against the chance, then 20 as the percentage of Strength. The
    // division drops the half: 11 / 2 = 5. Two blows give a 10, one gives b 5, and 100 - 15 leaves
    // 85.
    a.hero->meleeAttack(&target);
    a.hero->meleeAttack(&target);
    b.hero->meleeAttack(&target);
    ASSERT_EQ(m.getAttackList().size(), 2u);
    EXPECT_EQ(m.findAttackRecord(a.hero->getSpriteId())->total, 10);
    EXPECT_EQ(m.findAttackRecord(b.hero->getSpriteId())->total, 5);
    EXPECT_EQ(m.getBodyPoints(), 85);
    // b's client also hears of a's blows, so the last result is the one for b's own.
    EXPECT_EQ(only(b.received(), MsgType::MELEE_RESULT).back().ints,
              (std::vector<int>{b.hero->getSpriteId(), m.getSpriteId(), 0}));

    server().recordAttackers = 0;
    // Without emptying the list, the two earlier records would hide whether the next blow added
    // one.
    m.clearAttackList();
    notes.clear();
    rolls.push({1, 20});
    a.hero->meleeAttack(&target);
    EXPECT_TRUE(m.getAttackList().empty());
    // The setting stops the record only; the brain still hears of the damage.
    EXPECT_EQ(notes, (std::vector<std::string>{"melee 5"}));
}

TEST_F(Combat, AKilledMonsterIsAwardedOnceAndRemovedLater) {
    HeroPlayer& killer = addPlayer(5, 5);
    HeroPlayer& other = addPlayer(8, 8);
    // Set ahead of the spawn: the first blow of 5 leaves 1 body point and the second kills.
    setMonster(2, 4, 6);
    Monster& m = spawn(2, 6, 6);
    Entity* target = &m;
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    rolls.push({1, 20, 1, 20});
    killer.hero->meleeAttack(&target);
    killer.received();
    other.received();
    // The attack returns 1 when it kills; a hit that leaves the target alive returns 0.
    EXPECT_EQ(killer.hero->meleeAttack(&target), 1);
    const std::vector<HeroMsg> got = killer.received();
    EXPECT_EQ(typesOf(got),
              (std::vector<int>{MsgType::ENTITY_KILLED, MsgType::EXPERIENCE, MsgType::COMBAT_RELEASE}));
    EXPECT_EQ(got[0].ints, (std::vector<int>{m.getSpriteId(), killer.hero->getSpriteId()}));
    // A bystander hears of the death only; experience and release go to the killer.
    EXPECT_EQ(typesOf(other.received()), (std::vector<int>{MsgType::ENTITY_KILLED}));
    EXPECT_TRUE(m.getAttackList().empty());
    EXPECT_EQ(killer.hero->getKills(), 1);

    // The corpse lies 15 s: blows and missiles at it do nothing at all.
    rolls.push({1, 20, 1});
    // The queued rolls would hit a living target, so the silence comes from its death and not from
    // a miss.
    EXPECT_EQ(killer.hero->meleeAttack(&target), 0);
    EXPECT_EQ(killer.hero->missileAttack(&target), 0);
    EXPECT_TRUE(killer.received().empty());
    EXPECT_EQ(killer.hero->getKills(), 1);

    // Read now, because the region owns the monster and m must not be used once it is removed.
    const int id = m.getSpriteId();
    // The test clock has stood still since the kill, so 14999 ms is the last moment before removal
    // and one more reaches 15000.
    after(14999);
    EXPECT_EQ(region->monsterCount(), 1);
    after(1);
    EXPECT_EQ(region->monsterCount(), 0);
    EXPECT_EQ(other.received(), (std::vector<HeroMsg>{{MsgType::SPRITE_REMOVE, {id}, {}}}));
}

TEST_F(Combat, PlayerKillsCountAndTheDeadDoNotFight) {
    HeroPlayer& a = addPlayer(5, 5);
    HeroPlayer& b = addPlayer(6, 6);
    Entity* target = b.hero.get();
    Entity* back = a.hero.get();
    // Has to exist before the first kill to catch both lines.
    DiagCapture diag;
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    for (int kill = 1; kill <= 2; kill++) {
        // Puts b back among the living with 1 body point, so that the second round is a new kill
        // and the count reaches 2.
        b.hero->setBodyPoints(1);
        rolls.push({1, 20});
        EXPECT_EQ(a.hero->meleeAttack(&target), 1);
        EXPECT_EQ(a.hero->getPlayerKills(), kill);
    }
    EXPECT_EQ(diag.count("My PKills = 1\n"), 1);
    EXPECT_EQ(diag.count("My PKills = 2\n"), 1);
    EXPECT_EQ(b.hero->getActionState(), ACTION_RESPAWN);

    // Dead, b strikes nothing and its commands leave the respawn due.
    a.received();
    rolls.push({1, 20, 1});
    EXPECT_EQ(b.hero->meleeAttack(&back), 0);
    // For a living hero this would set ACTION_MISSILE, and here that would replace the respawn
    // still due.
    b.hero->scheduleMissileAttack(a.hero.get());
    EXPECT_EQ(b.hero->getActionState(), ACTION_RESPAWN);
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(a.hero->getBodyPoints(), 900);
}

TEST_F(Combat, AMonsterThatKillsAHeroEarnsNothing) {
    HeroPlayer& p = addPlayer(5, 5);
    setMonster(1, 7, 100);
    Monster& m = spawn(1, 6, 6);
    p.hero->setBodyPoints(1);
    Entity* target = p.hero.get();
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    // Only the hit is queued: with 1 body point left, even the lowest damage draw kills.
    rolls.push(1);
    p.received();
    EXPECT_EQ(m.meleeAttack(&target), 1);
    EXPECT_TRUE(p.hero->isDead());
    EXPECT_EQ(only(p.received(), MsgType::ENTITY_KILLED).size(), 1u);
    EXPECT_EQ(p.hero->getActionState(), ACTION_RESPAWN);
}

TEST_F(Combat, HugeValuesNeitherOverflowNorWrap) {
    setMonster(1, 6, INT_MAX);  // Strength
    setMonster(1, 4, INT_MAX);
    Monster& m = spawn(1, 6, 6);
    Monster& other = spawn(2, 8, 8);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);
    // The highest draw on a Strength of INT_MAX: a percentage multiplied out in int would pass the
    // limit and could turn negative.
    EXPECT_GT(m.meleeDamage(&other), 0);
    EXPECT_GT(m.meleeDamageEstimate(&other), 0);
    EXPECT_GE(m.meleeEndurance(&other), 0);
    // takeDamage returns the body points left. Here 100 less INT_MAX stops at 0 instead of going
    // negative.
    EXPECT_EQ(other.takeDamage(INT_MAX), 0);
    // Negative damage on full INT_MAX body points must not add 5 and wrap; the value stays as it
    // is.
    EXPECT_EQ(m.takeDamage(-5), INT_MAX);
}

}  // namespace
