#include "OrrinServer/TooltipFile.h"

#include <cstdio>
#include <cstring>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"

namespace {

// One piece of a line as fgets with room for 255 characters gives it.
bool readPiece(FILE* f, std::string& out) {
    char buf[256];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    out.assign(buf);
    return true;
}

std::string lessLineEnd(std::string s) {
    if (!s.empty()) s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

}  // namespace

std::optional<std::vector<Tooltip>> TooltipFile::read(const std::string& name,
                                                      const std::vector<TooltipKeyword>& keywords) {
    // Under the current folder, whatever the world's base folder.
    FILE* f = std::fopen(resolvePath(name).c_str(), "r");
    if (!f) {
        diagOut("Failed to open %s\n", name.c_str());
        return std::nullopt;
    }
    std::vector<Tooltip> tips;
    std::string line;
    while (readPiece(f, line)) {
        for (const TooltipKeyword& k : keywords) {
            if (line.compare(0, std::strlen(k.keyword), k.keyword) != 0) continue;
            std::string tip;
            if (!readPiece(f, tip)) tip = line;
            tips.push_back({k.controlId, lessLineEnd(tip)});
            break;
        }
    }
    std::fclose(f);
    return tips;
}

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
