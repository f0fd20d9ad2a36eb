// The common base of the figures that live in a region, heroes and monsters: their identity on
// the wire (the sprite id), their cell and the bookkeeping that keeps two figures off one cell,
// the path they walk with its destination reserved, the step timing, the frozen state, the
// virtual operations through which the server treats heroes and monsters alike, and the
// messages that tell the heroes of the region what a figure does.
//
// Cells. A region cell names the entity standing on it (occupant) and the entity whose path ends
// on it (moving-to). An entity claims the cell it stands on when the cell is free, and its path's
// destination carries its reservation for as long as the path has points; no other cell is
// reserved. A claim and a reservation of one cell are independent: only the owner of each ends
// it, and a path never outlives a move to another region. Claims and reservations hold sprite
// ids, so a stale one never points at freed memory.
//
// World thread only.
#pragma once

#include <functional>
#include <vector>

#include "qel/foundation/Path.h"
#include "qel/foundation/TimeReq.h"
#include "server/world/Location.h"

class Entity;
class Hero;
class MagicSpellEffect;
class Monster;
class MsgBuffer;
class QEL_PathFinder;
class RegionCell;
class ServedClient;
class Treasure;

// The entity's location: setting it moves the owner's claim from the old cell to the new one.
class EntityLocation : public Location {
public:
    explicit EntityLocation(Entity* owner) : owner_(owner) {}

    // The owner releases its cell, the location changes, the owner claims the new cell.
    void set(const Location& location);
    void set(Region* region, int x, int y) { set(Location(region, x, y)); }
    void setXY(int x, int y) { set(Location(getRegion(), x, y)); }
    // Region, x and y without touching any cell. A move to another region first ends the
    // owner's path, so that the reservation of its destination is released where it was made.
    void copyFrom(const Location& location);
    int findFreeCellNear(Location& out, int count) const { return Location::findFreeCellNear(out, count); }

    // Only through the setters above.
    void setX(int) = delete;
    void setY(int) = delete;

private:
    Entity* owner_;
};

// The entity's path: the head is the next step, the last point the destination. While the path
// has points its destination carries the owner's reservation.
class EntityPath {
public:
    explicit EntityPath(Entity* owner) : owner_(owner) {}
    EntityPath(const EntityPath&) = delete;
    EntityPath& operator=(const EntityPath&) = delete;

    // Inserts at the head. On an empty path the point is a destination candidate: a cell that
    // another entity reserves is refused (nothing added); an accepted one is reserved.
    void addStep(int x, int y);
    // Clears, then adds the points in list order: the list's first point becomes the destination
    // (or the first one that no other entity reserves) and its last point the next step.
    void setSteps(const QEL_Path& points);
    // Removes the next step; taking the last one releases the destination's reservation.
    void advance();
    // Releases the reservation and removes every point.
    void clear();
    // Drops the destination and every point before it that is not a free cell, and reserves the
    // new destination when points remain.
    void trimBlockedDestination();

    int getCount() const { return points_.getCount(); }
    bool getFirstStep(int& x, int& y) const { return points_.getFirst(x, y); }
    bool getDestination(int& x, int& y) const { return points_.getLast(x, y); }
    // Counts from 1 (the next step); past the end, the destination.
    bool getStep(int n, int& x, int& y) const { return points_.getPoint(n, x, y); }
    const QEL_Path& getPoints() const { return points_; }
    void print() const { points_.print(); }

private:
    Entity* owner_;
    QEL_Path points_;
};

class Entity : public QEL_Callback {
public:
    // Restores the step delay after a timed speed change.
    class VelocityCallback : public QEL_Callback {
    public:
        explicit VelocityCallback(Entity* owner) : owner_(owner) {}
        void callback(int code) override;

    private:
        Entity* owner_;
    };
    // Ends a freeze; a hero's own client hears FREEZE_END.
    class SpellFreezeCallback : public QEL_Callback {
    public:
        explicit SpellFreezeCallback(Entity* owner) : owner_(owner) {}
        void callback(int code) override;

    private:
        Entity* owner_;
    };

    // Takes the next sprite id, then claims the cell of the location when it is free: an entity
    // made on an occupied cell stands there without holding it.
    explicit Entity(const Location& location = Location());
    // Releases the own cell and the path's reservation, and cancels the pending requests.
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // The virtual operations, in slot order. Pure ones are answered by heroes and monsters;
    // the others have the common behaviour given here.
    void callback(int code) override { (void)code; }
    // Accuracy less the target's defence against the kind of attack.
    virtual int meleeToHit(Entity* target);
    virtual int missileToHit(Entity* target);
    virtual int spellToHit(Entity* target) = 0;
    virtual int meleeDamage(Entity* target) = 0;
    virtual int meleeDamageEstimate(Entity* target) = 0;
    virtual int missileDamage(Entity* target) = 0;
    virtual int spellDamage(Entity* target) = 0;
    virtual int secondarySpellDamage(Entity* target) = 0;
    virtual int missileDamageEstimate(Entity* target) = 0;
    virtual int spellDamageEstimate(Entity* target) = 0;
    virtual int takeDamage(int amount) = 0;
    // Budget of a path search in percent of the window.
    virtual int pathSearchLimit() { return 100; }
    // The step delay becomes baseMoveDelay * 100 / percent and everyone is told; after duration
    // milliseconds (none when 0 or less) the base delay comes back. A percent of 0 or less is
    // ignored. Nothing in the game changes speeds yet.
    virtual void setSpeedPercent(int percent, int duration);
    virtual int baseMoveDelay() { return 300; }
    virtual Hero* asHero() { return nullptr; }
    virtual Monster* asMonster() { return nullptr; }
    virtual void stopMoving() {}
    virtual void stopAndClearPath() {}
    virtual void continuePath() {}
    virtual void startMoving() {}
    // Unless it is the current location: releases the old cell and claims the new one.
    virtual void setLocation(const Location& location);
    // The same without touching any cell.
    virtual void setLocationNoRefs(const Location& location);
    virtual int takeTreasure(Treasure* item) = 0;
    virtual int releaseTreasure(Treasure* item) = 0;
    virtual int addGold(Treasure* item) = 0;
    virtual int pickUpGold(Treasure* item) = 0;
    virtual int addSpellGem(Treasure* item) = 0;
    // One attack on the entity that *target holds: a roll of 1..100 against the chance, the
    // damage, the messages to the region, and the kill. 1 when this attack killed the target.
    // Dead entities neither attack nor are attacked: nothing happens then. parameter goes to
    // the clients with a spell's effect.
    virtual int meleeAttack(Entity** target);
    virtual int missileAttack(Entity** target);
    virtual int spellAttack(Entity** target, int parameter);
    virtual int secondarySpellAttack(Entity** target, int parameter);
    virtual int getAccuracy() = 0;
    virtual int getDefense() = 0;
    virtual int getStrength() = 0;
    virtual int getConcentration() = 0;
    virtual int getDexterity() = 0;
    virtual int getWillPower() = 0;
    virtual int getSpellNumber() = 0;
    virtual int getSpellGraphic() = 0;
    virtual int getBodyPoints() = 0;
    virtual int getMaxBodyPoints() = 0;
    virtual int outlastsWithMissiles(Entity* other) { return (void)other, 0; }
    virtual int meleeDefense(Entity* attacker) { return (void)attacker, getDefense(); }
    virtual int missileDefense() { return getDefense(); }
    virtual int spellDefense() { return getConcentration(); }

    // The served client of a hero: where the messages of the region reach a player. Null for
    // monsters and for heroes without one.
    virtual ServedClient* getClient() const { return nullptr; }

    // Identity and figure.
    int getSpriteId() const { return spriteId_; }
    void setSprite(int graphic, int variant) {
        spriteGraphic_ = graphic;
        spriteVariant_ = variant;
    }
    int getSpriteGraphic() const { return spriteGraphic_; }
    int getSpriteVariant() const { return spriteVariant_; }
    int isPlayer() const { return playerFlag_; }
    int getEntityType() const { return entityType_; }
    int getNeedsClearance() const { return needsClearance_; }
    void setNeedsClearance(int on) { needsClearance_ = on; }

    // Timing and state.
    void setMoveDelay(const QEL_Time& delay) { moveDelay_ = delay; }
    const QEL_Time& getMoveDelay() const { return moveDelay_; }
    // The step delay in the clients' units of 25 ms.
    int getWalkPeriod() const { return static_cast<int>(moveDelay_.getMillis() / 25); }
    bool isDead() const { return bodyPoints_ <= 0; }
    int getFrozen() const { return frozen_; }
    void setFrozen(int frozen) { frozen_ = frozen; }
    int getNoPathFound() const { return noPathFound_; }
    QEL_TimeReq& getActionRequest() { return actionRequest_; }
    QEL_TimeReq& getFreezeRequest() { return freezeRequest_; }
    QEL_TimeReq& getEffectRequest() { return effectRequest_; }
    SpellFreezeCallback* getFreezeCallback() const { return freezeCallback_; }
    int getEffectCounter() const { return effectCounter_; }
    void setEffectCounter(int value) { effectCounter_ = value; }
    // The value of the next timed spell effect's request: 0, 1, ..., 10, then 0 again.
    int nextEffectValue();
    // Timed spell effects (MagicSpellEffect.h): the entity owns each one from its scheduling
    // until it fires; its end frees those still pending, which then never fire.
    void addSpellEffect(MagicSpellEffect* effect);
    // The effect leaves the entity's care (it fired); the caller frees it.
    void releaseSpellEffect(MagicSpellEffect* effect);
    int pendingSpellEffects() const { return static_cast<int>(spellEffects_.size()); }
    Entity* getBucketLink() const { return bucketLink_; }
    void setBucketLink(Entity* next) { bucketLink_ = next; }

    // Location.
    const Location& getLocation() const { return location_; }
    EntityLocation& getLocation() { return location_; }
    Region* getRegion() const { return location_.getRegion(); }
    void getXY(int& x, int& y) const {
        x = location_.getX();
        y = location_.getY();
    }
    // Unless the entity already stands there: moves its claim to (x, y) of its region.
    void moveToCell(int x, int y);

    // Cell bookkeeping on the entity's region. Problems are reported and otherwise ignored;
    // cells outside the grid are left alone.
    void claimOwnTile();
    void releaseOwnTile();
    void addTileRef(const Location& location);
    void removeTileRef(const Location& location);
    void addMovingToRef(int x, int y);
    void removeMovingToRef(int x, int y);
    // Reports when the path does not end on (x, y); only region dumps ask.
    void checkMovingTo(int x, int y) const;

    // Queries.
    int distanceTo(const Entity* other) const;
    // The four edge-sharing neighbours.
    bool isAdjacentTo(const Entity* other) const { return location_.isDiagonalNeighbour(other->location_); }
    bool isAdjacentToCell(int x, int y) const { return location_.isDiagonalNeighbourXY(x, y); }
    // All eight neighbours.
    bool isNeighbourOf(const Entity* other) const { return location_.isAdjacent(other->location_); }
    bool isInRange(const Entity* other) const { return location_.inRange(other->location_); }
    bool isInRangeOfCell(int x, int y) const { return location_.inRangeXY(x, y); }
    bool hasLineOfSight(const Entity* other) const;
    Entity* findInRegion(int spriteId) const;
    bool findFreeCellNearby(int& x, int& y) const;

    // Path.
    bool isMoving() const { return path_.getCount() > 0; }
    int getPathLength() const { return path_.getCount(); }
    // Path steps still to walk: a walking figure does not block path windows.
    int pathStepsLeft() const { return path_.getCount(); }
    bool getDestination(int& x, int& y) const { return path_.getDestination(x, y); }
    // Step n of the path; the own cell for n 0 or when not moving.
    void getStepAt(int n, int& x, int& y) const;
    EntityPath& getPath() { return path_; }
    const EntityPath& getPath() const { return path_; }
    void clearPath() { path_.clear(); }
    void trimBlockedDestination() { path_.trimBlockedDestination(); }
    // A new way to the current destination around obstacles: the count cells of xs, ys are
    // blocked besides the map; occupied first steps are added to them up to 8 cells in all.
    // 0 when done or nothing to do, -1 when it failed (the path is then empty).
    int reroute(int count, const int* xs, const int* ys);
    // The finder's last search (window origin x0, y0) becomes the path; false when it has none.
    bool extractNewPath(QEL_PathFinder& finder, int x0, int y0);
    // A path to the nearest reachable of count (0..20) candidate cells, searched in one window
    // around the entity and candidate 0; the index of the candidate, or -1. The caller starts
    // the walk.
    int pathToNearest(int count, const QEL_Pair* candidates);

    // Neighbour cells, the four edge-sharing ones in their fixed order. Free ones inside the
    // outer ring of the map, counting the entity's own cells as free; the result is their number.
    int freeNeighbourCellsOf(int x, int y, QEL_Pair out[4]);
    int freeNeighbourCells(QEL_Pair out[4]) {
        return freeNeighbourCellsOf(location_.getX(), location_.getY(), out);
    }
    // Sprite ids of the entities on the neighbour cells.
    int adjacentOccupants(int out[4]) const;
    // Neighbour cells inside the grid whose map walk value is not 0.
    int countWalkableNeighbours() const;
    // The index of a cell near (x, y) where an item can be put down; (x, y)'s own index when
    // none of the nearest cells will do.
    int findDropCell(int x, int y) const;
    int findDropCellHere() const { return findDropCell(location_.getX(), location_.getY()); }

    // ---- Combat (EntityCombat.cpp).
    // The carried gold a killer may loot: below 100 counts as 0.
    int lootableGold();
    // How well the entity fares against the opponent with one kind of attack: its body points
    // over its damage estimate against the opponent scaled by its chance to hit. The brains
    // compare both sides' values (outlasts*: 1 when this entity's is the greater).
    int meleeEndurance(Entity* opponent);
    int missileEndurance(Entity* opponent);
    int spellEndurance(Entity* opponent);
    int outlastsInMelee(Entity* opponent);
    int outlastsWithSpells(Entity* opponent);
    // Combat messages to the heroes of the region.
    // MELEE_ATTACK to every hero but this one.
    void broadcastMeleeAttack(Entity* target);
    // MELEE_RESULT with the missed flag 1, and with 0 after a hit the target survived.
    void broadcastMeleeMiss(Entity* target);
    void broadcastMeleeHit(Entity* target);
    // COMBAT_RELEASE, then MISSILE_ATTACK with the result (0 missed, 1 hit, 999999 killed).
    void broadcastMissileAttack(Entity* target, int result);
    // COMBAT_RELEASE, then SPELL_EFFECT of the caster's spell attack.
    void broadcastSpellAttack(Entity* caster, Entity* target, int result, int parameter);
    void broadcastSpellEffect(Entity* target, int result, int parameter) {
        broadcastSpellAttack(this, target, result, parameter);
    }
    // COMBAT_RELEASE, then SPELL_EFFECT of this entity's secondary spell.
    void broadcastSecondarySpell(Entity* target, int result, int parameter);
    // ENTITY_KILLED to every hero.
    void broadcastKilled(Entity* victim);
    // SPRITE_HIT_POINTS to every hero.
    void broadcastBodyPoints(int spriteId, int bodyPoints);
    // COMBAT_RELEASE to a hero target's own client.
    void releaseTarget(Entity* target);

    // Messages to the heroes of the region (those without a client are skipped).
    // SPRITE_MOVE to every hero but this one.
    void broadcastPosition();
    // SPRITE_REMOVE to every hero; to this entity's own client only with includeSelf.
    void broadcastRemoval(int includeSelf);
    // SPRITE_APPEAR, as each other hero shows an entity.
    void broadcastAppearance();
    // REGION_NOTICE to every hero, with the recipient's own name and client id.
    void sendRegionNotice();
    // SPRITE_SPEED to every hero, this one included.
    void broadcastSpeed();
    // SPRITE_STOP to every other hero.
    void broadcastStop();

    // Sprite ids: one process-wide counter from 1, never reused. The next id to hand out;
    // resetSpriteIds starts again at 1 (tests only).
    static int peekNextSpriteId();
    static void resetSpriteIds();

    // The cell of the entity's region at (x, y); null without a region or outside the grid.
    RegionCell* cellOf(int x, int y) const;

protected:
    VelocityCallback* velocityCallback_;
    QEL_TimeReq speedRequest_;
    SpellFreezeCallback* freezeCallback_;
    QEL_TimeReq freezeRequest_;
    EntityLocation location_;
    int spriteGraphic_ = 86;
    int spriteVariant_ = 1;
    int needsClearance_ = 0;
    int playerFlag_ = 0;
    int entityType_ = 0;
    int spriteId_;
    QEL_TimeReq effectRequest_;
    QEL_TimeReq actionRequest_;
    QEL_Time moveDelay_;
    int bodyPoints_ = 0;
    int manaPoints_ = 0;
    int frozen_ = 0;
    int waitCount_ = 0;
    int noPathFound_ = 0;
    Entity* bucketLink_ = nullptr;
    int effectCounter_ = 0;
    EntityPath path_;
    std::vector<MagicSpellEffect*> spellEffects_;  // owned

public:
    // How one kind of attack goes (EntityCombat.cpp).
    struct AttackKind;

private:
    // One message for each hero of the region with a client; this hero itself only with
    // includeSelf.
    void toHeroes(bool includeSelf, const std::function<void(Hero&, MsgBuffer&)>& build);
    // One message, the same for every hero of the region: built once (Region::sendSameToHeroes).
    void sameToHeroes(bool includeSelf, const std::function<void(MsgBuffer&)>& fill);
    // The common course of the four attacks (EntityCombat.cpp): what came of it, nothing at all
    // (dead, or heroes that may not hurt each other), a miss, a hit or a kill.
    int attack(Entity** target, const AttackKind& kind);
    // A surviving target's hit: the record and the brain's notice of a monster, the body points.
    void hitSurvived(Entity* target, const AttackKind& kind, int damage);
    void killed(Entity* target);
};
