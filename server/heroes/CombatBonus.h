// Bonuses that a hero's skills and class ladders add to attacks and spells. Each record is built
// for one call.
//
// A hero skill counts for a definition of the server's skill table when the skill id the hero
// keeps in one of its slots is the definition's key; only the first N slots are looked at, N
// being the number of definitions. Each counting slot adds its level / 5 when the definition's
// condition holds: a monster condition (the other party is a monster of the definition's type)
// and a weapon condition (the weapon in the hero's active hand is of the definition's class and
// subtype) are tested apart, so one slot can count twice.
#pragma once

class Entity;
class Hero;

class CombatBonus {
public:
    CombatBonus(Entity* attacker, Entity* defender) : attacker_(attacker), defender_(defender) {}
    // Of a hero attacker: TOHIT skills, less a hero defender's PARRY skills, the range term of a
    // missile weapon and the class ladder by level. 0 for another attacker.
    int toHitBonus() const;
    // DAMAGE skills of a hero attacker, less a hero defender's DODGE skills, plus a hero
    // attacker's random weapon damage.
    int damageBonus() const;

private:
    Entity* attacker_;
    Entity* defender_;
};

// Each operation returns the adjusted value itself; callers add it to what they started from.
class SpellBonus {
public:
    SpellBonus(Hero* hero, int value, int spell) : hero_(hero), value_(value), spell_(spell) {}
    // The value raised by the hero's STRENGTH, DURATION or CAPACITY skills of the spell (and,
    // for capacity, the class ladder by level), or lowered by its COST skills.
    int strengthBonus() const;
    int durationBonus() const;
    int capacityBonus() const;
    int applyCost() const;

private:
    Hero* hero_;
    int value_;
    int spell_;
};

// The class ladders by character class and level.
int toHitLadder(int characterClass, int level);
int capacityLadder(int characterClass, int level);
