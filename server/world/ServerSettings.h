// The world settings that the console's "Start Server" writes into the server state before the
// world starts (its Server, Options, World Info and quest-text pages). Until the console exists
// the server host and the tests fill this record; its defaults are the server's own.
#pragma once

#include <string>
#include <vector>

#include "server/heroes/items/TreasureSettings.h"

class ServerGuiBridge;

struct ServerSettings {
    int playerLimit = 1;
    int listenPort = 0;
    int saveOnDisconnect = 0;
    std::string goAwayText = "Go Away";
    std::string noBusinessText = "You have no business here.";
    std::string findQuestGiverText = "Go find a Quest Giver and receive a quest.";
    ServerGuiBridge* gui = nullptr;  // not owned
    std::string baseDir = ".";
    std::string serverName = "OD Server";
    std::string serverPassword;
    std::string worldInfo = "None at this Time";
    std::string messageOfTheDay = "None at this Time";
    std::string gmName = "Game Master";
    std::string gmEmail = "None";
    std::string webPage = "None";
    std::string mapsDir = "maps";
    std::string startMap = "StartMap";
    int startX = 19;
    int startY = 47;
    int minLevel = 1;
    int maxLevel = 5000;
    int playerKilling = 1;
    int heroSpeed = 250;
    int heroAttackTime = 1000;
    int bpRegenSeconds = 7;
    int manaRegenSeconds = 14;
    int monsterMoveTime1 = 13;
    int monsterMoveTime2 = 9;
    int monsterMultiplier = 100;
    int panicPenaltyLevel = 99;
    int monstersHeal = 1;
    int joinFamilyReward = 10000;
    int leaveFamilyCost = 20000;
    int dropAllWhenKilled = 0;
    int killedDropSetting = 0;  // the lowest level at which a killed hero drops items
    // 1: a killed hero drops each of its worn items on a coin toss; 0: the flagged slots.
    int dropRandomWhenKilled = 1;
    int saveWhenKilled = 0;
    int cleanupPeriod = 3;
    // The operator's "debug commands": lets clients place their heroes anywhere (off by default).
    int debugCommands = 0;
    // The operator's "client editing": lets clients on this machine (loopback peers) build and
    // save map files and change and save the numeric tables (off by default).
    int clientEditing = 0;
    // The console copies its sell percentages with the other settings.
    int buyBackMaxPercent = 100;
    int buyBackMinPercent = 1;
    // The console's treasure distributions (19 values each: entries 0..16, 18 and 20) and its
    // "Item Req" tables; empty ones keep the server's defaults.
    std::vector<int> mapTreasureDistribution;
    std::vector<int> monsterTreasureDistribution;
    std::vector<ItemRequirement> armorRequirements;   // 7 rows
    std::vector<ItemRequirement> shieldRequirements;  // 4 rows
};
