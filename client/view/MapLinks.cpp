// The map links of the shown map: their record, labels and lock icons, which of them the hero
// may pass (the closed ones are unwalkable and the server is told of them), the prompts for a
// closed link, and the road through an open one.
#include <algorithm>
#include <cctype>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/LockDialogs.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/MapLink.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

namespace {

constexpr int ICON_RIDDLE = 9, ICON_PASSWORD = 8, ICON_REQUIREMENT = 10;

// The position in this list is the class number that checkMapLinks compares with heroClass, so
// reordering the names changes which heroes a link admits.
const char* const CLASS_NAMES[] = {"knight",     "paladin",  "reaver", "power mage", "fire mage",
                                   "earth mage", "air mage", "elf",    "mentor",     "mrem"};
const char* const RACE_NAMES[] = {"human", "elf", "mrem"};

// Writes the type byte, then the integers in list order; an empty list sends the type alone.
void send(int type, std::initializer_list<int> values) {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(type);
    for (int v : values) out.pushInt(v);
    out.send();
}

// Works on a copy. The cast to unsigned char is needed because tolower is undefined for negative
// char values.
QEL_String lowered(const QEL_String& text) {
    std::string s = text.getText();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return QEL_String(s.c_str());
}

int indexOf(const QEL_String& text, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (text == names[i]) return i;
    return -1;
}

const ClientHero* hero() {
    return clientGlobals().hero.get();
}

}  // namespace

MapLink::MapLink(int col, int row, const QEL_String& name, const QEL_String& destMap,
                 const QEL_String& destLink)
    : col(col), row(row), name(name), destMap(destMap), destLink(destLink) {}

// An empty text leaves classNumber at 0, which is also the knight's index, so className.length()
// has to be tested before the number is used.
void MapLink::setClassText(const QEL_String& text) {
    className = lowered(text);
    classNumber = 0;
    if (className.length() == 0) return;
    const int n = indexOf(className, CLASS_NAMES, 10);
    if (n < 0)
        className = UNRECOGNIZED;
    else
        classNumber = n;
}

void MapLink::setRaceText(const QEL_String& text) {
    raceName = lowered(text);
    raceNumber = 0;
    if (raceName.length() == 0) return;
    const int n = indexOf(raceName, RACE_NAMES, 3);
    if (n < 0)
        raceName = UNRECOGNIZED;
    else
        raceNumber = n;
}

// The record is one cell number, eleven strings and ten integers, in that order. Everything is
// read before anything is judged, so a record that yields no link still reports its length and the
// caller can step over it. A short record returns 0 and leaves link untouched.
int MapLink::readFromMessage(const unsigned char* at, int available, const QEL_TiledMap* map, MapLink& link,
                             bool& made) {
    made = false;
    MsgReadCursor c(at, available);
    int cell = 0;
    QEL_String s[11];
    int v[10] = {};
    if (!readInt(c, cell)) return 0;
    for (QEL_String& text : s)
        if (!readString(c, text)) return 0;
    for (int& value : v)
        if (!readInt(c, value)) return 0;
    const int n = static_cast<int>(c.at - at);
    if (!map) return n;
    const long cells = static_cast<long>(map->getFineColumns()) * map->getFineRows();
    const int width = map->getCoarseColumns();
    // The width test also guards the division below. With 50 coarse columns, cell 123 becomes
    // column 23, row 2.
    if (cell < 0 || cell >= cells || width <= 0) return n;
    link = MapLink(cell % width, cell / width, s[0], s[1], s[2]);
    link.spareValue = v[0];
    link.keyFlag = v[1];
    link.riddleFlag = v[2];
    link.minLevel = v[3];
    link.maxLevel = v[4];
    link.familyRequired = v[5];
    link.riddleId = v[6];
    link.trapSpells[0] = v[7];
    link.trapSpells[1] = v[8];
    link.trapSpells[2] = v[9];
    link.altDestMap = s[3];
    link.altDestLink = s[4];
    link.familyName = s[5];
    link.setClassText(s[6]);
    link.setRaceText(s[7]);
    link.password = s[8];
    link.keyColour = s[9];
    made = true;
    return n;
}

// Fine coordinates run at twice the coarse ones, with odd coarse rows shifted by one fine column:
// coarse (3, 5) has its centre at fine (7, 10).
void ClientMap::linkCentre(const MapLink& link, int& fx, int& fy) const {
    fx = 2 * link.col + (link.row & 1);
    fy = 2 * link.row;
}

// Expects message to point at the type byte, which is why one is skipped on reading and added
// again to the result. A return of 0 means the record was incomplete.
int ClientMap::addMapLink(const unsigned char* message, int available) {
    MapLink link;
    bool made = false;
    const int n = MapLink::readFromMessage(message + 1, available - 1, loadingMap.get(), link, made);
    if (n <= 0) return 0;
    // made is set only when a map was passed in, so loadingMap is not null inside this block.
    if (made) {
        // The first match wins: a link with both a riddle and a password shows the riddle icon. A
        // link with only a race text or a required family membership gets none.
        const int icon = link.riddleFlag != 0         ? ICON_RIDDLE
                         : link.password.length() > 0 ? ICON_PASSWORD
                         : link.familyName.length() > 0 || link.className.length() > 0 || link.minLevel > 0 ||
                                 link.maxLevel > 0
                             ? ICON_REQUIREMENT
                             : -1;
        ClientGlobals& g = clientGlobals();
        if (icon >= 0) loadingMap->setObjectTile(link.col, link.row, interfaceShape(icon));
        static const MGL_Color red("red");
        loadingMap->setLabel(link.col, link.row, link.name, g.fontTms15, red);
        mapLinks.insert(mapLinks.begin(), link);
    }
    return n + 1;
}

// Makes the centre and its neighbours walkable again, which undoes an earlier closeMapLink.
// Neighbour entries with a negative column are skipped.
void ClientMap::reopenLinkCells(const MapLink& link) {
    if (!isoMap) return;
    int X = 0, Y = 0;
    linkCentre(link, X, Y);
    isoMap->setCellByte(X, Y, 1);
    int cols[8] = {}, rows[8] = {};
    isoMap->getNeighbours8(X, Y, cols, rows, 1);
    for (int i = 0; i < 8; ++i)
        if (cols[i] >= 0) isoMap->setCellByte(cols[i], rows[i], 1);
}

// Only the centre cell becomes unwalkable here; the eight cells around it keep the value
// reopenLinkCells gave them. The server is told even when there is no isoMap.
void ClientMap::closeMapLink(const MapLink& link) {
    int X = 0, Y = 0;
    linkCentre(link, X, Y);
    if (isoMap) isoMap->setCellByte(X, Y, 0);
    send(ClientMsgType::UNLOCK_TILE, {X, Y});
}

// Rebuilds the closed state from nothing, link by link. In the chain below, continue leaves a link
// open, while a branch that falls through closes it. Without a hero the checks run with level 0,
// an empty family and class 0.
void ClientMap::checkMapLinks() {
    ClientGlobals& g = clientGlobals();
    g.closedLinkCells.clear();
    if (mapLinks.empty()) {
        diagOut("MapLinks are empty Error\n");
        return;
    }
    // Has to go out before the loop, because closeMapLink then reports the closed cells one at a
    // time.
    send(ClientMsgType::CLEAR_UNLOCKED_TILES, {});
    const ClientHero* h = hero();
    const int level = h ? h->stats[ClientHero::LEVEL] : 0;
    const QEL_String family = h ? h->familyName : QEL_String();
    const int heroClass = h ? h->heroClass : 0;
    for (const MapLink& link : mapLinks) {
        // Links with a first trap spell are passed over entirely: their cells are neither reopened
        // nor closed.
        if (link.trapSpells[0] > 0) continue;
        // Reopening comes before the checks, so a link closed last time becomes walkable once the
        // hero meets its requirement.
        reopenLinkCells(link);
        bool list = true;
        // These links are closed but not listed, so isNearClosedLink does not report them. A level
        // 8 hero at minLevel 10 gets this case; a level 25 hero at maxLevel 20 gets the next one,
        // which is closed and listed.
        if (link.trapSpells[1] > 0 || link.trapSpells[2] > 0 || level < link.minLevel)
            list = false;
        else if (link.maxLevel > 0 && link.maxLevel < level)
            ;
        else if (link.password.length() > 0)
            ;
        else if (link.riddleFlag != 0)
            ;
        else if (link.familyName.length() > 0) {
            // Reached only without a password or riddle, so a link that has a password as well as
            // a family stays closed even to members of that family.
            if (link.familyName == family) continue;
        } else if (link.className.length() > 0) {
            if (link.classNumber == heroClass) continue;
        } else {
            continue;
        }
        closeMapLink(link);
        if (list) g.closedLinkCells.emplace_back(link.col, link.row);
    }
}

void ClientMap::openMapLink(const MapLink& link) {
    // As a passed skill check, and the lock icon goes with the listed cell.
    ClientGlobals& g = clientGlobals();
    // Looked up before openMapLinkAt, so that the answer does not depend on what that call does to
    // the list.
    const auto cell = std::make_pair(link.col, link.row);
    const bool listed =
        std::find(g.closedLinkCells.begin(), g.closedLinkCells.end(), cell) != g.closedLinkCells.end();
    openMapLinkAt(link.col, link.row);
    if (listed && isoMap) isoMap->setObjectTile(link.col, link.row, nullptr);
}

// The two checks are independent: a link with both a password and a riddle opens the password
// dialog and also requests the riddle. Neither is repeated while its own dialog is open.
void ClientMap::promptPasswordOrRiddle(int col, int row, int clickX, int clickY) {
    (void)clickX, (void)clickY;
    MapLink* link = findLink(col, row);
    if (!link) return;
    ClientGlobals& g = clientGlobals();
    if (link->password.length() > 0 && g.dlgPassword && !g.dlgPassword->isOpen()) {
        hubCall("CDlgPassword.setLock " + std::to_string(col) + " " + std::to_string(row));
        g.dlgPassword->setLock(link->password.getText(), col, row);
        g.dlgPassword->create();
    }
    if (link->riddleFlag != 0 && !(g.dlgRiddle && g.dlgRiddle->isOpen()))
        send(ClientMsgType::REQUEST_RIDDLE, {link->riddleId, col, row});
}

bool ClientMap::isNearClosedLink(int x, int y) {
    const ClientHero* h = hero();
    if (const MapLink* own = findLink(x, y))
        if (own->familyName.length() > 0 && h && own->familyName == h->familyName) return false;
    for (auto [col, row] : clientGlobals().closedLinkCells) {
        // Same conversion as linkCentre, since closedLinkCells holds coarse cells while x and y
        // are compared as fine ones. The centre or any of its eight neighbours counts as near.
        const int X = 2 * col + (row & 1), Y = 2 * row;
        if (x == X && y == Y) return true;
        if (!isoMap) continue;
        int cols[8] = {}, rows[8] = {};
        isoMap->getNeighbours8(X, Y, cols, rows, 1);
        for (int i = 0; i < 8; ++i)
            if (cols[i] == x && rows[i] == y) return true;
    }
    return false;
}

void ClientMap::followMapLink(const MapLink& link) {
    ClientGlobals& g = clientGlobals();
    // While this is 1, both mouse button handlers return early, so the hero gets no new orders
    // during the change of map.
    linkTransit = 1;
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::FOLLOW_MAP_LINK);
    out.pushString(link.name);
    out.send();
    g.pendingAction = ClientMsgType::GAME_COMMAND_MAP_LINK;
    g.pendingX = 0;
    g.pendingY = 0;
    g.pendingMap = link.name;
    g.pendingText = link.altDestLink;
}

namespace {
// The lock dialogs' way back to the map shown now. A dialog names its link by the map's number
// and the link's cell (the map's links move as links are added, and go with the map): an answer
// for a map no longer shown, or a map holding no link there, opens nothing.
class ShownMapLinks final : public LinkOpener {
public:
    int shownMap() const override {
        const ClientMap* map = existingClientMap();
        return map ? map->linkSet() : -1;
    }
    void openMapLink(int mapNumber, int col, int row) override {
        ClientMap* map = shown(mapNumber);
        if (const MapLink* link = map ? map->findMapLinkAt(col, row) : nullptr) map->openMapLink(*link);
    }
    void openMapLinkAt(int mapNumber, int x, int y) override {
        if (ClientMap* map = shown(mapNumber)) map->openMapLinkAt(x, y);
    }
    void promptPasswordOrRiddle(int mapNumber, int x, int y, int clickX, int clickY) override {
        if (ClientMap* map = shown(mapNumber)) map->promptPasswordOrRiddle(x, y, clickX, clickY);
    }

private:
    // Null when there is no map or its number differs from the dialog's; the callers then do
    // nothing.
    static ClientMap* shown(int mapNumber) {
        ClientMap* map = existingClientMap();
        return map && map->linkSet() == mapNumber ? map : nullptr;
    }
};
}  // namespace

// The opener is built on the first call and holds no state, so the reference may be kept.
LinkOpener& shownMapLinks() {
    static ShownMapLinks opener;
    return opener;
}
