#include "server/world/WorldTables.h"

#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Skill.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"

namespace {
// "table\\uniqueItems.txt" loads here, right after the special quests, once items exist.
void loadUniqueItems(GameServer&) {}
}  // namespace

void loadWorldTextTables(GameServer& gs) {
    // The library's table readers show their message boxes on the console from now on.
    setTableNoticeHook(notifyOperator);
    loadSpecialQuests("table\\specialQuests.txt");
    loadUniqueItems(gs);
    gs.npcTexts.load("table\\NpcText.txt");
    gs.riddles.load("table\\Riddles.txt");
    CSkill::loadTable("table\\skills.txt");
    // Clients ask for spell descriptions on the world thread: read the file once, here.
    gs.spellDescriptions.load("table\\SpellDsc.txt");
}
