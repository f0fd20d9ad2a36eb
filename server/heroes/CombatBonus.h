// Bonuses that a hero's skills and class ladders add to attacks and spells. Skills do not count
// yet: every bonus is 0 and spell values come back as given. Each record is built for one call.
#pragma once

class Entity;
class Hero;

class CombatBonus {
public:
    CombatBonus(Entity* attacker, Entity* defender) : attacker_(attacker), defender_(defender) {}
    int toHitBonus() const { return 0; }
    int damageBonus() const { return 0; }

private:
    [[maybe_unused]] Entity* attacker_;
    [[maybe_unused]] Entity* defender_;
};

// Each operation returns the adjusted value itself; callers add it to what they started from.
class SpellBonus {
public:
    SpellBonus(Hero* hero, int value, int spell) : hero_(hero), value_(value), spell_(spell) {}
    int strengthBonus() const { return value_; }
    int durationBonus() const { return value_; }
    int capacityBonus() const { return value_; }
    int applyCost() const { return value_; }

private:
    [[maybe_unused]] Hero* hero_;
    int value_;
    [[maybe_unused]] int spell_;
};
