// What the stats and point screens work out from the hero's record: the spells the hero knows
// with the magic-skill share, and its fraction to the next spell. A record whose magic skill per
// spell is 0 or less (every record before the server's first HERO_RECORD) gives a share of 0.
#pragma once

#include <string>

class ClientHero;

namespace hero_numbers {

// magicSkill / magicSkillPerSpell, 0 for a divisor of 0 or less.
int magicShare(const ClientHero& hero);
// The percent of the way to the next spell, 0 for a divisor of 0 or less.
int nextSpellPercent(const ClientHero& hero);
// "12.05": the spells (base plus share), a point and the percent in two digits.
std::string spellsText(const ClientHero& hero);
// The pool of points: 3 a pending level-up and the leftover points.
int pointPool(const ClientHero& hero);
int levelUps(const ClientHero& hero);
int leftoverPoints(const ClientHero& hero);
void setLevelUps(ClientHero& hero, int levelUps, int leftover);
// The hero's value of a skill, 0 when the hero lacks it.
int skillValue(const ClientHero& hero, int key);
bool hasSkill(const ClientHero& hero, int key);

}  // namespace hero_numbers
