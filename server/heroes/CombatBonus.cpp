#include "server/heroes/CombatBonus.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "qel/foundation/Random.h"
#include "qel/foundation/Skill.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/TreasureSettings.h"
#include "server/world/IntClamp.h"
#include "server/world/Monster.h"

namespace {

// Range term of a missile weapon by subtype: this much to hit at distance 0, one less per cell.
constexpr int MISSILE_RANGE_TERM[] = {10, 20, 30, 35, 15, 25, 5};
constexpr int SKILL_DIVISOR = 5;
// Weapon kinds that draw a random extra damage in the hand of a melee fighter.
constexpr int MELEE_DAMAGE_KINDS[] = {T_EDGED, T_BLUNT, T_SPEAR, T_AXE};

// The weapon in the hero's active hand, or null.
Treasure* activeWeapon(const Hero& hero) {
    if (hero.getActiveHand() == HAND_WEAPON) return hero.getWeapon();
    if (hero.getActiveHand() == HAND_MISSILE) return hero.getMissileWeapon();
    return nullptr;
}

bool monsterCondition(const CSkill& s, Entity* other) {
    Monster* monster = other ? other->asMonster() : nullptr;
    return monster && monster->getMonsterType() == s.monsterType;
}

bool weaponCondition(const CSkill& s, const Hero& hero) {
    const Treasure* weapon = activeWeapon(hero);
    return weapon && weapon->getType() == s.weaponClass && weapon->getSubtype() == s.weaponType;
}

// The sum of level / 5 over the hero's counting slots of every definition of that sub type for
// which the condition holds.
template <class Condition>
int64_t skillTerm(Hero& hero, int subType, Condition condition) {
    const int definitions = CSkill::count(0);
    const int slots = std::min(definitions, HERO_SKILL_SLOTS);
    const int* ids = hero.skillIds();
    const int* levels = hero.skillLevels();
    int64_t sum = 0;
    for (int j = 0; j < slots; j++) {
        // A slot whose level adds nothing is skipped, empty slots among them.
        const int add = levels[j] / SKILL_DIVISOR;
        if (add == 0) continue;
        for (int i = 0; i < definitions; i++) {
            const CSkill* s = CSkill::at(i, 0);
            if (s && s->subType == subType && s->key == ids[j] && condition(*s)) sum += add;
        }
    }
    return sum;
}

// The hero's term of the sub type with the monster condition against other, plus the term with
// the weapon condition on its own weapon.
int64_t fightingTerm(Hero& hero, int subType, Entity* other) {
    return skillTerm(hero, subType, [other](const CSkill& s) { return monsterCondition(s, other); }) +
           skillTerm(hero, subType, [&hero](const CSkill& s) { return weaponCondition(s, hero); });
}

int64_t spellTerm(Hero& hero, int subType, int spell) {
    return skillTerm(hero, subType, [spell](const CSkill& s) { return s.spellType == spell; });
}

// A draw of 0 up to the weapon's maximum extra damage; 0 for a subtype without a table row.
int extraDamage(const Treasure* weapon) {
    const ItemRequirement* row = treasureSettings().requirement(weapon->getType(), weapon->getSubtype());
    return row ? QEL_Random::range(0, row->third) : 0;
}

// Sums of L * k / 5, each a separate integer division, for the ks listed.
int ladder(int level, std::initializer_list<int> fifths) {
    int64_t sum = 0;
    for (int k : fifths) sum += int64_t{level} * k / 5;
    return clampInt64(sum);
}

}  // namespace

int toHitLadder(int characterClass, int level) {
    switch (characterClass) {
        case CLASS_KNIGHT:
        case CLASS_ELF:
            return ladder(level, {5, 4, 3, 2, 1});
        case CLASS_PALADIN:
        case CLASS_MREM:
            return ladder(level, {4, 3, 2, 1});
        case CLASS_MENTOR:
            return ladder(level, {3, 2, 1});
        case CLASS_REAVER:
            return ladder(level, {2, 1});
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
            return ladder(level, {1});
        default:
            return 0;
    }
}

int capacityLadder(int characterClass, int level) {
    switch (characterClass) {
        case CLASS_KNIGHT:
        case CLASS_MREM:
            return ladder(level, {1, 3, 2, 5, 4});
        case CLASS_PALADIN:
            return ladder(level, {3, 2, 5, 4});
        case CLASS_REAVER:
        case CLASS_ELF:
            return ladder(level, {2, 5, 4});
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
            return ladder(level, {5, 4});
        case CLASS_MENTOR:
            return ladder(level, {4});
        default:
            return 0;
    }
}

int CombatBonus::toHitBonus() const {
    Hero* hero = attacker_ ? attacker_->asHero() : nullptr;
    if (!hero || !defender_) return 0;
    int64_t bonus = fightingTerm(*hero, CSkill::TOHIT, defender_);
    if (Hero* defender = defender_->asHero()) bonus -= fightingTerm(*defender, CSkill::PARRY, attacker_);
    if (hero->getActiveHand() == HAND_MISSILE) {
        if (MissileWeapon* missile = hero->getMissileWeapon()) {
            const int subtype = missile->getSubtype();
            if (subtype >= 0 && subtype < static_cast<int>(std::size(MISSILE_RANGE_TERM)))
                bonus += MISSILE_RANGE_TERM[subtype] - hero->distanceTo(defender_);
        }
    }
    bonus += toHitLadder(hero->getCharacterClass(), hero->getLevel());
    return clampInt64(bonus);
}

int CombatBonus::damageBonus() const {
    Hero* hero = attacker_ ? attacker_->asHero() : nullptr;
    int64_t sum = 0;
    if (hero) sum += fightingTerm(*hero, CSkill::DAMAGE, defender_);
    if (Hero* defender = defender_ ? defender_->asHero() : nullptr)
        sum -= fightingTerm(*defender, CSkill::DODGE, attacker_);
    if (!hero) return clampInt64(sum);
    Weapon* weapon = hero->getWeapon();
    MissileWeapon* missile = hero->getMissileWeapon();
    if (weapon && hero->getActiveHand() == HAND_WEAPON) {
        const int kind = weapon->getType();
        if (std::find(std::begin(MELEE_DAMAGE_KINDS), std::end(MELEE_DAMAGE_KINDS), kind) !=
            std::end(MELEE_DAMAGE_KINDS))
            sum += extraDamage(weapon);
    } else if (missile && hero->getActiveHand() == HAND_MISSILE) {
        sum += extraDamage(missile);
    }
    return clampInt64(sum);
}

int SpellBonus::strengthBonus() const {
    return hero_ ? clampInt64(value_ + spellTerm(*hero_, CSkill::STRENGTH, spell_)) : value_;
}

int SpellBonus::durationBonus() const {
    return hero_ ? clampInt64(value_ + spellTerm(*hero_, CSkill::DURATION, spell_)) : value_;
}

int SpellBonus::applyCost() const {
    return hero_ ? clampInt64(value_ - spellTerm(*hero_, CSkill::COST, spell_)) : value_;
}

int SpellBonus::capacityBonus() const {
    if (!hero_) return value_;
    return clampInt64(value_ + spellTerm(*hero_, CSkill::CAPACITY, spell_) +
                      capacityLadder(hero_->getCharacterClass(), hero_->getLevel()));
}
