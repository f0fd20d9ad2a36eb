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
#include <vector>

#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/Subject.h"
#include "qel/foundation/TimeReq.h"

class ClientSprite;
class MapNpc;
class NPCSprite;
class QEL_BaseShape;
class QEL_DrawingArea;
class QEL_IsoMap;
class QEL_MapShape;
class QEL_MapView;
class QEL_PathFinder;

// One tile record of a download (kept until placed).
struct mapChunk {
    int cell = 0, layer = 0, shapeTable = 0, shape = 0, walk = 0;
};

// What the figures need of a map link at a coarse cell: its names, its password and its trap
// spells with the tick of their last trigger.
struct ClientMapLink {
    int col = 0, row = 0;
    QEL_String destination, secondName, password;
    int trapSpells[3] = {0, 0, 0};
    // Last triggers of the second and third trap spell; unset until the first.
    uint32_t lastTrigger[2] = {0, 0};
    bool triggered[2] = {false, false};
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
    // The pixel position of a fine cell of the shown map.
    void cellToPixel(int col, int row, int& x, int& y) const;

    // --- NPCs ---
    int npcCount() const { return static_cast<int>(npcSprites.size()); }
    NPCSprite* npcSprite(int i) const { return npcSprites[static_cast<size_t>(i)]; }
    const MapNpc* npcRecord(int i) const { return npcRecords[static_cast<size_t>(i)].get(); }

    // --- Map links ---
    ClientMapLink* findLink(int col, int row);
    void addLink(const ClientMapLink& link) { mapLinks.push_back(link); }
    int linkCount() const { return static_cast<int>(mapLinks.size()); }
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
    // Drops the records of the NPC figures on that map, which goes with its figures.
    void forgetNpcsOf(const QEL_IsoMap* map);
    QEL_BaseShape* interfaceShape(int index) const;

    int pointerX = 0, pointerY = 0;
    int mapId = -1;
    std::unique_ptr<QEL_MapView> views[MAX_VIEWS];
    QEL_DrawingArea* viewAreas[MAX_VIEWS] = {};
    int viewCount = 0;
    std::unique_ptr<QEL_IsoMap> loadingMap;
    std::unique_ptr<QEL_IsoMap> isoMap;
    QEL_TimeReq tickRequest;
    std::vector<ClientMapLink> mapLinks;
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
