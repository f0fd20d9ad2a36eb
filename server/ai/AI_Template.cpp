/*
 * Turns game events into walks, strikes and spells for the brains built on AI_Template. The event
 * operations record what they must, then reach rules(), which hands over to the derived brain's
 * normalRules(). The shared shapes further down chain a guard with strike, cast and walk steps,
 * and the scoring helpers feed the choice among several heroes. All of it acts on body_, and on
 * group_ when there is one; steps such as close and away pass their answer through note(), which
 * returns it unchanged.
 */
#include "server/ai/AI_Template.h"

#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

// Serves both as the distance tested and as the slack given to returnHome, so a carrier at 3 cells
// drops its load and one at 4 walks home.
constexpr int TREASURE_SLACK = 3;
constexpr int FLIGHT_TREASURE = 20;
constexpr int FLIGHT_CELLS = 20;
constexpr int NEIGHBOUR_CAP = 4;

// A test that would fire is passed over when the draw is at most the chance.
bool fires(int chance) {
    // With a chance of 50, draws of 51 to 100 fire and 1 to 50 pass the test over. A chance of 0
    // fires without drawing.
    return chance <= 0 || QEL_Random::range(1, 100) > chance;
}

}  // namespace

// ---- Operations that decide again.

void AI_Template::onMeleeTargetLost(Entity* target) {
    noteLostTarget(target);
    rules();
}

void AI_Template::onTargetLost(Entity* target) {
    (void)target;
    rules();
}

void AI_Template::onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) {
    (void)attacker, (void)nearbyEnemies, (void)count;
    rules();
}

void AI_Template::onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) {
    (void)attacker, (void)nearbyEnemies, (void)count;
    rules();
}

void AI_Template::onGroupMemberKilled(Monster* victim) {
    (void)victim;
    rules();
}

void AI_Template::onEntityDied(Entity* entity) {
    forgetEntity(entity);
    rules();
}

void AI_Template::onEntityGone(Entity* entity) {
    forgetEntity(entity);
    rules();
}

void AI_Template::onTreasureTaken(Entity* holder, int* count) {
    (void)holder, (void)count;
    rules();
}

void AI_Template::onTreasureEvent(int* count) {
    (void)count;
    rules();
}

void AI_Template::onHeroAppeared(Hero* hero) {
    onHeroNearby(hero);
}

void AI_Template::onHeroMoved(Hero* hero) {
    onHeroNearby(hero);
}

void AI_Template::onHeroStopped(Hero* hero) {
    onHeroNearby(hero);
}

void AI_Template::onSpawned() {
    rules();
}

void AI_Template::onMoveFinished() {
    // Cleared before the hold test, so a held body is left idle and without a target, and no
    // decision runs.
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    if (held()) return;
    rules();
}

// ---- Steps.

bool AI_Template::held() const {
    return body_ && body_->getHoldFlag() != 0;
}

bool AI_Template::blocked() const {
    return body_ && body_->getSpellBlock() != 0;
}

// Each firing test draws for itself, so with a chance a held body may get past this test and still
// be stopped by one in guardEntity.
bool AI_Template::guard(Entity* e, int chance, bool keepFlee) {
    if (held() && fires(chance)) return true;
    return guardEntity(e, chance, keepFlee);
}

bool AI_Template::guardEntity(Entity* e, int chance, bool keepFlee) {
    // A missing body or entity counts as a stop, so callers may use e once the guard has answered
    // false.
    if (!body_ || !e) return true;
    if (e->getSpriteId() == body_->getIgnoredEntity() && fires(chance)) return true;
    const int steps = body_->getFleeSteps();
    // A flight that the draw passes over leaves the steps set, so a later guard can still act on
    // them.
    if (steps > 0 && fires(chance)) {
        Entity* from[1] = {e};
        moveAwayFrom(1, from, steps, PATH_IDLE);
        if (!keepFlee) body_->setFleeSteps(0);
        return true;
    }
    return false;
}

// The step is run as the argument, so it is over when its line is written. Negative numbers are
// left out; a close with code 5, 5 steps and answer 1 gives "close 5 5 1".
int AI_Template::note(const char* step, int answer, int first, int second) {
    if (log_) {
        std::string line = step;
        if (first >= 0) line += " " + std::to_string(first);
        if (second >= 0) line += " " + std::to_string(second);
        log_->push_back(line + " " + std::to_string(answer));
    }
    return answer;
}

int AI_Template::close(Entity* e, int code, int steps) {
    return note("close", keepDistance(e, code, steps), code, steps);
}

int AI_Template::away(Entity* e, int cells, int code) {
    if (!e) return note("away", 0, cells, code);
    Entity* from[1] = {e};
    return note("away", moveAwayFrom(1, from, cells, code), cells, code);
}

void AI_Template::help(Entity* e) {
    note("help", 1);
    if (group_ && e) group_->callForHelp(e, body_);
}

void AI_Template::rules() {
    // Written before the decision, so that the decision's own steps follow this line in the log.
    note("rules", 1);
    normalRules();
}

bool AI_Template::sight(const Entity* e) const {
    return body_ && e && body_->hasLineOfSight(e);
}

int AI_Template::distance(const Entity* e) const {
    return body_ && e ? e->distanceTo(body_) : 0;
}

bool AI_Template::tidy(int r) {
    if (!body_) return false;
    if (body_->isCarryingTreasure()) {
        if (distanceFromHome() > TREASURE_SLACK) {
            returnHome(TREASURE_SLACK);
            return true;
        }
        // Near enough to home the load is dropped, and the same call goes on to look for a stray
        // treasure.
        body_->dropCarriedTreasure();
    }
    return fetchStrayTreasure(r) == 1;
}

bool AI_Template::flight(Entity* h, int code) {
    if (!body_ || !h) return false;
    const int own = body_->getBodyPoints(), most = body_->getMaxBodyPoints();
    if (h->getBodyPoints() <= own || most <= 0) return false;
    // The cast keeps the fraction, which integer division would cut to 0 for a hurt body. Against
    // a hero with 30 points, 24 of 50 runs and 25 of 50 stays.
    if (static_cast<double>(own) / most >= 0.5) return false;
    note("flight", 1);
    fetchNearestTreasure(FLIGHT_TREASURE);
    away(h, FLIGHT_CELLS, code);
    return true;
}

void AI_Template::selfHeal(int spell) {
    if (!body_) return;
    const int most = body_->getMaxBodyPoints();
    const GameServer* server = GameServer::instance();
    if (body_->getBodyPoints() >= most || !server || !server->monstersHeal || body_->getSpellBlock() == 1)
        return;
    const int raised = body_->getBodyPoints() + QEL_Random::range(4, 20);
    // 45 of 50 with a draw of 12 makes 57, which is cut to 50.
    body_->setBodyPoints(raised < most ? raised : most);
    body_->broadcastSpellEffect(body_, 1, spell);
    note("heal", 1, spell);
}

// ---- Scoring.

int AI_Template::heroesIn(Scores& s, int range) const {
    // Old scores must go, since score() adds to what is there.
    s = Scores();
    if (body_) s.count = body_->heroesInRange(s.heroes, range, MAX_HEROES);
    return s.count;
}

// Null counts as dead, so choose() drops an empty slot before its steps can use it.
bool AI_Template::isDeadHero(const Hero* h) {
    return !h || h->isDead();
}

int AI_Template::characterClass(const Hero* x) {
    return x ? x->getCharacterClass() : -1;
}

int AI_Template::neighbours(const Entity* x) {
    int ids[4];
    return x ? x->adjacentOccupants(ids) : 0;
}

int AI_Template::classTerm(const Hero* x, int b, int m) {
    const int k = neighbours(x);
    // With b 12 and m 3, two neighbours give 18 and three give 21, but four give only 12.
    return b + (k < NEIGHBOUR_CAP ? k * m : 0);
}

bool AI_Template::isTarget(const Entity* x) const {
    return body_ && x && body_->getTargetId() == x->getSpriteId();
}

int AI_Template::gold(Entity* e) {
    return e ? e->lootableGold() : 0;
}

bool AI_Template::slower(const Entity* e) const {
    return body_ && e && e->getMoveDelay().getMillis() > body_->getMoveDelay().getMillis();
}

int AI_Template::wound(const Entity* e) {
    auto* x = const_cast<Entity*>(e);
    return x ? x->getMaxBodyPoints() - x->getBodyPoints() : 0;
}

void AI_Template::magicTail(Entity* e, int cells) {
    away(e, cells, PATH_FROM_CASTER);
    // A blocked cast() would start nothing and only log a 0, so leaving here just keeps that line
    // out.
    if (blocked()) return;
    cast(e);
}

Entity* AI_Template::lastAttacker(bool shooter) const {
    if (!group_) return nullptr;
    return shooter ? group_->lastMissileAttacker() : group_->lastSpellCaster();
}

bool AI_Template::isKind(const Monster* m, std::initializer_list<int> graphics) {
    if (!m) return false;
    for (int g : graphics)
        if (m->getGraphicId() == g) return true;
    return false;
}

int AI_Template::classOf(Entity* e) {
    Hero* h = e ? e->asHero() : nullptr;
    return h ? h->getCharacterClass() : -1;
}

void AI_Template::rogueHelp(Entity* enemy, Monster* caller, int ownClass, const int (&allies)[4],
                            HelpHow how) {
    if (guard(enemy)) return;
    auto answer = [&] {
        if (how == HELP_FIGHT) {
            fight(enemy);
        } else {
            // Both run whatever the ranged attempt answers, unlike fight(), which tries ranged
            // only when melee fails.
            ranged(enemy);
            melee(enemy);
        }
    };
    if (classOf(enemy) == ownClass) {
        answer();
        return;
    }
    if (gold(body_)) return;
    if (isKind(caller, {allies[0], allies[1], allies[2], allies[3]})) answer();
}

void AI_Template::standardMelee(Entity* e, int chance) {
    noteMeleeAttacker(e);
    if (guard(e, chance) || busy()) return;
    fight(e);
    help(e);
}

void AI_Template::sightOrClose(Entity* e, int d, int awayCode, int closeCode, int steps) {
    if (!sight(e)) {
        away(e, d + 4, awayCode);
        rules();
        return;
    }
    close(e, closeCode, steps);
    // This return skips the closing decision too, not only the cast.
    if (blocked()) return;
    cast(e);
    rules();
}

void AI_Template::closeAndRules(Entity* e) {
    close(e, PATH_APPROACH, 1);
    rules();
}

void AI_Template::awayAndCast(Entity* e, int cells, int code) {
    away(e, cells, code);
    if (blocked()) return;
    cast(e);
}

bool AI_Template::walkEnded() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    return held();
}

Entity* AI_Template::turnOn(bool shooter, int chance) {
    Entity* a = lastAttacker(shooter);
    if (!a) return nullptr;
    if (chance > 0 ? guardEntity(a, chance) : guard(a)) return nullptr;
    return a;
}

void AI_Template::strikeNearCastFar(Entity* a, int nearCells, bool castStops, int code, bool needSight) {
    const int d = distance(a);
    if (d <= nearCells) {
        // A failed strike goes on to the retreat, as does a successful cast when castStops is
        // false. With nearCells 3, distance 3 strikes and 4 casts.
        if (strike(a)) return;
    } else if (cast(a) && castStops) {
        return;
    }
    if (needSight && !sight(a)) return;
    awayAndCast(a, d + 4, code);
}

void AI_Template::strikeOrCastAtCaster(Entity* e, int below, bool closeInstead) {
    if (guard(e)) return;
    // Measured once, before any walk: at 3 cells with below 5 and no closeInstead, a failed strike
    // retreats by 7 and the tail then by 5.
    const int d = distance(e);
    if (!busy()) {
        if (d < below) {
            if (strike(e)) return;
            if (closeInstead)
                close(e, PATH_APPROACH, 1);
            else
                away(e, d + 4, PATH_FROM_CASTER);
            cast(e);
            rules();
        } else if (cast(e)) {
            return;
        }
    }
    magicTail(e, d + 2);
}

void AI_Template::castOrKeepOff(Entity* e, int d, int awayCode) {
    if (cast(e)) return;
    if (!sight(e)) {
        away(e, d + 4, awayCode);
        return;
    }
    close(e, PATH_RANGED_APPROACH, 5);
    if (blocked()) return;
    cast(e);
}

void AI_Template::castBackAtCaster(Entity* e, int awayCode) {
    if (guard(e)) return;
    const int d = distance(e);
    if (!busy()) {
        if (cast(e)) return;
        away(e, d + 4, awayCode);
        cast(e);
        rules();
    }
    magicTail(e, d + 2);
}

void AI_Template::keepOffFrom(Hero* h, int spell, int flightCode) {
    selfHeal(spell);
    if (!flight(h, flightCode)) close(h, PATH_RANGED_APPROACH, 5);
    if (!sight(h)) close(h, PATH_RANGED_APPROACH, 5);
}

int AI_Template::casterClassTerm(const Hero* x, int ownClass) {
    const int c = characterClass(x);
    // Tested first because the own class may be one of the mages below. For a fire mage's brain
    // and two neighbours, a fire mage scores 18, another mage 8 and a mentor 6.
    if (c == ownClass) return classTerm(x, 12, 3);
    if (c == CLASS_FIRE_MAGE || c == CLASS_EARTH_MAGE || c == CLASS_AIR_MAGE) return classTerm(x, 6, 1);
    if (c == CLASS_MENTOR) return classTerm(x, 4, 1);
    return 0;
}

void AI_Template::followLeaderInto() {
    Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (leader && leader->isMeleeAttacking()) {
        if (Entity* target = leader->getMeleeTarget()) {
            if (!attackOrApproach(target, PATH_APPROACH)) followLeader(4);
            return;
        }
    }
    followLeader(4);
}

int AI_Template::tierOf(const Monster* m) {
    return m ? typeTier(m->getMonsterType()) : 0;
}

bool AI_Template::tooFarForTier(Entity* enemy, const Monster* caller, int cap, bool twentyAbove10) const {
    int t = distance(enemy);
    if (twentyAbove10) {
        // From 11 cells on, only a caller of tier 10 or more is answered; cap plays no part in
        // this mode.
        if (t > 10) t = 20;
    } else if (t > cap) {
        // The cap lets a high tier be heard from any distance: with cap 6 and tier 3, 6 is not
        // above 6.
        t = cap;
    }
    return t > 2 * tierOf(caller);
}

void AI_Template::castOrSightOrKeepOff(Entity* e, int awayCode) {
    if (guard(e) || cast(e)) return;
    sightOrClose(e, distance(e), awayCode, PATH_RANGED_APPROACH, 5);
}
