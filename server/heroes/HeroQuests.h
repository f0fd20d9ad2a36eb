// A hero's side of the quest dialogue: taking a special quest from a giver, the checks on the
// prerequisite and on items already found, the quest item placed on a map the hero enters, and
// the hand-in with its reward. A hero pursues at most one quest; the quest belongs to the global
// special-quest list, not to the hero. Every box is one MESSAGE_BOX titled "Quest Information"
// to the hero's own client (nothing without one). World thread only.
#pragma once

#include "qel/foundation/QEL_String.h"

class Hero;
class Region;

// The offer mode of a quest given back to a hero whose character is being loaded: attached
// without a word.
constexpr int QUEST_REATTACH = 99;

// QUEST_TALK (offer mode 0) and the character loader (QUEST_REATTACH).
void assignQuest(Hero& hero, int questNumber, int offerMode);
// QUEST_TURN_IN at the NPC of that name.
void turnInQuest(Hero& hero, const QEL_String& npcName);
// The reward step of a hand-in: the quest item is in backpack slot s.
void completeQuest(Hero& hero, int slot);
// The hero enters the region: the quest item is put on the region's quest-item cell unless one
// is already there or carried by one of its monsters.
void placeQuestItem(Hero& hero, Region* region);
// CANCEL_QUEST.
void clearQuest(Hero& hero);
bool hasQuest(const Hero& hero);
// clue2 for kind 2, clue3 for kind 3, clue1 for any other kind; empty without a quest.
QEL_String getQuestText(const Hero& hero, int kind);
// Exact comparisons of the quest's item names with what the hero carries or has found.
bool carriesQuestItem(const Hero& hero);
bool hasFoundQuestItem(const Hero& hero);
bool hasFoundRequiredItem(const Hero& hero);
