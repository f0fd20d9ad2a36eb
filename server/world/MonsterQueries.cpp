// What a brain asks a monster about its surroundings, and the leader rank of a group.

#include <array>

#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"

namespace {

// A longer candidate list is refused as a whole, not cut.
constexpr int MAX_CANDIDATES = 20;
// Starting value for the cheapest cost; a path must cost less than this to be chosen.
constexpr int NO_COST = 99999999;

// Leader ranks of the figures; every other graphic ranks 0.
int graphicRank(int graphic) {
    // Built once, on the first call; entries not listed stay 0 from the value initialisation.
    static const std::array<int, 256> ranks = [] {
        std::array<int, 256> r{};
        const int table[][2] = {{134, 20}, {131, 25}, {141, 30}, {137, 35}, {126, 40}, {136, 45},
                                {142, 50}, {133, 55}, {125, 60}, {138, 65}, {140, 70}, {127, 75},
                                {139, 80}, {128, 85}, {129, 90}, {132, 95}, {122, 100}};
        for (const auto& row : table) r[row[0]] = row[1];
        return r;
    }();
    return graphic >= 0 && graphic < static_cast<int>(ranks.size()) ? ranks[graphic] : 0;
}

// Within a family of four types the weaker ones rank lower.
int typeDeduction(int type) {
    const bool inFamilies = (type >= 0 && type <= 15) || (type >= 24 && type <= 27) ||
                            (type >= 32 && type <= 35) || (type >= 40 && type <= 55);
    // Each family starts at a multiple of 4, so the remainder is the place within it: type 24
    // loses 15, type 25 loses 10, type 27 nothing.
    if (inFamilies) return 15 - 5 * (type % 4);
    switch (type) {
        case 68:
        case 72:
        case 75:
        case 78:
        case 81:
            return 5;
        default:
            return 0;
    }
}

}  // namespace

// Searches a path to each candidate and keeps the cheapest, returning its index or -1. It only
// stores the path; the caller starts the walk, as moveTo does with continuePath.
int Entity::pathToNearest(int count, const QEL_Pair* candidates) {
    if (count < 0 || count > MAX_CANDIDATES || (count > 0 && !candidates)) return -1;
    if (count == 0) return -1;
    Region* region = getRegion();
    GameServer* server = GameServer::instance();
    QEL_PathFinder* finder = server ? server->pathFinder.get() : nullptr;
    if (!region || !finder) return -1;
    const int x = location_.getX(), y = location_.getY();
    int x0 = 0, y0 = 0;
    // One grid serves all the searches. x0 and y0 are its origin in region cells, so they are
    // subtracted from each coordinate: with x0 at 10, cell 14 is column 4. findPath takes the row
    // before the column.
    if (!region->buildPathGrid(*finder, x0, y0, x, y, candidates[0].x, candidates[0].y, 0, 1, 0, nullptr,
                               nullptr, needsClearance_))
        return -1;
    int best = -1, bestCost = NO_COST, lastSearched = -1;
    for (int i = 0; i < count; i++) {
        const int cost =
            finder->findPath(y - y0, x - x0, candidates[i].y - y0, candidates[i].x - x0, pathSearchLimit());
        lastSearched = i;
        if (cost < 0) {
            // A monster's pathSearchLimit reads this flag, so after a failure the next candidate
            // is searched with limit 10 instead of 40, until a search succeeds.
            noPathFound_ = 1;
            continue;
        }
        noPathFound_ = 0;
        // Strictly less, so of equally cheap candidates the earlier one wins.
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    // This is an Entity method, so the unreachable flag is written only when the entity is a
    // monster.
    Monster* self = asMonster();
    if (best < 0) {
        if (self) self->setUnreachable(1);
        return -1;
    }
    if (self) self->setUnreachable(0);
    if (lastSearched != best) {
        // The finder holds the last search's path; the best one is searched again.
        if (finder->findPath(y - y0, x - x0, candidates[best].y - y0, candidates[best].x - x0,
                             pathSearchLimit()) < 0) {
            noPathFound_ = 1;
            return -1;
        }
        noPathFound_ = 0;
    }
    if (!extractNewPath(*finder, x0, y0)) return -1;
    return best;
}

// A single goal is passed as a list of one; the walk starts only once a path is stored.
int Monster::moveTo(int x, int y) {
    const QEL_Pair goal(x, y);
    if (pathToNearest(1, &goal) < 0) return 0;
    continuePath();
    return 1;
}

// Takes the first maxCount matches in list order, not the closest ones. The caller's array needs
// room for maxCount entries, and those past the result are left untouched.
int Monster::heroesNear(Hero** out, int x, int y, int maxDistance, int maxCount) const {
    Region* region = getRegion();
    if (!region || !out || maxCount <= 0) return 0;
    int found = 0;
    PtrListItem* cursor = nullptr;
    for (Hero* h = region->firstHero(cursor); h && found < maxCount; h = region->nextHero(cursor)) {
        if (Region::distance(x, y, h->getLocation().getX(), h->getLocation().getY()) <= maxDistance)
            out[found++] = h;
    }
    return found;
}

int Monster::heroesInRange(Hero** out, int maxDistance, int maxCount) const {
    return heroesNear(out, getLocation().getX(), getLocation().getY(), maxDistance, maxCount);
}

// Heroes are packed to the front of out, so an entry's position does not tell which side the hero
// stands on. Entries past the result are not written.
int Monster::adjacentEntities(Hero* out[4]) const {
    int ids[4] = {};
    const int n = adjacentOccupants(ids);
    int found = 0;
    for (int i = 0; i < n; i++) {
        if (ids[i] <= 0) continue;
        Entity* e = findInRegion(ids[i]);
        if (e && e->isPlayer()) out[found++] = static_cast<Hero*>(e);
    }
    return found;
}

Treasure* Monster::findNearestTreasure(int maxDistance) const {
    Region* region = getRegion();
    if (!region) return nullptr;
    Treasure* best = nullptr;
    int bestDistance = 0;
    PtrListItem* cursor = nullptr;
    for (Treasure* item = region->firstTreasure(cursor); item; item = region->nextTreasure(cursor)) {
        // Held items do not lie on the ground, and the cell must be within the region before it is
        // turned into coordinates.
        if (item->getHolder() || item->getCell() < 0 || item->getCell() >= region->getCellCount()) continue;
        int ix, iy;
        region->indexToXY(item->getCell(), ix, iy);
        const int d = Region::distance(getLocation().getX(), getLocation().getY(), ix, iy);
        // bestDistance means nothing until best is set, hence the test for no best yet.
        if (d <= maxDistance && (!best || d < bestDistance)) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

// A strict order: two monsters equal in everything compared give false both ways, so the caller
// needs its own rule for a tie.
bool Monster::outranks(const Monster& other) const {
    // The const_cast is there only because getMaxBodyPoints is not a const method.
    auto& self = const_cast<Monster&>(*this);
    auto& them = const_cast<Monster&>(other);
    if (graphicId_ == other.graphicId_) {
        if (getMonsterType() != other.getMonsterType()) return getMonsterType() > other.getMonsterType();
        return self.getMaxBodyPoints() > them.getMaxBodyPoints();
    }
    // With differing figures, a monster without one neither leads nor is led.
    if (graphicId_ < 0 || other.graphicId_ < 0) return false;
    // Deductions can reverse the figures' order: graphic 131 with type 0 gives 25 - 15 = 10,
    // graphic 134 with type 3 gives 20 - 0 = 20, so the latter leads.
    const int mine = graphicRank(graphicId_) - typeDeduction(getMonsterType());
    const int theirs = graphicRank(other.graphicId_) - typeDeduction(other.getMonsterType());
    if (mine != theirs) return mine > theirs;
    return self.getMaxBodyPoints() > them.getMaxBodyPoints();
}
