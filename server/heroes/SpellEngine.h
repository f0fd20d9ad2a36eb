// The spell engine: one spell, given by its number (the row of the Spells table), from a caster
// on a target, on the world thread. A first phase reads the spell's row, adds the skill bonuses,
// applies the gates of the spell's family and chooses an outcome (or carries out the family's
// special work itself); a second phase carries the outcome out on the target alone or on every
// hero and monster around it. CAST_SPELL, USE_ITEM and SPELL_AT_ENTITY lead here; SPELL_AT_ENTITY
// runs a spell without a caster, and every step that concerns the caster is then skipped.
//
// What outlives a cast: changed statistics and flags, the timed effects that take changes back
// (MagicSpellEffect), the target's freeze, the caster's scheduled cast and a hero's marks.
//
// World thread only; no lock.
#pragma once

class Entity;
class Hero;

// What the second phase carries out.
enum SpellOutcome {
    OUTCOME_NONE = 0,
    OUTCOME_BODY_CHANGED = 1,
    OUTCOME_ATTACK = 2,
    OUTCOME_STAT_LOSS = 3,
    OUTCOME_STAT_GAIN = 4,
    OUTCOME_HOLD = 6,
    OUTCOME_IGNORE_CASTER = 7,
    OUTCOME_FLEE = 8,
    OUTCOME_TRANSFORM_MONSTER = 9,
    OUTCOME_INSTANT_KILL = 10,
    OUTCOME_AREA_KILL = 11,
    OUTCOME_SCATTER = 12,
    OUTCOME_SELF_TRANSFORM = 13,
    OUTCOME_AREA_STAT_GAIN = 15,
    OUTCOME_AREA_DAMAGE = 16,
    OUTCOME_AREA_DAMAGE_SPARING = 19,
    OUTCOME_DIVIDED_DAMAGE = 20,
    OUTCOME_SPELL_BLOCK = 21,
    OUTCOME_AREA_SPELL_BLOCK = 22,
    OUTCOME_EQUIPMENT_LOSS = 24,
};

// The gates of a family, as bits, applied in this order (player killing and the peaceful map
// before the cast freeze). Hero only and monster only make a target of the other kind a cast
// without effect.
enum SpellGate {
    GATE_PLAYER_KILLING = 1,
    GATE_RESISTANCE = 2,
    GATE_CHANCE = 4,
    GATE_PEACEFUL = 8,
    GATE_HERO_ONLY = 16,
    GATE_MONSTER_ONLY = 32,
};

// What the first phase does with a spell number.
enum class SpellFamily {
    NOTHING,
    ATTACK,
    BODY_NOW,             // body points changed at once, then outcome 1
    STAT_LOSS,            // outcome 3 with the row's statistic
    AREA_CURSE,           // spell 116
    STRENGTH_DRAIN,       // outcome 3 on Strength down to 1
    AREA_BODY,            // area body-point change
    BLINDNESS,            // Accuracy -20 for a while, then an attack
    EQUIPMENT_LOSS,       // outcome 24
    AREA_DAMAGE_SPARING,  // outcome 19
    HOLD,
    IGNORE_CASTER,
    FLEE,
    TRANSFORM_MONSTER,
    KILL_OR_ATTACK,       // a quarter instant kill, else an attack
    AREA_KILL_OR_DAMAGE,  // a quarter area kill, else area damage
    SCATTER,
    AREA_DAMAGE,
    AREA_STAT_GAIN,
    DIVIDED_DAMAGE,
    SPELL_BLOCK,
    AREA_SPELL_BLOCK,
    BODY_TRANSFER,
    RELEASE_ARMOUR,
    RELEASE_WEAPON,
    RELEASE_EQUIPPED,
    SELF_TRANSFORM,
    CREATE_ITEM_PROMPT,
    SET_MARK,
    RECALL,
};

struct SpellFamilyRow {
    SpellFamily family = SpellFamily::NOTHING;
    int gates = 0;
};

// The family of a spell number; numbers above 323 (and below 0) do nothing.
SpellFamilyRow spellFamilyOf(int spell);

// Runs the spell; 0 when it was refused (no target, a dead one, out of range, a gate or a
// handler refusal), 1 when it went ahead (also when it was resisted or had no effect). The
// caster is null for a spell without one.
int castSpell(int spell, Hero* caster, Entity* target);

// 1 when the spell takes effect, 0 when the target resists it (the caster hears SPELL_RESISTED).
// Only Reavers and Mentors are ever resisted.
int checkSpellResist(Hero* caster, Entity* target);

// Adds change to statistic m (0..6) of the entity. A monster keeps it; a hero's change is taken
// back that many seconds later, and the hero is recalculated and told.
void applySpellStatChange(Entity* entity, int spell, int m, int change, int seconds);

// Divided damage: the amount shared among count entities, rounded up, between 1 and 75.
int dividedDamageShare(int amount, int count);

// The bound on the cells a scatter tries before it leaves the target where it stands.
constexpr int SCATTER_TRIES = 100;
