/*
 * Plays a group monster whose conduct depends on two marks, auxFlag_ for the chief and isScout for
 * the scout, handed out on spawning and again when a holder is killed. Event handlers act at once
 * where role and distance allow it, and elsewhere leave the decision to rules(). While a chief
 * moves and takes its turns, its positions go into the shared GroupRoles table, which routeHome
 * reads later, so the way back depends on earlier walks. The turn rules run by priority: home and
 * chief, then heroes, then treasure.
 */
#include "server/ai/AI_Lizcanth.h"

#include "qel/foundation/Random.h"
#include "server/ai/GroupRoles.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {
constexpr int LIZCANTH = 133;
constexpr int NEAR_HOME = 15;
constexpr int HOME_SLACK = 6;
constexpr int HERO_NEAR_HOME = 8;

int retreatSlack() {
    return QEL_Random::range(5, 15);
}
}  // namespace

AI_Lizcanth* AI_Lizcanth::brainOf(Monster* m) {
    return m ? dynamic_cast<AI_Lizcanth*>(m->getBrain()) : nullptr;
}

// Null when no lizcanth carries the chief mark, so callers test the result before using it.
Monster* AI_Lizcanth::chief() const {
    return firstKin<AI_Lizcanth>(LIZCANTH, [](Monster*, AI_Lizcanth& b) { return b.isChief(); });
}

void AI_Lizcanth::recordRoutePoint() {
    if (!body_ || !isChief()) return;
    const Location& at = body_->getLocation();
    GroupRoles::shared().recordRoutePoint(distanceFromHome(), at.getX(), at.getY());
}

void AI_Lizcanth::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker)) return;
    // A busy lizcanth starts no new attack, but a chief or scout still calls the others to help.
    if (busy()) {
        if (leads()) help(attacker);
        return;
    }
    cast(attacker);
    strike(attacker);
    melee(attacker);
    help(attacker);
}

void AI_Lizcanth::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker) || busy()) return;
    const int d = distance(attacker);
    // Beyond 10 cells only a chief answers the shot; the others fall back at once. A failed strike
    // also ends in the retreat, which from 12 cells asks for a distance of 12 plus the random
    // slack.
    if (d <= 10 || isChief()) {
        cast(attacker);
        if (strike(attacker)) return;
    }
    away(attacker, d + retreatSlack(), PATH_FROM_SHOOTER);
}

void AI_Lizcanth::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    rules();
    away(caster, distance(caster) + retreatSlack(), PATH_IDLE);
}

void AI_Lizcanth::onGroupMemberKilled(Monster* victim) {
    if (!victim || guard(victim)) return;
    AI_Lizcanth* was = brainOf(victim);
    if (!was || !group_ || group_->memberCount() <= 1) return;
    if (was->isChief()) {
        // c holds the best candidate so far. The first one visited gets the mark provisionally,
        // and a strictly higher tier takes it over and clears the former holder's, so ties stay
        // with the earlier one: tiers 4, 6, 6 elect the second.
        Monster* c = nullptr;
        forEachKin<AI_Lizcanth>(LIZCANTH, [&](Monster* m, AI_Lizcanth& b) {
            if (!c) {
                c = m;
                b.auxFlag_ = 1;
            } else if (tierOf(m) > tierOf(c)) {
                b.auxFlag_ = 1;
                brainOf(c)->auxFlag_ = 0;
                c = m;
            }
            return false;
        });
    }
    if (was->isScout) {
        // The same election turned round: the lowest tier wins, so tiers 6, 4, 4 make the second
        // one scout.
        Monster* s = nullptr;
        forEachKin<AI_Lizcanth>(LIZCANTH, [&](Monster* m, AI_Lizcanth& b) {
            if (!s) {
                s = m;
                b.isScout = 1;
            } else if (tierOf(m) < tierOf(s)) {
                b.isScout = 1;
                brainOf(s)->isScout = 0;
                s = m;
            }
            return false;
        });
    }
}

void AI_Lizcanth::onSpawned() {
    auxValue_ = 1;
    if (group_ && group_->memberCount() > 1) {
        // Existing holders are looked up first, so a newcomer joins a group without a fresh
        // election. In a new group with tiers 4, 6, 8 the first visited becomes scout, the second
        // chief, and the third then takes the chief's mark from the second. A sitting chief is
        // never higher than itself and passes through unchanged.
        Monster* c = chief();
        bool scout = firstKin<AI_Lizcanth>(LIZCANTH, [](Monster*, AI_Lizcanth& b) { return b.isScout != 0; });
        forEachKin<AI_Lizcanth>(LIZCANTH, [&](Monster* m, AI_Lizcanth& b) {
            if (!scout) {
                b.isScout = 1;
                scout = true;
            } else if (b.isScout) {
                // the scout takes no other role
            } else if (!c) {
                c = m;
                b.auxFlag_ = 1;
            } else if (tierOf(m) > tierOf(c)) {
                b.auxFlag_ = 1;
                brainOf(c)->auxFlag_ = 0;
                c = m;
            }
            return false;
        });
    }
    rules();
}

void AI_Lizcanth::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || !isKind(caller, {LIZCANTH}) || leads()) return;
    AI_Lizcanth* theirs = brainOf(caller);
    // A chief or scout is answered at whatever distance the enemy stands, even by a busy lizcanth;
    // other callers are answered only by an idle one within 5 cells of the enemy.
    if (theirs && theirs->leads()) melee(enemy);
    if (busy() || distance(enemy) > 5) return;
    melee(enemy);
}

void AI_Lizcanth::onHeroNearby(Hero* hero) {
    if (!hero || guard(hero)) return;
    if (isMeleeTarget(hero)) {
        recordRoutePoint();
        if (!body_->isAdjacentTo(hero)) {
            if (!blocked() && engageRanged(hero, 8)) return;
            engage(hero, 8);
        }
        rules();
        return;
    }
    // A hero within 8 cells of home draws the chief back there; if no walk home starts, the
    // ordinary rules decide.
    if (isChief()) {
        const Location& at = hero->getLocation();
        if (Region::distance(home_.getX(), home_.getY(), at.getX(), at.getY()) <= HERO_NEAR_HOME &&
            routeHome() == 1)
            return;
    }
    rules();
}

void AI_Lizcanth::onMoveFinished() {
    if (walkEnded()) return;
    // Recorded before the reason for the walk is examined, so a chief's walk adds to the route
    // whichever branch follows.
    recordRoutePoint();
    if (pathReason_ == PATH_APPROACH) {
        attackAdjacentHero();
        return;
    }
    if (pathReason_ != PATH_FROM_SHOOTER) {
        rules();
        return;
    }
    if (busy()) return;
    Entity* a = turnOn(true);
    if (!a) return;
    const int d = distance(a);
    // A chief tries the strike at any distance, the others only within 3 cells; an attacker out of
    // sight ends the reaction before the retreat.
    if ((d <= 3 || isChief()) && strike(a)) return;
    if (!sight(a)) return;
    away(a, d + 2, PATH_FROM_SHOOTER);
    cast(a);
}

void AI_Lizcanth::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if ((d <= 3 || isChief()) && strike(attacker)) return;
    awayAndCast(attacker, d + retreatSlack(), PATH_FROM_SHOOTER);
}

int AI_Lizcanth::routeHome() {
    if (!body_) return 0;
    const int dh = distanceFromHome();
    if (dh <= NEAR_HOME) return note("home", returnHome(HOME_SLACK));
    int band = GroupRoles::bandOf(dh);
    // Raising the band to at least 1 keeps the index band - 1 from going negative. From band 3 the
    // walk heads for point 2, one step nearer home.
    if (band < 1) band = 1;
    const QEL_Pair& p = GroupRoles::shared().routePoint(band - 1);
    return note("route", walkToCell(p.x, p.y, PATH_IDLE), band - 1);
}

void AI_Lizcanth::roam() {
    if (state_ != BRAIN_IDLE || !body_ || body_->isDead()) return;
    if (isChief()) {
        const int x = body_->getLocation().getX(), y = body_->getLocation().getY();
        int dx = QEL_Random::range(-4, 4);
        int dy = QEL_Random::range(-4, 4);
        // A failed first step gets one more try with a wider spread of 5 cells.
        if (walkToCell(x + dx, y + dy, PATH_IDLE)) return;
        dx = QEL_Random::range(-5, 5);
        dy = QEL_Random::range(-5, 5);
        walkToCell(x + dx, y + dy, PATH_IDLE);
        return;
    }
    if (Monster* c = chief()) keepDistance(c, PATH_IDLE, 3);
}

void AI_Lizcanth::normalRules() {
    if (held()) return;
    recordRoutePoint();
    const int dh = distanceFromHome();
    // Two limits keep the flag from flickering: 24 cells sets it, 18 leaves it as it was, and 12
    // clears it. It is updated before the busy test, so it stays current during a fight.
    if (dh <= 12) farFromHome = 0;
    if (dh > 23) farFromHome = 1;
    if (busy()) return;
    Scores s;
    if (isScout && heroesIn(s, 4) == 0) {
        returnHome(3);
        return;
    }
    if (!isChief()) {
        if (Monster* c = chief())
            if (close(c, PATH_IDLE, 3) == 1) return;
    }
    // Going home takes precedence over heroes while the flag is set, but only if the walk really
    // starts.
    if (farFromHome && routeHome() == 1) return;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        flight(h, PATH_IDLE);
        close(h, PATH_APPROACH, 1);
        if (!blocked()) {
            close(h, PATH_APPROACH, 1);
            castIfInRange(h);
        }
        strike(h);
        help(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                const int k = neighbours(x);
                // Closeness is worth 12 - d: a hero at 5 cells gains 7, one at 12 or more gains
                // nothing.
                return wound(x) + (isTarget(x) ? 3 : 0) + (slower(x) ? 3 : 0) + 12 - (d < 12 ? d : 12) +
                       (group_ && group_->isMissileAttacker(x) ? 4 : 0) + (k < 4 ? 2 * k : 0);
            }))
            return;
        if (!choose(s, [this](Hero* x) {
                if (cast(x)) {
                    // The strike is tried even after a successful cast, and help is called in both
                    // successful cases.
                    strike(x);
                    help(x);
                    return CHOICE_STOP;
                }
                if (strike(x)) {
                    help(x);
                    return CHOICE_STOP;
                }
                return CHOICE_DROP;
            }))
            return;
    }
    if (isFetchingTreasure()) return;
    if (body_->isCarryingTreasure()) {
        if (dh > 3) {
            returnHome(3);
            return;
        }
        // Within 3 cells of home the load is put down, and the turn goes on to the last distance
        // test.
        body_->dropCarriedTreasure();
    } else if (fetchStrayTreasure(7) == 1) {
        returnHome(3);
        return;
    }
    if (dh > 20) routeHome();
}
