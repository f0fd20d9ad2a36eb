// The live instance of one loaded map: the grid of cells that entities stand on, the lists of
// the monsters, heroes, monster sources and treasures in it, and the geometry of the staggered
// (isometric) grid.
//
// Geometry. Cell (x, y) is column x of row y, index x + y * width; odd rows are shifted by half
// a cell. The diamond axes X = x + (y >> 1) + (y & 1), Y = x - (y >> 1) turn the grid by 45
// degrees: one step along a diamond axis reaches an edge-sharing neighbour. Distances, lines of
// sight and path windows are taken on those axes. The client's map code uses the same formulas.
//
// Every region is in the one global region list (Region::all()); everything here runs on the
// world thread. The region never owns its map or the objects in its lists.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/Subject.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/world/Location.h"
#include "server/world/SpriteIdTable.h"

class Entity;
class Hero;
class MsgBuffer;
class Monster;
class MonsterSource;
class MonsterSourceType;
class QEL_PathFinder;
class ShapeMap;
class Treasure;

// One cell of a region: walkable and clear bits, the entity standing on it and the entity whose
// path ends on it. Sprite ids; 0 means none.
class RegionCell {
public:
    static constexpr int WALKABLE = 1;
    // None of the four diagonal neighbours was blocked when the region was built (large
    // monsters walk only such cells).
    static constexpr int CLEAR = 2;

    bool isWalkable() const { return (flags_ & WALKABLE) != 0; }
    void setWalkable(bool on) { flags_ = on ? (flags_ | WALKABLE) : (flags_ & ~WALKABLE); }
    bool isClear() const { return (flags_ & CLEAR) != 0; }
    void setClear(bool on) { flags_ = on ? (flags_ | CLEAR) : (flags_ & ~CLEAR); }
    int getFlags() const { return flags_; }

    int getOccupant() const { return occupant_; }
    int getMovingTo() const { return movingTo_; }
    // Leaves the cell's reservation alone: a figure that crosses or stops on another's
    // destination does not end that one's reservation, which only its owner releases.
    void setOccupant(int spriteId) { occupant_ = spriteId; }
    void setMovingTo(int spriteId) { movingTo_ = spriteId; }

private:
    int flags_ = WALKABLE | CLEAR;
    int occupant_ = 0;
    int movingTo_ = 0;
};

class Region : public QEL_Subject, public TreasureRegion {
public:
    // The cells take their walkable bit from the map, except that the cells of the map's NPCs
    // and shopkeepers are blocked; a blocked cell clears the clear bit of its diagonal
    // neighbours.
    Region(ShapeMap* map, const QEL_String& name);
    ~Region() override;

    // The global region list, newest first. Regions are added by the map load and removed by
    // the region clean-up; deleteAll empties it (server teardown, tests).
    static PtrList& all();
    static void deleteAll();
    // The region whose name equals name ignoring case, or null.
    static Region* findByName(const QEL_String& name);
    // The region of the map with that id, or null.
    static Region* findByShapeMapId(int mapId);

    const QEL_String& getName() const { return name_; }
    ShapeMap* getShapeMap() const { return map_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getCellCount() const { return width_ * height_; }
    // Inside the grid.
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Lists: added at the head, so newest first; null is ignored. The lists never own.
    void addHero(Hero* hero);
    void removeHero(Hero* hero);
    void addMonster(Monster* monster);
    void removeMonster(Monster* monster);
    void addTreasure(Treasure* treasure) override { treasures_.addHead(treasure); }
    void removeTreasure(Treasure* treasure) override { treasures_.remove(treasure); }
    // An item's cell through the region's map: MAP_TILE_UPDATE to every hero of the region.
    void updateTile(int cell, int layer, int shapeTable, int shape, int walkable) override;
    // Builds a new monster source of that type at the location and adds it; returns it.
    MonsterSource* addMonsterSource(MonsterSourceType* type, const Location& location);
    void removeMonsterSource(MonsterSource* source) { sources_.remove(source); }

    // Iteration with a caller-held cursor: first* returns null on an empty list and sets the
    // cursor, next* returns null at the end. A removal of the cursor's own entry during a walk
    // is the caller's business (take the next one first).
    Hero* firstHero(PtrListItem*& cursor) const { return first<Hero>(heroes_, cursor); }
    Hero* nextHero(PtrListItem*& cursor) const { return next<Hero>(cursor); }
    // Builds one message for each hero of the region that has a client, but `except`.
    void sendToHeroes(const Hero* except, const std::function<void(Hero&, MsgBuffer&)>& build) const;
    // The same message for each of them: fill pushes it (putByte, then its fields, no send); it
    // is built and framed once, at the first recipient.
    void sendSameToHeroes(const Hero* except, const std::function<void(MsgBuffer&)>& fill) const;
    Monster* firstMonster(PtrListItem*& cursor) const { return first<Monster>(monsters_, cursor); }
    Monster* nextMonster(PtrListItem*& cursor) const { return next<Monster>(cursor); }
    MonsterSource* firstMonsterSource(PtrListItem*& cursor) const {
        return first<MonsterSource>(sources_, cursor);
    }
    MonsterSource* nextMonsterSource(PtrListItem*& cursor) const { return next<MonsterSource>(cursor); }
    Treasure* firstTreasure(PtrListItem*& cursor) const { return first<Treasure>(treasures_, cursor); }
    Treasure* nextTreasure(PtrListItem*& cursor) const { return next<Treasure>(cursor); }
    // Deletes every monster, monster source and treasure of the region (taking each out of its
    // list first) and gives their numbers. Heroes are left alone.
    void deleteContents(int& monsters, int& sources, int& treasures);
    int heroCount() const { return heroes_.getCount(); }
    int monsterCount() const { return monsters_.getCount(); }
    int monsterSourceCount() const { return sources_.getCount(); }
    int treasureCount() const { return treasures_.getCount(); }

    Hero* findHero(int spriteId) const;
    Monster* findMonster(int spriteId) const;
    // Monsters first, then heroes.
    Entity* findEntity(int spriteId) const;
    // The first treasure of the list lying on that cell index, or null.
    Treasure* findTreasureAt(int cell) const;

    // The map's quest-item cell index, -1 when none.
    int getQuestItemCell() const;
    // A quest item of that name lies in the region or is carried by one of its monsters.
    bool hasQuestItem(const QEL_String& name) const;
    // Every monster's appearance to the hero's client.
    void sendMonstersTo(Hero* hero) const;

    // Cells. No bounds checks: callers pass cells inside the grid.
    int cellIndex(int x, int y) const { return x + y * width_; }
    void indexToXY(int index, int& x, int& y) const {
        x = index % width_;
        y = index / width_;
    }
    RegionCell& cellAt(int x, int y) { return cells_[cellIndex(x, y)]; }
    const RegionCell& cellAt(int x, int y) const { return cells_[cellIndex(x, y)]; }
    RegionCell& cellAtIndex(int index) { return cells_[index]; }
    int occupantAt(int x, int y) const { return cellAt(x, y).getOccupant(); }
    int movingToAt(int x, int y) const { return cellAt(x, y).getMovingTo(); }
    Entity* entityAt(int x, int y) const { return findEntity(occupantAt(x, y)); }
    // The map cell's walk value (not the region cell's flag).
    int mapWalkValueAt(int x, int y) const;
    // Walkable, no occupant, no reservation.
    bool isFreeCell(int x, int y) const;
    void claimFirstCell(int spriteId) { cells_[0].setOccupant(spriteId); }

    // Geometry.
    static int toDiamondX(int x, int y) { return x + (y >> 1) + (y & 1); }
    static int toDiamondY(int x, int y) { return x - (y >> 1); }
    static int absValue(int v) { return v < 0 ? -v : v; }
    // Euclidean distance on the diamond axes, truncated.
    static int distance(int x1, int y1, int x2, int y2);
    // One step (stepX, stepY in -1..1) along the diamond axes as the change of (x, y) of a cell
    // in row y.
    static void isoStep(int y, int stepX, int stepY, int& dx, int& dy);
    // Bresenham on the diamond axes: every cell from the first up to (not including) the last
    // must be walkable. A cell to itself is always in sight.
    bool lineOfSight(int x1, int y1, int x2, int y2) const;

    // The size of the path window: the finder's grid.
    static constexpr int WINDOW_COLUMNS = 30;
    static constexpr int WINDOW_ROWS = 50;
    // Fills the finder with a 30 x 50 window holding the start and the goal; x0, y0 receive the
    // window's origin in the map. 0 (nothing filled beyond the clearing) when start or goal lie
    // outside the window. Blocked: unwalkable cells, cells that are not clear when needClear,
    // occupied cells unless ignoreOccupants (with movingPass an occupant blocks only while it has
    // no path steps left), the extra cells, and on maps smaller than the window every finder cell
    // outside the map.
    int buildPathGrid(QEL_PathFinder& finder, int& x0, int& y0, int x1, int y1, int x2, int y2,
                      int ignoreOccupants, int movingPass, int extraCount, const int* extraX,
                      const int* extraY, int needClear) const;

private:
    template <class T>
    static T* first(const PtrList& list, PtrListItem*& cursor) {
        cursor = list.first();
        return cursor ? static_cast<T*>(cursor->getPointer()) : nullptr;
    }
    template <class T>
    static T* next(PtrListItem*& cursor) {
        if (cursor) cursor = cursor->next();
        return cursor ? static_cast<T*>(cursor->getPointer()) : nullptr;
    }
    void blockCell(int x, int y);

    QEL_String name_;
    ShapeMap* map_;
    int width_;
    int height_;
    RegionCell* cells_;
    PtrList monsters_;
    PtrList heroes_;
    // The hero list's entries in one array, the head last: a message for every hero of the
    // region walks this instead of the list's nodes, one cache miss apart each.
    std::vector<Hero*> heroArray_;
    // The lists' entries by sprite id, so that finding the entity on a cell does not walk a
    // list: for each id the entry nearest the head and how many times that pointer is listed.
    template <class T>
    struct SpriteIndex {
        SpriteIdTable<T> byId;
        void added(T* entity);
        void removed(T* entity, const PtrList& list);
        T* find(int spriteId) const {
            const auto* entry = byId.find(spriteId);
            return entry ? entry->entity : nullptr;
        }
    };
    SpriteIndex<Monster> monsterIndex_;
    SpriteIndex<Hero> heroIndex_;
    PtrList sources_;
    PtrList treasures_;

    friend class RegionCleanup;
};
