// The spell engine on the fake clock: the family table, range and gates, the timed effects that
// take changes back, the single-target outcomes and the area outcomes.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/SpellEngine.h"
#include "server/heroes/Treasure.h"
#include "server/world/MagicSpellEffect.h"
#include "server/world/MonsterSource.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Casts spells directly with castSpell, without client messages, and checks what each family does
// to heroes, monsters, the ground and the timers. A test first writes the spell table's columns
// and places its actors, then casts, reads the state at once and moves the fake clock with after()
// to see an effect end. A return of 1 means that the cast went ahead, not that it changed
// anything; a refusal returns 0. Because received() empties a player's message list, tests call it
// before a step to drop earlier messages. Amounts, ranges and durations stay in the shared table,
// so a later cast in the same test sees them unless they are set again.
class Spells : public CombatFixture {
protected:
    static constexpr int BOLT_SPELL = 1;
    Spells() {
        // Every monster type starts with 100 body points, so the losses below read as 100 minus
        // the amount. A test that needs to tell types apart overwrites a single row.
        for (int t = 0; t < TYPE_ROWS; t++) setMonster(t, 4, 100);  // body points
        // The same wide range for all numbers keeps the range check out of the way; the tests
        // about range or radius lower it for their own spell.
        for (int n = 0; n <= 330; n++) setSpell(n, 3, 20);          // range
    }
    // The table's amount of the spell: columns 10 and 11. A hero caster adds it once more, a
    // hero target once again.
    void setAmount(int n, int amount) {
        // Both columns get one value, so the draw between them has a single outcome and the
        // expected amounts are exact. With 3 in the table, a hero casting at a monster works with
        // 6 and at a hero with 9. A negative amount turns a loss into a gain.
        setSpell(n, 10, amount);
        setSpell(n, 11, amount);
    }
    // The monster is always of type 1, whatever its graphic. The graphic is set separately because
    // the transformation and sparing families choose by it, not by the type.
    Monster& monsterAt(int x, int y, int graphic = 120) {
        Monster& m = spawn(1, x, y);
        m.setGraphicId(graphic);
        return m;
    }
    // Compares the whole list, so a second freeze or any further message, such as new statistics,
    // makes it false.
    static bool frozeOnly(const std::vector<HeroMsg>& msgs) {
        return typesOf(msgs) == std::vector<int>{MsgType::FREEZE_START};
    }
};

// Checks the family and the gates of all numbers from 0 to 330 against a second, handwritten
// table. A change to a spell's family or gates has to be made here as well, or this test fails.
TEST_F(Spells, FamilyTableCoversEveryNumber) {
    using F = SpellFamily;
    // The gates are bits joined in one int and compared as a whole, so a gate too many fails just
    // as a missing one does.
    constexpr int PK = GATE_PLAYER_KILLING, RES = GATE_RESISTANCE, CH = GATE_CHANCE, PE = GATE_PEACEFUL,
                  HO = GATE_HERO_ONLY, MO = GATE_MONSTER_ONLY;
    struct Row {
        int first, last;
        F family;
        int gates;
    };
    // Written out from the design's table, row by row.
    const Row rows[] = {
        {0, 15, F::ATTACK, PK | RES | PE},
        {16, 16, F::AREA_BODY, 0},
        {17, 26, F::ATTACK, PK | RES | PE},
        {27, 37, F::BODY_NOW, 0},
        {38, 42, F::ATTACK, PK | RES | PE},
        {43, 44, F::BODY_NOW, 0},
        {45, 45, F::ATTACK, PK | RES | PE},
        {46, 49, F::BODY_NOW, 0},
        {50, 51, F::ATTACK, PK | RES | PE},
        {52, 53, F::BODY_NOW, 0},
        {54, 55, F::ATTACK, PK | RES | PE},
        {56, 111, F::STAT_LOSS, 0},
        {112, 114, F::STAT_LOSS, HO},
        {115, 115, F::STAT_LOSS, RES | PE | MO},
        {116, 116, F::AREA_CURSE, RES | PE | MO},
        {117, 117, F::STAT_LOSS, RES | PE | MO},
        {118, 118, F::STRENGTH_DRAIN, RES | PE},
        {119, 119, F::AREA_BODY, 0},
        {120, 120, F::ATTACK, PK | RES | PE},
        {121, 123, F::BLINDNESS, 0},
        {124, 126, F::EQUIPMENT_LOSS, RES | PE | HO},
        {127, 128, F::NOTHING, 0},
        {129, 129, F::ATTACK, MO},
        {130, 130, F::ATTACK, RES | PE | MO},
        {131, 132, F::AREA_DAMAGE_SPARING, 0},
        {133, 138, F::HOLD, RES | MO},
        {139, 143, F::IGNORE_CASTER, RES | PE | MO},
        {144, 150, F::FLEE, RES | PE | MO},
        {151, 163, F::TRANSFORM_MONSTER, MO},
        {164, 166, F::KILL_OR_ATTACK, PK | RES | PE},
        {167, 167, F::AREA_KILL_OR_DAMAGE, PK | RES | PE},
        {168, 171, F::KILL_OR_ATTACK, PK | RES | PE},
        {172, 174, F::AREA_KILL_OR_DAMAGE, PK | RES | PE},
        {175, 180, F::SCATTER, 0},
        {181, 181, F::AREA_BODY, 0},
        {182, 193, F::AREA_DAMAGE, PK | RES | PE},
        {194, 196, F::AREA_BODY, 0},
        {197, 197, F::AREA_DAMAGE, PK | RES | PE},
        {198, 199, F::AREA_STAT_GAIN, HO},
        {200, 200, F::AREA_DAMAGE, PK | RES | PE},
        {201, 203, F::AREA_STAT_GAIN, HO},
        {204, 204, F::AREA_DAMAGE, PK | RES | PE},
        {205, 206, F::AREA_STAT_GAIN, HO},
        {207, 207, F::AREA_DAMAGE, PK | RES | PE},
        {208, 208, F::AREA_STAT_GAIN, HO},
        {209, 218, F::AREA_DAMAGE, PK | RES | PE},
        {219, 229, F::AREA_STAT_GAIN, HO},
        {230, 230, F::AREA_DAMAGE, PK | RES | PE},
        {231, 231, F::AREA_BODY, 0},
        {232, 233, F::AREA_STAT_GAIN, HO},
        {234, 234, F::AREA_DAMAGE, PK | RES | PE},
        {235, 240, F::DIVIDED_DAMAGE, PK},
        {241, 242, F::SPELL_BLOCK, MO},
        {243, 243, F::AREA_SPELL_BLOCK, MO},
        {244, 247, F::BODY_TRANSFER, PK | RES | PE},
        {248, 248, F::RELEASE_ARMOUR, HO},
        {249, 249, F::RELEASE_WEAPON, HO},
        {250, 251, F::RELEASE_EQUIPPED, HO},
        {252, 252, F::STAT_LOSS, 0},
        {253, 254, F::AREA_STAT_GAIN, HO},
        {255, 255, F::STAT_LOSS, 0},
        {256, 262, F::SELF_TRANSFORM, 0},
        {263, 268, F::NOTHING, 0},
        {269, 287, F::ATTACK, PK | RES | CH | PE},
        {288, 316, F::STAT_LOSS, 0},
        {317, 317, F::CREATE_ITEM_PROMPT, 0},
        {318, 318, F::SET_MARK, 0},
        {319, 319, F::RECALL, 0},
        {320, 320, F::SET_MARK, 0},
        {321, 321, F::RECALL, 0},
        {322, 322, F::SET_MARK, 0},
        {323, 323, F::RECALL, 0},
        {324, 330, F::NOTHING, 0},
    };
    // The first number that no row has covered yet. After the row 0 to 15 it is 16, so a following
    // row that began at 17 (a gap) or at 15 (an overlap) would stop the test.
    int next = 0;
    for (const Row& r : rows) {
        ASSERT_EQ(r.first, next) << "gap before " << r.first;
        for (int n = r.first; n <= r.last; n++) {
            const SpellFamilyRow got = spellFamilyOf(n);
            EXPECT_EQ(got.family, r.family) << n;
            EXPECT_EQ(got.gates, r.gates) << n;
        }
        next = r.last + 1;
    }
    // The rows must also reach the table's end: the last one ends at 330, which leaves 331.
    EXPECT_EQ(next, 331);
}

TEST_F(Spells, NumbersWithoutEffectOnlyFreeze) {
    Monster& monster = monsterAt(7, 7);
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    // Both ends of each of the three ranges that have the family NOTHING: 127 to 128, 263 to 268
    // and 324 to 330.
    for (int n : {127, 128, 263, 268, 324, 330}) {
        // An amount other than 0 shows that these numbers ignore it: the monster below keeps its
        // 100 body points.
        setAmount(n, 10);
        EXPECT_EQ(castSpell(n, caster.hero.get(), target.hero.get()), 1) << n;
        // The clock stands still through the loop, so from the second number on the target is
        // already frozen. Each cast is accepted all the same and sends its own FREEZE_START.
        const auto got = target.received();
        EXPECT_TRUE(frozeOnly(got)) << n << " " << ::testing::PrintToString(got);
        const auto casterGot = caster.received();
        EXPECT_TRUE(casterGot.empty()) << n << " " << ::testing::PrintToString(casterGot);
        EXPECT_EQ(castSpell(n, caster.hero.get(), &monster), 1);
        EXPECT_EQ(monster.getFrozen(), 1);
        EXPECT_EQ(monster.getBodyPoints(), 100);
        EXPECT_TRUE(notes.empty());
    }
    // The freeze ends after 1200 ms with FREEZE_END.
    after(1199);
    EXPECT_EQ(target.hero->getFrozen(), 1);
    after(1);
    EXPECT_EQ(target.hero->getFrozen(), 0);
    // Six freezes on the same hero end with one FREEZE_END, not with six.
    EXPECT_EQ(typesOf(target.received()), std::vector<int>{MsgType::FREEZE_END});
    EXPECT_EQ(monster.getFrozen(), 0);
    // Out of the table, no target and a dead target are refused.
    EXPECT_EQ(castSpell(331, caster.hero.get(), &monster), 0);
    EXPECT_EQ(castSpell(-1, caster.hero.get(), &monster), 0);
    EXPECT_EQ(castSpell(1, caster.hero.get(), nullptr), 0);
}

// Takes the range from the measured distance rather than from a fixed number, so the test holds
// whatever unit distanceTo uses. Spell 127 does nothing but freeze, which makes the freeze the
// sign that the cast reached its target.
TEST_F(Spells, RangeIsColumnThreeInclusive) {
    HeroPlayer& caster = addPlayer(10, 10);
    Monster& near = monsterAt(10, 18);
    Monster& far = monsterAt(10, 20);
    const int range = caster.hero->distanceTo(&near);
    // Without a real difference between the two distances the refusal below would prove nothing.
    ASSERT_GT(caster.hero->distanceTo(&far), range);
    setSpell(127, 3, range);
    EXPECT_EQ(castSpell(127, caster.hero.get(), &near), 1);
    EXPECT_EQ(near.getFrozen(), 1);
    EXPECT_EQ(castSpell(127, caster.hero.get(), &far), 0);
    EXPECT_EQ(far.getFrozen(), 0);
}

// A cast stopped by one of these gates must leave no trace: no freeze, no message to the target
// and no scheduled cast on the caster. A check moved behind the freeze would still return 0 but
// would leave the target frozen.
TEST_F(Spells, PlayerKillingAndPeacefulGatesComeBeforeTheFreeze) {
    server().playerKilling = 0;
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    setAmount(1, 10);
    EXPECT_EQ(castSpell(1, caster.hero.get(), target.hero.get()), 0);
    EXPECT_EQ(target.hero->getFrozen(), 0);
    EXPECT_TRUE(target.received().empty());
    EXPECT_FALSE(caster.hero->getActionRequest().isQueued());

    // A healing spell passes: its table amount is negative.
    setAmount(2, -10);
    // Player killing is still off here and spell 2 is in the same family as spell 1, so only the
    // sign of the amount decides.
    EXPECT_EQ(castSpell(2, caster.hero.get(), target.hero.get()), 1);
    EXPECT_EQ(target.hero->getFrozen(), 1);
    EXPECT_TRUE(frozeOnly(target.received()));

    // On a peaceful map no hero is a target of the families with that gate.
    server().playerKilling = 1;
    caster.client.peacefulMap = 1;
    // Clears the freeze left by the healing cast; otherwise the check after the refused cast would
    // read the old one.
    target.hero->setFrozen(0);
    EXPECT_EQ(castSpell(1, caster.hero.get(), target.hero.get()), 0);
    EXPECT_EQ(target.hero->getFrozen(), 0);
    // Spell 56 belongs to STAT_LOSS without gates, so the peaceful map does not stop it although
    // the target is the same hero.
    EXPECT_EQ(castSpell(56, caster.hero.get(), target.hero.get()), 1);  // no such gate
}

// The margin is the caster's Concentration minus the target's, and a cast gets through when the
// roll is below it. The test calls checkSpellResist by itself first, then shows what a resisted
// cast does inside castSpell.
TEST_F(Spells, ResistanceByClassAndConcentration) {
    HeroPlayer& reaver = addPlayer(5, 5, CLASS_REAVER);
    HeroPlayer& knight = addPlayer(5, 7, CLASS_KNIGHT);
    HeroPlayer& target = addPlayer(6, 6);
    reaver.hero->base().concentration = 50;
    target.hero->base().concentration = 50;
    setSpell(133, 10, 0);
    // Once the pushed rolls are used up, each further draw gives its lowest value, the best one
    // for the caster. A resisted cast then comes from the margin and not from bad luck.
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    // A Reaver no stronger than the target is resisted even by the lowest roll.
    EXPECT_EQ(checkSpellResist(reaver.hero.get(), target.hero.get()), 0);
    EXPECT_EQ(reaver.received(), (std::vector<HeroMsg>{{MsgType::SPELL_RESISTED, {137, 5, 5}, {}}}));
    // A knight is never resisted and rolls nothing.
    EXPECT_EQ(checkSpellResist(knight.hero.get(), target.hero.get()), 1);
    // The one call is the Reaver's; the knight's check has added none. A roll made for the knight
    // would shift the scripted rolls that follow.
    EXPECT_EQ(rolls.calls().size(), 1u);
    // Against a monster only its Concentration modifier counts: a margin of 50 - 10.
    Monster& m = monsterAt(7, 7);
    m.setConcentrationMod(10);
    // The two sides of the margin of 40: 39 passes and 40 is resisted.
    rolls.push({39, 40});
    EXPECT_EQ(checkSpellResist(reaver.hero.get(), &m), 1);
    EXPECT_EQ(checkSpellResist(reaver.hero.get(), &m), 0);
    // A resisted hold changes nothing but the freeze; the cast still went ahead.
    m.setConcentrationMod(60);
    reaver.received();
    EXPECT_EQ(castSpell(133, reaver.hero.get(), &m), 1);
    EXPECT_EQ(m.getHoldFlag(), 0);
    EXPECT_EQ(m.getFrozen(), 1);
    EXPECT_EQ(countOf(reaver.received(), MsgType::SPELL_RESISTED), 1);
}

// The effect needs a timer of its own. If it used the monster's action request, the cast would
// either stop the walk or be lost at the next step. Here duration B is plain seconds: 5 in the
// table ends at 5000 ms, without the caster's doubling that duration A gets.
TEST_F(Spells, BlindnessOnAWalkingMonsterIsGivenBack) {
    HeroPlayer& caster = addPlayer(5, 5);
    Monster& m = monsterAt(6, 10);
    setSpell(121, 7, 5);  // duration B
    // A goal far down the map gives the monster a walk to be busy with when the spell lands.
    m.getPath().addStep(6, 30);
    m.continuePath();
    ASSERT_TRUE(m.getActionRequest().isQueued());
    EXPECT_EQ(castSpell(121, caster.hero.get(), &m), 1);
    EXPECT_EQ(m.getAccuracyMod(), -20);
    // The monster's own timer goes on: it still walks.
    EXPECT_TRUE(m.getActionRequest().isQueued());
    after(4999);
    EXPECT_EQ(m.getAccuracyMod(), -20);
    after(1);
    EXPECT_EQ(m.getAccuracyMod(), 0);
    EXPECT_EQ(m.pendingSpellEffects(), 0);
}

// Losses add up, and each effect later gives back its own amount instead of restoring a remembered
// value. Restoring would go wrong when two effects overlap, as they do here.
TEST_F(Spells, TwoStatLossesBothRevertAndAHeroIsRecalculated) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    setSpell(56, 9, 1);  // Strength
    setSpell(56, 5, 2);  // duration A: doubled by the caster's bonus, again by the target's
    setAmount(56, 3);
    Monster& m = monsterAt(7, 7);
    castSpell(56, caster.hero.get(), &m);  // amount 6, 4 s
    after(1000);
    // The first loss runs from 0 to 4000 ms and the second from 1000 to 5000 ms. The modifier
    // therefore goes from -12 to -6 at 4000 and to 0 at 5000.
    castSpell(56, caster.hero.get(), &m);
    EXPECT_EQ(m.getStrengthMod(), -12);
    after(3000);
    EXPECT_EQ(m.getStrengthMod(), -6);
    after(1000);
    EXPECT_EQ(m.getStrengthMod(), 0);

    const int before = target.hero->getStrength();
    target.hero->base().strength = 1000;
    // The total is computed from the base values, so it has to be recalculated after the base is
    // written directly; otherwise the comparison value would be stale.
    target.hero->recalcStats(0);
    const int full = target.hero->getStrength();
    // A hero target counts the table value once more: 3 + 3 + 3 = 9 for the amount, and 2 s
    // doubled twice is 8 s.
    castSpell(56, caster.hero.get(), target.hero.get());  // amount 9, 8 s
    EXPECT_EQ(target.hero->bonus().strength, -9);
    EXPECT_LT(target.hero->getStrength(), full);
    EXPECT_GE(countOf(target.received(), MsgType::HERO_STATS), 1);
    after(8000);
    EXPECT_EQ(target.hero->bonus().strength, 0);
    EXPECT_EQ(target.hero->getStrength(), full);
    (void)before;

    // A statistic outside 0..6 changes nothing and leaves no effect.
    setSpell(57, 9, 7);
    // The amount is not 0, so a missing effect can only come from the statistic being out of
    // range.
    setAmount(57, 3);
    castSpell(57, caster.hero.get(), &m);
    EXPECT_EQ(m.pendingSpellEffects(), 0);
}

// A dead hero waits for its respawn on its action request. A spell that froze it or reset its
// state could lose that request, and the hero would stay dead; the cast is therefore refused
// before anything is touched.
TEST_F(Spells, ADeadTargetIsRefusedAndItsRespawnStaysDue) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    target.hero->setBodyPoints(0);
    target.hero->die();
    ASSERT_EQ(target.hero->getActionState(), ACTION_RESPAWN);
    target.received();
    EXPECT_EQ(castSpell(121, caster.hero.get(), target.hero.get()), 0);
    EXPECT_EQ(target.hero->getActionState(), ACTION_RESPAWN);
    EXPECT_TRUE(target.hero->getActionRequest().isQueued());
    EXPECT_EQ(target.hero->bonus().accuracy, 0);
    EXPECT_TRUE(target.received().empty());
}

// Follows one transformation from cast to end, with a save, a newly selected spell and a walk in
// between, none of which may disturb its end. Duration B of 6 means 6000 ms, reached here by waits
// of 2000, 3999 and 1.
TEST_F(Spells, SelfTransformationEndsWithTheEarlierFigure) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_REAVER);
    Hero& h = *p.hero;
    h.setGraphic(33);
    h.setGender(1);
    setSpell(257, 7, 6);  // duration B
    HeroPlayer& other = addPlayer(8, 8, CLASS_REAVER);
    EXPECT_EQ(castSpell(257, &h, other.hero.get()), 0);  // only on itself
    EXPECT_EQ(castSpell(257, &h, &h), 1);
    EXPECT_EQ(h.getGraphic(), 4);
    EXPECT_EQ(h.getTransformed(), 1);
    EXPECT_EQ(h.getGender(), 1);
    auto msgs = p.received();
    ASSERT_NE(findMsg(msgs, MsgType::SPRITE_TRANSFORM), nullptr);
    EXPECT_EQ(findMsg(msgs, MsgType::SPRITE_TRANSFORM)->ints, (std::vector<int>{h.getSpriteId(), 4}));
    // Refused although it is a different number of the family: while the flag is set, the figure
    // to return to must stay 33 and not become 4.
    EXPECT_EQ(castSpell(256, &h, &h), 0);  // already transformed
    // A save meanwhile keeps the hero's own figure.
    CharacterRecord saved;
    characterRecordOf(h, saved);
    // The hero shows graphic 4 at this moment, so the record has to take the figure kept aside.
    // Otherwise a hero loaded from this save would keep the borrowed figure.
    EXPECT_EQ(saved.graphic, 33);
    // The end casts nothing at the hero, whatever spell it has selected by then.
    setSpell(BOLT_SPELL, 10, 50);
    setSpell(BOLT_SPELL, 11, 50);
    auto* bolt = new Gem(0, nullptr, 0, T_GEM, BOLT_SPELL);
    ASSERT_EQ(h.addSpellGem(bolt), 1);
    h.selectSpell(BOLT_SPELL);
    after(2000);
    const int body = h.getBodyPoints();
    const int mana = h.getManaPoints();
    // The hero's own casts and steps do not take the place of the end.
    h.getPath().addStep(5, 7);
    h.continuePath();
    after(3999);
    EXPECT_EQ(h.getTransformed(), 1);
    p.received();
    after(1);
    EXPECT_EQ(h.getTransformed(), 0);
    // Leaves time for a late cast to land before the body and mana points are compared.
    after(2000);
    EXPECT_EQ(h.getBodyPoints(), body);
    EXPECT_EQ(h.getManaPoints(), mana);
    EXPECT_EQ(h.getGraphic(), 33);
    EXPECT_EQ(h.getGender(), 1);
    msgs = p.received();
    ASSERT_NE(findMsg(msgs, MsgType::SPRITE_TRANSFORM_END), nullptr);
    EXPECT_EQ(findMsg(msgs, MsgType::SPRITE_TRANSFORM_END)->ints, (std::vector<int>{h.getSpriteId(), 33}));
    // Other classes cannot transform.
    HeroPlayer& knight = addPlayer(9, 9);
    EXPECT_EQ(castSpell(256, knight.hero.get(), knight.hero.get()), 0);
}

// Effects hold on to their target, so a monster that is deleted has to take its pending effects
// with it. The two casts leave one timed loss of each kind.
TEST_F(Spells, AnEffectOnAMonsterThatWentDoesNothing) {
    HeroPlayer& caster = addPlayer(5, 5);
    setSpell(58, 9, 2);
    setSpell(58, 5, 3);
    setAmount(58, 5);
    auto* m = &monsterAt(7, 7);
    castSpell(58, caster.hero.get(), m);
    castSpell(121, caster.hero.get(), m);
    ASSERT_EQ(m->pendingSpellEffects(), 2);
    delete m;
    after(60000);  // nothing fires on freed memory, nothing leaks
    // This counts every pending time request, so the monster's freeze must be gone as well as its
    // two effects.
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 0);
}

// Covers both limits of the immediate change. A heal stops at the maximum but never pulls down a
// hero who is already above it, and damage that reaches 0 starts a death.
TEST_F(Spells, BodyPointsChangedAtOnce) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    // A heal on a hero above its maximum leaves it there.
    setAmount(27, -5);
    target.hero->setBodyPoints(target.hero->getMaxBodyPoints() + 10);
    const int above = target.hero->getBodyPoints();
    EXPECT_EQ(castSpell(27, caster.hero.get(), target.hero.get()), 1);
    EXPECT_EQ(target.hero->getBodyPoints(), above);
    // A heal below the maximum stops there, and the hero hears HIT_POINTS.
    target.hero->setBodyPoints(target.hero->getMaxBodyPoints() - 3);
    target.received();
    castSpell(27, caster.hero.get(), target.hero.get());
    EXPECT_EQ(target.hero->getBodyPoints(), target.hero->getMaxBodyPoints());
    const auto healed = target.received();
    const HeroMsg* hp = findMsg(healed, MsgType::HIT_POINTS);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->ints[0], target.hero->getMaxBodyPoints());
    // Damage to 0 kills a monster: it is removed later.
    setAmount(28, 50);
    Monster& m = monsterAt(7, 7);
    EXPECT_EQ(castSpell(28, caster.hero.get(), &m), 1);  // 100 of 100
    // The monster object is still there after its death, in the state MONSTER_DELETE, so it can be
    // read here; its removal comes with a later timer.
    EXPECT_TRUE(m.isDead());
    EXPECT_EQ(m.getActionState(), MONSTER_DELETE);
    EXPECT_GE(countOf(caster.received(), MsgType::ENTITY_KILLED), 1);
}

TEST_F(Spells, SingleTargetStatesOfMonsters) {
    HeroPlayer& caster = addPlayer(5, 5);
    Monster& m = monsterAt(7, 7);
    setAmount(144, 6);
    castSpell(133, caster.hero.get(), &m);
    EXPECT_EQ(m.getHoldFlag(), 1);
    castSpell(139, caster.hero.get(), &m);
    EXPECT_EQ(m.getIgnoredEntity(), caster.hero->getSpriteId());
    castSpell(144, caster.hero.get(), &m);
    EXPECT_EQ(m.getFleeSteps(), 12);  // the amount with the caster's bonus
    castSpell(241, caster.hero.get(), &m);
    EXPECT_EQ(m.getSpellBlock(), 1);
    // None of these takes a hero.
    HeroPlayer& other = addPlayer(8, 8);
    // The hold is for monsters only, yet the cast at a hero returns 1. That gate withholds the
    // effect and does not refuse the cast.
    EXPECT_EQ(castSpell(133, caster.hero.get(), other.hero.get()), 1);

    // A transformation gives the new type's brain, figure and body points; the graphic decides.
    setMonster(0, 4, 40);
    Monster& wolf = monsterAt(9, 9, 127);
    // Kept only to compare addresses. The transformation replaces the brain, so a pointer taken
    // before it must not be used afterwards.
    const AI_Monster* oldBrain = wolf.getBrain();
    EXPECT_EQ(castSpell(151, caster.hero.get(), &wolf), 1);
    EXPECT_EQ(wolf.getGraphicId(), 134);
    EXPECT_EQ(wolf.getSpriteGraphic(), 134);
    EXPECT_EQ(wolf.getBodyPoints(), 40);
    EXPECT_NE(wolf.getBrain(), oldBrain);
    EXPECT_EQ(wolf.getMonsterType(), 1);
    // Same type and same spell as the wolf, but graphic 145 is not one that spell 151 changes.
    Monster& bear = monsterAt(11, 11, 145);
    castSpell(151, caster.hero.get(), &bear);
    EXPECT_EQ(bear.getGraphicId(), 145);
}

// The released item changes hands completely: the slot is empty, the item has no holder any more,
// and the region counts it as treasure. A missing step would leave it lost or owned twice.
TEST_F(Spells, ReleasesPutTheItemOnTheGround) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    Hero& h = *target.hero;
    EXPECT_EQ(castSpell(249, caster.hero.get(), &h), 0);  // nothing to release
    auto* bow = new MissileWeapon(0, nullptr, 0, 0);
    h.base().strength = h.base().dexterity = 1000;
    ASSERT_TRUE(h.placeBackpackItem(bow, 0));
    ASSERT_EQ(h.swapEquipment(EQUIP_MISSILE, 0), 1);
    target.received();
    EXPECT_EQ(castSpell(249, caster.hero.get(), &h), 1);
    EXPECT_EQ(h.getEquipment(EQUIP_MISSILE), nullptr);
    EXPECT_EQ(region->treasureCount(), 1);
    EXPECT_EQ(bow->getHolder(), nullptr);
    const auto seen = target.received();
    EXPECT_EQ(countOf(seen, MsgType::MAP_CELL_CHANGE), 1);
}

// The numbers 318 to 323 form three pairs of mark and recall, one pair for each stored mark: 320
// and 321 use mark 1. The mark takes the target's cell, here the monster's (7, 9) and not the
// caster's (5, 5).
TEST_F(Spells, MarksAndRecall) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    Monster& m = monsterAt(7, 9);
    EXPECT_EQ(castSpell(319, &h, &h), 1);  // nothing marked: nothing sent
    EXPECT_EQ(findMsg(p.received(), MsgType::RETURN_POSITION), nullptr);
    EXPECT_EQ(castSpell(320, &h, &m), 1);
    EXPECT_EQ(h.mark(1).x, 7);
    EXPECT_EQ(h.mark(1).y, 9);
    EXPECT_EQ(std::string(h.mark(1).map.getText()), "Heroes");
    p.received();
    EXPECT_EQ(castSpell(321, &h, &h), 1);
    const auto recalled = p.received();
    const HeroMsg* back = findMsg(recalled, MsgType::RETURN_POSITION);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, (HeroMsg{MsgType::RETURN_POSITION, {7, 9}, {"Heroes"}}));
    // The TELEPORT that answers it is granted.
    EXPECT_TRUE(p.client.travel.takeGrant(7, 9, "Heroes"));
}

// The search for a free cell must end even when there is none, so it gives up after SCATTER_TRIES
// and leaves the target in place. Each try draws twice, for distance and direction.
TEST_F(Spells, ScatterInAOneCellClearingStaysAfterTheBoundedTries) {
    HeroPlayer& caster = addPlayer(18, 18);
    Monster& m = monsterAt(20, 20);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            if (x != 20 || y != 20) region->cellAt(x, y).setWalkable(false);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);
    EXPECT_EQ(castSpell(175, caster.hero.get(), &m), 1);
    EXPECT_EQ(m.getLocation().getX(), 20);
    EXPECT_EQ(m.getLocation().getY(), 20);
    EXPECT_EQ(rolls.calls().size(), 2u * SCATTER_TRIES + 1);  // with the amount's draw
    // In the open the target lands on a walkable free cell within 10 cells.
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) region->cellAt(x, y).setWalkable(true);
    rolls.push({4, 4});  // 4 cells in direction 4
    EXPECT_EQ(castSpell(176, caster.hero.get(), &m), 1);
    // Direction 4 runs along growing x: 20 + 4 = 24, with y unchanged.
    EXPECT_EQ(m.getLocation().getX(), 24);
    EXPECT_EQ(m.getLocation().getY(), 20);
}

TEST_F(Spells, DividedDamageShares) {
    struct Case {
        int amount, count, share;
    };
    // The share is rounded and kept between 1 and 75: 10 / 4 = 2.5 gives 3, 1000 / 2 = 500 is cut
    // to 75, and 0 or a negative amount still gives 1.
    for (const Case& c : {Case{10, 4, 3}, Case{1000, 2, 75}, Case{0, 3, 1}, Case{-5, 1, 1}, Case{7, 1, 7}})
        EXPECT_EQ(dividedDamageShare(c.amount, c.count), c.share) << c.amount << "/" << c.count;

    // 10 among the target and three more: each other monster loses 3, the target's loss is
    // the caster's scheduled cast.
    SCOPED_TRACE("cast");
    setAmount(235, 5);
    setSpell(235, 4, 3);
    HeroPlayer& caster = addPlayer(5, 5);
    Monster& target = monsterAt(10, 10);
    Monster& a = monsterAt(11, 10);
    Monster& b = monsterAt(10, 12);
    Monster& dead = monsterAt(9, 10);
    dead.setBodyPoints(0);
    Monster& away = monsterAt(30, 30);
    EXPECT_EQ(castSpell(235, caster.hero.get(), &target), 1);
    // The others lose their share during the cast, but the target's body points are unchanged
    // until the caster's queued request runs.
    EXPECT_EQ(target.getBodyPoints(), 100);
    EXPECT_EQ(a.getBodyPoints(), 97);
    EXPECT_EQ(b.getBodyPoints(), 97);
    EXPECT_EQ(away.getBodyPoints(), 100);
    EXPECT_TRUE(caster.hero->getActionRequest().isQueued());
}

// The radius includes its edge. It is set to the exact distance of one hero, and another stands
// just beyond it. Unlike duration A, the 10 s of duration B are not doubled by the heroes.
TEST_F(Spells, AreaStatGainReachesAHeroAtTheRadius) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(10, 10);
    HeroPlayer& edge = addPlayer(10, 16);
    HeroPlayer& beyond = addPlayer(10, 18);
    const int radius = Region::distance(10, 10, 10, 16);
    ASSERT_LT(radius, Region::distance(10, 10, 10, 18));
    setSpell(198, 4, radius);
    setSpell(198, 9, 4);  // Defense
    setSpell(198, 7, 10);
    setAmount(198, -2);  // a gain: -2 for the caster, -2 for the target hero, drawn -2
    EXPECT_EQ(castSpell(198, caster.hero.get(), target.hero.get()), 1);
    EXPECT_EQ(target.hero->bonus().defense, 6);
    EXPECT_EQ(edge.hero->bonus().defense, 6);
    EXPECT_EQ(beyond.hero->bonus().defense, 0);
    after(10000);
    EXPECT_EQ(target.hero->bonus().defense, 0);
    EXPECT_EQ(edge.hero->bonus().defense, 0);
}

// The amount is worked out once, from the caster and the central target, and then applied to
// everyone in reach. The monster therefore gains the full 30, though as the target itself it would
// get only 20.
TEST_F(Spells, AreaHealingOnAHeroHealsMonstersToo) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(10, 10);
    target.hero->setBodyPoints(100);
    Monster& m = monsterAt(11, 11);
    m.setBodyPoints(50);
    setSpell(16, 4, 5);
    setAmount(16, -10);  // -30 with both heroes' bonuses
    EXPECT_EQ(castSpell(16, caster.hero.get(), target.hero.get()), 1);
    EXPECT_EQ(target.hero->getBodyPoints(), 130);
    EXPECT_EQ(m.getBodyPoints(), 80);
    EXPECT_EQ(notes, std::vector<std::string>{"magic -30"});
}

// A spared graphic counts in two places. At the centre it reduces the whole cast to a freeze, so
// even its neighbours are unhurt; near another centre it is merely left out. The amount is 20
// doubled, hence 100 - 40 = 60.
TEST_F(Spells, SparedGraphicsOnlyFreeze) {
    HeroPlayer& caster = addPlayer(5, 5);
    Monster& m = monsterAt(10, 10, 124);
    setAmount(131, 20);
    setSpell(131, 4, 5);
    Monster& other = monsterAt(11, 10);
    EXPECT_EQ(castSpell(131, caster.hero.get(), &m), 1);
    EXPECT_EQ(m.getFrozen(), 1);
    EXPECT_EQ(other.getBodyPoints(), 100);
    EXPECT_FALSE(caster.hero->getActionRequest().isQueued());
    // Another graphic at the centre: the others lose the amount, the target waits for the cast.
    Monster& centre = monsterAt(12, 12);
    EXPECT_EQ(castSpell(131, caster.hero.get(), &centre), 1);
    EXPECT_EQ(centre.getBodyPoints(), 100);
    EXPECT_EQ(other.getBodyPoints(), 60);
    EXPECT_EQ(m.getBodyPoints(), 100);  // graphic 124 is spared
}

TEST_F(Spells, AreaDamageSparesHeroesWithoutPlayerKillingAndKillsMonsters) {
    server().playerKilling = 0;
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& bystander = addPlayer(10, 11);
    MonsterSourceType sourceType;
    sourceType.setRespawnMinutes(1);
    sourceType.setEntry(0, 0, type(1), 1);
    MonsterSource* source = region->addMonsterSource(&sourceType, Location(region.get(), 10, 10));
    // Lets the source's first, already due spawn happen.
    after(0);
    ASSERT_EQ(region->monsterCount(), 1);
    PtrListItem* c;
    Monster* m = region->firstMonster(c);
    setAmount(182, 50);  // 100 with the caster's bonus
    setSpell(182, 4, 8);
    EXPECT_EQ(castSpell(182, caster.hero.get(), m), 1);
    EXPECT_EQ(bystander.hero->getBodyPoints(), 900);
    EXPECT_TRUE(m->isDead());
    EXPECT_EQ(countOf(bystander.received(), MsgType::ENTITY_KILLED), 1);  // the region sees the death
    // The source still counts the dead monster until it is removed, and only then can the wait for
    // a replacement begin. Freeing the place at death would bring the next monster too early.
    EXPECT_EQ(source->liveCount(0), 1);
    after(15000);
    EXPECT_EQ(source->liveCount(0), 0);
    after(60000);
    EXPECT_EQ(source->liveCount(0), 1);

    // With player killing on the bystander is hurt too.
    server().playerKilling = 1;
    // The first monster has been removed by now, so the old pointer is no longer valid and the
    // replacement has to be fetched.
    m = region->firstMonster(c);
    setAmount(182, 10);
    EXPECT_EQ(castSpell(182, caster.hero.get(), m), 1);
    // 10 doubled is 20, so the hero goes from 900 to 880. The central monster loses its 20 within
    // the cast too, unlike the target of divided damage.
    EXPECT_EQ(bystander.hero->getBodyPoints(), 880);
    EXPECT_EQ(m->getBodyPoints(), 80);
}

TEST_F(Spells, AQuarterOfTheKillSpellsKill) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& bystander = addPlayer(10, 12);
    setSpell(167, 4, 5);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);
    struct Case {
        int spell, roll;
        bool kills;
    };
    // A roll of 25 still kills and 26 does not, for both families. The area kill comes last
    // because the bystander dies in it and is not brought back, while the earlier cases expect it
    // alive.
    for (const Case& c :
         {Case{164, 25, true}, Case{164, 26, false}, Case{167, 26, false}, Case{167, 25, true}}) {
        Monster& m = monsterAt(10, 10);
        Monster& near = monsterAt(11, 10);
        rolls.push(c.roll);
        EXPECT_EQ(castSpell(c.spell, caster.hero.get(), &m), 1);
        EXPECT_EQ(m.isDead(), c.kills) << c.spell << " " << c.roll;
        // Area kill takes everyone around but the caster; area damage of 0 hurts nobody.
        EXPECT_EQ(near.isDead(), c.kills && c.spell == 167) << c.spell << " " << c.roll;
        EXPECT_EQ(bystander.hero->isDead(), c.kills && c.spell == 167);
        EXPECT_FALSE(caster.hero->isDead());
        // The next case places its monsters on the same two cells, so these must be gone or they
        // would be caught in its area.
        delete &m;
        delete &near;
    }
}

// The same loss of 6 is applied in two ways: the target's is a timed effect that is given back
// after 4 s, while the neighbours' is written without a timer and stays.
TEST_F(Spells, AreaCurseMarksTheOthersForGoodAndTheTargetForAWhile) {
    HeroPlayer& caster = addPlayer(5, 5);
    caster.hero->setManaPoints(50);
    setSpell(116, 2, 7);  // mana
    setSpell(116, 3, 6);  // range, and the radius after the caster's bonus: 12
    setSpell(116, 9, 4);  // Defense
    setSpell(116, 5, 2);  // duration A of the target's loss: 4 s
    setAmount(116, 3);    // 6 with the caster's bonus
    Monster& target = monsterAt(8, 8);
    Monster& near = monsterAt(9, 8);
    Monster& far = monsterAt(8, 39);
    EXPECT_EQ(castSpell(116, caster.hero.get(), &target), 1);
    // The mana is taken once for the whole area: 50 - 7 = 43.
    EXPECT_EQ(caster.hero->getManaPoints(), 43);
    EXPECT_EQ(target.getDefenseMod(), -6);
    EXPECT_EQ(near.getDefenseMod(), -6);
    EXPECT_EQ(far.getDefenseMod(), 0);
    EXPECT_EQ(notes, std::vector<std::string>{"magic 6"});
    after(4000);
    EXPECT_EQ(target.getDefenseMod(), 0);
    EXPECT_EQ(near.getDefenseMod(), -6);
}

TEST_F(Spells, EquipmentLossAndBodyTransfer) {
    HeroPlayer& caster = addPlayer(5, 5);
    HeroPlayer& target = addPlayer(6, 6);
    Hero& h = *target.hero;
    h.base().strength = h.base().dexterity = 1000;
    auto* bow = new MissileWeapon(0, nullptr, 0, 0);
    ASSERT_TRUE(h.placeBackpackItem(bow, 0));
    ASSERT_EQ(h.swapEquipment(EQUIP_MISSILE, 0), 1);
    // Spell 125 takes the weapon only: the bow stays.
    EXPECT_EQ(castSpell(125, caster.hero.get(), &h), 1);
    EXPECT_EQ(h.getEquipment(EQUIP_MISSILE), bow);
    // Spells 124 and 126 draw slots until one holds an item.
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    rolls.push({0, 2, 4});
    EXPECT_EQ(castSpell(124, caster.hero.get(), &h), 1);
    EXPECT_EQ(h.getEquipment(EQUIP_MISSILE), nullptr);
    EXPECT_EQ(region->treasureCount(), 1);
    // With nothing left to lose the draws end.
    EXPECT_EQ(castSpell(126, caster.hero.get(), &h), 1);

    // Body transfer: the monster's maximum rises, the caster's Body bonus falls, for good.
    setAmount(244, 10);  // 20 with the caster's bonus
    Monster& m = monsterAt(7, 7);
    EXPECT_EQ(castSpell(244, caster.hero.get(), &m), 1);
    EXPECT_EQ(m.getMaxBodyPointsMod(), 20);
    EXPECT_EQ(caster.hero->bonus().body, -20);
    // No gate stops this cast, so it returns 1, but neither side changes: the caster's bonus stays
    // at -20 instead of falling further.
    EXPECT_EQ(castSpell(244, caster.hero.get(), &h), 1);  // a hero target: nothing
    EXPECT_EQ(caster.hero->bonus().body, -20);
}

}  // namespace
