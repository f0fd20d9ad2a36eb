/*
 * Derives spell and point figures from a hero's record and writes point progress back to it.
 * Nothing is cached, so each call reflects the record as it stands.
 */
#include "client/screens/HeroNumbers.h"

#include "qel/foundation/ClientHeroRecord.h"

namespace hero_numbers {

namespace {
// Where the record keeps its progress.
constexpr int LEVEL_UPS = 2, LEFTOVER = 3;
}  // namespace

int magicShare(const ClientHero& hero) {
    return hero.magicSkillPerSpell > 0 ? hero.magicSkill / hero.magicSkillPerSpell : 0;
}

int nextSpellPercent(const ClientHero& hero) {
    const int per = hero.magicSkillPerSpell;
    // Widened to 64 bits so that the product with 100 cannot overflow. With magicSkill 47 and 20
    // per spell the share is 2, the remainder 7, and the percent 7 * 100 / 20 = 35.
    return per > 0 ? static_cast<int>(static_cast<long long>(hero.magicSkill % per) * 100 / per) : 0;
}

std::string spellsText(const ClientHero& hero) {
    const int n = hero.stats[ClientHero::BASE_SPELLS] + magicShare(hero);
    const int p = nextSpellPercent(hero);
    // Pads a percent below 10, so 5 reads ".05" and not ".5", which would look like 50.
    return std::to_string(n) + (p >= 0 && p < 10 ? ".0" : ".") + std::to_string(p);
}

int levelUps(const ClientHero& hero) {
    return hero.progress[LEVEL_UPS];
}

int leftoverPoints(const ClientHero& hero) {
    return hero.progress[LEFTOVER];
}

int pointPool(const ClientHero& hero) {
    // Two level-ups and 1 leftover point make 2 * 3 + 1 = 7.
    return levelUps(hero) * 3 + leftoverPoints(hero);
}

void setLevelUps(ClientHero& hero, int ups, int leftover) {
    hero.progress[LEVEL_UPS] = ups;
    hero.progress[LEFTOVER] = leftover;
}

bool hasSkill(const ClientHero& hero, int key) {
    return hero.findSkillSlot(key) >= 0;
}

int skillValue(const ClientHero& hero, int key) {
    const int slot = hero.findSkillSlot(key);
    // A 0 can also be a stored value; hasSkill tells a missing skill apart.
    return slot >= 0 ? hero.skillLevels[slot] : 0;
}

}  // namespace hero_numbers
