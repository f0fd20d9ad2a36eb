// The server's one global state: the table of served clients with its lock, the world settings,
// the numeric tables and texts that the world reads, and the entry through which the read thread
// hands a received frame to the world thread.
//
// Built explicitly (by the server host's main or a test fixture) rather than as a static, so
// that construction order never decides behaviour; GameServer::instance() reaches the one live
// object. Its constructor installs the base-folder provider of the file helpers (baseDir).
//
// Locks: the time-request queue lock is always taken before clientTableMutex, and nothing
// schedules a time request while holding clientTableMutex. A served client is deleted only
// while no pass of the queue runs (deleteClient holds the queue lock), because the world thread
// uses the clients it finds for the length of a callback without holding the mutex.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sync/Sync.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/QEL_HashTable.h"
#include "qel/foundation/QEL_String.h"
#include "server/heroes/items/TreasureSettings.h"
#include "server/world/DataTable.h"
#include "server/world/NpcText.h"
#include "server/world/RiddleText.h"
#include "server/world/ServerSettings.h"
#include "server/world/SpellDSC.h"

class ClientMsg;
class CRegen;
class MonsterSourceTypes;
class QEL_PathFinder;
class ServedClient;
class ServerGuiBridge;

// Frames never exceed this many bytes, header included; payloads expand into buffers of it.
constexpr int FRAME_MAX_BYTES = MSG_FRAME_LIMIT;
constexpr int FRAME_HEADER_BYTES = FrameHeader::SIZE;
constexpr int EQUIPMENT_DROP_SLOTS = 12;

class GameServer {
public:
    // Applies the settings, installs the base-folder provider, then loads the numeric tables
    // from the base folder. Becomes the live instance unless another one is live.
    explicit GameServer(const ServerSettings& settings = ServerSettings());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // The live server, or null when none is built.
    static GameServer* instance();

    // "Start Server": overwrites the console's fields. Call before the world thread starts.
    void applySettings(const ServerSettings& settings);

    // The table entry, under the mutex.
    ServedClient* lookupClient(int clientId);
    // As lookupClient, but an entry whose client reports id 0 is stale: it is taken out of the
    // table with "Did not find client, id = %d\n" and not returned.
    ServedClient* findClient(int clientId);
    // Finds or creates the client of that id, then gives it its id and a new connect-back
    // connection. Returns the client.
    ServedClient* connectClient(int clientId);
    // Takes the client out of the table and deletes it, waiting until no pass of the queue runs.
    // False when there was no such client. Safe from any thread; on the world thread only from a
    // callback that is not dispatching that same client.
    bool deleteClient(int clientId);
    // Number of entries in the client table.
    int clientCount();

    // Hands one received frame (header and payload) of the client to the world thread as a
    // ClientMsg. Frames of unknown or dead clients are dropped silently, malformed ones with a
    // diagnostic. True when a message was queued.
    bool receivePacket(int clientId, const unsigned char* frame, int length);

    // The console's Reload and Save of the numeric tables: done on the world thread at its next
    // pass, so that no game rule reads a table while it is being replaced or written. Without a
    // running world they wait in the queue like any request.
    void requestTableReload();
    void requestTableSave();
    // The console's forms, whose result goes to done on the world thread (the caller posts it
    // on). Reload replaces the live tables only when all four files gave a table; Save tells the
    // types whose file was not written, then reads the spell descriptions again, which the
    // console writes before it asks.
    void requestTableReload(std::function<void(bool allLoaded)> done);
    void requestTableSave(std::function<void(std::vector<int> unsaved)> done);
    // The same work at once, for a world that is not running.
    bool reloadAllTables();
    std::vector<int> saveAllTables();

    // Deletes the regions that hold monsters but no hero and that no hero is moving to or from,
    // with their monsters, monster sources, treasures and maps. Does nothing while the region
    // count is the one seen last time, and deletes nothing while cleanupLocked is 1.
    void cleanUpRegions();

    // "ERROR: %s\n" on standard output.
    static void reportError(const char* text);

    // Asks the world thread to stop after its current pass.
    void requestStop() { stopFlag.store(1); }
    bool stopRequested() const { return stopFlag.load() != 0; }

    // Test seam: receives the messages that receivePacket would post to the queue.
    void setMessagePoster(std::function<void(ClientMsg*)> poster) { poster_ = std::move(poster); }

    // Fields marked (S) are the console's settings: applySettings writes them before the world
    // starts; afterwards only playerLimit changes.
    CriticalSection clientTableMutex;  // recursive; guards clientTable
    // Sized for thousands of players (a prime, since client ids are addresses whose low byte
    // rarely changes); lookups stay short at the largest player limits.
    QEL_HashTable clientTable{4099};

    std::atomic<int> cleanupLocked{0};
    std::atomic<int> playerLimit{1};  // (S), also changed live by the console
    std::atomic<int> playerCount{0};  // live ServedClient objects
    int listenPort = 0;               // (S)
    int saveOnDisconnect = 0;         // (S)
    int recordAttackers = 1;
    QEL_String goAwayText;          // (S)
    QEL_String noBusinessText;      // (S)
    QEL_String findQuestGiverText;  // (S)
    DataTable dataTables{DataTable::DEFER_LOAD};
    NpcText npcTexts;                // loaded by the world thread
    RiddleText riddles;              // loaded by the world thread
    SpellDSC spellDescriptions;      // read at start and after each console Save
    ServerGuiBridge* gui = nullptr;  // (S), not owned
    CRegen* regen = nullptr;         // the periodic world events, built when the world starts
    // The monster-source types, read when the world starts; owned.
    MonsterSourceTypes* monsterSourceTypes = nullptr;
    QEL_String baseDir;              // (S)
    QEL_String serverName;           // (S)
    QEL_String serverPassword;       // (S)
    QEL_String worldInfo;            // (S)
    QEL_String messageOfTheDay;      // (S)
    QEL_String gmName;               // (S)
    QEL_String gmEmail;              // (S)
    QEL_String webPage;              // (S)
    QEL_String mapsDir;              // (S)
    QEL_String startMap;             // (S)
    int startX = 19;                 // (S)
    int startY = 47;                 // (S)
    int worldLevel = 1;
    int lastCleanupRegionCount = 0;
    int minLevel = 1;             // (S)
    int maxLevel = 5000;          // (S)
    int playerKilling = 1;        // (S)
    int heroSpeed = 250;          // (S)
    int heroAttackTime = 1000;    // (S)
    int bpRegenSeconds = 7;       // (S)
    int manaRegenSeconds = 14;    // (S)
    int monsterMoveTime1 = 13;    // (S)
    int monsterMoveTime2 = 9;     // (S)
    int monsterMultiplier = 100;  // (S)
    int spellFreezeMillis = 1200;
    int gemCharges = 101;
    int potionCharges = 1;
    int herbCharges = 1;
    int meleeFirstDelay = 1000;
    int meleeRepeatBase = 1300;
    int panicPenaltyLevel = 99;    // (S)
    int monstersHeal = 1;          // (S)
    int joinFamilyReward = 10000;  // (S)
    int leaveFamilyCost = 20000;   // (S)
    int version = 124;
    int slotDropFlags[EQUIPMENT_DROP_SLOTS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int dropAllWhenKilled = 0;  // (S)
    int killedDropSetting = 0;  // (S)
    int dropRandomWhenKilled = 1;  // (S)
    int saveWhenKilled = 0;     // (S)
    int cleanupPeriod = 3;      // (S), in units of 300 s
    int debugCommands = 0;      // (S), off by default
    int clientEditing = 0;      // (S), off by default
    int buyBackMaxPercent = 100;
    int buyBackMinPercent = 1;
    // Treasure distributions and armour and shield requirements; (S) where the console gives them.
    TreasureSettings treasure;
    std::unique_ptr<QEL_PathFinder> pathFinder;  // 30 columns x 50 rows, shared by path searches
    // Client ids awaiting the connect-back: the read thread adds, the console's timer works it,
    // both under clientTableMutex.
    std::vector<unsigned> connectQueue;
    std::vector<int> mapsMovingTo;
    std::vector<int> mapsMovingFrom;
    std::vector<QEL_String> chatLog;

    // The world thread's loop ends when it reads 1; nothing sets it back.
    std::atomic<int> stopFlag{0};

private:
    struct TableJobs;

    ServedClient* findLocked(int clientId);

    std::unique_ptr<TableJobs> tableJobs_;

    std::function<void(ClientMsg*)> poster_;
};

// The live server, for code that runs only while one exists (handlers, callbacks of the world).
// Calling it with no live server is a programming error: it says so and aborts.
GameServer& gameServer();
