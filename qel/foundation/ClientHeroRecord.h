// The client's copy of the player's current character, filled from the server's hero messages.
#pragma once

#include "qel/foundation/QEL_String.h"

class ClientHero {
public:
    static constexpr int STAT_COUNT = 12;
    static constexpr int SKILL_SLOTS = 200;
    static constexpr int PROGRESS_COUNT = 5;
    static constexpr int NO_HAND = 3;
    static constexpr int NO_SLOT = -99;
    // Stat indexes.
    static constexpr int MAX_BODY = 0, STRENGTH = 1, DEXTERITY = 2, ACCURACY = 3, DEFENSE = 4,
                         CONCENTRATION = 5, WILL_POWER = 6, MAX_MANA = 7, BASE_SPELLS = 9, LEVEL = 10;

    ClientHero();

    // Index of the first slot holding the skill key, NO_SLOT when none.
    int findSkillSlot(int key) const;

    QEL_String name;
    QEL_String mapName;
    int gender = 0;
    int spare = 0;
    int heroClass = 0;
    int bodyPoints = 100;
    int manaPoints = 50;
    int creationChoice = 0;
    // Filled only by HERO_RECORD; zero until then.
    int magicSkill = 0;
    int maxSpells = 0;
    int magicSkillPerSpell = 0;
    int stats[STAT_COUNT];
    int modifiedStats[STAT_COUNT];
    int skillKeys[SKILL_SLOTS];
    int skillLevels[SKILL_SLOTS];
    int progress[PROGRESS_COUNT];
    int activeHand = NO_HAND;
    int familyValue = 0;
    QEL_String familyName;
    int questNumber = -1;
    int mapFlag = 0;
};
