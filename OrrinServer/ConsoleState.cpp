/*
 * Holds the row names and defaults of the console's pages and moves the settings in two
 * directions. applyDefaults fills the state from a world once; toServerSettings later copies the
 * state into the record a server start uses. The same array positions serve both ways, so a change
 * to the order of rows or texts must be made on both sides.
 */
#include "OrrinServer/ConsoleState.h"

#include <algorithm>

#include "server/world/GameServer.h"

const char* const TREASURE_ROW_NAMES[TREASURE_ROWS] = {
    "Edged Weapon", "Blunt Weapon", "Ranged Weapon", "Spear", "Axe",        "Armor",  "Shield",
    "Belt",         "Boots",        "Helm",          "Ring",  "Necklace",   "Potion", "Spell Gem",
    "Gold",         "Cloak",        "Staff",         "Herb",  "No Treasure"};
const char* const ARMOR_ROW_NAMES[ARMOR_REQUIREMENT_ROWS] = {"Robe",  "Studded",    "Ring",       "Chain",
                                                             "Plate", "Full Plate", "Field Plate"};
const char* const SHIELD_ROW_NAMES[SHIELD_REQUIREMENT_ROWS] = {"Target", "Round", "Kite", "Full"};

OptionsFields::OptionsFields() {
    // Each row gets 5 and the last, "No Treasure", gets 10: with the nineteen names above that is
    // 18 * 5 + 10 = 100.
    gameTreasure.fill(5);
    monsterTreasure.fill(5);
    gameTreasure[TREASURE_ROWS - 1] = 10;
    monsterTreasure[TREASURE_ROWS - 1] = 10;
}

ItemReqFields::ItemReqFields() {
    // A default-made TreasureSettings supplies the tables until applyDefaults replaces them with
    // the world's own.
    const TreasureSettings builtIn;
    std::copy(std::begin(builtIn.armor), std::end(builtIn.armor), armor);
    std::copy(std::begin(builtIn.shield), std::end(builtIn.shield), shield);
}

void ConsoleState::applyDefaults(const GameServer& world) {
    // Keeps a later activation of the page from overwriting what has been edited since.
    if (defaultsApplied) return;
    // Of the Server page only this field is reset; its name, port and the others keep their
    // values.
    server.playersAllowed = 4;
    options = OptionsFields();
    // Must follow the reset above, which empties this text.
    options.baseDirText = world.baseDir.getText();
    worldInfo = WorldInfoFields();
    std::copy(std::begin(world.treasure.armor), std::end(world.treasure.armor), itemReq.armor);
    std::copy(std::begin(world.treasure.shield), std::end(world.treasure.shield), itemReq.shield);
    // The order matters: toServerSettings reads these back by index, 0 for go away, 1 for no
    // business, 2 for find the quest giver.
    npcText.questReceiver = {world.goAwayText.getText(), world.noBusinessText.getText(),
                             world.findQuestGiverText.getText()};
    defaultsApplied = true;
}

ServerSettings ConsoleState::toServerSettings(ServerGuiBridge* gui) const {
    ServerSettings s;
    s.gui = gui;
    s.serverName = server.serverName;
    s.serverPassword = server.password;
    // The folder comes from the Server page; options.baseDirText is only for display and is not
    // copied.
    s.baseDir = server.baseDir;
    s.mapsDir = options.mapsDir;
    s.startMap = options.startMap;
    s.startX = options.startX;
    s.startY = options.startY;
    s.heroAttackTime = options.heroAttackTime;
    s.heroSpeed = options.heroSpeed;
    s.bpRegenSeconds = options.bpRegenSeconds;
    s.manaRegenSeconds = options.manaRegenSeconds;
    s.monsterMoveTime1 = options.monsterMoveTime1;
    s.monsterMoveTime2 = options.monsterMoveTime2;
    s.monsterMultiplier = options.monsterMultiplier;
    s.monstersHeal = options.monstersHeal;
    s.panicPenaltyLevel = options.panicPenaltyLevel;
    s.joinFamilyReward = options.joinFamilyReward;
    s.leaveFamilyCost = options.leaveFamilyCost;
    s.killedDropSetting = options.killedDropSetting;
    s.dropAllWhenKilled = options.dropAllWhenKilled;
    s.dropRandomWhenKilled = options.dropRandomWhenKilled;
    s.saveWhenKilled = options.saveWhenKilled;
    s.saveOnDisconnect = options.saveOnDisconnect;
    s.buyBackMaxPercent = options.buyBackMaxPercent;
    s.buyBackMinPercent = options.buyBackMinPercent;
    s.minLevel = options.minLevel;
    s.maxLevel = options.maxLevel;
    s.playerKilling = options.playerKilling;
    // assign replaces the whole list, so its length becomes TREASURE_ROWS whatever it held before.
    s.mapTreasureDistribution.assign(options.gameTreasure.begin(), options.gameTreasure.end());
    s.monsterTreasureDistribution.assign(options.monsterTreasure.begin(), options.monsterTreasure.end());
    s.cleanupPeriod = options.cleanupPeriod;
    s.gmName = worldInfo.gmName;
    s.gmEmail = worldInfo.gmEmail;
    s.webPage = worldInfo.webPage;
    s.worldInfo = worldInfo.worldInfo;
    s.messageOfTheDay = worldInfo.messageOfTheDay;
    s.playerLimit = server.playersAllowed;
    s.listenPort = server.port;
    s.goAwayText = npcText.questReceiver[0];
    s.noBusinessText = npcText.questReceiver[1];
    s.findQuestGiverText = npcText.questReceiver[2];
    s.armorRequirements.assign(std::begin(itemReq.armor), std::end(itemReq.armor));
    s.shieldRequirements.assign(std::begin(itemReq.shield), std::end(itemReq.shield));
    return s;
}
