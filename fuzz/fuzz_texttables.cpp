// The keyword text tables from disk (special quests, NPC texts, riddles, skills, spell
// descriptions, monster names): the first byte picks the table, the rest is its file.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Skill.h"
#include "server/world/MonsterNames.h"
#include "server/world/NpcText.h"
#include "server/world/RiddleText.h"
#include "server/world/SpellDSC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    fuzzServer();  // the base folder the loaders read from
    if (size < 1) return 0;
    static const char* const FILES[] = {"table/specialQuests.txt", "table/NpcText.txt",
                                        "table/Riddles.txt",       "table/skills.txt",
                                        "table/SpellDsc.txt",      "table/monsters.txt"};
    const int which = data[0] % 6;
    writeFuzzFile(FILES[which], data + 1, size - 1);
    switch (which) {
        case 0:
            loadSpecialQuests("table\\specialQuests.txt");
            clearSpecialQuests();
            break;
        case 1: {
            NpcText texts;
            texts.load("table\\NpcText.txt");
            for (int i = 0; i < texts.count() && i < 50; ++i) texts.getText(i);
            break;
        }
        case 2: {
            RiddleText riddles;
            riddles.load("table\\Riddles.txt");
            break;
        }
        case 3:
            CSkill::loadTable("table\\skills.txt");
            CSkill::clearLists();
            break;
        case 4: {
            SpellDSC descriptions;
            descriptions.load("table\\SpellDsc.txt");
            break;
        }
        case 5:
            loadMonsterTypes("table/monsters.txt");
            clearMonsterTypes();
            break;
    }
    return 0;
}
