/*
 * Runs a monster's life in its region: appearance, walking, blows and spells, what it carries, and
 * its removal after death. Everything timed goes through one request, actionRequest_, with
 * actionState_ naming the action it was last set for, so a new action takes the place of the one
 * waiting. callback turns the fired code into a blow, a spell, a step, a reroute or the deletion,
 * and the first four usually schedule what follows. The brain is told when a path ends or a melee
 * target is lost.
 */
#include "server/world/Monster.h"

#include <algorithm>
#include <cstdint>

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/CombatBonus.h"
#include "server/heroes/Hero.h"
#include "server/heroes/TreasureGround.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/IntClamp.h"
#include "server/world/MonsterNames.h"
#include "server/world/MonsterSource.h"
#include "server/world/Region.h"

namespace {

constexpr int ATTACK_LIST_CAPACITY = 64;
constexpr int SPELL_INTERVAL_MS = 2000;
constexpr int REMOVAL_DELAY_MS = 15000;
constexpr int REROUTE_DELAY_MS = 10;
// Number of times a step is put off for a blocker that is moving away before a new route is
// sought.
constexpr int STEP_WAITS = 3;
constexpr int MIN_MOVE_DELAY_MS = 50;
// Blows of very quick monsters still leave the world thread room between them.
constexpr int MIN_MELEE_INTERVAL_MS = 100;

// variants is indexed by type minus the run's first type. The longest run has seven types, and the
// entries left over are 0 and not read.
struct Figure {
    int graphic;
    int variants[8];
};

// Types in runs of equal graphic (the last two runs of eight have one graphic per type).
struct FigureRun {
    int first, last;
    Figure figure;
};

// The runs must stay free of gaps and overlaps from 0 to 92, because both lookups take the first
// run that fits. Type 83 falls in the run from 81 to 85: graphic 132, variant index 2, so variant
// 3.
constexpr FigureRun FIGURE_RUNS[] = {
    {0, 3, {134, {1, 2, 3, 4}}},
    {4, 7, {131, {1, 2, 3, 4}}},
    {8, 11, {141, {4, 2, 1, 3}}},
    {12, 15, {137, {1, 4, 2, 3}}},
    {16, 19, {120, {1, 2, 3, 4}}},
    {20, 23, {124, {1, 2, 3, 4}}},
    {24, 27, {136, {1, 3, 4, 2}}},
    {28, 31, {130, {1, 2, 3, 4}}},
    {32, 35, {142, {1, 3, 4, 2}}},
    {36, 39, {135, {1, 2, 4, 3}}},
    {40, 43, {126, {1, 4, 3, 2}}},
    {44, 47, {133, {1, 3, 2, 4}}},
    {48, 51, {125, {1, 2, 3, 4}}},
    {52, 55, {138, {1, 1, 1, 1}}},
    {56, 59, {123, {1, 2, 3, 4}}},
    {60, 63, {140, {1, 3, 2, 4}}},
    {64, 67, {121, {1, 4, 2, 3}}},
    {68, 71, {139, {1, 2, 3, 4}}},
    {72, 74, {127, {1, 2, 3}}},
    {75, 77, {128, {1, 2, 3}}},
    {78, 80, {129, {1, 2, 3}}},
    {81, 85, {132, {2, 1, 3, 4, 1}}},
    {86, 92, {122, {1, 2, 3, 4, 4, 3, 2}}},
};
constexpr int SINGLE_FIGURES[8] = {146, 145, 144, 148, 149, 147, 150, 143};

bool isLargeType(int type) {
    return type >= 48 && type <= 51;
}

}  // namespace

int monsterGraphicOfType(int type) {
    for (const FigureRun& run : FIGURE_RUNS)
        if (type >= run.first && type <= run.last) return run.figure.graphic;
    // Types 93 to 100 and 101 to 108 share the same eight graphics: 101 gives index 0, as 93 does.
    if (type >= 93 && type <= 108) return SINGLE_FIGURES[(type - 93) % 8];
    if (type == LAST_MONSTER_FIGURE_TYPE) return 132;
    diagOut("********** Error in Get Index0 ***************\n");
    return -1;
}

int monsterVariantOfType(int type) {
    for (const FigureRun& run : FIGURE_RUNS)
        if (type >= run.first && type <= run.last) return run.figure.variants[type - run.first];
    if (type >= 93 && type <= LAST_MONSTER_FIGURE_TYPE) return 1;
    diagOut("********** Error in Get Index ***************\n");
    return 0;
}

// A bare monster has no type and is not entered in the region here, so listed_ is not set by this
// constructor.
Monster::Monster(const Location& location) : Entity(location) {}

Monster::Monster(const Location& location, MonsterType* type, MonsterSource* source, int kind)
    : Entity(location), source_(source), kind_(kind), monsterType_(type) {
    entityType_ = 0;
    attackList_.reserve(ATTACK_LIST_CAPACITY);
    const int number = getMonsterType();
    graphicId_ = monsterGraphicOfType(number);
    const int variant = monsterVariantOfType(number);
    if (isLargeType(number)) needsClearance_ = 1;
    setSprite(graphicId_, variant);
    // listed_ records that the region holds this monster; the destructor takes back only what was
    // entered here.
    if (Region* region = getRegion()) {
        region->addMonster(this);
        listed_ = true;
    }
    moveDelay_ = QEL_Time::delay(baseMoveDelay());
    broadcastAppearance();
    // The maximum depends on the type, so the points are filled here and announced on their own
    // after the appearance.
    bodyPoints_ = getMaxBodyPoints();
    broadcastBodyPoints(spriteId_, getBodyPoints());
}

Monster::~Monster() {
    // The removal is announced while the monster is still in the region. The source is called here
    // as well, so it must outlive the monsters it made.
    if (listed_) {
        broadcastRemoval(0);
        if (Region* region = getRegion()) region->removeMonster(this);
        if (source_) source_->monsterGone(this, kind_);
    }
    // What it still carries goes with it (a killed monster has put it down already).
    delete carried_;
    delete brain_;
}

int Monster::getMonsterType() const {
    return monsterType_ ? monsterType_->type : -1;
}

// Without a type every column reads as 0, so the callers need no check of their own.
int Monster::column(int c) const {
    return monsterType_ ? DataTableVal(MONSTER_TABLE, monsterType_->type, c) : 0;
}

int Monster::getMaxBodyPoints() {
    // The bare monster has no table row: its maximum is what it has.
    return clampInt64(int64_t{monsterType_ ? column(4) : bodyPoints_} + maxBodyPointsMod_);
}

void Monster::setBrain(AI_Monster* brain) {
    // The monster owns its brain. Setting the same one again must do nothing, or the brain about
    // to be kept would be deleted.
    if (brain == brain_) return;
    delete brain_;
    brain_ = brain;
}

void Monster::sendAppearanceTo(Hero* hero) {
    if (hero) hero->sendEntity(this);
}

// ---- Items.

int Monster::takeTreasure(Treasure* item) {
    // One item at a time: the one it held goes down first rather than being lost.
    if (carried_ && carried_ != item) dropCarriedTreasure();
    carried_ = item;
    // A null item just puts down what was held and leaves the monster carrying nothing.
    if (item) item->setHolder(this);
    return 1;
}

int Monster::releaseTreasure(Treasure* item) {
    if (!item || carried_ != item) return 1;
    carried_ = nullptr;
    // The holder is cleared only while it still names this monster, so an item that has already
    // passed to another holder keeps that one.
    if (item->getHolder() == this) item->setHolder(nullptr);
    return 1;
}

int Monster::addGold(Treasure* item) {
    // Gold takes the single carrying slot like any item, which is where lootableGold looks for it.
    if (item) takeTreasure(item);
    return 0;
}

void Monster::dropCarriedTreasure() {
    Treasure* item = carried_;
    Region* region = getRegion();
    if (!item) return;
    if (!region) {
        carried_ = nullptr;
        return;
    }
    dropTreasureAt(item, this, region, findDropCellHere(), true);
    releaseTreasure(item);
}

int Monster::lootableGold() const {
    Gold* gold = carried_ ? carried_->asGold() : nullptr;
    return gold ? gold->getAmount() : 0;
}

// ---- Values of the type.

int Monster::spellToHit(Entity* target) {
    Hero* hero = target ? target->asHero() : nullptr;
    // -1 is no exemption (and no figure).
    if (hero && hero->getExemptGraphic() != -1 && hero->getExemptGraphic() == graphicId_) return 0;
    const int spell = column(11);
    if (hero && hero->getExemptElement() != -1 &&
        hero->getExemptElement() == DataTableVal(SPELL_TABLE, spell, 0))
        return 0;
    // Exempt heroes got 0 above; for everyone else the table value is raised to at least 5, so a 3
    // becomes 5.
    return std::max(5, DataTableVal(SPELL_TABLE, spell, 6));
}

int Monster::meleeDamage(Entity* target) {
    const int64_t v =
        int64_t{getStrength()} * QEL_Random::range(20, 40) / 100 + CombatBonus(this, target).damageBonus();
    // With strength 50 a roll of 30 gives 15 before the bonus. With strength 3 a roll of 20 gives
    // 0 by integer division, and a blow still does at least 1.
    return std::max(1, clampInt64(v));
}

int Monster::meleeDamageEstimate(Entity*) {
    // Uses the middle of the 20 to 40 roll and no bonus, so the same strength gives the same
    // answer: 50 gives 15.
    return std::max(1, clampInt64(int64_t{getStrength()} * 30 / 100));
}

int Monster::spellDamage(Entity*) {
    const int spell = column(11);
    if (DataTableVal(SPELL_TABLE, spell, 9) != 0) return 0;
    const int c10 = DataTableVal(SPELL_TABLE, spell, 10);
    const int c11 = DataTableVal(SPELL_TABLE, spell, 11);
    // The lower bound is capped by the upper one so that the range is never reversed: 12 and 8
    // become 8 to 8.
    return std::max(1, QEL_Random::range(std::min(c10, c11), c11));
}

int Monster::takeDamage(int amount) {
    // Points stop at 0. Reaching 0 does not start the death here; the caller has to act on the
    // returned value.
    bodyPoints_ = clampInt64(std::max<int64_t>(0, int64_t{bodyPoints_} - amount));
    return bodyPoints_;
}

int Monster::baseMoveDelay() {
    // Dexterity 100 gives 175 ms; from 225 on the delay stays at 50 ms.
    return clampInt64(std::max<int64_t>(MIN_MOVE_DELAY_MS, 275 - int64_t{getDexterity()}));
}

// ---- Walking.

void Monster::scheduleAction(int code, int delayMs) {
    // The state is not reset when the request fires or is cancelled, so whoever asks whether an
    // action is pending must also check isQueued().
    actionState_ = code;
    actionRequest_.schedule(QEL_Time::delay(delayMs), this, code);
}

void Monster::stopMoving() {
    // Only a waiting step is cancelled. A blow, a spell or the removal of a corpse shares the same
    // request and must survive this call.
    if (actionState_ == MONSTER_MOVE) actionRequest_.cancel();
}

void Monster::stopAndClearPath() {
    path_.clear();
    stopMoving();
}

void Monster::continuePath() {
    if (!isDead() && path_.getCount() > 0) startMoving();
}

void Monster::startMoving() {
    // The step takes the place of a blow or spell that is still waiting.
    if (!isDead()) scheduleAction(MONSTER_MOVE, static_cast<int>(moveDelay_.getMillis()));
}

// ---- Orders.

void Monster::startMeleeAttack(Entity* target) {
    // A corpse keeps its removal; nothing may take its place.
    if (!target || isDead()) return;
    // Repeating the order for the same target keeps the blow already waiting. Scheduling again
    // would push it back by the first delay each time, and orders repeated quickly enough would
    // keep it from ever landing.
    if (target->getSpriteId() == meleeTarget_ && actionRequest_.isQueued() && actionState_ == MONSTER_ATTACK)
        return;
    GameServer* gs = GameServer::instance();
    meleeTarget_ = target->getSpriteId();
    scheduleAction(MONSTER_ATTACK, gs ? gs->meleeFirstDelay : 1000);
    // The state is the attack's now, so dropping the path leaves the blow pending.
    stopAndClearPath();
}

void Monster::startMissileAttack(Entity* target) {
    if (!target || isDead()) return;
    if (target->getSpriteId() == missileTarget_ && actionRequest_.isQueued() &&
        actionState_ == MONSTER_MISSILE_ATTACK)
        return;
    missileTarget_ = target->getSpriteId();
    // The spell displaces a waiting step but the path is kept, so continuePath can take the walk
    // up again.
    scheduleAction(MONSTER_MISSILE_ATTACK, SPELL_INTERVAL_MS);
}

void Monster::cancelMeleeAttackOn(Entity* entity) {
    if (entity && entity->getSpriteId() == meleeTarget_ && actionRequest_.isQueued() &&
        actionState_ == MONSTER_ATTACK)
        actionRequest_.cancel();
}

bool Monster::isMeleeAttacking() const {
    if (actionState_ != MONSTER_ATTACK || !actionRequest_.isQueued()) return false;
    Entity* target = getMeleeTarget();
    return target && isAdjacentTo(target);
}

bool Monster::isMissileAttacking() const {
    if (actionState_ != MONSTER_MISSILE_ATTACK || !actionRequest_.isQueued()) return false;
    Entity* target = getMissileTarget();
    return target && isInRange(target);
}

void Monster::die() {
    if (carried_) dropCarriedTreasure();
    stopAndClearPath();
    // Scheduled last, so that it also displaces a blow or spell that stopAndClearPath leaves
    // waiting. The corpse stays 15 seconds and is then deleted by callback.
    scheduleAction(MONSTER_DELETE, REMOVAL_DELAY_MS);
}

// ---- Attack records.

monAttack* Monster::findAttackRecord(int attacker) {
    for (monAttack& record : attackList_)
        if (record.attacker == attacker) return &record;
    return nullptr;
}

monAttack& Monster::attackRecordOf(int attacker) {
    if (monAttack* record = findAttackRecord(attacker)) return *record;
    // Adding a record may move the list, so references and pointers to records must not be kept
    // across a call that can add one.
    attackList_.push_back(monAttack{attacker, 0});
    return attackList_.back();
}

// ---- Timer events.

void Monster::callback(int code) {
    switch (code) {
        case MONSTER_ATTACK:
            meleeBlow();
            return;
        case MONSTER_MISSILE_ATTACK:
            spellAtDistance();
            return;
        case MONSTER_MOVE:
            step();
            return;
        case MONSTER_REROUTE:
            rerouteStep();
            return;
        case MONSTER_DELETE:
            // Nothing may touch the monster after this, so callback must return at once.
            delete this;
            return;
        default:
            return;
    }
}

void Monster::meleeBlow() {
    // The target is kept as an id and looked up for each blow, because it may have left or been
    // deleted since the last one. When it is not found no further blow is scheduled.
    Entity* target = findInRegion(meleeTarget_);
    if (!target) {
        diagOut("could not find attack target...(%d)\n", spriteId_);
        return;
    }
    // A corpse is no longer a target: the brain hears of it as of one that stepped away.
    if (!location_.isDiagonalNeighbour(target->getLocation()) || target->isDead()) {
        if (brain_) brain_->onMeleeTargetLost(target);
        releaseTarget(target);
        return;
    }
    broadcastMeleeAttack(target);
    // A true result ends the attack: the target is not used again and no next blow is scheduled.
    if (meleeAttack(&target)) return;
    releaseTarget(target);
    GameServer* gs = GameServer::instance();
    const int64_t base = gs ? gs->meleeRepeatBase : 1300;
    // Quicker monsters strike more often: with the base of 1300, dexterity 100 gives 1000 ms, and
    // from 400 on the interval stays at 100 ms.
    const int64_t interval = std::max<int64_t>(MIN_MELEE_INTERVAL_MS, base - 3 * int64_t{getDexterity()});
    scheduleAction(MONSTER_ATTACK, clampInt64(interval));
}

void Monster::spellAtDistance() {
    Entity* target = findInRegion(missileTarget_);
    if (!target) {
        diagOut("could not find attack target...(%d)\n", spriteId_);
        return;
    }
    if (target->isDead()) return;
    broadcastMeleeAttack(target);
    if (spellAttack(&target, 1)) return;
    // The spell repeats every 2 seconds until the target is gone or dead, spellAttack returns
    // true, or the monster has no spell number above 0.
    if (getSpellNumber() > 0) scheduleAction(MONSTER_MISSILE_ATTACK, SPELL_INTERVAL_MS);
}

void Monster::moveFinished() {
    if (brain_) brain_->onPathEnded();
}

void Monster::takeStep(int x, int y) {
    waitCount_ = 0;
    path_.advance();
    moveToCell(x, y);
    broadcastPosition();
    // The monster already stands on the new cell here, so a brain told of the path's end can plan
    // from its true position.
    if (path_.getCount() > 0) {
        startMoving();
    } else {
        moveFinished();
    }
}

void Monster::step() {
    Region* region = getRegion();
    int x, y;
    if (!region || !path_.getFirstStep(x, y)) return;
    Entity* other = region->contains(x, y) ? region->entityAt(x, y) : nullptr;
    if (!other) {
        takeStep(x, y);
        return;
    }
    int dx, dy;
    // A blocker counts as leaving only if it is moving and its destination is some other cell;
    // waiting for one that means to stay would be pointless.
    const bool leaving = other->isMoving() && other->getDestination(dx, dy) && (dx != x || dy != y);
    // With a step delay of 175 ms the monster waits up to three times, 525 ms in all; the fourth
    // blocked try goes on to the reroute. A blocker standing still leads there at once.
    if (waitCount_ < STEP_WAITS && leaving) {
        actionState_ = MONSTER_MOVE;
        startMoving();
        waitCount_++;
        return;
    }
    scheduleAction(MONSTER_REROUTE, REROUTE_DELAY_MS);
}

void Monster::rerouteStep() {
    waitCount_ = 0;
    int x, y;
    // stopAndClearPath does not cancel a waiting reroute, so the path can be empty by the time it
    // fires.
    if (!path_.getFirstStep(x, y)) {
        diagOut("MONSTER_REROUTE - path is empty!\n");
        moveFinished();
        return;
    }
    Region* region = getRegion();
    // The cell is looked at again because the blocker may have left during the short delay; then
    // the old path is kept and the step taken.
    if (region && region->contains(x, y) && region->entityAt(x, y)) {
        // Only the first entry is filled, matching the count of 1 passed to reroute.
        const int xs[8] = {x};
        const int ys[8] = {y};
        if (reroute(1, xs, ys) < 0) {
            stopAndClearPath();
            return;
        }
        // A successful reroute can still leave no step to take, which counts as the end of the
        // walk.
        if (!path_.getFirstStep(x, y)) {
            moveFinished();
            return;
        }
    }
    takeStep(x, y);
}
