// The console's settings as its pages keep them: one record per page (Server, Options, World
// Info, NPC Text, Item Req), the first-activation flag and the defaults, all in one state that
// the pages, the settings file and "Start Server" share. The pages' controls only show these
// fields; the rest of the console reads the fields alone.
#pragma once

#include <array>
#include <string>

#include "server/heroes/items/TreasureSettings.h"
#include "server/world/ServerSettings.h"

class GameServer;
class ServerGuiBridge;

// The rows of a console treasure distribution, in the order the grids and the file use.
constexpr int TREASURE_ROWS = CONSOLE_DISTRIBUTION_VALUES;
extern const char* const TREASURE_ROW_NAMES[TREASURE_ROWS];
extern const char* const ARMOR_ROW_NAMES[ARMOR_REQUIREMENT_ROWS];
extern const char* const SHIELD_ROW_NAMES[SHIELD_REQUIREMENT_ROWS];

struct ServerPageFields {
    std::string serverName = "OD Server";
    std::string password;
    std::string onlineTime = "Online Time";
    std::string baseDir = ".";
    std::string broadcast = "This sever will shutdown in 10 Minutes.";
    int port = 3010;
    int playersAllowed = 4;
    int registered = 0;
    int directoryConnected = 0;
    // The online clock.
    int hours = 0, days = 0, minutes = 0, seconds = 0;
    std::string localAddress;
};

struct OptionsFields {
    std::string startMap = "Startmap";
    std::string baseDirText;  // shown as "Maps Directory [%s]"
    std::string mapsDir = "maps";
    int minLevel = 1;
    int maxLevel = 500;
    int startX = 19;
    int startY = 47;
    int worldLevel = 1;
    int playerKilling = 1;
    int heroAttackTime = 500;
    int heroSpeed = 200;
    int bpRegenSeconds = 8;
    int manaRegenSeconds = 10;
    int monsterMoveTime1 = 5;
    int monsterMoveTime2 = 7;
    int monstersHeal = 1;
    int monsterMultiplier = 200;
    int panicPenaltyLevel = 50;
    int joinFamilyReward = 10000;
    int leaveFamilyCost = 20000;
    int killedDropSetting = 1;  // the lowest level at which a killed hero drops items
    int dropAllWhenKilled = 1;
    int dropRandomWhenKilled = 0;
    int saveWhenKilled = 1;
    int saveOnDisconnect = 0;
    std::array<int, TREASURE_ROWS> gameTreasure{};
    std::array<int, TREASURE_ROWS> monsterTreasure{};
    int cleanupPeriod = 3;  // units of 5 minutes
    int buyBackMaxPercent = 100;
    int buyBackMinPercent = 1;

    OptionsFields();
};

struct WorldInfoFields {
    std::string gmName = "Default Game Master";
    std::string gmEmail;
    std::string webPage;
    std::string worldInfo = "This world is under construction.";
    std::string messageOfTheDay = "No Message for Today";
};

struct NpcTextFields {
    std::array<std::string, 3> questReceiver;
};

struct ItemReqFields {
    ItemRequirement armor[ARMOR_REQUIREMENT_ROWS];
    ItemRequirement shield[SHIELD_REQUIREMENT_ROWS];

    ItemReqFields();
};

struct ConsoleState {
    ServerPageFields server;
    OptionsFields options;
    WorldInfoFields worldInfo;
    NpcTextFields npcText;
    ItemReqFields itemReq;
    bool defaultsApplied = false;

    // The Server page's first activation: every page's defaults, with what comes from the world
    // (its base folder, its requirement tables, its three quest-receiver texts). Once per process;
    // later calls do nothing.
    void applyDefaults(const GameServer& world);

    // What "Start Server" copies into the world.
    ServerSettings toServerSettings(ServerGuiBridge* gui) const;
};
