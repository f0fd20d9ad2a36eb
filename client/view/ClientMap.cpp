/*
 * Takes the server's map and sprite messages and keeps the maps, the figures on them and the views
 * that show them. A download fills loadingMap: startMapLoad creates it, addTile and addNpc fill
 * it, and finishMapLoad moves it into isoMap and sends the command that waited for the new map.
 * Sprite messages then act on isoMap, and a timer tick that schedules itself again moves the
 * figures. The handlers return the bytes they used, or 0 when a field is missing. Maps, figures
 * and shared globals point at each other with plain pointers, so the order of detaching and
 * deleting matters throughout.
 */
#include "client/view/ClientMap.h"

#include <algorithm>
#include <cstdint>

#include "OrrinClient/ClientGlobals.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "platform/ui/HostWindow.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PathFinder.h"
#include "qel/foundation/Random.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/QEL_MissileSprite.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetCodes.h"

namespace {

// These values arrive in the layer field of a tile record, so they must stay distinct from real
// layer numbers. addTile acts on them before it looks at the record's cell or table.
constexpr int END_OF_BATCH = 123, END_OF_TILES = 124;
constexpr int FIRST_MUSIC_TRACK = 19;
// MAP_RESIZE is compared with a message's type byte, RESIZE_SUBCODE with the byte that follows it.
constexpr int MAP_RESIZE = 33, RESIZE_SUBCODE = 34;
// Valid table slots are 0..1529. addTile checks against SLOT_COUNT and setCellLayer against
// LAST_TABLE, which is derived from it so that both limits move together.
constexpr int SLOT_COUNT = 1530;
constexpr int LAST_TABLE = SLOT_COUNT - 1;
// Shape numbers within INTERFACE_TABLE, fetched through interfaceShape.
constexpr int PEACE_ICON = 14, NO_PEACE_ICON = 12, PK_ICON = 18;
constexpr int FIRST_FRAME_WIDTH = 690, FIRST_FRAME_HEIGHT = 530;
constexpr int FIGURE_VELOCITY = 10;
// The Reaver's check of a locked link: the class, and the difficulty of each lock.
constexpr int REAVER_CLASS = 2;
constexpr int PASSWORD_CHECK = 60, RIDDLE_CHECK = 80, FAMILY_CHECK = 50, KEY_CHECK = 0;

DiagGate sizeLines;
DiagGate tileLines;

// A function-local static holds the single map, so it is built on first use and does not depend on
// the initialisation order of other globals.
std::unique_ptr<ClientMap>& instance() {
    static std::unique_ptr<ClientMap> map;
    return map;
}

// The view callbacks: nothing while the hero is in transit or a map is loading.
bool mapIgnoresPointer() {
    const ClientGlobals& g = clientGlobals();
    return g.heroInTransit != 0 || g.mapLoading != 0;
}
void viewLeftDown(int x, int y) {
    if (mapIgnoresPointer()) return;
    clientMap().leftButtonDown(x, y);
}
void viewRightDown(int x, int y) {
    if (mapIgnoresPointer()) return;
    clientMap().rightButtonDown(x, y);
}
void viewLeftUp(int, int) {}
void viewMouseMove(int x, int y) {
    if (mapIgnoresPointer()) return;
    clientMap().pointerMoved(x, y);
}

void drawActive(QEL_Widget*, int, int) {
    clientMap().drawActiveView();
}

// A received character number the tables cannot hold is no character.
int checkedCharacter(int character) {
    // With 159 characters, 0..158 pass, while 159 or -1 becomes NO_CHARACTER. Numbers from
    // messages go through this before they reach a figure.
    return validCharacter(character) ? character : ClientSprite::NO_CHARACTER;
}

void sendChunkAck() {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(ClientMsgType::MAP_CHUNK_ACK);
    out.send();
}

// The fine centre of a coarse cell; a cell a message names far off any map is held to int's range.
void coarseCentre(int x, int y, int& fx, int& fy) {
    // The sum is made in 64 bits and clamped afterwards, because doubling a large int would
    // overflow. Odd coarse rows sit one fine column to the right: cell (3, 5) has its centre at
    // (7, 10), cell (3, 4) at (6, 8).
    auto held = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    fx = held(2 * int64_t{x} + (y & 1));
    fy = held(2 * int64_t{y});
}

// Reads n ints; false when one is missing.
bool readInts(MsgReadCursor& c, std::initializer_list<int*> values) {
    // Reading stops at the first missing int, so the targets before it are already overwritten
    // when false comes back. Callers therefore read into locals and return before using any of
    // them.
    for (int* v : values)
        if (!readInt(c, *v)) return false;
    return true;
}

// Counts from the first byte of the message, type byte included, up to the cursor. It must be
// taken after the last field has been read.
int consumed(const MsgReadCursor& c, const unsigned char* message) {
    return static_cast<int>(c.at - message);
}

}  // namespace

// Creates the map when there is none, so a caller that only wants to know whether one exists must
// use existingClientMap instead.
ClientMap& clientMap() {
    if (!instance()) instance() = std::make_unique<ClientMap>();
    return *instance();
}

// The old map is destroyed before the new one is constructed. A plain assignment would build the
// new one first, and both would then be alive while the old destructor clears the global hero
// pointer.
void resetClientMap() {
    instance().reset();
    instance() = std::make_unique<ClientMap>();
}

ClientMap* existingClientMap() {
    return instance().get();
}

void destroyClientMap() {
    instance().reset();
}

ClientMap::ClientMap() : pathGrid(std::make_unique<QEL_PathFinder>(20, 50)) {}

ClientMap::~ClientMap() {
    // The tick is cancelled first so that it cannot run on a half-dismantled map, and the hero is
    // detached so that deleting its figure below does not come back through subjectGone.
    tickRequest.cancel();
    if (heroSprite) QEL_Observer::detach(heroSprite);
    // npcSprites holds plain pointers to figures that stand on the same maps. They are deleted
    // through the list first, because after deleteAllSprites those pointers would dangle.
    deleteNpcs();
    // The figures go before their maps, and nothing in flight calls them meanwhile.
    for (QEL_IsoMap* map : {isoMap.get(), loadingMap.get()}) {
        dropFlights(map);
        if (map) map->deleteAllSprites();
    }
    heroSprite = nullptr;
    QEL_sSprite::setHeroSprite(nullptr);
    // Each view lets go of its drawing area before the first view is destroyed.
    for (auto& view : views)
        if (view) view->setDrawingArea(nullptr);
    for (auto& view : views) view.reset();
}

// Clears the arrival callback of the missiles on the map, so that deleting the figures cannot call
// an owner that is itself being deleted. Call it before deleteAllSprites; a null map is accepted.
void ClientMap::dropFlights(QEL_IsoMap* map) {
    if (!map) return;
    PtrListItem* it = nullptr;
    for (QEL_BaseSprite* s = map->firstSprite(it); s; s = map->nextSprite(it))
        if (auto* flight = dynamic_cast<QEL_MissileSprite*>(s)) flight->setArrivalCallback(nullptr);
}

void ClientMap::subjectGone(QEL_Subject* subject) {
    // Reached when the hero's figure is deleted by something that did not detach it first. Only
    // addresses are compared and nothing is called on the subject, which may already be partly
    // destroyed. Code that deletes the hero deliberately detaches it and clears the same pointers
    // itself.
    if (heroSprite && subject == static_cast<QEL_Subject*>(heroSprite)) {
        heroSprite = nullptr;
        QEL_sSprite::setHeroSprite(nullptr);
        followHero(nullptr);
    }
}

// ---- Views ----

QEL_MapView* ClientMap::addMapView(QEL_DrawingArea* area) {
    // The arrays have a fixed size, so a further view is refused with null rather than stored past
    // their end.
    if (viewCount >= MAX_VIEWS) {
        diagOut("ClientMap: no room for a map view beyond %d\n", MAX_VIEWS);
        return nullptr;
    }
    ClientGlobals& g = clientGlobals();
    const int i = viewCount;
    auto view = std::make_unique<QEL_MapView>();
    view->setMap(isoMap.get());
    view->setZoom(100, 100);
    view->setTextFont(g.fontNcen15b);
    view->setBlockFont(g.fontNcen15b);
    if (g.colCornsilk1) {
        view->setTextColor(*g.colCornsilk1);
        view->setBlockColor(*g.colCornsilk1);
    }
    viewAreas[i] = area;
    view->setDrawingArea(area);
    if (area) area->setCallback(ATTR_DRAW_CALLBACK, drawActive);
    view->setLeftDownCallback(viewLeftDown);
    view->setRightDownCallback(viewRightDown);
    view->setLeftUpCallback(viewLeftUp);
    view->setMouseMoveCallback(viewMouseMove);
    views[i] = std::move(view);
    // The count is raised only once the view is stored, and before followHero, which loops up to
    // viewCount and so includes the new view.
    viewCount = i + 1;
    if (heroSprite) followHero(heroSprite);
    return views[i].get();
}

// Makes the first view whose area lies under the main root the active one, asks for its redraw and
// returns its index, or -1 with no active view. Without an active view drawActiveView paints
// nothing and the tick moves no figure. Other methods also call this simply to get the map
// repainted after a change.
int ClientMap::selectActiveView() {
    // The map is shown on the main view only: its root decides, whichever window drew last.
    GraphicsSystem* gs = isGraphicsLibraryUp() ? graphicsSystemFor(0) : currentGraphicsSystem();
    QEL_Widget* root = gs ? gs->getRootWidget() : nullptr;
    for (int i = 0; i < viewCount; ++i) {
        QEL_DrawingArea* area = viewAreas[i];
        if (area && root && area->getTopWidget() == root) {
            activeView = views[i].get();
            area->requestRedraw();
            return i;
        }
    }
    activeView = nullptr;
    return -1;
}

int ClientMap::setViewWidget(QEL_DrawingArea* area) {
    GraphicsSystem* gs = currentGraphicsSystem();
    QEL_Widget* root = gs ? gs->getRootWidget() : nullptr;
    // Only view 0 can be given another area, and only one under the current root. Otherwise the
    // active view is dropped, so that nothing is drawn until selectActiveView finds one again.
    if (viewCount > 0 && area && root && area->getTopWidget() == root) {
        viewAreas[0] = area;
        views[0]->setDrawingArea(area);
        return 0;
    }
    activeView = nullptr;
    return -1;
}

void ClientMap::forgetArea(QEL_DrawingArea* area) {
    // The loop goes on after a match, since several views may hold the same area. An active view
    // that loses its area stops being active, which keeps drawActiveView from using it.
    for (int i = 0; i < viewCount; ++i)
        if (viewAreas[i] == area) {
            views[i]->setDrawingArea(nullptr);
            viewAreas[i] = nullptr;
            if (activeView == views[i].get()) activeView = nullptr;
        }
}

void ClientMap::drawActiveView() {
    if (!activeView) return;
    // The map paints only the cells it has pictures for; between them the area shows its own
    // background, never what an earlier screen or frame left on the surface.
    QEL_DrawingArea* area = activeView->getDrawingArea();
    GraphicsSystem* gs = currentGraphicsSystem();
    if (isoMap && area && gs && area->getTopWidget() == gs->getRootWidget()) {
        int x = 0, y = 0;
        area->getPosition(x, y);
        gs->setColor(area->getBackground());
        // The corners are inclusive, hence the -1: an area at x 10 that is 100 wide fills columns
        // 10..109.
        gs->fillRect(x, y, x + area->getWidth() - 1, y + area->getHeight() - 1);
    }
    activeView->draw();
}

// Gives each view the offset that puts the figure in the middle of its area. With an area 800 wide
// and tiles 64 wide the horizontal offset is 400 - 32 = 368; the vertical one uses the figure's
// own height. A null sprite, or a view without an area, ends the following. Call it again whenever
// the hero's figure or the set of views changes.
void ClientMap::followHero(ClientSprite* sprite) {
    if (!isoMap) return;
    for (int i = 0; i < viewCount; ++i) {
        QEL_DrawingArea* area = viewAreas[i];
        if (sprite && area)
            views[i]->followSprite(sprite, area->getWidth() / 2 - isoMap->getTileWidth() / 2,
                                   area->getHeight() / 2 - sprite->getHeight() / 2);
        else
            views[i]->followSprite(nullptr, 0, 0);
    }
}

// ---- Maps ----

bool ClientMap::isHeroDead() const {
    return heroSprite && heroSprite->isDead();
}

// Gives (0, 0) when there is no hero, which a caller cannot tell from a hero standing on cell (0,
// 0).
void ClientMap::getHeroPosition(int& col, int& row) const {
    col = row = 0;
    if (heroSprite) heroSprite->cellOf(col, row);
}

void ClientMap::discardLoadingMap() {
    if (loadingMap) {
        // NPC figures made on it go with it, and their records.
        for (size_t i = 0; i < npcSprites.size();) {
            if (npcSprites[i]->getMap() == loadingMap.get()) {
                delete npcSprites[i];
                npcSprites.erase(npcSprites.begin() + static_cast<long>(i));
                npcRecords.erase(npcRecords.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        loadingMap->deleteAllSprites();
    }
    loadingMap.reset();
    // The links are cleared even when no map was loading, so pointers obtained from findLink are
    // invalid after this call. linkSet_ changes with each clearing.
    mapLinks.clear();
    ++linkSet_;
}

bool ClientMap::createLoadingMap(int width, int height) {
    // The previous loading map goes even if the new size is then refused, so after a false return
    // loadingMap is null. addTile, addNpc and finishMapLoad rely on that null to recognise a
    // refused download.
    discardLoadingMap();
    if (width < MIN_SIDE || height < MIN_SIDE || width > MAX_SIDE || height > MAX_SIDE) {
        sizeLines.out("Map size %d x %d refused: each side must be %d..%d fine cells\n", width, height,
                      MIN_SIDE, MAX_SIDE);
        return false;
    }
    auto map = std::make_unique<QEL_IsoMap>();
    map->setFineTileWidth(FINE_W);
    map->setFineTileHeight(FINE_H);
    map->setCoarseTileWidth(COARSE_W);
    map->setCoarseTileHeight(COARSE_H);
    map->resizeWidth(width);
    map->resizeHeight(height);
    loadingMap = std::move(map);
    return true;
}

void ClientMap::showLoadedMap() {
    if (heroSprite) {
        // Detached and cleared before the delete, so that subjectGone does not run for it. The
        // hero is not carried over to the new map: placeOwnHero makes a new figure on the next
        // HERO_PLACED.
        QEL_Observer::detach(heroSprite);
        ClientSprite* hero = heroSprite;
        heroSprite = nullptr;
        delete hero;
    }
    QEL_sSprite::setHeroSprite(nullptr);
    // The views let go of the old map before its figures and the map itself are destroyed, and get
    // the new one only after the move into isoMap.
    for (int i = 0; i < viewCount; ++i) views[i]->setMap(nullptr);
    // Every figure of the old map goes once, before the map; its NPC figures go with it, so
    // their records are forgotten first.
    forgetNpcsOf(isoMap.get());
    dropFlights(isoMap.get());
    if (isoMap) isoMap->deleteAllSprites();
    isoMap = std::move(loadingMap);
    for (int i = 0; i < viewCount; ++i) views[i]->setMap(isoMap.get());
    selectActiveView();
    // startMapLoad cancelled the tick, so the new map needs its own first one; from then on
    // callback keeps it going.
    tickRequest.schedule(QEL_Time::delay(FIRST_TICK_MS), this, 0);
}

// One animation tick. The hero steps before the other figures and is skipped in the loop, so it
// moves once per tick.
void ClientMap::callback(int code) {
    (void)code;
    if (isoMap && activeView && !frozen) {
        QEL_sSprite* hero = QEL_sSprite::getHeroSprite();
        if (hero && hero->getMap() == isoMap.get() && hero->isWalking()) hero->step();
        PtrListItem* it = nullptr;
        QEL_BaseSprite* sprite = isoMap->firstSprite(it);
        while (sprite) {
            // The successor is fetched before the current figure steps, because a step may delete
            // that figure and its list entry with it.
            QEL_BaseSprite* next = isoMap->nextSprite(it);
            if (auto* walker = dynamic_cast<QEL_sSprite*>(sprite)) {
                if (walker != hero && walker->isWalking()) walker->step();
            } else if (auto* missile = dynamic_cast<QEL_MissileSprite*>(sprite)) {
                // A spell's arrival is its owner's: the caster hears of it before it goes.
                if (auto* spell = dynamic_cast<QEL_MagicSpellSprite*>(missile))
                    if (spell->hasArrived())
                        if (QEL_Callback* arrived = spell->getArrivalCallback()) {
                            // Cleared before the call, so the owner hears of an arrival once even
                            // if the spell is still on the map at the next tick.
                            spell->setArrivalCallback(nullptr);
                            arrived->callback(0);
                        }
                missile->step();
            }
            sprite = next;
        }
    }
    // Scheduled again even when nothing moved, so the tick survives a time without an active view.
    // Only cancelling the request ends it.
    tickRequest.schedule(QEL_Time::delay(TICK_MS), this, 0);
}

// Freezes the picture: ticks and view animations stop, and the animated shapes go back to frame 0.
// The flag is needed besides the cancel, because showLoadedMap schedules a new tick; callback then
// runs but moves nothing. Shapes that are not animated fail the cast and are left alone.
void ClientMap::holdStill() {
    frozen = true;
    tickRequest.cancel();
    for (int i = 0; i < viewCount; ++i) views[i]->holdAnimations(1);
    auto still = [](QEL_BaseShape* shape) {
        if (auto* a = dynamic_cast<QEL_AnimatedShape*>(shape)) {
            a->stop();
            a->setCurrentFrame(0);
        }
    };
    for (QEL_IsoMap* map : {isoMap.get(), loadingMap.get()}) {
        if (!map) continue;
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = map->firstSprite(it); s; s = map->nextSprite(it)) still(s->getShape());
    }
    for (NPCSprite* npc : npcSprites) {
        still(npc->getFirstLoop());
        still(npc->getSecondLoop());
    }
    ClientGlobals& g = clientGlobals();
    for (auto& a : g.shownAnimations) still(a.get());
    if (isoMap) isoMap->spriteChanged();
    selectActiveView();
}

// ---- The download ----

int ClientMap::startMapLoad(const unsigned char* message, int available) {
    ClientGlobals& g = clientGlobals();
    g.heldInMelee = 0;
    if (g.sound) g.sound->stopAll();
    g.playMusic(FIRST_MUSIC_TRACK + QEL_Random::range(0, 4));
    MsgReadCursor c(message, available);
    int type = 0, width = 0, height = 0, value = 0, count = 0;
    QEL_String name;
    readByte(c, type);
    if (!readInts(c, {&width, &height, &value}) || !readString(c, name) || !readInt(c, count)) return 0;
    mapName = name;
    if (g.dlgGameInfo && g.dlgGameInfo->isOpen()) {
        g.dlgGameInfo->mapName = name.getText();
        g.dlgGameInfo->refresh();
    }
    if (g.dlgLoadingMap)
        g.dlgLoadingMap->start(count, g.showMapName == 1 ? mapName.getText() : "",
                               g.dlgLoadingMap->loadTitle);
    tickRequest.cancel();
    deleteNpcs();
    // Records a failed download left are not carried into the next one.
    pendingTiles.clear();
    // A refused size is remembered but still acknowledged below. The tile records of that download
    // are then read and dropped for want of a loading map, and finishMapLoad ends it with the old
    // map still shown.
    refused_ = !createLoadingMap(width, height);
    sendChunkAck();
    g.mapLoading = 1;
    return consumed(c, message);
}

int ClientMap::addTile(const unsigned char* message, int available) {
    MsgReadCursor c(message, available);
    int type = 0, layer = 0, walk = 0;
    mapChunk record;
    readByte(c, type);
    if (!readInt(c, record.cell) || !readByte(c, layer) || !readInt(c, record.shapeTable) ||
        !readInt(c, record.shape) || !readByte(c, walk))
        return 0;
    record.layer = layer;
    record.walk = walk;
    ClientGlobals& g = clientGlobals();
    // The whole record has been read by now, so a marker uses as many bytes as a real tile. The
    // end of a batch is answered with an acknowledgement, the end of the tiles is not.
    if (layer == END_OF_BATCH) {
        sendChunkAck();
        return consumed(c, message);
    }
    if (layer == END_OF_TILES) {
        if (g.dlgLoadingMap && g.dlgLoadingMap->isOpen()) g.dlgLoadingMap->destroyWindow();
        return consumed(c, message);
    }
    if (g.dlgLoadingMap && g.dlgLoadingMap->isOpen() &&
        g.dlgLoadingMap->position() < g.dlgLoadingMap->progressMax)
        g.dlgLoadingMap->step();
    // A refused download's records are placed nowhere.
    if (!loadingMap) return consumed(c, message);
    const long cells = static_cast<long>(loadingMap->getFineColumns()) * loadingMap->getFineRows();
    // The checks do not stop at the first failure: a record with cell -5 and table 2000 logs two
    // lines, one for the cell and one for the table.
    bool failed = false;
    if (record.cell < 0) {
        diagOut("TILEMAP ERROR Index[%d] < 0\n", record.cell);
        failed = true;
    }
    if (record.cell >= cells) {
        diagOut("TILEMAP ERROR Index[%d] > [%ld] \n", record.cell, cells);
        failed = true;
    }
    if (record.shape < 0) {
        diagOut("TILEMAP ERROR ShapeIdx[%d] < 0\n", record.shape);
        failed = true;
    }
    if (record.shapeTable < 0) {
        diagOut("TILEMAP ERROR TableIdx[%d] < 0\n", record.shapeTable);
        failed = true;
    }
    if (record.shapeTable >= SLOT_COUNT) {
        diagOut("TILEMAP ERROR TableIdx[%d] > %d\n", record.shapeTable, SLOT_COUNT);
        failed = true;
    }
    if (failed) {
        record.shapeTable = 1;
        record.shape = 0;
        record.walk = 0;
    }
    pendingTiles.push_back(record);
    // The record is placed as soon as it is queued, so its index is that of the last entry.
    // placeTile removes it again when the tile is set or deliberately left out; one whose table or
    // shape is missing stays queued until the next startMapLoad.
    placeTile(static_cast<int>(pendingTiles.size()) - 1);
    return consumed(c, message);
}

void ClientMap::placeTile(int index) {
    ClientGlobals& g = clientGlobals();
    g.deadCount = 0;
    if (index < 0 || index >= static_cast<int>(pendingTiles.size()) || !loadingMap) return;
    const mapChunk record = pendingTiles[static_cast<size_t>(index)];
    auto done = [&] { pendingTiles.erase(pendingTiles.begin() + index); };
    // Records naming table 0 or the interface table put nothing on the map. They are dropped
    // without a log line and without entering the table list.
    if (record.shapeTable == INTERFACE_TABLE || record.shapeTable == 0) {
        done();
        return;
    }
    QEL_BaseTable* table = g.shapeTables ? g.shapeTables->getTable(record.shapeTable) : nullptr;
    if (!table) {
        tileLines.out("TABLE ERROR table_idx  = %d\n", record.shapeTable);
        return;
    }
    // Each slot is noted once. finishMapLoad compares this list with that of the map being left to
    // decide which tables to unload, so a table used by a tile must be entered here.
    if (std::find(g.loadingMapTables.begin(), g.loadingMapTables.end(), record.shapeTable) ==
        g.loadingMapTables.end())
        g.loadingMapTables.push_back(record.shapeTable);
    QEL_Shape* shape = table->getShape(record.shape);
    if (!shape) {
        tileLines.out("SHAPE ERROR shape_idx  = %d\n", record.shape);
        return;
    }
    // Cells are numbered row by row: with 50 coarse columns, cell 123 is column 23 of row 2, whose
    // fine centre is (46, 4). The fallback to 1 keeps the division and remainder defined for a map
    // without columns.
    const int coarseW = loadingMap->getCoarseColumns() > 0 ? loadingMap->getCoarseColumns() : 1;
    const int x = record.cell % coarseW, y = record.cell / coarseW;
    // Only shapes on layers 0 and 2 affect where figures can walk. The codes are read from the
    // table's own shape, not from what animateMapShape returns.
    if (record.layer == 0 || record.layer == 2)
        if (auto* mapShape = dynamic_cast<QEL_MapShape*>(shape)) blockShapeCells(mapShape, x, y, 1);
    QEL_BaseShape* shown = g.animateMapShape(table, shape, record.shapeTable, record.shape);
    int fx = 0, fy = 0;
    coarseCentre(x, y, fx, fy);
    g.startObjectSound(record.shapeTable, record.shape, fx, fy);
    loadingMap->setTileAt(record.cell, record.layer, shown);
    done();
}

// Marks the fine cells that a shape closes, by writing byte 0 where its code is 6; other codes
// leave the byte as it was, so a cell closed by one shape is not reopened by a later one. A
// nonzero loading argument picks the map being downloaded, 0 the shown one.
void ClientMap::blockShapeCells(QEL_MapShape* shape, int x, int y, int loading) {
    QEL_IsoMap* map = loading ? loadingMap.get() : isoMap.get();
    if (!map || !shape) return;
    int X = 0, Y = 0;
    coarseCentre(x, y, X, Y);
    auto block = [&](int code, int fx, int fy) {
        if (code == 6) map->setCellByte(fx, fy, 0);
    };
    block(shape->getCentreCode(), X, Y);
    // The three cells along each of the four edges around the centre. For coarse cell (3, 5),
    // centre (7, 10), the first edge covers (7, 8), (7, 9) and (8, 10). The twelve entries name
    // eight cells, since each corner belongs to two edges; a corner is closed as soon as either
    // edge says so.
    const int cells[4][3][2] = {
        {{X, Y - 2}, {X, Y - 1}, {X + 1, Y}},
        {{X - 1, Y}, {X - 1, Y + 1}, {X, Y + 2}},
        {{X, Y - 2}, {X - 1, Y - 1}, {X - 1, Y}},
        {{X + 1, Y}, {X, Y + 1}, {X, Y + 2}},
    };
    for (int e = 0; e < 3; ++e) block(shape->getEdgeCode1(e), cells[0][e][0], cells[0][e][1]);
    for (int e = 0; e < 3; ++e) block(shape->getEdgeCode2(e), cells[1][e][0], cells[1][e][1]);
    for (int e = 0; e < 3; ++e) block(shape->getEdgeCode3(e), cells[2][e][0], cells[2][e][1]);
    for (int e = 0; e < 3; ++e) block(shape->getEdgeCode4(e), cells[3][e][0], cells[3][e][1]);
}

int ClientMap::updateTile(const unsigned char* message, int available) {
    MsgReadCursor c(message, available);
    int type = 0, cell = 0, layer = 0, table = 0, shape = 0, walk = 0;
    readByte(c, type);
    if (!readInts(c, {&cell, &layer, &table, &shape, &walk})) return 0;
    // Table 0 and negative tables change nothing, so the -1, -1 pair with which setCellLayer
    // empties a tile does not get through from this message. It can come from updateSpriteTile.
    if (table > 0) setCellLayer(layer, table, shape, cell);
    return consumed(c, message);
}

// Changes a tile of the shown map. Table and shape both -1 empty it; a slot outside 0..1529 or a
// picture that cannot be had leaves the old tile in place. Unlike placeTile it neither touches the
// walk bytes nor starts animations or sounds.
void ClientMap::setCellLayer(int layer, int shapeTable, int shape, int cell) {
    if (!isoMap) return;
    if (shapeTable == -1 && shape == -1) {
        isoMap->setTileAt(cell, layer, nullptr);
        selectActiveView();
        return;
    }
    if (shapeTable < 0 || shapeTable > LAST_TABLE) return;
    ClientGlobals& g = clientGlobals();
    QEL_BaseTable* table = g.shapeTables ? g.shapeTables->getTable(shapeTable) : nullptr;
    QEL_Shape* picture = table ? table->getShape(shape) : nullptr;
    if (!picture) return;
    isoMap->setTileAt(cell, layer, picture);
    selectActiveView();
}

int ClientMap::addNpc(const unsigned char* message, int available) {
    MsgReadCursor c(message, available);
    // The record reads its own fields through the cursor, so the byte count can only be taken
    // afterwards.
    auto record = std::make_unique<MapNpc>(c);
    if (!record->isValid()) return 0;
    const int n = consumed(c, message);
    if (!loadingMap) return n;
    int fx = 0, fy = 0, px = 0, py = 0;
    coarseCentre(record->getX(), record->getY(), fx, fy);
    loadingMap->tileToScreenFine(fx, fy, px, py);
    auto* sprite = new NPCSprite(loadingMap.get(), px, py, record->getNpcType());
    // Figures made from map records all get the id -1, so an id does not tell them apart;
    // npcSprites does.
    sprite->setSpriteId(-1);
    // The plain pointer stays valid when the record moves into npcRecords, because only its
    // ownership moves. Both inserts go to the front, which keeps the two lists parallel.
    sprite->mapNpc = record.get();
    npcRecords.insert(npcRecords.begin(), std::move(record));
    npcSprites.insert(npcSprites.begin(), sprite);
    return n;
}

// Takes a map's NPC figures off the lists without deleting them; the caller must delete them with
// the map's other figures. Deleting through both the list and the map would free them twice.
void ClientMap::forgetNpcsOf(const QEL_IsoMap* map) {
    if (!map) return;
    for (size_t i = 0; i < npcSprites.size();) {
        if (npcSprites[i]->getMap() == map) {
            npcSprites.erase(npcSprites.begin() + static_cast<long>(i));
            npcRecords.erase(npcRecords.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void ClientMap::deleteNpcs() {
    // The figures go before their records, because each holds a pointer to its own.
    for (NPCSprite* sprite : npcSprites) delete sprite;
    npcSprites.clear();
    npcRecords.clear();
}

QEL_BaseShape* ClientMap::interfaceShape(int index) const {
    ClientGlobals& g = clientGlobals();
    return g.shapeTables ? g.shapeTables->getShape(INTERFACE_TABLE, index) : nullptr;
}

int ClientMap::finishMapLoad(const unsigned char* message, int available) {
    ClientGlobals& g = clientGlobals();
    g.heldInMelee = 0;
    MsgReadCursor c(message, available);
    int type = 0, id = 0, peaceful = 0, pk = 0;
    readByte(c, type);
    if (!readInts(c, {&id, &peaceful, &pk})) return 0;
    const int n = consumed(c, message);
    if (!loadingMap) {
        // A refused download ends without a map; the shown one stays.
        if (refused_) diagOut("Map download of %s ended without a map\n", mapName.getText());
        g.mapLoading = 0;
        return n;
    }
    mapId = id;
    if (g.scrMain1) g.setCurrentScreen(g.scrMain1.get());
    g.peacefulMap = peaceful;
    g.playerKillingMap = pk;
    if (!firstMapShown_) {
        firstMapShown_ = true;
        if (g.mainFrame) {
            for (int i = 0; i < 4; ++i) g.mainFrame->enableMenu(i, true);
            int x = 0, y = 0;
            g.mainFrame->position(x, y);
            g.mainFrame->moveOuter(x, y, FIRST_FRAME_WIDTH, FIRST_FRAME_HEIGHT);
        }
        if (g.scrMain) g.showScreen(g.scrMain.get(), 1);
        setGraphicsSystem(0);
    }
    // Set while the map is still loadingMap, since showLoadedMap moves it away. updatePeaceIcon
    // makes the same choice for the shown map, so the two must change together.
    if (g.showPeace == 1)
        loadingMap->setCornerIcon(1, interfaceShape(g.peacefulMap ? PEACE_ICON : NO_PEACE_ICON));
    else
        loadingMap->setCornerIcon(0, interfaceShape(PEACE_ICON));
    showLoadedMap();
    // Works on isoMap, so it must follow showLoadedMap.
    updatePlayerKillerIcon();
    if (g.shapeTables) {
        // Runs after the old map is gone, so its tiles no longer use these tables. If the old map
        // used slots 5 and 8 and the new one 8 and 12, only 5 is unloaded.
        for (int slot : g.shownMapTables)
            if (std::find(g.loadingMapTables.begin(), g.loadingMapTables.end(), slot) ==
                g.loadingMapTables.end())
                g.shapeTables->unloadTable(slot);
        g.shapeTables->update();
    }
    g.shownMapTables = std::move(g.loadingMapTables);
    // A moved-from vector has no guaranteed content, so the clear makes sure that the next
    // download starts with an empty list.
    g.loadingMapTables.clear();
    for (auto& a : g.shownAnimations) a->stop();
    g.shownAnimations = std::move(g.loadingAnimations);
    g.loadingAnimations.clear();

    MsgBuffer& out = g.outBuffer;
    // The command that had to wait for this map. Each case sends one message and resets
    // pendingAction, so that a later map does not send it again.
    switch (g.pendingAction) {
        case ClientMsgType::GAME_COMMAND_MAP_LINK:
            g.heroEffectAnimation.reset();
            out.putByte(ClientMsgType::GAME_COMMAND);
            out.pushInt(ClientMsgType::GAME_COMMAND_MAP_LINK);
            out.pushString(g.pendingMap);
            out.pushString(g.pendingText);
            out.send();
            g.pendingAction = NO_PENDING;
            break;
        case ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH:
        case ClientMsgType::GAME_COMMAND_RETURN_TO_START:
        case ClientMsgType::GAME_COMMAND_TELEPORT:
            out.putByte(ClientMsgType::GAME_COMMAND);
            out.pushInt(g.pendingAction);
            out.pushInt(g.pendingX);
            out.pushInt(g.pendingY);
            out.pushString(g.pendingMap);
            out.send();
            g.pendingAction = NO_PENDING;
            break;
        case PENDING_ENTER_WORLD:
            if (g.shapeTables) {
                for (int slot : {197, 198, 199}) g.shapeTables->unloadTable(slot);
                g.shapeTables->update();
            }
            out.putByte(ClientMsgType::GAME_COMMAND);
            out.pushInt(ClientMsgType::GAME_COMMAND_ENTER_WORLD);
            out.pushString(g.userName);
            out.pushString(g.password);
            out.pushInt(g.characterSlot);
            out.send();
            // Once per play: a later completion before the answer sends the password no more.
            g.pendingAction = NO_PENDING;
            break;
        default:
            break;
    }
    g.mapLoading = 0;
    return n;
}

void ClientMap::updatePlayerKillerIcon() {
    if (!isoMap) return;
    ClientGlobals& g = clientGlobals();
    // The icon needs all three conditions. In a window 680 wide it stands at x 340 - 80 = 260, y
    // 10.
    if (g.playerKillingMap == 1 && g.showPK == 1 && g.singlePlayer == 0) {
        int w = 0, h = 0;
        const int top = 0;
        if (g.mainFrame) g.mainFrame->clientSize(w, h);
        isoMap->setIconB(w / 2 - 80, top + 10, 1, interfaceShape(PK_ICON));
    } else {
        isoMap->setIconB(0, 0, 0, interfaceShape(PK_ICON));
    }
}

void ClientMap::updatePeaceIcon() {
    if (!isoMap) return;
    const ClientGlobals& g = clientGlobals();
    if (g.showPeace == 1)
        isoMap->setCornerIcon(1, interfaceShape(g.peacefulMap ? PEACE_ICON : NO_PEACE_ICON));
    else
        isoMap->setCornerIcon(0, interfaceShape(PEACE_ICON));
}

int ClientMap::skipUnusedMsg(const unsigned char* message, int available) {
    // The values are not used, but the text has a variable length, so the fields must be read to
    // find out how many bytes to skip.
    MsgReadCursor c(message, available);
    int type = 0, a = 0, b = 0;
    QEL_String text;
    readByte(c, type);
    if (!readInt(c, a) || !readString(c, text) || !readInt(c, b)) return 0;
    return consumed(c, message);
}

// ---- Figures ----

void ClientMap::cellToPixel(int col, int row, int& x, int& y) const {
    // Without a shown map the result is (0, 0). The limits lie one cell outside the map on each
    // side: with 100 columns, column 5000 becomes 100 and column -7 becomes -1.
    x = y = 0;
    if (!isoMap) return;
    // A cell a message names far off the map is held to just beyond its edge, so that no
    // figure's pixel sums leave int's range; the map draws nothing there.
    col = std::clamp(col, -1, isoMap->getFineColumns());
    row = std::clamp(row, -1, isoMap->getFineRows());
    isoMap->tileToScreenFine(col, row, x, y);
}

// The pointer leads into mapLinks and is valid only until that list changes; discardLoadingMap
// empties it.
ClientMapLink* ClientMap::findLink(int col, int row) {
    for (ClientMapLink& link : mapLinks)
        if (link.col == col && link.row == row) return &link;
    return nullptr;
}

// Starts whatever the locks of the link at this cell call for. One link can carry several locks,
// taken in the order password, riddle, family, key. For other classes the family and key locks
// open nothing here, and a cell without a link does nothing.
void ClientMap::promptMapLinkEntry(int col, int row, int clickX, int clickY) {
    MapLink* link = findLink(col, row);
    if (!link) return;
    ClientGlobals& g = clientGlobals();
    // True only when a hero exists, which is why reaverCheck may read the hero's stats without
    // testing the pointer again.
    const bool reaver = g.hero && g.hero->heroClass == REAVER_CLASS;
    // The Reaver tries the lock first; once the check is open the later locks leave it as it is.
    auto reaverCheck = [&](int difficulty) {
        // The first lock decides the difficulty. For a link with password and riddle the check
        // opens at 60, and the riddle's 80 is ignored because the check is already open.
        if (!reaver || !g.dlgReaverCheck || g.dlgReaverCheck->isOpen()) return;
        const int dexterity = g.hero->stats[ClientHero::DEXTERITY];
        hubCall("CDlgReaverCheck.setTarget " + std::to_string(difficulty) + " " + std::to_string(dexterity) +
                " " + std::to_string(col) + " " + std::to_string(row) + " " + std::to_string(clickX) + " " +
                std::to_string(clickY));
        g.dlgReaverCheck->setTarget(difficulty, dexterity, col, row, clickX, clickY);
        g.dlgReaverCheck->create();
    };
    auto isOpen = [](const auto& d) { return d && d->isOpen(); };
    if (link->password.length() > 0) {
        reaverCheck(PASSWORD_CHECK);
        // The password dialog stays shut while the Reaver's check is open, so the Reaver is not
        // asked twice for the same lock.
        if (g.dlgPassword && !isOpen(g.dlgPassword) && !isOpen(g.dlgReaverCheck)) {
            hubCall("CDlgPassword.setLock " + std::to_string(col) + " " + std::to_string(row));
            g.dlgPassword->setLock(link->password.getText(), col, row);
            g.dlgPassword->create();
        }
    }
    if (link->riddleFlag != 0) {
        reaverCheck(RIDDLE_CHECK);
        if (!isOpen(g.dlgRiddle)) {
            g.outBuffer.putByte(ClientMsgType::REQUEST_RIDDLE);
            g.outBuffer.pushInt(link->riddleId);
            g.outBuffer.pushInt(col);
            g.outBuffer.pushInt(row);
            g.outBuffer.send();
        }
    }
    // A hero whose family name matches the link's has no family lock to pass.
    if (link->familyName.length() > 0 && !(g.hero && link->familyName == g.hero->familyName))
        reaverCheck(FAMILY_CHECK);
    if (link->keyFlag != 0) reaverCheck(KEY_CHECK);
}

// Takes a coarse cell. The walk byte and the message use its fine centre, while closedLinkCells is
// keyed by the coarse pair: for (3, 5) the message carries (7, 10) and the entry removed is (3,
// 5), along with any duplicates of it.
void ClientMap::openMapLinkAt(int x, int y) {
    int X = 0, Y = 0;
    coarseCentre(x, y, X, Y);
    if (isoMap) isoMap->setCellByte(X, Y, 1);
    ClientGlobals& g = clientGlobals();
    g.outBuffer.putByte(ClientMsgType::RELOCK_TILE);
    g.outBuffer.pushInt(X);
    g.outBuffer.pushInt(Y);
    g.outBuffer.send();
    auto& closed = g.closedLinkCells;
    closed.erase(std::remove(closed.begin(), closed.end(), std::make_pair(x, y)), closed.end());
}

void ClientMap::placeOwnHero(int x, int y, int arrival) {
    if (x < 0 || y < 0) {
        diagOut("********* Error in put My Sprite **********\n");
        return;
    }
    if (!isoMap) return;
    ClientGlobals& g = clientGlobals();
    if (heroSprite) {
        heroSprite->setLook(heroCharacter, heroPalette);
    } else {
        heroSprite = new ClientSprite(isoMap.get(), x, y, heroCharacter, heroPalette, arrival);
        // Attached so that subjectGone clears heroSprite if the figure is deleted from elsewhere.
        QEL_Observer::attach(heroSprite);
    }
    QEL_sSprite::setHeroSprite(heroSprite);
    heroSprite->setSpriteId(heroSpriteId);
    heroSprite->setVelocity(heroVelocity);
    followHero(heroSprite);
    // HERO_PLACED resets heroInTransit only after this call, so an arrival that ends a transit
    // plays no spell.
    if (arrival == 1 && g.heroInTransit == 0) heroSprite->playSpell(9999);
}

void ClientMap::putOwnHeroBack(int col, int row) {
    ClientGlobals& g = clientGlobals();
    // Between maps the cell is one of the map being left.
    if (!heroSprite || !isoMap || g.heroInTransit || g.mapLoading || linkTransit) return;
    // Only a cell on the map is accepted. cellToPixel would otherwise hold it to the edge and put
    // the hero in a place the message did not name.
    if (col < 0 || row < 0 || col >= isoMap->getFineColumns() || row >= isoMap->getFineRows()) return;
    int hc = 0, hr = 0;
    cellOf(heroSprite, hc, hr);
    // Standing there already (a new walk may be about to start from there).
    if (hc == col && hr == row && !heroSprite->isWalking()) return;
    // The planned path goes first, then the walk, then the figure is moved, so that no remaining
    // step leads it on from the old place.
    g.heroPath.reset();
    heroSprite->stopWalking();
    int px = 0, py = 0;
    cellToPixel(col, row, px, py);
    heroSprite->moveTo(px, py);
    if (g.sound) g.sound->setListener(col, row);
}

int ClientMap::updateSprites(const unsigned char* message, int available) {
    MsgReadCursor c(message, available);
    int type = 0;
    readByte(c, type);
    ClientGlobals& g = clientGlobals();
    // Null without a map, and also when the id belongs to a figure that is not a ClientSprite, so
    // each case must test the result.
    auto find = [&](int id) -> ClientSprite* {
        return isoMap ? dynamic_cast<ClientSprite*>(isoMap->findSprite(id)) : nullptr;
    };
    switch (type) {
        case MAP_RESIZE: {
            int sub = 0, width = 0, height = 0;
            if (!readByte(c, sub)) return 0;
            // With another subcode only the two bytes read so far are used and no map is touched.
            if (sub == RESIZE_SUBCODE) {
                if (!readInts(c, {&width, &height})) return 0;
                refused_ = !createLoadingMap(width, height);
            }
            break;
        }
        case MsgType::PATH_ACK:
            break;
        case MsgType::HERO_STEP: {
            int x = 0, y = 0;
            if (!readInts(c, {&x, &y})) return 0;
            putOwnHeroBack(x, y);
            break;
        }
        case MsgType::HERO_PLACED: {
            int id = 0, x = 0, y = 0, character = 0, palette = 0, velocity = 0, arrival = 0;
            if (!readInts(c, {&id, &x, &y, &character, &palette, &velocity, &arrival})) return 0;
            // Kept in members even when there is no map yet, because placeOwnHero takes the id,
            // look and velocity from them and not from its arguments.
            heroSpriteId = id;
            heroCharacter = checkedCharacter(character);
            heroPalette = palette;
            heroVelocity = velocity;
            if (isoMap) {
                int px = 0, py = 0;
                cellToPixel(x, y, px, py);
                placeOwnHero(px, py, arrival);
                // Reset before checkMapLinks, so that the links are examined with the link transit
                // already over.
                linkTransit = 0;
                checkMapLinks();
            }
            if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateBodyPointsGauge();
            if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateManaGauge();
            if (g.sound) g.sound->setListener(x, y);
            // placeOwnHero may return without making a figure. The transit then stays on, and
            // pointer input remains ignored.
            if (heroSprite) {
                heroSprite->setSpellReady(1);
                g.heroInTransit = 0;
                g.mapLoading = 0;
            }
            break;
        }
        case MsgType::SPRITE_APPEAR: {
            int id = 0, x = 0, y = 0, character = 0, palette = 0, unused = 0, kind = 0, level = 0, body = 0;
            QEL_String name;
            if (!readInts(c, {&id, &x, &y, &character, &palette, &unused, &kind}) || !readString(c, name) ||
                !readInts(c, {&level, &body}))
                return 0;
            if (!isoMap) break;
            character = checkedCharacter(character);
            int px = 0, py = 0;
            cellToPixel(x, y, px, py);
            ClientSprite* sprite = find(id);
            // An id that is already on the map is updated in place and not made a second time.
            if (!sprite) {
                sprite = new ClientSprite(isoMap.get(), px, py, character, palette, 0);
                sprite->setSpriteId(id);
                sprite->preloadCharacter(character);
            }
            // Stopped before the move, so that an earlier walk does not carry the figure away from
            // its new cell.
            sprite->stopWalking();
            sprite->moveTo(px, py);
            sprite->setGraphic(character, -1, -1, palette);
            sprite->setVelocity(FIGURE_VELOCITY);
            sprite->name = name;
            sprite->bodyPoints = body;
            sprite->kind = kind;
            sprite->level = level;
            break;
        }
        case MsgType::SPRITE_MOVE: {
            int id = 0, x = 0, y = 0;
            if (!readInts(c, {&id, &x, &y})) return 0;
            ClientSprite* sprite = find(id);
            if (!sprite) break;
            int px = 0, py = 0;
            cellToPixel(x, y, px, py);
            sprite->walkTo(px, py, 0);
            if (!sprite->isWalking()) sprite->segmentStarted(px, py);
            break;
        }
        case MsgType::SPRITE_REMOVE: {
            int id = 0;
            if (!readInt(c, id)) return 0;
            QEL_BaseSprite* sprite = isoMap ? isoMap->findSprite(id) : nullptr;
            // The map's NPC figures are the NPC list's to delete.
            if (!sprite || dynamic_cast<NPCSprite*>(sprite)) break;
            // The same clearing as in subjectGone, done before the delete while the figure is
            // still whole; detaching keeps subjectGone from running as well.
            if (sprite == heroSprite) {
                QEL_Observer::detach(heroSprite);
                heroSprite = nullptr;
                QEL_sSprite::setHeroSprite(nullptr);
                followHero(nullptr);
            }
            delete sprite;
            break;
        }
        case MsgType::UPDATE_HERO_SPRITE: {
            int id = 0, graphic = 0;
            if (!readInts(c, {&id, &graphic})) return 0;
            diagOut("Got UPDATE_HERO_SPRITE - id=%d\n", id);
            ClientSprite* sprite = find(id);
            if (!sprite) break;
            setGraphicsSystem(0);
            // Only the character is given; the other arguments are passed as -1. The message
            // reaches any figure with this id, not just the hero's.
            sprite->setGraphic(checkedCharacter(graphic), -1, -1, -1);
            break;
        }
        case MsgType::SPRITE_STOP: {
            int id = 0;
            if (!readInt(c, id)) return 0;
            if (ClientSprite* sprite = find(id)) sprite->stopWalking();
            break;
        }
        default:
            // The length of an unknown message cannot be known, so only its type byte counts as
            // used.
            return 1;
    }
    return consumed(c, message);
}

int ClientMap::updateSpriteTile(const unsigned char* message, int available) {
    MsgReadCursor c(message, available);
    int type = 0, id = 0, x = 0, y = 0, cell = 0, layer = 0, table = 0, shape = 0, walk = 0;
    readByte(c, type);
    if (!readInts(c, {&id, &x, &y, &cell}) || !readByte(c, layer) || !readInts(c, {&table, &shape}) ||
        !readByte(c, walk))
        return 0;
    int px = 0, py = 0;
    cellToPixel(x, y, px, py);
    auto* sprite = isoMap ? dynamic_cast<ClientSprite*>(isoMap->findSprite(id)) : nullptr;
    // The tile change depends on its figure: if the id is not on the map, the message is used up
    // without any effect. Otherwise the update is queued with the figure and also applied to the
    // map at once.
    if (sprite) {
        sprite->queueTileUpdate(px, py, layer, table, shape, cell);
        setCellLayer(layer, table, shape, cell);
        selectActiveView();
    }
    return consumed(c, message);
}
