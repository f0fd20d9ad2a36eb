/*
 * Runs a hero's timed actions, walking, change of control and combat numbers. Requests to walk,
 * shoot or cast go through schedule, which keeps one request and one state code; callback clears
 * the state, carries out the action and, for a step, schedules the next one until the path is used
 * up. Targets are kept as sprite ids in between and looked up again when the action is due. Moves
 * reach the region's monsters through notifyMonsters, and messages to the client go through out(),
 * which is null without a client.
 */
#include "server/heroes/Hero.h"

#include <algorithm>

#include "platform/clock/Clock.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/CombatBonus.h"
#include "server/heroes/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

// Shortest times between two shots and between two casts at a target, measured from when the last
// one went off, not from when it was asked for.
constexpr int MISSILE_SPACING_MS = 1500;
constexpr int SPELL_SPACING_MS = 1300;
constexpr int MISSILE_RANGE = 35;
constexpr int SPELL_RANGE = 30;
constexpr int STEP_DELAY_MS = 5;
constexpr int SELF_CAST_DELAY_MS = 10;
constexpr int FREE_CELL_TRIES = 50;
// Each bucket covers four cells of distance; the last one, 25, takes everything from 100 cells up.
constexpr int NOTIFY_BUCKETS = 26;

// The rest of spacing since last, or 0 when it has passed.
int remainingSpacing(uint32_t last, int spacing) {
    // With a spacing of 1500 and 400 ms passed, 1100 is left; after 1500 ms or more the result is
    // 0.
    const int32_t passed = tickDiff(tickCount(), last);
    return passed < spacing ? spacing - passed : 0;
}

// Whether the monster is in melee with the hero: distant ones that are hear every move.
bool isMeleeAttacking(const Monster* monster, const Hero* hero) {
    return monster->isMeleeAttacking() && monster->getTargetId() == hero->getSpriteId();
}

}  // namespace

Hero::Hero(ServedClient* client, const Location& location) : Entity(location), client_(client) {
    entityType_ = 1;
    playerFlag_ = 1;
    unlockedCells_.reserve(64);
    foundQuestItems_.reserve(64);
}

// Builds the hero as the other constructor does, then records that its control lies with the
// controller.
Hero::Hero(const Location& location, ServedClient* client, int handedOver, Hero* controller)
    : Hero(client, location) {
    handedOver_ = handedOver;
    controller_ = controller;
}

Hero::~Hero() {
    // The order matters: the removal is broadcast while the hero is still in its region, then the
    // region drops its pointer, and only then are the items destroyed.
    if (!offline_) broadcastRemoval(0);
    if (Region* region = getRegion()) region->removeHero(this);
    destroyItems();
}

// Null when the hero has no client, so each sender tests it and sends nothing in that case.
MsgBuffer* Hero::out() const {
    ServedClient* client = getClient();
    return client ? client->msgBuffer() : nullptr;
}

void Hero::sendInt(int type, int value) {
    if (MsgBuffer* b = out()) {
        b->putByte(type);
        b->pushInt(value);
        b->send();
    }
}

void Hero::sendEmpty(int type) {
    if (MsgBuffer* b = out()) {
        b->putByte(type);
        b->send();
    }
}

void Hero::sendMessageBox(const char* line1, const char* line2, const char* line3, const char* title) {
    MsgBuffer* b = out();
    if (!b) return;
    b->putByte(MsgType::MESSAGE_BOX);
    // The box takes five text lines and then the title; the two empty strings fill the lines not
    // used here.
    for (const char* s : {line1, line2, line3, "", "", title}) b->pushString(s);
    b->send();
}

// ---- Timed events.

void Hero::schedule(int code, int delayMs, int state) {
    // The request and the state are shared by all actions, so scheduling one action overwrites the
    // state of another that was waiting.
    actionRequest_.schedule(QEL_Time::delay(delayMs), this, code);
    actionState_ = state;
}

void Hero::cancelAction(int state) {
    // Only the named action is cancelled. Stopping a walk, for example, leaves a waiting shot or
    // respawn alone.
    if (actionState_ != state) return;
    actionRequest_.cancel();
    actionState_ = ACTION_NONE;
}

void Hero::callback(int code) {
    // Cleared before the action runs, because the action may schedule the next one. Clearing it
    // afterwards would wipe the state of a step that startMoving has just set, and stopMoving
    // could no longer cancel it.
    actionState_ = ACTION_NONE;
    switch (code) {
        case ACTION_STEP: {
            if (isDead()) {
                stopAndClearPath();
                return;
            }
            int x, y;
            if (!path_.getFirstStep(x, y)) return;
            RegionCell* cell = cellOf(x, y);
            // The next cell is held by somebody else. The hero's unlocked cells are turned from
            // indexes into coordinates and given to reroute; a negative result means no way was
            // found and the walk ends.
            if (cell && cell->getOccupant() != 0 && cell->getOccupant() != spriteId_) {
                Region* region = getRegion();
                std::vector<int> xs, ys;
                for (int index : unlockedCells_) {
                    int cx, cy;
                    region->indexToXY(index, cx, cy);
                    xs.push_back(cx);
                    ys.push_back(cy);
                }
                if (reroute(static_cast<int>(xs.size()), xs.data(), ys.data()) < 0) {
                    stopAndClearPath();
                    return;
                }
                int nx, ny;
                if (!path_.getFirstStep(nx, ny)) return;
                if (nx == x && ny == y) return;
                x = nx;
                y = ny;
            }
            path_.advance();
            if (MsgBuffer* b = out()) {
                b->putByte(MsgType::HERO_STEP);
                b->pushInt(x);
                b->pushInt(y);
                b->send();
            }
            // While steps remain, the next one is scheduled. After the last, the monsters are told
            // that the hero stopped.
            if (path_.getCount() > 0) {
                startMoving();
            } else {
                notifyMonsters(2);
            }
            return;
        }
        case ACTION_RESPAWN: {
            GameServer* gs = GameServer::instance();
            int x = gs ? gs->startX : 0;
            int y = gs ? gs->startY : 0;
            // Spreads arriving heroes around the start point. With startX 100, x falls in 104 to
            // 110 or in 86 to 99; y is drawn separately with its own ranges.
            x = QEL_Random::range(0, 1) == 0 ? x + QEL_Random::range(4, 10) : x - QEL_Random::range(1, 14);
            y = QEL_Random::range(0, 1) == 0 ? y + QEL_Random::range(2, 9) : y - QEL_Random::range(4, 9);
            // The region change takes the hero to the start map at this cell.
            setArrival(x, y);
            if (gs) respawnOnMap(gs->startMap, x, y);
            return;
        }
        case ACTION_MISSILE: {
            // The spacing starts here even if the target has gone or is out of range, so such a
            // shot also delays the next one.
            lastMissileTime_ = tickCount();
            Entity* target = findInRegion(missileTarget_);
            if (target && distanceTo(target) <= MISSILE_RANGE) missileAttack(&target);
            return;
        }
        case ACTION_PAID_SPELL:
        case ACTION_FREE_SPELL: {
            lastSpellTime_ = tickCount();
            Entity* target = findInRegion(spellTarget_);
            // Both casts differ only in the flag given to spellAttack. The mana of a paid one was
            // already taken in scheduleCast.
            if (target && distanceTo(target) <= SPELL_RANGE)
                spellAttack(&target, code == ACTION_PAID_SPELL ? 1 : 0);
            return;
        }
        case ACTION_SELF_CAST: {
            // A self cast does not wait for the spacing itself, but it holds back the next cast at
            // a target.
            lastSpellTime_ = tickCount();
            Entity* self = this;
            secondarySpellAttack(&self, 0);
            return;
        }
        default:
            return;
    }
}

void Hero::stopMoving() {
    cancelAction(ACTION_STEP);
}

// The client is told, the path is emptied and a waiting step is cancelled; any other waiting
// action stays.
void Hero::stopAndClearPath() {
    sendEmpty(MsgType::MOVEMENT_STOPPED);
    clearPath();
    stopMoving();
}

void Hero::continuePath() {
    if (!isDead()) startMoving();
}

void Hero::startMoving() {
    // A dead hero schedules no step, which also keeps the waiting respawn in place.
    if (!isDead()) schedule(ACTION_STEP, STEP_DELAY_MS, ACTION_STEP);
}

void Hero::scheduleMissileAttack(Entity* target) {
    // The dead shoot nothing, and nothing may take the place of the pending respawn.
    if (!target || isDead()) return;
    cancelAction(ACTION_MISSILE);
    missileTarget_ = target->getSpriteId();
    schedule(ACTION_MISSILE, remainingSpacing(lastMissileTime_, MISSILE_SPACING_MS), ACTION_MISSILE);
}

// The value chooses the cast: below 0 the secondary spell on the hero itself after a short fixed
// delay, 0 a free cast at the target, above 0 a cast paid with mana.
void Hero::scheduleCast(Entity* target, int value) {
    if (!target || target->isDead() || isDead()) return;
    spellTarget_ = target->getSpriteId();
    if (value < 0) {
        cancelAction(ACTION_SELF_CAST);
        schedule(ACTION_SELF_CAST, SELF_CAST_DELAY_MS, ACTION_SELF_CAST);
        return;
    }
    cancelAction(ACTION_PAID_SPELL);
    // At least 1 ms, even when the spacing has long passed.
    const int delay = std::max(1, remainingSpacing(lastSpellTime_, SPELL_SPACING_MS));
    if (value == 0) {
        schedule(ACTION_FREE_SPELL, delay, ACTION_FREE_SPELL);
        return;
    }
    schedule(ACTION_PAID_SPELL, delay, ACTION_PAID_SPELL);
    Gem* spell = getSelectedSpell();
    // The cast is already scheduled at this point; without a selected gem it merely costs no mana.
    if (!spell || spell->getType() != T_GEM) return;
    const int c = DataTableVal(SPELL_TABLE, spell->getSpell(), 2);
    // applyCost returns the lowered value itself, and it is added to c. With c 10 and COST skills
    // worth 3, applyCost gives 7 and the cost is 17. The cost is never below 1.
    const int cost = std::max(1, c + SpellBonus(this, c, spell->getSpell()).applyCost());
    manaPoints_ = std::max(0, manaPoints_ - cost);
    sendInt(MsgType::MANA, manaPoints_);
}

void Hero::addManaPoints(int amount) {
    // The amount may be negative; the points stop at 0. No upper limit is applied here.
    manaPoints_ = std::max(0, manaPoints_ + amount);
    sendInt(MsgType::MANA, manaPoints_);
}

// ---- Walking and the monsters around.

void Hero::walkPath(QEL_Path& steps) {
    // Drops points from the front of the list until one can be walked to, then takes over what is
    // left. The caller's list is changed by this.
    if (isDead()) return;
    cancelAction(ACTION_MISSILE);
    cancelAction(ACTION_PAID_SPELL);
    Region* region = getRegion();
    int x, y;
    while (steps.getFirst(x, y)) {
        RegionCell* cell = cellOf(x, y);
        // A usable cell has nobody on it and nobody on the way to it.
        if (cell && cell->getOccupant() == 0 && cell->getMovingTo() == 0) break;
        Monster* monster =
            cell && cell->getMovingTo() != 0 ? region->findMonster(cell->getMovingTo()) : nullptr;
        if (monster) {
            Location free;
            if (Location(region, x, y).findFreeCellNear(free, FREE_CELL_TRIES)) {
                // The monster goes to the free cell, and the point stays in the list.
                monster->stopAndClearPath();
                monster->getPath().addStep(free.getX(), free.getY());
                monster->continuePath();
                break;
            }
        }
        steps.removeHead();
    }
    // No point was usable. The client gets the hero's present position as a step, and the current
    // path is left as it was.
    if (steps.isEmpty()) {
        if (MsgBuffer* b = out()) {
            b->putByte(MsgType::HERO_STEP);
            b->pushInt(location_.getX());
            b->pushInt(location_.getY());
            b->send();
        }
        return;
    }
    path_.setSteps(steps);
    continuePath();
    notifyMonsters(1);
}

// Sorts the region's monsters by distance first and calls their brains afterwards, nearest bucket
// first. The buckets are lists linked through the monsters themselves, so nothing is allocated.
void Hero::notifyMonsters(int kind) {
    notifyCount_++;
    Region* region = getRegion();
    if (!region) return;
    Monster* buckets[NOTIFY_BUCKETS] = {};
    PtrListItem* c;
    for (Monster* m = region->firstMonster(c); m; m = region->nextMonster(c)) {
        // A monster 30 cells away goes into bucket 7, one 250 cells away into bucket 25.
        const int bucket = std::min(distanceTo(m) / 4, NOTIFY_BUCKETS - 1);
        m->setBucketLink(buckets[bucket]);
        buckets[bucket] = m;
    }
    for (int bucket = 0; bucket < NOTIFY_BUCKETS; bucket++) {
        for (Monster* m = buckets[bucket]; m;) {
            // The link is read and cleared before the brain runs, so the walk through the bucket
            // does not depend on what the brain does.
            Monster* next = m->getBucketLink() ? m->getBucketLink()->asMonster() : nullptr;
            m->setBucketLink(nullptr);
            bool tell = isMeleeAttacking(m, this);
            // Up to 19 cells a monster hears every call, from 20 to 47 every second one, from 48
            // to 99 every third. From 100 on, only monsters in melee with this hero are told.
            if (bucket < 5) {
                tell = true;
            } else if (bucket < 12) {
                tell = tell || notifyCount_ % 2 == 0;
            } else if (bucket < 25) {
                tell = tell || notifyCount_ % 3 == 0;
            }
            AI_Monster* brain = m->getBrain();
            if (tell && !m->isDead() && brain) {
                if (kind == 0) brain->onHeroAppeared(this);
                if (kind == 1) brain->onHeroMoved(this);
                if (kind == 2) brain->onHeroStopped(this);
            }
            m = next;
        }
    }
}

void Hero::unlockCell(int x, int y) {
    Region* region = getRegion();
    // A cell already in the list is not added again. Cells are kept as indexes of the current
    // region.
    if (!region || isUnlockedCell(x, y)) return;
    unlockedCells_.push_back(region->cellIndex(x, y));
}

void Hero::relockCell(int x, int y) {
    Region* region = getRegion();
    if (!region) return;
    const int index = region->cellIndex(x, y);
    unlockedCells_.erase(std::remove(unlockedCells_.begin(), unlockedCells_.end(), index),
                         unlockedCells_.end());
}

bool Hero::isUnlockedCell(int x, int y) const {
    Region* region = getRegion();
    return region && std::find(unlockedCells_.begin(), unlockedCells_.end(), region->cellIndex(x, y)) !=
                         unlockedCells_.end();
}

void Hero::handControlTo(int spriteId) {
    // Without this test the hero would take control from itself and then lose its client in the
    // lines below.
    if (spriteId == spriteId_) return;
    Entity* entity = findInRegion(spriteId);
    Hero* other = entity ? entity->asHero() : nullptr;
    if (!other) return;
    // The other hero must get the client before this one lets go of it.
    other->takeControl(client_);
    client_ = nullptr;
    handedOver_ = 1;
    controller_ = other;
}

void Hero::takeControl(ServedClient* client) {
    client_ = client;
    handedOver_ = 0;
    controller_ = nullptr;
    sendLocation(0);
}

// ---- Damage, to-hit and defence.

int Hero::takeDamage(int amount) {
    // On a peaceful map the points stay as they are and no message is sent.
    if (client_ && client_->peacefulMap) return bodyPoints_;
    bodyPoints_ = std::max(0, bodyPoints_ - amount);
    if (amount > 0) sendInt(MsgType::HIT_POINTS, bodyPoints_);
    return bodyPoints_;
}

// The middle of meleeDamage's range, without a draw or bonus. Weapon damage 12 and strength 50
// give 12 + 15 = 27; bare hands give (1 + 15) / 2 = 8.
int Hero::meleeDamageEstimate(Entity*) {
    Weapon* weapon = getWeapon();
    int v = (weapon ? weapon->getDamage() : 1) + effective_.strength * 30 / 100;
    if (!weapon) v /= 2;
    return std::max(1, v);
}

int Hero::meleeDamage(Entity* target) {
    Weapon* weapon = getWeapon();
    const int r = QEL_Random::range(20, 40);
    // With strength 50 the draw adds 10 to 20. The bonus can be negative, since a defending hero's
    // DODGE skills are subtracted in it, so the result is held at 1 or more.
    int v = (weapon ? weapon->getDamage() : 1) + effective_.strength * r / 100 +
            CombatBonus(this, target).damageBonus();
    if (!weapon) v >>= 1;
    return std::max(1, v);
}

int Hero::missileDamage(Entity* target) {
    MissileWeapon* missile = getMissileWeapon();
    // Strength plays no part here. Without a missile weapon the base is 10.
    return std::max(1, (missile ? missile->getDamage() : 10) + CombatBonus(this, target).damageBonus());
}

namespace {
// A draw of the spell's damage columns; below 1 gives low.
int spellRoll(int spell, int low) {
    const int c10 = DataTableVal(SPELL_TABLE, spell, 10);
    const int c11 = DataTableVal(SPELL_TABLE, spell, 11);
    // The lower bound is held to the upper one: columns of 8 and 5 always give 5 instead of a
    // reversed range.
    const int r = QEL_Random::range(std::min(c10, c11), c11);
    return r < 1 ? low : r;
}
}  // namespace

int Hero::spellDamage(Entity*) {
    Gem* spell = getSelectedSpell();
    // A spell whose column 9 is not 0 deals no damage here.
    if (!spell || DataTableVal(SPELL_TABLE, spell->getSpell(), 9) != 0) return 0;
    return spellRoll(spell->getSpell(), 0);
}

int Hero::secondarySpellDamage(Entity*) {
    return spellRoll(storedSpell_, 1);
}

int Hero::meleeToHit(Entity* target) {
    if (!target) return 0;
    // Accuracy 60 against a hero with defense 30 and dexterity 40 gives 60 - (30 + 8) = 22 before
    // the bonus. A negative result becomes 0.
    return std::max(
        0, effective_.accuracy - target->meleeDefense(this) + CombatBonus(this, target).toHitBonus());
}

int Hero::missileToHit(Entity* target) {
    if (!target) return 0;
    return std::max(0,
                    effective_.accuracy - target->missileDefense() + CombatBonus(this, target).toHitBonus());
}

int Hero::spellToHit(Entity*) {
    return 100;
}

int Hero::meleeDefense(Entity*) {
    return effective_.defense + effective_.dexterity * 20 / 100;
}

int Hero::missileDefense() {
    return effective_.defense + effective_.dexterity * 20 / 100;
}

// Returns 1 when the other is no hero or has no missile weapon, even if this hero has none either.
// With weapons on both sides, equal endurance counts as not outlasting.
int Hero::outlastsWithMissiles(Entity* other) {
    Hero* opponent = other ? other->asHero() : nullptr;
    if (!opponent || !opponent->getMissileWeapon()) return 1;
    if (!getMissileWeapon()) return 0;
    return missileEndurance(other) > opponent->missileEndurance(this) ? 1 : 0;
}
