/*
 * Ties a figure to the cells of its region: it marks the cell it stands on and the cell its path
 * ends on with its sprite id, and later clears only marks that carry that id. Marks are looked up
 * through the current location, so the standing mark is released before the location changes and
 * made again after it, and a change of region ends the path while the old region is still set.
 * Rerouting and the search for free neighbours briefly lift the figure's own marks so that it does
 * not block itself. The broadcasts report its state to the region's heroes.
 */
#include "server/world/Entity.h"

#include <vector>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/FloodFillNearby.h"
#include "server/world/GameServer.h"
#include "server/world/MagicSpellEffect.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {
// Starts at 1 because 0 in a cell means that nobody stands there or has reserved it.
int nextSpriteId = 1;

// The four edge-sharing neighbours of (x, y), in the order every neighbour search uses.
void diagonalNeighbours(int x, int y, int nx[4], int ny[4]) {
    // With parity 0 the neighbours lie in columns x and x - 1, with parity 1 in x + 1 and x. For
    // (5, 4) and parity 0 they are (5, 3), (4, 3), (5, 5) and (4, 5).
    const int p = rowParity(y);
    const int dx[4] = {p, p - 1, p, p - 1};
    const int dy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++) {
        nx[i] = x + dx[i];
        ny[i] = y + dy[i];
    }
}

// Blocked cells of a reroute in all: those the caller gives plus the occupied first steps.
constexpr int REROUTE_EXTRA_LIMIT = 8;
// Cells a drop-cell search examines before it settles for the start cell.
constexpr int DROP_CELL_SEARCH = 51;
}  // namespace

void EntityLocation::copyFrom(const Location& location) {
    // Must come before Location::set: the reservation is looked up in the region the location
    // still names.
    if (location.getRegion() != getRegion()) owner_->clearPath();
    Location::set(location.getRegion(), location.getX(), location.getY());
}

void EntityLocation::set(const Location& location) {
    // The release finds the cell by the old coordinates, the claim by the new ones, so the three
    // calls cannot change places.
    owner_->releaseOwnTile();
    copyFrom(location);
    owner_->claimOwnTile();
}

void EntityPath::addStep(int x, int y) {
    const bool empty = points_.isEmpty();
    // Paths are built from the destination backwards, so only the first point is checked and
    // reserved. A refused point leaves the path empty, and the next call then offers its own point
    // as the destination.
    if (empty) {
        const RegionCell* cell = owner_->cellOf(x, y);
        if (!cell) return;
        if (cell->getMovingTo() != 0 && cell->getMovingTo() != owner_->getSpriteId()) return;
    }
    points_.addHead(x, y);
    if (empty) owner_->addMovingToRef(x, y);
}

void EntityPath::setSteps(const QEL_Path& points) {
    // points must not be this path's own list, which is emptied here before it is read.
    clear();
    for (QEL_Pair* p = points.firstNode(); p; p = QEL_Path::nextNode(p)) addStep(p->x, p->y);
}

void EntityPath::advance() {
    if (points_.isEmpty()) return;
    if (points_.getCount() == 1) {
        int x, y;
        points_.getLast(x, y);
        owner_->removeMovingToRef(x, y);
    }
    points_.removeHead();
}

void EntityPath::clear() {
    int x, y;
    if (points_.getLast(x, y)) owner_->removeMovingToRef(x, y);
    points_.clear();
}

void EntityPath::trimBlockedDestination() {
    int x, y;
    if (!points_.getLast(x, y)) return;
    owner_->removeMovingToRef(x, y);
    points_.removeTail();
    Region* region = owner_->getRegion();
    // Works back from the end: in a path A, B, C, D with C blocked and B free, D goes
    // unconditionally, then C, and B becomes the destination. Without a region every point goes.
    while (points_.getLast(x, y) && !(region && region->contains(x, y) && region->isFreeCell(x, y)))
        points_.removeTail();
    if (points_.getLast(x, y)) owner_->addMovingToRef(x, y);
}

void Entity::VelocityCallback::callback(int code) {
    (void)code;
    owner_->moveDelay_ = QEL_Time::delay(owner_->baseMoveDelay());
    owner_->broadcastSpeed();
}

void Entity::SpellFreezeCallback::callback(int code) {
    (void)code;
    owner_->frozen_ = 0;
    if (owner_->entityType_ != 1) return;
    if (ServedClient* client = owner_->getClient()) {
        MsgBuffer& buffer = *client->msgBuffer();
        buffer.putByte(MsgType::FREEZE_END);
        buffer.send();
    }
}

Entity::Entity(const Location& location)
    : velocityCallback_(nullptr), freezeCallback_(nullptr), location_(this), spriteId_(0), path_(this) {
    // Done in the body and not in the initialiser of location_, because a change of region calls
    // clearPath and path_ is constructed after location_.
    location_.copyFrom(location);
    velocityCallback_ = new VelocityCallback(this);
    freezeCallback_ = new SpellFreezeCallback(this);
    spriteId_ = nextSpriteId++;
    claimOwnTile();
}

Entity::~Entity() {
    releaseOwnTile();
    actionRequest_.cancel();
    // Cancelled before its callback is deleted, so that no pending request can fire into freed
    // memory; the freeze request follows the same order.
    speedRequest_.cancel();
    delete velocityCallback_;
    freezeRequest_.cancel();
    delete freezeCallback_;
    effectRequest_.cancel();
    for (MagicSpellEffect* effect : spellEffects_) delete effect;
    spellEffects_.clear();
    // A walking entity that goes must not leave its destination reserved for ever.
    path_.clear();
}

int Entity::nextEffectValue() {
    const int value = effectCounter_;
    effectCounter_ = effectCounter_ >= 10 ? 0 : effectCounter_ + 1;
    return value;
}

void Entity::addSpellEffect(MagicSpellEffect* effect) {
    if (effect) spellEffects_.push_back(effect);
}

void Entity::releaseSpellEffect(MagicSpellEffect* effect) {
    for (size_t i = 0; i < spellEffects_.size(); i++) {
        if (spellEffects_[i] != effect) continue;
        // The last effect fills the gap, so the list does not keep its order.
        spellEffects_[i] = spellEffects_.back();
        spellEffects_.pop_back();
        return;
    }
}

int Entity::peekNextSpriteId() {
    return nextSpriteId;
}

void Entity::resetSpriteIds() {
    nextSpriteId = 1;
}

void Entity::setSpeedPercent(int percent, int duration) {
    if (percent <= 0) return;
    // With a base of 300, 150 percent gives a delay of 200 and 50 percent one of 600; the division
    // drops any remainder.
    moveDelay_ = QEL_Time::delay(baseMoveDelay() * 100 / percent);
    broadcastSpeed();
    if (duration > 0) speedRequest_.schedule(QEL_Time::delay(duration), velocityCallback_, 0);
}

void Entity::setLocation(const Location& location) {
    // An entity that stands on its cell without holding it does not get it by setting the same
    // location again; claimOwnTile does that once the cell is free.
    if (location == location_) return;
    location_.set(location);
}

void Entity::setLocationNoRefs(const Location& location) {
    if (location == location_) return;
    // The old cell keeps this sprite id; the caller has to drop it with removeTileRef, since
    // releaseOwnTile looks at the new location from now on.
    location_.copyFrom(location);
}

void Entity::moveToCell(int x, int y) {
    if (x == location_.getX() && y == location_.getY()) return;
    location_.setXY(x, y);
}

RegionCell* Entity::cellOf(int x, int y) const {
    Region* region = location_.getRegion();
    if (!region || !region->contains(x, y)) return nullptr;
    return &region->cellAt(x, y);
}

void Entity::claimOwnTile() {
    RegionCell* cell = cellOf(location_.getX(), location_.getY());
    if (cell && cell->getOccupant() == 0) cell->setOccupant(spriteId_);
}

void Entity::releaseOwnTile() {
    RegionCell* cell = cellOf(location_.getX(), location_.getY());
    if (cell && cell->getOccupant() == spriteId_) cell->setOccupant(0);
}

void Entity::addTileRef(const Location& location) {
    Region* region = location.getRegion();
    if (!region || !region->contains(location.getX(), location.getY())) return;
    RegionCell& cell = region->cellAt(location.getX(), location.getY());
    if (cell.getOccupant() == 0)
        cell.setOccupant(spriteId_);
    else
        GameServer::reportError("addTileRef");
}

void Entity::removeTileRef(const Location& location) {
    Region* region = location.getRegion();
    if (!region || !region->contains(location.getX(), location.getY())) return;
    RegionCell& cell = region->cellAt(location.getX(), location.getY());
    if (cell.getOccupant() == spriteId_) cell.setOccupant(0);
}

void Entity::addMovingToRef(int x, int y) {
    RegionCell* cell = cellOf(x, y);
    if (!cell) return;
    if (cell->getMovingTo() == 0) {
        cell->setMovingTo(spriteId_);
        return;
    }
    GameServer::reportError("addMovingToRef");
    diagOut("    %d,%d spriteId = %d\n", x, y, spriteId_);
}

void Entity::removeMovingToRef(int x, int y) {
    RegionCell* cell = cellOf(x, y);
    if (!cell) return;
    if (cell->getMovingTo() == spriteId_)
        cell->setMovingTo(0);
    else
        GameServer::reportError("removeMovingToRef");
}

void Entity::checkMovingTo(int x, int y) const {
    int dx, dy;
    if (!path_.getDestination(dx, dy)) {
        GameServer::reportError("entity not moving to correct location");
        diagOut("Error - entity not moving to %d,%d, current path is empty\n", x, y);
    } else if (dx != x || dy != y) {
        GameServer::reportError("entity not moving to correct location");
        diagOut("Error - entity moving to %d,%d  NOT %d,%d\n", dx, dy, x, y);
    }
}

int Entity::distanceTo(const Entity* other) const {
    return Region::distance(location_.getX(), location_.getY(), other->location_.getX(),
                            other->location_.getY());
}

bool Entity::hasLineOfSight(const Entity* other) const {
    Region* region = getRegion();
    return region && region->lineOfSight(location_.getX(), location_.getY(), other->location_.getX(),
                                         other->location_.getY());
}

Entity* Entity::findInRegion(int spriteId) const {
    Region* region = getRegion();
    return region ? region->findEntity(spriteId) : nullptr;
}

bool Entity::findFreeCellNearby(int& x, int& y) const {
    Location found = location_;
    if (!location_.findFreeCellNear(found, 100)) return false;
    x = found.getX();
    y = found.getY();
    return true;
}

void Entity::getStepAt(int n, int& x, int& y) const {
    if (n == 0 || !path_.getStep(n, x, y)) getXY(x, y);
}

bool Entity::extractNewPath(QEL_PathFinder& finder, int x0, int y0) {
    // This call is virtual and empty in Entity; the derived class has to empty the path, or the
    // new steps would land in front of the old ones.
    stopAndClearPath();
    int row, col;
    if (!finder.startWalkBack(row, col)) {
        diagOut("ERROR - extractNewPath failed\n");
        return false;
    }
    // The finder walks from the destination back to the start, and addStep inserts at the head, so
    // the next step ends up first. Rows map to y and columns to x: with origin (10, 20), row 3 and
    // column 4 is cell (14, 23).
    while (row != -1 && col != -1) {
        const int x = col + x0, y = row + y0;
        if (x == location_.getX() && y == location_.getY()) break;
        path_.addStep(x, y);
        finder.nextWalkBack(row, col);
    }
    return true;
}

int Entity::reroute(int count, const int* xs, const int* ys) {
    if (isDead()) return 0;
    // The caller's cells plus the occupied first steps found on the way, kept here: the
    // caller's arrays need room for its own cells only, however many it has.
    const int given = count > 0 ? count : 0;
    std::vector<int> extraX(xs, xs + given), extraY(ys, ys + given);
    Region* region = getRegion();
    // Each pass returns, or starts over after shortening the path or adding a blocked cell. With 3
    // cells from the caller, up to 5 occupied first steps can be added; with 8 or more, the first
    // one already makes the reroute fail.
    for (;;) {
        int dx, dy;
        if (!region || !path_.getDestination(dx, dy)) return 0;
        // Lifted so that the entity's own reservation does not make its destination look taken.
        removeMovingToRef(dx, dy);
        if (!region->contains(dx, dy) || !region->isFreeCell(dx, dy)) {
            // Put back first, because trimBlockedDestination releases it itself and an absent
            // reservation would be reported.
            addMovingToRef(dx, dy);
            path_.trimBlockedDestination();
            continue;
        }
        GameServer* server = GameServer::instance();
        QEL_PathFinder* finder = server ? server->pathFinder.get() : nullptr;
        int x0 = 0, y0 = 0;
        const int x = location_.getX(), y = location_.getY();
        const int window = finder ? region->buildPathGrid(*finder, x0, y0, x, y, dx, dy, 0, 1,
                                                          static_cast<int>(extraX.size()), extraX.data(),
                                                          extraY.data(), needsClearance_)
                                  : 0;
        // Restored as soon as the grid is built: every clearing of the path from here on releases
        // it, and would report it missing.
        addMovingToRef(dx, dy);
        if (!window) {
            diagOut("ERROR - Cannot re-route entity!!!!! - might be no path...\n");
            path_.clear();
            return -1;
        }
        if (finder->findPath(y - y0, x - x0, dy - y0, dx - x0, pathSearchLimit()) < 0) {
            noPathFound_ = 1;
            path_.clear();
            return -1;
        }
        noPathFound_ = 0;
        if (!extractNewPath(*finder, x0, y0)) {
            path_.clear();
            return -1;
        }
        int fx, fy;
        if (path_.getFirstStep(fx, fy) && region->occupantAt(fx, fy) != 0) {
            if (static_cast<int>(extraX.size()) < REROUTE_EXTRA_LIMIT) {
                extraX.push_back(fx);
                extraY.push_back(fy);
                continue;
            }
            path_.clear();
            return -1;
        }
        continuePath();
        return 0;
    }
}

int Entity::freeNeighbourCellsOf(int x, int y, QEL_Pair out[4]) {
    Region* region = getRegion();
    if (!region) return 0;
    int dx, dy;
    const bool moving = path_.getDestination(dx, dy);
    // The figure's own claim and reservation are lifted for the search, so nothing may return
    // between here and the two calls that restore them.
    releaseOwnTile();
    if (moving) removeMovingToRef(dx, dy);
    int nx[4], ny[4], n = 0;
    diagonalNeighbours(x, y, nx, ny);
    for (int i = 0; i < 4; i++) {
        if (nx[i] <= 0 || nx[i] >= region->getWidth() - 1 || ny[i] <= 0 || ny[i] >= region->getHeight() - 1)
            continue;
        if (!region->isFreeCell(nx[i], ny[i])) continue;
        out[n].x = nx[i];
        out[n].y = ny[i];
        n++;
    }
    claimOwnTile();
    if (moving) addMovingToRef(dx, dy);
    return n;
}

int Entity::adjacentOccupants(int out[4]) const {
    Region* region = getRegion();
    if (!region) return 0;
    int nx[4], ny[4], n = 0;
    diagonalNeighbours(location_.getX(), location_.getY(), nx, ny);
    for (int i = 0; i < 4; i++)
        if (region->contains(nx[i], ny[i]) && region->occupantAt(nx[i], ny[i]) > 0)
            out[n++] = region->occupantAt(nx[i], ny[i]);
    return n;
}

int Entity::countWalkableNeighbours() const {
    Region* region = getRegion();
    if (!region) return 0;
    int nx[4], ny[4], n = 0;
    diagonalNeighbours(location_.getX(), location_.getY(), nx, ny);
    for (int i = 0; i < 4; i++)
        if (region->contains(nx[i], ny[i]) && region->mapWalkValueAt(nx[i], ny[i]) != 0) n++;
    return n;
}

int Entity::findDropCell(int x, int y) const {
    Region* region = getRegion();
    if (!region) return 0;
    const ShapeMap* map = region->getShapeMap();
    FloodFillNearby search(region);
    search.start(x, y);
    int cx, cy;
    for (int examined = 0; examined < DROP_CELL_SEARCH && search.next(cx, cy);) {
        if (cx < 0 || cy < 0) continue;
        // Counted here and not in the loop header, so that cells with negative coordinates do not
        // use up the 51; other cells outside the region do.
        examined++;
        const int index = region->cellIndex(cx, cy);
        if (!map || !region->contains(cx, cy) || index >= map->getCellCount()) continue;
        const ShapeMapCell& cell = map->cell(index);
        if (cell.getShape(1) == ShapeMapCell::NO_SHAPE && cell.getTable(1) == ShapeMapCell::NO_TABLE &&
            cell.getWalk() != 0)
            return index;
    }
    return region->cellIndex(x, y);
}

void Entity::toHeroes(bool includeSelf, const std::function<void(Hero&, MsgBuffer&)>& build) {
    // A null exclusion reaches everyone. asHero is null for a monster, so a monster's broadcast
    // goes to every hero even without includeSelf.
    if (Region* region = getRegion()) region->sendToHeroes(includeSelf ? nullptr : asHero(), build);
}

void Entity::sameToHeroes(bool includeSelf, const std::function<void(MsgBuffer&)>& fill) {
    // fill only writes the contents and must not depend on the recipient, as one build serves all;
    // a build function for toHeroes sends its buffer itself.
    if (Region* region = getRegion()) region->sendSameToHeroes(includeSelf ? nullptr : asHero(), fill);
}

void Entity::broadcastPosition() {
    sameToHeroes(false, [this](MsgBuffer& buffer) {
        buffer.putByte(MsgType::SPRITE_MOVE);
        buffer.pushInt(spriteId_);
        buffer.pushInt(location_.getX());
        buffer.pushInt(location_.getY());
    });
}

void Entity::broadcastRemoval(int includeSelf) {
    sameToHeroes(includeSelf != 0, [this](MsgBuffer& buffer) {
        buffer.putByte(MsgType::SPRITE_REMOVE);
        buffer.pushInt(spriteId_);
    });
}

void Entity::broadcastAppearance() {
    sameToHeroes(false, [this](MsgBuffer& buffer) { Hero::pushEntity(buffer, this); });
}

void Entity::sendRegionNotice() {
    toHeroes(true, [](Hero& hero, MsgBuffer& buffer) {
        buffer.putByte(MsgType::REGION_NOTICE);
        buffer.pushString(hero.getName());
        // getClient is used unchecked because toHeroes skips heroes without a client. The contents
        // differ per recipient, which is why sameToHeroes would not do.
        buffer.pushInt(hero.getClient()->getId());
        buffer.send();
    });
}

void Entity::broadcastSpeed() {
    sameToHeroes(true, [this](MsgBuffer& buffer) {
        buffer.putByte(MsgType::SPRITE_SPEED);
        buffer.pushInt(spriteId_);
        // Clients get the delay in whole units of 25, rounded down: a delay of 310 is sent as 12.
        buffer.pushInt(getWalkPeriod());
    });
}

void Entity::broadcastStop() {
    sameToHeroes(false, [this](MsgBuffer& buffer) {
        buffer.putByte(MsgType::SPRITE_STOP);
        buffer.pushInt(spriteId_);
    });
}
