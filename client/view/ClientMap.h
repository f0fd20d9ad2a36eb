// The client's model of the streamed world: the shown iso map and the one being downloaded,
// the own hero's figure, the map's NPC records and figures, its map links, the tile records of
// a download, the map views and the sprite tick. The map and sprite messages are handled here:
// each handler is given its message from the type byte on with the bytes left in the payload,
// and returns the bytes it read (0 for a malformed message: the rest of the packet is dropped).
//
// One instance (clientMap()); tests rebuild it with resetClientMap(). User-interface thread
// only; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/view/MapLink.h"
#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/Subject.h"
#include "qel/foundation/TimeReq.h"

class ClientSprite;
class LinkOpener;
class MapNpc;
class NPCSprite;
class QEL_BaseShape;
class QEL_BaseSprite;
class QEL_DrawingArea;
class QEL_IsoMap;
class QEL_MapShape;
class QEL_MapView;
class QEL_PathFinder;

// One tile record of a download (kept until placed).
struct mapChunk {
    int cell = 0, layer = 0, shapeTable = 0, shape = 0, walk = 0;
};

class ClientMap : public QEL_Observer, public QEL_Callback {
public:
    static constexpr int MAX_VIEWS = 12;
    static constexpr int FINE_W = 48, FINE_H = 24, COARSE_W = 96, COARSE_H = 48;
    // Map sizes a download may announce, in fine cells a side.
    static constexpr int MIN_SIDE = 2, MAX_SIDE = 4096;
    static constexpr int INTERFACE_TABLE = 180;
    static constexpr int FIRST_TICK_MS = 54, TICK_MS = 10;
    static constexpr int PENDING_ENTER_WORLD = 142, NO_PENDING = -99;

    ClientMap();
    ~ClientMap() override;
    ClientMap(const ClientMap&) = delete;
    ClientMap& operator=(const ClientMap&) = delete;

    void update(QEL_Subject* subject) override { (void)subject; }
    void subjectGone(QEL_Subject* subject) override;
    // The sprite tick.
    void callback(int code) override;

    // --- Views ---
    QEL_MapView* addMapView(QEL_DrawingArea* area);
    int selectActiveView();
    int setViewWidget(QEL_DrawingArea* area);
    // A drawing area that goes: its views stop using it.
    void forgetArea(QEL_DrawingArea* area);
    void drawActiveView();
    void followHero(ClientSprite* sprite);
    QEL_MapView* getView(int i) const { return i >= 0 && i < viewCount ? views[i].get() : nullptr; }
    int getViewCount() const { return viewCount; }
    QEL_MapView* getActiveView() const { return activeView; }

    // --- Maps ---
    QEL_IsoMap* getIsoMap() const { return isoMap.get(); }
    QEL_IsoMap* getLoadingMap() const { return loadingMap.get(); }
    ClientSprite* getHeroSprite() const { return heroSprite; }
    bool isHeroDead() const;
    // The own hero's fine cell from where she stands, whether or not a picture of her is shown;
    // (0, 0) without her.
    void getHeroPosition(int& col, int& row) const;
    // False (nothing made) for sizes outside MIN_SIDE..MAX_SIDE.
    bool createLoadingMap(int width, int height);
    void discardLoadingMap();
    void showLoadedMap();
    int getMapId() const { return mapId; }
    const QEL_String& getMapName() const { return mapName; }
    bool isTickRunning() const { return tickRequest.isQueued(); }

    // --- The download (message handlers) ---
    int startMapLoad(const unsigned char* message, int available);
    int addTile(const unsigned char* message, int available);
    int updateTile(const unsigned char* message, int available);
    int addNpc(const unsigned char* message, int available);
    int finishMapLoad(const unsigned char* message, int available);
    int skipUnusedMsg(const unsigned char* message, int available);
    void placeTile(int index);
    void blockShapeCells(QEL_MapShape* shape, int x, int y, int loading);
    void setCellLayer(int layer, int shapeTable, int shape, int cell);
    void updatePeaceIcon();
    // The player-killer icon over the shown map when the map allows killing and the option asks.
    void updatePlayerKillerIcon();
    const std::vector<mapChunk>& getPendingTiles() const { return pendingTiles; }
    // Whether the download under way was refused (its records are acknowledged, placed nowhere).
    bool isDownloadRefused() const { return refused_; }

    // --- Figures (message handlers) ---
    int updateSprites(const unsigned char* message, int available);
    int updateSpriteTile(const unsigned char* message, int available);
    void placeOwnHero(int x, int y, int arrival);
    // The server turned a step of the walk down and names the cell the hero stands on (HERO_STEP):
    // the walk ends and the figure goes back there, so that the two agree again.
    void putOwnHeroBack(int col, int row);
    // The pixel position of a fine cell of the shown map.
    void cellToPixel(int col, int row, int& x, int& y) const;

    // --- NPCs ---
    int npcCount() const { return static_cast<int>(npcSprites.size()); }
    NPCSprite* npcSprite(int i) const { return npcSprites[static_cast<size_t>(i)]; }
    const MapNpc* npcRecord(int i) const { return npcRecords[static_cast<size_t>(i)].get(); }

    // --- Pointer input, paths and walking (PointerInput.cpp) ---
    // The view's entry points, in map pixels; pointerMoved with a negative x uses the last
    // pointer position.
    void leftButtonDown(int x, int y);
    void rightButtonDown(int x, int y);
    void pointerMoved(int x, int y);
    // Builds the hero's path to a fine cell (ClientGlobals::heroPath) and moves the walk marker.
    void startPath(int col, int row);
    void fillPathGrid(int heroCol, int heroRow);
    // One cell of the path, sent by the walk timer: the hero walks to it.
    void moveHeroTo(int col, int row);
    QEL_BaseSprite* spriteUnderPointer(int x, int y);
    void markTarget(QEL_BaseSprite* figure);
    void unmarkTarget();
    void setCursorMode(int kind, int on);
    void clickNpcSprite(QEL_BaseSprite* figure);
    void talkToNpc(const MapNpc& record);
    void questNpcTalk(const MapNpc& record);
    void attackSprite(QEL_BaseSprite* figure);
    void pickUpAt(int col, int row);
    // The ground-object hover: true when the pointer is over a ground object.
    bool hoverGroundObject(int x, int y);
    void walkToTile(int col, int row);
    bool canEnterCell(int col, int row);
    void castSpellAt(QEL_BaseSprite* figure);
    void showLinkTooltip(int x, int y);
    const QEL_String& linkTooltipText(int x, int y, int fc, int fr);
    // A free fine cell `distance` columns (else rows) from the hero that a path reaches and the
    // active view shows; false when none of the candidates is (tests and the script driver).
    bool freeCellNear(int distance, int& col, int& row);
    // A cell a click walks to: walkable, with no figure and no ground object.
    bool isFreeCell(int col, int row) const;
    // An object lies on the fine cell (not the walk marker).
    bool isGroundObject(int col, int row) const;
    // The pixel of a fine cell's centre on the active view's surface; false without one.
    bool cellToView(int col, int row, int& x, int& y) const;
    // A figure standing on a fine cell of the shown map (walkers only), or null.
    QEL_BaseSprite* figureOnCell(int col, int row) const;
    // The fine cell a figure stands on, whether or not it shows a picture.
    void cellOf(const QEL_BaseSprite* figure, int& col, int& row) const;
    // The whole part of the distance in fine cells between a figure and a fine cell.
    int tileDistance(const QEL_BaseSprite* figure, int col, int row) const;
    // Shows a text window unless one is open.
    static void informationWindow(const char* caption, const std::string& text);
    int getWindowCol() const { return windowCol; }
    int getWindowRow() const { return windowRow; }
    bool isMarkerPlaced() const { return markerPlaced_; }
    int targetMarked = 0;
    int markedSpriteId = -1;
    QEL_String linkTooltip;

    // --- Map links (MapLinks.cpp) ---
    // The MAP_LINK handler.
    int addMapLink(const unsigned char* message, int available);
    // Which links the hero may pass; run when the hero is placed, the game entered and the
    // family changes.
    void checkMapLinks();
    void closeMapLink(const MapLink& link);
    void reopenLinkCells(const MapLink& link);
    // The password or riddle was answered; the lock icon goes.
    void openMapLink(const MapLink& link);
    // A passed skill check opens the link at coarse cell (x, y) for the hero; its icon stays.
    void openMapLinkAt(int x, int y);
    // The server says the hero may not pass the link at coarse cell (col, row), clicked at pixel
    // (clickX, clickY): the prompts its locks ask for (password, riddle, the Reaver's check).
    void promptMapLinkEntry(int col, int row, int clickX, int clickY);
    void promptPasswordOrRiddle(int col, int row, int clickX, int clickY);
    // Whether a fine cell is one of the nine cells of a closed, listed link.
    bool isNearClosedLink(int x, int y);
    void followMapLink(const MapLink& link);
    // The fine centre of a link's coarse cell.
    void linkCentre(const MapLink& link, int& fx, int& fy) const;
    MapLink* findMapLinkAt(int col, int row) { return findLink(col, row); }
    const std::vector<MapLink>& getMapLinks() const { return mapLinks; }
    ClientMapLink* findLink(int col, int row);
    void addLink(const ClientMapLink& link) { mapLinks.insert(mapLinks.begin(), link); }
    int linkCount() const { return static_cast<int>(mapLinks.size()); }
    // The number of the map whose links are held: it changes each time a download starts (and
    // the links of the map before go).
    int linkSet() const { return linkSet_; }
    // The fine cell the last path was started to (the walk's target).
    int pathTargetCol = -1, pathTargetRow = -1;

    // Set directly by the owner.
    int heroSpriteId = 0;
    int heroCharacter = 0;
    int heroPalette = 0;
    int heroVelocity = 0;
    int linkTransit = 0;
    // Stops the sprite tick and shows every figure's and map object's animation on its first
    // frame, stopped: a picture that repeats (tests).
    void holdStill();
    bool frozen = false;

private:
    void deleteNpcs();
    // Arrows and spells in flight on that map stop calling anyone (the map is going).
    static void dropFlights(QEL_IsoMap* map);
    // Drops the records of the NPC figures on that map, which goes with its figures.
    void forgetNpcsOf(const QEL_IsoMap* map);
    QEL_BaseShape* interfaceShape(int index) const;

    int pointerX = 0, pointerY = 0;
    int windowCol = 0, windowRow = 0;
    // The walk marker is on (pathTargetX, pathTargetY) of the shown map.
    bool markerPlaced_ = false;
    const QEL_IsoMap* markerMap_ = nullptr;
    // The ground object last reported under the pointer.
    int hoverCol_ = 0, hoverRow_ = 0;
    bool hovering_ = false;
    int tooltipCol_ = 0, tooltipRow_ = 0;
    int mapId = -1;
    std::unique_ptr<QEL_MapView> views[MAX_VIEWS];
    QEL_DrawingArea* viewAreas[MAX_VIEWS] = {};
    int viewCount = 0;
    std::unique_ptr<QEL_IsoMap> loadingMap;
    std::unique_ptr<QEL_IsoMap> isoMap;
    QEL_TimeReq tickRequest;
    std::vector<ClientMapLink> mapLinks;
    int linkSet_ = 0;
    std::vector<std::unique_ptr<MapNpc>> npcRecords;
    std::vector<NPCSprite*> npcSprites;
    ClientSprite* heroSprite = nullptr;
    QEL_MapView* activeView = nullptr;
    std::unique_ptr<QEL_PathFinder> pathGrid;
    std::vector<mapChunk> pendingTiles;
    QEL_String mapName{"None"};
    bool refused_ = false;
    bool firstMapShown_ = false;
};

ClientMap& clientMap();
void resetClientMap();
// The instance when there is one (nothing is made).
ClientMap* existingClientMap();
// The end of the program: figures, maps and views go while the graphics library and the
// time-request queue are still there.
void destroyClientMap();
// What the lock dialogs open: the links of the map shown at the moment they are answered.
LinkOpener& shownMapLinks();
