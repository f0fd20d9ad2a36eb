// The player's pointer on the map: talking to NPCs, attacking and casting at figures, picking
// up ground objects, the hover and tooltips, and walking along a path planned on a window of
// fine cells around the hero.
#include <cmath>
#include <cstdio>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/YesNoDialog.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/PathFinder.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

namespace {

constexpr int MARKER_TARGET = 4, MARKER_ATTACKED = 5, MARKER_WALK = 6;
// setCursorMode accepts only 1 to 3; the object cursor, 4, is written directly by
// hoverGroundObject.
constexpr int CURSOR_NONE = 0, CURSOR_MELEE = 3, CURSOR_OBJECT = 4, CURSOR_MISSILE = 1, CURSOR_SPELL = 2;
// Rows are half a tile high, so 50 rows cover 25 tile heights against 20 tile widths.
constexpr int WINDOW_COLS = 20, WINDOW_ROWS = 50;
constexpr int KIND_POTION = 12, KIND_GEM = 13, KIND_HERB = 18;
constexpr int UNIVERSAL_ELEMENT = 4;
constexpr int PEACE_KEEPER = 9999;
constexpr int FAMILY_NAMES = 49, ELEMENT_NAMES = 10, CLASS_NAMES = 0;

MsgBuffer& out() {
    return clientGlobals().outBuffer;
}

// Null without shape tables. The result is also compared by pointer, to tell the walk marker from
// a real ground object.
QEL_BaseShape* marker(int index) {
    ClientGlobals& g = clientGlobals();
    return g.shapeTables ? g.shapeTables->getShape(ClientMap::INTERFACE_TABLE, index) : nullptr;
}

// Turns a class number into an element from 0 to 3. Class 0 and unknown numbers fall to the
// default. rightButtonDown compares the result with the element of a gem.
int elementOfClass(int heroClass) {
    switch (heroClass) {
        case 1:
        case 6:
        case 7:
            return 1;
        case 4:
        case 9:
            return 0;
        case 5:
            return 2;
        case 2:
        case 3:
        case 8:
            return 3;
        default:
            return 2;
    }
}

// The pattern must hold exactly one %s, or one %d in the overload below. Results longer than 511
// characters are cut off.
std::string format(const char* pattern, const char* text) {
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, text);
    return buf;
}

std::string format(const char* pattern, int value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

const char* text(int table, int entry) {
    return stringTable().getString(table, entry).getText();
}

}  // namespace

void ClientMap::informationWindow(const char* caption, const std::string& text) {
    ClientGlobals& g = clientGlobals();
    if (g.dlgInformation) g.dlgInformation->show(caption, text);
}

// Looks up the cell at a point half a tile right of and half a tile above the figure's position.
// With 64 by 32 tiles, a figure at (100, 200) is looked up at (132, 184). A null figure or one
// without a map gives (0, 0), which cannot be told from the real cell there.
void ClientMap::cellOf(const QEL_BaseSprite* figure, int& col, int& row) const {
    col = row = 0;
    QEL_TiledMap* map = figure ? figure->getMap() : nullptr;
    if (map)
        map->screenToTileFine(figure->getX() + map->getTileWidth() / 2,
                              figure->getY() - map->getTileHeight() / 2, col, row);
}

// Walks the whole sprite list and returns the first entity on the cell. It does not leave out dead
// figures or the hero, so callers that care must check for themselves.
QEL_BaseSprite* ClientMap::figureOnCell(int col, int row) const {
    if (!isoMap) return nullptr;
    PtrListItem* it = nullptr;
    for (QEL_BaseSprite* s = isoMap->firstSprite(it); s; s = isoMap->nextSprite(it)) {
        if (!dynamic_cast<QEL_EntitySprite*>(s)) continue;
        int c = 0, r = 0;
        cellOf(s, c, r);
        if (c == col && r == row) return s;
    }
    return nullptr;
}

// Straight-line distance in columns and rows, rounded down: an offset of (1, 1) gives 1 and (2, 2)
// gives 2. Rows count as much as columns although they are only half a tile high.
int ClientMap::tileDistance(const QEL_BaseSprite* figure, int col, int row) const {
    int fc = 0, fr = 0;
    cellOf(figure, fc, fr);
    const double dc = col - fc, dr = row - fr;
    return static_cast<int>(std::sqrt(dc * dc + dr * dr));
}

// ---- Clicks ----

void ClientMap::leftButtonDown(int x, int y) {
    // A click is spent on the first thing that fits: a figure, then a ground object, then walking.
    // A map link under the pointer is queried in addition to the last two.
    ClientSprite* hero = heroSprite;
    if (!hero) return;
    hero->castMode = 0;
    if (hero->waitingForServer || linkTransit == 1 || !activeView || !isoMap) return;
    // Comes before the remaining checks, so a click ends the running attack even if it then leads
    // to nothing.
    hero->cancelAttack();
    hero->castMode = 0;
    if (hero->isDead()) {
        unmarkTarget();
        return;
    }
    int fc = 0, fr = 0;
    isoMap->screenToTileFine(x, y, fc, fr);
    if (fc < 0 || fr < 0 || fc >= isoMap->getFineColumns() || fr >= isoMap->getFineRows()) {
        diagOut("leftButtonDown ---------- ERROR no tile at x,y\n %d %d\n", fc, fr);
        return;
    }
    if (QEL_BaseSprite* figure = spriteUnderPointer(x, y)) {
        // Sprite id -1 marks an NPC. Other figures are attacked only where peacefulMap is 0; on a
        // peaceful map the click is still used up and the hero does not walk.
        if (figure->getSpriteId() == -1)
            clickNpcSprite(figure);
        else if (clientGlobals().peacefulMap == 0)
            attackSprite(figure);
        return;
    }
    // The pickup is tried first and does nothing when the object is out of reach.
    // hoverGroundObject then decides about walking: it returns true over an object, so clicking
    // one never starts a path.
    pickUpAt(fc, fr);
    if (!hoverGroundObject(x, y)) walkToTile(fc, fr);
    int cc = 0, cr = 0;
    isoMap->screenToTileCoarse(x, y, cc, cr);
    if (MapLink* link = findLink(cc, cr)) {
        int X = 0, Y = 0;
        linkCentre(*link, X, Y);
        // The message carries the link's fine centre, the clicked point and the coarse cell, in
        // that order.
        MsgBuffer& o = out();
        o.putByte(ClientMsgType::QUERY_TILE);
        o.pushInt(X);
        o.pushInt(Y);
        o.pushInt(x);
        o.pushInt(y);
        o.pushInt(link->col);
        o.pushInt(link->row);
        o.send();
    }
}

// Returns NPCs and living client sprites, and null for anything else, dead figures included.
// Finding an NPC also clears the target marker and the cursor, so this is more than a lookup.
QEL_BaseSprite* ClientMap::spriteUnderPointer(int x, int y) {
    if (!isoMap) return nullptr;
    QEL_BaseSprite* s = isoMap->spriteAt(x, y);
    if (dynamic_cast<NPCSprite*>(s)) {
        unmarkTarget();
        return s;
    }
    auto* figure = dynamic_cast<ClientSprite*>(s);
    return figure && !figure->isDead() ? figure : nullptr;
}

void ClientMap::clickNpcSprite(QEL_BaseSprite* figure) {
    auto* npc = dynamic_cast<NPCSprite*>(figure);
    if (!npc || !npc->mapNpc || !heroSprite) return;
    int hc = 0, hr = 0;
    cellOf(heroSprite, hc, hr);
    // The distance is rounded down, so an offset of (2, 2) still counts as 2 and is close enough
    // to talk, while (3, 0) is not.
    if (tileDistance(npc, hc, hr) < 3) talkToNpc(*npc->mapNpc);
}

// Dispatches on the role number. The ranges are tested in rising order, so each branch relies on
// the ones before it. Negative roles fail the first two tests and fall into the text request along
// with 22 to 1999.
void ClientMap::talkToNpc(const MapNpc& record) {
    ClientGlobals& g = clientGlobals();
    const int role = record.getRole();
    // Stored for every role, before it is known whether the NPC is a merchant.
    g.merchantName = record.getName();
    g.merchantNpc = role;
    g.merchantX = record.getX();
    g.merchantY = record.getY();
    MsgBuffer& o = out();
    if (role >= 0 && role <= 16) {
        questNpcTalk(record);
    } else if (role >= 17 && role <= 21) {
        // Holding shift asks for the sell list instead of the merchant's stock; the rest of the
        // message is the same.
        GraphicsSystem* gs = currentGraphicsSystem();
        o.putByte(gs && gs->isShiftDown() ? ClientMsgType::REQUEST_SELL_LIST
                                          : ClientMsgType::REQUEST_MERCHANT_STOCK);
        o.pushInt(role);
        o.pushInt(record.getX());
        o.pushInt(record.getY());
        o.send();
        // The merchant screen's purchases name the merchant by its cell.
        if (g.scrMerchant) g.scrMerchant->setMerchantCell(record.getX(), record.getY());
    } else if (role < 2000) {
        o.putByte(ClientMsgType::REQUEST_NPC_TEXT);
        o.pushInt(role);
        o.send();
    } else if (role <= 3000) {
        // The family's string entry is the role less 2000, so role 2007 names entry 7.
        const QEL_String family = stringTable().getString(FAMILY_NAMES, role - 2000);
        if (g.hero && g.hero->familyValue == 1) {
            informationWindow("Family Information",
                              format("You already belong to the Family %s.", g.hero->familyName.getText()));
            return;
        }
        {
            // The inner block destroys the dialog before the next window opens. Any answer other
            // than 1 ends the talk with nothing sent.
            CDlgYesNo ask;
            ask.question = "Join Family";
            ask.questionText = format("Do you want to Join the Family %s.", family.getText());
            ask.doModal();
            if (ask.yesAnswer != 1) return;
        }
        char done[512];
        std::snprintf(done, sizeof done, "You have joined the family %s and have been rewared with %d gold.",
                      family.getText(), g.familyJoinReward);
        informationWindow("NPC Text Information", done);
        o.putByte(ClientMsgType::FAMILY_ACTION);
        o.pushString(family);
        o.pushInt(1);
        o.send();
    } else if (role < 5000) {
        // Roles 3001..4999 say nothing.
    } else if (role == PEACE_KEEPER) {
        informationWindow("NPC Text Information",
                          "I am the Peace Keeper.   Thou wilst not battle in my presence.");
    } else {
        questNpcTalk(record);
    }
}

// Serves two ranges of roles: below 5000 the NPC is identified by name, from 5000 on by number, so
// role 5012 is sent as 12.
void ClientMap::questNpcTalk(const MapNpc& record) {
    MsgBuffer& o = out();
    if (record.getRole() < 5000) {
        o.putByte(ClientMsgType::QUEST_TURN_IN);
        o.pushString(record.getName());
    } else {
        o.putByte(ClientMsgType::QUEST_TALK);
        o.pushInt(record.getRole() - 5000);
    }
    o.send();
}

// A bow fires from any distance and returns at once. Otherwise the target is remembered wherever
// it stands, but the blow is struck only if it is on one of the hero's four direct neighbours.
// isoMap must be set for that part; leftButtonDown checks it.
void ClientMap::attackSprite(QEL_BaseSprite* figure) {
    auto* target = dynamic_cast<ClientSprite*>(figure);
    ClientSprite* hero = heroSprite;
    if (!target || !hero || target == hero || target->isDead()) return;
    if (hero->hasBowCharacter()) {
        hero->sendMissileAttack(target);
        return;
    }
    // Cleared first, so a target out of reach ends up without a marker; the loop sets it again for
    // a neighbour.
    target->setMarkerShape(nullptr);
    hero->setAttackTarget(target);
    int hc = 0, hr = 0, tc = 0, tr = 0;
    hero->cellOf(hc, hr);
    target->cellOf(tc, tr);
    int cols[4] = {}, rows[4] = {};
    isoMap->getNeighbours4(hc, hr, cols, rows, 1);
    for (int i = 0; i < 4; ++i)
        if (cols[i] == tc && rows[i] == tr) {
            target->setMarkerShape(marker(ClientSprite::isAttacking() ? MARKER_ATTACKED : MARKER_TARGET));
            hero->meleeAttack();
            return;
        }
}

// A fine tile with a shape counts as an object unless it is the walk marker. The shape is compared
// as well as the cell, so an object placed on the target cell later is still recognised.
bool ClientMap::isGroundObject(int col, int row) const {
    if (!isoMap) return false;
    QEL_BaseShape* shape = isoMap->getTile(col, row, QEL_TiledMap::FINE);
    if (!shape) return false;
    // The walk marker is ours, not an object.
    return !(markerPlaced_ && col == clientGlobals().pathTargetX && row == clientGlobals().pathTargetY &&
             shape == marker(MARKER_WALK));
}

void ClientMap::pickUpAt(int col, int row) {
    if (!heroSprite || !isGroundObject(col, row)) return;
    int hc = 0, hr = 0;
    heroSprite->cellOf(hc, hr);
    // The hero must stand on the object or next to it; otherwise nothing is sent and no message is
    // shown.
    if (!(col == hc && row == hr) && !isoMap->isNeighbour(hc, hr, col, row)) return;
    MsgBuffer& o = out();
    o.putByte(ClientMsgType::PICK_UP_ITEM);
    o.pushInt(col);
    o.pushInt(row);
    o.pushInt(hc);
    o.pushInt(hr);
    o.send();
}

// Returns true over a ground object. This also sends hover messages and sets the cursor, so
// calling it has effects beyond the answer.
bool ClientMap::hoverGroundObject(int x, int y) {
    ClientGlobals& g = clientGlobals();
    if (!isoMap) return false;
    int fc = 0, fr = 0;
    isoMap->screenToTileFine(x, y, fc, fr);
    if (fc < 0 || fr < 0 || fc >= isoMap->getFineColumns() || fr >= isoMap->getFineRows()) {
        diagOut("MouseMove ---------- ERROR no tile at x,y\n %d %d\n", fc, fr);
        return false;
    }
    MsgBuffer& o = out();
    if (isGroundObject(fc, fr)) {
        o.putByte(ClientMsgType::TREASURE_HOVER_ON);
        o.pushInt(fc);
        o.pushInt(fr);
        o.send();
        hoverCol_ = fc, hoverRow_ = fr;
        hovering_ = true;
        g.cursorKind = CURSOR_OBJECT;
        return true;
    }
    // The pointer has already left the object, so the message names the remembered cell and not
    // the current one.
    if (hovering_) {
        o.putByte(ClientMsgType::TREASURE_HOVER_OFF);
        o.pushInt(hoverCol_);
        o.pushInt(hoverRow_);
        o.send();
        hovering_ = false;
    } else {
        g.cursorKind = CURSOR_NONE;
    }
    return false;
}

// ---- Walking ----

void ClientMap::walkToTile(int col, int row) {
    if (canEnterCell(col, row) && heroSprite) startPath(col, row);
}

// Besides answering, this drops the hero's effect animation, even when the cell is then refused. A
// cell byte of 0 means unwalkable, which is how closed map links stop the hero.
bool ClientMap::canEnterCell(int col, int row) {
    clientGlobals().heroEffectAnimation.reset();
    if (!isoMap || isoMap->getCellByte(col, row) == 0) return false;
    return figureOnCell(col, row) == nullptr;
}

// Blocks out a 20 by 50 window placed around the hero and shifted to stay on the map. On a large
// map a hero at (30, 100) gives column 20 and row 75, lowered to 74. pathGrid uses window
// coordinates, so callers subtract windowCol and windowRow, which are valid until the next call.
void ClientMap::fillPathGrid(int heroCol, int heroRow) {
    pathGrid->clearBlocked();
    int col0 = std::max(heroCol - WINDOW_COLS / 2, 0);
    int row0 = std::max(heroRow - WINDOW_ROWS / 2, 0);
    const int w = isoMap ? isoMap->getFineColumns() : 0, h = isoMap ? isoMap->getFineRows() : 0;
    // With 64 columns and the hero at 60, the window would start at 50 and overrun, so it starts
    // at 44. A map narrower than the window gives a negative start, and the cells outside are
    // blocked below.
    if (col0 + WINDOW_COLS - 1 >= w) col0 = w - WINDOW_COLS;
    if (row0 + WINDOW_ROWS - 1 >= h) row0 = h - WINDOW_ROWS;
    // An even first row gives each window row the same parity as its map row, which the half-tile
    // shift of odd rows depends on.
    if (row0 & 1) --row0;
    // The figures' cells, once for the whole window.
    std::vector<char> taken(static_cast<size_t>(WINDOW_COLS * WINDOW_ROWS), 0);
    if (isoMap) {
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = isoMap->firstSprite(it); s; s = isoMap->nextSprite(it)) {
            if (!dynamic_cast<QEL_EntitySprite*>(s)) continue;
            int c = 0, r = 0;
            cellOf(s, c, r);
            if (c >= col0 && c < col0 + WINDOW_COLS && r >= row0 && r < row0 + WINDOW_ROWS)
                taken[static_cast<size_t>((r - row0) * WINDOW_COLS + (c - col0))] = 1;
        }
    }
    for (int i = col0; i < col0 + WINDOW_COLS; ++i)
        for (int j = row0; j < row0 + WINDOW_ROWS; ++j) {
            // Without an isoMap w and h are 0, so every cell counts as outside and the test below
            // stops before using the pointer.
            const bool outside = i < 0 || j < 0 || i >= w || j >= h;
            if (outside || isoMap->getCellByte(i, j) == 0 ||
                taken[static_cast<size_t>((j - row0) * WINDOW_COLS + (i - col0))])
                pathGrid->setBlocked(j - row0, i - col0);
        }
    windowCol = col0;
    windowRow = row0;
}

// Plans in window coordinates, turns the result into map cells, trims the end, moves the walk
// marker and leaves the path in heroPath.
void ClientMap::startPath(int col, int row) {
    ClientGlobals& g = clientGlobals();
    pathTargetCol = col;
    pathTargetRow = row;
    ClientSprite::setAttacking(0);
    // The old path is replaced before anything can fail, so an unreachable target leaves an empty
    // path and not the previous one.
    g.heroPath = std::make_unique<QEL_Path>();
    if (!heroSprite || !isoMap) return;
    int hc = 0, hr = 0;
    heroSprite->cellOf(hc, hr);
    fillPathGrid(hc, hr);
    // The path grid takes the row before the column, the reverse of the order used for map cells.
    const int cost =
        pathGrid->findPath(hr - windowRow, hc - windowCol, row - windowRow, col - windowCol, 100);
    if (cost < 0) {
        diagOut("startPath() ---------- failed to build path...\n");
        return;
    }
    if (col == hc && row == hr) return;
    QEL_Path& path = *g.heroPath;
    int r = -1, c = -1;
    // The walk back runs from the target to the hero and ends with (-1, -1). Adding each cell at
    // the head turns the order round, so the path starts at the hero.
    pathGrid->startWalkBack(r, c);
    if (r == -1 && c == -1) diagOut("CANNOT FIND PATH!\n");
    while (!(r == -1 && c == -1)) {
        path.addHead(c + windowCol, r + windowRow);
        pathGrid->nextWalkBack(r, c);
    }
    // Cells taken by a figure are cut from the end until the path stops on a free one. The hero's
    // own cell is exempt, since he is the figure standing there.
    int lc = 0, lr = 0;
    while (path.getLast(lc, lr) && figureOnCell(lc, lr) && !(lc == hc && lr == hr)) path.removeTail();
    if (path.isEmpty()) {
        diagOut("startPath() ---------- no acceptable stopping place found...\n");
        return;
    }
    path.getLast(lc, lr);
    // The marker leaves only a cell it was put on, and only while the cell still shows it: the
    // server may have put an object there since.
    if (markerPlaced_ && markerMap_ == isoMap.get() &&
        isoMap->getTile(g.pathTargetX, g.pathTargetY, QEL_TiledMap::FINE) == marker(MARKER_WALK))
        isoMap->setTile(g.pathTargetX, g.pathTargetY, QEL_TiledMap::FINE, nullptr);
    isoMap->setTile(lc, lr, QEL_TiledMap::FINE, marker(MARKER_WALK));
    // These fields and pathTargetX and pathTargetY must change together with the tile. If they
    // fell out of step, isGroundObject would take the marker for an object and the next path could
    // not remove it.
    markerPlaced_ = true;
    markerMap_ = isoMap.get();
    selectActiveView();
    g.pathTargetX = lc;
    g.pathTargetY = lr;
    heroSprite->stopWalking();
    // The head is the cell the hero already stands on, so the first step left is a real move. A
    // path trimmed back to that cell becomes empty here.
    path.removeHead();
    if (path.isEmpty()) diagOut("startPath() ---------- path is empty!!!!...\n");
}

// Walks straight to the cell's screen position without planning a path or testing whether the cell
// is free.
void ClientMap::moveHeroTo(int col, int row) {
    if (!activeView || !isoMap || !heroSprite) return;
    int x = 0, y = 0;
    isoMap->tileToScreenFine(col, row, x, y);
    heroSprite->walkTo(x, y, 0);
}

bool ClientMap::cellToView(int col, int row, int& x, int& y) const {
    x = y = 0;
    if (!activeView || !isoMap) return false;
    // Odd rows are shifted by half a tile and each row is half a tile high. With 64 by 32 tiles,
    // cell (3, 5) lies at map point (224, 80).
    const int mx = col * isoMap->getTileWidth() + ((row & 1) ? isoMap->getTileWidth() / 2 : 0);
    const int my = row * isoMap->getTileHeight() / 2;
    activeView->mapToScreen(mx, my, x, y);
    return true;
}

// The isoMap test has to stay first, because the cell byte is read through it.
bool ClientMap::isFreeCell(int col, int row) const {
    return isoMap && isoMap->getCellByte(col, row) != 0 && !figureOnCell(col, row) &&
           !isGroundObject(col, row);
}

// Tries eight cells around the hero and takes the first that is on the map, free, well inside the
// view and reachable. col and row are written only on success. The search reuses pathGrid and
// moves the window, but leaves heroPath alone.
bool ClientMap::freeCellNear(int distance, int& col, int& row) {
    if (!heroSprite || !isoMap || !activeView) return false;
    int hc = 0, hr = 0;
    heroSprite->cellOf(hc, hr);
    const QEL_Widget* area = activeView->getDrawingAreaWidget();
    const int w = area ? area->getWidth() : 0, h = area ? area->getHeight() : 0;
    int ax = 0, ay = 0;
    activeView->mapToScreen(0, 0, ax, ay);
    // Row offsets are doubled because rows are half a tile high: distance 3 tries (3, 0) sideways
    // and (0, 6) vertically. The order is the preference, with straight directions before diagonal
    // ones.
    const int offsets[][2] = {{distance, 0},
                              {-distance, 0},
                              {0, 2 * distance},
                              {0, -2 * distance},
                              {distance, 2 * distance},
                              {-distance, 2 * distance},
                              {distance, -2 * distance},
                              {-distance, -2 * distance}};
    for (const auto& o : offsets) {
        const int c = hc + o[0], r = hr + o[1];
        if (c < 0 || r < 0 || c >= isoMap->getFineColumns() || r >= isoMap->getFineRows()) continue;
        if (!isFreeCell(c, r)) continue;
        int x = 0, y = 0;
        cellToView(c, r, x, y);
        // Adding the scroll to where map point (0, 0) appears gives the corner of the visible
        // area. Cells within 24 pixels of an edge are refused. Without a drawing area w and h are
        // 0 and no cell passes.
        const int sx = ax + activeView->getScrollX(), sy = ay + activeView->getScrollY();
        if (x < sx + 24 || y < sy + 24 || x >= sx + w - 24 || y >= sy + h - 24) continue;
        fillPathGrid(hc, hr);
        if (pathGrid->findPath(hr - windowRow, hc - windowCol, r - windowRow, c - windowCol, 100) <= 0)
            continue;
        col = c, row = r;
        return true;
    }
    return false;
}

// ---- Spells ----

void ClientMap::rightButtonDown(int x, int y) {
    ClientGlobals& g = clientGlobals();
    ClientSprite* hero = heroSprite;
    if (linkTransit == 1 || !activeView || !isoMap || !hero || hero->isDead()) return;
    // Copied on every right click, so a click with nothing selected also clears the spell being
    // cast.
    g.castingSpell = g.selectedSpell;
    ClientGem* spell = g.castingSpell;
    if (!spell) {
        diagOut("Can not cast spell spell not selected\n");
        return;
    }
    // Only gems are tied to an element and checked for mana here; potions, herbs and other kinds
    // go straight on.
    if (spell->kind == KIND_GEM) {
        const int e = elementOfClass(g.hero ? g.hero->heroClass : 0);
        if (spell->element != e && spell->element != UNIVERSAL_ELEMENT) {
            char buf[512];
            // Element names start at entry 1 of their table, so element 0 is read from entry 1.
            std::snprintf(buf, sizeof buf, "Your element type is %s. This Spell is of element type %s",
                          text(ELEMENT_NAMES, e + 1), text(ELEMENT_NAMES, spell->element + 1));
            informationWindow("Spell Information", buf);
            return;
        }
        const int mana = g.hero ? g.hero->manaPoints : 0;
        if (mana < spell->manaCost) {
            // The setting controls only the explanation; the cast is refused either way.
            if (g.showManaWin == 1) {
                char buf[512];
                std::snprintf(buf, sizeof buf, "Cost of this spell is %d Mana. You only have %d Mana",
                              spell->manaCost, mana);
                informationWindow("Spell Information", buf);
            }
            return;
        }
    }
    hero->cancelAttack();
    // Stays set when no figure is under the pointer; the next left click puts it back to 0.
    hero->castMode = 1;
    if (QEL_BaseSprite* figure = spriteUnderPointer(x, y)) castSpellAt(figure);
}

void ClientMap::castSpellAt(QEL_BaseSprite* figure) {
    ClientGlobals& g = clientGlobals();
    auto* target = dynamic_cast<ClientSprite*>(figure);
    ClientSprite* hero = heroSprite;
    if (!target || target->isDead() || !hero) return;
    // A hero whose spell is not ready may still cast on himself, provided a spell is chosen.
    if (hero->spellReady == 0 && !(target == hero && g.castingSpell)) return;
    // -1 stands for no spell and matches neither kind below, so the cast request still goes out.
    const int kind = g.castingSpell ? g.castingSpell->kind : -1;
    if ((kind == KIND_POTION || kind == KIND_HERB) && target != hero) {
        informationWindow("Herb & Potion Information", "You can use Herbs and Potions only on yourself.");
        return;
    }
    hero->sendCastSpell(target);
}

// ---- The pointer moving ----

void ClientMap::pointerMoved(int x, int y) {
    // A negative x asks for a fresh look at the last known position, for when the map changed
    // under a resting pointer. Any other x is remembered for that purpose.
    if (x < 0) {
        x = pointerX, y = pointerY;
    } else {
        pointerX = x, pointerY = y;
    }
    if (!activeView || !isoMap) return;
    ClientGlobals& g = clientGlobals();
    QEL_BaseSprite* figure = spriteUnderPointer(x, y);
    const int sx = activeView->getScrollX(), sy = activeView->getScrollY();
    if (!figure) {
        // Must come before hoverGroundObject: it resets the cursor, and would otherwise wipe out
        // the object cursor set there.
        unmarkTarget();
        hoverGroundObject(x, y);
        showLinkTooltip(x, y);
        activeView->hideTextLines();
        return;
    }
    if (figure->getSpriteId() == -1) {
        auto* npc = dynamic_cast<NPCSprite*>(figure);
        if (npc && npc->mapNpc) activeView->showText(npc->mapNpc->getName(), 1, x - sx - 20, y - sy - 8);
        return;
    }
    markTarget(figure);
    auto* cs = dynamic_cast<ClientSprite*>(figure);
    if (!cs) {
        diagOut("Bad sprite\n");
        return;
    }
    // Figures of kind 0 and 1 each have their own display setting. With the setting off, or for
    // another kind, the function returns without touching the text lines.
    std::string line2;
    if (cs->kind == 0 && g.showChar == 1)
        line2 = "Level " + std::to_string(cs->level) + " - BP " + std::to_string(cs->bodyPoints);
    else if (cs->kind == 1 && g.showMon == 1)
        line2 = "Monster| BP " + std::to_string(cs->bodyPoints);
    else
        return;
    activeView->showTextLines(cs->name, line2.c_str(), "", 0, x - sx - 40, y - sy - 75);
}

// Chooses marker and cursor from distance, chosen spell and weapon. A figure that is already
// marked is left as it is, so repeated pointer moves over it change nothing.
void ClientMap::markTarget(QEL_BaseSprite* figure) {
    ClientSprite* hero = heroSprite;
    if (!hero || !figure) return;
    int hc = 0, hr = 0;
    hero->cellOf(hc, hr);
    const int d = tileDistance(figure, hc, hr);
    auto* target = dynamic_cast<ClientSprite*>(figure);
    if (figure->getSpriteId() == -1 || figure->getSpriteId() == markedSpriteId || !target) return;
    unmarkTarget();
    ClientGlobals& g = clientGlobals();
    // The rounded distance is only a first filter; the target must also be one of the four direct
    // neighbours to get the melee cursor.
    if (d < 2 && target != hero) {
        int tc = 0, tr = 0, cols[4] = {}, rows[4] = {};
        target->cellOf(tc, tr);
        isoMap->getNeighbours4(hc, hr, cols, rows, 1);
        for (int i = 0; i < 4; ++i) {
            if (cols[i] != tc || rows[i] != tr) continue;
            if (target->isDead()) {
                target->setMarkerShape(nullptr);
                return;
            }
            target->setMarkerShape(marker(ClientSprite::isAttacking() ? MARKER_ATTACKED : MARKER_TARGET));
            targetMarked = 1;
            markedSpriteId = target->getSpriteId();
            setCursorMode(CURSOR_MELEE, 1);
            break;
        }
    }
    // Also reached after the melee case. A neighbour keeps the melee cursor if the hero has no
    // bow, while a bow replaces it with the missile cursor. A chosen spell takes precedence from
    // distance 2 on, and on the hero himself.
    int kind;
    if (g.castingSpell && (d > 1 || target == hero))
        kind = CURSOR_SPELL;
    else if (!hero->hasBowCharacter() || target == hero)
        return;
    else
        kind = CURSOR_MISSILE;
    target->setMarkerShape(marker(MARKER_TARGET));
    targetMarked = 1;
    markedSpriteId = target->getSpriteId();
    setCursorMode(kind, 1);
}

// The cursor is reset even when nothing is marked. The marked figure is found again by its id,
// because only the id is kept.
void ClientMap::unmarkTarget() {
    clientGlobals().cursorKind = CURSOR_NONE;
    if (targetMarked != 1 || !isoMap) return;
    auto* marked = dynamic_cast<ClientSprite*>(isoMap->findSprite(markedSpriteId));
    if (!marked) return;
    targetMarked = 0;
    markedSpriteId = -1;
    marked->setMarkerShape(nullptr);
}

// Any kind outside 1 to 3, or on other than 1, gives the plain cursor.
void ClientMap::setCursorMode(int kind, int on) {
    clientGlobals().cursorKind = on == 1 && kind >= 1 && kind <= 3 ? kind : CURSOR_NONE;
}

// ---- The map-link tooltip ----

void ClientMap::showLinkTooltip(int x, int y) {
    if (!isoMap || !activeView) return;
    int cc = 0, cr = 0;
    isoMap->screenToTileCoarse(x, y, cc, cr);
    // The link is found by its coarse cell, but the text is cached by the finer one. An empty text
    // falls through and hides the tooltip.
    if (findLink(cc, cr)) {
        int fc = 0, fr = 0;
        isoMap->screenToTileFine(x, y, fc, fr);
        const QEL_String& tip = linkTooltipText(x, y, fc, fr);
        if (tip.length() > 0) {
            activeView->showText(tip, 1, 10, 10);
            return;
        }
    }
    activeView->hideText();
}

// The text is rebuilt only when the pointer enters another fine cell. The result refers to a
// member that a later call overwrites, so it should be used at once.
const QEL_String& ClientMap::linkTooltipText(int x, int y, int fc, int fr) {
    if (fc == tooltipCol_ && fr == tooltipRow_) return linkTooltip;
    tooltipCol_ = fc, tooltipRow_ = fr;
    int cc = 0, cr = 0;
    if (isoMap) isoMap->screenToTileCoarse(x, y, cc, cr);
    const MapLink* link = isoMap ? findLink(cc, cr) : nullptr;
    const ClientHero* hero = clientGlobals().hero.get();
    const bool member = hero && hero->familyValue != 0;
    const QEL_String family = hero ? hero->familyName : QEL_String();
    // Only the first matching requirement is named: a link with minLevel 5 and a password shows
    // the level. The level, password and riddle texts appear whether or not the hero already
    // qualifies; only the family texts look at him.
    if (!link)
        linkTooltip = "";
    else if (link->minLevel > 0)
        linkTooltip = format("Must be level %d to enter", link->minLevel).c_str();
    else if (link->password.length() > 0)
        linkTooltip = "Password.";
    else if (link->riddleFlag != 0)
        linkTooltip = "Riddle.";
    else if (link->maxLevel > 0)
        linkTooltip = format("Must be less than level %d to enter", link->maxLevel).c_str();
    else if (link->familyRequired != 0 && !member)
        linkTooltip = "Must belong to a family to enter.";
    else if (link->familyName.length() > 0 && !(link->familyName == family))
        linkTooltip = format("Must belong to the %s family to enter.", link->familyName.getText()).c_str();
    else if (link->className.length() > 0)
        linkTooltip = format("Must be a %s to enter", text(CLASS_NAMES, link->classNumber + 1)).c_str();
    else
        linkTooltip = "";
    return linkTooltip;
}
