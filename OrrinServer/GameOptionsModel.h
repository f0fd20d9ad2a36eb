// The Options page without the toolkit: its drop-down lists (contents, the position a field
// selects, the field a chosen text gives), its edits and check boxes, its two treasure grids and
// the start-map test made when the page is left. The Item Req page's grids are filled here too.
//
// A field whose position falls outside its list (a buy-back minimum of 1 selects "0"; a value
// with no entry at all) shows no selection; leaving the page then stores what the empty text
// gives (0 for the number lists).
#pragma once

#include <string>
#include <vector>

#include "OrrinServer/ConsoleState.h"
#include "OrrinServer/PageControls.h"

class GridControl;

namespace options_ids {
constexpr int HERO_BP_REGEN = 1046, HERO_MANA_REGEN = 1047, HERO_ATTACK_TIME = 1048, PANIC_LEVEL = 1049,
              MONSTER_HEAL = 1050, MONSTER_MULTIPLIER = 1051, MONSTER_MOVE1 = 1052, MONSTER_MOVE2 = 1053,
              HERO_SPEED = 1054, WORLD_LEVEL = 1055, START_Y = 1058, START_X = 1059, MIN_LEVEL = 1060,
              MAX_LEVEL = 1061, PLAYER_KILLERS = 1062, CLEANUP = 1063, BUY_BACK_MIN = 1064,
              BUY_BACK_MAX = 1065;
constexpr int MAPS_LABEL = 1009, MAPS_DIR = 1091, START_MAP = 1092, JOIN_REWARD = 1093, LEAVE_COST = 1094,
              DROP_MIN_LEVEL = 1095;
constexpr int DROP_ALL = 1038, SAVE_KILLED = 1039, DROP_RANDOM = 1040, SAVE_DISCONNECT = 1041;
constexpr int GAME_TREASURE_GRID = 1056, MONSTER_TREASURE_GRID = 1057;
constexpr int ARMOR_GRID = 1107, SHIELD_GRID = 1108;
}  // namespace options_ids

struct OptionsList {
    int controlId;
    const char* label;
    std::vector<std::string> entries;
    int OptionsFields::*field;
    int (*position)(int value);
    int (*fromText)(const std::string& text);
};

class GameOptionsModel {
public:
    // The lists in the order they are read back when the page is left.
    static const std::vector<OptionsList>& lists();

    // Once per process: the lists' contents.
    static void fillLists(PageControls& c);
    // Entering the page: the fields into the controls.
    static void push(const OptionsFields& f, PageControls& c);
    // Leaving the page: the controls into the fields.
    static void pull(const PageControls& c, OptionsFields& f);

    static void fillTreasureGrid(GridControl& grid, const std::array<int, TREASURE_ROWS>& values);
    // Ends both grids' editing, then reads every row of both.
    static void readTreasureGrids(GridControl& game, GridControl& monster, OptionsFields& f);

    static void fillArmorGrid(GridControl& grid, const ItemRequirement* rows, const char* const* names,
                              int count);

    // The start map as a press of "Start Server" or leaving the page would load it: the base
    // folder, the maps folder and the map name joined, resolved once through the path layer.
    static std::string startMapName(const std::string& base, const std::string& mapsDir,
                                    const std::string& startMap);
    // Opens it for reading; on failure the "StartMap Name Error" box. True when it was found.
    static bool checkStartMap(const std::string& base, const std::string& mapsDir,
                              const std::string& startMap);
};
