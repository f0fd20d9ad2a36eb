// The rule-driven brains of the monster kinds: what each does when attacked, shot at, cast at,
// called for help or at the end of a walk, their decisions over one or several heroes, and the
// chiefs, scouts, pairs and route home of the kinds that organise their groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ai/AI_Hammet.h"
#include "server/ai/AI_Lich.h"
#include "server/ai/AI_Lizcanth.h"
#include "server/ai/AI_Scevan.h"
#include "server/ai/AI_Template.h"
#include "server/ai/GroupRoles.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "tests/support/BrainWorld.h"
#include "tests/support/DiagCapture.h"

namespace {

// Checks the brains derived from AI_Template, mostly through the steps they record. Scene fills in
// a monster's table row and adds it, stepsOf records during one call, and the big tables compare
// the steps with those expected for each kind, event and distance. A second test holds the
// recorded steps against what the bodies do, which the step tables rely on. The later tests look
// at decisions, and at roles and routes, part of which live in GroupRoles::shared() and outlast a
// world, so tests that use it reset it.
constexpr int SPELL = 5;

struct Cell {
    int x, y;
};
constexpr Cell ORIGIN{20, 30};

// Returns a new cell n steps away; from is a copy, so calls can be nested, as in the test with the
// zombie's leader.
Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

Cell destinationOf(const Entity* e) {
    // Starts off the map, so a body without a destination cannot seem to head for a real cell.
    Cell c{-1, -1};
    e->getDestination(c.x, c.y);
    return c;
}

using Steps = std::vector<std::string>;

// A world with monsters of any type (50 body points, a spell with a reach of 20 when asked).
struct Scene {
    explicit Scene(BrainWorld& world) : w(world) {}
    Monster* monster(int type, Cell c, bool spell = false) {
        // The table row is written before the monster is added, so its body starts with 50 points.
        // This also overwrites a value a test has set earlier for the same type.
        w.setMonster(type, 4, 50);
        // Without a spell the casts fail and record 0, which lets a test see what the brain falls
        // back on.
        if (spell) {
            w.setMonster(type, 11, SPELL);
            w.server().dataTables.setCell(SPELL_TABLE, SPELL, 3, 20);
        }
        return w.addMonster(type, c.x, c.y);
    }
    Hero* hero(Cell c, int characterClass = CLASS_KNIGHT, int bodyPoints = 100, int gold = 0) {
        return w.addHero(c.x, c.y, characterClass, bodyPoints, gold);
    }
    BrainWorld& w;
};

// Only for monsters whose brain derives from AI_Template. The plain AI_Monster callers of the help
// call test must not be passed here, as the cast would give null.
AI_Template& brainOf(Monster* m) {
    return *dynamic_cast<AI_Template*>(m->getBrain());
}

// The steps the brain runs during f.
Steps stepsOf(Monster* m, const std::function<void(AI_Template&)>& f) {
    Steps steps;
    // Recording starts here, so steps run earlier, while the scene was set up, are not in the
    // result.
    brainOf(m).recordSteps(&steps);
    f(brainOf(m));
    // The brain holds a pointer to the local vector, so recording is switched off before the
    // function returns.
    brainOf(m).recordSteps(nullptr);
    return steps;
}

// The first n steps (all when fewer).
Steps head(const Steps& s, size_t n) {
    // The smaller of the two counts keeps the end iterator inside the vector when the brain ran
    // fewer steps than expected; the comparison then fails cleanly.
    return Steps(s.begin(), s.begin() + static_cast<long>(std::min(n, s.size())));
}

// The first cell to the right of `from` on its row at d cells or more.
Cell rightAt(Cell from, int d) {
    // Accepts the first cell at d or beyond, so callers get a cell even if no column has exactly
    // that distance.
    for (int x = from.x + 1; x < BrainWorld::WIDTH; x++)
        if (Region::distance(from.x, from.y, x, from.y) >= d) return {x, from.y};
    // The row ended before the distance was reached; a caller that needs the cell checks that x is
    // not negative.
    return {-1, -1};
}

// Asks for the walking state as well as the target, since a target alone does not show that a walk
// is under way.
bool walksTo(const Monster* m, const Entity* e) {
    return m->getBrain()->getState() == BRAIN_WALKING && m->getBrain()->getPathTargetId() == e->getSpriteId();
}

}  // namespace

// ---- Reactions.

TEST(TemplateBrains, ReactionsByBrainEventAndCondition) {
    // One case: prepare changes the scene unrecorded, event is the single recorded call, and
    // expected is compared as a beginning or, with exact, as the whole list.
    struct Row {
        const char* name;
        int type;
        int d;  // the hero's distance
        std::function<void(Scene&, Monster*, Hero*)> prepare;
        std::function<void(AI_Template&, Hero*)> event;
        Steps expected;      // the first steps (as many as given)
        bool exact = false;  // and no others
    };
    auto nothing = [](Scene&, Monster*, Hero*) {};
    // The brain's handlers are called directly, with no blow, arrow or spell in the world, so a
    // row tests the reaction alone and the monster loses no body points.
    auto melee = [](AI_Template& b, Hero* h) { b.onMeleeAttacked(h); };
    auto targeted = [](AI_Template& b, Hero* h) { b.onTargeted(h); };
    auto castAt = [](AI_Template& b, Hero* h) { b.onSpellCastAt(h); };
    auto missile = [](AI_Template& b, Hero* h) { b.onMissileDamage(h, 3); };
    auto magic = [](AI_Template& b, Hero* h) { b.onMagicDamage(h, 3); };
    // The hold is set in the preparation, so the brain is already held when the event comes.
    auto held = [](Scene&, Monster* m, Hero*) { m->setHoldFlag(1); };
    // Returns a preparation that carries its own copy of the points, so it stays valid when the
    // table calls it later.
    auto hurt = [](int points) { return [points](Scene&, Monster* m, Hero*) { m->setBodyPoints(points); }; };
    // A retreat that ends: reason 20 turns on the group's last shooter, 21 on its last caster
    // (on its last shooter for the crackler and the elemental); the hero is the one or the other.
    auto retreated = [](int reason, bool shooter) {
        // Both values are captured by copy, because the table keeps this function long after
        // retreated has returned.
        return [reason, shooter](Scene&, Monster* m, Hero* h) {
            // The hero is noted only in the list that the case asks for, so a brain that looks in
            // the other one finds nobody to turn on.
            AI_Template& b = brainOf(m);
            if (shooter)
                b.noteMissileAttacker(h);
            else
                b.noteSpellCaster(h);
            // A real walk with the given reason has to be under way, because the end of a walk is
            // judged by its reason.
            b.keepDistance(h, reason, 10);
        };
    };
    // Reports the end while the monster has not moved, so the hero is still at the row's distance.
    auto walkEnds = [](AI_Template& b, Hero*) { b.onMoveFinished(); };
    // The floater rows sit on their limits. With 50 points, three quarters is 37.5, so 37 calls
    // for help. A hero with 65 points has 1.3 times 50 and brings the call too, while one with 60,
    // only 1.2 times, does not.
    const std::vector<Row> rows = {
        // Floater in melee: no strike back; at three quarters it calls for help.
        {"floater at full health does nothing",
         20,
         1,
         [](Scene&, Monster*, Hero* h) { h->setBodyPoints(60); },
         melee,
         {}},
        {"floater at three quarters calls for help", 20, 1, hurt(37), melee, {"help 1"}},
        {"floater calls when the hero has 1.3 times its points",
         20,
         1,
         [](Scene&, Monster*, Hero* h) { h->setBodyPoints(65); },
         melee,
         {"help 1"}},
        // In melee, every brain of its own row.
        {"reaver in melee engages and calls", 99, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"paladin in melee engages and calls", 97, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"knight in melee engages and calls", 98, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"mentor in melee engages and calls", 96, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"air mage in melee engages and calls", 95, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"dragon in melee engages and calls", 86, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"elemental in melee engages and calls", 56, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"lava giant in melee engages and calls", 75, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"stone giant in melee engages and calls", 72, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"whirlwind in melee engages and calls", 60, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"ogre in melee engages and calls", 36, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"swegle in melee engages and calls", 52, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"scevan in melee engages and calls", 24, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"hammet in melee engages and calls", 28, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"vampire in melee engages and calls", 68, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"lich in melee engages and calls", 81, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"elf in melee tries its bow first", 100, 1, nothing, melee, {"ranged 0", "melee 1", "help 1"}, true},
        {"fire mage in melee strikes, then tries its spell",
         93,
         1,
         nothing,
         melee,
         {"melee 1", "ranged 0", "help 1"},
         true},
        {"earth mage in melee keeps five cells off and casts",
         94,
         1,
         nothing,
         melee,
         {"close 5 5 1", "cast 0", "help 1"},
         true},
        {"crackler in melee at one cell strikes and calls",
         64,
         1,
         nothing,
         melee,
         {"close 1 1 0", "melee 1", "help 1"},
         true},
        {"cloud giant in melee strikes and calls", 78, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"skeleton in melee engages and calls", 12, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"zombie in melee engages without a call", 32, 1, nothing, melee, {"melee 1"}, true},
        {"lizcanth in melee casts, strikes and calls",
         44,
         1,
         nothing,
         melee,
         {"cast 0", "strike 1", "melee 1", "help 1"},
         true},
        {"brognab in melee engages and calls", 16, 1, nothing, melee, {"melee 1", "help 1"}, true},
        {"gargoyle in melee strikes without a call", 48, 1, nothing, melee, {"melee 1"}, true},
        {"a lizcanth fighting already calls nobody",
         44,
         1,
         [](Scene&, Monster* m, Hero* h) { m->startMeleeAttack(h); },
         melee,
         {}},
        {"a lizcanth scout fighting already calls its group",
         44,
         1,
         [](Scene& s, Monster* m, Hero* h) {
             // A lizcanth alone has no role; the second one causes the roles to be given out, so
             // it must be added before the event.
             s.monster(44, along(ORIGIN, 0, 1, 6));  // m becomes the scout
             // It is striking already, so the blow it receives starts no second fight and only the
             // call is left.
             m->startMeleeAttack(h);
         },
         melee,
         {"help 1"},
         true},
        // Held: zombie and skeleton still strike back; the others are silenced.
        {"held zombie strikes back", 32, 1, held, melee, {"melee 1"}},
        {"held skeleton strikes back and calls", 12, 1, held, melee, {"melee 1", "help 1"}},
        {"held ogre does nothing", 36, 1, held, melee, {}},
        // Shot at.
        {"brognab shot at closes in and strikes", 16, 6, nothing, targeted, {"close 1 1 1", "strike 1"}},
        {"zombie shot at closes in without a guard", 32, 6, held, targeted, {"close 1 1 1", "rules 1"}},
        {"lich shot at only decides", 81, 6, nothing, targeted, {"rules 1"}},
        {"knight shot at from 5 neither strikes nor casts",
         98,
         5,
         nothing,
         targeted,
         {"close 1 1 1", "cast 0", "rules 1"}},
        {"paladin shot at from 8 casts", 97, 8, nothing, targeted, {"cast 0", "close 1 1 1"}},
        {"fire mage shot at casts first", 93, 8, nothing, targeted, {"cast 0", "close 5 5 1"}},
        {"dragon shot at strikes first", 86, 8, nothing, targeted, {"strike 1"}},
        {"gargoyle shot at in sight keeps close",
         48,
         8,
         nothing,
         targeted,
         {"close 1 1 1", "cast 0", "rules 1"}},
        {"reaver shot at from 6 strikes", 99, 6, nothing, targeted, {"strike 1"}, true},
        {"reaver shot at from 12 casts, then closes",
         99,
         12,
         nothing,
         targeted,
         {"cast 0", "close 1 1 1", "cast 0", "rules 1"}},
        {"scevan shot at from 6 casts, then closes",
         24,
         6,
         nothing,
         targeted,
         {"cast 0", "close 1 1 1", "cast 0", "rules 1"}},
        {"elf shot at from 6 casts, then strikes", 100, 6, nothing, targeted, {"cast 0", "strike 1"}, true},
        {"stone giant shot at from 6 closes in",
         72,
         6,
         nothing,
         targeted,
         {"close 1 1 1", "cast 0", "rules 1"}},
        {"mentor shot at from 6 keeps five cells off",
         96,
         6,
         nothing,
         targeted,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"earth mage shot at keeps five cells off",
         94,
         6,
         nothing,
         targeted,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"air mage shot at keeps five cells off",
         95,
         6,
         nothing,
         targeted,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"lizcanth shot at from 6 casts and strikes", 44, 6, nothing, targeted, {"cast 0", "strike 1"}, true},
        {"hammet shot at in sight strikes and decides", 28, 6, nothing, targeted, {"strike 1", "rules 1"}},
        {"crackler shot at closes in and decides", 64, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"elemental shot at closes in and decides", 56, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"cloud giant shot at closes in and decides", 78, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"lava giant shot at closes in and decides", 75, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"whirlwind shot at closes in and decides", 60, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"vampire shot at closes in and decides", 68, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"floater shot at closes in and decides", 20, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"skeleton shot at closes in and decides", 12, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"ogre shot at closes in and decides", 36, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        {"swegle shot at closes in and decides", 52, 6, nothing, targeted, {"close 1 1 1", "rules 1"}},
        // Cast at.
        {"reaver cast at closes in as if shot at", 99, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"paladin cast at closes in as if shot at", 97, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"knight cast at closes in as if shot at", 98, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"cloud giant cast at closes in and decides", 78, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"floater cast at closes in and decides", 20, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"skeleton cast at closes in and decides", 12, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"ogre cast at closes in and decides", 36, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"swegle cast at closes in and decides", 52, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"scevan cast at closes in and decides", 24, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"hammet cast at closes in and decides", 28, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"zombie cast at closes in and decides", 32, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"brognab cast at closes in and decides", 16, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"gargoyle cast at closes in and decides", 48, 6, nothing, castAt, {"close 1 1 1", "rules 1"}},
        {"mentor cast at keeps five cells off",
         96,
         6,
         nothing,
         castAt,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"fire mage cast at keeps five cells off",
         93,
         6,
         nothing,
         castAt,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"earth mage cast at keeps five cells off",
         94,
         6,
         nothing,
         castAt,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"air mage cast at keeps five cells off",
         95,
         6,
         nothing,
         castAt,
         {"cast 0", "close 5 5 1", "cast 0", "rules 1"}},
        {"dragon cast at strikes", 86, 6, nothing, castAt, {"strike 1"}, true},
        {"elemental cast at from 6 casts, then closes",
         56,
         6,
         nothing,
         castAt,
         {"cast 0", "close 1 1 1", "rules 1"}},
        {"lava giant cast at from 6 backs off and casts",
         75,
         6,
         nothing,
         castAt,
         {"cast 0", "away 10 21 1", "cast 0"},
         true},
        {"stone giant cast at from 6 casts and strikes",
         72,
         6,
         nothing,
         castAt,
         {"cast 0", "strike 1"},
         true},
        {"vampire cast at within 40 strikes", 68, 6, nothing, castAt, {"strike 1"}, true},
        {"whirlwind cast at: the caster goes with the shooters",
         60,
         6,
         nothing,
         castAt,
         {"close 1 1 1", "rules 1"}},
        {"crackler cast at within 30 casts, then strikes", 64, 6, nothing, castAt, {"cast 0", "strike 1"}},
        {"lich cast at out of reach closes in", 81, 6, nothing, castAt, {"close 1 1 1", "cast 0", "rules 1"}},
        {"lizcanth cast at decides, then draws back", 44, 6, nothing, castAt, {"rules 1"}},
        // Missile and magic damage.
        {"stone giant hit by a missile from 3 strikes", 72, 3, nothing, missile, {"strike 1"}},
        {"hammet hit by a missile backs off first", 28, 6, nothing, missile, {"away 10 20 1", "strike 1"}},
        {"gargoyle hit by a missile backs off and casts",
         48,
         6,
         nothing,
         missile,
         {"away 10 20 1", "cast 0"}},
        {"skeleton ignores missile damage", 12, 6, nothing, missile, {}},
        {"lava giant hit by magic from 4 strikes", 75, 4, nothing, magic, {"strike 1"}},
        {"elemental hit by magic from 6 casts, then closes",
         56,
         6,
         nothing,
         magic,
         {"cast 0", "close 1 1 1"}},
        {"vampire hit by magic within 40 strikes", 68, 12, nothing, magic, {"strike 1"}},
        {"knight hit by magic from 6 closes in and decides",
         98,
         6,
         nothing,
         magic,
         {"close 1 1 1", "rules 1"}},
        {"ogre ignores magic damage", 36, 6, nothing, magic, {}},
        {"reaver hit by a missile from 6", 99, 6, nothing, missile, {"strike 1"}, true},
        {"paladin hit by a missile from 6", 97, 6, nothing, missile, {"strike 1"}, true},
        {"elf hit by a missile from 6", 100, 6, nothing, missile, {"cast 0", "strike 1"}, true},
        {"knight hit by a missile from 6", 98, 6, nothing, missile, {"strike 1"}, true},
        {"mentor hit by a missile from 6",
         96,
         6,
         nothing,
         missile,
         {"cast 0", "away 10 20 1", "cast 0"},
         true},
        {"fire mage hit by a missile from 6",
         93,
         6,
         nothing,
         missile,
         {"cast 0", "away 10 20 1", "cast 0"},
         true},
        {"earth mage hit by a missile from 6",
         94,
         6,
         nothing,
         missile,
         {"cast 0", "away 10 5 1", "cast 0"},
         true},
        {"air mage hit by a missile from 6",
         95,
         6,
         nothing,
         missile,
         {"cast 0", "close 5 1 1", "cast 0"},
         true},
        {"dragon hit by a missile from 6", 86, 6, nothing, missile, {"strike 1"}, true},
        {"stone giant hit by a missile from 6", 72, 6, nothing, missile, {"away 10 20 1", "cast 0"}, true},
        {"scevan hit by a missile from 6", 24, 6, nothing, missile, {"cast 0", "away 10 20 1"}, true},
        {"lizcanth hit by a missile from 6", 44, 6, nothing, missile, {"away 11 20 1", "cast 0"}, true},
        {"brognab hit by a missile from 6",
         16,
         6,
         nothing,
         missile,
         {"close 1 1 1", "cast 0", "strike 1"},
         true},
        {"reaver hit by magic from 6", 99, 6, nothing, magic, {"cast 0", "away 8 21 1", "cast 0"}, true},
        {"paladin hit by magic from 6", 97, 6, nothing, magic, {"strike 1"}, true},
        {"elf hit by magic from 6", 100, 6, nothing, magic, {"cast 0", "away 10 21 1", "cast 0", "rules 1"}},
        {"mentor hit by magic from 6", 96, 6, nothing, magic, {"away 10 21 1", "cast 0", "rules 1"}},
        {"fire mage hit by magic from 6",
         93,
         6,
         nothing,
         magic,
         {"cast 0", "away 10 5 1", "cast 0", "rules 1"}},
        {"air mage hit by magic from 6",
         95,
         6,
         nothing,
         magic,
         {"cast 0", "away 10 5 1", "cast 0", "rules 1"}},
        {"earth mage hit by magic from 6",
         94,
         6,
         nothing,
         magic,
         {"cast 0", "away 10 21 1", "cast 0", "rules 1"}},
        {"dragon hit by magic from 6", 86, 6, nothing, magic, {"strike 1"}, true},
        {"crackler hit by magic from 6", 64, 6, nothing, magic, {"close 1 1 1", "cast 0", "strike 1"}, true},
        {"lava giant hit by magic from 6", 75, 6, nothing, magic, {"cast 0", "away 10 21 1", "cast 0"}, true},
        {"stone giant hit by magic from 6", 72, 6, nothing, magic, {"cast 0", "strike 1"}, true},
        {"lich hit by magic from 6", 81, 6, nothing, magic, {"away 10 21 1", "cast 0"}, true},
        // The end of a retreat from a shooter (20) or a caster (21), 6 cells from it.
        {"reaver at the end of a retreat from a shooter",
         99,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"strike 1"},
         true},
        {"paladin at the end of a retreat from a shooter",
         97,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"strike 1"},
         true},
        {"elf at the end of a retreat from a shooter",
         100,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "strike 1"},
         true},
        {"knight at the end of a retreat from a shooter",
         98,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"away 10 20 1"},
         true},
        {"mentor at the end of a retreat from a shooter",
         96,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "away 10 20 1", "cast 0"},
         true},
        {"fire mage at the end of a retreat from a shooter",
         93,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "close 5 5 1", "cast 0"},
         true},
        {"earth mage at the end of a retreat from a shooter",
         94,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "away 10 20 1", "cast 0"},
         true},
        {"air mage at the end of a retreat from a shooter",
         95,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "away 10 5 1", "cast 0"},
         true},
        {"dragon at the end of a retreat from a shooter",
         86,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"strike 1"},
         true},
        {"stone giant at the end of a retreat from a shooter",
         72,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"away 10 20 1", "cast 0"},
         true},
        {"scevan at the end of a retreat from a shooter",
         24,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "away 10 20 1"},
         true},
        {"lizcanth at the end of a retreat from a shooter",
         44,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"away 8 20 1", "cast 0"},
         true},
        {"hammet at the end of a retreat from a shooter",
         28,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"away 10 20 1", "strike 1"},
         true},
        {"brognab at the end of a retreat from a shooter",
         16,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"cast 0", "strike 1"},
         true},
        {"gargoyle at the end of a retreat from a shooter",
         48,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"away 10 20 1", "cast 0"},
         true},
        {"crackler at the end of a retreat from a shooter",
         64,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"elemental at the end of a retreat from a shooter",
         56,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"lava giant at the end of a retreat from a shooter",
         75,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"vampire at the end of a retreat from a shooter",
         68,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"lich at the end of a retreat from a shooter",
         81,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"cloud giant at the end of a retreat from a shooter",
         78,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"whirlwind at the end of a retreat from a shooter",
         60,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"floater at the end of a retreat from a shooter",
         20,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"skeleton at the end of a retreat from a shooter",
         12,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"zombie at the end of a retreat from a shooter",
         32,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"ogre at the end of a retreat from a shooter",
         36,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"swegle at the end of a retreat from a shooter",
         52,
         6,
         retreated(PATH_FROM_SHOOTER, true),
         walkEnds,
         {"rules 1"}},
        {"reaver at the end of a retreat from a caster",
         99,
         6,
         retreated(PATH_FROM_CASTER, false),
         walkEnds,
         {"cast 0", "away 10 21 1", "cast 0"},
         true},
        {"crackler at the end of a retreat from a caster turns on the shooter",
         64,
         6,
         retreated(PATH_FROM_CASTER, true),
         walkEnds,
         {"cast 0", "strike 1"},
         true},
        {"elemental at the end of a retreat from a caster turns on the shooter",
         56,
         6,
         retreated(PATH_FROM_CASTER, true),
         walkEnds,
         {"cast 0", "away 10 21 1"},
         true},
        {"lava giant at the end of a retreat from a caster",
         75,
         6,
         retreated(PATH_FROM_CASTER, false),
         walkEnds,
         {"cast 0", "away 10 21 1", "cast 0"},
         true},
        {"vampire at the end of a retreat from a caster",
         68,
         6,
         retreated(PATH_FROM_CASTER, false),
         walkEnds,
         {"strike 1"},
         true},
        {"lich at the end of a retreat from a caster",
         81,
         6,
         retreated(PATH_FROM_CASTER, false),
         walkEnds,
         {"away 10 21 1", "cast 0"},
         true},
        {"stone giant at the end of a retreat from a caster",
         72,
         6,
         retreated(PATH_FROM_CASTER, false),
         walkEnds,
         {"cast 0", "strike 1"},
         true},
        // Hero events.
        {"crackler keeps one cell off a hero it notices",
         64,
         6,
         nothing,
         [](AI_Template& b, Hero* h) { b.onHeroMoved(h); },
         {"close 1 1 1", "rules 1"}},
        {"ogre only decides on a hero's step",
         36,
         6,
         nothing,
         [](AI_Template& b, Hero* h) { b.onHeroStopped(h); },
         {"rules 1", "close 1 1 1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh world for each row, so no attacker lists, walks or roles carry over from the row
        // before.
        BrainWorld w;
        Scene s(w);
        // No spell is given, which is why the cast and ranged steps in the table end in 0: the
        // rows show the attempt and what follows it.
        Monster* m = s.monster(r.type, ORIGIN);
        Hero* h = s.hero(along(ORIGIN, 1, 0, r.d));
        // The reactions change from one cell to the next, so a row whose hero is not at its exact
        // distance would test another case.
        ASSERT_EQ(h->distanceTo(m), r.d);
        // Runs before recording begins, so the walk started for a retreat does not appear among
        // the steps.
        r.prepare(s, m, h);
        const Steps steps = stepsOf(m, [&](AI_Template& b) { r.event(b, h); });
        // An empty expectation means that nothing may happen, so it is compared in full even
        // without exact; as a beginning it would match any list.
        if (r.expected.empty() || r.exact)
            EXPECT_EQ(steps, r.expected);
        else
            EXPECT_EQ(head(steps, r.expected.size()), r.expected);
    }
}

// What the recorded steps say each brain started is what its body does: a blow or a walk to the
// hero, a keeping-off walk, a spell.
TEST(TemplateBrains, TheRecordedStepsAgreeWithTheWorld) {
    // The type, whether it has a spell, the hero's distance and the kind of event; what to look
    // for in the world follows from the steps themselves.
    struct Row {
        int type;
        bool spell;
        int d;
        bool shot;  // shot at, else struck in melee
    };
    // Most kinds are struck at one cell and must strike back. The fire mage gets a spell and is
    // shot at from 8, so that a cast really starts. The floater does not strike back in melee, so
    // it is shot at from 6 and has to walk.
    const Row rows[] = {
        {99, false, 1, false},  {97, false, 1, false}, {98, false, 1, false}, {96, false, 1, false},
        {95, false, 1, false},  {86, false, 1, false}, {56, false, 1, false}, {75, false, 1, false},
        {72, false, 1, false},  {60, false, 1, false}, {36, false, 1, false}, {52, false, 1, false},
        {24, false, 1, false},  {28, false, 1, false}, {68, false, 1, false}, {81, false, 1, false},
        {100, false, 1, false}, {93, true, 8, true},   {94, false, 1, false}, {64, false, 1, false},
        {78, false, 1, false},  {12, false, 1, false}, {32, false, 1, false}, {44, false, 1, false},
        {16, false, 1, false},  {48, false, 1, false}, {20, false, 6, true},
    };
    // Compares the whole string with its result, so "melee 0" does not count as a blow.
    auto has = [](const Steps& steps, const std::string& step) {
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(r.type, ORIGIN, r.spell);
        Hero* h = s.hero(along(ORIGIN, 1, 0, r.d));
        const Steps steps = stepsOf(m, [&](AI_Template& b) {
            if (r.shot)
                b.onTargeted(h);
            else
                b.onMeleeAttacked(h);
        });
        ASSERT_FALSE(steps.empty());
        AI_Template& b = brainOf(m);
        // Either step with result 1 counts, because the lizcanth, for one, strikes before it
        // engages.
        const bool struck = has(steps, "melee 1") || has(steps, "strike 1");
        // Only next to the hero does a successful strike mean a blow; from farther off it can be a
        // walk, which the branches below would have to show.
        if (struck && r.d == 1) {
            EXPECT_TRUE(m->isMeleeAttacking());
            EXPECT_EQ(m->getTargetId(), h->getSpriteId());
            // The brain's own record of its target has to agree with that of the body.
            EXPECT_TRUE(b.isMeleeTarget(h));
        } else if (has(steps, "cast 1") || has(steps, "ranged 1")) {
            // Reached by the fire mage, the one row with a spell. The body must be casting and the
            // brain must name the hero as its target.
            EXPECT_TRUE(m->isMissileAttacking());
            EXPECT_TRUE(b.isRangedTarget(h));
        } else if (has(steps, "close 5 5 1")) {  // five cells off a hero next to it
            // Reached by the earth mage. This branch comes before the approach to one cell, since
            // the two walks leave different reasons and ends.
            EXPECT_EQ(b.getState(), BRAIN_WALKING);
            EXPECT_EQ(b.getPathReason(), 5);
            const Cell end = destinationOf(m);
            // The walk has only been planned, so its destination is measured and not where the
            // mage stands now.
            EXPECT_GE(Region::distance(end.x, end.y, h->getLocation().getX(), h->getLocation().getY()), 5);
        } else if (has(steps, "close 1 1 1")) {
            EXPECT_EQ(b.getState(), BRAIN_WALKING);
            // For an approach the hero is the path target as well, and the body must have set off.
            EXPECT_EQ(b.getPathTargetId(), h->getSpriteId());
            EXPECT_TRUE(m->isMoving());
        } else {
            // A kind that started none of these is a failure, so no row can pass without something
            // having been seen in the world.
            ADD_FAILURE() << "nothing started: " << ::testing::PrintToString(steps);
        }
        // The reverse direction: a body must not be fighting when the steps do not say that a
        // strike succeeded.
        if (!struck) EXPECT_FALSE(m->isMeleeAttacking());
    }
}

TEST(TemplateBrains, LizcanthRetreatsARandomFiveToFifteenCellsBeyondTheShooter) {
    // The two ends of the range of the draw.
    for (int draw : {5, 15}) {
        SCOPED_TRACE(draw);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(44, ORIGIN);
        Hero* h = s.hero(along(ORIGIN, 1, 0, 12));
        // Queued just before the event, so the retreat's draw takes this value instead of a chance
        // one.
        w.random.push(draw);
        const Steps steps = stepsOf(m, [&](AI_Template& b) { b.onTargeted(h); });
        ASSERT_FALSE(steps.empty());
        // The hero is 12 cells away, so a draw of 5 gives "away 17 20 1" and a draw of 15 gives
        // "away 27 20 1"; the 20 is the reason for a retreat from a shooter. It is the last step,
        // so only the end of the list is compared.
        EXPECT_EQ(steps.back(), "away " + std::to_string(12 + draw) + " 20 1");
    }
}

TEST(TemplateBrains, HelpCallsByCallerKindTierAndDistance) {
    // The distance is that of the enemy from the monster that hears the call, not that of the
    // caller, which stands elsewhere.
    struct Row {
        const char* name;
        int type, callerType, d;
        bool answers;
        int gold = 0;  // the enemy's
    };
    // Several rows come in pairs on either side of a limit: the floater hears type 22 at 8 cells
    // but not at 9 and another kind at 4 but not at 5, and the cloud giant another kind at 8 but
    // not at 9. The lich, ogre and dragon pairs turn on the enemy's gold, none against 150.
    const Row rows[] = {
        {"crackler: another crackler of lower tier", 65, 64, 6, true},
        {"crackler: a lower tier of another kind", 65, 12, 3, false},  // tier 2 against 4
        {"crackler: a higher tier within twice its tier", 64, 15, 6, true},
        {"floater type 22 calls at 8 cells", 20, 22, 8, true},
        {"floater type 22 calls at 9 cells", 20, 22, 9, false},
        {"floater type 23 calls at 10 cells", 20, 23, 10, true},
        {"another kind's call within 4 cells", 20, 12, 4, true},
        {"another kind's call at 5 cells", 20, 12, 5, false},
        {"skeleton answers a higher tier", 12, 13, 6, true},
        {"skeleton ignores a lower tier", 13, 12, 6, false},
        {"swegle answers nobody", 52, 53, 2, false},
        {"zombie ignores a member that is not the leader", 32, 33, 3, false},
        {"whirlwind answers anyone", 60, 12, 6, true},
        {"brognab answers anyone", 16, 12, 6, true},
        {"hammet answers anyone", 28, 12, 6, true},
        {"vampire answers anyone", 68, 12, 6, true},
        {"scevan ignores another kind", 24, 12, 6, false},
        {"scevan answers its chief", 24, 25, 6, true},
        {"lizcanth ignores another kind", 44, 12, 6, false},
        {"a lizcanth scout answers nobody", 44, 45, 6, false},
        {"elemental answers its own kind", 57, 56, 6, true},
        {"elemental ignores a lower tier of another kind", 57, 12, 3, false},
        {"cloud giant: another kind within twice its tier", 78, 12, 8, true},
        {"cloud giant: another kind beyond twice its tier", 78, 12, 9, false},
        {"cloud giant answers its own kind", 78, 79, 6, true},
        {"stone giant answers its own kind", 72, 73, 6, true},
        {"lava giant answers its own kind", 75, 76, 6, true},
        {"lich ignores an enemy without gold", 81, 12, 6, false},
        {"lich goes for an enemy with gold", 81, 12, 6, true, 150},
        {"ogre ignores an enemy without gold", 36, 12, 6, false},
        {"ogre goes for an enemy with gold", 36, 12, 6, true, 150},
        {"dragon ignores another kind's enemy without gold", 86, 12, 6, false},
        {"dragon goes for an enemy with gold", 86, 12, 6, true, 150},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BrainWorld w;
        Scene s(w);
        // Added before the caller, so it is alone in the world when its brain is set up.
        Monster* m = s.monster(r.type, ORIGIN);
        w.setMonster(r.callerType, 4, 50);
        // The plain brain keeps the caller from acting by its own rules. Its type still has its
        // kind and tier, which is what the answer depends on.
        Monster* caller = w.addMonster(r.callerType, ORIGIN.x, ORIGIN.y + 20,
                                       [](Monster* body, AI_Group* g) { return new AI_Monster(body, g); });
        Hero* h = s.hero(along(ORIGIN, 1, 0, r.d), CLASS_KNIGHT, 100, r.gold);
        const Steps steps = stepsOf(m, [&](AI_Template& b) { b.onHelpCall(h, caller); });
        bool fought = false;
        // Searching back from position 0 can only match the start of the string, so this tests the
        // step's name. The result is not looked at: an attempt that ended in 0 still counts as an
        // answer.
        for (const std::string& step : steps)
            fought = fought || step.rfind("melee", 0) == 0 || step.rfind("ranged", 0) == 0;
        // Some answers record no step, so an empty list is not yet a refusal; then the body is
        // asked whether it walks to the hero or fights it.
        if (steps.empty()) fought = walksTo(m, h) || m->isMeleeAttacking();
        EXPECT_EQ(fought, r.answers) << ::testing::PrintToString(steps);
    }
}

TEST(TemplateBrains, ZombieStrikesItsLeadersTargetAndAHeldAirMageKeepsItsState) {
    BrainWorld w;
    Scene s(w);
    w.setMonster(90, 4, 500);  // a dragon leads
    Monster* zombie = s.monster(32, ORIGIN);
    Monster* leader = s.monster(90, along(ORIGIN, 0, 1, 6));
    ASSERT_EQ(w.group.getLeader(), leader);
    Hero* h = s.hero(along(along(ORIGIN, 0, 1, 6), 1, 0, 1));
    // The leader must be fighting the hero before the zombie is called, since the zombie joins its
    // leader's fight. A call from a member that is not the leader is ignored, as the help call
    // table shows.
    leader->startMeleeAttack(h);
    brainOf(zombie).onHelpCall(h, leader);
    EXPECT_TRUE(walksTo(zombie, h));

    Monster* mage = s.monster(95, along(ORIGIN, -1, 0, 10));
    AI_Template& b = brainOf(mage);
    // A walk must be under way for there to be an end to report; its reason is 5, the one of
    // keeping five cells off.
    ASSERT_EQ(b.keepDistance(h, 5, 5), 1);
    // The hold is set only after the walk has begun, so the brain learns of it at the end of the
    // walk.
    mage->setHoldFlag(1);
    b.onMoveFinished();
    // The held air mage returns without touching its state, which still says walking.
    EXPECT_EQ(b.getState(), BRAIN_WALKING);
    Monster* fireMage = s.monster(93, along(ORIGIN, -1, 0, 12));
    ASSERT_EQ(brainOf(fireMage).keepDistance(h, 5, 5), 1);
    fireMage->setHoldFlag(1);
    brainOf(fireMage).onMoveFinished();
    // The same steps with a fire mage end idle; the two kinds differ here on purpose and must not
    // be made alike by a shared rule.
    EXPECT_EQ(brainOf(fireMage).getState(), BRAIN_IDLE);
}

TEST(TemplateBrains, ARogueElfCastAtWithNoHeroNearOnlyDecides) {
    BrainWorld w;
    Scene s(w);
    Monster* elf = s.monster(100, ORIGIN);
    // At 9 cells no hero counts as near, unlike the 6 cells used in most rows of the reaction
    // table.
    Hero* far = s.hero(along(ORIGIN, 1, 0, 9));
    const Steps steps = stepsOf(elf, [&](AI_Template& b) { b.onSpellCastAt(far); });
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], "rules 1");
    // The elf puts a caster in the list of casters, whereas kinds such as the whirlwind put it
    // with the shooters.
    EXPECT_TRUE(brainOf(elf).spellCasters().contains(far));
    EXPECT_TRUE(walksTo(elf, far));  // its decision went for the hero
}

// ---- Decisions.

TEST(TemplateBrains, CracklerDistanceTermDoesNotSeparateThreeFromFour) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.monster(64, ORIGIN);
    Hero* a = s.hero(along(ORIGIN, 1, 0, 3));
    Hero* b = s.hero(along(ORIGIN, -1, 0, 4));
    Hero* listed[2];
    // The region decides the order, so the test asks for it and does not assume that the hero at 3
    // cells comes first.
    ASSERT_EQ(m->heroesInRange(listed, 30, 2), 2);
    // Called directly, without an event, so that no reaction comes before the decision.
    brainOf(m).normalRules();
    EXPECT_TRUE(walksTo(m, listed[0]));  // equal scores: the first listed, though farther or not
    (void)a, (void)b;
}

TEST(TemplateBrains, VampireRankLowersAHealthyCasterNotItsTarget) {
    // The two types share the scene but not the outcome: 70 passes over the healthy caster, 68
    // does not.
    for (int type : {68, 70}) {
        SCOPED_TRACE(type);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(type, ORIGIN);
        // Equal but for the rank term: same distance, no neighbours.
        Hero* first = s.hero(along(ORIGIN, 1, 0, 6), CLASS_KNIGHT);
        Hero* second = s.hero(along(ORIGIN, -1, 0, 6), CLASS_KNIGHT);
        Hero* listed[2];
        ASSERT_EQ(m->heroesInRange(listed, 40, 2), 2);
        // The class is given by list position and not by hero. On equal scores the first listed
        // wins, so only a lowered score can send the vampire to the second.
        listed[0]->setCharacterClass(CLASS_FIRE_MAGE);  // the healthy caster listed first
        w.random.push(100);  // no cast draws matter; guards have nothing to pass over
        brainOf(m).normalRules();
        // Type 68 keeps to the first listed although it is a caster; type 70 goes for the knight
        // listed after it.
        EXPECT_TRUE(walksTo(m, type == 70 ? listed[1] : listed[0]));
        (void)first, (void)second;
    }
}

TEST(TemplateBrains, LichWithGoldFleesAboveSeventyLessTheRemainder) {
    struct Row {
        int gold, draw;
        bool flees;
    };
    // The draw has to be above the limit, not equal to it. The rows put that limit at 20 for 150
    // as well as for 199 gold, and at 70 for 200, so what counts is not simply the gold above the
    // last hundred.
    const Row rows[] = {{150, 21, true},  {150, 20, false}, {199, 21, true},
                        {199, 20, false}, {200, 71, true},  {200, 70, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.gold << " gold, draw " << r.draw);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(81, ORIGIN);
        const Cell c = along(ORIGIN, 0, 1, 1);
        // One cell away the treasure is taken up at once, so the lich carries the gold when it
        // decides.
        ASSERT_EQ(brainOf(m).fetchTreasure(w.addTreasure(c.x, c.y, r.gold)), 1);
        s.hero(along(ORIGIN, 1, 0, 3));
        // Pushed after the scene is set up, so that the draw goes to the decision.
        w.random.push(r.draw);
        const Steps steps = stepsOf(m, [](AI_Template& b) { b.normalRules(); });
        // The flight must be the first step; the size is tested first because a decision may
        // record nothing at all.
        EXPECT_EQ(!steps.empty() && steps[0] == "flee 5 9 1", r.flees) << ::testing::PrintToString(steps);
    }
}

TEST(TemplateBrains, LichCastsAtAHeroThatClosedIn) {
    struct Row {
        int before;
        bool casts;
    };
    // The hero stands at 5 cells in each row and only the remembered distance changes: from 6 it
    // has come closer, from 5 it has stayed, from 4 it has moved off. Only the first brings a
    // cast.
    for (const Row& r : {Row{6, true}, Row{5, false}, Row{4, false}}) {
        SCOPED_TRACE(r.before);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(81, ORIGIN, true);
        Hero* h = s.hero(along(ORIGIN, 1, 0, 5));
        auto& lich = static_cast<AI_Lich&>(brainOf(m));
        // The first question about a hero has nothing to compare with, so it gives 0 and leaves
        // the distance behind for normalRules to find.
        EXPECT_EQ(lich.isClosingIn(h, r.before), 0);  // recorded
        w.random.push(100);                           // guard draws: none fire
        lich.normalRules();
        // The lich has a spell here, so the cast is looked for on its body and not among the
        // steps.
        EXPECT_EQ(m->isMissileAttacking(), r.casts);
    }
}

TEST(TemplateBrains, CloudGiantAnnouncesItsNearbySpellWithItsSpriteId) {
    // Set up before the world, so that it catches what the brain writes from the start.
    DiagCapture diag;
    BrainWorld w;
    Scene s(w);
    Monster* m = s.monster(78, ORIGIN);
    Hero* h = s.hero(along(ORIGIN, 1, 0, 4));
    // Declared after the world and so destroyed before it, while the region they stand in still
    // exists.
    std::vector<std::unique_ptr<Monster>> posts;
    QEL_Pair cells[4];
    // Every free cell beside the hero gets a post, leaving the giant no place to strike from,
    // which leads it to the spell.
    const int n = h->freeNeighbourCells(cells);
    for (int i = 0; i < n; i++)
        posts.push_back(std::make_unique<Monster>(Location(w.region.get(), cells[i].x, cells[i].y)));
    brainOf(m).normalRules();
    // The line must appear exactly once and with this giant's own sprite id; a line with another
    // number would not be counted.
    EXPECT_EQ(diag.count("(" + std::to_string(m->getSpriteId()) + ") normalRules - spell attacking nearby\n"),
              1);
}

TEST(TemplateBrains, BrognabLeavesUnhurtHeroesAlone) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.monster(16, ORIGIN);
    s.hero(along(ORIGIN, 1, 0, 5));
    Hero* other = s.hero(along(ORIGIN, -1, 0, 5));
    // Both heroes have their full 100 points and stand equally far off, so nothing marks either as
    // a target.
    brainOf(m).normalRules();
    EXPECT_FALSE(m->isMoving());
    // A loss of 20 points is enough for the second hero to become the target, although it was not
    // added first.
    other->setBodyPoints(80);
    brainOf(m).normalRules();
    EXPECT_TRUE(walksTo(m, other));
}

TEST(TemplateBrains, GargoyleLooksTwentyCellsForHeroes) {
    // The last distance that is still seen and the first that is not.
    for (int d : {20, 21}) {
        SCOPED_TRACE(d);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(48, ORIGIN);
        s.hero(along(ORIGIN, 1, 0, d));
        const Steps steps = stepsOf(m, [](AI_Template& b) { b.normalRules(); });
        // Any strike as the first step counts, whatever its result, since the question is only
        // whether the hero was noticed.
        EXPECT_EQ(!steps.empty() && steps[0].rfind("strike", 0) == 0, d == 20)
            << ::testing::PrintToString(steps);
    }
}

TEST(TemplateBrains, SkeletonWalksToStrayTreasureElseHomeBeyondEighteen) {
    {
        // This case has its own block and world, so the loot cannot draw the skeleton of the
        // second case away from its route home.
        BrainWorld w;
        Scene s(w);
        Monster* m = s.monster(12, ORIGIN);
        const Cell loot = along(ORIGIN, 1, 0, 5);
        w.addTreasure(loot.x, loot.y);
        brainOf(m).normalRules();
        const Cell to = destinationOf(m);
        // Both coordinates are compared, because the walk has to end on the loot's own cell and
        // not merely beside it.
        EXPECT_EQ(to.x, loot.x);
        EXPECT_EQ(to.y, loot.y);
        EXPECT_FALSE(m->isCarryingTreasure());  // a walk to the cell, not a fetch
    }
    BrainWorld w;
    Scene s(w);
    Monster* far = s.monster(12, ORIGIN);
    const Cell away = along(ORIGIN, 0, 1, 19);
    // The monster was added at ORIGIN, so that remains its home; moving it puts it 19 cells away,
    // one beyond the limit of 18.
    far->moveToCell(away.x, away.y);
    brainOf(far).normalRules();
    EXPECT_TRUE(far->isMoving());
    const Cell home = destinationOf(far);
    // Home is reached with a slack of 8 cells, so the destination need not be ORIGIN itself.
    EXPECT_LE(Region::distance(home.x, home.y, ORIGIN.x, ORIGIN.y), 8);
}

TEST(TemplateBrains, ARogueKnightAloneFetchesTreasureEightCellsFromHome) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.monster(98, ORIGIN);
    const Cell loot = along(ORIGIN, 1, 0, 8);
    w.addTreasure(loot.x, loot.y);
    // No companion and no hero are added, so the treasure is the only thing the decision can take
    // up.
    brainOf(m).normalRules();
    EXPECT_TRUE(brainOf(m).isFetchingTreasure());
    EXPECT_EQ(brainOf(m).getPathReason(), PATH_TREASURE);
}

// ---- Chiefs, scouts, pairs and routes.

TEST(TemplateBrains, ScevansElectTheHighestTierWithinNineteenCells) {
    BrainWorld w;
    Scene s(w);
    Monster* low = s.monster(24, ORIGIN);                      // tier 2
    Monster* high = s.monster(25, along(ORIGIN, 1, 0, 3));     // tier 6
    Monster* middle = s.monster(27, along(ORIGIN, -1, 0, 3));  // tier 4
    // The cast is unchecked, so the helper is only for scevans. Each brain answers for itself,
    // which shows whether the members agree on one chief.
    auto chief = [](Monster* m) { return static_cast<AI_Scevan&>(brainOf(m)).isChief(); };
    EXPECT_FALSE(chief(low));
    EXPECT_TRUE(chief(high));
    EXPECT_FALSE(chief(middle));
    // At 20 cells it is just outside the range of an election, so it becomes a chief of its own
    // without unseating the first.
    Monster* distant = s.monster(24, along(ORIGIN, 0, 1, 20));
    EXPECT_TRUE(chief(distant));
    EXPECT_TRUE(chief(high));
    // The chief dies: a new election among those within 19 cells of the one who hears it, the
    // victim included while it is still listed.
    high->die();
    // The news is given to one member by hand, and that member holds the election for those around
    // it.
    brainOf(low).onGroupMemberKilled(high);
    EXPECT_FALSE(chief(low));  // chief first, until the higher tier takes over
    EXPECT_TRUE(chief(high));
    EXPECT_FALSE(chief(middle));
}

TEST(TemplateBrains, LizcanthScoutChiefTakeoverAndReelection) {
    BrainWorld w;
    Scene s(w);
    // Gives access to the public isScout field as well, which the test later sets itself to
    // prepare the next election.
    auto liz = [](Monster* m) -> AI_Lizcanth& { return static_cast<AI_Lizcanth&>(brainOf(m)); };
    Monster* a = s.monster(44, ORIGIN);                  // tier 2, alone: no roles
    Monster* b = s.monster(46, along(ORIGIN, 1, 0, 2));  // tier 4
    // The first one got no role when it was alone; the arrival of the second makes the lower tier
    // the scout and the higher one the chief.
    EXPECT_TRUE(liz(a).isScout);
    EXPECT_TRUE(liz(b).isChief());
    Monster* c = s.monster(45, along(ORIGIN, -1, 0, 2));  // tier 6 takes over
    EXPECT_TRUE(liz(c).isChief());
    // The old chief has to give way, so that there is only one at a time.
    EXPECT_FALSE(liz(b).isChief());
    EXPECT_FALSE(liz(a).isChief());
    // The scout dies: the lowest tier is the new scout, the earlier among equals.
    Monster* d = s.monster(44, along(ORIGIN, 0, 1, 2));  // tier 2 as well
    a->die();
    // The survivor is told while the dead scout is still in the group, which is why the dead one
    // can be chosen again.
    liz(b).onGroupMemberKilled(a);
    EXPECT_TRUE(liz(a).isScout);  // still listed: it takes part, first of the lowest tier
    // The flag is cleared before the monster leaves, because it is not touched again after the
    // removal.
    liz(a).isScout = 0;
    w.removeMonster(a);
    // Clears this one too, so that the flag set next on the victim is the only one when the second
    // election starts.
    liz(b).isScout = 0;
    Monster* victim = d;
    liz(victim).isScout = 1;
    // The victim is only reported as killed and is not removed, so it takes part: with tiers 2, 4
    // and 6 left, it is the lowest and becomes the scout again.
    liz(b).onGroupMemberKilled(victim);
    EXPECT_TRUE(liz(d).isScout);  // tier 2 is the lowest left
    EXPECT_FALSE(liz(b).isScout);
    EXPECT_FALSE(liz(c).isScout);
}

TEST(TemplateBrains, LizcanthRouteHomeByBands) {
    // The route points are shared by the whole process and not held by the world, so those left by
    // an earlier test have to go first.
    GroupRoles::shared().reset();
    // Near the left edge, so that there is room for more than 40 cells to the right on the same
    // row.
    constexpr Cell HOME{5, 30};
    BrainWorld w;
    Scene s(w);
    Monster* walker = s.monster(44, HOME);  // alone at its spawn: no role
    Monster* chief = s.monster(46, along(HOME, 1, 0, 1));
    ASSERT_TRUE(static_cast<AI_Lizcanth&>(brainOf(chief)).isChief());
    // A chief 40 cells from home records where it stands as route point 2.
    const Cell far = rightAt(HOME, 40);
    ASSERT_GE(far.x, 0);
    chief->moveToCell(far.x, far.y);
    // The chief was moved by hand, so the end of a walk is reported to make it look at where it
    // stands.
    brainOf(chief).onMoveFinished();
    EXPECT_EQ(GroupRoles::shared().routePoint(2).x, far.x);
    EXPECT_EQ(GroupRoles::shared().routePoint(2).y, far.y);

    // A lizcanth 40 cells from home heads for route point 1, farther than one search plans,
    // and gets there.
    const Cell band1 = rightAt(HOME, 20);
    // Recorded directly, without a chief standing there: a distance of 20 falls to point 1, as 40
    // did to point 2.
    GroupRoles::shared().recordRoutePoint(20, band1.x, band1.y);
    // One column beyond the chief, whose cell is taken.
    walker->moveToCell(far.x + 1, far.y);
    auto& b = static_cast<AI_Lizcanth&>(brainOf(walker));
    // Its home is HOME, where it was spawned; the route is only of interest if it really is in the
    // outer band.
    ASSERT_GE(b.distanceFromHome(), 40);
    // From the outer band the walker makes for the next point inward, not for home.
    EXPECT_EQ(b.routeHome(), 1);
    int gx = -1, gy = -1;
    // The way is walked in several legs, so the body's current destination may be a stop on it;
    // the final goal is read from the brain.
    ASSERT_TRUE(b.walksInLegs(gx, gy));
    EXPECT_EQ(gx, band1.x);
    EXPECT_EQ(gy, band1.y);
    bool reached = false;
    // Ends after 200 turns of 250, which is 50000 of world time, so a walker that gets stuck fails
    // the test instead of hanging it.
    for (int i = 0; i < 200 && !reached; i++) {
        w.after(250);
        // Looks at the position after each slice, so the arrival is caught even if the brain
        // starts something else afterwards.
        reached = walker->getLocation().getX() == band1.x && walker->getLocation().getY() == band1.y;
    }
    EXPECT_TRUE(reached);

    // Within 15 cells: straight home, slack 6.
    walker->stopAndClearPath();
    const Cell near = rightAt(HOME, 12);
    // About 12 cells from home and two rows off, which is inside the band where no route point is
    // used.
    walker->moveToCell(near.x, near.y + 2);
    EXPECT_EQ(b.routeHome(), 1);
    EXPECT_LE(Region::distance(destinationOf(walker).x, destinationOf(walker).y, HOME.x, HOME.y), 6);
    // Leaves nothing behind for later tests that share the roles.
    GroupRoles::shared().reset();
}

TEST(TemplateBrains, HammetsPairTheGuardianAttacksAtEightAndCastsAtNine) {
    // Pair numbers are shared by the whole process, so the test starts from a clean state.
    GroupRoles::shared().reset();
    BrainWorld w;
    Scene s(w);
    auto ham = [](Monster* m) -> AI_Hammet& { return static_cast<AI_Hammet&>(brainOf(m)); };
    Monster* first = s.monster(28, ORIGIN, true);
    Monster* second = s.monster(29, along(ORIGIN, 1, 0, 4));
    // Zero stands for no pair, so equal numbers alone would not show that the two were paired.
    EXPECT_NE(ham(first).pairNumber(), 0);
    EXPECT_EQ(ham(first).pairNumber(), ham(second).pairNumber());
    // The first of the two to arrive is the guardian and the second is not.
    EXPECT_TRUE(ham(first).isGuardian());
    EXPECT_FALSE(ham(second).isGuardian());

    Hero* near = s.hero(along(ORIGIN, -1, 0, 8));
    ham(first).onHeroMoved(near);
    EXPECT_TRUE(walksTo(first, near));
    first->stopAndClearPath();
    // The nearer hero is taken away and the walk cleared, so that the hero at 9 cells is the only
    // thing left to react to.
    w.removeHero(near);
    Hero* farther = s.hero(along(ORIGIN, -1, 0, 9));
    ham(first).onHeroMoved(farther);
    // Only the first was given a spell, and it is the guardian that has to cast.
    EXPECT_TRUE(first->isMissileAttacking());
    GroupRoles::shared().reset();
}

TEST(TemplateBrains, ThePairCounterWrapsAfterAMillion) {
    GroupRoles& roles = GroupRoles::shared();
    // Starts at the last number before the wrap rather than drawing a million.
    roles.setPairNumberForTests(1000000);
    EXPECT_EQ(roles.takePairNumber(), 1000000);
    // The counter goes back to 1 and not to 0, because 0 means that a hammet has no pair.
    EXPECT_EQ(roles.peekPairNumber(), 1);
    EXPECT_EQ(roles.takePairNumber(), 1);
    // The counter is shared, so it is put back before other tests pair their hammets.
    roles.reset();
}
