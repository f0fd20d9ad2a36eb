// The shared frame of the brains that decide through normalRules: the steps their reactions are
// written in, the event operations most of them share, and the hero scoring and choice loop of
// their decisions. A brain of a monster type derives from it, gives normalRules and overrides
// the reactions of its own. World thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "qel/foundation/List.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"

// Path reasons of the template brains' retreats: from a missile attacker and from a spell
// caster; the end of such a walk turns on the group's most recent one of them.
enum TemplatePathReason {
    PATH_APPROACH = 1,
    PATH_RANGED_APPROACH = 5,
    PATH_FROM_SHOOTER = 20,
    PATH_FROM_CASTER = 21,
};

class AI_Template : public AI_Monster {
public:
    using AI_Monster::AI_Monster;

    // The brain's answer to what to do now.
    virtual void normalRules() = 0;

    // ---- Operations that only decide again (after recording what they must).
    void onMeleeTargetLost(Entity* target) override;
    void onTargetLost(Entity* target) override;
    void onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) override;
    void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) override;
    void onGroupMemberKilled(Monster* victim) override;
    void onEntityDied(Entity* entity) override;
    void onEntityGone(Entity* entity) override;
    void onTreasureTaken(Entity* holder, int* count) override;
    void onTreasureEvent(int* count) override;
    // All three run onHeroNearby.
    void onHeroAppeared(Hero* hero) override;
    void onHeroMoved(Hero* hero) override;
    void onHeroStopped(Hero* hero) override;
    void onSpawned() override;
    // State and target cleared; nothing while held; else normalRules.
    void onMoveFinished() override;

    // A seam for tests: the steps run from now on are written to log as "name answer" (walks
    // with their cells and code: "away 15 20 1"); null stops it.
    void recordSteps(std::vector<std::string>* log) { log_ = log; }

    // The most heroes a decision looks at.
    static constexpr int MAX_HEROES = 10;

protected:
    // A hero came into view, stepped or stopped: the decision, unless the kind answers itself.
    virtual void onHeroNearby(Hero* hero) {
        (void)hero;
        rules();
    }

    // ---- Steps of the reactions. Those answering bool answer true when the reaction stops.
    // Held → stop; e ignored → stop; flee steps set → away from e by them (cleared unless
    // keepFlee), stop. With a chance, each test that would fire is passed over when a draw of
    // 1..100 is at most the chance (one draw per firing test).
    bool guard(Entity* e, int chance = 0, bool keepFlee = false);
    // The guard without its hold test (a single hero, or each hero of a scoring).
    bool guardEntity(Entity* e, int chance = 0, bool keepFlee = false);
    bool held() const;
    bool blocked() const;
    bool busy() { return syncMeleeState() == 1; }
    int strike(Entity* e) { return note("strike", attackOrApproach(e, PATH_APPROACH)); }
    int melee(Entity* e) { return note("melee", engage(e, PATH_APPROACH)); }
    int ranged(Entity* e) { return note("ranged", blocked() ? 0 : engageRanged(e, PATH_RANGED_APPROACH)); }
    // Melee, else ranged.
    int fight(Entity* e) { return melee(e) ? 1 : ranged(e); }
    int cast(Entity* e) { return note("cast", blocked() ? 0 : castIfInRange(e)); }
    int close(Entity* e, int code, int steps);
    int away(Entity* e, int cells, int code);
    void help(Entity* e);
    // normalRules as a step of a reaction.
    void rules();
    bool sight(const Entity* e) const;
    int distance(const Entity* e) const;

    // Treasure: carried → home (slack 3) when farther, else dropped; then a stray treasure within
    // r. True when that walk is the decision.
    bool tidy(int r);
    // Runs from h (after planning a walk to the nearest treasure) when h has more body points
    // and the body is below half of its maximum; true when it fired.
    bool flight(Entity* h, int code);
    // Heals some body points when hurt, allowed and not blocked, and shows spell v on itself.
    void selfHeal(int spell);

    // away (cells, spell caster's code); blocked → stop; cast.
    void magicTail(Entity* e, int cells);
    // The group's most recent missile attacker (shooter) or spell caster, or null.
    Entity* lastAttacker(bool shooter) const;
    // The help call of the rogues: an enemy of the brain's own class is fought at once; a body
    // carrying gold that counts answers nothing else; a caller of one of the four allied kinds
    // gets the enemy fought.
    enum HelpHow { HELP_FIGHT, HELP_RANGED_THEN_MELEE };
    void rogueHelp(Entity* enemy, Monster* caller, int ownClass, const int (&allies)[4], HelpHow how);
    static bool isKind(const Monster* m, std::initializer_list<int> graphics);
    // A hero's character class, -1 for any other entity.
    static int classOf(Entity* e);

    // ---- Shapes several reactions share.
    // Recorded; guard (with a chance); busy; melee, else ranged; help.
    void standardMelee(Entity* e, int chance = 0);
    // Sight of e fails: away (d + 4, awayCode), rules, stop; else close (closeCode, steps);
    // blocked → stop; cast; rules.
    void sightOrClose(Entity* e, int d, int awayCode, int closeCode, int steps);
    // close (1, 1); rules.
    void closeAndRules(Entity* e);
    // away (cells, code); blocked → stop; cast.
    void awayAndCast(Entity* e, int cells, int code);
    // The start of most walk ends: state and target cleared; true when held.
    bool walkEnded();
    // The group's most recent shooter or caster for the turn at a walk's end, or null when there
    // is none or the guard stops (with a chance: only its ignored-entity and flee tests).
    Entity* turnOn(bool shooter, int chance = 0);
    // The opening of most decisions: held or busy → stop.
    bool heldOrBusy() { return held() || busy(); }
    // d at most nearCells: strike!; farther: cast (stopping on success when castStops); when
    // needSight, sight of a fails → stop; then awayAndCast (d + 4, code).
    void strikeNearCastFar(Entity* a, int nearCells, bool castStops, int code, bool needSight);
    // The reaver's answer to magic damage, strike distance below: guard; unless busy: a strike
    // when nearer (else the retreat or the close, a cast and the decision), a cast! when not;
    // then the magic tail from d + 2.
    void strikeOrCastAtCaster(Entity* e, int below, bool closeInstead);

    // strike!, then cast!: 1 when either started something.
    int strikeOrCast(Entity* e) { return strike(e) || cast(e) ? 1 : 0; }
    // The group's leader is in its melee attack: its target struck (else the leader followed
    // to within 4); otherwise the leader followed.
    void followLeaderInto();
    // d above 18 → returnHome (slack).
    void homeBeyond(int cells, int slack) {
        if (distanceFromHome() > cells) returnHome(slack);
    }
    // The help call of the tiered kinds: the enemy's distance, capped (cap; above 10 the
    // distance counts as 20 when capAbove10), against twice the caller's tier; true when the
    // call is too far to answer.
    bool tooFarForTier(Entity* enemy, const Monster* caller, int cap, bool twentyAbove10) const;
    static int tierOf(const Monster* m);

    // ---- The casters that keep five cells off.
    // Shot or cast at: guard; cast!; then the shape of sight or keeping five cells off, the
    // retreat out of sight with awayCode.
    void castOrSightOrKeepOff(Entity* e, int awayCode);
    // cast!; sight of e fails: away (d + 4, awayCode), stop; close (5, 5); blocked → stop; cast.
    void castOrKeepOff(Entity* e, int d, int awayCode);
    // Magic damage: guard; busy → the tail; cast!; away (d + 4, awayCode); cast; rules; the tail.
    void castBackAtCaster(Entity* e, int awayCode);
    // The start of their single-hero decision: heal (spell), flight (flightCode), else close
    // (5, 5); out of sight, close (5, 5) again.
    void keepOffFrom(Hero* h, int spell, int flightCode);
    // The score of the casters by class: own b 12 m 3, the two other elements b 6 m 1, the
    // mentor b 4 m 1.
    static int casterClassTerm(const Hero* x, int ownClass);

    // ---- Members of the group, in list order.
    // f (member, its brain) for every member with that graphic id whose brain is a Brain; a
    // true answer ends the walk.
    template <typename Brain, typename F>
    void forEachKin(int graphic, F f) const;
    // The first member of that graphic id whose brain is a Brain and passes test, or null.
    template <typename Brain, typename Test>
    Monster* firstKin(int graphic, Test test) const {
        Monster* found = nullptr;
        forEachKin<Brain>(graphic, [&](Monster* m, Brain& b) {
            if (!test(m, b)) return false;
            found = m;
            return true;
        });
        return found;
    }

    // ---- Scoring and choice.
    struct Scores {
        Hero* heroes[MAX_HEROES] = {};
        int score[MAX_HEROES] = {};
        int count = 0;
    };
    // The heroes of the region within range, at most MAX_HEROES, in the region's list order.
    int heroesIn(Scores& s, int range) const;
    // Adds terms(hero, d) to every hero's score after the per-hero guard tests (chance as the
    // guard's); true when a test stopped the decision.
    template <typename Terms>
    bool score(Scores& s, Terms terms, bool perHeroTests = true, int chance = 0) {
        for (int i = 0; i < s.count; i++) {
            if (perHeroTests && guardEntity(s.heroes[i], chance)) return true;
            s.score[i] += terms(s.heroes[i], distance(s.heroes[i]));
        }
        return false;
    }
    // What the choice steps on a hero lead to: drop it and choose again, stop the decision, or
    // go on to its closing step.
    enum Choice { CHOICE_DROP, CHOICE_STOP, CHOICE_CLOSING };
    // The choice loop: the best score (the first on a tie) is tried; a dead hero or a dropped one
    // scores 0 and the loop chooses again. True when the closing step follows (a best score of
    // exactly 0, or the steps said so), false when a step stopped.
    template <typename Steps>
    bool choose(Scores& s, Steps steps) {
        for (;;) {
            int best = 0;
            for (int i = 1; i < s.count; i++)
                if (s.score[i] > s.score[best]) best = i;
            if (s.count == 0 || s.score[best] == 0) return true;
            Hero* x = s.heroes[best];
            const Choice c = isDeadHero(x) ? CHOICE_DROP : steps(x);
            if (c == CHOICE_DROP) {
                s.score[best] = 0;
                continue;
            }
            return c == CHOICE_CLOSING;
        }
    }
    static bool isDeadHero(const Hero* h);
    // The class bonus b, then k × m for k neighbour occupants below 4.
    static int classTerm(const Hero* x, int b, int m);
    static int characterClass(const Hero* x);
    static int neighbours(const Entity* x);
    bool isTarget(const Entity* x) const;
    // Gold carried by e that counts (100 or more), else 0.
    static int gold(Entity* e);
    // e's move interval is longer than the body's.
    bool slower(const Entity* e) const;
    static int wound(const Entity* e);

    int note(const char* step, int answer, int first = -1, int second = -1);

private:
    std::vector<std::string>* log_ = nullptr;
};

template <typename Brain, typename F>
void AI_Template::forEachKin(int graphic, F f) const {
    if (!group_) return;
    for (PtrListItem* n = group_->getMembers().first(); n; n = n->next()) {
        auto* m = static_cast<Monster*>(n->getPointer());
        if (!m || m->getGraphicId() != graphic) continue;
        if (auto* b = dynamic_cast<Brain*>(m->getBrain()))
            if (f(m, *b)) return;
    }
}
