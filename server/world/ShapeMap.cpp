/*
 * Keeps the server's tile maps: reads and writes their files, sends them to clients, changes cells
 * and holds the registry of loaded maps. ShapeMaps::loadShapeMap builds a ShapeMap from a file,
 * registers it, makes a Region on it and fills that with treasures and monster sources through
 * MapLoadHooks, so the hooks must be set before the load. A download runs through sendHeader,
 * sendTiles and sendLinksAndNpcs in that order, with its progress kept in the ServedClient. Tile
 * batches are shared between clients through a cache that changeTile keeps in step with the cells.
 */
#include "server/world/ShapeMap.h"

#include <atomic>
#include <string>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/MonsterSource.h"
#include "server/world/Region.h"
#include "server/world/TileBatchCache.h"

namespace {

// Atomic, since test kits and tools build maps of their own beside the world thread.
std::atomic<int> nextMapId{1};

// Smallest file sizes of the records, for bounding counts by the bytes left.
constexpr int MIN_STRING_BYTES = 4;
// Each sum takes the ints of a record and the 4 bytes that storedSize counts for a string before
// its characters. None may exceed the real smallest record, or readCount would refuse good files.
constexpr int MIN_LINK_BYTES = 4 + RegionMapLink::STRINGS * MIN_STRING_BYTES + RegionMapLink::INTS * 4;
constexpr int MIN_SOURCE_BYTES = 4 + MIN_STRING_BYTES + 4;
constexpr int MIN_NPC_BYTES = 4 * 4 + MIN_STRING_BYTES;

// Map names come from clients: a flood of names that open nothing is bounded in the log.
DiagGate mapOpenLines;

// A map file's path for a line: the folder as it is, the map's name escaped and cut.
std::string mapPathForLine(const std::string& path, const QEL_String& name) {
    const size_t n = static_cast<size_t>(name.length());
    const size_t folder = path.size() >= n ? path.size() - n : 0;
    return path.substr(0, folder) + clientText(std::string_view(path).substr(folder));
}

// Must match what serializeC writes, since ShapeMap::write sizes its image with it.
int storedSize(const QEL_String& s) {
    return 4 + s.getSize();
}

// A count read from the file, checked against what the rest of the image can hold.
bool readCount(CompressedFile& file, int minRecordBytes, int& count) {
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 100 bytes left and 12-byte monster sources the limit is 8, so a count of 9 fails before a
    // record is allocated.
    if (!file.cReadInt(count)) return false;
    if (count < 0 || count > file.remaining() / minRecordBytes) {
        diagOut("ShapeMap::read() - bad record count %d\n", count);
        return false;
    }
    return true;
}

void pushByteField(MsgBuffer& buffer, int value) {
    const unsigned char b = static_cast<unsigned char>(value);
    buffer.pushBytes(&b, 1);
}

// The layer byte doubles as a mark: TILE_LIST_END and TILE_LIST_LINKS travel in it with the other
// fields 0.
void pushTileRecord(MsgBuffer& buffer, int cell, int layer, int table, int shape, int walk) {
    buffer.putByte(MsgType::MAP_TILE);
    buffer.pushInt(cell);
    pushByteField(buffer, layer);
    buffer.pushInt(table);
    buffer.pushInt(shape);
    pushByteField(buffer, walk);
}

}  // namespace

// --- cells -------------------------------------------------------------------------------------

void ShapeMapCell::store(unsigned char* place) const {
    // The file layout is fixed: the walk byte, one table byte per layer from byte 1, a
    // little-endian shape of 4 bytes per layer from byte 4, and the marker at byte 16. Layer 1,
    // for example, has its table at byte 2 and its shape at bytes 8 to 11. load must mirror each
    // offset.
    place[0] = walk_;
    for (int l = 0; l < LAYERS; l++) place[1 + l] = table_[l];
    for (int l = 0; l < LAYERS; l++) storeLE32(static_cast<uint32_t>(shape_[l]), place + 4 + 4 * l);
    storeLE32(static_cast<uint32_t>(marker_), place + 16);
}

void ShapeMapCell::load(const unsigned char* place) {
    walk_ = place[0];
    for (int l = 0; l < LAYERS; l++) table_[l] = place[1 + l];
    for (int l = 0; l < LAYERS; l++) shape_[l] = static_cast<int32_t>(loadLE32(place + 4 + 4 * l));
    marker_ = static_cast<int32_t>(loadLE32(place + 16));
}

bool ShapeMapCell::operator==(const ShapeMapCell& o) const {
    for (int l = 0; l < LAYERS; l++)
        if (table_[l] != o.table_[l] || shape_[l] != o.shape_[l]) return false;
    return walk_ == o.walk_ && marker_ == o.marker_;
}

// --- records -----------------------------------------------------------------------------------

bool RegionMapLink::write(CompressedFile& file) const {
    // Cell, strings, ints: the other three transfer methods use the same order, so a new field
    // belongs in all four, in MIN_LINK_BYTES and in the size sum of ShapeMap::write.
    if (!file.cWriteInt(cell_)) return false;
    for (const QEL_String& s : strings_)
        if (!s.serializeC(file)) return false;
    for (int v : ints_)
        if (!file.cWriteInt(v)) return false;
    return true;
}

bool RegionMapLink::read(CompressedFile& file) {
    if (!file.cReadInt(cell_)) return false;
    for (QEL_String& s : strings_)
        if (!s.deserializeC(file)) return false;
    for (int& v : ints_)
        if (!file.cReadInt(v)) return false;
    return true;
}

void RegionMapLink::sendMsg(MsgBuffer& buffer) const {
    buffer.putByte(MsgType::MAP_LINK);
    buffer.pushInt(cell_);
    for (const QEL_String& s : strings_) buffer.pushString(s);
    for (int v : ints_) buffer.pushInt(v);
    buffer.send();
}

// Expects the cursor behind the type byte, which sendMsg writes first and this does not read.
bool RegionMapLink::readFromMessage(MsgReadCursor& cursor) {
    if (!readInt(cursor, cell_)) return false;
    for (QEL_String& s : strings_)
        if (!readString(cursor, s)) return false;
    for (int& v : ints_)
        if (!readInt(cursor, v)) return false;
    return true;
}

bool RegionMapLink::sameRecord(const RegionMapLink& o) const {
    for (int i = 0; i < STRINGS; i++)
        if (strings_[i] != o.strings_[i]) return false;
    for (int i = 0; i < INTS; i++)
        if (ints_[i] != o.ints_[i]) return false;
    return cell_ == o.cell_;
}

bool RgnMonsterSource::write(CompressedFile& file) const {
    return file.cWriteInt(cell_) && key_.serializeC(file) && file.cWriteInt(level_);
}

bool RgnMonsterSource::read(CompressedFile& file) {
    return file.cReadInt(cell_) && key_.deserializeC(file) && file.cReadInt(level_);
}

// --- hooks -------------------------------------------------------------------------------------

MapLoadHooks& MapLoadHooks::get() {
    // Allocated once and not deleted, so the hooks outlast static destruction and a map destroyed
    // at exit can still call them.
    static MapLoadHooks* hooks = new MapLoadHooks;
    return *hooks;
}

void MapLoadHooks::reset() {
    get() = MapLoadHooks();
}

// --- the map -----------------------------------------------------------------------------------

struct ShapeMap::Shop {
    int x, y;
    Merchant* merchant;
};

int ShapeMap::peekNextId() {
    return nextMapId;
}

ShapeMap::ShapeMap(int cellCount, int width, int mapValue) : id_(nextMapId++), mapValue_(mapValue) {
    if (!allocate(cellCount, width))
        diagOut("ShapeMap - bad map size: %d cells, width %d\n", cellCount, width);
}

// With a client the header goes out as soon as the file is read, before the map is registered.
// After a failed read the object exists but holds nothing, so the creator must ask isValid.
ShapeMap::ShapeMap(ServedClient* client, CompressedFile& file, const QEL_String& name)
    : id_(nextMapId++), name_(name) {
    if (!read(file)) {
        // Never a half map: what was read goes.
        delete[] cells_;
        cells_ = nullptr;
        width_ = cellCount_ = 0;
        links_.clear();
        sources_.clear();
        while (!npcs_.isEmpty()) delete static_cast<MapNpc*>(npcs_.removeHead());
        return;
    }
    if (client) sendHeader(client);
}

// Merchants come from the createMerchant hook, so they go back through deleteMerchant instead of
// being deleted here.
ShapeMap::~ShapeMap() {
    delete[] cells_;
    while (!npcs_.isEmpty()) delete static_cast<MapNpc*>(npcs_.removeHead());
    while (!shops_.isEmpty()) {
        auto* shop = static_cast<Shop*>(shops_.removeHead());
        if (shop->merchant && MapLoadHooks::get().deleteMerchant)
            MapLoadHooks::get().deleteMerchant(shop->merchant);
        delete shop;
    }
}

// Rows must be complete and at least 2 cells wide, because halfGridXY divides by width / 2, which
// is 0 for a width of 1. At width 20, 400 cells make 20 rows, while 401 are refused.
bool ShapeMap::allocate(int cellCount, int width) {
    if (width < 2 || cellCount < 1 || cellCount > MAX_CELLS || cellCount % width != 0) return false;
    cells_ = new ShapeMapCell[cellCount];
    width_ = width;
    cellCount_ = cellCount;
    return true;
}

// Takes the image in order: header, cells, then links, monster sources and NPCs, each list led by
// its count. A false return can leave the map partly filled, which the constructor clears up.
bool ShapeMap::read(CompressedFile& file) {
    int first = 0, version = 0, cellCount = 0, width = 0;
    if (!file.cReadInt(first)) return false;
    const uint32_t magic = static_cast<uint32_t>(first);
    // Both magic words announce the same little-endian layout; neither changes how other
    // files are read.
    if (magic == MAGIC || magic == MAGIC_OTHER_ORDER) {
        if (!file.cReadInt(version) || !file.cReadInt(cellCount)) return false;
    } else {
        // Without a magic word the first int is already the cell count, and version stays 0, so
        // reading stops after the cells.
        cellCount = first;
    }
    if (!file.cReadInt(width) || !file.cReadInt(mapValue_)) return false;
    // Repeats the checks of allocate, whose result is therefore ignored below. The added bound
    // keeps the whole cell block inside the image, because the loop reads it by pointer without
    // further checks.
    if (width < 2 || cellCount < 1 || cellCount > MAX_CELLS || cellCount % width != 0 ||
        cellCount > file.remaining() / ShapeMapCell::FILE_BYTES) {
        diagOut("ShapeMap::read() - bad map size: %d cells, width %d\n", cellCount, width);
        return false;
    }
    allocate(cellCount, width);
    const unsigned char* at = file.getImage() + file.getCursor();
    for (int i = 0; i < cellCount; i++) cells_[i].load(at + i * ShapeMapCell::FILE_BYTES);
    file.setCursor(file.getCursor() + cellCount * ShapeMapCell::FILE_BYTES);
    if (version <= 0) return true;

    int count = 0;
    if (!readCount(file, MIN_LINK_BYTES, count)) return false;
    for (int i = 0; i < count; i++) {
        auto* link = new RegionMapLink;
        if (!link->read(file)) {
            delete link;
            return false;
        }
        // A bad place costs only this link: its record has been read in full, so the cursor stands
        // at the next one. A record cut short fails the whole map instead.
        int x = 0, y = 0;
        halfGridXY(link->getCell(), x, y);
        if (!halfGridInside(link->getCell())) {
            diagOut("[%d] Bad Link X[%d] Y[%d]\n", count, x, y);
            delete link;
            continue;
        }
        links_.addHead(link);
    }
    if (!readCount(file, MIN_SOURCE_BYTES, count)) return false;
    for (int i = 0; i < count; i++) {
        auto* source = new RgnMonsterSource;
        if (!source->read(file)) {
            delete source;
            return false;
        }
        // The place is not checked here; createMonsterSources passes over sources beyond the map.
        sources_.addHead(source);
    }
    if (!readCount(file, MIN_NPC_BYTES, count)) return false;
    for (int i = 0; i < count; i++) {
        auto* npc = new MapNpc(file);
        if (!npc->isValid()) {
            delete npc;
            return false;
        }
        // An NPC's coordinates count every second column and row, so the doubled values must lie
        // in the map. At width 20 the last x accepted is 9.
        const int x = npc->getX(), y = npc->getY();
        if (npc->getName().length() == 0 || x < 0 || y < 0 || 2 * static_cast<long>(x) >= width_ ||
            2 * static_cast<long>(y) >= getHeight()) {
            diagOut("[%d] Bad NPC = %s X[%d] Y[%d]\n", count, npc->getName().getText(), x, y);
            delete npc;
            continue;
        }
        npcs_.addHead(npc);
    }
    return true;
}

// Returns a new image that the caller must delete. Its size is added up first from the header
// ints, cells, list counts and records, which is why the write results below go unchecked; a new
// field must be added to that sum too.
CompressedFile* ShapeMap::write() const {
    // The image is sized to the map, so no map is ever cut short.
    long needed = 5 * 4 + static_cast<long>(cellCount_) * ShapeMapCell::FILE_BYTES + 3 * 4;
    for (ListItem* i = links_.first(); i; i = i->getNext()) {
        auto* link = static_cast<RegionMapLink*>(i);
        needed += 4 + RegionMapLink::INTS * 4;
        for (int s = 0; s < RegionMapLink::STRINGS; s++) needed += storedSize(link->getString(s));
    }
    for (ListItem* i = sources_.first(); i; i = i->getNext())
        needed += 8 + storedSize(static_cast<RgnMonsterSource*>(i)->getKey());
    for (PtrListItem* n = npcs_.first(); n; n = n->next())
        needed += 16 + storedSize(static_cast<MapNpc*>(n->getPointer())->getName());
    auto* file = new CompressedFile(static_cast<int>(needed > WRITE_CAPACITY ? needed : WRITE_CAPACITY));
    file->cWriteInt(static_cast<int>(MAGIC));
    file->cWriteInt(FILE_VERSION);
    file->cWriteInt(cellCount_);
    file->cWriteInt(width_);
    file->cWriteInt(mapValue_);
    unsigned char* at = file->getImage() + file->getCursor();
    for (int i = 0; i < cellCount_; i++) cells_[i].store(at + i * ShapeMapCell::FILE_BYTES);
    file->setCursor(file->getCursor() + cellCount_ * ShapeMapCell::FILE_BYTES);
    file->cWriteInt(links_.getCount());
    for (ListItem* i = links_.first(); i; i = i->getNext()) static_cast<RegionMapLink*>(i)->write(*file);
    file->cWriteInt(sources_.getCount());
    for (ListItem* i = sources_.first(); i; i = i->getNext()) static_cast<RgnMonsterSource*>(i)->write(*file);
    file->cWriteInt(npcs_.getCount());
    for (PtrListItem* n = npcs_.first(); n; n = n->next())
        static_cast<MapNpc*>(n->getPointer())->serializeC(*file);
    return file;
}

void ShapeMap::halfGridXY(int n, int& x, int& y) const {
    const int half = width_ / 2;
    x = n % half;
    y = n / half;
}

// A half-grid step is two cells across or down, and odd half-grid rows are shifted one cell right.
// At width 10, n = 7 gives x = 2, y = 1 and cell 2 * 1 * 10 + 4 + 1 = 25, column 5 of row 2.
int ShapeMap::halfGridToCell(int n) const {
    int x, y;
    halfGridXY(n, x, y);
    return 2 * y * width_ + 2 * x + (y & 1);
}

// The width is tested first, since halfGridXY would divide by 0 on a map that failed to load. On a
// 10 by 10 map n = 24 (x 4, y 4) is inside, while n = 25 falls on cell row 10 and is outside.
bool ShapeMap::halfGridInside(int n) const {
    if (n < 0 || width_ < 2) return false;
    int x, y;
    halfGridXY(n, x, y);
    return 2 * static_cast<long>(y) < getHeight() && 2 * x + (y & 1) < width_;
}

// Takes ownership of the link and deletes the old one on the same cell. The loop must stop after
// that, since i then points to a deleted item.
void ShapeMap::replaceLink(RegionMapLink* link) {
    for (ListItem* i = links_.first(); i; i = i->getNext()) {
        auto* old = static_cast<RegionMapLink*>(i);
        if (old->getCell() == link->getCell()) {
            links_.remove(old);
            delete old;
            break;
        }
    }
    links_.addHead(link);
}

RegionMapLink* ShapeMap::findLinkByName(const QEL_String& name) const {
    for (ListItem* i = links_.first(); i; i = i->getNext()) {
        auto* link = static_cast<RegionMapLink*>(i);
        if (link->getName() == name) return link;
    }
    return nullptr;
}

void ShapeMap::setMonsterSource(int cell, const QEL_String& key, int level) {
    if (RgnMonsterSource* old = findMonsterSourceAt(cell)) {
        sources_.remove(old);
        delete old;
    }
    sources_.addHead(new RgnMonsterSource(cell, key, level));
}

RgnMonsterSource* ShapeMap::findMonsterSourceAt(int cell) const {
    for (ListItem* i = sources_.first(); i; i = i->getNext())
        if (static_cast<RgnMonsterSource*>(i)->getCell() == cell) return static_cast<RgnMonsterSource*>(i);
    return nullptr;
}

bool ShapeMap::hasPeacefulNpc() const {
    for (PtrListItem* n = npcs_.first(); n; n = n->next())
        if (static_cast<MapNpc*>(n->getPointer())->getRole() == PEACEFUL_ROLE) return true;
    return false;
}

// A merchant is created on the first request for its place and kept in shops_, so later calls
// return the same one. A null result is not remembered, and the next call tries again. The map
// owns the merchant; callers must not delete it.
Merchant* ShapeMap::getShop(int x, int y) {
    for (PtrListItem* n = shops_.first(); n; n = n->next()) {
        auto* shop = static_cast<Shop*>(n->getPointer());
        if (shop->x == x && shop->y == y) return shop->merchant;
    }
    for (PtrListItem* n = npcs_.first(); n; n = n->next()) {
        auto* npc = static_cast<MapNpc*>(n->getPointer());
        if (npc->getX() != x || npc->getY() != y) continue;
        if (!MapLoadHooks::get().createMerchant) return nullptr;
        Merchant* merchant = MapLoadHooks::get().createMerchant(*npc);
        if (!merchant) return nullptr;
        shops_.addHead(new Shop{x, y, merchant});
        return merchant;
    }
    return nullptr;
}

bool ShapeMap::shopNpcOnCell(int cellIndex) const {
    // Knows only the shops getShop has created so far; an NPC whose shop was not yet asked for
    // gives false.
    for (PtrListItem* n = shops_.first(); n; n = n->next()) {
        auto* shop = static_cast<Shop*>(n->getPointer());
        if (2 * shop->x + 2 * shop->y * width_ == cellIndex) return true;
    }
    return false;
}

// Markers fall into random treasure, the quest item and other positive values, which are handed to
// placeUniqueItem; remaining negative ones are ignored. Of several quest item markers the last in
// index order sets questItemCell_. Markers whose hook is unset place nothing.
void ShapeMap::placeTreasures(Region& region) {
    const MapLoadHooks& hooks = MapLoadHooks::get();
    for (int i = 0; i < cellCount_; i++) {
        const int marker = cells_[i].getMarker();
        // A marker's place is the half-grid cell of its index; places beyond the map are ignored.
        if (marker == 0 || !halfGridInside(i)) continue;
        const int cell = halfGridToCell(i);
        if (marker == ShapeMapCell::MARK_RANDOM_TREASURE) {
            if (hooks.placeRandomTreasure) hooks.placeRandomTreasure(region, cell, mapValue_);
        } else if (marker == ShapeMapCell::MARK_QUEST_ITEM) {
            questItemCell_ = cell;
        } else if (marker > 0) {
            if (hooks.placeUniqueItem) hooks.placeUniqueItem(region, cell, marker, mapValue_);
        }
    }
}

void ShapeMap::createMonsterSources(Region& region) {
    const MapLoadHooks& hooks = MapLoadHooks::get();
    if (!hooks.findMonsterSourceType) return;  // no monster-source table in this server
    for (ListItem* i = sources_.first(); i; i = i->getNext()) {
        auto* record = static_cast<RgnMonsterSource*>(i);
        if (!halfGridInside(record->getCell())) continue;  // a place beyond the map
        record->setLevel(record->getLevel() - 1);
        const int level = record->getLevel();
        // The lookup and the level set below are limited separately. A level of 29 looks up 29 and
        // sets 29; 30 looks up 1 and sets 30; 34 also looks up 1 and sets 30.
        MonsterSourceType* type = hooks.findMonsterSourceType(record->getKey(), level > 29 ? 1 : level);
        if (!type) {
            diagOut("*** Monster Level Error on map %s\n", name_.getText());
            return;
        }
        type->setLevel(level > 30 ? 30 : level);
        int x, y;
        region.indexToXY(halfGridToCell(record->getCell()), x, y);
        region.addMonsterSource(type, Location(&region, x, y));
    }
}

// --- download ----------------------------------------------------------------------------------

int ShapeMap::countUsedLayers() const {
    // Uses the same isDrawn test as pushTiles, so the number in the header equals the tile records
    // of a full download, end marks left out, as long as no cell changes meanwhile.
    int used = 0;
    for (int i = 0; i < cellCount_; i++)
        for (int l = 0; l < ShapeMapCell::LAYERS; l++)
            if (cells_[i].isDrawn(l)) used++;
    return used;
}

void ShapeMap::sendHeader(ServedClient* client) const {
    MsgBuffer& buffer = *client->msgBuffer();
    buffer.putByte(MsgType::MAP_START);
    buffer.pushInt(width_);
    buffer.pushInt(getHeight());
    buffer.pushInt(mapValue_);
    buffer.pushString(name_);
    buffer.pushInt(countUsedLayers());
    buffer.send();
    client->mapCellCount = cellCount_;
    client->mapCellsSent = 0;
    client->mapInTransit = id_;
}

// The range must lie within the map, which sendTiles sees to. The closing TILE_LIST_END goes out
// even when nothing in the range is drawn.
void ShapeMap::pushTiles(MsgBuffer& buffer, int from, int count) const {
    for (int i = from; i < from + count; i++) {
        const ShapeMapCell& c = cells_[i];
        for (int l = 0; l < ShapeMapCell::LAYERS; l++) {
            if (!c.isDrawn(l)) continue;
            buffer.hold();
            pushTileRecord(buffer, i, l, c.getTable(l), c.getShape(l), c.getWalk());
            buffer.release();
        }
    }
    pushTileRecord(buffer, 0, TILE_LIST_END, 0, 0, 0);
}

// Continues from where the client stands. With 1000 cells and 900 sent, a count of 256 is cut to
// 100 and mapCellsSent becomes 1000; a further call sends only the end mark.
void ShapeMap::sendTiles(ServedClient* client, int count) const {
    MsgBuffer& buffer = *client->msgBuffer();
    int from = client->mapCellsSent;
    if (from < 0) from = 0;
    // Never beyond the map, whatever the download state says.
    if (count > cellCount_ - from) count = cellCount_ - from;
    if (count < 0) count = 0;
    client->mapCellsSent = from + count;
    if (!takesBuiltFrames(buffer)) {
        // Something waits in the client's batch: its frames are the client's own.
        pushTiles(buffer, from, count);
        buffer.send();
        return;
    }
    if (!tileBatches_) tileBatches_ = std::make_unique<TileBatchCache>();
    // Batches are asked for by version, start and length, so clients at the same point can share
    // frames. The lambda must use nothing that belongs to one client, or it would reach the
    // others.
    const auto& frames = tileBatches_->frames(version_, from, count,
                                              [&](MsgBuffer& builder) { pushTiles(builder, from, count); });
    sendBuiltFrames(buffer, frames);
}

uint64_t ShapeMap::tileBatchBuilds() const {
    return tileBatches_ ? tileBatches_->builds() : 0;
}

// Ends the download. The TILE_LIST_LINKS record marks the change from tiles to links, and
// mapInTransit is cleared at the end, so a repeated call returns at the top and sends nothing
// twice.
void ShapeMap::sendLinksAndNpcs(ServedClient* client) const {
    if (client->mapInTransit == 0) return;  // no download running
    MsgBuffer& buffer = *client->msgBuffer();
    pushTileRecord(buffer, 0, TILE_LIST_LINKS, 0, 0, 0);
    buffer.send();
    for (ListItem* i = links_.first(); i; i = i->getNext()) static_cast<RegionMapLink*>(i)->sendMsg(buffer);
    client->peacefulMap = 0;
    for (PtrListItem* n = npcs_.first(); n; n = n->next()) {
        auto* npc = static_cast<MapNpc*>(n->getPointer());
        npc->sendMsg(buffer);
        if (npc->getRole() == PEACEFUL_ROLE) client->peacefulMap = 1;
    }
    client->mapCellCount = 0;
    client->mapCellsSent = 0;
    client->mapInTransit = 0;
    GameServer* server = GameServer::instance();
    buffer.putByte(MsgType::MAP_COMPLETE);
    buffer.pushInt(id_);
    buffer.pushInt(client->peacefulMap);
    buffer.pushInt(server ? server->playerKilling : 0);
    buffer.send();
}

// Both update methods write cells through here and send nothing when it returns false. The walk
// value belongs to the whole cell, so changing one layer sets it for the others too.
bool ShapeMap::changeTile(Region* region, int cell, int layer, int table, int shape, int walk) {
    if (!region || cell < 0 || cell >= cellCount_ || layer < 0 || layer >= ShapeMapCell::LAYERS) return false;
    ShapeMapCell& c = cells_[cell];
    // Taken before the write and compared with what the cell returns afterwards, not with the
    // arguments, so only a difference in stored values drops batches.
    const int before[3] = {c.getTable(layer), c.getShape(layer), c.getWalk()};
    c.setLayer(layer, table, shape);
    c.setWalkable(walk);
    // Rewriting a cell with its own values leaves the downloads as they are; a change rebuilds
    // only the batches that carry the cell.
    if (tileBatches_ &&
        (before[0] != c.getTable(layer) || before[1] != c.getShape(layer) || before[2] != c.getWalk()))
        tileBatches_->dropCell(cell);
    return true;
}

// Heroes are told even when the cell already had these values, as changeTile returns true for that
// too.
void ShapeMap::updateTile(Region* region, int cell, int layer, int table, int shape, int walk) {
    if (!changeTile(region, cell, layer, table, shape, walk)) return;
    region->sendSameToHeroes(nullptr, [&](MsgBuffer& buffer) {
        buffer.putByte(MsgType::MAP_TILE_UPDATE);
        for (int v : {cell, layer, table, shape, walk}) buffer.pushInt(v);
    });
}

// Also tells which entity made the change, by sprite id and position, all 0 without one. Layer and
// walk go as single bytes here, but as ints in updateTile.
void ShapeMap::updateTileBy(Entity* entity, Region* region, int cell, int layer, int table, int shape,
                            int walk) {
    if (!changeTile(region, cell, layer, table, shape, walk)) return;
    region->sendSameToHeroes(nullptr, [&](MsgBuffer& buffer) {
        buffer.putByte(MsgType::MAP_CELL_CHANGE);
        buffer.pushInt(entity ? entity->getSpriteId() : 0);
        buffer.pushInt(entity ? entity->getLocation().getX() : 0);
        buffer.pushInt(entity ? entity->getLocation().getY() : 0);
        buffer.pushInt(cell);
        pushByteField(buffer, layer);
        buffer.pushInt(table);
        buffer.pushInt(shape);
        pushByteField(buffer, walk);
    });
}

// --- the registry ------------------------------------------------------------------------------

ShapeMaps& ShapeMaps::get() {
    static ShapeMaps* maps = new ShapeMaps;
    return *maps;
}

// Names match whatever their case, and the newest entry wins, since loads are added at the head.
ShapeMap* ShapeMaps::findShapeMap(const QEL_String& name) const {
    for (ListItem* i = entries_.first(); i; i = i->getNext()) {
        auto* e = static_cast<ShapeMapListItem*>(i);
        if (e->getName().equalsIgnoringCase(name)) return e->getMap();
    }
    return nullptr;
}

ShapeMap* ShapeMaps::findById(int mapId) const {
    for (ListItem* i = entries_.first(); i; i = i->getNext()) {
        ShapeMap* map = static_cast<ShapeMapListItem*>(i)->getMap();
        if (map && map->getId() == mapId) return map;
    }
    return nullptr;
}

// Deletes the entry alone. The map lives on, because an entry does not own it: unloadAll deletes
// the two separately.
void ShapeMaps::removeShapeMap(const QEL_String& name) {
    for (ListItem* i = entries_.first(); i; i = i->getNext()) {
        auto* e = static_cast<ShapeMapListItem*>(i);
        if (e->getName().equalsIgnoringCase(name)) {
            entries_.remove(e);
            delete e;
            return;
        }
    }
}

// Reads the file on each call without asking findShapeMap, so a caller that wants the map already
// loaded asks there first. Null means that nothing was registered and no region was made.
ShapeMap* ShapeMaps::loadShapeMap(ServedClient* client, const QEL_String& name) {
    if (name.length() == 0) return nullptr;
    // Map names come from clients too: only a plain name is ever joined into a path.
    if (!isPlainFileName(name.getText())) {
        mapOpenLines.out("ShapeMaps::loadShapeMap() - not a map name - %s\n",
                         clientText(name.getText()).c_str());
        return nullptr;
    }
    GameServer* server = GameServer::instance();
    const std::string joined =
        std::string(server ? server->mapsDir.getText() : "maps") + "\\" + name.getText();
    const std::string path = fullPath(joined.c_str());
    auto* file = new CompressedFile(path.c_str());
    if (!file->hasImage()) {
        mapOpenLines.out("ShapeMaps::loadShapeMap() - cannot open shape map file - %s\n",
                         mapPathForLine(path, name).c_str());
        delete file;
        return nullptr;
    }
    auto* map = new ShapeMap(client, *file, name);
    delete file;
    if (!map->isValid()) {
        mapOpenLines.out("ShapeMaps::loadShapeMap() - cannot open shape map file - %s\n",
                         mapPathForLine(path, name).c_str());
        delete map;
        return nullptr;
    }
    entries_.addHead(new ShapeMapListItem(name, map));
    auto* region = new Region(map, name);
    if (client) client->peacefulMap = map->hasPeacefulNpc() ? 1 : 0;
    Region::all().addHead(region);
    // These come last because both put their things into the finished region.
    map->placeTreasures(*region);
    map->createMonsterSources(*region);
    return map;
}

// The order matters: the contents of the regions go first, then the regions, and the maps last,
// because a region is built on a pointer to its map.
void ShapeMaps::unloadAll() {
    for (PtrListItem* n = Region::all().first(); n; n = n->next()) {
        int monsters, sources, treasures;
        static_cast<Region*>(n->getPointer())->deleteContents(monsters, sources, treasures);
    }
    Region::deleteAll();
    ShapeMaps& maps = get();
    while (auto* e = static_cast<ShapeMapListItem*>(maps.entries_.removeHead())) {
        delete e->getMap();
        delete e;
    }
}
