/*
 * Owns the state shared by the whole server: settings, data tables, connected clients and the
 * cleanup of idle regions. The first server built becomes the live one that instance() and
 * gameServer() hand out. Incoming frames are checked and expanded on the calling thread, then
 * passed on as a ClientMsg, while table loads and saves are queued as time requests. Two locks
 * guard the clients: the time request queue lock, taken first, keeps dispatch away while a client
 * is deleted, and clientTableMutex covers the table itself.
 */
#include "server/world/GameServer.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/PacketCompressor.h"
#include "qel/foundation/PathFinder.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsg.h"
#include "server/net/ServedClient.h"
#include "server/world/CRegen.h"
#include "server/world/MonsterSourceTypes.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// Holds the first server built until that server is destroyed. It is atomic because both claiming
// and clearing it are compare-and-exchange steps.
std::atomic<GameServer*> liveServer{nullptr};

// Installed as the base path provider by the live server. The text belongs to that server's
// baseDir; without a server the path is empty.
const char* liveBaseDir() {
    GameServer* server = liveServer.load();
    return server ? server->baseDir.getText() : "";
}

}  // namespace

// Callback target for the four table requests, told apart by code. The plain jobs report at most a
// log line, while the checked ones pass their result to a done function. Each job has its own time
// request, so a reload and a save can be pending side by side.
struct GameServer::TableJobs : QEL_Callback {
    enum { RELOAD = 1, SAVE = 2, CHECKED_RELOAD = 3, CHECKED_SAVE = 4 };
    explicit TableJobs(GameServer& s) : server(s) {}
    void callback(int code) override {
        if (code == RELOAD) {
            server.dataTables.loadAll();
        } else if (code == SAVE && !server.dataTables.saveAll()) {
            diagOut("Error: the numeric tables were not all saved\n");
        } else if (code == CHECKED_RELOAD) {
            bool all = server.reloadAllTables();
            if (auto done = take(reloadDone)) done(all);
        } else if (code == CHECKED_SAVE) {
            std::vector<int> unsaved = server.saveAllTables();
            if (auto done = take(saveDone)) done(std::move(unsaved));
        }
    }
    template <class F>
    F take(F& slot) {
        // Emptying the slot as it is read makes a done function run at most once per request. The
        // lock ends with this method, before the function is called, so a done function may itself
        // request another reload or save without blocking on doneMutex.
        std::lock_guard<std::mutex> guard(doneMutex);
        return std::exchange(slot, F());
    }
    GameServer& server;
    QEL_TimeReq reload, save, checkedReload, checkedSave;
    // Set by the console's thread, taken by the world thread.
    std::mutex doneMutex;
    std::function<void(bool)> reloadDone;
    std::function<void(std::vector<int>)> saveDone;
};

GameServer::GameServer(const ServerSettings& settings) : tableJobs_(std::make_unique<TableJobs>(*this)) {
    connectQueue.reserve(64);
    mapsMovingTo.reserve(64);
    mapsMovingFrom.reserve(64);
    chatLog.reserve(64);
    pathFinder = std::make_unique<QEL_PathFinder>(30, 50);
    applySettings(settings);

    GameServer* expected = nullptr;
    // Only a server that finds the slot empty claims it. A second one still applies its settings
    // and loads its tables, but installs no path provider and is not returned by instance().
    if (liveServer.compare_exchange_strong(expected, this)) {
        setBasePathProvider(liveBaseDir);
    } else {
        diagErr("Error: a second GameServer was built; the first one stays the live server\n");
    }
    // The tables load once baseDir is known, so a server built for a test reads its own folder.
    dataTables.loadAll();
}

GameServer::~GameServer() {
    {
        // Clients still in the table go with the server; no pass may be using them.
        std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
        std::vector<int> keys;
        std::vector<ServedClient*> clients;
        {
            std::lock_guard<CriticalSection> guard(clientTableMutex);
            for (int b = 0; b < clientTable.getBucketCount(); ++b) {
                for (ListItem* i = clientTable.bucket(b).first(); i; i = i->getNext()) {
                    auto* item = static_cast<QEL_HashTable::HashItem*>(i);
                    keys.push_back(item->key);
                    clients.push_back(static_cast<ServedClient*>(item->value));
                }
            }
            // Removal waits until the walk is over, because taking items out during it would
            // change the lists being walked. The clients themselves are deleted after the mutex is
            // released, with the queue lock still held.
            for (int key : keys) clientTable.remove(key);
        }
        for (ServedClient* c : clients) delete c;
    }
    // The world goes with the live server (the world thread has stopped by now).
    if (liveServer.load() == this) ShapeMaps::unloadAll();
    // The sources of the maps pointed at the types; they are gone now.
    delete regen;
    regen = nullptr;
    delete monsterSourceTypes;
    monsterSourceTypes = nullptr;
    // Cleared only after the world has been unloaded, so code that runs during the unloading still
    // finds the server through instance(). The exchange fails for a server that never was the live
    // one, which leaves the slot and the path provider as they are.
    GameServer* expected = this;
    if (liveServer.compare_exchange_strong(expected, nullptr)) setBasePathProvider(nullptr);
}

GameServer* GameServer::instance() {
    return liveServer.load();
}

// For callers that cannot go on without a server: it logs and aborts instead of returning null as
// instance() does.
GameServer& gameServer() {
    GameServer* server = liveServer.load();
    if (!server) {
        diagErr("Error: the game server was used before it was built\n");
        abort();
    }
    return *server;
}

// Must run before the data tables load, since it sets baseDir. Values are copied as they come,
// except the two requirement tables, which are checked for size.
void GameServer::applySettings(const ServerSettings& s) {
    playerLimit.store(s.playerLimit);
    listenPort = s.listenPort;
    saveOnDisconnect = s.saveOnDisconnect;
    goAwayText = s.goAwayText.c_str();
    noBusinessText = s.noBusinessText.c_str();
    findQuestGiverText = s.findQuestGiverText.c_str();
    gui = s.gui;
    baseDir = s.baseDir.c_str();
    serverName = s.serverName.c_str();
    serverPassword = s.serverPassword.c_str();
    worldInfo = s.worldInfo.c_str();
    messageOfTheDay = s.messageOfTheDay.c_str();
    gmName = s.gmName.c_str();
    gmEmail = s.gmEmail.c_str();
    webPage = s.webPage.c_str();
    mapsDir = s.mapsDir.c_str();
    startMap = s.startMap.c_str();
    startX = s.startX;
    startY = s.startY;
    minLevel = s.minLevel;
    maxLevel = s.maxLevel;
    playerKilling = s.playerKilling;
    heroSpeed = s.heroSpeed;
    heroAttackTime = s.heroAttackTime;
    bpRegenSeconds = s.bpRegenSeconds;
    manaRegenSeconds = s.manaRegenSeconds;
    monsterMoveTime1 = s.monsterMoveTime1;
    monsterMoveTime2 = s.monsterMoveTime2;
    monsterMultiplier = s.monsterMultiplier;
    panicPenaltyLevel = s.panicPenaltyLevel;
    monstersHeal = s.monstersHeal;
    joinFamilyReward = s.joinFamilyReward;
    leaveFamilyCost = s.leaveFamilyCost;
    dropAllWhenKilled = s.dropAllWhenKilled;
    killedDropSetting = s.killedDropSetting;
    dropRandomWhenKilled = s.dropRandomWhenKilled;
    saveWhenKilled = s.saveWhenKilled;
    cleanupPeriod = s.cleanupPeriod;
    debugCommands = s.debugCommands;
    clientEditing = s.clientEditing;
    buyBackMaxPercent = s.buyBackMaxPercent;
    buyBackMinPercent = s.buyBackMinPercent;
    TreasureSettings::applyConsoleDistribution(treasure.mapDistribution, s.mapTreasureDistribution);
    TreasureSettings::applyConsoleDistribution(treasure.monsterDistribution, s.monsterTreasureDistribution);
    // The target is a fixed array, so a list is copied only when it has exactly the expected
    // number of rows. A list of any other size leaves the rows as they were.
    if (s.armorRequirements.size() == ARMOR_REQUIREMENT_ROWS) {
        std::copy(s.armorRequirements.begin(), s.armorRequirements.end(), treasure.armor);
    }
    if (s.shieldRequirements.size() == SHIELD_REQUIREMENT_ROWS) {
        std::copy(s.shieldRequirements.begin(), s.shieldRequirements.end(), treasure.shield);
    }
}

// Returns the entry just as the table holds it, even with id 0; findClient() drops such an entry
// and returns null.
ServedClient* GameServer::lookupClient(int clientId) {
    std::lock_guard<CriticalSection> guard(clientTableMutex);
    return static_cast<ServedClient*>(clientTable.lookup(clientId));
}

// The caller must hold clientTableMutex. An entry whose client has id 0 counts as gone: it is
// taken out of the table on the first search and reported as not found.
ServedClient* GameServer::findLocked(int clientId) {
    auto* client = static_cast<ServedClient*>(clientTable.lookup(clientId));
    if (client && client->getId() == 0) {
        clientTable.remove(clientId);
        diagOut("Did not find client, id = %d\n", clientId);
        return nullptr;
    }
    return client;
}

// The mutex is released on return, so it does not protect the returned client. What holds off
// deleteClient() is the queue lock, which a running pass has.
ServedClient* GameServer::findClient(int clientId) {
    std::lock_guard<CriticalSection> guard(clientTableMutex);
    return findLocked(clientId);
}

ServedClient* GameServer::connectClient(int clientId) {
    std::lock_guard<CriticalSection> guard(clientTableMutex);
    auto* client = static_cast<ServedClient*>(clientTable.lookup(clientId));
    if (!client) {
        client = new ServedClient(clientId);
        clientTable.insert(clientId, client);
    }
    // Done for an existing entry as well: a client found with id 0 gets its id back, so
    // findLocked() will not drop it. createComm() likewise runs on each connect, not just the
    // first.
    client->setId(clientId);
    client->createComm();
    return client;
}

bool GameServer::deleteClient(int clientId) {
    // Lock order: the queue lock first. Holding it keeps any pass, and so any dispatch that may
    // be using this client, from running while the client goes.
    std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
    ServedClient* client;
    {
        std::lock_guard<CriticalSection> guard(clientTableMutex);
        client = static_cast<ServedClient*>(clientTable.lookup(clientId));
        if (!client) return false;
        // Out of the table before it is deleted, so no lookup can return a client that is being
        // destroyed.
        clientTable.remove(clientId);
    }
    // Outside the mutex: the destructor cancels time requests and may look other clients up.
    delete client;
    return true;
}

int GameServer::clientCount() {
    std::lock_guard<CriticalSection> guard(clientTableMutex);
    return clientTable.getCount();
}

// Returns true only when a message has been handed on; each refusal returns false and posts
// nothing. The sender must be in the table and not marked dead, but the client pointer is not used
// past the first block.
bool GameServer::receivePacket(int clientId, const unsigned char* frame, int length) {
    {
        std::lock_guard<CriticalSection> guard(clientTableMutex);
        ServedClient* client = findLocked(clientId);
        if (!client || client->dead.load() == 1) return false;
    }
    // The rest needs no client: the frame is checked and expanded without the table's mutex,
    // with an expander of the calling thread's own.
    if (!frame || length < FRAME_HEADER_BYTES) {
        diagOut("Error: frame of %d bytes from client %d is shorter than its header; dropped\n",
                frame ? length : 0, clientId);
        return false;
    }
    // The header's sizes come from the peer: each is checked against what arrived and against
    // the expansion buffer before a byte is read.
    const uint32_t available = static_cast<uint32_t>(length - FRAME_HEADER_BYTES);
    const bool imploded = frame[FrameHeader::COMPRESSED] == 1;
    const uint32_t packedSize = loadLE32(frame + FrameHeader::PACKED_SIZE);
    const uint32_t rawSize = loadLE32(frame + FrameHeader::RAW_SIZE);
    const uint32_t check = loadLE32(frame + FrameHeader::CRC);
    const unsigned char* body = frame + FRAME_HEADER_BYTES;
    // This limit applies to stored and compressed frames alike, and comes before either size is
    // narrowed to int.
    if (rawSize >= static_cast<uint32_t>(FRAME_MAX_BYTES)) {
        diagOut("Error: frame from client %d has raw size %u; dropped\n", clientId, rawSize);
        return false;
    }
    ClientMsg* msg = nullptr;
    if (imploded) {
        if (packedSize > available) {
            diagOut("Error: frame from client %d has packed size %u but %u bytes; dropped\n", clientId,
                    packedSize, available);
            return false;
        }
        // Null when the body is damaged or expands to other than rawSize bytes.
        thread_local PacketCompressor expander;
        const unsigned char* bytes =
            expander.decompress(body, check, static_cast<int>(packedSize), static_cast<int>(rawSize));
        if (!bytes) {
            diagOut("Error: frame from client %d did not expand to its raw size %u; dropped\n", clientId,
                    rawSize);
            return false;
        }
        msg = new ClientMsg(clientId, bytes, static_cast<int>(rawSize));
    } else {
        // With 40 bytes after the header, a raw size of 60 is refused. A raw size of 30 is
        // accepted, and only the first 30 bytes go into the message.
        if (rawSize > available) {
            diagOut("Error: frame from client %d has raw size %u but %u bytes; dropped\n", clientId, rawSize,
                    available);
            return false;
        }
        msg = new ClientMsg(clientId, body, static_cast<int>(rawSize));
    }
    // A poster that has been set takes the place of the normal post() and receives the message
    // pointer instead.
    if (poster_) {
        poster_(msg);
    } else {
        msg->post();
    }
    return true;
}

// The zero delay makes the job due at once, but it runs from the time request queue and not inside
// this call. The call therefore returns before any table has been read.
void GameServer::requestTableReload() {
    tableJobs_->reload.schedule(QEL_Time::delay(0), tableJobs_.get(), TableJobs::RELOAD);
}

void GameServer::requestTableSave() {
    tableJobs_->save.schedule(QEL_Time::delay(0), tableJobs_.get(), TableJobs::SAVE);
}

void GameServer::requestTableReload(std::function<void(bool allLoaded)> done) {
    {
        std::lock_guard<std::mutex> guard(tableJobs_->doneMutex);
        // Stored before the job is scheduled, because the callback may run on the other thread
        // straight away and would find the slot empty. A request made before the earlier one has
        // run replaces its done function.
        tableJobs_->reloadDone = std::move(done);
    }
    tableJobs_->checkedReload.schedule(QEL_Time::delay(0), tableJobs_.get(), TableJobs::CHECKED_RELOAD);
}

void GameServer::requestTableSave(std::function<void(std::vector<int> unsaved)> done) {
    {
        std::lock_guard<std::mutex> guard(tableJobs_->doneMutex);
        tableJobs_->saveDone = std::move(done);
    }
    tableJobs_->checkedSave.schedule(QEL_Time::delay(0), tableJobs_.get(), TableJobs::CHECKED_SAVE);
}

// Loads into a separate set and swaps it in only if all four tables load. After a failure the
// tables in use stay complete and unchanged.
bool GameServer::reloadAllTables() {
    DataTable fresh(DataTable::DEFER_LOAD);
    bool all = true;
    for (int type : {CHARACTER_TABLE, ITEM_TABLE, MONSTER_TABLE, SPELL_TABLE})
        all = fresh.loadTable(type) && all;
    if (all) dataTables = std::move(fresh);
    return all;
}

// Returns the types that could not be saved, so an empty list means success. One failure does not
// stop the others, and the spell descriptions are loaded again in either case.
std::vector<int> GameServer::saveAllTables() {
    std::vector<int> unsaved;
    for (int type = 0; type < DATA_TABLE_TYPES; ++type)
        if (!dataTables.saveTable(type)) unsaved.push_back(type);
    spellDescriptions.load();
    return unsaved;
}

namespace {

bool holdsMapId(const std::vector<int>& ids, int mapId) {
    return std::find(ids.begin(), ids.end(), mapId) != ids.end();
}

}  // namespace

// Works in two passes: the first picks the maps that may go, the second deletes them, so the
// region list is not changed while it is being walked.
void GameServer::cleanUpRegions() {
    PtrList& regions = Region::all();
    if (regions.isEmpty()) return;
    const int count = regions.getCount();
    if (count == lastCleanupRegionCount) {
        diagOut("No New maps to clean up [%d][%d]\n", lastCleanupRegionCount, count);
        return;
    }
    // This is the count before any deletion. If 12 regions shrink to 7, the next call sees 7
    // against 12 and looks again; if that call removes nothing, a third one finds 7 against 7 and
    // stops early.
    lastCleanupRegionCount = count;

    std::vector<int> candidates;
    for (PtrListItem* n = regions.first(); n; n = n->next()) {
        auto* region = static_cast<Region*>(n->getPointer());
        if (region->heroCount() > 0) {
            diagOut("Did Not Clean Up Region because of hero or No Monsters %s\n",
                    region->getName().getText());
            continue;
        }
        if (region->monsterCount() == 0) continue;
        const int mapId = region->getShapeMap()->getId();
        // A region with no heroes in it is still kept while its map is listed as the start or the
        // goal of a move, so it cannot vanish under a hero on the way.
        const bool movingTo = holdsMapId(mapsMovingTo, mapId);
        const bool movingFrom = holdsMapId(mapsMovingFrom, mapId);
        if (movingTo) diagOut("Found Map a Map someone was moving To%d\n", mapId);
        if (movingFrom) diagOut("Found Map a Map someone was moving From%d\n", mapId);
        if (movingTo || movingFrom) {
            diagOut("Did Not Clean Up Region because of hero Move To or From %s\n",
                    region->getName().getText());
            continue;
        }
        candidates.push_back(mapId);
    }

    for (int mapId : candidates) {
        Region* region = Region::findByShapeMapId(mapId);
        // The region is looked up again by map id and skipped if it is gone. The lock flag is read
        // for each map, so setting it midway spares those that remain.
        if (!region || cleanupLocked.load() == 1) continue;
        int monsters, sources, treasures;
        region->deleteContents(monsters, sources, treasures);
        // The region and its map leave their lists before they are deleted, so neither list is
        // left with a dangling pointer. The names are also read first, since they come from the
        // objects about to go.
        regions.remove(region);
        diagOut("Cleaned Up Region %s Mon[%d] Tres[%d] MS[%d]\n", region->getName().getText(), monsters,
                treasures, sources);
        ShapeMap* map = region->getShapeMap();
        ShapeMaps::get().removeShapeMap(map->getName());
        delete map;
        delete region;
    }
}

void GameServer::reportError(const char* text) {
    diagOut("ERROR: %s\n", text ? text : "");
}
