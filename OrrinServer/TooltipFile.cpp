/*
 * Gives the console pages their tables from tooltip keyword to control id. Each table is a
 * function-local static, built on the first call and kept to the end of the program, so a caller
 * may hold on to the reference. applyTooltips hands a table to the file reader and sets the texts
 * it gets back on the matching controls. Ids repeat between pages, so a table belongs only with
 * its own page's window.
 */
#include "OrrinServer/TooltipFile.h"

#include "OrrinServer/ItemsPage.h"
#include "OrrinServer/QuestsPage.h"
#include "OrrinServer/SkillsPage.h"
#include "OrrinServer/TablesPage.h"
#include "OrrinServer/TextListPages.h"

// Some of these ids mean another control elsewhere: 1008 is the server name here but the riddle
// text on the Riddles page, and 1010 is the password here but the riddle answer there.
const std::vector<TooltipKeyword>& serverTooltipKeywords() {
    static const std::vector<TooltipKeyword> k = {
        {"CHAT", 1020},         {"SAVE", 1055},        {"LOAD", 1096},
        {"START_SERVER", 1007}, {"MAX_PLAYERS", 1015}, {"SERVER_NAME", 1008},
        {"PASSWORD", 1010},     {"BASE_DIR", 1013},    {"SEND_MESSAGE", 1104}};
    return k;
}

// The ids are plain numbers, so a control that gets a new id must be changed here by hand. They do
// not follow the order of the keywords: STARTING_X is 1059 and STARTING_Y 1058.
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

// The ids come from skill_ids, so renumbering a constant there reaches its tooltip without a
// change here. The keyword is the file's name for a control and need not match the constant:
// SKILL_MULT leads to MULTIPLIER.
const std::vector<TooltipKeyword>& skillsTooltipKeywords() {
    using namespace skill_ids;
    static const std::vector<TooltipKeyword> k = {{"SKILL_NAME", NAME},
                                                  {"ATTACK", ATTACK},
                                                  {"TO_HIT", TO_HIT},
                                                  {"DAMAGE", DAMAGE},
                                                  {"DEFENSE", DEFENSE},
                                                  {"PARRY", PARRY},
                                                  {"DODGE", DODGE},
                                                  {"ABILITY", ABILITY},
                                                  {"CAPACITY", CAPACITY},
                                                  {"COST", COST},
                                                  {"POWER", POWER},
                                                  {"STRENGTH", STRENGTH},
                                                  {"DURATION", DURATION},
                                                  {"DESCRIPTION", DESCRIPTION},
                                                  {"MIN_LEVEL", MIN_LEVEL},
                                                  {"SKILL_MULT", MULTIPLIER},
                                                  {"ADD", ADD},
                                                  {"MODIFY", MODIFY},
                                                  {"DELETE", skill_ids::DELETE},
                                                  {"RELOAD", RELOAD},
                                                  {"SAVE", SAVE}};
    return k;
}

// Both namespaces are opened, so an unqualified name used here must come from only one of them;
// separate constants of the same name in both would be ambiguous and stop the build. DELETE names
// its namespace outright.
const std::vector<TooltipKeyword>& questsTooltipKeywords() {
    using namespace quest_ids;
    using namespace text_list_ids;
    static const std::vector<TooltipKeyword> k = {{"ADD", ADD},
                                                  {"DELETE", text_list_ids::DELETE},
                                                  {"MODIFY", MODIFY},
                                                  {"RELOAD", RELOAD},
                                                  {"SAVE", SAVE},
                                                  {"QUEST_ITEM_NAME", ITEM_NAME},
                                                  {"GIVER_NAME", GIVER},
                                                  {"GRAPHIC#", GRAPHIC},
                                                  {"MINLEVEL", MIN_LEVEL},
                                                  {"QUEST_MAP", MAP_NAME},
                                                  {"RECEIVER_NAME", TAKER},
                                                  {"QUEST_REWARD", REWARD},
                                                  {"REWARD_LEVEL", LEVEL_REWARD},
                                                  {"ASSIGN_TEXT", ASSIGN_TEXT},
                                                  {"COMPLETE_TEXT", COMPLETE_TEXT},
                                                  {"CLUE#1", CLUE1},
                                                  {"CLUE#2", CLUE2},
                                                  {"CLUE#3", CLUE3}};
    return k;
}

// GRAPHIC# leads to SLIDER here but to GRAPHIC in the quest table, so a keyword has a meaning only
// together with its page's table.
const std::vector<TooltipKeyword>& itemsTooltipKeywords() {
    using namespace item_ids;
    static const std::vector<TooltipKeyword> k = {{"ITEM_NAME", NAME},      {"MOD_TYPE1", MOD_TYPE1},
                                                  {"MOD_TYPE2", MOD_TYPE2}, {"MOD_TYPE3", MOD_TYPE3},
                                                  {"MOD_AMOUNT1", AMOUNT1}, {"MOD_AMOUNT2", AMOUNT2},
                                                  {"MOD_AMOUNT3", AMOUNT3}, {"GRAPHIC#", SLIDER},
                                                  {"ADD_ITEM", ADD},        {"DELETE_ITEM", item_ids::DELETE},
                                                  {"LOAD_ITEMS", LOAD},     {"SAVE_ITEMS", SAVE}};
    return k;
}

// The grid has no keyword and gets no tooltip from here. RELOAD and SAVE are 1054 and 1055 as on
// the text list pages, but 1056 is CHARACTER here and ADD there.
const std::vector<TooltipKeyword>& tablesTooltipKeywords() {
    using namespace tables_ids;
    static const std::vector<TooltipKeyword> k = {{"ITEM_TABLE", ITEMS},   {"MONSTER_TABLE", MONSTERS},
                                                  {"SPELL_TABLE", SPELLS}, {"CHARACTER_TABLE", CHARACTER},
                                                  {"SAVE", SAVE},          {"RELOAD", RELOAD}};
    return k;
}

// One table can serve two pages because both take their button ids from text_list_ids. DELETE_ALL
// has no entry.
const std::vector<TooltipKeyword>& textListTooltipKeywords() {
    using namespace text_list_ids;
    static const std::vector<TooltipKeyword> k = {
        {"ADD", ADD}, {"DELETE", DELETE}, {"MODIFY", MODIFY}, {"RELOAD", RELOAD}, {"SAVE", SAVE}};
    return k;
}
