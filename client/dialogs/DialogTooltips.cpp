/*
 * Holds fixed tables that pair tooltip keywords with numbers, one list per dialog, and a table
 * that ties each list to its file name. Each table is a static inside its function, built on the
 * first call and then shared by reference.
 */
#include "client/dialogs/DialogTooltips.h"

const std::vector<TooltipKeyword>& chatTooltipKeys() {
    // A number has meaning only within its list: 1044 goes with ALL_PLAYERS here but with
    // FOREGROUND in the options list.
    static const std::vector<TooltipKeyword> k = {
        {"SEND", 1054},   {"CLEAR", 1053},  {"OUTGOING", 1005}, {"ALL_PLAYERS", 1044},
        {"PLAYER", 1045}, {"MASTER", 1046}, {"ONLINE", 1038},   {"MESSAGES", 1004}};
    return k;
}

const std::vector<TooltipKeyword>& charGameInfoTooltipKeys() {
    static const std::vector<TooltipKeyword> k = {
        {"QUEST_INFO", 1006}, {"CHANGE_CLASS", 1009}, {"LEAVE_FAMILY", 1010}};
    return k;
}

const std::vector<TooltipKeyword>& optionsTooltipKeys() {
    // AUTO_SAVE_ON and AUTO_SAVE_MINUTES share their first ten characters, so a comparison must
    // reach the eleventh to tell them apart.
    static const std::vector<TooltipKeyword> k = {
        {"FOREGROUND", 1044},   {"BACKGROUND", 1045},        {"FX_VOLUME", 1026}, {"MUSIC_VOLUME", 1029},
        {"AUTO_SAVE_ON", 1046}, {"AUTO_SAVE_MINUTES", 1004}, {"CHAR_INFO", 1047}, {"MON_INFO", 1048},
        {"PEACE_MAKER", 1049},  {"PLAYER_KILLER", 1050}};
    return k;
}

const std::vector<TooltipKeyword>& questAssignTooltipKeys() {
    static const std::vector<TooltipKeyword> k = {
        {"TEXT", 1004}, {"GIVER", 1009}, {"RECEIVER", 1014}, {"ITEM", 1015}, {"REWARD", 1013}};
    return k;
}

const std::vector<TooltipKeyword>& loginTooltipKeys() {
    // "MULTI" is compared over its first four characters.
    static const std::vector<TooltipKeyword> k = {{"NAME", 1027},   {"PASSWORD", 1005}, {"SAVE", 1026},
                                                  {"SINGLE", 1028}, {"MULTI", 1029, 4}, {"IP", 1051},
                                                  {"PORT", 1011}};
    return k;
}

const std::vector<TooltipKeyword>& spellSelectionTooltipKeys() {
    // KEY1 to KEY5 differ only in the fourth character, so a comparison length below four would
    // confuse them.
    static const std::vector<TooltipKeyword> k = {
        {"KEY1", 1030}, {"KEY2", 1031}, {"KEY3", 1032},    {"KEY4", 1033}, {"KEY5", 1034},
        {"RMB", 1035},  {"NAME", 1038}, {"ELEMENT", 1011}, {"COST", 1012}, {"DESCRIPTION", 1013}};
    return k;
}

const std::vector<DialogTooltipFile>& dialogTooltipFiles() {
    // Stores the addresses of the lists, which stay valid because each accessor returns a static
    // rather than a temporary. Calling the accessors here also builds the lists before this table,
    // whatever was called first.
    static const std::vector<DialogTooltipFile> files = {
        {"chat.txt", &chatTooltipKeys()},
        {"CharGameInfo.txt", &charGameInfoTooltipKeys()},
        {"game options.txt", &optionsTooltipKeys()},
        {"quest assign.txt", &questAssignTooltipKeys()},
        {"login.txt", &loginTooltipKeys()},
        {"spell selection.txt", &spellSelectionTooltipKeys()}};
    return files;
}
