/*
 * Turns world events into attacks and walks of a monster's body and keeps the brain's state in
 * step with them. Handlers record who acted, in the brain's own sets and in the group, and then
 * call decisions that try an attack first and a walk second. A started walk leaves its reason in
 * pathReason_; when the path ends, onPathEnded either plans the next leg of a long walk or passes
 * on to onMoveFinished, where that reason picks the follow-up. Targets are kept as sprite ids, 0
 * meaning none, and looked up again when needed. Attack and walk methods return nonzero on
 * success, which lets them be chained with ||.
 */
#include "server/ai/AI_Monster.h"

#include <array>

#include "qel/foundation/List.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/heroes/TreasureGround.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/FloodFillNearby.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

constexpr int NO_DISTANCE = 999999;
constexpr int SIGHT_DISTANCE = 12;  // heroes nearer than this are engaged
// Counted by stepDistance along the diamond axes, unlike the limits here that are compared with
// Region::distance.
constexpr int NEARBY_STEPS = 14;
constexpr int HOME_SLACK = 5;
constexpr int CAST_DISTANCE = 18;
constexpr int DEFAULT_SPELL_RANGE = 20;
constexpr int SPELL_COLUMN = 11;
constexpr int SPELL_RANGE_COLUMN = 3;
constexpr int STRAY_FROM_HOME = 6;
constexpr int STRAY_CELL_FROM_HOME = 3;
constexpr int HOME_SEARCH = 100;
constexpr int LAST_TIERED_TYPE = 109;
// A retreat looks at no more cells than one path window holds: no walk leaves a window, and each
// cell looked at may cost a path search.
constexpr int AWAY_CELLS = Region::WINDOW_COLUMNS * Region::WINDOW_ROWS;
// Long walks: only goals farther than this go in legs. A leg is planned after the whole walk
// failed, when the body's search budget is at its lowest, which reaches about 9 cells; the
// shorter length is the second try. A leg ends on the free cell nearest its point on the line.
constexpr int LONG_WALK = 12;
constexpr int LEG_CELLS[] = {8, 5};
constexpr int LEG_END_SEARCH = 25;
constexpr int MAX_LEGS = 60;

// Diagonal steps between two cells.
int stepDistance(int x1, int y1, int x2, int y2) {
    return Region::absValue(Region::toDiamondX(x1, y1) - Region::toDiamondX(x2, y2)) +
           Region::absValue(Region::toDiamondY(x1, y1) - Region::toDiamondY(x2, y2));
}

// The cell of an item lying on its region's map; false for one on no region or off the grid.
bool groundCell(const Treasure* item, const Region* region, int& x, int& y) {
    if (!item || item->getHolder() || !region || item->getRegion() != region) return false;
    if (item->getCell() < 0 || item->getCell() >= region->getCellCount()) return false;
    region->indexToXY(item->getCell(), x, y);
    return true;
}

}  // namespace

// Home is wherever the body stands when the brain is built, so the body must already be placed.
// Without a body it is a default Location.
AI_Monster::AI_Monster(Monster* body, AI_Group* group)
    : body_(body), group_(group), home_(body ? body->getLocation() : Location()) {}

Treasure* AI_Monster::getGuardTarget() const {
    return guardsTreasure_ && group_ ? group_->getGuardedTreasure() : nullptr;
}

// Ids of 0 or less mean no target and are never looked up. Null also covers an entity that has
// left the region, so callers must test the result.
Entity* AI_Monster::lookUp(int spriteId) const {
    return spriteId > 0 && body_ ? body_->findInRegion(spriteId) : nullptr;
}

void AI_Monster::reportIfDead(const Entity* entity) {
    if (entity && entity->isDead()) GameServer::reportError("trying to attack a dead entity");
}

// True tells the caller to drop its reaction: there is no body, the body is held, or the test on
// the entity itself says so.
bool AI_Monster::spellGuard(Entity* e) {
    if (!body_ || body_->getHoldFlag()) return true;
    return spellGuardEntity(e);
}

bool AI_Monster::spellGuardEntity(Entity* e) {
    if (!body_ || !e) return true;
    if (e->getSpriteId() == body_->getIgnoredEntity()) return true;
    // Pending flee steps are spent on the first entity that gets this far. They serve as the
    // minimum distance of the retreat and are cleared even if no walk could start, so one order
    // causes one attempt; the reaction is dropped either way.
    if (body_->getFleeSteps() > 0) {
        Entity* const from[1] = {e};
        moveAwayFrom(1, from, body_->getFleeSteps(), PATH_IDLE);
        body_->setFleeSteps(0);
        return true;
    }
    return false;
}

// ---- Events.

void AI_Monster::onMeleeAttacked(Entity* attacker) {
    if (!attacker || !body_) return;
    noteMeleeAttacker(attacker);
    // state_ is matched to the body before the body is asked, so a brain that missed the start of
    // a fight is in BRAIN_MELEE when it returns below.
    syncMeleeState();
    if (body_->isMeleeAttacking()) return;
    engage(attacker, PATH_MELEE_ATTACKER);
}

void AI_Monster::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
}

void AI_Monster::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
}

void AI_Monster::onMeleeTargetLost(Entity* target) {
    noteLostTarget(target);
    // Recording the loss does not itself clear state_ or targetId_, so the comparison still
    // recognises the old target and the monster goes after it.
    if (isMeleeTarget(target)) engage(target, PATH_MELEE_TARGET);
}

void AI_Monster::onTargetLost(Entity* target) {
    noteLostTarget(target);
}

void AI_Monster::onRangedTargetLost(Entity* target) {
    noteLostTarget(target);
    if (isRangedTarget(target)) engageRanged(target, PATH_RANGED_TARGET);
}

void AI_Monster::onGroupMemberKilled(Monster* victim) {
    (void)victim;
    // Only an idle monster takes up the group's target; one that is walking or fighting carries
    // on.
    if (state_ != BRAIN_IDLE || !group_) return;
    if (Entity* killer = lookUp(group_->getGroupTarget())) attackOrApproach(killer, PATH_GROUP_KILLER);
}

void AI_Monster::onEntityDied(Entity* entity) {
    // The state is read before forgetEntity, which may reset it. Only a change from melee to idle
    // means that this monster's own opponent died and that it needs a new one.
    const int before = state_;
    forgetEntity(entity);
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) attackNearby(0, PATH_TARGET_DIED, false);
}

void AI_Monster::onEntityGone(Entity* entity) {
    const int before = state_;
    forgetEntity(entity);
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) attackNearby(0, PATH_TARGET_GONE, false);
}

void AI_Monster::onHeroAppeared(Hero* hero) {
    onHeroMoved(hero);
}

void AI_Monster::onHeroStopped(Hero* hero) {
    onHeroMoved(hero);
}

void AI_Monster::onHeroMoved(Hero* hero) {
    if (!hero || !body_) return;
    // The current melee opponent is followed at any distance. Other heroes matter only to an idle
    // or walking monster, and only below SIGHT_DISTANCE: 11 cells is near enough, 12 is not.
    if (isMeleeTarget(hero)) {
        if (!body_->isAdjacentTo(hero)) engage(hero, PATH_SEEN_HERO);
        return;
    }
    if (state_ != BRAIN_IDLE && state_ != BRAIN_WALKING) return;
    if (body_->distanceTo(hero) < SIGHT_DISTANCE) engage(hero, PATH_SEEN_HERO);
}

void AI_Monster::onPathEnded() {
    if (long_.active && body_) {
        // A copy is taken because starting the next walk overwrites long_. The flag is cleared at
        // once, so a leg that ended elsewhere or was replaced by another decision is not resumed.
        const LongWalk walk = long_;
        long_.active = false;
        const Location& at = body_->getLocation();
        // The walk goes on only if the body still walks for the same reason and stands on the cell
        // where the leg was to end. Otherwise the path counts as finished.
        if (state_ == BRAIN_WALKING && pathReason_ == walk.code && at.getX() == walk.legX &&
            at.getY() == walk.legY) {
            // The number of legs so far reaches startLeg through this member, so that MAX_LEGS
            // limits the whole walk. It returns to 0 afterwards, or the next unrelated walk would
            // start with a used-up allowance.
            legsWalked_ = walk.legs;
            const int on = walk.toNeighbour ? approachCell(walk.x, walk.y, walk.code)
                                            : walkToCell(walk.x, walk.y, walk.code);
            legsWalked_ = 0;
            if (on) return;
        }
    }
    onMoveFinished();
}

void AI_Monster::onMoveFinished() {
    // The state is reset before the follow-up, which may set it again by starting an attack or
    // walk. pathReason_ and pathTargetId_ are kept, since the follow-up reads them.
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    followUpWalk(pathReason_);
}

void AI_Monster::followUpWalk(int code) {
    switch (code) {
        case 8:
        case 9:
        case 16:
        case 17:
        case 18: {
            // These walks had a target worth pursuing. If it is gone nothing follows; if it can be
            // neither struck nor approached, another enemy is sought, weakest first, and only
            // PATH_TARGET_DIED also permits going home.
            Entity* target = lookUp(pathTargetId_);
            if (!target) return;
            if (!attackOrApproach(target, PATH_MELEE_ATTACKER))
                attackNearby(1, code, code == PATH_TARGET_DIED);
            return;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            // A target still about is waited for; its next move brings the next decision.
            if (!lookUp(pathTargetId_)) attackNearby(0, code, false);
            return;
        default:
            return;
    }
}

void AI_Monster::wander() {
    if (state_ != BRAIN_IDLE || !body_ || body_->isDead()) return;
    const int x = body_->getLocation().getX(), y = body_->getLocation().getY();
    int dx = QEL_Random::range(-4, 4);
    int dy = QEL_Random::range(-4, 4);
    // The second draw, with a wider spread, is made only when the first cell could not be walked
    // to. If both fail the monster stays idle.
    if (walkToCell(x + dx, y + dy, PATH_IDLE)) return;
    dx = QEL_Random::range(-5, 5);
    dy = QEL_Random::range(-5, 5);
    walkToCell(x + dx, y + dy, PATH_IDLE);
}

// ---- Recording.

void AI_Monster::noteMeleeAttacker(Entity* entity) {
    if (!entity) return;
    sets_.record(sets_.melee, entity);
    if (group_) group_->memberAttacked(body_, entity);
}

void AI_Monster::noteMissileAttacker(Entity* entity) {
    if (!entity) return;
    sets_.record(sets_.missile, entity);
    if (group_) group_->memberTargeted(body_, entity);
}

void AI_Monster::noteSpellCaster(Entity* entity) {
    if (!entity) return;
    sets_.record(sets_.spell, entity);
    if (group_) group_->memberSpellCastAt(body_, entity);
}

void AI_Monster::noteLostTarget(Entity* entity) {
    if (!entity) return;
    sets_.record(sets_.lost, entity);
    if (group_) group_->memberLostTarget(body_, entity);
}

void AI_Monster::forgetEntity(Entity* entity) {
    if (!entity) return;
    // Group, sets and body let go of the entity before the brain's state is examined. Only a melee
    // or ranged target resets the state; a walk towards the entity runs on, and its end looks the
    // id up afresh.
    if (group_) group_->forgetEntity(entity);
    sets_.forget(entity);
    if (body_) body_->cancelMeleeAttackOn(entity);
    if ((state_ == BRAIN_MELEE || state_ == BRAIN_RANGED) && targetId_ == entity->getSpriteId()) {
        state_ = BRAIN_IDLE;
        targetId_ = 0;
    }
}

// ---- Queries.

bool AI_Monster::isMeleeTarget(const Entity* entity) const {
    return entity && state_ == BRAIN_MELEE && targetId_ == entity->getSpriteId();
}

bool AI_Monster::isRangedTarget(const Entity* entity) const {
    return entity && state_ == BRAIN_RANGED && targetId_ == entity->getSpriteId();
}

// The body decides. A brain in melee whose body no longer attacks becomes walking or idle, and one
// whose body attacks becomes melee; targetId_ is left alone. Returns 1 while the body is
// attacking.
int AI_Monster::syncMeleeState() {
    if (!body_) return 0;
    const bool attacking = body_->isMeleeAttacking();
    if (state_ == BRAIN_MELEE) {
        if (attacking) return 1;
        state_ = body_->isMoving() ? BRAIN_WALKING : BRAIN_IDLE;
        return 0;
    }
    if (!attacking) return 0;
    state_ = BRAIN_MELEE;
    return 1;
}

bool AI_Monster::isFetchingTreasure() const {
    return state_ == BRAIN_WALKING && pathReason_ == PATH_TREASURE;
}

bool AI_Monster::isLeader() const {
    return body_ && group_ && group_->getLeader() == body_;
}

int AI_Monster::distanceFromHome() const {
    if (!body_) return 0;
    return Region::distance(body_->getLocation().getX(), body_->getLocation().getY(), home_.getX(),
                            home_.getY());
}

int AI_Monster::typeTier(int type) {
    // Built once, on the first call. Entries start at 0 and the lists fill them by type: type 5
    // gets tier 2, type 84 gets 7, and 93 to 109 all get 9. Types outside the table, such as 110,
    // answer 0.
    static const std::array<int, LAST_TIERED_TYPE + 1> tiers = [] {
        std::array<int, LAST_TIERED_TYPE + 1> t{};
        const int two[] = {2, 5, 10, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 82, 89};
        const int four[] = {1,  6,  9,  12, 17, 21, 27, 29, 35, 37, 43, 46,
                            51, 55, 57, 62, 66, 69, 72, 75, 78, 81, 90};
        const int six[] = {0,  7,  11, 15, 18, 22, 25, 30, 33, 39, 42, 45,
                           49, 54, 58, 61, 67, 70, 73, 76, 79, 83, 92};
        const int eight[] = {3,  4,  8,  13, 19, 23, 26, 31, 34, 38, 41, 47,
                             50, 53, 59, 63, 65, 71, 74, 77, 80, 85, 88};
        for (int v : two) t[v] = 2;
        for (int v : four) t[v] = 4;
        for (int v : six) t[v] = 6;
        for (int v : eight) t[v] = 8;
        t[87] = 3;
        t[91] = 5;
        t[84] = t[86] = 7;
        for (int v = 93; v <= LAST_TIERED_TYPE; v++) t[v] = 9;
        return t;
    }();
    return type >= 0 && type <= LAST_TIERED_TYPE ? tiers[type] : 0;
}

// ---- Attacks.

int AI_Monster::meleeIfAdjacent(Entity* entity) {
    if (!entity || !body_ || entity->isDead()) return 0;
    const int id = entity->getSpriteId();
    // An attack already running on this entity counts as success and is not started again. Brain
    // and body must agree on the target; otherwise the attack is set up anew below.
    if (state_ == BRAIN_MELEE && targetId_ == id && body_->isMeleeAttacking() && body_->getTargetId() == id)
        return 1;
    if (!body_->isAdjacentTo(entity)) return 0;
    state_ = BRAIN_MELEE;
    targetId_ = id;
    body_->startMeleeAttack(entity);
    body_->broadcastPosition();
    // The target is halted too, and loses whatever path it was on.
    entity->stopAndClearPath();
    return 1;
}

int AI_Monster::rangedIfInRange(Entity* entity) {
    if (!entity || !body_ || entity->isDead() || body_->isDead()) return 0;
    const int id = entity->getSpriteId();
    // As in melee, a running attack on the same entity is reported as success without a restart.
    if (state_ == BRAIN_RANGED && targetId_ == id && body_->isMissileAttacking() &&
        body_->getRangedTargetId() == id)
        return 1;
    if (!body_->isInRange(entity)) return 0;
    state_ = BRAIN_RANGED;
    targetId_ = id;
    body_->startMissileAttack(entity);
    return 1;
}

int AI_Monster::castIfInRange(Entity* entity) {
    if (!entity || !body_) return 0;
    reportIfDead(entity);
    if (body_->getSpellNumber() <= 0) return 0;
    // Both limits must hold. With the default range of 20, a target at 17 cells passes and one at
    // 18 fails because CAST_DISTANCE is exclusive; a spell range of 10 still admits exactly 10.
    // rangedIfInRange then applies the body's own range test.
    const int d = entity->distanceTo(body_);
    const int spell = DataTableVal(MONSTER_TABLE, body_->getMonsterType(), SPELL_COLUMN);
    const int range = spell <= 0 ? DEFAULT_SPELL_RANGE : DataTableVal(SPELL_TABLE, spell, SPELL_RANGE_COLUMN);
    return d < CAST_DISTANCE && range >= d ? rangedIfInRange(entity) : 0;
}

// ---- Walks.

int AI_Monster::startWalk(int count, const QEL_Pair* candidates, int code, int pathTarget) {
    // Nothing in the brain changes until a path is found, so after a failure the caller can try
    // another walk with the old state intact.
    if (!body_ || count <= 0 || body_->pathToNearest(count, candidates) < 0) return 0;
    // A negative pathTarget keeps the previous target id, while 0 clears it.
    if (pathTarget >= 0) pathTargetId_ = pathTarget;
    pathReason_ = code;
    state_ = BRAIN_WALKING;
    targetId_ = 0;
    // A new walk cancels the long walk under way. startLeg therefore fills long_ in only after
    // this method has returned.
    long_.active = false;
    body_->continuePath();
    return 1;
}

int AI_Monster::startLeg(int x, int y, int code, bool toNeighbour, int pathTarget) {
    Region* region = body_ ? body_->getRegion() : nullptr;
    // The limit ends a walk that keeps finding legs without arriving.
    if (!region || legsWalked_ >= MAX_LEGS) return 0;
    const int bx = body_->getLocation().getX(), by = body_->getLocation().getY();
    const int d = Region::distance(bx, by, x, y);
    if (d <= LONG_WALK) return 0;
    // Along the line on the diamond axes, where steps in every direction count alike.
    const int fromX = Region::toDiamondX(bx, by), fromY = Region::toDiamondY(bx, by);
    const int dx = Region::toDiamondX(x, y) - fromX, dy = Region::toDiamondY(x, y) - fromY;
    for (int cells : LEG_CELLS) {
        // Multiplying before dividing keeps the integer fraction: with d = 16 and dx = 16, a leg
        // of 8 cells moves 8 along that axis, whereas cells / d alone would be 0.
        const int px = fromX + dx * cells / d, py = fromY + dy * cells / d;
        const int row = px - py;  // back from the diamond axes to the map's cell
        if (row < 0) continue;
        // The inverse of the diamond transform: px = 9 and py = 4 give row 5 and column 4 + 2 = 6.
        // Negative rows are skipped above, before the shift.
        const int column = py + (row >> 1);
        if (!region->contains(column, row)) continue;
        Location end(region, column, row);
        if (!Location(region, column, row).findFreeCellNear(end, LEG_END_SEARCH)) continue;
        // Each leg must end nearer the goal than the body stands now. Otherwise the free cell
        // found might lie sideways or behind, and the legs could go round in circles.
        if (Region::distance(end.getX(), end.getY(), x, y) >= d) continue;
        const QEL_Pair cell(end.getX(), end.getY());
        if (!startWalk(1, &cell, code, pathTarget)) continue;
        long_ = {true, toNeighbour, x, y, code, end.getX(), end.getY(), legsWalked_ + 1};
        // The body's real destination replaces the planned cell, because onPathEnded compares the
        // arrival with it.
        body_->getDestination(long_.legX, long_.legY);
        return 1;
    }
    return 0;
}

// Gives the final goal of the walk, not the end of the current leg; on false the two outputs are
// left untouched.
bool AI_Monster::walksInLegs(int& goalX, int& goalY) const {
    if (!long_.active || state_ != BRAIN_WALKING) return false;
    goalX = long_.x;
    goalY = long_.y;
    return true;
}

// One path search without falling back on legs, which is what a retreat needs when it tries many
// cells.
int AI_Monster::walkToCellOnce(int x, int y, int code) {
    Region* region = body_ ? body_->getRegion() : nullptr;
    if (!region || !region->contains(x, y)) return 0;
    const QEL_Pair cell(x, y);
    return startWalk(1, &cell, code, -1);
}

int AI_Monster::walkToCell(int x, int y, int code) {
    return walkToCellOnce(x, y, code) || startLeg(x, y, code, false, -1);
}

int AI_Monster::approachAdjacent(Entity* entity, int code) {
    if (!entity || !body_) return 0;
    QEL_Pair cells[4];
    const int n = entity->freeNeighbourCells(cells);
    // With no free neighbour the count is 0 and startWalk refuses, so the caller moves on to its
    // next choice.
    return startWalk(n, cells, code, entity->getSpriteId());
}

int AI_Monster::approachNear(Entity* entity, int code) {
    if (!entity || !body_) return 0;
    int x, y;
    if (!entity->findFreeCellNearby(x, y)) return 0;
    const QEL_Pair cell(x, y);
    return startWalk(1, &cell, code, entity->getSpriteId());
}

int AI_Monster::approachCell(int x, int y, int code) {
    if (!body_) return 0;
    QEL_Pair cells[4];
    const int n = body_->freeNeighbourCellsOf(x, y, cells);
    // Passing 0 clears the path target, since this walk leads to a cell and not to an entity.
    return startWalk(n, cells, code, 0) || startLeg(x, y, code, true, 0);
}

// At exactly the wanted distance nothing happens and the answer is 0. Nearer than that the monster
// backs off; farther away it plans a path to a cell near the entity and shortens it.
int AI_Monster::keepDistance(Entity* entity, int code, int steps) {
    if (!entity || !body_) return 0;
    const int d = body_->distanceTo(entity);
    if (d == steps) return 0;
    if (d < steps) {
        Entity* const from[1] = {entity};
        return moveAwayFrom(1, from, steps, code);
    }
    int x, y;
    if (!entity->findFreeCellNearby(x, y)) return 0;
    const QEL_Pair cell(x, y);
    if (body_->pathToNearest(1, &cell) < 0) return 0;
    // The path's end is trimmed once per step, so with steps = 3 the monster stops short of the
    // entity. If nothing of the path remains, no walk starts and the state is unchanged.
    for (int i = 0; i < steps; i++) body_->trimBlockedDestination();
    if (!body_->isMoving()) return 0;
    pathTargetId_ = entity->getSpriteId();
    pathReason_ = code;
    state_ = BRAIN_WALKING;
    targetId_ = 0;
    body_->continuePath();
    return 1;
}

// Searches outward from the body for a free cell at least minimumDistance from the nearest of the
// entities and takes the first it can walk to. Failing that, it settles for the best cell seen, if
// that beats the present one: with a minimum of 8, standing at 3, a cell at 6 is taken, but one at
// 3 is not.
int AI_Monster::moveAwayFrom(int count, Entity* const entities[], int minimumDistance, int code) {
    Region* region = body_ ? body_->getRegion() : nullptr;
    if (!region || count <= 0 || !entities) return 0;
    auto nearest = [&](int x, int y) {
        // Null entries are skipped. If all are null the distance stays NO_DISTANCE, and the first
        // free cell that can be reached will do.
        int m = NO_DISTANCE;
        for (int i = 0; i < count; i++) {
            if (!entities[i]) continue;
            const int d =
                Region::distance(entities[i]->getLocation().getX(), entities[i]->getLocation().getY(), x, y);
            if (d < m) m = d;
        }
        return m;
    };
    FloodFillNearby search(region);
    search.start(body_->getLocation().getX(), body_->getLocation().getY());
    int bestX = 0, bestY = 0, best = 0;
    int x, y;
    for (int looked = 0; looked < AWAY_CELLS && search.next(x, y); looked++) {
        // Cells that are occupied, or that someone is already moving to, are neither goals nor
        // candidates for the best.
        if (region->occupantAt(x, y) > 0 || region->movingToAt(x, y) > 0) continue;
        const int m = nearest(x, y);
        if (m >= minimumDistance && walkToCellOnce(x, y, code)) return 1;
        if (m > best) {
            best = m;
            bestX = x;
            bestY = y;
        }
    }
    const int here = nearest(body_->getLocation().getX(), body_->getLocation().getY());
    return best > 0 && here < best ? walkToCellOnce(bestX, bestY, code) : 0;
}

int AI_Monster::returnHome(int slack) {
    if (!body_) return 0;
    // Being near enough counts as success although no walk starts, and any path still running is
    // dropped.
    if (distanceFromHome() <= slack) {
        body_->clearPath();
        return 1;
    }
    if (!home_.getRegion()) return 0;
    Location free = home_;  // the search starts from the cell it is given
    if (!home_.findFreeCellNear(free, HOME_SEARCH)) return 0;
    return walkToCell(free.getX(), free.getY(), PATH_IDLE);
}

int AI_Monster::followLeader(int distance) {
    Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (!body_ || !leader || leader == body_ || body_->distanceTo(leader) <= distance) return 0;
    // The result is ignored: 1 means that the leader was too far away, even if no walk towards it
    // could start.
    keepDistance(leader, PATH_IDLE, 1);
    return 1;
}

// ---- Compound decisions.

int AI_Monster::engage(Entity* entity, int code) {
    if (!entity) return 0;
    reportIfDead(entity);
    // The order matters: strike if adjacent, else walk to a neighbouring cell, else to some free
    // cell nearby. The || stops at the first success, so a later step cannot replace a walk
    // already begun.
    return meleeIfAdjacent(entity) || approachAdjacent(entity, code) || approachNear(entity, code);
}

int AI_Monster::engageRanged(Entity* entity, int code) {
    if (!entity || !body_) return 0;
    reportIfDead(entity);
    // Without a spell there is neither an attack nor an approach.
    if (body_->getSpellNumber() <= 0) return 0;
    return rangedIfInRange(entity) || approachAdjacent(entity, code) || approachNear(entity, code);
}

int AI_Monster::attackOrApproach(Entity* entity, int code) {
    if (!entity) return 0;
    reportIfDead(entity);
    // Stricter than engage: when no neighbouring cell can be reached it fails instead of walking
    // somewhere near, which leaves attackNearby free to try the next enemy.
    return meleeIfAdjacent(entity) || approachAdjacent(entity, code);
}

int AI_Monster::attackAdjacentHero() {
    Region* region = body_ ? body_->getRegion() : nullptr;
    if (!region) return 0;
    int ids[4];
    const int n = body_->adjacentOccupants(ids);
    for (int i = 0; i < n; i++) {
        Entity* e = region->findEntity(ids[i]);
        // An occupant's id may no longer resolve to an entity, so null is tested before the rest.
        if (e && e->isPlayer() && !e->isDead() && attackOrApproach(e, PATH_ADJACENT_HERO)) return 1;
    }
    return 0;
}

int AI_Monster::attackNearby(int mode, int code, bool goHome) {
    if (!body_) return 0;
    // A hero next to the body goes first, whatever the mode. Then the enemies within NEARBY_STEPS
    // are tried in list order, and home is considered only when none could be attacked or
    // approached.
    if (attackAdjacentHero()) return 1;
    PtrList enemies;
    collectEnemies(enemies, NEARBY_STEPS);
    if (mode == 1) {
        if (Entity* weakest = pickWeakestInMelee(enemies)) {
            // Moving the weakest to the head makes it the first choice and keeps the others as
            // fallbacks.
            enemies.remove(weakest);
            enemies.addHead(weakest);
        }
    }
    for (PtrListItem* n = enemies.first(); n; n = n->next())
        if (attackOrApproach(static_cast<Entity*>(n->getPointer()), code)) return 1;
    return goHome ? returnHome(HOME_SLACK) : 0;
}

// ---- Enemy search.

void AI_Monster::collectEnemiesAt(PtrList& out, int x, int y, int range) const {
    Region* region = body_ ? body_->getRegion() : nullptr;
    if (!region) return;
    auto consider = [&](Entity* e) {
        if (e->isDead()) return;
        if (stepDistance(x, y, e->getLocation().getX(), e->getLocation().getY()) > range) return;
        // Adding at the head reverses the order of discovery: monsters that count as players are
        // found last and so precede the heroes. The search of the list first keeps an entity from
        // appearing twice.
        if (!out.find(e)) out.addHead(e);
    };
    PtrListItem* c = nullptr;
    for (Hero* h = region->firstHero(c); h; h = region->nextHero(c)) consider(h);
    for (Monster* m = region->firstMonster(c); m; m = region->nextMonster(c))
        if (m != body_ && m->isPlayer()) consider(m);
}

void AI_Monster::collectEnemies(PtrList& out, int range) const {
    if (body_) collectEnemiesAt(out, body_->getLocation().getX(), body_->getLocation().getY(), range);
}

Entity* AI_Monster::pickWeakestInMelee(PtrList& list) {
    Entity* choice = nullptr;
    for (PtrListItem* n = list.first(); n; n = n->next()) {
        auto* e = static_cast<Entity*>(n->getPointer());
        if (!e || e->isDead()) continue;
        // The choice gives way whenever it would outlast the next candidate, so a single pass is
        // enough. An empty list, or one holding only dead entities, yields null.
        if (!choice || choice->outlastsInMelee(e)) choice = e;
    }
    return choice;
}

Entity* AI_Monster::pickWeakestInMelee(int count, Entity* const entities[]) {
    Entity* choice = nullptr;
    // A null array gives null, and null entries are passed over.
    for (int i = 0; i < count && entities; i++) {
        if (!entities[i]) continue;
        if (!choice || choice->outlastsInMelee(entities[i])) choice = entities[i];
    }
    return choice;
}

// ---- Treasure.

int AI_Monster::fetchTreasure(Treasure* item) {
    Region* region = body_ ? body_->getRegion() : nullptr;
    int x, y;
    if (!item || item->notInRegion() || !groundCell(item, region, x, y)) return 0;
    if (body_->isAdjacentToCell(x, y)) {
        // Whatever the body already carries is put down before the new item is handed over.
        body_->dropCarriedTreasure();
        giveTreasureTo(item, body_);
        state_ = BRAIN_IDLE;
        return 1;
    }
    approachCell(x, y, PATH_TREASURE);
    return 0;
}

int AI_Monster::fetchNearestTreasure(int distance) {
    Treasure* item = body_ ? body_->findNearestTreasure(distance) : nullptr;
    if (!item) return 0;
    // The answer 1 means that an item was found, not that it was taken or that a walk began.
    fetchTreasure(item);
    return 1;
}

namespace {

// The ground treasure of the region farther than fromHome from home and at most distance from
// (x, y), nearest first, the earlier in the list on a tie.
Treasure* strayTreasure(const Region* region, const Location& home, int x, int y, int distance,
                        int fromHome) {
    if (!region) return nullptr;
    Treasure* best = nullptr;
    int bestDistance = 0;
    PtrListItem* c = nullptr;
    for (Treasure* item = region->firstTreasure(c); item; item = region->nextTreasure(c)) {
        int tx, ty;
        if (!groundCell(item, region, tx, ty)) continue;
        // The limit itself is too close: with fromHome = 6 an item 6 cells from home is passed
        // over and one at 7 qualifies.
        if (Region::distance(tx, ty, home.getX(), home.getY()) <= fromHome) continue;
        const int d = Region::distance(x, y, tx, ty);
        if (d <= distance && (!best || d < bestDistance)) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

Treasure* AI_Monster::findStrayTreasure(int distance) const {
    if (!body_) return nullptr;
    return strayTreasure(body_->getRegion(), home_, body_->getLocation().getX(), body_->getLocation().getY(),
                         distance, STRAY_FROM_HOME);
}

// Uses the shorter home limit, so an item 5 cells from home is reported here but not by
// findStrayTreasure. x and y are meaningful only when the answer is 1.
int AI_Monster::findStrayTreasureCell(int distance, int& x, int& y) const {
    if (!body_) return 0;
    Region* region = body_->getRegion();
    Treasure* item = strayTreasure(region, home_, body_->getLocation().getX(), body_->getLocation().getY(),
                                   distance, STRAY_CELL_FROM_HOME);
    return item && groundCell(item, region, x, y) ? 1 : 0;
}

int AI_Monster::fetchStrayTreasure(int distance) {
    Treasure* item = findStrayTreasure(distance);
    if (!item) return 0;
    // As with the nearest treasure, the outcome of the attempt is not passed on; 1 says that a
    // stray item exists.
    fetchTreasure(item);
    return 1;
}
