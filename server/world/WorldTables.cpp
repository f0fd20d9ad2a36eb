#include "server/world/WorldTables.h"

#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Skill.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"

void loadWorldTextTables(GameServer& gs) {
    // The library's table readers show their message boxes on the console from now on.
    setTableNoticeHook(notifyOperator);
    loadSpecialQuests("table\\specialQuests.txt");
    loadUniqueItems("table\\uniqueItems.txt");
    gs.npcTexts.load("table\\NpcText.txt");
    gs.riddles.load("table\\Riddles.txt");
    CSkill::loadTable("table\\skills.txt");
    // Clients ask for spell descriptions on the world thread: read the file once, here.
    gs.spellDescriptions.load("table\\SpellDsc.txt");
}
