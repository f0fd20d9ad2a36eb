#include "server/world/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ServedClient.h"
#include "server/world/Monster.h"
#include "server/world/MonsterSource.h"
#include "server/world/ShapeMap.h"
#include "server/world/SharedFrames.h"

Region::Region(ShapeMap* map, const QEL_String& name)
    : name_(name),
      map_(map),
      width_(map->getWidth()),
      height_(map->getHeight()),
      cells_(new RegionCell[static_cast<size_t>(width_) * height_]) {
    // Cells under NPCs block; NPC positions are half-grid, the NPC stands on (2x, 2y).
    const int count = width_ * height_;
    bool* npcCell = new bool[count]();
    for (PtrListItem* n = map->npcs().first(); n; n = n->next()) {
        auto* npc = static_cast<MapNpc*>(n->getPointer());
        const int x = 2 * npc->getX(), y = 2 * npc->getY();
        if (contains(x, y)) npcCell[cellIndex(x, y)] = true;
    }
    for (int i = 0; i < count; i++) {
        int walk = map->getWalkValue(i);
        if (npcCell[i] || map->shopNpcOnCell(i)) walk = 0;
        cells_[i].setWalkable((walk & 1) != 0);
        if (walk == 0) blockCell(i % width_, i / width_);
    }
    delete[] npcCell;
}

void Region::blockCell(int x, int y) {
    const int p = rowParity(y);
    for (int dy : {-1, 1}) {
        const int ny = y + dy;
        if (ny < 0 || ny >= height_) continue;
        for (int nx : {x + p, x + p - 1})
            if (nx >= 0 && nx < width_) cellAt(nx, ny).setClear(false);
    }
}

Region::~Region() {
    announceGone();
    delete[] cells_;
}

PtrList& Region::all() {
    static PtrList* regions = new PtrList;  // never destroyed: outlives every static user
    return *regions;
}

void Region::deleteAll() {
    while (!all().isEmpty()) delete static_cast<Region*>(all().removeHead());
}

Region* Region::findByName(const QEL_String& name) {
    for (PtrListItem* n = all().first(); n; n = n->next()) {
        auto* r = static_cast<Region*>(n->getPointer());
        if (r->name_.equalsIgnoringCase(name)) return r;
    }
    return nullptr;
}

Region* Region::findByShapeMapId(int mapId) {
    for (PtrListItem* n = all().first(); n; n = n->next()) {
        auto* r = static_cast<Region*>(n->getPointer());
        if (r->map_ && r->map_->getId() == mapId) return r;
    }
    return nullptr;
}

MonsterSource* Region::addMonsterSource(MonsterSourceType* type, const Location& location) {
    auto* source = new MonsterSource(type, location);
    sources_.addHead(source);
    return source;
}

namespace {
template <class T>
int deleteEach(PtrList& list) {
    int count = 0;
    while (!list.isEmpty()) {
        delete static_cast<T*>(list.removeHead());
        count++;
    }
    return count;
}
}  // namespace

void Region::deleteContents(int& monsters, int& sources, int& treasures) {
    monsters = deleteEach<Monster>(monsters_);
    monsterIndex_.byId.clear();
    sources = deleteEach<MonsterSource>(sources_);
    treasures = deleteEach<Treasure>(treasures_);
}

template <class T>
void Region::SpriteIndex<T>::added(T* entity) {
    const int id = entity->getSpriteId();
    auto* entry = byId.find(id);
    if (!entry) {
        byId.insert(id, entity, 1);
        return;
    }
    // The newest entry is the list's head: it is the one found.
    if (entry->entity == entity)
        ++entry->count;
    else
        *entry = {id, 1, entity};
}

template <class T>
void Region::SpriteIndex<T>::removed(T* entity, const PtrList& list) {
    const int id = entity->getSpriteId();
    auto* entry = byId.find(id);
    if (!entry || entry->entity != entity || --entry->count > 0) return;
    byId.erase(entry);
    // Another entry of the same id (ids start again only in tests) becomes the one found.
    for (PtrListItem* n = list.first(); n; n = n->next()) {
        T* other = static_cast<T*>(n->getPointer());
        if (other->getSpriteId() != id) continue;
        int count = 0;
        for (PtrListItem* m = list.first(); m; m = m->next()) count += m->getPointer() == other;
        byId.insert(id, other, count);
        return;
    }
}

void Region::addHero(Hero* hero) {
    if (!hero) return;
    heroes_.addHead(hero);
    heroArray_.push_back(hero);
    heroIndex_.added(hero);
}

void Region::removeHero(Hero* hero) {
    PtrListItem* node = heroes_.findNode(hero);
    if (!node) return;
    heroes_.removeNode(node);
    // The node found is the entry nearest the head: the array's last one of that hero.
    for (size_t i = heroArray_.size(); i-- > 0;) {
        if (heroArray_[i] == hero) {
            heroArray_.erase(heroArray_.begin() + static_cast<long>(i));
            break;
        }
    }
    heroIndex_.removed(hero, heroes_);
}

void Region::addMonster(Monster* monster) {
    if (!monster) return;
    monsters_.addHead(monster);
    monsterIndex_.added(monster);
}

void Region::removeMonster(Monster* monster) {
    PtrListItem* node = monsters_.findNode(monster);
    if (!node) return;
    monsters_.removeNode(node);
    monsterIndex_.removed(monster, monsters_);
}

Hero* Region::findHero(int spriteId) const {
    return heroIndex_.find(spriteId);
}

Monster* Region::findMonster(int spriteId) const {
    return monsterIndex_.find(spriteId);
}

Entity* Region::findEntity(int spriteId) const {
    // 0 names no entity: an empty cell needs no search.
    if (spriteId == 0) return nullptr;
    if (Monster* m = findMonster(spriteId)) return m;
    return findHero(spriteId);
}

void Region::updateTile(int cell, int layer, int shapeTable, int shape, int walkable) {
    if (map_) map_->updateTile(this, cell, layer, shapeTable, shape, walkable);
}

Treasure* Region::findTreasureAt(int cell) const {
    PtrListItem* c;
    for (Treasure* t = firstTreasure(c); t; t = nextTreasure(c))
        if (t->getCell() == cell) return t;
    return nullptr;
}

int Region::getQuestItemCell() const {
    return map_ ? map_->getQuestItemCell() : -1;
}

namespace {
bool isQuestItemNamed(const Treasure* t, const QEL_String& name) {
    return t && t->getType() == T_QUEST_ITEM && static_cast<const QuestItem*>(t)->getQuestItemName() == name;
}
}  // namespace

bool Region::hasQuestItem(const QEL_String& name) const {
    PtrListItem* c;
    for (Treasure* t = firstTreasure(c); t; t = nextTreasure(c))
        if (isQuestItemNamed(t, name)) return true;
    for (Monster* m = firstMonster(c); m; m = nextMonster(c))
        if (isQuestItemNamed(m->getCarriedTreasure(), name)) return true;
    return false;
}

void Region::sendMonstersTo(Hero* hero) const {
    PtrListItem* c;
    for (Monster* m = firstMonster(c); m; m = nextMonster(c)) m->sendAppearanceTo(hero);
}

int Region::mapWalkValueAt(int x, int y) const {
    return map_->getWalkValue(cellIndex(x, y));
}

bool Region::isFreeCell(int x, int y) const {
    const RegionCell& c = cellAt(x, y);
    return c.isWalkable() && c.getOccupant() == 0 && c.getMovingTo() == 0;
}

int Region::distance(int x1, int y1, int x2, int y2) {
    // In 64 bits: a cell a client names may lie anywhere in int's range.
    auto diamondX = [](int64_t x, int64_t y) { return x + (y >> 1) + (y & 1); };
    auto diamondY = [](int64_t x, int64_t y) { return x - (y >> 1); };
    const double dx = static_cast<double>(diamondX(x1, y1) - diamondX(x2, y2));
    const double dy = static_cast<double>(diamondY(x1, y1) - diamondY(x2, y2));
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

void Region::isoStep(int y, int stepX, int stepY, int& dx, int& dy) {
    const int p = rowParity(y);
    dx = 0;
    dy = 0;
    if (stepX == 1) {
        if (stepY == 1)
            dx = 1;
        else if (stepY == -1)
            dy = 2;
        else
            dx = p, dy = 1;
    } else if (stepX == -1) {
        if (stepY == 1)
            dy = -2;
        else if (stepY == -1)
            dx = -1;
        else
            dx = p - 1, dy = -1;
    } else {
        if (stepY == 1)
            dx = p, dy = -1;
        else if (stepY == -1)
            dx = p - 1, dy = 1;
    }
}

bool Region::lineOfSight(int x1, int y1, int x2, int y2) const {
    int X = toDiamondX(x1, y1), Y = toDiamondY(x1, y1);
    const int X2 = toDiamondX(x2, y2), Y2 = toDiamondY(x2, y2);
    const int DX = absValue(X2 - X), DY = absValue(Y2 - Y);
    int error, straightX, straightY, straightInc, diagInc;
    int diagX = 1, diagY = 1;
    if (DX >= DY) {
        error = 2 * DY - DX;
        straightX = 1, straightY = 0;
        straightInc = 2 * DY, diagInc = 2 * (DY - DX);
    } else {
        error = 2 * DX - DY;
        straightX = 0, straightY = 1;
        straightInc = 2 * DX, diagInc = 2 * (DX - DY);
    }
    if (X > X2) straightX = -straightX, diagX = -diagX;
    if (Y > Y2) straightY = -straightY, diagY = -diagY;
    int x = x1, y = y1;
    // The walk reaches the goal after DX + DY steps at most; the bound guards the grid.
    for (int steps = 0; steps <= DX + DY + 1; steps++) {
        if (X == X2 && Y == Y2) return true;
        if (!contains(x, y) || !cellAt(x, y).isWalkable()) return false;
        int sx, sy;
        if (error < 0) {
            sx = straightX, sy = straightY;
            error += straightInc;
        } else {
            sx = diagX, sy = diagY;
            error += diagInc;
        }
        X += sx;
        Y += sy;
        int dx, dy;
        isoStep(y, sx, sy, dx, dy);
        x += dx;
        y += dy;
    }
    return false;
}

int Region::buildPathGrid(QEL_PathFinder& finder, int& x0, int& y0, int x1, int y1, int x2, int y2,
                          int ignoreOccupants, int movingPass, int extraCount, const int* extraX,
                          const int* extraY, int needClear) const {
    const int cols = finder.getColumns(), rows = finder.getRows();
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    x0 = mx - cols / 2;
    if (x0 < 0) x0 = 0;
    y0 = my - rows / 2;
    if (y0 < 0) y0 = 0;
    // Maps smaller than the window keep it at the origin; the cells beyond the map block.
    if (x0 + cols - 1 >= width_) x0 = width_ - cols > 0 ? width_ - cols : 0;
    if (y0 + rows - 1 >= height_) y0 = height_ - rows > 0 ? height_ - rows : 0;
    if (y0 & 1) y0 -= 1;  // window row 0 keeps the parity of an even map row
    auto inWindow = [&](int x, int y) { return x >= x0 && x < x0 + cols && y >= y0 && y < y0 + rows; };
    if (!inWindow(x1, y1) || !inWindow(x2, y2)) {
        finder.clearBlocked();
        return 0;
    }

    // Row by row straight into the finder's grid: the ground of the row's map cells without a
    // branch, then only where the row has an occupant, the occupants on open ground. This runs
    // for every monster's search, so it reads each cell once and looks each occupant up once.
    constexpr int BLOCKED = QEL_PathFinder::BLOCKED;
    const int groundMask = RegionCell::WALKABLE | (needClear ? RegionCell::CLEAR : 0);
    // x0 and y0 are never negative, so the window's map part starts at its first cell.
    const int mapCols = std::min(cols, width_ - x0);
    for (int r = 0; r < rows; r++) {
        int* out = finder.blockedRow(r);
        const int y = y0 + r;
        if (y >= height_ || mapCols <= 0) {
            std::fill(out, out + cols, BLOCKED);
            continue;
        }
        const RegionCell* cell = cells_ + cellIndex(x0, y);
        // The window's rows lie a map row apart, a few cache lines each, which the processor
        // does not fetch ahead by itself: the row after next is asked for while this one is read.
        if (y + 2 < height_) {
            const char* ahead = reinterpret_cast<const char*>(cell + 2 * width_);
            const int bytes = mapCols * static_cast<int>(sizeof(RegionCell));
            for (int b = 0; b < bytes; b += 64) __builtin_prefetch(ahead + b);
        }
        int occupied = 0;
        for (int c = 0; c < mapCols; c++) {
            out[c] = (cell[c].getFlags() & groundMask) == groundMask ? 0 : BLOCKED;
            occupied |= cell[c].getOccupant();
        }
        std::fill(out + mapCols, out + cols, BLOCKED);
        if (ignoreOccupants || occupied == 0) continue;
        for (int c = 0; c < mapCols; c++) {
            const int occupant = cell[c].getOccupant();
            if (occupant == 0 || out[c] != 0) continue;
            if (movingPass) {
                const Entity* e = findEntity(occupant);
                if (e && e->pathStepsLeft() == 0) out[c] = BLOCKED;
            } else {
                out[c] = BLOCKED;
            }
        }
    }
    for (int i = 0; i < extraCount; i++) {
        int c = extraX[i] - x0, r = extraY[i] - y0;
        if (c < 0) c = 0;
        if (r < 0) r = 0;
        if (c < cols && r < rows) finder.setBlocked(r, c);
    }
    return 1;
}

void Region::sendToHeroes(const Hero* except, const std::function<void(Hero&, MsgBuffer&)>& build) const {
    PtrListItem* c;
    for (Hero* hero = firstHero(c); hero; hero = nextHero(c)) {
        if (hero == except) continue;
        if (ServedClient* client = hero->getClient()) build(*hero, *client->msgBuffer());
    }
}

void Region::sendSameToHeroes(const Hero* except, const std::function<void(MsgBuffer&)>& fill) const {
    // The recipients are listed first, so that their send state can be fetched ahead; the
    // heroes too are fetched a few ahead, in the list's order.
    constexpr size_t HEROES_AHEAD = 8;
    std::vector<ServedClient*> recipients;
    recipients.reserve(heroArray_.size());
    for (size_t i = heroArray_.size(); i-- > 0;) {
        if (i >= HEROES_AHEAD) heroArray_[i - HEROES_AHEAD]->prefetchClient();
        Hero* hero = heroArray_[i];
        if (hero == except) continue;
        if (ServedClient* client = hero->getClient()) recipients.push_back(client);
    }
    if (recipients.empty()) return;
    SharedMessage(fill).sendToEach(recipients);
}
