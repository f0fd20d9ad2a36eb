/*
 * Gives a new hero its starting values and finds skills by linear search.
 */
#include "qel/foundation/ClientHeroRecord.h"

ClientHero::ClientHero() : name("Defaut"), mapName("startmap") {
    for (int i = 0; i < STAT_COUNT; ++i) stats[i] = i <= MAX_MANA ? 50 : 0;
    stats[BASE_SPELLS] = 10;
    stats[LEVEL] = 1;
    for (int i = 0; i < STAT_COUNT; ++i) modifiedStats[i] = stats[i];
    // Key 0 marks untouched slots, so findSkillSlot(0) on a new hero returns 0.
    for (int i = 0; i < SKILL_SLOTS; ++i) skillKeys[i] = skillLevels[i] = 0;
    for (int& p : progress) p = 0;
}

int ClientHero::findSkillSlot(int key) const {
    for (int i = 0; i < SKILL_SLOTS; ++i) {
        if (skillKeys[i] == key) return i;
    }
    return NO_SLOT;
}
