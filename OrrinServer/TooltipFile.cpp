#include "OrrinServer/TooltipFile.h"

const std::vector<TooltipKeyword>& serverTooltipKeywords() {
    static const std::vector<TooltipKeyword> k = {
        {"CHAT", 1020},         {"SAVE", 1055},        {"LOAD", 1096},
        {"START_SERVER", 1007}, {"MAX_PLAYERS", 1015}, {"SERVER_NAME", 1008},
        {"PASSWORD", 1010},     {"BASE_DIR", 1013},    {"SEND_MESSAGE", 1104}};
    return k;
}

const std::vector<TooltipKeyword>& optionsTooltipKeywords() {
    static const std::vector<TooltipKeyword> k = {
        {"HERO_BP_REGEN", 1046},      {"HERO_MANA_REGEN", 1047},
        {"HERO_ATTACK_TIME", 1048},   {"RUN_AWAY_PENALTY", 1049},
        {"HERO_SPEED", 1054},         {"PLAYER_KILLERS", 1062},
        {"MONSTER_HEAL", 1050},       {"#MONSTER_MULTIPLAYER", 1051},
        {"MONSTER_MOVE_TIME1", 1052}, {"MONSTER_MOVE_TIME2", 1053},
        {"STARTING_X", 1059},         {"STARTING_Y", 1058},
        {"MIN_LEVEL", 1060},          {"MAX_LEVEL", 1061},
        {"STARTING_MAP_NAME", 1092},  {"MAPS_DIR", 1091},
        {"JOIN_FAMILY_REWARD", 1093}, {"LEAVE_FAMILY_COST", 1094},
        {"DROP_ALL_KILLED", 1038},    {"SAVE_CHAR_KILLED", 1039},
        {"DROP_RANDOM_KILLED", 1040}, {"ITEM_DROP_MIN_LEVEL", 1095}};
    return k;
}
