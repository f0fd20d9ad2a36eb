// The maps of the world: one file per map in the maps folder, loaded into a ShapeMap (cells,
// links, monster-source records, NPCs, shops), kept in the registry of loaded maps (ShapeMaps)
// with the Region that is its live instance.
//
// Two grids. The cell grid is width x height cells in staggered rows (Region.h). What the map
// editor places (links, monster sources, NPCs, treasure markers) uses a half-resolution grid of
// width / 2 columns: half-grid index n is column n % (width / 2), row n / (width / 2), and
// stands on cell column 2 * column + (row & 1) of row 2 * row.
//
// Record lists are filled at the head, so they hold their records newest first and in reverse
// file order; the writer and the download walk them from the head.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"

class CompressedFile;
class Merchant;
class MonsterSourceType;
class MapNpc;
class TileBatchCache;
class MsgBuffer;
struct MsgReadCursor;
class Region;
class ServedClient;
class Entity;

// Layer codes of MAP_TILE beyond the three layers: the end of a batch, and the announcement of
// the links and NPCs.
constexpr int TILE_LIST_END = 123;
constexpr int TILE_LIST_LINKS = 124;

class ShapeMapCell {
public:
    static constexpr int LAYERS = 3;
    static constexpr int NO_TABLE = 255;
    static constexpr int NO_SHAPE = -1;
    // Marker values; n > 0 places unique item n.
    static constexpr int MARK_RANDOM_TREASURE = -1;
    static constexpr int MARK_QUEST_ITEM = -2;
    // Bytes of one cell in a map file.
    static constexpr int FILE_BYTES = 20;

    int getTable(int layer) const { return table_[layer]; }
    int getShape(int layer) const { return shape_[layer]; }
    int getMarker() const { return marker_; }
    int getWalk() const { return walk_; }
    // Drawn: a shape and a shape table.
    bool isDrawn(int layer) const { return shape_[layer] != NO_SHAPE && table_[layer] != NO_TABLE; }
    void setLayer(int layer, int table, int shape) {
        table_[layer] = static_cast<uint8_t>(table);
        shape_[layer] = shape;
    }
    // A cell whose walk value is 0 stays unwalkable.
    void setWalkable(int value) {
        if (walk_ != 0) walk_ = static_cast<uint8_t>(value);
    }
    void setMarker(int marker) { marker_ = marker; }

    // The 20-byte file form: walk, three table bytes, three shapes, marker.
    void store(unsigned char* place) const;
    void load(const unsigned char* place);

    bool operator==(const ShapeMapCell& o) const;

private:
    uint8_t walk_ = 1;
    uint8_t table_[LAYERS] = {NO_TABLE, NO_TABLE, NO_TABLE};
    int32_t shape_[LAYERS] = {NO_SHAPE, NO_SHAPE, NO_SHAPE};
    int32_t marker_ = 0;
};

// A link from a map cell to a place of another (or the same) map.
class RegionMapLink : public ListItem {
public:
    static constexpr int STRINGS = 11;
    static constexpr int INTS = 10;
    // Strings 1..5 by position (0-based here): name, destination map and link, quest
    // destination map and link. Int 1 is the quest-link flag.
    enum { NAME = 0, DEST_MAP = 1, DEST_LINK = 2, QUEST_DEST_MAP = 3, QUEST_DEST_LINK = 4 };

    RegionMapLink() = default;
    bool isEqual(const ListItem*) const override { return false; }

    int getCell() const { return cell_; }
    void setCell(int cell) { cell_ = cell; }
    const QEL_String& getName() const { return strings_[NAME]; }
    const QEL_String& getDestMap() const { return strings_[DEST_MAP]; }
    const QEL_String& getDestLink() const { return strings_[DEST_LINK]; }
    int getQuestFlag() const { return ints_[0]; }
    const QEL_String& getQuestDestMap() const { return strings_[QUEST_DEST_MAP]; }
    const QEL_String& getQuestDestLink() const { return strings_[QUEST_DEST_LINK]; }
    // String i and int i, 0-based (string 1 is getString(0)).
    const QEL_String& getString(int i) const { return strings_[i]; }
    void setString(int i, const QEL_String& s) { strings_[i] = s; }
    int getInt(int i) const { return ints_[i]; }
    void setInt(int i, int v) { ints_[i] = v; }

    // Compressed-file form: cell, strings 1..11, ints 1..10. read is false when the image ended.
    bool write(CompressedFile& file) const;
    bool read(CompressedFile& file);
    // MAP_LINK in the same order, sent at once.
    void sendMsg(MsgBuffer& buffer) const;
    // The record of EDIT_MAP_ADD_LINK (the MAP_LINK fields, after the type byte), read whole;
    // false when a field was malformed (the cursor is not to be used further then).
    bool readFromMessage(MsgReadCursor& cursor);

    bool sameRecord(const RegionMapLink& o) const;

private:
    int cell_ = 0;
    QEL_String strings_[STRINGS];
    int ints_[INTS] = {};
};

// A monster source placed by the editor: its half-grid cell, its source-type key and level.
class RgnMonsterSource : public ListItem {
public:
    RgnMonsterSource() = default;
    RgnMonsterSource(int cell, const QEL_String& key, int level) : cell_(cell), key_(key), level_(level) {}
    bool isEqual(const ListItem*) const override { return false; }

    int getCell() const { return cell_; }
    const QEL_String& getKey() const { return key_; }
    int getLevel() const { return level_; }
    void setLevel(int level) { level_ = level; }

    bool write(CompressedFile& file) const;
    bool read(CompressedFile& file);

private:
    int cell_ = -1;
    QEL_String key_;
    int level_ = 0;
};

// What the map load hands to the item and monster systems: placing marked treasures, making
// shopkeepers into merchants and finding monster-source types. Each hook may be empty; the map
// load then skips that step. Process-wide, set once at start-up (reset for tests).
struct MapLoadHooks {
    // A random treasure of the treasure class on the region cell.
    std::function<void(Region&, int cell, int treasureClass)> placeRandomTreasure;
    // Unique item number on the region cell.
    std::function<void(Region&, int cell, int uniqueNumber, int treasureClass)> placeUniqueItem;
    // The monster-source type of the key and level, or null when there is none.
    std::function<MonsterSourceType*(const QEL_String& key, int level)> findMonsterSourceType;
    // A merchant for the shopkeeper NPC, and its deletion with the map.
    std::function<Merchant*(const MapNpc&)> createMerchant;
    std::function<void(Merchant*)> deleteMerchant;

    static MapLoadHooks& get();
    static void reset();
};

class ShapeMap {
public:
    // Cell counts a map may have; a file outside is damaged.
    static constexpr int MAX_CELLS = 250000;
    static constexpr uint32_t MAGIC = 0xABCDABCDu;
    static constexpr uint32_t MAGIC_OTHER_ORDER = 0xCDABCDABu;
    static constexpr int FILE_VERSION = 2;
    // What the editor's save starts from; the image grows past it for large maps.
    static constexpr int WRITE_CAPACITY = 1000000;

    // A blank map for the editor: default cells, no records. A width below 2 or a cell count
    // outside 1..MAX_CELLS or not a multiple of the width gives an invalid map without cells.
    ShapeMap(int cellCount, int width, int mapValue);
    // Reads the map from the image; MAP_START goes to the client at the end when one is given
    // and the read succeeded. A damaged image leaves isValid() false (with a diagnostic).
    ShapeMap(ServedClient* client, CompressedFile& file, const QEL_String& name);
    ~ShapeMap();
    ShapeMap(const ShapeMap&) = delete;
    ShapeMap& operator=(const ShapeMap&) = delete;

    bool isValid() const { return cells_ != nullptr; }

    // The image of a version-2 map file; the caller stores it with compressAndFlush.
    CompressedFile* write() const;

    int getId() const { return id_; }
    int getWidth() const { return width_; }
    int getHeight() const { return width_ > 0 ? cellCount_ / width_ : 0; }
    int getCellCount() const { return cellCount_; }
    int getMapValue() const { return mapValue_; }
    const QEL_String& getName() const { return name_; }
    void setName(const QEL_String& name) { name_ = name; }
    // A cell to change: the map's downloads are built anew afterwards.
    ShapeMapCell& cell(int index) {
        ++version_;
        return cells_[index];
    }
    const ShapeMapCell& cell(int index) const { return cells_[index]; }
    int getWalkValue(int index) const { return cells_[index].getWalk(); }
    int getQuestItemCell() const { return questItemCell_; }

    // Half-grid positions.
    void halfGridXY(int n, int& x, int& y) const;
    int halfGridToCell(int n) const;
    // The half-grid index is inside the map: its cell lies in the grid.
    bool halfGridInside(int n) const;

    // Records.
    List& links() { return links_; }
    const List& links() const { return links_; }
    List& monsterSources() { return sources_; }
    const List& monsterSources() const { return sources_; }
    PtrList& npcs() { return npcs_; }
    const PtrList& npcs() const { return npcs_; }
    // Removes the link of the same cell, then adds this one at the head (the map owns it).
    void replaceLink(RegionMapLink* link);
    RegionMapLink* findLinkByName(const QEL_String& name) const;
    void setMonsterSource(int cell, const QEL_String& key, int level);
    RgnMonsterSource* findMonsterSourceAt(int cell) const;
    // The map owns the record.
    void addNpc(MapNpc* npc) { npcs_.addHead(npc); }
    // Some NPC record has role 9999 (the map is peaceful).
    bool hasPeacefulNpc() const;
    static constexpr int PEACEFUL_ROLE = 9999;

    // The shop whose NPC stands at the half-grid position, made from the NPC record there on
    // first use; null when no NPC stands there (or no merchant can be made).
    Merchant* getShop(int x, int y);
    // Some shop's NPC stands on the region cell (2x, 2y) of that index.
    bool shopNpcOnCell(int cellIndex) const;

    // Map load steps: treasures by marker, then the monster sources of the records.
    void placeTreasures(Region& region);
    void createMonsterSources(Region& region);

    // Download (to the client's message buffer).
    int countUsedLayers() const;
    void sendHeader(ServedClient* client) const;
    // The next count cells' records and the end marker. A client whose buffer holds nothing
    // gets the frames built once for this batch of the map's current version.
    void sendTiles(ServedClient* client, int count) const;
    // Changes of the cells so far: a download's batches are reused while it stays the same.
    uint64_t getVersion() const { return version_; }
    // Tile batches framed and imploded so far.
    uint64_t tileBatchBuilds() const;
    void sendLinksAndNpcs(ServedClient* client) const;

    // Cell changes, sent to every hero of the region that has a client. Nothing when the region
    // is null or the cell lies outside the map.
    void updateTile(Region* region, int cell, int layer, int table, int shape, int walk);
    void updateTileBy(Entity* entity, Region* region, int cell, int layer, int table, int shape, int walk);

    // The serial number of the next map built (tests).
    static int peekNextId();

private:
    bool read(CompressedFile& file);
    bool allocate(int cellCount, int width);
    bool changeTile(Region* region, int cell, int layer, int table, int shape, int walk);
    void pushTiles(MsgBuffer& buffer, int from, int count) const;

    int id_;
    uint64_t version_ = 0;
    mutable std::unique_ptr<TileBatchCache> tileBatches_;
    int mapValue_ = 0;
    int width_ = 0;
    int cellCount_ = 0;
    ShapeMapCell* cells_ = nullptr;
    int questItemCell_ = -1;
    QEL_String name_;
    List links_;
    List sources_;
    PtrList npcs_;  // MapNpc, owned
    struct Shop;
    PtrList shops_;  // Shop, owned
};

// An entry of the registry of loaded maps.
class ShapeMapListItem : public ListItem {
public:
    ShapeMapListItem(const QEL_String& name, ShapeMap* map) : name_(name), map_(map) {}
    bool isEqual(const ListItem*) const override { return false; }
    void setName(const QEL_String& name) { name_ = name; }
    const QEL_String& getName() const { return name_; }
    void setMap(ShapeMap* map) { map_ = map; }
    ShapeMap* getMap() const { return map_; }

private:
    QEL_String name_;
    ShapeMap* map_;  // not owned
};

// The registry of loaded maps: one process-wide list of entries, newest first.
class ShapeMaps {
public:
    static ShapeMaps& get();

    // The map whose entry name equals the name ignoring case, or null.
    ShapeMap* findShapeMap(const QEL_String& name) const;
    ShapeMap* findById(int mapId) const;
    // Removes and deletes the first entry of that name (the map itself stays).
    void removeShapeMap(const QEL_String& name);
    // Loads the map file of that name from the maps folder, builds its region, places its
    // treasures and creates its monster sources; MAP_START goes to the client when one is given.
    // Null (with a diagnostic) when the name is not a plain file name or the file cannot be read.
    ShapeMap* loadShapeMap(ServedClient* client, const QEL_String& name);

    int count() const { return entries_.getCount(); }
    const List& entries() const { return entries_; }

    // Deletes every region with what is in it, every registered map and every entry (server teardown, tests).
    static void unloadAll();

private:
    ShapeMaps() = default;
    List entries_;
};
